// The main of test programs that drive windows: Qt's offscreen platform, a QApplication, and
// the platform's test mode (a clock that only tests move, fixed screen metrics). A run on the
// tests' X server (QEL_X_SERVER_FILE names the file where its display stands) shows the windows
// there instead, under its window manager.
#include <QApplication>
#include <QFile>
#include <cstdio>
#include <gtest/gtest.h>

#include "platform/windows/Clock.h"

namespace {

constexpr int SkipCode = 77;  // ctest's skip

// The display that the tests' X server wrote into its state file, or nothing.
QByteArray XServerDisplay(const QString& StateFile) {
  QFile file(StateFile);
  if (!file.open(QIODevice::ReadOnly)) return {};
  while (!file.atEnd()) {
    const QByteArray line = file.readLine().trimmed();
    if (line.startsWith("display=")) return line.mid(8);
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (const QString stateFile = qEnvironmentVariable("QEL_X_SERVER_FILE"); !stateFile.isEmpty()) {
    const QByteArray display = XServerDisplay(stateFile);
    if (display.isEmpty()) {
      std::printf("No X server runs for the tests (%s names none): skipped.\n", qPrintable(stateFile));
      return SkipCode;
    }
    qputenv("DISPLAY", display);
    qputenv("QT_QPA_PLATFORM", "xcb");
  }
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QEL_TEST_MODE", "1");
  qel::SetTestMode(true);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
