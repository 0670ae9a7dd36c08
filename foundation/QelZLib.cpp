#include "foundation/QelZLib.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/core/HugePages.h"

namespace qel {
namespace {

const QString kError = QStringLiteral("error");

int CompressionCheck(int code) {
  if (code < 0) throw ECompressionError(kError);
  return code;
}

int DecompressionCheck(int code) {
  if (code < 0) throw EDecompressionError(kError);
  return code;
}

[[noreturn]] void InvalidOperation(bool compressing) {
  const QString message = QString::fromUtf16(sInvalidStreamOp);
  if (compressing) throw ECompressionError(message);
  throw EDecompressionError(message);
}

// zlib counts in 32-bit units; longer transfers are fed in pieces of this size.
constexpr std::int64_t kMaxPiece = 1 << 30;

constexpr qsizetype kCompressStep = 256;

// Ends a z_stream on every path out of a scope.
class TZEnd {
 public:
  TZEnd(z_stream& stream, int (*end)(z_streamp)) : stream_(stream), end_(end) {}
  ~TZEnd() { end_(&stream_); }
  TZEnd(const TZEnd&) = delete;
  TZEnd& operator=(const TZEnd&) = delete;

 private:
  z_stream& stream_;
  int (*end_)(z_streamp);
};

qsizetype RoundDownTo256(qint64 n) { return static_cast<qsizetype>(n & ~qint64{255}); }

// One call of deflate or inflate with Z_FINISH into the room stream offers. A current zlib
// answers Z_BUF_ERROR rather than Z_OK when Z_FINISH runs out of room; that is a reason to give
// more room, not a failure. With room left, Z_BUF_ERROR means the input ended before the data
// did.
int FinishStep(z_stream& stream, int (*code)(z_streamp, int), int (*check)(int)) {
  const int result = code(&stream, Z_FINISH);
  if (result != Z_OK && result != Z_BUF_ERROR && result != Z_STREAM_END)
    check(result < 0 ? result : Z_DATA_ERROR);
  if (result == Z_BUF_ERROR && stream.avail_out != 0) check(result);
  return result;
}

// Runs deflate or inflate with Z_FINISH over the whole input into out. Once out is full, what
// follows goes to a small probe first: output that fits the first guess exactly ends there
// without growing it. Otherwise out grows to hold the probe's bytes and then by step or by half
// its size, whichever is more, so that the bytes the growth moves stay a small multiple of the
// output. A step may be smaller than the probe.
void FinishInto(z_stream& stream, int (*code)(z_streamp, int), QByteArray& out, qsizetype step,
                int (*check)(int)) {
  Bytef probe[4096];
  for (;;) {
    const auto held = static_cast<qsizetype>(stream.total_out);
    stream.next_out = reinterpret_cast<Bytef*>(out.data()) + held;
    stream.avail_out = static_cast<uInt>(out.size() - held);
    if (FinishStep(stream, code, check) == Z_STREAM_END) return;
    const auto full = static_cast<qsizetype>(stream.total_out);
    stream.next_out = probe;
    stream.avail_out = sizeof probe;
    const bool ended = FinishStep(stream, code, check) == Z_STREAM_END;
    const auto probed = static_cast<qsizetype>(stream.total_out) - full;
    if (probed > 0) {
      const qint64 room = ended ? 0 : std::max(step, full / 2);
      const qint64 grown = std::min<qint64>(INT_MAX, qint64{full} + probed + room);
      if (grown < full + probed) check(Z_MEM_ERROR);
      // Reserved exactly: a byte array's own growth would round the block up to a power of two.
      out.reserve(static_cast<qsizetype>(grown));
      out.resize(static_cast<qsizetype>(grown));
      AdviseHugePages(out);
      std::memcpy(out.data() + full, probe, static_cast<size_t>(probed));
    }
    if (ended) return;
  }
}

void StartInput(z_stream& stream, const void* inBuf, int inBytes) {
  stream.next_in = static_cast<Bytef*>(const_cast<void*>(inBuf));
  stream.avail_in = static_cast<uInt>(std::max(inBytes, 0));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Buffer routines

void CompressBuf(const void* InBuf, int InBytes, QByteArray& OutBuf, int& OutBytes) {
  const qint64 in = std::max(InBytes, 0);
  QByteArray out(RoundDownTo256(in + in / 10 + 12 + 255), Qt::Uninitialized);
  z_stream stream{};
  StartInput(stream, InBuf, InBytes);
  CompressionCheck(deflateInit(&stream, Z_BEST_COMPRESSION));
  {
    TZEnd end(stream, deflateEnd);
    FinishInto(stream, deflate, out, kCompressStep, CompressionCheck);
  }
  out.resize(static_cast<qsizetype>(stream.total_out));
  OutBytes = static_cast<int>(out.size());
  OutBuf = std::move(out);
}

// Without an estimate, inflated data is taken to be four times as long as the packed data, as
// stored records commonly are; where it is longer, the block grows by at least as much again.
// Starting smaller costs more than the room: every growth may move the block, and output
// written into memory fresh from the system pays a page fault per page.
constexpr qint64 kInflateGuess = 4;

void DecompressBuf(const void* InBuf, int InBytes, int OutEstimate, QByteArray& OutBuf,
                   int& OutBytes) {
  const qint64 guess = std::min<qint64>(qint64{std::max(InBytes, 0)} * kInflateGuess + 255, INT_MAX);
  const qsizetype step = std::max<qsizetype>(RoundDownTo256(guess), 256);
  QByteArray out(OutEstimate > 0 ? OutEstimate : step, Qt::Uninitialized);
  AdviseHugePages(out);
  z_stream stream{};
  StartInput(stream, InBuf, InBytes);
  DecompressionCheck(inflateInit(&stream));
  {
    TZEnd end(stream, inflateEnd);
    FinishInto(stream, inflate, out, step, DecompressionCheck);
  }
  out.resize(static_cast<qsizetype>(stream.total_out));
  OutBytes = static_cast<int>(out.size());
  OutBuf = std::move(out);
}

int DecompressToUserBuf(const void* InBuf, int InBytes, void* OutBuf, int BufSize) {
  z_stream stream{};
  StartInput(stream, InBuf, InBytes);
  stream.next_out = static_cast<Bytef*>(OutBuf);
  stream.avail_out = static_cast<uInt>(std::max(BufSize, 0));
  DecompressionCheck(inflateInit(&stream));
  TZEnd end(stream, inflateEnd);
  const int result = inflate(&stream, Z_FINISH);
  if (result == Z_STREAM_END) return static_cast<int>(stream.total_out);
  if (result != Z_BUF_ERROR && result != Z_OK) DecompressionCheck(result < 0 ? result : Z_DATA_ERROR);
  throw EZlibError(QString::fromUtf16(sTargetBufferTooSmall));
}

// ---------------------------------------------------------------------------------------------
// TCustomZlibStream

TCustomZlibStream::TCustomZlibStream(TStream* Source)
    : Strm(Source),
      StrmPos(Source->Position()),
      ZStream(std::make_unique<z_stream>()),
      Buffer(std::make_unique<unsigned char[]>(BufferSize)) {}

TCustomZlibStream::~TCustomZlibStream() = default;

void TCustomZlibStream::Progress(TObject* Sender) {
  if (OnProgress) OnProgress(Sender);
}

// ---------------------------------------------------------------------------------------------
// TCompressionStream

namespace {

int ZlibLevel(TCompressionLevel level) {
  switch (level) {
    case TCompressionLevel::clNone: return Z_NO_COMPRESSION;
    case TCompressionLevel::clFastest: return Z_BEST_SPEED;
    case TCompressionLevel::clMax: return Z_BEST_COMPRESSION;
    case TCompressionLevel::clDefault: break;
  }
  return Z_DEFAULT_COMPRESSION;
}

}  // namespace

TCompressionStream::TCompressionStream(TCompressionLevel CompressionLevel, TStream* Dest)
    : TCustomZlibStream(Dest) {
  ZStream->next_out = Buffer.get();
  ZStream->avail_out = BufferSize;
  CompressionCheck(deflateInit(ZStream.get(), ZlibLevel(CompressionLevel)));
}

TCompressionStream::~TCompressionStream() {
  try {
    Finish();
  } catch (...) {
    // A destructor cannot raise; callers that must know call Finish first.
  }
}

std::int64_t TCompressionStream::Read(void*, std::int64_t) { InvalidOperation(true); }

void TCompressionStream::WriteFullBuffer() {
  Strm->WriteBuffer(Buffer.get(), BufferSize);
  ZStream->next_out = Buffer.get();
  ZStream->avail_out = BufferSize;
  StrmPos = Strm->Position();
  Progress(this);
}

std::int64_t TCompressionStream::Write(const void* Data, std::int64_t Count) {
  if (Count <= 0) return 0;
  if (finished_) InvalidOperation(true);
  if (Strm->Position() != StrmPos) Strm->SetPosition(StrmPos);
  auto* next = static_cast<const Bytef*>(Data);
  for (std::int64_t left = Count; left > 0;) {
    const std::int64_t piece = std::min(left, kMaxPiece);
    ZStream->next_in = const_cast<Bytef*>(next);
    ZStream->avail_in = static_cast<uInt>(piece);
    while (ZStream->avail_in > 0) {
      CompressionCheck(deflate(ZStream.get(), Z_NO_FLUSH));
      if (ZStream->avail_out == 0) WriteFullBuffer();
    }
    next += piece;
    left -= piece;
  }
  return Count;
}

std::int64_t TCompressionStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
  if (Offset != 0 || Origin != soCurrent) InvalidOperation(true);
  return static_cast<std::int64_t>(ZStream->total_in);
}

void TCompressionStream::Finish() {
  if (finished_) return;
  finished_ = true;
  TZEnd end(*ZStream, deflateEnd);
  ZStream->next_in = nullptr;
  ZStream->avail_in = 0;
  if (Strm->Position() != StrmPos) Strm->SetPosition(StrmPos);
  int result;
  do {
    result = CompressionCheck(deflate(ZStream.get(), Z_FINISH));
    if (result != Z_STREAM_END && ZStream->avail_out == 0) WriteFullBuffer();
  } while (result != Z_STREAM_END);
  if (ZStream->avail_out < static_cast<uInt>(BufferSize))
    Strm->WriteBuffer(Buffer.get(), BufferSize - ZStream->avail_out);
  StrmPos = Strm->Position();
}

float TCompressionStream::CompressionRate() const {
  if (ZStream->total_in == 0) return 0;
  return (1.0f - static_cast<float>(ZStream->total_out) / static_cast<float>(ZStream->total_in)) *
         100.0f;
}

// ---------------------------------------------------------------------------------------------
// TDecompressionStream

TDecompressionStream::TDecompressionStream(TStream* Source)
    : TCustomZlibStream(Source), startPos_(StrmPos) {
  ZStream->next_in = Buffer.get();
  ZStream->avail_in = 0;
  DecompressionCheck(inflateInit2(ZStream.get(), -MAX_WBITS));
}

TDecompressionStream::~TDecompressionStream() {
  try {
    Strm->SetPosition(StrmPos - ZStream->avail_in);
  } catch (...) {
    // A destructor cannot raise; the source simply stays where it was.
  }
  inflateEnd(ZStream.get());
}

std::int64_t TDecompressionStream::Read(void* Data, std::int64_t Count) {
  if (ReadUpTo(Data, Count) < Count)
    throw EDecompressionError(QStringLiteral("Read past the end of the compressed data"));
  return std::max<std::int64_t>(Count, 0);
}

std::int64_t TDecompressionStream::ReadUpTo(void* Data, std::int64_t Count) {
  if (Count <= 0) return 0;
  if (Strm->Position() != StrmPos) Strm->SetPosition(StrmPos);
  auto* out = static_cast<Bytef*>(Data);
  std::int64_t given = 0;
  while (given < Count && part_ != TPart::Ended) {
    // Without more input only inflate may still have bytes to give; a frame is cut short.
    if (ZStream->avail_in == 0 && !FillInput() && part_ != TPart::Data)
      DecompressionCheck(Z_BUF_ERROR);
    if (part_ == TPart::Header) {
      if (!TakeFrame(2)) continue;
      CheckHeader();
      part_ = TPart::Data;
      framed_ = 0;
    } else if (part_ == TPart::Check) {
      if (!TakeFrame(4)) continue;
      CheckValue();
      part_ = TPart::Ended;
    } else {
      const auto room = static_cast<uInt>(std::min(Count - given, kMaxPiece));
      ZStream->next_out = out + given;
      ZStream->avail_out = room;
      const int result = inflate(ZStream.get(), Z_NO_FLUSH);
      const uInt made = room - ZStream->avail_out;
      adler_ = libdeflate_adler32(adler_, out + given, made);
      given += made;
      if (result == Z_STREAM_END)
        part_ = TPart::Check;
      else
        DecompressionCheck(result);
    }
  }
  Settle();
  return given;
}

// As zlib does with its own header and check value: once the output is full, the data is still
// followed to its end and the check value taken where the input at hand allows.
void TDecompressionStream::Settle() {
  if (part_ == TPart::Data) {
    Bytef none;
    ZStream->next_out = &none;
    ZStream->avail_out = 0;
    const int result = inflate(ZStream.get(), Z_NO_FLUSH);
    if (result == Z_STREAM_END)
      part_ = TPart::Check;
    else if (result != Z_BUF_ERROR)
      DecompressionCheck(result);
  }
  if (part_ == TPart::Check && TakeFrame(4)) {
    CheckValue();
    part_ = TPart::Ended;
  }
}

bool TDecompressionStream::FillInput() {
  const std::int64_t got = Strm->Read(Buffer.get(), BufferSize);
  ZStream->next_in = Buffer.get();
  ZStream->avail_in = static_cast<uInt>(std::max<std::int64_t>(got, 0));
  StrmPos = Strm->Position();
  Progress(this);
  return got > 0;
}

bool TDecompressionStream::TakeFrame(int Bytes) {
  while (framed_ < Bytes && ZStream->avail_in > 0) {
    frame_[framed_++] = *ZStream->next_in++;
    --ZStream->avail_in;
  }
  return framed_ == Bytes;
}

// The header as zlib checks it: deflate with a window of at most 32 KiB, no preset dictionary,
// and the two bytes a multiple of 31.
void TDecompressionStream::CheckHeader() const {
  const unsigned method = frame_[0] & 0x0F;
  const unsigned windowBits = (frame_[0] >> 4) + 8;
  const bool dictionary = frame_[1] & 0x20;
  if ((frame_[0] * 256u + frame_[1]) % 31 != 0 || method != Z_DEFLATED ||
      windowBits > MAX_WBITS || dictionary)
    DecompressionCheck(Z_DATA_ERROR);
}

void TDecompressionStream::CheckValue() const {
  const std::uint32_t stored = std::uint32_t{frame_[0]} << 24 | std::uint32_t{frame_[1]} << 16 |
                               std::uint32_t{frame_[2]} << 8 | frame_[3];
  if (stored != adler_) DecompressionCheck(Z_DATA_ERROR);
}

std::int64_t TDecompressionStream::Write(const void*, std::int64_t) { InvalidOperation(false); }

std::int64_t TDecompressionStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
  const auto produced = static_cast<std::int64_t>(ZStream->total_out);
  if (Offset == 0 && Origin == soBeginning)
    Rewind();
  else if (Origin == soCurrent && Offset >= 0)
    Skip(Offset);
  else if (Origin == soBeginning && Offset > produced)
    Skip(Offset - produced);
  else
    InvalidOperation(false);
  return static_cast<std::int64_t>(ZStream->total_out);
}

// Documents keep a length in front of their compressed data, so the data starts where the
// source stood when this stream was made, not at the source's start.
void TDecompressionStream::Rewind() {
  DecompressionCheck(inflateReset(ZStream.get()));
  part_ = TPart::Header;
  framed_ = 0;
  adler_ = 1;
  ZStream->next_in = Buffer.get();
  ZStream->avail_in = 0;
  Strm->SetPosition(startPos_);
  StrmPos = startPos_;
}

void TDecompressionStream::Skip(std::int64_t Count) {
  constexpr std::int64_t kPiece = 4096;
  unsigned char dropped[kPiece];
  for (; Count >= kPiece; Count -= kPiece) ReadBuffer(dropped, kPiece);
  if (Count > 0) ReadBuffer(dropped, Count);
}

}  // namespace qel
