/*
 * Checks the ini stores by writing integers through TIniFile or TRegistryIniFile, then looking at
 * the bytes on disk or reading the values back through a fresh object. UpdateFile is called before
 * the file is looked at. The registry store finds its folder through XDG_CONFIG_HOME, an
 * environment variable the whole process shares.
 */
#include "platform/core/IniFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace qel;

namespace {

// A file that cannot be opened gives an empty array, so a check that some text is absent means
// something only beside one that other text is present.
QByteArray ReadAll(const QString& FileName) {
  QFile file(FileName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

TEST(IniFiles, ValuesRoundTripAndErasingASectionLeavesTheOthers) {
  QTemporaryDir dir;
  const QString name = dir.filePath("layout.ini");
  {
    TIniFile ini(name);
    for (int i = 0; i < 10; ++i) ini.WriteInteger("Grid", QStringLiteral("Col%1").arg(i), 60 + i);
    ini.WriteInteger("Other", "Keep", -7);
    ini.UpdateFile();
  }
  {
    TIniFile ini(name);
    EXPECT_EQ(ini.ReadInteger("Grid", "Col9", 0), 69);
    EXPECT_EQ(ini.ReadInteger("Other", "Keep", 0), -7);
    ini.EraseSection("Grid");
    // Writing to the section just erased must bring back this key alone, not the ten saved above
    // as Col0=60 to Col9=69.
    ini.WriteInteger("Grid", "Col0", 80);
    ini.UpdateFile();
  }
  const QByteArray text = ReadAll(name);
  EXPECT_TRUE(text.contains("[Grid]\nCol0=80\n")) << text.constData();
  EXPECT_FALSE(text.contains("Col9")) << text.constData();
  EXPECT_TRUE(text.contains("[Other]\nKeep=-7\n")) << text.constData();
}

TEST(IniFiles, MissingOrMalformedValuesReadAsTheDefault) {
  QTemporaryDir dir;
  const QString name = dir.filePath("values.ini");
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[S]\nWord=abc\nSpaced= 42 \nEmpty=\n");
  file.close();
  TIniFile ini(name);
  EXPECT_EQ(ini.ReadInteger("S", "Word", 5), 5);
  EXPECT_EQ(ini.ReadInteger("S", "Spaced", 5), 42);
  EXPECT_EQ(ini.ReadInteger("S", "Empty", 5), 5);
  EXPECT_EQ(ini.ReadInteger("S", "Absent", 5), 5);
  EXPECT_EQ(ini.ReadInteger("Absent", "Word", 5), 5);
  EXPECT_EQ(TIniFile(dir.filePath("none.ini")).ReadInteger("S", "Word", 3), 3);
}

TEST(IniFiles, AStoreThatCannotBeWrittenRaisesAndNamesTheFile) {
  QTemporaryDir dir;
  // A plain file stands where the path needs a folder, so the store cannot be created whatever
  // rights the user has.
  QFile blocker(dir.filePath("plain-file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const QString name = dir.filePath("plain-file/inside.ini");
  TIniFile ini(name);
  ini.WriteInteger("S", "A", 1);
  try {
    ini.UpdateFile();
    FAIL() << "no error for an unwritable store";
  } catch (const EIniFileException& error) {
    EXPECT_TRUE(error.Message().contains(name)) << error.what();
  }
}

TEST(IniFiles, RegistryKeysBecomeFilesUnderTheConfigurationFolder) {
  QTemporaryDir dir;
  // Later tests see the same environment, so the value is put back at the end. EXPECT goes on
  // after a failed check and still gets there; an ASSERT would return first.
  const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
  const QString expected = dir.path() + "/Software/Maker/App.ini";
  EXPECT_EQ(TRegistryIniFile::FileNameOfKey("Software\\Maker\\App"), expected);
  EXPECT_EQ(TRegistryIniFile::FileNameOfKey("\\Software\\Maker\\App\\"), expected);
  {
    TRegistryIniFile ini("Software\\Maker\\App");
    ini.WriteInteger("Layout", "Col0", 64);
    ini.UpdateFile();
  }
  EXPECT_TRUE(ReadAll(expected).contains("[Layout]\nCol0=64\n"));
  EXPECT_EQ(TRegistryIniFile("Software\\Maker\\App").ReadInteger("Layout", "Col0", 0), 64);
  // Keys without a name and keys with a . or .. part are refused on construction: the third would
  // otherwise climb out of Software and then out of the configuration folder.
  for (const char* bad : {"", "\\\\", "Software\\..\\..\\etc", "a\\.\\b"})
    EXPECT_THROW(TRegistryIniFile{QString::fromLatin1(bad)}, EIniFileException) << bad;
  qputenv("XDG_CONFIG_HOME", saved);
}

// Whatever a test writes into the user's settings goes to a folder of the test run's own, so
// that no test leaves its settings (an inspector's place, say) to the user's programs.
TEST(IniFiles, TheTestRunKeepsItsSettingsInAFolderOfItsOwn) {
  const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME");
  ASSERT_FALSE(folder.isEmpty());
  EXPECT_TRUE(QFileInfo(folder).isDir());
  const QString userFolder = QDir(QDir::homePath() + QStringLiteral("/.config")).canonicalPath();
  const QString own = QDir(folder).canonicalPath();
  // canonicalPath is empty for a folder that does not exist, which passes. The added slash keeps a
  // sibling such as .config-test from counting as inside .config.
  EXPECT_TRUE(userFolder.isEmpty() || (own != userFolder && !own.startsWith(userFolder + QLatin1Char('/')))) << qPrintable(own);
  EXPECT_TRUE(TRegistryIniFile::FileNameOfKey(QStringLiteral("SOFTWARE\\QelLib")).startsWith(folder + QLatin1Char('/')));
  EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), folder);
}
