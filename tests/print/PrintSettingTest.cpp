// The print dialog: what it shows and answers, the printer it leaves current after OK and
// after Cancel, copies, collation, the range box and the printer's properties dialog.
#include <gtest/gtest.h>

#include "platform/controls/CommonDialogs.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ScrollBar.h"
#include "platform/controls/StdCtrls.h"
#include "platform/printing/Printers.h"
#include "platform/testing/Harness.h"
#include "platform/services/MessageBoxes.h"
#include "print/PrintSetting.h"
#include "print/PrinterProperties.h"

namespace qel {
namespace {

using testing::Driver;

class PrintSettingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("First PDF"), 96), PdfPrinterInfo(QStringLiteral("Second PDF"), 300)});
    ModalFormService().Reset();
    CommonDialogService().Reset();
  }
  void TearDown() override {
    ModalFormService().Reset();
    CommonDialogService().Reset();
    Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("QelLib PDF"))});
  }
  // Runs the dialog with Work done to it in its modal loop.
  int Run(TfrmPrintSetting& Dialog, std::function<void()> Work) {
    ModalFormService().Handler = [Work](TCustomForm*) { Work(); };
    return Dialog.Execute();
  }
  Driver driver_;
};

TEST_F(PrintSettingTest, ShowsThePrintersAndTheDefaults) {
  TfrmPrintSetting d(nullptr);
  EXPECT_EQ(d.Caption(), QStringLiteral("打印"));
  EXPECT_EQ(d.PropButton->Caption(), QStringLiteral("属性"));
  EXPECT_EQ(d.RB3->Caption(), QStringLiteral("范围："));
  EXPECT_EQ(d.Label2->Caption(), QStringLiteral("输入页号或页范围, 逗号分隔.例如:1,3,5-12"));
  ASSERT_EQ(d.CB1->Items()->Count(), 2);
  EXPECT_EQ(d.CB1->ItemIndex(), 0);
  EXPECT_EQ(d.CB1->ItemHeight(), 16);
  EXPECT_EQ(d.E1->Text(), QStringLiteral("1"));
  EXPECT_TRUE(d.RB1->Checked());
  EXPECT_TRUE(d.CollateCB->Checked());
  EXPECT_EQ(d.CB2->ItemIndex(), 0);
  EXPECT_EQ(d.CB2->Items()->Strings(2), QStringLiteral("偶数页"));
  EXPECT_EQ(d.CB2->Left(), d.Label5->Left() + d.Label5->Width() + 11);
}

TEST_F(PrintSettingTest, AnotherPrinterStaysOnlyAfterOk) {
  for (const bool ok : {false, true}) {
    Printer()->SetPrinterIndex(0);
    TfrmPrintSetting d(nullptr);
    const int result = Run(d, [&] {
      driver_.focus(d.CB1);
      driver_.key(VK_DOWN);
      EXPECT_EQ(Printer()->PrinterIndex(), 1) << "choosing makes it current";
      driver_.click(ok ? d.Button1 : d.Button2, 5, 5);
    });
    EXPECT_EQ(result, ok ? mrOk : mrCancel);
    EXPECT_EQ(Printer()->PrinterIndex(), ok ? 1 : 0);
  }
}

TEST_F(PrintSettingTest, CopiesCollationAndRange) {
  TfrmPrintSetting d(nullptr);
  Run(d, [&] {
    // The up-down's lower half at 1 stays at 1.
    driver_.click(d.UpDown1, 5, d.UpDown1->Height() - 3);
    EXPECT_EQ(d.E1->Text(), QStringLiteral("1"));
    driver_.click(d.UpDown1, 5, 3);
    EXPECT_EQ(d.E1->Text(), QStringLiteral("2"));
    driver_.click(d.Label3, 2, 2);
    EXPECT_FALSE(d.CollateCB->Checked());
    driver_.advance(1000);  // two clicks, not a double click
    driver_.click(d.Label3, 2, 2);
    EXPECT_TRUE(d.CollateCB->Checked());
    driver_.focus(d.E2);
    EXPECT_TRUE(d.RB3->Checked()) << "entering the range box chooses the range";
    driver_.click(d.RB1, 5, 5);
    driver_.click(d.RB3, 5, 5);
    EXPECT_TRUE(d.E2->Focused()) << "choosing the range goes to its box";
  });
}

// The properties button opens the printer's own settings (the PDF printer's resolution and
// colour) on a copy of its device mode: the printer takes the copy after OK only.
TEST_F(PrintSettingTest, ThePrintersPropertiesChangeItOnlyAfterOk) {
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    SetUp();
    Printer()->SetPrinterIndex(1);
    TfrmPrintSetting d(nullptr);
    bool shown = false;
    ModalFormService().Handler = [&](TCustomForm* Form) {
      if (auto* p = dynamic_cast<TfrmPrinterProperties*>(Form)) {
        shown = true;
        EXPECT_EQ(p->Caption(), QStringLiteral("Second PDF 属性"));
        ASSERT_EQ(p->Choices.size(), 2u);
        EXPECT_EQ(p->Labels[0]->Caption(), QStringLiteral("分辨率"));
        EXPECT_EQ(p->Choices[0]->Text(), QStringLiteral("300 dpi"));
        EXPECT_EQ(p->Labels[1]->Caption(), QStringLiteral("颜色"));
        EXPECT_EQ(p->Choices[1]->Text(), QStringLiteral("彩色"));
        driver_.focus(p->Choices[0]);
        driver_.key(VK_DOWN);
        driver_.focus(p->Choices[1]);
        driver_.key(VK_DOWN);
        EXPECT_EQ(Printer()->DeviceMode()->dmColor, DMCOLOR_COLOR) << "the dialog edits a copy";
        driver_.click(ok ? p->Button1 : p->Button2, 5, 5);
        return;
      }
      auto* setting = dynamic_cast<TfrmPrintSetting*>(Form);
      ASSERT_NE(setting, nullptr);
      driver_.click(setting->PropButton, 5, 5);
      driver_.click(setting->Button1, 5, 5);
    };
    EXPECT_EQ(d.Execute(), mrOk);
    EXPECT_TRUE(shown);
    const TDeviceMode& mode = *Printer()->DeviceMode();
    EXPECT_EQ(mode.dmColor, ok ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR);
    EXPECT_EQ(mode.dmPrintQuality, ok ? 600 : 0);
    EXPECT_EQ(Printer()->DeviceCaps(LOGPIXELSX), ok ? 600 : 300);
  }
}

// A printer whose driver cannot be asked (a print queue no CUPS server knows): the error is
// told and the printer stays as it was.
TEST_F(PrintSettingTest, APrinterThatCannotBeAskedStaysAsItWas) {
  TPrinterInfo queue;
  queue.Name = QStringLiteral("qellib-no-such-queue");
  queue.Kind = pkSystem;
  Printer()->SetPrinterList({queue});
  const TDeviceMode before = *Printer()->DeviceMode();
  MessageBoxService().Reset();
  TfrmPrintSetting d(nullptr);
  Run(d, [&] {
    driver_.click(d.PropButton, 5, 5);
    driver_.click(d.Button2, 5, 5);
  });
  ASSERT_EQ(MessageBoxService().Log().size(), 1u);
  EXPECT_TRUE(MessageBoxService().Log()[0].Text.contains(queue.Name));
  EXPECT_EQ(Printer()->DeviceMode()->DriverOptions, before.DriverOptions);
  EXPECT_EQ(Printer()->DeviceMode()->dmColor, before.dmColor);
  MessageBoxService().Reset();
}

}  // namespace
}  // namespace qel
