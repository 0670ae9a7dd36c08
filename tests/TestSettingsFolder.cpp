// Every test program keeps the settings it writes (the inspector window's place, column
// layouts, Qt's own) in a folder of its own run, never in the user's configuration folder: the
// folder is made before main runs, named to the program by XDG_CONFIG_HOME, and removed at exit.
#include <QTemporaryDir>
#include <QtGlobal>

namespace {

struct TestSettingsFolder {
  TestSettingsFolder() {
    if (!folder.isValid()) qFatal("No settings folder for the test run: %s", qPrintable(folder.errorString()));
    qputenv("XDG_CONFIG_HOME", folder.path().toUtf8());
  }
  QTemporaryDir folder;
};

const TestSettingsFolder settingsFolder;

}  // namespace
