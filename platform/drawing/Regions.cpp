#include "platform/drawing/Regions.h"

#include <QImage>
#include <QPointF>
#include <QPolygon>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/drawing/Bitmap.h"
#include "platform/drawing/QtBridge.h"

namespace qel {

namespace {
Qt::FillRule FillRule(int fillMode) {
  return fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
}

QPolygon ToQPolygon(const std::vector<TPoint>& points) {
  QPolygon polygon;
  polygon.reserve(int(points.size()));
  for (const TPoint& p : points) polygon << QPoint(p.X, p.Y);
  return polygon;
}
}  // namespace

TRegion::TRegion() : region_(std::make_unique<QRegion>()) {}
TRegion::TRegion(const TRect& rect) : region_(std::make_unique<QRegion>()) {
  if (!IsRectEmpty(rect)) *region_ = QRegion(ToQRect(rect));
}
TRegion::TRegion(const QRegion& region) : region_(std::make_unique<QRegion>(region)) {}
TRegion::TRegion(const TRegion& other) : region_(std::make_unique<QRegion>(*other.region_)) {}
TRegion& TRegion::operator=(const TRegion& other) {
  *region_ = *other.region_;
  return *this;
}
TRegion::~TRegion() = default;

TRegion TRegion::FromPolygon(const std::vector<TPoint>& points, int fillMode) {
  if (points.size() < 3) return TRegion();
  return TRegion(QRegion(ToQPolygon(points), FillRule(fillMode)));
}

namespace {

// Room kept around the area when a polygon is cut. The cut points are rounded to whole pixels,
// which moves an edge by less than half a pixel; the margin keeps an edge that ends inside the
// area all but where it was.
constexpr std::int64_t CutMargin = 1024;

// Sutherland-Hodgman against one side of a line x = bound (axis 0) or y = bound (axis 1). The
// parts beyond the line become paths along it, which wind around no point on the kept side,
// so both fill rules give the same pixels there.
std::vector<QPointF> CutAt(const std::vector<QPointF>& points, int axis, double bound,
                           bool keepBelow) {
  const auto coordinate = [axis](QPointF p) { return axis == 0 ? p.x() : p.y(); };
  const auto kept = [&](QPointF p) {
    return keepBelow ? coordinate(p) <= bound : coordinate(p) >= bound;
  };
  std::vector<QPointF> cut;
  for (size_t i = 0; i < points.size(); ++i) {
    const QPointF a = points[i];
    const QPointF b = points[(i + 1) % points.size()];
    if (kept(a)) cut.push_back(a);
    if (kept(a) != kept(b)) {
      cut.push_back(a + (b - a) * ((bound - coordinate(a)) / (coordinate(b) - coordinate(a))));
    }
  }
  return cut;
}

}  // namespace

TRegion TRegion::FromPolygon(const std::vector<TPoint>& points, int fillMode, const TRect& area) {
  if (points.size() < 3 || IsRectEmpty(area)) return TRegion();
  const std::int64_t left = area.Left - CutMargin, top = area.Top - CutMargin;
  const std::int64_t right = area.Right + CutMargin, bottom = area.Bottom + CutMargin;
  const bool within = std::all_of(points.begin(), points.end(), [&](const TPoint& p) {
    return p.X >= left && p.X <= right && p.Y >= top && p.Y <= bottom;
  });
  if (within) return FromPolygon(points, fillMode);
  std::vector<QPointF> cut;
  cut.reserve(points.size());
  for (const TPoint& p : points) cut.emplace_back(p.X, p.Y);
  cut = CutAt(cut, 0, double(left), false);
  cut = CutAt(cut, 0, double(right), true);
  cut = CutAt(cut, 1, double(top), false);
  cut = CutAt(cut, 1, double(bottom), true);
  std::vector<TPoint> rounded;
  rounded.reserve(cut.size());
  for (const QPointF& p : cut) {
    rounded.push_back({int(std::lround(p.x())), int(std::lround(p.y()))});
  }
  return FromPolygon(rounded, fillMode);
}

TRegion TRegion::FromPath(const std::vector<std::vector<TPoint>>& figures, int fillMode) {
  // Figures of one path are filled together, so with ALTERNATE an inner figure cuts a hole
  // and with WINDING it depends on the directions.
  QPolygon all;
  QPolygon starts;
  for (const auto& figure : figures) {
    if (figure.size() < 3) continue;
    const QPolygon polygon = ToQPolygon(figure);
    all << polygon << polygon.first();
    starts << polygon.first();
  }
  if (all.isEmpty()) return TRegion();
  // Return along the figure starts so that the connecting edges cancel out.
  for (int i = starts.size() - 2; i >= 0; --i) all << starts[i];
  return TRegion(QRegion(all, FillRule(fillMode)));
}

int TRegion::Combine(const TRegion& a, const TRegion& b, int mode) {
  switch (mode) {
    case RGN_AND: *region_ = *a.region_ & *b.region_; break;
    case RGN_OR: *region_ = *a.region_ | *b.region_; break;
    case RGN_XOR: *region_ = *a.region_ ^ *b.region_; break;
    case RGN_DIFF: *region_ = *a.region_ - *b.region_; break;
    case RGN_COPY: *region_ = *a.region_; break;
    default: return RGN_ERROR;
  }
  return Kind();
}

void TRegion::Offset(int dx, int dy) { region_->translate(dx, dy); }
bool TRegion::Contains(int x, int y) const { return region_->contains(QPoint(x, y)); }
bool TRegion::IsEmpty() const { return region_->isEmpty(); }
TRect TRegion::BoundingBox() const { return IsEmpty() ? TRect{} : FromQRect(region_->boundingRect()); }

std::vector<TRect> TRegion::Rects() const {
  std::vector<TRect> rects;
  for (const QRect& r : *region_) rects.push_back(FromQRect(r));
  return rects;
}

int TRegion::Kind() const {
  if (region_->isEmpty()) return NULLREGION;
  return region_->rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

bool operator==(const TRegion& a, const TRegion& b) { return *a.region_ == *b.region_; }

TRegion BitmapRegion(TBitmap& Bitmap, TColor Cut) {
  const QImage image = Bitmap.ToImage().convertToFormat(QImage::Format_RGB32);
  const QRgb cut = ColorToQRgb(Cut) | 0xFF000000u;
  QRegion region;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width();) {
      if ((line[x] | 0xFF000000u) == cut) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < image.width() && (line[x] | 0xFF000000u) != cut) ++x;
      region += QRect(start, y, x - start, 1);
    }
  }
  return TRegion(region);
}

}  // namespace qel
