// The filter dialogs as the column title panel opens them: their layout, texts and font, the
// column's filter they show, what OK writes and what Cancel leaves, and the list of texts of
// the filter by text.
#include <gtest/gtest.h>

#include <QStringList>
#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include "SortFixture.h"
#include "grid/data/CustomFilter.h"
#include "grid/data/FilterTop10.h"
#include "grid/data/UnitFilterByText.h"
#include "platform/controls/ComCtrls.h"
#include "platform/windows/ExtCtrls.h"

namespace qel::testing {
namespace {

// One expected control of a dialog, given to ExpectForm. For a size the test does not fix, the
// caller passes the control's own width, which then compares equal to itself.
struct Placed {
  TControl* control;
  TRect bounds;  // a height of 0 leaves the control's own height unchecked
  QString text;
};

// Checks a dialog's frame, font and controls, then runs it modally to check where it appears. The
// size compared is the client area, so borders and title bar do not count. Name carries class and
// text into the failure message, because the loop runs over many controls.
void ExpectForm(TForm& form, int width, int height, const QString& caption, const std::vector<Placed>& controls) {
  EXPECT_EQ(form.ClientWidth(), width);
  EXPECT_EQ(form.ClientHeight(), height);
  EXPECT_EQ(form.Caption(), caption);
  EXPECT_EQ(form.BorderStyle(), bsDialog);
  EXPECT_EQ(form.Font().Name(), QStringLiteral("宋体"));
  EXPECT_EQ(form.Font().Size(), 9);
  EXPECT_EQ(form.Font().Charset(), GB2312_CHARSET);
  for (const Placed& p : controls) {
    const QString name = p.control->ClassName() + " " + p.text;
    EXPECT_EQ(p.control->Parent(), &form) << name.toStdString();
    EXPECT_EQ(p.control->Left(), p.bounds.Left) << name.toStdString();
    EXPECT_EQ(p.control->Top(), p.bounds.Top) << name.toStdString();
    EXPECT_EQ(p.control->Width(), p.bounds.Width()) << name.toStdString();
    if (p.bounds.Height() > 0) {
      EXPECT_EQ(p.control->Height(), p.bounds.Height()) << name.toStdString();
    }
    EXPECT_EQ(p.control->Caption(), p.text) << name.toStdString();
    EXPECT_EQ(p.control->Font().Name(), QStringLiteral("宋体")) << name.toStdString();
  }
  // Shown centred on the screen.
  ModalFormService().Handler = [&](TCustomForm* shown) {
    // The test screen is 1280 by 1024. A form 400 wide must start at (1280 - 400) / 2 = 440.
    EXPECT_EQ(shown->Left(), (1280 - shown->Width()) / 2);
    EXPECT_EQ(shown->Top(), (1024 - shown->Height()) / 2);
  };
  // The handler only looks and closes nothing, and a dialog left that way answers mrCancel.
  EXPECT_EQ(form.ShowModal(), mrCancel);
  // Takes the handler away again, so that it does not run for a dialog shown later.
  ModalFormService().Reset();
}

QStringList ItemsOf(const TComboBox* combo) {
  QStringList items;
  for (int i = 0; i < combo->Items()->Count(); ++i) items << combo->Items()->Strings(i);
  return items;
}

TEST(FilterDialogs, TheTop10DialogsLayoutTextsAndFont) {
  Driver driver;
  TfrmFilterTop10 form(nullptr);
  ExpectForm(form, 341, 96, "自动筛选前 10 个",
             {{form.Label1(), Bounds(8, 9, form.Label1()->Width(), 0), "显示"},
              {form.Bevel1(), Bounds(36, 15, 302, 0), ""},
              {form.cbbOption(), Bounds(24, 26, 66, 0), "最大"},
              {form.cbbRange(), Bounds(236, 28, 96, 0), "项"},
              {form.btnOK(), Bounds(183, 71, 75, 21), "确定"},
              {form.btnCancel(), Bounds(263, 71, 75, 21), "取消"},
              {form.edtValue(), Bounds(103, 27, 106, 0), "10"},
              {form.udValue(), Bounds(209, 27, form.udValue()->Width(), form.edtValue()->Height()), ""}});
  EXPECT_EQ(form.Bevel1()->Shape(), bsTopLine);
  EXPECT_EQ(ItemsOf(form.cbbOption()), QStringList({"最大", "最小"}));
  EXPECT_EQ(ItemsOf(form.cbbRange()), QStringList({"项", "百分比"}));
  EXPECT_EQ(form.udValue()->Position(), 10);
  // The up-down writes into the edit it is associated with; both start at 10. The test that clicks
  // the up-down relies on this link.
  EXPECT_EQ(form.udValue()->Associate(), form.edtValue());
  // Enter presses the default button and Escape the cancel button. Later tests close the dialogs
  // with these keys.
  EXPECT_TRUE(form.btnOK()->Default());
  EXPECT_TRUE(form.btnCancel()->Cancel());
}

TEST(FilterDialogs, TheCustomDialogsLayoutTextsAndFont) {
  Driver driver;
  TfrmCustomFilter form(nullptr);
  ExpectForm(form, 414, 189, "自定义自动筛选方式",
             {{form.lblShowRows(), Bounds(6, 6, form.lblShowRows()->Width(), 0), "显示行:"},
              {form.Bevel1(), Bounds(7, 30, 402, 0), ""},
              {form.cbbOption1(), Bounds(8, 40, 169, 0), ""},
              {form.edtValue1(), Bounds(200, 40, 193, 0), ""},
              {form.cbbOption2(), Bounds(8, 85, 169, 0), ""},
              {form.edtValue2(), Bounds(200, 85, 193, 0), ""},
              {form.rdbAnd(), Bounds(30, 64, form.rdbAnd()->Width(), 0), "与(&A)"},
              {form.rdbOR(), Bounds(110, 64, form.rdbOR()->Width(), 0), "或(&O)"},
              {form.btnOK(), Bounds(252, 162, 75, 21), "确定"},
              {form.btnCancel(), Bounds(332, 162, 75, 21), "取消"},
              {form.chbNumber(), Bounds(8, 128, form.chbNumber()->Width(), 0), "按数值匹配"}});
  // The order matters: an item's index is the number of its filter condition, and later tests
  // compare the two directly. Index 0 is blank and means no condition; the last of the 13 entries
  // has index 12.
  const QStringList conditions = {"",   "等于",     "不等于", "大于",     "大于或等于", "小于", "小于或等于",
                                  "始于", "并非起始于", "止于",   "并非结束于", "包含",       "不包含"};
  EXPECT_EQ(ItemsOf(form.cbbOption1()), conditions);
  EXPECT_EQ(ItemsOf(form.cbbOption2()), conditions);
  EXPECT_EQ(form.cbbOption1()->ItemIndex(), 0);
  EXPECT_TRUE(form.rdbAnd()->Checked());
  EXPECT_FALSE(form.rdbOR()->Checked());
  EXPECT_FALSE(form.chbNumber()->Checked());
  // The two joins do not overlap.
  EXPECT_LE(form.rdbAnd()->Left() + form.rdbAnd()->Width(), form.rdbOR()->Left());
}

TEST(FilterDialogs, TheByTextDialogsLayout) {
  Driver driver;
  TfrmFilterByText form(nullptr);
  ExpectForm(form, 323, 346, "按文本筛选",
             {{form.btnOK(), Bounds(77, 312, 75, 25), "确定"},
              {form.btnCancel(), Bounds(165, 312, 75, 25), "取消"},
              {form.Tree(), Bounds(8, 8, 305, 289), ""}});
}

// A grid whose column 0 holds Texts, one a row, with the rows of Hidden hidden; the column
// title panel opens the dialogs, and Act works the dialog shown.
struct FilterDialogFixture : SortFixture {
  // Makes one row per text and two columns, then hides rows after filling them. The by-text dialog
  // takes its checks from row visibility, so hidden sets the state it opens with.
  explicit FilterDialogFixture(const QStringList& texts, std::initializer_list<int> hidden = {})
      : SortFixture(int(texts.size()), 2) {
    Fill(0, texts);
    for (int row : hidden) grid->SetRowVisible(row, false);
    column = grid->Columns(0);
    ModalFormService().Reset();
  }
  // The handler refers to locals of the test that set it, so it must not stay behind in the shared
  // service.
  ~FilterDialogFixture() { ModalFormService().Reset(); }
  // Opens the dialog of the given kind through the title panel and runs act while it is modal. The
  // result is true after OK and false after a cancel. The handler must be set first, because
  // GetCustomFilter returns only when the dialog is closed.
  template <typename Form>
  bool open(int kind, const std::function<void(Form&)>& act) {
    ModalFormService().Handler = [&](TCustomForm* shown) {
      // A dialog of another class gives null here, and the assertion leaves the handler before act
      // could use it.
      auto* dialog = dynamic_cast<Form*>(shown);
      ASSERT_NE(dialog, nullptr);
      driver.pump();
      act(*dialog);
    };
    return grid->ColTitlePanel()->GetCustomFilter(column, kind);
  }
  // Picks an item of a drop-down list with the mouse.
  void pick(TComboBox* combo, int index) {
    driver.click(combo, 10, 5);
    // The list may open scrolled, so the row is counted from the top item; an item above it could
    // not be clicked.
    ASSERT_GE(index, combo->TopIndex());
    // With an item height of 12 and item 0 at the top, index 3 gives y = 2 + 3 * 12 + 3 = 41,
    // inside the fourth item.
    driver.click(combo->ListWindow(), 10, 2 + (index - combo->TopIndex()) * combo->ItemHeight() + 3);
  }
  // Replaces an edit's text by typing.
  void typeInto(TCustomEdit* edit, const QString& text) {
    driver.focus(edit);
    // Without the selection the typed text would be added to the old one: "7" after "26" would not
    // give 7.
    edit->SelectAll();
    driver.type(text);
  }
  TQelColumn* column;
};

TEST(FilterDialogs, TheTop10DialogShowsTheColumnsTop10FilterAndOkWritesIt) {
  FilterDialogFixture f({"1", "2"});
  // The two false values mean smallest and percent, which are item 1 in their lists. They differ
  // from the dialog's defaults, so the checks prove that the column was read.
  f.column->SetTop10Filter(false, 25, false);
  f.column->SetFilterType(ftTop10);
  EXPECT_TRUE(f.open<TfrmFilterTop10>(ftTop10, [&](TfrmFilterTop10& form) {
    EXPECT_EQ(form.cbbOption()->ItemIndex(), 1);
    EXPECT_EQ(form.cbbRange()->ItemIndex(), 1);
    EXPECT_EQ(form.edtValue()->Text(), QStringLiteral("25"));
    f.pick(form.cbbOption(), 0);
    f.pick(form.cbbRange(), 0);
    // The click lands on the upper half, taking 25 to the 26 expected after OK.
    f.driver.click(form.udValue(), 8, 3);  // one step up
    f.driver.click(form.btnOK(), 10, 10);
  }));
  EXPECT_TRUE(f.column->Top10Largest());
  EXPECT_EQ(f.column->Top10Count(), 26);
  EXPECT_TRUE(f.column->Top10ByItems());
  EXPECT_EQ(f.column->FilterType(), ftTop10);  // the menu sets the type, not the dialog

  // A count typed into the edit is what OK reads.
  EXPECT_TRUE(f.open<TfrmFilterTop10>(ftTop10, [&](TfrmFilterTop10& form) {
    f.typeInto(form.edtValue(), "7");
    f.driver.key(VK_RETURN);
  }));
  EXPECT_EQ(f.column->Top10Count(), 7);
}

TEST(FilterDialogs, TheCustomDialogShowsTheColumnsCustomFilterAndOkWritesIt) {
  FilterDialogFixture f({"1", "2"});
  // Reads as greater than "10" or contains "b", matched by number. The false is the join: not And,
  // so Or.
  f.column->SetCustomFilter(fcIsGreaterThan, "10", false, fcContains, "b", true);
  f.column->SetFilterType(ftCustom);
  EXPECT_TRUE(f.open<TfrmCustomFilter>(ftCustom, [&](TfrmCustomFilter& form) {
    EXPECT_EQ(form.cbbOption1()->ItemIndex(), int(fcIsGreaterThan));
    EXPECT_EQ(form.edtValue1()->Text(), QStringLiteral("10"));
    EXPECT_EQ(form.cbbOption2()->ItemIndex(), int(fcContains));
    EXPECT_EQ(form.edtValue2()->Text(), QStringLiteral("b"));
    EXPECT_FALSE(form.rdbAnd()->Checked());
    EXPECT_TRUE(form.rdbOR()->Checked());
    EXPECT_TRUE(form.chbNumber()->Checked());
    // The second value is left alone on purpose: after OK it must still be "b", while the other
    // five settings have changed.
    f.pick(form.cbbOption1(), fcIsLessThanOrEqual);
    f.typeInto(form.edtValue1(), "20");
    f.pick(form.cbbOption2(), fcBeginsWith);
    f.driver.click(form.rdbAnd(), 5, 8);
    f.driver.click(form.chbNumber(), 5, 8);
    f.driver.click(form.btnOK(), 10, 10);
  }));
  EXPECT_EQ(f.column->FilterCondition1(), fcIsLessThanOrEqual);
  EXPECT_EQ(f.column->FilterValue1(), QStringLiteral("20"));
  EXPECT_TRUE(f.column->FilterJoinAnd());
  EXPECT_EQ(f.column->FilterCondition2(), fcBeginsWith);
  EXPECT_EQ(f.column->FilterValue2(), QStringLiteral("b"));
  EXPECT_FALSE(f.column->FilterNumeric());
}

TEST(FilterDialogs, TheCustomDialogOpensEmptyForAnotherFilterAndShowsAConditionBeyondTheLastAsNone) {
  FilterDialogFixture f({"1"});
  f.column->SetCustomFilter(fcEquals, "x", false, fcEquals, "y", true);
  // The column still stores a custom filter, but its type is now top 10. The dialog must go by the
  // type and open with its defaults, not with "x" and "y".
  f.column->SetFilterType(ftTop10);
  f.open<TfrmCustomFilter>(ftCustom, [&](TfrmCustomFilter& form) {
    EXPECT_EQ(form.cbbOption1()->ItemIndex(), 0);
    EXPECT_EQ(form.edtValue1()->Text(), QString());
    EXPECT_EQ(form.cbbOption2()->ItemIndex(), 0);
    EXPECT_TRUE(form.rdbAnd()->Checked());
    EXPECT_FALSE(form.chbNumber()->Checked());
  });
  // 13 is one past the last item, index 12. The list falls back to the blank item, yet the value
  // "x" is still shown.
  f.column->SetCustomFilter(static_cast<TFilterCondition>(13), "x", false);
  f.column->SetFilterType(ftCustom);
  f.open<TfrmCustomFilter>(ftCustom, [&](TfrmCustomFilter& form) {
    EXPECT_EQ(form.cbbOption1()->ItemIndex(), 0);
    EXPECT_EQ(form.edtValue1()->Text(), QStringLiteral("x"));
  });
}

TEST(FilterDialogs, CancelLeavesTheColumnsFilterAndTypeAsTheyWere) {
  struct Case {
    int kind;
    QString dialog;  // empty: no dialog opens
  };
  // The last two kinds need no input, so no dialog is logged and GetCustomFilter answers false
  // straight away.
  for (const Case& c : {Case{ftTop10, "TfrmFilterTop10"}, Case{ftCustom, "TfrmCustomFilter"},
                        Case{ftByText, "TfrmFilterByText"}, Case{ftBlanks, ""}, Case{ftAll, ""}}) {
    FilterDialogFixture f({"a", "b", ""}, {1});
    f.column->SetTop10Filter(true, 3, true);
    f.column->SetCustomFilter(fcEquals, "a", true, fcContains, "b", false);
    // The entry matches no cell text. If a cancelled by-text dialog stored the list it had built
    // from the rows, "kept" would be gone.
    f.column->TextFilterList()->AddObject("kept", reinterpret_cast<void*>(std::intptr_t(2)));
    // This type is none of the kinds tried, so a type written by mistake would show.
    f.column->SetFilterType(ftNonBlanks);
    ModalFormService().Handler = [&](TCustomForm* shown) {
      // Work the dialog, then cancel it.
      if (auto* custom = dynamic_cast<TfrmCustomFilter*>(shown)) f.pick(custom->cbbOption1(), fcIsLessThan);
      // Just one of the three casts can succeed for a given dialog. Each changes something first,
      // so that Escape has a change to discard.
      if (auto* top10 = dynamic_cast<TfrmFilterTop10*>(shown)) f.pick(top10->cbbOption(), 1);
      if (auto* byText = dynamic_cast<TfrmFilterByText*>(shown)) f.driver.click(byText->Tree(), 8, 8);
      f.driver.key(VK_ESCAPE);
    };
    EXPECT_FALSE(f.grid->ColTitlePanel()->GetCustomFilter(f.column, c.kind)) << c.kind;
    const auto& log = ModalFormService().Log();
    // The log tells "no dialog opened" from "a dialog opened and was cancelled", as both return
    // false.
    EXPECT_EQ(log.size(), c.dialog.isEmpty() ? 0u : 1u) << c.kind;
    if (!log.empty()) {
      EXPECT_EQ(log[0].ClassName, c.dialog);
    }
    EXPECT_EQ(f.column->FilterType(), ftNonBlanks);
    EXPECT_TRUE(f.column->Top10Largest());
    EXPECT_EQ(f.column->Top10Count(), 3);
    EXPECT_EQ(f.column->FilterCondition1(), fcEquals);
    EXPECT_EQ(f.column->FilterValue1(), QStringLiteral("a"));
    EXPECT_TRUE(f.column->FilterJoinAnd());
    EXPECT_EQ(f.column->FilterCondition2(), fcContains);
    ASSERT_EQ(f.column->TextFilterList()->Count(), 1);
    EXPECT_EQ(f.column->TextFilterList()->Strings(0), QStringLiteral("kept"));
  }
}

// The nodes of the by-text dialog as the tree shows them: text and check.
struct Node {
  QString text;
  bool checked;
  bool operator==(const Node&) const = default;
};

// Nodes come in the tree's order, which the tests compare too: the entry for everything is first
// and the one for blanks last.
std::vector<Node> NodesOf(const TCheckTreeView& tree) {
  std::vector<Node> nodes;
  for (int i = 0; i < tree.NodeCount(); ++i) nodes.push_back({tree.NodeText(i), tree.Checked(i)});
  return nodes;
}

// The test library finds this by argument type and prints a node as "b+" when checked and "b-"
// when not.
void PrintTo(const Node& node, std::ostream* os) { *os << node.text.toStdString() << (node.checked ? "+" : "-"); }

// The column's by-text list: each entry with its state.
std::vector<std::pair<QString, int>> TextListOf(const TQelColumn& column) {
  // The state is a number kept in the entry's object pointer, not an address, so it is cast and
  // not followed. After OK, 2 stands for a checked node and 1 for an unchecked one.
  std::vector<std::pair<QString, int>> entries;
  const TStringList& list = *column.TextFilterList();
  for (int i = 0; i < list.Count(); ++i)
    entries.emplace_back(list.Strings(i), int(reinterpret_cast<std::intptr_t>(list.Objects(i))));
  return entries;
}

TEST(FilterDialogs, TheByTextListHoldsEachTextOnceCheckedByItsFirstRowAndNodeZeroGoesWithTheOthers) {
  // Row 2 repeats row 0 but for case; row 4 repeats the hidden row 1; a blank row is hidden.
  FilterDialogFixture f({"b", "a", "B", "", "a", " "}, {1, 2, 5});
  EXPECT_TRUE(f.open<TfrmFilterByText>(ftByText, [&](TfrmFilterByText& form) {
    TCheckTreeView* tree = form.Tree();
    // "b" is checked because row 0 is visible. "a" is not, since its first row is hidden, although
    // row 4 shows. The blank entry follows another rule: row 3 is visible, but the hidden blank
    // row 5 is enough to uncheck it.
    EXPECT_EQ(NodesOf(*tree), (std::vector<Node>{{"(全部)", false}, {"b", true}, {"a", false}, {"(空白)", false}}));
    const int row = tree->ItemHeight();
    // Aims at the middle of the node's row: with a height of 16, node 2 is clicked at y = 2 * 16 +
    // 8 = 40.
    auto clickBox = [&](int node) { f.driver.click(tree, 8, node * row + row / 2); };
    // The steps build on one another: the checks listed are those after the click, starting from
    // what the step before left. Their order must be kept.
    struct Step {
      int node;
      std::vector<bool> checks;
    };
    for (const Step& s : {Step{2, {false, true, true, false}},  // not every text yet
                          Step{3, {true, true, true, true}},    // now every one: node 0 follows
                          Step{1, {false, false, true, true}},  // one unchecked unchecks node 0
                          Step{0, {true, true, true, true}},    // node 0 checks every node
                          Step{0, {false, false, false, false}}, Step{2, {false, false, true, false}}}) {
      clickBox(s.node);
      std::vector<bool> checks;
      for (int i = 0; i < tree->NodeCount(); ++i) checks.push_back(tree->Checked(i));
      EXPECT_EQ(checks, s.checks) << "after node " << s.node;
    }
    f.driver.click(form.btnOK(), 10, 10);
  }));
  // The last step left only "a" checked, hence its 2 and the 1 of the others. Node 0 is stored as
  // an entry as well.
  EXPECT_EQ(TextListOf(*f.column), (std::vector<std::pair<QString, int>>{{"(全部)", 1}, {"b", 1}, {"a", 2}, {"(空白)", 1}}));
}

TEST(FilterDialogs, CellTextsThatReadLikeTheSpecialEntriesGetNodesOfTheirOwn) {
  FilterDialogFixture f({"(全部)", "(空白)", "a", ""}, {1});
  EXPECT_TRUE(f.open<TfrmFilterByText>(ftByText, [&](TfrmFilterByText& form) {
    // Two cells hold the very texts of the special entries. They get nodes between the real ones,
    // so a special entry can be told by its place, first or last, and not by its text. The hidden
    // row 1 unchecks its own node and with it node 0, but not the blank entry.
    EXPECT_EQ(NodesOf(*form.Tree()), (std::vector<Node>{{"(全部)", false},
                                                        {"(全部)", true},
                                                        {"(空白)", false},
                                                        {"a", true},
                                                        {"(空白)", true}}));
    f.driver.key(VK_RETURN);
  }));
  // Enter without a click stores the states as shown. Equal texts keep separate states here, 1 and
  // 2 for the first two entries, so a lookup by text alone would confuse them.
  EXPECT_EQ(TextListOf(*f.column), (std::vector<std::pair<QString, int>>{
                                       {"(全部)", 1}, {"(全部)", 2}, {"(空白)", 1}, {"a", 2}, {"(空白)", 2}}));
}

TEST(FilterDialogs, AColumnWithoutTextsListsOnlyTheTwoSpecialEntries) {
  // An empty text and a single space both count as blank, so neither gets a node of its own. Both
  // rows are visible, which leaves the two entries checked.
  FilterDialogFixture f({"", " "});
  f.open<TfrmFilterByText>(ftByText, [&](TfrmFilterByText& form) {
    EXPECT_EQ(NodesOf(*form.Tree()), (std::vector<Node>{{"(全部)", true}, {"(空白)", true}}));
  });
}

}  // namespace
}  // namespace qel::testing
