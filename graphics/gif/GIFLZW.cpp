/*
 * Packs pixel indexes into the LZW codes of a GIF image and unpacks them again. Encode sets up the
 * code numbers, lets EncodePixels of the LZW or the run-length encoder choose the codes, and
 * Output packs them into bytes that TGIFWriter cuts into sub-blocks. Decoding goes the other way:
 * DecodeLZW has TLZWDecoder turn sub-blocks into codes, codes into strings and strings into rows.
 * Both sides must widen the codes at the same moment, since the stream does not mark the change.
 */
#include "graphics/gif/GIFLZW.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qel {

// ---------------------------------------------------------------------------------------------
// Write-only streams

int64_t TGIFStream::Read(void*, int64_t) { throw EQelError(gifmsg::sInvalidStream); }

int64_t TGIFStream::Write(const void*, int64_t) { throw EQelError(gifmsg::sInvalidStream); }

int64_t TGIFStream::Seek(int64_t, TSeekOrigin) { throw EQelError(gifmsg::sInvalidStream); }

TGIFWriter::~TGIFWriter() {
  // The last sub-block goes out here; a failing target must not escape a destructor, and the
  // caller learns of it from the terminator write that follows.
  try {
    Close();
  } catch (...) {
  }
}

int64_t TGIFWriter::Write(const void* buffer, int64_t count) {
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  for (int64_t i = 0; i < count; ++i) PutByte(bytes[i]);
  return count;
}

// buffer_[0] is kept free for the length byte, so count_ is one more than the data held and starts
// again at 1. A full sub-block has count_ 256 and length 255.
void TGIFWriter::FlushBuffer() {
  buffer_[0] = static_cast<uint8_t>(count_ - 1);
  Target().WriteBuffer(buffer_.data(), count_);
  count_ = 1;
  dirty_ = false;
}

// ---------------------------------------------------------------------------------------------
// Hash table

int THashTable::NextProbe(int h) {
  // The step depends on the slot itself: a nonzero h goes to 2h modulo Size, and slot 0 goes to
  // the last slot.
  const int d = (h == 0) ? 1 : Size - h;
  h -= d;
  return h < 0 ? h + Size : h;
}

void THashTable::Insert(uint32_t key, int code) {
  int h = FirstProbe(key);
  while (table_[h] != 0xFFFFFFFFu) h = NextProbe(h);
  // The key takes the upper 20 bits (12 of prefix code, 8 of pixel) and the code the lower 12. The
  // LZW encoder inserts codes up to 4094 only, so an entry cannot look like the empty mark.
  table_[h] = (key << 12) | (static_cast<uint32_t>(code) & 0xFFF);
}

int THashTable::Lookup(uint32_t key) const {
  int h = FirstProbe(key);
  for (;;) {
    const uint32_t entry = table_[h];
    if (entry == 0xFFFFFFFFu) return -1;
    if ((entry >> 12) == key) return static_cast<int>(entry & 0xFFF);
    h = NextProbe(h);
  }
}

// ---------------------------------------------------------------------------------------------
// Encoder base

void TGIFEncoder::Encode(TStream& stream, int bitsPerPixel, int width, int height, bool interlace,
                         const uint8_t* data, int colorCount) {
  // The smallest code size is 2, even for two-colour images. With 8 bits per pixel the first codes
  // are 9 bits wide, 256 clears, 257 ends and 258 is the first table code.
  bitsPerPixel_ = std::max(bitsPerPixel, 2);
  initialBitSize_ = bitsPerPixel_ + 1;
  WriteByte(stream, static_cast<uint8_t>(bitsPerPixel_));
  bitSize_ = initialBitSize_;
  maxCode_ = (1 << bitSize_) - 1;
  clearCode_ = 1 << (initialBitSize_ - 1);
  endCode_ = clearCode_ + 1;
  baseCode_ = clearCode_ + 2;
  bucket_ = 0;
  bucketBits_ = 0;
  colorCount_ = colorCount;
  width_ = width;
  height_ = height;
  interlace_ = interlace;
  data_ = data;
  pixel_ = data;
  // Counts one row at a time when interlaced, so that NextPixel stops at each row end and NextRow
  // can jump; otherwise it counts the whole image.
  pixelsLeft_ = interlace ? width : static_cast<int64_t>(width) * height;
  row_ = 0;
  pass_ = 0;
  writer_ = std::make_unique<TGIFWriter>(stream);
  if (data != nullptr && width > 0 && height > 0) EncodePixels();
  Output(endCode_);
  // The last partial sub-block has to go out before the zero byte that ends the chain.
  writer_->Close();
  writer_.reset();
  WriteByte(stream, 0);
}

// Codes are packed from the low bit up. At 9 bits, code 256 gives byte 0x00 and leaves a single 1
// bit; code 5 then makes 1 + (5 << 1) = 11, so byte 0x0B follows and 2 bits wait.
void TGIFEncoder::Output(int code) {
  if (bucketBits_ > 0)
    bucket_ |= static_cast<uint32_t>(code) << bucketBits_;
  else
    bucket_ = static_cast<uint32_t>(code);
  bucketBits_ += bitSize_;
  while (bucketBits_ >= 8) {
    writer_->PutByte(static_cast<uint8_t>(bucket_ & 0xFF));
    bucket_ >>= 8;
    bucketBits_ -= 8;
  }
  // Nothing comes after the end code, so the waiting bits are written as a last byte padded with
  // zeros.
  if (code == endCode_ && bucketBits_ > 0) {
    writer_->PutByte(static_cast<uint8_t>(bucket_ & 0xFF));
    bucket_ = 0;
    bucketBits_ = 0;
  }
}

void TGIFEncoder::Clear() {
  clearFlag_ = true;
  Output(clearCode_);
}

int TGIFEncoder::CurrentPixel() const {
  const int pixel = *pixel_;
  if (pixel >= colorCount_) GIFError(gifmsg::sInvalidColor);
  return pixel;
}

bool TGIFEncoder::NextPixel() {
  ++pixel_;
  if (--pixelsLeft_ > 0) return true;
  return interlace_ && NextRow();
}

bool TGIFEncoder::NextRow() {
  static constexpr int kPassStart[4] = {0, 4, 2, 1};
  static constexpr int kPassStep[4] = {8, 8, 4, 2};
  pixelsLeft_ = width_;
  row_ += kPassStep[pass_];
  // A loop, because a low image has no rows in some passes. With height 3 the rows come as 0, 2,
  // 1: the pass starting at row 4 is skipped.
  while (row_ >= height_) {
    if (++pass_ > 3) return false;
    row_ = kPassStart[pass_];
  }
  pixel_ = data_ + static_cast<int64_t>(row_) * width_;
  return true;
}

// ---------------------------------------------------------------------------------------------
// LZW encoder

void TLZWEncoder::Output(int code) {
  TGIFEncoder::Output(code);
  // Tested after the code is written, so a clear code still goes out at the old width. nextFree_
  // does not yet count the entry this code leads to, which keeps the encoder in step with the
  // decoder, whose table is one entry behind.
  if (nextFree_ > maxCode_ || clearFlag_) {
    if (clearFlag_) {
      bitSize_ = initialBitSize_;
      maxCode_ = (1 << bitSize_) - 1;
      clearFlag_ = false;
    } else {
      ++bitSize_;
      // At 12 bits the limit is set out of reach: nextFree_ stops at 4095, so the width never
      // grows to 13.
      maxCode_ = bitSize_ >= 12 ? 4096 : (1 << bitSize_) - 1;
    }
  }
}

void TLZWEncoder::Clear() {
  TGIFEncoder::Clear();
  hashTable_->Clear();
  nextFree_ = clearCode_ + 2;
}

void TLZWEncoder::EncodePixels() {
  hashTable_ = std::make_unique<THashTable>();
  Clear();
  int prefix = CurrentPixel();
  while (NextPixel()) {
    const int pixel = CurrentPixel();
    // A prefix code and the pixel after it name a string; while that string is in the table, it
    // becomes the longer prefix and nothing is written.
    const uint32_t key = (static_cast<uint32_t>(prefix) << 8) | static_cast<uint32_t>(pixel);
    const int code = hashTable_->Lookup(key);
    if (code >= 0) {
      prefix = code;
      continue;
    }
    Output(prefix);
    prefix = pixel;
    // The table is restarted before it is full. The pending pixel is already in prefix and becomes
    // the first code after the clear.
    if (nextFree_ >= 4095) {
      Clear();
    } else {
      hashTable_->Insert(key, nextFree_);
      ++nextFree_;
    }
  }
  Output(prefix);
  hashTable_.reset();
}

// ---------------------------------------------------------------------------------------------
// Run-length encoder

void TRLEEncoder::Clear() {
  nextBump_ = bumpStart_;
  clearThreshold_ = clearStart_;
  outCount_ = 0;
  tableRunLength_ = 0;
  TGIFEncoder::Clear();
  bitSize_ = initialBitSize_;
}

void TRLEEncoder::OutputPlain(int code) {
  clearFlag_ = false;
  Output(code);
  ++outCount_;
  // Follows the decoder's table growth by counting codes alone. With 8 bits per pixel the width
  // rises after 255 codes, then after 255 + 512 = 767, then after 1791.
  if (outCount_ >= nextBump_) {
    ++bitSize_;
    nextBump_ += 1 << (bitSize_ - 1);
  }
  if (outCount_ >= clearThreshold_) Reset();
}

// Number of codes that write count equal pixels from an empty table, with at most n codes per
// table. Strings grow by one pixel per code, so k codes cover k(k + 1) / 2 pixels: 10 pixels take
// 4 codes, 11 take 5.
int64_t TRLEEncoder::TriangleCount(int64_t count, int64_t n) {
  int64_t cost = 0;
  const int64_t perRepeat = n * (n + 1) / 2;
  if (count >= perRepeat) {
    cost += (count / perRepeat) * n;
    count %= perRepeat;
  }
  if (count > 0) {
    // The square root is only a starting guess; the two loops settle on the smallest k that covers
    // count.
    auto k = static_cast<int64_t>(std::sqrt(static_cast<double>(count)));
    while (k * (k + 1) >= 2 * count) --k;
    while (k * (k + 1) < 2 * count) ++k;
    cost += k;
  }
  return cost;
}

// Writes a run as strings of 1, 2, 3 and more pixels, each code using the entry it is just
// creating. With 8 bits per pixel, 10 pixels become the pixel itself, then 258, 259 and 260. This
// needs an empty table, as only then is the string of n pixels at baseCode_ + n - 2.
void TRLEEncoder::FlushAfterClear(int64_t count) {
  clearThreshold_ = maxOutCodes_;
  tablePixel_ = runPixel_;
  int64_t n = 1;
  while (count > 0) {
    if (n == 1) {
      tableRunLength_ = 1;
      OutputPlain(runPixel_);
      --count;
    } else if (count >= n) {
      tableRunLength_ = static_cast<int>(n);
      OutputPlain(baseCode_ + static_cast<int>(n) - 2);
      count -= n;
    } else {
      // Whatever code is written here, the decoder joins its first pixel to the string before it,
      // so the table gains a run one longer.
      ++tableRunLength_;
      OutputPlain(count == 1 ? runPixel_ : baseCode_ + static_cast<int>(count) - 2);
      count = 0;
    }
    // A zero count means that OutputPlain has just cleared the table, so the strings start again
    // from one pixel.
    n = (outCount_ == 0) ? 1 : n + 1;
  }
  EndOverride();
}

// The clear threshold returns to its normal value; a count already past it clears now.
void TRLEEncoder::EndOverride() {
  clearThreshold_ = clearStart_;
  if (outCount_ >= clearThreshold_) Reset();
}

void TRLEEncoder::FlushClearOrRepeat(int64_t count) {
  // The 1 is the clear code. A run of 5 costs 1 + 3 codes after a clear and is worth it; a run of
  // 4 also costs 1 + 3 and is written as single pixels.
  if (count > 1 + TriangleCount(count, maxOutCodes_)) {
    Reset();
    FlushAfterClear(count);
    return;
  }
  for (; count > 0; --count) OutputPlain(runPixel_);
}

// Uses the longest run string in the table as often as it fits, then one shorter string. With 8
// bits per pixel, a longest run of 4 and 11 pixels to write, the codes are 260, 260, 259.
void TRLEEncoder::FlushWithTable(int64_t count) {
  int64_t repeats = count / tableRunLength_;
  int64_t rest = count % tableRunLength_;
  int64_t restCodes = rest > 0 ? 1 : 0;
  // The codes would overrun the table, so repeats is cut to what still fits and the rest is priced
  // as a fresh start, with its clear code.
  if (outCount_ + repeats + restCodes > maxOutCodes_) {
    repeats = maxOutCodes_ - outCount_;
    rest = count - repeats * tableRunLength_;
    restCodes = 1 + TriangleCount(rest, maxOutCodes_);
  }
  if (1 + TriangleCount(count, maxOutCodes_) < repeats + restCodes) {
    Reset();
    FlushAfterClear(count);
    return;
  }
  clearThreshold_ = maxOutCodes_;
  for (; repeats > 0; --repeats) OutputPlain(baseCode_ + tableRunLength_ - 2);
  if (rest > 0) {
    // The last repeat may have reached the limit and cleared the table; the shorter strings are
    // then gone and must be built anew.
    if (clearFlag_)
      FlushAfterClear(rest);
    else if (rest == 1)
      OutputPlain(runPixel_);
    else
      OutputPlain(baseCode_ + static_cast<int>(rest) - 2);
  }
  EndOverride();
}

void TRLEEncoder::FlushRun(int64_t count) {
  if (count == 1)
    OutputPlain(runPixel_);
  else if (clearFlag_)
    FlushAfterClear(count);
  else if (tableRunLength_ < 2 || tablePixel_ != runPixel_)
    FlushClearOrRepeat(count);
  else
    FlushWithTable(count);
}

void TRLEEncoder::EncodePixels() {
  maxOutCodes_ = 4095 - baseCode_;
  bumpStart_ = clearCode_ - 1;
  // Above 3 bits per pixel the normal clear comes one code before the first widening, so outside
  // long runs the codes keep their initial width.
  clearStart_ = bitsPerPixel_ > 3 ? clearCode_ - 2 : 9;
  Reset();
  runPixel_ = -1;
  int64_t run = 0;
  do {
    const int pixel = CurrentPixel();
    if (run > 0 && pixel != runPixel_) {
      FlushRun(run);
      run = 0;
    }
    if (pixel == runPixel_ && run > 0) {
      ++run;
    } else {
      runPixel_ = pixel;
      run = 1;
    }
  } while (NextPixel());
  if (run > 0) FlushRun(run);
}

// ---------------------------------------------------------------------------------------------
// Decoder

namespace {

// Turns the sub-blocks of one image into pixels, a string at a time. Start must succeed before
// Fill or NextByte is used, as it sets the code numbers and the table.
class TLZWDecoder {
 public:
  TLZWDecoder(TStream& stream, const TGIFWarningHandler& warning)
      : stream_(stream), warning_(warning) {}

  // Reads the minimum code size; false when decoding cannot start.
  bool Start();
  // The next pixel value; negative when the data ended (-1) or the end code came (-2).
  int NextByte() {
    if (sp_ > 0) return stack_[--sp_];
    const int code = NextString();
    if (code < 0) return code;
    PushString(code);
    return stack_[--sp_];
  }
  // Writes up to Count pixels to Out; answers how many came before the data ended.
  int64_t Fill(uint8_t* Out, int64_t Count);
  void Finish();

 private:
  static constexpr int kTableSize = 4096;

  int NextString();
  void PushString(int code);
  int NextCode();
  bool Refill();
  void ResetTable();
  int EndOfData();
  int BadCode();
  void Warn(const char* message) {
    if (warning_) warning_(gsWarning, QString::fromLatin1(message));
  }

  TStream& stream_;
  // Held by reference, so the handler must outlive the decoder.
  const TGIFWarningHandler& warning_;
  // Each code's string is its prefix code's string and one last pixel; its first pixel and
  // length are kept beside, so that a string is written in place from its end.
  uint16_t prefix_[kTableSize] = {};
  uint8_t suffix_[kTableSize] = {};
  uint8_t first_[kTableSize] = {};
  uint16_t length_[kTableSize] = {};
  // The rest of a string that did not fit where it was asked for, last pixel at the bottom.
  uint8_t stack_[kTableSize];
  int sp_ = 0;
  int initialSize_ = 0;
  int clearCode_ = 0;
  int endCode_ = 0;
  int nextFree_ = 0;
  int limit_ = 0;
  int codeSize_ = 0;
  int previousCode_ = 0;
  // Unread bytes of the previous sub-block stay in front of the next one, so a code may
  // straddle sub-blocks.
  uint8_t buffer_[3 + 255 + 4] = {};
  int bitPos_ = 0;
  int validBytes_ = 0;
  bool fresh_ = true;
  bool done_ = false;
  bool zeroBlock_ = false;
  bool ended_ = false;
  bool underRunWarned_ = false;
};

bool TLZWDecoder::Start() {
  uint8_t size = 0;
  if (!TryReadByte(stream_, size)) return false;
  if (size > 11) {
    // A larger size would make codes the tables cannot hold; the frame keeps its fill.
    Warn(gifmsg::sInvalidData);
    SkipSubBlocks(stream_);
    ended_ = true;
    return false;
  }
  initialSize_ = size;
  clearCode_ = 1 << size;
  endCode_ = clearCode_ + 1;
  ResetTable();
  return true;
}

void TLZWDecoder::ResetTable() {
  for (int i = 0; i < clearCode_; ++i) {
    prefix_[i] = 0;
    suffix_[i] = first_[i] = static_cast<uint8_t>(i);
    length_[i] = 1;
  }
  codeSize_ = initialSize_ + 1;
  // The first code number that needs one more bit: 512 when the minimum code size is 8.
  limit_ = 2 * clearCode_;
  nextFree_ = clearCode_ + 2;
  sp_ = 0;
}

bool TLZWDecoder::Refill() {
  const int keepFrom = bitPos_ / 8;
  const int keep = std::max(0, validBytes_ - keepFrom);
  std::memmove(buffer_, buffer_ + keepFrom, keep);
  // Only whole bytes are dropped, so the bit offset within the first kept byte stays the same.
  bitPos_ -= keepFrom * 8;
  validBytes_ = keep;
  uint8_t size = 0;
  if (!TryReadByte(stream_, size)) return false;
  if (size == 0) {
    zeroBlock_ = true;
    done_ = true;
    return true;
  }
  int count = size;
  const int64_t left = BytesLeft(stream_);
  if (count > left) {
    Warn(gifmsg::sOutOfData);
    count = static_cast<int>(left);
    if (count == 0) return false;
  }
  ReadCheck(stream_, buffer_ + validBytes_, count);
  validBytes_ += count;
  return true;
}

int TLZWDecoder::NextCode() {
  // The first code is taken to be a clear without reading anything, so data that lacks one still
  // decodes; a real one is skipped in NextString.
  if (fresh_) {
    fresh_ = false;
    return clearCode_;
  }
  while (bitPos_ + codeSize_ > validBytes_ * 8) {
    if (done_) {
      if (bitPos_ >= validBytes_ * 8 && !underRunWarned_) {
        underRunWarned_ = true;
        Warn(gifmsg::sDecodeTooFewBits);
      }
      return -1;
    }
    if (!Refill()) return -1;
  }
  const uint8_t* p = buffer_ + bitPos_ / 8;
  // Three bytes are enough: a code has at most 12 bits and starts at most 7 bits into the first
  // byte.
  const uint32_t raw = p[0] | (p[1] << 8) | (p[2] << 16);
  const int code = static_cast<int>((raw >> (bitPos_ % 8)) & ((1u << codeSize_) - 1));
  bitPos_ += codeSize_;
  return code;
}

int TLZWDecoder::EndOfData() {
  ended_ = true;
  // Once the zero block has been read, skipping further would eat into whatever follows the image.
  if (!zeroBlock_) SkipSubBlocks(stream_);
  return -2;
}

// A code beyond the table built so far cannot be decoded: the frame ends here.
int TLZWDecoder::BadCode() {
  Warn(gifmsg::sInvalidData);
  return EndOfData();
}

// The code whose string comes next, the table grown by the string before it and this one's
// first pixel; negative as NextByte. Every new entry's prefix is an older code, so a string is
// never longer than the table.
int TLZWDecoder::NextString() {
  if (ended_) return -2;
  int code = NextCode();
  if (code < 0) return code;
  if (code == clearCode_) {
    ResetTable();
    do {
      code = NextCode();
    } while (code == clearCode_);
    if (code < 0) return code;
    if (code == endCode_) return EndOfData();
    // Right after a clear the table holds single pixels only, so a higher code has no string.
    if (code > endCode_) return BadCode();
    previousCode_ = code;
    return code;
  }
  if (code == endCode_) return EndOfData();
  // A code equal to nextFree_ is allowed: it names the entry about to be made. After pixel 65,
  // code 258 in a fresh 8-bit table stands for 65, 65.
  if (code > nextFree_ || code >= kTableSize) return BadCode();
  if (nextFree_ < kTableSize) {
    // A code not in the table yet (the one being made) is the previous string and its own
    // first pixel.
    const uint8_t first = first_[code == nextFree_ ? previousCode_ : code];
    prefix_[nextFree_] = static_cast<uint16_t>(previousCode_);
    suffix_[nextFree_] = first;
    first_[nextFree_] = first_[previousCode_];
    length_[nextFree_] = static_cast<uint16_t>(length_[previousCode_] + 1);
    ++nextFree_;
    // The width stays at 12 once limit_ is 4096. A full table takes no more entries but keeps
    // decoding until a clear code comes.
    if (nextFree_ >= limit_ && limit_ < kTableSize) {
      limit_ *= 2;
      ++codeSize_;
    }
  }
  previousCode_ = code;
  return code;
}

void TLZWDecoder::PushString(int code) {
  while (code >= clearCode_) {
    stack_[sp_++] = suffix_[code];
    code = prefix_[code];
  }
  stack_[sp_++] = static_cast<uint8_t>(code);
}

int64_t TLZWDecoder::Fill(uint8_t* Out, int64_t Count) {
  int64_t n = 0;
  while (n < Count && sp_ > 0) Out[n++] = stack_[--sp_];
  while (n < Count) {
    int code = NextString();
    if (code < 0) break;
    const int length = length_[code];
    // A string longer than the space left goes through the stack. With 3 places left and 5 pixels,
    // 3 are written and 2 wait for the next call, which is how strings run on across interlaced
    // rows.
    if (length > Count - n) {
      PushString(code);
      while (n < Count) Out[n++] = stack_[--sp_];
      break;
    }
    // The prefix chain yields the last pixel first, so the string is filled in backwards from its
    // known length.
    uint8_t* p = Out + n + length - 1;
    while (code >= clearCode_) {
      *p-- = suffix_[code];
      code = prefix_[code];
    }
    *p = static_cast<uint8_t>(code);
    n += length;
  }
  return n;
}

// Reads on to the end code, so the stream stands after the image data.
void TLZWDecoder::Finish() {
  sp_ = 0;
  NextByte();
}

void FillRows(TLZWDecoder& decoder, uint8_t* pixels, int width, int height, bool interlaced) {
  if (!interlaced) {
    decoder.Fill(pixels, static_cast<int64_t>(width) * height);
    return;
  }
  static constexpr int kPassStart[4] = {0, 4, 2, 1};
  static constexpr int kPassStep[4] = {8, 8, 4, 2};
  int pass = 0;
  int row = 0;
  for (int rowsDone = 0; rowsDone < height; ++rowsDone) {
    // A short row means the data ended; the rows not reached keep what the caller put in them.
    if (decoder.Fill(pixels + static_cast<int64_t>(row) * width, width) < width) return;
    row += kPassStep[pass];
    while (row >= height && pass < 3) row = kPassStart[++pass];
  }
}

}  // namespace

void DecodeLZW(TStream& stream, uint8_t* pixels, int width, int height, bool interlaced,
               const TGIFWarningHandler& warning) {
  // The decoder carries about 28 KB of tables, which this keeps off the call stack.
  auto decoder = std::make_unique<TLZWDecoder>(stream, warning);
  if (!decoder->Start()) return;
  FillRows(*decoder, pixels, width, height, interlaced);
  decoder->Finish();
}

}  // namespace qel
