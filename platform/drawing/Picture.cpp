/*
 * Keeps one registry of graphic classes and lets a picture pick from it by file extension, leading
 * bytes or clipboard format. A load creates a new graphic from the chosen factory, fills it and
 * only then passes it to Adopt, which replaces the old graphic, connects its events and reports
 * the change; a load that throws therefore leaves the picture as it was. Assigned graphics are
 * copied into a new object of the same class and take the same last step. Registry order matters,
 * because searches take the first match.
 */
#include "platform/drawing/Picture.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <typeinfo>

#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/drawing/Canvas.h"
#include "platform/drawing/Icons.h"

namespace qel {

// ---- pictures decoded by Qt ----

void TQtImageGraphic::Assign(const TPersistent* source) {
  // Matches any Qt-decoded class, so a PNG can be assigned to a JPEG: only the pixels are taken,
  // and saving still uses this object's own QtFormat.
  if (const auto* other = dynamic_cast<const TQtImageGraphic*>(source)) {
    SetImage(other->Image());
  } else if (const auto* bitmap = dynamic_cast<const TBitmap*>(source)) {
    SetImage(const_cast<TBitmap*>(bitmap)->ToImage());
  } else {
    TGraphic::Assign(source);
  }
}

void TQtImageGraphic::SetWidth(int) {
  throw EInvalidGraphicOperation(QStringLiteral("Cannot change the size of a %1 image").arg(QtFormat()));
}

void TQtImageGraphic::LoadFromStream(TStream* stream) {
  QImage image;
  if (!image.loadFromData(ReadToEnd(stream), QtFormat())) throw EInvalidGraphic(InvalidMessage());
  SetImage(image);
}

void TQtImageGraphic::SaveToStream(TStream* stream) {
  QImageWriter writer;
  writer.setFormat(QtFormat());
  // The default of -1 leaves the writer's own quality setting alone; JPEG passes 90.
  if (SaveQuality() > 0) writer.setQuality(SaveQuality());
  if (!WriteImage(stream, writer)) {
    throw EInvalidGraphicOperation(QStringLiteral("Cannot write the %1 image: %2")
                                       .arg(QtFormat(), writer.errorString()));
  }
}

// ---- the registry ----

namespace {

// The length is passed explicitly because a signature may contain zero bytes, where a C string
// would end. A head shorter than the signature does not match.
bool StartsWith(const QByteArray& head, const char* magic, int length) {
  return head.size() >= length && std::equal(magic, magic + length, head.constData());
}

template <class T>
TGraphicFactory Factory() {
  return [] { return std::make_unique<T>(); };
}

struct Registry {
  std::vector<TGraphicClassInfo> files;
  std::vector<std::pair<TClipboardFormat, TGraphicFactory>> clipboard;
};

Registry& TheRegistry() {
  // Built on first use, so code that registers formats during static initialisation finds the
  // built-in ones already there.
  static Registry registry = [] {
    Registry r;
    auto bmp = [](const QByteArray& h) { return StartsWith(h, "BM", 2); };
    auto jpeg = [](const QByteArray& h) { return StartsWith(h, "\xFF\xD8\xFF", 3); };
    auto png = [](const QByteArray& h) { return StartsWith(h, "\x89PNG\r\n\x1A\n", 8); };
    auto ico = [](const QByteArray& h) { return StartsWith(h, "\0\0\1\0", 4); };
    // "jpg" stands before "jpeg" so that GraphicExtension answers "jpg" for a JPEG.
    r.files = {
        {"bmp", "Bitmaps", Factory<TBitmap>(), bmp},
        {"jpg", "JPEG Image File", Factory<TJPEGImage>(), jpeg},
        {"jpeg", "JPEG Image File", Factory<TJPEGImage>(), jpeg},
        {"png", "Portable Network Graphics", Factory<TPngImage>(), png},
        {"ico", "Icons", Factory<TIcon>(), ico},
    };
    r.clipboard = {{CF_DIB, Factory<TBitmap>()}, {CF_BITMAP, Factory<TBitmap>()}};
    return r;
  }();
  return registry;
}

QString NormalExtension(const QString& extension) {
  // " .PNG" becomes "png"; only one leading dot is removed.
  QString e = extension.trimmed().toLower();
  if (e.startsWith(u'.')) e.remove(0, 1);
  return e;
}

// A new, empty graphic of the same registered class as graphic.
std::unique_ptr<TGraphic> NewOfSameClass(const TGraphic& graphic) {
  for (const auto& info : TheRegistry().files) {
    auto candidate = info.Create();
    const TGraphic& created = *candidate;
    // The registry stores factories, not types, so a sample is created to compare. The match is
    // exact: a subclass of a registered class is not found unless it is registered itself.
    if (typeid(created) == typeid(graphic)) return candidate;
  }
  throw EInvalidGraphic(QStringLiteral("Unregistered graphic class"));
}

}  // namespace

namespace {

std::vector<const TGraphicClassInfo*> FormatsOf(const std::type_info* GraphicClass) {
  std::vector<const TGraphicClassInfo*> formats;
  for (const auto& info : TheRegistry().files) {
    const auto created = info.Create();
    const TGraphic& graphic = *created;
    // These pointers lead into the registry's vector and hold only until the next registration.
    if (!GraphicClass || typeid(graphic) == *GraphicClass) formats.push_back(&info);
  }
  return formats;
}

}  // namespace

QString GraphicFilter(const std::type_info* GraphicClass) {
  const auto formats = FormatsOf(GraphicClass);
  QStringList masks;
  QStringList entries;
  for (const TGraphicClassInfo* info : formats) {
    const QString mask = QStringLiteral("*.") + info->Extension;
    masks << mask;
    entries << QStringLiteral("%1 (%2)|%2").arg(info->Description, mask);
  }
  // For JPEG the first entry is "All (*.jpg;*.jpeg)|*.jpg;*.jpeg", followed by one entry for each
  // extension.
  if (formats.size() > 1) entries.prepend(QStringLiteral("All (%1)|%1").arg(masks.join(u';')));
  return entries.join(u'|');
}

QString GraphicExtension(const std::type_info* GraphicClass) {
  const auto formats = FormatsOf(GraphicClass);
  return formats.empty() ? QString() : formats.front()->Extension;
}

// Gives the object's actual class, not TGraphic; a null graphic gives nullptr, which GraphicFilter
// takes as every format.
const std::type_info* GraphicClassOf(const TGraphic* Graphic) { return Graphic ? &typeid(*Graphic) : nullptr; }

void TPicture::RegisterFileFormat(const TGraphicClassInfo& info) {
  TGraphicClassInfo normal = info;
  normal.Extension = NormalExtension(info.Extension);
  auto& files = TheRegistry().files;
  // A later registration of an extension replaces the earlier one.
  std::erase_if(files, [&](const TGraphicClassInfo& i) { return i.Extension == normal.Extension; });
  // The replacement goes to the end, so it also moves behind the others in FindContent and
  // GraphicExtension.
  files.push_back(normal);
}

void TPicture::RegisterClipboardFormat(TClipboardFormat format, const TGraphicFactory& create) {
  auto& formats = TheRegistry().clipboard;
  std::erase_if(formats, [&](const auto& f) { return f.first == format; });
  formats.emplace_back(format, create);
}

bool TPicture::SupportsClipboardFormat(TClipboardFormat format) {
  for (const auto& f : TheRegistry().clipboard) {
    if (f.first == format) return true;
  }
  return false;
}

const TGraphicClassInfo* TPicture::FindExtension(const QString& extension) {
  const QString e = NormalExtension(extension);
  for (const auto& info : TheRegistry().files) {
    if (info.Extension == e) return &info;
  }
  return nullptr;
}

const TGraphicClassInfo* TPicture::FindContent(const QByteArray& head) {
  for (const auto& info : TheRegistry().files) {
    // Classes without a signature are skipped, as calling an empty std::function would throw.
    if (info.Recognise && info.Recognise(head)) return &info;
  }
  return nullptr;
}

// ---- the picture ----

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Changed() {
  if (OnChange) OnChange(this);
}

void TPicture::Adopt(std::unique_ptr<TGraphic> graphic) {
  graphic_ = std::move(graphic);
  if (graphic_) {
    // The handlers capture this picture, which owns the graphic, and pass the picture on as the
    // sender.
    graphic_->OnChange = [this](TObject*) { Changed(); };
    graphic_->OnProgress = [this](TObject*, TProgressStage stage, std::uint8_t percent,
                                  bool redraw, const TRect& r, const QString& msg) {
      if (OnProgress) OnProgress(this, stage, percent, redraw, r, msg);
    };
  }
  Changed();
}

void TPicture::SetGraphic(TGraphic* value) {
  if (!value) {
    Adopt(nullptr);
    return;
  }
  // Setting the graphic already held does nothing and reports no change.
  if (value == graphic_.get()) return;
  auto copy = NewOfSameClass(*value);
  copy->Assign(value);
  Adopt(std::move(copy));
}

TBitmap* TPicture::Bitmap() {
  auto* bitmap = dynamic_cast<TBitmap*>(graphic_.get());
  if (!bitmap) {
    // This destroys a graphic of another class, so pointers taken earlier from Graphic() no longer
    // hold, and OnChange fires.
    Adopt(std::make_unique<TBitmap>());
    bitmap = static_cast<TBitmap*>(graphic_.get());
  }
  return bitmap;
}

void TPicture::LoadFromFile(const QString& fileName) {
  const QString extension = QFileInfo(fileName).suffix();
  const TGraphicClassInfo* info = FindExtension(extension);
  if (!info) {
    throw EInvalidGraphic(QStringLiteral("Unknown picture file extension (.%1)").arg(extension));
  }
  auto graphic = info->Create();
  graphic->LoadFromFile(fileName);
  Adopt(std::move(graphic));
}

void TPicture::SaveToFile(const QString& fileName) {
  if (graphic_) graphic_->SaveToFile(fileName);
}

void TPicture::LoadFromStream(TStream* stream) {
  const std::int64_t start = stream->Position();
  QByteArray head(16, '\0');
  // Cut to the bytes really read: a 3-byte stream cannot match the 8-byte PNG signature.
  head.resize(qsizetype(stream->Read(head.data(), head.size())));
  // The graphic must read its signature again, so the stream goes back first; it must be able to
  // seek.
  stream->SetPosition(start);
  const TGraphicClassInfo* info = FindContent(head);
  if (!info) throw EInvalidGraphic(QStringLiteral("Unknown picture format"));
  auto graphic = info->Create();
  graphic->LoadFromStream(stream);
  Adopt(std::move(graphic));
}

void TPicture::SaveToStream(TStream* stream) {
  if (graphic_) graphic_->SaveToStream(stream);
}

void TPicture::LoadFromClipboardFormat(TClipboardFormat format, const QByteArray& data) {
  for (const auto& f : TheRegistry().clipboard) {
    // Formats other than the one asked for are passed over; the first match loads and ends the
    // search.
    if (f.first != format) continue;
    auto graphic = f.second();
    graphic->LoadFromClipboardFormat(format, data);
    Adopt(std::move(graphic));
    return;
  }
  throw EInvalidGraphic(QStringLiteral("Unsupported clipboard format"));
}

void TPicture::SaveToClipboardFormat(TClipboardFormat& format, QByteArray& data) {
  if (graphic_) graphic_->SaveToClipboardFormat(format, data);
}

void TPicture::Assign(const TPersistent* source) {
  if (!source) {
    SetGraphic(nullptr);
  } else if (const auto* picture = dynamic_cast<const TPicture*>(source)) {
    // An empty source picture passes nullptr and so empties this one; assigning a picture to
    // itself ends at SetGraphic's same-pointer check.
    SetGraphic(picture->graphic_.get());
  } else if (const auto* graphic = dynamic_cast<const TGraphic*>(source)) {
    // The cast only fits the parameter type: SetGraphic copies from the graphic and does not keep
    // the pointer.
    SetGraphic(const_cast<TGraphic*>(graphic));
  } else {
    TPersistent::Assign(source);
  }
}

}  // namespace qel
