// The line editor over a grid cell as a user drives it: which keys go back to the grid, what
// the cell's value type and read-only state let in, typed or pasted, Enter on the selection,
// the double click that began on the grid, the text rectangle and the alignment right to left.
#include <gtest/gtest.h>

#include "grid/editing/InplaceEditor.h"
#include "grid/model/CellInfo.h"
#include "platform/services/Clipboard.h"
#include "platform/windows/Clock.h"
#include "platform/windows/WinApi.h"
#include "tests/grid/view/GridFixture.h"

namespace qel::testing {
namespace {

// A shown grid of 5 x 5 positions, 60 x 20 pixels each, with the editor open over (1, 1).
struct LineEditorFixture : SizedGridFixture {
  TInplaceEditor* editor;
  QStringList editorKeys;  // the keys whose handling reached the editor's own

  LineEditorFixture() : SizedGridFixture(5, 5, 60, 20) {
    editor = new TInplaceEditor(grid);
    editor->SetParent(grid);
    editor->SetGrid(grid);
    editor->SetRow(1);
    editor->SetCol(1);
    editor->Move(Rect(60, 20, 120, 40));
    editor->OnKeyDown = [this](TObject*, WORD& key, TShiftState) { editorKeys << QString::number(key); };
  }
  TCellInfo* cell() { return grid->Cells(1, 1); }
  void open(const QString& text, int selFrom, int selTo) {
    editor->SetText(text);
    driver.focus(editor);
    editor->Perform(EM_SETSEL, WPARAM(selFrom), selTo);
    editorKeys.clear();
  }
};

TEST(InplaceEditor, KeyTableHandsNavigationToTheGridAndKeepsTheRest) {
  struct Row {
    WORD Key;
    TShiftState Shift;
    bool Forward;  // qgoAlwaysShowEditor
    bool Typed;    // editing began with a typed character
    bool Wrap;     // the cell wraps and its text holds CR LF
    int From, To;  // the selection before: EM_SETSEL's start and end (the caret)
    bool EditorKeeps;  // the editor's own handling runs; otherwise the grid (or F2) took it
    int SelStart, SelLength;
  };
  const Row rows[] = {
      {VK_ESCAPE, {}, false, false, false, 1, 1, false, 1, 0},
      {VK_LEFT, {}, false, false, false, 1, 1, true, 0, 0},
      {VK_LEFT, {}, false, true, false, 1, 1, false, 1, 0},
      {VK_LEFT, {}, true, false, false, 1, 1, true, 0, 0},
      {VK_LEFT, {}, true, false, false, 0, 0, false, 0, 0},
      {VK_LEFT, {}, true, false, false, 3, 0, false, 0, 3},  // everything selected, caret at 0
      {VK_LEFT, {ssCtrl}, true, false, false, 1, 1, false, 1, 0},
      {VK_HOME, {}, false, true, false, 1, 1, true, 0, 0},  // typed entry: Left only
      {VK_HOME, {}, true, false, false, 0, 0, false, 0, 0},
      {VK_RIGHT, {}, true, false, false, 1, 1, true, 2, 0},
      {VK_RIGHT, {}, true, false, false, 3, 3, false, 3, 0},
      {VK_RIGHT, {}, true, false, false, 0, 3, false, 0, 3},
      {VK_RIGHT, {}, false, true, false, 1, 1, false, 1, 0},
      {VK_RIGHT, {ssCtrl}, true, false, false, 1, 1, false, 1, 0},
      {VK_END, {}, false, true, false, 1, 1, true, 3, 0},
      {VK_END, {}, true, false, false, 3, 3, false, 3, 0},
      {VK_UP, {}, true, false, false, 2, 2, false, 2, 0},
      {VK_DOWN, {}, true, false, false, 2, 2, false, 2, 0},
      {VK_UP, {}, false, false, false, 2, 2, true, 0, 0},
      {VK_DOWN, {}, false, false, false, 2, 2, true, 3, 0},
      {VK_UP, {}, false, true, false, 2, 2, false, 2, 0},
      {VK_NEXT, {}, false, false, false, 2, 2, true, 2, 0},
      {VK_UP, {}, true, false, true, 5, 5, true, 0, 0},  // a wrapped multi-line text
      {VK_DOWN, {}, true, false, true, 1, 1, true, 6, 0},
      {VK_TAB, {}, false, false, false, 1, 1, false, 1, 0},
      {VK_INSERT, {}, false, false, false, 1, 1, false, 1, 0},
      {VK_DELETE, {ssCtrl}, false, false, false, 1, 1, false, 1, 0},
      {VK_DELETE, {}, false, false, false, 1, 1, true, 1, 0},
      {VK_F2, {}, false, false, false, 0, 3, false, 3, 0},  // F2 only takes the selection away
  };
  for (const Row& r : rows) {
    LineEditorFixture f;
    f.grid->SetOptions(r.Forward ? f.grid->Options() | (1u << qgoAlwaysShowEditor)
                                 : f.grid->Options() & ~(1u << qgoAlwaysShowEditor));
    f.grid->SetTypedEntry(r.Typed);
    f.cell()->SetWordWrap(r.Wrap);
    f.open(r.Wrap ? QStringLiteral("ab\r\ncd") : QStringLiteral("abc"), r.From, r.To);
    f.driver.key(r.Key, r.Shift);
    const std::string what = "key " + std::to_string(r.Key) + " from " + std::to_string(r.From) + "," + std::to_string(r.To);
    EXPECT_EQ(f.editorKeys.contains(QString::number(r.Key)), r.EditorKeeps) << what;
    EXPECT_EQ(f.editor->SelStart(), r.SelStart) << what;
    EXPECT_EQ(f.editor->SelLength(), r.SelLength) << what;
  }
}

TEST(InplaceEditor, AClickIntoTheEditorEndsTypedEntrySoLeftMovesTheCaret) {
  LineEditorFixture f;
  f.grid->SetTypedEntry(true);
  f.open(QStringLiteral("abc"), 3, 3);
  f.driver.click(f.editor, 50, 5);
  EXPECT_FALSE(f.grid->TypedEntry());
  f.editor->Perform(EM_SETSEL, 2, 2);
  f.driver.key(VK_LEFT);
  EXPECT_EQ(f.editor->SelStart(), 1);
}

TEST(InplaceEditor, TheValueTypeFiltersTypingAndPasteIsAllOrNothing) {
  LineEditorFixture f;
  f.cell()->SetValueType(vtInteger);
  f.open(QString(), 0, 0);
  f.driver.type(QStringLiteral("1a2"));
  EXPECT_EQ(f.editor->Text(), QStringLiteral("12"));
  f.open(QString(), 0, 0);
  Clipboard()->SetAsText(QStringLiteral("12a"));
  f.driver.key('V', {ssCtrl});
  EXPECT_EQ(f.editor->Text(), QString());
  Clipboard()->SetAsText(QStringLiteral("12"));
  f.driver.key(VK_INSERT, {ssShift});
  EXPECT_EQ(f.editor->Text(), QStringLiteral("12"));
  // A string cell keeps what an input method commits, surrogate pairs included.
  f.cell()->SetValueType(vtString);
  f.open(QString(), 0, 0);
  f.driver.type(QStringLiteral("😀汉字"));
  EXPECT_EQ(f.editor->Text(), QStringLiteral("😀汉字"));
  // Without direct input nothing goes in.
  f.editor->SetDirectInput(false);
  f.driver.type(QStringLiteral("x"));
  f.driver.key('V', {ssCtrl});
  f.editor->Perform(WM_CLEAR, 0, 0);
  EXPECT_EQ(f.editor->Text(), QStringLiteral("😀汉字"));
}

TEST(InplaceEditor, AReadOnlyCellRefusesEveryWayOfChangingTheText) {
  struct Way {
    WORD Key;
    TShiftState Shift;
  } ways[] = {{VK_BACK, {}}, {VK_DELETE, {}}, {VK_INSERT, {ssShift}}, {'X', {ssCtrl}}, {'V', {ssCtrl}}, {'Q', {}}};
  for (const Way& w : ways) {
    LineEditorFixture f;
    f.cell();
    f.side.ReadOnlyCells = true;
    Clipboard()->SetAsText(QStringLiteral("clip"));
    f.open(QStringLiteral("abc"), 1, 2);
    f.driver.key(w.Key, w.Shift);
    f.driver.type(QStringLiteral("汉"));  // a wide character is refused like any other
    EXPECT_EQ(f.editor->Text(), QStringLiteral("abc")) << w.Key;
    EXPECT_EQ(Clipboard()->AsText(), QStringLiteral("clip")) << w.Key;
  }
}

TEST(InplaceEditor, EnterTogglesTheWholeSelectionAndTabAndEscNeverReachTheText) {
  LineEditorFixture f;
  f.open(QStringLiteral("abc"), 1, 2);
  f.driver.type(QStringLiteral("\r"));
  EXPECT_EQ(f.editor->SelLength(), 3);
  f.driver.type(QStringLiteral("\r"));
  EXPECT_EQ(f.editor->SelStart(), 3);
  EXPECT_EQ(f.editor->SelLength(), 0);
  f.driver.type(QStringLiteral("\t\x1b"));
  EXPECT_EQ(f.editor->Text(), QStringLiteral("abc"));
}

TEST(InplaceEditor, APressSoonAfterTheGridsOwnPressIsADoubleClick) {
  LineEditorFixture f;
  int doubleClicks = 0;
  f.grid->OnDblClick = [&](TObject*) { ++doubleClicks; };
  // No press recorded: a press stays a press, however early the clock reads.
  f.editor->SetClickTime(0);
  f.driver.press(f.editor, 10, 5);
  f.driver.release(f.editor, 10, 5);
  EXPECT_EQ(doubleClicks, 0);
  f.driver.advance(1000);
  struct Case {
    int Delay;
    int DoubleClicks;
  } cases[] = {{100, 1}, {499, 1}, {500, 0}};
  for (const Case& c : cases) {
    doubleClicks = 0;
    f.editor->SetClickTime(GetTickCount());
    f.driver.advance(c.Delay);
    f.driver.press(f.editor, 10, 5);
    f.driver.release(f.editor, 10, 5);
    EXPECT_EQ(doubleClicks, c.DoubleClicks) << c.Delay;
    EXPECT_EQ(f.editor->ClickTime(), 0u);
    f.driver.advance(1000);
  }
}

TEST(InplaceEditor, TheTextRectangleFollowsTheMarginsAndAnEmptyPlaceHides) {
  LineEditorFixture f;
  f.editor->SetLeftMargin(3);
  f.editor->SetRightMargin(4);
  f.editor->Move(Rect(60, 20, 160, 50));
  TRect r;
  f.editor->Perform(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r, Rect(5, 2, 100 - 2 - 4, 30));
  EXPECT_TRUE(f.editor->PosEqual(Rect(60, 20, 160, 50)));
  f.editor->Move(TRect{});
  EXPECT_FALSE(IsWindowVisible(f.editor->Handle()));
}

// Right to left, a left-justified text stands at the editor's right edge and the other way
// round; a right-to-left reading alone keeps the alignment. The grid's mode changing under the
// open editor rebuilds it where it stands.
TEST(InplaceEditor, RightToLeftTheAlignmentIsMirrored) {
  struct Case {
    TBiDiMode Mode;
    TAlignment Alignment;
    DWORD Style;
  } cases[] = {
      {bdLeftToRight, taRightJustify, ES_RIGHT},      {bdLeftToRight, taCenter, ES_CENTER},
      {bdLeftToRight, taLeftJustify, ES_LEFT},        {bdRightToLeft, taRightJustify, ES_LEFT},
      {bdRightToLeft, taCenter, ES_CENTER},           {bdRightToLeft, taLeftJustify, ES_RIGHT},
      {bdRightToLeftNoAlign, taLeftJustify, ES_LEFT},
  };
  LineEditorFixture f;
  f.open(QStringLiteral("text"), 1, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Mode * 10 + c.Alignment);
    f.grid->SetBiDiMode(bdLeftToRight);
    f.editor->SetAlignment(c.Alignment);
    f.grid->SetBiDiMode(c.Mode);
    EXPECT_EQ(f.editor->WindowStyle() & (ES_LEFT | ES_CENTER | ES_RIGHT), c.Style);
    EXPECT_TRUE(f.editor->PosEqual(Rect(60, 20, 120, 40)));
    EXPECT_TRUE(IsWindowVisible(f.editor->Handle()));
    EXPECT_TRUE(f.editor->Focused());
    EXPECT_EQ(f.editor->Text(), QStringLiteral("text"));
  }
}

}  // namespace
}  // namespace qel::testing
