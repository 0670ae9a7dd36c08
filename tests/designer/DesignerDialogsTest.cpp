// The designer's dialogs worked as a person works them: the mask editor's rules for the mask's
// tail, the items editor's line count, loading and Esc, the small prompts and the about box.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "designer/AboutForm.h"
#include "designer/ItemsEdit.h"
#include "designer/MaskEdt.h"
#include "designer/SmallDialogs.h"
#include "graphics/QelDialogs.h"
#include "platform/controls/CommonDialogs.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Mask.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/Exceptions.h"
#include "platform/drawing/Picture.h"
#include "platform/windows/ExtCtrls.h"
#include "platform/windows/Forms.h"
#include "platform/testing/Harness.h"

namespace qel::testing {
namespace {

// The dialog services are reached through global functions and outlive a test. Resetting them on
// both sides keeps scripted answers and handlers of one test from reaching the next, even when a
// test fails halfway.
struct DesignerDialogs : ::testing::Test {
  DesignerDialogs() {
    CommonDialogService().Reset();
    ModalFormService().Reset();
  }
  ~DesignerDialogs() override {
    CommonDialogService().Reset();
    ModalFormService().Reset();
  }
  // The point is taken from the item's own rectangle, so the click does not depend on the font or
  // item height.
  void clickItem(TCustomListBox* list, int index) {
    const TRect r = list->ItemRect(index);
    driver.click(list, r.Left + 5, (r.Top + r.Bottom) / 2);
  }
  // This builds a confirmed file dialog whose chosen name travels in Buffer. Ok has to be set
  // explicitly.
  static TDialogAnswer fileAnswer(const QString& name) {
    TDialogAnswer answer;
    answer.Ok = true;
    answer.Buffer = name;
    return answer;
  }
  Driver driver;
};

TEST_F(DesignerDialogs, MaskTailRules) {
  using namespace MaskText;
  // Positions count from 1, and 0 means the mask has no save field. In "00000;1;_" the first
  // semicolon is the sixth character, hence 6.
  EXPECT_EQ(SaveFieldPosition("00000;1;_"), 6);
  EXPECT_EQ(SaveFieldPosition("000"), 0);
  EXPECT_EQ(SaveFieldPosition("0000;0"), 5);
  EXPECT_FALSE(IsSeparator("00\\;1", 4));   // an escaped separator is a literal
  EXPECT_TRUE(IsSeparator("00\\\\;1", 5));  // an escaped backslash before a separator
  // The only semicolon here is escaped, so the whole text is mask and there is no tail, although a
  // 1 follows.
  EXPECT_EQ(SaveFieldPosition("000\\;1_"), 0);
  EXPECT_TRUE(EndsWithBlankField("00000;1;_"));
  EXPECT_FALSE(EndsWithBlankField("00000;1"));
  EXPECT_TRUE(SavesLiterals("00000;1;_"));
  EXPECT_FALSE(SavesLiterals("9999;0;_"));
  EXPECT_EQ(Blank("00000;1;#"), QChar(u'#'));
  // Without a tail the blank falls back to the underscore.
  EXPECT_EQ(Blank("000"), QChar(u'_'));
}

TEST_F(DesignerDialogs, MaskEditorSamplesTickAndBlank) {
  TfrmMasks d(nullptr);
  d.Show();
  driver.pump();
  EXPECT_EQ(d.ClientWidth(), 488);
  ASSERT_EQ(d.lsbSample->Items()->Count(), 9);
  // The Short Zip Code sample.
  clickItem(d.lsbSample, 4);
  EXPECT_EQ(d.edtInput->Text(), QStringLiteral("00000;1;_"));
  EXPECT_TRUE(d.chkSave->Checked());
  EXPECT_EQ(d.edtChrBlank->Text(), QStringLiteral("_"));
  EXPECT_EQ(d.edtTest->EditMask(), QStringLiteral("00000;1;_"));
  driver.focus(d.edtTest);
  // The mask has five digit places, so the five digits fill it and the trailing x finds no place.
  driver.type("90504x");
  EXPECT_EQ(d.edtTest->Text(), QStringLiteral("90504"));
  // A blank character typed in: the tail follows.
  driver.focus(d.edtChrBlank);
  driver.key(VK_BACK);
  // An empty box must not be written into the tail. The old blank stays until a new character
  // arrives.
  EXPECT_EQ(d.edtInput->Text(), QStringLiteral("00000;1;_"));  // emptied: the mask keeps its blank
  driver.type("#");
  EXPECT_EQ(d.edtInput->Text(), QStringLiteral("00000;1;#"));
  // A mask without a tail: ticking and unticking replace the tail, never append another.
  d.edtInput->SetText("000");
  // Unticking the box and emptying the blank first means the click has to tick it and supply the
  // default underscore, giving "000;1;_". The second click may change just the flag, giving
  // "000;0;_".
  d.chkSave->SetChecked(false);
  d.edtChrBlank->SetText("");
  driver.click(d.chkSave, 5, 5);
  EXPECT_EQ(d.edtInput->Text(), QStringLiteral("000;1;_"));
  EXPECT_EQ(d.edtChrBlank->Text(), QStringLiteral("_"));
  driver.click(d.chkSave, 5, 5);
  EXPECT_EQ(d.edtInput->Text(), QStringLiteral("000;0;_"));
  // Typing a mask shows its flag and blank.
  driver.focus(d.edtInput);
  d.edtInput->SelectAll();
  // The old mask is selected first, so the typed text replaces it. Flag and blank then have to be
  // read back from the finished text: 0 unticks the box and the star becomes the blank.
  driver.type("9999;0;*");
  EXPECT_FALSE(d.chkSave->Checked());
  EXPECT_EQ(d.edtChrBlank->Text(), QStringLiteral("*"));
  EXPECT_EQ(d.edtTest->EditMask(), QStringLiteral("9999;0;*"));
}

TEST_F(DesignerDialogs, ItemsEditorCountsLinesLoadsAndCancelsOnEsc) {
  TItemEditForm d(nullptr);
  d.Show();
  EXPECT_EQ(d.LineCount->Caption(), QStringLiteral("0 行"));
  EXPECT_EQ(d.Memo->BoundsRect(), Bounds(16, 28, 397, 201));
  EXPECT_EQ(d.LoadBtn->Caption(), QStringLiteral("打开..."));
  EXPECT_EQ(d.Font().Name(), QStringLiteral("Tahoma"));
  driver.focus(d.Memo);
  driver.type("one");
  EXPECT_EQ(d.LineCount->Caption(), QStringLiteral("1 行"));
  driver.key(VK_RETURN);
  driver.type("two");
  driver.key(VK_RETURN);
  driver.type("three");
  EXPECT_EQ(d.LineCount->Caption(), QStringLiteral("3 行"));
  // Loading replaces the lines; a file that cannot be read keeps them.
  QTemporaryDir folder;
  const QString file = folder.filePath("items.txt");
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write("a\nb\n");
  out.close();
  // The answers are used in order: the readable file serves the button click, the nonexistent one
  // the direct FileOpen call.
  CommonDialogService().ScriptAnswers({fileAnswer(file), fileAnswer(folder.filePath("missing.txt"))});
  driver.click(d.LoadBtn, 5, 5);
  // The final newline ends line "b" and does not start a third line, so the count is 2.
  EXPECT_EQ(d.Memo->Lines()->Count(), 2);
  EXPECT_EQ(d.LineCount->Caption(), QStringLiteral("2 行"));
  EXPECT_EQ(CommonDialogService().Log()[0].Request.Title, QStringLiteral("打开..."));
  // FileOpen is called directly so that its exception arrives here. The check after it shows that
  // the lines from the first load survived the failure.
  EXPECT_THROW(d.FileOpen(), EQelError);
  EXPECT_EQ(d.Memo->Lines()->Strings(1), QStringLiteral("b"));
  // Help asks the application's help for the form's topic.
  int asked = 0;
  // The handler captures the local counter by reference while the application object lives on, so
  // it must be taken off again before the test ends.
  Application()->OnHelp = [&](WORD Command, int Data, bool&) {
    EXPECT_EQ(Command, HELP_CONTEXT);
    asked = Data;
    return true;
  };
  d.SetHelpContext(42);
  driver.click(d.HelpBtn, 5, 5);
  Application()->OnHelp = nullptr;
  EXPECT_EQ(asked, 42);
  // Esc in the memo cancels.
  driver.focus(d.Memo);
  driver.key(VK_ESCAPE);
  // The form was opened with Show, so no modal loop consumes the result and it can be read
  // directly.
  EXPECT_EQ(d.ModalResult(), mrCancel);
}

TEST_F(DesignerDialogs, SmallPromptsAndAboutBox) {
  TfrmTableRC table(nullptr);
  table.Show();
  EXPECT_EQ(table.Caption(), QStringLiteral("表格行列设置"));
  EXPECT_EQ(table.edtRows->Text(), QStringLiteral("8"));
  EXPECT_EQ(table.edtCols->Text(), QStringLiteral("5"));
  // Forty steps up from 8 would give 48, so stopping at 32 proves the upper limit. The columns
  // likewise go down from 5 and must stop at 1, with the edit box following.
  for (int i = 0; i < 40; ++i) table.udRows->SetPosition(table.udRows->Position() + 1);
  EXPECT_EQ(table.udRows->Position(), 32);
  for (int i = 0; i < 40; ++i) table.udCols->SetPosition(table.udCols->Position() - 1);
  EXPECT_EQ(table.udCols->Position(), 1);
  EXPECT_EQ(table.edtCols->Text(), QStringLiteral("1"));

  TfrmFieldNames fields(nullptr);
  fields.ListBox1->Items()->Add("name");
  fields.ListBox1->Items()->Add("price");
  // The handler acts as the user while ShowModal runs. It must close the form itself, here by a
  // double click on the second item, which both selects it and confirms.
  ModalFormService().Handler = [&](TCustomForm*) {
    const TRect r = fields.ListBox1->ItemRect(1);
    driver.doubleClick(fields.ListBox1, 5, (r.Top + r.Bottom) / 2);
  };
  EXPECT_EQ(fields.ShowModal(), mrOk);
  EXPECT_EQ(fields.ListBox1->ItemIndex(), 1);

  TdlgInsertCount count(nullptr);
  EXPECT_EQ(count.Caption(), QStringLiteral("插入行"));
  EXPECT_EQ(count.Font().Name(), QStringLiteral("宋体"));
  EXPECT_EQ(count.Font().Size(), 9);
  ModalFormService().Handler = [&](TCustomForm*) {
    driver.focus(count.edtCount);
    // The box must read exactly "3" afterwards, so any earlier content may not remain beside the
    // typed digit. Enter then confirms the prompt.
    driver.type("3");
    driver.key(VK_RETURN);
  };
  EXPECT_EQ(count.ShowModal(), mrOk);
  EXPECT_EQ(count.edtCount->Text(), QStringLiteral("3"));

  TfrmAbout about(nullptr);
  // The version text is pinned literally and has to be changed together with the label.
  EXPECT_EQ(about.lblVersion->Caption(), QStringLiteral("QelLib V 7.19"));
  EXPECT_EQ(about.Caption(), QStringLiteral("About QelLib"));
  // The logo is shown at its picture's size.
  ASSERT_GT(about.Image1->Picture()->Width(), 0);
  // Comparing sizes means something because the picture's width was asserted to be above zero; an
  // empty picture could otherwise match an empty image.
  EXPECT_EQ(about.Image1->Width(), about.Image1->Picture()->Width());
  EXPECT_EQ(about.Image1->Height(), about.Image1->Picture()->Height());
}

}  // namespace
}  // namespace qel::testing
