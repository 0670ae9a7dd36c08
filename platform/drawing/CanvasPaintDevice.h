#pragma once
// A paint device over a canvas: what a QPainter draws on it becomes canvas calls, every shape
// (outlines and letters too) a polygon filled in one solid colour. A canvas without pixels of
// its own (a metafile being recorded, a printer page) thus keeps drawing made with Qt's painter
// as drawing instead of a picture of it. A hatch pattern in one opaque colour stays a hatch
// brush of the canvas; any other fill that is no single opaque colour (a gradient, a texture, a
// translucent colour) and a picture reach the canvas as a picture of that shape.
//
// Painter units are canvas pixels at 96 dots per inch; the canvas's pen, brush and fill mode
// are as before once the painter ends.
#include <QPaintDevice>
#include <QSize>
#include <memory>

class QPaintEngine;

namespace qel {

class TCanvas;

class TCanvasPaintDevice : public QPaintDevice {
 public:
  // Size: the extent the painter sees as its device.
  TCanvasPaintDevice(TCanvas& Canvas, QSize Size);
  ~TCanvasPaintDevice() override;
  TCanvasPaintDevice(const TCanvasPaintDevice&) = delete;
  TCanvasPaintDevice& operator=(const TCanvasPaintDevice&) = delete;

  QPaintEngine* paintEngine() const override;

 protected:
  int metric(PaintDeviceMetric Metric) const override;

 private:
  std::unique_ptr<QPaintEngine> engine_;
  QSize size_;
};

}  // namespace qel
