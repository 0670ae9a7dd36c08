// Fuzz target of the stored cell record: a mode byte and a position byte choose the reader and
// the grid's situation (see RecordRoundTrip.h), the rest is the record. Whatever the bytes, the
// reader either refuses them with EReadError, leaving the cell as it was, or what it read saves,
// and the saved record reads and saves again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "RecordRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString fault = qel::testing::CellRoundTripFault(
      QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  if (!fault.isEmpty()) throw std::logic_error(fault.toStdString());
  return 0;
}
