// OLE objects, charts and application controls anchored to cells: placement, following the
// cells, moves by the user, sizing borders, names, controls an application puts on the grid,
// and objects travelling in documents.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>

#include "DocumentTestSupport.h"
#include "GridFixture.h"
#include "foundation/QelConsts.h"
#include "grid/editing/GridEditing.h"
#include "grid/documents/InnerControl.h"
#include "grid/documents/QelChart.h"
#include "grid/documents/QelOleContainer.h"
#include "OleTestSupport.h"
#include "platform/controls/CommonDialogs.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/Exceptions.h"
#include "platform/services/MessageBoxes.h"
#include "platform/windows/ExtCtrls.h"

namespace qel {
namespace {

using testing::GridFixture;

// Checks that objects over the grid stay tied to their cells and survive being saved and loaded.
// ObjectsFixture gives cells of known size, and kKinds inserts the different kinds of object
// behind one TCellAnchor, so that the same checks run over them. A test moves the control and
// reads the anchor, or scrolls or zooms the grid and reads the control. The document tests save
// from one fixture and load into another; some alter the saved bytes in between, and the receiving
// grid must then refuse the load and keep what it had.
constexpr int kRowHeight = 20, kColWidth = 60;

// A shown grid of 30 x 8 positions of 60 x 20 pixels.
struct ObjectsFixture : GridFixture {
  ObjectsFixture() {
    // The message log is shared between fixtures, so it is emptied first: tests count its entries
    // from zero.
    MessageBoxService().Reset();
    grid->SetRows(30);
    grid->SetCols(8);
    for (int c = 0; c < 8; ++c) grid->SetColWidth(c, kColWidth);
    for (int r = 0; r < 30; ++r) grid->SetRowHeight(r, kRowHeight);
    driver.pump();
  }
  // Reads where the cell is now, so the result changes with scrolling and zooming. A test that
  // compares with an earlier place has to keep the corner it took before.
  TPoint Corner(int row, int col) {
    const TRect r = grid->GetCellRect(row, col);
    return {r.Left, r.Top};
  }
  static TPoint At(const TControl* control) { return {control->Left(), control->Top()}; }
};

// One kind of object over the grid: an OLE object, a chart or an application's panel.
struct Kind {
  const char* Name;
  // Returns the anchor the grid itself goes by, not a snapshot: later moves of the control can be
  // read from it, and flags set on it take effect.
  std::function<TCellAnchor*(ObjectsFixture&, int Row, int Col)> Insert;
};

// The form owns the panel and it has no parent yet, so it reaches the grid only by the way a test
// chooses.
TPanel* NewPanel(ObjectsFixture& f) {
  auto* panel = new TPanel(&f.form);
  panel->SetBounds(0, 0, 50, 30);
  return panel;
}

// The holder of the grid's last user control; an exception when it holds none, so that a
// table case fails rather than crashes.
TInnerControl* LastHeld(ObjectsFixture& f) {
  // With nothing held the index is -1, which has to give null for the check below to work.
  TInnerControl* held = f.grid->GetUserControl(f.grid->GetUserControlCount() - 1);
  if (!held) throw std::logic_error("the grid holds no user control");
  return held;
}

// Some tests pick entries by position: 0 and 1 are the kinds with a sizing border, 2 is the
// inserted panel. Add new kinds at the end.
const Kind kKinds[] = {
    {"OLE object",
     [](ObjectsFixture& f, int row, int col) {
       f.grid->InsertOleObject(row, col, QString(), false);
       return &f.grid->GetOleObject(f.grid->GetOleObjectCount() - 1)->Anchor;
     }},
    {"chart",
     [](ObjectsFixture& f, int row, int col) {
       f.grid->InsertChart(QString(), row, col, false);
       return f.grid->GetChartHolder(f.grid->GetQelChartCount() - 1);
     }},
    {"panel",
     [](ObjectsFixture& f, int row, int col) {
       f.grid->InsertUserControl(NewPanel(f), row, col, false);
       return f.grid->GetUserControl(f.grid->GetUserControlCount() - 1);
     }},
    {"panel put on the grid",
     [](ObjectsFixture& f, int row, int col) -> TCellAnchor* {
       TPanel* panel = NewPanel(f);
       const TPoint corner = f.Corner(row, col);
       // The place is set before the parent, because the grid anchors a control that is merely
       // parented at the spot where it stands. On the cell's corner this gives offsets of 0, as
       // the other kinds have.
       panel->SetBounds(corner.X, corner.Y, panel->Width(), panel->Height());
       panel->SetParent(f.grid);
       return LastHeld(f);
     }},
};

TEST(AnchoredObjects, AnObjectFollowsItsCellWhenTheGridScrollsByThreeRows) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.Name);
    ObjectsFixture f;
    TCellAnchor* held = kind.Insert(f, 5, 1);
    const TPoint corner = f.Corner(5, 1);
    // Moving the control rewrites its anchor. The shift of 7 and 4 stays inside the 60 x 20 cell,
    // so the row remains 5 and the shift becomes the offset.
    held->Control->SetBounds(corner.X + 7, corner.Y + 4, held->Control->Width(), held->Control->Height());
    ASSERT_EQ(held->Row, 5);
    ASSERT_EQ(held->OffsetX, 7);
    // Below the grid's own children, the title strips among them.
    EXPECT_EQ(f.grid->Controls(0), held->Control);
    const TPoint before = ObjectsFixture::At(held->Control);
    for (int i = 0; i < 3; ++i) f.driver.scroll(f.grid, SB_VERT, SB_LINEDOWN);
    // The corner is read again after scrolling: three lines of 20 pixels put it 60 higher. The
    // control is then compared both with its own old place and with the cell's new corner, so
    // neither a wrong distance nor a lost offset passes.
    const TPoint cell = f.Corner(5, 1);
    ASSERT_EQ(cell.Y, corner.Y - 3 * kRowHeight);
    EXPECT_EQ(ObjectsFixture::At(held->Control), (TPoint{before.X, before.Y - 3 * kRowHeight}));
    EXPECT_EQ(ObjectsFixture::At(held->Control), (TPoint{cell.X + 7, cell.Y + 4}));
  }
}

TEST(AnchoredObjects, ZoomingShowsTheStoredSizeScaledAndKeepsIt) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.Name);
    ObjectsFixture f;
    TCellAnchor* held = kind.Insert(f, 2, 2);
    // Sized by the user at 100 %.
    held->Control->SetBounds(held->Control->Left(), held->Control->Top(), 100, 40);
    // The anchor keeps the size at 100 %, and zooming changes the control alone: 100 x 40 shows as
    // 150 x 60 at 150 %. Going back to 100 % therefore gives exactly 100 x 40, with no rounding
    // carried over.
    ASSERT_EQ(held->Width, 100);
    f.grid->SetViewScale(150);
    EXPECT_EQ(held->Control->Width(), 150);
    EXPECT_EQ(held->Control->Height(), 60);
    EXPECT_EQ(ObjectsFixture::At(held->Control), f.Corner(2, 2));
    EXPECT_EQ(held->Width, 100);
    EXPECT_EQ(held->Height, 40);
    f.grid->SetViewScale(100);
    EXPECT_EQ(held->Control->Width(), 100);
    EXPECT_EQ(held->Control->Height(), 40);
  }
}

TEST(AnchoredObjects, AMoveByTheUserAnchorsTheObjectAtTheCellUnderItsCorner) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.Name);
    ObjectsFixture f;
    TCellAnchor* held = kind.Insert(f, 1, 1);
    // The shift of 3 and 5 is smaller than a cell, so the corner of the object falls in row 7,
    // column 3, and the rest of the object may reach over other cells without mattering.
    const TPoint target = f.Corner(7, 3);
    held->Control->SetBounds(target.X + 3, target.Y + 5, 80, 30);
    EXPECT_EQ(held->Row, 7);
    EXPECT_EQ(held->Col, 3);
    EXPECT_EQ(held->OffsetX, 3);
    EXPECT_EQ(held->OffsetY, 5);
    EXPECT_EQ(held->Width, 80);
    // The new anchor is followed.
    f.grid->SetTopRow(2);
    const TPoint moved = f.Corner(7, 3);
    EXPECT_EQ(ObjectsFixture::At(held->Control), (TPoint{moved.X + 3, moved.Y + 5}));
  }
}

TEST(AnchoredObjects, AnObjectDroppedOverNoCellIsAnchoredNowhereAndStaysWhereItWasDropped) {
  ObjectsFixture f;
  TCellAnchor* held = kKinds[2].Insert(f, 1, 1);
  // No cells at all (a chart would go with them).
  f.grid->SetRows(0);
  // With no rows there is no cell under the corner, so row and column become -1. UpdateControlPos
  // must then leave the control alone rather than work out a place from an anchor of -1.
  held->Control->SetBounds(123, 45, 80, 30);
  EXPECT_EQ(held->Row, -1);
  EXPECT_EQ(held->Col, -1);
  f.grid->UpdateControlPos();
  EXPECT_EQ(ObjectsFixture::At(held->Control), (TPoint{123, 45}));
}

TEST(AnchoredObjects, AnObjectWithoutFixedFlagIsSizedAtItsFiveBorderPixels) {
  for (const Kind& kind : {kKinds[0], kKinds[1]}) {
    SCOPED_TRACE(kind.Name);
    ObjectsFixture f;
    TCellAnchor* held = kind.Insert(f, 1, 1);
    TWinControl* control = held->Control;
    // Asks the control's window procedure directly what lies under a point. WM_NCHITTEST takes
    // screen coordinates packed into one parameter, hence the conversion from client coordinates.
    const auto hit = [&](int x, int y) {
      const TPoint screen = control->ClientToScreen({x, y});
      return control->Perform(WM_NCHITTEST, 0, MAKELPARAM(screen.X, screen.Y));
    };
    const int w = control->Width(), h = control->Height();
    // The expected values are the Windows hit test codes: 10 left, 11 right, 12 top, 13 top left,
    // 15 bottom and 17 bottom right. The points lie within five pixels of an edge; y = 4 is the
    // innermost border pixel at the top. The centre is plain client area.
    struct Case {
      int X, Y;
      LRESULT Movable;
    } cases[] = {{2, h / 2, 10},  {w - 3, h / 2, 11},  {w / 2, 4, 12},
                 {w / 2, h - 1, 15}, {1, 1, 13}, {w - 2, h - 2, 17},
                 {w / 2, h / 2, HTCLIENT}};
    for (const Case& c : cases) {
      SCOPED_TRACE(QStringLiteral("%1,%2").arg(c.X).arg(c.Y).toStdString());
      // Cleared for each point, because the previous round left the object fixed.
      held->Fixed = false;
      EXPECT_EQ(hit(c.X, c.Y), c.Movable);
      // A chart is fixed through the grid's own call, an OLE object by the flag in its anchor;
      // both must turn the border into client area.
      if (f.grid->GetQelChartCount() > 0) {
        f.grid->FixChart(0, true);
      } else {
        held->Fixed = true;
      }
      EXPECT_EQ(hit(c.X, c.Y), HTCLIENT);
    }
  }
}

TEST(AnchoredObjects, ANameInUseOnTheFormShowsTheMessageAndCreatesNothing) {
  ObjectsFixture f;
  // The panel is owned by the form and never put on the grid, so the name check has to look beyond
  // the grid's own components. Case does not count: sales and SALES both clash with Sales.
  auto* other = new TPanel(&f.form);
  other->SetName(QStringLiteral("Sales"));
  EXPECT_EQ(f.grid->InsertChart(QStringLiteral("sales"), 1, 1, false), nullptr);
  EXPECT_EQ(f.grid->InsertChartByPos(QStringLiteral("SALES"), 10, 10, false), nullptr);
  EXPECT_EQ(f.grid->GetQelChartCount(), 0);
  // A reference to the live log, so the later size checks see messages added after this line. The
  // message repeats the name as the caller spelled it.
  const auto& log = MessageBoxService().Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].Text, QStringLiteral("名为 sales 的组件已经存在"));
  EXPECT_EQ(log[0].Caption, QStringLiteral("提示"));
  EXPECT_EQ(log[0].Flags, MB_ICONINFORMATION);
  EXPECT_NE(f.grid->InsertChart(QStringLiteral("Costs"), 1, 1, false), nullptr);
  EXPECT_EQ(log.size(), 2u);
  // OLE objects likewise, also by a name one of them has.
  EXPECT_NE(f.grid->InsertOleObject(1, 1, QStringLiteral("Report"), false), nullptr);
  // This clash is with the name of an object on the grid, Report, or with the form's panel, Sales;
  // both give null and one message, which brings the log from 2 to 4.
  EXPECT_EQ(f.grid->InsertOleObject(2, 2, QStringLiteral("sALES"), false), nullptr);
  EXPECT_EQ(f.grid->InsertOleObjectByPos(10, 10, QStringLiteral("REPORT"), false), nullptr);
  EXPECT_EQ(f.grid->GetOleObjectCount(), 1);
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[2].Text, QStringLiteral("名为 sALES 的组件已经存在"));
  EXPECT_EQ(log[3].Text, QStringLiteral("名为 REPORT 的组件已经存在"));
}

TEST(AnchoredObjects, ChartsAreFoundAndDeletedByNameInAnyLetterCase) {
  ObjectsFixture f;
  TQelChart* first = f.grid->InsertChart(QStringLiteral("Sales"), 1, 1, false);
  TQelChart* second = f.grid->InsertChartByPos(QStringLiteral("Costs"), 200, 100, true);
  EXPECT_EQ(f.grid->GetChart(QStringLiteral("COSTS")), second);
  EXPECT_EQ(f.grid->FindChart(QStringLiteral("sales")), 0);
  EXPECT_EQ(f.grid->FindQelChart(second->Chart()), 1);
  EXPECT_TRUE(f.grid->GetChartHolder(1)->Fixed);
  const TPoint corner = f.Corner(6, 2);
  // The position is given in pixels and turned into an anchor: 2 and 9 past the corner of cell (6,
  // 2) stay inside it, so the row is 6 and the vertical offset 9. The chart was inserted as fixed,
  // which does not stop a move made by the program.
  f.grid->SetChartPos(QStringLiteral("cOSTS"), corner.X + 2, corner.Y + 9);
  EXPECT_EQ(ObjectsFixture::At(second->Chart()), (TPoint{corner.X + 2, corner.Y + 9}));
  EXPECT_EQ(f.grid->GetChartHolder(1)->Row, 6);
  EXPECT_EQ(f.grid->GetChartHolder(1)->OffsetY, 9);
  f.grid->DeleteChart(QStringLiteral("sALES"));
  ASSERT_EQ(f.grid->GetQelChartCount(), 1);
  EXPECT_EQ(f.grid->GetChart(0), second);
  EXPECT_EQ(f.grid->FindChart(first), -1);
  // Nothing matches: nothing happens.
  f.grid->DeleteChart(QStringLiteral("Sales"));
  // Indexes outside the list are ignored by the calls that act and give null from the one that
  // looks up, so callers need no range check before them.
  f.grid->DeleteChart(5);
  f.grid->FixChart(-1, true);
  f.grid->SetChartPos(3, 10, 10);
  EXPECT_EQ(f.grid->GetChart(7), nullptr);
  EXPECT_EQ(f.grid->GetQelChartCount(), 1);
}

TEST(AnchoredObjects, AControlLeavingTheGridIsLetGoOf) {
  ObjectsFixture f;
  TPanel* kept = NewPanel(f);
  TPanel* freed = NewPanel(f);
  f.grid->InsertUserControl(kept, 1, 1, false);
  f.grid->InsertUserControl(freed, 2, 2, false);
  // Held once only: inserting again moves it.
  f.grid->InsertUserControl(kept, 4, 1, true);
  EXPECT_EQ(f.grid->GetUserControlCount(), 2);
  EXPECT_EQ(ObjectsFixture::At(kept), f.Corner(4, 1));
  EXPECT_TRUE(f.grid->GetUserControl(0)->Fixed);
  // The application may delete its control at any time; the grid must drop the holder by itself,
  // or it would go on placing a control that is gone.
  delete freed;
  EXPECT_EQ(f.grid->GetUserControlCount(), 1);
  // Takes the control out of the list without deleting it: the panel is still used below.
  f.grid->RemoveUserControl(kept);
  EXPECT_EQ(f.grid->GetUserControlCount(), 0);
  // Its own window procedure again: its edges are no sizing border.
  const TPoint edge = kept->ClientToScreen({1, 1});
  EXPECT_EQ(kept->Perform(WM_NCHITTEST, 0, MAKELPARAM(edge.X, edge.Y)), HTCLIENT);
  // Nor does it follow the cells any more.
  const TPoint before = ObjectsFixture::At(kept);
  f.grid->SetTopRow(3);
  EXPECT_EQ(ObjectsFixture::At(kept), before);
}

// However a control comes onto the grid, the grid holds it once, anchored at (5, 1); one the
// application only parents is held where it stands and, at run time, fixed.
TEST(AnchoredObjects, AControlComingOntoTheGridIsHeldOnce) {
  struct Way {
    const char* Name;
    std::function<void(ObjectsFixture&, TPanel*)> Bring;
    bool Fixed;
    int OffsetX, OffsetY;
  };
  // Parenting and AddControl leave the panel where it stands, 7 and 4 past the cell's corner, and
  // hold it fixed. InsertUserControl moves it to the corner of the named cell and takes the flag
  // from its argument, even when the grid holds the panel already; then the one holder is changed
  // and no second one added.
  const Way ways[] = {
      {"parented", [](ObjectsFixture& f, TPanel* p) { p->SetParent(f.grid); }, true, 7, 4},
      {"InsertUserControl", [](ObjectsFixture& f, TPanel* p) { f.grid->InsertUserControl(p, 5, 1, false); },
       false, 0, 0},
      {"AddControl", [](ObjectsFixture& f, TPanel* p) { f.grid->AddControl(p); }, true, 7, 4},
      {"parented, then InsertUserControl",
       [](ObjectsFixture& f, TPanel* p) {
         p->SetParent(f.grid);
         f.grid->InsertUserControl(p, 5, 1, false);
       },
       false, 0, 0},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.Name);
    ObjectsFixture f;
    TPanel* panel = NewPanel(f);
    const TPoint corner = f.Corner(5, 1);
    panel->SetBounds(corner.X + 7, corner.Y + 4, 50, 30);
    way.Bring(f, panel);
    ASSERT_EQ(f.grid->GetUserControlCount(), 1);
    const TInnerControl* held = f.grid->GetUserControl(0);
    EXPECT_EQ(held->Control, panel);
    EXPECT_EQ(panel->Parent(), f.grid);
    EXPECT_EQ((std::vector<int>{held->Row, held->Col, held->OffsetX, held->OffsetY}),
              (std::vector<int>{5, 1, way.OffsetX, way.OffsetY}));
    EXPECT_EQ(held->Fixed, way.Fixed);
  }
}

// The grid with its own editing side, which makes the editors.
struct OwnControlsFixture : ObjectsFixture {
  // Needs the grid in its constructor, which the base class has made by then. It is also destroyed
  // before the base, so the destructor takes it away from the grid first.
  TGridEditing editing{*grid};
  OwnControlsFixture() { grid->SetNeighbours(&editing); }
  ~OwnControlsFixture() { grid->SetNeighbours(nullptr); }
  // The cell type is set before F2, since it decides which editor opens, and the grid needs the
  // focus for the key to reach it. The result is whichever editor is current, so it must be taken
  // before another cell is opened.
  TWinControl* OpenEditor(int row, int col, TCellType type) {
    grid->Cells(row, col)->SetCellType(type);
    grid->SetFocusCell(row, col);
    driver.focus(grid);
    driver.key(VK_F2);
    driver.pump();
    return editing.EditorControl();
  }
  // Drags the bottom right corner of the selection frame from cell (3, 1) down to (5, 1), which
  // fills two more cells. The options panel exists as a result of that drag, so the frame is read
  // after the selection has been pumped through.
  TPanel* FillOptions() {
    grid->Cells(3, 1)->SetText(QStringLiteral("1"));
    grid->SetFocusCell(3, 1);
    driver.pump();
    const TRect frame = grid->SelectionFrameRect();
    const TRect to = grid->GetCellRect(5, 1);
    driver.drag(grid, {{frame.Right, frame.Bottom}, {to.Left + 5, to.Top + 5}});
    return grid->CustomCopyPanel();
  }
};

TEST(AnchoredObjects, TheGridsOwnControlsAreNeverHeldAsAnApplications) {
  OwnControlsFixture f;
  f.driver.focus(f.grid);
  // Entries of a braced list are evaluated from left to right, so the editors open one after
  // another, and the drag and the two insertions follow them.
  const std::vector<std::pair<const char*, TWinControl*>> own = {
      {"row titles", f.grid->RowTitlePanel()},
      {"column titles", f.grid->ColTitlePanel()},
      {"line editor", f.OpenEditor(1, 1, ctEdit)},
      {"memo editor", f.OpenEditor(1, 2, ctMemo)},
      {"rich text editor", f.OpenEditor(1, 3, ctRichEdit)},
      {"fill options", f.FillOptions()},
      {"chart", f.grid->InsertChart(QString(), 6, 1, false)->Chart()},
      {"OLE object", f.grid->InsertOleObject(6, 3, QString(), false)},
  };
  // Collects the pointers to prove that they are eight different controls. If two cell types
  // shared one editor, the checks above would pass while covering less than they seem to.
  std::set<TWinControl*> distinct;
  for (const auto& [name, control] : own) {
    SCOPED_TRACE(name);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->Parent(), f.grid);
    distinct.insert(control);
  }
  EXPECT_EQ(distinct.size(), own.size());
  EXPECT_EQ(f.grid->GetUserControlCount(), 0);
  EXPECT_EQ(f.grid->GetQelChartCount(), 1);
  EXPECT_EQ(f.grid->GetOleObjectCount(), 1);
}

TEST(AnchoredObjects, ADesignedGridHoldsNothingPutOnIt) {
  ObjectsFixture f;
  // The state is set before the panel arrives. The same SetParent at run time makes the grid hold
  // the panel, so design mode alone accounts for the count of 0.
  f.form.SetDesigning(true);
  TPanel* panel = NewPanel(f);
  panel->SetParent(f.grid);
  EXPECT_EQ(f.grid->GetUserControlCount(), 0);
  f.form.SetDesigning(false);
}

// The control belongs to the application: put elsewhere, it is let go of and lives on, and the
// grid takes the focus it had.
TEST(AnchoredObjects, AHeldControlPutElsewhereIsLetGoOfAndLivesOn) {
  ObjectsFixture f;
  TPanel* panel = NewPanel(f);
  panel->SetParent(f.grid);
  ASSERT_EQ(f.grid->GetUserControlCount(), 1);
  // The panel has the focus when it leaves, so the move has to hand the focus to the grid as well
  // as drop the holder.
  panel->SetTabStop(true);
  f.driver.focus(panel);
  ASSERT_TRUE(panel->Focused());
  panel->SetParent(&f.form);
  EXPECT_EQ(f.grid->GetUserControlCount(), 0);
  EXPECT_TRUE(f.grid->Focused());
  EXPECT_EQ(panel->Parent(), &f.form);
  // The grid's cells no longer place it.
  panel->SetBounds(20, 30, 50, 30);
  f.grid->SetTopRow(4);
  EXPECT_EQ(ObjectsFixture::At(panel), (TPoint{20, 30}));
  // Back on the grid it is held again, under the title strips, which come to the front.
  f.grid->RowTitlePanel()->SendToBack();
  // The row titles were just sent to the back, so taking the panel in must raise both strips
  // again, not merely slip the panel in behind them.
  panel->SetParent(f.grid);
  EXPECT_EQ(f.grid->FindUserControl(panel), 0);
  // Controls are numbered from back to front, so the last index is the one in front: the column
  // titles, with the row titles directly behind.
  const int last = f.grid->ControlCount() - 1;
  EXPECT_EQ(f.grid->Controls(last), f.grid->ColTitlePanel());
  EXPECT_EQ(f.grid->Controls(last - 1), f.grid->RowTitlePanel());
}

TEST(AnchoredObjects, OleObjectsAreFoundByNameFocusedAndDeleted) {
  ObjectsFixture f;
  TQelOleContainer* first = f.grid->InsertOleObject(1, 1, QStringLiteral("Report"), false);
  const TPoint corner = f.Corner(4, 2);
  // The point is 8 and 3 pixels past the corner of cell (4, 2), so the anchor gets row 4 and
  // offset 8, and the object stays exactly where it was asked for.
  TQelOleContainer* second =
      f.grid->InsertOleObjectByPos(corner.X + 8, corner.Y + 3, QStringLiteral("Photo"), false);
  EXPECT_EQ(second->Owner(), f.grid);
  EXPECT_EQ(second->Parent(), f.grid);
  EXPECT_TRUE(second->Visible());
  EXPECT_FALSE(second->GetAllowInPlace());
  EXPECT_EQ(second->Anchor.Row, 4);
  EXPECT_EQ(second->Anchor.OffsetX, 8);
  EXPECT_EQ(ObjectsFixture::At(second), (TPoint{corner.X + 8, corner.Y + 3}));
  EXPECT_EQ(second->Anchor.Width, 121);
  EXPECT_EQ(f.grid->GetOleObject(QStringLiteral("pHOTO")), second);
  EXPECT_EQ(f.grid->FindOleObject(first), 0);
  EXPECT_EQ(f.grid->ActivedOleObject(), nullptr);
  second->SetFocus();
  EXPECT_EQ(f.grid->ActivedOleObject(), second);
  // The first call gives the focused object itself, this one its index in the grid's list.
  EXPECT_EQ(f.grid->ActivedOleObject2(), 1);
  // The focus goes back to the grid with the object.
  f.grid->DeleteOleObject(QStringLiteral("PHOTO"));
  EXPECT_TRUE(f.grid->Focused());
  ASSERT_EQ(f.grid->GetOleObjectCount(), 1);
  // Freed from outside, it leaves the list; so does one put on another parent, which the grid
  // still owns.
  delete first;
  EXPECT_EQ(f.grid->GetOleObjectCount(), 0);
  TQelOleContainer* moved = f.grid->InsertOleObject(2, 2, QStringLiteral("Moved"), false);
  // Parent and owner are separate: the list follows the parent, so the object leaves it, while the
  // grid remains its owner.
  moved->SetParent(&f.form);
  EXPECT_EQ(f.grid->GetOleObjectCount(), 0);
  EXPECT_EQ(moved->Owner(), f.grid);
  // Nothing matches: nothing happens.
  f.grid->DeleteOleObject(3);
  f.grid->DeleteOleObject(QStringLiteral("Photo"));
  EXPECT_EQ(f.grid->GetOleObject(-1), nullptr);
  EXPECT_EQ(f.grid->GetOleObject(QStringLiteral("Report")), nullptr);
}

TEST(AnchoredObjects, AnOleObjectInsertedByDialogEmbedsThePickedFileOrNothing) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("note.txt"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("note");
  file.close();
  ObjectsFixture f;
  // After the reset no handler answers the dialog, and the first insertion counts as cancelled. It
  // must give null and leave no component behind under the name asked for.
  ModalFormService().Reset();
  EXPECT_EQ(f.grid->InsertOleObject(1, 1, QStringLiteral("Cancelled"), true), nullptr);
  EXPECT_EQ(f.grid->FindComponent(QStringLiteral("Cancelled")), nullptr);
  TDialogAnswer picked;
  picked.Ok = true;
  picked.Buffer = path;
  // Two dialogs are answered. The handler below plays the user on the insert dialog, and its
  // browse button opens a file dialog that takes this prepared answer.
  CommonDialogService().ScriptAnswers({picked});
  ModalFormService().Handler = [](TCustomForm* Shown) {
    auto* dialog = dynamic_cast<TfrmInsertObject*>(Shown);
    ASSERT_NE(dialog, nullptr);
    dialog->btnBrowse()->Click();
    dialog->btnOK()->Click();
  };
  TQelOleContainer* ole = f.grid->InsertOleObject(1, 1, QStringLiteral("Picked"), true);
  // Both services are shared by the whole test program, so the handler and answers are cleared
  // before the checks, which may end the test early.
  ModalFormService().Reset();
  CommonDialogService().Reset();
  ASSERT_NE(ole, nullptr);
  EXPECT_EQ(f.grid->GetOleObjectCount(), 1);
  EXPECT_EQ(ole->Object().PackageData(), QByteArray("note"));
}

TEST(AnchoredObjects, AClickOnAnOleObjectLeavesTheGridWithoutCurrentCell) {
  ObjectsFixture f;
  // Gives the grid a current row first, so that the -1 after the click is a change and not the
  // starting state.
  f.grid->SetRow(2);
  TQelOleContainer* ole = f.grid->InsertOleObject(6, 1, QString(), false);
  f.driver.click(ole, 20, 20);
  EXPECT_EQ(f.grid->Row(), -1);
  EXPECT_TRUE(ole->Focused());
}

// An adapter that writes down what it is told.
struct RecordingAdapter : IOleAdapter {
  // Keeps a reference to the log, so the list has to outlive the last call to the adapter.
  explicit RecordingAdapter(QStringList& Log, QString Name) : log(Log), name(std::move(Name)) {}
  void Attach(TQelOleContainer* Container) override { log << name + " attach " + Container->Name(); }
  void Detach() override { log << name + " detach"; }
  QStringList& log;
  QString name;
};

TEST(AnchoredObjects, AnOleObjectDetachesItsAdapterForANewOneAndAtItsEnd) {
  ObjectsFixture f;
  QStringList log;
  TQelOleContainer* ole = f.grid->InsertOleObject(1, 1, QStringLiteral("Report"), false);
  ole->SetOleAdapter(std::make_shared<RecordingAdapter>(log, QStringLiteral("a")));
  ole->SetOleAdapter(std::make_shared<RecordingAdapter>(log, QStringLiteral("b")));
  // Ends the object while the log still exists. The log is declared after the fixture and
  // destroyed before it, so a detach left to the fixture's end would write into a dead list.
  f.grid->ClearOleObject();
  EXPECT_EQ(log, (QStringList{"a attach Report", "a detach", "b attach Report", "b detach"}));
}

// Also used for what it leaves behind in the fixture: a fixed chart Sales at cell (3, 2), offsets
// 6 and 3, 100 x 40 at 100 %, on a grid zoomed to 150 %. The bounds are set before the zoom, so
// those pixels are the stored size.
QByteArray SalesChartDocument(ObjectsFixture& f) {
  TQelChart* chart = f.grid->InsertChart(QStringLiteral("Sales"), 3, 2, true);
  TQelSeries* bars = chart->AddSeries(stVertBar);
  for (double v : {4.0, 7.0, 2.5}) bars->Add(v);
  TInnerControl* held = f.grid->GetChartHolder(0);
  const TPoint corner = f.Corner(3, 2);
  held->Control->SetBounds(corner.X + 6, corner.Y + 3, 100, 40);
  f.grid->SetViewScale(150);
  return testing::Saved(*f.grid, true);
}

TEST(AnchoredObjects, AChartTravelsInTheDocumentWithItsAnchorAndSize) {
  ObjectsFixture saved;
  const QByteArray document = SalesChartDocument(saved);
  ObjectsFixture f;
  // A chart that was there before the load has to make way: the count below is 1, not 2, and the
  // chart left is Sales.
  f.grid->InsertChart(QStringLiteral("Old"), 1, 1, false);
  testing::Load(*f.grid, document);
  ASSERT_EQ(f.grid->GetQelChartCount(), 1);
  TQelChart* chart = f.grid->GetChart(0);
  TInnerControl* held = f.grid->GetChartHolder(0);
  EXPECT_EQ(chart->Chart()->Name(), QStringLiteral("Sales"));
  ASSERT_EQ(chart->SeriesCount(), 1);
  EXPECT_EQ(chart->Series(0)->SeriesType(), stVertBar);
  EXPECT_EQ(chart->Series(0)->Count(), 3);
  EXPECT_EQ(chart->Series(0)->YValues().Value(1), 7.0);
  EXPECT_EQ(held->Row, 3);
  EXPECT_EQ(held->Col, 2);
  EXPECT_EQ(held->OffsetX, 6);
  EXPECT_EQ(held->OffsetY, 3);
  EXPECT_TRUE(held->Fixed);
  EXPECT_EQ(held->Width, 100);
  EXPECT_EQ(held->Height, 40);
  EXPECT_EQ(held->Control->Parent(), f.grid);
  const TPoint corner = f.Corner(3, 2);
  EXPECT_EQ(ObjectsFixture::At(held->Control), (TPoint{corner.X + 6, corner.Y + 3}));
  // The document keeps its zoom; the chart shows its size at 100 % zoomed.
  ASSERT_EQ(f.grid->ViewScale(), 150);
  EXPECT_EQ(held->Control->Width(), 150);
  EXPECT_EQ(held->Control->Height(), 60);
  // Written back as it came.
  EXPECT_EQ(testing::Difference(testing::Saved(*f.grid, true), document), QString());
}

TEST(AnchoredObjects, AnEmbeddedObjectTravelsInTheDocumentBesideAChart) {
  ObjectsFixture saved;
  const QByteArray storage = testing::PictureStorage();
  TQelOleContainer* ole = saved.grid->InsertOleObject(4, 1, QStringLiteral("Report"), false);
  // The icon aspect is written into the stream so that the loaded object can be seen to keep it,
  // beside the storage bytes.
  TStringStream stream(testing::OleStream(OleStreamSignature, DVASPECT_ICON, storage));
  ole->LoadFromStream(&stream);
  const TPoint at = saved.Corner(4, 1);
  ole->SetBounds(at.X + 5, at.Y + 2, 90, 50);
  ole->Anchor.Fixed = true;
  // Adds the chart and zooms to 150 %, so the object too is saved from a zoomed grid. Its anchor
  // must still be stored as 90 x 50.
  const QByteArray document = SalesChartDocument(saved);
  ObjectsFixture f;
  f.grid->InsertOleObject(1, 1, QStringLiteral("Old"), false);
  testing::Load(*f.grid, document);
  ASSERT_EQ(f.grid->GetOleObjectCount(), 1);
  EXPECT_EQ(f.grid->GetQelChartCount(), 1);
  TQelOleContainer* loaded = f.grid->GetOleObject(0);
  EXPECT_EQ(loaded->Name(), QStringLiteral("Report"));
  EXPECT_EQ(loaded->Owner(), f.grid);
  EXPECT_EQ(loaded->Parent(), f.grid);
  EXPECT_EQ(loaded->Object().Storage(), storage);
  EXPECT_TRUE(loaded->Iconic());
  const TCellAnchor& anchor = loaded->Anchor;
  EXPECT_EQ((std::vector<int>{anchor.Row, anchor.Col, anchor.OffsetX, anchor.OffsetY, anchor.Width, anchor.Height}),
            (std::vector<int>{4, 1, 5, 2, 90, 50}));
  EXPECT_TRUE(anchor.Fixed);
  EXPECT_EQ(anchor.Grid, f.grid);
  // At 150 %, at its cell's zoomed corner, and following it.
  const TPoint corner = f.Corner(4, 1);
  // The size is scaled and the offset is not: 90 x 50 becomes 135 x 75, while 5 and 2 are added as
  // they are to the corner of the zoomed cell.
  EXPECT_EQ(loaded->BoundsRect(), TRect(corner.X + 5, corner.Y + 2, corner.X + 5 + 135, corner.Y + 2 + 75));
  f.grid->SetTopRow(2);
  EXPECT_EQ(ObjectsFixture::At(loaded), (TPoint{f.Corner(4, 1).X + 5, f.Corner(4, 1).Y + 2}));
  EXPECT_EQ(testing::Difference(testing::Saved(*f.grid, true), document), QString());
}

// A document whose object block holds every field, as documents have always stored it, loads
// the object and is written back byte for byte.
TEST(AnchoredObjects, AStoredObjectBlockIsWrittenBackAsItCame) {
  ObjectsFixture source;
  const QByteArray stream = testing::OleStream(OleStreamSignature, DVASPECT_CONTENT, testing::PictureStorage());
  testing::Bytes block;
  // Builds the block by hand: tag, stream length, stream, one byte, the offsets 3 and -4, the
  // name, the size 80 x 30, then row 2 and column 1. Building it here, instead of saving an
  // object, checks the layout apart from the code that writes it.
  block.raw("OleD").i32(static_cast<std::int32_t>(stream.size())).raw(stream).u8(1).i32(3).i32(-4);
  block.ansi("Sheet_2").i32(80).i32(30).i32(2).i32(1);
  // The seven bytes cut off are as many as the closing word put back at the end, so the block goes
  // in ahead of the document's end. The length in front of the block must match its bytes.
  const QByteArray document = testing::Saved(*source.grid, false).chopped(7) +
                              testing::Bytes().i32(0).i32(static_cast<std::int32_t>(block.b.size())).b +
                              block.b + "Decrypt";
  ObjectsFixture f;
  testing::Load(*f.grid, document);
  ASSERT_EQ(f.grid->GetOleObjectCount(), 1);
  const TQelOleContainer* ole = f.grid->GetOleObject(0);
  EXPECT_EQ(ole->Name(), QStringLiteral("Sheet_2"));
  // An offset of -4 puts the object 4 pixels above its cell's corner. Loading keeps the stored
  // anchor; were the object anchored afresh from its position, it would belong to row 1 and be
  // written back differently.
  EXPECT_EQ(ObjectsFixture::At(ole), (TPoint{f.Corner(2, 1).X + 3, f.Corner(2, 1).Y - 4}));
  EXPECT_EQ(ole->Width(), 80);
  EXPECT_EQ(testing::Difference(testing::Saved(*f.grid, false), document), QString());
}

// The document with its chart stream cut to half its length, every length around it agreeing.
QByteArray WithChartCut(QByteArray document) {
  // The block's length stands in the four bytes before the tag, the stream's length in the four
  // after it, and the stream follows from tag + 8. The document must hold a chart, and the first
  // one is cut.
  const qsizetype tag = document.indexOf("ChtD");
  const std::int32_t block = qFromLittleEndian<std::int32_t>(document.constData() + tag - 4);
  const std::int32_t stream = qFromLittleEndian<std::int32_t>(document.constData() + tag + 4);
  const std::int32_t cut = stream / 2;
  // With a block of 300 and a stream of 200 bytes, 100 bytes go and the lengths become 200 and
  // 100. Both lengths lie before the bytes removed, so their places are still right afterwards.
  // Only the chart's own reader can then notice the damage.
  document.remove(tag + 8 + cut, stream - cut);
  qToLittleEndian<std::int32_t>(block - (stream - cut), document.data() + tag - 4);
  qToLittleEndian<std::int32_t>(cut, document.data() + tag + 4);
  return document;
}

TEST(AnchoredObjects, ADamagedChartInADocumentLeavesTheGridAsItWas) {
  ObjectsFixture saved;
  // Called to set up the chart; its result is dropped because the document is saved again below
  // with the other setting.
  SalesChartDocument(saved);
  const QByteArray damaged = WithChartCut(testing::Saved(*saved.grid, false));
  ObjectsFixture f;
  f.grid->InsertChart(QStringLiteral("Kept"), 1, 1, false);
  f.grid->InsertOleObject(2, 2, QStringLiteral("KeptObject"), false);
  f.grid->Cells(0, 0)->SetText(QStringLiteral("here"));
  // The cell, the chart and the container must all survive, so the load may not replace anything
  // until the chart has been read successfully.
  EXPECT_THROW(testing::Load(*f.grid, damaged), EReadError);
  ASSERT_EQ(f.grid->GetOleObjectCount(), 1);
  EXPECT_EQ(f.grid->GetOleObject(0)->Name(), QStringLiteral("KeptObject"));
  ASSERT_EQ(f.grid->GetQelChartCount(), 1);
  EXPECT_EQ(f.grid->GetChart(0)->Chart()->Name(), QStringLiteral("Kept"));
  EXPECT_EQ(f.grid->Cells(0, 0)->Text(), QStringLiteral("here"));
  // A container without an object has nothing to store: the grid still saves.
  EXPECT_FALSE(testing::Saved(*f.grid, false).contains("OleD"));
}

// Where a document's chart block stores the chart's size, behind the stream and the name.
qsizetype ChartSizeAt(const QByteArray& document) {
  // Behind the stream come 9 bytes, one byte and two offsets of four, then the name's length and
  // the name. With the tag at 1000, a stream of 200 bytes and the name Sales, the name's length is
  // at 1217 and the size at 1217 + 4 + 5 = 1226. The width is there and the height four bytes on.
  const qsizetype tag = document.indexOf("ChtD");
  const qsizetype name = tag + 8 + qFromLittleEndian<std::int32_t>(document.constData() + tag + 4) + 9;
  return name + 4 + qFromLittleEndian<std::int32_t>(document.constData() + name);
}

// A chart shows its size at the grid's zoom but is stored at 100 %: in the block and in the
// chart stream alike, so that a chart of any size the stream holds saves zoomed and loads.
TEST(AnchoredObjects, AChartSavedZoomedStoresItsOwnSizeAndLoads) {
  // The second case shows 20000 pixels at 200 % as 40000, more than the stream can hold, while the
  // stored 20000 fits. A save that wrote the shown size would fail there.
  struct Case {
    int Width, Scale;
  } cases[] = {{100, 150}, {20000, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Width);
    ObjectsFixture saved;
    SalesChartDocument(saved);
    // The helper leaves the grid at 150 %. Back at 100 %, the bounds set next are the stored size
    // itself, and the zoom wanted follows afterwards.
    saved.grid->SetViewScale(100);
    saved.grid->GetChartHolder(0)->Control->SetBounds(0, 0, c.Width, 40);
    saved.grid->SetViewScale(c.Scale);
    const QByteArray document = testing::Saved(*saved.grid, false);
    ObjectsFixture f;
    ASSERT_NO_THROW(testing::Load(*f.grid, document));
    const TInnerControl* held = f.grid->GetChartHolder(0);
    EXPECT_EQ((TSize{held->Width, held->Height}), (TSize{c.Width, 40}));
    EXPECT_EQ(held->Control->Width(), c.Width * c.Scale / 100);
    const qsizetype tag = document.indexOf("ChtD");
    TQelChart stored;
    // Takes the chart stream out of the document and reads it into a chart without a grid, so the
    // size in the stream is checked apart from the one in the block.
    TStringStream stream(document.mid(tag + 8, qFromLittleEndian<std::int32_t>(document.constData() + tag + 4)));
    stored.LoadFromStream(&stream);
    EXPECT_EQ((TSize{stored.Width(), stored.Height()}), (TSize{c.Width, 40}));
    EXPECT_EQ(testing::Difference(testing::Saved(*f.grid, false), document), QString());
  }
}

// The chart stream holds a chart of at most 32767 pixels a side: a block storing another size
// is damage, and a chart sized beyond it is not saved.
TEST(AnchoredObjects, AChartSizeItsStreamCannotHoldIsNeitherLoadedNorSaved) {
  ObjectsFixture saved;
  SalesChartDocument(saved);
  const QByteArray document = testing::Saved(*saved.grid, false);
  // 65586 is 65536 + 50, so cut to 16 bits it would pass for a width of 50; the check must look at
  // the full value. The others are a negative height and the first width past the limit.
  const TSize sizes[] = {{65586, 40}, {100, -1}, {32768, 40}};
  for (const TSize size : sizes) {
    SCOPED_TRACE(size.cx);
    QByteArray damaged = document;
    // Overwrites the two numbers in place, so no length in the document changes and the size is
    // all that is wrong with it. The place is looked up in the undamaged document.
    qToLittleEndian<std::int32_t>(size.cx, damaged.data() + ChartSizeAt(document));
    qToLittleEndian<std::int32_t>(size.cy, damaged.data() + ChartSizeAt(document) + 4);
    ObjectsFixture f;
    f.grid->InsertChart(QStringLiteral("Kept"), 1, 1, false);
    f.grid->Cells(0, 0)->SetText(QStringLiteral("here"));
    EXPECT_THROW(testing::Load(*f.grid, damaged), EReadError);
    ASSERT_EQ(f.grid->GetQelChartCount(), 1);
    EXPECT_EQ(f.grid->GetChart(0)->Chart()->Name(), QStringLiteral("Kept"));
    EXPECT_EQ(f.grid->Cells(0, 0)->Text(), QStringLiteral("here"));
  }
  // At 100 % the width of 32768 is the stored size, one more than the stream can hold, so the
  // refusal comes from the size and not from the zoom.
  saved.grid->SetViewScale(100);
  saved.grid->GetChartHolder(0)->Control->SetBounds(0, 0, 32768, 40);
  EXPECT_THROW(testing::Saved(*saved.grid, false), EWriteError);
}

// The objects a document brings keep their names: a name that a component of the grid or of the
// form already has refuses the document before the grid loses anything, as a damaged one does.
TEST(AnchoredObjects, AnObjectNamedLikeAComponentHereLeavesTheGridAsItWas) {
  ObjectsFixture saved;
  TQelOleContainer* ole = saved.grid->InsertOleObject(2, 2, QStringLiteral("Shared"), false);
  // The container is given an object because an empty one is not stored, and the document would
  // then bring no name to clash.
  TStringStream stream(testing::OleStream(OleStreamSignature, DVASPECT_CONTENT, testing::PictureStorage()));
  ole->LoadFromStream(&stream);
  const QByteArray document = testing::Saved(*saved.grid, false);
  for (const bool onTheForm : {false, true}) {
    SCOPED_TRACE(onTheForm ? "a component of the form" : "a component of the grid");
    ObjectsFixture f;
    // The owner decides whose component list holds the name; the panel is not parented, so it is
    // the name alone that gets in the way. The cast gives both branches of the choice one type.
    auto* named = new TPanel(onTheForm ? static_cast<TComponent*>(&f.form) : f.grid);
    named->SetName(QStringLiteral("shared"));
    f.grid->InsertOleObject(1, 1, QStringLiteral("KeptObject"), false);
    f.grid->Cells(0, 0)->SetText(QStringLiteral("here"));
    // The names differ in case, shared against Shared, and still clash. The refusal has to come
    // before the cell's text and the old container are touched.
    EXPECT_THROW(testing::Load(*f.grid, document), EReadError);
    EXPECT_EQ(f.grid->Cells(0, 0)->Text(), QStringLiteral("here"));
    ASSERT_EQ(f.grid->GetOleObjectCount(), 1);
    EXPECT_EQ(f.grid->GetOleObject(0)->Name(), QStringLiteral("KeptObject"));
    EXPECT_EQ(named->Name(), QStringLiteral("shared"));
  }
  // The objects that the load replaces give up their names.
  ObjectsFixture f;
  f.grid->InsertOleObject(1, 1, QStringLiteral("Shared"), false);
  testing::Load(*f.grid, document);
  ASSERT_EQ(f.grid->GetOleObjectCount(), 1);
  EXPECT_EQ(f.grid->GetOleObject(0)->Name(), QStringLiteral("Shared"));
  // Row 2 comes from the document; the object that had the name before stood in row 1, so this is
  // the loaded one.
  EXPECT_EQ(f.grid->GetOleObject(0)->Anchor.Row, 2);
}

}  // namespace
}  // namespace qel
