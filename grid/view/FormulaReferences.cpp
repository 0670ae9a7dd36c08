// Formula reference rewriting. The text is scanned once into references, each with its place
// in the text; references joined by ":" are grouped into one range. A change maps the row (or
// column) indexes of each range at once, and only the references it moved are spliced back,
// from the right, so literals, blanks and wide characters pass through untouched.
#include "grid/view/FormulaReferences.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <vector>

#include "foundation/QelObjList.h"
#include "foundation/QelUtils.h"
#include "grid/view/QelGrids.h"

namespace qel {

namespace {

// A cell reference of a formula text: where it stands and what it names (0-based). A
// reference joined to the one before it by ":" belongs to the same range.
struct TReference {
  qsizetype Start = 0;
  qsizetype Length = 0;
  int Row = 0;
  int Col = 0;
  bool JoinsPrevious = false;
};

// Maps the indexes of one range (a lone reference, or the items of A1:B4 or A1:A3:C2) in
// place; false when the range no longer names any cell.
using TRangeMap = std::function<bool(std::vector<int>& Indexes)>;

bool IsOperator(QChar C) {
  switch (C.unicode()) {
    case u'!': case u'%': case u'&': case u'(': case u')': case u'*':
    case u'+': case u',': case u'-': case u'/': case u':': case u'^':
      return true;
    default:
      return false;
  }
}

bool IsAsciiLetter(QChar C) { return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z'); }
bool IsAsciiDigit(QChar C) { return C >= u'0' && C <= u'9'; }

// The reference that the piece Start .. End of Text holds once its blanks are trimmed: letters
// for the column, then digits for the row from 1. A row or column past the largest table is
// no cell's, so shifting such a text never overflows.
bool ReadReference(const WideString& Text, qsizetype Start, qsizetype End, TReference& Ref) {
  while (Start < End && Text[Start].isSpace()) ++Start;
  while (End > Start && Text[End - 1].isSpace()) --End;
  qint64 col = 0, row = 0;
  qsizetype i = Start;
  for (; i < End && IsAsciiLetter(Text[i]) && col <= INT_MAX; ++i)
    col = col * 26 + (Text[i].toUpper().unicode() - u'A' + 1);
  const qsizetype digits = i;
  for (; i < End && IsAsciiDigit(Text[i]) && row <= INT_MAX; ++i)
    row = row * 10 + (Text[i].unicode() - u'0');
  if (i != End || digits == Start || digits == End || row < 1 || row > MaxListSize ||
      col > MaxListSize)
    return false;
  Ref = TReference{Start, End - Start, static_cast<int>(row - 1), static_cast<int>(col - 1)};
  return true;
}

// Cuts a formula text (its "=" included) into pieces at the operators, stepping over quoted
// literals whole, and lists the pieces that are references.
void FindReferences(const WideString& Text, std::vector<TReference>& Refs) {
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
    if (isReference) {
      ref.JoinsPrevious = joinNext;
      Refs.push_back(ref);
    }
    joinNext = isReference && i < Text.size() && Text[i] == u':';
    start = i + 1;
    quoted = false;
  }
}

// Rewrites the range Refs[First, Last) of Text by Map, into Result.
void RewriteRange(const TReference* First, const TReference* Last, bool Rows,
                  const TRangeMap& Map, std::vector<int>& Indexes, WideString& Result) {
  Indexes.clear();
  for (const TReference* ref = First; ref != Last; ++ref) Indexes.push_back(Rows ? ref->Row : ref->Col);
  if (!Map(Indexes)) {
    const qsizetype start = First->Start;
    Result.replace(start, Last[-1].Start + Last[-1].Length - start, InvalidReference);
    return;
  }
  for (auto k = Last - First; k-- > 0;) {
    const TReference& ref = First[k];
    if (Indexes[k] == (Rows ? ref.Row : ref.Col)) continue;
    Result.replace(ref.Start, ref.Length,
                   Rows ? GetCellLabel(Indexes[k], ref.Col) : GetCellLabel(ref.Row, Indexes[k]));
  }
}

// Applies Map to the row (Rows) or column indexes of every range of a formula text, from the
// last range back, so that the places of the ranges before stay valid.
WideString RewriteReferences(const WideString& Text, bool Rows, const TRangeMap& Map) {
  if (!IsFormulaText(Text)) return Text;
  // Scratch lists kept between calls: a table operation rewrites every formula of the grid.
  thread_local std::vector<TReference> refs;
  thread_local std::vector<int> indexes;
  refs.clear();
  FindReferences(Text, refs);
  WideString result = Text;
  for (auto end = refs.size(); end > 0;) {
    auto begin = end - 1;
    while (refs[begin].JoinsPrevious) --begin;
    RewriteRange(refs.data() + begin, refs.data() + end, Rows, Map, indexes, result);
    end = begin;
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
    // Each end is weighed against the old place of the end before it (the first end against
    // the second), so the old place of the end just rewritten is kept aside.
    int before = Indexes[0];
    for (size_t k = 0; k < Indexes.size(); ++k) {
      const int self = Indexes[k];
      const int other = k > 0 ? before : Indexes.size() > 1 ? Indexes[1] : self;
      before = self;
      Indexes[k] = MovedEnd(self, other, moved);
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
    for (int& v : Indexes) {
      const qint64 row = qint64(v) + Offset;
      if (row < 0 || row >= MaxListSize) return false;
      v = static_cast<int>(row);
    }
    return true;
  });
}

namespace {

// Every index of a range moved by Offset; the range goes when an index would leave 0 .. Limit - 1.
TRangeMap MoveBy(int Offset, int Limit) {
  return [=](std::vector<int>& Indexes) {
    for (int& v : Indexes) {
      const qint64 index = qint64(v) + Offset;
      if (index < 0 || index >= Limit) return false;
      v = static_cast<int>(index);
    }
    return true;
  };
}

}  // namespace

WideString OffsetFormulaReferences(const WideString& Text, int RowOffset, int ColOffset, int Rows, int Cols) {
  const WideString moved = RowOffset ? RewriteReferences(Text, true, MoveBy(RowOffset, Rows)) : Text;
  return ColOffset ? RewriteReferences(moved, false, MoveBy(ColOffset, Cols)) : moved;
}

}  // namespace qel
