// The auto-filter over large columns. Goals, on one core: a custom numeric filter over 1,000,000
// rows within 1 s; collecting the texts a filter by text offers and filtering by them over
// 100,000 rows holding 10,000 distinct texts within 0.3 s.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "grid/data/FilterTexts.h"
#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "grid/view/QelGrids.h"

namespace {

using namespace qel;

// A grid of one column filled by Text(row); it is never shown, so filtering paints nothing.
template <typename MakeText>
std::unique_ptr<TQelGrid> FilledGrid(int Rows, MakeText Text) {
  auto grid = std::make_unique<TQelGrid>(nullptr);
  grid->SetCols(1);
  grid->SetRows(Rows);
  grid->BeginUpdate();
  for (int row = 0; row < Rows; ++row) grid->Cells(row, 0)->SetText(Text(row));
  grid->EndUpdate();
  return grid;
}

void BM_CustomNumericFilter(benchmark::State& state) {
  std::mt19937 random(11);
  static const std::unique_ptr<TQelGrid> grid = FilledGrid(1'000'000, [&](int) {
    return QString::number(random() % 100000 / 100.0);
  });
  TQelColumn& column = *grid->Columns(0);
  column.SetCustomFilter(fcIsGreaterThan, QStringLiteral("250"), true, fcIsLessThanOrEqual,
                         QStringLiteral("750.5"), true);
  column.SetFilterType(ftCustom);
  for (auto _ : state) grid->DoFilter();
}

// Texts of mixed Chinese and Latin letters, 10,000 of them, each in ten rows.
void BM_ByTextListAndFilter(benchmark::State& state) {
  static const std::unique_ptr<TQelGrid> grid = FilledGrid(100'000, [](int row) {
    return QStringLiteral("货品%1-Item").arg((row * 7919) % 10'000);
  });
  TQelColumn& column = *grid->Columns(0);
  for (auto _ : state) {
    TFilterTexts texts = TFilterTexts::Collect(*grid, 0);
    texts.SetState(TFilterTexts::AllEntry, TFilterTexts::NotShown);
    for (int i = 1; i < texts.BlanksEntry(); i += 2) texts.SetState(i, TFilterTexts::NotShown);
    texts.AssignTo(*column.TextFilterList());
    column.SetFilterType(ftByText);
    grid->DoFilter();
    state.PauseTiming();
    column.SetFilterType(ftAll);
    grid->DoFilter();
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_CustomNumericFilter)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ByTextListAndFilter)->Unit(benchmark::kMillisecond)->Iterations(3);
