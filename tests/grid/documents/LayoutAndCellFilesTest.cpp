// Column layouts in INI files and the user's settings, and cell files.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/core/Exceptions.h"
#include "platform/core/IniFiles.h"

namespace qel::testing {
namespace {

// The entries of a section as python3's configparser reads the file: "name=value" lines.
QString SectionAsPythonSeesIt(const QString& FileName, const QString& Section) {
  // Reads the file with a parser independent of TIniFile, so a mistake shared by its reader and
  // writer would still show. Setting optionxform to str keeps the case of the names, which
  // configparser would otherwise turn into col0. A missing section makes the script fail with
  // nothing printed, which gives an empty string.
  QProcess python;
  python.start(QStringLiteral("python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import configparser, sys; c = configparser.ConfigParser(); "
                               "c.optionxform = str; c.read(sys.argv[1]); "
                               "print(' '.join(k + '=' + v for k, v in c[sys.argv[2]].items()))"),
                FileName, Section});
  python.waitForFinished();
  return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

// A grid with one column for each width listed. The column count is set before the widths, as each
// width needs its column to exist.
struct Columns {
  TQelGrid grid{nullptr};
  explicit Columns(std::initializer_list<int> Widths) {
    grid.SetRows(3);
    grid.SetCols(static_cast<int>(Widths.size()));
    int col = 0;
    for (const int width : Widths) grid.SetColWidth(col++, width);
  }
  std::vector<int> Widths() {
    std::vector<int> widths;
    for (int col = 0; col < grid.Cols(); ++col) widths.push_back(grid.GetColWidth(col));
    return widths;
  }
};

TEST(ColumnLayout, SavingReplacesTheSectionAndLoadingSetsOnlyWhatIsThere) {
  QTemporaryDir dir;
  const QString name = dir.filePath("layout.ini");
  {
    TIniFile ini(name);
    // Ten entries are more than the three columns saved next, so Col3 to Col9 have to disappear
    // from the section while the one in Other stays.
    for (int i = 0; i < 10; ++i) ini.WriteInteger("Grid", QStringLiteral("Col%1").arg(i), 5);
    ini.WriteInteger("Other", "Col0", 7);
    ini.UpdateFile();
  }
  Columns three({40, 50, 60});
  three.grid.SaveLayout(name, "Grid", slIniFile);
  EXPECT_EQ(SectionAsPythonSeesIt(name, "Grid"), QStringLiteral("Col0=40 Col1=50 Col2=60"));
  EXPECT_EQ(SectionAsPythonSeesIt(name, "Other"), QStringLiteral("Col0=7"));

  Columns wider({11, 12, 13, 14, 15});
  wider.grid.SaveLayout(name, "Wide", slIniFile);
  Columns two({30, 30});
  two.grid.LoadLayout(name, "Wide", slIniFile);  // entries past the last column are passed over
  EXPECT_EQ(two.Widths(), (std::vector<int>{11, 12}));
  // Four different starting widths make it plain which one was left alone: the first three become
  // 40, 50 and 60, and 33 remains.
  Columns four({30, 31, 32, 33});
  four.grid.LoadLayout(name, "Grid", slIniFile);  // Col3 has no entry: its width stays
  EXPECT_EQ(four.Widths(), (std::vector<int>{40, 50, 60, 33}));
}

TEST(ColumnLayout, RegistryLayoutsLiveUnderTheConfigurationFolder) {
  QTemporaryDir dir;
  // The variable belongs to the whole process, so its value is kept and put back at the end. The
  // checks between are EXPECTs, which carry on after a failure and still reach that line.
  const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
  Columns source({21, 22});
  // The parts of the key become folders, and the last one names the file: Sheet turns into
  // Sheet.ini under Software/Maker.
  source.grid.SaveLayout("Software\\Maker\\Sheet", "Columns", slRegistry);
  EXPECT_EQ(SectionAsPythonSeesIt(dir.path() + "/Software/Maker/Sheet.ini", "Columns"),
            QStringLiteral("Col0=21 Col1=22"));
  Columns target({1, 1});
  target.grid.LoadLayout("Software\\Maker\\Sheet", "Columns", slRegistry);
  EXPECT_EQ(target.Widths(), (std::vector<int>{21, 22}));
  qputenv("XDG_CONFIG_HOME", saved);
}

TEST(CellFiles, CellsTravelThroughAFileAndAFailedSaveKeepsTheOldOne) {
  QTemporaryDir dir;
  const QString name = dir.filePath("items.cells");
  TQelGrid source(nullptr);
  source.SetRows(4);
  source.SetCols(3);
  source.Cells(1, 1)->SetText(QStringLiteral("\u6C49\u5B57"));
  source.Cells(1, 1)->SetBackColor(clYellow);
  source.Cells(2, 2)->SetText(QStringLiteral("=1+2"));
  // Saves the block from (1, 1) to (2, 2). Loaded at (2, 2), every cell moves by one row and one
  // column, so the formula text from (2, 2) arrives at (3, 3).
  source.SaveCellsToFile(1, 1, 2, 2, name);

  TQelGrid target(nullptr);
  target.SetRows(5);
  target.SetCols(5);
  target.Cells(3, 3)->SetReadOnly(true);  // a cell file lays read-only cells too
  target.LoadCellsFromFile(name, 2, 2, false);
  EXPECT_EQ(target.Cells(2, 2)->Text(), QStringLiteral("\u6C49\u5B57"));
  EXPECT_EQ(target.Cells(2, 2)->BackColor(), clYellow);
  // The text of a formula cell is the formula as typed, not its result 3.
  EXPECT_EQ(target.Cells(3, 3)->Text(), QStringLiteral("=1+2"));

  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray before = file.readAll();
  file.close();
  // The range runs from 3 back to 2 and is refused. The same file name is used on purpose: the
  // bytes read before must still be there afterwards.
  EXPECT_THROW(source.SaveCellsToFile(3, 0, 2, 1, name), EInvalidOperation);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), before);
  file.close();

  // The selection starts at (0, 0) and is laid down at (0, 0), so the text keeps its place at (1,
  // 1). That cell of the target was not covered by the first load.
  source.SelectCells(0, 0, 1, 1);
  source.SaveSelectionToFile(name);
  target.LoadCellsFromFile(name, 0, 0, false);
  EXPECT_EQ(target.Cells(1, 1)->Text(), QStringLiteral("\u6C49\u5B57"));

  const QString other = dir.filePath("other.txt");
  QFile text(other);
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("no cells here");
  text.close();
  // A file that opens but holds no cells and a file that does not exist raise different
  // exceptions, so a caller can tell them apart.
  EXPECT_THROW(target.LoadCellsFromFile(other, 0, 0, false), EReadError);
  EXPECT_THROW(target.LoadCellsFromFile(dir.filePath("missing.cells"), 0, 0, false), EFOpenError);
}

}  // namespace
}  // namespace qel::testing
