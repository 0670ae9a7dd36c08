#pragma once
// TBlockPool: blocks of one size, carved from regions of 2 MiB that the pool maps itself.
//
// A grid holds a million cells and hundreds of thousands of attribute records, each a small
// heap block. Taking them one by one from the general allocator costs a call and a page fault
// per 4 KiB of fresh memory; on a virtual machine the faults alone take a third of a document's
// load. A pool's regions are advised to be backed by huge pages, so that filling one faults
// once, and its blocks come off a free list or the region's unused end.
//
// A block finds its region from its address, the regions being aligned to their size, so a
// block goes back to its pool without one being named. A region whose last block goes back is
// returned to the system, except the one blocks are being taken from. Thread-safe.
//
// Under the address sanitizer the pool hands out blocks of the general allocator instead, so
// that the sanitizer keeps watching every block's life.
#include <cstddef>
#include <mutex>

namespace qel {

class TBlockPool {
 public:
  // Blocks of Size bytes, aligned to Alignment: at most that of any heap block (16), which is
  // all the general allocator promises when the pool hands out its blocks under the sanitizer.
  TBlockPool(std::size_t Size, std::size_t Alignment);
  TBlockPool(const TBlockPool&) = delete;
  TBlockPool& operator=(const TBlockPool&) = delete;

  // Raises std::bad_alloc when the system has no memory left.
  void* Allocate();
  // A block Allocate of any pool handed out.
  static void Free(void* Block);

 private:
  struct TRegion;

  TRegion* TakeRegion();
  void Release(TRegion& Region, void* Block);

  std::size_t size_;
  std::size_t firstBlock_;  // offset of a region's first block
  std::mutex mutex_;
  TRegion* current_ = nullptr;  // blocks are taken from here
  TRegion* partial_ = nullptr;  // other regions with free blocks, linked
};

// Class-level allocation of T's objects from one pool for T; a class derived from T, of another
// size, goes to the general allocator.
template <class T>
struct TPooledBlocks {
  static void* operator new(std::size_t Size) {
    return Size == sizeof(T) ? Pool().Allocate() : ::operator new(Size);
  }
  static void operator delete(void* Block, std::size_t Size) {
    if (Size == sizeof(T))
      TBlockPool::Free(Block);
    else
      ::operator delete(Block);
  }

 private:
  static TBlockPool& Pool() {
    // Never destroyed: objects freed while the program ends still find it.
    static TBlockPool* const pool = new TBlockPool(sizeof(T), alignof(T));
    return *pool;
  }
};

}  // namespace qel
