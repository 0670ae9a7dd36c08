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
  // What an archive of a given size may cost besides: its parts inflate about ten times and
  // hold an item in every few bytes it stores, so these bounds leave real workbooks a wide
  // margin and refuse a few kilobytes that would inflate into gigabytes early.
  static constexpr qint64 InflatedPerByte = 64;
  static constexpr qint64 LeastInflated = 16LL << 20;
  static constexpr qint64 ItemsPerByte = 4;
  static constexpr qint64 LeastItems = 262'144;
  // Elements nested deeper than any part of a real workbook are damage.
  static constexpr int MaxDepth = 100;

  static TXlsxWorkbook ReadFile(const QString& fileName);
  static TXlsxWorkbook ReadBytes(const QByteArray& data);
};

}  // namespace qel
