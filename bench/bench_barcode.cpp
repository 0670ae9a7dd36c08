// Barcode drawing speed: every symbology with a typical text, encoded, recorded into a
// metafile and played onto a bitmap at 3 pixels per narrow module, without and with the
// human-readable text. Reported per symbol drawn.
#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include "graphics/QelBarcod.h"
#include "platform/drawing/Bitmap.h"

namespace {

using namespace qel;

struct Sample {
  TzvbBarcodeType typ;
  const char* text;
};

// One typical text per symbology, in the order of the type.
constexpr Sample Samples[BarcodeTypeCount] = {
    {bcCode_2_5_interleaved, "12345670"}, {bcCode_2_5_industrial, "123456"},
    {bcCode_2_5_matrix, "123456"},        {bcCode39, "QEL-39"},
    {bcCode39Extended, "Qel 39+"},        {bcCode128, "QelLib 128"},
    {bcCode128A, "QEL128A"},              {bcCode128B, "QelLib"},
    {bcCode128C, "12345678"},             {bcCode93, "QEL 93"},
    {bcCode93Extended, "Qel 93"},         {bcCodeMSI, "1234567"},
    {bcCodePostNet, "12345"},             {bcCodeCodabar, "40156"},
    {bcCodeEAN8, "9638507"},              {bcCodeEAN13, "590123412345"},
    {bcCodeUPC_A, "036000291450"},        {bcCodeUPC_E0, "4252610"},
    {bcCodeUPC_E1, "4252610"},            {bcCodeUPC_Supp2, "12"},
    {bcCodeUPC_Supp5, "52495"},           {bcCodeEAN128, "0112345678901231"},
    {bcCodeEAN128A, "QEL"},               {bcCodeEAN128B, "Qel"},
    {bcCodeEAN128C, "0112"},
};

void BM_DrawBarcode(benchmark::State& state) {
  const Sample& sample = Samples[state.range(0)];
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

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
