// Formula planning: the words Above and Below are written out as ranges, then the formula
// lexer finds the references and ranges; the text between them is kept as written.
#include "grid/data/FormulaPlan.h"

#include <algorithm>

#include "foundation/FormulaLexer.h"
#include "grid/view/FormulaReferences.h"
#include "grid/view/QelGrids.h"

namespace qel {

namespace {

WideString RangeLabel(int Row1, int Row2, int Col) {
  return GetCellLabel(Row1, Col) + u':' + GetCellLabel(Row2, Col);
}

// What a standing Above (Below) of the formula cell becomes.
WideString AboveText(const TFormulaContext& C) {
  if (C.Row == 0) return QStringLiteral("0");
  return RangeLabel(C.Row <= C.TitleRows ? 0 : C.TitleRows, C.Row - 1, C.Col);
}

WideString BelowText(const TFormulaContext& C) {
  if (C.Row >= C.Rows - 1) return QStringLiteral("0");
  const int last = C.Row >= C.Rows - 1 - C.FooterRows ? C.Rows - 1 : C.Rows - 1 - C.FooterRows;
  return RangeLabel(C.Row + 1, last, C.Col);
}

bool StandsAfter(const WideString& Out) {
  if (Out.isEmpty()) return true;
  const QChar c = Out.back();
  return c == u' ' || c == u'(' || c == u')' || c == u',';
}

bool StandsBefore(const WideString& Text, qsizetype At) {
  if (At >= Text.size()) return true;
  const QChar c = Text[At];
  return c == u' ' || c == u'"' || c == u')' || c == u',';
}

WideString ReplaceAboveBelow(const WideString& Text, const TFormulaContext& Context) {
  static const WideString above = QStringLiteral("above"), below = QStringLiteral("below");
  if (!NamesAboveOrBelow(Text)) return Text;
  WideString out;
  out.reserve(Text.size());
  for (qsizetype i = 0; i < Text.size();) {
    if (Text[i] == u'"') {
      const qsizetype end = LiteralEnd(Text, i) + 1;
      out += QStringView(Text).mid(i, end - i);
      i = end;
      continue;
    }
    const QStringView word = QStringView(Text).mid(i, 5);
    const bool isAbove = word.compare(above, Qt::CaseInsensitive) == 0;
    const bool isBelow = !isAbove && word.compare(below, Qt::CaseInsensitive) == 0;
    if ((isAbove || isBelow) && StandsAfter(out) && StandsBefore(Text, i + 5)) {
      out += isAbove ? AboveText(Context) : BelowText(Context);
      i += 5;
      continue;
    }
    out += Text[i++];
  }
  return out;
}

void AddText(TFormulaPlan& Plan, QStringView Text) {
  if (Text.isEmpty()) return;
  if (!Plan.Parts.empty() && Plan.Parts.back().Kind == TFormulaPart::fpText) {
    Plan.Parts.back().Text += Text;
    return;
  }
  TFormulaPart part;
  part.Text = Text.toString();
  Plan.Parts.push_back(std::move(part));
}

bool ContainsInvalidReference(const WideString& Text) {
  for (qsizetype i = 0; i < Text.size(); ++i) {
    if (Text[i] == u'"')
      i = LiteralEnd(Text, i);
    else if (Text[i] == InvalidReference[0] && QStringView(Text).mid(i).startsWith(InvalidReference))
      return true;
  }
  return false;
}

// Whether a ":" stands outside the literals and quoted names of Text: a range that the lexer
// did not take, which cannot be read.
bool HoldsLooseColon(QStringView Text) {
  for (qsizetype i = 0; i < Text.size(); ++i) {
    if (Text[i] == u'"' || Text[i] == u'\'')
      i = LiteralEnd(Text, i);
    else if (Text[i] == u':')
      return true;
  }
  return false;
}

QChar NeighbourBefore(const WideString& Text, qsizetype At) {
  while (At > 0 && Text[At - 1].isSpace()) --At;
  return At > 0 ? Text[At - 1] : QChar();
}

QChar NeighbourAfter(const WideString& Text, qsizetype At) {
  while (At < Text.size() && Text[At].isSpace()) ++At;
  return At < Text.size() ? Text[At] : QChar();
}

// A range is read only where it stands alone as an argument: between "(" or "," and ")" or ",".
bool StandsAsArgument(const WideString& Text, qsizetype Start, qsizetype End) {
  const QChar before = NeighbourBefore(Text, Start), after = NeighbourAfter(Text, End);
  return (before == u'(' || before == u',') && (after == u')' || after == u',');
}

// The rectangle of the range Refs[First, Last): whole columns span every row, whole rows every
// column.
TGridRect RangeArea(const TFormulaReference* First, const TFormulaReference* Last) {
  TGridRect area{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (const TFormulaReference* ref = First; ref != Last; ++ref) {
    const bool column = ref->Kind == TFormulaReference::frColumns;
    const bool row = ref->Kind == TFormulaReference::frRows;
    area = TGridRect{std::min(area.Top, column ? 0 : ref->Row),
                     std::min(area.Left, row ? 0 : ref->Col),
                     std::max(area.Bottom, column ? ReferenceLimit - 1 : ref->Row),
                     std::max(area.Right, row ? ReferenceLimit - 1 : ref->Col)};
  }
  return area;
}

// Appends Text to Key with every KeyMark doubled, so that a mark standing alone always starts a
// reference.
constexpr QChar KeyMark = QChar(0xFFFF);

void AppendKeyText(WideString& Key, QStringView Text) {
  for (const QChar c : Text) {
    Key += c;
    if (c == KeyMark) Key += c;
  }
}

// Appends the decimal digits of Value, written without a text of their own: a key is made for
// every formula planned.
void AppendNumber(WideString& Key, int Value) {
  char16_t digits[12];
  char16_t* end = digits + 12;
  char16_t* at = end;
  unsigned magnitude = Value < 0 ? 0u - unsigned(Value) : unsigned(Value);
  do {
    *--at = char16_t(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (Value < 0) *--at = u'-';
  Key.append(reinterpret_cast<const QChar*>(at), end - at);
}

}  // namespace

bool RelativeFormulaKey(const WideString& Text, int Row, int Col, WideString& Key) {
  if (NamesAboveOrBelow(Text) || ContainsInvalidReference(Text)) return false;
  std::vector<TFormulaReference> refs;
  FindFormulaReferences(Text, refs);
  Key.clear();
  Key.reserve(Text.size() + 8 * qsizetype(refs.size()));
  qsizetype written = 0;
  for (size_t end = 0; end < refs.size();) {
    const size_t begin = end++;
    while (end < refs.size() && refs[end].JoinsPrevious) ++end;
    for (size_t i = begin; i < end; ++i) {
      const TFormulaReference& ref = refs[i];
      if (ref.Kind != TFormulaReference::frCell || ref.FixedRow || ref.FixedCol || !ref.InTable()) return false;
    }
    if (SpansRowsAndCols(RangeArea(&refs[begin], &refs[end - 1] + 1))) return false;
    for (size_t i = begin; i < end; ++i) {
      const TFormulaReference& ref = refs[i];
      AppendKeyText(Key, QStringView(Text).mid(written, ref.Start - written));
      Key += KeyMark;
      AppendNumber(Key, ref.Row - Row);
      Key += u',';
      AppendNumber(Key, ref.Col - Col);
      Key += u';';
      written = ref.Start + ref.Length;
    }
  }
  AppendKeyText(Key, QStringView(Text).mid(written));
  return true;
}

// Looked for in every formula planned: the words are compared only where one can begin.
bool NamesAboveOrBelow(const WideString& Text) {
  for (qsizetype i = 0; i + 5 <= Text.size(); ++i) {
    const char16_t c = Text[i].unicode();
    const bool a = c == u'a' || c == u'A', b = c == u'b' || c == u'B';
    if ((a || b) && QStringView(Text).mid(i, 5).compare(a ? u"above" : u"below", Qt::CaseInsensitive) == 0)
      return true;
  }
  return false;
}

TFormulaPlan PlanFormula(const WideString& Source, const TFormulaContext& Context) {
  TFormulaPlan plan;
  if (ContainsInvalidReference(Source)) {
    plan.State = TFormulaPlan::fpsInvalidReference;
    return plan;
  }
  const WideString text = Context.Row >= 0 ? ReplaceAboveBelow(Source, Context) : Source;
  const auto readsGrid = [&]() -> TFormulaMadeFor& {
    plan.ReadsGrid = true;
    if (!plan.MadeFor) {
      plan.MadeFor = std::make_unique<TFormulaMadeFor>();
      plan.MadeFor->Place = {Context.Row, Context.Col, Context.Rows, Context.TitleRows,
                             Context.FooterRows};
    }
    return *plan.MadeFor;
  };
  if (text != Source) readsGrid();
  std::vector<TFormulaReference> refs;
  FindFormulaReferences(text, refs);
  // A reference that names no cell of the table is invalid, as the table changes leave it.
  if (!std::all_of(refs.begin(), refs.end(), [](const TFormulaReference& R) { return R.InTable(); })) {
    plan.State = TFormulaPlan::fpsInvalidReference;
    return plan;
  }
  qsizetype planned = 0;  // the text before it is in the plan
  for (size_t end = 0; end < refs.size();) {
    const size_t begin = end++;
    while (end < refs.size() && refs[end].JoinsPrevious) ++end;
    const TFormulaReference& first = refs[begin];
    const TFormulaReference& last = refs[end - 1];
    const qsizetype stop = last.Start + last.Length;
    TFormulaPart part;
    if (end - begin == 1) {
      part.Kind = TFormulaPart::fpReference;
      part.Row = first.Row;
      part.Col = first.Col;
    } else {
      if (!StandsAsArgument(text, first.Start, stop)) return plan;
      part.Kind = TFormulaPart::fpRange;
      part.Area = RangeArea(&first, &last + 1);
      if (SpansRowsAndCols(part.Area) && Context.Widen) {
        readsGrid().Widened.push_back(part.Area);
        part.Area = Context.Widen(part.Area);
      }
    }
    AddText(plan, QStringView(text).mid(planned, first.Start - planned));
    plan.Parts.push_back(std::move(part));
    planned = stop;
  }
  AddText(plan, QStringView(text).mid(planned));
  for (const TFormulaPart& part : plan.Parts)
    if (part.Kind == TFormulaPart::fpText && HoldsLooseColon(part.Text)) return plan;
  plan.State = TFormulaPlan::fpsReady;
  return plan;
}

}  // namespace qel
