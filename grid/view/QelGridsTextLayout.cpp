// Cell text in its two special layouts: word-wrapped text that can grow its row, and vertical
// text stacked in columns.
#include <algorithm>
#include <optional>
#include <vector>

#include "graphics/QelUtilsCanvas.h"
#include "grid/model/CellData.h"
#include "grid/model/CellInfo.h"
#include "grid/view/GridTextAttrs.h"
#include "grid/view/QelGrids.h"
#include "platform/core/Types.h"
#include "platform/drawing/Canvas.h"

namespace qel {
namespace {

// One column of vertical text: the characters First..Last - 1 and their height.
struct TTextColumn {
  // Last is one past the column's final character, so First == Last marks a column that is still
  // empty.
  size_t First = 0, Last = 0;
  int Height = 0;
};

// Splits the characters into columns no higher than Room: a column ends where the next
// character would overflow it, and a character taller than Room stands in a column alone.
std::vector<TTextColumn> SplitColumns(const std::vector<TVerticalChar>& Chars, int Space, int Room) {
  std::vector<TTextColumn> columns;
  TTextColumn open;
  // The next column starts where this one ends, so no character is dropped or shown twice.
  const auto close = [&](size_t Last) {
    open.Last = Last;
    columns.push_back(open);
    open = TTextColumn{Last, Last, 0};
  };
  for (size_t i = 0; i < Chars.size(); ++i) {
    const int h = Chars[i].Size.cy;
    // Space counts only between two characters. With Room 30, Space 2 and three characters of
    // height 10, the heights run 10, 22, then 34 > 30: the first column keeps two characters at
    // height 22 and the third character opens the next.
    if (open.Last > open.First && open.Height + Space + h > Room) close(i);
    open.Height += (open.Last > open.First ? Space : 0) + h;
    open.Last = i + 1;
    // A full column closes at once, which also keeps a character taller than Room alone. If Room
    // is zero or less, each character gets its own column.
    if (open.Height >= Room) close(i + 1);
  }
  if (open.Last > open.First) columns.push_back(open);
  return columns;
}

// Writes a turned character in the canvas font turned to run down the column.
void TurnedTextRect(TCanvas* Canvas, const TRect& R, int X, int Y, const WideString& Text) {
  // The selected font is copied rather than kept as a pointer, so what is put back does not depend
  // on the canvas after the next selection. An empty value means none was selected, and the null
  // passed at the end restores that state.
  const std::optional<TLogFont> selected =
      Canvas->SelectedLogFont() ? std::optional<TLogFont>(*Canvas->SelectedLogFont()) : std::nullopt;
  TLogFont turned = Canvas->CurrentLogFont();
  // Font angles are in tenths of a degree: 2700 is the same 270 degrees with which VerticalChars
  // measures these characters.
  turned.Escapement = turned.Orientation = 2700;
  Canvas->SelectLogFont(&turned);
  CanvasTextRect(Canvas, R, X, Y, Text);
  Canvas->SelectLogFont(selected ? &*selected : nullptr);
}

bool IsTurnedChar(const WideString& C) {
  return C.size() == 1 && QStringLiteral("()[]{}<>:\uFF1A").contains(C[0]);
}

}  // namespace

std::vector<TVerticalChar> VerticalChars(TCanvas* Canvas, const WideString& Text, int SpaceHeight) {
  std::vector<TVerticalChar> chars;
  for (qsizetype i = 0; i < Text.size(); ++i) {
    // A surrogate pair is one character.
    const qsizetype length = Text[i].isHighSurrogate() && i + 1 < Text.size() ? 2 : 1;
    TVerticalChar c{Text.mid(i, length), {}, {}, false};
    i += length - 1;
    int width = CanvasTextWidth(Canvas, c.Text), height = CanvasTextHeight(Canvas, c.Text);
    if (c.Text == QStringLiteral(" ")) {
      // A space takes the caller's height instead of the font's, but keeps its measured width.
      height = SpaceHeight;
    } else if (IsTurnedChar(c.Text)) {
      c.Turned = true;
      // From here the size is that of the turned character, and Origin is the offset
      // DrawVerticalText adds when writing it. The call takes the y offset before the x offset.
      GetRotatedFontWidthHeight(width, height, 270, c.Origin.Y, c.Origin.X);
    }
    c.Size = TSize(width, height);
    chars.push_back(c);
  }
  return chars;
}

void TCustomQelGrid::ResolveAlignment(int Row, int Col, TAlignment& Align, TVerAlignment& VAlign) {
  // The later source wins: the caller's values come first, the event may change them, and an
  // alignment set in the paint data overrides both.
  if (OnGetAlignment) OnGetAlignment(this, Row, Col, Align, VAlign);
  if (paintCellData_->TestSet(cdAlignment)) Align = paintCellData_->Alignment();
  if (paintCellData_->TestSet(cdVerAlignment)) VAlign = paintCellData_->VerAlignment();
}

// True means that the row was given a new height and the text was not drawn; false covers both
// drawn text and a missing canvas or cell.
bool TCustomQelGrid::DrawAutoText(TCanvas* Canvas, TCellInfo* Cell, const TRect& R, int ButtonWidth) {
  if (!Canvas || !Cell) return false;
  const int row = Cell->Row(), col = Cell->Col();
  const WideString text = PrepareCellText(Cell, ctuAutoText);
  const TTextMargins margins = TextMarginsOf(*Cell, *paintCellData_);
  TAlignment align = Cell->Alignment();
  TVerAlignment valign = Cell->VerAlignment();
  ResolveAlignment(row, col, align, valign);
  return WrappedText(Canvas, row, col, text, margins.Inside(R, ButtonWidth), align, valign,
                     Cell->AutoHeight());
}

// For a position drawn without a cell object: margins, vertical alignment and auto-height come
// from the column, while the horizontal alignment starts from the argument.
bool TCustomQelGrid::DrawEmptyCellAutoText(TCanvas* Canvas, int Row, int Col, const TQelColumn* Column,
                                           const WideString& Text, const TRect& R,
                                           TAlignment Alignment, int ButtonWidth, int, int) {
  if (!Canvas || !Column || ErrorRowCol(Row, Col)) return false;
  const TTextMargins margins = TextMarginsOf(*Column, *paintCellData_);
  TVerAlignment valign = Column->VerAlignment();
  ResolveAlignment(Row, Col, Alignment, valign);
  return WrappedText(Canvas, Row, Col, Text, margins.Inside(R, ButtonWidth), Alignment, valign,
                     Column->AutoHeight());
}

// Wrapped text in TR. On the grid's own canvas a row whose auto-height text needs more than
// 2 pixels more or less than TR gives gets its fitted height instead, when this position is
// the one that decides the row's height.
bool TCustomQelGrid::WrappedText(TCanvas* Canvas, int Row, int Col, const WideString& Text, TRect TR,
                                 TAlignment Align, TVerAlignment VAlign, bool AutoHeight) {
  const unsigned format = HorizontalFlag(Align) | DT_EDITCONTROL | DT_WORDBREAK | DT_NOPREFIX;
  TRect measured = TR;
  // DT_CALCRECT only measures. It works on a copy, because TR is still needed for the comparison,
  // the clipping and the drawing.
  DrawText(Canvas, Text, measured, format | DT_CALCRECT);
  const int needed = measured.Height();
  const int rowHeight = rowRecords_.Height(Row);
  // A row of height 0 is left alone, so painting does not reopen a hidden row. With 20 pixels
  // available, text needing 22 is drawn as it is, and text needing 23 goes on to the fitting.
  if (Canvas == WindowCanvas() && !Text.isEmpty() && AutoHeight && rowHeight > 0 &&
      std::abs(needed - TR.Height()) > 2) {
    const int fitted = GetRowAutoHeight(Row, Col, Text);
    // A row already at its fitted height is drawn, not sized again; otherwise each paint could set
    // the height anew and the text would never appear.
    if (fitted != rowHeight && GetMaxRowAutoHeightIndex(Row) == Col) {
      SetRowHeight2(Row, fitted);
      return true;
    }
  }
  const TClipKeeper keeper(Canvas);
  // The clip is set before TR.Top moves. Text needing 30 pixels in a height of 20 starts 10 above
  // the area when bottom-aligned and 5 above when centred, and must not spill over there.
  Canvas->IntersectClipRect(TR);
  if (VAlign == vtaBottom) TR.Top = TR.Bottom - needed;
  if (VAlign == vtaCenter) TR.Top += (TR.Height() - needed) / 2;
  DrawText(Canvas, Text, TR, format);
  return false;
}

void TCustomQelGrid::DrawVerticalText(int Space, TCanvas* Canvas, const TRect& R, const WideString& Text,
                                      TAlignment Alignment, TVerAlignment VerAlignment, double ScaleX,
                                      double ScaleY) {
  if (!Canvas || Text.isEmpty()) return;
  const auto scaled = [](double v) { return RoundHalfAwayToInt(v); };
  Space = scaled(Space * ScaleY);
  const int gap = scaled(2.0 * ScaleX);
  const std::vector<TVerticalChar> chars = VerticalChars(Canvas, Text, scaled(ScaleY));
  const std::vector<TTextColumn> columns = SplitColumns(chars, Space, R.Height());
  // All columns share the width of the widest character, so their left edges are evenly spaced.
  int colWidth = 0, maxHeight = 0;
  for (const TVerticalChar& c : chars) colWidth = std::max(colWidth, int(c.Size.cx));
  for (const TTextColumn& c : columns) maxHeight = std::max(maxHeight, c.Height);
  const int count = int(columns.size());
  // Three columns 12 wide with a gap of 2 make a block 3 * 12 + 2 * 2 = 40 wide. Text is not empty
  // here, so there is at least one column.
  const TRect block = GetDrawRect(R, count * colWidth + (count - 1) * gap, maxHeight, Alignment, VerAlignment);

  const TClipKeeper keeper(Canvas);
  Canvas->IntersectClipRect(R);
  for (int k = 0; k < count; ++k) {
    const TTextColumn& column = columns[static_cast<size_t>(k)];
    const int left = block.Left + k * (colWidth + gap);
    // Only the last column is centred against the tallest one; the others start at the top. A
    // single column is itself the tallest, so its shift is 0.
    int y = k == count - 1 ? block.Top + (block.Height() - column.Height) / 2 : block.Top;
    for (size_t i = column.First; i < column.Last; ++i) {
      const TVerticalChar& c = chars[i];
      const int x = left + (colWidth - c.Size.cx) / 2;
      if (c.Turned) {
        TurnedTextRect(Canvas, R, x + c.Origin.X, y + c.Origin.Y, c.Text);
      } else if (c.Text != QStringLiteral(" ")) {
        CanvasTextRect(Canvas, R, x, y, c.Text);
      }
      // Spaces are not written but still move y on. The Space added after a column's last
      // character has no effect, as y starts afresh for the next column.
      y += c.Size.cy + Space;
    }
  }
}

}  // namespace qel
