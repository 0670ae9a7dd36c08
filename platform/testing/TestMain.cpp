// The main of test programs that drive windows: Qt's offscreen platform, a QApplication, and
// the platform's test mode (a clock that only tests move, fixed screen metrics). Qt's offscreen
// screen is as large as the one the test mode reports, so that a maximised window covers it and
// each point of a window lies on the screen. A run on the tests' X server (QEL_X_SERVER_FILE
// names the file where its display stands) shows the windows there instead, under its window
// manager.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

#include "platform/windows/Clock.h"
#include "platform/windows/TestScreen.h"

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

// The offscreen platform with a screen of the test mode's size, described in a file in Folder.
QByteArray OffscreenPlatform(const QTemporaryDir& Folder) {
  const QString path = Folder.filePath(QStringLiteral("offscreen.json"));
  QFile file(path);
  const QByteArray screen =
      QByteArrayLiteral(R"({"screens": [{"name": "OffscreenScreen", "x": 0, "y": 0, "width": )") +
      QByteArray::number(qel::TestScreenWidth) + R"(, "height": )" + QByteArray::number(qel::TestScreenHeight) +
      R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
  if (!Folder.isValid() || !file.open(QIODevice::WriteOnly) || file.write(screen) != screen.size()) {
    std::fprintf(stderr, "Cannot write %s: the offscreen screen keeps Qt's size.\n", qPrintable(path));
    return "offscreen";
  }
  return "offscreen:configfile=" + path.toUtf8();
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
  const QTemporaryDir folder;
  if (const QByteArray platform = qgetenv("QT_QPA_PLATFORM"); platform.isEmpty() || platform == "offscreen")
    qputenv("QT_QPA_PLATFORM", OffscreenPlatform(folder));
  qputenv("QEL_TEST_MODE", "1");
  qel::SetTestMode(true);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
