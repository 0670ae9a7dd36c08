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

// Reads bytes held elsewhere, which must outlive it, without copying them. It cannot be
// written: a document's parts are read where the document holds them.
class TByteViewStream : public TStream {
 public:
  explicit TByteViewStream(QByteArrayView Bytes) : bytes_(Bytes) {}
  std::int64_t Read(void* Buffer, std::int64_t Count) override;
  std::int64_t Write(const void*, std::int64_t) override { return 0; }
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
  std::int64_t Size() override { return bytes_.size(); }

 private:
  QByteArrayView bytes_;
  std::int64_t position_ = 0;
};

namespace docread {

[[noreturn]] void Damaged(const QString& Fault);
// Exactly Count bytes, named What when they are not there.
QByteArray TakeExactly(TRecordReader& In, std::int32_t Count, const QString& What);
// The same bytes as a view of Whole, the bytes In reads.
QByteArrayView TakeView(TRecordReader& In, QByteArrayView Whole, std::int32_t Count,
                        const QString& What);
std::int32_t TakeInt32(TRecordReader& In, const QString& What);

}  // namespace docread
}  // namespace qel
