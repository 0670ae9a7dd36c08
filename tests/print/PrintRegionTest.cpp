// The region of a page: a merged area drawn once however it meets the page, the region handed
// to OnPrintCell, and the controls on the grid (skipped when hidden or refused by
// OnPrintUserControl, placed in their cell at other zooms).
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>

#include "PrintTestCanvas.h"
#include "graphics/QelMetafile.h"
#include "grid/documents/QelChart.h"
#include "grid/documents/QelOleContainer.h"
#include "platform/drawing/Bitmap.h"
#include "platform/printing/Printers.h"
#include "platform/testing/Images.h"
#include "platform/testing/Pdf.h"
#include "platform/windows/ExtCtrls.h"
#include "platform/windows/Forms.h"

namespace qel::testing {
namespace {

// Remembers where pictures (controls, owner drawing) were laid.
class PictureCanvas : public RecordingCanvas {
 public:
  PictureCanvas() : RecordingCanvas(400, 300) {}
  void StretchDraw(const TRect& rect, TGraphic* graphic) override {
    Pictures.push_back(rect);
    RecordingCanvas::StretchDraw(rect, graphic);
  }
  std::vector<TRect> Pictures;
};

int Count(const std::vector<RecordingCanvas::Text>& Texts, const QString& Text) {
  int n = 0;
  for (const auto& t : Texts) n += t.Text == Text;
  return n;
}

TEST(PrintRegion, MergedAreasAreDrawnOncePerPage) {
  PrintFixture f(8, 2);
  f.Cell(1, 0)->SetText(QStringLiteral("above"));
  f.grid.MergeCells(1, 0, 3, 1);  // its owner lies above the page
  f.Cell(5, 0)->SetText(QStringLiteral("inside"));
  f.grid.MergeCells(5, 0, 6, 1);
  std::vector<TRect> areas;
  f.print.OnPrintCell = [&](TObject*, const TRect& Area) { areas.push_back(Area); };
  TPrintRegion page = f.Region();
  page.Origin = TPoint(0, 40);
  page.Size = {80, 120};
  RecordingCanvas canvas(200, 200);
  TPrintRenderer(f.print, &canvas, page).DrawPrn();
  EXPECT_EQ(Count(canvas.Texts, QStringLiteral("above")), 1);
  EXPECT_EQ(Count(canvas.Texts, QStringLiteral("inside")), 1);
  ASSERT_EQ(areas.size(), 1u);
  EXPECT_EQ(areas[0], TRect(0, 2, 1, 7));  // columns 0..1, rows 2..7
  // The area above the page is drawn whole, reaching up past the page's top.
  for (const auto& t : canvas.Texts) {
    if (t.Text == QStringLiteral("above")) {
      EXPECT_LT(t.At.Y, 20);
    }
  }
}

struct ShownGrid {
  ShownGrid() {
    form.SetBounds(0, 0, 500, 400);
    grid = new TQelGrid(&form);
    grid->SetParent(&form);
    grid->SetBounds(0, 0, 480, 380);
    grid->SetCols(4);
    grid->SetRows(10);
    for (int c = 0; c < 4; ++c) grid->SetColWidth(c, 60);
    for (int r = 0; r < 10; ++r) grid->SetRowHeight(r, 20);
    form.Show();
    print.SetQelGrid(grid);
  }
  ~ShownGrid() { print.SetQelGrid(nullptr); }
  TPrintRegion Region() {
    TPrintRegion region;
    region.Size = {grid->GetInnerPrintWidth(), grid->GetInnerPrintHeight()};
    return region;
  }
  TForm form{nullptr};
  TQelGrid* grid = nullptr;
  TQelPrint print{nullptr};
};

TEST(PrintRegion, ControlsOnTheGrid) {
  ShownGrid s;
  auto* shown = new TPanel(&s.form);
  shown->SetBounds(0, 0, 50, 30);
  s.grid->InsertUserControl(shown, 2, 1, true);
  auto* hidden = new TPanel(&s.form);
  hidden->SetBounds(0, 0, 50, 30);
  s.grid->InsertUserControl(hidden, 4, 1, true);
  hidden->SetVisible(false);
  std::vector<TControl*> asked;
  s.print.OnPrintUserControl = [&](TObject*, TControl* Control, bool&) { asked.push_back(Control); };
  PictureCanvas canvas;
  TPrintRenderer(s.print, &canvas, s.Region()).DrawPrn();
  ASSERT_EQ(asked.size(), 1u);  // the hidden one is not even asked
  EXPECT_EQ(asked[0], shown);
  ASSERT_EQ(canvas.Pictures.size(), 1u);
  const TRect cell = s.grid->GetCellPrintRect(2, 1);
  EXPECT_EQ(canvas.Pictures[0].TopLeft(), cell.TopLeft());

  s.print.OnPrintUserControl = [](TObject*, TControl*, bool& NeedPrint) { NeedPrint = false; };
  PictureCanvas refused;
  TPrintRenderer(s.print, &refused, s.Region()).DrawPrn();
  EXPECT_TRUE(refused.Pictures.empty());
}

TEST(PrintRegion, ChartAtZoom150KeepsItsPlaceInItsCell) {
  ShownGrid s;
  TQelChart* chart = s.grid->InsertChart(QStringLiteral("sales"), 3, 2, true);
  ASSERT_NE(chart, nullptr);
  s.print.SetPrintZoom(150);
  PictureCanvas canvas;
  TPrintRenderer(s.print, &canvas, s.Region()).DrawPrn();
  ASSERT_EQ(canvas.Pictures.size(), 1u);
  const TRect cell = s.grid->GetCellPrintRect(3, 2);
  EXPECT_EQ(canvas.Pictures[0].TopLeft(), cell.TopLeft());
  EXPECT_EQ(canvas.Pictures[0].Width(), s.print.ZoomValue(chart->Chart()->Width()));
}

TEST(PrintRegion, OleObjectAtZoom150KeepsItsPlaceInItsCell) {
  ShownGrid s;
  TQelOleContainer* ole = s.grid->InsertOleObject(2, 1, QStringLiteral("note"), false);
  ASSERT_NE(ole, nullptr);
  s.print.SetPrintZoom(150);
  PictureCanvas canvas;
  TPrintRenderer(s.print, &canvas, s.Region()).DrawPrn();
  ASSERT_EQ(canvas.Pictures.size(), 1u);
  const TRect cell = s.grid->GetCellPrintRect(2, 1);
  EXPECT_EQ(canvas.Pictures[0].TopLeft(), cell.TopLeft());
  EXPECT_EQ(canvas.Pictures[0].Width(), s.print.ZoomValue(ole->Width()));
  EXPECT_EQ(canvas.Pictures[0].Height(), s.print.ZoomValue(ole->Height()));
}

// A chart reaches the PDF as drawing, not as a picture; its gradient background as a shading.
TEST(PrintRegion, AChartPrintsAsVectorDrawing) {
  struct Case {
    const char* name;
    bool gradient;
    TQelGradientDirection direction;
  } const cases[] = {
      {"plain", false, qgdTopBottom},
      {"linear gradient", true, qgdLeftRight},
      {"radial gradient", true, qgdRadial},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("Test PDF"), 600)});
    Printer()->SetOutputFileName(dir.filePath(QStringLiteral("chart.pdf")));
    ShownGrid s;
    TQelChart* chart = s.grid->InsertChart(QStringLiteral("sales"), 3, 2, true);
    ASSERT_NE(chart, nullptr);
    chart->SetGradientStartColor(clBlue);
    chart->SetGradientEndColor(clYellow);
    chart->SetGradientDirection(c.direction);
    chart->SetGradientVisible(c.gradient);
    s.print.ShowProgress = false;
    s.print.SetPrintZoom(150);
    s.print.PrintReport();
    EXPECT_TRUE(s.print.LastError().isEmpty()) << s.print.LastError().toStdString();
    const QString file = Printer()->LastFileName();
    EXPECT_EQ(PdfImageCount(file), 0);
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdf.readAll().contains("/ShadingType"), c.gradient);
  }
  Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("QelLib PDF"))});
}

// A monochrome chart's hatches reach the PDF as patterns, in 2D as in 3D: drawing that stays
// sharp at any zoom, no picture. A hatch cell is 8 screen pixels on paper too (6 points).
TEST(PrintRegion, AMonochromeChartPrintsItsHatchesAsPatterns) {
  for (const bool view3D : {false, true}) {
    SCOPED_TRACE(view3D ? "3D" : "2D");
    QTemporaryDir dir;
    Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("Test PDF"), 600)});
    Printer()->SetOutputFileName(dir.filePath(QStringLiteral("mono.pdf")));
    ShownGrid s;
    TQelChart* chart = s.grid->InsertChart(QStringLiteral("sales"), 3, 0, true);
    ASSERT_NE(chart, nullptr);
    chart->Chart()->SetBounds(chart->Left(), chart->Top(), 200, 130);
    chart->SetView3D(view3D);
    chart->Chart()->Settings().Monochrome = true;
    for (int i = 0; i < 2; ++i) {
      TQelSeries* bars = chart->AddSeries(stVertBar);
      bars->Add(3 + i, QStringLiteral("north"));
      bars->Add(5 - i, QStringLiteral("south"));
    }
    s.print.ShowProgress = false;
    s.print.PrintReport();
    EXPECT_TRUE(s.print.LastError().isEmpty()) << s.print.LastError().toStdString();
    const QString file = Printer()->LastFileName();
    EXPECT_EQ(PdfImageCount(file), 0);
    EXPECT_EQ(PdfImageObjectCount(file), 0);
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    static const QRegularExpression pattern(
        QStringLiteral("/PatternType 1[^>]*/Matrix \\[([0-9.]+) 0 0 -([0-9.]+) "));
    int patterns = 0;
    for (const auto& match : pattern.globalMatch(QString::fromLatin1(bytes))) {
      ++patterns;
      EXPECT_NEAR(8 * match.captured(1).toDouble(), 6.0, 0.01);
      EXPECT_NEAR(8 * match.captured(2).toDouble(), 6.0, 0.01);
    }
    EXPECT_GT(patterns, 0);
  }
  Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("QelLib PDF"))});
}

// The rows and columns of a region are found among the print rectangles (at zoom 150 the
// columns are 60 wide and the rows 30 high; column 2 has no width).
TEST(PrintRegion, TheRegionIsFoundAmongThePrintRectangles) {
  PrintFixture f(5, 4);
  f.grid.SetColWidth(2, 0);
  f.print.SetPrintZoom(150);
  f.Region();
  struct Case {
    int width, height, x, y;
    TRect expected;  // first row, first column, last row, last column
  } const cases[] = {
      {60, 30, 0, 0, TRect(0, 0, 0, 0)},
      {61, 31, 0, 0, TRect(0, 0, 1, 1)},
      {60, 30, 60, 30, TRect(1, 1, 1, 1)},
      {60, 30, 120, 0, TRect(0, 3, 0, 3)},  // a column of no width starts nothing
      {1000, 1000, 0, 0, TRect(0, 0, 4, 3)},
      {10, 10, 5000, 5000, TRect(4, 3, 4, 3)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(f.print.CalPrintViewRegion(c.width, c.height, c.x, c.y), c.expected)
        << c.width << "x" << c.height << " at " << c.x << "," << c.y;
}

// Whatever a cell's own drawing does with the clip, the page shows nothing of it beyond the
// page's area, also when recorded for the preview.
TEST(PrintRegion, NothingIsDrawnBeyondThePageArea) {
  Printer()->SetPrinterList({});
  PrintFixture f(1, 3);
  for (int c = 0; c < 3; ++c) f.grid.SetColWidth(c, 300);
  f.print.HorzAutoCenter = false;
  f.grid.OnDrawCell = [](TObject*, int, int Col, TCanvas* Canvas, const TRect& R, bool& Handled) {
    if (Col != 1) return;
    Canvas->IntersectClipRect(TRect(-1000, -1000, 5000, 5000));
    Canvas->Brush().SetColor(clRed);
    Canvas->FillRect(TRect(R.Left, R.Top, R.Right * 3, R.Bottom));
    Handled = true;
  };
  ASSERT_EQ(f.print.GetPageCount(), 2);
  TMetafileEn metafile;
  metafile.SetWidth(793);
  metafile.SetHeight(1122);
  {
    TMetafileCanvasEn recorder(metafile, nullptr);
    f.print.DrawPage(1, &recorder, TRect(0, 0, 793, 1122));
  }
  TBitmap sheet;
  sheet.SetSize(793, 1122);
  sheet.Canvas()->Draw(0, 0, &metafile);
  const TRect red = BoundingBox(sheet.ToImage(), clRed);
  EXPECT_EQ(red.Left, 300);
  EXPECT_LE(red.Right, 602);
  Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("QelLib PDF"))});
}

}  // namespace
}  // namespace qel::testing
