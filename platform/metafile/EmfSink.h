#pragma once
// The drawing operations that a metafile stores, as one interface. Every metafile path in the
// library goes through it: the EMF and WMF readers call it record by record, and the EMF
// writer, the WMF writer and the player implement it. Converting between the two formats is
// therefore reading one and writing the other.
//
// Coordinates are logical units of the metafile (pixels of the reference device for EMF);
// objects live in a table indexed as in EMF (1 upwards; StockObject + n for the stock ones).
#include <QString>
#include <cstdint>
#include <vector>

#include "platform/core/Colors.h"
#include "platform/core/Geometry.h"
#include "platform/drawing/Canvas.h"

// Only named here: the library above the platform sees metafiles without QtGui.
class QImage;

namespace qel::emf {

// Pen styles (PS_*) come from Canvas.h.
struct TLogPen {
  std::uint32_t Style = PS_SOLID;
  int Width = 0;  // 0 and 1: one pixel whatever the scale
  TColor Color = 0;
  friend bool operator==(const TLogPen&, const TLogPen&) = default;
};

constexpr std::uint32_t BS_SOLID = 0, BS_NULL = 1, BS_HATCHED = 2;
constexpr std::uint32_t HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3,
                        HS_CROSS = 4, HS_DIAGCROSS = 5;
struct TLogBrush {
  std::uint32_t Style = BS_SOLID;
  TColor Color = 0;
  std::uint32_t Hatch = 0;
  friend bool operator==(const TLogBrush&, const TLogBrush&) = default;
};

constexpr std::uint32_t StockObject = 0x80000000;
constexpr std::uint32_t WHITE_BRUSH = 0, BLACK_BRUSH = 4, NULL_BRUSH = 5, WHITE_PEN = 6,
                        BLACK_PEN = 7, NULL_PEN = 8, SYSTEM_FONT = 13, DEFAULT_GUI_FONT = 17;

constexpr int TRANSPARENT = 1, OPAQUE = 2;
// Binary raster operations (SetROP2), in the order of TPenMode plus one.
constexpr int R2_BLACK = 1, R2_NOTMERGEPEN = 2, R2_MASKNOTPEN = 3, R2_NOTCOPYPEN = 4,
              R2_MASKPENNOT = 5, R2_NOT = 6, R2_XORPEN = 7, R2_NOTMASKPEN = 8, R2_MASKPEN = 9,
              R2_NOTXORPEN = 10, R2_NOP = 11, R2_MERGENOTPEN = 12, R2_COPYPEN = 13,
              R2_MERGEPENNOT = 14, R2_MERGEPEN = 15, R2_WHITE = 16;
constexpr TCopyMode PATCOPY = 0x00F00021;

// The binary raster operation of a pen mode, and back (-1 for an unknown operation).
inline int PenModeToRop2(TPenMode mode) {
  constexpr int rop2[16] = {R2_BLACK,      R2_WHITE,       R2_NOP,         R2_NOT,
                            R2_COPYPEN,    R2_NOTCOPYPEN,  R2_MERGEPENNOT, R2_MASKPENNOT,
                            R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN,    R2_NOTMERGEPEN,
                            R2_MASKPEN,    R2_NOTMASKPEN,  R2_XORPEN,      R2_NOTXORPEN};
  return rop2[mode & 15];
}
inline int Rop2ToPenMode(int rop2) {
  for (int mode = 0; mode < 16; ++mode) {
    if (PenModeToRop2(TPenMode(mode)) == rop2) return mode;
  }
  return -1;
}

class TEmfSink {
 public:
  virtual ~TEmfSink() = default;

  virtual void SetBkMode(int /*mode*/) {}
  virtual void SetBkColor(TColor /*color*/) {}
  virtual void SetTextColor(TColor /*color*/) {}
  virtual void SetTextAlign(std::uint32_t /*align*/) {}
  virtual void SetPolyFillMode(int /*mode*/) {}
  virtual void SetRop2(int /*rop2*/) {}

  virtual void CreatePen(std::uint32_t /*index*/, const TLogPen& /*pen*/) {}
  virtual void CreateBrush(std::uint32_t /*index*/, const TLogBrush& /*brush*/) {}
  virtual void CreateFont(std::uint32_t /*index*/, const TLogFont& /*font*/) {}
  virtual void SelectObject(std::uint32_t /*index*/) {}
  virtual void DeleteObject(std::uint32_t /*index*/) {}

  virtual void MoveTo(TPoint /*p*/) {}
  virtual void LineTo(TPoint /*p*/) {}
  virtual void SetPixel(TPoint /*p*/, TColor /*color*/) {}
  virtual void Rectangle(const TRect& /*r*/) {}
  virtual void Ellipse(const TRect& /*r*/) {}
  virtual void RoundRect(const TRect& /*r*/, TSize /*corner*/) {}
  virtual void Polygon(const std::vector<TPoint>& /*points*/) {}
  virtual void Polyline(const std::vector<TPoint>& /*points*/) {}
  virtual void ExtTextOut(TPoint /*p*/, std::uint32_t /*options*/, const TRect* /*rect*/,
                          const QString& /*text*/) {}
  // A block filled by the brush (rop PATCOPY) or by a fixed raster operation.
  virtual void PatBlt(const TRect& /*r*/, TCopyMode /*rop*/) {}
  virtual void StretchDIBits(const TRect& /*dest*/, const TRect& /*source*/,
                             const QImage& /*image*/, TCopyMode /*rop*/) {}
  // image carries its own alpha channel (not premultiplied).
  virtual void AlphaBlend(const TRect& /*dest*/, const TRect& /*source*/,
                          const QImage& /*image*/) {}

  virtual void IntersectClipRect(const TRect& /*r*/) {}
  virtual void ExcludeClipRect(const TRect& /*r*/) {}
  // The clip becomes the union of rects; nullptr removes the clip.
  virtual void SelectClipRects(const std::vector<TRect>* /*rects*/) {}
  virtual void SaveDC() {}
  virtual void RestoreDC(int /*relative*/) {}
};

}  // namespace qel::emf
