// Formula planning: the words Above and Below are written out as ranges, the ranges are found
// between their argument delimiters, and the rest is cut into tokens at the operators; each
// token is trimmed of blanks and recognised as a reference or kept as text.
#include "grid/data/FormulaPlan.h"

#include <algorithm>

#include "grid/view/FormulaReferences.h"
#include "grid/view/QelGrids.h"

namespace qel {

namespace {

// A row or column number past any table, kept small enough to compute with.
constexpr qint64 FarIndex = qint64(1) << 30;

bool IsOperator(QChar C) {
  switch (C.unicode()) {
    case u'!': case u'%': case u'&': case u'(': case u')': case u'*':
    case u'+': case u',': case u'-': case u'/': case u'^':
      return true;
    default:
      return false;
  }
}

bool IsArgumentDelimiter(QChar C) { return C == u'(' || C == u')' || C == u','; }
bool IsLetter(QChar C) { return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z'); }
bool IsDigit(QChar C) { return C >= u'0' && C <= u'9'; }

bool ParseReference(QStringView S, int& Row, int& Col) {
  qint64 col = 0, row = 0;
  qsizetype i = 0;
  for (; i < S.size() && IsLetter(S[i]); ++i)
    col = std::min(col * 26 + (S[i].toUpper().unicode() - u'A' + 1), FarIndex);
  const qsizetype letters = i;
  for (; i < S.size() && IsDigit(S[i]); ++i) row = std::min(row * 10 + (S[i].unicode() - u'0'), FarIndex);
  if (i != S.size() || letters == 0 || letters == S.size()) return false;
  Row = static_cast<int>(row - 1);
  Col = static_cast<int>(col - 1);
  return true;
}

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

void AddToken(TFormulaPlan& Plan, QStringView Token) {
  Token = Token.trimmed();
  TFormulaPart ref;
  if (!ParseReference(Token, ref.Row, ref.Col)) {
    AddText(Plan, Token);
    return;
  }
  ref.Kind = TFormulaPart::fpReference;
  Plan.Parts.push_back(std::move(ref));
}

// Cuts Text at the operators; literals stay inside their token.
void AddTokens(TFormulaPlan& Plan, QStringView Text) {
  qsizetype start = 0;
  for (qsizetype i = 0; i < Text.size(); ++i) {
    if (Text[i] == u'"') {
      const qsizetype close = Text.indexOf(u'"', i + 1);
      i = close < 0 ? Text.size() - 1 : close;
      continue;
    }
    if (!IsOperator(Text[i])) continue;
    AddToken(Plan, Text.mid(start, i - start));
    AddText(Plan, Text.mid(i, 1));
    start = i + 1;
  }
  AddToken(Plan, Text.mid(start));
}

// The rectangle of a range text such as A1:C4 or A1:A3:C2; false when an item is no reference.
bool ReadRange(QStringView Text, const TFormulaContext& Context, TGridRect& Area, bool& Widened) {
  Area = TGridRect{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (QStringView item : Text.split(u':')) {
    int row = 0, col = 0;
    if (!ParseReference(item, row, col)) return false;
    Area = TGridRect{std::min(Area.Top, row), std::min(Area.Left, col), std::max(Area.Bottom, row),
                     std::max(Area.Right, col)};
  }
  if (Area.Top != Area.Bottom && Area.Left != Area.Right && Context.Widen) {
    Area = Context.Widen(Area);
    Widened = true;
  }
  return true;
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

qsizetype FindDelimiterBefore(const WideString& Text, qsizetype At) {
  for (qsizetype i = At - 1; i >= 0; --i)
    if (IsArgumentDelimiter(Text[i])) return i;
  return -1;
}

qsizetype FindDelimiterAfter(const WideString& Text, qsizetype At) {
  for (qsizetype i = At + 1; i < Text.size(); ++i)
    if (IsArgumentDelimiter(Text[i])) return i;
  return -1;
}

}  // namespace

qsizetype LiteralEnd(const WideString& Text, qsizetype Open) {
  const qsizetype close = Text.indexOf(u'"', Open + 1);
  return close < 0 ? Text.size() - 1 : close;
}

bool NamesAboveOrBelow(const WideString& Text) {
  return Text.contains(QStringLiteral("above"), Qt::CaseInsensitive) ||
         Text.contains(QStringLiteral("below"), Qt::CaseInsensitive);
}

TFormulaPlan PlanFormula(const WideString& Source, const TFormulaContext& Context) {
  TFormulaPlan plan;
  if (ContainsInvalidReference(Source)) {
    plan.State = TFormulaPlan::fpsInvalidReference;
    return plan;
  }
  const WideString text = Context.Row >= 0 ? ReplaceAboveBelow(Source, Context) : Source;
  plan.ReadsGrid = text != Source;
  qsizetype planned = 0;  // the text before it is in the plan
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'"') {
      i = LiteralEnd(text, i);
      continue;
    }
    if (text[i] != u':') continue;
    const qsizetype open = FindDelimiterBefore(text, i), close = FindDelimiterAfter(text, i);
    TFormulaPart range;
    range.Kind = TFormulaPart::fpRange;
    if (open < 0 || close < 0 ||
        !ReadRange(QStringView(text).mid(open + 1, close - open - 1), Context, range.Area,
                   plan.ReadsGrid))
      return plan;
    AddTokens(plan, QStringView(text).mid(planned, open + 1 - planned));
    plan.Parts.push_back(std::move(range));
    planned = close;
    i = close;
  }
  AddTokens(plan, QStringView(text).mid(planned));
  plan.State = TFormulaPlan::fpsReady;
  return plan;
}

}  // namespace qel
