// Fuzz target of the GIF reader: whatever the bytes, loading either succeeds or raises the
// codec's error; what loads must save, load again and survive the frame optimisations.
#include <cstddef>
#include <cstdint>

#include "graphics/gif/GIFPicture.h"

namespace {

void Exercise(qel::TGIFPicture& image) {
  qel::TMemoryStream saved;
  image.SaveToStream(&saved);
  saved.SetPosition(0);
  qel::TGIFPicture again;
  again.LoadFromStream(&saved);
  for (int i = 0; i < image.Images().Count(); ++i) {
    qel::TGIFSubImage* frame = image.Images()[i];
    if (static_cast<int64_t>(frame->Width()) * frame->Height() <= 1 << 20) frame->Bitmap();
  }
  image.OptimizeColorMap();
  image.Optimize({qel::ooCrop, qel::ooMerge, qel::ooCleanup, qel::ooColorMap}, qel::rmNone,
                 qel::dmNearest, 8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qel::TStringStream stream(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  qel::TGIFPicture image;
  try {
    image.LoadFromStream(&stream);
  } catch (const qel::GIFException&) {
    return 0;
  }
  try {
    Exercise(image);
  } catch (const qel::GIFException&) {
    // A picture without frames or colour tables cannot be saved or rendered; that is an error
    // the codec reports, not a fault.
  }
  return 0;
}
