#pragma once
// What the document tests share: little-endian bytes built field by field, saving and loading
// a grid through memory, and where two documents differ.
#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <cstdint>
#include <cstring>

#include "grid/view/QelGrids.h"
#include "platform/core/Streams.h"

namespace qel::testing {

// Little-endian bytes, built field by field.
struct Bytes {
  QByteArray b;
  Bytes& i32(std::int32_t v) {
    char raw[4];
    qToLittleEndian(v, raw);
    b.append(raw, 4);
    return *this;
  }
  Bytes& i16(std::int16_t v) {
    char raw[2];
    qToLittleEndian(v, raw);
    b.append(raw, 2);
    return *this;
  }
  Bytes& u8(int v) {
    b.append(static_cast<char>(v));
    return *this;
  }
  Bytes& f64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    char raw[8];
    qToLittleEndian(bits, raw);
    b.append(raw, 8);
    return *this;
  }
  Bytes& raw(const QByteArray& v) {
    b.append(v);
    return *this;
  }
  Bytes& text(const QString& v) {
    i32(static_cast<std::int32_t>(v.size() * 2));
    for (QChar c : v) i32(c.unicode()).b.chop(2);
    return *this;
  }
  // A text as the oldest versions store it: its bytes in the system code page.
  Bytes& ansi(const QByteArray& v) {
    return i32(static_cast<std::int32_t>(v.size())).raw(v);
  }
  Bytes& font(const QString& name, int size, int charset, std::int32_t color, int bold) {
    return text(name).i32(size).u8(charset).i32(color).u8(bold).u8(0).u8(0).u8(0);
  }
};

// Where two documents first differ, with the bytes around it; empty when they are equal.
inline QString Difference(const QByteArray& a, const QByteArray& b) {
  qsizetype at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  if (at == a.size() && at == b.size()) return {};
  return QStringLiteral("at %1 of %2/%3: %4 vs %5")
      .arg(at)
      .arg(a.size())
      .arg(b.size())
      .arg(QString::fromLatin1(a.mid(at - 8, 24).toHex()),
           QString::fromLatin1(b.mid(at - 8, 24).toHex()));
}

inline QByteArray Saved(TCustomQelGrid& grid, bool compress, bool saveData = true) {
  TMemoryStream stream;
  grid.SaveToStream(&stream, compress, saveData);
  return QByteArray(static_cast<const char*>(stream.Memory()), stream.Size());
}

inline void Load(TCustomQelGrid& grid, const QByteArray& bytes) {
  TMemoryStream stream;
  stream.WriteBuffer(bytes.constData(), bytes.size());
  grid.LoadFromStream(&stream);
}

}  // namespace qel::testing
