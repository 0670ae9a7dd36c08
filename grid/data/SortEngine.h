#pragma once
// The sort engine of the grid: one record per row taking part, holding the row's keys taken
// once (its texts, their numbers, their collation keys), ordered by row kind, then by the keys,
// then by the row each record came from. The last rule keeps rows with equal keys in the order
// they had, in every direction and whatever a comparison handler answers.
#include <QCollatorSortKey>
#include <optional>
#include <span>
#include <vector>

#include "grid/view/QelGrids.h"

namespace qel {

// One key: a text, its number when the key compares numerically, its direction and the column
// handed to the comparison handler.
struct TSortValue {
  WideString Text;
  double Value = 0;
  bool Asc = true;
  int Col = 0;
  // The text's collation key, taken once for a key compared as text.
  std::optional<QCollatorSortKey> CollationKey;
};

// One row's sort record. A one-column sort keeps its key in the record itself; a multi-key sort
// keeps its keys in Values, outermost first.
struct TSortData : TSortValue {
  std::vector<TSortValue> Values;
  int Row = 0;
  int Kind = 0;  // the row's kind, as its row record had it when the record was made
};

// Reads a key's text as a number: an empty text counts as 0. False for any other text that is
// not a number (thousands separators make no number).
bool SortNumber(const WideString& Text, double& Value);
// Takes the collation key of a key that compares as text.
void TakeCollationKey(TSortValue& Key);

// One level of a grouping, outermost first: the key column, its direction and whether its
// groups end in a footer row.
struct TGroupKey {
  int Col = 0;
  bool Asc = true;
  bool Footer = true;
};

class TSortEngine {
 public:
  // Sender and Handler: what OnSortCompareFunc is called with; an empty Handler is not called.
  TSortEngine(TObject* Sender, const TOnCompareFunc& Handler) : sender_(Sender), handler_(Handler) {}

  // Orders the records List[L .. R] in place; nothing unless 0 <= L <= R < size. Numeric holds
  // one flag per key: element 0 for a one-column sort, element i for key i. The records
  // themselves move (not pointers to them), so that a partition reads memory in order.
  void QuickSort(std::vector<TSortData>& List, int L, int R, std::span<const bool> Numeric) const;
  // Negative when A sorts before B; 0 only for a record and itself.
  int Compare(const TSortData& A, const TSortData& B, std::span<const bool> Numeric) const;

 private:
  int CompareKey(const TSortValue& A, const TSortValue& B, bool Numeric) const;
  void QS(std::vector<TSortData>& List, int L, int R, std::span<const bool> Numeric) const;
  void QSInsertionSort(std::vector<TSortData>& List, int L, int R,
                       std::span<const bool> Numeric) const;

  TObject* sender_;
  TOnCompareFunc handler_;
};

}  // namespace qel
