// A grid document of 1,000,000 cells (100,000 rows by 10 columns: numbers, Chinese and Latin
// texts, every tenth cell with its own font, colour and borders), compressed as files are.
// Goals: a load within 1 s, a save within 2 s, the saved stream within 1 % of zlib's
// single-thread level 9 (compress2) on the same plain bytes; while a document loads, the
// process's peak memory grows by at most 2x what the loaded grid holds. Each goal is also given
// as a ratio against what the same run measures of its limit: "x compress2" (a save against
// compress2 alone on its plain bytes), "x memcpy" (a plain save against copying its bytes),
// "x uncompress" (a load against inflating its bytes with zlib into fresh memory, "x uncompress
// ready" into a buffer allocated and written before), "x one core" (the same load held to one
// processor against it on all the process may use: run it pinned, as with taskset -c 6,7),
// with "cores" the processors.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sched.h>
#include <zlib.h>

#include <QFile>
#include <chrono>
#include <cstring>
#include <memory>

#include "grid/documents/GridDocument.h"
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/core/Processors.h"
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

QByteArray Saved(bool Compress = true) {
  TMemoryStream stream;
  SourceGrid().SaveToStream(&stream, Compress, true);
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

template <typename Work>
double Seconds(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// zlib's single thread at level 9 on the document's plain bytes, once per run: its time and size.
struct TCompress2 {
  double Seconds = 0;
  qsizetype Bytes = 0;
};

const TCompress2& Compress2() {
  static const TCompress2 result = [] {
    const QByteArray& plain = Plain();
    QByteArray out(qsizetype(compressBound(uLong(plain.size()))), Qt::Uninitialized);
    uLongf outSize = uLongf(out.size());
    TCompress2 r;
    r.Seconds = Seconds([&] {
      compress2(reinterpret_cast<Bytef*>(out.data()), &outSize,
                reinterpret_cast<const Bytef*>(plain.constData()), uLong(plain.size()), 9);
    });
    r.Bytes = qsizetype(outSize);
    return r;
  }();
  return result;
}

void Cores(benchmark::State& state) { state.counters["cores"] = qel::UsableProcessors(); }

void BM_SaveDocument(benchmark::State& state) {
  SourceGrid();
  double seconds = 0;
  for (auto _ : state) seconds += Seconds([] { benchmark::DoNotOptimize(Saved()); });
  state.counters["MiB"] = double(Document().size()) / (1 << 20);
  state.counters["plain MiB"] = double(Plain().size()) / (1 << 20);
  // The zlib stream alone, without the length in front and the trailer.
  state.counters["size vs compress2"] = double(Document().size() - 11) / double(Compress2().Bytes);
  state.counters["x compress2"] = Compress2().Seconds / (seconds / double(state.iterations()));
  Cores(state);
}

// The plain form, against copying as many bytes into fresh memory.
void BM_SavePlainDocument(benchmark::State& state) {
  SourceGrid();
  double seconds = 0;
  for (auto _ : state) seconds += Seconds([] { benchmark::DoNotOptimize(Saved(false)); });
  const double copy = Seconds([] {
    QByteArray bytes(Plain().size(), Qt::Uninitialized);
    std::memcpy(bytes.data(), Plain().constData(), size_t(Plain().size()));
    benchmark::DoNotOptimize(bytes.data());
  });
  state.counters["x memcpy"] = copy / (seconds / double(state.iterations()));
}

// zlib's uncompress of the saved stream into memory of its own.
double RawUncompressSeconds() {
  const QByteArray& packed = Document();
  return Seconds([&] {
    QByteArray out(Plain().size(), Qt::Uninitialized);
    uLongf outSize = uLongf(out.size());
    uncompress(reinterpret_cast<Bytef*>(out.data()), &outSize,
               reinterpret_cast<const Bytef*>(packed.constData()) + 4, uLong(packed.size() - 11));
    benchmark::DoNotOptimize(outSize);
  });
}

// zlib's uncompress of the saved stream into a buffer that is ready: allocated and written
// once before, so that only the inflating is timed.
double ReadyUncompressSeconds() {
  const QByteArray& packed = Document();
  static QByteArray out(Plain().size(), '\0');
  return Seconds([&] {
    uLongf outSize = uLongf(out.size());
    uncompress(reinterpret_cast<Bytef*>(out.data()), &outSize,
               reinterpret_cast<const Bytef*>(packed.constData()) + 4, uLong(packed.size() - 11));
    benchmark::DoNotOptimize(outSize);
  });
}

// The time of one load into a new grid, as in a process that has just started: the grid goes
// afterwards, and what it freed is handed back, outside the time.
double LoadSeconds() {
  auto grid = std::make_unique<TQelGrid>(nullptr);
  const double seconds = Seconds([&] {
    TMemoryStream stream;
    stream.WriteBuffer(Document().constData(), Document().size());
    grid->LoadFromStream(&stream);
    benchmark::DoNotOptimize(grid->Rows());
  });
  grid.reset();
  malloc_trim(0);
  return seconds;
}

// LoadSeconds with the calling thread, and so the threads the load starts, held to the first
// processor it may use.
double OneCoreLoadSeconds() {
  cpu_set_t all;
  CPU_ZERO(&all);
  sched_getaffinity(0, sizeof all, &all);
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &one);
      break;
    }
  sched_setaffinity(0, sizeof one, &one);
  const double seconds = LoadSeconds();
  sched_setaffinity(0, sizeof all, &all);
  return seconds;
}

// Loads on every processor the process may use, each round beside a load held to one of them
// and inflating alone: "x one core" is the one-core load's time over ours, "x uncompress" the
// inflating into fresh memory over ours, "x uncompress ready" into a ready buffer.
void BM_LoadDocument(benchmark::State& state) {
  Document();
  double seconds = 0, oneCore = 0, fresh = 0, ready = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const double mine = LoadSeconds();
    seconds += mine;
    state.SetIterationTime(mine);
    oneCore += OneCoreLoadSeconds();
    fresh += RawUncompressSeconds();
    ready += ReadyUncompressSeconds();
    state.ResumeTiming();
  }
  state.counters["x one core"] = oneCore / seconds;
  state.counters["x uncompress"] = fresh / seconds;
  state.counters["x uncompress ready"] = ready / seconds;
  state.counters["load_ms"] = seconds * 1000 / double(state.iterations());
  Cores(state);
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
  for (auto _ : state) RawUncompressSeconds();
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
BENCHMARK(BM_SavePlainDocument)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadDocument)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_FreeLoadedGrid)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PackDocument)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InflateDocument)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RawUncompress)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
