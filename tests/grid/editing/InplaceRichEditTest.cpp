// The rich-text editor as a user drives it: it opens with the cell's rich text (or its bound
// BLOB field's), keeps the memo's keys, counts an edit only when the stored bytes change, and
// never loses what a cell held, be it plain text or bytes it cannot read.
#include <gtest/gtest.h>

#include "grid/editing/InplaceMemo.h"
#include "platform/core/Streams.h"
#include "tests/grid/editing/EditorFixture.h"

namespace qel::testing {
namespace {

QByteArray Bytes(const TMemoryStream* Stream) { return Stream ? Stream->ToByteArray() : QByteArray(); }

struct RichFixture : EditorFixture {
  TCellInfo* rich;
  RichFixture() {
    grid->SetRowHeight(1, 60);
    rich = cell(ctRichEdit, QStringLiteral("rich"));
    settle();
  }
  // Delivers what the setup posted and starts the log afresh.
  void settle() {
    driver.pump();
    events.clear();
  }
  TInplaceRichEdit* editor() { return editing.InplaceRichEdit(); }
  // The focus cell's rich text made "bold plain", its first word bold.
  void boldWord() {
    TRichEdit source(nullptr);
    source.SetText(QStringLiteral("bold plain"));
    source.SetSelStart(0);
    source.SetSelLength(4);
    source.SelAttributes()->SetStyle(FontStyleBit(fsBold));
    rich->LoadRichTextFromRichEdit(&source);
    settle();
  }
  bool boldAt(int Position) {
    editor()->SetSelStart(Position);
    editor()->SetSelLength(1);
    return (editor()->SelAttributes()->Style() & FontStyleBit(fsBold)) != 0;
  }
};

TEST(InplaceRichEdit, OpensWithTheCellsRichTextAndStoresTheEdit) {
  RichFixture f;
  f.boldWord();
  f.open();
  ASSERT_TRUE(f.shows(f.editor()));
  EXPECT_EQ(f.editor()->Text(), QStringLiteral("bold plain"));
  EXPECT_TRUE(f.boldAt(0));
  EXPECT_FALSE(f.boldAt(6));
  f.key(VK_END, {ssCtrl});
  f.driver.type(QStringLiteral("er"));
  f.driver.pump();
  EXPECT_EQ(f.rich->Text(), QStringLiteral("bold plainer"));  // the cell reads the open editor
  f.grid->HideEditor();
  f.driver.pump();
  EXPECT_FALSE(f.shows(f.editor()));
  EXPECT_EQ(f.events.count(QStringLiteral("update 1,1")), 1);
  TRichEdit stored(nullptr);
  f.rich->SaveRichTextToRichEdit(&stored);
  EXPECT_EQ(stored.Text(), QStringLiteral("bold plainer"));
  stored.SetSelStart(0);
  stored.SetSelLength(1);
  EXPECT_TRUE(stored.SelAttributes()->Style() & FontStyleBit(fsBold));
}

TEST(InplaceRichEdit, AnEditThatLeavesTheBytesAsTheyWereIsNoUpdate) {
  struct Case {
    const char* Name;
    double LineSpace;  // millimetres
    QString Typed;     // then as many backspaces
  };
  const Case cases[] = {{"nothing typed", 0, {}}, {"typed and erased", 0, QStringLiteral("xy")},
                        {"with the grid's line spacing", 8, QStringLiteral("z")}};
  for (const Case& c : cases) {
    RichFixture f;
    f.boldWord();
    f.grid->SetRTFLineSpace(c.LineSpace);
    f.settle();
    const QByteArray before = Bytes(f.rich->RichTextStream());
    f.open();
    f.driver.type(c.Typed);
    for (int i = 0; i < c.Typed.size(); ++i) f.key(VK_BACK);
    f.grid->HideEditor();
    f.driver.pump();
    EXPECT_FALSE(f.events.contains(QStringLiteral("update 1,1"))) << c.Name;
    EXPECT_EQ(Bytes(f.rich->RichTextStream()), before) << c.Name;
  }
}

// Plain text in a rich-text cell comes from a document or a cell block; opening the editor
// on it must not empty the cell.
TEST(InplaceRichEdit, ACellWithoutRichTextKeepsItsPlainText) {
  RichFixture f;
  f.rich->RichTextStream()->Clear();
  f.rich->SetStoredText(QStringLiteral("written before"));
  f.open();
  EXPECT_EQ(f.editor()->Text(), QStringLiteral("written before"));
  f.grid->HideEditor();
  f.driver.pump();
  EXPECT_EQ(f.rich->Text(), QStringLiteral("written before"));
  EXPECT_FALSE(f.events.contains(QStringLiteral("update 1,1")));
}

TEST(InplaceRichEdit, RichTextItCannotReadIsNotOpenedAndKeepsItsBytes) {
  RichFixture f;
  const QByteArray unreadable = "{\\rtf1 " + QByteArray(100000, '{') + "x";
  TMemoryStream* stream = f.rich->NeedRichTextStream();
  stream->Clear();
  stream->WriteBuffer(unreadable.constData(), unreadable.size());
  f.open();
  EXPECT_FALSE(f.grid->Editing());
  EXPECT_FALSE(f.shows(f.editor()));
  f.driver.type(QStringLiteral("x"));
  f.driver.pump();
  f.grid->HideEditor();
  EXPECT_EQ(Bytes(f.rich->RichTextStream()), unreadable);
}

TEST(InplaceRichEdit, KeysFollowTheMemosTable) {
  struct Case {
    const char* Name;
    WORD Key;
    TShiftState Shift;
    int Col;     // the focus column afterwards
    bool Shows;  // the editor still open
    const char* Text;
  };
  const Case cases[] = {
      {"Enter breaks the line", VK_RETURN, {}, 1, true, "rich\r\n"},
      {"Up stays", VK_UP, {}, 1, true, "rich"},
      {"Down stays", VK_DOWN, {}, 1, true, "rich"},
      {"PgDn stays", VK_NEXT, {}, 1, true, "rich"},
      {"Tab leaves", VK_TAB, {}, 2, false, "rich"},
      {"Shift+Tab leaves backwards", VK_TAB, {ssShift}, 0, false, "rich"},
      {"Esc closes", VK_ESCAPE, {}, 1, false, "rich"},
  };
  for (const Case& c : cases) {
    RichFixture f;
    f.open();
    ASSERT_TRUE(f.shows(f.editor())) << c.Name;
    f.key(c.Key, c.Shift);
    EXPECT_EQ(f.grid->Col(), c.Col) << c.Name;
    EXPECT_EQ(f.shows(f.editor()), c.Shows) << c.Name;
    EXPECT_EQ(f.rich->Text(), QLatin1String(c.Text)) << c.Name;
  }
}

// Each placing over the cell applies the grid's line spacing: that is no change of the text.
TEST(InplaceRichEdit, PlacingTheEditorAgainIsNoChange) {
  RichFixture f;
  f.grid->SetRTFLineSpace(6);
  f.open();
  f.settle();
  f.grid->SetColWidth(1, 120);
  f.editing.UpdateEdit();
  f.driver.pump();
  ASSERT_TRUE(f.shows(f.editor()));
  EXPECT_EQ(f.editor()->Width(), f.grid->CellEditRect(1, 1).Width());
  EXPECT_TRUE(f.events.isEmpty()) << f.events.join(QStringLiteral(", ")).toStdString();
}

TEST(InplaceRichEdit, TypingOpensItAfterTheTextAndLeftThenMovesTheFocus) {
  RichFixture f;
  f.driver.type(QStringLiteral("s"));
  f.driver.pump();
  ASSERT_TRUE(f.shows(f.editor()));
  EXPECT_EQ(f.editor()->Text(), QStringLiteral("richs"));
  f.key(VK_LEFT);
  EXPECT_EQ(f.grid->Col(), 0);
  EXPECT_EQ(f.rich->Text(), QStringLiteral("richs"));
}

TEST(InplaceRichEdit, EscPutsBackWhatTheCellHeldAndRaisesNoUpdate) {
  RichFixture f;
  f.boldWord();
  const QByteArray before = Bytes(f.rich->RichTextStream());
  f.open();
  f.driver.type(QStringLiteral("more"));
  f.key(VK_ESCAPE);
  EXPECT_FALSE(f.grid->Editing());
  EXPECT_EQ(f.rich->Text(), QStringLiteral("bold plain"));
  EXPECT_EQ(Bytes(f.rich->RichTextStream()), before);
  EXPECT_FALSE(f.events.contains(QStringLiteral("update 1,1")));
}

// A rich-text cell bound to a BLOB field: the master data set's, or the body column's in a
// record other than the current one.
struct BlobEditing : TGridEditing {
  using TGridEditing::TGridEditing;
  bool Master = false;
  QByteArray Content;
  int Active = 1;
  QStringList Moves;
  TField* Field() { return reinterpret_cast<TField*>(this); }
  TField* MasterDBField(int Row, int Col) override { return Master && Row == 1 && Col == 1 ? Field() : nullptr; }
  int GetDBNo(int Row, int Col) override { return !Master && Row == 1 && Col == 1 ? 3 : -1; }
  TField* ColumnField(int Col) override { return Col == 1 ? Field() : nullptr; }
  bool FieldIsBlob(TField*) override { return true; }
  // The field stands in for a real one: no question about it may reach the grid's data binding,
  // so the rest are answered as a grid without a data set answers them.
  WideString GetFieldText(TField*) override { return {}; }
  TFieldKind FieldKind(TField* F) override { return IGridNeighbours::FieldKind(F); }
  bool FieldCanModify(TField* F) override { return IGridNeighbours::FieldCanModify(F); }
  bool FieldDataSetEditing(TField* F) override { return IGridNeighbours::FieldDataSetEditing(F); }
  void SetFieldLinkModified(TField*, bool) override {}
  void SetFieldText(TField*, const WideString&) override {}
  bool FieldAsBoolean(TField* F) override { return IGridNeighbours::FieldAsBoolean(F); }
  void SetFieldAsBoolean(TField*, bool) override {}
  int FieldAsInteger(TField* F) override { return IGridNeighbours::FieldAsInteger(F); }
  void SetFieldAsInteger(TField*, int) override {}
  WideString FieldEditMask(TField* F) override { return IGridNeighbours::FieldEditMask(F); }
  void SetFieldEditMask(TField*, const WideString&) override {}
  void LoadFieldFromStream(TField*, TMemoryStream*) override {}
  void EditField(TField*) override {}
  void PostField(TField*) override {}
  void SaveFieldToStream(TField*, TMemoryStream* Stream) override {
    Stream->WriteBuffer(Content.constData(), Content.size());
    Moves << QStringLiteral("read at %1").arg(Active);
  }
  int ActiveRecord() override { return Active; }
  void SetActiveRecord(int Record) override {
    Active = Record;
    Moves << QStringLiteral("to %1").arg(Record);
  }
};

TEST(InplaceRichEdit, ABoundCellOpensWithItsBlobField) {
  for (const bool master : {true, false}) {
    RichFixture f;
    BlobEditing blob{*f.grid};
    blob.Master = master;
    f.grid->SetNeighbours(&blob);
    {
      TRichEdit source(nullptr);
      source.SetText(QStringLiteral("from the field"));
      TMemoryStream bytes;
      source.Lines()->SaveToStream(&bytes);
      blob.Content = bytes.ToByteArray();
    }
    f.open();
    ASSERT_NE(blob.InplaceRichEdit(), nullptr) << master;
    EXPECT_EQ(blob.InplaceRichEdit()->Text(), QStringLiteral("from the field")) << master;
    EXPECT_EQ(Bytes(f.rich->RichTextStream()), blob.Content) << master;
    const QStringList moves = master ? QStringList{"read at 1"} : QStringList{"to 3", "read at 3", "to 1"};
    EXPECT_EQ(blob.Moves.mid(blob.Moves.size() - moves.size()), moves) << master;
    f.grid->HideEditor();
    f.grid->SetNeighbours(&f.editing);
  }
}

}  // namespace
}  // namespace qel::testing
