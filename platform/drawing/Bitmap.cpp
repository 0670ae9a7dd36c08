/*
 * Converts pixels between packed rows and a 32-bit QImage, reads and writes BMP data, and builds
 * TBitmap on top of both. RequireRows and RequireImage convert lazily, driven by two flags of
 * which at least one is true at a time; code that changes one form must first bring it up to date
 * and then mark the other stale. Operations that change format or size go through the image and
 * rebuild the rows with ImageToRows, after which an indexed bitmap marks its image stale so that
 * it shows palette colours. Loading decodes into a local BmpImage and hands over its rows, while
 * the clipboard path wraps or strips the file header and reuses the stream path.
 */
#include "platform/drawing/Bitmap.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QtEndian>
#include <cstring>

#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/drawing/QtBridge.h"

namespace qel {

int PixelFormatBits(TPixelFormat format) {
  switch (format) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf24bit: return 24;
    // The formats without a case share 32 bits with pf32bit; SetPixelFormat refuses pf15bit,
    // pf16bit and pfCustom, so it does not store them.
    default: return 32;
  }
}

// Rounds up to a multiple of alignmentBits by adding one less and masking, so alignmentBits must
// be a power of two. Five pixels at 24 bits are 120 bits; 120 + 31 = 151 masks down to 128, which
// is 16 bytes. The sum is taken in 64 bits because width times bits can exceed an int.
int AlignBit(int width, int bits, int alignmentBits) {
  const long long total = static_cast<long long>(width) * bits + alignmentBits - 1;
  return int((total & ~static_cast<long long>(alignmentBits - 1)) / 8);
}

namespace {

bool Indexed(TPixelFormat format) { return format == pf1bit || format == pf4bit || format == pf8bit; }

// Index 0 is black and index 1 white, so a set bit in a monochrome bitmap is a white pixel.
const TPalette& MonochromePalette() {
  static const TPalette palette({{0, 0, 0, 0}, {255, 255, 255, 0}});
  return palette;
}

const TPalette& VgaPalette() {
  static const TPalette palette({{0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},
                                 {128, 128, 0, 0},   {0, 0, 128, 0},     {128, 0, 128, 0},
                                 {0, 128, 128, 0},   {128, 128, 128, 0}, {192, 192, 192, 0},
                                 {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
                                 {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},
                                 {255, 255, 255, 0}});
  return palette;
}

TPalette DefaultPaletteFor(TPixelFormat format) {
  switch (format) {
    case pf1bit: return MonochromePalette();
    case pf4bit: return VgaPalette();
    case pf8bit: return HalftonePalette();
    // Formats that hold colours directly carry an empty palette.
    default: return {};
  }
}

[[noreturn]] void InvalidBitmap() {
  throw EInvalidGraphic(QStringLiteral("Bitmap image is not valid"));
}

// A palette may hold fewer entries than the pixel bits can address, as with a 4-bit file that
// declares 10 colours; indices past its end show as black instead of reading outside the table.
QRgb EntryRgb(const TPalette& palette, int index) {
  if (index >= palette.Count()) return qRgb(0, 0, 0);
  const TPaletteEntry& e = palette.Entries()[size_t(index)];
  return qRgb(e.peRed, e.peGreen, e.peBlue);
}

// Packed rows to a 32-bit image.
QImage RowsToImage(const std::vector<std::uint8_t>& rows, int width, int height,
                   TPixelFormat format, const TPalette& palette) {
  QImage image(width, height, QImage::Format_RGB32);
  const int stride = AlignBit(width, PixelFormatBits(format), 32);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = rows.data() + size_t(y) * stride;
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      switch (format) {
        // The leftmost pixel is the highest bit: x = 10 lies in byte 1 and is shifted down by 7 -
        // 2 = 5.
        case pf1bit: out[x] = EntryRgb(palette, (row[x >> 3] >> (7 - (x & 7))) & 1); break;
        // Even x takes the high half of the byte, odd x the low half.
        case pf4bit: out[x] = EntryRgb(palette, (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF); break;
        case pf8bit: out[x] = EntryRgb(palette, row[x]); break;
        case pf24bit: out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
        default: out[x] = qRgb(row[4 * x + 2], row[4 * x + 1], row[4 * x]); break;
      }
    }
  }
  return image;
}

// A 32-bit image to packed rows; indexed formats take the nearest palette entry.
std::vector<std::uint8_t> ImageToRows(const QImage& image, TPixelFormat format,
                                      const TPalette& palette) {
  const int width = image.width(), height = image.height();
  const int stride = AlignBit(width, PixelFormatBits(format), 32);
  // The rows must start as zeros: the 1-bit and 4-bit cases only OR their bits in, and the padding
  // and the fourth byte of 32-bit pixels are not written below.
  std::vector<std::uint8_t> rows(size_t(stride) * height, 0);
  // Remembers the palette index found for each colour, so that the palette is searched once per
  // distinct colour and not once per pixel.
  QHash<QRgb, int> nearest;
  auto indexOf = [&](QRgb rgb) {
    auto it = nearest.find(rgb);
    if (it == nearest.end()) {
      // A negative answer from the search becomes index 0, so the value is usable as an index.
      it = nearest.insert(rgb, std::max(0, palette.NearestIndex(QRgbToColor(rgb))));
    }
    return *it;
  };
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = rows.data() + size_t(y) * stride;
    const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < width; ++x) {
      // The top byte of a Format_RGB32 pixel carries no colour; setting it makes equal colours the
      // same key in the nearest map.
      const QRgb rgb = in[x] | 0xFF000000u;
      switch (format) {
        case pf1bit: row[x >> 3] |= std::uint8_t((indexOf(rgb) & 1) << (7 - (x & 7))); break;
        case pf4bit: row[x >> 1] |= std::uint8_t((indexOf(rgb) & 0xF) << ((x & 1) ? 0 : 4)); break;
        case pf8bit: row[x] = std::uint8_t(indexOf(rgb)); break;
        case pf24bit:
          row[3 * x] = std::uint8_t(qBlue(rgb));
          row[3 * x + 1] = std::uint8_t(qGreen(rgb));
          row[3 * x + 2] = std::uint8_t(qRed(rgb));
          break;
        default:
          row[4 * x] = std::uint8_t(qBlue(rgb));
          row[4 * x + 1] = std::uint8_t(qGreen(rgb));
          row[4 * x + 2] = std::uint8_t(qRed(rgb));
          break;
      }
    }
  }
  return rows;
}

// ---- BMP files ----

constexpr int FileHeaderSize = 14;
// The shortest info header accepted on reading and the one written on saving. Longer headers are
// read too: their first 40 bytes have the same layout, and the palette is looked for after their
// full declared size.
constexpr int InfoHeaderSize = 40;
constexpr int PixelsPerMetre = 3780;  // 96 dpi

// Rows are padded to 4 bytes, as TBitmap keeps them, so they can be moved into it unchanged. The
// palette stays empty above 8 bits.
struct BmpImage {
  int width = 0;
  int height = 0;
  TPixelFormat format = pf24bit;
  TPalette palette;
  std::vector<std::uint8_t> rows;  // top row first
};

// These readers accept unaligned addresses, which BMP fields need: the pixel offset, for one, is a
// 32-bit value at byte 10.
std::uint16_t U16(const std::uint8_t* p) { return qFromLittleEndian<std::uint16_t>(p); }
std::uint32_t U32(const std::uint8_t* p) { return qFromLittleEndian<std::uint32_t>(p); }
std::int32_t I32(const std::uint8_t* p) { return qFromLittleEndian<std::int32_t>(p); }

// Formats we keep exactly; anything else (compressed, bit fields, 16 bits) is decoded by Qt.
bool PlainFormat(int bits, std::uint32_t compression) {
  return compression == 0 && (bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32);
}

// Called after PlainFormat has accepted the bit count, so the default case stands for 32.
TPixelFormat FormatOfBits(int bits) {
  switch (bits) {
    case 1: return pf1bit;
    case 4: return pf4bit;
    case 8: return pf8bit;
    case 24: return pf24bit;
    default: return pf32bit;
  }
}

// Decodes a BMP file held in data (file header included).
BmpImage DecodeBmp(const QByteArray& data) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.constData());
  const qint64 size = data.size();
  // The extra 4 bytes cover the header size field read just below; the remaining header fields are
  // read after the next check has shown that the whole info header is present.
  if (size < FileHeaderSize + 4 || bytes[0] != 'B' || bytes[1] != 'M') InvalidBitmap();
  const std::uint32_t offBits = U32(bytes + 10);
  const std::uint32_t headerSize = U32(bytes + FileHeaderSize);
  if (headerSize < InfoHeaderSize || FileHeaderSize + qint64(headerSize) > size) InvalidBitmap();
  const std::uint8_t* info = bytes + FileHeaderSize;
  const std::int32_t width = I32(info + 4), rawHeight = I32(info + 8);
  const int bits = U16(info + 14);
  const std::uint32_t compression = U32(info + 16);
  const std::uint32_t colorsUsed = U32(info + 32);
  // INT32_MIN is refused before the sign is dropped, because its negation does not fit in 32 bits.
  if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN || width > 0x7FFF) InvalidBitmap();
  const int height = rawHeight < 0 ? -rawHeight : rawHeight;
  if (height > 0x7FFF) InvalidBitmap();

  BmpImage result;
  result.width = width;
  result.height = height;
  // Qt gets the whole file, header included, and its result is repacked as 24-bit rows, or as
  // 32-bit rows when it has an alpha channel. The alpha values themselves are dropped by the
  // conversion to Format_RGB32.
  if (!PlainFormat(bits, compression)) {
    const QImage decoded = QImage::fromData(data, "BMP");
    if (decoded.isNull()) InvalidBitmap();
    result.format = decoded.hasAlphaChannel() ? pf32bit : pf24bit;
    result.rows = ImageToRows(decoded.convertToFormat(QImage::Format_RGB32), result.format, {});
    return result;
  }
  result.format = FormatOfBits(bits);
  if (bits <= 8) {
    // Zero colours used means a full table: 16 entries at 4 bits. A count larger than the bits can
    // address is refused.
    const std::uint32_t count = colorsUsed == 0 ? (1u << bits) : colorsUsed;
    const qint64 paletteStart = FileHeaderSize + qint64(headerSize);
    if (count > (1u << bits) || paletteStart + 4 * qint64(count) > size) InvalidBitmap();
    std::vector<TPaletteEntry> entries;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint8_t* q = bytes + paletteStart + 4 * i;
      // The file stores blue, green, red and a reserved byte, the reverse of the entry's red-first
      // order.
      entries.push_back({q[2], q[1], q[0], 0});
    }
    result.palette = TPalette(std::move(entries));
  }
  const int stride = AlignBit(width, bits, 32);
  // Checked before the rows are allocated, so a header cannot claim more pixels than the data
  // holds. The product is taken in 64 bits: 32767 rows of 131068 bytes exceed an int.
  if (qint64(offBits) + qint64(stride) * height > size) InvalidBitmap();
  result.rows.resize(size_t(stride) * height);
  for (int y = 0; y < height; ++y) {
    // Positive heights store the bottom row first.
    const int fileRow = rawHeight > 0 ? height - 1 - y : y;
    // File rows have the same 4-byte padding as ours, so each is copied whole. In a bottom-up file
    // of 3 rows, our row 0 comes from file row 2.
    std::memcpy(result.rows.data() + size_t(y) * stride, bytes + offBits + qint64(fileRow) * stride,
                size_t(stride));
  }
  return result;
}

// Lays out file header, info header, palette and rows, bottom row first to match the positive
// height. A 10 x 2 bitmap at 1 bit with two colours has 4-byte rows, a pixel offset of 14 + 40 + 8
// = 62 and a total of 70 bytes. The rows must already be packed in the given format.
QByteArray EncodeBmp(int width, int height, TPixelFormat format, const TPalette& palette,
                     const std::vector<std::uint8_t>& rows) {
  const int bits = PixelFormatBits(format);
  const int stride = AlignBit(width, bits, 32);
  const int colors = Indexed(format) ? std::min(palette.Count(), 1 << bits) : 0;
  const std::uint32_t offBits = FileHeaderSize + InfoHeaderSize + 4 * colors;
  const std::uint32_t imageSize = std::uint32_t(stride) * std::uint32_t(height);
  // Fields not set below, such as the compression (0, uncompressed) and the reserved bytes, rely
  // on this zero fill.
  QByteArray out(int(offBits + imageSize), '\0');
  auto* p = reinterpret_cast<std::uint8_t*>(out.data());
  p[0] = 'B';
  p[1] = 'M';
  qToLittleEndian<std::uint32_t>(offBits + imageSize, p + 2);
  qToLittleEndian<std::uint32_t>(offBits, p + 10);
  std::uint8_t* info = p + FileHeaderSize;
  qToLittleEndian<std::uint32_t>(InfoHeaderSize, info);
  qToLittleEndian<std::int32_t>(width, info + 4);
  qToLittleEndian<std::int32_t>(height, info + 8);
  qToLittleEndian<std::uint16_t>(1, info + 12);
  qToLittleEndian<std::uint16_t>(std::uint16_t(bits), info + 14);
  qToLittleEndian<std::uint32_t>(imageSize, info + 20);
  qToLittleEndian<std::int32_t>(PixelsPerMetre, info + 24);
  qToLittleEndian<std::int32_t>(PixelsPerMetre, info + 28);
  qToLittleEndian<std::uint32_t>(std::uint32_t(colors), info + 32);
  for (int i = 0; i < colors; ++i) {
    const TPaletteEntry& e = palette.Entries()[size_t(i)];
    std::uint8_t* q = info + InfoHeaderSize + 4 * i;
    q[0] = e.peBlue;
    q[1] = e.peGreen;
    q[2] = e.peRed;
  }
  for (int y = 0; y < height; ++y) {
    std::memcpy(p + offBits + size_t(height - 1 - y) * stride, rows.data() + size_t(y) * stride,
                size_t(stride));
  }
  return out;
}

// Reads one BMP file from the stream's position: the headers first, to learn its length.
QByteArray ReadBmpBytes(TStream* stream) {
  std::uint8_t head[FileHeaderSize + InfoHeaderSize];
  if (stream->Read(head, sizeof head) != qint64(sizeof head)) InvalidBitmap();
  if (head[0] != 'B' || head[1] != 'M') InvalidBitmap();
  const std::uint8_t* info = head + FileHeaderSize;
  const std::int32_t width = I32(info + 4), rawHeight = I32(info + 8);
  const int bits = U16(info + 14);
  const std::uint32_t offBits = U32(head + 10), declared = U32(head + 2);
  // The declared size is used for the formats Qt decodes, since the length of compressed rows does
  // not follow from width and height.
  qint64 length = declared;
  if (PlainFormat(bits, U32(info + 16)) && width > 0 && rawHeight != 0 && rawHeight != INT32_MIN) {
    const qint64 height = rawHeight < 0 ? -qint64(rawHeight) : rawHeight;
    // The declared file size is often wrong; the pixel rows end the file.
    length = qint64(offBits) + qint64(AlignBit(std::min(width, 0x8000), bits, 32)) * height;
  }
  const qint64 left = stream->Size() - stream->Position();
  // The length must cover the headers already read, and the rest must be present in the stream
  // before memory is reserved for it. Reading exactly this length leaves the stream just behind
  // the bitmap, ready for data that follows.
  if (length < qint64(sizeof head) || length - qint64(sizeof head) > left) InvalidBitmap();
  QByteArray data(reinterpret_cast<const char*>(head), sizeof head);
  data.resize(length);
  stream->ReadBuffer(data.data() + sizeof head, length - qint64(sizeof head));
  return data;
}

}  // namespace

// ---- the bitmap's canvas ----

class TBitmap::BitmapCanvas : public TCanvas {
 public:
  explicit BitmapCanvas(TBitmap& owner) : owner_(owner) {
    // The canvas holds this pointer for its whole life, so TBitmap must assign new pixels through
    // the existing QImage and not replace the object.
    SetSurface(owner.image_.get());
    OnChange = [this](TObject*) { owner_.ImageChanged(); };
  }

 protected:
  // Rebuilds a stale image, so that drawing starts from the latest scan-line writes.
  void RequireState() const override { owner_.RequireImage(); }

 private:
  TBitmap& owner_;
};

TBitmap::TBitmap() : image_(std::make_unique<QImage>()) {}
// Defined here, where QImage and BitmapCanvas are complete types. The canvas is the later member,
// so it is destroyed before the image it points to.
TBitmap::~TBitmap() = default;

TCanvas* TBitmap::Canvas() {
  if (!canvas_) canvas_ = std::make_unique<BitmapCanvas>(*this);
  return canvas_.get();
}

// Expands the rows with the current format and palette, so it must run before either of them is
// changed.
void TBitmap::RequireImage() {
  if (imageCurrent_) return;
  *image_ = RowsToImage(rows_, width_, height_, format_, palette_);
  imageCurrent_ = true;
}

// For indexed formats this loses colours: each drawn pixel becomes the index of its nearest
// palette entry.
void TBitmap::RequireRows() {
  if (rowsCurrent_) return;
  rows_ = ImageToRows(*image_, format_, palette_);
  rowsCurrent_ = true;
}

// Runs after canvas drawing, when the image is the newer form; the next RequireRows packs it
// again.
void TBitmap::ImageChanged() {
  rowsCurrent_ = false;
  Changed();
}

// The pointer lasts until the rows are next rebuilt, for example by a ScanLine call after canvas
// drawing or by a change of size or format, so fetch it again after such a step.
std::uint8_t* TBitmap::ScanLine(int row) {
  if (row < 0 || row >= height_) {
    throw EInvalidGraphicOperation(QStringLiteral("Scan line index out of range"));
  }
  RequireRows();
  imageCurrent_ = false;  // the caller may write through the pointer
  return rows_.data() + size_t(row) * BytesPerScanLine();
}

void TBitmap::SetSize(int width, int height) {
  if (width < 0 || height < 0) {
    throw EInvalidGraphic(QStringLiteral("Invalid bitmap size %1 x %2").arg(width).arg(height));
  }
  if (width == width_ && height == height_) return;
  // The kept part is copied from the image, so pending scan-line writes must be in it first.
  RequireImage();
  QImage resized(width, height, QImage::Format_RGB32);
  // A zero width or height also gives a null image; that is a valid empty bitmap and not a lack of
  // memory.
  if (resized.isNull() && width > 0 && height > 0) {
    throw EOutOfResources(
        QStringLiteral("Not enough memory for a bitmap of %1 x %2").arg(width).arg(height));
  }
  resized.fill(Qt::white);
  for (int y = 0; y < std::min(height, height_); ++y) {
    std::memcpy(resized.scanLine(y), image_->constScanLine(y), size_t(std::min(width, width_)) * 4);
  }
  *image_ = resized;
  width_ = width;
  height_ = height;
  rows_ = ImageToRows(*image_, format_, palette_);
  rowsCurrent_ = true;
  // Indexed formats show the resized pixels as their palette does.
  imageCurrent_ = !Indexed(format_);
  Changed();
}

// The image is made current first, while the old format and palette still explain the old rows.
// Does not announce the change; callers do that with Changed.
void TBitmap::Reformat(TPixelFormat format, const TPalette& palette) {
  RequireImage();
  format_ = format;
  palette_ = palette;
  rows_ = ImageToRows(*image_, format_, palette_);
  rowsCurrent_ = true;
  imageCurrent_ = !Indexed(format_);
}

void TBitmap::SetPixelFormat(TPixelFormat value) {
  if (value == pf15bit || value == pf16bit || value == pfCustom) {
    throw EInvalidGraphic(QStringLiteral("Unsupported pixel format"));
  }
  if (value == format_) return;
  // A palette that fits is kept: 16 entries survive a change from 4 to 8 bits, while 256 entries
  // going to 4 bits give way to the VGA colours. Changing to a format without a palette drops it,
  // so a later return to an indexed format starts from the default one.
  const bool keepPalette = Indexed(value) && !palette_.Empty() &&
                           palette_.Count() <= (1 << PixelFormatBits(value));
  Reformat(value, keepPalette ? palette_ : DefaultPaletteFor(value));
  Changed();
}

void TBitmap::SetMonochrome(bool value) {
  if (value == Monochrome()) return;
  if (value) {
    // Takes black and white even when the bitmap has a two-colour palette of its own, which
    // SetPixelFormat would keep.
    Reformat(pf1bit, MonochromePalette());
  } else {
    Reformat(pfDevice, {});
  }
  Changed();
}

void TBitmap::SetPalette(const TPalette& value) {
  if (value == palette_) return;
  if (Indexed(format_)) {
    // Pending canvas drawing must be matched to the old palette before it is replaced; the indices
    // then stay and the image is rebuilt with the new colours. Without a palette format the pixels
    // are untouched and the palette is merely stored.
    RequireRows();
    imageCurrent_ = false;
  }
  palette_ = value;
  Changed();
}

TColor TBitmap::TransparentColor() {
  if (transparentMode_ == tmFixed) return transparentColor_;
  // An empty bitmap has no bottom-left pixel to read.
  if (Empty()) return clDefault;
  return Canvas()->Pixel(0, height_ - 1);
}

void TBitmap::SetTransparentColor(TColor value) {
  transparentColor_ = value;
  transparentMode_ = value == clDefault ? tmAuto : tmFixed;
  Changed();
}

void TBitmap::SetTransparentMode(TTransparentMode value) {
  if (value == transparentMode_) return;
  if (value == tmAuto) {
    SetTransparentColor(clDefault);
  } else {
    // Fixes the colour that automatic mode yields at this moment, so later changes to the corner
    // pixel no longer affect it.
    SetTransparentColor(TransparentColor());
  }
}

QImage TBitmap::ToImage() {
  RequireImage();
  return *image_;
}

// Replaces size, format and palette together; the previous palette is not kept, and indexed
// formats match the pixels to their default one. A null image leaves an empty bitmap.
void TBitmap::SetImage(const QImage& image, TPixelFormat format) {
  *image_ = image.convertToFormat(QImage::Format_RGB32);
  width_ = image_->width();
  height_ = image_->height();
  format_ = format;
  palette_ = DefaultPaletteFor(format);
  rows_ = ImageToRows(*image_, format_, palette_);
  rowsCurrent_ = true;
  imageCurrent_ = !Indexed(format_);
  Changed();
}

QImage TBitmap::MaskImage(TColor key) {
  RequireImage();
  QImage mask(width_, height_, QImage::Format_Mono);
  mask.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  mask.fill(0);
  // Both sides are compared on their low 24 bits, so the unused top byte cannot prevent a match.
  const QRgb keyRgb = ColorToQRgb(key) & 0xFFFFFF;
  for (int y = 0; y < height_; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image_->constScanLine(y));
    for (int x = 0; x < width_; ++x) {
      if ((row[x] & 0xFFFFFF) == keyRgb) mask.setPixel(x, y, 1);
    }
  }
  return mask;
}

void TBitmap::Draw(TCanvas& canvas, const TRect& rect) {
  if (Empty()) return;
  RequireImage();
  const TRect all = Rect(0, 0, width_, height_);
  if (Transparent()) {
    // White mask pixels, those of the transparent colour, leave the destination as it is. The
    // canvas's copy mode is passed on only in the opaque case.
    canvas.DrawMaskedImage(rect, *image_, all, MaskImage(TransparentColor()));
  } else {
    canvas.DrawImage(rect, *image_, all, canvas.CopyMode());
  }
}

// The mask alone decides what is kept; the bitmap's own transparent setting plays no part.
void DrawMaskedBitmap(TCanvas& canvas, const TRect& dest, TBitmap& bitmap, TBitmap& mask) {
  if (bitmap.Empty()) return;
  canvas.DrawMaskedImage(dest, bitmap.ToImage(), Rect(0, 0, bitmap.Width(), bitmap.Height()),
                         mask.ToImage());
}

void TBitmap::Assign(const TPersistent* source) {
  if (!source) {
    SetImage(QImage(), pfDevice);
    return;
  }
  if (const auto* bitmap = dynamic_cast<const TBitmap*>(source)) {
    if (bitmap == this) return;
    // Both forms are copied together with their flags, so a stale form stays marked stale and the
    // const source needs no conversion. The pixel image is a deep copy, so drawing on either
    // bitmap does not touch the other.
    width_ = bitmap->width_;
    height_ = bitmap->height_;
    format_ = bitmap->format_;
    palette_ = bitmap->palette_;
    rows_ = bitmap->rows_;
    *image_ = bitmap->image_->copy();
    rowsCurrent_ = bitmap->rowsCurrent_;
    imageCurrent_ = bitmap->imageCurrent_;
    transparentColor_ = bitmap->transparentColor_;
    transparentMode_ = bitmap->transparentMode_;
    TGraphic::SetTransparent(bitmap->TGraphic::Transparent());
    Changed();
    return;
  }
  if (const auto* graphic = dynamic_cast<const TGraphic*>(source)) {
    // Other graphics are drawn at their own size onto white, which shows wherever they leave
    // pixels uncovered.
    QImage blank(graphic->Width(), graphic->Height(), QImage::Format_RGB32);
    blank.fill(Qt::white);
    SetImage(blank, pf24bit);
    if (!Empty()) Canvas()->StretchDraw(Rect(0, 0, width_, height_), const_cast<TGraphic*>(graphic));
    return;
  }
  TGraphic::Assign(source);
}

void TBitmap::LoadFromStream(TStream* stream) {
  BmpImage bmp;
  try {
    // Decoding finishes before any member changes, which is what keeps the old bitmap intact on
    // failure. A stream that ends early is reported as the same invalid-bitmap error.
    bmp = DecodeBmp(ReadBmpBytes(stream));
  } catch (const EReadError&) {
    InvalidBitmap();
  }
  width_ = bmp.width;
  height_ = bmp.height;
  format_ = bmp.format;
  palette_ = std::move(bmp.palette);
  rows_ = std::move(bmp.rows);
  rowsCurrent_ = true;
  imageCurrent_ = false;
  Changed();
}

void TBitmap::SaveToStream(TStream* stream) {
  RequireRows();
  // A pfDevice bitmap is written with 32 bits per pixel, so it loads again as pf32bit.
  const QByteArray data = EncodeBmp(width_, height_, format_ == pfDevice ? pf32bit : format_,
                                    palette_, rows_);
  stream->WriteBuffer(data.constData(), data.size());
}

void TBitmap::SaveToClipboardFormat(TClipboardFormat& format, QByteArray& data) {
  TMemoryStream stream;
  SaveToStream(&stream);
  format = CF_DIB;
  // Drops the 14-byte file header; what remains starts with the info header, as a DIB does.
  data = stream.ToByteArray().mid(FileHeaderSize);
}

void TBitmap::LoadFromClipboardFormat(TClipboardFormat format, const QByteArray& data) {
  if (format != CF_DIB && format != CF_BITMAP) TGraphic::LoadFromClipboardFormat(format, data);
  // Guarantees that the bit count and colour count read below lie within the data.
  if (data.size() < InfoHeaderSize) InvalidBitmap();
  // A clipboard DIB is a BMP file without its file header; rebuild the header around it.
  const auto* info = reinterpret_cast<const std::uint8_t*>(data.constData());
  const int bits = U16(info + 14);
  const std::uint32_t colors = bits <= 8 ? (U32(info + 32) ? U32(info + 32) : 1u << bits) : 0;
  QByteArray file(FileHeaderSize, '\0');
  file[0] = 'B';
  file[1] = 'M';
  qToLittleEndian<std::uint32_t>(std::uint32_t(FileHeaderSize + data.size()),
                                 reinterpret_cast<std::uint8_t*>(file.data()) + 2);
  // The pixels start behind both headers and the colour table: an 8-bit DIB with a 40-byte header
  // and zero colours used gives 14 + 40 + 4 * 256 = 1078. LoadFromStream then applies the same
  // checks as for a file.
  qToLittleEndian<std::uint32_t>(FileHeaderSize + U32(info) + 4 * colors,
                                 reinterpret_cast<std::uint8_t*>(file.data()) + 10);
  file += data;
  TMemoryStream stream;
  stream.WriteBuffer(file.constData(), file.size());
  stream.SetPosition(0);
  LoadFromStream(&stream);
}

}  // namespace qel
