/*
 * Pins the stored form of a text, a four-byte little-endian byte count followed by the characters,
 * and the names given to temporary files. Saving writes UTF-16, while loading picks the encoding
 * from a version number: the cases for 9 and 15 hold UTF-16, those for 0 and 8 hold ANSI bytes.
 * The stream position after a read matters as much as the text, because whatever is stored next
 * starts there.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "foundation/QelUtils.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"

#include <QRegularExpression>

namespace qel {
namespace {

// fromHex skips characters that are not hex digits, so the spaces in the literals only set the
// count apart.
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
  // The count is in bytes, so one character outside the basic plane, a surrogate pair, counts 4.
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
    // Writing leaves the position at the end, so the stream is rewound before reading.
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
  // The counts claim 2147483647, 8 and 10 bytes where 2, 6 and 3 follow.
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

TEST(TempFiles, GuidNamesInTheTemporaryFolder) {
  const QString first = GetTempFile();
  const QString second = GetTempFile("ignored", ".qld");
  EXPECT_TRUE(first.startsWith(GetTempDirectory()));
  EXPECT_TRUE(first.endsWith(".tmp"));
  EXPECT_TRUE(second.endsWith(".qld"));
  EXPECT_FALSE(second.contains("ignored"));
  // Cutting the four characters of the extension leaves the GUIDs to compare.
  EXPECT_NE(first.chopped(4), second.chopped(4));
  // Only a name is made; no file is created for it.
  EXPECT_FALSE(FileExists(first));
  // The rest must begin with the brace, so the folder name has to end with its separator.
  const QString name = first.mid(GetTempDirectory().size());
  EXPECT_TRUE(QRegularExpression("^\\{[0-9A-F-]{36}\\}\\.tmp$").match(name).hasMatch()) << name.toStdString();
}

}  // namespace
}  // namespace qel
