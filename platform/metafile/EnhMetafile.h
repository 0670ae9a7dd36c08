#pragma once
// An enhanced metafile: the EMF bytes, checked once when the metafile is made and never
// changed afterwards, so that copies share them freely. A handle is a shared pointer to one;
// an empty pointer is the null handle.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Geometry.h"
#include "platform/drawing/Graphics.h"
#include "platform/metafile/EmfSink.h"

namespace qel {

namespace emf {
constexpr std::uint32_t EMR_HEADER = 1, EMR_POLYGON = 3, EMR_POLYLINE = 4, EMR_EOF = 14,
                        EMR_SETPIXELV = 15, EMR_SETBKMODE = 18, EMR_SETPOLYFILLMODE = 19,
                        EMR_SETROP2 = 20, EMR_SETTEXTALIGN = 22, EMR_SETTEXTCOLOR = 24,
                        EMR_SETBKCOLOR = 25, EMR_MOVETOEX = 27, EMR_EXCLUDECLIPRECT = 29,
                        EMR_INTERSECTCLIPRECT = 30, EMR_SAVEDC = 33, EMR_RESTOREDC = 34,
                        EMR_SELECTOBJECT = 37, EMR_CREATEPEN = 38, EMR_CREATEBRUSHINDIRECT = 39,
                        EMR_DELETEOBJECT = 40, EMR_ELLIPSE = 42, EMR_RECTANGLE = 43,
                        EMR_ROUNDRECT = 44, EMR_LINETO = 54, EMR_EXTSELECTCLIPRGN = 75,
                        EMR_BITBLT = 76, EMR_STRETCHBLT = 77, EMR_STRETCHDIBITS = 81,
                        EMR_EXTCREATEFONTINDIRECTW = 82, EMR_EXTTEXTOUTA = 83,
                        EMR_EXTTEXTOUTW = 84, EMR_POLYGON16 = 86, EMR_POLYLINE16 = 87,
                        EMR_EXTCREATEPEN = 95, EMR_ALPHABLEND = 114;
constexpr std::uint32_t EmfSignature = 0x464D4520;  // " EMF"
// The fixed part of a header record that every reader understands.
constexpr int MinHeaderSize = 88;
}  // namespace emf

struct TEnhMetaHeader {
  TRect Bounds;        // device units, inclusive
  TRect Frame;         // 0.01 mm, inclusive as stored
  std::uint32_t Bytes = 0;
  std::uint32_t Records = 0;
  std::uint16_t Handles = 0;
  std::uint32_t PalEntries = 0;
  TSize Device;        // reference device in pixels
  TSize Millimeters;   // reference device in millimetres
  QString Description; // author, NUL, title, NUL NUL (as stored)
};

class TEnhMetafile;
using HENHMETAFILE = std::shared_ptr<const TEnhMetafile>;

class TEnhMetafile {
 public:
  // Checks the bytes: the header, every record's size against the bytes left and every record
  // the library plays. Raises EInvalidGraphic with the invalid-metafile message.
  static HENHMETAFILE FromBytes(const QByteArray& bytes);

  const QByteArray& Bytes() const { return bytes_; }
  const TEnhMetaHeader& Header() const { return header_; }
  // The palette stored in the end-of-file record.
  const std::vector<TPaletteEntry>& PaletteEntries() const { return palette_; }

  struct Record {
    std::uint32_t Type;
    qsizetype Offset;
    qsizetype Size;
  };
  const std::vector<Record>& Records() const { return records_; }

 private:
  TEnhMetafile() = default;
  QByteArray bytes_;
  TEnhMetaHeader header_;
  std::vector<Record> records_;
  std::vector<TPaletteEntry> palette_;
};

// Calls sink for every record it knows, in order; other records are passed over as a player
// of this format does. Raises EInvalidGraphic for a record too short for what it announces.
void DecodeEmf(const TEnhMetafile& metafile, emf::TEmfSink& sink);

// The frame rectangle in reference-device pixels: the extent a player maps onto its target.
TRect FramePixels(const TEnhMetaHeader& header);

}  // namespace qel
