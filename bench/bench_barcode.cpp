// Barcode drawing speed: every symbology with a typical text, encoded, recorded into a
// metafile and played onto a bitmap at 3 pixels per narrow module, without and with the
// human-readable text. Reported per symbol drawn.
#include <benchmark/benchmark.h>

#include "graphics/QelBarcod.h"
#include "graphics/barcode/BarcodeSamples.h"
#include "platform/drawing/Bitmap.h"

namespace {

using namespace qel;

void BM_DrawBarcode(benchmark::State& state) {
  const TBarcodeSample& sample = BarcodeSamples[state.range(0)];
  const bool showText = state.range(1) != 0;
  TQelBarcode barcode(nullptr);
  barcode.SetTyp(sample.typ);
  barcode.SetText(sample.text);
  barcode.SetChecksum(true);
  const int width = barcode.Width() * 3;
  TBitmap bitmap;
  bitmap.SetSize(width, 80);
  for (auto _ : state) {
    barcode.DrawBarcode(*bitmap.Canvas(), Rect(0, 0, width, 80), showText);
  }
  state.SetLabel(std::string(BCdata[sample.typ].Name) + (showText ? " with text" : ""));
}
BENCHMARK(BM_DrawBarcode)
    ->ArgsProduct({benchmark::CreateDenseRange(0, BarcodeTypeCount - 1, 1), {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// Encoding alone: the module string of an EAN-13.
void BM_EncodeEan13(benchmark::State& state) {
  for (auto _ : state) {
    TBarcodeSettings settings{"590123412345", bcCodeEAN13, true, csmModulo10};
    benchmark::DoNotOptimize(EncodeBarcode(settings, "TQelBarcode"));
  }
}
BENCHMARK(BM_EncodeEan13)->Unit(benchmark::kMicrosecond);

}  // namespace
