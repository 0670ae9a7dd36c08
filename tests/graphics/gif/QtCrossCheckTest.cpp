// Every file we write must show the same pixels in Qt's own GIF reader, and files that Qt
// reads must load in ours with the same pixels.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "GifTestSupport.h"

namespace qel {
namespace {

using namespace giftest;

struct Written {
  int colors;
  int width;
  int height;
  bool interlace;
  TGIFCompression compression;
};

// Interlaced frames of height 3 and 4 are left out: Qt's reader does not skip the interlace
// passes that start below such a frame, so it shows their rows out of place.
class QtReadsOurFiles : public ::testing::TestWithParam<Written> {};

TEST_P(QtReadsOurFiles, SamePixels) {
  const Written& c = GetParam();
  auto image = MakeImage(c.width, c.height, c.colors, c.colors * 7 + c.width);
  image->SetCompression(c.compression);
  image->Images()[0]->SetInterlaced(c.interlace);
  const std::vector<QImage> frames = QtFrames(Save(*image));
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_TRUE(SameAsQt(*image->Images()[0], frames[0]));
}

INSTANTIATE_TEST_SUITE_P(
    ColourCountsAndEncoders, QtReadsOurFiles,
    ::testing::Values(Written{2, 31, 7, false, gcLZW}, Written{2, 31, 7, true, gcRLE},
                      Written{4, 64, 13, true, gcLZW}, Written{16, 100, 50, false, gcRLE},
                      Written{16, 1, 9, true, gcLZW}, Written{200, 120, 90, true, gcRLE},
                      Written{256, 300, 300, false, gcLZW}, Written{256, 255, 17, false, gcRLE}));

TEST(QtCrossCheck, AnimationWithLocalTablesShowsEveryFrame) {
  TGIFPicture image;
  for (TColor color : Colors(8)) image.ColorMap().Add(color);
  std::vector<std::vector<TColor>> locals = {Colors(3), Colors(60), Colors(256)};
  for (int i = 0; i < 4; ++i) {
    TGIFSubImage* frame =
        AddFrame(image, 0, 0, 40, 30, Pattern(40, 30, i == 0 ? 8 : static_cast<int>(locals[i - 1].size()), i),
                 i == 0 ? nullptr : &locals[i - 1]);
    frame->SetInterlaced(i % 2 == 1);
    auto* gce = new TGIFGraphicControlExtension(frame);
    frame->Extensions().Add(gce);
    gce->SetDelay(static_cast<uint16_t>(5 * (i + 1)));
  }
  image.Images()[0]->Extensions().Insert(0, new TGIFAppExtNSLoop(image.Images()[0]));
  const std::vector<QImage> frames = QtFrames(Save(image));
  ASSERT_EQ(frames.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(SameAsQt(*image.Images()[i], frames[i])) << i;
}

TEST(QtCrossCheck, TransparentPixelsAreTransparentInQt) {
  auto image = MakeImage(10, 10, 4);
  TGIFSubImage* frame = image->Images()[0];
  auto* gce = new TGIFGraphicControlExtension(frame);
  frame->Extensions().Add(gce);
  gce->SetTransparentColorIndex(2);
  gce->SetTransparent(true);
  const std::vector<QImage> frames = QtFrames(Save(*image));
  ASSERT_EQ(frames.size(), 1u);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x)
      EXPECT_EQ(qAlpha(frames[0].pixel(x, y)) == 0, frame->GetPixel(x, y) == 2) << x << "," << y;
}

// The seed files of the fuzz corpus: hand-made and damaged GIFs. For each sound file (one that
// loads without a warning) that Qt shows, our first frame has the same colours; damaged files
// need only load or fail cleanly, which the fuzz replay checks.
TEST(QtCrossCheck, CorpusFilesThatQtReadsLoadWithTheSamePixels) {
  const QDir dir(QStringLiteral(QEL_TEST_DATA "/gif"));
  const QStringList files = dir.entryList({"*.gif"}, QDir::Files, QDir::Name);
  ASSERT_FALSE(files.isEmpty());
  int compared = 0;
  for (const QString& name : files) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    std::unique_ptr<TGIFPicture> ours;
    Warnings warnings;
    try {
      ours = Load(bytes, &warnings);
    } catch (const GIFException&) {
      continue;
    }
    if (!warnings.texts.isEmpty()) continue;
    const std::vector<QImage> frames = QtFrames(bytes);
    if (frames.empty() || ours->Images().Count() == 0) continue;
    TGIFSubImage& first = *ours->Images()[0];
    if (first.Empty() || first.Transparent() || first.BoundsRect() != Rect(0, 0, ours->Width(), ours->Height()))
      continue;
    EXPECT_TRUE(SameAsQt(first, frames[0])) << name.toStdString();
    ++compared;
  }
  EXPECT_GE(compared, 3);
}

}  // namespace
}  // namespace qel

namespace qel {
namespace {

using namespace giftest;

// Optimising changes how frames are stored, never what a viewer shows.
TEST(QtCrossCheck, OptimisedAnimationShowsTheSameFrames) {
  TGIFPicture image;
  for (TColor color : Colors(6)) image.ColorMap().Add(color);
  for (int i = 0; i < 6; ++i) {
    std::vector<uint8_t> pixels(24 * 16, 1);
    for (int y = 4; y < 10; ++y)
      for (int x = 2 + 3 * i; x < 8 + 3 * i; ++x) pixels[y * 24 + x] = static_cast<uint8_t>(2 + i % 3);
    TGIFSubImage* frame = AddFrame(image, 0, 0, 24, 16, pixels);
    auto* gce = new TGIFGraphicControlExtension(frame);
    gce->SetDelay(5);
    frame->Extensions().Add(gce);
  }
  const std::vector<QImage> before = QtFrames(Save(image));
  image.OptimizeColorMap();
  image.Optimize({ooMerge, ooCrop, ooColorMap, ooCleanup}, rmNone, dmNearest, 8);
  const std::vector<QImage> after = QtFrames(Save(image));
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i], before[i]) << i;
}

}  // namespace
}  // namespace qel
