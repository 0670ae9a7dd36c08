/*
 * Decodes and encodes icons, and keeps lists of equally sized images that are drawn by alpha. An
 * icon load tries the sizes in the data and stores the winner as ARGB32. A bitmap added to a list
 * has its mask turned into alpha, is cut into cells, and is then announced by Changed, which calls
 * the list's own handler before the links. List and link hold raw pointers to each other, so each
 * clears the other's when it is destroyed.
 */
#include "platform/drawing/Icons.h"

#include <algorithm>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/drawing/Canvas.h"
#include "platform/drawing/QtBridge.h"

namespace qel {

// ---- icons ----

void TIcon::Assign(const TPersistent* source) {
  if (const auto* icon = dynamic_cast<const TIcon*>(source)) {
    SetImage(icon->Image());
  } else {
    TGraphic::Assign(source);
  }
}

void TIcon::SetWidth(int) {
  throw EInvalidGraphicOperation(QStringLiteral("Cannot change the size of an icon"));
}

void TIcon::SetImage(const QImage& image) { ReplaceImage(image.convertToFormat(QImage::Format_ARGB32)); }

namespace {

// An icon file is a 6-byte header and a 16-byte directory entry per image: a header that
// claims more entries than the data can hold names images that are not there.
int IconEntriesInData(const QByteArray& data, int claimed) {
  constexpr int kHeaderSize = 6;
  constexpr int kEntrySize = 16;
  // 38 bytes leave room for (38 - 6) / 16 = 2 entries, so a claim of 5 becomes 2; data shorter
  // than the header gives 0.
  const qsizetype room = std::max<qsizetype>(data.size() - kHeaderSize, 0) / kEntrySize;
  return static_cast<int>(std::min<qsizetype>(claimed, room));
}

}  // namespace

void TIcon::LoadFromStream(TStream* stream) {
  QByteArray data = ReadToEnd(stream);
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "ICO");
  QImage best;
  // The file may hold several sizes; the largest one is the icon.
  const int entries = IconEntriesInData(data, reader.imageCount());
  // One read is tried even when the count is 0, and a failed jump to image 0 is tolerated because
  // the reader starts there.
  for (int i = 0; i < std::max(entries, 1); ++i) {
    if (!reader.jumpToImage(i) && i > 0) break;
    const QImage image = reader.read();
    // A null best has area 0, so the first decoded image replaces it; on equal areas the earlier
    // image stays.
    if (!image.isNull() && image.width() * image.height() > best.width() * best.height()) {
      best = image;
    }
  }
  if (best.isNull()) throw EInvalidGraphic(QStringLiteral("Icon image is not valid"));
  SetImage(best);
}

void TIcon::SaveToStream(TStream* stream) {
  QImageWriter writer;
  writer.setFormat("ICO");
  if (!WriteImage(stream, writer)) {
    throw EInvalidGraphicOperation(QStringLiteral("Cannot write the icon"));
  }
}

// ---- image lists ----

struct TImageList::Images {
  std::vector<QImage> list;
};

TImageList::TImageList(TComponent* owner) : TComponent(owner), images_(std::make_unique<Images>()) {}
TImageList::~TImageList() {
  for (TChangeLink* link : links_) link->sender_ = nullptr;
}

TChangeLink::~TChangeLink() {
  if (sender_) sender_->UnRegisterChanges(this);
}

void TImageList::RegisterChanges(TChangeLink* link) {
  // Registering again with the same list adds no second entry, so the link is called once per
  // change.
  if (link->sender_ == this) return;
  if (link->sender_) link->sender_->UnRegisterChanges(link);
  link->sender_ = this;
  links_.push_back(link);
}

void TImageList::UnRegisterChanges(TChangeLink* link) {
  std::erase(links_, link);
  if (link->sender_ == this) link->sender_ = nullptr;
}

int TImageList::Count() const { return static_cast<int>(images_->list.size()); }

void TImageList::Changed() {
  if (OnChange) OnChange(this);
  // A handler may unregister its link, so walk a copy.
  const std::vector<TChangeLink*> links = links_;
  for (TChangeLink* link : links) {
    // An earlier handler may have destroyed this link, so its pointer is looked up in the live
    // list before it is used.
    if (std::find(links_.begin(), links_.end(), link) == links_.end()) continue;
    if (link->OnChange) link->OnChange(this);
  }
}

void TImageList::SetSize(int width, int height) {
  if (width < 1 || height < 1) {
    throw EInvalidOperation(QStringLiteral("Invalid image size %1 x %2").arg(width).arg(height));
  }
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  // The new size is already set here, so handlers called by Changed see it together with the empty
  // list.
  images_->list.clear();
  Changed();
}

int TImageList::AddPieces(const QImage& image) {
  const int first = Count();
  // With a width_ of 16, an image 40 wide gives 2 pieces and its last 8 columns are dropped; one
  // 10 wide gives 1 piece with 6 transparent columns.
  const int pieces = std::max(1, image.width() / width_);
  for (int i = 0; i < pieces; ++i) {
    QImage piece(width_, height_, QImage::Format_ARGB32);
    piece.fill(Qt::transparent);
    for (int y = 0; y < std::min(height_, image.height()); ++y) {
      for (int x = 0; x < width_ && i * width_ + x < image.width(); ++x) {
        piece.setPixel(x, y, image.pixel(i * width_ + x, y));
      }
    }
    images_->list.push_back(piece);
  }
  Changed();
  return first;
}

int TImageList::Add(TBitmap* image, TBitmap* mask) {
  if (!image || image->Empty()) return -1;
  QImage pixels = image->ToImage().convertToFormat(QImage::Format_ARGB32);
  if (mask && !mask->Empty()) {
    const QImage bits = mask->ToImage();
    for (int y = 0; y < std::min(pixels.height(), bits.height()); ++y) {
      for (int x = 0; x < std::min(pixels.width(), bits.width()); ++x) {
        // Any mask colour but black clears the pixel to transparent; the mask's own alpha is
        // ignored, and pixels beyond the mask's edges stay as they are.
        if ((bits.pixel(x, y) & 0xFFFFFF) != 0) pixels.setPixel(x, y, 0);
      }
    }
  }
  return AddPieces(pixels);
}

int TImageList::AddMasked(TBitmap* image, TColor maskColor) {
  if (!image || image->Empty()) return -1;
  TBitmap mask;
  mask.SetImage(image->MaskImage(maskColor));
  return Add(image, &mask);
}

void TImageList::Delete(int index) {
  if (index < 0 || index >= Count()) {
    throw EInvalidOperation(QStringLiteral("Image list index %1 out of bounds").arg(index));
  }
  images_->list.erase(images_->list.begin() + index);
  Changed();
}

void TImageList::Clear() {
  images_->list.clear();
  Changed();
}

void TImageList::Draw(TCanvas* canvas, int x, int y, int index, bool enabled) {
  if (!canvas || index < 0 || index >= Count()) return;
  // The copy shares its pixels with the list until greying writes to it, so the stored image keeps
  // its colours.
  QImage image = images_->list[size_t(index)];
  if (!enabled) {
    // Greyed: every visible pixel becomes a light grey of its own brightness.
    for (int py = 0; py < image.height(); ++py) {
      for (int px = 0; px < image.width(); ++px) {
        const QRgb p = image.pixel(px, py);
        // Black (0) becomes 128 and white (255) becomes 128 + 127 = 255; alpha is kept.
        const int grey = 128 + qGray(p) / 2;
        image.setPixel(px, py, qRgba(grey, grey, grey, qAlpha(p)));
      }
    }
  }
  canvas->AlphaBlendImage(Bounds(x, y, width_, height_), image, Rect(0, 0, width_, height_));
}

}  // namespace qel
