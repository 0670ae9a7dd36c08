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

// The records of a table's rows. The rows after the held ones all look like one of two shared
// records, the common one or the marked one, so that a grid bound to a million records pays
// nothing per record until its rows are changed one by one: reading such a row answers its
// shared record with the row's own bottom edge. Changing a row through Update keeps it unheld
// when its new record looks like a shared one: a filter that hides half of a million rows marks
// each with a byte (all hidden rows look alike) instead of writing a record for every row. Any
// other change holds every row up to the row changed from then on.
class TRowRecords {
 public:
  int Count() const { return count_; }
  // The rows from the first on that have records of their own; every row after them answers
  // a shared record.
  int Held() const { return static_cast<int>(held_.size()); }
  // The first row from which every row answers the common record.
  int CommonFrom() const;
  // Count rows, each like Record.
  void Assign(int Count, const TRowRecord& Record);
  void Clear() { Assign(0, TRowRecord{}); }

  // The record of Row, 0 <= Row < Count().
  TRowRecord Get(int Row) const;
  // The record of Row for its kind, visibility and group marks, without working out its bottom
  // edge: a row not held answers its shared record.
  const TRowRecord& Peek(int Row) const {
    if (Row < Held()) return held_[std::size_t(Row)];
    return Marked(Row) ? marked_ : common_;
  }
  int Height(int Row) const { return Peek(Row).Height; }
  int Bottom(int Row) const;
  // The record of Row for changing; the rows up to it are held from now on.
  TRowRecord& Hold(int Row);
  // Applies Change to the record of Row, holding the row only when its new record looks like
  // neither shared record. The bottom edges stay as they were: SumBottoms works them out.
  template <typename TChange>
  void Update(int Row, TChange Change) {
    if (Row < Held()) return Change(held_[std::size_t(Row)]);
    TRowRecord record = Peek(Row);
    Change(record);
    if (!Share(Row, record)) Replace(Hold(Row), record);
  }
  // Every row held, for reordering and for walks that change the rows one by one.
  std::vector<TRowRecord>& HoldAll();
  // Applies Change to the record of every row (once to each shared record rows answer).
  template <typename TChange>
  void ForEach(TChange Change) {
    for (TRowRecord& record : held_) Change(record);
    if (count_ > Held()) Change(common_);
    if (markedRows_ > 0) Change(marked_);
  }

  // Count rows like Record before Row (Row == Count() appends).
  void Insert(int Row, int Count, const TRowRecord& Record);
  void Erase(int Row);
  // The bottom edges from row From on, each the sum of the heights of its row and those above.
  void SumBottoms(int From);

 private:
  // Rows are counted in blocks of this many: the marked rows before a row are the count kept
  // for its block and the marks of the rows of the block before it.
  static constexpr int kMarkBlock = 64;

  // Whether two records look alike, their bottom edges aside.
  static bool Alike(const TRowRecord& A, const TRowRecord& B);
  // Replaces Held by Record, keeping its bottom edge.
  static void Replace(TRowRecord& Held, const TRowRecord& Record);
  bool Marked(int Row) const { return markedRows_ > 0 && marks_[std::size_t(Row)] != 0; }
  // Lets the row Row, not held, answer the shared record that looks like Record; false when
  // none does (the marked record takes Record's look while no row answers it).
  bool Share(int Row, const TRowRecord& Record);
  void SetMark(int Row, bool Value);
  // Marks of the rows before Row.
  int MarkedBefore(int Row) const;
  // The marks at and after Row changed place or value: their blocks count afresh when asked.
  void MarksMoved(int Row) const;

  std::vector<TRowRecord> held_;
  TRowRecord common_;
  TRowRecord marked_;
  int count_ = 0;
  // One byte per row, 1 where a row not held answers the marked record; empty until a row is
  // first marked.
  std::vector<std::uint8_t> marks_;
  int markedRows_ = 0;
  // Per block of rows, the marked rows before it; right for the blocks before countedBlocks_.
  mutable std::vector<int> markedBeforeBlock_;
  mutable int countedBlocks_ = 0;
};

}  // namespace qel
