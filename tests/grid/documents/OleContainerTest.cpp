// The OLE container control: the object stream, the storage kept byte for byte, the object's
// description and drawing, and the frame that closes its containers' objects.
#include <gtest/gtest.h>

#include <memory>

#include "OleTestSupport.h"
#include "grid/documents/QelOleCtnrs.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Filer.h"
#include "platform/core/Streams.h"
#include "platform/ole/CompoundFile.h"
#include "platform/testing/Harness.h"
#include "platform/testing/Images.h"
#include "platform/windows/Forms.h"

namespace qel::testing {
namespace {

constexpr std::int32_t BDOC = OleStreamSignature;

// Needs a container with an object: an empty one raises EOleError from SaveToStream.
QByteArray Saved(TCustomOleContainer& Container) {
  TMemoryStream stream;
  Container.SaveToStream(&stream);
  return stream.ToByteArray();
}

void Load(TCustomOleContainer& Container, const QByteArray& Bytes) {
  TStringStream stream(Bytes);
  Container.LoadFromStream(&stream);
}

using OleFixture = ShownContainer;

TEST(OleContainer, AStreamLoadsAndSavesToTheSameBytes) {
  const QByteArray storage = PictureStorage();
  struct Case {
    std::int32_t first, second;
    bool oldFormat, copyOnSave;
    std::uint32_t aspect;
  } cases[] = {
      {BDOC, 1, false, true, DVASPECT_CONTENT},
      {BDOC, 4, false, false, DVASPECT_ICON},
      // Old-form streams are read when asked for; new-form ones still are then.
      {BDOC, 4, true, true, DVASPECT_ICON},
  };
  // The two numbers are the first two header fields, the signature and the aspect. The
  // copy-on-save setting differs between the cases to show that it does not alter the bytes.
  for (const Case& c : cases) {
    TCustomOleContainer container(nullptr);
    container.SetOldStreamFormat(c.oldFormat);
    container.SetCopyOnSave(c.copyOnSave);
    const QByteArray bytes = OleStream(c.first, c.second, storage);
    Load(container, bytes);
    EXPECT_EQ(container.State(), osLoaded);
    EXPECT_EQ(container.DrawAspect(), c.aspect);
    EXPECT_EQ(container.ObjectDataSize(), storage.size());
    // The expected bytes are in the new form, so the old form, which was switched on for the last
    // case's load, has to be off again before saving.
    container.SetOldStreamFormat(false);
    EXPECT_EQ(Saved(container), bytes) << c.second;
  }
}

TEST(OleContainer, ASavedStreamBeginsWithBdocTheAspectAndTheSizeOfWhatFollows) {
  TCustomOleContainer container(nullptr);
  Load(container, OleStream(BDOC, 1, PictureStorage()));
  container.SetIconic(true);
  const QByteArray saved = Saved(container);
  EXPECT_EQ(saved.left(8), QByteArray("BDOC\x04\0\0\0", 8));
  // The third field leaves out the 12 bytes of the header itself, three fields of 4 bytes each.
  EXPECT_EQ(qFromLittleEndian<std::int32_t>(saved.constData() + 8), saved.size() - 12);
  // Saving leaves the container unmodified, even though the aspect was switched after loading.
  EXPECT_FALSE(container.Modified());
}

TEST(OleContainer, AnOldFormHeaderHoldsTheBoundsAndItsAspectIsContentUnlessFour) {
  TCustomOleContainer container(nullptr);
  container.SetBounds(3, -2, 50, 40);
  Load(container, OleStream(BDOC, 1, PictureStorage()));
  container.SetOldStreamFormat(true);
  const QByteArray saved = Saved(container);
  // The bounds are stored as four 16-bit values: left 3, top -2 (FE FF), right 3 + 50 = 53 (0x35)
  // and bottom -2 + 40 = 38 (0x26).
  EXPECT_EQ(saved.left(8), QByteArray("\3\0\xFE\xFF\x35\0\x26\0", 8));
  struct Case {
    std::int32_t second;
    std::uint32_t aspect;
  } cases[] = {{0x00260035, DVASPECT_CONTENT}, {4, DVASPECT_ICON}, {1, DVASPECT_CONTENT}, {0, DVASPECT_CONTENT}};
  // A first field of 0x00020003 is no signature; these streams load because the old form is still
  // switched on. The second field 0x00260035 is the right and bottom from above read as one
  // number, and just the value 4 is taken as an icon.
  for (const Case& c : cases) {
    Load(container, OleStream(0x00020003, c.second, PictureStorage()));
    EXPECT_EQ(container.DrawAspect(), c.aspect) << c.second;
  }
}

TEST(OleContainer, BadStreamsRaiseAndLeaveTheContainerEmpty) {
  const QByteArray storage = PictureStorage();
  struct Case {
    const char* what;
    QByteArray bytes;
    bool oldFormat;
  } cases[] = {
      {"short header", QByteArray("BDOC\1\0\0", 7), false},
      {"other signature", OleStream(0x434F4441, 1, storage), false},
      {"size beyond the bytes", OleStream(BDOC, 1, storage).chopped(1), false},
      {"size of 2 GB", OleStream(BDOC, 1, {}).replace(8, 4, QByteArray("\xFF\xFF\xFF\x7F", 4)), false},
      {"negative size", OleStream(BDOC, 1, {}).replace(8, 4, QByteArray("\0\0\0\x80", 4)), false},
      {"not a compound file", OleStream(BDOC, 1, QByteArray(600, 'x')), true},
      {"damaged compound file", OleStream(BDOC, 1, storage.left(600)), false},
  };
  for (const Case& c : cases) {
    TCustomOleContainer container(nullptr);
    container.SetOldStreamFormat(c.oldFormat);
    // A good object is loaded first, so the empty state below shows that a failed load drops what
    // was there. A failed paste, in contrast, keeps the old object.
    Load(container, OleStream(BDOC, 1, storage));
    EXPECT_THROW(Load(container, c.bytes), EQelError) << c.what;
    EXPECT_EQ(container.State(), osEmpty) << c.what;
    EXPECT_EQ(container.ObjectDataSize(), 0);
  }
}

// The directory entry of the stream Name in a compound file: 128 bytes, its name in UTF-16 first.
qsizetype DirectoryEntry(const QByteArray& File, const QString& Name) {
  // The terminating NUL is part of what is searched for, so that looking for "s1" does not stop at
  // "s10".
  QByteArray name(reinterpret_cast<const char*>(Name.utf16()), Name.size() * 2);
  name.append(2, '\0');
  // The same bytes may also occur inside stream data or off an entry's start. Entries lie at
  // multiples of 128 after the 512-byte file header, so a hit elsewhere is passed over and the
  // search goes on one byte further.
  for (qsizetype at = File.indexOf(name); at >= 0; at = File.indexOf(name, at + 1))
    if (at >= 512 && (at - 512) % 128 == 0) return at;
  return -1;
}

// Directory entries may claim one sector chain many times over; what they claim together is
// bounded by the file, not each of them alone.
TEST(CompoundFile, StreamsThatShareOneSectorChainReadNoMoreThanTheFileHolds) {
  std::vector<TStorageStream> streams{{QStringLiteral("big"), QByteArray(64 * 1024, 'b')}};
  for (int i = 0; i < 20; ++i) streams.push_back({QStringLiteral("s%1").arg(i), QByteArray("a")});
  QByteArray file = WriteCompoundFile(TClassId{}, streams);
  // Shows that the file is sound before it is changed, so that the refusal at the end comes from
  // the shared chain alone.
  ASSERT_EQ(ReadCompoundFile(file).Streams.size(), 21u);
  const qsizetype big = DirectoryEntry(file, QStringLiteral("big"));
  ASSERT_GE(big, 0);
  for (int i = 0; i < 20; ++i) {
    const qsizetype entry = DirectoryEntry(file, QStringLiteral("s%1").arg(i));
    ASSERT_GE(entry, 0);
    // The replacement is as long as what it replaces, so the offsets of big and of the other
    // entries stay valid. In the end 21 streams claim 64 KB each, 1344 KB together, from a file
    // that holds little more than 64 KB.
    file.replace(entry + 0x74, 8, file.mid(big + 0x74, 8));  // the start sector and the size
  }
  EXPECT_THROW(ReadCompoundFile(file), EOleError);
}

TEST(OleContainer, AnEmptyContainerRefusesWhatNeedsAnObjectAndStoresNoData) {
  TCustomOleContainer container(nullptr);
  TMemoryStream stream;
  EXPECT_THROW(container.SaveToStream(&stream), EOleError);
  EXPECT_THROW(container.SetIconic(true), EOleError);
  EXPECT_THROW(container.OleClassName(), EOleError);
  // Without an object the property is left out altogether, where saving to a stream raises.
  EXPECT_TRUE(WriteBinaryProperties(container).empty());
  Load(container, OleStream(BDOC, 4, PictureStorage()));
  const std::vector<TBinaryProperty> stored = WriteBinaryProperties(container);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].Name, QStringLiteral("Data"));
  TCustomOleContainer read(nullptr);
  ReadBinaryProperties(read, stored);
  // The stored property holds the same bytes that SaveToStream writes, so one reader serves both.
  EXPECT_EQ(Saved(read), stored[0].Data);
  // Read as part of a form, the object is not a change.
  EXPECT_FALSE(read.Modified());
}

TEST(OleObject, HimetricAndPixelsConvertByMultiplyingFirstAndRounding) {
  struct Case {
    int himetric, pixels;
  } toPixels[] = {{2540, 96}, {13, 0}, {14, 1}, {-2540, -96}, {0, 0}, {26458, 1000}};
  // At 96 pixels an inch, 13 x 96 / 2540 = 0.49 gives 0 and 14 x 96 / 2540 = 0.53 gives 1.
  // Dividing 13 by 2540 first in whole numbers would lose the value. Negative lengths round the
  // same way, away from zero.
  for (const Case& c : toPixels) EXPECT_EQ(HimetricToPixels(c.himetric, 96), c.pixels) << c.himetric;
  // 121 x 2540 / 96 = 3201.46, rounded to 3201.
  EXPECT_EQ(PixelsToHimetric(121, 96), 3201);
  EXPECT_EQ(PixelsToHimetric(96, 96), 2540);
  EXPECT_EQ(PixelsToHimetric(1, 120), 21);
}

TEST(OleObject, TheDescriptionComesFromTheClassStreamWideTypeFirst) {
  const TClassId cls{};
  struct Case {
    QByteArray compObj;
    QString type, progId;
  } cases[] = {
      {CompObjStream(QStringLiteral("Picture"), QStringLiteral("Paint.Picture"), QStringLiteral("图片")),
       QStringLiteral("图片"), QStringLiteral("Paint.Picture")},
      {CompObjStream(QStringLiteral("文档"), QStringLiteral("Doc.1")), QStringLiteral("文档"), QStringLiteral("Doc.1")},
      // Cut inside the ProgID: nothing is taken.
      {CompObjStream(QStringLiteral("Picture"), QStringLiteral("Paint.Picture")).chopped(3), {}, {}},
      {QByteArray(10, '\0'), {}, {}},
  };
  for (const Case& c : cases) {
    // The file holds just the class stream, so the type and ProgID can come from nowhere else. The
    // first case has both a narrow and a wide type and takes the wide one; the second has no wide
    // type and falls back to the narrow one.
    TOleObject object(WriteCompoundFile(cls, {{QStringLiteral("\1CompObj"), c.compObj}}));
    EXPECT_EQ(object.UserType(), c.type);
    EXPECT_EQ(object.ProgId(), c.progId);
  }
}

TEST(OleContainer, ThePictureIsDrawnByTheSizeModeAndTheIconTakesItsPlace) {
  OleFixture f;
  Load(*f.container, OleStream(BDOC, 1, PictureStorage(2540, 1270)));  // 96 x 48 pixels
  const TColor red = ColorToRGB(clRed);
  struct Case {
    TSizeMode mode;
    TRect box;
  } cases[] = {
      {smClip, TRect(2, 2, 96, 48)},
      // Centred by offsets from the control's origin.
      {smCenter, TRect(10, 34, 106, 82)},
      {smScale, TRect(0, 29, 117, 88)},
      {smStretch, TRect(2, 2, 117, 117)},
  };
  // The boxes fit an area 117 pixels on a side. Centred, (117 - 96) / 2 = 10 and (117 - 48) / 2 =
  // 34. Scaled, the 2:1 picture becomes 117 wide and 58.5, rounded to 59, high, and starts at (117
  // - 59) / 2 = 29.
  for (const Case& c : cases) {
    f.container->SetSizeMode(c.mode);
    EXPECT_EQ(BoundingBox(f.Drawn(), red), c.box) << c.mode;
  }
  f.container->SetIconic(true);
  const QImage& icon = f.Drawn();
  EXPECT_EQ(CountColor(icon, red), 0);
  EXPECT_GT(CountColor(icon, TRect(0, 0, 121, 121), clBlack), 0);
  // The sunken edge: dark grey outside, black inside on the top left.
  EXPECT_EQ(PixelColor(icon, 0, 60), ColorToRGB(clBtnShadow));
  f.container->SetSizeMode(smAutoSize);
  // The icon's picture takes 72 x 56 pixels, and the edge adds 2 on each side.
  EXPECT_EQ(f.container->Width(), 72 + 4);
  EXPECT_EQ(f.container->Height(), 56 + 4);
}

TEST(OleContainer, AnEmptyExtentUnderScaleDrawsTheIcon) {
  OleFixture f;
  // A width of 0 leaves no ratio to scale by, so the drawing falls back to the icon.
  Load(*f.container, OleStream(BDOC, 1, PictureStorage(0, 1270)));
  f.container->SetSizeMode(smScale);
  const QImage scaled = f.Drawn();
  EXPECT_EQ(CountColor(scaled, ColorToRGB(clRed)), 0);
  f.container->SetIconic(true);
  EXPECT_TRUE(SameImage(f.Drawn(), scaled));
}

TEST(OleFrame, ItClosesTheObjectsOfItsContainersAndAClosedOneLeavesItsOwnFrame) {
  TCustomOleContainer first(nullptr), second(nullptr);
  Load(first, OleStream(BDOC, 1, PictureStorage()));
  Load(second, OleStream(BDOC, 1, PictureStorage()));
  TNewOleForm* frame = first.OleForm();
  ASSERT_NE(frame, nullptr);
  // The second container has a frame of its own; here it is also put into the first one's list by
  // hand.
  frame->AddContainer(&second);
  EXPECT_EQ(frame->Containers(), (std::vector<TCustomOleContainer*>{&first, &second}));
  frame->OnDestroy();
  EXPECT_EQ(first.State(), osEmpty);
  EXPECT_EQ(second.State(), osEmpty);
  // Closing takes a container off its own frame, so the first is gone from this list, while the
  // second, a guest here, is still in it although its object is closed.
  EXPECT_EQ(frame->Containers(), std::vector<TCustomOleContainer*>{&second});
  // The list holds a bare pointer, so the second container is taken out before it goes out of
  // scope.
  frame->RemoveContainer(&second);
}

}  // namespace
}  // namespace qel::testing
