// Copying 100,000 cells (10,000 rows of 10 columns: numbers, Chinese and Latin texts, a
// coloured and a bold column) to the clipboard, and pasting the private block back into a
// second grid of the same shape. Goals on one core: a copy within 100 ms with all three forms
// (the private block, CSV and text), a paste within 500 ms. The peer of a copy, in the same run:
// joining the same cells' texts, ready in a list, as one TSV text (TAB between the fields of a
// row, CR LF after it) by appending them to one QString. "vs_tsv" is the peer's processor time
// over that of a copy replacing an earlier one, "first_vs_tsv" over that of a copy onto a
// clipboard without a block; while the first copy is held, the process's resident memory may
// grow by at most 2x the block ("resident/block").
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <QFile>
#include <ctime>
#include <memory>

#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/drawing/Canvas.h"
#include "platform/services/Clipboard.h"

namespace {

using qel::TQelGrid;

constexpr int kRows = 10000, kCols = 10;

std::unique_ptr<TQelGrid> MakeGrid(bool Filled) {
  auto grid = std::make_unique<TQelGrid>(nullptr);
  grid->SetCols(kCols);
  grid->SetRows(kRows);
  if (!Filled) return grid;
  grid->BeginUpdate();
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kCols; ++col) {
      qel::TCellInfo* cell = grid->Cells(row, col);
      switch (col % 3) {
        case 0: cell->SetText(QString::number(row * 10 + col)); break;
        case 1: cell->SetText(QStringLiteral("项目 %1").arg(row)); break;
        default: cell->SetText(QStringLiteral("item %1-%2").arg(row).arg(col)); break;
      }
    }
    grid->Cells(row, 4)->SetBackColor(qel::clYellow);
    grid->Cells(row, 7)->Font()->SetStyle(qel::FontStyleBit(qel::fsBold));
  }
  grid->EndUpdate();
  grid->SelectCells(0, 0, kRows - 1, kCols - 1);
  return grid;
}

// The processor time of the calling thread, in seconds: a loaded machine distorts it less than
// the time on the clock.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

template <typename Work>
double Seconds(Work&& work) {
  const double start = ThreadSeconds();
  work();
  return ThreadSeconds() - start;
}

// The peer: the rows' texts, ready in a list, appended to one text with the TABs and line
// breaks between them.
double TsvSeconds(const QList<QStringList>& Rows) {
  return Seconds([&] {
    QString text;
    for (const QStringList& fields : Rows) {
      for (qsizetype col = 0; col < fields.size(); ++col) {
        text += fields[col];
        text += col + 1 < fields.size() ? u'\t' : u'\r';
      }
      text += u'\n';
    }
    benchmark::DoNotOptimize(text.data());
  });
}

QList<QStringList> RowTexts(TQelGrid& Grid) {
  QList<QStringList> rows;
  for (int row = 0; row < kRows; ++row) {
    QStringList& fields = rows.emplace_back();
    for (int col = 0; col < kCols; ++col) fields << Grid.Cells(row, col)->Text();
  }
  return rows;
}

// A number of kB from /proc/self/status.
double ResidentKB() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ')[0].toDouble();
  return 0;
}

// Each round: a copy onto a clipboard that holds no block ("first"), a copy that replaces it
// (a person copying again), and the peer.
void BM_CopyCells(benchmark::State& state) {
  auto grid = MakeGrid(true);
  const QList<QStringList> texts = RowTexts(*grid);
  double first = 0, again = 0, peer = 0, grown = 0;
  for (auto _ : state) {
    qel::Clipboard()->Clear();
    malloc_trim(0);
    const double before = ResidentKB();
    first += Seconds([&] { grid->CopyToClipBoard(); });
    grown = ResidentKB() - before;
    again += Seconds([&] { grid->CopyToClipBoard(); });
    peer += TsvSeconds(texts);
  }
  const double block =
      double(qel::Clipboard()->GetBuffer(qel::RegisterClipboardFormat(QStringLiteral("QelGridFormat"))).size());
  const double rounds = double(state.iterations());
  state.counters["first_vs_tsv"] = peer / first;
  state.counters["vs_tsv"] = peer / again;
  state.counters["first_ms"] = first * 1000 / rounds;
  state.counters["again_ms"] = again * 1000 / rounds;
  state.counters["tsv_ms"] = peer * 1000 / rounds;
  state.counters["cells"] = kRows * kCols;
  state.counters["block_bytes"] = block;
  state.counters["resident/block"] = grown * 1024 / block;
}

void BM_PasteCells(benchmark::State& state) {
  auto source = MakeGrid(true);
  source->CopyToClipBoard();
  for (auto _ : state) {
    state.PauseTiming();
    auto target = MakeGrid(false);
    target->SetFocusCell(0, 0);
    state.ResumeTiming();
    target->PasteFromClipBoard(false);
    state.PauseTiming();
    target.reset();
    state.ResumeTiming();
  }
  state.counters["cells"] = kRows * kCols;
}

BENCHMARK(BM_CopyCells)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PasteCells)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
