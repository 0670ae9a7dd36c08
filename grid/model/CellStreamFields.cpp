// Field-level reading and writing of the stored cell and column records.
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <limits>
#include <cstring>

#include "foundation/QelUtils.h"
#include "grid/model/CellStream.h"
#include "grid/model/PictureSniff.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/drawing/Fonts.h"
#include "platform/drawing/Picture.h"

namespace qel {
namespace {

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// TStoredExtended

void TStoredExtended::SetValue(double value) {
  if (!SameBits(value, value_)) hasBytes_ = false;
  value_ = value;
}

void TStoredExtended::SetBytes(const TExtendedBytes& bytes) {
  value_ = DecodeExtended(bytes);
  bytes_ = bytes;
  hasBytes_ = true;
}

TExtendedBytes TStoredExtended::Bytes() const {
  return hasBytes_ ? bytes_ : EncodeExtended(value_);
}

// ---------------------------------------------------------------------------------------------
// TRecordWriter

TRecordWriter::TRecordWriter(TStream* stream)
    : stream_(stream), memory_(dynamic_cast<TMemoryStream*>(stream)) {}

// ---------------------------------------------------------------------------------------------
// TRecordBytes

void TRecordBytes::Grow(std::int64_t count) {
  const std::int64_t size = Size();
  std::vector<char> grown(static_cast<size_t>(std::max(2 * (end_ - begin_), size + count)));
  std::memcpy(grown.data(), begin_, static_cast<size_t>(size));
  heap_ = std::move(grown);
  begin_ = heap_.data();
  at_ = begin_ + size;
  end_ = begin_ + heap_.size();
}

void TRecordBytes::ReplaceContent(TStream* Stream) const {
  Stream->SetSize(0);
  Stream->SetPosition(0);
  Stream->WriteBuffer(Data(), Size());
  Stream->SetPosition(0);
}

// ---------------------------------------------------------------------------------------------
// TRecordReader

namespace {
// The empty range of a reader of a stream: a real address, so that a copy of no bytes from it
// is a copy from memory.
constexpr char kNoBytes[1] = {};
}  // namespace

TRecordReader::TRecordReader(TStream* stream, int version)
    : stream_(stream),
      memory_(dynamic_cast<TMemoryStream*>(stream)),
      begin_(kNoBytes),
      at_(kNoBytes),
      end_(kNoBytes),
      version_(version) {}

TRecordReader::TRecordReader(QByteArrayView bytes, int version)
    : begin_(bytes.data()), at_(begin_), end_(begin_ + bytes.size()), version_(version) {
  if (!begin_) begin_ = at_ = end_ = kNoBytes;
}

std::int64_t TRecordReader::Left() const {
  if (!stream_) return end_ - at_;
  if (memory_) return memory_->Left();
  return std::max<std::int64_t>(0, stream_->Size() - stream_->Position());
}

bool TRecordReader::TakeFromStream(void* data, std::int64_t count) {
  if (Left() < count) {
    Skip(-1);  // the field is cut short: the rest counts as consumed
    return false;
  }
  if (memory_)
    memory_->ReadBuffer(data, count);
  else
    stream_->ReadBuffer(data, count);
  return true;
}

bool TRecordReader::Skip(std::int64_t count) {
  const bool whole = count >= 0 && Left() >= count;
  if (!stream_)
    at_ = whole ? at_ + count : end_;
  else if (whole)
    stream_->Seek(count, soCurrent);
  else
    stream_->Seek(0, soEnd);
  return whole;
}

bool TRecordReader::TryBytes(int count, QByteArray& bytes) {
  QByteArray read(count, Qt::Uninitialized);
  if (!Take(read.data(), count)) return false;
  bytes = read;
  return true;
}

bool TRecordReader::TryInt16(std::int16_t& value) {
  std::int16_t stored;
  if (!Take(&stored, sizeof stored)) return false;
  value = qFromLittleEndian(stored);
  return true;
}



bool TRecordReader::TryDouble(double& value) {
  std::uint64_t stored;
  if (!Take(&stored, sizeof stored)) return false;
  const std::uint64_t bits = qFromLittleEndian(stored);
  std::memcpy(&value, &bits, sizeof value);
  return true;
}

bool TRecordReader::TryExtended(TStoredExtended& value) {
  TExtendedBytes bytes;
  if (!Take(bytes.data(), bytes.size())) return false;
  value.SetBytes(bytes);
  return true;
}

bool TRecordReader::TryTextCount(std::int32_t& count) { return TryInt32(count); }

void TRecordReader::CheckCount(std::int32_t count) const {
  if (count > Left())
    throw EReadError(
        QStringLiteral("Stored field of %1 bytes runs past the end of the record").arg(count));
}

bool TRecordReader::TryTextBody(std::int32_t count, WideString& text) {
  if (count <= 0) {
    text.clear();
    return true;
  }
  CheckCount(count);
  if (version_ < QelUnicodeTextVersion) {
    QByteArray body(count, Qt::Uninitialized);
    Take(body.data(), count);
    text = StoredTextFromBytes(body, version_);
    return true;
  }
  // UTF-16LE goes straight into the text, without a copy of its bytes; an odd last byte is read
  // past, as StoredTextFromBytes leaves it out.
  WideString read(count / 2, Qt::Uninitialized);
  Take(read.data(), read.size() * 2);
  if (count % 2) Skip(1);
  if constexpr (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
    qFromLittleEndian<char16_t>(read.constData(), read.size(), read.data());
  text = std::move(read);
  return true;
}

bool TRecordReader::TryText(WideString& text) {
  std::int32_t count;
  return TryTextCount(count) && TryTextBody(count, text);
}

bool TRecordReader::TryBlob(QByteArray& bytes) {
  std::int32_t count;
  if (!TryInt32(count)) return false;
  CheckCount(count);
  bytes = count > 0 ? QByteArray(count, Qt::Uninitialized) : QByteArray();
  if (count > 0) Take(bytes.data(), count);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Pictures: the graphic's own bytes, recognised again by the picture registry.

QByteArray StoredPictureBytes(TPicture& picture) {
  TGraphic* graphic = picture.Graphic();
  if (graphic == nullptr || graphic->Empty() || graphic->Width() < 1 || graphic->Height() < 1)
    return {};
  TMemoryStream bytes;
  graphic->SaveToStream(&bytes);
  return bytes.ToByteArray();
}

// The picture class is the one registered for the extension its first bytes call for. A
// picture that loads but cannot be written again (a GIF whose pixels lie outside its colour
// table) would make every later save of its record fail, so it counts as unreadable.
void LoadStoredPicture(TPicture& picture, const QByteArray& bytes) {
  TPicture loaded;
  try {
    TStringStream content(bytes);
    const TGraphicClassInfo* kind = TPicture::FindExtension(sniff::PictureExtension(&content));
    if (!kind) throw EInvalidGraphic(QStringLiteral("Unknown picture format"));
    auto graphic = kind->Create();
    graphic->LoadFromStream(&content);
    loaded.SetGraphic(graphic.get());
    StoredPictureBytes(loaded);
  } catch (const EQelError& e) {
    throw EReadError(QStringLiteral("Stored picture cannot be read: %1").arg(e.Message()));
  }
  picture.Assign(&loaded);
}

// ---------------------------------------------------------------------------------------------
// Shared field rules

void CheckStoredOrdinal(unsigned value, int count) {
  if (value >= static_cast<unsigned>(count))
    throw EReadError(QStringLiteral("Stored record holds the invalid value %1").arg(value));
}

void CheckStoredPhysicalSize(double value, TUnitType unit) {
  constexpr double kPixelsPerInch = TFont::PixelsPerInch;
  const double pixelsPerUnit = unit == utInch         ? kPixelsPerInch
                               : unit == utMillimeter ? kPixelsPerInch / 25.4
                                                      : 1.0;
  if (!(std::fabs(value * pixelsPerUnit) <= std::numeric_limits<int>::max()))
    throw EReadError(QStringLiteral("Stored record holds the invalid size %1").arg(value));
}

}  // namespace qel
