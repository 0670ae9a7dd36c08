/*
 * Keeps a table's rows as a held prefix of full records followed by rows that answer one of two
 * shared records, with one mark bit per row choosing between them. Reading an unheld row computes
 * its bottom edge from the last held bottom and the number of marks before it. Holding moves the
 * prefix forward and clears the marks it passes, so marks exist only past the held rows. Changes
 * to heights or row order leave stored bottoms stale until SumBottoms runs.
 */
#include "grid/view/RowRecords.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <tuple>

#include "platform/core/HugePages.h"

namespace qel {

void TRowMarks::Start(int Rows) {
  rows_ = Rows;
  // The extra word lets Before be asked about the position just past the last row: with 64 rows,
  // Before(64) reads word 1.
  words_.resize(Word(Rows) + 1);
}

int TRowMarks::Before(int Row) const {
  if (marked_ == 0) return 0;
  const int word = int(Word(Row));
  if (word >= countedWords_) {
    markedBefore_.resize(words_.size());
    // Word 0 has nothing before it and stays zero, so counting resumes at word 1 or at the first
    // stale word.
    for (int w = std::max(countedWords_, 1); w <= word; ++w)
      markedBefore_[std::size_t(w)] = markedBefore_[std::size_t(w - 1)] + std::popcount(words_[std::size_t(w - 1)]);
    countedWords_ = word + 1;
  }
  // Masks the bits under Row: for row 70 the word is 1 and the mask keeps its low six bits, rows
  // 64 to 69.
  const std::uint64_t below = Bit(Row) - 1;
  return markedBefore_[std::size_t(word)] + std::popcount(words_[std::size_t(word)] & below);
}

int TRowMarks::Last() const {
  if (marked_ > 0)
    for (std::size_t w = words_.size(); w-- > 0;)
      if (words_[w] != 0) return int(w) * kBits + kBits - 1 - std::countl_zero(words_[w]);
  return -1;
}

std::vector<std::uint64_t> TRowMarks::Tail(int From) const {
  std::vector<std::uint64_t> bits(Word(rows_ - From) + 1);
  const int shift = From % kBits;
  for (std::size_t k = 0, w = Word(From); k < bits.size() && w < words_.size(); ++k, ++w) {
    bits[k] = words_[w] >> shift;
    // A shift by 64 is undefined, hence the test. From row 70, bits 6 to 63 of word 1 come first,
    // then the low six bits of word 2 fill the top.
    if (shift != 0 && w + 1 < words_.size()) bits[k] |= words_[w + 1] << (kBits - shift);
  }
  return bits;
}

void TRowMarks::PutBack(int Row, const std::vector<std::uint64_t>& Bits, int At) {
  words_.resize(Word(rows_) + 1);
  words_[Word(Row)] &= Bit(Row) - 1;
  std::fill(words_.begin() + std::ptrdiff_t(Word(Row)) + 1, words_.end(), 0);
  const int shift = At % kBits;
  for (std::size_t k = 0, w = Word(At); k < Bits.size() && w < words_.size(); ++k, ++w) {
    words_[w] |= Bits[k] << shift;
    if (shift != 0 && w + 1 < words_.size()) words_[w + 1] |= Bits[k] >> (kBits - shift);
  }
  Changed(Row);
}

void TRowMarks::Insert(int Row, int Count) {
  if (words_.empty()) return;
  const std::vector<std::uint64_t> tail = Tail(Row);
  rows_ += Count;
  PutBack(Row, tail, Row + Count);
}

void TRowMarks::Erase(int Row) {
  if (words_.empty()) return;
  if (Get(Row)) --marked_;
  // The tail must be copied while rows_ still has the old count, because Tail sizes its list from
  // it.
  const std::vector<std::uint64_t> tail = Tail(Row + 1);
  --rows_;
  PutBack(Row, tail, Row);
}

void TRowRecords::Assign(int Count, const TRowRecord& Record) {
  held_.clear();
  held_.shrink_to_fit();
  marks_.Clear();
  common_ = Record;
  marked_ = Record;
  count_ = Count;
}

int TRowRecords::CommonFrom() const { return std::max(Held(), marks_.Last() + 1); }

TRowRecord TRowRecords::Get(int Row) const {
  TRowRecord record = Peek(Row);
  record.Bottom = Bottom(Row);
  return record;
}

int TRowRecords::Bottom(int Row) const {
  const int held = Held();
  if (Row < held) return held_[std::size_t(Row)].Bottom;
  // The rows before the held ones end carry no marks.
  const int marked = marks_.Before(Row + 1);
  // With two held rows ending at 40, common height 20, marked height 0 and row 3 marked, row 5
  // gives 40 + 3 * 20 + 0 = 100.
  return (held == 0 ? 0 : held_.back().Bottom) + (Row - held + 1 - marked) * common_.Height +
         marked * marked_.Height;
}

TRowRecord& TRowRecords::Hold(int Row) {
  if (Row >= Held()) {
    // Room for every row at once: rows are mostly held one after another down the table, and a
    // list that grew as they came would move itself each time. Rows never held take no memory
    // until written, and are then written a huge page at a time.
    if (std::size_t(Row) >= held_.capacity()) {
      held_.reserve(std::size_t(std::max(Row + 1, count_)));
      AdviseHugePages(held_.data());
    }
    while (Held() <= Row) {
      const int row = Held();
      // Peek has to come before the mark is cleared, since the mark decides which shared record is
      // copied.
      TRowRecord record = Peek(row);
      marks_.Set(row, false, count_);
      record.Bottom = (row == 0 ? 0 : held_.back().Bottom) + record.Height;
      held_.push_back(record);
    }
  }
  return held_[std::size_t(Row)];
}

std::vector<TRowRecord>& TRowRecords::HoldAll() {
  if (count_ > 0) Hold(count_ - 1);
  return held_;
}

bool TRowRecords::Alike(const TRowRecord& A, const TRowRecord& B) {
  const auto look = [](const TRowRecord& R) {
    return std::tie(R.PhyHeight, R.SavedPhyHeight, R.Height, R.BaseHeight, R.RecNo, R.GroupLevel,
                    R.CloseLevel, R.GroupFlags, R.Kind, R.Visible, R.AutoHeightDone);
  };
  return look(A) == look(B);
}

void TRowRecords::Replace(TRowRecord& Held, const TRowRecord& Record) {
  const int bottom = Held.Bottom;
  Held = Record;
  Held.Bottom = bottom;
}

bool TRowRecords::Share(int Row, const TRowRecord& Record) {
  if (Alike(Record, common_)) {
    marks_.Set(Row, false, count_);
    return true;
  }
  // With no row marked, marked_ is free to take a new look; once rows answer it, changing it would
  // alter them all.
  if (marks_.Count() == 0) {
    marked_ = Record;
  } else if (!Alike(Record, marked_)) {
    return false;
  }
  marks_.Set(Row, true, count_);
  return true;
}

void TRowRecords::Insert(int Row, int Count, const TRowRecord& Record) {
  if (Count <= 0) return;
  marks_.Insert(Row, Count);
  if (Row >= Held() && Alike(Record, common_)) {
    count_ += Count;
    return;
  }
  // Holding up to Row - 1 gives held_ at least Row entries, so the insert position exists.
  if (Row > 0) Hold(Row - 1);
  held_.insert(held_.begin() + Row, std::size_t(Count), Record);
  count_ += Count;
}

void TRowRecords::Erase(int Row) {
  marks_.Erase(Row);
  if (Row < Held()) held_.erase(held_.begin() + Row);
  --count_;
}

void TRowRecords::SumBottoms(int From) {
  // Starts from the bottom just above From, which must already be right. Unheld rows need no pass,
  // as theirs derive from the last held one.
  int bottom = From > 0 ? Bottom(From - 1) : 0;
  for (int r = From; r < Held(); ++r) {
    bottom += held_[std::size_t(r)].Height;
    held_[std::size_t(r)].Bottom = bottom;
  }
}

}  // namespace qel
