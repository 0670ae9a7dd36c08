#pragma once
// A thin writer of .xlsx workbooks over libxlsxwriter, in sheet rows and columns counted from
// 0. Cell looks are plain values (TXlsxLook); the book makes one format per distinct look, as
// many cells share few looks. Every failure raises EWriteError with the library's reason.
// Texts, a formula's text result and comments go as the workbook carries them
// (EscapedXlsxText), so that any character comes back; formulas, number formats and font names,
// which have no such escape, go without the characters that XML text cannot hold.
#include <QByteArray>
#include <QString>
#include <array>
#include <compare>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace qel {

struct TXlsxMargins;

// Line kinds of a cell edge, numbered as the file format numbers them.
enum TXlsxLine : std::uint8_t {
  xlNone, xlThin, xlMedium, xlDashed, xlDotted, xlThick, xlDouble, xlHair, xlMediumDashed,
  xlDashDot, xlMediumDashDot, xlDashDotDot, xlMediumDashDotDot, xlSlantDashDot,
};
// Alignments, underlines and fill patterns, numbered in the file format's order too.
enum TXlsxHorAlign : std::uint8_t {
  xhGeneral, xhLeft, xhCenter, xhRight, xhFill, xhJustify, xhCenterContinuous, xhDistributed,
};
enum TXlsxVerAlign : std::uint8_t { xvBottom, xvTop, xvCenter, xvJustify, xvDistributed };
enum TXlsxUnderlineKind : std::uint8_t {
  xuNone, xuSingle, xuDouble, xuSingleAccounting, xuDoubleAccounting,
};
enum TXlsxScriptKind : std::uint8_t { xsBaseline, xsSuperscript, xsSubscript };
// Which diagonals a cell is crossed by, numbered as the library numbers them.
enum TXlsxDiagonal : std::uint8_t { xdNone, xdUp, xdDown, xdUpDown };
inline constexpr std::uint8_t kXlsxSolidPattern = 1;
// Edges in the order of the cell's sides as a sheet lists them.
enum TXlsxEdgeIndex : std::uint8_t { xeLeft, xeTop, xeRight, xeBottom };

// A colour 0xRRGGBB, or the sheet program's automatic colour.
inline constexpr std::uint32_t kXlsxAutoColor = 0xFF000000;

struct TXlsxEdge {
  TXlsxLine Line = xlNone;
  std::uint32_t Rgb = kXlsxAutoColor;
  auto operator<=>(const TXlsxEdge&) const = default;
};

// Everything a cell's format holds.
struct TXlsxLook {
  std::string NumberFormat;  // empty: General
  std::string FontName = "Calibri";
  double FontSize = 11;
  std::uint32_t FontRgb = kXlsxAutoColor;
  bool Bold = false, Italic = false, StrikeOut = false;
  TXlsxUnderlineKind Underline = xuNone;
  TXlsxScriptKind Script = xsBaseline;
  bool Outline = false, Shadow = false;
  TXlsxHorAlign HorAlign = xhGeneral;
  TXlsxVerAlign VerAlign = xvBottom;
  bool Wrap = false, Shrink = false;
  // Degrees from -90 to 90; 270 stacks the letters one under the other.
  std::int16_t Rotation = 0;
  std::uint8_t Indent = 0;
  std::uint8_t Pattern = 0;  // 0 none, 1 solid (kXlsxSolidPattern), then the hatches
  std::uint32_t FillRgb = kXlsxAutoColor;  // the pattern's colour; a solid fill's only one
  std::uint32_t BackRgb = kXlsxAutoColor;
  std::array<TXlsxEdge, 4> Edges{};
  TXlsxDiagonal DiagonalKind = xdNone;
  TXlsxEdge Diagonal;
  bool Unlocked = false, FormulaHidden = false;
  auto operator<=>(const TXlsxLook&) const = default;
};

class TXlsxBookWriter;

class TXlsxSheetWriter {
 public:
  // Width in characters of the default font; Hidden hides the column whatever the width.
  void SetColumn(int Col, double Width, bool Hidden);
  // Width in pixels; below 0 the sheet's default width.
  void SetColumnPixels(int Col, int Pixels, bool Hidden);
  void SetRow(int Row, double Points, bool Hidden);
  // The height of the rows that have none of their own.
  void SetDefaultRow(double Points);
  void SetMargins(const TXlsxMargins& Margins);
  // Hidden from the sheet tabs; shown and selected when the workbook opens.
  void Hide();
  void Activate();
  void WriteString(int Row, int Col, const QString& Text, const TXlsxLook& Style);
  void WriteNumber(int Row, int Col, double Value, const TXlsxLook& Style);
  void WriteBoolean(int Row, int Col, bool Value, const TXlsxLook& Style);
  // Written only when the look is not the default one.
  void WriteBlank(int Row, int Col, const TXlsxLook& Style);
  // Formula without its leading "="; the computed value is kept with it.
  void WriteFormula(int Row, int Col, const QString& Formula, double Value,
                    const TXlsxLook& Style);
  void WriteFormula(int Row, int Col, const QString& Formula, const QString& Value,
                    const TXlsxLook& Style);
  // The book's format of a look (TXlsxBookWriter::Format), and the writes that take it: a
  // caller that knows when its looks repeat finds each format once.
  lxw_format* Format(const TXlsxLook& Style, int Col);
  void WriteString(int Row, int Col, const QString& Text, lxw_format* Format);
  void WriteNumber(int Row, int Col, double Value, lxw_format* Format);
  void WriteFormula(int Row, int Col, const QString& Formula, double Value, lxw_format* Format);
  void WriteFormula(int Row, int Col, const QString& Formula, const QString& Value,
                    lxw_format* Format);
  // Merges a range of more than one position; its first position gets written afterwards.
  void Merge(int Row1, int Col1, int Row2, int Col2, const TXlsxLook& Style);
  // A comment that shows only while the mouse is over the cell.
  void WriteHiddenComment(int Row, int Col, const QString& Text, const QString& Author = {});
  // A PNG, JPEG, GIF or BMP picture whose top left corner is Dx, Dy pixels into the cell,
  // drawn ScaleX and ScaleY times its own size.
  void InsertPicture(int Row, int Col, const QByteArray& Data, int Dx, int Dy, double ScaleX = 1,
                     double ScaleY = 1);

 private:
  friend class TXlsxBookWriter;
  TXlsxSheetWriter(TXlsxBookWriter& Book, lxw_worksheet* Sheet) : book_(&Book), sheet_(Sheet) {}
  TXlsxBookWriter* book_;
  lxw_worksheet* sheet_;
};

class TXlsxBookWriter {
 public:
  // How the sheets' cells are kept until Close. InMemory allows writing them in any order.
  // RowByRow streams each finished row to a temporary file, which costs far less for large
  // sheets; rows must then come in ascending order, a row's height and cells together, and a
  // merged range may not span rows. Texts are then stored in their cells, not shared.
  enum TCellOrder { InMemory, RowByRow };
  // Starts a workbook that Close writes to FileName. The library's temporary files go into
  // FileName's folder.
  explicit TXlsxBookWriter(const QString& FileName, TCellOrder Order = InMemory);
  // Without Close nothing is written.
  ~TXlsxBookWriter();
  TXlsxBookWriter(const TXlsxBookWriter&) = delete;
  TXlsxBookWriter& operator=(const TXlsxBookWriter&) = delete;

  TXlsxSheetWriter AddSheet(const QString& Name);
  // Writes the workbook; raises when any of its writes failed, the temporary ones included.
  void Close();
  // The format of a look; null (the workbook's own default) for the default look. Col, when
  // given, is the sheet column the look is for: a column mostly repeats the look of the cell
  // above, which is then found by one comparison.
  lxw_format* Format(const TXlsxLook& Style, int Col = -1);

 private:
  static constexpr size_t kRowBufferSize = size_t{1} << 20;
  void BufferRows(std::FILE* Rows);

  QString fileName_;
  lxw_workbook* book_;
  std::vector<lxw_worksheet*> sheets_;
  using TFormats = std::map<TXlsxLook, lxw_format*>;
  TFormats formats_;
  // The look each sheet column was given last; the end of formats_ where none was.
  std::vector<TFormats::const_iterator> columnLooks_;
  lxw_format* NewFormat(const TXlsxLook& Style);
  // The buffers of the streamed sheets' files, which live until the book is freed.
  std::vector<std::unique_ptr<char[]>> rowBuffers_;
};

}  // namespace qel
