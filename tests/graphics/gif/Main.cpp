// The GIF tests draw on bitmaps and read GIFs through Qt's own reader: a GUI application on
// the offscreen platform, and the platform's test mode (a clock that only the tests move).
#include <QGuiApplication>
#include <gtest/gtest.h>

#include "platform/windows/Clock.h"

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QEL_TEST_MODE", "1");
  qel::SetTestMode(true);
  QGuiApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
