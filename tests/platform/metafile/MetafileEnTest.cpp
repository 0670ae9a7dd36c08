// The metafile picture: recording into it, its sizes, streams and files in both formats, form
// data, the clipboard, sharing between copies, and refusing bad data without losing the picture.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "MetafileFixtures.h"
#include "graphics/QelMetafile.h"
#include "platform/core/Streams.h"
#include "platform/drawing/Picture.h"
#include "platform/metafile/WinMetafile.h"

namespace qel {
namespace {

using namespace qel::testing;

// The size has to be set before the canvas is created, since the canvas takes the frame from it.
// The recording reaches the metafile when the canvas is destroyed at the end of this function, so
// callers find the picture complete.
void RecordScene(TMetafileEn& metafile) {
  metafile.SetWidth(SceneWidth);
  metafile.SetHeight(SceneHeight);
  TMetafileCanvasEn canvas(metafile, nullptr, "QelLib", "Scene");
  OpaqueScene(canvas);
}

QImage Drawn(TGraphic& graphic) {
  return Render([&](TCanvas& c) { c.StretchDraw(Rect(0, 0, SceneWidth, SceneHeight), &graphic); },
                SceneWidth, SceneHeight);
}

// Writes in the format that the picture's Enhanced setting selects. An empty picture gives no
// bytes.
QByteArray Saved(TMetafileEn& metafile) {
  TMemoryStream stream;
  metafile.SaveToStream(&stream);
  return stream.ToByteArray();
}

void Load(TMetafileEn& metafile, const QByteArray& bytes) {
  TMemoryStream stream;
  stream.WriteBuffer(bytes.constData(), bytes.size());
  // Writing leaves the stream at its end, so it is rewound before loading. A refusal passes on to
  // the caller as an exception.
  stream.SetPosition(0);
  metafile.LoadFromStream(&stream);
}

TEST(MetafileEn, RecordsWithSizeAndComment) {
  TMetafileEn metafile;
  EXPECT_TRUE(metafile.Empty());
  EXPECT_TRUE(metafile.Transparent());
  RecordScene(metafile);
  EXPECT_FALSE(metafile.Empty());
  EXPECT_EQ(metafile.Width(), SceneWidth);
  EXPECT_EQ(metafile.Height(), SceneHeight);
  // 160 * 2540 / 96 = 4233.3, rounded down to 4233.
  EXPECT_EQ(metafile.MMWidth(), 4233);  // 160 px at 96 dpi in 0.01 mm
  EXPECT_EQ(metafile.CreatedBy(), "QelLib");
  EXPECT_EQ(metafile.Description(), "Scene");
  EXPECT_EQ(DifferenceBeyondOnePixel(Drawn(metafile), Render(OpaqueScene, SceneWidth, SceneHeight)),
            QString());

  // Without a size the frame is the whole reference device.
  TMetafileEn unsized;
  { TMetafileCanvasEn canvas(unsized, nullptr); }
  // The device's size is in whole millimetres and the picture's in hundredths, hence the factor of
  // 100.
  EXPECT_EQ(unsized.MMWidth(), emf::ScreenReference().Millimeters.cx * 100);
  EXPECT_EQ(unsized.CreatedBy(), "");
}

TEST(MetafileEn, StreamsInBothFormats) {
  TMetafileEn metafile;
  RecordScene(metafile);
  const QByteArray emfBytes = Saved(metafile);
  // Saving an enhanced picture writes the stored bytes as they are, without recording it again.
  EXPECT_EQ(emfBytes, metafile.Handle()->Bytes());

  TMetafileEn fromEmf;
  Load(fromEmf, emfBytes);
  EXPECT_TRUE(fromEmf.Enhanced());
  EXPECT_EQ(fromEmf.Inch(), 0);
  EXPECT_EQ(fromEmf.Width(), SceneWidth);

  // A picture without units per inch goes out as a WMF of 96 per inch.
  metafile.SetEnhanced(false);
  const QByteArray wmfBytes = Saved(metafile);
  // The placeable header takes the first 22 bytes of the file and holds the box and the units per
  // inch. At 96 units per inch the box equals the size in pixels.
  const TPlaceableHeader header = TPlaceableHeader::FromBytes(wmfBytes.left(22));
  EXPECT_EQ(header.Inch, 96);
  EXPECT_EQ(header.Box, Rect(0, 0, SceneWidth, SceneHeight));
  TMetafileEn fromWmf;
  Load(fromWmf, wmfBytes);
  EXPECT_FALSE(fromWmf.Enhanced());
  EXPECT_EQ(fromWmf.Inch(), 96);
  EXPECT_EQ(fromWmf.Width(), SceneWidth);
  EXPECT_EQ(fromWmf.Height(), SceneHeight);
  // Both pictures come from the same recording, so the conversion to WMF may shift an edge by a
  // pixel at most.
  EXPECT_EQ(DifferenceBeyondOnePixel(Drawn(fromWmf), Drawn(fromEmf)), QString());

  TMetafileEn empty;
  EXPECT_TRUE(Saved(empty).isEmpty());
}

TEST(MetafileEn, TestEmfNeedsMoreThanAHeader) {
  TMetafileEn metafile;
  RecordScene(metafile);
  const QByteArray bytes = metafile.Handle()->Bytes();
  TMemoryStream stream;
  // The two leading bytes put the metafile away from the start of the stream, so the check has to
  // work from the current position.
  stream.WriteBuffer("xx", 2);
  stream.WriteBuffer(bytes.constData(), 100);
  stream.SetPosition(2);
  EXPECT_FALSE(TMetafileEn::TestEMF(&stream));  // exactly 100 bytes left
  // Back to the end, so that the next four bytes continue the metafile instead of overwriting it.
  // Now 104 bytes follow position 2, and the same header is accepted.
  stream.SetPosition(stream.Size());
  stream.WriteBuffer(bytes.constData() + 100, 4);
  stream.SetPosition(2);
  EXPECT_TRUE(TMetafileEn::TestEMF(&stream));
  // The check gives the position back, so a loader can start reading at the same place.
  EXPECT_EQ(stream.Position(), 2);
}

TEST(MetafileEn, SaveToFileByExtension) {
  QTemporaryDir dir;
  TMetafileEn metafile;
  RecordScene(metafile);
  metafile.SaveToFile(dir.filePath("PICTURE.WMF"));
  // The extension, compared without regard to case, chooses the format for this one file. The
  // picture itself stays enhanced, and the next save writes its own bytes again.
  EXPECT_TRUE(metafile.Enhanced());
  metafile.SaveToFile(dir.filePath("picture.emf"));
  QFile wmf(dir.filePath("PICTURE.WMF")), emf(dir.filePath("picture.emf"));
  ASSERT_TRUE(wmf.open(QIODevice::ReadOnly));
  ASSERT_TRUE(emf.open(QIODevice::ReadOnly));
  EXPECT_EQ(TPlaceableHeader::FromBytes(wmf.read(22)).Inch, 96);
  EXPECT_EQ(emf.readAll(), metafile.Handle()->Bytes());

  // Pictures know both formats by extension and by content.
  TPicture picture;
  picture.LoadFromFile(dir.filePath("PICTURE.WMF"));
  ASSERT_NE(dynamic_cast<TMetafileEn*>(picture.Graphic()), nullptr);
  // A stream has no file name, so here the picture has to recognize the format from its content.
  TMemoryStream stream;
  stream.WriteBuffer(metafile.Handle()->Bytes().constData(), metafile.Handle()->Bytes().size());
  stream.SetPosition(0);
  picture.LoadFromStream(&stream);
  ASSERT_NE(dynamic_cast<TMetafileEn*>(picture.Graphic()), nullptr);
  EXPECT_TRUE(static_cast<TMetafileEn*>(picture.Graphic())->Enhanced());

  // Saving through the picture keeps the metafile's rule for ".wmf" files.
  picture.SaveToFile(dir.filePath("through-picture.wmf"));
  EXPECT_TRUE(static_cast<TMetafileEn*>(picture.Graphic())->Enhanced());
  QFile throughPicture(dir.filePath("through-picture.wmf"));
  ASSERT_TRUE(throughPicture.open(QIODevice::ReadOnly));
  const QByteArray head = throughPicture.read(22);
  // The four bytes that open a placeable WMF. An enhanced metafile written under this name would
  // start with its header record instead.
  EXPECT_TRUE(head.startsWith(QByteArray::fromHex("d7cdc69a")));
  EXPECT_EQ(TPlaceableHeader::FromBytes(head).Inch, 96);
}

TEST(MetafileEn, FormDataCountsItself) {
  TMetafileEn empty;
  TMemoryStream nothing;
  empty.WriteData(&nothing);
  // An empty picture writes nothing at all, not even a count.
  EXPECT_EQ(nothing.Size(), 0);

  TMetafileEn metafile;
  RecordScene(metafile);
  TMemoryStream data;
  metafile.WriteData(&data);
  const QByteArray bytes = data.ToByteArray();
  // The data begins with a 4-byte count that includes its own four bytes, so it equals the length
  // of the whole block.
  EXPECT_EQ(bytes.size(), 4 + metafile.Handle()->Bytes().size());
  // Puts together the low three bytes of the count, which is enough for any size below 16 MB.
  EXPECT_EQ(std::uint8_t(bytes[0]) | std::uint8_t(bytes[1]) << 8 | std::uint8_t(bytes[2]) << 16,
            bytes.size());
  data.SetPosition(0);
  TMetafileEn read;
  read.ReadData(&data);
  EXPECT_EQ(read.Handle()->Bytes(), metafile.Handle()->Bytes());

  // A count of 4 covers itself alone and means that no picture follows. Reading it empties a
  // metafile that held a picture before.
  const std::int32_t four = 4;
  TMemoryStream counted;
  counted.WriteBuffer(&four, 4);
  counted.SetPosition(0);
  read.ReadData(&counted);
  EXPECT_TRUE(read.Empty());

  // Announces a megabyte although nothing follows the count, so the reader has to check the count
  // against what the stream holds.
  const std::int32_t tooMany = 1 << 20;
  TMemoryStream overlong;
  overlong.WriteBuffer(&tooMany, 4);
  overlong.SetPosition(0);
  EXPECT_THROW(read.ReadData(&overlong), EInvalidGraphic);
}

TEST(MetafileEn, CopiesShareUntilOneChanges) {
  TMetafileEn original;
  RecordScene(original);
  TMetafileEn copy;
  copy.Assign(&original);
  // Assign shares the handle and does not copy the picture. A change to one of the sharers
  // therefore has to give it a picture of its own first, or the original's width would change too.
  EXPECT_EQ(copy.Handle(), original.Handle());
  copy.SetWidth(SceneWidth * 2);
  EXPECT_EQ(copy.Width(), SceneWidth * 2);
  EXPECT_EQ(original.Width(), SceneWidth);
  copy.Assign(nullptr);
  EXPECT_TRUE(copy.Empty());
  EXPECT_FALSE(original.Empty());

  // Releasing hands the picture to the caller and leaves the metafile empty. Setting the handle
  // again brings the size back with it, since the size is part of the picture.
  const HENHMETAFILE handle = original.ReleaseHandle();
  EXPECT_TRUE(original.Empty());
  ASSERT_TRUE(handle);
  original.SetHandle(handle);
  EXPECT_EQ(original.Width(), SceneWidth);
}

TEST(MetafileEn, ClipboardCarriesTheEnhancedMetafile) {
  TMetafileEn metafile;
  RecordScene(metafile);
  TClipboardFormat format = 0;
  QByteArray data;
  metafile.SaveToClipboardFormat(format, data);
  EXPECT_EQ(format, CF_ENHMETAFILE);
  TMetafileEn pasted;
  pasted.LoadFromClipboardFormat(format, data);
  EXPECT_EQ(pasted.Handle()->Bytes(), metafile.Handle()->Bytes());
  // A wrong format and missing data are both refused, and the last check shows that the picture
  // pasted before survives.
  EXPECT_THROW(pasted.LoadFromClipboardFormat(CF_TEXT, data), EInvalidGraphic);
  EXPECT_THROW(pasted.LoadFromClipboardFormat(CF_ENHMETAFILE, {}), EInvalidGraphic);
  EXPECT_FALSE(pasted.Empty());
}

TEST(MetafileEn, BadDataIsRefusedAndThePictureKept) {
  TMetafileEn metafile;
  RecordScene(metafile);
  const QByteArray emfBytes = metafile.Handle()->Bytes();
  // Switches to WMF just to get the scene's bytes in that format, then back, so that the loop
  // below starts from an enhanced picture and notices if a failed load changes the setting.
  metafile.SetEnhanced(false);
  const QByteArray wmfBytes = Saved(metafile);
  metafile.SetEnhanced(true);
  QByteArray wrongChecksum = wmfBytes;
  // Bytes 20 and 21 hold the header's checksum. Flipping one bit makes it wrong while the fields
  // it covers stay intact.
  wrongChecksum[20] = char(wrongChecksum[20] ^ 0x01);
  QByteArray overlong = emfBytes;
  // Offset 48 holds the total size of the file. Its low two bytes become 0xFFFF, and since a real
  // size is a multiple of four, the announced size is now larger than the data.
  overlong[48] = char(0xFF);
  overlong[49] = char(0xFF);
  TPlaceableHeader header = TPlaceableHeader::FromBytes(wmfBytes.left(22));
  header.Inch = 0;
  // The checksum is computed again after the change, so the header is refused for its zero units
  // per inch and not for a wrong sum.
  header.Checksum = header.ComputeChecksum();
  const QByteArray noInch = header.ToBytes() + wmfBytes.mid(22);
  for (const QByteArray& bad : {QByteArray("not a picture"), emfBytes.left(200), wrongChecksum,
                                overlong, wmfBytes.left(40), noInch}) {
    EXPECT_THROW(Load(metafile, bad), EInvalidGraphic);
    // The same metafile goes through all the bad inputs, so a load that replaced even part of the
    // picture before failing would be caught here.
    EXPECT_EQ(metafile.Handle()->Bytes(), emfBytes);
    EXPECT_TRUE(metafile.Enhanced());
  }
}

// Files from tests/data that broke the readers: each is either refused, or it plays, saves in
// both formats, and what it saves reads back and saves to the same bytes again.
struct DamagedFile {
  const char* path;
  // False means that loading must throw and leave the metafile empty.
  bool loads;
};

class DamagedMetafile : public ::testing::TestWithParam<DamagedFile> {};

TEST_P(DamagedMetafile, IsRefusedOrPlaysAndSavesInBothFormats) {
  QFile file(QStringLiteral(QEL_TEST_DATA "/") + GetParam().path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  TMetafileEn metafile;
  if (!GetParam().loads) {
    EXPECT_THROW(Load(metafile, bytes), EInvalidGraphic);
    EXPECT_TRUE(metafile.Empty());
    return;
  }
  Load(metafile, bytes);
  // The image is not looked at; the point is that playing such a file comes to an end without a
  // crash or an exception.
  Drawn(metafile);
  for (bool enhanced : {true, false}) {
    metafile.SetEnhanced(enhanced);
    const QByteArray saved = Saved(metafile);
    TMetafileEn again;
    // The loaded copy takes its format from the bytes, so saving it writes the same format again.
    // Equal bytes show that a first save already yields a stable file, even where the damaged
    // original does not.
    Load(again, saved);
    EXPECT_EQ(Saved(again), saved) << (enhanced ? "EMF" : "WMF");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedMetafile,
    ::testing::Values(DamagedFile{"emf/bitblt-edge-beyond-range.emf", false},
                      DamagedFile{"emf/stretchdibits-edge-beyond-range.emf", false},
                      DamagedFile{"emf/stretchdibits-source-beyond-bitmap.emf", true},
                      DamagedFile{"emf/stretchdibits-empty-source.emf", true},
                      DamagedFile{"emf/polygon-far-points.emf", true},
                      DamagedFile{"emf/text-huge-font.emf", true},
                      DamagedFile{"emf/frame-wider-than-a-wmf-box.emf", true},
                      DamagedFile{"emf/frame-taller-than-a-wmf-box.emf", true},
                      DamagedFile{"emf/frame-without-extent.emf", true},
                      DamagedFile{"emf/polygon-without-points.emf", true},
                      DamagedFile{"emf/brush-style-beyond-16-bits.emf", true},
                      DamagedFile{"wmf/box-below-one-pixel-at-high-resolution.wmf", true},
                      DamagedFile{"wmf/frame-under-one-pixel-high.wmf", true},
                      DamagedFile{"wmf/font-face-of-double-byte-characters.wmf", true}),
    [](const ::testing::TestParamInfo<DamagedFile>& test) {
      // Test names may hold only letters, digits and underscores, so "emf/polygon-far-points.emf"
      // becomes "emf_polygon_far_points_emf". Two paths that differ only in punctuation would
      // collide, and names have to be unique.
      std::string name = test.param.path;
      // The cast is needed because isalnum is undefined for negative values, which a plain char
      // can hold.
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

}  // namespace
}  // namespace qel
