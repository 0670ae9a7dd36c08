#pragma once
// Stored records described as tables of (field number, encoding, value). A test writes the
// table it expects once and derives from it the exact bytes of the whole record and of any
// record cut short after a field.
#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <cstring>
#include <vector>

#include "platform/core/AnsiText.h"
#include "platform/core/Types.h"

namespace qel::testing {

enum class Encoding { Tag, Text, AnsiText, Int32, Int16, Byte, Double, Extended, Blob, Raw };

struct RecordField {
  int No;
  Encoding Kind;
  qint64 Int = 0;
  double Real = 0;
  QString Text;
  QByteArray Bytes;
};

inline RecordField Tag(const char* tag) { return {0, Encoding::Tag, 0, 0, {}, QByteArray(tag)}; }
inline RecordField Text(int no, const QString& text) {
  return {no, Encoding::Text, 0, 0, text, {}};
}
inline RecordField AnsiText(int no, const QString& text) {
  return {no, Encoding::AnsiText, 0, 0, text, {}};
}
inline RecordField Int32(int no, qint64 value) { return {no, Encoding::Int32, value, 0, {}, {}}; }
inline RecordField Int16(int no, qint64 value) { return {no, Encoding::Int16, value, 0, {}, {}}; }
inline RecordField Byte(int no, qint64 value) { return {no, Encoding::Byte, value, 0, {}, {}}; }
inline RecordField Bool(int no, bool value) {
  return {no, Encoding::Byte, value ? 1 : 0, 0, {}, {}};
}
inline RecordField Double(int no, double value) { return {no, Encoding::Double, 0, value, {}, {}}; }
inline RecordField Extended(int no, double value) {
  return {no, Encoding::Extended, 0, value, {}, {}};
}
// Ten stored bytes of an extended value, kept as they are.
inline RecordField ExtendedBytes(int no, const QByteArray& bytes) {
  return {no, Encoding::Raw, 0, 0, {}, bytes};
}
inline RecordField Blob(int no, const QByteArray& bytes) {
  return {no, Encoding::Blob, 0, 0, {}, bytes};
}
// Bytes written as they are (a font record, a nested structure).
inline RecordField Raw(int no, const QByteArray& bytes) {
  return {no, Encoding::Raw, 0, 0, {}, bytes};
}

inline QByteArray LittleEndian(qint64 value, int width) {
  QByteArray bytes(width, '\0');
  for (int i = 0; i < width; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

inline QByteArray EncodeField(const RecordField& f) {
  switch (f.Kind) {
    case Encoding::Tag:
    case Encoding::Raw:
      return f.Bytes;
    case Encoding::Text: {
      QByteArray body(f.Text.size() * 2, '\0');
      qToLittleEndian<char16_t>(f.Text.constData(), f.Text.size(), body.data());
      return LittleEndian(body.size(), 4) + body;
    }
    case Encoding::AnsiText: {
      const QByteArray body = WideToAnsi(f.Text);
      return LittleEndian(body.size(), 4) + body;
    }
    case Encoding::Int32:
      return LittleEndian(f.Int, 4);
    case Encoding::Int16:
      return LittleEndian(f.Int, 2);
    case Encoding::Byte:
      return LittleEndian(f.Int, 1);
    case Encoding::Double: {
      qint64 bits;
      std::memcpy(&bits, &f.Real, sizeof bits);
      return LittleEndian(bits, 8);
    }
    case Encoding::Extended: {
      const TExtendedBytes bytes = EncodeExtended(f.Real);
      return QByteArray(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    case Encoding::Blob:
      return LittleEndian(f.Bytes.size(), 4) + f.Bytes;
  }
  return {};
}

// The record's bytes up to and including field LastNo, the tag always.
inline QByteArray Encode(const std::vector<RecordField>& fields, int lastNo = 1 << 30) {
  QByteArray bytes;
  for (const RecordField& f : fields)
    if (f.No <= lastNo) bytes += EncodeField(f);
  return bytes;
}

// The number of the first field whose bytes differ from Actual's, "" when all agree: a
// readable account of a mismatch.
inline QString FirstDifference(const QByteArray& actual, const std::vector<RecordField>& fields) {
  int at = 0;
  for (const RecordField& f : fields) {
    const QByteArray expected = EncodeField(f);
    if (actual.mid(at, expected.size()) != expected)
      return QStringLiteral("field %1: expected %2, got %3")
          .arg(f.No)
          .arg(QString::fromLatin1(expected.toHex()))
          .arg(QString::fromLatin1(actual.mid(at, expected.size()).toHex()));
    at += expected.size();
  }
  return at == actual.size() ? QString()
                             : QStringLiteral("%1 bytes too many").arg(actual.size() - at);
}

// Fields 1..LastNo of First, the rest of Second: what a record cut after LastNo leaves in a
// cell or column that held Second before.
inline std::vector<RecordField> Splice(const std::vector<RecordField>& first,
                                       const std::vector<RecordField>& second, int lastNo) {
  std::vector<RecordField> fields;
  for (const RecordField& f : first)
    if (f.No <= lastNo) fields.push_back(f);
  for (const RecordField& f : second)
    if (f.No > lastNo) fields.push_back(f);
  return fields;
}

}  // namespace qel::testing
