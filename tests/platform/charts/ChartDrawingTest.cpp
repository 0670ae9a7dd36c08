// Drawing charts: each kind of series by pixel rules.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <cstdlib>
#include <functional>
#include <set>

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
using testing::SameImage;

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

// A flat white chart without legend and title; its series are red.
struct Plain {
  TChart chart{nullptr};
  Plain() {
    chart.SetColor(clWhite);
    chart.Settings().View3D = false;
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

// ---- 3D

// The darker shades of red that a block's top and side faces take.
bool DarkerRed(TColor Color) {
  const int r = Color & 0xFF, g = (Color >> 8) & 0xFF, b = (Color >> 16) & 0xFF;
  return g == 0 && b == 0 && r > 60 && r < 250;
}

int CountWhere(const QImage& Image, const TRect& Area, const std::function<bool(TColor)>& Rule) {
  int n = 0;
  for (int y = std::max(0, Area.Top); y < std::min(Image.height(), Area.Bottom); ++y)
    for (int x = std::max(0, Area.Left); x < std::min(Image.width(), Area.Right); ++x)
      n += Rule(PixelColor(Image, x, y));
  return n;
}

// A 3D chart of two red bars (1 and 3 on an axis up to 4) whose walls are outlined in colours
// of their own: the back wall green, the left and bottom walls blue.
struct Box {
  TChart chart{nullptr};
  explicit Box(int Percent = 20) {
    chart.SetColor(clWhite);
    TChartSettings& s = chart.Settings();
    s.Legend.Visible = false;
    s.Frame.Visible = false;
    s.Chart3DPercent = Percent;
    s.BackWall.Pen = ChartPen(clLime);
    s.LeftWall.Pen = ChartPen(clBlue);
    s.BottomWall.Pen = ChartPen(clBlue);
    s.LeftAxis.Automatic = s.LeftAxis.AutomaticMaximum = false;
    s.LeftAxis.Maximum.SetValue(4);
    s.LeftAxis.Grid.Visible = s.BottomAxis.Grid.Visible = false;
    auto* bars = static_cast<TBarSeries*>(chart.AddSeries(std::make_unique<TBarSeries>()));
    bars->SetSeriesColor(clRed);
    bars->Add(1);
    bars->Add(3);
  }
};

TEST(ChartDrawing3D, AnOrthogonalViewSetsTheBackWallOffAndGivesBarsDepth) {
  for (int percent : {15, 30}) {
    SCOPED_TRACE(percent);
    Box box(percent);
    const QImage image = Drawn(box.chart);
    const TRect back = BoundingBox(image, clLime), walls = BoundingBox(image, clBlue);
    ASSERT_FALSE(IsRectEmpty(back));
    // The front is as large as the back wall and lies down and to the left of it by the depth,
    // Chart3DPercent of the plot's size.
    const int dx = back.Left - walls.Left, dy = walls.Bottom - back.Bottom;
    const int depth = percent * std::min(back.Width(), back.Height()) / 100;
    EXPECT_NEAR(dx, depth, 2);
    EXPECT_NEAR(dy, depth, 2);
    // The back wall is a rectangle: its top row is green almost all along.
    EXPECT_GT(CountColor(image, TRect(back.Left, back.Top, back.Right, back.Top + 1), clLime),
              back.Width() * 8 / 10);
    // The bars' fronts stand on the front's bottom; the taller one (on the right) has a darker
    // top above it and a darker side to its right, as deep as the box.
    const TRect red = BoundingBox(image, clRed);
    EXPECT_NEAR(red.Bottom, walls.Bottom, 2);
    const int middle = red.Top + red.Height() / 2;
    EXPECT_NEAR(CountWhere(image, TRect(red.Right, middle, red.Right + 2 * dx + 5, middle + 1), DarkerRed), dx, 2);
    EXPECT_NEAR(CountWhere(image, TRect(red.Right - 3, red.Top - 2 * dy - 5, red.Right - 2, red.Top), DarkerRed),
                dy, 2);
  }
}

TEST(ChartDrawing3D, ATurnedViewProjectsTheBox) {
  // Turned by nothing, the box is seen straight from the front: no side of a bar shows.
  Box straight;
  straight.chart.Settings().View3DOptions = {.Elevation = 0, .Orthogonal = false, .Rotation = 0};
  const QImage front = Drawn(straight.chart);
  EXPECT_GT(CountColor(front, clRed), 0);
  EXPECT_EQ(CountWhere(front, TRect(0, 0, W, H), DarkerRed), 0);
  // Turned and raised, the sides show and the back wall's edges slant.
  Box turned;
  turned.chart.Settings().View3DOptions = {.Elevation = 340, .Orthogonal = false, .Rotation = 330};
  const QImage image = Drawn(turned.chart);
  EXPECT_GT(CountWhere(image, TRect(0, 0, W, H), DarkerRed), 50);
  const TRect back = BoundingBox(image, clLime);
  ASSERT_FALSE(IsRectEmpty(back));
  EXPECT_LT(CountColor(image, TRect(back.Left, back.Top, back.Right, back.Top + 1), clLime),
            back.Width() / 2);
}

TEST(ChartDrawing3D, ZoomAndOffsetsScaleAndMoveTheBox) {
  const auto red = [](int zoom, int offset) {
    Box box;
    box.chart.Settings().View3DOptions.Zoom = zoom;
    box.chart.Settings().View3DOptions.HorizOffset = offset;
    return BoundingBox(Drawn(box.chart), clRed);
  };
  const TRect whole = red(100, 0), half = red(50, 0), moved = red(100, 20);
  EXPECT_NEAR(half.Height(), whole.Height() / 2, 2);
  EXPECT_EQ(moved.Left, whole.Left + 20);
  EXPECT_EQ(moved.Top, whole.Top);
}

TEST(ChartDrawing3D, WithoutWallsOnlyTheSeriesAndAxesShow) {
  Box box;
  box.chart.Settings().View3DWalls = false;
  const QImage image = Drawn(box.chart);
  EXPECT_EQ(CountColor(image, clLime), 0);
  EXPECT_EQ(CountColor(image, clBlue), 0);
  EXPECT_GT(CountColor(image, clRed), 100);
}

// The title, the legend and the axes' captions lie round the 3D box as round the flat plot: the
// box covers none of them, however deep it is, and the depth axis's names of the series stand
// clear of the legend.
struct Titled {
  TChart chart{nullptr};
  Titled(bool View3D, int Percent) {
    chart.SetColor(clWhite);
    TChartSettings& s = chart.Settings();
    s.View3D = View3D;
    s.Chart3DPercent = Percent;
    s.Title.Text = QStringLiteral("Sales by region");
    s.Title.Visible = true;
    s.Title.Font.Color = clFuchsia;
    s.Legend.Font.Color = clTeal;
    s.BottomAxis.TitleCaption = QStringLiteral("Regions");
    s.BottomAxis.TitleFont.Color = clGreen;
    s.DepthAxis.LabelsFont.Color = clNavy;
    const TColor colors[] = {clRed, clBlue};
    for (int i = 0; i < 2; ++i) {
      auto* bars = static_cast<TBarSeries*>(chart.AddSeries(std::make_unique<TBarSeries>()));
      bars->SetTitle(i ? QStringLiteral("south") : QStringLiteral("north"));
      bars->SetSeriesColor(colors[i]);
      bars->Add(3 + i);
      bars->Add(5 - i);
    }
  }
};

QImage Crop(const QImage& Image, const TRect& Area) {
  return Image.copy(Area.Left, Area.Top, Area.Width(), Area.Height());
}

TEST(ChartDrawing3D, TheBoxLeavesTheTitleTheLegendAndTheCaptionsWhole) {
  Titled flat(false, 0);
  const QImage plain = Drawn(flat.chart);
  const TRect title = BoundingBox(plain, clFuchsia), legendText = BoundingBox(plain, clTeal);
  ASSERT_FALSE(IsRectEmpty(title));
  ASSERT_FALSE(IsRectEmpty(legendText));
  // The legend's rows: their colour markers left of their texts.
  const TRect legend(legendText.Left - 20, legendText.Top - 2, legendText.Right, legendText.Bottom + 2);
  EXPECT_GT(CountColor(plain, legend, clRed), 20);
  EXPECT_GT(CountColor(plain, legend, clBlue), 20);
  const int markers = std::min(BoundingBox(Crop(plain, legend), clRed).Left,
                               BoundingBox(Crop(plain, legend), clBlue).Left) + legend.Left;
  for (int percent : {15, 30, 60}) {
    SCOPED_TRACE(percent);
    Titled deep(true, percent);
    const QImage image = Drawn(deep.chart);
    EXPECT_TRUE(SameImage(Crop(image, title), Crop(plain, title)));
    EXPECT_TRUE(SameImage(Crop(image, legend), Crop(plain, legend)));
    EXPECT_EQ(CountColor(image, clGreen), CountColor(plain, clGreen));
    const TRect names = BoundingBox(image, clNavy);
    EXPECT_FALSE(IsRectEmpty(names));
    EXPECT_LE(names.Right, markers);
    // The box still takes the room the flat plot had.
    EXPECT_GT(CountColor(image, clRed), CountColor(plain, clRed) / 2);
  }
}

// A red pie in 3D seen from a view: its top face is an ellipse as wide as the disc and as
// high as the view looks down on it; its wall (darker red) shows below the front of the rim.
TEST(ChartDrawing3D, APieIsATiltedDiscWithItsWallBelow) {
  struct Case {
    bool orthogonal;
    int elevation, percent;
    double heightPerWidth;  // the sine of the angle the pie is seen from above
    bool wall;
  };
  const Case cases[] = {{false, 270, 20, 1.0, false},   // straight from above: a flat disc
                        {false, 315, 20, 0.707, true},  // from 45 degrees above
                        {false, 345, 20, 0.259, true},  // from 15 degrees above
                        {true, 345, 20, 0.707, true},   // orthogonal: from 45 degrees above
                        {true, 345, 0, 0.707, false}};  // no depth, no wall
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.orthogonal << ' ' << c.elevation << ' ' << c.percent);
    Plain p;
    p.chart.Settings().View3D = true;
    p.chart.Settings().Chart3DPercent = c.percent;
    p.chart.Settings().View3DOptions = {.Elevation = c.elevation, .Orthogonal = c.orthogonal, .Rotation = 0};
    p.Add<TPieSeries>().Add(1, {}, clRed);
    const QImage image = Drawn(p.chart);
    const TRect top = BoundingBox(image, clRed);
    ASSERT_FALSE(IsRectEmpty(top));
    EXPECT_NEAR(top.Height(), top.Width() * c.heightPerWidth, 3);
    const int centre = (top.Left + top.Right) / 2;
    const int wall = CountWhere(image, TRect(centre, top.Bottom - 1, centre + 1, H), DarkerRed);
    if (c.wall) {
      EXPECT_GT(wall, 4);
      EXPECT_EQ(CountWhere(image, TRect(centre, 0, centre + 1, top.Top + 1), DarkerRed), 0);  // none at the back
    } else {
      EXPECT_EQ(wall, 0);
    }
  }
}

TEST(ChartDrawing3D, APiesWallGrowsWithTheDepth) {
  const auto wall = [](int percent) {
    Plain p;
    p.chart.Settings().View3D = true;
    p.chart.Settings().Chart3DPercent = percent;
    p.Add<TPieSeries>().Add(1, {}, clRed);
    const QImage image = Drawn(p.chart);
    const TRect top = BoundingBox(image, clRed);
    const int centre = (top.Left + top.Right) / 2;
    return CountWhere(image, TRect(centre, 0, centre + 1, H), DarkerRed);
  };
  EXPECT_GT(wall(40), wall(15) + 4);
}

// ---- Monochrome and marks

TEST(ChartDrawing, AMonochromePieIsHatchedInBlackWithItsPercentMarks) {
  const auto pie = [](bool Marks, TSeriesMarkStyle Style = smsPercent) {
    Plain p;
    p.chart.Settings().View3D = true;
    p.chart.Settings().Monochrome = true;
    auto& slices = p.Add<TPieSeries>();
    slices.Add(1, QStringLiteral("north"));
    slices.Add(3, QStringLiteral("south"));
    slices.Marks().Visible = Marks;
    slices.Marks().Style = Style;
    return Drawn(p.chart);
  };
  const QImage image = pie(true);
  // Black and white only.
  EXPECT_EQ(CountWhere(image, TRect(0, 0, W, H), [](TColor c) { return c != clBlack && c != clWhite; }),
            0);
  // Inside the pie both slices are hatched: black lines over white, in each half.
  const QImage bare = pie(false);
  const TRect disc = BoundingBox(bare, clBlack);
  const int cx = (disc.Left + disc.Right) / 2, cy = (disc.Top + disc.Bottom) / 2, r = disc.Width() / 5;
  for (const TRect& part : {TRect(cx - r, cy - r, cx, cy), TRect(cx, cy, cx + r, cy + r)}) {
    EXPECT_GT(CountColor(bare, part, clBlack), r * r / 10);
    EXPECT_GT(CountColor(bare, part, clWhite), r * r / 4);
  }
  // The marks show, and show the percents: values would read otherwise.
  EXPECT_FALSE(SameImage(bare, image));
  EXPECT_FALSE(SameImage(pie(true, smsValue), image));
}

TEST(ChartDrawing, MarksShowTheTextTheirStyleNames) {
  TBarSeries series;
  series.SetTitle(QStringLiteral("sales"));
  series.AddXY(1, 1, QStringLiteral("north"));
  series.AddXY(2, 3);
  struct Case {
    TSeriesMarkStyle style;
    const char* first;
    const char* second;
  } const cases[] = {
      {smsValue, "1", "3"},
      {smsPercent, "25 %", "75 %"},
      {smsLabel, "north", "3"},
      {smsLabelPercent, "north 25 %", "75 %"},
      {smsLabelValue, "north 1", "3"},
      {smsLegend, "north", "sales"},
      {smsPercentTotal, "25 % of 4", "75 % of 4"},
      {smsLabelPercentTotal, "north 25 % of 4", "75 % of 4"},
      {smsXValue, "1", "2"},
  };
  for (const Case& c : cases) {
    series.Marks().Style = c.style;
    EXPECT_EQ(series.MarkText(0), QString::fromUtf8(c.first)) << int(c.style);
    EXPECT_EQ(series.MarkText(1), QString::fromUtf8(c.second)) << int(c.style);
  }
}

TEST(ChartDrawing, ABarsMarkStandsAboveItInItsBackColour) {
  Plain p;
  auto& bars = p.Add<TBarSeries>();
  bars.Add(3);
  bars.Marks().Visible = true;
  bars.Marks().BackColor = clLime;
  const QImage image = Drawn(p.chart);
  const TRect bar = BoundingBox(image, clRed), mark = BoundingBox(image, clLime);
  ASSERT_FALSE(IsRectEmpty(mark));
  EXPECT_LT(mark.Bottom, bar.Top);
  EXPECT_GT(mark.Right, (bar.Left + bar.Right) / 2);
  EXPECT_LT(mark.Left, (bar.Left + bar.Right) / 2);
  // Placed by hand, it keeps its place.
  TSeriesMarkPosition placed;
  placed.Custom = 1;
  placed.LeftTop = {10, 20};
  placed.Width = 30;
  placed.Height = 12;
  bars.Marks().Positions = {placed};
  const TRect at = BoundingBox(Drawn(p.chart), clLime);
  EXPECT_NEAR(at.Left, 10, 1);
  EXPECT_NEAR(at.Top, 20, 1);
  EXPECT_NEAR(at.Right, 40, 1);
  EXPECT_NEAR(at.Bottom, 32, 1);
}

// Bars of several series stand side by side in their category; each mark stands over its own
// bar: over its top when upright, beside its end when lying.
TEST(ChartDrawing, EachMarkStandsOverItsOwnBar) {
  for (const bool lying : {false, true}) {
    SCOPED_TRACE(lying ? "horizontal" : "vertical");
    Plain p;
    const TColor colors[] = {clRed, clBlue}, marks[] = {clLime, clYellow};
    for (int i = 0; i < 2; ++i) {
      TChartSeries& bars = lying ? static_cast<TChartSeries&>(p.Add<THorizBarSeries>())
                                 : static_cast<TChartSeries&>(p.Add<TBarSeries>());
      bars.SetSeriesColor(colors[i]);
      bars.Add(2 + i);
      bars.Marks().Visible = true;
      bars.Marks().BackColor = marks[i];
    }
    const QImage image = Drawn(p.chart);
    for (int i = 0; i < 2; ++i) {
      const TRect bar = BoundingBox(image, colors[i]), mark = BoundingBox(image, marks[i]);
      ASSERT_FALSE(IsRectEmpty(mark));
      if (lying) {
        EXPECT_GT(mark.Left, bar.Right);
        EXPECT_NEAR((mark.Top + mark.Bottom) / 2, (bar.Top + bar.Bottom) / 2, 1);
      } else {
        EXPECT_LT(mark.Bottom, bar.Top);
        EXPECT_NEAR((mark.Left + mark.Right) / 2, (bar.Left + bar.Right) / 2, 1);
      }
    }
  }
}

// ---- Paging

struct Paged {
  Plain plain;
  explicit Paged(int Points, int Page, bool ScaleLastPage = true) {
    auto& line = plain.Add<TLineSeries>();
    for (int i = 0; i < Points; ++i) line.AddXY(i, i % 2);
    plain.chart.Settings().MaxPointsPerPage = 4;
    plain.chart.Settings().Page = Page;
    plain.chart.Settings().ScaleLastPage = ScaleLastPage;
  }
  QImage Image() { return Drawn(plain.chart); }
};

TEST(ChartDrawing, APageShowsItsPointsOnly) {
  Paged paged(10, 2);
  EXPECT_EQ(paged.plain.chart.NumPages(), 3);
  // Page 2 draws what a chart of points 4 to 7 alone draws.
  Plain alone;
  auto& line = alone.Add<TLineSeries>();
  for (int i = 4; i < 8; ++i) line.AddXY(i, i % 2);
  EXPECT_TRUE(SameImage(Drawn(alone.chart), Drawn(paged.plain.chart)));
  // A page beyond the last shows the last.
  EXPECT_TRUE(SameImage(Paged(10, 3).Image(), Paged(10, 9).Image()));
}

TEST(ChartDrawing, AShortLastPageKeepsTheScaleOfAWholePageUnlessScaledToItsOwn) {
  const int whole = BoundingBox(Paged(10, 1).Image(), clRed).Width();
  const int own = BoundingBox(Paged(10, 3, true).Image(), clRed).Width();
  const int kept = BoundingBox(Paged(10, 3, false).Image(), clRed).Width();
  EXPECT_NEAR(own, whole, 3);
  // Two points of a page of four span one of its three steps.
  EXPECT_NEAR(kept, whole / 3, 3);
}

// ---- Animated zoom

TEST(ChartDrawing3D, AnAnimatedZoomStepsOnScreenWhilePicturesTakeItsEnd) {
  testing::Driver driver;
  TForm form(nullptr);
  form.SetBounds(100, 50, 400, 300);
  auto* chart = new TChart(&form);
  chart->SetParent(&form);
  chart->SetBounds(0, 0, W, H);
  chart->Settings().AnimatedZoom = true;
  chart->Settings().AnimatedZoomSteps = 4;
  chart->AddSeries(std::make_unique<TBarSeries>())->Add(2);
  form.Show();
  driver.pump();
  TChartSettings zoomed = chart->Settings();
  zoomed.View3DOptions.Zoom = 50;
  chart->SetSettings(zoomed);
  EXPECT_EQ(chart->ShownZoom(), 100);
  // A picture is the last frame at once.
  TChart still(nullptr);
  still.SetSettings(zoomed);
  still.Settings().AnimatedZoom = false;
  still.AddSeries(std::make_unique<TBarSeries>())->Add(2);
  EXPECT_TRUE(SameImage(Drawn(still), Drawn(*chart)));
  // The screen passes through the steps to the end.
  std::set<int> frames;
  QElapsedTimer clock;
  clock.start();
  while (chart->ShownZoom() != 50 || frames.empty()) {
    ASSERT_LT(clock.elapsed(), 5000);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    frames.insert(chart->ShownZoom());
  }
  for (int frame : frames)
    EXPECT_TRUE(frame == 100 || frame == 88 || frame == 75 || frame == 63 || frame == 50) << frame;
  EXPECT_TRUE(frames.contains(88) || frames.contains(75) || frames.contains(63));
}

}  // namespace
}  // namespace qel
