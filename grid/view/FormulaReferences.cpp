// Formula reference rewriting. The references of the text are read once by the formula
// lexer; references joined by ":" are one range. A change maps the row (or column) indexes of
// each range at once, and only the references it moved are spliced back, from the right, so
// literals, blanks and wide characters pass through untouched.
#include "grid/view/FormulaReferences.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "foundation/FormulaLexer.h"
#include "foundation/QelUtils.h"

namespace qel {

namespace {

// Maps the indexes of one range (a lone reference, or the items of A1:B4 or A1:A3:C2) in
// place; false when the range no longer names any cell.
using TRangeMap = std::function<bool(std::vector<int>& Indexes)>;

int IndexOf(const TFormulaReference& Ref, bool Rows) { return Rows ? Ref.Row : Ref.Col; }

// Whether a range takes part in a change of rows (columns): whole columns have no row, whole
// rows no column, and a range naming a place off the table is left as written.
bool Rewritable(const TFormulaReference* First, const TFormulaReference* Last, bool Rows) {
  if (First->Kind == (Rows ? TFormulaReference::frColumns : TFormulaReference::frRows)) return false;
  return std::all_of(First, Last, [](const TFormulaReference& R) { return R.InTable(); });
}

// Rewrites the range Refs[First, Last) of Text by Map, into Result. A range that Map empties,
// or moves off the table, becomes InvalidReference. With KeepFixed the parts marked "$" are
// neither handed to Map nor rewritten.
void RewriteRange(const TFormulaReference* First, const TFormulaReference* Last, bool Rows,
                  const TRangeMap& Map, std::vector<int>& Indexes, WideString& Result, bool KeepFixed) {
  if (!Rewritable(First, Last, Rows)) return;
  const auto fixed = [&](const TFormulaReference& Ref) { return KeepFixed && (Rows ? Ref.FixedRow : Ref.FixedCol); };
  Indexes.clear();
  for (const TFormulaReference* ref = First; ref != Last; ++ref)
    if (!fixed(*ref)) Indexes.push_back(IndexOf(*ref, Rows));
  if (Indexes.empty()) return;
  const auto movedInTable = [&] {
    size_t at = 0;
    return std::all_of(First, Last, [&](const TFormulaReference& Ref) {
      if (fixed(Ref)) return true;
      const int index = Indexes[at++];
      return InLargestTable(Rows ? index : Ref.Row, Rows ? Ref.Col : index);
    });
  };
  const bool onTable = Map(Indexes) && movedInTable();
  if (!onTable) {
    const qsizetype start = First->Start;
    Result.replace(start, Last[-1].Start + Last[-1].Length - start, InvalidReference);
    return;
  }
  auto at = Indexes.size();
  for (auto k = Last - First; k-- > 0;) {
    const TFormulaReference& ref = First[k];
    if (fixed(ref)) continue;
    const int index = Indexes[--at];
    if (index == IndexOf(ref, Rows)) continue;
    Result.replace(ref.Start, ref.Length,
                   FormulaReferenceText(ref, Rows ? index : ref.Row, Rows ? ref.Col : index));
  }
}

// Applies Map to the row (Rows) or column indexes of every range of a formula text, from the
// last range back, so that the places of the ranges before stay valid.
WideString RewriteReferences(const WideString& Text, bool Rows, const TRangeMap& Map, bool KeepFixed = false) {
  if (!IsFormulaText(Text)) return Text;
  // Scratch lists kept between calls: a table operation rewrites every formula of the grid.
  thread_local std::vector<TFormulaReference> refs;
  thread_local std::vector<int> indexes;
  refs.clear();
  FindFormulaReferences(Text, refs);
  WideString result = Text;
  for (auto end = refs.size(); end > 0;) {
    auto begin = end - 1;
    while (refs[begin].JoinsPrevious) --begin;
    RewriteRange(refs.data() + begin, refs.data() + end, Rows, Map, indexes, result, KeepFixed);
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

WideString FollowOwnRow(const WideString& Text, int OldRow, int NewRow) {
  return RewriteReferences(Text, true, [&](std::vector<int>& Indexes) {
    if (std::all_of(Indexes.begin(), Indexes.end(), [&](int v) { return v == OldRow; }))
      std::fill(Indexes.begin(), Indexes.end(), NewRow);
    return true;
  });
}

namespace {

// Where the row nearest to Index between Low and High that was not taken out went; -1 when
// every row there was. Of two equally near, the one before wins.
int NearestSurvivor(int Index, int Low, int High, const std::function<int(int)>& NewRow) {
  int before = Index - 1, after = Index + 1;
  while (before >= Low && NewRow(before) < 0) --before;
  while (after <= High && NewRow(after) < 0) ++after;
  const bool hasBefore = before >= Low, hasAfter = after <= High;
  if (!hasBefore && !hasAfter) return -1;
  return NewRow(hasBefore && (!hasAfter || Index - before <= after - Index) ? before : after);
}

}  // namespace

WideString RelayFormulaRows(const WideString& Text, const std::function<int(int)>& NewRow) {
  return RewriteReferences(Text, true, [&](std::vector<int>& Indexes) {
    const auto [low, high] = std::minmax_element(Indexes.begin(), Indexes.end());
    const int lo = *low, hi = *high;
    for (int& v : Indexes) {
      int to = NewRow(v);
      if (to < 0) to = NearestSurvivor(v, lo, hi, NewRow);
      if (to < 0) return false;
      v = to;
    }
    return true;
  });
}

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

bool ReadsWholeLines(const WideString& Text, bool Rows) {
  if (!IsFormulaText(Text)) return false;
  std::vector<TFormulaReference> refs;
  FindFormulaReferences(Text, refs);
  const auto kind = Rows ? TFormulaReference::frColumns : TFormulaReference::frRows;
  return std::any_of(refs.begin(), refs.end(), [&](const TFormulaReference& Ref) { return Ref.Kind == kind; });
}

WideString ClampFormulaRows(const WideString& Text, int LastRow) {
  return RewriteReferences(Text, true, [&](std::vector<int>& Indexes) {
    for (int& v : Indexes) v = std::min(v, LastRow);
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

WideString IncFormulaRow(const WideString& Text, int Offset) {
  return RewriteReferences(Text, true, MoveBy(Offset, ReferenceLimit));
}

WideString OffsetFormulaReferences(const WideString& Text, int RowOffset, int ColOffset, int Rows, int Cols) {
  const WideString moved = RowOffset ? RewriteReferences(Text, true, MoveBy(RowOffset, Rows), true) : Text;
  return ColOffset ? RewriteReferences(moved, false, MoveBy(ColOffset, Cols), true) : moved;
}

}  // namespace qel
