#include "grid/documents/DocumentReadAhead.h"

#include <algorithm>

#include "grid/documents/GridDocument.h"
#include "platform/core/Processors.h"

namespace qel {
namespace {

// Blocks in a run, and runs read ahead of the grid at most: enough to keep every thread busy,
// few enough that the records waiting stay in the processors' shared cache. A run's records are
// written on one processor and laid on another; each run made costs fresh pages as well.
constexpr int kRunBlocks = 1024;
constexpr size_t kRunsAhead = 6;

// Threads beside the grid's: one inflating, up to three reading records.
constexpr int kMostThreads = 4;

// Raised inside the inflating thread when nobody takes its runs any more.
struct TReadingStopped {};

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

void TDocumentReadAhead::TRun::ReadCells() {
  qsizetype start = 0;
  for (const qsizetype end : cellEnds_) {
    Cells.Read(QByteArrayView(cellBytes_).sliced(start, end - start));
    start = end;
  }
}

void TDocumentReadAhead::TRun::Empty() {
  claimed_ = read_ = false;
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
  const int threads = std::min(UsableProcessors() - 1, kMostThreads);
  if (threads < 1) return ReadInline(Doc, In, Unit, Lay);
  TDocumentReadAhead reader(Doc, In, Unit, threads);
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
  Doc.ReadBlocks(In, [&](const TDocumentBlock& Block) {
    run.Take(Block, true);
    if (run.Blocks() == kRunBlocks) layRun();
  });
  if (run.Blocks() > 0) layRun();
}

TDocumentReadAhead::TDocumentReadAhead(const TGridDocument& Doc, TPlainDocumentStream& In, TUnitType Unit,
                                       int Threads)
    : doc_(Doc), in_(In), unit_(Unit) {
  try {
    for (int i = Threads - 1; i > 0; --i) readers_.emplace_back([this] { ReadRecords(); });
    inflater_ = std::thread([this] { Inflate(); });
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
  if (inflater_.joinable()) inflater_.join();
  for (std::thread& reader : readers_) reader.join();
}

std::unique_ptr<TDocumentReadAhead::TRun> TDocumentReadAhead::Next() {
  std::unique_lock lock(mutex_);
  gridWaits_ = true;
  changed_.wait(lock, [this] {
    return (!ready_.empty() && (ready_.front()->read_ || !ready_.front()->claimed_)) || (ended_ && ready_.empty());
  });
  gridWaits_ = false;
  if (ready_.empty()) {
    if (error_) std::rethrow_exception(error_);
    return nullptr;
  }
  std::unique_ptr<TRun> run = std::move(ready_.front());
  ready_.pop_front();
  // Nobody reads the run yet: the grid's thread reads it rather than wait.
  const bool unread = !run->claimed_;
  if (unread) unread_.pop_front();
  lock.unlock();
  changed_.notify_all();
  if (unread) run->ReadCells();
  return run;
}

void TDocumentReadAhead::GiveBack(std::unique_ptr<TRun> Run) {
  // Emptied here: the grid shares the records' texts it laid, and drops the records' holds on
  // them while their counts are still in its own cache rather than pull each across to the
  // reading thread.
  Run->Empty();
  const std::lock_guard lock(mutex_);
  laid_.push_back(std::move(Run));
}

std::unique_ptr<TDocumentReadAhead::TRun> TDocumentReadAhead::EmptyRun() {
  const std::lock_guard lock(mutex_);
  if (laid_.empty()) return std::make_unique<TRun>(doc_.Version, unit_);
  std::unique_ptr<TRun> run = std::move(laid_.back());
  laid_.pop_back();
  return run;
}

void TDocumentReadAhead::Inflate() {
  std::unique_ptr<TRun> run;
  std::exception_ptr error;
  try {
    run = EmptyRun();
    doc_.ReadBlocks(in_, [&](const TDocumentBlock& Block) {
      run->Take(Block, false);
      if (run->Blocks() == kRunBlocks && !Hand(std::exchange(run, EmptyRun()))) throw TReadingStopped();
    });
  } catch (const TReadingStopped&) {
    return;
  } catch (...) {
    error = std::current_exception();
  }
  if (run && run->Blocks() > 0 && !Hand(std::move(run))) return;
  {
    const std::lock_guard lock(mutex_);
    ended_ = true;
    error_ = error;
  }
  changed_.notify_all();
}

bool TDocumentReadAhead::Hand(std::unique_ptr<TRun> Run) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return ready_.size() < kRunsAhead || stopped_; });
  if (stopped_) return false;
  unread_.push_back(Run.get());
  ready_.push_back(std::move(Run));
  changed_.notify_all();
  // Without reader threads the inflating thread reads the records, except those of the run the
  // grid's thread waits for, which that thread reads itself.
  if (readers_.empty() && !(gridWaits_ && unread_.front() == ready_.front().get())) ReadOldest(lock);
  return true;
}

void TDocumentReadAhead::ReadOldest(std::unique_lock<std::mutex>& Lock) {
  TRun* run = unread_.front();
  unread_.pop_front();
  run->claimed_ = true;
  Lock.unlock();
  run->ReadCells();
  Lock.lock();
  run->read_ = true;
  changed_.notify_all();
}

void TDocumentReadAhead::ReadRecords() {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return !unread_.empty() || ended_ || stopped_; });
    if (stopped_ || unread_.empty()) return;
    ReadOldest(lock);
  }
}

}  // namespace qel
