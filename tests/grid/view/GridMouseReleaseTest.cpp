// Releasing the mouse on cells: check boxes and radio items toggled once, hyperlinks opened only
// when they are web or mail links, the editor opened by a second click, and the in-cell buttons
// (drop-down arrow, ellipsis, date, spin) pressed and released, at the cell's left edge when the
// grid lays itself out right to left.
#include <gtest/gtest.h>

#include "MouseFixture.h"
#include "grid/model/CellInfo.h"
#include "platform/services/Links.h"

#include <QRegularExpression>

namespace qel::testing {
namespace {

TEST(GridMouseRelease, ACheckBoxClickReportsOneChange) {
  const struct {
    const char* name;
    TQelGridOptions options;
    bool current;
    bool checked;
    int changes;
  } cases[] = {
      {"the current cell", 0, true, true, 1},
      {"another cell", 0, false, false, 0},
      {"another cell, buttons shown", GridOptionBit(qgoAlwaysShowButton), false, true, 1},
      {"another cell, editor shown", GridOptionBit(qgoAlwaysShowEditor), false, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MouseFixture f;
    f.grid->SetOptions(f.grid->Options() | c.options);
    TCellInfo* box = f.grid->Cells(2, 1);
    box->SetCellType(ctCheckBox);
    f.grid->SetFocusCell(c.current ? 2 : 0, c.current ? 1 : 0);
    int changes = 0, updates = 0;
    f.grid->OnChangeEvent = [&](TObject*, int, int) { ++changes; };
    f.grid->OnUpdateDataEvent = [&](TObject*, int, int) { ++updates; };
    f.Click(2, 1);
    EXPECT_EQ(box->Checked(), c.checked);
    EXPECT_EQ(changes, c.changes);
    EXPECT_EQ(updates, c.changes);
    EXPECT_EQ(f.Focus(), "2,1");
  }
}

TEST(GridMouseRelease, HyperlinksOpenOnlyWebAndMailLinks) {
  const struct {
    const char* text;
    bool opened;
  } cases[] = {
      {"https://example.com/a", true},
      {"mailto:office@example.com", true},
      {"/usr/bin/xterm", false},
      {"calc.exe", false},
      {"file:///etc/passwd", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    MouseFixture f;
    LinkService().Reset();
    TCellInfo* link = f.grid->Cells(3, 2);
    link->SetCellType(ctHyperLink);
    link->SetText(QString::fromUtf8(c.text));
    f.grid->SetFocusCell(0, 0);
    f.Click(3, 2);  // entering the cell opens it
    f.Click(3, 2);  // and so does a click on the current cell
    EXPECT_EQ(LinkService().Opened().size(), c.opened ? 2u : 0u);
    f.Take();
    f.Click(3, 2, mbLeft, TShiftState{ssCtrl});
    EXPECT_EQ(f.Take(), "down|click|ShowEditor|up");
  }
  LinkService().Reset();
}

TEST(GridMouseRelease, InCellButtons) {
  MouseFixture f;
  f.grid->SetOptions(f.grid->Options() | GridOptionBit(qgoAlwaysShowButton));
  int clicks = 0;
  f.grid->OnButtonClick = [&](TObject*, int, int) { ++clicks; };
  f.grid->Cells(1, 1)->SetCellType(ctButton);
  f.grid->Cells(2, 1)->SetCellType(ctCombo);
  f.grid->Cells(3, 1)->SetCellType(ctCombo);
  f.grid->Cells(3, 1)->Items()->Add(QStringLiteral("one"));
  f.grid->Cells(4, 1)->SetCellType(ctDate);
  f.grid->Cells(5, 1)->SetCellType(ctSpinEdit);
  const auto button = [&](int row) {
    const TRect r = f.grid->GetCellRect(row, 1);
    return TPoint{r.Right - 3, r.Top + 4};
  };
  f.grid->SetFocusCell(0, 0);
  f.Take();

  const TPoint ellipsis = button(1);
  f.driver.press(f.grid, ellipsis.X, ellipsis.Y);
  f.driver.release(f.grid, ellipsis.X - 30, ellipsis.Y);  // released away: nothing more
  EXPECT_EQ(f.Take(), "leave 0,0|before 1,1|after 1,1|down");
  EXPECT_EQ(clicks, 0);
  f.driver.click(f.grid, ellipsis.X, ellipsis.Y);
  EXPECT_EQ(clicks, 1);

  f.mouseSide.Log.clear();
  f.driver.click(f.grid, button(2).X, button(2).Y);  // no items of its own: the event too
  EXPECT_EQ(clicks, 2);
  f.driver.click(f.grid, button(3).X, button(3).Y);
  EXPECT_EQ(clicks, 2);
  f.driver.click(f.grid, button(4).X, button(4).Y);
  const TRect date = f.grid->GetCellRect(4, 1);
  const TPoint below = f.grid->ClientToScreen({date.Left, date.Bottom});
  const TRect spin = f.grid->GetCellRect(5, 1);
  f.driver.press(f.grid, spin.Right - 3, spin.Bottom - 3);
  f.driver.advance(250);
  f.driver.release(f.grid, spin.Right - 3, spin.Bottom - 3);
  f.driver.advance(250);
  const QStringList calls = f.mouseSide.Log.filter(QRegularExpression("^(pick|calendar|spin)"));
  EXPECT_EQ(calls.join(u'|').toStdString(),
            QStringLiteral("pick list 2,1|pick list 3,1|calendar 4,1 at %1,%2|spin 5,1 down|"
                           "spin 5,1 down|spin 5,1 down")
                .arg(below.X)
                .arg(below.Y)
                .toStdString());
  EXPECT_EQ(clicks, 2);
}

// The button strip lies inside the cell's right edge, or its left edge when the grid lays
// itself out right to left (a right-to-left reading alone moves nothing); the spin buttons
// share it, the upper one holding the middle row.
TEST(GridMouseRelease, TheInCellButtonsStandAtTheRightEdgeOrRightToLeftAtTheLeft) {
  MouseFixture f;
  const TRect r = f.grid->GetCellRect(2, 1);
  const int bw = f.grid->VertScrollBarWidth();
  const int top = r.Top + 1, middle = top + (r.Bottom - top) / 2;
  enum THit { None, Upper, Lower };
  const struct {
    TBiDiMode Mode;
    TPoint P;
    THit Hit;
  } cases[] = {
      {bdLeftToRight, {r.Right - bw + 1, top}, Upper},
      {bdLeftToRight, {r.Right - bw, top}, None},
      {bdLeftToRight, {r.Right, r.Bottom - 1}, Lower},
      {bdLeftToRight, {r.Right - 3, r.Top}, None},
      {bdLeftToRight, {r.Right - 3, r.Bottom}, None},
      {bdLeftToRight, {r.Right - 3, middle}, Upper},
      {bdLeftToRight, {r.Right - 3, middle + 1}, Lower},
      {bdLeftToRight, {r.Left + 3, middle}, None},
      {bdRightToLeft, {r.Left, top}, Upper},
      {bdRightToLeft, {r.Left + bw - 1, r.Bottom - 1}, Lower},
      {bdRightToLeft, {r.Left + bw, top}, None},
      {bdRightToLeft, {r.Left - 1, top}, None},
      {bdRightToLeft, {r.Left + 3, r.Top}, None},
      {bdRightToLeft, {r.Left + 3, r.Bottom}, None},
      {bdRightToLeft, {r.Left + 3, middle}, Upper},
      {bdRightToLeft, {r.Left + 3, middle + 1}, Lower},
      {bdRightToLeft, {r.Right - 3, middle}, None},
      {bdRightToLeftNoAlign, {r.Right - 3, middle}, Upper},
      {bdRightToLeftNoAlign, {r.Left + 3, middle}, None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 at %2,%3").arg(c.Mode).arg(c.P.X).arg(c.P.Y).toStdString());
    f.grid->SetBiDiMode(c.Mode);
    bool lower = true, upper = true;
    EXPECT_EQ(f.grid->OverCellButton(r, c.P), c.Hit != None);
    EXPECT_EQ(f.grid->OverCellSpinButton(r, c.P, lower, upper), c.Hit != None);
    EXPECT_EQ(upper, c.Hit == Upper);
    EXPECT_EQ(lower, c.Hit == Lower);
  }

  // The mouse finds them there: a press at the right edge is only a press on the cell.
  f.grid->SetBiDiMode(bdRightToLeft);
  f.grid->SetOptions(f.grid->Options() | GridOptionBit(qgoAlwaysShowButton));
  f.grid->Cells(2, 1)->SetCellType(ctCombo);
  f.grid->Cells(5, 1)->SetCellType(ctSpinEdit);
  f.grid->SetFocusCell(0, 0);
  f.driver.click(f.grid, r.Right - 3, r.Top + 4);
  f.driver.click(f.grid, r.Left + 3, r.Top + 4);
  const TRect spin = f.grid->GetCellRect(5, 1);
  f.driver.click(f.grid, spin.Left + 3, spin.Top + 3);
  f.driver.click(f.grid, spin.Left + 3, spin.Bottom - 3);
  const QStringList calls = f.mouseSide.Log.filter(QRegularExpression("^(pick|spin)"));
  EXPECT_EQ(calls.join(u'|').toStdString(), "pick list 2,1|spin 5,1 up|spin 5,1 down");
}

}  // namespace
}  // namespace qel::testing
