#pragma once
// A thin writer of .xlsx workbooks over libxlsxwriter, in sheet rows and columns counted from
// 0. Cell looks are plain values (TXlsxLook); the book makes one format per distinct look, as
// many cells share few looks. Every failure raises EWriteError with the library's reason.
#include <QByteArray>
#include <QString>
#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace qel {

// Line kinds of a cell edge, numbered as the file format numbers them.
enum TXlsxLine : std::uint8_t {
  xlNone, xlThin, xlMedium, xlDashed, xlDotted, xlThick, xlDouble, xlHair, xlMediumDashed,
  xlDashDot, xlMediumDashDot, xlDashDotDot, xlMediumDashDotDot, xlSlantDashDot,
};
enum TXlsxHorAlign : std::uint8_t { xhGeneral, xhLeft, xhCenter, xhRight };
enum TXlsxVerAlign : std::uint8_t { xvBottom, xvTop, xvCenter };
// Edges in the order of the cell's sides as a sheet lists them.
enum TXlsxEdgeIndex : std::uint8_t { xeLeft, xeTop, xeRight, xeBottom };

struct TXlsxEdge {
  TXlsxLine Line = xlNone;
  std::uint32_t Rgb = 0;  // 0xRRGGBB
  auto operator<=>(const TXlsxEdge&) const = default;
};

struct TXlsxLook {
  std::string NumberFormat;  // empty: General
  std::string FontName = "Calibri";
  double FontSize = 11;
  std::uint32_t FontRgb = 0;
  bool Bold = false, Italic = false, StrikeOut = false, Underline = false;
  TXlsxHorAlign HorAlign = xhGeneral;
  TXlsxVerAlign VerAlign = xvBottom;
  bool Wrap = false, Shrink = false;
  bool Stacked = false;  // letters one under the other
  bool Filled = false;   // a solid fill of FillRgb
  std::uint32_t FillRgb = 0;
  std::array<TXlsxEdge, 4> Edges{};
  auto operator<=>(const TXlsxLook&) const = default;
};

class TXlsxBookWriter;

class TXlsxSheetWriter {
 public:
  // Width in characters of the default font; Hidden hides the column whatever the width.
  void SetColumn(int Col, double Width, bool Hidden);
  void SetRow(int Row, double Points, bool Hidden);
  void WriteString(int Row, int Col, const QString& Text, const TXlsxLook& Style);
  void WriteNumber(int Row, int Col, double Value, const TXlsxLook& Style);
  void WriteBlank(int Row, int Col, const TXlsxLook& Style);
  // Formula without its leading "="; the computed value is kept with it.
  void WriteFormula(int Row, int Col, const QString& Formula, double Value,
                    const TXlsxLook& Style);
  void WriteFormula(int Row, int Col, const QString& Formula, const QString& Value,
                    const TXlsxLook& Style);
  // Merges a range of more than one position; its first position gets written afterwards.
  void Merge(int Row1, int Col1, int Row2, int Col2, const TXlsxLook& Style);
  // A comment that shows only while the mouse is over the cell.
  void WriteHiddenComment(int Row, int Col, const QString& Text);
  // A PNG picture whose top left corner is Dx, Dy pixels into the cell.
  void InsertPng(int Row, int Col, const QByteArray& Png, int Dx, int Dy);

 private:
  friend class TXlsxBookWriter;
  TXlsxSheetWriter(TXlsxBookWriter& Book, lxw_worksheet* Sheet) : book_(&Book), sheet_(Sheet) {}
  TXlsxBookWriter* book_;
  lxw_worksheet* sheet_;
};

class TXlsxBookWriter {
 public:
  // Starts a workbook that Close writes to FileName.
  explicit TXlsxBookWriter(const QString& FileName);
  // Without Close nothing is written.
  ~TXlsxBookWriter();
  TXlsxBookWriter(const TXlsxBookWriter&) = delete;
  TXlsxBookWriter& operator=(const TXlsxBookWriter&) = delete;

  TXlsxSheetWriter AddSheet(const QString& Name);
  void Close();
  lxw_format* Format(const TXlsxLook& Style);

 private:
  lxw_workbook* book_;
  std::map<TXlsxLook, lxw_format*> formats_;
};

}  // namespace qel
