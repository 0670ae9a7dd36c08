/*
 * Tables of inputs and results for the text, cell reference and bit helpers. The helpers are
 * called directly and keep nothing between calls that these tests rely on. Positions in a text
 * count from 1 with 0 for not found, whereas columns and bit numbers count from 0 and a column or
 * row that cannot be read is -1.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"

#include <array>

#include "foundation/QelUtils.h"

namespace qel {
namespace {

TEST(TextRoutines, SearchingFromAStartPosition) {
  EXPECT_EQ(Pos("ab", "xxabab", 1), 3);
  EXPECT_EQ(Pos("ab", "xxabab", 4), 5);
  // From position 6 only one character is left, too few for the pattern; a start past the end also
  // answers 0.
  EXPECT_EQ(Pos("ab", "xxabab", 6), 0);
  EXPECT_EQ(Pos("ab", "xxabab", 7), 0);
  EXPECT_EQ(Pos("AB", "xxabab", 1), 0);
  EXPECT_EQ(PosText("AB", "xxabab", 4), 5);
  EXPECT_EQ(PosText("ä", "XÄ", 1), 2);
  EXPECT_EQ(CharPos('c', "abcc"), 3);
  EXPECT_EQ(CharPos('z', "abc"), 0);
  EXPECT_EQ(StrScan("a,b,c", ',', 3), 4);
  EXPECT_EQ(StrScan("a,b,c", ',', 6), 0);
  // A start below 1 searches from the first character.
  EXPECT_EQ(FindChars("ab;c,d", ",;", -5), 3);
  EXPECT_EQ(FindChars("ab;c,d", ",;", 4), 5);
  EXPECT_EQ(FindChars(QStringLiteral("宋;"), ",;", 1), 2);
  // The search runs backwards from position 4 and meets the semicolon at 3.
  EXPECT_EQ(BackFindChars("ab;c,d", ",;", 4), 3);
  EXPECT_EQ(BackFindChars("ab;c,d", ",;", 6), 5);
  // A start past the end finds nothing; it is not pulled back to the last character.
  EXPECT_EQ(BackFindChars("ab;c,d", ",;", 7), 0);
  EXPECT_EQ(BackFindChars("abcd", ",;", 4), 0);
}

TEST(TextRoutines, ReplacingAndDeleting) {
  // Matches are taken from the left without overlapping, so "aaa" gives "ba". An empty pattern
  // changes nothing, and case counts.
  const struct { const char *s, *oldPattern, *newPattern, *result; } cases[] = {
      {"aaaa", "aa", "b", "bb"},      {"aaa", "aa", "b", "ba"},
      {"abc", "", "x", "abc"},        {"abc", "d", "x", "abc"},
      {"abab", "ab", "", ""},         {"a.b.c", ".", "::", "a::b::c"},
      {"Abab", "ab", "X", "AbX"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReplaceStr(c.s, c.oldPattern, c.newPattern), QString(c.result)) << c.s;
  EXPECT_EQ(DeleteSepChar("1,234,567.8"), AnsiString("1234567.8"));
}

TEST(TextRoutines, MasksAndWildcards) {
  // The star matches any run, even an empty one, and the question mark exactly one character. No
  // character serves twice: "ab*b" needs a second b, which "ab" does not have.
  const struct { const char *s, *mask; bool matches; } cases[] = {
      {"report.txt", "*.t?t", true},   {"report.txt", "r*t", true},
      {"report.txt", "*.doc", false},  {"abc", "a?c", true},
      {"abc", "a?", false},            {"abc", "*", true},
      {"", "*", true},                 {"", "", true},
      {"abc", "**c", true},            {"abcabc", "a*b*c", true},
      {"abcab", "a*c*c", false},       {"ab", "ab*b", false},
      {"ab", "abc*", false},           {"xaby", "*a?y", true},
      {"aXbXc", "a*X*c", true},        {"ac", "a*?*c", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchStr(c.s, c.mask, u'?', u'*'), c.matches) << c.s << " ~ " << c.mask;
  // Here only the single wildcard exists, so text and mask must be equally long, and case counts.
  EXPECT_TRUE(TestByMask("A1B2", "A?B?", u'?'));
  EXPECT_FALSE(TestByMask("A1B2", "A?B", u'?'));
  EXPECT_FALSE(TestByMask("A1B2", "a?B?", u'?'));
}

TEST(TextRoutines, WideBuffers) {
  const char16_t buffer[] = u"宋体abc";
  // A length of -1 reads up to the terminator; a larger length than the text has, such as 99,
  // stops there too.
  EXPECT_EQ(_WStr(buffer, -1), QStringLiteral("宋体abc"));
  EXPECT_EQ(_WStr(buffer, 3), QStringLiteral("宋体a"));
  EXPECT_EQ(_WStr(buffer, 99), QStringLiteral("宋体abc"));
  EXPECT_EQ(_WStr(nullptr, -1), QString());
}

TEST(TextRoutines, NumberAndIdentifierTests) {
  // One leading sign and one point are allowed, and a point alone passes; exponents and blanks do
  // not.
  const struct { const char* s; bool number; } numbers[] = {
      {"-1.5", true}, {"+.5", true}, {".", true},   {"123", true},  {"-", false},
      {"1-", false},  {"1.2.3", false}, {"", false}, {"1e5", false}, {"+-1", false},
      {" 1", false},
  };
  for (const auto& c : numbers) EXPECT_EQ(IsNumber(c.s), c.number) << c.s;
  // The text must start with a letter, contain a digit and hold nothing but letters and digits.
  const struct { const char* s; bool alphaNum; } identifiers[] = {
      {"A1", true}, {"abc12", true}, {"a1b2", true}, {"1A", false},
      {"AB", false}, {"A_1", false}, {"", false},
  };
  for (const auto& c : identifiers) EXPECT_EQ(IsAlphaAndNum(c.s), c.alphaNum) << c.s;
}

TEST(TextRoutines, FormulaAndCellTexts) {
  EXPECT_FALSE(IsFormulaText("="));
  EXPECT_FALSE(IsFormulaText("==A1"));
  EXPECT_TRUE(IsFormulaText("=A1"));
  EXPECT_FALSE(IsFormulaText("A1"));
  // One apostrophe is dropped only when the leading apostrophes are followed by an equals sign.
  const struct { const char *s, *display; } cases[] = {
      {"'=", "="},        {"''=A1", "'=A1"}, {"'=A1", "=A1"}, {"'abc", "'abc"},
      {"'''", "'''"},     {"=A1", "=A1"},    {"", ""},        {"'", "'"},
  };
  for (const auto& c : cases) EXPECT_EQ(ConvertCellText(c.s), QString(c.display)) << c.s;
}

TEST(CellReferences, ColumnLettersBothWays) {
  // There is no zero digit, so the letters roll over at 26 and 702: XFD is 24*676 + 6*26 + 4 - 1 =
  // 16383.
  const struct { int col; const char* text; } cases[] = {
      {0, "A"}, {25, "Z"}, {26, "AA"}, {27, "AB"}, {701, "ZZ"}, {702, "AAA"}, {16383, "XFD"}};
  for (const auto& c : cases) {
    EXPECT_EQ(ColToColText(c.col), AnsiString(c.text)) << c.col;
    EXPECT_EQ(ColTextToCol(c.text), c.col) << c.text;
  }
  EXPECT_EQ(ColToColText(-1), AnsiString());
  EXPECT_EQ(ColToColText(2147483647), AnsiString("FXSHRXX"));
  EXPECT_EQ(ColTextToCol("zz"), 701);
  EXPECT_EQ(ColTextToCol(""), -1);
  EXPECT_EQ(ColTextToCol("A1"), -1);
  EXPECT_EQ(ColTextToCol("ZZZZZZZZ"), -1);  // beyond the int32 range
}

TEST(CellReferences, ParseColRow) {
  // The column is converted to count from 0, but the row stays as written. A bad row, with
  // trailing characters or beyond the int range, leaves the column valid.
  const struct { const char* s; int col, row; } cases[] = {
      {"B12", 1, 12}, {"AB", 27, -1}, {"12", -1, 12}, {"B1x", 1, -1}, {"", -1, -1},
      {"b3", 1, 3},   {"A99999999999", 0, -1},
  };
  for (const auto& c : cases) {
    // Presetting 5 shows that both outputs are written even when nothing is parsed.
    int col = 5, row = 5;
    ParseColRow(c.s, col, row);
    EXPECT_EQ(col, c.col) << c.s;
    EXPECT_EQ(row, c.row) << c.s;
  }
}

TEST(Bits, SingleWordsAndArrays) {
  EXPECT_EQ(BitSet32(0, 31), 0x80000000u);
  EXPECT_EQ(BitReset32(0xFFFFFFFFu, 0), 0xFFFFFFFEu);
  EXPECT_EQ(BitSet32(5, 32), 5u);
  // The bit number wraps at 32, so 33 tests bit 1.
  EXPECT_TRUE(BitTest32(0x2, 33));

  std::array<std::uint32_t, 3> data{};
  // The array forms answer the bit's previous state. Bit 33 is bit 1 of the second word, hence
  // 0x2.
  EXPECT_FALSE(BitSet(data.data(), 33));
  EXPECT_TRUE(BitSet(data.data(), 33));
  EXPECT_EQ(data[1], 0x2u);
  EXPECT_TRUE(BitTest(data.data(), 33));
  EXPECT_TRUE(BitReset(data.data(), 33));
  EXPECT_FALSE(BitReset(data.data(), 33));
  EXPECT_EQ(data[1], 0u);
}

TEST(Bits, SetBitsFillsRuns) {
  // Both ends are included: 3 to 40 fills word 0 from bit 3 and bits 0 to 8 of word 1. A last bit
  // before the first sets nothing.
  const struct { int first, last; std::array<std::uint32_t, 3> words; } cases[] = {
      {3, 40, {0xFFFFFFF8u, 0x000001FFu, 0}},
      {3, 5, {0x38u, 0, 0}},
      {8, 15, {0xFF00u, 0, 0}},
      {30, 33, {0xC0000000u, 0x3u, 0}},
      {0, 95, {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}},
      {40, 39, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    std::array<std::uint32_t, 3> data{};
    SetBits(data.data(), c.first, c.last);
    EXPECT_EQ(data, c.words) << c.first << ".." << c.last;
  }
}

TEST(Bits, WideCharsToAnsi) {
  EXPECT_EQ(WideCharToAnsiChar(u'A'), 'A');
  EXPECT_EQ(WideCharToAnsiChar(QChar(0xE9)), static_cast<char>(0xE9));
  // A character with no single-byte form becomes a substitute, a star here and a blank in the
  // second variant.
  EXPECT_EQ(WideCharToAnsiChar(u'宋'), '*');
  EXPECT_EQ(WideCharToAnsiChar2(u'宋'), ' ');
}

}  // namespace
}  // namespace qel
