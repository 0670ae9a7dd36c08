// Formula references: the words of the text are read one by one; a ":" between two of them
// joins them into a range, and a chain of joined words is kept as a range only when its words
// are all cells, all columns or all rows.
#include "foundation/FormulaLexer.h"

#include <algorithm>

#include "foundation/QelUtils.h"

namespace qel {

namespace {

bool IsLetter(QChar C) { return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z'); }
bool IsDigit(QChar C) { return C >= u'0' && C <= u'9'; }
bool IsWordChar(QChar C) {
  return IsLetter(C) || IsDigit(C) || C == u'$' || C == u'_' || C == u'.' || C.unicode() > 0x7F;
}

qsizetype SkipBlanks(QStringView Text, qsizetype At) {
  while (At < Text.size() && Text[At].isSpace()) ++At;
  return At;
}

// The index of Count units counted from 1, held below the limit.
int Saturated(qint64 Count) {
  return static_cast<int>(std::min<qint64>(Count, qint64(ReferenceLimit) + 1) - 1);
}

// Reads the word Text[Start, End) as [$]letters[$]digits, [$]letters or [$]digits; false when
// it is none of them.
bool ReadWord(QStringView Text, qsizetype Start, qsizetype End, TFormulaReference& Ref) {
  qsizetype i = Start;
  Ref.FixedCol = Text[i] == u'$';
  if (Ref.FixedCol) ++i;
  qint64 col = 0;
  const qsizetype letters = i;
  for (; i < End && IsLetter(Text[i]); ++i)
    col = std::min<qint64>(col * 26 + (Text[i].toUpper().unicode() - u'A' + 1), ReferenceLimit + 1);
  const bool hasCol = i > letters;
  Ref.FixedRow = hasCol && i < End && Text[i] == u'$';
  if (Ref.FixedRow) ++i;
  qint64 row = 0;
  const qsizetype digits = i;
  for (; i < End && IsDigit(Text[i]); ++i)
    row = std::min<qint64>(row * 10 + (Text[i].unicode() - u'0'), ReferenceLimit + 1);
  const bool hasRow = i > digits;
  if (i != End || (!hasCol && !hasRow) || (Ref.FixedRow && !hasRow)) return false;
  if (!hasCol) std::swap(Ref.FixedCol, Ref.FixedRow);  // "$2" fixes a row
  Ref.Kind = hasCol && hasRow ? TFormulaReference::frCell
             : hasCol         ? TFormulaReference::frColumns
                              : TFormulaReference::frRows;
  Ref.Col = hasCol ? Saturated(col) : 0;
  Ref.Row = hasRow ? Saturated(row) : 0;
  Ref.Start = Start;
  Ref.Length = End - Start;
  return true;
}

// Keeps the chain Refs[First, end) when its words are of one kind and a lone word is a cell;
// otherwise keeps only its cells, each on its own.
void SettleChain(std::vector<TFormulaReference>& Refs, size_t First) {
  if (First >= Refs.size()) return;
  const auto kind = Refs[First].Kind;
  const bool alike = std::all_of(Refs.begin() + First, Refs.end(),
                                 [&](const TFormulaReference& R) { return R.Kind == kind; });
  if (alike && (kind == TFormulaReference::frCell || Refs.size() - First > 1)) return;
  // A lone word of letters or digits (a number, mostly): no reference.
  if (Refs.size() - First == 1) {
    Refs.pop_back();
    return;
  }
  const auto isCell = [](const TFormulaReference& R) { return R.Kind == TFormulaReference::frCell; };
  auto end = std::stable_partition(Refs.begin() + First, Refs.end(), isCell);
  Refs.erase(end, Refs.end());
  for (size_t k = First; k < Refs.size(); ++k) Refs[k].JoinsPrevious = false;
}

}  // namespace

qsizetype LiteralEnd(QStringView Text, qsizetype Open) {
  const qsizetype close = Text.indexOf(Text[Open], Open + 1);
  return close < 0 ? Text.size() - 1 : close;
}

// Whether the text just before At (a word or a quoted name) is followed by "!" and a word: it is
// then a sheet's name.
bool NamesSheet(QStringView Text, qsizetype At) {
  return At + 1 < Text.size() && Text[At] == u'!' && IsWordChar(Text[At + 1]);
}

void FindFormulaReferences(QStringView Text, std::vector<TFormulaReference>& Refs) {
  size_t chain = Refs.size();  // where the chain of joined words under way begins
  qsizetype joinAt = -1;       // where a word joins the chain: just after a ":" that ends one
  qsizetype sheetAt = -1;      // where a word follows a sheet's name and its "!"
  for (qsizetype i = 0; i < Text.size();) {
    const QChar c = Text[i];
    if (!IsWordChar(c)) {
      i = c == u'"' || c == u'\'' ? LiteralEnd(Text, i) + 1 : i + 1;
      if (c == u'\'' && NamesSheet(Text, i)) sheetAt = i + 1;
      continue;
    }
    qsizetype end = i;
    while (end < Text.size() && IsWordChar(Text[end])) ++end;
    const qsizetype next = SkipBlanks(Text, end);
    if (NamesSheet(Text, end)) {
      sheetAt = end + 1;
      joinAt = -1;
      i = end;
      continue;
    }
    TFormulaReference ref;
    const bool isReference = (next == Text.size() || Text[next] != u'(') && ReadWord(Text, i, end, ref);
    ref.JoinsPrevious = isReference && i == joinAt;
    ref.OtherSheet = i == sheetAt || (ref.JoinsPrevious && Refs.back().OtherSheet);
    if (!ref.JoinsPrevious) {
      SettleChain(Refs, chain);
      chain = Refs.size();
    }
    if (isReference) Refs.push_back(ref);
    joinAt = isReference && end < Text.size() && Text[end] == u':' ? end + 1 : -1;
    i = end;
  }
  SettleChain(Refs, chain);
}

WideString FormulaReferenceText(const TFormulaReference& Ref, int Row, int Col) {
  WideString text;
  if (Ref.Kind != TFormulaReference::frRows) {
    if (Ref.FixedCol) text += u'$';
    text += QString::fromLatin1(ColToColText(Col));
  }
  if (Ref.Kind != TFormulaReference::frColumns) {
    if (Ref.FixedRow) text += u'$';
    text += QString::number(Row + 1);
  }
  return text;
}

}  // namespace qel
