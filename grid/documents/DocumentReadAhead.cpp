#include "grid/documents/DocumentReadAhead.h"

#include <algorithm>

#include "grid/documents/GridDocument.h"
#include "platform/core/Processors.h"

namespace qel {
namespace {

// Blocks in a run, and runs read ahead of the grid at most: enough to keep every thread busy,
// few enough that the records waiting take a few megabytes.
constexpr int kRunBlocks = 4096;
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

void TDocumentReadAhead::TRun::Empty() {
  CellIndexes.clear();
  Others.clear();
  cellBytes_.clear();
  cellEnds_.clear();
  read_ = false;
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
    run.ReadCells();
    Lay(run);
    run.Empty();
  };
  Doc.ReadBlocks(In, [&](const TDocumentBlock& Block) {
    if (Block.IsCell())
      run.AddCell(Block.Index, Block.Payload);
    else
      run.Others.push_back({static_cast<int>(run.CellIndexes.size()), Block.Payload.toByteArray()});
    if (run.Blocks() == kRunBlocks) layRun();
  });
  if (run.Blocks() > 0) layRun();
}

TDocumentReadAhead::TDocumentReadAhead(const TGridDocument& Doc, TPlainDocumentStream& In, TUnitType Unit,
                                       int Threads)
    : doc_(Doc), in_(In), unit_(Unit), inflaterReads_(Threads == 1) {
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
  run->Empty();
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
  if (inflaterReads_) {
    Run->ReadCells();
    Run->read_ = true;  // before another thread can see the run
  }
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return ready_.size() < kRunsAhead || stopped_; });
  if (stopped_) return false;
  if (!inflaterReads_) unread_.push_back(Run.get());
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
