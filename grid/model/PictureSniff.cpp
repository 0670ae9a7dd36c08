#include "grid/model/PictureSniff.h"

#include <QByteArray>
#include <QtEndian>

#include "platform/core/Streams.h"

namespace qel::sniff {
namespace {

constexpr std::uint32_t kEmfHeaderType = 1;
constexpr std::uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr int kEmfHeadBytes = 100;
constexpr int kPlaceableHeadBytes = 22;

// Count bytes from the stream's position, the position kept; empty unless more than Count
// bytes are left (the tests want the picture to go on past the header they read).
QByteArray PeekBeyond(TStream* Stream, int Count) {
  const std::int64_t at = Stream->Position();
  if (Stream->Size() - at <= Count) return {};
  QByteArray head(Count, '\0');
  Stream->ReadBuffer(head.data(), Count);
  Stream->SetPosition(at);
  return head;
}

// Count bytes from the start when the stream is longer than that; the stream is left at 0.
QByteArray HeadBeyond(TStream* Stream, int Count) {
  Stream->SetPosition(0);
  return PeekBeyond(Stream, Count);
}

std::uint32_t U32At(const QByteArray& Bytes, int At) {
  return qFromLittleEndian<std::uint32_t>(Bytes.constData() + At);
}
std::uint16_t U16At(const QByteArray& Bytes, int At) {
  return qFromLittleEndian<std::uint16_t>(Bytes.constData() + At);
}

}  // namespace

// PNG is not among the stored kinds of old, but pictures of that kind are stored as such now.
bool IsPngImage(TStream* Stream) { return HeadBeyond(Stream, 8) == "\x89PNG\r\n\x1A\n"; }

bool IsBitmap(TStream* Stream) { return HeadBeyond(Stream, 14).startsWith("BM"); }

bool IsJpegImage(TStream* Stream) { return HeadBeyond(Stream, 2) == "\xFF\xD8"; }

bool IsGifImage(TStream* Stream) { return HeadBeyond(Stream, 6).left(3).toUpper() == "GIF"; }

bool IsIconImage(TStream* Stream) {
  Stream->SetPosition(0);
  if (Stream->Size() < 6) return false;
  QByteArray head(6, '\0');
  Stream->ReadBuffer(head.data(), 6);
  return U16At(head, 2) < 2;
}

bool IsEmfImage(TStream* Stream) {
  const QByteArray head = PeekBeyond(Stream, kEmfHeadBytes);
  return !head.isEmpty() && U32At(head, 0) == kEmfHeaderType && U32At(head, 40) == kEmfSignature;
}

bool IsWmfImage(TStream* Stream) {
  const QByteArray head = PeekBeyond(Stream, kPlaceableHeadBytes);
  if (head.isEmpty() || U32At(head, 0) != kPlaceableKey) return false;
  std::uint16_t sum = 0;
  for (int at = 0; at < 20; at += 2) sum ^= U16At(head, at);
  return sum == U16At(head, 20);
}

bool IsParadoxGraphic(TStream* Stream) {
  Stream->SetPosition(0);
  const std::int64_t size = Stream->Size();
  if (size < ParadoxHeaderSize) return false;
  QByteArray head(ParadoxHeaderSize, '\0');
  Stream->ReadBuffer(head.data(), ParadoxHeaderSize);
  Stream->SetPosition(0);
  return U16At(head, 0) == 1 && U16At(head, 2) == 0x0100 &&
         qFromLittleEndian<std::int32_t>(head.constData() + 4) == size - ParadoxHeaderSize;
}

QString PictureExtension(TStream* Stream) {
  using Test = bool (*)(TStream*);
  static constexpr std::pair<Test, const char*> kOrder[] = {
      {IsBitmap, ".bmp"},   {IsJpegImage, ".jpg"}, {IsGifImage, ".gif"}, {IsEmfImage, ".emf"},
      {IsWmfImage, ".wmf"}, {IsPngImage, ".png"},  {IsIconImage, ".ico"},
  };
  QString extension;
  for (const auto& [test, name] : kOrder) {
    Stream->SetPosition(0);
    if (test(Stream)) {
      extension = QLatin1String(name);
      break;
    }
  }
  Stream->SetPosition(0);
  return extension;
}

}  // namespace qel::sniff
