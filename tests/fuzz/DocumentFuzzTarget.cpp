// Fuzz target of the grid document reader: the input is a stored document. Whatever the bytes,
// the load either refuses them (EReadError, or a message for bytes of another kind) leaving the
// grid exactly as it was, or the grid it filled saves, and that document loads into another
// grid which saves the same bytes again.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "FuzzApplication.h"
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/services/MessageBoxes.h"

namespace {

QByteArray Saved(qel::TCustomQelGrid& Grid) {
  qel::TMemoryStream stream;
  Grid.SaveToStream(&stream, false, true);
  return stream.ToByteArray();
}

// True when the grid took the document.
bool Load(qel::TCustomQelGrid& Grid, const QByteArray& Bytes) {
  qel::TMemoryStream stream;
  stream.WriteBuffer(Bytes.constData(), Bytes.size());
  qel::MessageBoxService().Reset();
  try {
    Grid.LoadFromStream(&stream);
  } catch (const qel::EReadError&) {
    return false;
  }
  return qel::MessageBoxService().Log().empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qel::fuzz::EnsureApplication();
  const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  qel::TQelGrid grid(nullptr);
  grid.Cells(0, 0)->SetText(QStringLiteral("before"));
  const QByteArray before = Saved(grid);
  if (!Load(grid, input)) {
    if (Saved(grid) != before) throw std::logic_error("a refused document changed the grid");
    return 0;
  }
  const QByteArray first = Saved(grid);
  qel::TQelGrid again(nullptr);
  if (!Load(again, first)) throw std::logic_error("a saved document does not load");
  if (Saved(again) != first) throw std::logic_error("a loaded document saves other bytes");
  return 0;
}
