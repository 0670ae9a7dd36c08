#pragma once
// The sort engine of the grid: one record per row taking part, holding the row's keys taken
// once (its texts, their numbers, their collation keys), ordered by row kind, then by the keys,
// then by the row each record came from. The last rule keeps rows with equal keys in the order
// they had, in every direction and whatever a comparison handler answers.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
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
  std::optional<std::string> CollationKey;
};

// One row's sort record. A one-column sort keeps its key in the record itself; a multi-key sort
// keeps its keys in Values, outermost first.
struct TSortData : TSortValue {
  std::vector<TSortValue> Values;
  int Row = 0;
  int Kind = 0;  // the row's kind, as its row record had it when the record was made
};

// Whether a cell holds a formula: it sorts and filters by its value, never by its text.
bool HoldsFormula(const TCellInfo& Cell);
// Reads a key's text as a number: an empty text counts as 0. False for any other text that is
// not a number (thousands separators make no number).
bool SortNumber(const WideString& Text, double& Value);
// Takes the collation key of a key that compares as text.
void TakeCollationKey(TSortValue& Key);

// After the rows were placed as Origin says (Origin[row] is where the row standing at row came
// from), the references of each moved formula to its own row follow that row: an amount keeps
// reading its own line's quantity and price. Every other reference still names the position it
// named, or, with Spread, the place Spread gives that position once rows were put in between
// the sorted ones (grouping's header and footer rows). Formula registrations are left to the
// caller.
void FollowOwnRows(TCustomQelGrid& Grid, const std::vector<int>& Origin,
                   const std::function<int(int)>& Spread = {});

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

// The order of a one-column sort. Each row's key is taken once: its number while every text of
// the column is one, else its collation key, gathered into one block (texts are kept only while
// they may still be needed). Without a comparison handler the ordering takes the numbers, or
// the keys' first bytes, a digit at a time without comparing them at all, and reaches into the
// block only for keys that begin alike; with a handler, the sort engine orders full records and
// calls the handler for every comparison.
class TColumnSort {
 public:
  // Sender, Handler and Col: what OnSortCompareFunc is called with; an empty Handler is not
  // called. Rows: how many rows will be added, for reserving room. TextOf: a row's text again,
  // asked for the rows added while every text was a number once one is not, so that the texts
  // of a numeric column need not be kept.
  TColumnSort(TObject* Sender, const TOnCompareFunc& Handler, int Col, size_t Rows,
              std::function<WideString(int Row)> TextOf);

  // Rows are added in ascending order, each with its row kind and the text it is sorted by.
  void Add(int Row, int Kind, const WideString& Text);
  // The rows added, by kind, then key, then their own order.
  std::vector<int> SortedRows(bool Asc);

 private:
  // A number as its bits: the ordering turns them into an ordered key in place.
  struct TNumberKey {
    std::uint64_t Bits;
    int Kind;
    int Row;
  };
  struct TTextKey {
    std::uint64_t Head;  // the key's first bytes, most significant first, zeros after its end
    size_t Start;        // where the key begins in the block
    int Kind;
    int Row;
  };

  void AddTextKey(int Row, int Kind, const WideString& Text);
  void KeyTheTextsSoFar();
  std::vector<int> ByNumbers(bool Asc);
  std::vector<int> ByTexts(bool Asc);
  std::vector<int> ByHandler(bool Asc);

  TObject* sender_;
  TOnCompareFunc handler_;
  int col_;
  size_t expected_;
  std::function<WideString(int Row)> textOf_;
  bool numeric_ = true;
  // Every row added while all texts were numbers, and every row for a handler.
  std::vector<TNumberKey> numbers_;
  // Their texts, for a handler.
  std::vector<WideString> texts_;
  // Every row added once a text that is no number came, without a handler.
  std::vector<TTextKey> textKeys_;
  std::string block_;
};

}  // namespace qel
