// The compression routines and streams against raw zlib on the same 16 MiB of document-like
// bytes at level 9. zlib does the work in both, so the wrappers should come close to it.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <ctime>
#include <random>

#include "foundation/QelZLib.h"

namespace {

constexpr qsizetype kSize = 16 << 20;

// Cell texts, numbers and names much like the records of a stored grid.
const QByteArray& Document() {
  static const QByteArray bytes = [] {
    std::mt19937 random(42);
    const char* words[] = {"Cell", "Total", "宋体", "=SUM(A1:A9)", "Column", "2026-12-12",
                           "Tahoma", "合计", "Item", "\x01\x00\x00\x00"};
    QByteArray out;
    out.reserve(kSize);
    while (out.size() < kSize) {
      out += words[random() % std::size(words)];
      out += QByteArray::number(static_cast<int>(random() % 100000));
      out += static_cast<char>(random() % 4);
    }
    out.resize(kSize);
    return out;
  }();
  return bytes;
}

const QByteArray& Packed() {
  static const QByteArray packed = [] {
    QByteArray out;
    int outBytes = 0;
    qel::CompressBuf(Document().constData(), static_cast<int>(kSize), out, outBytes);
    return out;
  }();
  return packed;
}

void Report(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}

void RawCompress2(benchmark::State& state) {
  const QByteArray& data = Document();
  QByteArray out(static_cast<qsizetype>(compressBound(kSize)), Qt::Uninitialized);
  for (auto _ : state) {
    uLongf outSize = static_cast<uLongf>(out.size());
    compress2(reinterpret_cast<Bytef*>(out.data()), &outSize,
              reinterpret_cast<const Bytef*>(data.constData()), kSize, 9);
    benchmark::DoNotOptimize(outSize);
  }
  Report(state);
}

void CompressBuf(benchmark::State& state) {
  const QByteArray& data = Document();
  for (auto _ : state) {
    QByteArray out;
    int outBytes = 0;
    qel::CompressBuf(data.constData(), static_cast<int>(kSize), out, outBytes);
    benchmark::DoNotOptimize(outBytes);
  }
  Report(state);
}

void CompressionStream(benchmark::State& state) {
  const QByteArray& data = Document();
  for (auto _ : state) {
    qel::TMemoryStream dest;
    qel::TCompressionStream stream(qel::TCompressionLevel::clMax, &dest);
    stream.WriteBuffer(data.constData(), kSize);
    stream.Finish();
    benchmark::DoNotOptimize(dest.Size());
  }
  Report(state);
}

void RawUncompress(benchmark::State& state) {
  const QByteArray& packed = Packed();
  QByteArray out(kSize, Qt::Uninitialized);
  for (auto _ : state) {
    uLongf outSize = kSize;
    uncompress(reinterpret_cast<Bytef*>(out.data()), &outSize,
               reinterpret_cast<const Bytef*>(packed.constData()), static_cast<uLong>(packed.size()));
    benchmark::DoNotOptimize(outSize);
  }
  Report(state);
}

// The processor time of the calling thread, in seconds: a busy machine distorts it less than
// the time on the clock.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The processor seconds one run of Work takes, the best of Runs.
template <typename Work>
double BestSeconds(int Runs, Work&& work) {
  double best = 1e30;
  for (int run = 0; run < Runs; ++run) {
    const double start = ThreadSeconds();
    work();
    best = std::min(best, ThreadSeconds() - start);
  }
  return best;
}

double UncompressSeconds() {
  const QByteArray& packed = Packed();
  QByteArray out(kSize, Qt::Uninitialized);
  return BestSeconds(5, [&] {
    uLongf outSize = kSize;
    uncompress(reinterpret_cast<Bytef*>(out.data()), &outSize,
               reinterpret_cast<const Bytef*>(packed.constData()), static_cast<uLong>(packed.size()));
    benchmark::DoNotOptimize(outSize);
  });
}

// DecompressBuf with the given size estimate (0 for none); "x uncompress" is its speed against
// raw zlib's uncompress into a ready buffer, measured in the same run (the goal without an
// estimate: at least 0.9).
void DecompressBuf(benchmark::State& state) {
  const QByteArray& packed = Packed();
  const int estimate = static_cast<int>(state.range(0));
  auto once = [&] {
    QByteArray out;
    int outBytes = 0;
    qel::DecompressBuf(packed.constData(), static_cast<int>(packed.size()), estimate, out, outBytes);
    benchmark::DoNotOptimize(outBytes);
  };
  for (auto _ : state) once();
  Report(state);
  state.counters["x uncompress"] = UncompressSeconds() / BestSeconds(5, once);
}

void DecompressionStream(benchmark::State& state) {
  qel::TMemoryStream source;
  source.WriteBuffer(Packed().constData(), Packed().size());
  QByteArray out(kSize, Qt::Uninitialized);
  for (auto _ : state) {
    source.SetPosition(0);
    qel::TDecompressionStream stream(&source);
    stream.ReadBuffer(out.data(), kSize);
    benchmark::DoNotOptimize(out.data());
  }
  Report(state);
}

BENCHMARK(RawCompress2)->Unit(benchmark::kMillisecond);
BENCHMARK(CompressBuf)->Unit(benchmark::kMillisecond);
BENCHMARK(CompressionStream)->Unit(benchmark::kMillisecond);
BENCHMARK(RawUncompress)->Unit(benchmark::kMillisecond);
BENCHMARK(DecompressBuf)->Arg(0)->Arg(kSize)->Unit(benchmark::kMillisecond);
BENCHMARK(DecompressionStream)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
