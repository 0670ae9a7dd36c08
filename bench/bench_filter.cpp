// The auto-filter over large columns. Goals, on one core: a custom numeric filter over 1,000,000
// rows at least twice as fast as Qt's filter proxy keeping the same rows of the same texts,
// measured in the same run (counter "vs_proxy": the proxy's processor time over ours, which a
// busy machine distorts less than the time on the clock); collecting the
// texts a filter by text offers and filtering by them over 100,000 rows holding 10,000
// distinct texts within 0.3 s.
#include <benchmark/benchmark.h>

#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <ctime>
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

// The processor time of the calling thread, in seconds.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The peer: Qt's proxy over a list model of the texts, keeping the rows whose text reads as a
// number above 250 and at most 750.5, as the custom filter below does.
class NumericRangeProxy : public QSortFilterProxyModel {
 public:
  // Filters every row again, as a changed condition would.
  int Refilter() {
    invalidateFilter();
    return rowCount();
  }

 protected:
  bool filterAcceptsRow(int Row, const QModelIndex& Parent) const override {
    bool number = false;
    const double value = sourceModel()->data(sourceModel()->index(Row, 0, Parent)).toString().toDouble(&number);
    return number && value > 250 && value <= 750.5;
  }
};

void BM_CustomNumericFilter(benchmark::State& state) {
  std::mt19937 random(11);
  static const std::unique_ptr<TQelGrid> grid = FilledGrid(1'000'000, [&](int) {
    return QString::number(random() % 100000 / 100.0);
  });
  TQelColumn& column = *grid->Columns(0);
  column.SetCustomFilter(fcIsGreaterThan, QStringLiteral("250"), true, fcIsLessThanOrEqual,
                         QStringLiteral("750.5"), true);
  column.SetFilterType(ftCustom);
  QStringList texts;
  for (int row = 0; row < grid->Rows(); ++row) texts << grid->Cells(row, 0)->Text();
  QStringListModel model(texts);
  NumericRangeProxy proxy;
  proxy.setSourceModel(&model);
  proxy.rowCount();
  double ours = 0, peer = 0;
  for (auto _ : state) {
    const double start = ThreadSeconds();
    grid->DoFilter();
    ours += ThreadSeconds() - start;
    state.PauseTiming();
    const double peerStart = ThreadSeconds();
    benchmark::DoNotOptimize(proxy.Refilter());
    peer += ThreadSeconds() - peerStart;
    state.ResumeTiming();
  }
  int shown = 0;
  for (int row = 0; row < grid->Rows(); ++row) shown += grid->RowVisible(row);
  state.counters["rows_kept"] = shown;
  state.counters["proxy_rows_kept"] = proxy.rowCount();
  state.counters["ours_ms"] = ours * 1000 / double(state.iterations());
  state.counters["proxy_ms"] = peer * 1000 / double(state.iterations());
  state.counters["vs_proxy"] = peer / ours;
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

BENCHMARK(BM_CustomNumericFilter)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ByTextListAndFilter)->Unit(benchmark::kMillisecond)->Iterations(3);
