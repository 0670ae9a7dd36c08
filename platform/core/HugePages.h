#pragma once
#include <QByteArray>
#include <cstddef>

namespace qel {

// Asks the kernel to back the whole 2 MiB pages of a large byte array with huge pages before
// the array is filled. Filling fresh memory costs a page fault per page, which on some machines
// (virtual ones above all) takes longer than writing the bytes: a block of many megabytes then
// faults once per 2 MiB instead of once per 4 KiB. Only advice: blocks of less than a huge
// page, and systems without transparent huge pages, stay as they are.
//
// A block the allocator gave a mapping of its own is advised whole, up to the end of its
// mapping: advice on part of a mapping splits it, and a split mapping can no longer be grown in
// place, so that every later growth of the array would copy it into fresh memory.
void AdviseHugePages(QByteArray& Block);
// The same for a block as the allocator gave it (malloc, or operator new over it), before it is
// filled.
void AdviseHugePages(void* Block);

// Advises huge pages as above, then maps the pages of the block's bytes From to End writable in
// one request, for a block that is about to be filled that far. A mapped page stays taken for as
// long as the block lives: map what the filling reaches, never an estimate beyond it. Where a page fault is slow (on
// virtual machines it can take longer than 10 us) a block filled by faults spent most of its time
// in them: measured on such a machine, filling 35 MB took 143-213 ms in small pages and 12-60 ms
// in huge ones faulted one by one, 9-19 ms mapped at once. Only a hint, as above; kernels without
// the request leave the block to fault as it is filled.
void PrepareToFill(QByteArray& Block, qsizetype End, qsizetype From = 0);
void PrepareToFill(void* Block, std::size_t Bytes);

}  // namespace qel
