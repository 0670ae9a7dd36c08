#pragma once
// TDocumentReadAhead: the blocks of a grid document read ahead of the grid, on threads of their
// own, while the grid's thread lays the ones read before into its cells. Reading a block means
// inflating it and, for a cell, reading and checking its record, which is more than half of a
// document's load; laying it needs the grid, which only its own thread may touch.
//
// The blocks are inflated and gathered in runs, one run at a time by whichever thread comes to
// it, so that the runs come in stored order; the records of a run are read a chunk at a time,
// each chunk by one thread. The helping threads fill runs while few wait ahead of the grid and
// read the chunks that nobody reads yet, of the newest run first. The grid takes the runs in
// stored order; it reads the chunks of its next run that nobody reads yet itself, and fills the
// next run itself when none is filled and nobody fills one, rather than wait: on a busy machine
// a helper may wait long for a processor, and the grid's thread then goes on alone as it would
// on one. The threads never outnumber the
// processors the process may use; with one, the grid's own thread does it all, a run at a time.
// What ends the reading (damage found in a block or a record) comes at its place: a damaged
// record when its cell is laid, damage between blocks after the last run, so that the grid lays
// every block before it, as a reader of one block at a time would. Memory that runs out on any
// thread ends the reading as well, at once and once: the grid's thread raises it (std::bad_alloc)
// in its turn, once no thread reads the run it takes, and the load fails as it would had the
// grid's own thread read alone.
#include <QByteArray>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "grid/model/CellInfo.h"

namespace qel {

struct TDocumentBlock;
class TGridDocument;
class TPlainDocumentStream;

class TDocumentReadAhead {
 public:
  // A block other than a cell: an embedded object, a chart, print settings.
  struct TOtherBlock {
    int CellsBefore;  // how many of the run's cells come before it
    QByteArray Payload;
  };
  struct TRun {
    TRun(int Version, TUnitType Unit);
    TCellRecordRun Cells;
    std::vector<std::int32_t> CellIndexes;
    std::vector<TOtherBlock> Others;

   private:
    friend class TDocumentReadAhead;
    // Takes Block in: a cell's record read at once when ReadNow, else its payload copied to be
    // read later by another thread (the payload is valid only while the block is handed on).
    void Take(const TDocumentBlock& Block, bool ReadNow);
    // The payloads copied are all taken: their records are read a chunk at a time.
    void Filled();
    int Chunks() const;
    // Reads the records of chunk Chunk of the payloads copied.
    void ReadChunk(int Chunk);
    int Blocks() const { return static_cast<int>(CellIndexes.size() + Others.size()); }
    void Empty();

    QByteArray cellBytes_;            // the cells' payloads copied, one after the other
    std::vector<qsizetype> cellEnds_;  // where each ends in cellBytes_
    int claimed_ = 0;  // chunks a thread reads or has read
    int read_ = 0;     // chunks read
    std::exception_ptr failure_;  // what ended the reading of a chunk (memory that ran out)
  };

  // Hands Lay every run of In's blocks, read, in stored order; what ends the reading raises
  // after the runs before it are laid.
  static void ForEachRun(const TGridDocument& Doc, TPlainDocumentStream& In, TUnitType Unit,
                         const std::function<void(TRun&)>& Lay);

  // Stops the reading where it is.
  ~TDocumentReadAhead();
  TDocumentReadAhead(const TDocumentReadAhead&) = delete;
  TDocumentReadAhead& operator=(const TDocumentReadAhead&) = delete;

 private:
  // Starts Helpers threads (at least one) reading In's blocks beside the grid's, or as many as
  // the system starts; Doc and In must outlive the reader.
  TDocumentReadAhead(const TGridDocument& Doc, TPlainDocumentStream& In, TUnitType Unit, int Helpers);
  // The grid's thread reads and lays every run itself.
  static void ReadInline(const TGridDocument& Doc, TPlainDocumentStream& In, TUnitType Unit,
                         const std::function<void(TRun&)>& Lay);

  // The next run, read; null after the last, or what ended the reading raised then.
  std::unique_ptr<TRun> Next();
  // A run laid: its memory serves the reading again, warm, instead of fresh pages.
  void GiveBack(std::unique_ptr<TRun> Run);
  // A helping thread's work, until the reading ends or stops. What it raises (memory that ran
  // out) ends the reading, and the grid's thread raises it in its turn.
  void Help();
  void HelpUntilEnd(std::unique_lock<std::mutex>& Lock);
  // A run filled with the next blocks, their payloads copied, Lock released meanwhile; only one
  // thread fills at a time. The document's end, or what ended the reading, is noted with it.
  // Raises nothing: null when there was no memory for a run, which ended the reading.
  std::unique_ptr<TRun> Fill(std::unique_lock<std::mutex>& Lock);
  // Takes the next blocks into Run; answers what ended the reading among them (damage found).
  std::exception_ptr TakeBlocks(TRun& Run, bool& More);
  // The reading ends, with Error unless one came before it.
  void End(std::exception_ptr Error);
  // Reads the next chunk of Run that nobody reads yet, without holding Lock meanwhile. What
  // ends its reading (memory that ran out) is kept with the run and ends the reading; it raises
  // nothing.
  void ReadChunk(TRun& Run, std::unique_lock<std::mutex>& Lock);
  // Reads every chunk of Run that nobody reads yet, then waits for those others read; raises
  // what ended the reading of any of them, once no thread reads the run any more.
  void FinishReading(TRun& Run, std::unique_lock<std::mutex>& Lock);
  void StopAll();

  const TGridDocument& doc_;
  TPlainDocumentStream& in_;
  TUnitType unit_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<TRun>> ready_;  // filled, in stored order
  std::deque<TRun*> unread_;                 // runs of ready_ with chunks no thread reads yet,
                                             // in stored order
  std::vector<std::unique_ptr<TRun>> laid_;
  bool filling_ = false;  // a thread fills a run
  bool ended_ = false;    // the last run is filled
  std::exception_ptr error_;  // what ended the reading, if not the document's end
  bool stopped_ = false;  // nobody takes runs any more
  std::vector<std::thread> helpers_;
};

}  // namespace qel
