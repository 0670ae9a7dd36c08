#include "grid/data/SortEngine.h"

#include <utility>

#include "platform/core/SysUtils.h"

namespace qel {

bool SortNumber(const WideString& Text, double& Value) {
  Value = 0;
  return Text.isEmpty() || TextToFloat(Text, Value);
}

void TakeCollationKey(TSortValue& Key) { Key.CollationKey = AnsiSortKey(Key.Text); }

namespace {

template <typename T>
int Sign(T A, T B) {
  return (A > B) - (A < B);
}

// Ranges this short are left to the insertion sort.
constexpr int ShortRange = 16;

}  // namespace

int TSortEngine::CompareKey(const TSortValue& A, const TSortValue& B, bool Numeric) const {
  int result = 0;
  if (Numeric)
    result = Sign(A.Value, B.Value);
  else if (A.CollationKey && B.CollationKey)
    result = A.CollationKey->compare(*B.CollationKey);
  else
    result = AnsiCompareStr(A.Text, B.Text);
  // The handler answers in the ascending sense.
  if (handler_) handler_(sender_, A.Col, A.Text, B.Text, result);
  return A.Asc ? result : -result;
}

int TSortEngine::Compare(const TSortData& A, const TSortData& B,
                         std::span<const bool> Numeric) const {
  if (const int kinds = A.Kind - B.Kind) return kinds;
  if (A.Values.empty()) {
    if (const int result = CompareKey(A, B, !Numeric.empty() && Numeric[0])) return result;
  } else {
    const size_t keys = std::min(A.Values.size(), B.Values.size());
    for (size_t i = 0; i < keys; ++i) {
      const bool numeric = i < Numeric.size() && Numeric[i];
      if (const int result = CompareKey(A.Values[i], B.Values[i], numeric)) return result;
    }
  }
  return Sign(A.Row, B.Row);
}

void TSortEngine::QuickSort(std::vector<TSortData>& List, int L, int R,
                            std::span<const bool> Numeric) const {
  if (L < 0 || L > R || R >= static_cast<int>(List.size())) return;
  QS(List, L, R, Numeric);
  QSInsertionSort(List, L, R, Numeric);
}

// Partitions around the median of three until every range is short. The scans stop at the
// range's ends, so that a handler answering inconsistently gives some order, never a crash.
void TSortEngine::QS(std::vector<TSortData>& List, int L, int R,
                     std::span<const bool> Numeric) const {
  const auto order = [&](int I, int J) {
    if (Compare(List[I], List[J], Numeric) > 0) std::swap(List[I], List[J]);
  };
  std::vector<std::pair<int, int>> stack{{L, R}};
  while (!stack.empty()) {
    auto [l, r] = stack.back();
    stack.pop_back();
    while (r - l >= ShortRange) {
      const int m = l + (r - l) / 2;
      order(l, m);
      order(l, r);
      order(m, r);
      const TSortData pivot = List[m];
      int i = l, j = r;
      for (;;) {
        do --j;
        while (j > l && Compare(List[j], pivot, Numeric) > 0);
        do ++i;
        while (i < r && Compare(List[i], pivot, Numeric) < 0);
        if (j <= i) break;
        std::swap(List[i], List[j]);
      }
      // The shorter part is sorted next, the longer one waits: the stack stays shallow.
      if (j - l < r - j) {
        stack.emplace_back(j + 1, r);
        r = j;
      } else {
        stack.emplace_back(l, j);
        l = j + 1;
      }
    }
  }
}

void TSortEngine::QSInsertionSort(std::vector<TSortData>& List, int L, int R,
                                  std::span<const bool> Numeric) const {
  for (int k = L + 1; k <= R; ++k) {
    if (Compare(List[k], List[k - 1], Numeric) >= 0) continue;
    TSortData item = std::move(List[k]);
    int j = k;
    for (; j > L && Compare(item, List[j - 1], Numeric) < 0; --j) List[j] = std::move(List[j - 1]);
    List[j] = std::move(item);
  }
}

}  // namespace qel
