#pragma once
// Small builders and readers shared by the GIF tests.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "graphics/gif/GIFPicture.h"

namespace qel::giftest {

// The message of the GIF error the action raises, or "no error".
inline QString ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const GIFException& e) {
    return e.Message();
  }
  return QStringLiteral("no error");
}

struct Warnings {
  QStringList texts;
  void Attach(TGIFPicture& image) {
    image.OnWarning = [this](TObject*, TGIFSeverity, const QString& message) {
      texts.append(message);
    };
  }
};

// A palette of n distinct colours.
inline std::vector<TColor> Colors(int n) {
  std::vector<TColor> colors;
  for (int i = 0; i < n; ++i) colors.push_back(RGB((i * 37) & 0xFF, (i * 91 + 17) & 0xFF, (i * 13 + 200) & 0xFF));
  return colors;
}

// Pixels with runs, repeats and noise, every value below colors.
inline std::vector<uint8_t> Pattern(int width, int height, int colors, int seed = 1) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
  uint32_t state = static_cast<uint32_t>(seed) * 2654435761u + 1;
  for (size_t i = 0; i < pixels.size(); ++i) {
    state = state * 1103515245u + 12345u;
    const int x = static_cast<int>(i % width);
    const int y = static_cast<int>(i / width);
    const int value = (state >> 16) % 4 == 0 ? static_cast<int>((state >> 8) % colors)
                                             : ((x / 3 + y / 2) % colors);
    pixels[i] = static_cast<uint8_t>(value);
  }
  return pixels;
}

// Appends a frame of the given pixels, with a local table when local is set.
inline TGIFSubImage* AddFrame(TGIFPicture& image, int left, int top, int width, int height,
                              const std::vector<uint8_t>& pixels, const std::vector<TColor>* local = nullptr) {
  auto* frame = new TGIFSubImage(&image);
  image.Images().Add(frame);
  frame->SetBounds(1, left);
  frame->SetBounds(2, top);
  frame->SetWidth(width);
  frame->SetHeight(height);
  if (local != nullptr)
    for (TColor color : *local) frame->ColorMap().Add(color);
  std::copy(pixels.begin(), pixels.end(), frame->Data());
  return frame;
}

inline std::unique_ptr<TGIFPicture> MakeImage(int width, int height, int colors, int seed = 1) {
  auto image = std::make_unique<TGIFPicture>();
  for (TColor color : Colors(colors)) image->ColorMap().Add(color);
  AddFrame(*image, 0, 0, width, height, Pattern(width, height, colors, seed));
  return image;
}

inline QByteArray Save(TGIFPicture& image) {
  TMemoryStream stream;
  image.SaveToStream(&stream);
  return stream.ToByteArray();
}

inline std::unique_ptr<TGIFPicture> Load(const QByteArray& bytes, Warnings* warnings = nullptr) {
  auto image = std::make_unique<TGIFPicture>();
  if (warnings != nullptr) warnings->Attach(*image);
  TStringStream stream(bytes);
  image->LoadFromStream(&stream);
  return image;
}

// Every frame as Qt's own GIF reader composes it.
inline std::vector<QImage> QtFrames(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "gif");
  std::vector<QImage> frames;
  QImage frame;
  while (reader.read(&frame)) frames.push_back(frame.convertToFormat(QImage::Format_ARGB32));
  return frames;
}

// The colour of a frame's pixel through its active colour table, as 0xAARRGGBB.
inline QRgb FrameColor(TGIFSubImage& frame, int x, int y) {
  const uint8_t index = frame.Data()[static_cast<size_t>(y) * frame.Width() + x];
  const TGIFColor& color = frame.ActiveColorMap().Entry(index);
  return qRgb(color.Red, color.Green, color.Blue);
}

// Whether Qt's picture of a full-screen opaque frame shows the frame's colours.
inline ::testing::AssertionResult SameAsQt(TGIFSubImage& frame, const QImage& qt) {
  if (qt.width() != frame.Width() || qt.height() != frame.Height())
    return ::testing::AssertionFailure() << "size " << qt.width() << "x" << qt.height();
  for (int y = 0; y < frame.Height(); ++y)
    for (int x = 0; x < frame.Width(); ++x)
      if (qt.pixel(x, y) != FrameColor(frame, x, y))
        return ::testing::AssertionFailure() << "pixel " << x << "," << y;
  return ::testing::AssertionSuccess();
}

inline QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray bytes;
  for (int value : values) bytes.append(static_cast<char>(value));
  return bytes;
}

}  // namespace qel::giftest
