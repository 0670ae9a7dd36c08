// The pixel helpers tests use, the golden comparison above all.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/core/Exceptions.h"
#include "platform/testing/Images.h"

namespace qel::testing {
namespace {

// Builds a white 8 x 6 image with three red pixels in row 3, which the tests then measure and
// compare. The first test checks colours, counts and bounds against it. The second saves it as a
// golden image and compares a changed copy with it.
QImage Sample() {
  QImage image(8, 6, QImage::Format_RGB32);
  image.fill(Qt::white);
  for (int x = 2; x < 5; ++x) image.setPixel(x, 3, qRgb(255, 0, 0));
  return image;
}

TEST(ImagesTest, ColoursAreCountedAndBoundedInTColorTerms) {
  const QImage image = Sample();
  EXPECT_EQ(PixelColor(image, 2, 3), clRed);
  EXPECT_EQ(CountColor(image, clRed), 3);
  // The right edge is exclusive, so columns 2 and 3 count and column 4 does not.
  EXPECT_EQ(CountColor(image, Rect(0, 0, 4, 6), clRed), 2);
  EXPECT_EQ(BoundingBox(image, clRed), Rect(2, 3, 5, 4));
  EXPECT_TRUE(IsRectEmpty(BoundingBox(image, clBlue)));
  EXPECT_THROW(PixelColor(image, 8, 0), EQelError);
}

TEST(ImagesTest, AGoldenMismatchWritesTheActualImageAndADiff) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Sends the images of a mismatch into the temporary directory. It holds for the whole process,
  // so it is unset at the end.
  qputenv("QEL_GOLDEN_OUT", dir.filePath("out").toUtf8());
  ASSERT_TRUE(Sample().save(dir.filePath("sample.png")));
  EXPECT_TRUE(MatchesGolden(Sample(), dir.path(), "sample"));

  QImage changed = Sample();
  changed.setPixel(0, 0, qRgb(0, 0, 255));
  const ::testing::AssertionResult result = MatchesGolden(changed, dir.path(), "sample");
  EXPECT_FALSE(result);
  EXPECT_NE(std::string(result.message()).find("1 pixels differ, the first at (0, 0)"), std::string::npos);
  const QImage diff(dir.filePath("out/sample.diff.png"));
  ASSERT_FALSE(diff.isNull());
  EXPECT_EQ(PixelColor(diff, 0, 0), clRed);
  EXPECT_NE(PixelColor(diff, 1, 0), clRed);
  EXPECT_TRUE(QFile::exists(dir.filePath("out/sample.actual.png")));

  // A golden file that isn't there is a failure.
  EXPECT_FALSE(MatchesGolden(changed, dir.path(), "missing"));
  qunsetenv("QEL_GOLDEN_OUT");
}

}  // namespace
}  // namespace qel::testing
