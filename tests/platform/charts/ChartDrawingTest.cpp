// Drawing charts: each kind of series by pixel rules.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <functional>

#include "platform/charts/Chart.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Canvas.h"
#include "platform/core/Types.h"
#include "platform/metafile/EmfCanvas.h"
#include "platform/metafile/EmfPlayer.h"
#include "platform/testing/Harness.h"
#include "platform/testing/Images.h"
#include "platform/windows/Forms.h"

namespace qel {
namespace {

using testing::BoundingBox;
using testing::CountColor;
using testing::PixelColor;

constexpr int W = 240, H = 180;

bool Near(TColor a, TColor b) {
  for (int shift : {0, 8, 16})
    if (std::abs(((a >> shift) & 0xFF) - ((b >> shift) & 0xFF)) > 6) return false;
  return true;
}

QImage Drawn(TChart& chart, double scale = 1.0) {
  TBitmap bitmap;
  bitmap.SetSize(qRound(W * scale), qRound(H * scale));
  chart.PaintTo(*bitmap.Canvas(), TRect(0, 0, bitmap.Width(), bitmap.Height()), scale);
  return bitmap.ToImage();
}

// A white chart without legend and title; its series are red.
struct Plain {
  TChart chart{nullptr};
  Plain() {
    chart.SetColor(clWhite);
    chart.Settings().Legend.Visible = false;
    chart.Settings().Frame.Visible = false;
  }
  template <typename Series>
  Series& Add() {
    auto* series = static_cast<Series*>(chart.AddSeries(std::make_unique<Series>()));
    series->SetSeriesColor(clRed);
    return *series;
  }
};

struct KindCase {
  const char* name;
  std::function<void(Plain&)> build;
  std::function<void(const QImage&, const TRect& red)> check;
};

TEST(ChartDrawing, EachKindDrawsItsPointsInTheSeriesColour) {
  auto rising = [](const QImage& image, const TRect& red) {
    // The line rises: its left end lies lower than its right end.
    int leftY = -1, rightY = -1;
    for (int y = red.Top; y < red.Bottom; ++y) {
      if (PixelColor(image, red.Left, y) == clRed) leftY = y;
      if (PixelColor(image, red.Right - 1, y) == clRed && rightY < 0) rightY = y;
    }
    EXPECT_GT(red.Width(), W / 2);
    EXPECT_GT(red.Height(), H / 3);
    EXPECT_GT(leftY, rightY + H / 3);
  };
  const KindCase cases[] = {
      {"line",
       [](Plain& p) {
         auto& s = p.Add<TLineSeries>();
         s.AddXY(0, 0);
         s.AddXY(10, 10);
       },
       rising},
      {"fast line",
       [](Plain& p) {
         auto& s = p.Add<TFastLineSeries>();
         s.AddXY(0, 0);
         s.AddXY(10, 10);
       },
       rising},
      {"arrow", [](Plain& p) { p.Add<TArrowSeries>().AddArrow(0, 0, 10, 10); }, rising},
      {"area",
       [](Plain& p) {
         auto& s = p.Add<TAreaSeries>();
         s.AddXY(0, 10);
         s.AddXY(10, 10);
       },
       [](const QImage& image, const TRect& red) {
         // Filled down to the axis at zero: most of its box is red.
         EXPECT_GT(CountColor(image, red, clRed), red.Width() * red.Height() * 3 / 4);
         EXPECT_GT(red.Height(), H / 2);
       }},
      {"points",
       [](Plain& p) {
         auto& s = p.Add<TPointSeries>();
         s.AddXY(0, 0);
         s.AddXY(10, 10);
       },
       [](const QImage& image, const TRect& red) {
         // Two dots in opposite corners, nothing between.
         EXPECT_GT(red.Width(), W / 2);
         const TPoint middle{(red.Left + red.Right) / 2, (red.Top + red.Bottom) / 2};
         EXPECT_EQ(
             CountColor(image, TRect(middle.X - 10, middle.Y - 10, middle.X + 10, middle.Y + 10),
                        clRed),
             0);
       }},
      {"vertical bars",
       [](Plain& p) {
         auto& s = p.Add<TBarSeries>();
         s.Add(1);
         s.Add(3);
       },
       [](const QImage& image, const TRect& red) {
         const int half = (red.Left + red.Right) / 2;
         const TRect left = BoundingBox(image.copy(0, 0, half, H), clRed);
         const TRect right = BoundingBox(image.copy(half, 0, W - half, H), clRed);
         EXPECT_EQ(left.Bottom, right.Bottom);
         EXPECT_NEAR(right.Height(), 3 * left.Height(), 3);
       }},
      {"horizontal bars",
       [](Plain& p) {
         auto& s = p.Add<THorizBarSeries>();
         s.Add(1);
         s.Add(3);
       },
       [](const QImage& image, const TRect& red) {
         const int half = (red.Top + red.Bottom) / 2;
         const TRect upper = BoundingBox(image.copy(0, 0, W, half), clRed);
         const TRect lower = BoundingBox(image.copy(0, half, W, H - half), clRed);
         EXPECT_EQ(upper.Left, lower.Left);
         // The first point lies at the bottom.
         EXPECT_NEAR(upper.Width(), 3 * lower.Width(), 3);
       }},
      {"Gantt",
       [](Plain& p) {
         auto& s = p.Add<TGanttSeries>();
         s.AddGantt(2, 8, 1);
         s.AddGantt(0, 10, 0);
       },
       [](const QImage& image, const TRect& red) {
         // Row 1 above row 0, from 2 to 8 of 0 to 10.
         const int half = (red.Top + red.Bottom) / 2;
         const TRect upper = BoundingBox(image.copy(0, 0, W, half), clRed);
         const TRect lower = BoundingBox(image.copy(0, half, W, H - half), clRed);
         EXPECT_NEAR(upper.Width(), lower.Width() * 6 / 10, 3);
         EXPECT_NEAR(upper.Left - lower.Left, lower.Width() * 2 / 10, 3);
         const TRect lowerBar(lower.Left, lower.Top + half, lower.Right, lower.Bottom + half);
         EXPECT_GT(CountColor(image, lowerBar, clRed), lower.Width() * lower.Height() * 8 / 10);
       }},
      {"rectangle shape",
       [](Plain& p) {
         auto& s = p.Add<TChartShape>();
         s.SetX0(0);
         s.SetY0(0);
         s.SetX1(10);
         s.SetY1(10);
       },
       [](const QImage& image, const TRect& red) {
         // Filled inside its black frame.
         EXPECT_GT(CountColor(image, red, clRed), red.Width() * red.Height() * 9 / 10);
         EXPECT_EQ(PixelColor(image, red.Left - 1, (red.Top + red.Bottom) / 2), clBlack);
       }},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.name);
    Plain plain;
    c.build(plain);
    const QImage image = Drawn(plain.chart);
    const TRect red = BoundingBox(image, clRed);
    ASSERT_FALSE(IsRectEmpty(red));
    c.check(image, red);
  }
}

TEST(ChartDrawing, TheLegendShowsTheChartsOwnSeriesOnly) {
  Plain p;
  p.chart.Settings().Legend.Visible = true;
  auto& s = p.Add<TLineSeries>();
  s.SetTitle(QStringLiteral("sales"));
  s.AddXY(0, 0);
  s.AddXY(10, 10);
  const QImage image = Drawn(p.chart);
  // White, red, their blends and the greys of text and axes: no marker of any other colour.
  int foreign = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.blue() > c.red() + 30 || c.green() > c.red() + 30) ++foreign;
    }
  EXPECT_EQ(foreign, 0);
}

// The categories under bars read the points' labels: labels that are the points' numbers draw
// what no labels draw, other labels draw something else.
TEST(ChartDrawing, BarCategoriesShowThePointsLabels) {
  const auto bars = [](const QStringList& labels) {
    Plain p;
    auto& s = p.Add<TBarSeries>();
    for (int i = 0; i < 3; ++i) s.Add(i + 2, labels.value(i));
    return Drawn(p.chart);
  };
  const QImage unlabelled = bars({});
  EXPECT_EQ(bars({"0", "1", "2"}), unlabelled);
  EXPECT_NE(bars({"North", "East", "West"}), unlabelled);
}

TEST(ChartDrawing, AFastLineOfManyPointsKeepsTheHighestAndLowestOfEachColumn) {
  Plain plain;
  auto& line = plain.Add<TFastLineSeries>();
  // A zig-zag between 0 and 10, far more points than columns, with one spike to 20.
  for (int i = 0; i < 20000; ++i) line.AddXY(i, i == 12345 ? 20 : (i % 2) * 10);
  const QImage image = Drawn(plain.chart);
  const TRect red = BoundingBox(image, clRed);
  const int spikeX = red.Left + (red.Width() - 1) * 12345 / 19999;
  const TRect spike = BoundingBox(image.copy(0, 0, W, red.Top + 2), clRed);
  EXPECT_NEAR(spike.Left, spikeX, 2);
  EXPECT_LE(spike.Width(), 3);
  // Every column of the zig-zag reaches from 0 to 10.
  const int ten = red.Top + red.Height() / 2;
  for (int x = red.Left + 2; x < red.Right - 2; x += 7) {
    EXPECT_EQ(PixelColor(image, x, ten), clRed) << x;
    EXPECT_EQ(PixelColor(image, x, red.Bottom - 1), clRed) << x;
  }
}

TEST(ChartDrawing, BubblesAreSizedByTheirRadius) {
  auto area = [](double radius) {
    Plain plain;
    auto& bubbles = plain.Add<TBubbleSeries>();
    bubbles.AddBubble(5, 5, radius);
    bubbles.AddBubble(0, 0, 0.01, {}, clBlue);
    bubbles.AddBubble(10, 10, 0.01, {}, clBlue);
    return BoundingBox(Drawn(plain.chart), clRed);
  };
  const TRect small = area(1), large = area(2);
  EXPECT_NEAR(large.Height(), 2 * small.Height(), 3);
  EXPECT_NEAR(large.Width(), 2 * small.Width(), 3);
}

TEST(ChartDrawing, APieStartsAtItsRotation) {
  // Where the red half lies: a point up and right of the centre is red before the turn and
  // blue after a quarter turn.
  for (int rotation : {0, 90}) {
    SCOPED_TRACE(rotation);
    Plain plain;
    auto& pie = plain.Add<TPieSeries>();
    pie.Add(1, {}, clRed);
    pie.Add(1, {}, clBlue);
    pie.Rotate(rotation);
    const QImage image = Drawn(plain.chart);
    const TRect red = BoundingBox(image, clRed), blue = BoundingBox(image, clBlue);
    const TRect whole(std::min(red.Left, blue.Left), std::min(red.Top, blue.Top),
                      std::max(red.Right, blue.Right), std::max(red.Bottom, blue.Bottom));
    EXPECT_NEAR(whole.Width(), whole.Height(), 3);
    const int cx = (whole.Left + whole.Right) / 2, cy = (whole.Top + whole.Bottom) / 2,
              d = whole.Width() / 5;
    EXPECT_EQ(PixelColor(image, cx + d, cy - d), rotation == 0 ? clRed : clBlue);
    EXPECT_EQ(PixelColor(image, cx + d, cy + d), clRed);
  }
}

TEST(ChartDrawing, AChartDrawnAtAScaleIsTheSameChartLarger) {
  Plain plain;
  plain.Add<TBarSeries>().Add(2);
  const TRect once = BoundingBox(Drawn(plain.chart), clRed);
  const TRect twice = BoundingBox(Drawn(plain.chart, 2), clRed);
  EXPECT_NEAR(twice.Left, 2 * once.Left, 3);
  EXPECT_NEAR(twice.Width(), 2 * once.Width(), 4);
  EXPECT_NEAR(twice.Height(), 2 * once.Height(), 4);
}

// Recorded into a metafile, a chart keeps its shapes: no picture among the records, and played
// back they show the bar and the axes' letters where the chart's picture has them.
TEST(ChartDrawing, ARecordedChartIsShapesNotAPicture) {
  Plain plain;
  plain.Add<TBarSeries>().Add(2);
  emf::TEmfCanvas recorder;
  plain.chart.PaintTo(recorder, TRect(0, 0, 2 * W, 2 * H), 2);
  const emf::TReferenceDevice device = recorder.Device();
  const HENHMETAFILE metafile =
      recorder.Finish(TRect(0, 0, MulDiv(2 * W, device.Millimeters.cx * 100, device.Pixels.cx),
                            MulDiv(2 * H, device.Millimeters.cy * 100, device.Pixels.cy)),
                      QString());
  int pictures = 0, polygons = 0;
  for (const auto& record : metafile->Records()) {
    pictures += record.Type == emf::EMR_STRETCHDIBITS || record.Type == emf::EMR_ALPHABLEND ||
                record.Type == emf::EMR_BITBLT || record.Type == emf::EMR_STRETCHBLT;
    polygons += record.Type == emf::EMR_POLYGON || record.Type == emf::EMR_POLYGON16;
  }
  EXPECT_EQ(pictures, 0);
  EXPECT_GT(polygons, 10);
  TBitmap played;
  played.SetSize(2 * W, 2 * H);
  PlayEnhMetaFile(*played.Canvas(), *metafile, TRect(0, 0, 2 * W, 2 * H));
  const QImage shapes = played.ToImage(), picture = Drawn(plain.chart, 2);
  const TRect bar = BoundingBox(picture, clRed), playedBar = BoundingBox(shapes, clRed);
  EXPECT_NEAR(playedBar.Left, bar.Left, 2);
  EXPECT_NEAR(playedBar.Top, bar.Top, 2);
  EXPECT_NEAR(playedBar.Right, bar.Right, 2);
  EXPECT_NEAR(playedBar.Bottom, bar.Bottom, 2);
  const auto dark = [](const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += qGray(image.pixel(x, y)) < 100;
    return n;
  };
  EXPECT_NEAR(dark(shapes), dark(picture), dark(picture) / 5);
}

TEST(ChartDrawing, AGradientRunsFromItsStartColourToItsEndColour) {
  Plain plain;
  plain.chart.Settings().Gradient = {
      .Direction = 0, .StartColor = clBlue, .EndColor = clYellow, .Visible = true};
  const QImage image = Drawn(plain.chart);
  EXPECT_TRUE(Near(PixelColor(image, 1, 0), clBlue));
  EXPECT_TRUE(Near(PixelColor(image, 1, H - 1), clYellow));
  EXPECT_TRUE(Near(PixelColor(image, 1, H / 2), 0x7F807F));
}

TEST(ChartDrawing, TheControlDrawsOnItsSurfaceInsideItsBevels) {
  testing::Driver driver;
  TForm form(nullptr);
  form.SetBounds(100, 50, 400, 300);
  auto* chart = new TChart(&form);
  chart->SetParent(&form);
  chart->SetBounds(0, 0, W, H);
  chart->SetBevelOuter(bvRaised);
  chart->SetColor(clWhite);
  chart->Settings().Legend.Visible = false;
  auto* bars = static_cast<TBarSeries*>(chart->AddSeries(std::make_unique<TBarSeries>()));
  bars->SetSeriesColor(clRed);
  bars->Add(1);
  form.Show();
  driver.pump();
  const QImage& surface = driver.surface(chart);
  EXPECT_EQ(PixelColor(surface, W / 2, 0), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(PixelColor(surface, 1, H / 2), clWhite);
  const TRect red = BoundingBox(surface, clRed);
  EXPECT_FALSE(IsRectEmpty(red));
  EXPECT_GT(red.Height(), H / 2);
}

}  // namespace
}  // namespace qel
