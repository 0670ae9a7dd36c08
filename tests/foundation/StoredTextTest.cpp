#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "foundation/QelUtils.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/drawing/Canvas.h"
#include "platform/services/Clipboard.h"

#include <QRegularExpression>

namespace qel {
namespace {

QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

QByteArray Saved(const QString& text) {
  TMemoryStream stream;
  SaveTextToStream(&stream, text);
  return stream.ToByteArray();
}

TEST(StoredText, ExactBytes) {
  EXPECT_EQ(Saved(""), Hex("00000000"));
  EXPECT_EQ(Saved("abc"), Hex("06000000 610062006300"));
  EXPECT_EQ(Saved(QStringLiteral("宋")), Hex("02000000 8b5b"));
  EXPECT_EQ(Saved(QString::fromUtf16(u"\U0001D11E")), Hex("04000000 34d81edd"));
}

TEST(StoredText, ReadsBackInBothEncodings) {
  const struct { const char* bytes; int version; const char16_t* text; qint64 endsAt; } cases[] = {
      {"06000000 610062006300", 15, u"abc", 10},
      {"06000000 610062006300", 9, u"abc", 10},
      {"04000000 cbceccE5", 8, u"宋体", 8},
      {"03000000 616263", 0, u"abc", 7},
      {"00000000 6100", 15, u"", 4},
      {"00000000", 8, u"", 4},
      {"feffffff 6100", 15, u"", 4},         // a negative count is the empty text
      {"05000000 6100620063", 15, u"ab", 8},  // an odd count leaves its last byte unread
  };
  for (const auto& c : cases) {
    TMemoryStream stream;
    const QByteArray bytes = Hex(c.bytes);
    stream.WriteBuffer(bytes.constData(), bytes.size());
    stream.SetPosition(0);
    EXPECT_EQ(LoadTextFromStream2(&stream, c.version), QString::fromUtf16(c.text)) << c.bytes;
    EXPECT_EQ(stream.Position(), c.endsAt) << c.bytes;
  }
  TMemoryStream stream;
  SaveTextToStream(&stream, QStringLiteral("宋体 text"));
  stream.SetPosition(0);
  EXPECT_EQ(LoadTextFromStream(&stream), QStringLiteral("宋体 text"));
}

// A damaged count must neither allocate what it claims nor pass for a text.
TEST(StoredText, CountsBeyondTheStreamRaise) {
  for (const char* bytes : {"ffffff7f 6100", "08000000 610062006300", "0a000000 616263"}) {
    for (int version : {8, 15}) {
      TMemoryStream stream;
      const QByteArray raw = Hex(bytes);
      stream.WriteBuffer(raw.constData(), raw.size());
      stream.SetPosition(0);
      EXPECT_THROW(LoadTextFromStream2(&stream, version), EReadError) << bytes << " v" << version;
    }
  }
  TMemoryStream tooShortForTheCount;
  tooShortForTheCount.WriteBuffer("\x01\x00", 2);
  tooShortForTheCount.SetPosition(0);
  EXPECT_THROW(LoadTextFromStream(&tooShortForTheCount), EReadError);
}

TEST(FontRecord, ExactBytesAndRoundTrip) {
  TFont font;
  font.SetName("Arial");
  font.SetSize(9);
  font.SetCharset(1);
  font.SetColor(0);
  font.SetStyle(FontStyleBit(fsBold) | FontStyleBit(fsUnderline));
  TMemoryStream stream;
  SaveFontToStream(&font, &stream);
  EXPECT_EQ(stream.ToByteArray(), Hex("05000000 417269616c 09000000 01 00000000 01000100"));

  TFont chinese;
  chinese.SetName(QStringLiteral("宋体"));
  chinese.SetSize(12);
  chinese.SetCharset(GB2312_CHARSET);
  chinese.SetColor(0x00123456);
  chinese.SetStyle(FontStyleBit(fsItalic) | FontStyleBit(fsStrikeOut));
  TMemoryStream second;
  SaveFontToStream(&chinese, &second);
  EXPECT_EQ(second.Size(), 17 + 4);
  second.SetPosition(0);
  TFont loaded;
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
  CopyToClipbrd(&out, format);
  EXPECT_EQ(out.Position(), 11);

  TMemoryStream in;
  in.WriteBuffer("<>", 2);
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

TEST(TempFiles, GuidNamesInTheTemporaryFolder) {
  const QString first = GetTempFile();
  const QString second = GetTempFile("ignored", ".qld");
  EXPECT_TRUE(first.startsWith(GetTempDirectory()));
  EXPECT_TRUE(first.endsWith(".tmp"));
  EXPECT_TRUE(second.endsWith(".qld"));
  EXPECT_FALSE(second.contains("ignored"));
  EXPECT_NE(first.chopped(4), second.chopped(4));
  EXPECT_FALSE(FileExists(first));
  const QString name = first.mid(GetTempDirectory().size());
  EXPECT_TRUE(QRegularExpression("^\\{[0-9A-F-]{36}\\}\\.tmp$").match(name).hasMatch()) << name.toStdString();
}

}  // namespace
}  // namespace qel
