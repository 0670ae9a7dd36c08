/*
 * Pins the byte layout of a stored font and the way streams travel to and from the clipboard. The
 * font tests save a font and compare raw bytes, then load records back, among them one with an
 * empty name and some cut short. The clipboard tests register formats by name and check bytes and
 * stream positions. The clipboard is shared state, so both clear it before copying.
 */
#include <gtest/gtest.h>

#include "../../foundation/QtPrinters.h"
#include "graphics/QelUtilsCanvas.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/drawing/Fonts.h"
#include "platform/services/Clipboard.h"

namespace qel {
namespace {

QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

TEST(FontRecord, ExactBytesAndRoundTrip) {
  TFont font;
  font.SetName("Arial");
  font.SetSize(9);
  font.SetCharset(1);
  font.SetColor(0);
  font.SetStyle(FontStyleBit(fsBold) | FontStyleBit(fsUnderline));
  TMemoryStream stream;
  SaveFontToStream(&font, &stream);
  // The record is a 4-byte name length, the name, a 4-byte size, a 1-byte charset, a 4-byte colour
  // and one byte per style: 01 00 01 00 is bold and underline on, italic and strikeout off.
  EXPECT_EQ(stream.ToByteArray(), Hex("05000000 417269616c 09000000 01 00000000 01000100"));

  TFont chinese;
  chinese.SetName(QStringLiteral("宋体"));
  chinese.SetSize(12);
  chinese.SetCharset(GB2312_CHARSET);
  chinese.SetColor(0x00123456);
  chinese.SetStyle(FontStyleBit(fsItalic) | FontStyleBit(fsStrikeOut));
  TMemoryStream second;
  SaveFontToStream(&chinese, &second);
  // 17 is the fixed part, 4 + 4 + 1 + 4 + 4; the two characters take two bytes each.
  EXPECT_EQ(second.Size(), 17 + 4);
  second.SetPosition(0);
  TFont loaded;
  // Starting bold shows that loading replaces the style instead of adding to it.
  loaded.SetStyle(FontStyleBit(fsBold));
  LoadFontFromStream(&loaded, &second);
  EXPECT_EQ(loaded.Name(), QStringLiteral("宋体"));
  EXPECT_EQ(loaded.Size(), 12);
  EXPECT_EQ(loaded.Charset(), GB2312_CHARSET);
  EXPECT_EQ(loaded.Color(), 0x00123456);
  EXPECT_EQ(loaded.Style(), FontStyleBit(fsItalic) | FontStyleBit(fsStrikeOut));
}

TEST(FontRecord, EmptyNameKeepsTheFontsName) {
  TMemoryStream stream;
  const QByteArray raw = Hex("00000000 0a000000 86 ff000000 00000000");
  stream.WriteBuffer(raw.constData(), raw.size());
  stream.SetPosition(0);
  TFont font;
  font.SetName("Tahoma");
  LoadFontFromStream(&font, &stream);
  EXPECT_EQ(font.Name(), QStringLiteral("Tahoma"));
  EXPECT_EQ(font.Size(), 10);
  EXPECT_EQ(font.Color(), 0xFF);
}

TEST(FontRecord, ShortRecordRaisesAndLeavesTheFont) {
  // The first record has a whole name and size but half a colour, so nothing may be set before the
  // full record is read. The second claims 0x7FFFFFFF name bytes and holds one; the third ends
  // inside the length.
  for (const char* bytes : {"05000000 417269616c 09000000 01 0000", "ffffff7f 41", "0200"}) {
    TMemoryStream stream;
    const QByteArray raw = Hex(bytes);
    stream.WriteBuffer(raw.constData(), raw.size());
    stream.SetPosition(0);
    TFont font;
    font.SetName("Tahoma");
    font.SetSize(8);
    EXPECT_THROW(LoadFontFromStream(&font, &stream), EReadError) << bytes;
    EXPECT_EQ(font.Name(), QStringLiteral("Tahoma"));
    EXPECT_EQ(font.Size(), 8);
  }
}

TEST(ClipboardTransfer, StreamsInAndOutUnderAFormat) {
  const unsigned format = RegisterClipboardFormat("QelFoundationTest");
  Clipboard()->Clear();
  TMemoryStream out;
  out.WriteBuffer("cells\0bytes", 11);
  // The stream stands at its end here, yet its full content is copied.
  CopyToClipbrd(&out, format);
  EXPECT_EQ(out.Position(), 11);

  TMemoryStream in;
  in.WriteBuffer("<>", 2);
  // Loading writes from the position on, so it replaces '>' and grows the stream to 1 + 11 = 12
  // bytes.
  in.SetPosition(1);
  LoadFromClipBoard(&in, format);
  EXPECT_EQ(in.ToByteArray(), QByteArray("<cells\0bytes", 12));

  TMemoryStream untouched;
  untouched.WriteBuffer("abc", 3);
  untouched.SetPosition(1);
  LoadFromClipBoard(&untouched, RegisterClipboardFormat("QelAbsentFormat"));
  EXPECT_EQ(untouched.Size(), 3);
  EXPECT_EQ(untouched.Position(), 1);
  EXPECT_EQ(GetClipText(), QString());
}

TEST(ClipboardTransfer, SeveralFormatsInsideOneOpen) {
  const unsigned first = RegisterClipboardFormat("QelFirst");
  const unsigned second = RegisterClipboardFormat("QelSecond");
  TMemoryStream a, b;
  a.WriteBuffer("A", 1);
  b.WriteBuffer("B", 1);
  Clipboard()->Open();
  Clipboard()->Clear();
  CopyToClipbrd(&a, first);
  CopyToClipbrd(&b, second);
  Clipboard()->SetAsText(QStringLiteral("宋体 text"));
  Clipboard()->Close();
  EXPECT_EQ(Clipboard()->GetBuffer(first), QByteArray("A"));
  EXPECT_EQ(Clipboard()->GetBuffer(second), QByteArray("B"));
  EXPECT_EQ(GetClipText(), QStringLiteral("宋体 text"));
  Clipboard()->Clear();
  EXPECT_EQ(GetClipText(), QString());
}

}  // namespace
}  // namespace qel
