#pragma once
// Round trips of stored cell and column records, driven by one input: a few leading bytes that
// choose the situation (the reader, the document version, the unit, the grid's state), then the
// record. Shared by the fuzz targets of the records and by the tests of the inputs they found.
//
// Cell input: mode byte, position byte, then a cell record. Mode bits 0-1 the reader (0 paste,
// 1 document, 2 copy texts, 3 paste keeping texts), bit 2 apply sizes, bits 4-5 the document
// version (8, 11, 15, 719), bit 6 millimetres, bit 7 the grid is loading. The position byte
// picks one cell of a 4 x 4 grid: row from bits 2-3, column from bits 0-1.
//
// Column input: mode byte, then the framed column record. Mode bits 0-1 the document version
// (8, 11, 15, 719), bit 2 the grid is loading, bit 3 millimetres, bit 4 a cell of the column
// exists, bits 5-6 the column.
#include <QByteArray>
#include <QString>

namespace qel::testing {

// What breaks when the input's record is read, saved, and the saved record read and saved
// again; empty when nothing does. A record the reader refuses with EReadError must leave the
// cell (column) as it was; other exceptions pass on.
QString CellRoundTripFault(const QByteArray& input);
QString ColumnRoundTripFault(const QByteArray& input);

}  // namespace qel::testing
