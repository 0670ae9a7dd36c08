// Persistent texts and temporary-file names.
#include <QtEndian>
#include <algorithm>

#include "foundation/QelUtils.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"

namespace qel {
namespace {

// Stored counts are read before the bytes they announce; a damaged count must not turn into a
// huge allocation, so the bytes are taken in pieces and the buffer grows only with what came.
constexpr qsizetype kReadPiece = 64 * 1024;

QByteArray ReadCounted(TStream* stream, qint32 count) {
  QByteArray bytes;
  while (bytes.size() < count) {
    const qsizetype piece = std::min<qsizetype>(kReadPiece, count - bytes.size());
    const qsizetype had = bytes.size();
    bytes.resize(had + piece);
    const auto got = stream->Read(bytes.data() + had, piece);
    if (got != piece)
      throw EReadError(QStringLiteral("Stored text of %1 bytes runs past the end of the stream")
                           .arg(count));
  }
  return bytes;
}

WideString Utf16FromLittleEndian(const QByteArray& bytes) {
  WideString text(bytes.size() / 2, Qt::Uninitialized);
  qFromLittleEndian<char16_t>(bytes.constData(), text.size(), text.data());
  return text;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Persistent texts

void SaveTextToStream(TStream* Stream, const WideString& Text) {
  WriteInt32LE(Stream, static_cast<qint32>(Text.size() * 2));
  if (Text.isEmpty()) return;
  QByteArray bytes(Text.size() * 2, Qt::Uninitialized);
  qToLittleEndian<char16_t>(Text.constData(), Text.size(), bytes.data());
  Stream->WriteBuffer(bytes.constData(), bytes.size());
}

WideString LoadTextFromStream(TStream* Stream) {
  const qint32 count = ReadInt32LE(Stream);
  if (count <= 0) return WideString();
  // An odd count leaves its last byte unread, as the text was always written in pairs.
  return Utf16FromLittleEndian(ReadCounted(Stream, count / 2 * 2));
}

WideString LoadTextFromStream2(TStream* Stream, int Version) {
  if (Version >= QelUnicodeTextVersion) return LoadTextFromStream(Stream);
  const qint32 count = ReadInt32LE(Stream);
  if (count <= 0) return WideString();
  return StoredTextFromBytes(ReadCounted(Stream, count), Version);
}

// An odd last byte of a UTF-16 body is left out, as LoadTextFromStream leaves it unread.
WideString StoredTextFromBytes(const QByteArray& Body, int Version) {
  return Version >= QelUnicodeTextVersion ? Utf16FromLittleEndian(Body) : AnsiToWide(Body);
}

// ---------------------------------------------------------------------------------------------
// Temporary files

QString GetTempFile() { return GetTempFileName(QStringLiteral(".tmp")); }

QString GetTempFile(const QString& /*Prefix*/, const QString& Ext) { return GetTempFileName(Ext); }

qint32 ReadInt32LE(TStream* Stream) {
  qint32 value;
  Stream->ReadBuffer(&value, sizeof value);
  return qFromLittleEndian(value);
}

void WriteInt32LE(TStream* Stream, qint32 Value) {
  const qint32 stored = qToLittleEndian(Value);
  Stream->WriteBuffer(&stored, sizeof stored);
}

}  // namespace qel
