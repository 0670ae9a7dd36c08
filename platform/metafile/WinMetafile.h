#pragma once
// Windows metafiles (WMF), the 16-bit predecessor of EMF, in their placeable form: a 22-byte
// header with the picture's box and units per inch, then the metafile bits. They are read by
// converting them to an enhanced metafile and written by converting an enhanced one back.
#include <QByteArray>
#include <cstdint>

#include "platform/metafile/EmfWriter.h"

namespace qel {

struct TPlaceableHeader {
  static constexpr std::uint32_t PlaceableKey = 0x9AC6CDD7;
  static constexpr int Size = 22;
  std::uint32_t Key = PlaceableKey;
  std::uint16_t Handle = 0;
  TRect Box;  // 16-bit signed values as stored
  std::uint16_t Inch = 0;
  std::uint32_t Reserved = 0;
  std::uint16_t Checksum = 0;

  // XOR of the ten 16-bit words in front of the checksum.
  std::uint16_t ComputeChecksum() const;
  QByteArray ToBytes() const;
  // Raises EInvalidGraphic when fewer than 22 bytes are given, the key is wrong or the
  // checksum does not match.
  static TPlaceableHeader FromBytes(const QByteArray& bytes);
};

// Converts Windows metafile bits to an enhanced metafile: the logical box (in units of
// inch per inch) becomes the picture frame, drawn at 96 pixels per inch. Raises EInvalidGraphic
// for malformed bits.
HENHMETAFILE SetWinMetaFileBits(const QByteArray& bits, const TRect& box, int inch);

// The Windows metafile bits of an enhanced metafile, its frame mapped onto a window of extent
// box (logical units).
QByteArray GetWinMetaFileBits(const TEnhMetafile& metafile, TSize box);

}  // namespace qel
