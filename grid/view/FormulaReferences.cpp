// Formula reference rewriting. The text is scanned once into references, each with its place
// in the text; references joined by ":" are grouped into one range. A change maps the row (or
// column) indexes of each range at once, and only the references it moved are spliced back,
// from the right, so literals, blanks and wide characters pass through untouched.
#include "grid/view/FormulaReferences.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "foundation/QelUtils.h"
#include "grid/view/QelGrids.h"

namespace qel {

namespace {

// A cell reference of a formula text: where it stands and what it names (0-based).
struct TReference {
  qsizetype Start = 0;
  qsizetype Length = 0;
  int Row = 0;
  int Col = 0;
};

// References that stand together: a lone one, or the items of a range A1:B4 (or A1:A3:C2).
using TRange = std::vector<TReference>;

// Maps the indexes of one range in place; false when the range no longer names any cell.
using TRangeMap = std::function<bool(std::vector<int>& Indexes)>;

bool IsOperator(QChar C) {
  static const WideString operators = QStringLiteral("!%&()*+,-/:^");
  return operators.contains(C);
}

bool IsAsciiLetter(QChar C) { return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z'); }
bool IsAsciiDigit(QChar C) { return C >= u'0' && C <= u'9'; }

// The reference that the piece Start .. End of Text holds once its blanks are trimmed.
bool ReadReference(const WideString& Text, qsizetype Start, qsizetype End, TReference& Ref) {
  while (Start < End && Text[Start].isSpace()) ++Start;
  while (End > Start && Text[End - 1].isSpace()) --End;
  for (qsizetype i = Start; i < End; ++i)
    if (!IsAsciiLetter(Text[i]) && !IsAsciiDigit(Text[i])) return false;
  const AnsiString piece = Text.mid(Start, End - Start).toLatin1();
  if (!IsAlphaAndNum(piece)) return false;
  int col = -1, row = -1;
  ParseColRow(piece, col, row);
  if (col < 0 || row < 1) return false;
  Ref = TReference{Start, End - Start, row - 1, col};
  return true;
}

// Cuts a formula text (its "=" included) into pieces at the operators, stepping over quoted
// literals whole, and gathers the pieces that are references into ranges.
std::vector<TRange> FindReferences(const WideString& Text) {
  std::vector<TRange> ranges;
  bool joinNext = false;  // the piece before ended at ":" and was a reference
  qsizetype start = 1;
  bool quoted = false;  // the piece holds a literal, so it is no reference
  for (qsizetype i = 1; i <= Text.size(); ++i) {
    if (i < Text.size() && Text[i] == u'"') {
      quoted = true;
      const qsizetype close = Text.indexOf(u'"', i + 1);
      i = close < 0 ? Text.size() - 1 : close;
      continue;
    }
    if (i < Text.size() && !IsOperator(Text[i])) continue;
    TReference ref;
    const bool isReference = !quoted && ReadReference(Text, start, i, ref);
    if (isReference && joinNext)
      ranges.back().push_back(ref);
    else if (isReference)
      ranges.push_back({ref});
    joinNext = isReference && i < Text.size() && Text[i] == u':';
    start = i + 1;
    quoted = false;
  }
  return ranges;
}

// Applies Map to the row (Rows) or column indexes of every range of a formula text.
WideString RewriteReferences(const WideString& Text, bool Rows, const TRangeMap& Map) {
  if (!IsFormulaText(Text)) return Text;
  WideString result = Text;
  const std::vector<TRange> ranges = FindReferences(Text);
  for (auto range = ranges.rbegin(); range != ranges.rend(); ++range) {
    std::vector<int> indexes;
    for (const TReference& ref : *range) indexes.push_back(Rows ? ref.Row : ref.Col);
    if (!Map(indexes)) {
      const qsizetype start = range->front().Start;
      result.replace(start, range->back().Start + range->back().Length - start, InvalidReference);
      continue;
    }
    for (size_t k = range->size(); k-- > 0;) {
      const TReference& ref = (*range)[k];
      if (indexes[k] == (Rows ? ref.Row : ref.Col)) continue;
      const WideString label =
          Rows ? GetCellLabel(indexes[k], ref.Col) : GetCellLabel(ref.Row, indexes[k]);
      result.replace(ref.Start, ref.Length, label);
    }
  }
  return result;
}

// A deletion of Count indexes from Index: inside a range an index on a deleted row goes to
// the nearest surviving one between the range's ends; everything after the gap closes it.
bool DeleteFromRange(std::vector<int>& Indexes, int Index, int Count) {
  const int last = Index + Count - 1;
  const auto deleted = [&](int v) { return v >= Index && v <= last; };
  const int lo = *std::min_element(Indexes.begin(), Indexes.end());
  const int hi = *std::max_element(Indexes.begin(), Indexes.end());
  if (deleted(lo) && deleted(hi)) return false;
  const int before = Index - 1 >= lo ? Index - 1 : -1;
  const int after = last + 1 <= hi ? last + 1 : -1;
  for (int& v : Indexes) {
    if (deleted(v)) {
      if (after < 0 || (before >= 0 && v - before <= after - v))
        v = before;
      else
        v = after;
    }
    if (v > last) v -= Count;
  }
  return true;
}

// One end of a range after a move: it follows its row when the range moved together or when
// it stays on its side of the other end's old row; else it stays where it was.
int MovedEnd(int Self, int Other, const std::function<int(int)>& Moved) {
  const int self = Moved(Self);
  if (Self == Other) return self;
  const bool together = self + (Other - Self) == Moved(Other);
  const bool keepsSide = Self < Other ? self <= Other : self >= Other;
  return together || keepsSide ? self : Self;
}

}  // namespace

int MovedIndex(int From, int Count, int To, int Index) {
  const int last = From + Count - 1;
  if (Index >= From && Index <= last) return To <= From ? To + Index - From : To - last + Index;
  if (To <= From) return Index >= To && Index < From ? Index + Count : Index;
  return Index > last && Index <= To ? Index - Count : Index;
}

WideString ShiftFormulaReferences(const WideString& Text, int Index, int Count, TFormulaShift Kind) {
  const bool rows = Kind == fsRowsInserted || Kind == fsRowsDeleted;
  if (Kind == fsRowsDeleted || Kind == fsColsDeleted) {
    return RewriteReferences(Text, rows, [&](std::vector<int>& Indexes) {
      return DeleteFromRange(Indexes, Index, Count);
    });
  }
  return RewriteReferences(Text, rows, [&](std::vector<int>& Indexes) {
    for (int& v : Indexes)
      if (v >= Index) v += Count;
    return true;
  });
}

WideString MoveFormulaReferences(const WideString& Text, int From, int Count, int To, bool Rows) {
  const auto moved = [&](int Index) { return MovedIndex(From, Count, To, Index); };
  return RewriteReferences(Text, Rows, [&](std::vector<int>& Indexes) {
    const std::vector<int> old = Indexes;
    for (size_t k = 0; k < old.size(); ++k) {
      const int other = k > 0 ? old[k - 1] : old.size() > 1 ? old[1] : old[0];
      Indexes[k] = MovedEnd(old[k], other, moved);
    }
    return true;
  });
}

WideString ClampFormulaRows(const WideString& Text, int LastRow) {
  return RewriteReferences(Text, true, [&](std::vector<int>& Indexes) {
    for (int& v : Indexes) v = std::min(v, LastRow);
    return true;
  });
}

WideString IncFormulaRow(const WideString& Text, int Offset) {
  return RewriteReferences(Text, true, [&](std::vector<int>& Indexes) {
    for (int& v : Indexes) v += Offset;
    return *std::min_element(Indexes.begin(), Indexes.end()) >= 0;
  });
}

}  // namespace qel
