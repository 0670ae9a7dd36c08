// Stored pictures recognised by their first bytes, and the grid exported as picture files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include "GridFixture.h"
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Picture.h"

namespace qel::testing {
namespace {

// Writes the low byte first on any host: 1440, which is 0x05A0, becomes A0 05. The explicit length
// of 2 keeps zero bytes that a plain C string would end at.
QByteArray Le16(std::uint16_t v) {
  char raw[2];
  qToLittleEndian(v, raw);
  return QByteArray(raw, 2);
}
QByteArray Le32(std::uint32_t v) {
  char raw[4];
  qToLittleEndian(v, raw);
  return QByteArray(raw, 4);
}

// A placeable metafile header with its check word, followed by Extra bytes.
QByteArray PlaceableHead(bool goodCheck, int extra) {
  // These fields add up to 20 bytes, ten 16-bit words. The check word appended below makes the
  // header 22 bytes long.
  QByteArray head = Le32(0x9AC6CDD7) + Le16(0) + Le16(0) + Le16(0) + Le16(100) + Le16(50) +
                    Le16(1440) + Le32(0);
  std::uint16_t sum = 0;
  // The check word is the XOR of the ten words before it, so it must be worked out after every
  // other field is in place. A field added above needs the bound of 20 raised with it.
  for (int at = 0; at < 20; at += 2) sum ^= qFromLittleEndian<std::uint16_t>(head.constData() + at);
  // Flipping the lowest bit spoils the check word alone. The wrong header is then refused for its
  // sum and not for another field.
  return head + Le16(goodCheck ? sum : sum ^ 1) + QByteArray(extra, '\0');
}

// The type word and 36 zero bytes put the signature at offset 40, where its bytes read as a space
// followed by EMF. Size counts the whole result, so it has to be at least 44.
QByteArray EmfHead(int size) {
  QByteArray head = Le32(1) + QByteArray(36, '\0') + Le32(0x464D4520);
  return head + QByteArray(size - head.size(), '\0');
}

TEST(PictureSniff, TestsRecogniseTheirKindsByTheFirstBytes) {
  using Sniffer = bool (*)(TStream*);
  // The cases come in pairs around a limit: 14 bytes are too few for a bitmap and 15 are enough,
  // 100 are too few for an EMF and 101 are enough. Byte strings with zeros inside carry an
  // explicit length, as they would otherwise stop at the first zero.
  struct Case {
    const char* name;
    Sniffer test;
    QByteArray bytes;
    bool recognised;
  } cases[] = {
      {"14-byte bitmap", TCustomQelGrid::IsBitmap, "BM" + QByteArray(12, 'x'), false},
      {"15-byte bitmap", TCustomQelGrid::IsBitmap, "BM" + QByteArray(13, 'x'), true},
      {"JPEG", TCustomQelGrid::IsJpegImage, QByteArray("\xFF\xD8\0", 3), true},
      {"2-byte JPEG", TCustomQelGrid::IsJpegImage, "\xFF\xD8", false},
      {"lower-case gif", TCustomQelGrid::IsGifImage, "gif89a!", true},
      {"6-byte GIF", TCustomQelGrid::IsGifImage, "GIF89a", false},
      {"EMF", TCustomQelGrid::IsEmfImage, EmfHead(101), true},
      {"EMF of 100 bytes", TCustomQelGrid::IsEmfImage, EmfHead(100), false},
      {"WMF", TCustomQelGrid::IsWmfImage, PlaceableHead(true, 1), true},
      {"WMF with a wrong check word", TCustomQelGrid::IsWmfImage, PlaceableHead(false, 1), false},
      {"WMF header alone", TCustomQelGrid::IsWmfImage, PlaceableHead(true, 0), false},
      {"icon", TCustomQelGrid::IsIconImage, QByteArray("\0\0\1\0\1\0", 6), true},
      {"cursor", TCustomQelGrid::IsIconImage, QByteArray("\0\0\2\0\1\0", 6), false},
      {"5 bytes", TCustomQelGrid::IsIconImage, QByteArray("\0\0\1\0\1", 5), false},
      {"nothing", TCustomQelGrid::IsBitmap, QByteArray(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a stream of its own, so a position moved by one test cannot change the next
    // one.
    TStringStream stream(c.bytes);
    EXPECT_EQ(c.test(&stream), c.recognised);
  }
}

// EMF and WMF are looked for at the stream's position, which they keep.
TEST(PictureSniff, MetafileTestsReadFromThePosition) {
  // The three leading bytes are no metafile header, so a test that went back to the start of the
  // stream would miss the WMF behind them.
  TStringStream stream("xyz" + PlaceableHead(true, 1));
  stream.SetPosition(3);
  EXPECT_TRUE(TCustomQelGrid::IsWmfImage(&stream));
  EXPECT_EQ(stream.Position(), 3);
  // The refusal is checked as well as the match, because the next test in a chain of tests has to
  // start from the same place.
  EXPECT_FALSE(TCustomQelGrid::IsEmfImage(&stream));
  EXPECT_EQ(stream.Position(), 3);
}

// A data field's value: a picture behind the 8-byte header of the 16-bit values 1 and 0x0100
// and the length of the rest.
TEST(PictureSniff, GraphicFieldsAreKnownByTheirHeader) {
  // Stands in for the data side of the grid: it says whether the field is a BLOB and hands over
  // the bytes of the current case, so no dataset is needed.
  struct BlobSide : RecordingNeighbours {
    QByteArray Value;
    bool Blob = true;
    bool FieldIsBlob(TField*) override { return Blob; }
    void SaveFieldToStream(TField*, TMemoryStream* Stream) override {
      Stream->WriteBuffer(Value.constData(), Value.size());
    }
  };
  const QByteArray picture = "BMxxxxxxxxxxxxxx";
  // The length counts the picture only, without the 8 header bytes. Taking one byte off the
  // picture therefore makes the header promise one byte more than follows, while a length of 0
  // with nothing behind it still agrees.
  const QByteArray header = Le16(1) + Le16(0x0100) + Le32(static_cast<std::uint32_t>(picture.size()));
  struct Case {
    const char* name;
    QByteArray value;
    bool blob;
    bool recognised;
  } cases[] = {
      {"graphic field", header + picture, true, true},
      {"length one short", header + picture.chopped(1), true, false},
      {"header alone", Le16(1) + Le16(0x0100) + Le32(0), true, true},
      {"7 bytes", (Le16(1) + Le16(0x0100) + Le32(0)).chopped(1), true, false},
      {"not a BLOB field", header + picture, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GridFixture f(false);
    BlobSide side;
    side.Value = c.value;
    side.Blob = c.blob;
    f.grid->SetNeighbours(&side);
    int field = 0;
    // The field is only a non-null address made from a local int. BlobSide ignores the pointer,
    // and nothing on this path may read a real field through it.
    EXPECT_EQ(f.grid->IsParadoxGraphic(reinterpret_cast<TField*>(&field)), c.recognised);
    // The side object was declared after the fixture and is destroyed before it. Giving the grid
    // its former neighbours back keeps it from holding a pointer to a dead object while it is torn
    // down.
    f.grid->SetNeighbours(&f.side);
  }
}

// A small grid on a form with a yellow cell, a framed cell and a text.
struct ExportGrid : GridFixture {
  // Hides the pointer of the same name in the base with a reference, so the tests write
  // g.grid.SaveToImageFile. The base is constructed first, which makes the pointer ready to be
  // followed here.
  TQelGrid& grid = *GridFixture::grid;
  ExportGrid() : GridFixture(false) {
    grid.SetRows(3);
    grid.SetCols(2);
    grid.Cells(0, 0)->SetText(QStringLiteral("Qel 表"));
    grid.Cells(1, 1)->SetBackColor(clYellow);
    grid.Cells(2, 0)->SetFrame(csBottom, true);
    grid.Cells(2, 0)->SetFrameWidth(csBottom, 2);
  }
  // A picture is one pixel wider and higher than the inner size: an inner width of 128 gives 129.
  // Code that passes the inner size to DrawPrn takes that pixel off again.
  int Width() { return grid.GetInnerWidth() + 1; }
  int Height() { return grid.GetInnerHeight() + 1; }
};

// Draws any graphic onto a new bitmap of the given size and returns it as BMP bytes. Pictures of
// different classes can then be compared byte for byte, provided both are drawn at the same size.
QByteArray BmpBytes(TGraphic& graphic, int width, int height) {
  TBitmap bitmap;
  bitmap.SetSize(width, height);
  bitmap.Canvas()->Draw(0, 0, &graphic);
  TMemoryStream bytes;
  bitmap.SaveToStream(&bytes);
  return bytes.ToByteArray();
}

// What a foreign program answers about a file; empty when it failed.
QString Answer(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  // The wait gives up after Qt's default of 30 seconds, and it also fails when the program could
  // not be started. All these cases end in the same empty answer.
  if (!process.waitForFinished() || process.exitCode() != 0) return {};
  return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// ImageMagick reads the raster kinds and the WMF (drawn at the screen's 96 dpi). It cannot read
// an EMF here: emf2svg-conv converts that one, and its header's frame (0.01 mm) is the grid's
// size at 96 dpi.
TEST(ImageExport, EachKindIsReadByAForeignReaderAtTheGridsSize) {
  ExportGrid g;
  QTemporaryDir dir;
  const QString size = QStringLiteral("%1 %2").arg(g.Width()).arg(g.Height());
  // The mixed spellings show that the extension is matched whatever its case, and that jpg and
  // jpeg lead to the same format.
  struct Case {
    const char* file;
    const char* format;
  } cases[] = {{"grid.bmp", "BMP3"}, {"grid.JPG", "JPEG"}, {"grid.jpeg", "JPEG"},
               {"grid.png", "PNG"},  {"grid.gif", "GIF"},  {"grid.wmf", "WMF"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const QString path = dir.filePath(QString::fromLatin1(c.file));
    g.grid.SaveToImageFile(path);
    EXPECT_EQ(Answer("identify", {"-density", "96", "-format", "%m %w %h", path}),
              QStringLiteral("%1 %2").arg(c.format, size));
  }
  const QString emf = dir.filePath(QStringLiteral("grid.emf"));
  const QString svg = dir.filePath(QStringLiteral("grid.svg"));
  g.grid.SaveToImageFile(emf);
  // A quiet success and a failed run both answer with an empty string, so the checks that follow,
  // on the SVG file and the path element in it, show that something was converted.
  ASSERT_EQ(Answer("emf2svg-conv", {"-i", emf, "-o", svg}), QString());
  QFile converted(svg);
  ASSERT_TRUE(converted.open(QIODevice::ReadOnly));
  EXPECT_TRUE(converted.readAll().contains("<path"));
  QFile metafile(emf);
  ASSERT_TRUE(metafile.open(QIODevice::ReadOnly));
  // The frame takes up bytes 24 to 39 of an EMF header: left, top, right and bottom, four bytes
  // each. Forty bytes are just enough to reach the bottom edge at offset 36.
  const QByteArray header = metafile.read(40);
  auto pixels = [&](int at) {
    // An inch has 2540 hundredths of a millimetre. A right edge of 2646 gives 2646 * 96 / 2540 =
    // 100.006, which rounds to 100 pixels.
    return qRound(qFromLittleEndian<std::int32_t>(header.constData() + at) * 96 / 2540.0);
  };
  EXPECT_EQ(QStringLiteral("%1 %2").arg(pixels(32)).arg(pixels(36)), size);
}

TEST(ImageExport, BitmapAndPngHoldTheDrawnPixels) {
  ExportGrid g;
  TBitmap drawn;
  drawn.SetSize(g.Width(), g.Height());
  // The reference is drawn straight onto a canvas without any file in between, so a difference
  // below comes from writing or reading the file.
  g.grid.DrawPrn(drawn.Canvas(), g.Width() - 1, g.Height() - 1, 0, 0, false);
  const QByteArray expected = BmpBytes(drawn, g.Width(), g.Height());
  QTemporaryDir dir;
  // Only kinds that keep every pixel can be compared exactly; JPEG changes colours when it
  // compresses.
  for (const char* file : {"grid.BMP", "grid.png"}) {
    SCOPED_TRACE(file);
    const QString path = dir.filePath(QString::fromLatin1(file));
    g.grid.SaveToImageFile(path);
    TPicture picture;
    picture.LoadFromFile(path);
    EXPECT_EQ(BmpBytes(*picture.Graphic(), g.Width(), g.Height()), expected);
  }
}

// A grid that an application fills and saves as a picture without ever showing it has no
// window: it draws the same picture as one on a form.
TEST(ImageExport, AGridWithoutAWindowSavesTheSamePicture) {
  ExportGrid shown;
  // The cells set below have to match those of ExportGrid one for one. A change to that fixture
  // must be repeated here, or the pictures differ for the wrong reason.
  TQelGrid alone(nullptr);
  alone.SetRows(3);
  alone.SetCols(2);
  alone.Cells(0, 0)->SetText(QStringLiteral("Qel 表"));
  alone.Cells(1, 1)->SetBackColor(clYellow);
  alone.Cells(2, 0)->SetFrame(csBottom, true);
  alone.Cells(2, 0)->SetFrameWidth(csBottom, 2);
  QTemporaryDir dir;
  // One raster kind and one metafile kind, since each is drawn in its own way.
  for (const char* file : {"grid.png", "grid.emf"}) {
    SCOPED_TRACE(file);
    const QString expected = dir.filePath(QStringLiteral("shown-") + QString::fromLatin1(file));
    const QString path = dir.filePath(QString::fromLatin1(file));
    shown.grid.SaveToImageFile(expected);
    ASSERT_NO_THROW(alone.SaveToImageFile(path));
    TPicture picture, reference;
    picture.LoadFromFile(path);
    reference.LoadFromFile(expected);
    EXPECT_EQ(BmpBytes(*picture.Graphic(), shown.Width(), shown.Height()),
              BmpBytes(*reference.Graphic(), shown.Width(), shown.Height()));
  }
  EXPECT_FALSE(alone.TWinControl::HandleAllocated());  // and it still has none
}

TEST(ImageExport, AnUnknownExtensionWritesNothing) {
  ExportGrid g;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("grid.tiff"));
  EXPECT_THROW(g.grid.SaveToImageFile(path), EInvalidGraphic);
  // Not even an empty file may be left, so the extension has to be refused without leaving
  // anything in the folder.
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// A picture of each exported kind, put into a cell, is found again by its first bytes when
// the document is loaded.
TEST(ImageExport, CellPicturesOfEachKindSurviveADocument) {
  ExportGrid g;
  QTemporaryDir dir;
  for (const char* file : {"p.bmp", "p.jpg", "p.png", "p.gif", "p.emf", "p.wmf"}) {
    SCOPED_TRACE(file);
    const QString path = dir.filePath(QString::fromLatin1(file));
    g.grid.SaveToImageFile(path);
    TPicture picture;
    picture.LoadFromFile(path);
    TQelGrid source(nullptr);
    source.Cells(0, 0)->SetGraphic(&picture);
    TMemoryStream document;
    source.SaveToStream(&document, true, true);
    TQelGrid copy(nullptr);
    copy.LoadFromStream(&document);
    // Stops the test when no picture came back, because the next lines follow the pointer.
    ASSERT_TRUE(copy.Cells(0, 0)->PeekGraphic());
    const TGraphic& loaded = *copy.Cells(0, 0)->Graphic()->Graphic();
    const TGraphic& original = *picture.Graphic();
    // Through a reference typeid gives the class of the object itself, so a metafile that came
    // back as a bitmap would be noticed even at the same width.
    EXPECT_EQ(typeid(loaded), typeid(original));
    EXPECT_EQ(loaded.Width(), original.Width());
  }
}

}  // namespace
}  // namespace qel::testing
