#pragma once
// The common ground of graphics that hold one decoded image (icons, JPEG, PNG): they keep the
// size they were decoded with and draw by the image's alpha channel.
#include <memory>

#include "platform/drawing/Graphics.h"

class QImage;
class QImageWriter;

namespace qel {

class TImageGraphic : public TGraphic {
 public:
  TImageGraphic();
  ~TImageGraphic() override;
  void Draw(TCanvas& canvas, const TRect& rect) override;
  bool Empty() const override;
  int Width() const override;
  int Height() const override;
  // Changing the size raises, as SetWidth does in each class.
  void SetHeight(int value) override;
  const QImage& Image() const { return *image_; }

 protected:
  void ReplaceImage(const QImage& image);
  // The bytes from the stream's position to its end.
  static QByteArray ReadToEnd(TStream* stream);
  // Encodes the image with writer into stream; false (nothing written) when the writer fails.
  bool WriteImage(TStream* stream, QImageWriter& writer) const;

 private:
  std::unique_ptr<QImage> image_;
};

}  // namespace qel
