// GIF decode and encode speed: a 1024 x 1024 picture of 256 colours and a 50-frame animation,
// beside giflib (where installed) and Qt's own GIF reader decoding the same bytes. Throughput
// counts one byte per pixel.
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <benchmark/benchmark.h>

#include "graphics/gif/GIFPicture.h"

#ifdef QEL_BENCH_GIFLIB
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#endif

namespace {

using namespace qel;

// Smooth gradients with some noise, as in a photograph reduced to 256 colours.
std::vector<uint8_t> Pixels(int width, int height, int seed) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
  // Unsigned arithmetic wraps without undefined behaviour, so a seed always yields the same noise.
  // The added 1 gives seed 0, the first frame, a nonzero start.
  uint32_t state = static_cast<uint32_t>(seed) * 747796405u + 1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      state = state * 1103515245u + 12345u;
      // The shift takes the generator's high bits, since the low bits of such a sequence repeat
      // after short periods. The result lies between -2 and 2.
      const int noise = static_cast<int>((state >> 16) % 5) - 2;
      // The mask wraps the sum into a palette index: at x = y = 1023 with seed 0 and no noise, 255
      // + 127 = 382 becomes 126, and a sum of -2 becomes 254.
      pixels[static_cast<size_t>(y) * width + x] =
          static_cast<uint8_t>((x / 4 + y / 8 + seed * 3 + noise) & 0xFF);
    }
  return pixels;
}

// Builds the input with our own encoder, so every decoder here reads identical bytes. Callers run
// it before their timed loops.
QByteArray Encoded(int width, int height, int frames) {
  TGIFPicture image;
  // All 256 entries are needed, because Pixels can return any byte value as an index.
  for (int i = 0; i < 256; ++i) image.ColorMap().Add(RGB(i, 255 - i, (i * 7) & 0xFF));
  for (int f = 0; f < frames; ++f) {
    auto* frame = new TGIFSubImage(&image);
    image.Images().Add(frame);
    // Both dimensions are set before the copy below, which writes width * height bytes through
    // Data().
    frame->SetWidth(width);
    frame->SetHeight(height);
    const std::vector<uint8_t> pixels = Pixels(width, height, f);
    std::copy(pixels.begin(), pixels.end(), frame->Data());
  }
  TMemoryStream stream;
  image.SaveToStream(&stream);
  return stream.ToByteArray();
}

struct Case {
  int width;
  int height;
  int frames;
};
constexpr Case kPicture{1024, 1024, 1};
constexpr Case kAnimation{200, 150, 50};

// Widening the first factor makes the whole product 64-bit; the animation gives 200 * 150 * 50 =
// 1,500,000.
int64_t PixelBytes(const Case& c) { return static_cast<int64_t>(c.width) * c.height * c.frames; }

// Stream and picture are new in each pass, so creating and destroying them counts towards the
// time.
void Decode(benchmark::State& state, Case c) {
  const QByteArray bytes = Encoded(c.width, c.height, c.frames);
  for (auto _ : state) {
    TStringStream stream(bytes);
    TGIFPicture image;
    image.LoadFromStream(&stream);
    benchmark::DoNotOptimize(image.Images()[0]->Data());
  }
  state.SetBytesProcessed(state.iterations() * PixelBytes(c));
}

void Encode(benchmark::State& state, Case c, TGIFCompression compression) {
  TGIFPicture image;
  {
    TStringStream stream(Encoded(c.width, c.height, c.frames));
    image.LoadFromStream(&stream);
  }
  // Chosen after loading, so that nothing the load sets can replace it.
  image.SetCompression(compression);
  for (auto _ : state) {
    TMemoryStream stream;
    image.SaveToStream(&stream);
    benchmark::DoNotOptimize(stream.Memory());
  }
  state.SetBytesProcessed(state.iterations() * PixelBytes(c));
}

void QtDecode(benchmark::State& state, Case c) {
  const QByteArray bytes = Encoded(c.width, c.height, c.frames);
  for (auto _ : state) {
    QBuffer buffer;
    // QBuffer accepts new data only while closed, so this precedes open().
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    QImage frame;
    int frames = 0;
    while (reader.read(&frame)) ++frames;
    // read() returns false both at the end and on an error; only the count tells them apart.
    if (frames != c.frames) state.SkipWithError("Qt did not read every frame");
  }
  state.SetBytesProcessed(state.iterations() * PixelBytes(c));
}

#ifdef QEL_BENCH_GIFLIB
// giflib reads the bytes from memory and decodes every frame into its raster, as ours does.
struct TMemoryInput {
  // A reference, so the array must outlive the input.
  const QByteArray& Bytes;
  qsizetype Position = 0;
};

int ReadMemory(GifFileType* File, GifByteType* Buffer, int Count) {
  auto* input = static_cast<TMemoryInput*>(File->UserData);
  // Clamps to what is left: asked for 256 with 10 remaining, it returns 10, then 0 at the end.
  const int n = static_cast<int>(std::min<qsizetype>(Count, input->Bytes.size() - input->Position));
  std::memcpy(Buffer, input->Bytes.constData() + input->Position, n);
  input->Position += n;
  return n;
}

void GiflibDecode(benchmark::State& state, Case c) {
  const QByteArray bytes = Encoded(c.width, c.height, c.frames);
  for (auto _ : state) {
    TMemoryInput input{bytes};
    int error = 0;
    GifFileType* file = DGifOpen(&input, ReadMemory, &error);
    // The order matters: a null file must not reach DGifSlurp, and ImageCount is complete only
    // after it.
    if (!file || DGifSlurp(file) != GIF_OK || file->ImageCount != c.frames)
      state.SkipWithError("giflib did not read every frame");
    if (file) {
      benchmark::DoNotOptimize(file->SavedImages[0].RasterBits);
      // Frees the rasters in every pass, inside the timing, as our picture's destructor is in
      // Decode.
      DGifCloseFile(file, &error);
    }
  }
  state.SetBytesProcessed(state.iterations() * PixelBytes(c));
}

BENCHMARK_CAPTURE(GiflibDecode, picture_1024x1024, kPicture)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GiflibDecode, animation_50_frames, kAnimation)->Unit(benchmark::kMillisecond);
#endif

BENCHMARK_CAPTURE(Decode, picture_1024x1024, kPicture)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(QtDecode, picture_1024x1024, kPicture)->Unit(benchmark::kMillisecond);
// Both Encode runs per case start from the same pixels, so they differ only in compression.
BENCHMARK_CAPTURE(Encode, picture_1024x1024_lzw, kPicture, gcLZW)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode, picture_1024x1024_rle, kPicture, gcRLE)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Decode, animation_50_frames, kAnimation)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(QtDecode, animation_50_frames, kAnimation)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode, animation_50_frames_lzw, kAnimation, gcLZW)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encode, animation_50_frames_rle, kAnimation, gcRLE)->Unit(benchmark::kMillisecond);

}  // namespace
