// Cell text layouts: vertical text in columns, and word-wrapped text that grows its row only on
// the grid's own canvas, only past 2 pixels and only from the column deciding the row's height.
#include <QImage>
#include <gtest/gtest.h>

#include <vector>

#include "GridFixture.h"
#include "grid/model/CellData.h"
#include "grid/model/CellInfo.h"
#include "platform/drawing/Canvas.h"

namespace qel::testing {
namespace {

// A canvas that remembers where each piece of text went and whether its font was turned.
class TextRecorder : public TCanvas {
 public:
  struct Piece {
    int X, Y;
    QString Text;
    bool Turned;
  };
  TextRecorder() : image_(300, 300, QImage::Format_RGB32) {
    image_.fill(Qt::white);
    SetSurface(&image_);
    Brush().SetStyle(bsClear);
  }
  void ExtTextOut(int x, int y, unsigned options, const TRect* rect, const QString& text) override {
    Pieces.push_back({x, y, text, CurrentLogFont().Escapement == 2700});
    TCanvas::ExtTextOut(x, y, options, rect, text);
  }
  std::vector<Piece> Pieces;

 private:
  QImage image_;
};

TEST(VerticalText, CharactersStackInColumnsPlacedByTheAlignments) {
  TextRecorder canvas;
  const int w = canvas.TextWidth(QStringLiteral("W")), h = canvas.TextHeight(QStringLiteral("W"));
  GridFixture f(false);
  struct Case {
    const char* Name;
    const char16_t* Text;
    int Space;
    int Height;  // of R, whose top-left corner is (10, 20) and width 100
    TAlignment Align;
    TVerAlignment VAlign;
    std::vector<TPoint> Expected;  // where each written character goes
  };
  const int s = 2;
  const Case cases[] = {
      // Two characters and a gap fill the room exactly: the column ends there; the last
      // column stands centred beside the first.
      {"columns", u"WWW", s, 2 * h + s, taLeftJustify, vtaTop,
       {{10, 20}, {10, 20 + h + s}, {10 + w + 2, 20 + (2 * h + s - h) / 2}}},
      {"right", u"WWW", s, 2 * h + s, taRightJustify, vtaTop,
       {{110 - 2 * w - 2, 20}, {110 - 2 * w - 2, 20 + h + s}, {110 - w, 20 + (h + s) / 2}}},
      {"centre", u"WW", s, 2 * h + s + 20, taCenter, vtaCenter,
       {{10 + (100 - w) / 2, 30}, {10 + (100 - w) / 2, 30 + h + s}}},
      {"bottom", u"WW", s, 2 * h + s + 20, taLeftJustify, vtaBottom,
       {{10, 40}, {10, 40 + h + s}}},
      // A space writes nothing and takes Space + 1 pixels.
      {"space", u"W W", 5, 3 * h, taLeftJustify, vtaTop, {{10, 20}, {10, 20 + h + 5 + 1 + 5}}},
      // A character taller than the room still gets a column, of its own.
      {"tall", u"WW", s, h - 3, taLeftJustify, vtaTop,
       {{10, 20}, {10 + w + 2, 20 + (h - h) / 2}}},
  };
  for (const Case& c : cases) {
    canvas.Pieces.clear();
    f.grid->DrawVerticalText(c.Space, &canvas, Bounds(10, 20, 100, c.Height),
                             QString::fromUtf16(c.Text), c.Align, c.VAlign);
    ASSERT_EQ(canvas.Pieces.size(), c.Expected.size()) << c.Name;
    for (size_t i = 0; i < c.Expected.size(); ++i) {
      EXPECT_EQ(canvas.Pieces[i].X, c.Expected[i].X) << c.Name << " " << i;
      EXPECT_EQ(canvas.Pieces[i].Y, c.Expected[i].Y) << c.Name << " " << i;
    }
  }
}

TEST(VerticalText, BracketsAndColonsAreTurnedButFullWidthParenthesesAreNot) {
  TextRecorder canvas;
  GridFixture f(false);
  f.grid->DrawVerticalText(3, &canvas, Bounds(0, 0, 100, 300), QStringLiteral("(a:（b）：]"),
                           taLeftJustify, vtaTop);
  QString turned, upright;
  for (const auto& piece : canvas.Pieces) (piece.Turned ? turned : upright) += piece.Text;
  EXPECT_EQ(turned, QStringLiteral("(:：]"));
  EXPECT_EQ(upright, QStringLiteral("a（b）"));
  EXPECT_EQ(canvas.SelectedLogFont(), nullptr);  // the turned font is let go
}

// A grid with an auto-height cell (1, 1) holding words that wrap one to a line.
struct AutoTextFixture : GridFixture {
  TextRecorder other;
  int line = 0;
  AutoTextFixture() {
    grid->SetRows(3);
    grid->SetCols(3);
    grid->Font()->Assign(other.Font());
    grid->Canvas()->Font().Assign(other.Font());
    line = other.TextHeight(QStringLiteral("W"));
    grid->SetColWidth(1, other.TextWidth(QStringLiteral("word")) + 3 + 4 + 4);
    TCellInfo* cell = grid->Cells(1, 1);
    cell->SetText(QStringLiteral("word word word"));
    cell->SetAutoHeight(true);
    grid->CellData2()->Init();
    driver.pump();
  }
  TCellInfo* Cell() { return grid->Cells(1, 1); }
  // R for the cell whose text rectangle (less the 2 px top and bottom margins) is Height high.
  TRect RectWithTextHeight(int Height) {
    const TRect r = grid->GetCellRect(1, 1);
    return TRect(r.Left, r.Top, r.Right, r.Top + Height + 4);
  }
};

TEST(AutoText, WrapsTheTextIntoTheCellOnAnyCanvas) {
  AutoTextFixture f;
  f.Cell()->SetAutoHeight(false);
  const TRect r = f.grid->GetCellRect(1, 1);
  EXPECT_FALSE(f.grid->DrawAutoText(&f.other, f.Cell(), TRect(r.Left, r.Top, r.Right, r.Top + 100), 0));
  ASSERT_EQ(f.Cell()->VerAlignment(), vtaCenter);
  ASSERT_EQ(f.other.Pieces.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(f.other.Pieces[size_t(i)].Text, QStringLiteral("word"));
    EXPECT_EQ(f.other.Pieces[size_t(i)].Y, r.Top + 2 + (96 - 3 * f.line) / 2 + i * f.line);
    EXPECT_EQ(f.other.Pieces[size_t(i)].X, r.Left + 3);
  }
}

TEST(AutoText, GrowsTheRowOnlyOnTheGridsOwnCanvasAndPastTwoPixels) {
  AutoTextFixture f;
  const int needed = 3 * f.line;
  const int fitted = f.grid->GetRowAutoHeight(1, 1, QStringLiteral("word word word"));
  ASSERT_EQ(fitted, needed + 4);
  const int before = 18;
  struct Case {
    bool OwnCanvas;
    int TextHeight;
    bool Grows;
  };
  const Case cases[] = {
      {false, needed + 10, false},  // another canvas never changes a row
      {true, needed + 2, false},    // 2 px off: drawn as it is
      {true, needed - 2, false},
      {true, needed + 3, true},
      {true, needed - 3, true},
  };
  for (const Case& c : cases) {
    f.grid->SetRowHeight(1, before);
    TCanvas* canvas = c.OwnCanvas ? f.grid->Canvas() : &f.other;
    EXPECT_EQ(f.grid->DrawAutoText(canvas, f.Cell(), f.RectWithTextHeight(c.TextHeight), 0), c.Grows)
        << c.TextHeight;
    EXPECT_EQ(f.grid->RowRecord(1).Height, c.Grows ? fitted : before) << c.TextHeight;
  }
  // A row already at its fitted height is drawn, however far the rectangle is off.
  EXPECT_FALSE(f.grid->DrawAutoText(f.grid->Canvas(), f.Cell(), f.RectWithTextHeight(needed + 20), 0));
}

TEST(AutoText, OnlyTheColumnDecidingTheRowsHeightGrowsIt) {
  AutoTextFixture f;
  TCellInfo* taller = f.grid->Cells(1, 0);
  taller->SetText(QStringLiteral("w w w w w w"));
  taller->SetAutoHeight(true);
  f.grid->SetColWidth(0, 20);
  ASSERT_EQ(f.grid->GetMaxRowAutoHeightIndex(1), 0);
  const int before = f.grid->RowRecord(1).Height;
  EXPECT_FALSE(f.grid->DrawAutoText(f.grid->Canvas(), f.Cell(), f.RectWithTextHeight(3), 0));
  EXPECT_EQ(f.grid->RowRecord(1).Height, before);
  EXPECT_TRUE(f.grid->DrawAutoText(f.grid->Canvas(), taller, f.grid->GetCellRect(1, 0), 0));
  EXPECT_GT(f.grid->RowRecord(1).Height, before);
}

TEST(AutoText, EmptyPositionsWrapAndGrowFromTheirColumn) {
  AutoTextFixture f;
  TQelColumn* column = f.grid->Columns(2);
  column->SetAutoHeight(true);
  column->SetTextLMargin(10);
  f.grid->SetColWidth(2, f.other.TextWidth(QStringLiteral("word")) + 10 + 4 + 4);
  const QString text = QStringLiteral("word word");
  const TRect r = f.grid->GetCellRect(0, 2);
  EXPECT_FALSE(f.grid->DrawEmptyCellAutoText(&f.other, 0, 2, column, text, r, taLeftJustify, 0, 0, 0));
  ASSERT_EQ(f.other.Pieces.size(), 1u);  // the second line does not fit a default row
  EXPECT_EQ(f.other.Pieces[0].X, r.Left + 10);
  EXPECT_TRUE(f.grid->DrawEmptyCellAutoText(f.grid->Canvas(), 0, 2, column, text, r, taLeftJustify, 0, 0, 0));
  EXPECT_EQ(f.grid->RowRecord(0).Height, 2 * f.line + 4);
  EXPECT_FALSE(f.grid->DrawEmptyCellAutoText(f.grid->Canvas(), 0, 2, nullptr, text, r, taLeftJustify, 0, 0, 0));
}

}  // namespace
}  // namespace qel::testing
