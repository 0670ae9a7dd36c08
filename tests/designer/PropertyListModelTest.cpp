// The inspector's rows without looking at the screen: how values are written and read by kind,
// where the selection goes when rows come and go, commits that the owner or the kind refuses,
// reselection after the owner rebuilt its rows, and the next value of a double click.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include "designer/PropertyList.h"
#include "graphics/QelDialogs.h"
#include "platform/controls/CommonDialogs.h"
#include "platform/core/Colors.h"
#include "platform/core/Exceptions.h"
#include "platform/services/MessageBoxes.h"

namespace qel {
// Being in namespace qel lets GoogleTest find this by argument-dependent lookup, so a failed
// comparison prints a Variant as its text instead of its raw bytes.
inline void PrintTo(const Variant& v, std::ostream* os) { *os << VarToStr(v).toStdString(); }
}  // namespace qel

namespace qel::testing {
namespace {

// The caller keeps ownership through the unique_ptr; rows are handed only the raw pointer from
// get().
std::unique_ptr<TStringList> Names(const QStringList& names) {
  auto list = std::make_unique<TStringList>();
  for (const QString& name : names) list->Add(name);
  return list;
}

// The dialog and message services are reached through global accessors, so they are reset on both
// sides of a test: answers scripted in one cannot turn up in the next. Members are destroyed in
// reverse order of declaration, which keeps aligns alive until inspector is gone.
struct InspectorModel : ::testing::Test {
  InspectorModel() {
    CommonDialogService().Reset();
    MessageBoxService().Reset();
  }
  ~InspectorModel() override {
    CommonDialogService().Reset();
    MessageBoxService().Reset();
  }
  // Rows "a", "b", "c" of text.
  void threeRows() {
    // The value of each row equals its name, so the text in Edit1 tells which row is selected.
    for (const char* name : {"a", "b", "c"}) inspector.AddProperty(name, Variant(name), {dtString});
  }
  std::unique_ptr<TStringList> aligns = Names({"taLeftJustify", "taRightJustify", "taCenter"});
  // Runs parallel to aligns: the name at a position stands for the ordinal at the same position,
  // so taRightJustify is 1 and taCenter is 2.
  Variant ordinals = VarArrayOf({0, 1, 2});
  TInspector inspector{nullptr};
};

TEST_F(InspectorModel, TextsAreNormalisedByTheRowsKind) {
  struct Case {
    TDataTypes types;
    Variant value;
    QString shown;
  };
  // A colour that has a name is shown by it, as 255 gives clRed; otherwise it becomes six hex
  // digits, as 123456 is 0x1E240 and gives "$01E240". Booleans end up as True or False whatever
  // their spelling, floats get two decimals (2.5 gives 2.50), and the enum ordinal 2 is found in
  // ordinals and replaced by the name taCenter.
  const std::vector<Case> cases = {
      {{dtColor}, Variant(255), "clRed"},
      {{dtColor}, Variant(123456), "$01E240"},
      {{dtColor}, Variant(int(clBtnFace)), "clBtnFace"},
      {{dtColor}, Variant("$01E240"), "$01E240"},
      {{dtBoolean}, Variant("1"), "True"},
      {{dtBoolean}, Variant("0"), "False"},
      {{dtBoolean}, Variant("tRUE"), "True"},
      {{dtBoolean}, Variant(true), "True"},
      {{dtFloat}, Variant("3.14159"), "3.14"},
      {{dtFloat}, Variant(2.5), "2.50"},
      {{dtEnum}, Variant(2), "taCenter"},
      {{dtEnum}, Variant(7), "7"},  // an ordinal without a name is kept
      {{dtEnum}, Variant("taRightJustify"), "taRightJustify"},
      {{dtInteger}, Variant("abc"), "abc"},  // integers are not normalised; reading them fails
      {{dtString}, Variant(""), ""},
  };
  for (const Case& c : cases) {
    // The constructor does the normalising, so Value is compared straight after it. Names and
    // ordinals go to rows of other kinds too, which lets one loop serve the whole table.
    TProp row(c.value, c.types, aligns.get(), ordinals, {}, Variant(), ssClose);
    EXPECT_EQ(row.Value, c.shown) << VarToStr(c.value).toStdString();
  }
}

// Colour, float and boolean rows convert their value while being constructed, so bad text throws
// before a row exists. An integer row is built with "abc" as it stands and throws only when
// GetValue has to parse it.
TEST_F(InspectorModel, TextsTheKindCannotReadRaiseConversionErrors) {
  EXPECT_THROW(TProp(Variant("abc"), {dtColor}, nullptr, Variant(), {}, Variant(), ssClose), EConvertError);
  EXPECT_THROW(TProp(Variant("x"), {dtFloat}, nullptr, Variant(), {}, Variant(), ssClose), EConvertError);
  EXPECT_THROW(TProp(Variant("maybe"), {dtBoolean}, nullptr, Variant(), {}, Variant(), ssClose), EConvertError);
  TProp integer(Variant("abc"), {dtInteger}, nullptr, Variant(), {}, Variant(), ssClose);
  EXPECT_THROW(integer.GetValue(), EConvertError);
}

TEST_F(InspectorModel, TypedValuesByKind) {
  struct Case {
    TDataTypes types;
    QString text;
    Variant value;
  };
  // Reading is more lenient than showing: names match in any case ("clred"), empty text counts as
  // 0.0 or false, and an enum text without a matching name is read as a number ("5" gives 5). In
  // "$FF0000" blue is the high byte, hence clBlue.
  const std::vector<Case> cases = {
      {{dtString}, "x", Variant("x")},
      {{dtString, dtHasEditor}, "(Picture)", Variant("(Picture)")},
      {{dtInteger}, "42", Variant(42)},
      {{dtFloat}, "2.25", Variant(2.25)},
      {{dtFloat}, "", Variant(0.0)},
      {{dtBoolean}, "TRUE", Variant(true)},
      {{dtBoolean}, "false", Variant(false)},
      {{dtBoolean}, "0", Variant(false)},
      {{dtBoolean}, "", Variant(false)},
      {{dtColor}, "clred", Variant(255)},
      {{dtColor}, "$FF0000", Variant(int(clBlue))},
      {{dtEnum}, "taRightJustify", Variant(1)},
      {{dtEnum}, "5", Variant(5)},
  };
  for (const Case& c : cases) {
    TProp row(Variant(), c.types, aligns.get(), ordinals, {}, Variant(), ssClose);
    // Set after construction, so GetValue meets the text exactly as written, for instance "TRUE"
    // or "0", and not a form the constructor has already normalised.
    row.Value = c.text;
    EXPECT_EQ(row.GetValue(), c.value) << c.text.toStdString();
  }
  TProp names(Variant(), {dtEnum}, aligns.get(), Variant(), {}, Variant(), ssClose);
  names.Value = "anything";
  EXPECT_EQ(names.GetValue(), Variant("anything"));  // no ordinals: the text itself
  // dtHasEditor only adds an editor and says nothing about how to read the text. Alone it yields a
  // null value; together with dtString, as in the table above, the text is returned.
  TProp editorOnly(Variant("x"), {dtHasEditor}, nullptr, Variant(), {}, Variant(), ssClose);
  EXPECT_TRUE(editorOnly.GetValue().IsNull());
}

// With no rows there is nothing to clamp an index to, so it stays at -1 and the editor stays
// hidden. Looking up an unknown name gives a null Variant instead of an exception.
TEST_F(InspectorModel, EmptyInspectorIgnoresSelection) {
  inspector.SetItemIndex(3);
  EXPECT_EQ(inspector.ItemIndex(), -1);
  EXPECT_EQ(inspector.CurItem(), nullptr);
  EXPECT_FALSE(inspector.Edit1->Visible());
  EXPECT_TRUE(inspector.GetPropValueByName("a").IsNull());
}

TEST_F(InspectorModel, RowsKeepTheirCaptionsAndAreFoundByTrimmedName) {
  // An empty caption argument falls back to the name, leading blanks included. The lookup below
  // trims the stored name and ignores case, so "WIDTH" still finds this row.
  inspector.AddProperty("  Width", Variant(12), {dtInteger}, nullptr, Variant(), {}, Variant(), ssClose, "");
  inspector.AddProperty("color", Variant(255), {dtColor}, nullptr, Variant(), {}, Variant(), ssClose, "Colour");
  EXPECT_EQ(inspector.Caption(0), QStringLiteral("  Width"));
  EXPECT_EQ(inspector.Caption(1), QStringLiteral("Colour"));
  EXPECT_EQ(inspector.GetPropValueByName("WIDTH"), Variant(12));
  // Writing by name normalises as construction does: the ordinal comes back as the text clLime.
  inspector.SetPropValueByName("Color", Variant(int(clLime)));
  EXPECT_EQ(inspector.GetItemValue(1), QStringLiteral("clLime"));
}

// Rows handed over as a list become the inspector's own; the ones it held and was not given back
// go (the sanitizer build sees a leak or a double free otherwise).
TEST_F(InspectorModel, SetItemsTakesTheListsRowsAndSelectsTheFirst) {
  threeRows();
  // Selecting the last row first makes the later check for index 0 meaningful: SetItems has to
  // move the selection, not merely leave it alone.
  inspector.SetItemIndex(2);
  TStringList rows;
  // This row already belongs to the inspector and is handed back to it, so SetItems must keep it
  // while it frees "a" and "b", which are not in the new list.
  rows.AddObject("c", inspector.Item(2));
  rows.AddObject("d", new TProp(Variant(7), {dtInteger}, nullptr, Variant(), {}, Variant(), ssClose));
  inspector.SetItems(&rows);
  ASSERT_EQ(inspector.GetCount(), 2);
  EXPECT_EQ(inspector.ItemIndex(), 0);
  EXPECT_EQ(inspector.Caption(1), QStringLiteral("d"));
  EXPECT_EQ(inspector.GetItemValue(0), QStringLiteral("c"));
  EXPECT_EQ(inspector.GetPropValueByName("d"), Variant(7));
}

TEST_F(InspectorModel, SelectionStaysOnItsRowAsRowsComeAndGo) {
  struct Case {
    const char* what;
    int selected;
    std::function<void(TInspector&)> change;
    int after;
    QString selectedName;
  };
  // An insertion at or before the selected index pushes the selection down by one, so inserting at
  // 1 with 1 selected gives 2. Index -1 does not mean the front: the selection stays at 1.
  // Removing the selected row leaves the index in place, now on "c", unless it was the last row;
  // then it steps back from 2 to 1. Index 7 removes nothing.
  const std::vector<Case> cases = {
      {"insert before", 1, [](TInspector& i) { i.InsertProperty(0, "n", Variant("n"), {dtString}); }, 2, "b"},
      {"insert at", 1, [](TInspector& i) { i.InsertProperty(1, "n", Variant("n"), {dtString}); }, 2, "b"},
      {"insert after", 1, [](TInspector& i) { i.InsertProperty(2, "n", Variant("n"), {dtString}); }, 1, "b"},
      {"insert negative", 1, [](TInspector& i) { i.InsertProperty(-1, "n", Variant("n"), {dtString}); }, 1, "b"},
      {"remove before", 1, [](TInspector& i) { i.RemoveItem(0); }, 0, "b"},
      {"remove after", 1, [](TInspector& i) { i.RemoveItem(2); }, 1, "b"},
      {"remove selected", 1, [](TInspector& i) { i.RemoveItem(1); }, 1, "c"},
      {"remove selected last", 2, [](TInspector& i) { i.RemoveItem(2); }, 1, "b"},
      {"remove outside", 1, [](TInspector& i) { i.RemoveItem(7); }, 1, "b"},
  };
  for (const Case& c : cases) {
    // Every case starts from the same three rows, since the previous change has altered both the
    // rows and the selection.
    inspector.ClearProperties();
    threeRows();
    inspector.SetItemIndex(c.selected);
    c.change(inspector);
    EXPECT_EQ(inspector.ItemIndex(), c.after) << c.what;
    EXPECT_EQ(inspector.PropName(inspector.ItemIndex()), c.selectedName) << c.what;
    EXPECT_EQ(inspector.Edit1->Text(), c.selectedName) << c.what;
  }
}

TEST_F(InspectorModel, SelectionIsClampedAndCommitsTheEditorsChange) {
  threeRows();
  std::vector<int> modified;
  // Records the row index passed to the owner, which shows that a commit names the row being left
  // and not the one being entered.
  inspector.OnModify = [&](int item) { modified.push_back(item); };
  inspector.SetItemIndex(9);
  EXPECT_EQ(inspector.ItemIndex(), 2);
  inspector.Edit1->SetText("typed");
  // Stands for a user's typing. The pending text is committed to row 2 when the selection moves
  // away, before row 0 takes over the editor.
  inspector.Edit1->SetModified(true);
  inspector.SetItemIndex(0);
  EXPECT_EQ(inspector.GetItemValue(2), QStringLiteral("typed"));
  EXPECT_EQ(modified, std::vector<int>{2});
  EXPECT_EQ(inspector.ItemIndex(), 0);
  EXPECT_EQ(inspector.LastPropName(), QStringLiteral("a"));
}

TEST_F(InspectorModel, EmptiedEditorOnANonTextRowCommitsTheInitialText) {
  inspector.AddProperty("w", Variant(5), {dtInteger});
  inspector.AddProperty("s", Variant("x"), {dtString});
  std::vector<Variant> seen;
  // Reads the typed value inside the callback, so seen proves what the owner can already get from
  // the row at that moment.
  inspector.OnModify = [&](int item) { seen.push_back(inspector.GetPropValue(item)); };
  inspector.SetItemIndex(0);
  // An empty text is no integer. On leaving the row the inspector puts back 5 and still calls
  // OnModify, which is why seen begins with Variant(5).
  inspector.Edit1->SetText("");
  inspector.Edit1->SetModified(true);
  inspector.SetItemIndex(1);
  EXPECT_EQ(inspector.GetItemValue(0), QStringLiteral("5"));
  inspector.Edit1->SetText("");
  inspector.Edit1->SetModified(true);
  inspector.SetItemIndex(0);
  EXPECT_EQ(inspector.GetItemValue(1), QString());  // text rows may be emptied
  EXPECT_EQ(seen, (std::vector<Variant>{Variant(5), Variant("")}));
}

TEST_F(InspectorModel, RefusedCommitsKeepTheFormerText) {
  inspector.AddProperty("width", Variant(5), {dtInteger});
  inspector.AddProperty("name", Variant("x"), {dtString});
  int calls = 0;
  // The handler finds the new text already in the row, so a commit stores first and asks
  // afterwards. An exception from here makes the inspector restore the old text in both row and
  // editor, and then reaches the caller.
  inspector.OnModify = [&](int item) {
    ++calls;
    if (inspector.GetItemValue(item) == "forbidden") throw EQelError("refused");
  };
  inspector.SetItemIndex(1);
  EXPECT_THROW(inspector.SetItemValue("forbidden"), EQelError);
  EXPECT_EQ(inspector.GetItemValue(1), QStringLiteral("x"));
  EXPECT_EQ(inspector.Edit1->Text(), QStringLiteral("x"));
  // A text the row's kind cannot read never reaches the owner.
  inspector.SetItemIndex(0);
  EXPECT_THROW(inspector.SetItemValue("abc"), EConvertError);
  EXPECT_EQ(inspector.GetItemValue(0), QStringLiteral("5"));
  // Still 1: the count comes from the refused "forbidden", while "abc" failed to convert before
  // OnModify was called.
  EXPECT_EQ(calls, 1);
  // The inspector is not left locked: the next commit goes through.
  inspector.SetItemValue("7");
  EXPECT_EQ(inspector.GetPropValue(0), Variant(7));
  EXPECT_EQ(calls, 2);
}

TEST_F(InspectorModel, CommitReselectsTheSamePropertyAfterTheOwnerRebuiltItsRows) {
  threeRows();
  // The insertion moves "b" from index 1 to 2 in the middle of its own commit. The inspector must
  // therefore find the property again by name, because the old index now belongs to "a".
  inspector.OnModify = [&](int) {
    // The owner shows a new row above the edited one.
    inspector.BeginUpdate();
    inspector.InsertProperty(0, "new", Variant("n"), {dtString});
    inspector.EndUpdate();
  };
  inspector.SetItemIndex(1);
  inspector.SetItemValue("changed");
  EXPECT_EQ(inspector.ItemIndex(), 2);
  EXPECT_EQ(inspector.PropName(2), QStringLiteral("b"));
  EXPECT_EQ(inspector.Edit1->Text(), QStringLiteral("changed"));
  // A property that is gone leaves the selection at its place.
  inspector.OnModify = [&](int item) { inspector.RemoveItem(item); };
  inspector.SetItemValue("x");
  EXPECT_EQ(inspector.ItemIndex(), 2);
  EXPECT_EQ(inspector.PropName(2), QStringLiteral("c"));
}

TEST_F(InspectorModel, DoubleClickCyclesTheValue) {
  auto names = Names({"one", "two", "three"});
  inspector.AddProperty("flag", Variant(true), {dtBoolean});
  inspector.AddProperty("names", Variant("three"), {dtEnum}, names.get());
  inspector.AddProperty("align", Variant(2), {dtEnum}, aligns.get(), ordinals);
  inspector.AddProperty("color", Variant(255), {dtColor});
  std::vector<QString> committed;
  inspector.OnModify = [&](int item) { committed.push_back(inspector.GetItemValue(item)); };
  // Each double click takes the next value and wraps at the end. "three" goes to "one" and then
  // "two"; align starts at ordinal 2, the last, and goes to taLeftJustify and taRightJustify,
  // which leaves ordinal 1.
  for (int row = 0; row < 3; ++row) {
    inspector.SetItemIndex(row);
    inspector.Edit1DblClick();
    inspector.Edit1DblClick();
  }
  EXPECT_EQ(committed, (std::vector<QString>{"False", "True", "one", "two", "taLeftJustify", "taRightJustify"}));
  EXPECT_EQ(inspector.GetPropValue(2), Variant(1));
  committed.clear();
  // The colour row asks the colour dialog, which opens at the row's colour.
  TDialogAnswer chosen;
  chosen.Ok = true;
  chosen.Color = clBlue;
  // The answers are used up in order: the first chooses blue, the second is a default answer and
  // counts as a cancel.
  CommonDialogService().ScriptAnswers({chosen, TDialogAnswer{}});
  inspector.SetItemIndex(3);
  inspector.Edit1DblClick();
  inspector.Edit1DblClick();  // cancelled: nothing changes
  EXPECT_EQ(CommonDialogService().Log().at(0).Request.Color, clRed);
  EXPECT_EQ(committed, std::vector<QString>{"clBlue"});
  // A value taken by double click is committed at once, so no pending edit is left to be committed
  // again when the selection moves.
  EXPECT_FALSE(inspector.Edit1->Modified());
}

TEST_F(InspectorModel, EditorRowsRunTheirCallbackAndReadOnlyIgnoresEverything) {
  int edits = 0;
  inspector.AddProperty("picture", Variant("(None)"), {dtHasEditor}, nullptr, Variant(), [&](TObject*) { ++edits; });
  inspector.AddProperty("flag", Variant(true), {dtBoolean});
  inspector.SetItemIndex(0);
  // The text of an editor row cannot be typed over; it changes through the callback, which both
  // the double click and the button run.
  EXPECT_TRUE(inspector.Edit1->ReadOnly());
  inspector.Edit1DblClick();
  inspector.EditBtnClick();
  EXPECT_EQ(edits, 2);
  // From here the button, the double click and SetItemValue are ignored without an exception, and
  // selecting a row no longer shows the editor.
  inspector.SetReadOnly(true);
  inspector.EditBtnClick();
  inspector.SetItemIndex(1);
  inspector.Edit1DblClick();
  inspector.SetItemValue("False");
  EXPECT_EQ(edits, 2);
  EXPECT_EQ(inspector.GetItemValue(1), QStringLiteral("True"));
  EXPECT_FALSE(inspector.Edit1->Visible());
}

TEST_F(InspectorModel, UpdatesDeferTheReselection) {
  threeRows();
  inspector.SetItemIndex(1);
  inspector.BeginUpdate();
  inspector.BeginUpdate();
  inspector.EndUpdate();
  inspector.EndUpdate();
  // A surplus call must not drive the counter to -1, or the next BeginUpdate would only bring it
  // back to 0 and would not hold off the reselection.
  inspector.EndUpdate();  // never below zero
  inspector.BeginUpdate();
  inspector.SetPropValue(1, Variant("new"));
  // The outermost EndUpdate selects the row again, and this brings the text "new" into the editor.
  inspector.EndUpdate();
  EXPECT_EQ(inspector.ItemIndex(), 1);
  EXPECT_EQ(inspector.Edit1->Text(), QStringLiteral("new"));
}

}  // namespace
}  // namespace qel::testing
