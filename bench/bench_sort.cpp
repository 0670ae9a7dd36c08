// Sorting a large table end to end (keys, ordering, moving the rows, the layout after): 1,000,000
// rows of 4 columns, by a text column of mixed Chinese and Latin texts of 2 to 12 characters,
// and by a numeric column. The goals, on one core: the text column within 1.5 s, the numeric one
// within 0.5 s. Before each timed sort the rows are shuffled (untimed) by a column of random
// numbers, so that every run starts from a random order.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"

namespace {

using qel::TQelGrid;

constexpr int kRows = 1'000'000;
constexpr int kTextCol = 0, kNumberCol = 1, kShuffleCol = 3;

QString MixedText(std::mt19937& Random) {
  static const QString chinese = QStringLiteral("北京上海天津广州深圳杭州南京成都武汉西安重庆苏州");
  static const QString latin = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
  const int length = std::uniform_int_distribution<int>(2, 12)(Random);
  QString text;
  for (int i = 0; i < length; ++i) {
    const QString& pool = Random() % 2 ? chinese : latin;
    text += pool[static_cast<qsizetype>(Random() % pool.size())];
  }
  return text;
}

// A grid of the benchmark's shape; it is never shown, so sorting it paints nothing.
TQelGrid& Grid() {
  static const std::unique_ptr<TQelGrid> grid = [] {
    auto g = std::make_unique<TQelGrid>(nullptr);
    g->SetCols(4);
    g->SetRows(kRows);
    std::mt19937 random(7);
    g->BeginUpdate();
    for (int row = 0; row < kRows; ++row) {
      g->Cells(row, kTextCol)->SetText(MixedText(random));
      g->Cells(row, kNumberCol)->SetText(QString::number(random() % 100000 / 100.0));
      g->Cells(row, 2)->SetText(QStringLiteral("项目 %1").arg(row));
      g->Cells(row, kShuffleCol)->SetText(QString::number(random()));
    }
    g->EndUpdate();
    return g;
  }();
  return *grid;
}

void SortBy(benchmark::State& state, int Col) {
  TQelGrid& grid = Grid();
  for (auto _ : state) {
    state.PauseTiming();
    grid.Sort(kShuffleCol, true);
    state.ResumeTiming();
    benchmark::DoNotOptimize(grid.Sort(Col, true));
  }
}

void BM_SortTextColumn(benchmark::State& state) { SortBy(state, kTextCol); }
void BM_SortNumericColumn(benchmark::State& state) { SortBy(state, kNumberCol); }

}  // namespace

BENCHMARK(BM_SortTextColumn)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortNumericColumn)->Unit(benchmark::kMillisecond)->Iterations(3);
