// The grid's deferred events: posted to its own window by whatever raised them, raised when the
// message loop delivers them, with the position of the moment they were posted.
#include <gtest/gtest.h>

#include "grid/model/CellInfo.h"
#include "platform/windows/WinApi.h"
#include "tests/grid/view/GridFixture.h"

namespace qel::testing {
namespace {

// A shown 4 x 4 grid whose events write themselves into a log.
struct DeferredFixture : SizedGridFixture {
  QStringList events;
  DeferredFixture() : SizedGridFixture(4, 4, 60, 20) {}
  TGridEvent Logger(const QString& name) {
    return [this, name](TObject* sender, int row, int col) {
      EXPECT_EQ(sender, grid);
      events << QStringLiteral("%1 %2,%3").arg(name).arg(row).arg(col);
    };
  }
  void HookAll() {
    grid->OnAfterEdit = Logger(QStringLiteral("AfterEdit"));
    grid->OnAfterEnterCell = Logger(QStringLiteral("AfterEnterCell"));
    grid->OnButtonClick = Logger(QStringLiteral("ButtonClick"));
    grid->OnChangeEvent = Logger(QStringLiteral("Change"));
    grid->OnUpdateDataEvent = Logger(QStringLiteral("UpdateData"));
    grid->OnClickColumnTitle = [this](TObject*, int col) { events << QStringLiteral("ColumnTitle %1").arg(col); };
    grid->OnClickRowTitle = [this](TObject*, int row) { events << QStringLiteral("RowTitle %1").arg(row); };
  }
  int PostedCount(UINT msg) const {
    int n = 0;
    for (const TPostedMessage& m : driver.posted()) n += m.Wnd == grid->Handle() && m.Msg == msg;
    return n;
  }
};

TEST(GridDeferredEvents, EachMessageRaisesItsEventInPostingOrderOnceTheLoopRuns) {
  DeferredFixture f;
  f.HookAll();
  struct Case {
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    const char* Event;  // nullptr: the message raises nothing
  } cases[] = {
      {0x46E, 1, 2, nullptr},
      {0x470, 1, 2, "AfterEdit 1,2"},
      {0x471, 3, 0, "AfterEnterCell 3,0"},
      {0x472, 2, 2, "ButtonClick 2,2"},
      {0x473, 0, 3, "Change 0,3"},
      {0x474, 2, 0, "ColumnTitle 2"},
      {0x475, 1, 0, "RowTitle 1"},
      {0x476, 0, 3, "UpdateData 0,3"},
  };
  QStringList expected;
  for (const Case& c : cases) {
    ASSERT_TRUE(PostMessage(f.grid->Handle(), c.Msg, c.WParam, c.LParam));
    if (c.Event) expected << QString::fromLatin1(c.Event);
  }
  EXPECT_TRUE(f.events.isEmpty());
  f.driver.pump();
  EXPECT_EQ(f.events, expected);
}

TEST(GridDeferredEvents, PostedOnlyWhenAssignedRaisedOnlyWhenStillAssigned) {
  DeferredFixture f;
  TCellInfo* cell = f.grid->Cells(1, 2);
  // Nothing assigned: a change posts nothing, and a handler assigned later hears none of it.
  cell->SetText(QStringLiteral("a"));
  f.grid->SetRow(2);
  EXPECT_EQ(f.PostedCount(WM_USER + 115) + f.PostedCount(WM_USER + 113), 0);
  f.HookAll();
  f.driver.pump();
  EXPECT_TRUE(f.events.isEmpty());
  // Assigned when posted but removed before delivery: not raised.
  cell->SetText(QStringLiteral("b"));
  EXPECT_EQ(f.PostedCount(WM_USER + 115), 1);
  f.grid->OnChangeEvent = nullptr;
  f.driver.pump();
  EXPECT_EQ(f.events, QStringList{QStringLiteral("UpdateData 1,2")});
}

TEST(GridDeferredEvents, EventsCarryThePositionOfTheMomentTheyWerePosted) {
  DeferredFixture f;
  f.HookAll();
  f.grid->SetFocusCell(1, 0);
  f.grid->SetFocusCell(1, 3);
  f.grid->SetRow(2);
  EXPECT_TRUE(f.events.isEmpty());
  f.driver.pump();
  EXPECT_EQ(f.events, (QStringList{QStringLiteral("AfterEnterCell 1,0"), QStringLiteral("AfterEnterCell 1,3"),
                                   QStringLiteral("AfterEnterCell 2,3")}));
  // Switched off, the same events run at once.
  f.events.clear();
  f.grid->SetDeferEvents(false);
  f.grid->SetRow(3);
  EXPECT_EQ(f.events, QStringList{QStringLiteral("AfterEnterCell 3,3")});
}

// Before it is placed on a form a grid has no window to post to: its events are not lost.
TEST(GridDeferredEvents, AGridWithoutAWindowRaisesItsEventsAtOnce) {
  TQelGrid grid(nullptr);
  grid.SetRows(3);
  grid.SetCols(3);
  QStringList events;
  grid.OnChangeEvent = [&](TObject*, int row, int col) { events << QStringLiteral("Change %1,%2").arg(row).arg(col); };
  grid.OnUpdateDataEvent = [&](TObject*, int row, int col) { events << QStringLiteral("UpdateData %1,%2").arg(row).arg(col); };
  grid.Cells(2, 1)->SetText(QStringLiteral("x"));
  EXPECT_EQ(events, (QStringList{QStringLiteral("Change 2,1"), QStringLiteral("UpdateData 2,1")}));
}

}  // namespace
}  // namespace qel::testing
