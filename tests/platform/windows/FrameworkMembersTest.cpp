// What every control shares: dragging between controls, anchors and size constraints, the
// context popup, and the input settings of edits.
#include <gtest/gtest.h>

#include <memory>

#include "Probe.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/Exceptions.h"
#include "platform/windows/Cursors.h"
#include "platform/windows/Input.h"
#include "platform/windows/Menus.h"

namespace qel::testing {
namespace {

// Two controls side by side on a shown form, each logging the drag events that reach it.
class DragTest : public ::testing::Test {
 protected:
  // The source covers x 10 to 110 of the form and the target 150 to 250, so 40 pixels of bare form
  // lie between them. The form is shown and pumped here, so a test can press and move at once.
  DragTest() {
    form->SetBounds(100, 50, 300, 200);
    source = Add(QStringLiteral("source"), 10);
    target = Add(QStringLiteral("target"), 150);
    form->Show();
    driver.pump();
  }

  // The handlers take the name by value, since they run long after the argument is gone. A test
  // that needs another reaction assigns its own handler over one of these, and that entry then no
  // longer appears in the log.
  TCustomControl* Add(const QString& name, int left) {
    auto* c = new TCustomControl(form.get());
    c->SetName(name);
    c->SetParent(form.get());
    c->SetBounds(left, 10, 100, 80);
    // The drag object is left as it comes, so the targets are told the control itself is the
    // source.
    c->OnStartDrag = [this, name](TObject*, TDragObject*&) { log << name + " start"; };
    c->OnEndDrag = [this, name](TObject*, TObject* to, int x, int y) {
      log << QStringLiteral("%1 end %2 %3,%4").arg(name, NameOf(to)).arg(x).arg(y);
    };
    c->OnClick = [this, name](TObject*) { log << name + " click"; };
    c->OnMouseDown = [this, name](TObject*, TMouseButton, TShiftState, int, int) { log << name + " down"; };
    return c;
  }
  // Makes a control a possible target that answers each drag-over with the given verdict. Calling
  // it again replaces both handlers, so one control can accept in one round and refuse in the
  // next.
  void Accepting(TControl* c, bool accept = true) {
    const QString name = c->Name();
    c->OnDragOver = [this, name, accept](TObject*, TObject* from, int x, int y, TDragState state, bool& ok) {
      // Indexed by the value of the drag state, so the names must stand in the order of the
      // enumerators.
      static const char* states[] = {"enter", "leave", "move"};
      log << QStringLiteral("%1 over %2 %3 %4,%5").arg(name, NameOf(from), QLatin1String(states[state])).arg(x).arg(y);
      ok = accept;
    };
    c->OnDragDrop = [this, name](TObject*, TObject* from, int x, int y) {
      log << QStringLiteral("%1 drop %2 %3,%4").arg(name, NameOf(from)).arg(x).arg(y);
    };
  }
  // A null pointer fails the cast too and comes out as "nil". "object" stands for something that
  // is no component, such as a drag object of the test's own.
  static QString NameOf(TObject* o) {
    if (auto* c = dynamic_cast<TComponent*>(o)) return c->Name();
    return o ? QStringLiteral("object") : QStringLiteral("nil");
  }
  // Turns the driver's cursor back into its number so that it compares with the cr constants.
  TCursor Cursor() const { return StandardCursorId(driver.cursor()); }

  // Declared before the form, so it is built first and destroyed after the form is gone.
  Driver driver;
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TCustomControl* source;
  TCustomControl* target;
  QStringList log;
};

TEST_F(DragTest, AnAutomaticDragCrossesTheControlsAndDropsWhereItIsAccepted) {
  source->SetDragMode(dmAutomatic);
  Accepting(target);
  driver.press(source, 20, 20);
  EXPECT_FALSE(source->Dragging()) << "the press is the source's until the mouse moves";
  // Six pixels to the right passes the threshold of 5, and only now does the source log its start.
  driver.move(source, 26, 20);
  EXPECT_TRUE(source->Dragging());
  EXPECT_EQ(Cursor(), crNoDrop) << "the source itself has no OnDragOver";
  driver.moveScreen(target->ClientToScreen({5, 6}));
  EXPECT_EQ(Cursor(), crDrag);
  driver.moveScreen(target->ClientToScreen({30, 40}));
  // The release sends the target a leave at the drop point before the drop itself, and the source
  // hears of the end last.
  driver.releaseScreen(target->ClientToScreen({30, 40}));
  EXPECT_FALSE(source->Dragging());
  // The press reaches the source; the drag it became is no click.
  EXPECT_EQ(log, (QStringList{"source down", "source start", "target over source enter 5,6",
                              "target over source move 30,40", "target over source leave 30,40",
                              "target drop source 30,40", "source end target 30,40"}));
  EXPECT_NE(Cursor(), crNoDrop);
  // A capture left behind would keep sending the mouse to the finished drag.
  EXPECT_EQ(Input().Capture(), nullptr);
}

TEST_F(DragTest, AnAutomaticDragWaitsForTheThresholdAndAPlainClickIsAClick) {
  source->SetDragMode(dmAutomatic);
  Accepting(target);
  QStringList moves;
  source->OnMouseMove = [&](TObject*, TShiftState, int x, int y) { moves << QStringLiteral("%1,%2").arg(x).arg(y); };
  // The hand trembles less than the threshold (5 pixels) during the click.
  driver.press(source, 20, 20);
  moves.clear();  // the mouse came to the press point first
  // The mouse is 4 pixels off on each axis, though about 5.7 along the diagonal, so the threshold
  // is measured per axis.
  driver.move(source, 24, 16);
  EXPECT_FALSE(source->Dragging());
  driver.release(source, 24, 16);
  EXPECT_EQ(log, (QStringList{"source down", "source click"}));
  EXPECT_TRUE(moves.isEmpty()) << "the tremor of a click moves nothing";

  log.clear();
  driver.advance(1000);  // no double click
  driver.press(source, 20, 20);
  moves.clear();
  // Exactly 5 pixels on one axis is enough: the threshold counts as passed when it is reached.
  driver.move(source, 20, 25);
  EXPECT_TRUE(source->Dragging());
  driver.release(source, 20, 25);
  // The button goes up over the source, which has no OnDragOver and so accepts nothing. The end
  // then names no target and gives 0,0 instead of the mouse position.
  EXPECT_EQ(log, (QStringList{"source down", "source start", "source end nil 0,0"}));
  EXPECT_TRUE(moves.isEmpty());
  driver.move(source, 30, 30);
  EXPECT_EQ(moves, QStringList{"30,30"}) << "with the button up the mouse moves over the source again";
  EXPECT_FALSE(source->Dragging());
}

TEST_F(DragTest, EscOrARefusingTargetEndsTheDragWithNoTarget) {
  source->SetDragMode(dmAutomatic);
  // The accepting target is left by Esc, the refusing one by letting the button go over it. Both
  // ways must give the same log, with a leave but no drop.
  for (const bool accept : {true, false}) {
    SCOPED_TRACE(accept);
    Accepting(target, accept);
    log.clear();
    driver.advance(1000);  // no double click
    driver.press(source, 20, 20);
    driver.moveScreen(target->ClientToScreen({5, 6}));
    EXPECT_EQ(Cursor(), accept ? crDrag : crNoDrop);
    if (accept) driver.key(VK_ESCAPE);  // the keys belong to the drag, wherever the focus is
    else driver.releaseScreen(target->ClientToScreen({5, 6}));
    EXPECT_EQ(log, (QStringList{"source down", "source start", "target over source enter 5,6",
                                "target over source leave 5,6", "source end nil 0,0"}));
    EXPECT_FALSE(source->Dragging());
    // After Esc the button is still held, so it is let go here before the next round presses
    // again.
    driver.releaseScreen(target->ClientToScreen({5, 6}));
  }
}

TEST_F(DragTest, AManualDragWaitsForTheThresholdAndAPlainClickStaysAClick) {
  Accepting(target);
  // Takes the place of the logging handler, so "source down" is missing from the logs below. The
  // false asks for a drag that waits until the mouse has gone 8 pixels.
  source->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { source->BeginDrag(false, 8); };
  // The press ends (a click) before the drag starts.
  driver.press(source, 20, 20);
  // Seven pixels on each axis, again judged per axis and not along the diagonal.
  driver.move(source, 27, 27);  // under the threshold
  // The start is logged although the mouse is still short of the 8 pixels, while the target hears
  // nothing yet. A start therefore doesn't prove that the drag got under way, but it is still
  // paired with an end.
  EXPECT_EQ(log, (QStringList{"source click", "source start"}));
  driver.release(source, 27, 27);
  EXPECT_EQ(log, (QStringList{"source click", "source start", "source end nil 0,0"}));

  log.clear();
  driver.advance(1000);  // no double click
  driver.press(source, 20, 20);
  // One jump of 121 pixels to the right, from x 30 to x 151 of the form, so the threshold is
  // passed and the target entered in a single move.
  driver.moveScreen(target->ClientToScreen({1, 2}));
  driver.releaseScreen(target->ClientToScreen({1, 2}));
  EXPECT_EQ(log, (QStringList{"source click", "source start", "target over source enter 1,2",
                              "target over source leave 1,2", "target drop source 1,2", "source end target 1,2"}));
}

TEST_F(DragTest, ADragObjectOfTheApplicationsOwnIsTheSourceTheTargetsSee) {
  // It lives on the stack of the test, so the drag has to be over before the test returns.
  TDragControlObject mine(source);
  // Replaces the logging handler, so no "source start" is expected. The object put into the
  // reference is what the target's handlers get as their source.
  source->OnStartDrag = [&mine](TObject*, TDragObject*& object) { object = &mine; };
  source->SetDragCursor(crHandPoint);
  Accepting(target);
  // True starts the drag at once, with no press and no threshold.
  source->BeginDrag(true);
  driver.moveScreen(target->ClientToScreen({3, 3}));
  // Over an accepting target the cursor is the source's own drag cursor, here not the default
  // crDrag.
  EXPECT_EQ(Cursor(), crHandPoint);
  // Ending with true drops where the mouse stands, with the same leave, drop and end as a release
  // of the button. OnEndDrag still comes from the control, not from the drag object.
  source->EndDrag(true);
  EXPECT_EQ(log, (QStringList{"target over object enter 3,3", "target over object leave 3,3",
                              "target drop object 3,3", "source end target 3,3"}));
  EXPECT_TRUE(mine.Dropped());
}

TEST_F(DragTest, ASourceFreedWhileDraggingEndsTheDragQuietly) {
  Accepting(target);
  source->BeginDrag(true);
  driver.moveScreen(target->ClientToScreen({3, 3}));
  log.clear();
  // The target is over a running drag at this point, yet it gets no leave and no drop when the
  // source goes. The log was cleared just before, so any late event would show.
  delete source;
  EXPECT_EQ(Input().Capture(), nullptr);
  driver.moveScreen(target->ClientToScreen({9, 9}));
  driver.releaseScreen(target->ClientToScreen({9, 9}));
  EXPECT_TRUE(log.isEmpty()) << log.join(" | ").toStdString();
  EXPECT_THROW(form->BeginDrag(true), EInvalidOperation) << "a form drags only to a dock";
}

TEST_F(DragTest, ADockDragStartsAndEndsTheDockEvents) {
  source->SetDragKind(dkDock);
  source->OnStartDock = [this](TObject*, TDragDockObject*&) { log << "start dock"; };
  source->OnEndDock = [this](TObject*, TObject* to, int, int) { log << "end dock " + NameOf(to); };
  // The target would accept an ordinary drag, but a dock drag sends it neither drag-over nor drop.
  // The drag ends with nil although the button goes up over the target.
  Accepting(target);
  source->SetDragMode(dmAutomatic);
  driver.press(source, 20, 20);
  driver.moveScreen(target->ClientToScreen({3, 3}));
  driver.releaseScreen(target->ClientToScreen({3, 3}));
  EXPECT_EQ(log, (QStringList{"source down", "start dock", "end dock nil"}));
}

// A target's handler may end the drag, or free its source: the drag ends there, once, and the
// mouse and the keys are the application's again.
TEST_F(DragTest, AHandlerThatEndsTheDragEndsItOnce) {
  // The handler acts in the state named by when, either ending the drag or freeing the source. The
  // log holds no target entries, because the handler below replaces the logging one.
  struct Case {
    const char* name;
    TDragState when;
    bool freeSource;
    QStringList log;
  };
  const Case cases[] = {
      {"EndDrag on enter", dsDragEnter, false, {"source start", "source end nil 0,0"}},
      {"EndDrag on move", dsDragMove, false, {"source start", "source end nil 0,0"}},
      {"source freed on move", dsDragMove, true, {"source start"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!source) source = Add(QStringLiteral("source"), 10);
    log.clear();
    target->OnDragOver = [&](TObject*, TObject*, int, int, TDragState State, bool& Accept) {
      Accept = true;
      // With dsDragEnter the drag ends at the first move, to (3, 3). With dsDragMove the enter
      // passes and the drag ends at the second, to (9, 9).
      if (State != c.when) return;
      if (c.freeSource) {
        delete source;
        // Cleared at once, so that the check of Dragging below doesn't reach into the freed
        // control.
        source = nullptr;
      } else {
        // This runs while the drag is still calling the handler, so the drag must cope with being
        // over when the handler returns.
        source->EndDrag(false);
      }
    };
    source->BeginDrag(true);
    driver.moveScreen(target->ClientToScreen({3, 3}));
    driver.moveScreen(target->ClientToScreen({9, 9}));
    EXPECT_EQ(Input().Capture(), nullptr);
    EXPECT_FALSE(source && source->Dragging());
    // The drag is already over, so this release must not bring a second end or a drop.
    driver.releaseScreen(target->ClientToScreen({9, 9}));
    EXPECT_EQ(log, c.log);
  }
}

// ---------------------------------------------------------------------------------------------
// Anchors and constraints

TEST(AnchorsTest, ControlsFollowTheSidesTheyAreAnchoredToWhenTheParentResizes) {
  Driver driver;
  // The form's client area grows from 300 x 200 by 100 x 50; the control stands at
  // (40, 30), 100 x 60.
  struct Case {
    TAnchors anchors;
    TRect after;
  };
  // With right and bottom alone the control moves by the growth, 40 + 100 = 140 and 30 + 50 = 80.
  // With opposite sides it stretches, to 100 + 100 = 200 wide and 60 + 50 = 110 high. With no side
  // on an axis the centre keeps its proportion: 90 of 300 becomes 120 of 400, so the left is 120 -
  // 50 = 70, and 60 of 200 becomes 75 of 250, so the top is 75 - 30 = 45.
  const Case cases[] = {
      {{akLeft, akTop}, Bounds(40, 30, 100, 60)},
      {{akRight, akBottom}, Bounds(140, 80, 100, 60)},
      {{akLeft, akTop, akRight, akBottom}, Bounds(40, 30, 200, 110)},
      {{akLeft, akRight}, Bounds(40, 45, 200, 60)},  // the centre at the same proportion
      {{}, Bounds(70, 45, 100, 60)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.anchors.Bits());
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    auto* probe = new Probe(&form);
    probe->SetParent(&form);
    probe->SetBounds(40, 30, 100, 60);
    probe->SetAnchors(c.anchors);
    form.Show();
    // The expected places count on a client area as wide as the form, so a frame that took some of
    // it would make them meaningless.
    ASSERT_EQ(form.ClientWidth(), 300);
    form.SetBounds(0, 0, 400, 250);
    EXPECT_EQ(probe->BoundsRect(), c.after);
    // Going back must restore the exact place, without a pixel lost to rounding on the way.
    form.SetBounds(0, 0, 300, 200);
    EXPECT_EQ(probe->BoundsRect(), Bounds(40, 30, 100, 60)) << "and back";
  }
}

TEST(ConstraintsTest, EverySizeChangeStaysWithinTheConstraints) {
  Driver driver;
  TForm form(nullptr);
  form.SetBounds(0, 0, 300, 200);
  auto* probe = new Probe(&form);
  probe->SetParent(&form);
  probe->SetBounds(0, 0, 100, 60);
  probe->Constraints().SetMaxWidth(150);
  probe->Constraints().SetMinHeight(40);
  form.Show();
  struct Case {
    const char* how;
    std::function<void()> change;
    TRect after;
  };
  // The cases run in this order on one probe, each from the state the one before left. By code,
  // 400 is cut to 150 and 10 raised to 40. Aligned to the client area the probe keeps its 150 but
  // takes all 200 of the height, and in a form 20 high it stays 40, taller than its parent.
  const Case cases[] = {
      {"by code", [&] { probe->SetBounds(5, 5, 400, 10); }, Bounds(5, 5, 150, 40)},
      {"by Align", [&] { probe->SetAlign(alClient); }, Bounds(0, 0, 150, 200)},
      {"by the parent's size", [&] { form.SetBounds(0, 0, 300, 20); }, Bounds(0, 0, 150, 40)},
      {"by anchors", [&] {
         probe->SetAlign(alNone);
         form.SetBounds(0, 0, 300, 200);
         // The place is set before the anchors and the resize, so the distances to the sides are
         // those of a 100 x 100 control in a 300 x 200 form.
         probe->SetBounds(10, 10, 100, 100);
         probe->SetAnchors({akLeft, akTop, akRight, akBottom});
         // The anchors alone would give 100 + 300 = 400 wide and 100 - 80 = 20 high, which the
         // constraints turn into 150 and 40.
         form.SetBounds(0, 0, 600, 120);
       }, Bounds(10, 10, 150, 40)},
      {"by a new constraint", [&] { probe->Constraints().SetMaxWidth(120); }, Bounds(10, 10, 120, 40)},
      {"by a minimum above the maximum", [&] { probe->Constraints().SetMinWidth(130); }, Bounds(10, 10, 130, 40)},
  };
  for (const Case& c : cases) {
    c.change();
    EXPECT_EQ(probe->BoundsRect(), c.after) << c.how;
  }
  EXPECT_EQ(probe->Constraints().MaxWidth(), 130) << "the maximum gave way";
  EXPECT_THROW(probe->Constraints().SetMaxHeight(-1), EInvalidOperation);
  // The refused value leaves the old one in place. Zero means no maximum, as the height of 200
  // under alClient shows.
  EXPECT_EQ(probe->Constraints().MaxHeight(), 0);
}

// ---------------------------------------------------------------------------------------------
// The context popup

TEST(ContextPopupTest, TheEventComesFirstAndMayKeepTheMenuShut) {
  Driver driver;
  ShownForm shown;
  TPopupMenu menu(shown.form.get());
  Probe* probe = shown.probe;
  // The probe has to be able to take the focus for the menu key further down.
  probe->SetTabStop(true);
  probe->SetPopupMenu(&menu);
  // The handler reads this by reference, so changing it between the clicks changes the answer.
  bool handle = true;
  QStringList seen;
  probe->OnContextPopup = [&](TObject*, TPoint at, bool& handled) {
    seen << QStringLiteral("%1,%2").arg(at.X).arg(at.Y);
    handled = handle;
  };
  // The record of opened popups is shared beyond this test, so it is emptied before use and again
  // at the end.
  OpenedPopups().clear();
  driver.click(probe, 30, 20, mbRight);
  EXPECT_TRUE(OpenedPopups().empty());
  handle = false;
  driver.click(probe, 30, 20, mbRight);
  ASSERT_EQ(OpenedPopups().size(), 1u);
  EXPECT_EQ(menu.PopupPoint(), probe->ClientToScreen({30, 20}));
  // The menu is told which control it was opened for, even though the form owns it.
  EXPECT_EQ(menu.PopupComponent(), probe);
  // The menu key asks from the keyboard: no mouse position, the menu at the top-left corner.
  driver.focus(probe);
  OpenedPopups().clear();
  driver.key(VK_APPS);
  EXPECT_EQ(seen, (QStringList{"30,20", "30,20", "-1,-1"}));
  ASSERT_EQ(OpenedPopups().size(), 1u);
  // The event was given -1,-1, but the menu still needs a real place and takes the client origin.
  EXPECT_EQ(menu.PopupPoint(), probe->ClientToScreen({0, 0}));
  OpenedPopups().clear();
}

// ---------------------------------------------------------------------------------------------
// Edits

TEST(EditInputTest, OemConvertKeepsOnlyWhatTheOemCodePageHolds) {
  Driver driver;
  ShownForm shown;
  auto* edit = new TCustomEdit(shown.form.get());
  edit->SetParent(shown.form.get());
  driver.focus(edit);
  driver.type(QStringLiteral("a宋😀"));
  EXPECT_EQ(edit->Text(), QStringLiteral("a宋😀"));
  // Emptied so that the second typing is judged alone.
  edit->SetText(QString());
  edit->SetOEMConvert(true);
  // The emoji is two UTF-16 units, yet it must become one question mark and not two.
  driver.type(QStringLiteral("a宋😀"));
  EXPECT_EQ(edit->Text(), QStringLiteral("a宋?")) << "GBK has no code for the emoji";
}

}  // namespace
}  // namespace qel::testing
