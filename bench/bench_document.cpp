// A grid document of 1,000,000 cells (100,000 rows by 10 columns: numbers, Chinese and Latin
// texts, every tenth cell with its own font, colour and borders), compressed as files are.
// Goals: a load within 1 s, a save within 2 s, the saved stream within 1 % of zlib's
// single-thread level 9 (compress2) on the same plain bytes; while a document loads, the
// process's peak memory grows by at most 2x what the loaded grid holds. Each goal is also given
// as a ratio against what the same run measures of its limit: "x compress2" (a save against
// compress2 alone on its plain bytes), "x memcpy" (a plain save against copying its bytes),
// "x uncompress" (a load against inflating its bytes with zlib into fresh memory, "x uncompress
// ready" into a buffer allocated and written before), "x one core" (a load held to one processor
// against a load on all the process may use, each the first of a fresh process, worst of three
// rounds: run it pinned, as with taskset -c 6,7), with "cores" the processors.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sched.h>
#include <zlib.h>

#include <QFile>
#include <QTemporaryDir>
#include <ctime>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "FreshProcess.h"
#include "grid/documents/GridDocument.h"
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/core/Processors.h"
#include "platform/core/Streams.h"

namespace {

using qel::TMemoryStream;
using qel::bench::WallSeconds;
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
    r.Seconds = WallSeconds([&] {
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
  for (auto _ : state) seconds += WallSeconds([] { benchmark::DoNotOptimize(Saved()); });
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
  for (auto _ : state) seconds += WallSeconds([] { benchmark::DoNotOptimize(Saved(false)); });
  const double copy = WallSeconds([] {
    QByteArray bytes(Plain().size(), Qt::Uninitialized);
    std::memcpy(bytes.data(), Plain().constData(), size_t(Plain().size()));
    benchmark::DoNotOptimize(bytes.data());
  });
  state.counters["x memcpy"] = copy / (seconds / double(state.iterations()));
}

// Three plain saves of the grid in a fresh process that has made the grid and nothing else:
// "first_ms", "second_ms", "third_ms", and "x later" the first save's time over the slowest of
// the later ones (below 1: a later save is slower, as a process that kept room from the first
// would make it).
constexpr int kSaves = 3;

void ThreeSavesSide(benchmark::State& state) {
  SourceGrid();
  for (auto _ : state)
    for (int save = 0; save < kSaves; ++save)
      state.counters["save" + std::to_string(save + 1) + "_seconds"] =
          WallSeconds([] { benchmark::DoNotOptimize(Saved(false)); });
}

void BM_ThreePlainSaves(benchmark::State& state) {
  if (!qel::bench::FreshProcessSide().isEmpty()) return ThreeSavesSide(state);
  for (auto _ : state) {
    const std::optional<QMap<QString, double>> side = qel::bench::RunSide(state, "ThreePlainSaves", QStringLiteral("saves"));
    if (!side) return;
    double later = 0;
    for (int save = 0; save < kSaves; ++save) {
      const double seconds = (*side)[QStringLiteral("save%1_seconds").arg(save + 1)];
      state.counters[QStringLiteral("save%1_ms").arg(save + 1).toStdString()] = seconds * 1000;
      if (save > 0) later = std::max(later, seconds);
    }
    state.SetIterationTime(later);
    state.counters["x later"] = (*side)[QStringLiteral("save1_seconds")] / later;
  }
}

// zlib's uncompress of the saved stream into memory of its own.
double RawUncompressSeconds() {
  const QByteArray& packed = Document();
  return WallSeconds([&] {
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
  return WallSeconds([&] {
    uLongf outSize = uLongf(out.size());
    uncompress(reinterpret_cast<Bytef*>(out.data()), &outSize,
               reinterpret_cast<const Bytef*>(packed.constData()) + 4, uLong(packed.size() - 11));
    benchmark::DoNotOptimize(outSize);
  });
}

// The processor time the process's threads (CLOCK_PROCESS_CPUTIME_ID) or the calling thread
// (CLOCK_THREAD_CPUTIME_ID) have taken.
double ProcessorSeconds(clockid_t Clock = CLOCK_PROCESS_CPUTIME_ID) {
  timespec t{};
  clock_gettime(Clock, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A load's time, the processor time its threads took, and the grid's own thread's share of it:
// beyond the time, the threads worked more than a single one would; below it, they waited (for
// each other, or for a processor that the machine's other work held).
struct TLoadTime {
  double Seconds = 0;
  double Processor = 0;
  double GridThread = 0;
  TLoadTime& operator+=(const TLoadTime& Other) {
    Seconds += Other.Seconds;
    Processor += Other.Processor;
    GridThread += Other.GridThread;
    return *this;
  }
};

// The time of one load of Stored into a new grid, as in a process that has just started: the
// grid goes afterwards, and what it freed is handed back, outside the time.
TLoadTime LoadTime(const QByteArray& Stored = Document()) {
  auto grid = std::make_unique<TQelGrid>(nullptr);
  const double processor = ProcessorSeconds();
  const double gridThread = ProcessorSeconds(CLOCK_THREAD_CPUTIME_ID);
  TLoadTime time;
  time.Seconds = WallSeconds([&] {
    TMemoryStream stream;
    stream.WriteBuffer(Stored.constData(), Stored.size());
    grid->LoadFromStream(&stream);
    benchmark::DoNotOptimize(grid->Rows());
  });
  time.Processor = ProcessorSeconds() - processor;
  time.GridThread = ProcessorSeconds(CLOCK_THREAD_CPUTIME_ID) - gridThread;
  grid.reset();
  malloc_trim(0);
  return time;
}

// Holds the calling thread, and so the threads a load starts, to the first processor it may use.
void HoldToOneCore() {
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
}

// Loads again and again on every processor the process may use, each round beside inflating
// alone: "x uncompress" is the inflating into fresh memory over ours, "x uncompress ready" into
// a ready buffer.
void BM_LoadDocument(benchmark::State& state) {
  Document();
  TLoadTime mine;
  double fresh = 0, ready = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const TLoadTime load = LoadTime();
    mine += load;
    state.SetIterationTime(load.Seconds);
    fresh += RawUncompressSeconds();
    ready += ReadyUncompressSeconds();
    state.ResumeTiming();
  }
  const double seconds = mine.Seconds;
  state.counters["x uncompress"] = fresh / seconds;
  state.counters["x uncompress ready"] = ready / seconds;
  state.counters["load_ms"] = seconds * 1000 / double(state.iterations());
  state.counters["cpu_ms"] = mine.Processor * 1000 / double(state.iterations());
  Cores(state);
}

// The document a fresh process loads: the file the asking benchmark wrote it to.
constexpr char kDocumentVariable[] = "QEL_BENCH_DOCUMENT";
constexpr int kFreshLoadRounds = 3;

// One load, the first of the process started for it, on every processor it may use ("all") or
// held to one ("one").
void FirstLoadSide(benchmark::State& state, const QString& Side) {
  for (auto _ : state) {
    QFile file(qEnvironmentVariable(kDocumentVariable));
    if (!file.open(QIODevice::ReadOnly)) return state.SkipWithError("the document cannot be read");
    const QByteArray document = file.readAll();
    if (Side == QLatin1StringView("one")) HoldToOneCore();
    const TLoadTime load = LoadTime(document);
    state.counters["seconds"] = load.Seconds;
    state.counters["cpu_seconds"] = load.Processor;
    state.counters["grid_thread_cpu_seconds"] = load.GridThread;
    state.counters["cores"] = qel::UsableProcessors();
  }
}

// The first load of a fresh process on every processor it may use against one held to one of
// them, each alone in a process of its own, in three rounds: "x one core" is the worst round's
// ratio, the one-core load's time over ours; "load_ms" and "one core ms" the loads' times in
// that round, "cpu_ms" and "one core cpu_ms" their threads' processor time, "grid thread cpu_ms"
// the share of ours that the grid's own thread took.
void BM_FirstLoadOnAllCores(benchmark::State& state) {
  if (const QString side = qel::bench::FreshProcessSide(); !side.isEmpty()) return FirstLoadSide(state, side);
  QTemporaryDir folder;
  QFile file(folder.filePath(QStringLiteral("document.qld")));
  if (!folder.isValid() || !file.open(QIODevice::WriteOnly) || file.write(Document()) != Document().size() ||
      !file.flush())
    return state.SkipWithError("the document cannot be written");
  QProcessEnvironment environment;
  environment.insert(QString::fromLatin1(kDocumentVariable), file.fileName());
  for (auto _ : state) {
    double worst = 0;
    QMap<QString, double> all, one;
    for (int round = 0; round < kFreshLoadRounds; ++round) {
      // The sides take turns at going first, as the machine's other work comes and goes.
      const bool allFirst = round % 2 == 0;
      auto first = qel::bench::RunSide(state, "FirstLoadOnAllCores", allFirst ? "all" : "one", environment);
      auto second = qel::bench::RunSide(state, "FirstLoadOnAllCores", allFirst ? "one" : "all", environment);
      if (!first || !second) return;
      if (!allFirst) std::swap(first, second);
      const double ratio = (*second)["seconds"] / (*first)["seconds"];
      state.counters[QStringLiteral("round%1 x one core").arg(round + 1).toStdString()] = ratio;
      if (round > 0 && ratio >= worst) continue;
      worst = ratio;
      all = *first;
      one = *second;
    }
    state.SetIterationTime(all["seconds"]);
    state.counters["x one core"] = worst;
    state.counters["load_ms"] = all["seconds"] * 1000;
    state.counters["cpu_ms"] = all["cpu_seconds"] * 1000;
    state.counters["grid thread cpu_ms"] = all["grid_thread_cpu_seconds"] * 1000;
    state.counters["one core ms"] = one["seconds"] * 1000;
    state.counters["one core cpu_ms"] = one["cpu_seconds"] * 1000;
    state.counters["cores"] = all["cores"];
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
BENCHMARK(BM_ThreePlainSaves)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_LoadDocument)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_FirstLoadOnAllCores)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_FreeLoadedGrid)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PackDocument)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InflateDocument)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RawUncompress)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
