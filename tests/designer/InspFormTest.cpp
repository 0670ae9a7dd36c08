// The inspector window: its tabs and inspectors, bounds that survive closing and reopening (and
// saved bounds that would put it off the screen), the wheel going to the visible tab only, and
// a pending edit committed when the window loses the keyboard.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <memory>

#include "designer/InspForm.h"
#include "designer/PropertyList.h"
#include "platform/controls/PageControls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/IniFiles.h"
#include "platform/testing/Harness.h"
#include "platform/windows/ExtCtrls.h"

namespace qel::testing {
namespace {

// Settings go to a folder of the test's own.
struct InspectorWindow : ::testing::Test {
  // The members are built before this body runs, so the folder exists when its path is put in the
  // environment. A form must be made after this point to read and write its settings there.
  InspectorWindow() {
    saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", folder.path().toUtf8());
  }
  // This body runs before the members are destroyed, so the variable stops pointing at the
  // temporary folder before that folder is deleted.
  ~InspectorWindow() override { qputenv("XDG_CONFIG_HOME", saved); }
  QString settingsFile() const { return TRegistryIniFile::FileNameOfKey(TfrmInspForm::LayoutKey); }
  // Opening a file for writing does not create its directories, hence mkpath first. The file is
  // closed when the function returns, so the text is on disk before a form reads it. A failed
  // ASSERT leaves only this helper, and the calling test goes on.
  void writeSettings(const QString& text) {
    QDir().mkpath(QFileInfo(settingsFile()).path());
    QFile file(settingsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
  }
  // Row i is named "p" plus i and holds the integer i, so row 1 is p1 with the value 1.
  void fill(TInspector* inspector, int rows) {
    for (int i = 0; i < rows; ++i) inspector->AddProperty(QStringLiteral("p%1").arg(i), Variant(i), {dtInteger});
  }
  QTemporaryDir folder;
  QByteArray saved;
  Driver driver;
};

TEST_F(InspectorWindow, FourTabsEachWithAnInspector) {
  TfrmInspForm form(nullptr, nullptr);
  EXPECT_EQ(form.Caption(), QStringLiteral("属性编辑器"));
  EXPECT_EQ(form.BorderStyle(), bsSizeToolWin);
  EXPECT_EQ(form.Font().Name(), QStringLiteral("Tahoma"));
  EXPECT_EQ(form.Font().Size(), 8);
  // An ASSERT, because the loop below indexes four pages and must not run with fewer.
  ASSERT_EQ(form.PageControl1->PageCount(), 4);
  QStringList tabs;
  for (int i = 0; i < 4; ++i) tabs << form.PageControl1->Pages(i)->Caption();
  EXPECT_EQ(tabs, QStringList({"Cell", "Column", "Grid", "Report"}));
  EXPECT_EQ(form.PageControl1->ActivePage(), form.TabCell);
  EXPECT_EQ(form.CellInspector->Parent(), form.TabCell);
  EXPECT_EQ(form.ReportInspector->Parent(), form.TabReport);
  EXPECT_EQ(form.ActiveInspector(), form.CellInspector);
  EXPECT_EQ(form.PageControl1->Top(), 32);
  // The top is 32, so the bottom edge lies 2 pixels beyond the panel's height: a panel 400 high
  // gives a height of 370, ending at 402.
  EXPECT_EQ(form.PageControl1->Height(), form.pnlClient->Height() + 2 - 32);
  EXPECT_EQ(form.cbbObject->Left(), 1);
  EXPECT_EQ(form.cbbObject->Top(), 7);
}

TEST_F(InspectorWindow, ClosingHidesAndSavesTheBoundsThatTheNextShowRestores) {
  {
    TfrmInspForm form(nullptr, nullptr);
    form.Show();
    form.SetBounds(200, 150, 260, 380);
    form.Close();
    EXPECT_FALSE(form.Visible());
    // Different bounds while hidden: without them the check after the second Show would pass even
    // if nothing were restored.
    form.SetBounds(0, 0, 100, 100);
    form.Show();
    EXPECT_EQ(form.BoundsRect(), Bounds(200, 150, 260, 380));
  }
  // The first form is destroyed by now, so its bounds can reach this one only through the
  // settings.
  TfrmInspForm again(nullptr, nullptr);
  again.Show();
  EXPECT_EQ(again.BoundsRect(), Bounds(200, 150, 260, 380));
}

TEST_F(InspectorWindow, SavedBoundsOffTheScreenOrUnreadableAreCorrected) {
  struct Case {
    const char* settings;
    TRect expected;
  };
  // Left and Top are corrected separately, to 10 and 30, while a coordinate in range and the size
  // are kept: -50, 40 becomes 10, 40.
  const std::vector<Case> cases = {
      {"[General]\nLeft=-50\nTop=40\nWidth=250\nHeight=300\n", Bounds(10, 40, 250, 300)},
      {"[General]\nLeft=60\nTop=99999\nWidth=250\nHeight=300\n", Bounds(60, 30, 250, 300)},
      {"[General]\nLeft=99999\nTop=-1\nWidth=250\nHeight=300\n", Bounds(10, 30, 250, 300)},
      // Not numbers, missing or no size: the form's own.
      {"[General]\nLeft=abc\nTop=abc\nWidth=abc\nHeight=-4\n", Bounds(50, 60, 240, 420)},
      {"[General]\nLeft=70\n", Bounds(70, 60, 240, 420)},
  };
  for (const Case& c : cases) {
    writeSettings(c.settings);
    {
      TfrmInspForm form(nullptr, nullptr);
      // These are the values a bad or missing entry falls back to, so they must be set before
      // Localize. With only Left=70 saved, the result is 70, 60, 240, 420.
      form.SetBounds(50, 60, 240, 420);
      form.Localize();
      EXPECT_EQ(form.BoundsRect(), c.expected) << c.settings;
    }
    // Each case starts without a file, and so does the check after the loop.
    QFile::remove(settingsFile());
  }
  // No saved bounds at all: the form stays where it is.
  TfrmInspForm form(nullptr, nullptr);
  form.SetBounds(50, 60, 240, 420);
  form.Show();
  EXPECT_EQ(form.BoundsRect(), Bounds(50, 60, 240, 420));
}

TEST_F(InspectorWindow, TheWheelScrollsTheVisibleTabsInspectorOnly) {
  TfrmInspForm form(nullptr, nullptr);
  form.Show();
  // Sixty rows of 16 pixels make 960, which leaves every inspector room to scroll.
  for (TInspector* i : {form.CellInspector, form.ColumnInspector, form.GridInspector, form.ReportInspector}) fill(i, 60);
  driver.pump();
  driver.focus(form.cbbObject);
  // The wheel turns over the combo box, which also has the focus, so the form has to pass it on.
  // One notch of -120 moves the rows up by one, an offset of -16.
  driver.wheel(form.cbbObject, 5, 5, -120);
  EXPECT_EQ(form.CellInspector->ScrollOffset(), -16);
  EXPECT_EQ(form.GridInspector->ScrollOffset(), 0);
  form.PageControl1->SetActivePage(form.TabGrid);
  driver.pump();
  driver.wheel(form.cbbObject, 5, 5, -120);
  driver.wheel(form.cbbObject, 5, 5, -120);
  EXPECT_EQ(form.GridInspector->ScrollOffset(), -32);
  EXPECT_EQ(form.CellInspector->ScrollOffset(), -16);
  EXPECT_EQ(form.ColumnInspector->ScrollOffset(), 0);
  EXPECT_EQ(form.ReportInspector->ScrollOffset(), 0);
}

TEST_F(InspectorWindow, LosingTheKeyboardCommitsThePendingEdit) {
  TfrmInspForm form(nullptr, nullptr);
  form.Show();
  fill(form.CellInspector, 3);
  driver.pump();
  QString committed;
  // The value is read inside the handler, so it must already be stored when OnModify fires.
  form.CellInspector->OnModify = [&](int item) { committed = form.CellInspector->GetItemValue(item); };
  // y = 24 is the middle of the second row, which holds 1.
  driver.click(form.CellInspector, 30, 16 + 8);
  // No Enter follows, so the text stays pending until the focus moves to the other window.
  driver.type("42");
  TForm other(nullptr);
  other.SetBounds(400, 400, 100, 100);
  auto* edit = new TCustomEdit(&other);
  edit->SetParent(&other);
  other.Show();
  driver.focus(edit);
  EXPECT_EQ(committed, QStringLiteral("42"));  // the selected text was typed over
  // The form's own deactivation does the same for the showing tab.
  driver.click(form.CellInspector, 30, 8);
  driver.type("7");
  // Called directly, with no other window taking the focus, so this call alone must commit the 7.
  form.FormDeactivate();
  EXPECT_EQ(form.CellInspector->GetItemValue(0), QStringLiteral("7"));
}

}  // namespace
}  // namespace qel::testing
