#pragma once
// The chart's 3D view: where a point of the plot's box lands on the chart. The box's front is
// the plane on which the chart lays its values out; its depth runs from the front (Z 0) to the
// back wall (Z 1). An orthogonal view sets the back wall off up and to the right by the depth;
// another view turns the box by its rotation, elevation and tilt and projects it, fitted into
// the room the orthogonal box would take. Zoom scales about the box's centre; the offsets move
// it.
#include <QPointF>
#include <QRectF>

#include "platform/charts/ChartParts.h"

namespace qel {

class TChartView3D {
 public:
  TChartView3D(const QRectF& Front, double Depth, const TView3DOptions& Options);

  // Plane: a point of the front plane as the plot area lays it out.
  QPointF Map(QPointF Plane, double Z) const;
  QPointF Map(double X, double Y, double Z) const { return Map(QPointF(X, Y), Z); }
  // Where the back wall lies from the front.
  QPointF DepthVector() const { return depth_; }
  // How much a length of the front plane grows or shrinks (the square root of the area ratio).
  double PlaneScale() const;

 private:
  QPointF centre_;  // the front plane's centre
  QPointF origin_;  // where the box's centre lands
  QPointF ex_, ey_, depth_;
};

}  // namespace qel
