/*
 * Holds one decoded image for its subclasses, which read the bytes with ReadToEnd, store the
 * decoded result through ReplaceImage and encode it again through WriteImage.
 */
#include "platform/drawing/ImageGraphic.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <algorithm>

#include "platform/core/Streams.h"
#include "platform/drawing/Canvas.h"

namespace qel {

TImageGraphic::TImageGraphic() : image_(std::make_unique<QImage>()) {}
TImageGraphic::~TImageGraphic() = default;
bool TImageGraphic::Empty() const { return image_->isNull(); }
int TImageGraphic::Width() const { return image_->width(); }
int TImageGraphic::Height() const { return image_->height(); }
// Goes through the virtual SetWidth, so a subclass that refuses a new width refuses a new height
// too.
void TImageGraphic::SetHeight(int value) { SetWidth(value); }

void TImageGraphic::Draw(TCanvas& canvas, const TRect& rect) {
  if (Empty()) return;
  canvas.AlphaBlendImage(rect, *image_, Rect(0, 0, Width(), Height()));
}

void TImageGraphic::ReplaceImage(const QImage& image) {
  *image_ = image;
  Changed();
}

QByteArray TImageGraphic::ReadToEnd(TStream* stream) {
  const std::int64_t left = stream->Size() - stream->Position();
  // A position past the end gives an empty array instead of a negative size.
  QByteArray data(qsizetype(std::max<std::int64_t>(left, 0)), '\0');
  stream->ReadBuffer(data.data(), data.size());
  return data;
}

bool TImageGraphic::WriteImage(TStream* stream, QImageWriter& writer) const {
  QByteArray data;
  // Encoding goes to memory first, so a failed write leaves the stream untouched.
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  writer.setDevice(&buffer);
  const bool written = writer.write(*image_);
  writer.setDevice(nullptr);  // the buffer ends here; the writer keeps its error text
  if (written) stream->WriteBuffer(data.constData(), data.size());
  return written;
}

}  // namespace qel
