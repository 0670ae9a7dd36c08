/*
 * Keeps copies of rich text documents in a list ordered by last use, with a hash from their bytes
 * to the list entry; the iterators in the hash stay good because a list never moves its entries.
 */
#include "platform/richtext/RichDocumentCache.h"

#include <QTextDocument>
#include <algorithm>

#include "platform/richtext/RichEdit.h"
#include "platform/richtext/RichText.h"

namespace qel {

TRichDocumentCache::TRichDocumentCache(int Capacity) : capacity_(std::max(Capacity, 1)) {}

TRichDocumentCache::~TRichDocumentCache() = default;

std::optional<QTextDocument*> TRichDocumentCache::Find(const QByteArray& Bytes) {
  const auto found = index_.constFind(Bytes);
  if (found == index_.constEnd()) return std::nullopt;
  entries_.splice(entries_.begin(), entries_, found.value());
  return entries_.front().document.get();
}

QTextDocument* TRichDocumentCache::Keep(const QByteArray& Bytes, TCustomRichEdit* Edit) {
  // An older entry of the same bytes goes first, so that keeping them anew neither leaves a stale
  // iterator nor pushes out another entry.
  if (const auto found = index_.constFind(Bytes); found != index_.constEnd()) {
    entries_.erase(found.value());
    index_.erase(found);
  }
  if (Count() >= capacity_) {
    index_.remove(entries_.back().bytes);
    entries_.pop_back();
  }
  std::unique_ptr<QTextDocument> copy;
  if (Edit) {
    copy.reset(Edit->Document().clone());
    PrepareRichDocument(*copy);
  }
  entries_.push_front(TEntry{Bytes, std::move(copy)});
  index_.insert(Bytes, entries_.begin());
  return entries_.front().document.get();
}

void TRichDocumentCache::Clear() {
  index_.clear();
  entries_.clear();
}

}  // namespace qel
