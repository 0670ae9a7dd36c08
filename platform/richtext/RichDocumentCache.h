#pragma once
// Rich text read once and kept by its bytes, so that content drawn again and again unchanged is
// neither read nor laid out anew. Changed content is other bytes, so an entry never goes stale;
// the entries used longest ago make room when the cache is full.
#include <QByteArray>
#include <QHash>
#include <list>
#include <memory>
#include <optional>

class QTextDocument;

namespace qel {

class TCustomRichEdit;

class TRichDocumentCache {
 public:
  explicit TRichDocumentCache(int Capacity);
  ~TRichDocumentCache();
  TRichDocumentCache(const TRichDocumentCache&) = delete;
  TRichDocumentCache& operator=(const TRichDocumentCache&) = delete;

  // The document kept for Bytes (null: they could not be read); none when they were never kept.
  std::optional<QTextDocument*> Find(const QByteArray& Bytes);
  // Keeps a copy of Edit's content as the document of Bytes and answers it; a null Edit
  // records that the bytes cannot be read.
  QTextDocument* Keep(const QByteArray& Bytes, TCustomRichEdit* Edit);
  int Count() const { return int(entries_.size()); }
  void Clear();

 private:
  struct TEntry {
    QByteArray bytes;
    std::unique_ptr<QTextDocument> document;
  };
  using TEntries = std::list<TEntry>;  // the one used last first

  int capacity_;
  TEntries entries_;
  QHash<QByteArray, TEntries::iterator> index_;
};

}  // namespace qel
