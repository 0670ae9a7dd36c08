// The designer's Column page: an edited row sets a default of the focused cell's column and of
// the block's columns, by the row's handler; its editor rows open their dialogs on the focused
// column.
#include <gtest/gtest.h>

#include <functional>

#include "designer/BarCodeEdit.h"
#include "designer/ItemsEdit.h"
#include "designer/MaskEdt.h"
#include "graphics/QelDialogs.h"
#include "graphics/QelFlatEdit.h"
#include "grid/model/QelColumn.h"
#include "grid/model/QelColumnTitle.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/Colors.h"
#include "tests/designer/DesignerRun.h"

namespace qel::testing {
namespace {

// The focused cell in column C inside the block B2:D5.
void FocusCInBlock(TfrmDesign& D, Driver& Drv) {
  D.QelGrid1->SetFocusCell(1, 2);
  Drv.pump();  // the grid posts its enter event
  D.QelGrid1->SelectCells(1, 1, 4, 3);
}

struct TColumnCase {
  const char* Row;
  const char* Text;
  std::function<bool(const TQelColumn&)> Changed;
};

TEST_F(DesignerRun, ColumnRowsReachTheFocusedColumnAndTheBlocksColumnsOnly) {
  const TColumnCase cases[] = {
      {"WordWrap", "True", [](const TQelColumn& c) { return c.WordWrap(); }},
      {"HorAlignment", "taCenter", [](const TQelColumn& c) { return c.Alignment() == taCenter; }},
      {"Printable", "False", [](const TQelColumn& c) { return !c.Printable(); }},  // no grid update
      {"ReadOnly", "True", [](const TQelColumn& c) { return c.ReadOnly(); }},
      {"Hint", "tip", [](const TQelColumn& c) { return c.Hint() == QStringLiteral("tip"); }},
      {"Increment", "0.5", [](const TQelColumn& c) { return c.Increment() == 0.5; }},
      {"FormulaType", "ftSum", [](const TQelColumn& c) { return c.FormulaType() == TFormulaType(1); }},
      {"Width", "80", [](const TQelColumn& c) { return c.Width() == 80; }},
  };
  Open([&](TfrmDesign& d) {
    FocusCInBlock(d, driver);
    TQelGrid& g = *d.QelGrid1;
    for (const TColumnCase& k : cases) {
      SetRow(d.ColumnPage(), k.Row, k.Text);
      for (int c = 0; c < 5; ++c) EXPECT_EQ(k.Changed(*g.Columns(c)), c >= 1 && c <= 3) << k.Row << " column " << c;
    }
    EXPECT_TRUE(d.Modified);
    // The name goes to the focused column alone, block or not.
    SetRow(d.ColumnPage(), "Name", "amount");
    EXPECT_EQ(g.Columns(2)->Name(), QStringLiteral("amount"));
    EXPECT_TRUE(g.Columns(1)->Name() != QStringLiteral("amount"));
    // A field name names the column and, over the block, the titles.
    SetRow(d.ColumnPage(), "FieldName", "price");
    EXPECT_EQ(g.Columns(2)->FieldName(), QStringLiteral("price"));
    EXPECT_EQ(g.Columns(2)->Name(), QStringLiteral("price"));
    for (int c : {1, 2, 3}) EXPECT_EQ(g.Columns(c)->Title()->Caption(), QStringLiteral("price")) << c;
    // Without a block only the focused column changes.
    g.SetFocusCell(2, 4);
    driver.pump();
    ASSERT_LT(g.GetSelectionArea().Left, 0);
    SetRow(d.ColumnPage(), "Digits", "5");
    for (int c = 0; c < 5; ++c) EXPECT_EQ(g.Columns(c)->Digits() == 5, c == 4) << c;
  });
}

TEST_F(DesignerRun, ColumnPasswordRuleUpdatingAndNoFocusedCell) {
  Open([&](TfrmDesign& d) {
    FocusCInBlock(d, driver);
    TQelGrid& g = *d.QelGrid1;
    const struct {
      const char* Text;
      char Password;
      const char* Shown;
    } cases[] = {{"*", '*', "*"}, {"", 0, "#0"}, {"ab", 'a', "ab"}, {"#0", 0, "#0"}};
    for (const auto& k : cases) {
      SetRow(d.ColumnPage(), "PasswordChar", k.Text);
      EXPECT_EQ(RowText(d.ColumnPage(), "PasswordChar"), QString::fromLatin1(k.Shown)) << k.Text;
      for (int c : {1, 2, 3}) EXPECT_EQ(g.Columns(c)->PasswordChar(), k.Password) << k.Text << " column " << c;
    }
    // While the designer writes into the page itself, an edit does nothing, not even Modified.
    d.Modified = false;
    d.Updating = true;
    SetRow(d.ColumnPage(), "WordWrap", "True");
    d.Updating = false;
    EXPECT_FALSE(g.Columns(2)->WordWrap());
    EXPECT_FALSE(d.Modified);
    // A value that is no number raises out of the handler: the row keeps its text and the
    // grid's update batch is closed.
    SetRow(d.ColumnPage(), "MaxLength", "9");
    EXPECT_THROW(d.DispatchColumnKey("maxlength", Variant(QStringLiteral("many"))), EQelError);
    EXPECT_EQ(g.Columns(2)->MaxLength(), 9);
    EXPECT_EQ(g.UpdateCount(), 0);
    // "ctl3d" is taken without a column attribute to set; an unknown name does nothing.
    EXPECT_FALSE(d.DispatchColumnKey("nosuchrow", Variant(1)));
    // Without a focused cell: the message, and nothing changes.
    g.SetRow(-1);
    const auto before = MessageBoxService().Log().size();
    d.OnColumnModify(0);
    d.SelColumnItems();
    ASSERT_EQ(MessageBoxService().Log().size(), before + 2);
    EXPECT_EQ(MessageBoxService().Log().back().Text, QStringLiteral("必须选择一个列"));
    EXPECT_EQ(MessageBoxService().Log().back().Caption, QStringLiteral("提示"));
  });
}

TEST_F(DesignerRun, ColumnEditorsCancelledChangeNothingConfirmedReachTheBlock) {
  Open([&](TfrmDesign& d) {
    FocusCInBlock(d, driver);
    TQelGrid& g = *d.QelGrid1;
    d.Modified = false;
    const QString font = g.Columns(2)->Title()->Font()->Name();
    // Cancelled: the font, items and picture dialogs leave columns and Modified alone; the
    // font editor still gives the grid the focus back.
    driver.focus(d.edtColWidth);
    CommonDialogService().ScriptAnswers({TDialogAnswer()});
    d.SelColumnTitleFont();
    EXPECT_TRUE(g.Focused());
    Dialogs = [](TCustomForm* f) { f->SetModalResult(mrCancel); };
    d.SelColumnItems();
    d.SelColumnGraphic();
    EXPECT_FALSE(d.Modified);
    EXPECT_EQ(g.Columns(2)->Title()->Font()->Name(), font);
    for (int c = 0; c < 5; ++c) EXPECT_EQ(g.Columns(c)->Items()->Count(), 0) << c;
    // Confirmed: the items go to the block's columns, and the design is modified.
    Dialogs = [](TCustomForm* f) {
      auto* form = dynamic_cast<TItemEditForm*>(f);
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(form->Caption(), QStringLiteral("字符串列表编辑器"));
      form->Memo->Lines()->SetText("red\nblue");
      form->SetModalResult(mrOk);
    };
    d.SelColumnItems();
    EXPECT_TRUE(d.Modified);
    for (int c = 0; c < 5; ++c) EXPECT_EQ(g.Columns(c)->Items()->Count(), c >= 1 && c <= 3 ? 2 : 0) << c;
    // The mask and barcode editors: the block's columns take the result; the barcode's code
    // text stays the cells' own.
    Dialogs = [](TCustomForm* f) {
      if (auto* masks = dynamic_cast<TfrmMasks*>(f)) masks->edtInput->SetText("999");
      if (auto* barcode = dynamic_cast<TBarCodeEditorDlg*>(f)) barcode->edtCode->SetText("12345670");
      f->SetModalResult(mrOk);
    };
    d.SelColumnMask();
    EXPECT_EQ(RowText(d.ColumnPage(), "Mask"), QStringLiteral("999"));
    d.SelColumnBarCode();
    for (int c = 0; c < 5; ++c) {
      const bool inBlock = c >= 1 && c <= 3;
      EXPECT_EQ(g.Columns(c)->Mask() == QStringLiteral("999"), inBlock) << c;
      EXPECT_EQ(g.Columns(c)->ValueType() == vtBarCode, inBlock) << c;
    }
    EXPECT_FALSE(g.PeekCell(2, 1));
  });
}

}  // namespace
}  // namespace qel::testing
