#pragma once
// The grid's export into one sheet of an .xlsx workbook: sizes, title and caption rows, every
// exported position's value or formula, number format, merge, alignment, font, fill, comment,
// borders and picture. TCustomQelGrid::ExportToExcel runs it. A workbook that exists keeps its
// other sheets, or is left as it is when it holds what cannot be written back.
#include <QHash>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "grid/documents/XlsxWriter.h"
#include "grid/model/GridTypes.h"
#include "platform/core/AnsiText.h"
#include "platform/drawing/Canvas.h"

namespace qel {

class TBitmap;
class TCellData;
class TCellInfo;
class TCustomQelGrid;
class TFont;
class TProgressBar;
struct TXlsxWorkbook;

struct TExcelExportOptions {
  WideString FileName;
  WideString Title;
  TFont* TitleFont = nullptr;
  bool GridLines = false;
  TProgressBar* Progress = nullptr;
  bool ExportPictures = true;
  int SheetIndex = 0;
  WideString SheetName;
};

// An edge as it is drawn: no line at all, or a pen style and width in pixels.
struct TExcelEdgeLook {
  bool Framed = false;
  int Width = 0;
  TPenStyle Style = psSolid;
  TColor Color = 0;
  bool operator==(const TExcelEdgeLook&) const = default;
};
// The sheet's line for an edge: none unless framed; dashes and dots by the pen style, weight
// by the width (1 thin, 2 medium, 3 thick; others thin).
TXlsxLine ExcelLine(const TExcelEdgeLook& Edge);
// A colour as the sheet writes it, 0xRRGGBB, system colours resolved.
std::uint32_t ExcelRgb(TColor Color);

class TExcelExport {
 public:
  TExcelExport(TCustomQelGrid& Grid, const TExcelExportOptions& Options);
  ~TExcelExport();
  // Writes the workbook; raises on any failure, FileName then left as it was.
  void Run();

 private:
  struct TPosition;
  struct TLookInputs;
  struct TMadeLook;
  void WriteWorkbook(const QString& Path);
  TXlsxBookWriter::TCellOrder CellOrder() const;
  QString SheetName(int Index, int Kept) const;
  void WriteSheet(TXlsxSheetWriter& Sheet);
  void WriteColumns(TXlsxSheetWriter& Sheet);
  void WriteRows(TXlsxSheetWriter& Sheet);
  double TitlePoints() const;
  void WriteTitle(TXlsxSheetWriter& Sheet);
  void WriteCaptions(TXlsxSheetWriter& Sheet);
  void WriteCells(TXlsxSheetWriter& Sheet, int Row, int SheetRow);
  void WritePosition(TXlsxSheetWriter& Sheet, int Row, int Col, int SheetRow, int SheetCol);
  void GatherLook(TPosition& P);
  bool MayShowGraphic(const TPosition& P) const;
  void DrawGraphicOf(TPosition& P);
  TLookInputs LookInputs(const TPosition& P) const;
  lxw_format* PositionFormat(TXlsxSheetWriter& Sheet, const TPosition& P,
                             const WideString& NumberFormat);
  TXlsxLook RangeStyle(const TLookInputs& In, const AnsiString& FontName);
  const std::string& SheetFontName(const AnsiString& Name);
  const std::string& SheetNumberFormat(const WideString& Format);
  // Whether OnGetCellData or an adapter may change the work record after it is read from the
  // cell.
  bool CellDataChanges() const;
  void WriteRange(TXlsxSheetWriter& Sheet, const TPosition& P);
  void WriteValue(TXlsxSheetWriter& Sheet, const TPosition& P);
  void WritePicture(TXlsxSheetWriter& Sheet, const TPosition& P) const;
  static void SetEdges(TXlsxLook& Style, const TLookInputs& In);
  TExcelEdgeLook EdgeLook(bool Line, bool Frame, int Width, TPenStyle Style, TColor Color) const;
  bool RowExported(int Row) const;
  bool ColExported(int Col) const;
  void Step();
  void Finish();

  TCustomQelGrid& grid_;
  TExcelExportOptions options_;
  std::unique_ptr<TXlsxWorkbook> existing_;  // the workbook FileName holds, when it exists
  TCellData* cellData_ = nullptr;
  std::unique_ptr<TBitmap> cellImage_;  // the position as drawn, for its picture
  int rowOffset_ = 0;
  int exportedCols_ = 0;
  int total_ = 0;
  int steps_ = 0;
  bool progressWasVisible_ = false;
  // Looks of merged ranges for the positions they cover, by sheet row and column.
  std::map<std::pair<int, int>, TXlsxLook> covered_;
  // Names and formats as the sheet writes them, converted once.
  AnsiString fontName_;
  std::string fontNameUtf8_;
  QHash<WideString, std::string> numberFormats_;
  // The looks each sheet column wrote last, latest first, with their formats.
  std::vector<std::vector<TMadeLook>> columnLooks_;
};

}  // namespace qel
