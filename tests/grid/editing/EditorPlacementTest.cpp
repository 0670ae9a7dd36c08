// The in-place editor shows its text where the cell painted it, so that starting an edit does
// not move the text under the person's eyes, on screens of one and of two device pixels per
// pixel.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <optional>

#include "EditorFixture.h"
#include "platform/windows/WindowSystem.h"

namespace qel::testing {
namespace {

// The grid with its child windows as it shows, in device pixels.
QImage Shown(TQelGrid& Grid, double Ratio) {
  QImage image(int(Grid.Width() * Ratio), int(Grid.Height() * Ratio), QImage::Format_RGB32);
  image.setDevicePixelRatio(Ratio);
  Grid.PaintTo(image, 0, 0);
  return image;
}

// The leftmost (Vertical: topmost) device pixel of red ink inside a cell, as the window shows
// it; -1 for none.
int RedInk(const QImage& Shown, const TRect& Cell, double Ratio, bool Vertical = false) {
  int first = -1;
  const QRect area(int(Cell.Left * Ratio), int(Cell.Top * Ratio), int((Cell.Right - Cell.Left) * Ratio),
                   int((Cell.Bottom - Cell.Top) * Ratio));
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = Shown.pixelColor(x, y);
      if (c.red() < 160 || c.green() > 90 || c.blue() > 90) continue;
      const int at = Vertical ? y : x;
      if (first < 0 || at < first) first = at;
    }
  return first;
}

TEST(EditorPlacement, TheEditorsTextStandsWhereTheCellPaintedIt) {
  struct Case {
    double ratio;
    int leftMargin;
  } cases[] = {{1, 3}, {1, 8}, {2, 3}, {2, 8}};  // 3 is a cell's own margin
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "ratio " << c.ratio << ", left margin " << c.leftMargin);
    WindowSystem().SetDevicePixelRatio(c.ratio);
    {
      auto f = std::make_unique<EditorFixture>();
      TCellInfo* cell = f->grid->Cells(1, 1);
      cell->SetText(QStringLiteral("H1"));
      cell->SetTextLMargin(c.leftMargin);
      cell->Font()->SetColor(clRed);
      f->grid->SetFocusCell(2, 2);
      f->driver.pump();
      const TRect r = f->grid->GetCellRect(1, 1);
      const int painted = RedInk(Shown(*f->grid, c.ratio), r, c.ratio);
      ASSERT_GE(painted, 0) << "the cell shows no text";
      f->grid->SetFocusCell(1, 1);
      f->open();
      ASSERT_TRUE(f->shows(f->editor()));
      EXPECT_EQ(f->editor()->Text(), QStringLiteral("H1"));
      // The editor's text rectangle starts one pixel left of the painted text's (the editor's
      // own layout); whatever the margin, never more on a screen of any ratio.
      const int edited = RedInk(Shown(*f->grid, c.ratio), r, c.ratio);
      EXPECT_GE(edited, painted - int(c.ratio));
      EXPECT_LE(edited, painted);
    }
    WindowSystem().SetDevicePixelRatio(0);
  }
}

// The editor's first line follows the cell's vertical placement of its text: whatever the row
// height and the vertical alignment, the line moves by the same amount when editing starts (a
// line pinned to the editor's top would jump further in taller rows, and the other way for
// text at the bottom).
TEST(EditorPlacement, TheEditorsLineFollowsTheCellsVerticalPlacement) {
  struct Case {
    int rowHeight;
    TVerAlignment align;
  } cases[] = {{20, vtaCenter}, {18, vtaCenter}, {40, vtaCenter}, {40, vtaTop}, {40, vtaBottom}};
  std::optional<int> first;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "row height " << c.rowHeight << ", alignment " << int(c.align));
    auto f = std::make_unique<EditorFixture>();
    f->grid->SetRowHeight(1, c.rowHeight);
    TCellInfo* cell = f->grid->Cells(1, 1);
    cell->SetText(QStringLiteral("H1"));
    cell->SetVerAlignment(c.align);
    cell->Font()->SetColor(clRed);
    f->grid->SetFocusCell(2, 2);
    f->driver.pump();
    const TRect r = f->grid->GetCellRect(1, 1);
    const int painted = RedInk(Shown(*f->grid, 1), r, 1, true);
    ASSERT_GE(painted, 0) << "the cell shows no text";
    f->grid->SetFocusCell(1, 1);
    f->open();
    ASSERT_TRUE(f->shows(f->editor()));
    const int edited = RedInk(Shown(*f->grid, 1), r, 1, true);
    ASSERT_GE(edited, 0) << "the editor shows no text";
    if (!first) first = edited - painted;
    EXPECT_EQ(edited - painted, *first) << "painted at " << painted << ", edited at " << edited;
  }
}

}  // namespace
}  // namespace qel::testing
