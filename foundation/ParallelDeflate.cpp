#include "foundation/ParallelDeflate.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>

#include "foundation/QelZLib.h"
#include "platform/core/Processors.h"

namespace qel {

struct TParallelDeflate::TChunk {
  QByteArray Plain;
  QByteArray Window;
  QByteArray Packed;
  std::uint32_t Adler = 1;
  bool Last = false;
  // Set by the worker under the deflater's lock.
  bool Done = false;
  int Result = Z_OK;  // Z_MEM_ERROR when memory ran out
};

namespace {

// Chunks deflated or waiting to be written at most, whatever the processors: a fixed budget of
// 16 MiB of plain bytes (and their deflated pieces) held at once.
constexpr int kChunksInFlight = 16;

// Deflates one chunk into its raw piece: the chunk's window preset, then a sync flush, or the
// final block for the last chunk. Answers Z_OK, Z_MEM_ERROR when memory ran out, or another
// failure; raises nothing, since it runs on worker threads where nobody could catch it.
int DeflateChunk(QByteArray& Packed, const QByteArray& Plain, const QByteArray& Window, bool Last) noexcept {
  z_stream stream{};
  const int started = deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  if (started != Z_OK) return started;
  int result = Window.isEmpty() ? Z_OK
                                : deflateSetDictionary(&stream, reinterpret_cast<const Bytef*>(Window.constData()),
                                                       static_cast<uInt>(Window.size()));
  try {
    // The bound holds a finished stream; a sync flush adds its empty stored block.
    Packed.resize(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(Plain.size())) + 16));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Plain.constData()));
    stream.avail_in = static_cast<uInt>(Plain.size());
    stream.next_out = reinterpret_cast<Bytef*>(Packed.data());
    stream.avail_out = static_cast<uInt>(Packed.size());
    if (result == Z_OK) {
      const int deflated = deflate(&stream, Last ? Z_FINISH : Z_SYNC_FLUSH);
      const bool whole = (Last ? deflated == Z_STREAM_END : deflated == Z_OK) && stream.avail_in == 0 &&
                         stream.avail_out > 0;
      if (!whole) result = Z_STREAM_ERROR;
    }
    Packed.resize(static_cast<qsizetype>(stream.total_out));
  } catch (...) {
    result = Z_MEM_ERROR;  // the room for the piece is all that is allocated here
  }
  deflateEnd(&stream);
  return result;
}

}  // namespace

TParallelDeflate::TParallelDeflate(TStream* Dest, int Threads)
    : dest_(Dest),
      threads_(std::min(Threads > 0 ? Threads : UsableProcessors(), kChunksInFlight)),
      filling_(std::make_shared<TChunk>()) {
  // Level 9 with a 32 KiB window, as zlib writes it.
  static constexpr unsigned char kHeader[2] = {0x78, 0xDA};
  dest_->WriteBuffer(kHeader, sizeof kHeader);
}

TParallelDeflate::~TParallelDeflate() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void TParallelDeflate::Write(const void* Data, std::int64_t Count) {
  if (finished_) throw ECompressionError(QString::fromUtf16(sInvalidStreamOp));
  const char* next = static_cast<const char*>(Data);
  while (Count > 0) {
    // A full chunk goes only once more bytes follow it: a stream of one chunk stays one deflate.
    if (filling_->Plain.size() == ChunkBytes) Submit(false);
    QByteArray& plain = filling_->Plain;
    if (plain.capacity() < ChunkBytes) plain.reserve(ChunkBytes);
    const auto piece = static_cast<qsizetype>(std::min<std::int64_t>(Count, ChunkBytes - plain.size()));
    plain.append(next, piece);
    next += piece;
    Count -= piece;
  }
}

void TParallelDeflate::Finish() {
  if (finished_) return;
  finished_ = true;
  Submit(true);
  while (!chunks_.empty()) WriteOldest();
  const unsigned char check[4] = {static_cast<unsigned char>(adler_ >> 24), static_cast<unsigned char>(adler_ >> 16),
                                  static_cast<unsigned char>(adler_ >> 8), static_cast<unsigned char>(adler_)};
  dest_->WriteBuffer(check, sizeof check);
}

void TParallelDeflate::Submit(bool Last) {
  std::shared_ptr<TChunk> chunk = std::move(filling_);
  chunk->Window = window_;
  chunk->Last = Last;
  const auto kept = std::min<qsizetype>(WindowBytes, chunk->Plain.size());
  window_ = chunk->Plain.last(kept);
  if (spare_.empty()) {
    filling_ = std::make_shared<TChunk>();
  } else {
    filling_ = std::move(spare_.back());
    spare_.pop_back();
  }
  chunks_.push_back(chunk);
  if (threads_ > 1 && !Last && workers_.empty()) StartWorkers();
  // A small stream, a machine of one core, or one with no thread to spare, is deflated right here.
  if (workers_.empty()) {
    chunk->Result = DeflateChunk(chunk->Packed, chunk->Plain, chunk->Window, chunk->Last);
    chunk->Adler = libdeflate_adler32(1, chunk->Plain.constData(), static_cast<size_t>(chunk->Plain.size()));
    chunk->Done = true;
  } else {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      waiting_.push_back(chunk);
    }
    work_.notify_one();
  }
  // Enough chunks in flight to keep every worker busy, and no more held in memory.
  while (chunks_.size() > static_cast<size_t>(std::min(2 * threads_, kChunksInFlight))) WriteOldest();
}

// A thread the system cannot start (its memory or its thread limit run out) leaves the chunks to
// the workers started, or to the caller's thread when there are none.
void TParallelDeflate::StartWorkers() {
  workers_.reserve(static_cast<size_t>(threads_));
  try {
    for (int i = 0; i < threads_; ++i) workers_.emplace_back([this] { WorkerLoop(); });
  } catch (const std::system_error&) {
    if (workers_.empty()) threads_ = 1;
  }
}

// Nothing in here raises but the lock, whose failure would end the process: the chunk's own
// work catches everything and reports it through Result.
void TParallelDeflate::WorkerLoop() {
  for (;;) {
    std::shared_ptr<TChunk> chunk;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      work_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      if (stopping_) return;
      chunk = std::move(waiting_.front());
      waiting_.pop_front();
    }
    const int result = DeflateChunk(chunk->Packed, chunk->Plain, chunk->Window, chunk->Last);
    const std::uint32_t adler =
        libdeflate_adler32(1, chunk->Plain.constData(), static_cast<size_t>(chunk->Plain.size()));
    {
      std::lock_guard<std::mutex> lock(mutex_);
      chunk->Result = result;
      chunk->Adler = adler;
      chunk->Done = true;
    }
    done_.notify_all();
  }
}

void TParallelDeflate::WriteOldest() {
  std::shared_ptr<TChunk> chunk = std::move(chunks_.front());
  chunks_.pop_front();
  {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&chunk] { return chunk->Done; });
  }
  if (chunk->Result == Z_MEM_ERROR) throw std::bad_alloc();
  if (chunk->Result != Z_OK) throw ECompressionError(QStringLiteral("error"));
  dest_->WriteBuffer(chunk->Packed.constData(), chunk->Packed.size());
  adler_ = static_cast<std::uint32_t>(adler32_combine(adler_, chunk->Adler, static_cast<z_off_t>(chunk->Plain.size())));
  // Emptied, keeping their room (clearing would give it back).
  chunk->Plain.resize(0);
  chunk->Packed.resize(0);
  chunk->Done = false;
  spare_.push_back(std::move(chunk));
}

}  // namespace qel
