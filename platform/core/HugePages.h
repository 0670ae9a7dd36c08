#pragma once
#include <cstdint>

namespace qel {

// Asks the kernel to back the whole 2 MiB pages inside a large block of memory with huge pages
// before the block is filled. Filling fresh memory costs a page fault per page, which on some
// machines (virtual ones above all) takes longer than writing the bytes: a block of many
// megabytes then faults once per 2 MiB instead of once per 4 KiB. Only advice: blocks of less
// than a huge page, and systems without transparent huge pages, stay as they are.
void AdviseHugePages(void* Data, std::int64_t Bytes);

}  // namespace qel
