#pragma once
// The parts of a chart as plain records: fonts, pens, titles, walls, axes, legend and the 3D
// view. They keep every setting a stored chart carries, also those the drawing does not use
// (3D, walls, bevels, flags, cursors), so that a chart read and written again is unchanged.
// Enumerations of the chart library that nothing here interprets stay raw bytes.
#include <QString>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/core/Colors.h"
#include "platform/core/Geometry.h"

namespace qel {

struct TChartFont {
  QString Name = QStringLiteral("Arial");
  std::int32_t Size = 8;  // points
  std::uint8_t Charset = 1;
  TColor Color = clBlack;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  friend bool operator==(const TChartFont&, const TChartFont&) = default;
};

struct TChartPen {
  TColor Color = clBlack;
  std::uint8_t Mode = 4;   // the canvas pen mode ordinal (copy)
  std::uint8_t Style = 0;  // the canvas pen style ordinal (solid)
  bool Visible = true;
  std::int32_t Width = 1;
  friend bool operator==(const TChartPen&, const TChartPen&) = default;
};

inline TChartPen ChartPen(TColor Color, std::uint8_t Style = 0, bool Visible = true) {
  TChartPen pen;
  pen.Color = Color;
  pen.Style = Style;
  pen.Visible = Visible;
  return pen;
}

struct TChartTitle {
  bool AdjustFrame = true;
  std::uint8_t Alignment = 2;  // left, right, centre
  TColor BrushColor = clWhite;
  std::uint8_t BrushStyle = 1;  // the canvas brush style ordinal (clear)
  bool Visible = true;
  QString Text;  // the lines, separated by line breaks
  TChartFont Font;
  friend bool operator==(const TChartTitle&, const TChartTitle&) = default;
};

struct TChartWall {
  TColor BrushColor = clWhite;
  std::uint8_t BrushStyle = 0;
  TColor Color = clNone;
  TChartPen Pen;
  std::int32_t Size = 0;
  friend bool operator==(const TChartWall&, const TChartWall&) = default;
};

// A limit or increment of an axis. A stored chart keeps only the low 32 bits of the value,
// from which the value cannot be rebuilt: such a value is kept as those bits, written back
// unchanged, and not known (the axis then scales by itself) until the application sets one.
class TAxisValue {
 public:
  double Value() const { return value_; }
  bool Known() const { return known_; }
  void SetValue(double Value) {
    value_ = Value;
    known_ = true;
    std::uint64_t bits;
    std::memcpy(&bits, &Value, sizeof bits);
    low32_ = static_cast<std::uint32_t>(bits);
  }
  std::uint32_t Low32() const { return low32_; }
  void SetLow32(std::uint32_t Bits) {
    value_ = 0;
    known_ = false;
    low32_ = Bits;
  }
  friend bool operator==(const TAxisValue&, const TAxisValue&) = default;

 private:
  double value_ = 0;
  bool known_ = true;
  std::uint32_t low32_ = 0;
};

struct TChartAxis {
  bool Automatic = true;
  bool AutomaticMaximum = true;
  bool AutomaticMinimum = true;
  TChartPen AxisPen;
  QString ValuesFormat = QStringLiteral("#,##0.###");
  QString DateTimeFormat;
  bool ExactDateTime = true;
  TChartPen Grid = ChartPen(clGray, 2);
  bool GridCentered = false;
  TAxisValue DesiredIncrement;
  bool Inverted = false;
  bool Labels = true;
  std::int32_t LabelsAngle = 0;
  TChartFont LabelsFont;
  bool LabelsMultiLine = false;
  bool LabelsOnAxis = true;
  std::int32_t LabelsSeparation = 10;
  std::int32_t LabelsSize = 0;
  std::uint8_t LabelStyle = 0;
  bool Logarithmic = false;
  TAxisValue Maximum;
  TAxisValue Minimum;
  std::int32_t MinorTickCount = 3;
  std::int32_t MinorTickLength = 2;
  TChartPen MinorTicks;
  bool RoundFirstLabel = true;
  std::int32_t TickInnerLength = 0;
  std::int32_t TickLength = 4;
  bool TickOnLabelsOnly = true;
  TChartPen Ticks;
  TChartPen TicksInner;
  std::int32_t TitleAngle = 0;
  QString TitleCaption;
  TChartFont TitleFont;
  std::int32_t TitleSize = 0;
  bool Visible = true;
  friend bool operator==(const TChartAxis&, const TChartAxis&) = default;
};

struct TChartLegend {
  std::uint8_t Alignment = 1;  // left, right, top, bottom
  TColor Color = clWhite;
  std::int32_t ColorWidth = 12;
  TChartPen Frame;
  std::int32_t FirstValue = 0;
  TChartFont Font;
  TChartPen DividingLines = ChartPen(clBlack, 0, false);
  std::int32_t HorizMargin = 0;
  bool Inverted = false;
  std::uint8_t LegendStyle = 0;
  bool ResizeChart = true;
  TColor ShadowColor = clBlack;
  std::int32_t ShadowSize = 3;
  std::uint8_t TextStyle = 0;
  std::int32_t TopLeftPos = 10;
  std::int32_t VertMargin = 0;
  bool Visible = true;
  friend bool operator==(const TChartLegend&, const TChartLegend&) = default;
};

struct TView3DOptions {
  std::int32_t Elevation = 345;
  std::int32_t HorizOffset = 0;
  bool Orthogonal = true;
  std::int32_t Rotation = 345;
  std::int32_t Tilt = 0;
  std::int32_t VertOffset = 0;
  std::int32_t Zoom = 100;
  friend bool operator==(const TView3DOptions&, const TView3DOptions&) = default;
};

struct TChartGradient {
  std::uint8_t Direction = 0;  // top to bottom, bottom to top, left to right, right to left, ...
  TColor StartColor = clWhite;
  TColor EndColor = clYellow;
  bool Visible = false;
  friend bool operator==(const TChartGradient&, const TChartGradient&) = default;
};

// Where a point's mark was placed by hand.
struct TSeriesMarkPosition {
  TPoint ArrowFrom;
  TPoint ArrowTo;
  std::uint8_t Custom = 0;
  std::int32_t Height = 0;
  TPoint LeftTop;
  std::int32_t Width = 0;
  friend bool operator==(const TSeriesMarkPosition&, const TSeriesMarkPosition&) = default;
};

// What a mark shows, in stored order.
enum TSeriesMarkStyle : std::uint8_t {
  smsValue,
  smsPercent,
  smsLabel,
  smsLabelPercent,
  smsLabelValue,
  smsLegend,
  smsPercentTotal,
  smsLabelPercentTotal,
  smsXValue
};

struct TSeriesMarks {
  bool Visible = false;
  std::uint8_t Style = smsLabel;
  std::int32_t ArrowLength = 8;
  TChartPen Arrow = ChartPen(clWhite);
  TColor BackColor = 0x80FFFF;
  bool Clip = false;
  TChartFont Font;
  bool BackTransparent = false;
  TChartPen Frame;
  std::vector<TSeriesMarkPosition> Positions;
  friend bool operator==(const TSeriesMarks&, const TSeriesMarks&) = default;
};

}  // namespace qel
