#include "grid/data/SortEngine.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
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
    result = Sign(A.CollationKey->compare(*B.CollationKey), 0);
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

TColumnSort::TColumnSort(TObject* Sender, const TOnCompareFunc& Handler, int Col, size_t Rows,
                         std::function<WideString(int Row)> TextOf)
    : sender_(Sender), handler_(Handler), col_(Col), expected_(Rows), textOf_(std::move(TextOf)) {
  numbers_.reserve(Rows);
  if (handler_) texts_.reserve(Rows);
}

void TColumnSort::Add(int Row, int Kind, const WideString& Text) {
  double value = 0;
  if (numeric_ && !SortNumber(Text, value)) {
    numeric_ = false;
    if (!handler_) KeyTheTextsSoFar();
  }
  if (numeric_ || handler_) {
    numbers_.push_back({std::bit_cast<std::uint64_t>(value), Kind, Row});
    if (handler_) texts_.push_back(Text);
  } else {
    AddTextKey(Row, Kind, Text);
  }
}

// Collation keys are about as long as their texts are in bytes.
void TColumnSort::KeyTheTextsSoFar() {
  textKeys_.reserve(expected_);
  block_.reserve(expected_ * 24);
  for (const TNumberKey& key : numbers_) AddTextKey(key.Row, key.Kind, textOf_(key.Row));
  numbers_ = {};
}

void TColumnSort::AddTextKey(int Row, int Kind, const WideString& Text) {
  const size_t start = block_.size();
  AppendAnsiSortKey(Text, block_);
  textKeys_.push_back({0, start, Kind, Row});
}

std::vector<int> TColumnSort::SortedRows(bool Asc) {
  if (handler_) return ByHandler(Asc);
  return numeric_ ? ByNumbers(Asc) : ByTexts(Asc);
}

namespace {

template <typename Key>
std::vector<int> RowsInOrder(const std::vector<Key>& Keys) {
  std::vector<int> sorted;
  sorted.reserve(Keys.size());
  for (const Key& key : Keys) sorted.push_back(key.Row);
  return sorted;
}

// A number key as an unsigned integer of the same order: a positive number gets its sign bit
// set, a negative one has every bit flipped. Adding 0 first makes -0 the same key as 0.
std::uint64_t OrderedBits(double Value) {
  constexpr std::uint64_t signBit = std::uint64_t{1} << 63;
  const auto bits = std::bit_cast<std::uint64_t>(Value + 0.0);
  return (bits & signBit) != 0 ? ~bits : bits | signBit;
}

// Number keys are ordered a digit at a time, lowest first, each pass a stable counting sort, so
// that rows with equal keys keep their order; the row kind is the last and highest digit. A
// digit that every key shares needs no pass.
constexpr int DigitBits = 11;
constexpr int Digits = (64 + DigitBits - 1) / DigitBits;
constexpr size_t Buckets = size_t{1} << DigitBits;

size_t DigitOf(std::uint64_t Bits, int Digit) {
  return static_cast<size_t>(Bits >> (Digit * DigitBits)) & (Buckets - 1);
}

// One pass: Counts holds how many keys fall in each bucket, and is used up.
template <typename Key, typename DigitFn>
void CountingPass(std::vector<Key>& Keys, std::vector<Key>& Spare, std::span<size_t> Counts,
                  DigitFn Digit) {
  size_t start = 0;
  for (size_t& count : Counts) start += std::exchange(count, start);
  for (const Key& key : Keys) Spare[Counts[Digit(key)]++] = key;
  Keys.swap(Spare);
}

// Orders Keys by the unsigned key Bits gives for each, stably, a digit at a time.
template <typename Key, typename BitsFn>
void OrderByBits(std::vector<Key>& Keys, std::vector<Key>& Spare, BitsFn Bits) {
  std::vector<std::array<size_t, Buckets>> counts(Digits);
  for (const Key& key : Keys) {
    const std::uint64_t bits = Bits(key);
    for (int digit = 0; digit < Digits; ++digit)
      ++counts[static_cast<size_t>(digit)][DigitOf(bits, digit)];
  }
  for (int digit = 0; digit < Digits; ++digit) {
    std::array<size_t, Buckets>& count = counts[static_cast<size_t>(digit)];
    if (count[DigitOf(Bits(Keys.front()), digit)] == Keys.size()) continue;
    CountingPass(Keys, Spare, count, [&](const Key& Entry) { return DigitOf(Bits(Entry), digit); });
  }
}

template <typename Key>
void OrderByKind(std::vector<Key>& Keys, std::vector<Key>& Spare) {
  const auto [lowest, highest] = std::minmax_element(
      Keys.begin(), Keys.end(), [](const Key& A, const Key& B) { return A.Kind < B.Kind; });
  const int low = lowest->Kind;
  if (low == highest->Kind) return;
  const auto kind = [low](const Key& Entry) { return static_cast<size_t>(Entry.Kind - low); };
  std::vector<size_t> counts(kind(*highest) + 1);
  for (const Key& key : Keys) ++counts[kind(key)];
  CountingPass(Keys, Spare, counts, kind);
}

}  // namespace

// The keys are made in place of the numbers, and the passes go back and forth between them and
// one spare list.
std::vector<int> TColumnSort::ByNumbers(bool Asc) {
  std::vector<TNumberKey> keys = std::move(numbers_);
  if (keys.empty()) return {};
  // Flipping every bit reverses the order and keeps equal keys equal.
  const std::uint64_t flip = Asc ? 0 : ~std::uint64_t{0};
  for (TNumberKey& key : keys) key.Bits = OrderedBits(std::bit_cast<double>(key.Bits)) ^ flip;
  std::vector<TNumberKey> spare(keys.size());
  OrderByBits(keys, spare, [](const TNumberKey& Key) { return Key.Bits; });
  OrderByKind(keys, spare);
  return RowsInOrder(keys);
}

std::vector<int> TColumnSort::ByTexts(bool Asc) {
  // A key's only zero byte is its last, and the head is padded with zeros after it: heads order
  // keys as the keys themselves do, and a head whose last byte is zero holds its whole key.
  constexpr size_t headSize = sizeof(std::uint64_t);
  for (TTextKey& key : textKeys_) {
    const char* bytes = block_.data() + key.Start;
    bool ended = false;
    for (size_t k = 0; k < headSize; ++k) {
      const unsigned byte = ended ? 0U : static_cast<unsigned char>(bytes[k]);
      key.Head = key.Head << 8 | byte;
      ended = byte == 0;
    }
  }
  if (textKeys_.empty()) return {};
  // The heads are ordered a digit at a time, as numbers are; keys whose heads are equal and go on
  // past them are then ordered by the rest, their rows keeping their order among equal keys.
  const std::uint64_t flip = Asc ? 0 : ~std::uint64_t{0};
  std::vector<TTextKey> spare(textKeys_.size());
  OrderByBits(textKeys_, spare, [flip](const TTextKey& Key) { return Key.Head ^ flip; });
  const char* rests = block_.data() + headSize;
  for (auto run = textKeys_.begin(); run != textKeys_.end();) {
    const auto end = std::find_if(run, textKeys_.end(),
                                  [&](const TTextKey& Key) { return Key.Head != run->Head; });
    if ((run->Head & 0xFF) != 0 && end - run > 1) {
      std::stable_sort(run, end, [&](const TTextKey& A, const TTextKey& B) {
        const int result = std::strcmp(rests + A.Start, rests + B.Start);
        return Asc ? result < 0 : result > 0;
      });
    }
    run = end;
  }
  OrderByKind(textKeys_, spare);
  return RowsInOrder(textKeys_);
}

// The comparison handler sees every comparison: the records go through the sort engine.
std::vector<int> TColumnSort::ByHandler(bool Asc) {
  std::vector<TSortData> records(numbers_.size());
  for (size_t i = 0; i < records.size(); ++i) {
    TSortData& record = records[i];
    record.Row = numbers_[i].Row;
    record.Kind = numbers_[i].Kind;
    record.Text = std::move(texts_[i]);
    record.Asc = Asc;
    record.Col = col_;
    if (numeric_)
      record.Value = std::bit_cast<double>(numbers_[i].Bits);
    else
      TakeCollationKey(record);
  }
  TSortEngine(sender_, handler_)
      .QuickSort(records, 0, static_cast<int>(records.size()) - 1, {&numeric_, 1});
  return RowsInOrder(records);
}

}  // namespace qel
