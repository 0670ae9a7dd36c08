#pragma once
// Reads an .xlsx workbook (a zip archive of XML parts) whole into a TXlsxWorkbook. Every part is
// parsed before anything is returned; sizes and counts are checked and inflated parts bounded,
// so a malformed or hostile file raises EXlsxError and yields nothing half read.
#include <QByteArray>
#include <QString>

#include "grid/documents/XlsxWorkbook.h"

namespace qel {

class XlsxReader {
 public:
  // The largest inflated part and the largest sum of inflated parts the reader accepts.
  static constexpr qint64 MaxPartSize = 256LL << 20;
  static constexpr qint64 MaxTotalSize = 1LL << 30;
  // The sheet's size limits of the file format.
  static constexpr int MaxRows = 1048576;
  static constexpr int MaxCols = 16384;
  // The most items (cells, shared strings, merges, comments, pictures, column and row entries)
  // one workbook may make: a small file must not inflate into more than memory holds.
  static constexpr qint64 MaxItems = 10'000'000;

  static TXlsxWorkbook ReadFile(const QString& fileName);
  static TXlsxWorkbook ReadBytes(const QByteArray& data);
};

}  // namespace qel
