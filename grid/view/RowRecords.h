#pragma once
// The row records of a table.
#include <algorithm>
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

// One bit per row of a table, with the count of the rows marked before any row. Rows are
// inserted and erased a word at a time; the counts before each word are worked out when next
// asked, from the first word changed on.
class TRowMarks {
 public:
  // The rows marked.
  int Count() const { return marked_; }
  bool Get(int Row) const { return marked_ > 0 && (words_[Word(Row)] & Bit(Row)) != 0; }
  // Rows: the rows of the table, for the first mark. A filter sets a mark for every row it
  // hides: the mark that changes nothing costs a test.
  void Set(int Row, bool Value, int Rows) {
    if (words_.empty()) {
      if (!Value) return;
      Start(Rows);
    }
    std::uint64_t& word = words_[Word(Row)];
    if (((word & Bit(Row)) != 0) == Value) return;
    word ^= Bit(Row);
    marked_ += Value ? 1 : -1;
    Changed(Row);
  }
  // The rows marked before Row.
  int Before(int Row) const;
  // The last row marked, -1 when none is.
  int Last() const;
  // Count rows, unmarked, before Row.
  void Insert(int Row, int Count);
  void Erase(int Row);
  void Clear() { *this = TRowMarks{}; }

 private:
  static constexpr int kBits = 64;
  static std::size_t Word(int Row) { return std::size_t(unsigned(Row) / kBits); }
  static std::uint64_t Bit(int Row) { return std::uint64_t{1} << (unsigned(Row) % kBits); }
  void Start(int Rows);
  // The marks from row From to the last, from bit 0 of a list of their own.
  std::vector<std::uint64_t> Tail(int From) const;
  // Drops the marks from Row on, then puts Bits back from row At on (the rows between unmarked),
  // as far as the table's rows reach.
  void PutBack(int Row, const std::vector<std::uint64_t>& Bits, int At);
  void Changed(int Row) const { countedWords_ = std::min(countedWords_, int(Word(Row)) + 1); }

  std::vector<std::uint64_t> words_;  // empty until the first mark
  int rows_ = 0;
  int marked_ = 0;
  // Per word, the rows marked before it; right for the words before countedWords_.
  mutable std::vector<int> markedBefore_;
  mutable int countedWords_ = 0;
};

// The records of a table's rows. The rows after the held ones all look like one of two shared
// records, the common one or the marked one, so that a grid bound to a million records pays
// nothing per record until its rows are changed one by one: reading such a row answers its
// shared record with the row's own bottom edge. Changing a row through Update keeps it unheld
// when its new record looks like a shared one: a filter that hides half of a million rows marks
// each with a bit (all hidden rows look alike) instead of writing a record for every row. Any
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
    return marks_.Get(Row) ? marked_ : common_;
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
    if (marks_.Count() > 0) Change(marked_);
  }

  // Count rows like Record before Row (Row == Count() appends).
  void Insert(int Row, int Count, const TRowRecord& Record);
  void Erase(int Row);
  // The bottom edges from row From on, each the sum of the heights of its row and those above.
  void SumBottoms(int From);

 private:
  // Whether two records look alike, their bottom edges aside.
  static bool Alike(const TRowRecord& A, const TRowRecord& B);
  // Replaces Held by Record, keeping its bottom edge.
  static void Replace(TRowRecord& Held, const TRowRecord& Record);
  // Lets the row Row, not held, answer the shared record that looks like Record; false when
  // none does (the marked record takes Record's look while no row answers it).
  bool Share(int Row, const TRowRecord& Record);

  std::vector<TRowRecord> held_;
  TRowRecord common_;
  TRowRecord marked_;
  int count_ = 0;
  // The rows past the held ones that answer the marked record.
  TRowMarks marks_;
};

}  // namespace qel
