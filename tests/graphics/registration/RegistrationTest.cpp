// A program that links the graphics library but never names a picture class still opens GIF
// and metafile pictures: the formats must register even though nothing references their files.
#include <ostream>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/core/Streams.h"
#include "platform/drawing/Picture.h"
#include "platform/metafile/EmfWriter.h"

namespace qel {
namespace {

// Returns an empty array if the file can't be opened. It runs while the test parameters are being
// built, outside any test body, so the test itself checks for empty bytes.
QByteArray FileBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// Returns void because ASSERT macros leave the function with a plain return. A failure therefore
// ends only this helper, not the calling test.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

// One inch square at the screen's 96 dots per inch.
QByteArray InchSquareEmf() {
  // The drawing is 96 pixels wide, and the frame is in hundredths of a millimetre: 2540 is 25.4
  // mm, one inch.
  emf::TEmfWriter writer;
  writer.Rectangle(TRect{0, 0, 96, 96});
  return writer.Finish(TRect{0, 0, 2540, 2540}, emf::ScreenReference(), QString())->Bytes();
}

struct TFormatCase {
  const char* fileName;
  QByteArray bytes;
  const char* className;
  int width;
  int height;
};

// GoogleTest finds this by argument type and names a case by its file instead of dumping its
// bytes.
void PrintTo(const TFormatCase& format, std::ostream* out) { *out << format.fileName; }

class PictureRegistration : public ::testing::TestWithParam<TFormatCase> {};

TEST_P(PictureRegistration, LoadsByFileNameAndByContent) {
  const TFormatCase& format = GetParam();
  ASSERT_FALSE(format.bytes.isEmpty());
  QTemporaryDir dir;
  const QString path = dir.filePath(QString::fromLatin1(format.fileName));
  WriteFile(path, format.bytes);

  TPicture byName;
  byName.LoadFromFile(path);
  ASSERT_NE(byName.Graphic(), nullptr);
  EXPECT_EQ(byName.Graphic()->ClassName(), format.className);
  EXPECT_EQ(byName.Width(), format.width);
  EXPECT_EQ(byName.Height(), format.height);

  TMemoryStream stream;
  stream.WriteBuffer(format.bytes.constData(), format.bytes.size());
  // Writing leaves the position at the end, so it must go back to the start before loading.
  stream.SetPosition(0);
  TPicture byContent;
  byContent.LoadFromStream(&stream);
  ASSERT_NE(byContent.Graphic(), nullptr);
  EXPECT_EQ(byContent.Graphic()->ClassName(), format.className);
  EXPECT_EQ(byContent.Width(), format.width);
}

// The suffix is the part after the dot, such as "gif" for "tiny.gif", because test names may not
// contain dots and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Formats, PictureRegistration,
    ::testing::Values(
        TFormatCase{"tiny.gif", FileBytes(QEL_TEST_DATA "/gif/tiny87a.gif"), "TGIFPicture", 7, 5},
        TFormatCase{"square.emf", InchSquareEmf(), "TMetafileEn", 96, 96}),
    [](const auto& test) { return QString::fromLatin1(test.param.fileName).section('.', 1).toStdString(); });

}  // namespace
}  // namespace qel
