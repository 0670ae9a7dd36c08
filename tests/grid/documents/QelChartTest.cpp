// The chart object of a grid: its series, value list and title wrappers over the chart control.
#include <gtest/gtest.h>

#include <vector>

#include "grid/documents/QelChart.h"
#include "platform/core/Streams.h"
#include "platform/drawing/Bitmap.h"
#include "platform/testing/Images.h"

namespace qel {
namespace {

// Drives the grid's chart object through its wrappers and checks that each change arrives in the
// control that Chart() returns, and that values read back through the wrapper agree. Most tests
// compare settings, counts and value lists without drawing. The last ones paint the control into a
// bitmap with Drawn() and judge it by its pixels, which also ties screen positions to axis values.
// Every test builds its own chart, so no state passes between them and their order does not
// matter.
TEST(QelChart, ANewChartIsAWhiteBorderedPanelWithoutBevel) {
  TQelChart chart;
  EXPECT_EQ(chart.Width(), 185);
  EXPECT_EQ(chart.Height(), 105);
  EXPECT_EQ(chart.Color(), clWhite);
  EXPECT_EQ(chart.Chart()->BevelOuter(), bvNone);
  EXPECT_FALSE(chart.Chart()->Settings().BackWall.Pen.Visible);
  EXPECT_TRUE(chart.BorderVisible());
}

TEST(QelChart, IndexesOutOfRangeAnswerNilAndChangeNothing) {
  TQelChart chart;
  chart.AddSeries(stLine);
  // With one series the only valid index is 0, so -1 and 1 are the nearest misses on either side.
  EXPECT_EQ(chart.Series(-1), nullptr);
  EXPECT_EQ(chart.Series(1), nullptr);
  chart.DeleteSeries(1);
  chart.DeleteSeries(-1);
  EXPECT_EQ(chart.SeriesCount(), 1);
  // A kind that cannot be made answers nullptr. The control is counted as well, because a refused
  // add must not leave a series there that the wrapper does not know.
  EXPECT_EQ(chart.AddSeries(static_cast<TSeriesType>(11)), nullptr);
  EXPECT_EQ(chart.Chart()->SeriesCount(), 1);
  chart.DeleteSeries(0);
  EXPECT_EQ(chart.SeriesCount(), 0);
  EXPECT_EQ(chart.Chart()->SeriesCount(), 0);
}

TEST(QelChart, KindSpecificAddsAddNothingToAnotherKind) {
  TQelChart chart;
  TQelSeries* line = chart.AddSeries(stLine);
  // A refused add answers -1 and leaves the line without points, so a caller can tell it from a
  // point's index.
  EXPECT_EQ(line->AddArrow(0, 0, 1, 1), -1);
  EXPECT_EQ(line->AddBubble(0, 0, 1), -1);
  EXPECT_EQ(line->AddGantt(0, 1, 0), -1);
  EXPECT_EQ(line->Count(), 0);
  // Shape settings on another kind answer the defaults and change nothing.
  line->SetShapeColor(clRed);
  line->SetShapeX1(4);
  line->SetStyle(ssDiamond);
  EXPECT_EQ(line->ShapeColor(), clWhite);
  EXPECT_EQ(line->ShapeFrameColor(), clBlack);
  EXPECT_EQ(line->ShapeX1(), 0.0);
  EXPECT_EQ(line->Style(), ssRectangle);
  EXPECT_EQ(line->Count(), 0);
  TQelSeries* shape = chart.AddSeries(stShape);
  // The setters make the points they need on an empty shape. Setting X1 and Y0 touches both
  // corners, and the series then holds 2 points, one for each corner.
  shape->SetShapeX1(4);
  shape->SetShapeY0(-2);
  shape->SetStyle(ssDiamond);
  EXPECT_EQ(shape->Count(), 2);
  EXPECT_EQ(shape->ShapeX1(), 4.0);
  EXPECT_EQ(shape->ShapeY0(), -2.0);
  EXPECT_EQ(shape->Style(), ssDiamond);
}

TEST(QelChart, ValueListsAreBoundByKindAndDeletingAValueDeletesItsPoint) {
  TQelChart chart;
  TQelSeries* arrows = chart.AddSeries(stArrows);
  arrows->AddArrow(1, 2, 3, 4);
  arrows->AddArrow(5, 6, 7, 8);
  // AddArrow takes start x, start y, end x, end y. The last end Y is therefore the 8 of the second
  // arrow and the first start X the 1 of the first.
  EXPECT_EQ(arrows->ArrowEndYValues().Last(), 8.0);
  EXPECT_EQ(arrows->ArrowStartXValues().First(), 1.0);
  // A list that does not belong to the series' kind stays unbound: it counts 0, finds nothing (-1)
  // and ignores writes, so callers need not check the kind first.
  EXPECT_FALSE(arrows->PieValues().Bound());
  EXPECT_EQ(arrows->PieValues().Count(), 0);
  EXPECT_EQ(arrows->PieValues().Locate(1), -1);
  arrows->PieValues().SetValue(0, 9);
  // The lists are views of the same points. Deleting entry 0 of the end X values removes the whole
  // first arrow, so start Y now begins with 6 and end X with 7.
  arrows->ArrowEndXValues().Delete(0);
  EXPECT_EQ(arrows->Count(), 1);
  EXPECT_EQ(arrows->ArrowStartYValues().Value(0), 6.0);
  EXPECT_EQ(arrows->ArrowEndXValues().Value(0), 7.0);
}

TEST(QelChart, ALoadedChartIsWrappedByItsKinds) {
  TQelChart source;
  TQelSeries* pie = source.AddSeries(stPie);
  for (double v : {3.0, 1.0, 6.0}) pie->Add(v);
  source.AddSeries(stGantt)->AddGantt(1, 5, 2);
  TMemoryStream stream;
  source.SaveToStream(&stream);
  // Saving leaves the position at the end of the stream; without going back to 0 the load would
  // find nothing to read.
  stream.SetPosition(0);
  TQelChart chart;
  // This series must be gone after the load: the count below is 2, not 3, since loading replaces
  // what the chart held.
  chart.AddSeries(stBubble);
  chart.LoadFromStream(&stream);
  ASSERT_EQ(chart.SeriesCount(), 2);
  EXPECT_EQ(chart.Series(0)->SeriesType(), stPie);
  EXPECT_EQ(chart.Series(0)->PieValues().GetTotalValue(), 10.0);
  EXPECT_EQ(chart.Series(0)->PieValues().GetMaxValue(), 6.0);
  EXPECT_EQ(chart.Series(1)->SeriesType(), stGantt);
  EXPECT_EQ(chart.Series(1)->GanttEndValues().Value(0), 5.0);
}

TEST(QelChart, ATitleSetShowsAtOnceOnTheControlAndInTheWrapper) {
  // The second chart only supplies a title, which shows that SetTitle carries text, alignment and
  // font from one chart's wrapper to another chart's control.
  TQelChart other;
  other.Title().SetText(QStringLiteral("销售"));
  other.Title().SetAlignment(taLeftJustify);
  other.Title().Font().SetSize(14);
  TQelChart chart;
  chart.SetTitle(other.Title());
  const TChartTitle& shown = chart.Chart()->Settings().Title;
  EXPECT_EQ(shown.Text, QStringLiteral("销售"));
  EXPECT_EQ(shown.Alignment, taLeftJustify);
  EXPECT_EQ(shown.Font.Size, 14);
  EXPECT_EQ(chart.Title().Text(), QStringLiteral("销售"));
  EXPECT_EQ(chart.Title().Font().Size(), 14);
  // No SetFoot call follows: a change to the nested font wrapper has to reach the control by
  // itself.
  chart.Foot().Font().SetColor(clRed);
  EXPECT_EQ(chart.Chart()->Settings().Foot.Font.Color, clRed);
}

// Writes its calls to a log that the test owns, so the log must outlive every adapter that points
// to it.
struct RecordingAdapter : IChartAdapter {
  std::vector<QString>* log;
  QString name;
  RecordingAdapter(std::vector<QString>* l, QString n) : log(l), name(std::move(n)) {}
  void Attach(TQelChart*) override { log->push_back(name + " attached"); }
  void Detach() override { log->push_back(name + " detached"); }
};

TEST(QelChart, AnAdapterIsDetachedBeforeTheNextOneIsAttached) {
  // Declared before the chart and so destroyed after it, in case an adapter still held by the
  // chart writes while the chart goes away.
  std::vector<QString> log;
  TQelChart chart;
  chart.SetChartAdapter(std::make_shared<RecordingAdapter>(&log, "a"));
  chart.SetChartAdapter(std::make_shared<RecordingAdapter>(&log, "b"));
  EXPECT_EQ(log, (std::vector<QString>{"a attached", "a detached", "b attached"}));
}

TEST(QelChart, PropertiesReachTheChartControl) {
  TQelChart chart;
  chart.SetHorzGridLineColor(clRed);
  chart.SetVertGridLineStyle(psDot);
  chart.SetLegendVisible(false);
  chart.SetGradientDirection(qgdRadial);
  const TChartSettings& s = chart.Chart()->Settings();
  // Horizontal grid lines start at the left axis and vertical ones at the bottom axis, hence the
  // crossed names.
  EXPECT_EQ(s.LeftAxis.Grid.Color, clRed);
  EXPECT_EQ(s.BottomAxis.Grid.Style, psDot);
  EXPECT_FALSE(s.Legend.Visible);
  EXPECT_EQ(s.Gradient.Direction, qgdRadial);
  EXPECT_EQ(chart.VertGridLineStyle(), psDot);
}

// Paints at the chart's own size from (0, 0), so a pixel of the image has the same coordinates as
// in the chart.
QImage Drawn(TQelChart& chart) {
  TBitmap bitmap;
  bitmap.SetSize(chart.Width(), chart.Height());
  chart.Chart()->PaintTo(*bitmap.Canvas(), TRect(0, 0, chart.Width(), chart.Height()));
  return bitmap.ToImage();
}

TEST(QelChart, TheBorderIsABlackLineRoundTheChartUnlessAFrameTakesItsPlace) {
  using testing::PixelColor;
  TQelChart chart;
  const int w = chart.Width(), h = chart.Height();
  const QImage bordered = Drawn(chart);
  for (TPoint corner : {TPoint(0, 0), TPoint(w - 1, 0), TPoint(0, h - 1), TPoint(w - 1, h - 1)})
    EXPECT_EQ(PixelColor(bordered, corner.X, corner.Y), clBlack) << corner.X << "," << corner.Y;
  // All h pixels of the left column are black, so the line has no gaps; the white pixel at (1, 1)
  // shows it is one pixel wide.
  EXPECT_EQ(testing::CountColor(bordered, TRect(0, 0, 1, h), clBlack), h);
  EXPECT_EQ(PixelColor(bordered, 1, 1), clWhite);
  chart.SetBorderVisible(false);
  EXPECT_EQ(PixelColor(Drawn(chart), 0, 0), clWhite);
  chart.SetBorderVisible(true);
  // The border is still switched on here, yet the bevel takes its place, so the middle of the top
  // edge is no longer black.
  chart.Chart()->SetBevelInner(bvLowered);
  EXPECT_NE(PixelColor(Drawn(chart), w / 2, 0), clBlack);
}

// Flat, the line lies where the axes are (in 3D it is set back in its row of the depth).
TEST(QelChart, ScreenPositionsMapToValuesOnTheAxes) {
  TQelChart chart;
  chart.SetView3D(false);
  // Without a legend the red pixels can only come from the line, and their bounding box gives the
  // ends of its data.
  chart.SetLegendVisible(false);
  TQelSeries* line = chart.AddSeries(stLine);
  line->SetTitle(QStringLiteral("line"));
  line->ChartSeries()->SetSeriesColor(clRed);
  line->AddXY(0, 0);
  line->AddXY(10, 10);
  const TRect red = testing::BoundingBox(Drawn(chart), clRed);
  // Right and Bottom lie one past the last red pixel, hence the - 1. Screen y grows downwards, so
  // the top of the box is the value 10 and the bottom is 0.
  EXPECT_NEAR(line->XScreenToValue(red.Left), 0, 0.3);
  EXPECT_NEAR(line->XScreenToValue(red.Right - 1), 10, 0.3);
  EXPECT_NEAR(line->YScreenToValue(red.Top), 10, 0.3);
  EXPECT_NEAR(line->YScreenToValue(red.Bottom - 1), 0, 0.3);
}

// In 3D the values lie on the box's front: there a block shows its front face in the series
// colour, from 0 up to its value.
TEST(QelChart, ScreenPositionsMapToValuesOnTheBoxsFront) {
  TQelChart chart;
  chart.SetView3D(true);
  chart.SetLegendVisible(false);
  chart.SetChart3DPercent(30);
  TQelSeries* bars = chart.AddSeries(stVertBar);
  bars->ChartSeries()->SetSeriesColor(clRed);
  bars->Add(4);
  const TRect red = testing::BoundingBox(Drawn(chart), clRed);
  // The value that one pixel of height stands for. The tolerance of 1.5 pixels built on it holds
  // whatever scale the axis chooses.
  const double perPixel = bars->YScreenToValue(red.Top) - bars->YScreenToValue(red.Top + 1);
  EXPECT_NEAR(bars->YScreenToValue(red.Top), 4, 1.5 * perPixel);
  EXPECT_NEAR(bars->YScreenToValue(red.Bottom - 1), 0, 1.5 * perPixel);
}

}  // namespace
}  // namespace qel
