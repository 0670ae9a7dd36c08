// Fuzz target of the stored column record: a mode byte chooses the document version and the
// grid's situation (see RecordRoundTrip.h), the rest is the framed record. Whatever the bytes,
// the reader either refuses them with EReadError, leaving the column as it was, or what it read
// saves, and the saved record reads and saves again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "RecordRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString fault = qel::testing::ColumnRoundTripFault(
      QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  if (!fault.isEmpty()) throw std::logic_error(fault.toStdString());
  return 0;
}
