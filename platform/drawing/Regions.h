#pragma once
// Regions: sets of pixels made of rectangles, polygons and paths, combined like the system's
// regions. A canvas takes one as its clip region.
#include <memory>
#include <vector>

#include "platform/core/Colors.h"
#include "platform/core/Geometry.h"

class QRegion;

namespace qel {

// CombineRgn modes.
constexpr int RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5;

class TRegion {
 public:
  TRegion();  // empty
  explicit TRegion(const TRect& rect);
  explicit TRegion(const QRegion& region);
  TRegion(const TRegion& other);
  TRegion& operator=(const TRegion& other);
  ~TRegion();

  // The pixels inside the polygon, by the ALTERNATE (1) or WINDING (2) rule.
  static TRegion FromPolygon(const std::vector<TPoint>& points, int fillMode);
  // The same within area, but for pixels the edges pass through: a polygon reaching far past
  // area is cut down to it first, so that the work follows the size of area, not of the
  // polygon.
  static TRegion FromPolygon(const std::vector<TPoint>& points, int fillMode, const TRect& area);
  // The pixels covered by filling closed figures (PathToRegion): each figure a polygon, all
  // of them united by the fill rule.
  static TRegion FromPath(const std::vector<std::vector<TPoint>>& figures, int fillMode);

  // Replaces this region with a combined with b (RGN_AND, ...); answers the region type, or
  // RGN_ERROR for an unknown mode.
  int Combine(const TRegion& a, const TRegion& b, int mode);
  int Combine(const TRegion& other, int mode) { return Combine(TRegion(*this), other, mode); }
  void Offset(int dx, int dy);
  bool Contains(int x, int y) const;
  bool IsEmpty() const;
  TRect BoundingBox() const;
  std::vector<TRect> Rects() const;
  // NULLREGION, SIMPLEREGION or COMPLEXREGION.
  int Kind() const;
  friend bool operator==(const TRegion& a, const TRegion& b);

  const QRegion& ToQRegion() const { return *region_; }

 private:
  std::unique_ptr<QRegion> region_;
};

class TBitmap;

// The pixels of Bitmap whose colour is not Cut, from the bitmap's top-left corner: the shape of
// a window that shows nothing but its picture.
TRegion BitmapRegion(TBitmap& Bitmap, TColor Cut);

inline TRegion CreateRectRgn(int left, int top, int right, int bottom) {
  return TRegion(TRect{left, top, right, bottom});
}

}  // namespace qel
