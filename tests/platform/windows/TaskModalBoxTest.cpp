// Displays, the application window, and the message box that keeps the whole task waiting.
#include <gtest/gtest.h>

#include "Probe.h"
#include "platform/core/Exceptions.h"
#include "platform/services/MessageBoxes.h"
#include "platform/windows/WinApi.h"

namespace qel::testing {
namespace {

TRect WindowRect(HWND Wnd) {
  TRect r;
  GetWindowRect(Wnd, &r);
  return r;
}

// Two displays side by side: 1280 x 1024 at the origin (primary), 1920 x 1080 to its right.
class TaskModalBox : public ::testing::Test {
 protected:
  TaskModalBox() {
    Screen()->SetTestMonitors({Rect(0, 0, 1280, 1024), Rect(1280, 0, 3200, 1080)});
    SetWindowPos(Application()->Handle(), nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    MessageBoxService().Reset();
  }
  ~TaskModalBox() override {
    Screen()->SetTestMonitors({});
    Application()->SetBiDiMode(bdLeftToRight);
    MessageBoxService().Reset();
  }

  // A shown form with a probe inside.
  Probe* ShowForm(TForm& Form, const TRect& Bounds) {
    Form.SetBoundsRect(Bounds);
    auto* probe = new Probe(&Form);
    probe->SetParent(&Form);
    probe->SetBounds(10, 10, 100, 80);
    Form.Show();
    return probe;
  }

  Driver driver;
};

TEST_F(TaskModalBox, MonitorsAreLaidOutAndFoundByWindow) {
  ASSERT_EQ(Screen()->MonitorCount(), 2);
  EXPECT_TRUE(Screen()->Monitors(0)->Primary());
  EXPECT_EQ(Screen()->Monitors(1)->BoundsRect(), Rect(1280, 0, 3200, 1080));
  EXPECT_EQ(Screen()->Monitors(1)->WorkareaRect(), Rect(1280, 0, 3200, 1080));
  EXPECT_THROW(Screen()->Monitors(2), EListError);
  EXPECT_THROW(Screen()->Monitors(-1), EListError);
  TForm form(nullptr);
  form.Show();
  struct Case {
    TRect bounds;
    int monitor;
  };
  for (const Case c : {Case{Rect(1300, 10, 1600, 300), 1}, Case{Rect(1000, 10, 1400, 300), 0},
                       Case{Rect(1100, 10, 1600, 300), 1}, Case{Rect(4000, 2000, 4100, 2100), 1},
                       Case{Rect(-500, -500, -400, -400), 0}}) {
    form.SetBoundsRect(c.bounds);
    EXPECT_EQ(Screen()->MonitorFromWindow(form.Handle())->MonitorNum(), c.monitor) << c.bounds.Left;
  }
  EXPECT_TRUE(Screen()->MonitorFromWindow(nullptr)->Primary());
  Screen()->SetTestMonitors({});
  ASSERT_EQ(Screen()->MonitorCount(), 1);
  EXPECT_EQ(Screen()->Monitors(0)->BoundsRect(), Rect(0, 0, Screen()->Width(), Screen()->Height()));
}

// While the box shows, the task's windows take no input and the application window stands at
// the centre of the active window's display; afterwards all is as before, the window that was
// active is active again and the control that asked has the keyboard.
TEST_F(TaskModalBox, BoxKeepsTheTaskWaitingAndPutsAllBack) {
  struct Case {
    int activeLeft;  // of the form whose control asks
    TBiDiMode biDi;
    TPoint appWindowDuringBox;
    unsigned rtlFlag;
  };
  for (const Case c : {Case{1400, bdLeftToRight, {2240, 540}, 0},
                       Case{1400, bdRightToLeftReadingOnly, {2240, 540}, MB_RTLREADING},
                       Case{200, bdRightToLeft, {100, 100}, MB_RTLREADING}}) {
    Application()->SetBiDiMode(c.biDi);
    TForm asking(nullptr), other(nullptr), disabled(nullptr);
    Probe* probe = ShowForm(asking, Bounds(c.activeLeft, 50, 300, 200));
    Probe* elsewhere = ShowForm(other, Bounds(20, 400, 300, 200));
    ShowForm(disabled, Bounds(400, 400, 300, 200));
    disabled.SetEnabled(false);
    driver.focus(probe);
    driver.clearLog();
    bool sawDuringBox = false;
    MessageBoxService().Presenter = [&](const QString&, const QString&, unsigned) {
      sawDuringBox = true;
      EXPECT_FALSE(IsWindowEnabled(asking.Handle()));
      EXPECT_FALSE(IsWindowEnabled(other.Handle()));
      const TRect app = WindowRect(Application()->Handle());
      EXPECT_EQ(app, Bounds(c.appWindowDuringBox.X, c.appWindowDuringBox.Y, 0, 0));
      SetFocus(elsewhere->Handle());  // the user went elsewhere meanwhile
      return IDNO;
    };
    const int answer = ControlMessageBox(probe, QStringLiteral("Keep it?"), QStringLiteral("提示"),
                                         MB_YESNO | MB_ICONQUESTION);
    EXPECT_TRUE(sawDuringBox);
    EXPECT_EQ(answer, IDNO);
    ASSERT_EQ(MessageBoxService().Log().size(), 1u);
    const TMessageBoxRecord& box = MessageBoxService().Log()[0];
    EXPECT_EQ(box.Owner, probe->Handle());
    EXPECT_EQ(box.Flags, MB_YESNO | MB_ICONQUESTION | c.rtlFlag);
    EXPECT_TRUE(IsWindowEnabled(asking.Handle()));
    EXPECT_TRUE(IsWindowEnabled(other.Handle()));
    EXPECT_FALSE(IsWindowEnabled(disabled.Handle())) << "a window disabled before stays so";
    EXPECT_EQ(WindowRect(Application()->Handle()), Bounds(100, 100, 0, 0));
    EXPECT_EQ(GetActiveWindow(), asking.Handle());
    EXPECT_EQ(GetFocus(), probe->Handle());
    EXPECT_EQ(driver.messages(probe, {"CM_BASE+41"}), QStringList{"CM_BASE+41"});
    const TLoggedMessage& last = driver.log().back();
    EXPECT_EQ(last.Msg, CM_UIACTIVATE);
    EXPECT_EQ(last.WParam, 0u);
    EXPECT_EQ(last.LParam, 0);
    MessageBoxService().Reset();
  }
}

// A box that fails puts all back as well, the window active before included.
TEST_F(TaskModalBox, FailingBoxPutsAllBack) {
  TForm form(nullptr), other(nullptr);
  Probe* probe = ShowForm(form, Bounds(1400, 50, 300, 200));
  Probe* elsewhere = ShowForm(other, Bounds(20, 400, 300, 200));
  driver.focus(probe);
  MessageBoxService().Presenter = [&](const QString&, const QString&, unsigned) -> int {
    SetFocus(elsewhere->Handle());
    throw EInvalidOperation(QStringLiteral("no screen"));
  };
  EXPECT_THROW(Application()->MessageBox(probe->Handle(), QStringLiteral("?"), QString(), MB_OK), EInvalidOperation);
  EXPECT_TRUE(IsWindowEnabled(form.Handle()));
  EXPECT_TRUE(IsWindowEnabled(other.Handle()));
  EXPECT_EQ(WindowRect(Application()->Handle()), Bounds(100, 100, 0, 0));
  EXPECT_EQ(GetActiveWindow(), form.Handle());
  EXPECT_EQ(GetFocus(), probe->Handle());
}

// A control on no form gets no window for the box: the box has no owner, the message comes
// all the same.
TEST_F(TaskModalBox, ControlWithoutWindowAsksWithoutMakingOne) {
  Probe loose(nullptr);
  QStringList received;
  loose.onMessage = [&](UINT Msg) {
    if (Msg == CM_UIACTIVATE) received << QStringLiteral("CM_UIACTIVATE");
  };
  MessageBoxService().ScriptAnswers({IDCANCEL});
  EXPECT_EQ(ControlMessageBox(&loose, QStringLiteral("?"), QString(), MB_OKCANCEL), IDCANCEL);
  EXPECT_FALSE(loose.HandleAllocated());
  ASSERT_EQ(MessageBoxService().Log().size(), 1u);
  EXPECT_EQ(MessageBoxService().Log()[0].Owner, nullptr);
  EXPECT_EQ(received, QStringList{"CM_UIACTIVATE"});
}

}  // namespace
}  // namespace qel::testing
