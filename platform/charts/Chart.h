#pragma once
// The chart control: a panel that draws its series over axes, with titles and a legend. It
// keeps every setting a stored chart carries (see ChartParts.h); the series are its own.
#include <climits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/charts/ChartParts.h"
#include "platform/charts/Series.h"
#include "platform/windows/ExtCtrls.h"

class QVariantAnimation;

namespace qel {

class TCanvas;

// The chart's settings beside those of the panel it is.
struct TChartSettings {
  bool AxisVisible = true;
  TChartTitle Title;
  TChartTitle Foot;
  bool View3D = true;
  bool View3DWalls = true;
  bool ClipPoints = true;
  std::uint8_t FlagA = 0;
  std::uint8_t FlagB = 0;
  bool AnimatedZoom = false;
  std::int32_t AnimatedZoomSteps = 8;
  bool AutoSize = false;
  TColor BackColor = clBtnFace;
  TChartWall BackWall;
  std::uint8_t BorderStyle = 0;  // none, single
  TChartAxis BottomAxis;
  TChartWall BottomWall;
  std::int32_t Chart3DPercent = 15;
  std::int16_t Cursor = 0;
  TChartAxis DepthAxis;
  TChartPen Frame;  // its Visible is the frame's visibility
  TChartGradient Gradient;
  TChartAxis LeftAxis;
  TChartWall LeftWall;
  TChartLegend Legend;  // its Visible is the legend's visibility
  std::int32_t MarginBottom = 4;
  std::int32_t MarginLeft = 3;
  std::int32_t MarginRight = 3;
  std::int32_t MarginTop = 4;
  std::int32_t MaxPointsPerPage = 0;
  bool Monochrome = false;
  std::int32_t Page = 1;
  TChartAxis RightAxis;
  bool ScaleLastPage = true;
  TChartAxis TopAxis;
  TView3DOptions View3DOptions;
  friend bool operator==(const TChartSettings&, const TChartSettings&) = default;
};

class TCustomChart : public TPanel {
 public:
  explicit TCustomChart(TComponent* AOwner);
  ~TCustomChart() override;

  // Change through SetSettings or call Invalidate after changing in place. With AnimatedZoom a
  // change of the 3D view's zoom made through SetSettings is shown on screen in
  // AnimatedZoomSteps frames.
  TChartSettings& Settings() { return settings_; }
  const TChartSettings& Settings() const { return settings_; }
  void SetSettings(const TChartSettings& Value);
  // The zoom the screen shows now: a frame of an animated zoom, else the view's zoom.
  int ShownZoom() const;

  int SeriesCount() const { return static_cast<int>(series_.size()); }
  // Nil out of range.
  TChartSeries* Series(int Index) const;
  // The chart takes the series and answers it.
  TChartSeries* AddSeries(std::unique_ptr<TChartSeries> Series);
  // Frees a series of this chart; nothing for another.
  void FreeSeries(TChartSeries* Series);
  void FreeAllSeries();
  // Frees the series and takes Series in their place.
  void ReplaceSeries(std::vector<std::unique_ptr<TChartSeries>> Series);

  // A series changed: the chart is drawn again.
  void SeriesChanged();

  // Paging: with MaxPointsPerPage above 0 the chart shows that many points of each series, those
  // of Page (counted from 1; a page out of range shows the nearest one).
  int NumPages() const;
  struct TPageRange {
    int First = 0;            // the first point shown
    int Last = INT_MAX;       // the point after the last one shown
    int Slots = 0;            // points the axis spans: MaxPointsPerPage on a short last page
                              // that is not scaled to its own points, else 0 (as many as shown)
  };
  TPageRange PageRange() const;

  // Draws the chart as on its own surface into Rect of Canvas, at Scale (1: screen pixels;
  // more for a printer): printing and picture export. Without its background the chart is
  // drawn over what Rect shows (its background drawn there apart, see PaintBackgroundTo).
  // A zoom being animated on screen is drawn at its end.
  virtual void PaintTo(TCanvas& Canvas, const TRect& Rect, double Scale = 1.0,
                       bool WithBackground = true);
  // The chart's background alone into Rect of Canvas: its colour, or its gradient as the
  // canvas draws gradients (a printer page as a shading).
  void PaintBackgroundTo(TCanvas& Canvas, const TRect& Rect);

  // Client pixels to values on the bottom and the left axis.
  double XScreenToValue(int X);
  double YScreenToValue(int Y);

 protected:
  void Paint() override;

 private:
  // The client area inside the bevels and the border.
  TRect ChartRect() const;
  void DrawChart(TCanvas& Canvas, const TRect& Rect, double Scale, bool WithBackground);

  void AnimateZoom(int From, int To);

  TChartSettings settings_;
  std::vector<std::unique_ptr<TChartSeries>> series_;
  std::unique_ptr<QVariantAnimation> zoomAnimation_;
  std::optional<int> zoomFrame_;  // the frame the screen shows while the zoom animates
};

class TChart : public TCustomChart {
 public:
  using TCustomChart::TCustomChart;
};

}  // namespace qel
