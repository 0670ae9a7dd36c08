#include "grid/view/RowRecords.h"

#include <algorithm>
#include <cstddef>
#include <tuple>

#include "platform/core/HugePages.h"

namespace qel {

void TRowRecords::Assign(int Count, const TRowRecord& Record) {
  held_.clear();
  held_.shrink_to_fit();
  common_ = Record;
  count_ = Count;
}

TRowRecord TRowRecords::Get(int Row) const {
  if (Row < Held()) return held_[std::size_t(Row)];
  TRowRecord record = common_;
  record.Bottom = Bottom(Row);
  return record;
}

int TRowRecords::Bottom(int Row) const {
  const int held = Held();
  if (Row < held) return held_[std::size_t(Row)].Bottom;
  return (held == 0 ? 0 : held_.back().Bottom) + (Row - held + 1) * common_.Height;
}

TRowRecord& TRowRecords::Hold(int Row) {
  if (Row >= Held()) {
    // Room for every row at once: rows are mostly held one after another down the table (a
    // filter hiding rows), and a list that grew as they came would move itself each time. Rows
    // never held take no memory until written, and are then written a huge page at a time.
    if (std::size_t(Row) >= held_.capacity()) {
      held_.reserve(std::size_t(std::max(Row + 1, count_)));
      AdviseHugePages(held_.data());
    }
    while (Held() <= Row) {
      TRowRecord record = common_;
      record.Bottom = Bottom(Held());
      held_.push_back(record);
    }
  }
  return held_[std::size_t(Row)];
}

std::vector<TRowRecord>& TRowRecords::HoldAll() {
  if (count_ > 0) Hold(count_ - 1);
  return held_;
}

bool TRowRecords::LikeCommon(const TRowRecord& Record) const {
  const auto look = [](const TRowRecord& R) {
    return std::tie(R.PhyHeight, R.SavedPhyHeight, R.Height, R.BaseHeight, R.RecNo, R.GroupLevel,
                    R.CloseLevel, R.GroupFlags, R.Kind, R.Visible, R.AutoHeightDone);
  };
  return look(Record) == look(common_);
}

void TRowRecords::Insert(int Row, int Count, const TRowRecord& Record) {
  if (Count <= 0) return;
  if (Row >= Held() && LikeCommon(Record)) {
    count_ += Count;
    return;
  }
  if (Row > 0) Hold(Row - 1);
  held_.insert(held_.begin() + Row, std::size_t(Count), Record);
  count_ += Count;
}

void TRowRecords::Erase(int Row) {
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
