#include "grid/view/RowRecords.h"

#include <algorithm>
#include <cstddef>
#include <tuple>

#include "platform/core/HugePages.h"

namespace qel {

void TRowRecords::Assign(int Count, const TRowRecord& Record) {
  held_.clear();
  held_.shrink_to_fit();
  marks_.clear();
  marks_.shrink_to_fit();
  markedBeforeBlock_.clear();
  markedBeforeBlock_.shrink_to_fit();
  countedBlocks_ = 0;
  markedRows_ = 0;
  common_ = Record;
  marked_ = Record;
  count_ = Count;
}

int TRowRecords::CommonFrom() const {
  if (markedRows_ == 0) return Held();
  int row = count_;
  while (!marks_[std::size_t(row - 1)]) --row;
  return row;
}

TRowRecord TRowRecords::Get(int Row) const {
  TRowRecord record = Peek(Row);
  record.Bottom = Bottom(Row);
  return record;
}

int TRowRecords::Bottom(int Row) const {
  const int held = Held();
  if (Row < held) return held_[std::size_t(Row)].Bottom;
  // The rows before the held ones end carry no marks.
  const int marked = MarkedBefore(Row + 1);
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
      TRowRecord record = Peek(row);
      if (Marked(row)) SetMark(row, false);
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
    if (Marked(Row)) SetMark(Row, false);
    return true;
  }
  if (markedRows_ == 0) {
    marked_ = Record;
  } else if (!Alike(Record, marked_)) {
    return false;
  }
  if (!Marked(Row)) SetMark(Row, true);
  return true;
}

void TRowRecords::SetMark(int Row, bool Value) {
  if (marks_.empty()) marks_.resize(std::size_t(count_));
  marks_[std::size_t(Row)] = Value;
  markedRows_ += Value ? 1 : -1;
  MarksMoved(Row);
}

void TRowRecords::MarksMoved(int Row) const {
  // The count of a block covers the rows before it: a change in Row's block leaves it right.
  countedBlocks_ = std::min(countedBlocks_, Row / kMarkBlock + 1);
}

int TRowRecords::MarkedBefore(int Row) const {
  if (markedRows_ == 0) return 0;
  const int block = Row / kMarkBlock;
  if (block >= countedBlocks_) {
    markedBeforeBlock_.resize(std::size_t(count_ / kMarkBlock + 1));
    for (int b = std::max(countedBlocks_, 1); b <= block; ++b) {
      const auto first = marks_.begin() + std::ptrdiff_t(b - 1) * kMarkBlock;
      markedBeforeBlock_[std::size_t(b)] =
          markedBeforeBlock_[std::size_t(b - 1)] + std::count(first, first + kMarkBlock, std::uint8_t{1});
    }
    countedBlocks_ = block + 1;
  }
  const auto first = marks_.begin() + std::ptrdiff_t(block) * kMarkBlock;
  return markedBeforeBlock_[std::size_t(block)] + int(std::count(first, marks_.begin() + Row, std::uint8_t{1}));
}

void TRowRecords::Insert(int Row, int Count, const TRowRecord& Record) {
  if (Count <= 0) return;
  if (!marks_.empty()) {
    marks_.insert(marks_.begin() + Row, std::size_t(Count), 0);
    MarksMoved(Row);
  }
  if (Row >= Held() && Alike(Record, common_)) {
    count_ += Count;
    return;
  }
  if (Row > 0) Hold(Row - 1);
  held_.insert(held_.begin() + Row, std::size_t(Count), Record);
  count_ += Count;
}

void TRowRecords::Erase(int Row) {
  if (!marks_.empty()) {
    if (Marked(Row)) --markedRows_;
    marks_.erase(marks_.begin() + Row);
    MarksMoved(Row);
  }
  if (Row < Held()) held_.erase(held_.begin() + Row);
  --count_;
}

void TRowRecords::SumBottoms(int From) {
  int bottom = From > 0 ? Bottom(From - 1) : 0;
  for (int r = From; r < Held(); ++r) {
    bottom += held_[std::size_t(r)].Height;
    held_[std::size_t(r)].Bottom = bottom;
  }
}

}  // namespace qel
