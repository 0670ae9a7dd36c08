// Work that reaches the window system before the Qt application exists.
#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/windows/Clock.h"
#include "platform/windows/WinApi.h"

namespace qel {
namespace {

TEST(PumpBeforeApplicationTest, WorkPostedEarlyIsDeliveredOnceTheEventLoopRuns) {
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  SetTestMode(false);  // the application's own pump, driven by Qt's event loop
  bool delivered = false;
  const HWND wnd = AllocateHWnd([&](TMessage& m) {
    if (m.Msg != WM_USER) return;
    delivered = true;
    QCoreApplication::quit();
  });
  PostMessage(wnd, WM_USER, 0, 0);

  char name[] = "test";
  char* argv[] = {name, nullptr};
  int argc = 1;
  QCoreApplication application(argc, argv);
  QTimer::singleShot(10000, &application, &QCoreApplication::quit);  // only when it never comes
  application.exec();
  EXPECT_TRUE(delivered);
  DeallocateHWnd(wnd);
}

}  // namespace
}  // namespace qel
