#pragma once
// Drawing a chart: Qt Charts lays out and draws the axes, titles, legend and the series it
// knows (lines, areas, points, bars, pies, bubbles); shapes, arrows, Gantt bars and the marks
// are drawn over the same plot area by our own code. In 3D the plot is a box that our code
// draws whole (walls, grid, series given depth, axes) in the room Qt Charts leaves for it.
#include <QImage>

namespace qel {

class TCanvas;
class TCustomChart;
struct TRect;

// The chart at Width x Height pixels, drawn at Scale into an image of the scaled size.
QImage RenderChart(TCustomChart& Chart, int Width, int Height, double Scale);
// The same chart drawn as shapes (filled polygons) onto Rect of Canvas; without its background
// it is drawn over what Rect shows.
void DrawChartShapes(TCustomChart& Chart, TCanvas& Canvas, const TRect& Rect, int Width, int Height,
                     double Scale, bool WithBackground = true);

// The chart's background alone onto Rect of Canvas: on a printer page a gradient is drawn as
// such, elsewhere as the canvas takes pictures.
void DrawChartBackground(TCustomChart& Chart, TCanvas& Canvas, const TRect& Rect);

// The plot area's mapping from pixels of a chart of that size to values on its bottom and left
// axes.
struct TChartMapping {
  double X0 = 0, XPerPixel = 0;  // the value at pixel 0 and per pixel rightwards
  double Y0 = 0, YPerPixel = 0;  // the value at pixel 0 and per pixel downwards
};
TChartMapping ChartMapping(TCustomChart& Chart, int Width, int Height);

}  // namespace qel
