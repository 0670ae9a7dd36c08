// The key filter of numeric cells and the string splitter.
#include "grid/view/KeyFilter.h"

namespace qel {
namespace {

bool IsDigit(char16_t Key) { return Key >= u'0' && Key <= u'9'; }

// The types whose texts carry decimals.
bool HasDecimals(TValueType Type) {
  switch (Type) {
    case vtFloat:
    case vtPosFloat:
    case vtNegFloat:
    case vtCurrency:
    case vtPercent:
    case vtChineseCurrency:
    case vtChineseLongCurr:
    case vtChineseShortCurr: return true;
    default: return false;
  }
}

// The keys a value type takes besides digits; nullptr for no restriction.
const char16_t* AllowedSigns(TValueType Type) {
  switch (Type) {
    case vtWord: return u"";
    case vtInteger: return u"+-";
    case vtNegInt: return u"-";
    case vtPosFloat: return u"+.";
    case vtNegFloat: return u"-.";
    default: return HasDecimals(Type) ? u"+-." : nullptr;
  }
}

bool TypeAllows(TValueType Type, const WideString& Text, char16_t Key) {
  const bool negativeOnly = Type == vtNegInt || Type == vtNegFloat;
  // A negative number starts with its sign.
  if (negativeOnly && Text.isEmpty()) return Key == u'-';
  const char16_t* signs = AllowedSigns(Type);
  return !signs || IsDigit(Key) || QStringView(signs).contains(QChar(Key));
}

bool TooManyDecimals(const WideString& Text, int SelStart, int SelLength, int Digits) {
  const int point = Text.indexOf(u'.') + 1;  // 1-based, 0 for none
  return point > 0 && point <= SelStart && SelLength == 0 && Text.length() - point >= Digits;
}

}  // namespace

void MxFormatKeyPress(const WideString& Text, int SelStart, int SelLength, char16_t& Key,
                      TValueType ValueType, int Digits, bool AllowLeadingPoint) {
  // Control keys (Backspace, Enter, Esc) are the editor's own.
  if (Key < 32) return;
  if (Text.isEmpty() && Key == u'=') return;
  const bool formula = Text.startsWith(u'=') && !Text.startsWith(QStringLiteral("=="));
  if (formula && Key != u'=') return;
  if (ValueType == vtString || ValueType == vtChineseDate) return;
  const bool startsFormula = Key == u'=' && SelStart == 0 && !Text.startsWith(u'=');
  if (!startsFormula && !TypeAllows(ValueType, Text, Key)) Key = 0;
  if ((Key == u'-' || Key == u'+') &&
      (SelStart > 0 || (SelLength == 0 && (Text.contains(u'-') || Text.contains(u'+')))))
    Key = 0;
  // One decimal point in every type with decimals; only the general ones may start with it.
  if (Key == u'.' && HasDecimals(ValueType)) {
    const bool signedOnly = ValueType == vtPosFloat || ValueType == vtNegFloat;
    if (Text.contains(u'.') || (!signedOnly && SelStart == 0 && !AllowLeadingPoint)) Key = 0;
  }
  if (Digits >= 1 && SelStart + SelLength >= 1 && HasDecimals(ValueType) &&
      TooManyDecimals(Text, SelStart, SelLength, Digits))
    Key = 0;
}

void ParseString(const WideString& Text, const WideString& Separator, TStrings* List) {
  List->Clear();
  if (Separator.isEmpty()) {
    if (!Text.isEmpty()) List->Add(Text);
    return;
  }
  qsizetype from = 0;
  for (qsizetype at = Text.indexOf(Separator); at >= 0; at = Text.indexOf(Separator, from)) {
    List->Add(Text.mid(from, at - from));
    from = at + Separator.length();
  }
  if (from < Text.length()) List->Add(Text.mid(from));
}

}  // namespace qel
