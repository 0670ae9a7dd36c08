// The main of test programs that drive windows: Qt's offscreen platform, a QApplication, and
// the platform's test mode (a clock that only tests move, fixed screen metrics).
#include <QApplication>
#include <gtest/gtest.h>

#include "platform/windows/Clock.h"

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QEL_TEST_MODE", "1");
  qel::SetTestMode(true);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
