// Fuzz target of the OLE object stream reader. Whatever the bytes, the load either refuses them,
// leaving the container empty, or the object it took saves to exactly the bytes it read (the
// draw aspect as it was understood: any value but the icon's reads as content), and draws.
#include <QtEndian>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "FuzzApplication.h"
#include "grid/documents/QelOleCtnrs.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/drawing/Bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qel::fuzz::EnsureApplication();
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  qel::TCustomOleContainer container(nullptr);
  qel::TStringStream in(bytes);
  try {
    container.LoadFromStream(&in);
  } catch (const qel::EQelError&) {
    if (container.State() != qel::osEmpty) throw std::logic_error("a refused stream left an object");
    return 0;
  }
  qel::TMemoryStream out;
  container.SaveToStream(&out);
  QByteArray read = bytes.left(static_cast<qsizetype>(in.Position()));
  qToLittleEndian<std::uint32_t>(container.DrawAspect(), read.data() + 4);
  if (out.ToByteArray() != read) {
    throw std::logic_error("a loaded object saves other bytes");
  }
  qel::TBitmap bitmap;
  bitmap.SetSize(64, 64);
  for (std::uint32_t aspect : {qel::DVASPECT_CONTENT, qel::DVASPECT_ICON}) {
    container.Object().Draw(*bitmap.Canvas(), qel::TRect(0, 0, 64, 64), aspect);
  }
  return 0;
}
