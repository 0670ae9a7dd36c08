#pragma once
// The row records of a table.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qel {

// One row of the table. A grid bound to a large data set may hold one per record, so the
// record stays small: the narrow members share the last word.
struct TRowRecord {
  double PhyHeight = 0;  // in UnitType, 0 while hidden in millimetres or inches
  double SavedPhyHeight = 0;
  int Height = 0;      // displayed pixels at the view scale, 0 while hidden
  int Bottom = 0;      // sum of Height of this row and all rows above
  int BaseHeight = 0;  // pixels at view scale 100
  int RecNo = 0;       // bound record shown by the row, 1-based, 0 for none
  int GroupLevel = 0;
  int CloseLevel = 0;  // the level of the group that ends on this row (its last shown row)
  int GroupFlags = 0;  // bit 0: a header's group is expanded
  std::uint8_t Kind = 0;  // 0 a data row, 1..3 rows added by grouping
  bool Visible = true;
  bool AutoHeightDone = false;
};
static_assert(sizeof(TRowRecord) <= 48, "a row record of a held row is paid once per row");

// The records of a table's rows. The rows after the held ones all look like one common record,
// so that a grid bound to a million records pays nothing per record until its rows are changed
// one by one: reading such a row answers the common record with the row's own bottom edge, and
// changing a row holds every row up to it from then on.
class TRowRecords {
 public:
  int Count() const { return count_; }
  // The rows from the first on that have records of their own; every row after them answers
  // the common record.
  int Held() const { return static_cast<int>(held_.size()); }
  // Count rows, each like Record.
  void Assign(int Count, const TRowRecord& Record);
  void Clear() { Assign(0, TRowRecord{}); }

  // The record of Row, 0 <= Row < Count().
  TRowRecord Get(int Row) const;
  // The record of Row for its kind, visibility and group marks, without working out its bottom
  // edge: a row not held answers the common record.
  const TRowRecord& Peek(int Row) const { return Row < Held() ? held_[std::size_t(Row)] : common_; }
  int Height(int Row) const { return Row < Held() ? held_[std::size_t(Row)].Height : common_.Height; }
  int Bottom(int Row) const;
  // The record of Row for changing; the rows up to it are held from now on.
  TRowRecord& Hold(int Row);
  // Every row held, for reordering and for walks that change the rows one by one.
  std::vector<TRowRecord>& HoldAll();
  // Applies Change to the record of every row (once to the common one of the rows not held).
  template <typename TChange>
  void ForEach(TChange Change) {
    for (TRowRecord& record : held_) Change(record);
    if (count_ > Held()) Change(common_);
  }

  // Count rows like Record before Row (Row == Count() appends).
  void Insert(int Row, int Count, const TRowRecord& Record);
  void Erase(int Row);
  // The bottom edges from row From on, each the sum of the heights of its row and those above.
  void SumBottoms(int From);

 private:
  // Whether Record looks like the common record (its bottom edge aside).
  bool LikeCommon(const TRowRecord& Record) const;

  std::vector<TRowRecord> held_;
  TRowRecord common_;
  int count_ = 0;
};

}  // namespace qel
