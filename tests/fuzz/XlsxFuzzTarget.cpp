// Fuzz target of the .xlsx reader: whatever the bytes, reading either succeeds or raises
// EXlsxError; what it reads must keep the model's promises (cells in order, style indexes
// valid, ranges inside the sheet), and every cell must render its text and sizes.
//
// Input starting with "PK" is taken as the archive itself. Any other input is a list of parts,
// each "@@ name" on a line of its own followed by the part's text, packed into an archive here
// (by libzip): mutations then reach the XML instead of breaking the archive's checksums.
#include <zip.h>

#include <QByteArray>
#include <QList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "grid/documents/ExcelImport.h"
#include "grid/documents/XlsxNumberFormat.h"
#include "grid/documents/XlsxReader.h"

namespace {

using namespace qel;

void Require(bool condition) {
  if (!condition) std::abort();
}

QByteArray PackParts(const QByteArray& input) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_source_keep(buffer);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  QList<QByteArray> bodies;  // kept alive until the archive is written
  const QByteArray text = '\n' + input;
  qsizetype at = text.indexOf("\n@@ ");
  while (archive && at >= 0) {
    const qsizetype nameEnd = text.indexOf('\n', at + 4);
    const qsizetype next = nameEnd < 0 ? -1 : text.indexOf("\n@@ ", nameEnd);
    const QByteArray name = text.mid(at + 4, (nameEnd < 0 ? text.size() : nameEnd) - at - 4);
    const QByteArray body = nameEnd < 0 ? QByteArray() : text.mid(nameEnd + 1, (next < 0 ? text.size() : next) - nameEnd - 1);
    bodies << body;
    zip_source_t* part = zip_source_buffer(archive, bodies.last().constData(), bodies.last().size(), 0);
    if (part && zip_file_add(archive, name.constData(), part, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) zip_source_free(part);
    at = next;
  }
  QByteArray packed;
  const bool closed = archive && zip_close(archive) == 0;
  if (archive && !closed) zip_discard(archive);
  if (closed && zip_source_open(buffer) == 0) {
    char chunk[65536];
    zip_int64_t got = 0;
    while ((got = zip_source_read(buffer, chunk, sizeof chunk)) > 0) packed.append(chunk, got);
    zip_source_close(buffer);
  }
  zip_source_free(buffer);
  zip_error_fini(&error);
  return packed;
}

void CheckSheet(const TXlsxWorkbook& book, const TXlsxSheet& sheet) {
  for (std::size_t i = 0; i < sheet.Cells.size(); ++i) {
    const TXlsxCell& cell = sheet.Cells[i];
    Require(cell.Row >= 0 && cell.Row < XlsxReader::MaxRows && cell.Col >= 0 && cell.Col < XlsxReader::MaxCols);
    Require(cell.Style >= 0 && static_cast<std::size_t>(cell.Style) < book.Styles.size());
    if (i > 0) Require(std::pair(sheet.Cells[i - 1].Row, sheet.Cells[i - 1].Col) < std::pair(cell.Row, cell.Col));
    Require(sheet.Cell(cell.Row, cell.Col) == &cell);
    ExcelText(book, cell);
    ExcelFormula(cell);
    ExcelColumnWidth(sheet, cell.Col);
    ExcelRowHeight(sheet, cell.Row);
  }
  for (const TXlsxRange& merge : sheet.Merges)
    Require(merge.FirstRow <= merge.LastRow && merge.FirstCol <= merge.LastCol && merge.LastRow < XlsxReader::MaxRows &&
            merge.LastCol < XlsxReader::MaxCols && merge.FirstRow >= 0 && merge.FirstCol >= 0);
  const TExcelUsedRange used = ExcelUsedRange(sheet);
  Require(used.LastRow >= 1 && used.LastRow <= XlsxReader::MaxRows && used.LastCol >= 1 && used.LastCol <= XlsxReader::MaxCols);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  TXlsxWorkbook book;
  try {
    book = XlsxReader::ReadBytes(input.startsWith("PK") ? input : PackParts(input));
  } catch (const EXlsxError&) {
    return 0;
  }
  Require(!book.Sheets.empty() && !book.Styles.empty());
  for (const TXlsxSheet& sheet : book.Sheets) CheckSheet(book, sheet);
  // Every style's format renders a few values.
  for (const TXlsxStyle& style : book.Styles)
    for (double value : {0.0, -1.5, 45000.25, 1e300}) FormatXlsxNumber(value, style.NumberFormat, book.Date1904);
  return 0;
}
