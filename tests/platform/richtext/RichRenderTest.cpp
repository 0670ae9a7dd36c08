/*
 * Checks drawing and measuring of rich text by the pixels left on an image and the text positions
 * returned. Each test reads RTF into a document; the drawing tests turn a pixel rectangle into
 * twips, run FormatRange on an in-memory canvas and compare the result with RichTextLength or with
 * the box of non-white pixels. MeasureRichHeight is checked against FormatRange, so measuring and
 * drawing must agree on where lines break.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTextDocument>

#include "platform/drawing/Canvas.h"
#include "platform/richtext/RichRender.h"
#include "platform/richtext/RichText.h"
#include "platform/richtext/RtfReader.h"
#include "tests/platform/richtext/RichTestSupport.h"

namespace qel {
namespace {

// A canvas on a white image whose device claims a resolution (a printer page at 192 dpi shows
// what the screen shows at 200 %).
class PageCanvas : public TCanvas {
 public:
  PageCanvas(int width, int height, int dpi) : image_(width, height, QImage::Format_RGB32), dpi_(dpi) {
    // A new QImage has undefined pixels, and Ink counts whatever is not pure white.
    image_.fill(Qt::white);
    SetSurface(&image_);
  }
  // image_ is destroyed before the TCanvas base, so the surface is detached while the image still
  // exists.
  ~PageCanvas() override { SetSurface(nullptr); }
  int DeviceCaps(int index) const override {
    return index == LOGPIXELSX || index == LOGPIXELSY ? dpi_ : TCanvas::DeviceCaps(index);
  }
  const QImage& Image() const { return image_; }

 private:
  QImage image_;
  int dpi_;
};

// The bounding box of every pixel that is not white; empty when there is none.
QRect Ink(const QImage& image) {
  // A default QRect is null, and uniting it with a pixel gives just that pixel, so the first hit
  // needs no special case.
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != qRgb(255, 255, 255)) box |= QRect(x, y, 1, 1);
  return box;
}

// A twip is 1/1440 inch, so at 96 dpi a pixel is exactly 15 twips: {20, 30, 140, 190} becomes
// {300, 450, 2100, 2850}.
TRect Twips(const TRect& pixels, int dpi = 96) {
  return {pixels.Left * 1440 / dpi, pixels.Top * 1440 / dpi, pixels.Right * 1440 / dpi, pixels.Bottom * 1440 / dpi};
}

std::unique_ptr<QTextDocument> Document(const QByteArray& rtf) {
  auto document = std::make_unique<QTextDocument>();
  ReadRichText(rtf, *document);
  return document;
}

const QByteArray Sample =
    "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs20 "
    "{\\b Bold} and {\\cf1 red} words wrap inside the rectangle\\par\\qc centred\\par last line}";

TEST(RichRender, DrawsInsideTheRectangleAtScreenScale) {
  auto document = Document(Sample);
  PageCanvas canvas(240, 200, 96);
  const TRect area{20, 30, 140, 190};
  // The range {0, -1} runs from the first character to the end of the text.
  FORMATRANGE range{&canvas, &canvas, Twips(area), Twips(area), {0, -1}};
  EXPECT_EQ(FormatRange(*document, range, true), RichTextLength(*document));
  const QRect ink = Ink(canvas.Image());
  ASSERT_FALSE(ink.isEmpty());
  // TRect holds edges but QRect takes a size: 140 - 20 = 120 wide, 190 - 30 = 160 high.
  EXPECT_TRUE(QRect(20, 30, 120, 160).contains(ink)) << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
  // Red text is drawn red, and the rest in the automatic colour, black.
  bool red = false, black = false;
  for (int y = ink.top(); y <= ink.bottom(); ++y)
    for (int x = ink.left(); x <= ink.right(); ++x) {
      // The match is exact, so blended glyph edges don't count; one fully covered pixel is enough.
      red |= canvas.Image().pixel(x, y) == qRgb(255, 0, 0);
      black |= canvas.Image().pixel(x, y) == qRgb(0, 0, 0);
    }
  EXPECT_TRUE(red);
  EXPECT_TRUE(black);
}

TEST(RichRender, TwiceTheResolutionDrawsTheSameLinesTwiceAsLarge) {
  auto document = Document(Sample);
  const TRect area{0, 0, 120, 160};
  PageCanvas screen(200, 200, 96);
  FORMATRANGE atScreen{&screen, &screen, Twips(area), Twips(area), {0, -1}};
  FormatRange(*document, atScreen, true);
  // The same rectangle in twips on a 192 dpi device covers twice the pixels.
  PageCanvas page(400, 400, 192);
  // Twips keeps its default 96 dpi here on purpose: 120 pixels are 1800 twips, which the 192 dpi
  // page shows as 240 pixels.
  FORMATRANGE atPage{&page, &page, Twips(area), Twips(area), {0, -1}};
  FormatRange(*document, atPage, true);
  const QRect small = Ink(screen.Image());
  const QRect large = Ink(page.Image());
  ASSERT_FALSE(small.isEmpty());
  EXPECT_TRUE(QRect(0, 0, 240, 320).contains(large));
  // Doubling a screen edge also doubles its rounding to whole pixels, hence the tolerance.
  EXPECT_NEAR(large.left(), 2 * small.left(), 3);
  EXPECT_NEAR(large.top(), 2 * small.top(), 3);
  EXPECT_NEAR(large.width(), 2 * small.width(), 4);
  EXPECT_NEAR(large.height(), 2 * small.height(), 4);
}

TEST(RichRender, MeasuredHeightIsTheHeightThatHoldsEverything) {
  auto document = Document(Sample);
  for (int width : {60, 120, 400}) {
    const int height = MeasureRichHeight(*document, width);
    ASSERT_GT(height, 0);
    // The 40 spare rows let ink below the measured height show up instead of being cut off by the
    // image edge.
    PageCanvas canvas(width, height + 40, 96);
    FORMATRANGE exact{&canvas, &canvas, Twips({0, 0, width, height}), {}, {0, -1}};
    EXPECT_EQ(FormatRange(*document, exact, true), RichTextLength(*document)) << width;
    EXPECT_LE(Ink(canvas.Image()).bottom(), height - 1) << width;
    // One pixel less must push out the last line, which proves the height is the smallest that
    // fits. Passing false only measures.
    FORMATRANGE shorter{&canvas, &canvas, Twips({0, 0, width, height - 1}), {}, {0, -1}};
    EXPECT_LT(FormatRange(*document, shorter, false), RichTextLength(*document)) << width;
  }
  EXPECT_GT(MeasureRichHeight(*document, 60), MeasureRichHeight(*document, 400));
}

TEST(RichRender, PassesGoOnWhereThePreviousOneStopped) {
  auto document = Document(Sample);
  PageCanvas canvas(100, 30, 96);
  const int length = RichTextLength(*document);
  // A rectangle lower than one line still takes a line per pass, so every pass gets on.
  for (int height : {25, 3}) {
    std::vector<int> stops;
    int position = 0;
    do {
      // Each pass starts at the position the previous one returned.
      FORMATRANGE range{&canvas, &canvas, Twips({0, 0, 100, height}), {}, {position, -1}};
      position = FormatRange(*document, range, true);
      stops.push_back(position);
      // Stops the test if a pass fails to advance, which would otherwise loop forever.
      ASSERT_LT(stops.size(), 100u);
    } while (position < length && position != -1);
    EXPECT_EQ(stops.back(), length);
    EXPECT_TRUE(std::is_sorted(stops.begin(), stops.end()));
    EXPECT_GT(stops.size(), 2u);
  }
  // Starting at the end leaves nothing to format, which is answered with -1 rather than a
  // position.
  FORMATRANGE atEnd{&canvas, &canvas, Twips({0, 0, 100, 30}), {}, {length, -1}};
  EXPECT_EQ(FormatRange(*document, atEnd, true), -1);
}

TEST(RichRender, AnyRectangleIsSafe) {
  auto document = Document(Sample);
  // At 600 dpi, converting 2000000000 twips multiplies past the 32-bit range, and so does the
  // 4000000000 width of the second rectangle.
  PageCanvas canvas(64, 48, 600);
  const int length = RichTextLength(*document);
  // Far larger than any canvas, far off it, or inside out: nothing is drawn off the canvas and
  // the answer stays a position of the text.
  const TRect rectangles[] = {{0, 0, 2000000000, 2000000000}, {-2000000000, -2000000000, 2000000000, 2000000000},
                              {1000000, 1000000, 1000600, 1000600}, {600, 600, 0, 0}};
  for (const TRect& rc : rectangles) {
    FORMATRANGE range{&canvas, &canvas, rc, rc, {0, -1}};
    const int next = FormatRange(*document, range, true);
    // Even the inside-out rectangle must consume some text, or a caller looping over passes would
    // never finish.
    EXPECT_GT(next, 0);
    EXPECT_LE(next, length);
  }
}

TEST(RichRender, WithoutWrappingAParagraphIsOneLine) {
  auto document = Document("{\\rtf1 a long paragraph that would wrap in a narrow rectangle}");
  const int oneLine = MeasureRichHeight(*document, 1000);
  // With wrapping off, the width of 40 must not affect the height.
  EXPECT_EQ(MeasureRichHeight(*document, 40, false), oneLine);
  EXPECT_GT(MeasureRichHeight(*document, 40, true), 2 * oneLine);
}

}  // namespace
}  // namespace qel
