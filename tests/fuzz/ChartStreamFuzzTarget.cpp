// Fuzz target of the chart stream reader. Whatever the bytes, the load either passes them over
// or refuses them with EReadError, leaving the chart exactly as it was, or the chart it read
// saves to bytes that read back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "FuzzApplication.h"
#include "grid/documents/QelChart.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"

namespace {

QByteArray Saved(qel::TQelChart& Chart) {
  qel::TMemoryStream stream;
  Chart.SaveToStream(&stream);
  return stream.ToByteArray();
}

void Load(qel::TQelChart& Chart, const QByteArray& Bytes) {
  qel::TStringStream stream(Bytes);
  Chart.LoadFromStream(&stream);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qel::fuzz::EnsureApplication();
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  qel::TQelChart chart;
  chart.AddSeries(qel::stPie)->Add(1, QStringLiteral("before"));
  const QByteArray before = Saved(chart);
  try {
    Load(chart, bytes);
  } catch (const qel::EReadError&) {
    if (Saved(chart) != before) throw std::logic_error("a refused stream changed the chart");
    return 0;
  }
  const QByteArray first = Saved(chart);
  qel::TQelChart again;
  Load(again, first);
  if (Saved(again) != first) throw std::logic_error("a saved chart reads back otherwise");
  return 0;
}
