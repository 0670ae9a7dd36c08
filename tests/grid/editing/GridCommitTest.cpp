// Storing an edited text into its cell: the events of a commit and their order, cancelling,
// the sort mark, clearing the selection and the repaint of the cell with its neighbours.
#include <gtest/gtest.h>

#include <algorithm>

#include "grid/editing/GridEditing.h"
#include "grid/editing/InplaceEditorList.h"
#include "grid/editing/InplaceMemo.h"
#include "grid/model/CellData.h"
#include "grid/model/CellInfo.h"
#include "grid/model/CellRichText.h"
#include "platform/controls/StdCtrls.h"
#include "platform/services/Clipboard.h"
#include "platform/windows/WinApi.h"
#include "tests/grid/view/GridFixture.h"

namespace qel::testing {
namespace {

// The grid's own editing side, with a bound field at (1, 1) that it answers for, and the memo
// and rich-text editors placed by hand.
struct CommitEditing : TGridEditing {
  using TGridEditing::TGridEditing;
  QStringList* Log = nullptr;
  bool Bound = false;
  bool DataSetEditing = false;
  WideString FieldText;
  // An opaque handle: the data side only compares it.
  TField* Field() { return reinterpret_cast<TField*>(this); }
  TField* MasterDBField(int Row, int Col) override { return Bound && Row == 1 && Col == 1 ? Field() : nullptr; }
  WideString GetFieldText(TField*) override { return FieldText; }
  void SetFieldText(TField*, const WideString& Text) override {
    FieldText = Text;
    *Log << QStringLiteral("field %1").arg(Text);
  }
  bool FieldDataSetEditing(TField*) override { return DataSetEditing; }
  void SetFieldLinkModified(TField*, bool Value) override { *Log << QStringLiteral("modified %1").arg(Value); }
  // The handle's other questions answer for a plain text field that the edit does not open.
  TFieldKind FieldKind(TField*) override { return fkOther; }
  bool FieldCanModify(TField*) override { return false; }
  bool FieldIsBlob(TField*) override { return false; }
  WideString FieldEditMask(TField*) override { return {}; }
  // Opens an edit of (1, 1) in a memo or rich-text editor, as their opening code does.
  template <typename Control>
  Control* OpenIn(TEditorSlot<Control>& Slot, TEditControlType Kind, TCustomQelGrid* Grid) {
    Slot = {new Control(Grid), 1, 1};
    Slot.Editor->SetGrid(Grid);
    Slot.Editor->SetParent(Grid);
    // The grid shows its editors' windows itself.
    ShowWindow(Slot.Editor->Handle(), SW_SHOW);
    editorKind_ = Kind;
    editStartText_ = Grid->Cells(1, 1)->Text();
    Grid->SetEditing(true);
    return Slot.Editor;
  }
  TCustomMemo* OpenMemo(TCustomQelGrid* Grid) { return OpenIn(memo_, ectMemo, Grid); }
  TBaseRichEdit* OpenRich(TCustomQelGrid* Grid) {
    Grid->Cells(1, 1)->SaveRichTextToStream(EditStartRichText());
    return OpenIn(rich_, ectRichEdit, Grid);
  }
};

// A shown grid of 5 x 5 positions with the focus on (1, 1), whose text and edit events write
// themselves into one log with the formula side's work.
struct CommitFixture : SizedGridFixture {
  CommitEditing editing{*grid};
  QStringList& log = side.Log;
  TCellInfo* cell;

  CommitFixture() : SizedGridFixture(5, 5, 60, 20) {
    editing.Log = &log;
    grid->SetNeighbours(&editing);
    const auto logger = [this](const QString& name) {
      return [this, name](TObject*, int row, int col) { log << QStringLiteral("%1 %2,%3").arg(name).arg(row).arg(col); };
    };
    grid->OnChangeEvent = logger(QStringLiteral("change"));
    grid->OnUpdateDataEvent = logger(QStringLiteral("updatedata"));
    grid->OnAfterEdit = logger(QStringLiteral("afteredit"));
    grid->OnSetTextEvent = [this](TObject*, int row, int col, WideString& text) {
      log << QStringLiteral("settext %1,%2 %3").arg(row).arg(col).arg(text);
    };
    cell = grid->Cells(1, 1);
    driver.focus(grid);
    grid->SetFocusCell(1, 1);
    driver.pump();
    log.clear();
  }
  ~CommitFixture() { grid->SetNeighbours(nullptr); }
  TInplaceEditor* editor() { return editing.LineEditor(); }
  void f2() {
    driver.key(VK_F2);
    driver.pump();
  }
  // The log entries that start with one of the prefixes.
  QStringList only(const QStringList& prefixes) const {
    QStringList kept;
    for (const QString& entry : log)
      if (std::any_of(prefixes.begin(), prefixes.end(), [&](const QString& p) { return entry.startsWith(p); }))
        kept << entry;
    return kept;
  }
  QStringList commitEvents() const { return only({"settext", "updatedata", "afteredit"}); }
  // Delivers what the setup posted and starts the log afresh.
  void settle() {
    driver.pump();
    log.clear();
  }
};

TEST(GridCommit, EachKeystrokeStoresTheTextAndTheCommitRaisesItsEventsInOrder) {
  CommitFixture f;
  f.cell->SetText(QStringLiteral("5"));
  f.grid->SetMoveDirEnter(mdNone);
  f.settle();
  f.driver.type(QStringLiteral("7"));
  f.driver.pump();
  EXPECT_EQ(f.cell->StoredText(), QStringLiteral("7"));
  // Each keystroke stores the text at once and posts OnChange; nothing is committed yet.
  f.log.clear();
  f.driver.type(QStringLiteral("8"));
  EXPECT_EQ(f.cell->StoredText(), QStringLiteral("78"));
  EXPECT_TRUE(f.log.isEmpty());
  f.driver.pump();
  EXPECT_EQ(f.log, QStringList{"change 1,1"});
  // Enter commits: OnSetText at once and its answer stored, OnUpdateData and OnAfterEdit once
  // the key has been handled.
  f.grid->OnSetTextEvent = [&f](TObject*, int row, int col, WideString& text) {
    f.log << QStringLiteral("settext %1,%2 %3").arg(row).arg(col).arg(text);
    text += u'0';
  };
  f.log.clear();
  f.driver.key(VK_RETURN);
  EXPECT_FALSE(f.grid->Editing());
  EXPECT_EQ(f.commitEvents(), QStringList{QStringLiteral("settext 1,1 78")});
  f.driver.pump();
  EXPECT_EQ(f.commitEvents(), (QStringList{"settext 1,1 78", "updatedata 1,1", "afteredit 1,1"}));
  EXPECT_EQ(f.cell->Text(), QStringLiteral("780"));
}

TEST(GridCommit, AnUnchangedTextIsDoneAfterOnSetTextUnlessItIsAFormula) {
  struct Case {
    const char* Text;
    QStringList Log;
  } cases[] = {
      {"abc", {"settext 1,1 abc"}},
      {"=1+2", {"settext 1,1 =1+2", "UpdateFormulaFromCell 1,1", "updatedata 1,1", "afteredit 1,1"}},
  };
  for (const Case& c : cases) {
    CommitFixture f;
    f.cell->SetText(QString::fromLatin1(c.Text));
    f.settle();
    f.f2();  // filling the editor is no change of the cell
    EXPECT_TRUE(f.log.isEmpty()) << c.Text;
    f.grid->HideEditor();
    f.driver.pump();
    EXPECT_EQ(f.only({"settext", "updatedata", "afteredit", "UpdateFormulaFromCell"}), c.Log) << c.Text;
    EXPECT_EQ(f.cell->Text(), QString::fromLatin1(c.Text));
  }
}

TEST(GridCommit, EscPutsBackTheStartTextAndCommitsNothingElse) {
  CommitFixture f;
  f.cell->SetText(QStringLiteral("abc"));
  f.settle();
  f.driver.type(QStringLiteral("xyz"));
  f.driver.pump();
  EXPECT_EQ(f.cell->StoredText(), QStringLiteral("xyz"));
  f.driver.key(VK_ESCAPE);
  f.driver.pump();
  EXPECT_FALSE(f.grid->Editing());
  EXPECT_EQ(f.cell->Text(), QStringLiteral("abc"));
  EXPECT_EQ(f.commitEvents(), QStringList{"settext 1,1 abc"});
}

TEST(GridCommit, OnlyAChangedValueInTheSortedColumnDropsItsSortMark) {
  for (const bool changed : {false, true}) {
    CommitFixture f;
    f.cell->SetText(QStringLiteral("7"));
    f.grid->SetSortColumn(1);
    f.f2();
    if (changed) f.driver.type(QStringLiteral("8"));
    f.grid->HideEditor();
    EXPECT_EQ(f.grid->SortColumn(), changed ? -1 : 1) << changed;
  }
}

// What a user types or pastes into the editor is what the cell keeps once Enter commits it.
TEST(GridCommit, TheCellKeepsWhatTheEditorTookIn) {
  struct Case {
    TValueType Type;
    const char16_t* Pasted;  // nullptr: typed instead
    const char16_t* Typed;
    const char16_t* Kept;
  } cases[] = {
      {vtInteger, u"12a", nullptr, u""},  // a paste is taken whole or not at all
      {vtInteger, u"12", nullptr, u"12"},
      {vtString, nullptr, u"😀汉字", u"😀汉字"},
  };
  for (const Case& c : cases) {
    CommitFixture f;
    f.cell->SetValueType(c.Type);
    f.grid->SetMoveDirEnter(mdNone);
    f.f2();
    if (c.Pasted) {
      Clipboard()->SetAsText(QString::fromUtf16(c.Pasted));
      f.driver.key('V', {ssCtrl});
    } else {
      f.driver.type(QString::fromUtf16(c.Typed));
    }
    f.driver.key(VK_RETURN);
    f.driver.pump();
    EXPECT_FALSE(f.grid->Editing());
    EXPECT_EQ(f.cell->Text(), QString::fromUtf16(c.Kept)) << c.Type;
  }
}

TEST(GridCommit, ATypedValueRecalculatesTheFormulasThatReadIt) {
  CommitFixture f;
  f.grid->SetFormulas(nullptr);  // the grid's own formulas
  const WideString focus = ColToText(1) + QStringLiteral("2");
  f.cell->SetText(QStringLiteral("1"));
  f.grid->Cells(3, 3)->SetText(QStringLiteral("=") + focus + QStringLiteral("*10"));
  f.grid->SetMoveDirEnter(mdNone);
  f.driver.type(QStringLiteral("4"));
  f.driver.pump();
  f.driver.key(VK_RETURN);
  f.driver.pump();
  EXPECT_EQ(f.grid->Cells(3, 3)->FormulaValue().ToString(), QStringLiteral("40"));
  // A formula typed over the value is worked out on the commit.
  f.driver.type(QStringLiteral("=2+3"));
  f.driver.pump();
  f.driver.key(VK_RETURN);
  f.driver.pump();
  EXPECT_EQ(f.cell->FormulaValue().ToString(), QStringLiteral("5"));
  EXPECT_EQ(f.grid->Cells(3, 3)->FormulaValue().ToString(), QStringLiteral("50"));
}

// A bound field takes the final text while its data set edits; otherwise its link keeps it
// marked modified. The live store of each keystroke leaves the field alone.
TEST(GridCommit, TheBoundFieldIsWrittenOnlyByTheFinalCommitOfAChangedText) {
  struct Case {
    bool DataSetEditing;
    const char* Typed;  // nullptr: the text stays
    QStringList Log;
  } cases[] = {
      {true, "9", {"modified 1", "modified 1", "field 9", "modified 0"}},
      {false, "9", {"modified 1", "modified 1"}},
      {true, nullptr, {}},
  };
  for (const Case& c : cases) {
    CommitFixture f;
    f.editing.Bound = true;
    f.editing.FieldText = QStringLiteral("5");
    f.editing.DataSetEditing = c.DataSetEditing;
    f.f2();
    f.editor()->SelectAll();
    f.settle();
    if (c.Typed) f.driver.type(QString::fromLatin1(c.Typed));
    f.grid->HideEditor();
    EXPECT_EQ(f.only({"modified", "field"}), c.Log) << c.DataSetEditing << c.Typed;
  }
}

TEST(GridCommit, DeleteClearsTheSelectedCellsThatAreNotReadOnlyThemselves) {
  CommitFixture f;
  f.grid->SetDeferEvents(false);
  for (int r = 1; r <= 2; ++r)
    for (int c = 1; c <= 2; ++c) f.grid->Cells(r, c)->SetText(QStringLiteral("x"));
  f.grid->Cells(1, 2)->SetReadOnly(true);
  // Only the cell's own flag counts here, not the whole read-only rule.
  f.grid->OnGetReadOnly = [](TObject*, int, int, bool& readOnly) { readOnly = true; };
  f.grid->SelectCells(1, 1, 2, 2);
  f.log.clear();
  f.driver.key(VK_DELETE);
  EXPECT_EQ(f.grid->Cells(1, 1)->Text(), QString());
  EXPECT_EQ(f.grid->Cells(1, 2)->Text(), QStringLiteral("x"));
  EXPECT_EQ(f.grid->Cells(2, 2)->Text(), QString());
  EXPECT_FALSE(f.log.contains(QStringLiteral("change 1,2")));
  EXPECT_TRUE(f.log.contains(QStringLiteral("change 2,1")));
  // Without a selection, an open editor keeps the focus cell as it is.
  f.grid->OnGetReadOnly = nullptr;
  f.grid->Cells(1, 1)->SetText(QStringLiteral("y"));
  f.grid->SetFocusCell(1, 1);
  f.f2();
  f.editing.DeleteSelection();
  EXPECT_EQ(f.grid->Cells(1, 1)->Text(), QStringLiteral("y"));
}

TEST(GridCommit, AMemoCommitsLikeTheLineEditorForTheMemosCell) {
  CommitFixture f;
  f.cell->SetCellType(ctMemo);
  f.cell->SetText(QStringLiteral("one"));
  TCustomMemo* memo = f.editing.OpenMemo(f.grid);
  f.settle();
  memo->SetText(QStringLiteral("one two"));  // each change of its text is stored at once
  EXPECT_EQ(f.cell->StoredText(), QStringLiteral("one two"));
  f.grid->HideEditor();
  f.driver.pump();
  EXPECT_EQ(f.commitEvents(), (QStringList{"settext 1,1 one two", "updatedata 1,1", "afteredit 1,1"}));
  EXPECT_FALSE(IsWindowVisible(memo->Handle()));
}

TEST(GridCommit, ARichEditCountsAsMadeOnlyWhenTheStoredBytesChange) {
  for (const bool changed : {false, true}) {
    CommitFixture f;
    f.cell->SetCellType(ctRichEdit);
    f.cell->SetText(QStringLiteral("rich"));
    TBaseRichEdit* rich = f.editing.OpenRich(f.grid);
    f.editing.EditStartRichText()->SetPosition(0);
    rich->Lines()->LoadFromStream(f.editing.EditStartRichText());
    if (changed) rich->SetText(QStringLiteral("richer"));
    f.settle();
    f.grid->HideEditor();
    f.driver.pump();
    EXPECT_EQ(f.only({"updatedata", "afteredit"}).size(), changed ? 2 : 0) << changed;
    EXPECT_EQ(f.cell->Text(), changed ? QStringLiteral("richer") : QStringLiteral("rich"));
  }
}

TEST(GridCommit, ACellIsRepaintedWithTheNeighboursItsThickFramesReachOver) {
  struct Case {
    const char* Name;
    std::function<void(TCustomQelGrid*, TCellInfo*)> Setup;
    QStringList Painted;
  };
  const auto rightFrame = [](int width, bool line) {
    return [=](TCustomQelGrid*, TCellInfo* cell) {
      cell->SetRightLine(line);
      cell->SetRightFrame(true);
      cell->SetRightFrameWidth(width);
    };
  };
  const Case cases[] = {
      {"plain", [](TCustomQelGrid*, TCellInfo*) {}, {"1,1"}},
      {"right 2", rightFrame(2, true), {"0,2", "1,1", "1,2", "2,2"}},
      {"right 1", rightFrame(1, true), {"1,1"}},
      {"right 2 without its line", rightFrame(2, false), {"1,1"}},
      {"left 3 from OnGetCellData",
       [](TCustomQelGrid* grid, TCellInfo*) {
         grid->OnGetCellDataEvent = [](TObject*, int row, int col, TCellData* data) {
           if (row != 1 || col != 1) return;
           data->SetLeftLine(true);
           data->SetLeftFrame(true);
           data->SetLeftFrameWidth(3);
         };
       },
       {"0,0", "1,0", "1,1", "2,0"}},
      {"merged, bottom 2",
       [](TCustomQelGrid* grid, TCellInfo* cell) {
         grid->MergeCells(1, 1, 2, 2);
         cell->SetBottomFrame(true);
         cell->SetBottomFrameWidth(2);
       },
       {"1,1", "3,0", "3,1", "3,3"}},
  };
  for (const Case& c : cases) {
    SizedGridFixture f(5, 5, 60, 20);
    TCellInfo* cell = f.grid->Cells(1, 1);
    c.Setup(f.grid, cell);
    f.driver.pump();
    QStringList painted;
    f.grid->OnDrawCell = [&](TObject*, int row, int col, TCanvas*, const TRect&, bool&) {
      painted << QStringLiteral("%1,%2").arg(row).arg(col);
    };
    f.grid->UpdateRoundCell(2, 2);  // a covered position stands for its area's owner
    if (cell->Rows() == 1) {
      painted.clear();
      f.grid->UpdateRoundCell(1, 1);
    }
    painted.sort();
    EXPECT_EQ(painted, c.Painted) << c.Name;
  }
}

}  // namespace
}  // namespace qel::testing
