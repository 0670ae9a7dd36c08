// A grid document of 1,000,000 cells (100,000 rows by 10 columns: numbers, Chinese and Latin
// texts, every tenth cell with its own font, colour and borders), compressed as files are.
// Goals on one core: save and load each within 2 s; the zlib part at least 0.8x the speed of
// raw zlib (compress2 at level 9, uncompress) on the same bytes; while a document loads, the
// process's peak memory grows by at most 2x what the loaded grid holds.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <zlib.h>

#include <QFile>
#include <memory>

#include "grid/documents/GridDocument.h"
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/core/Streams.h"

namespace {

using qel::TMemoryStream;
using qel::TQelGrid;

constexpr int kRows = 100000;
constexpr int kCols = 10;

void FillRow(TQelGrid& Grid, int Row) {
  for (int col = 0; col < kCols; ++col) {
    qel::TCellInfo* cell = Grid.Cells(Row, col);
    switch (col % 3) {
      case 0: cell->SetText(QString::number(Row * 10 + col + 0.25)); break;
      case 1: cell->SetText(QStringLiteral("货物 %1 号").arg(Row)); break;
      default: cell->SetText(QStringLiteral("Item %1-%2").arg(Row).arg(col)); break;
    }
    if ((Row + col) % 10 != 0) continue;
    cell->Font()->SetName(QStringLiteral("宋体"));
    cell->Font()->SetSize(11);
    cell->SetBackColor(qel::clYellow);
    cell->SetFrame(qel::csBottom, true);
    cell->SetFrameWidth(qel::csBottom, 2);
  }
}

TQelGrid& SourceGrid() {
  static const std::unique_ptr<TQelGrid> grid = [] {
    auto g = std::make_unique<TQelGrid>(nullptr);
    g->SetCols(kCols);
    g->SetRows(kRows);
    g->BeginUpdate();
    for (int row = 0; row < kRows; ++row) FillRow(*g, row);
    g->EndUpdate();
    return g;
  }();
  return *grid;
}

QByteArray Saved() {
  TMemoryStream stream;
  SourceGrid().SaveToStream(&stream, true, true);
  return stream.ToByteArray();
}

const QByteArray& Document() {
  static const QByteArray bytes = Saved();
  return bytes;
}

QByteArray Inflated() {
  qel::TPlainDocumentStream plain(Document());
  QByteArray bytes(plain.Size(), Qt::Uninitialized);
  plain.ReadBuffer(bytes.data(), bytes.size());
  plain.CheckEnd();
  return bytes;
}

const QByteArray& Plain() {
  static const QByteArray bytes = Inflated();
  return bytes;
}

void BM_SaveDocument(benchmark::State& state) {
  SourceGrid();
  for (auto _ : state) benchmark::DoNotOptimize(Saved());
  state.counters["MiB"] = double(Document().size()) / (1 << 20);
  state.counters["plain MiB"] = double(Plain().size()) / (1 << 20);
}

// A load into a new grid, as in a process that has just started: the grid of the previous
// round goes, and what it freed is handed back, outside the time.
void BM_LoadDocument(benchmark::State& state) {
  Document();
  for (auto _ : state) {
    auto grid = std::make_unique<TQelGrid>(nullptr);
    TMemoryStream stream;
    stream.WriteBuffer(Document().constData(), Document().size());
    grid->LoadFromStream(&stream);
    benchmark::DoNotOptimize(grid->Rows());
    state.PauseTiming();
    grid.reset();
    malloc_trim(0);
    state.ResumeTiming();
  }
}

// Freeing a loaded grid of a million cells.
void BM_FreeLoadedGrid(benchmark::State& state) {
  Document();
  for (auto _ : state) {
    state.PauseTiming();
    auto grid = std::make_unique<TQelGrid>(nullptr);
    TMemoryStream stream;
    stream.WriteBuffer(Document().constData(), Document().size());
    grid->LoadFromStream(&stream);
    state.ResumeTiming();
    grid.reset();
  }
}

void Report(benchmark::State& state) {
  state.SetBytesProcessed(int64_t(state.iterations()) * Plain().size());
}

void BM_PackDocument(benchmark::State& state) {
  for (auto _ : state) {
    qel::TDocumentPacker packer(true);
    packer.WriteBuffer(Plain().constData(), Plain().size());
    benchmark::DoNotOptimize(packer.Finish());
  }
  Report(state);
}

void BM_RawCompress2(benchmark::State& state) {
  const QByteArray& plain = Plain();
  QByteArray out(qsizetype(compressBound(uLong(plain.size()))), Qt::Uninitialized);
  for (auto _ : state) {
    uLongf outSize = uLongf(out.size());
    compress2(reinterpret_cast<Bytef*>(out.data()), &outSize,
              reinterpret_cast<const Bytef*>(plain.constData()), uLong(plain.size()), 9);
    benchmark::DoNotOptimize(outSize);
  }
  Report(state);
}

// The plain bytes as the load reads them: inflated a window at a time and taken from there in
// pieces of a block's size.
void BM_InflateDocument(benchmark::State& state) {
  constexpr std::int32_t kBlockBytes = 400;
  Document();
  for (auto _ : state) {
    qel::TPlainDocumentStream plain(Document());
    for (std::int64_t left = plain.Size(); left > 0; left -= kBlockBytes)
      benchmark::DoNotOptimize(plain.Take(std::int32_t(std::min<std::int64_t>(left, kBlockBytes)), {}));
    plain.CheckEnd();
  }
  Report(state);
}

void BM_RawUncompress(benchmark::State& state) {
  const QByteArray& packed = Document();
  QByteArray out(Plain().size(), Qt::Uninitialized);
  for (auto _ : state) {
    uLongf outSize = uLongf(out.size());
    uncompress(reinterpret_cast<Bytef*>(out.data()), &outSize,
               reinterpret_cast<const Bytef*>(packed.constData()) + 4, uLong(packed.size() - 11));
    benchmark::DoNotOptimize(outSize);
  }
  Report(state);
}

// A number of kB from /proc/self/status ("VmRSS", "VmHWM").
double StatusKB(const char* Name) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(Name)) return line.mid(qstrlen(Name) + 1).trimmed().split(' ')[0].toDouble();
  return 0;
}

// The peak the process reached during a load, above what it held before, against what the
// loaded grid holds afterwards. Writing 5 to clear_refs resets the peak to the current size.
// Only the load is timed.
void BM_LoadPeakMemory(benchmark::State& state) {
  Document();
  for (auto _ : state) {
    state.PauseTiming();
    // What earlier benchmarks freed must not count as room the load reuses.
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) {
      state.SkipWithError("the peak memory cannot be reset");
      return;
    }
    clear.close();
    const double before = StatusKB("VmRSS:");
    state.ResumeTiming();
    auto grid = std::make_unique<TQelGrid>(nullptr);
    {
      TMemoryStream stream;
      stream.WriteBuffer(Document().constData(), Document().size());
      grid->LoadFromStream(&stream);
    }
    state.PauseTiming();
    const double peak = StatusKB("VmHWM:") - before;
    const double held = StatusKB("VmRSS:") - before;
    state.counters["peak MiB"] = peak / 1024;
    state.counters["grid MiB"] = held / 1024;
    state.counters["peak/grid"] = peak / held;
    grid.reset();
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadDocument)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FreeLoadedGrid)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PackDocument)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawCompress2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InflateDocument)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RawUncompress)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
