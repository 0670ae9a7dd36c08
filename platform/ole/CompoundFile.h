#pragma once
// Compound files (structured storage) held in memory: the storage of an embedded object is
// one. Only the streams at a file's root are read and written; the bytes of a file that is
// read are never rewritten here, so a stored object goes back out exactly as it came in.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace qel {

// A class id as a compound file stores it (a GUID in its little-endian layout).
using TClassId = std::array<std::uint8_t, 16>;

struct TStorageStream {
  QString Name;
  QByteArray Data;
};

struct TCompoundFileContents {
  TClassId ClassId{};
  std::vector<TStorageStream> Streams;
  // Whether the root holds storages besides its streams (those are not read).
  bool HasStorages = false;
  // The stream of that name (compared as stored), or nullptr.
  const QByteArray* Find(const QString& Name) const;
};

// Whether Bytes begin with the compound file signature.
bool IsCompoundFile(const QByteArray& Bytes);
// The root's class and streams. Raises EOleError "The object's storage is not a valid compound
// file" for bytes that are not one, or whose directory claims streams that together are longer
// than the file.
TCompoundFileContents ReadCompoundFile(const QByteArray& Bytes);
// A new compound file with these streams at its root, in order.
QByteArray WriteCompoundFile(const TClassId& ClassId, const std::vector<TStorageStream>& Streams);

}  // namespace qel
