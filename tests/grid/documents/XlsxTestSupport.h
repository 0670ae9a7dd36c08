#pragma once
// Workbooks for the .xlsx tests, written at test time by openpyxl (Debian's /usr/bin/python3
// with python3-openpyxl). A script gets `wb` (a new workbook), `ws` (its first sheet) and
// `path`; it fills them and the workbook is saved to path afterwards. `patch(part, old, new)`
// then rewrites the text of one part of the saved archive, for the forms openpyxl never
// writes itself (shared strings, shared formulas), and `add(part, text)` adds a part.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "WorkbookFacts.h"

namespace qel::testing {

inline bool HaveOpenpyxl() { return PythonCanImport(QStringLiteral("openpyxl, PIL")); }

#define QEL_REQUIRE_OPENPYXL()                                                                    \
  if (!::qel::testing::HaveOpenpyxl())                                                            \
  GTEST_SKIP() << "/usr/bin/python3 with openpyxl and PIL is needed to write the test workbooks " \
                  "(scripts/install-deps.sh tests)"

// Runs the script and answers the workbook's path; an empty path (with a test failure) when
// python failed.
inline QString WriteWorkbook(const QTemporaryDir& dir, const QString& script,
                             const QString& name = QStringLiteral("book.xlsx"), const QString& after = {}) {
  static const QString prelude = QStringLiteral(
      "import sys, zipfile, openpyxl\n"
      "from openpyxl.styles import *\n"
      "from openpyxl.comments import Comment\n"
      "path = sys.argv[1]\n"
      "wb = openpyxl.Workbook()\n"
      "ws = wb.active\n"
      "def patch(part, old, new):\n"
      "    with zipfile.ZipFile(path) as z:\n"
      "        items = [(i, z.read(i.filename)) for i in z.infolist()]\n"
      "    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:\n"
      "        for i, data in items:\n"
      "            if i.filename == part:\n"
      "                assert old.encode() in data, old\n"
      "                data = data.replace(old.encode(), new.encode())\n"
      "            z.writestr(i, data)\n"
      "def add(part, text):\n"
      "    with zipfile.ZipFile(path, 'a') as z:\n"
      "        z.writestr(part, text)\n");
  const QString path = dir.filePath(name);
  const PythonRun run =
      RunPython({QStringLiteral("-c"), prelude + script + QStringLiteral("\nwb.save(path)\n") + after, path});
  if (!run.Ok || !QFile::exists(path)) {
    ADD_FAILURE() << "python failed: " << run.Err;
    return {};
  }
  return path;
}

}  // namespace qel::testing
