#include "grid/documents/DocumentReadAhead.h"

#include <algorithm>

#include "grid/documents/GridDocument.h"

namespace qel {
namespace {

// Blocks in a run, and runs read ahead of the grid at most: enough to keep every thread busy,
// few enough that the records waiting take a few megabytes.
constexpr int kRunBlocks = 4096;
constexpr size_t kRunsAhead = 6;

// Threads reading records: the grid's thread and the inflating one are busy already.
int RecordReaders() {
  return std::clamp(static_cast<int>(std::thread::hardware_concurrency()) - 2, 1, 3);
}

// Raised inside the inflating thread when nobody takes its runs any more.
struct TReadingStopped {};

}  // namespace

TDocumentReadAhead::TRun::TRun(int Version, TUnitType Unit) : Cells(Version, Unit, kRunBlocks) {
  CellIndexes.reserve(kRunBlocks);
  cellEnds_.reserve(kRunBlocks);
}

void TDocumentReadAhead::TRun::AddCell(std::int32_t Index, QByteArrayView Payload) {
  CellIndexes.push_back(Index);
  cellBytes_.append(Payload);
  cellEnds_.push_back(cellBytes_.size());
}

void TDocumentReadAhead::TRun::ReadCells() {
  Cells.Clear();
  qsizetype start = 0;
  for (const qsizetype end : cellEnds_) {
    Cells.Read(QByteArrayView(cellBytes_).sliced(start, end - start));
    start = end;
  }
}

TDocumentReadAhead::TDocumentReadAhead(const TGridDocument& Doc, TPlainDocumentStream& In, TUnitType Unit)
    : doc_(Doc), in_(In), unit_(Unit) {
  try {
    for (int i = RecordReaders(); i > 0; --i) readers_.emplace_back([this] { ReadRecords(); });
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
  changed_.wait(lock, [this] { return (!ready_.empty() && ready_.front()->read_) || (ended_ && ready_.empty()); });
  if (ready_.empty()) {
    if (error_) std::rethrow_exception(error_);
    return nullptr;
  }
  std::unique_ptr<TRun> run = std::move(ready_.front());
  ready_.pop_front();
  lock.unlock();
  changed_.notify_all();
  return run;
}

void TDocumentReadAhead::GiveBack(std::unique_ptr<TRun> Run) {
  const std::lock_guard lock(mutex_);
  laid_.push_back(std::move(Run));
}

std::unique_ptr<TDocumentReadAhead::TRun> TDocumentReadAhead::EmptyRun() {
  std::unique_ptr<TRun> run;
  {
    const std::lock_guard lock(mutex_);
    if (laid_.empty()) return std::make_unique<TRun>(doc_.Version, unit_);
    run = std::move(laid_.back());
    laid_.pop_back();
  }
  run->CellIndexes.clear();
  run->Others.clear();
  run->cellBytes_.clear();
  run->cellEnds_.clear();
  run->read_ = false;
  return run;
}

void TDocumentReadAhead::Inflate() {
  std::unique_ptr<TRun> run;
  std::exception_ptr error;
  try {
    run = EmptyRun();
    doc_.ReadBlocks(in_, [&](const TDocumentBlock& Block) {
      if (Block.IsCell())
        run->AddCell(Block.Index, Block.Payload);
      else
        run->Others.push_back({static_cast<int>(run->CellIndexes.size()), Block.Payload.toByteArray()});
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
  lock.unlock();
  changed_.notify_all();
  return true;
}

void TDocumentReadAhead::ReadRecords() {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return !unread_.empty() || ended_ || stopped_; });
    if (stopped_ || unread_.empty()) return;
    TRun* run = unread_.front();
    unread_.pop_front();
    lock.unlock();
    run->ReadCells();
    lock.lock();
    run->read_ = true;
    changed_.notify_all();
  }
}

}  // namespace qel
