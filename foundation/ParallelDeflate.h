#pragma once
// One zlib stream at the highest level, deflated on several threads. The plain bytes are cut
// into chunks of 1 MiB; each chunk is deflated on its own with the 32 KiB before it as preset
// window, so that matches still reach back across the cut, and ends with a sync flush on a byte
// boundary. The raw pieces joined behind the zlib header form one deflate stream, closed by the
// Adler-32 of all the plain bytes combined from the chunks' own. Any zlib reader inflates it; a
// stream of one chunk is the very stream a single deflate gives.
#include <QByteArray>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/Streams.h"

namespace qel {

class TParallelDeflate {
 public:
  static constexpr std::int64_t ChunkBytes = 1 << 20;
  static constexpr int WindowBytes = 1 << 15;

  // Writes the zlib header to Dest at once; Threads 0 takes as many as the process may use
  // (UsableProcessors); one deflates on the caller's thread.
  explicit TParallelDeflate(TStream* Dest, int Threads = 0);
  // Stops the workers; what was not finished is dropped.
  ~TParallelDeflate();
  TParallelDeflate(const TParallelDeflate&) = delete;
  TParallelDeflate& operator=(const TParallelDeflate&) = delete;

  void Write(const void* Data, std::int64_t Count);
  // Deflates what is left, writes every piece in order and the check value. Raises
  // std::bad_alloc when memory ran out for any chunk, ECompressionError when zlib failed in one.
  // Nothing may be written afterwards.
  void Finish();

 private:
  struct TChunk;

  // Hands the chunk being filled to the workers (or deflates it here without them).
  void Submit(bool Last);
  void StartWorkers();
  void WorkerLoop();
  // Writes the oldest chunk once it is deflated, raising its failure, and keeps it for reuse.
  void WriteOldest();

  TStream* dest_;
  int threads_;
  // The chunk being filled, and chunks written out whose memory serves again: fresh memory
  // costs a page fault per page, more than deflating it at the fastest levels.
  std::shared_ptr<TChunk> filling_;
  std::vector<std::shared_ptr<TChunk>> spare_;
  // The last 32 KiB before the chunk being filled: its window.
  QByteArray window_;
  std::uint32_t adler_ = 1;
  bool finished_ = false;

  std::mutex mutex_;
  std::condition_variable work_, done_;
  // Chunks in stream order, deflated or not (only this side's), and those no worker took yet.
  std::deque<std::shared_ptr<TChunk>> chunks_;
  std::deque<std::shared_ptr<TChunk>> waiting_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace qel
