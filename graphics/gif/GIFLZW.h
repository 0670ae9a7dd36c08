#pragma once
// Data sub-blocks and LZW coding of GIF image data: the write-only stream that cuts bytes into
// sub-blocks, the decoder, and the two encoders (string LZW and run-length).
#include <array>
#include <cstdint>
#include <memory>

#include "graphics/gif/GIFTypes.h"

namespace qel {

// A write-only stream in front of another one; never read from.
class TGIFStream : public TStream {
 public:
  explicit TGIFStream(TStream& target) : target_(target) {}
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;

 protected:
  TStream& Target() { return target_; }

 private:
  TStream& target_;
};

// Cuts what is written into sub-blocks of at most 255 bytes; the last, partial one is written
// when the writer is destroyed.
class TGIFWriter : public TGIFStream {
 public:
  explicit TGIFWriter(TStream& target) : TGIFStream(target) {}
  ~TGIFWriter() override;
  int64_t Write(const void* buffer, int64_t count) override;
  void PutByte(uint8_t value) {
    dirty_ = true;
    buffer_[count_++] = value;
    if (count_ == 256) FlushBuffer();
  }
  void FlushBuffer();
  // Writes the pending partial sub-block, if any.
  void Close() {
    if (dirty_) FlushBuffer();
  }

 private:
  std::array<uint8_t, 256> buffer_{};
  int count_ = 1;  // byte 0 holds the sub-block size
  bool dirty_ = false;
};

// The LZW encoder's string table: open addressing over a prime number of entries.
class THashTable {
 public:
  static constexpr int Size = 8009;
  THashTable() { Clear(); }
  void Clear() { table_.fill(0xFFFFFFFFu); }
  void Insert(uint32_t key, int code);
  int Lookup(uint32_t key) const;

 private:
  static int FirstProbe(uint32_t key) { return static_cast<int>(((key >> 4) ^ key) % Size); }
  static int NextProbe(int h);
  std::array<uint32_t, Size> table_;
};

// State shared by both encoders: the code output, the pixel walk (with interlace) and the
// sub-block writer.
class TGIFEncoder {
 public:
  virtual ~TGIFEncoder() = default;
  void Encode(TStream& stream, int bitsPerPixel, int width, int height, bool interlace,
              const uint8_t* data, int colorCount);

 protected:
  virtual void Output(int code);
  virtual void Clear();
  virtual void EncodePixels() = 0;
  // The current pixel, checked against the colour count.
  int CurrentPixel() const;
  bool NextPixel();

  int clearCode_ = 0;
  int endCode_ = 0;
  int baseCode_ = 0;
  int bitsPerPixel_ = 0;
  int initialBitSize_ = 0;
  int bitSize_ = 0;
  int maxCode_ = 0;
  bool clearFlag_ = false;

 private:
  bool NextRow();

  int colorCount_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool interlace_ = false;
  const uint8_t* data_ = nullptr;
  const uint8_t* pixel_ = nullptr;
  int64_t pixelsLeft_ = 0;
  int row_ = 0;
  int pass_ = 0;
  std::unique_ptr<TGIFWriter> writer_;
  uint32_t bucket_ = 0;
  int bucketBits_ = 0;
};

class TLZWEncoder : public TGIFEncoder {
 protected:
  void Output(int code) override;
  void Clear() override;
  void EncodePixels() override;

 private:
  int nextFree_ = 0;
  std::unique_ptr<THashTable> hashTable_;
};

// Writes runs of one pixel value as codes that a standard LZW decoder's growing table already
// holds, so the stream is valid LZW without string matching.
class TRLEEncoder : public TGIFEncoder {
 protected:
  void Clear() override;
  void EncodePixels() override;

 private:
  void Reset() { Clear(); }
  void OutputPlain(int code);
  static int64_t TriangleCount(int64_t count, int64_t n);
  void FlushAfterClear(int64_t count);
  void FlushClearOrRepeat(int64_t count);
  void FlushWithTable(int64_t count);
  void FlushRun(int64_t count);
  void EndOverride();

  int maxOutCodes_ = 0;
  int bumpStart_ = 0;
  int clearStart_ = 0;
  int runPixel_ = -1;
  int tableRunLength_ = 0;
  int tablePixel_ = 0;
  int outCount_ = 0;
  int clearThreshold_ = 0;
  int nextBump_ = 0;
};

// Decodes one frame's image data (the minimum code size byte, the sub-blocks and their
// terminator) into width x height bytes, which already hold the fill value.
void DecodeLZW(TStream& stream, uint8_t* pixels, int width, int height, bool interlaced,
               const TGIFWarningHandler& warning);

}  // namespace qel
