#include "grid/documents/DocumentReadAhead.h"

#include <algorithm>
#include <system_error>

#include "grid/documents/GridDocument.h"
#include "platform/core/Processors.h"

namespace qel {
namespace {

// Blocks in a run, and runs read ahead of the grid at most: enough to keep every thread busy,
// few enough that the records waiting stay in the processors' shared cache. A run's records are
// written on one processor and laid on another; each run made costs fresh pages as well.
constexpr int kRunBlocks = 1024;
constexpr size_t kRunsAhead = 6;
// Records read by one thread at a time: a thread that finds the records of its run being read
// waits for at most a chunk of another's.
constexpr int kChunkRecords = 128;

// Threads beside the grid's at most.
constexpr int kMostHelpers = 4;

}  // namespace

TDocumentReadAhead::TRun::TRun(int Version, TUnitType Unit) : Cells(Version, Unit, kRunBlocks) {
  CellIndexes.reserve(kRunBlocks);
  cellEnds_.reserve(kRunBlocks);
}

void TDocumentReadAhead::TRun::Take(const TDocumentBlock& Block, bool ReadNow) {
  if (!Block.IsCell()) {
    Others.push_back({static_cast<int>(CellIndexes.size()), Block.Payload.toByteArray()});
    return;
  }
  CellIndexes.push_back(Block.Index);
  if (ReadNow) {
    Cells.Read(Block.Payload);
    return;
  }
  cellBytes_.append(Block.Payload);
  cellEnds_.push_back(cellBytes_.size());
}

void TDocumentReadAhead::TRun::Filled() { Cells.Prepare(static_cast<int>(cellEnds_.size())); }

int TDocumentReadAhead::TRun::Chunks() const {
  return static_cast<int>((cellEnds_.size() + kChunkRecords - 1) / kChunkRecords);
}

void TDocumentReadAhead::TRun::ReadChunk(int Chunk) {
  const int first = Chunk * kChunkRecords;
  const int last = std::min(first + kChunkRecords, static_cast<int>(cellEnds_.size()));
  qsizetype start = first == 0 ? 0 : cellEnds_[static_cast<size_t>(first - 1)];
  for (int record = first; record < last; ++record) {
    const qsizetype end = cellEnds_[static_cast<size_t>(record)];
    Cells.ReadAt(record, QByteArrayView(cellBytes_).sliced(start, end - start));
    start = end;
  }
}

void TDocumentReadAhead::TRun::Empty() {
  claimed_ = read_ = 0;
  failure_ = nullptr;
  CellIndexes.clear();
  Others.clear();
  Cells.Clear();
  // Keeps its memory: a run's payloads take megabytes, which fresh would cost a page fault
  // every 4 KiB each time.
  cellBytes_.resize(0);
  cellEnds_.clear();
}

void TDocumentReadAhead::ForEachRun(const TGridDocument& Doc, TPlainDocumentStream& In, TUnitType Unit,
                                    const std::function<void(TRun&)>& Lay) {
  const int helpers = std::min(UsableProcessors() - 1, kMostHelpers);
  if (helpers < 1) return ReadInline(Doc, In, Unit, Lay);
  TDocumentReadAhead reader(Doc, In, Unit, helpers);
  while (std::unique_ptr<TRun> run = reader.Next()) {
    Lay(*run);
    reader.GiveBack(std::move(run));
  }
}

void TDocumentReadAhead::ReadInline(const TGridDocument& Doc, TPlainDocumentStream& In, TUnitType Unit,
                                    const std::function<void(TRun&)>& Lay) {
  TRun run(Doc.Version, Unit);
  const auto layRun = [&] {
    Lay(run);
    run.Empty();
  };
  for (TDocumentBlock block; Doc.ReadBlock(In, block);) {
    run.Take(block, true);
    if (run.Blocks() == kRunBlocks) layRun();
  }
  if (run.Blocks() > 0) layRun();
}

TDocumentReadAhead::TDocumentReadAhead(const TGridDocument& Doc, TPlainDocumentStream& In, TUnitType Unit,
                                       int Helpers)
    : doc_(Doc), in_(In), unit_(Unit) {
  helpers_.reserve(static_cast<size_t>(Helpers));
  try {
    for (int i = 0; i < Helpers; ++i) helpers_.emplace_back([this] { Help(); });
  } catch (const std::system_error&) {
    // The system starts no more threads (no memory for a stack): those started read, and the
    // grid's own thread, which reads alone when none did.
  } catch (...) {
    StopAll();
    throw;
  }
}

TDocumentReadAhead::~TDocumentReadAhead() { StopAll(); }

void TDocumentReadAhead::StopAll() {
  {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  changed_.notify_all();
  for (std::thread& helper : helpers_) helper.join();
}

std::unique_ptr<TDocumentReadAhead::TRun> TDocumentReadAhead::Next() {
  std::unique_lock lock(mutex_);
  while (ready_.empty()) {
    if (ended_) {
      if (error_) std::rethrow_exception(error_);
      return nullptr;
    }
    // Nothing is filled and nobody fills: the grid's thread fills the next run itself.
    if (!filling_) {
      std::unique_ptr<TRun> run = Fill(lock);
      if (run && run->Blocks() > 0) {
        FinishReading(*run, lock);
        return run;
      }
      if (run) laid_.push_back(std::move(run));
      continue;
    }
    changed_.wait(lock);
  }
  std::unique_ptr<TRun> run = std::move(ready_.front());
  ready_.pop_front();
  if (!unread_.empty() && unread_.front() == run.get()) unread_.pop_front();
  changed_.notify_all();
  FinishReading(*run, lock);
  return run;
}

void TDocumentReadAhead::FinishReading(TRun& Run, std::unique_lock<std::mutex>& Lock) {
  while (Run.claimed_ < Run.Chunks()) ReadChunk(Run, Lock);
  changed_.wait(Lock, [&Run] { return Run.read_ == Run.Chunks(); });
  if (Run.failure_) std::rethrow_exception(Run.failure_);
}

void TDocumentReadAhead::ReadChunk(TRun& Run, std::unique_lock<std::mutex>& Lock) {
  const int chunk = Run.claimed_++;
  Lock.unlock();
  std::exception_ptr failure;
  try {
    Run.ReadChunk(chunk);
  } catch (...) {
    failure = std::current_exception();
  }
  Lock.lock();
  if (failure) {
    if (!Run.failure_) Run.failure_ = failure;
    End(failure);
  }
  // Counted read however it ended: the grid's thread waits for every chunk of its run.
  if (++Run.read_ == Run.Chunks()) changed_.notify_all();
}

void TDocumentReadAhead::GiveBack(std::unique_ptr<TRun> Run) {
  // Emptied here: the grid shares the records' texts it laid, and drops the records' holds on
  // them while their counts are still in its own cache rather than pull each across to the
  // reading thread.
  Run->Empty();
  const std::lock_guard lock(mutex_);
  laid_.push_back(std::move(Run));
}

std::unique_ptr<TDocumentReadAhead::TRun> TDocumentReadAhead::Fill(std::unique_lock<std::mutex>& Lock) {
  filling_ = true;
  std::unique_ptr<TRun> run;
  if (!laid_.empty()) {
    run = std::move(laid_.back());
    laid_.pop_back();
  }
  Lock.unlock();
  bool more = true;
  std::exception_ptr error;
  try {
    if (!run) run = std::make_unique<TRun>(doc_.Version, unit_);
    error = TakeBlocks(*run, more);
    run->Filled();
  } catch (...) {
    // Memory ran out for the run itself: its blocks go with it, and the reading ends here.
    error = std::current_exception();
    if (run) run->Empty();
  }
  Lock.lock();
  filling_ = false;
  if (error || !more) End(error);
  changed_.notify_all();
  return run;
}

std::exception_ptr TDocumentReadAhead::TakeBlocks(TRun& Run, bool& More) {
  try {
    for (TDocumentBlock block; Run.Blocks() < kRunBlocks && (More = doc_.ReadBlock(in_, block));)
      Run.Take(block, false);
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

void TDocumentReadAhead::End(std::exception_ptr Error) {
  ended_ = true;
  if (!error_) error_ = std::move(Error);
  changed_.notify_all();
}

void TDocumentReadAhead::Help() {
  std::unique_lock lock(mutex_);
  try {
    HelpUntilEnd(lock);
  } catch (...) {
    // Memory ran out between runs: the reading ends with it, and the grid's thread raises it.
    if (!lock.owns_lock()) lock.lock();
    End(std::current_exception());
  }
}

void TDocumentReadAhead::HelpUntilEnd(std::unique_lock<std::mutex>& Lock) {
  while (!stopped_) {
    if (!filling_ && !ended_ && ready_.size() < kRunsAhead) {
      std::unique_ptr<TRun> run = Fill(Lock);
      if (!run) continue;
      if (run->Blocks() == 0) {
        laid_.push_back(std::move(run));
        continue;
      }
      // Offered to the grid before its chunks are offered to the helpers: should there be no
      // memory to note them, the grid reads them itself.
      TRun* offered = run.get();
      ready_.push_back(std::move(run));
      if (offered->Chunks() > 0) unread_.push_back(offered);
      changed_.notify_all();
    } else if (!unread_.empty()) {
      // The newest run first: the grid's thread reads what is left of the oldest when it comes
      // to it, so that the two seldom wait for each other's chunks.
      TRun& run = *unread_.back();
      if (run.claimed_ + 1 == run.Chunks()) unread_.pop_back();
      ReadChunk(run, Lock);
    } else if (ended_) {
      return;
    } else {
      changed_.wait(Lock);
    }
  }
}

}  // namespace qel
