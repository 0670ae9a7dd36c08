// Font records and clipboard transfers.
#include <QtEndian>

#include "graphics/QelUtilsCanvas.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/drawing/Fonts.h"
#include "platform/services/Clipboard.h"

namespace qel {
namespace {

// The fixed part of a font record behind the name: size, charset, colour, four style bytes.
constexpr int kFontTailBytes = 4 + 1 + 4 + 4;
// Saving and loading both walk this table, so its order is the order of the style bytes in stored
// records and can't change without misreading them.
constexpr TFontStyle kStoredStyles[4] = {fsBold, fsItalic, fsUnderline, fsStrikeOut};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Font records

void SaveFontToStream(const TFont* Font, TStream* Stream) {
  // The stored length counts the bytes of the converted name, not the characters of the wide one,
  // so the conversion has to come first.
  const AnsiString name = WideToAnsi(Font->Name());
  WriteInt32LE(Stream, static_cast<qint32>(name.size()));
  if (!name.isEmpty()) Stream->WriteBuffer(name.constData(), name.size());
  WriteInt32LE(Stream, Font->Size());
  const quint8 charset = Font->Charset();
  Stream->WriteBuffer(&charset, 1);
  WriteInt32LE(Stream, static_cast<qint32>(Font->Color()));
  quint8 styles[4];
  for (int i = 0; i < 4; ++i) styles[i] = (Font->Style() & FontStyleBit(kStoredStyles[i])) ? 1 : 0;
  Stream->WriteBuffer(styles, sizeof styles);
}

// The whole record is read before the font is touched, so a record that ends early raises
// and leaves the font as it was.
void LoadFontFromStream(TFont* Font, TStream* Stream) {
  const qint32 nameLength = ReadInt32LE(Stream);
  // The length is checked before memory is reserved for it, so a damaged record can't ask for a
  // huge buffer. Zero and negative lengths pass and are read as no name.
  if (nameLength > Stream->Size() - Stream->Position())
    throw EReadError(QStringLiteral("Stored font name of %1 bytes runs past the end of the stream")
                         .arg(nameLength));
  QByteArray name;
  if (nameLength > 0) {
    name.resize(nameLength);
    Stream->ReadBuffer(name.data(), nameLength);
  }
  unsigned char raw[kFontTailBytes];
  Stream->ReadBuffer(raw, sizeof raw);

  if (!name.isEmpty()) Font->SetName(AnsiToWide(name));
  // Offsets in the tail: size at 0, charset at 4, colour at 5 and the style bytes from 9 to 12.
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
  // Reading starts at 0 whatever the position was, and leaves the stream at its end.
  QByteArray bytes(Stream->Size(), Qt::Uninitialized);
  Stream->SetPosition(0);
  Stream->ReadBuffer(bytes.data(), bytes.size());
  Clipboard()->Open();
  Clipboard()->SetBuffer(Format, bytes);
  Clipboard()->Close();
}

void LoadFromClipBoard(TMemoryStream* Stream, unsigned Format) {
  Clipboard()->Open();
  // Presence is remembered apart from the bytes, and the stream is written only after the
  // clipboard is closed, so a failing write can't leave it open.
  const bool present = Clipboard()->HasFormat(Format);
  const QByteArray bytes = present ? Clipboard()->GetBuffer(Format) : QByteArray();
  Clipboard()->Close();
  if (present) Stream->WriteBuffer(bytes.constData(), bytes.size());
}

WideString GetClipText() {
  Clipboard()->Open();
  // Only the Unicode text format is asked for; other content, such as a picture, gives an empty
  // string.
  const WideString text = Clipboard()->HasFormat(CF_UNICODETEXT) ? Clipboard()->AsText() : WideString();
  Clipboard()->Close();
  return text;
}

}  // namespace qel
