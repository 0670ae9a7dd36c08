// Barcode drawing speed: every symbology with a typical text, encoded, recorded into a
// metafile and played onto a bitmap at 3 pixels per narrow module, without and with the
// human-readable text. Reported per symbol drawn.
//
// Against zint, drawing the same EAN-13, Code 128 and Code 39 symbols into a bitmap of the same
// scale in the same run: goals, drawing at least half as fast as zint (counter "vs_zint", zint's
// processor time over ours; each round draws a batch with either) and encoding at least as fast
// (zint encoding alone).
#include <benchmark/benchmark.h>
#include <zint.h>

#include <malloc.h>

#include <ctime>
#include <memory>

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

// The symbols compared with zint, each with zint's number for it.
struct TPeerSymbol {
  TzvbBarcodeType typ;
  int zintSymbology;
};
constexpr TPeerSymbol PeerSymbols[] = {
    {bcCodeEAN13, BARCODE_EANX}, {bcCode128, BARCODE_CODE128}, {bcCode39, BARCODE_CODE39}};

using ZintSymbol = std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)>;

// A zint symbol of the sample's text, with its check digit as ours has it, three pixels a module
// and the given height in pixels.
ZintSymbol NewZintSymbol(const TPeerSymbol& peer, int height, bool showText) {
  ZintSymbol symbol(ZBarcode_Create(), &ZBarcode_Delete);
  symbol->symbology = peer.zintSymbology;
  symbol->scale = 1.5f;  // zint's raster module is two pixels at scale 1
  symbol->height = float(height) / 3;
  symbol->show_hrt = showText ? 1 : 0;
  if (peer.typ == bcCode39) symbol->option_2 = 1;  // the modulo 43 check character
  return symbol;
}

const char* SampleText(TzvbBarcodeType typ) { return BarcodeSamples[typ].text; }

// zint allocates and frees a bitmap for every symbol; glibc would hand that memory back to the
// system each time and fault it in again, which makes zint's time swing a hundredfold with the
// machine's load. Both sides keep their memory instead.
void KeepFreedMemory() {
  static const bool kept = [] {
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    return mallopt(M_TRIM_THRESHOLD, 256 << 20) == 1;
  }();
  benchmark::DoNotOptimize(kept);
}

// The processor time of the calling thread, in seconds: a busy machine's other programs count
// less in it than in the time on the clock.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The time of a batch of the same work, so that reading the clock costs next to nothing.
constexpr int kBatch = 32;
template <typename Work>
double BatchSeconds(Work&& work) {
  const double start = ThreadSeconds();
  for (int i = 0; i < kBatch; ++i) work();
  return ThreadSeconds() - start;
}

void BM_DrawAgainstZint(benchmark::State& state) {
  const TPeerSymbol& peer = PeerSymbols[state.range(0)];
  const bool showText = state.range(1) != 0;
  KeepFreedMemory();
  TQelBarcode barcode(nullptr);
  barcode.SetTyp(peer.typ);
  barcode.SetText(SampleText(peer.typ));
  barcode.SetChecksum(true);
  const int width = barcode.Width() * 3, height = 80;
  TBitmap bitmap;
  bitmap.SetSize(width, height);
  const auto* text = reinterpret_cast<const unsigned char*>(SampleText(peer.typ));
  double ours = 0, zint = 0;
  for (auto _ : state) {
    ours += BatchSeconds([&] { barcode.DrawBarcode(*bitmap.Canvas(), Rect(0, 0, width, height), showText); });
    zint += BatchSeconds([&] {
      ZintSymbol symbol = NewZintSymbol(peer, height, showText);
      if (ZBarcode_Encode_and_Buffer(symbol.get(), text, 0, 0) >= ZINT_ERROR) state.SkipWithError(symbol->errtxt);
    });
  }
  state.counters["ours_us"] = ours * 1e6 / double(state.iterations() * kBatch);
  state.counters["zint_us"] = zint * 1e6 / double(state.iterations() * kBatch);
  state.counters["vs_zint"] = zint / ours;
  state.SetLabel(std::string(BCdata[peer.typ].Name) + (showText ? " with text" : ""));
}
BENCHMARK(BM_DrawAgainstZint)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMicrosecond);

void BM_EncodeAgainstZint(benchmark::State& state) {
  const TPeerSymbol& peer = PeerSymbols[state.range(0)];
  const auto* text = reinterpret_cast<const unsigned char*>(SampleText(peer.typ));
  // What a barcode holds already: its text and its class name.
  const QByteArray ourText = SampleText(peer.typ);
  const QString className = QStringLiteral("TQelBarcode");
  KeepFreedMemory();
  double ours = 0, zint = 0;
  for (auto _ : state) {
    ours += BatchSeconds([&] {
      TBarcodeSettings settings{ourText, peer.typ, true, csmModulo10};
      benchmark::DoNotOptimize(EncodeBarcode(settings, className));
    });
    zint += BatchSeconds([&] {
      ZintSymbol symbol = NewZintSymbol(peer, 80, false);
      if (ZBarcode_Encode(symbol.get(), text, 0) >= ZINT_ERROR) state.SkipWithError(symbol->errtxt);
    });
  }
  state.counters["vs_zint"] = zint / ours;
  state.SetLabel(BCdata[peer.typ].Name);
}
BENCHMARK(BM_EncodeAgainstZint)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace
