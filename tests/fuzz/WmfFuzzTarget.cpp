// Fuzz target of the placeable WMF reader: inputs without an EMF header go through the
// metafile picture, which reads them as WMF.
#include <cstddef>
#include <cstdint>

#include "MetafileFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  qel::TStringStream head(bytes);
  if (!qel::TMetafileEn::TestEMF(&head)) qel::fuzz::FuzzMetafile(bytes);
  return 0;
}
