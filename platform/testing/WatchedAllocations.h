#pragma once
// Every plain form of the global operator new and delete, replaced for a test program that
// watches what it allocates: include this header in exactly one source file of the program and
// define qel::testing::AllocationGiven there. Each block is given back the way it was taken
// (libraries call the nothrow and array forms too).
#include <cstdlib>
#include <new>

namespace qel::testing {
// Called before each allocation of operator new: false makes it fail, as it does once memory
// runs out.
bool AllocationGiven(std::size_t Size);
}  // namespace qel::testing

void* operator new(std::size_t Size, const std::nothrow_t&) noexcept {
  if (!qel::testing::AllocationGiven(Size)) return nullptr;
  return std::malloc(Size == 0 ? 1 : Size);
}
void* operator new(std::size_t Size) {
  if (void* block = operator new(Size, std::nothrow)) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t Size) { return operator new(Size); }
void* operator new[](std::size_t Size, const std::nothrow_t&) noexcept { return operator new(Size, std::nothrow); }
void operator delete(void* Block) noexcept { std::free(Block); }
void operator delete(void* Block, std::size_t) noexcept { std::free(Block); }
void operator delete(void* Block, const std::nothrow_t&) noexcept { std::free(Block); }
void operator delete[](void* Block) noexcept { std::free(Block); }
void operator delete[](void* Block, std::size_t) noexcept { std::free(Block); }
void operator delete[](void* Block, const std::nothrow_t&) noexcept { std::free(Block); }
