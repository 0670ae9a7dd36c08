// Whether one cell text passes the filter of its column.
#include <algorithm>
#include <cstdint>

#include "grid/model/GridServices.h"
#include "grid/model/QelColumn.h"
#include "platform/core/Lists.h"
#include "platform/core/SysUtils.h"

namespace qel {

namespace {

// Texts are compared on their code-page forms, ASCII letters folded to upper case, so that
// they order as the code page does. A text the code page cannot hold would lose characters
// there; two such texts are compared on their wide forms instead, folded the same way.
int CompareText(const WideString& A, const WideString& B) {
  bool losslessA = false, losslessB = false;
  const AnsiString ansiA = WideToAnsi(A, &losslessA);
  const AnsiString ansiB = WideToAnsi(B, &losslessB);
  if (losslessA && losslessB) return AnsiUpperCase(ansiA).compare(AnsiUpperCase(ansiB));
  return AnsiUpperCase(A).compare(AnsiUpperCase(B), Qt::CaseSensitive);
}

bool SameText(const WideString& A, const WideString& B) { return CompareText(A, B) == 0; }

// A text that is no number reads as Default.
double Number(const WideString& Text, double Default) { return StrToFloatDef(Text, Default); }

// What a comparison value that is no number reads as, by condition: chosen so that a cell text
// that is no number (read as 0) fails every numeric test except "does not equal".
double ValueDefault(TFilterCondition Condition) {
  switch (Condition) {
    case fcDoesNotEqual: return 0.0;
    case fcIsGreaterThan:
    case fcIsGreaterThanOrEqual: return 1.0;
    default: return -1.0;
  }
}

bool NumericTest(TFilterCondition Condition, double Text, double Value) {
  switch (Condition) {
    case fcEquals: return Text == Value;
    case fcDoesNotEqual: return Text != Value;
    case fcIsGreaterThan: return Text > Value;
    case fcIsGreaterThanOrEqual: return Text >= Value;
    case fcIsLessThan: return Text < Value;
    default: return Text <= Value;
  }
}

bool TextTest(TFilterCondition Condition, const WideString& Text, const WideString& Value) {
  switch (Condition) {
    case fcEquals: return SameText(Value, Text);
    case fcDoesNotEqual: return !SameText(Value, Text);
    case fcIsGreaterThan: return CompareText(Text, Value) > 0;
    case fcIsGreaterThanOrEqual: return CompareText(Text, Value) >= 0;
    case fcIsLessThan: return CompareText(Text, Value) < 0;
    default: return CompareText(Text, Value) <= 0;
  }
}

bool BeginsWith(const WideString& Text, const WideString& Value) {
  return CompareText(Text.left(Value.size()), Value) == 0;
}

bool EndsWith(const WideString& Text, const WideString& Value) {
  return CompareText(Text.right(Value.size()), Value) == 0;
}

// An empty value occurs nowhere.
bool Contains(const WideString& Text, const WideString& Value) {
  return !Value.isEmpty() && Text.contains(Value, Qt::CaseSensitive);
}

bool Blank(const WideString& Text) { return Trim(Text).isEmpty(); }

// Whether a custom filter's condition is one of the known ones; any other passes every text.
bool KnownCondition(TFilterCondition Condition) { return Condition > fcNone && Condition <= fcDoesNotContain; }

int EntryState(const TStringList& List, int Index) {
  return static_cast<int>(reinterpret_cast<std::intptr_t>(List.Objects(Index)));
}

constexpr int ShownState = 2;

}  // namespace

bool TQelColumn::Filter(const WideString& Text, bool Numeric) const {
  switch (filterType_) {
    case ftTop10: return PassesTop10(Text, Numeric);
    case ftCustom: return PassesCustom(Text);
    case ftBlanks: return Blank(Text);
    case ftNonBlanks: return !Blank(Text);
    case ftByText: return PassesByText(Text);
    default: return true;
  }
}

void TQelColumn::SetTop10Threshold(const std::optional<TTop10Threshold>& Value, bool Numeric) {
  top10Threshold_ = Value;
  top10Numeric_ = Numeric;
}

// A condition outside the known ones counts as none. Slot: the first condition (0) or the
// second (1).
bool TQelColumn::PassesCondition(TFilterCondition Condition, int Slot, const WideString& Text) const {
  const WideString& Value = Slot == 0 ? filterValue1_ : filterValue2_;
  switch (Condition) {
    case fcEquals:
    case fcDoesNotEqual:
    case fcIsGreaterThan:
    case fcIsGreaterThanOrEqual:
    case fcIsLessThan:
    case fcIsLessThanOrEqual:
      if (filterNumeric_) return NumericTest(Condition, Number(Text, 0.0), Number(Value, ValueDefault(Condition)));
      return TextTest(Condition, Text, Value);
    case fcBeginsWith: return BeginsWith(Text, Value);
    case fcDoesNotBeginWith: return !BeginsWith(Text, Value);
    case fcEndsWith: return EndsWith(Text, Value);
    case fcDoesNotEndWith: return !EndsWith(Text, Value);
    case fcContains: return Contains(Text, Value);
    case fcDoesNotContain: return !Contains(Text, Value);
    default: return true;
  }
}

bool TQelColumn::PassesCustom(const WideString& Text) const {
  const bool first = KnownCondition(filterCondition1_);
  const bool second = KnownCondition(filterCondition2_);
  const bool r1 = PassesCondition(filterCondition1_, 0, Text);
  const bool r2 = PassesCondition(filterCondition2_, 1, Text);
  if (first && second) return filterJoinAnd_ ? r1 && r2 : r1 || r2;
  return r1 && r2;  // a condition that is not set passes
}

// Ties with the threshold entry pass too, so more rows than the count may stay.
bool TQelColumn::PassesTop10(const WideString& Text, bool Numeric) const {
  if (!top10Threshold_) return true;
  const TTop10Threshold& t = *top10Threshold_;
  if (top10Largest_) return Numeric ? Number(Text, -1.0) >= t.Value : Text.compare(t.Text) >= 0;
  return Numeric ? Number(Text, 1.0) <= t.Value : Text.compare(t.Text) <= 0;
}

// The same answers as PassesCustom and PassesTop10 give the texts of the numbers.
std::optional<TQelColumn::TNumberTest> TQelColumn::NumberTest(bool Numeric) const {
  TNumberTest test;
  if (filterType_ == ftTop10) {
    if (!Numeric && top10Threshold_) return std::nullopt;
    if (top10Threshold_) {
      test.Conditions[0] = top10Largest_ ? fcIsGreaterThanOrEqual : fcIsLessThanOrEqual;
      test.Values[0] = top10Threshold_->Value;
    }
    test.NoNumber = top10Largest_ ? -1.0 : 1.0;
    return test;
  }
  if (filterType_ != ftCustom || !filterNumeric_) return std::nullopt;
  const TFilterCondition conditions[2] = {filterCondition1_, filterCondition2_};
  const WideString* values[2] = {&filterValue1_, &filterValue2_};
  for (int slot = 0; slot < 2; ++slot) {
    const TFilterCondition condition = conditions[slot];
    if (condition >= fcBeginsWith && condition <= fcDoesNotContain) return std::nullopt;
    if (condition < fcEquals || condition > fcIsLessThanOrEqual) continue;
    test.Conditions[slot] = condition;
    test.Values[slot] = Number(*values[slot], ValueDefault(condition));
  }
  test.JoinAnd = filterJoinAnd_ || !KnownCondition(conditions[0]) || !KnownCondition(conditions[1]);
  test.NoNumber = 0.0;
  return test;
}

bool TQelColumn::TNumberTest::Passes(double Number) const {
  // The second condition decides only what the first leaves open.
  const auto passes = [&](int Slot) {
    return Conditions[Slot] == fcNone || NumericTest(Conditions[Slot], Number, Values[Slot]);
  };
  return JoinAnd ? passes(0) && passes(1) : passes(0) || passes(1);
}

// The first and last entries stand for every text and for blank cells by their places alone:
// a cell text that reads like their captions is looked up among the text entries like any
// other. A list without both entries has no choice in it and passes every row.
bool TQelColumn::PassesByText(const WideString& Text) const {
  const TStringList& list = *textFilterList_;
  const int count = list.Count();
  if (count < 2 || EntryState(list, 0) == ShownState) return true;
  if (Blank(Text)) return EntryState(list, count - 1) == ShownState;
  if (textFilterIndexStale_) {
    textFilterIndex_.Clear();
    for (int i = 1; i < count - 1; ++i) textFilterIndex_.Add(list.Strings(i), i);
    textFilterIndexStale_ = false;
  }
  const int entry = textFilterIndex_.Find(Text);
  return entry > 0 && EntryState(list, entry) == ShownState;
}

}  // namespace qel
