// Fuzz target of pictures by content, as cell and column records store them: the picture
// registry picks the class by the first bytes and loads the picture, or the load is refused
// with EReadError. What loads must save, and the saved bytes must load again as a picture of
// the same class and size.
#include <QGuiApplication>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <typeinfo>

#include "grid/model/CellStream.h"
#include "platform/core/Exceptions.h"
#include "platform/drawing/Picture.h"

namespace {

// Metafiles lay out their text, which needs fonts and so an application.
void EnsureApplication() {
  if (QGuiApplication::instance()) return;
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "fuzz_picture";
  static char* argv[] = {name, nullptr};
  static QGuiApplication application(argc, argv);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnsureApplication();
  qel::TPicture picture;
  try {
    qel::LoadStoredPicture(picture, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  } catch (const qel::EReadError&) {
    return 0;
  }
  const QByteArray saved = qel::StoredPictureBytes(picture);
  if (saved.isEmpty()) return 0;
  qel::TPicture again;
  qel::LoadStoredPicture(again, saved);
  const qel::TGraphic& readBack = *again.Graphic();
  const qel::TGraphic& original = *picture.Graphic();
  if (typeid(readBack) != typeid(original) || again.Width() != picture.Width() ||
      again.Height() != picture.Height())
    throw std::logic_error("a saved picture reads back as another picture");
  return 0;
}
