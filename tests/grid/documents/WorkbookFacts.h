#pragma once
// Debian's /usr/bin/python3 run from the tests, and what openpyxl (python3-openpyxl) reads of a
// workbook we wrote, as JSON: see tests/data/excel/workbook_facts.py.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <string>

namespace qel::testing {

inline const QString kPython = QStringLiteral("/usr/bin/python3");

// What a run of Debian's python left: Ok when it ended normally with exit code 0.
struct PythonRun {
  bool Ok = false;
  QByteArray Out;
  std::string Err;
};

// Runs Debian's python with the arguments to its end: ctest bounds the run, and a busy machine
// can take minutes.
inline PythonRun RunPython(const QStringList& Arguments) {
  QProcess python;
  python.start(kPython, Arguments);
  const bool ended = python.waitForFinished(-1);
  return {ended && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0,
          python.readAllStandardOutput(), python.readAllStandardError().toStdString()};
}

// Whether Debian's python can import the modules, e.g. "openpyxl, PIL".
inline bool PythonCanImport(const QString& Modules) {
  return RunPython({QStringLiteral("-c"), QStringLiteral("import ") + Modules}).Ok;
}

inline bool CanReadBackWorkbooks() { return PythonCanImport(QStringLiteral("openpyxl")); }

#define SKIP_WITHOUT_WORKBOOK_FACTS()        \
  if (!::qel::testing::CanReadBackWorkbooks()) \
  GTEST_SKIP() << "/usr/bin/python3 cannot import openpyxl (python3-openpyxl)"

// What openpyxl reads of the workbook (see workbook_facts.py).
inline QJsonObject WorkbookFacts(const QString& Path) {
  const PythonRun run = RunPython({QStringLiteral(QEL_TEST_DATA "/excel/workbook_facts.py"), Path});
  EXPECT_TRUE(run.Ok) << run.Err;
  return QJsonDocument::fromJson(run.Out).object();
}

// Facts as compact JSON text, for comparisons that print what differs.
inline std::string Json(const QJsonObject& Facts) {
  return QJsonDocument(Facts).toJson(QJsonDocument::Compact).toStdString();
}

inline QJsonObject SheetFacts(const QJsonObject& Facts, const QString& Name) {
  return Facts[u"sheet"].toObject()[Name].toObject();
}

inline QJsonObject CellFacts(const QJsonObject& Sheet, const QString& Ref) {
  return Sheet[u"cells"].toObject()[Ref].toObject();
}

// Style then colour of the cell's left, top, right and bottom edges; "" for none.
inline QStringList Edges(const QJsonObject& Cell) {
  QStringList edges;
  for (const QJsonValue& edge : Cell[u"borders"].toArray()) {
    const QJsonArray e = edge.toArray();
    edges << (e[0].isNull() ? QString() : e[0].toString() + u' ' + e[1].toString());
  }
  return edges;
}

}  // namespace qel::testing
