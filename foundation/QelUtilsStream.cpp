// Persistent texts, font records, clipboard transfers and temporary-file names.
#include <QtEndian>
#include <algorithm>

#include "foundation/QelUtils.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/drawing/Canvas.h"
#include "platform/services/Clipboard.h"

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

qint32 ReadInt32(TStream* stream) {
  qint32 value;
  stream->ReadBuffer(&value, sizeof value);
  return qFromLittleEndian(value);
}

void WriteInt32(TStream* stream, qint32 value) {
  const qint32 stored = qToLittleEndian(value);
  stream->WriteBuffer(&stored, sizeof stored);
}

WideString Utf16FromLittleEndian(const QByteArray& bytes) {
  WideString text(bytes.size() / 2, Qt::Uninitialized);
  qFromLittleEndian<char16_t>(bytes.constData(), text.size(), text.data());
  return text;
}

// The fixed part of a font record behind the name: size, charset, colour, four style bytes.
constexpr int kFontTailBytes = 4 + 1 + 4 + 4;
constexpr TFontStyle kStoredStyles[4] = {fsBold, fsItalic, fsUnderline, fsStrikeOut};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Persistent texts

void SaveTextToStream(TStream* Stream, const WideString& Text) {
  WriteInt32(Stream, static_cast<qint32>(Text.size() * 2));
  if (Text.isEmpty()) return;
  QByteArray bytes(Text.size() * 2, Qt::Uninitialized);
  qToLittleEndian<char16_t>(Text.constData(), Text.size(), bytes.data());
  Stream->WriteBuffer(bytes.constData(), bytes.size());
}

WideString LoadTextFromStream(TStream* Stream) {
  const qint32 count = ReadInt32(Stream);
  if (count <= 0) return WideString();
  // An odd count leaves its last byte unread, as the text was always written in pairs.
  return Utf16FromLittleEndian(ReadCounted(Stream, count / 2 * 2));
}

WideString LoadTextFromStream2(TStream* Stream, int Version) {
  if (Version >= QelUnicodeTextVersion) return LoadTextFromStream(Stream);
  const qint32 count = ReadInt32(Stream);
  if (count <= 0) return WideString();
  return AnsiToWide(ReadCounted(Stream, count));
}

// ---------------------------------------------------------------------------------------------
// Font records

void SaveFontToStream(const TFont* Font, TStream* Stream) {
  const AnsiString name = WideToAnsi(Font->Name());
  WriteInt32(Stream, static_cast<qint32>(name.size()));
  if (!name.isEmpty()) Stream->WriteBuffer(name.constData(), name.size());
  WriteInt32(Stream, Font->Size());
  const quint8 charset = Font->Charset();
  Stream->WriteBuffer(&charset, 1);
  WriteInt32(Stream, static_cast<qint32>(Font->Color()));
  quint8 styles[4];
  for (int i = 0; i < 4; ++i) styles[i] = (Font->Style() & FontStyleBit(kStoredStyles[i])) ? 1 : 0;
  Stream->WriteBuffer(styles, sizeof styles);
}

// The whole record is read before the font is touched, so a record that ends early raises
// and leaves the font as it was.
void LoadFontFromStream(TFont* Font, TStream* Stream) {
  const qint32 nameLength = ReadInt32(Stream);
  const QByteArray name = nameLength > 0 ? ReadCounted(Stream, nameLength) : QByteArray();
  unsigned char raw[kFontTailBytes];
  Stream->ReadBuffer(raw, sizeof raw);

  if (!name.isEmpty()) Font->SetName(AnsiToWide(name));
  Font->SetSize(qFromLittleEndian<qint32>(raw));
  Font->SetCharset(raw[4]);
  Font->SetColor(static_cast<TColor>(qFromLittleEndian<qint32>(raw + 5)));
  TFontStyles styles = 0;
  for (int i = 0; i < 4; ++i)
    if (raw[9 + i] != 0) styles |= FontStyleBit(kStoredStyles[i]);
  Font->SetStyle(styles);
}

// ---------------------------------------------------------------------------------------------
// Clipboard

void CopyToClipbrd(TMemoryStream* Stream, unsigned Format) {
  QByteArray bytes(Stream->Size(), Qt::Uninitialized);
  Stream->SetPosition(0);
  Stream->ReadBuffer(bytes.data(), bytes.size());
  Clipboard()->Open();
  Clipboard()->SetBuffer(Format, bytes);
  Clipboard()->Close();
}

void LoadFromClipBoard(TMemoryStream* Stream, unsigned Format) {
  Clipboard()->Open();
  const bool present = Clipboard()->HasFormat(Format);
  const QByteArray bytes = present ? Clipboard()->GetBuffer(Format) : QByteArray();
  Clipboard()->Close();
  if (present) Stream->WriteBuffer(bytes.constData(), bytes.size());
}

WideString GetClipText() {
  Clipboard()->Open();
  const WideString text = Clipboard()->HasFormat(CF_UNICODETEXT) ? Clipboard()->AsText() : WideString();
  Clipboard()->Close();
  return text;
}

// ---------------------------------------------------------------------------------------------
// Temporary files

QString GetTempFile() { return GetTempFileName(QStringLiteral(".tmp")); }

QString GetTempFile(const QString& /*Prefix*/, const QString& Ext) { return GetTempFileName(Ext); }

}  // namespace qel
