/*
 * Checks text conversion between QString and GBK bytes both ways, and case changes on either form.
 * The converters report through an out flag whether the text survived intact; the tests preset it
 * to the opposite of the expected value, so a call that left it unwritten would fail.
 */
#include "platform/core/AnsiText.h"

#include <gtest/gtest.h>

using namespace qel;

TEST(AnsiText, ConvertsBothWaysThroughGbk) {
  const struct {
    QString wide;
    QByteArray ansi;
  } cases[] = {
      {u"中文"_qs, QByteArray("\xD6\xD0\xCE\xC4")},
      {u"abc"_qs, QByteArray("abc")},
      {u"A中B"_qs, QByteArray("A\xD6\xD0" "B")},
      {u"€"_qs, QByteArray("\x80")},
      {u"宋体"_qs, QByteArray("\xCB\xCE\xCC\xE5")},
      {QString(), QByteArray()},
  };
  for (const auto& c : cases) {
    bool lossless = false;
    EXPECT_EQ(WideToAnsi(c.wide, &lossless), c.ansi) << c.wide.toStdString();
    EXPECT_TRUE(lossless);
    lossless = false;
    EXPECT_EQ(AnsiToWide(c.ansi, &lossless), c.wide);
    EXPECT_TRUE(lossless);
  }
}

TEST(AnsiText, UnmappableTextBecomesQuestionMarksAndIsReported) {
  const struct {
    QString wide;
    QByteArray ansi;
  } toAnsi[] = {
      {u"a😀b"_qs, "a?b"},                       // a surrogate pair is one character
      {u"x"_qs + QChar(0xD800) + u"中"_qs, "x?\xD6\xD0"},  // lone surrogate
  };
  for (const auto& c : toAnsi) {
    bool lossless = true;
    EXPECT_EQ(WideToAnsi(c.wide, &lossless), c.ansi);
    EXPECT_FALSE(lossless);
  }
  const struct {
    QByteArray ansi;
    QString wide;
  } toWide[] = {
      {"ab\xFF", u"ab?"_qs},                 // not a lead byte
      {"\xD6\xD0\xCE", u"中?"_qs},          // cut-off character at the end
      {"\xD6\x20x", u"?\x20x"_qs},          // invalid trail byte
  };
  // Only the offending byte is replaced: in D6 20 78 the lead byte becomes '?', while the space
  // and the x are still read as text.
  for (const auto& c : toWide) {
    bool lossless = true;
    EXPECT_EQ(AnsiToWide(c.ansi, &lossless), c.wide);
    EXPECT_FALSE(lossless);
  }
}

TEST(AnsiText, CaseChangesOnlyAsciiLetters) {
  // GBK 0x81 0x61: the trail byte looks like 'a' but belongs to a Chinese character.
  const QByteArray mixed("ab\x81" "a" "\xD6\xD0z");
  // Proves first that 81 61 decodes as a valid character; otherwise the unchanged 'a' below would
  // show nothing.
  ASSERT_TRUE([&] {
    bool lossless = false;
    AnsiToWide(mixed, &lossless);
    return lossless;
  }());
  EXPECT_EQ(AnsiUpperCase(mixed), QByteArray("AB\x81" "a" "\xD6\xD0Z"));
  EXPECT_EQ(AnsiLowerCase(QByteArray("AB\x81" "A" "Z")), QByteArray("ab\x81" "A" "z"));
  // In QString text too, letters outside ASCII such as é keep their case.
  EXPECT_EQ(AnsiUpperCase(u"abc中éz"_qs), u"ABC中éZ"_qs);
  EXPECT_EQ(AnsiLowerCase(u"ÀBC"_qs), u"Àbc"_qs);
}
