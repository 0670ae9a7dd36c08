#include "grid/model/CellList.h"

#include <algorithm>

namespace qel {
namespace {

constexpr char16_t kIndexError[] = u"List index out of bounds (%d)";

}  // namespace

TCellInfo* TCellList::Get(int Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return static_cast<TCellInfo*>(TObjList::Get(Index));
}

void TCellList::Put(int Index, TCellInfo* Cell) { TObjList::Put(Index, Cell); }

void TCellList::Reserve(int NewCount) {
  if (NewCount <= Capacity()) return;
  const qint64 roomy = qint64(NewCount) + NewCount / 4;
  SetCapacity(int(std::min<qint64>(roomy, MaxListSize)));
}

void TCellList::InsertEmpty(int Index, int Count) {
  if (Count <= 0) return;
  if (Index < 0 || Index > this->Count()) Error(QString::fromUtf16(kIndexError), Index);
  const int old = this->Count();
  Reserve(old + Count);
  SetCount(old + Count);
  void** items = List();
  std::move_backward(items + Index, items + old, items + old + Count);
  std::fill(items + Index, items + Index + Count, nullptr);
}

void TCellList::RemoveRange(int Index, int Count) {
  if (Count <= 0) return;
  if (Index < 0 || Index + Count > this->Count())
    Error(QString::fromUtf16(kIndexError), Index);
  void** items = List();
  std::move(items + Index + Count, items + this->Count(), items + Index);
  SetCount(this->Count() - Count);
}

void TCellList::InsertColumns(int Stride, int Col, int Count) {
  if (Count <= 0 || Stride < 0) return;
  if (Col < 0 || Col > Stride) Error(QString::fromUtf16(kIndexError), Col);
  const int rows = Stride == 0 ? 0 : this->Count() / Stride;
  const int wide = Stride + Count;
  Reserve(rows * wide);
  SetCount(rows * wide);
  void** items = List();
  // From the last row up, so that no row is overwritten before it has moved.
  for (int r = rows - 1; r >= 0; --r) {
    void** from = items + r * Stride;
    void** to = items + r * wide;
    std::move_backward(from + Col, from + Stride, to + wide);
    std::fill(to + Col, to + Col + Count, nullptr);
    std::move_backward(from, from + Col, to + Col);
  }
}

void TCellList::RemoveColumn(int Stride, int Col) {
  if (Stride <= 0) return;
  if (Col < 0 || Col >= Stride) Error(QString::fromUtf16(kIndexError), Col);
  const int rows = this->Count() / Stride;
  void** items = List();
  int to = 0;
  for (int i = 0; i < rows * Stride; ++i)
    if (i % Stride != Col) items[to++] = items[i];
  SetCount(rows * (Stride - 1));
}

}  // namespace qel
