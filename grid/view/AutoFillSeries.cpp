// Auto-fill value series. Numbers inside texts are counted on as digit strings, so a counter
// keeps its leading zeros and never wraps at an integer width; lines fitted through several
// numbered texts are computed in 64-bit integers once their slope and intercept are whole.
#include "grid/view/AutoFillSeries.h"

#include <cmath>
#include <vector>

#include "foundation/CurveUtils.h"
#include "grid/view/QelGrids.h"
#include "platform/core/Lists.h"
#include "platform/core/SysUtils.h"

namespace qel {

namespace {

const WideString kWeekPrefix = QStringLiteral("星期");

bool IsAsciiDigit(QChar C) { return C >= u'0' && C <= u'9'; }

// 一 … 日, or 星期一 … 星期日.
bool IsWeekDayWord(const WideString& S) {
  if (S.isEmpty() || WeekDayIndex(S.back()) < 0) return false;
  return S.size() == 1 || (S.size() == 3 && S.startsWith(kWeekPrefix));
}

// Only digits, signs and points, and a number as a whole.
bool IsNumberText(const WideString& S) {
  for (const QChar c : S)
    if (!IsAsciiDigit(c) && c != u'+' && c != u'-' && c != u'.') return false;
  return IsFillNumber(S);
}

// The weekdays after the one that S names, each with S's prefix (星期 or nothing), until the
// list holds Count texts.
void ContinueWeekDays(const WideString& S, TStrings* List, int Count) {
  const WideString prefix = S.left(S.size() - 1);
  int index = WeekDayIndex(S.back());
  while (List->Count() < Count) {
    index = index % 7 + 1;
    List->Add(prefix + WeekDays[index - 1]);
  }
}

// The digit string Digits plus Add (not negative), at least as wide as Digits.
WideString AddToDigits(WideString Digits, qint64 Add) {
  for (qsizetype i = Digits.size() - 1; Add > 0; --i) {
    if (i < 0) {
      Digits.prepend(u'0');
      i = 0;
    }
    const qint64 sum = (Digits[i].unicode() - u'0') + Add;
    Digits[i] = QChar(u'0' + static_cast<char16_t>(sum % 10));
    Add = sum / 10;
  }
  return Digits;
}

// Value with at least Width digits, the sign in front of the zeros.
WideString PaddedNumber(qint64 Value, qsizetype Width) {
  const quint64 magnitude = Value < 0 ? 0 - static_cast<quint64>(Value) : Value;
  const WideString digits = QString::number(magnitude).rightJustified(Width, u'0');
  return Value < 0 ? u'-' + digits : digits;
}

// The least-squares line through (1, Y[0]), (2, Y[1]), …
void FitLine(const std::vector<double>& Y, double& Slope, double& Intercept) {
  std::vector<double> x(Y.size());
  for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<double>(i + 1);
  Slope = 0;
  Intercept = 0;
  GetLineFun(Slope, Intercept, x, Y);
}

// A fitted coefficient as a whole 64-bit number; false when its text shows a fraction or it
// lies outside 64 bits.
bool WholeCoefficient(double Value, qint64& Whole) {
  if (FloatToStr(Value).contains(u'.') || !(std::fabs(Value) < 9.2e18)) return false;
  Whole = std::llround(Value);
  return true;
}

// One source text of a mixed line, split around its number.
struct TFillText {
  WideString Source;
  bool Split = false;
  WideString Prefix, Suffix, Number;
};

// A group of consecutive texts that share prefix and suffix: First and the Size texts from it.
struct TFillRun {
  int First = 0;
  int Size = 1;
};

std::vector<TFillText> SplitTexts(const std::vector<WideString>& Sources) {
  std::vector<TFillText> texts;
  for (const WideString& source : Sources) {
    TFillText text{source, false, {}, {}, {}};
    text.Split = SplitNumberText(source.trimmed(), text.Prefix, text.Suffix, text.Number);
    texts.push_back(text);
  }
  return texts;
}

bool JoinsPrevious(const TFillText& Previous, const TFillText& Text) {
  return Text.Split && Previous.Split && !Text.Prefix.isEmpty() &&
         Text.Prefix == Previous.Prefix && Text.Suffix == Previous.Suffix;
}

std::vector<TFillRun> GroupTexts(const std::vector<TFillText>& Texts) {
  std::vector<TFillRun> runs;
  for (int i = 0; i < static_cast<int>(Texts.size()); ++i) {
    if (i > 0 && JoinsPrevious(Texts[i - 1], Texts[i]))
      ++runs.back().Size;
    else
      runs.push_back({i, 1});
  }
  return runs;
}

// Appends pass P of a run of two or more numbered texts: the run's line continued when its
// slope and intercept are whole, else the run's texts as they are.
void AppendFittedRun(const std::vector<TFillText>& Texts, const TFillRun& Run, int P,
                     TStrings* List) {
  std::vector<double> values;
  bool fits = true;
  for (int j = 0; j < Run.Size; ++j) {
    bool ok = false;
    values.push_back(static_cast<double>(Texts[Run.First + j].Number.toLongLong(&ok)));
    fits = fits && ok;
  }
  double slope = 0, intercept = 0;
  FitLine(values, slope, intercept);
  qint64 a = 0, b = 0;
  fits = fits && WholeCoefficient(slope, a) && WholeCoefficient(intercept, b);
  for (int j = 1; j <= Run.Size; ++j) {
    const TFillText& text = Texts[Run.First + j - 1];
    qint64 value = 0;
    if (!fits || __builtin_mul_overflow(a, qint64(Run.Size) * P + j, &value) ||
        __builtin_add_overflow(value, b, &value)) {
      List->Add(text.Source);
    } else {
      List->Add(text.Prefix + PaddedNumber(value, text.Number.size()) + text.Suffix);
    }
  }
}

// The mixed rule: texts with their number first or without one are repeated; a lone numbered
// text counts up by one each pass; a run of numbered texts follows its fitted line. Answers
// whether any text was continued by the last two rules.
bool AppendMixedSeries(const std::vector<WideString>& Sources, TStrings* List, int Count) {
  const std::vector<TFillText> texts = SplitTexts(Sources);
  const std::vector<TFillRun> runs = GroupTexts(texts);
  bool continued = false;
  for (int p = 1; List->Count() < Count; ++p) {
    for (const TFillRun& run : runs) {
      if (List->Count() >= Count) break;
      const TFillText& first = texts[run.First];
      if (first.Prefix.isEmpty()) {
        List->Add(first.Source);
        continue;
      }
      continued = true;
      if (run.Size == 1)
        List->Add(first.Prefix + AddToDigits(first.Number, p) + first.Suffix);
      else
        AppendFittedRun(texts, run, p, List);
    }
  }
  return continued;
}

// Whether every text is a weekday word of the same length, each the day after the one before.
bool ConsecutiveWeekDays(const std::vector<WideString>& Texts) {
  for (size_t i = 0; i < Texts.size(); ++i) {
    if (!IsWeekDayWord(Texts[i])) return false;
    if (i == 0) continue;
    if (Texts[i].size() != Texts[i - 1].size()) return false;
    if (WeekDayIndex(Texts[i].back()) != WeekDayIndex(Texts[i - 1].back()) % 7 + 1) return false;
  }
  return true;
}

bool AllNumbers(const std::vector<WideString>& Texts) {
  for (const WideString& text : Texts)
    if (!IsNumberText(text)) return false;
  return true;
}

// The numbers' fitted line, evaluated at each new position.
void ContinueNumbers(const std::vector<WideString>& Texts, TStrings* List, int Count) {
  std::vector<double> values;
  for (const WideString& text : Texts) values.push_back(StrToFloat(text));
  double slope = 0, intercept = 0;
  FitLine(values, slope, intercept);
  for (int k = List->Count() + 1; k <= Count; ++k) List->Add(FormatFillNumber(slope * k + intercept));
}

// One source text. Answers whether it was repeated rather than continued.
bool ExtendOne(const WideString& Source, int EntryMode, TStrings* List, int Count) {
  const WideString s = Source.trimmed();
  WideString prefix, suffix, number;
  if (IsWeekDayWord(s)) {
    ContinueWeekDays(s, List, Count);
  } else if (!IsFillNumber(s) && SplitNumberText(s, prefix, suffix, number)) {
    for (int step = 1; List->Count() < Count; ++step)
      List->Add(prefix + AddToDigits(number, step) + suffix);
  } else if (EntryMode == cfmFillSeries && IsFillNumber(s)) {
    const double value = StrToFloat(s);
    for (int step = 1; List->Count() < Count; ++step) List->Add(FormatFillNumber(value + step));
  } else {
    while (List->Count() < Count) List->Add(Source);
    return true;
  }
  return false;
}

// Two or more source texts. Answers whether the line ended up copying rather than continuing.
bool ExtendMany(const std::vector<WideString>& Sources, TStrings* List, int Count) {
  std::vector<WideString> trimmed;
  for (const WideString& source : Sources) trimmed.push_back(source.trimmed());
  if (AllNumbers(trimmed)) {
    ContinueNumbers(trimmed, List, Count);
    return false;
  }
  if (ConsecutiveWeekDays(trimmed)) {
    ContinueWeekDays(trimmed.back(), List, Count);
    return false;
  }
  return AppendMixedSeries(Sources, List, Count);
}

void AppendCopies(TStrings* List, int Count) {
  const int n = List->Count();
  for (int i = 0; List->Count() < Count; i = (i + 1) % n) List->Add(List->Strings(i));
}

}  // namespace

bool IsFillNumber(const WideString& Text) {
  double value = 0;
  return TryStrToFloat(Text, value);
}

bool SplitNumberText(const WideString& Text, WideString& Prefix, WideString& Suffix,
                     WideString& Number) {
  qsizetype end = Text.size();
  while (end > 0 && !IsAsciiDigit(Text[end - 1])) --end;
  qsizetype start = end;
  while (start > 0 && IsAsciiDigit(Text[start - 1])) --start;
  if (start == end || !IsFillNumber(Text.mid(start, end - start))) return false;
  Prefix = Text.left(start);
  Number = Text.mid(start, end - start);
  Suffix = Text.mid(end);
  return true;
}

int WeekDayIndex(QChar Character) {
  for (int i = 0; i < 7; ++i)
    if (WeekDays[i] == Character) return i + 1;
  return -1;
}

WideString FormatFillNumber(double Value) {
  const WideString text = FloatToStr(Value);
  const qsizetype point = text.indexOf(u'.');
  if (point < 0) return text;
  // The cut applies to the digits behind the point; an exponent after them stays, so that a
  // small value keeps its magnitude.
  const qsizetype exponent = text.indexOf(u'E');
  WideString digits = (exponent < 0 ? text : text.left(exponent)).left(point + 7);
  while (digits.endsWith(u'0')) digits.chop(1);
  if (digits.endsWith(u'.')) digits.chop(1);
  return exponent < 0 ? digits : digits + text.mid(exponent);
}

bool GetAutoCellValueList(TStrings* List, int Count, int& CustomCopyMode) {
  const int n = List->Count();
  const int entryMode = CustomCopyMode;
  if (n == 0 || n >= Count || entryMode < cfmNotChosen || entryMode > cfmWithoutFormats)
    return false;
  if (entryMode == cfmNotChosen) CustomCopyMode = cfmFillSeries;
  if (entryMode == cfmCopyCells) {
    AppendCopies(List, Count);
    return true;
  }
  if (entryMode == cfmFormatsOnly) return true;
  const QStringList texts = List->ToStringList();
  const std::vector<WideString> sources(texts.begin(), texts.end());
  const bool copied = n == 1 ? ExtendOne(sources.front(), entryMode, List, Count)
                             : ExtendMany(sources, List, Count);
  if (copied && entryMode != cfmWithoutFormats) CustomCopyMode = cfmCopyCells;
  return true;
}

bool TCustomQelGrid::GetAutoCellValueList(TStrings* List, int Count) {
  return qel::GetAutoCellValueList(List, Count, customCopyMode_);
}

}  // namespace qel
