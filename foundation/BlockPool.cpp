/*
 * Serves requests from a current region, freed blocks first and untouched space after, and swaps
 * in another region when that one is full. Under the pool's mutex a region is either current,
 * listed as partly free, or full and reachable only through the addresses of its blocks. Freeing a
 * block leads through its region's header to the owning pool, which relists or unmaps the region.
 */
#include "foundation/BlockPool.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define QEL_POOL_WATCHED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QEL_POOL_WATCHED 1
#endif
#endif

namespace qel {
namespace {

constexpr std::uintptr_t kRegionBytes = std::uintptr_t{1} << 21;

// A fresh mapping of kRegionBytes aligned to its size: twice as much is mapped and the ends
// around the aligned part are given back.
void* MapAlignedRegion() {
  void* mapped = mmap(nullptr, 2 * kRegionBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  // Rounds up to the next multiple of 2 MiB: a start of 0x300000 gives 0x400000, so 0x100000 bytes
  // go back in front and as many behind.
  const std::uintptr_t aligned = (start + kRegionBytes - 1) & ~(kRegionBytes - 1);
  if (aligned > start) munmap(mapped, aligned - start);
  if (const std::uintptr_t tail = start + 2 * kRegionBytes - (aligned + kRegionBytes))
    munmap(reinterpret_cast<void*>(aligned + kRegionBytes), tail);
  madvise(reinterpret_cast<void*>(aligned), kRegionBytes, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

}  // namespace

struct TBlockPool::TRegion {
  TBlockPool* Pool;
  TRegion* Next = nullptr;  // in the pool's list of partly used regions
  TRegion* Prev = nullptr;
  bool Listed = false;
  void* FreeList = nullptr;  // blocks given back, each holding the next one's address
  char* Unused;              // the part never handed out starts here
  std::size_t Live = 0;

  TRegion(TBlockPool* Owner, std::size_t FirstBlock)
      : Pool(Owner), Unused(reinterpret_cast<char*>(this) + FirstBlock) {}

  char* End() { return reinterpret_cast<char*>(this) + kRegionBytes; }
  bool Full(std::size_t Size) { return !FreeList && Unused + Size > End(); }
  static TRegion& Of(void* Block) {
    return *reinterpret_cast<TRegion*>(reinterpret_cast<std::uintptr_t>(Block) & ~(kRegionBytes - 1));
  }
};

// Both sizes round up to the alignment, so 20 bytes at alignment 8 take 24.
TBlockPool::TBlockPool(std::size_t Size, std::size_t Alignment)
    : size_((Size + Alignment - 1) / Alignment * Alignment),
      firstBlock_((sizeof(TRegion) + Alignment - 1) / Alignment * Alignment) {
  // A freed block stores the free-list link in its own first bytes, so it must have room for a
  // pointer.
  if (size_ < sizeof(void*)) size_ = sizeof(void*);
}

void* TBlockPool::Allocate() {
#ifdef QEL_POOL_WATCHED
  return ::operator new(size_);
#else
  const std::lock_guard lock(mutex_);
  // A full region is dropped here without being listed; Release lists it once a block comes back.
  if (!current_ || current_->Full(size_)) current_ = TakeRegion();
  TRegion& region = *current_;
  void* block = region.FreeList;
  if (block) {
    region.FreeList = *static_cast<void**>(block);
  } else {
    block = region.Unused;
    region.Unused += size_;
  }
  ++region.Live;
  return block;
#endif
}

void TBlockPool::Free(void* Block) {
  if (!Block) return;
#ifdef QEL_POOL_WATCHED
  ::operator delete(Block);
#else
  // Reading the header before locking works because the block still counts as live, which keeps
  // its region mapped.
  TRegion& region = TRegion::Of(Block);
  region.Pool->Release(region, Block);
#endif
}

// A region with free blocks from the list, else a new one.
TBlockPool::TRegion* TBlockPool::TakeRegion() {
  if (TRegion* region = partial_) {
    partial_ = region->Next;
    if (partial_) partial_->Prev = nullptr;
    region->Listed = false;
    return region;
  }
  return new (MapAlignedRegion()) TRegion(this, firstBlock_);
}

void TBlockPool::Release(TRegion& Region, void* Block) {
  const std::lock_guard lock(mutex_);
  *static_cast<void**>(Block) = Region.FreeList;
  Region.FreeList = Block;
  --Region.Live;
  // The current region stays mapped even when empty, since Allocate will use it next.
  if (&Region == current_) return;
  if (Region.Live == 0) {
    if (Region.Listed) {
      (Region.Prev ? Region.Prev->Next : partial_) = Region.Next;
      if (Region.Next) Region.Next->Prev = Region.Prev;
    }
    // The header lies inside the mapping, so unlinking must come first.
    munmap(&Region, kRegionBytes);
  } else if (!Region.Listed) {
    Region.Next = partial_;
    Region.Prev = nullptr;
    if (partial_) partial_->Prev = &Region;
    partial_ = &Region;
    Region.Listed = true;
  }
}

}  // namespace qel
