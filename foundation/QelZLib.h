#pragma once
// zlib (deflate and inflate) in two forms: buffer routines that compress or decompress one
// block of memory into a new block, and two streams over another stream, a write-only
// compressing one and a read-only decompressing one. Grid documents go through them.
#include <QByteArray>
#include <cstdint>
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"

struct z_stream_s;

namespace qel {

QEL_DECLARE_EXCEPTION(EZlibError, EQelError)
QEL_DECLARE_EXCEPTION(ECompressionError, EZlibError)
QEL_DECLARE_EXCEPTION(EDecompressionError, EZlibError)

inline constexpr char16_t sTargetBufferTooSmall[] = u"ZLib error: target buffer may be too small";
inline constexpr char16_t sInvalidStreamOp[] = u"Invalid stream operation";

// zlib levels 0, 1, the library's default and 9. Scoped, since the colour constants clNone and
// clDefault live in the same namespace; GCC's -Wshadow still warns of the two names where the
// colours are declared first, which a scoped name cannot hide.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
enum class TCompressionLevel : std::uint8_t { clNone, clFastest, clDefault, clMax };
#pragma GCC diagnostic pop

// Compresses InBytes bytes at level 9 into OutBuf; OutBytes is its length.
void CompressBuf(const void* InBuf, int InBytes, QByteArray& OutBuf, int& OutBytes);
// Decompresses zlib data into OutBuf. OutEstimate is the expected size (0 for none); the block
// grows as long as the data needs. Malformed or truncated data raises EDecompressionError.
void DecompressBuf(const void* InBuf, int InBytes, int OutEstimate, QByteArray& OutBuf,
                   int& OutBytes);
// Decompresses into the caller's buffer and answers how many bytes the data gave. Raises
// EZlibError sTargetBufferTooSmall when the data does not end inside BufSize bytes,
// EDecompressionError when it is malformed.
int DecompressToUserBuf(const void* InBuf, int InBytes, void* OutBuf, int BufSize);

// The common part of the two streams: the stream transferred to or from, where in it the next
// transfer continues, and one 64 KiB staging buffer.
class TCustomZlibStream : public TStream {
 public:
  static constexpr int BufferSize = 65536;

  TCustomZlibStream(const TCustomZlibStream&) = delete;
  TCustomZlibStream& operator=(const TCustomZlibStream&) = delete;
  ~TCustomZlibStream() override;

  // Fired each time a full buffer has moved to or from the underlying stream.
  TNotifyEvent OnProgress;

 protected:
  explicit TCustomZlibStream(TStream* Strm);
  virtual void Progress(TObject* Sender);

  TStream* Strm;
  std::int64_t StrmPos;
  std::unique_ptr<z_stream_s> ZStream;
  std::unique_ptr<unsigned char[]> Buffer;
};

// Compresses what is written into Dest. The compressed data is complete only once Finish or
// the destructor has flushed the tail.
class TCompressionStream : public TCustomZlibStream {
 public:
  TCompressionStream(TCompressionLevel CompressionLevel, TStream* Dest);
  // Finishes when Finish was not called; a failure at that point cannot be reported.
  ~TCompressionStream() override;

  std::int64_t Read(void* Buffer, std::int64_t Count) override;
  std::int64_t Write(const void* Buffer, std::int64_t Count) override;
  // Only Seek(0, soCurrent), answering the uncompressed bytes taken so far.
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;

  // Flushes the deflate state and writes the tail to Dest; raises when that fails. Writing
  // after Finish raises.
  void Finish();
  // Percentage saved so far.
  float CompressionRate() const;

 private:
  void WriteFullBuffer();
  bool finished_ = false;
};

// Decompresses from Source, which must hold zlib data from its position at creation on. zlib
// inflates the deflate data between the two-byte header and the four-byte check value, which
// are read here; libdeflate computes the check, several times faster than zlib.
class TDecompressionStream : public TCustomZlibStream {
 public:
  explicit TDecompressionStream(TStream* Source);
  // Leaves Source just behind the compressed bytes used.
  ~TDecompressionStream() override;

  // Fills Count bytes. Raises EDecompressionError for malformed or truncated data and for a
  // read past the end of the compressed data.
  std::int64_t Read(void* Buffer, std::int64_t Count) override;
  // Reads up to Count bytes and answers how many there were: fewer only where the compressed
  // data ends, whose check value has then been verified. Raises EDecompressionError for
  // malformed or truncated data.
  std::int64_t ReadUpTo(void* Buffer, std::int64_t Count);
  std::int64_t Write(const void* Buffer, std::int64_t Count) override;
  // Rewinds with Seek(0, soBeginning) to where Source stood at creation, or skips forward;
  // anything else raises EDecompressionError.
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;

 private:
  enum class TPart : std::uint8_t { Header, Data, Check, Ended };

  void Rewind();
  void Skip(std::int64_t Count);
  // Moves the next bytes of Source into the used-up buffer; false when Source has none left.
  bool FillInput();
  void Settle();
  // Takes bytes of the header or check value into frame_; answers whether it is complete.
  bool TakeFrame(int Bytes);
  void CheckHeader() const;
  void CheckValue() const;

  std::int64_t startPos_;
  TPart part_ = TPart::Header;
  unsigned char frame_[4] = {};
  int framed_ = 0;
  std::uint32_t adler_ = 1;
};

}  // namespace qel
