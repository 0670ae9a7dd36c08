/*
 * Holds a picture as an enhanced metafile, reads and writes it as EMF or placeable WMF, and
 * records new ones through a canvas. Assigned pictures share one image, and a setter takes its own
 * copy before it changes anything. Sizes are kept in hundredths of a millimetre and turned into
 * pixels on request, by the screen's resolution when Inch is set and by the header's device
 * otherwise. Loading sets enhanced_, which later decides the format SaveToStream writes. A
 * recording reaches its metafile when the canvas is destroyed, so the metafile must outlive the
 * canvas.
 */
#include "graphics/QelMetafile.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/core/Streams.h"
#include "platform/core/Types.h"
#include "platform/drawing/Picture.h"
#include "platform/metafile/EmfBytes.h"
#include "platform/metafile/EmfPlayer.h"
#include "platform/metafile/WinMetafile.h"

namespace qel {

namespace {

constexpr int HundredthsPerInch = 2540;
constexpr int EmfHeadBytes = 100;
constexpr int DefaultWmfInch = 96;
constexpr int MaxBoxUnits = 32767;

int ScreenPixelsPerInch() { return TFont::PixelsPerInch; }

// An EMF header record first: type 1 and a size that can hold it; the signature at byte 40
// when that much is given.
bool IsEmfHead(const QByteArray& head) {
  if (head.size() < 8) return false;
  emf::TByteReader r(head, 0, head.size());
  if (r.U32() != emf::EMR_HEADER || r.U32() < std::uint32_t(emf::MinHeaderSize)) return false;
  if (head.size() < 44) return true;
  r.Seek(40);
  return r.U32() == emf::EmfSignature;
}

bool IsPlaceableHead(const QByteArray& head) {
  // The signature is given in file order, low byte first.
  return head.size() >= 4 && head.startsWith(QByteArray::fromHex("d7cdc69a"));
}

// Makes metafiles known to pictures: by extension, by content and on the clipboard.
bool RegisterMetafile() {
  const auto create = [] { return std::make_unique<TMetafileEn>(); };
  TPicture::RegisterFileFormat({"emf", "Enhanced Metafiles", create, IsEmfHead});
  TPicture::RegisterFileFormat({"wmf", "Metafiles", create, IsPlaceableHead});
  TPicture::RegisterClipboardFormat(CF_ENHMETAFILE, create);
  return true;
}

// The buffer is allocated before anything is read, so callers check count against BytesLeft first.
QByteArray ReadBytes(TStream* stream, std::int64_t count) {
  QByteArray bytes(qsizetype(count), '\0');
  stream->ReadBuffer(bytes.data(), count);
  return bytes;
}

std::int64_t BytesLeft(TStream* stream) { return stream->Size() - stream->Position(); }

}  // namespace

// Programs link this file for this symbol (graphics/CMakeLists.txt asks the linker for it), so
// pictures know EMF and WMF even where nothing names TMetafileEn.
extern "C" const bool qel_metafile_formats_registered = RegisterMetafile();

TMetafileEn::TMetafileEn() : image_(std::make_shared<TMetafileImage>()) {
  TGraphic::SetTransparent(true);
}

void TMetafileEn::NewImage() { image_ = std::make_shared<TMetafileImage>(); }

// Has to run before a reference to *image_ is taken, since it may replace the image. Without it a
// change would show in every picture that shares the image through Assign.
void TMetafileEn::UniqueImage() {
  // The metafile bytes never change, so a copy of the image may keep sharing them.
  if (image_.use_count() > 1) image_ = std::make_shared<TMetafileImage>(*image_);
}

// Null empties the picture. Another TMetafileEn shares its image until one of the two is changed,
// and other sources are left to the base class.
void TMetafileEn::Assign(const TPersistent* source) {
  if (!source) {
    NewImage();
    Changed();
    return;
  }
  if (const auto* other = dynamic_cast<const TMetafileEn*>(source)) {
    image_ = other->image_;
    enhanced_ = other->enhanced_;
    Changed();
    return;
  }
  TGraphic::Assign(source);
}

void TMetafileEn::Draw(TCanvas& canvas, const TRect& rect) {
  if (image_->Handle) PlayEnhMetaFile(canvas, *image_->Handle, rect);
}

// With Inch set, 2540 units at 96 pixels per inch give 96 pixels. Without it the header's device
// counts: 1920 pixels across 508 mm also make 2540 * 1920 / 50800 = 96. With neither Inch nor a
// handle, the pixel size set earlier is returned.
int TMetafileEn::Width() const {
  const TMetafileImage& image = *image_;
  if (image.Inch != 0) return MulDiv(image.Width, ScreenPixelsPerInch(), HundredthsPerInch);
  if (image.Handle) {
    const TEnhMetaHeader& h = image.Handle->Header();
    return MulDiv(image.Width, h.Device.cx, h.Millimeters.cx * 100);
  }
  return image.TempWidth;
}

int TMetafileEn::Height() const {
  const TMetafileImage& image = *image_;
  if (image.Inch != 0) return MulDiv(image.Height, ScreenPixelsPerInch(), HundredthsPerInch);
  if (image.Handle) {
    const TEnhMetaHeader& h = image.Handle->Header();
    return MulDiv(image.Height, h.Device.cy, h.Millimeters.cy * 100);
  }
  return image.TempHeight;
}

// The inverse of Width, with the same three cases: at 96 pixels per inch, 96 pixels are stored as
// 2540.
void TMetafileEn::SetWidth(int value) {
  UniqueImage();
  TMetafileImage& image = *image_;
  if (image.Inch != 0) {
    image.Width = MulDiv(value, HundredthsPerInch, ScreenPixelsPerInch());
  } else if (image.Handle) {
    const TEnhMetaHeader& h = image.Handle->Header();
    image.Width = MulDiv(value, h.Millimeters.cx * 100, h.Device.cx);
  } else {
    // There is nothing to convert by yet, so the pixels wait here until a TMetafileCanvasEn makes
    // a frame of them.
    image.TempWidth = value;
  }
  Changed();
}

void TMetafileEn::SetHeight(int value) {
  UniqueImage();
  TMetafileImage& image = *image_;
  if (image.Inch != 0) {
    image.Height = MulDiv(value, HundredthsPerInch, ScreenPixelsPerInch());
  } else if (image.Handle) {
    const TEnhMetaHeader& h = image.Handle->Header();
    image.Height = MulDiv(value, h.Millimeters.cy * 100, h.Device.cy);
  } else {
    image.TempHeight = value;
  }
  Changed();
}

TPalette TMetafileEn::Palette() const {
  if (!image_->Handle) return {};
  // For example, 300 entries keep the first 44 and 512 keep none.
  std::vector<TPaletteEntry> entries = image_->Handle->PaletteEntries();
  // A count above 256 is taken modulo 256.
  if (entries.size() > 256) entries.erase(entries.begin() + entries.size() % 256, entries.end());
  return TPalette(std::move(entries));
}

// Clearing Inch makes Width and Height convert by the new header's device. A null handle leaves
// the stored frame size as it was.
void TMetafileEn::SetHandle(HENHMETAFILE value) {
  UniqueImage();
  TMetafileImage& image = *image_;
  image.Handle = std::move(value);
  image.Inch = 0;
  if (image.Handle) {
    const TRect& frame = image.Handle->Header().Frame;
    image.Width = frame.Right - frame.Left;
    image.Height = frame.Bottom - frame.Top;
  }
  Changed();
}

void TMetafileEn::SetMMWidth(int value) {
  UniqueImage();
  image_->Width = value;
  Changed();
}

void TMetafileEn::SetMMHeight(int value) {
  UniqueImage();
  image_->Height = value;
  Changed();
}

// A value other than 0 also switches Width and Height to the screen's resolution.
void TMetafileEn::SetInch(std::uint16_t value) {
  UniqueImage();
  image_->Inch = value;
  Changed();
}

// The header's text holds its parts separated by null characters, in the form DescriptionText
// builds. A part that is not there comes back empty.
QString TMetafileEn::DescriptionPart(int index) const {
  if (!image_->Handle) return {};
  return image_->Handle->Header().Description.section(QChar(0), index, index);
}

QString TMetafileEn::CreatedBy() const { return DescriptionPart(0); }
QString TMetafileEn::Description() const { return DescriptionPart(1); }

void TMetafileEn::Clear() {
  NewImage();
  Changed();
}

// The image is made unique first, so pictures that share it keep their handle.
HENHMETAFILE TMetafileEn::ReleaseHandle() {
  UniqueImage();
  HENHMETAFILE handle = std::move(image_->Handle);
  image_->Handle.reset();
  Changed();
  return handle;
}

bool TMetafileEn::TestEMF(TStream* stream) {
  if (BytesLeft(stream) <= EmfHeadBytes) return false;
  const std::int64_t start = stream->Position();
  const QByteArray head = ReadBytes(stream, EmfHeadBytes);
  // The position is put back, so the reader that follows starts at the same byte.
  stream->SetPosition(start);
  return IsEmfHead(head);
}

void TMetafileEn::ReadEMF(TStream* stream) {
  if (BytesLeft(stream) < EmfHeadBytes) emf::InvalidMetafile();
  QByteArray bytes = ReadBytes(stream, EmfHeadBytes);
  if (!IsEmfHead(bytes)) emf::InvalidMetafile();
  emf::TByteReader head(bytes, 0, bytes.size());
  // Byte 48 of the header holds the size of the whole metafile in bytes.
  head.Seek(48);
  const std::uint32_t total = head.U32();
  // The announced size must lie within what the stream still holds.
  if (total < EmfHeadBytes || total - EmfHeadBytes > std::uint64_t(BytesLeft(stream))) {
    emf::InvalidMetafile();
  }
  // The head counts towards total: of 1000 bytes announced, 100 are read already and 900 follow.
  // Anything after them stays in the stream.
  bytes += ReadBytes(stream, total - EmfHeadBytes);
  // The new image is built aside and put in place last, so an exception on the way leaves the
  // current picture intact.
  auto image = std::make_shared<TMetafileImage>();
  image->Handle = TEnhMetafile::FromBytes(bytes);
  const TRect& frame = image->Handle->Header().Frame;
  image->Width = frame.Right - frame.Left;
  image->Height = frame.Bottom - frame.Top;
  image_ = std::move(image);
  enhanced_ = true;
}

// Takes everything up to the end of the stream as the picture, so a WMF followed by other data
// needs a stream of its own, as ReadData gives it.
void TMetafileEn::ReadWMF(TStream* stream) {
  const std::int64_t count = BytesLeft(stream);
  if (count < TPlaceableHeader::Size) emf::InvalidMetafile();
  const TPlaceableHeader header =
      TPlaceableHeader::FromBytes(ReadBytes(stream, TPlaceableHeader::Size));
  const QByteArray bits = ReadBytes(stream, count - TPlaceableHeader::Size);
  // Inch is the divisor in the conversions below.
  if (header.Inch == 0) emf::InvalidMetafile();
  auto image = std::make_shared<TMetafileImage>();
  image->Handle = SetWinMetaFileBits(bits, header.Box, header.Inch);
  image->Inch = header.Inch;
  // Kept so that WriteWMF can write the same box again.
  image->Box = {header.Box.Width(), header.Box.Height()};
  // A box 1440 units wide at 1440 units per inch becomes 2540, one inch.
  image->Width = MulDiv(image->Box.cx, HundredthsPerInch, header.Inch);
  image->Height = MulDiv(image->Box.cy, HundredthsPerInch, header.Inch);
  image_ = std::move(image);
  enhanced_ = false;
}

// Whatever does not start as an EMF is tried as a WMF, and ReadWMF raises the error if it cannot
// be one.
void TMetafileEn::LoadFromStream(TStream* stream) {
  if (TestEMF(stream)) {
    ReadEMF(stream);
  } else {
    ReadWMF(stream);
  }
  Changed();
}

void TMetafileEn::WriteWMF(TStream* stream) {
  int inch = image_->Inch != 0 ? image_->Inch : DefaultWmfInch;
  // The box has 16-bit sides: a picture too large for them at this resolution is written at
  // fewer units per inch.
  const std::int64_t widest = std::max(std::abs(std::int64_t{image_->Width}),
                                       std::abs(std::int64_t{image_->Height}));
  // A width of 100000 at 1440 units per inch exceeds the limit of 32767 * 2540 = 83228180, so inch
  // drops to 832 and the side comes to 32756 units. An empty frame never gets as far as the
  // division by widest.
  constexpr std::int64_t MaxBoxHundredths = std::int64_t{MaxBoxUnits} * HundredthsPerInch;
  if (widest * inch > MaxBoxHundredths) {
    inch = int(std::max<std::int64_t>(1, MaxBoxHundredths / widest));
  }
  // A box read with the picture is kept while it still stands for the frame: at more than
  // 2540 units per inch the frame in 0.01 mm cannot tell neighbouring box sizes apart. A side
  // is at least one unit, as a box without extent is no picture to a reader.
  const auto units = [&](int hundredths, int kept) {
    // At 5080 units per inch a kept side of 1001 stands for 501 after rounding. Computing back
    // from 501 would give 1002, so the kept value is returned.
    if (kept > 0 && MulDiv(kept, HundredthsPerInch, inch) == hundredths) return kept;
    const double exact = double(hundredths) * inch / HundredthsPerInch;
    return int(std::clamp<std::int64_t>(std::llround(exact), 1, MaxBoxUnits));
  };
  TPlaceableHeader header;
  header.Box =
      Rect(0, 0, units(image_->Width, image_->Box.cx), units(image_->Height, image_->Box.cy));
  header.Inch = std::uint16_t(inch);
  // Computed last, because it covers the box and the resolution set above.
  header.Checksum = header.ComputeChecksum();
  const QByteArray bytes =
      header.ToBytes() +
      GetWinMetaFileBits(*image_->Handle, {header.Box.Width(), header.Box.Height()});
  stream->WriteBuffer(bytes.constData(), bytes.size());
}

// Without a handle nothing is written. An enhanced picture goes out as its stored bytes, with no
// conversion.
void TMetafileEn::SaveToStream(TStream* stream) {
  if (!image_->Handle) return;
  if (!enhanced_) {
    WriteWMF(stream);
    return;
  }
  const QByteArray& bytes = image_->Handle->Bytes();
  stream->WriteBuffer(bytes.constData(), bytes.size());
}

// The wmf extension switches enhanced_ off for this one save, and it is restored even when saving
// throws. Other extensions keep the picture's current format. The bytes are gathered in memory
// first, so a failed conversion does not touch the file.
void TMetafileEn::SaveToFile(const QString& fileName) {
  const bool enhanced = enhanced_;
  if (QFileInfo(fileName).suffix().compare(QLatin1String("wmf"), Qt::CaseInsensitive) == 0) {
    enhanced_ = false;
  }
  TMemoryStream stream;
  try {
    SaveToStream(&stream);
  } catch (...) {
    enhanced_ = enhanced;
    throw;
  }
  enhanced_ = enhanced;
  stream.SaveToFile(fileName);
}

void TMetafileEn::SaveToClipboardFormat(TClipboardFormat& format, QByteArray& data) {
  format = CF_ENHMETAFILE;
  data = image_->Handle ? image_->Handle->Bytes() : QByteArray();
}

void TMetafileEn::LoadFromClipboardFormat(TClipboardFormat format, const QByteArray& data) {
  if (format != CF_ENHMETAFILE || data.isEmpty()) emf::InvalidMetafile();
  // SetHandle also clears Inch, so a pasted picture is measured by its own header.
  SetHandle(TEnhMetafile::FromBytes(data));
  enhanced_ = true;
}

// The leading count includes its own 4 bytes: 1004 announces 1000 bytes of picture, and 4 or less
// means an empty one. The picture is copied to a separate stream because ReadWMF reads to the end.
void TMetafileEn::ReadData(TStream* stream) {
  std::int32_t count = 0;
  if (BytesLeft(stream) >= 4) stream->ReadBuffer(&count, 4);
  if (count <= 4) {
    Clear();
    return;
  }
  if (count - 4 > BytesLeft(stream)) emf::InvalidMetafile();
  TMemoryStream picture;
  picture.CopyFrom(stream, count - 4);
  picture.SetPosition(0);
  LoadFromStream(&picture);
}

// The size is not known beforehand, so a zero count is written, the picture after it, and then the
// count is overwritten. The position finally returns to the end for whatever is written next.
// Without a handle not even the count is written.
void TMetafileEn::WriteData(TStream* stream) {
  if (!image_->Handle) return;
  const std::int64_t start = stream->Position();
  std::int32_t count = 0;
  stream->WriteBuffer(&count, 4);
  SaveToStream(stream);
  const std::int64_t end = stream->Position();
  count = std::int32_t(end - start);
  stream->SetPosition(start);
  stream->WriteBuffer(&count, 4);
  stream->SetPosition(end);
}

// ---- recording ----

namespace {

emf::TReferenceDevice ReferenceOf(TCanvas* device) {
  if (!device) return emf::ScreenReference();
  const emf::TReferenceDevice reference{
      {device->DeviceCaps(HORZRES), device->DeviceCaps(VERTRES)},
      {device->DeviceCaps(HORZSIZE), device->DeviceCaps(VERTSIZE)}};
  // The constructor below divides by these sizes, so a device that reports any of them as 0 or
  // less is replaced by the screen.
  const bool usable = reference.Pixels.cx > 0 && reference.Pixels.cy > 0 &&
                      reference.Millimeters.cx > 0 && reference.Millimeters.cy > 0;
  return usable ? reference : emf::ScreenReference();
}

// Both texts empty give no description at all. Otherwise each text ends in a null character and
// one more closes the list.
QString DescriptionText(const QString& createdBy, const QString& description) {
  if (createdBy.isEmpty() && description.isEmpty()) return {};
  return createdBy + QChar(0) + description + QChar(0) + QChar(0);
}

}  // namespace

// Recording over an existing metafile carries its two texts into the new one.
TMetafileCanvasEn::TMetafileCanvasEn(TMetafileEn& metafile, TCanvas* referenceDevice)
    : TMetafileCanvasEn(metafile, referenceDevice, metafile.CreatedBy(), metafile.Description()) {}

TMetafileCanvasEn::TMetafileCanvasEn(TMetafileEn& metafile, TCanvas* referenceDevice,
                                     const QString& createdBy, const QString& description)
    : TEmfCanvas(ReferenceOf(referenceDevice)),
      metafile_(metafile),
      description_(DescriptionText(createdBy, description)) {
  const emf::TReferenceDevice& device = Device();
  // A frame not set yet comes from the pixel size, or the whole reference device.
  if (metafile.MMWidth() == 0) {
    const int width = metafile.Width();
    // On a device of 1920 pixels and 508 mm, a width of 96 pixels becomes 96 * 50800 / 1920 =
    // 2540, and no width at all becomes 50800.
    metafile.SetMMWidth(width == 0 ? device.Millimeters.cx * 100
                                   : MulDiv(width, device.Millimeters.cx * 100, device.Pixels.cx));
  }
  if (metafile.MMHeight() == 0) {
    const int height = metafile.Height();
    metafile.SetMMHeight(height == 0
                             ? device.Millimeters.cy * 100
                             : MulDiv(height, device.Millimeters.cy * 100, device.Pixels.cy));
  }
}

TMetafileCanvasEn::~TMetafileCanvasEn() {
  // The frame is read at this point, so sizes set on the metafile during the recording still
  // count.
  metafile_.SetHandle(Finish(Rect(0, 0, metafile_.MMWidth(), metafile_.MMHeight()), description_));
}

}  // namespace qel
