// Charts: the chart stream of 5 series x 200,000 points saved and loaded, and a fast line of
// 100,000 points drawn into 800 x 600 pixels.
// Report: bytes_per_second of the stream benchmarks (goal: at least 100 MB/s each way); the
// time per iteration of the drawing (goal: at most 100 ms).
#include <benchmark/benchmark.h>

#include <cmath>

#include "grid/documents/QelChart.h"
#include "platform/core/Streams.h"
#include "platform/drawing/Bitmap.h"

namespace {

using namespace qel;

void FillChart(TQelChart& Chart) {
  for (TSeriesType type : {stLine, stVertBar, stPoint, stArea, stFastLine}) {
    TQelSeries* series = Chart.AddSeries(type);
    for (int i = 0; i < 200000; ++i) series->Add(std::sin(i * 0.001) * 1000);
  }
}

void BM_ChartSave(benchmark::State& state) {
  TQelChart chart;
  FillChart(chart);
  std::int64_t bytes = 0;
  for (auto _ : state) {
    TMemoryStream stream;
    chart.SaveToStream(&stream);
    bytes += stream.Size();
    benchmark::DoNotOptimize(stream.Memory());
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ChartSave)->Unit(benchmark::kMillisecond);

void BM_ChartLoad(benchmark::State& state) {
  TQelChart source;
  FillChart(source);
  TMemoryStream stream;
  source.SaveToStream(&stream);
  TQelChart chart;
  for (auto _ : state) {
    stream.SetPosition(0);
    chart.LoadFromStream(&stream);
  }
  state.SetBytesProcessed(state.iterations() * stream.Size());
}
BENCHMARK(BM_ChartLoad)->Unit(benchmark::kMillisecond);

void BM_FastLinePaint(benchmark::State& state) {
  TQelChart chart;
  TQelSeries* series = chart.AddSeries(stFastLine);
  for (int i = 0; i < 100000; ++i) series->AddXY(i, std::sin(i * 0.01) * 100);
  TBitmap bitmap;
  bitmap.SetSize(800, 600);
  for (auto _ : state) chart.Chart()->PaintTo(*bitmap.Canvas(), TRect(0, 0, 800, 600));
}
BENCHMARK(BM_FastLinePaint)->Unit(benchmark::kMillisecond);

}  // namespace
