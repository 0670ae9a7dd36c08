#pragma once
// A workbook as read from an .xlsx file: its sheets in order with their cells, sizes, merges,
// comments and pictures, and the cell styles the cells refer to, every colour already resolved
// to plain RGB (theme colours with their tint, indexed colours through the palette). What the
// model cannot carry over is named in Unsupported, so that a writer that rewrites the workbook
// from the model can refuse instead of dropping it silently.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/Exceptions.h"

namespace qel {

// A workbook that cannot be read: not a zip archive, a missing or malformed part, a size or
// count beyond what the reader accepts.
QEL_DECLARE_EXCEPTION(EXlsxError, EQelError)

// A colour of a font, fill or border edge. Set false means automatic (or none).
struct TXlsxColor {
  bool Set = false;
  std::uint32_t Rgb = 0;  // 0xRRGGBB
  friend bool operator==(const TXlsxColor&, const TXlsxColor&) = default;
};

enum class TXlsxUnderline : std::uint8_t { None, Single, Double, SingleAccounting, DoubleAccounting };
enum class TXlsxScript : std::uint8_t { Baseline, Superscript, Subscript };

struct TXlsxFont {
  QString Name = QStringLiteral("Calibri");
  double Size = 11;  // points
  TXlsxColor Color;
  bool Bold = false;
  bool Italic = false;
  bool StrikeOut = false;
  TXlsxUnderline Underline = TXlsxUnderline::None;
  TXlsxScript Script = TXlsxScript::Baseline;
  bool Outline = false;
  bool Shadow = false;
  friend bool operator==(const TXlsxFont&, const TXlsxFont&) = default;
};

// Fill patterns in the file format's order (none, solid, mediumGray, darkGray, lightGray,
// darkHorizontal, darkVertical, darkDown, darkUp, darkGrid, darkTrellis, lightHorizontal,
// lightVertical, lightDown, lightUp, lightGrid, lightTrellis, gray125, gray0625).
enum class TXlsxPattern : std::uint8_t {
  None, Solid, MediumGray, DarkGray, LightGray, DarkHorizontal, DarkVertical, DarkDown, DarkUp,
  DarkGrid, DarkTrellis, LightHorizontal, LightVertical, LightDown, LightUp, LightGrid,
  LightTrellis, Gray125, Gray0625
};

struct TXlsxFill {
  TXlsxPattern Pattern = TXlsxPattern::None;
  TXlsxColor Foreground;  // the colour of a solid fill
  TXlsxColor Background;
  friend bool operator==(const TXlsxFill&, const TXlsxFill&) = default;
};

// Border line styles in the file format's order.
enum class TXlsxBorderStyle : std::uint8_t {
  None, Thin, Medium, Dashed, Dotted, Thick, Double, Hair, MediumDashed, DashDot, MediumDashDot,
  DashDotDot, MediumDashDotDot, SlantDashDot
};

struct TXlsxBorderEdge {
  TXlsxBorderStyle Style = TXlsxBorderStyle::None;
  TXlsxColor Color;  // not set: automatic
  friend bool operator==(const TXlsxBorderEdge&, const TXlsxBorderEdge&) = default;
};

struct TXlsxBorder {
  TXlsxBorderEdge Left, Top, Right, Bottom;
  // The diagonal line, drawn from bottom left to top right (up), top left to bottom right
  // (down) or both.
  TXlsxBorderEdge Diagonal;
  bool DiagonalUp = false;
  bool DiagonalDown = false;
  friend bool operator==(const TXlsxBorder&, const TXlsxBorder&) = default;
};

enum class TXlsxHorizontal : std::uint8_t {
  General, Left, Center, Right, Fill, Justify, CenterContinuous, Distributed
};
// None: the file names no vertical alignment (the cell sits at the bottom).
enum class TXlsxVertical : std::uint8_t { None, Top, Center, Bottom, Justify, Distributed };

struct TXlsxAlignment {
  TXlsxHorizontal Horizontal = TXlsxHorizontal::General;
  TXlsxVertical Vertical = TXlsxVertical::None;
  bool WrapText = false;
  bool ShrinkToFit = false;
  int TextRotation = 0;  // degrees 0-180; 255 is stacked (vertical) text
  int Indent = 0;
  friend bool operator==(const TXlsxAlignment&, const TXlsxAlignment&) = default;
};

// One cell style: everything a cell's style index stands for.
struct TXlsxStyle {
  int NumberFormatId = 0;
  QString NumberFormat = QStringLiteral("General");  // the format code, built-in ids resolved
  TXlsxFont Font;
  TXlsxFill Fill;
  TXlsxBorder Border;
  TXlsxAlignment Alignment;
  // Protection, which applies once the sheet is protected.
  bool Locked = true;
  bool FormulaHidden = false;
  friend bool operator==(const TXlsxStyle&, const TXlsxStyle&) = default;
};

enum class TXlsxValueType : std::uint8_t { Blank, Number, Text, Boolean, Error };

// One cell; rows and columns count from 0. A formula cell holds its cached result as its value.
struct TXlsxCell {
  int Row = 0;
  int Col = 0;
  TXlsxValueType Type = TXlsxValueType::Blank;
  double Number = 0;  // Number; Boolean as 0 or 1
  QString Text;       // Text (shared, inline or formula string) or the error text ("#DIV/0!")
  QString Formula;    // without the leading "="; shared formulas already shifted to this cell
  int Style = 0;      // index into TXlsxWorkbook::Styles
};

// Columns First..Last (from 0) with one width and state.
struct TXlsxColumn {
  int First = 0;
  int Last = 0;
  std::optional<double> Width;  // in characters of the default font, as the file stores it
  bool Hidden = false;
};

struct TXlsxRow {
  int Index = 0;                 // from 0
  std::optional<double> Height;  // points
  bool Hidden = false;
};

struct TXlsxRange {
  int FirstRow = 0, FirstCol = 0, LastRow = 0, LastCol = 0;  // inclusive, from 0
  friend bool operator==(const TXlsxRange&, const TXlsxRange&) = default;
};

struct TXlsxComment {
  int Row = 0;
  int Col = 0;
  QString Author;
  QString Text;  // the runs joined
};

// A picture anchored at a cell, with its offset inside that cell and its size in pixels.
struct TXlsxPicture {
  int Row = 0;
  int Col = 0;
  int OffsetX = 0;
  int OffsetY = 0;
  int Width = 0;
  int Height = 0;
  QString Extension;  // "png", "jpeg", "gif", "bmp", ... as the part's name gives it
  QByteArray Data;
};

// The printed page's margins, in inches.
struct TXlsxMargins {
  double Left = 0.7, Right = 0.7, Top = 0.75, Bottom = 0.75, Header = 0.3, Footer = 0.3;
};

struct TXlsxSheet {
  QString Name;
  bool Hidden = false;
  std::vector<TXlsxCell> Cells;  // sorted by row, then column; one per position
  std::vector<TXlsxColumn> Columns;  // sorted, not overlapping
  std::vector<TXlsxRow> Rows;        // sorted by Index
  std::optional<double> DefaultColWidth;  // characters
  int BaseColWidth = 8;                   // characters
  std::optional<double> DefaultRowHeight;  // points
  std::vector<TXlsxRange> Merges;
  std::vector<TXlsxComment> Comments;
  std::vector<TXlsxPicture> Pictures;
  std::optional<TXlsxMargins> Margins;  // none: the file names none

  // The cell at a position, or null when the file has none there.
  const TXlsxCell* Cell(int row, int col) const;
};

struct TXlsxWorkbook {
  std::vector<TXlsxSheet> Sheets;  // in workbook order
  std::vector<TXlsxStyle> Styles;  // cell styles; index 0 always exists
  bool Date1904 = false;
  // The theme's colour scheme as RGB: dk1, lt1, dk2, lt2, accent1-6, hlink, folHlink.
  std::vector<std::uint32_t> ThemeColors;
  // What the workbook holds that the model does not carry over, one plain description each
  // ("a chart in sheet Data", "<pane> in sheet Data", ...): whatever the model does not know
  // to carry. Empty when the model holds the whole workbook.
  QStringList Unsupported;

  const TXlsxStyle& StyleOf(const TXlsxCell& cell) const;
};

// A workbook's texts (of cells, of a formula's text result, of comments and their authors) carry
// a UTF-16 unit as "_xHHHH_", its value in four hexadecimal digits. Text as a workbook carries
// it: the units that XML text cannot hold escaped (control characters but tab and line feed; a
// carriage return, which a reader of the XML takes for a line feed; a surrogate without its
// pair; U+FFFE and U+FFFF), and the "_" that begins such an escape in the text itself.
QString EscapedXlsxText(const QString& Text);
// A workbook's text with each escape read as the unit it stands for.
QString UnescapedXlsxText(const QString& Text);

}  // namespace qel
