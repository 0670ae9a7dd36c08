// The auto-filter over large columns. Goals, on one core: a custom numeric filter over 1,000,000
// rows at least twice as fast as Qt's filter proxy keeping the same rows of a model of numeric
// items, measured in the same run (counter "vs_item_proxy": the proxy's processor time over
// ours, which a busy machine distorts less than the time on the clock; "vs_proxy" is the same
// against a proxy that reads the numbers from texts, "vs_number_list_proxy" against one over a
// bare list of numbers). Each is a refilter: grid and proxies have filtered once before. The
// first filter of a fresh grid, against the first filter of a fresh proxy over numeric items,
// each alone in a fresh process and timed on the clock, at least twice as fast too in every
// round ("first_vs_item_proxy", the worst of three). Collecting the texts a filter by text
// offers and filtering by them over 100,000 rows holding 10,000 distinct texts within 0.3 s.
#include <benchmark/benchmark.h>

#include <QAbstractListModel>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStringListModel>
#include <ctime>
#include <memory>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "FreshProcess.h"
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

// The peers: Qt's proxy keeping the rows whose value is a number above 250 and at most 750.5, as
// the custom filter below does; ReadNumber reads a row's number from its source model's value.
template <typename ReadNumber>
class NumericRangeProxy : public QSortFilterProxyModel {
 public:
  // Filters at once unless told to wait for a first filter that is timed.
  explicit NumericRangeProxy(QAbstractItemModel* Source, bool FilterNow = true) {
    setSourceModel(Source);
    if (FilterNow) rowCount();
  }
  // The first filter of a proxy that has filtered nothing yet.
  void FirstFilter() {
    invalidate();
    benchmark::DoNotOptimize(rowCount());
  }
  // The processor time of filtering every row again, as a changed condition would.
  double RefilterSeconds() {
    const double start = ThreadSeconds();
    invalidateFilter();
    benchmark::DoNotOptimize(rowCount());
    return ThreadSeconds() - start;
  }

 protected:
  bool filterAcceptsRow(int Row, const QModelIndex& Parent) const override {
    bool number = false;
    const double value = ReadNumber()(sourceModel()->data(sourceModel()->index(Row, 0, Parent)), number);
    return number && value > 250 && value <= 750.5;
  }
};

struct NumberOfText {
  double operator()(const QVariant& Value, bool& Number) const { return Value.toString().toDouble(&Number); }
};

struct NumberOfItem {
  double operator()(const QVariant& Value, bool& Number) const { return Value.toDouble(&Number); }
};

// A list model whose entries are bare numbers.
class NumberListModel : public QAbstractListModel {
 public:
  explicit NumberListModel(std::vector<double> Numbers) : numbers_(std::move(Numbers)) {}
  int rowCount(const QModelIndex& Parent) const override { return Parent.isValid() ? 0 : int(numbers_.size()); }
  QVariant data(const QModelIndex& Index, int Role) const override {
    if (Role != Qt::DisplayRole && Role != Qt::EditRole) return {};
    return numbers_[size_t(Index.row())];
  }

 private:
  std::vector<double> numbers_;
};

// A model of one column of items, each holding its number.
std::unique_ptr<QStandardItemModel> NumericItems(const std::vector<double>& Numbers) {
  auto model = std::make_unique<QStandardItemModel>(int(Numbers.size()), 1);
  for (size_t row = 0; row < Numbers.size(); ++row) {
    auto* item = new QStandardItem;
    item->setData(Numbers[row], Qt::DisplayRole);
    model->setItem(int(row), 0, item);
  }
  return model;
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
  QStringList texts;
  std::vector<double> numbers;
  for (int row = 0; row < grid->Rows(); ++row) {
    texts << grid->Cells(row, 0)->Text();
    numbers.push_back(texts.back().toDouble());
  }
  QStringListModel textModel(texts);
  NumericRangeProxy<NumberOfText> textProxy(&textModel);
  const std::unique_ptr<QStandardItemModel> itemModel = NumericItems(numbers);
  NumericRangeProxy<NumberOfItem> itemProxy(itemModel.get());
  grid->DoFilter();
  NumberListModel numberModel(std::move(numbers));
  NumericRangeProxy<NumberOfItem> numberProxy(&numberModel);
  double ours = 0, textPeer = 0, itemPeer = 0, numberPeer = 0;
  for (auto _ : state) {
    const double start = ThreadSeconds();
    grid->DoFilter();
    ours += ThreadSeconds() - start;
    state.PauseTiming();
    textPeer += textProxy.RefilterSeconds();
    itemPeer += itemProxy.RefilterSeconds();
    numberPeer += numberProxy.RefilterSeconds();
    state.ResumeTiming();
  }
  int shown = 0;
  for (int row = 0; row < grid->Rows(); ++row) shown += grid->RowVisible(row);
  state.counters["rows_kept"] = shown;
  state.counters["proxy_rows_kept"] = itemProxy.rowCount();
  state.counters["ours_ms"] = ours * 1000 / double(state.iterations());
  state.counters["item_proxy_ms"] = itemPeer * 1000 / double(state.iterations());
  state.counters["vs_item_proxy"] = itemPeer / ours;
  state.counters["vs_proxy"] = textPeer / ours;
  state.counters["vs_number_list_proxy"] = numberPeer / ours;
}

// The first filter of a fresh grid of 1,000,000 rows against the first filter (invalidate())
// of a fresh proxy over a model of the same numbers as items, each side alone in a process of
// its own (see FreshProcess.h), timed on the clock, in three rounds: "first_vs_item_proxy" is
// the worst round's ratio, the proxy's time over ours; "first_ours_ms" and "first_item_proxy_ms"
// the sides' times in that round.
constexpr int kFirstFilterRows = 1'000'000;
constexpr int kFirstFilterRounds = 3;

// One side's first filter, in the process started for it: its time and the rows it keeps.
void FirstFilterSide(benchmark::State& state, const QString& Side) {
  for (auto _ : state) {
    state.PauseTiming();
    std::mt19937 random(11);
    std::vector<double> numbers;
    numbers.reserve(kFirstFilterRows);
    for (int row = 0; row < kFirstFilterRows; ++row) numbers.push_back(double(random() % 100000) / 100.0);
    if (Side == QLatin1StringView("ours")) {
      const std::unique_ptr<TQelGrid> grid =
          FilledGrid(kFirstFilterRows, [&](int row) { return QString::number(numbers[size_t(row)]); });
      grid->Columns(0)->SetCustomFilter(fcIsGreaterThan, QStringLiteral("250"), true, fcIsLessThanOrEqual,
                                        QStringLiteral("750.5"), true);
      grid->Columns(0)->SetFilterType(ftCustom);
      state.counters["seconds"] = bench::WallSeconds([&] { grid->DoFilter(); });
      int shown = 0;
      for (int row = 0; row < kFirstFilterRows; ++row) shown += grid->RowVisible(row);
      state.counters["rows_kept"] = shown;
    } else {
      const std::unique_ptr<QStandardItemModel> items = NumericItems(numbers);
      NumericRangeProxy<NumberOfItem> proxy(items.get(), false);
      state.counters["seconds"] = bench::WallSeconds([&] { proxy.FirstFilter(); });
      state.counters["rows_kept"] = proxy.rowCount();
    }
    state.ResumeTiming();
  }
}

void BM_FirstNumericFilter(benchmark::State& state) {
  if (const QString side = bench::FreshProcessSide(); !side.isEmpty()) return FirstFilterSide(state, side);
  for (auto _ : state) {
    double worst = 0, ours = 0, peer = 0;
    for (int round = 0; round < kFirstFilterRounds; ++round) {
      // The sides take turns at going first, as the machine's other work comes and goes.
      const bool oursFirst = round % 2 == 0;
      std::optional<QMap<QString, double>> first = bench::RunSide(state, "FirstNumericFilter", oursFirst ? "ours" : "peer");
      std::optional<QMap<QString, double>> second = bench::RunSide(state, "FirstNumericFilter", oursFirst ? "peer" : "ours");
      if (!first || !second) return;
      if (!oursFirst) std::swap(first, second);
      if ((*first)["rows_kept"] != (*second)["rows_kept"]) return state.SkipWithError("the grid and the proxy keep different rows");
      const double ratio = (*second)["seconds"] / (*first)["seconds"];
      state.counters[QStringLiteral("round%1_vs_item_proxy").arg(round + 1).toStdString()] = ratio;
      if (round > 0 && ratio >= worst) continue;
      worst = ratio;
      ours = (*first)["seconds"];
      peer = (*second)["seconds"];
    }
    state.SetIterationTime(ours);
    state.counters["first_ours_ms"] = ours * 1000;
    state.counters["first_item_proxy_ms"] = peer * 1000;
    state.counters["first_vs_item_proxy"] = worst;
  }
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
BENCHMARK(BM_FirstNumericFilter)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_ByTextListAndFilter)->Unit(benchmark::kMillisecond)->Iterations(3);
