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
  try {
    for (int i = 0; i < Helpers; ++i) helpers_.emplace_back([this] { Help(); });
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
  while (true) {
    if (!ready_.empty() && (ready_.front()->read_ || !ready_.front()->claimed_)) break;
    if (ready_.empty() && ended_) {
      if (error_) std::rethrow_exception(error_);
      return nullptr;
    }
    // Nothing is filled and nobody fills: the grid's thread fills the next run itself.
    if (ready_.empty() && !filling_) {
      std::unique_ptr<TRun> run = Fill(lock);
      if (run->Blocks() == 0) {
        laid_.push_back(std::move(run));
        continue;
      }
      lock.unlock();
      run->ReadCells();
      return run;
    }
    gridWaits_ = true;
    changed_.wait(lock);
    gridWaits_ = false;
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

std::unique_ptr<TDocumentReadAhead::TRun> TDocumentReadAhead::Fill(std::unique_lock<std::mutex>& Lock) {
  filling_ = true;
  std::unique_ptr<TRun> run;
  if (laid_.empty()) {
    run = std::make_unique<TRun>(doc_.Version, unit_);
  } else {
    run = std::move(laid_.back());
    laid_.pop_back();
  }
  Lock.unlock();
  bool more = true;
  std::exception_ptr error;
  try {
    for (TDocumentBlock block; run->Blocks() < kRunBlocks && (more = doc_.ReadBlock(in_, block));)
      run->Take(block, false);
  } catch (...) {
    error = std::current_exception();
  }
  Lock.lock();
  filling_ = false;
  if (error || !more) {
    ended_ = true;
    error_ = error;
  }
  changed_.notify_all();
  return run;
}

void TDocumentReadAhead::Help() {
  std::unique_lock lock(mutex_);
  while (!stopped_) {
    if (!filling_ && !ended_ && ready_.size() < kRunsAhead) {
      std::unique_ptr<TRun> run = Fill(lock);
      if (run->Blocks() == 0) {
        laid_.push_back(std::move(run));
        continue;
      }
      unread_.push_back(run.get());
      ready_.push_back(std::move(run));
      changed_.notify_all();
    } else if (!unread_.empty() && !(gridWaits_ && unread_.front() == ready_.front().get())) {
      // The run the grid's thread waits for is left to that thread.
      ReadOldest(lock);
    } else if (ended_ && unread_.empty()) {
      return;
    } else {
      changed_.wait(lock);
    }
  }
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

}  // namespace qel
