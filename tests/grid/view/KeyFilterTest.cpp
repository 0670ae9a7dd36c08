// The key filter of numeric cells, per value type, and the string splitter.
#include "grid/view/KeyFilter.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

struct KeyCase {
  TValueType Type;
  const char16_t* Text;
  int SelStart, SelLength;
  char16_t Key;
  bool Accepted;
  int Digits = 0;
  bool LeadingPoint = true;
};

TEST(KeyFilter, AcceptsOnlyWhatMakesAValueOfTheType) {
  const KeyCase cases[] = {
      // Control keys always pass, even where the decimals are full.
      {vtFloat, u"1.25", 4, 0, u'\b', true, 2},
      {vtWord, u"12", 2, 0, u'\r', true},
      // "=" starts a formula in every type; inside a formula everything passes.
      {vtWord, u"", 0, 0, u'=', true},
      {vtNegInt, u"", 0, 0, u'=', true},
      {vtWord, u"=A", 2, 0, u'x', true},
      {vtWord, u"12", 0, 0, u'=', true},
      {vtWord, u"12", 1, 0, u'=', false},
      {vtWord, u"==", 2, 0, u'x', false},
      {vtString, u"12", 1, 0, u'x', true},
      {vtChineseDate, u"", 0, 0, u'x', true},
      {vtBarCode, u"12", 2, 0, u'x', true},
      // The allowed keys of each type.
      {vtWord, u"1", 1, 0, u'7', true},
      {vtWord, u"1", 1, 0, u'-', false},
      {vtWord, u"1", 1, 0, u'.', false},
      {vtInteger, u"", 0, 0, u'+', true},
      {vtInteger, u"1", 1, 0, u'.', false},
      {vtNegInt, u"", 0, 0, u'5', false},
      {vtNegInt, u"", 0, 0, u'-', true},
      {vtNegInt, u"-", 1, 0, u'5', true},
      {vtNegInt, u"", 0, 0, u'+', false},
      {vtPosFloat, u"", 0, 0, u'-', false},
      {vtPosFloat, u"1", 1, 0, u'.', true},
      {vtNegFloat, u"", 0, 0, u'1', false},
      {vtNegFloat, u"-1", 2, 0, u'.', true},
      {vtCurrency, u"1", 1, 0, u'a', false},
      // Signs: only first, only once.
      {vtInteger, u"12", 2, 0, u'-', false},
      {vtInteger, u"12", 0, 2, u'-', true},
      {vtInteger, u"-12", 0, 0, u'-', false},
      {vtInteger, u"-12", 0, 3, u'+', true},
      // One point; a leading one only when allowed.
      {vtFloat, u"1.2", 3, 0, u'.', false},
      {vtFloat, u"12", 0, 0, u'.', false, 0, false},
      {vtFloat, u"12", 0, 0, u'.', true, 0, true},
      {vtPosFloat, u"1.2", 3, 0, u'.', false},
      {vtNegFloat, u"-1.2", 4, 0, u'.', false},
      {vtNegFloat, u"-12", 1, 0, u'.', true, 0, false},
      // Decimals: full after the point, free before it or over a selection.
      {vtFloat, u"1.25", 4, 0, u'3', false, 2},
      {vtFloat, u"1.25", 1, 0, u'3', true, 2},
      {vtFloat, u"1.25", 3, 1, u'3', true, 2},
      {vtPercent, u"1.2", 3, 0, u'3', true, 2},
      {vtPosFloat, u"1.25", 4, 0, u'3', false, 2},
      {vtInteger, u"1.25", 4, 0, u'3', true, 2},
  };
  for (const KeyCase& c : cases) {
    char16_t key = c.Key;
    MxFormatKeyPress(QString::fromUtf16(c.Text), c.SelStart, c.SelLength, key, c.Type, c.Digits,
                     c.LeadingPoint);
    EXPECT_EQ(key, c.Accepted ? c.Key : u'\0')
        << int(c.Type) << " \"" << QString::fromUtf16(c.Text).toStdString() << "\" at "
        << c.SelStart << "+" << c.SelLength << " key " << char(c.Key);
  }
}

TEST(ParseString, SplitsAtEverySeparator) {
  struct Case {
    const char* Text;
    const char* Separator;
    QStringList Items;
  };
  const Case cases[] = {
      {"a,,b", ",", {"a", "", "b"}},
      {"a,b,", ",", {"a", "b"}},
      {"a;b;", ";", {"a", "b"}},
      {",a", ",", {"", "a"}},
      {"ab", ",", {"ab"}},
      {"", ",", {}},
      {"a<>b<>c", "<>", {"a", "b", "c"}},
      {"a,b", "", {"a,b"}},  // an empty separator splits nothing
      {"", "", {}},
  };
  TStringList list;
  list.Add(QStringLiteral("old"));
  for (const Case& c : cases) {
    ParseString(QString::fromUtf8(c.Text), QString::fromUtf8(c.Separator), &list);
    QStringList items;
    for (int i = 0; i < list.Count(); ++i) items << list.Strings(i);
    EXPECT_EQ(items, c.Items) << c.Text << " / " << c.Separator;
  }
}

}  // namespace
}  // namespace qel
