/*
 * Builds in its constructor the linear map that carries a point of the plot's box onto the chart:
 * a screen vector for a unit across, one for a unit down, one for the whole depth, and the spot
 * where the box's centre lands. Both kinds of view share the zoom and offset steps, so mapping a
 * point later needs no trigonometry.
 */
#include "platform/charts/ChartView3D.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qel {
namespace {

double Radians(int Degrees) { return (Degrees % 360) * std::numbers::pi / 180; }

// A vector of the box (X right, Y down, Z into the chart) turned by the view and seen from the
// front.
struct TTurn {
  double rotation, elevation, tilt;
  QPointF operator()(double X, double Y, double Z) const {
    const double x1 = X * std::cos(rotation) - Z * std::sin(rotation);
    const double z1 = X * std::sin(rotation) + Z * std::cos(rotation);
    const double y2 = Y * std::cos(elevation) + z1 * std::sin(elevation);
    return {x1 * std::cos(tilt) - y2 * std::sin(tilt), x1 * std::sin(tilt) + y2 * std::cos(tilt)};
  }
};

}  // namespace

TChartView3D::TChartView3D(const QRectF& Front, double Depth, const TView3DOptions& Options)
    : centre_(Front.center()) {
  const QRectF room = Front.adjusted(0, -Depth, Depth, 0);
  if (Options.Orthogonal) {
    ex_ = {1, 0};
    ey_ = {0, 1};
    depth_ = {Depth, -Depth};
  } else {
    const TTurn turn{Radians(Options.Rotation), Radians(Options.Elevation), Radians(Options.Tilt)};
    ex_ = turn(1, 0, 0);
    ey_ = turn(0, 1, 0);
    // The orthogonal depth vector (Depth, -Depth) is Depth times the square root of 2 long, so the
    // turned box gets the same depth.
    depth_ = turn(0, 0, Depth * std::numbers::sqrt2);
    const double halfWidth = (std::abs(ex_.x()) * Front.width() + std::abs(ey_.x()) * Front.height() +
                              std::abs(depth_.x())) / 2;
    const double halfHeight = (std::abs(ex_.y()) * Front.width() +
                               std::abs(ey_.y()) * Front.height() + std::abs(depth_.y())) / 2;
    // One factor for both directions keeps the proportions; the smaller ratio makes the whole box
    // fit.
    const double fit = std::min(halfWidth > 0 ? room.width() / 2 / halfWidth : 1.0,
                                halfHeight > 0 ? room.height() / 2 / halfHeight : 1.0);
    ex_ *= fit;
    ey_ *= fit;
    depth_ *= fit;
  }
  const double zoom = std::clamp(Options.Zoom, 1, 1000) / 100.0;
  ex_ *= zoom;
  ey_ *= zoom;
  depth_ *= zoom;
  origin_ = room.center() + QPointF(std::clamp(Options.HorizOffset, -10000, 10000),
                                    std::clamp(Options.VertOffset, -10000, 10000));
}

QPointF TChartView3D::Map(QPointF Plane, double Z) const {
  const QPointF d = Plane - centre_;
  // Z 0.5 is the box's centre. In an orthogonal view at zoom 100 without offsets, a front point (Z
  // 0) lands exactly on itself.
  return origin_ + ex_ * d.x() + ey_ * d.y() + depth_ * (Z - 0.5);
}

double TChartView3D::PlaneScale() const {
  return std::sqrt(std::abs(ex_.x() * ey_.y() - ex_.y() * ey_.x()));
}

}  // namespace qel
