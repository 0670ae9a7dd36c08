// Fuzz target of the BMP reader: whatever the bytes, loading either succeeds or raises the
// bitmap's error; what loads draws onto a small canvas, saves, and the saved file loads again
// and saves to the same bytes.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "FuzzApplication.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/drawing/Bitmap.h"

namespace {

QByteArray Saved(qel::TBitmap& bitmap) {
  qel::TMemoryStream stream;
  bitmap.SaveToStream(&stream);
  return stream.ToByteArray();
}

void Exercise(qel::TBitmap& bitmap) {
  qel::TBitmap target;
  target.SetSize(64, 48);
  target.Canvas()->StretchDraw(qel::Rect(0, 0, 64, 48), &bitmap);
  const QByteArray saved = Saved(bitmap);
  qel::TStringStream stream(saved);
  qel::TBitmap again;
  try {
    again.LoadFromStream(&stream);
  } catch (const qel::EInvalidGraphic&) {
    throw std::logic_error("the saved bitmap is refused");
  }
  if (Saved(again) != saved) throw std::logic_error("the saved bitmap reads back differently");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qel::fuzz::EnsureApplication();
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  qel::TStringStream stream(bytes);
  qel::TBitmap bitmap;
  try {
    bitmap.LoadFromStream(&stream);
  } catch (const qel::EInvalidGraphic&) {
    return 0;
  }
  // A few bytes of run-length data can stand for millions of pixels; drawing and saving those
  // only measures the machine.
  if (static_cast<int64_t>(bitmap.Width()) * bitmap.Height() <= 1 << 20) Exercise(bitmap);
  return 0;
}
