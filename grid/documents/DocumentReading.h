#pragma once
// Checked reads shared by the parsers of the document's layouts: a field that is missing or
// claims more than the data holds is damage, and raises EReadError naming it.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>

#include "platform/core/Streams.h"

namespace qel {

class TRecordReader;

// Reads bytes held elsewhere, which must outlive it, without copying them: a memory stream over
// them, so that the record readers take their fields straight from memory. It cannot be
// written: a document's parts are read where the document holds them.
class TByteViewStream : public TMemoryStream {
 public:
  explicit TByteViewStream(QByteArrayView Bytes)
      : TMemoryStream(QByteArray::fromRawData(Bytes.data(), Bytes.size())) {}
  std::int64_t Write(const void*, std::int64_t) override { return 0; }
  void SetSize(std::int64_t NewSize) override { TStream::SetSize(NewSize); }
};

namespace docread {

[[noreturn]] void Damaged(const QString& Fault);
// Exactly Count bytes, named What when they are not there.
QByteArray TakeExactly(TRecordReader& In, std::int32_t Count, const QString& What);
// The same bytes as a view of Whole, the bytes In reads.
QByteArrayView TakeView(TRecordReader& In, QByteArrayView Whole, std::int32_t Count,
                        const QString& What);
std::int32_t TakeInt32(TRecordReader& In, const QString& What);

// The folder of the document file that is loading, against which the links its objects store
// relative to it are resolved; empty while a document of no file loads (such links are then
// refused, never taken relative to the program's working folder).
const QString& DocumentFolder();
// Names the folder of the document file that loads while it lives.
class TDocumentFolderScope {
 public:
  explicit TDocumentFolderScope(const QString& DocumentFile);
  ~TDocumentFolderScope();
  TDocumentFolderScope(const TDocumentFolderScope&) = delete;
  TDocumentFolderScope& operator=(const TDocumentFolderScope&) = delete;

 private:
  QString outer_;
};

}  // namespace docread
}  // namespace qel
