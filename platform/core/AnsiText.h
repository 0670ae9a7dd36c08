#pragma once
// Wide (UTF-16) and ANSI text. The ANSI code page of the library is CP936 (GBK): one byte for
// ASCII, two bytes (lead 0x81..0xFE) for everything else it holds.
//
// Policy for text the other side cannot hold: nothing is ever dropped. A character GBK has no
// code for becomes one '?' (a surrogate pair counts as one character), and a byte sequence that
// is not valid GBK becomes one '?' per offending byte. Either way the conversion answers false
// through the optional `lossless` out-parameter, so a caller that must not lose text can
// refuse or warn instead of storing the substitute.
#include <QByteArray>
#include <QString>

namespace qel {

using WideString = QString;
using AnsiString = QByteArray;

AnsiString WideToAnsi(const WideString& text, bool* lossless = nullptr);
WideString AnsiToWide(const AnsiString& text, bool* lossless = nullptr);

// UTF-16LE bytes, two per code unit, as the other system stores wide text; no terminator is
// added. Reading stops at the first NUL code unit; an odd last byte is passed over.
QByteArray WideToUtf16Le(const WideString& text);
WideString Utf16LeToWide(const QByteArray& bytes);

// Change only the ASCII letters. The ANSI forms step over double-byte characters, whose second
// byte may look like an ASCII letter.
AnsiString AnsiUpperCase(const AnsiString& text);
AnsiString AnsiLowerCase(const AnsiString& text);
WideString AnsiUpperCase(const WideString& text);
WideString AnsiLowerCase(const WideString& text);

// True when the byte starts a double-byte character.
inline bool IsAnsiLeadByte(char byte) {
  const auto b = static_cast<unsigned char>(byte);
  return b >= 0x81 && b <= 0xFE;
}

}  // namespace qel
