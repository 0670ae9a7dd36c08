// Fuzz target of the print-settings reader. The first byte chooses the document version the
// block is read as (below 9: texts in ANSI); whatever the rest, the load either refuses it
// with EReadError, leaving every setting as it was, or the settings it read save to bytes that
// read back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "FuzzApplication.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/printing/Printers.h"
#include "print/QelPrint.h"

namespace {

QByteArray Saved(qel::TQelPrint& Print) {
  qel::TMemoryStream stream;
  Print.SaveToStream(&stream);
  return stream.ToByteArray();
}

void Load(qel::TQelPrint& Print, const QByteArray& Bytes) {
  qel::TStringStream stream(Bytes);
  Print.LoadFromStream(&stream);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qel::fuzz::EnsureApplication();
  if (size < 1) return 0;
  static const bool noPrinters = (qel::Printer()->SetPrinterList({}), true);
  (void)noPrinters;
  const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
  qel::TQelPrint print(nullptr);
  print.SetVersion(data[0] % 16);
  print.ReportTitle().Text = QStringLiteral("before");
  const QByteArray before = Saved(print);
  try {
    Load(print, bytes);
  } catch (const qel::EReadError&) {
    if (Saved(print) != before) throw std::logic_error("a refused block changed the settings");
    return 0;
  }
  const QByteArray first = Saved(print);
  qel::TQelPrint again(nullptr);
  again.SetVersion(15);
  Load(again, first);
  if (Saved(again) != first) throw std::logic_error("saved settings read back otherwise");
  return 0;
}
