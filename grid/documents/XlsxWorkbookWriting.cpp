// The sheets of a read workbook written back.
#include "grid/documents/XlsxWorkbookWriting.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "grid/view/QelGrids.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/drawing/Picture.h"

namespace qel {
namespace {

constexpr double kDefaultRowPoints = 15;

// An unset colour becomes the marker that the writer's SetColor skips, so it stays apart from a
// black that was set, whose Rgb is 0 too.
std::uint32_t RgbOf(const TXlsxColor& Color) { return Color.Set ? Color.Rgb : kXlsxAutoColor; }

TXlsxEdge EdgeOf(const TXlsxBorderEdge& Edge) {
  // The cast carries the number over unchanged, so both enums must list the line styles in the
  // same order.
  return {static_cast<TXlsxLine>(Edge.Style), RgbOf(Edge.Color)};
}

TXlsxVerAlign VerAlignOf(TXlsxVertical Vertical) {
  switch (Vertical) {
    case TXlsxVertical::Top: return xvTop;
    case TXlsxVertical::Center: return xvCenter;
    case TXlsxVertical::Justify: return xvJustify;
    case TXlsxVertical::Distributed: return xvDistributed;
    // Bottom and None both end here, since a cell without a named alignment sits at the bottom.
    default: return xvBottom;
  }
}

// The file turns text by 0..90 degrees up, 91..180 for 1..90 down, and 255 for stacked letters.
std::int16_t RotationOf(int Rotation) {
  // libxlsxwriter takes 270 as its mark for stacked text, not as an angle.
  if (Rotation == 255) return 270;
  // Downward angles become negative: 135 gives 90 - 135 = -45, and 180 gives -90.
  if (Rotation > 90 && Rotation <= 180) return static_cast<std::int16_t>(90 - Rotation);
  // Values outside the file's range are forced into it: 200 becomes 90 and -5 becomes 0.
  return static_cast<std::int16_t>(std::clamp(Rotation, 0, 90));
}

// Translates a style of the model into the look the writer takes. Underline, horizontal alignment,
// pattern and script are cast by number, so a change to the order of either side's enum changes
// the formatting without a compile error.
TXlsxLook LookOf(const TXlsxStyle& S) {
  TXlsxLook look;
  if (S.NumberFormat != u"General") look.NumberFormat = S.NumberFormat.toStdString();
  look.FontName = S.Font.Name.toStdString();
  look.FontSize = S.Font.Size;
  look.FontRgb = RgbOf(S.Font.Color);
  look.Bold = S.Font.Bold;
  look.Italic = S.Font.Italic;
  look.StrikeOut = S.Font.StrikeOut;
  look.Underline = static_cast<TXlsxUnderlineKind>(S.Font.Underline);
  look.HorAlign = static_cast<TXlsxHorAlign>(S.Alignment.Horizontal);
  look.VerAlign = VerAlignOf(S.Alignment.Vertical);
  look.Wrap = S.Alignment.WrapText;
  look.Shrink = S.Alignment.ShrinkToFit;
  look.Rotation = RotationOf(S.Alignment.TextRotation);
  // Clamped before narrowing, as an indent of 300 would otherwise wrap round to 44.
  look.Indent = static_cast<std::uint8_t>(std::clamp(S.Alignment.Indent, 0, 255));
  look.Pattern = static_cast<std::uint8_t>(S.Fill.Pattern);
  // Without a pattern the fill colours are left out, for they would show nowhere.
  if (look.Pattern != 0) {
    look.FillRgb = RgbOf(S.Fill.Foreground);
    look.BackRgb = RgbOf(S.Fill.Background);
  }
  look.Script = static_cast<TXlsxScriptKind>(S.Font.Script);
  look.Outline = S.Font.Outline;
  look.Shadow = S.Font.Shadow;
  // The order left, top, right, bottom is the one in which the writer's SetEdges indexes the
  // edges.
  look.Edges = {EdgeOf(S.Border.Left), EdgeOf(S.Border.Top), EdgeOf(S.Border.Right),
                EdgeOf(S.Border.Bottom)};
  // The two directions combine as bits, so a cell may have both diagonals, which then share one
  // line style and colour.
  look.DiagonalKind = static_cast<TXlsxDiagonal>((S.Border.DiagonalUp ? xdUp : 0) |
                                                 (S.Border.DiagonalDown ? xdDown : 0));
  if (look.DiagonalKind != xdNone) look.Diagonal = EdgeOf(S.Border.Diagonal);
  look.Unlocked = !S.Locked;
  look.FormulaHidden = S.FormulaHidden;
  return look;
}

void WriteCell(TXlsxSheetWriter& Out, const TXlsxCell& Cell, const TXlsxLook& Look) {
  const int r = Cell.Row, c = Cell.Col;
  const bool numeric = Cell.Type == TXlsxValueType::Number || Cell.Type == TXlsxValueType::Boolean;
  // Formulas come first because Type describes only their cached result. A Boolean result goes out
  // as its number 0 or 1, and an error result as its text, so the Error case below is reached only
  // by cells without a formula.
  if (!Cell.Formula.isEmpty()) {
    if (numeric)
      Out.WriteFormula(r, c, Cell.Formula, Cell.Number, Look);
    else
      Out.WriteFormula(r, c, Cell.Formula, Cell.Text, Look);
    return;
  }
  switch (Cell.Type) {
    case TXlsxValueType::Number: Out.WriteNumber(r, c, Cell.Number, Look); break;
    case TXlsxValueType::Text: Out.WriteString(r, c, Cell.Text, Look); break;
    case TXlsxValueType::Boolean: Out.WriteBoolean(r, c, Cell.Number != 0, Look); break;
    case TXlsxValueType::Blank: Out.WriteBlank(r, c, Look); break;
    case TXlsxValueType::Error:
      throw EWriteError(QStringLiteral("The error value %1 in %2 cannot be written back")
                            .arg(Cell.Text, GetCellLabel(r, c)));
  }
}

// A width as the file stores it, in the pixels it shows with (7 per character of the default
// font, as the reader counts them).
int WidthPixels(double Width) {
  // The inner term is 18, which adds almost half a pixel before the cut: 9.140625 characters give
  // (2340 + 18) / 256 * 7 = 64.5, so 64, where 9.140625 * 7 alone would be cut to 63.
  return static_cast<int>(std::trunc((256 * Width + std::trunc(128.0 / 7)) / 256 * 7));
}

void WriteColumns(TXlsxSheetWriter& Out, const TXlsxSheet& Sheet) {
  for (const TXlsxColumn& column : Sheet.Columns) {
    // A listed column without a width takes the sheet's default; with neither, -1 makes
    // SetColumnPixels use the library's default width and still pass on the hidden state.
    const std::optional<double> width = column.Width ? column.Width : Sheet.DefaultColWidth;
    for (int c = column.First; c <= column.Last; ++c)
      Out.SetColumnPixels(c, width ? WidthPixels(*width) : -1, column.Hidden);
  }
  if (!Sheet.DefaultColWidth) return;
  // The columns the file leaves at its own default width get that width one by one.
  int last = -1;
  // Only columns up to the last one with a cell are filled in; a sheet without cells leaves last
  // at -1 and the loop below does nothing.
  for (const TXlsxCell& cell : Sheet.Cells) last = std::max(last, cell.Col);
  for (int c = 0; c <= last; ++c) {
    // Columns listed in the file were set above, and setting them again would undo their width and
    // hidden state.
    const bool own = std::any_of(Sheet.Columns.begin(), Sheet.Columns.end(),
                                 [c](const TXlsxColumn& k) { return c >= k.First && c <= k.Last; });
    if (!own) Out.SetColumnPixels(c, WidthPixels(*Sheet.DefaultColWidth), false);
  }
}

void WriteRows(TXlsxSheetWriter& Out, const TXlsxSheet& Sheet) {
  // A hidden row that names no height is given this one, since SetRow needs a height in any case.
  const double standard = Sheet.DefaultRowHeight.value_or(kDefaultRowPoints);
  if (standard != kDefaultRowPoints) Out.SetDefaultRow(standard);
  for (const TXlsxRow& row : Sheet.Rows)
    if (row.Height || row.Hidden) Out.SetRow(row.Index, row.Height.value_or(standard), row.Hidden);
}

void WritePicture(TXlsxSheetWriter& Out, const TXlsxPicture& Picture) {
  // The kind is told from the leading bytes of the data, not from the Extension the file gave.
  const TGraphicClassInfo* kind = TPicture::FindContent(Picture.Data.left(64));
  if (!kind) throw EWriteError(QStringLiteral("A picture of unknown kind cannot be written back"));
  std::unique_ptr<TGraphic> graphic = kind->Create();
  TMemoryStream bytes;
  bytes.WriteBuffer(Picture.Data.constData(), Picture.Data.size());
  // Writing left the position at the end; loading has to start from the first byte.
  bytes.SetPosition(0);
  graphic->LoadFromStream(&bytes);
  // The picture is decoded only to learn its own size, because the writer takes scale factors: 200
  // pixels wide in the sheet and 100 of its own gives 2. A size of 0 keeps the factor at 1 and
  // avoids a division by zero.
  const double sx = graphic->Width() > 0 ? double(Picture.Width) / graphic->Width() : 1;
  const double sy = graphic->Height() > 0 ? double(Picture.Height) / graphic->Height() : 1;
  Out.InsertPicture(Picture.Row, Picture.Col, Picture.Data, Picture.OffsetX, Picture.OffsetY, sx,
                    sy);
}

}  // namespace

// WriteWorkbookSheet does not make this check itself, so call it before writing any sheet.
void CheckWorkbookCarriesOver(const TXlsxWorkbook& Book) {
  QStringList missing = Book.Unsupported;
  // Dates are stored as day counts, and the same number means a day 1462 days later in the 1904
  // system than in the 1900 one.
  if (Book.Date1904) missing << QStringLiteral("the 1904 date system");
  if (!missing.isEmpty())
    throw EWriteError(QStringLiteral("The workbook holds what cannot be written back: %1")
                          .arg(missing.join(QStringLiteral(", "))));
}

// Out must not belong to a RowByRow book: rows and merges are set before the first cell, and a
// streaming libxlsxwriter sheet cannot return to an earlier row. Merges of a single cell are
// passed over, as the library refuses them.
void WriteWorkbookSheet(TXlsxSheetWriter& Out, const TXlsxWorkbook& Book, const TXlsxSheet& Sheet) {
  if (Sheet.Hidden) Out.Hide();
  WriteColumns(Out, Sheet);
  WriteRows(Out, Sheet);
  if (Sheet.Margins) Out.SetMargins(*Sheet.Margins);
  // Merged without a look of their own, the covered positions keep the cells they had.
  for (const TXlsxRange& m : Sheet.Merges)
    if (m.FirstRow != m.LastRow || m.FirstCol != m.LastCol)
      Out.Merge(m.FirstRow, m.FirstCol, m.LastRow, m.LastCol, TXlsxLook());
  // Cells must follow the merges: merging writes to the range's own positions, and the later write
  // to a position is the one that stays.
  for (const TXlsxCell& cell : Sheet.Cells) WriteCell(Out, cell, LookOf(Book.StyleOf(cell)));
  for (const TXlsxComment& comment : Sheet.Comments)
    Out.WriteHiddenComment(comment.Row, comment.Col, comment.Text, comment.Author);
  for (const TXlsxPicture& picture : Sheet.Pictures) WritePicture(Out, picture);
}

}  // namespace qel
