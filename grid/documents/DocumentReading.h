#pragma once
// Checked reads shared by the parsers of the document's layouts: a field that is missing or
// claims more than the data holds is damage, and raises EReadError naming it.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace qel {

class TRecordReader;

namespace docread {

[[noreturn]] void Damaged(const QString& Fault);
// Exactly Count bytes, named What when they are not there.
QByteArray TakeExactly(TRecordReader& In, std::int32_t Count, const QString& What);
std::int32_t TakeInt32(TRecordReader& In, const QString& What);

}  // namespace docread
}  // namespace qel
