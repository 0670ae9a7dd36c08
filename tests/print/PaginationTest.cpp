// Pagination of grids into pages: the page area without a printer, natural breaks, forced
// breaks, cuts through cells, repeated title rows and columns, the limit texts, and seeded
// random grids whose pages must cover the grid without gaps or overlaps.
#include <gtest/gtest.h>
#include <cstdlib>
#include <new>
#include <random>

#include "foundation/QelConsts.h"
#include "grid/view/QelGrids.h"
#include "platform/drawing/Bitmap.h"
#include "platform/printing/Printers.h"
#include "platform/testing/WatchedAllocations.h"
#include "print/QelPrint.h"

namespace qel {
namespace {

// The bytes this thread asks of operator new while it counts (see below).
thread_local bool countingAllocations = false;
thread_local std::size_t allocatedBytes = 0;

// Without a printer the sheet is 793 x 1122 screen pixels; 15 mm margins are 57 pixels each,
// so the page area is 679 x 1008 grid print units.
constexpr int AreaWidth = 679, AreaHeight = 1008;

class PaginationTest : public ::testing::Test {
 protected:
  void SetUp() override { Printer()->SetPrinterList({}); }
  void TearDown() override { Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("QelLib PDF"))}); }

  void Shape(const std::vector<int>& Widths, const std::vector<int>& Heights) {
    grid_.SetCols(static_cast<int>(Widths.size()));
    grid_.SetRows(static_cast<int>(Heights.size()));
    for (size_t c = 0; c < Widths.size(); ++c) grid_.SetColWidth(static_cast<int>(c), Widths[c]);
    for (size_t r = 0; r < Heights.size(); ++r) grid_.SetRowHeight(static_cast<int>(r), Heights[r]);
    print_.SetQelGrid(&grid_);
    print_.Init();
  }
  std::vector<int> ColumnCuts() {
    std::vector<int> cuts;
    for (int i = 0; i < print_.PagesAcross(); ++i) cuts.push_back(print_.PageList()[i].Right);
    return cuts;
  }
  std::vector<int> RowCuts() {
    std::vector<int> cuts;
    for (int k = 0; k < print_.PagesDown(); ++k) cuts.push_back(print_.PageList()[k * print_.PagesAcross()].Bottom);
    return cuts;
  }

  TQelGrid grid_{nullptr};
  TQelPrint print_{nullptr};
};

TEST_F(PaginationTest, LineScaleIsCutOnlyWhilePrintingStraightToThePrinter) {
  EXPECT_EQ(print_.Line_Scale(6.0), 6.0);
  print_.SetDirectToPrinter(true);
  EXPECT_EQ(print_.Line_Scale(6.0), 6.0);
  print_.Printing = true;
  EXPECT_EQ(print_.Line_Scale(6.0), 1.5);
  EXPECT_EQ(print_.Line_Scale(4.0), 4.0);
  print_.Printing = false;
}

TEST_F(PaginationTest, TextHeightsCountEveryLine) {
  TFont font;
  font.SetName(QStringLiteral("Arial"));
  font.SetSize(8);
  EXPECT_EQ(print_.GetTextHeight(QStringLiteral("x"), font), 0);  // no grid yet
  Shape({100}, {20});
  const int one = print_.GetTextHeight(QStringLiteral("x"), font);
  EXPECT_GT(one, 2);
  EXPECT_EQ(print_.GetTextHeight(QStringLiteral("x\r\n\r\ny"), font), 3 * one);
  EXPECT_EQ(print_.GetTextHeight(QString(), font), 0);
}

TEST_F(PaginationTest, ASmallGridIsOnePage) {
  Shape({100, 100}, {20, 20, 20});
  EXPECT_EQ(print_.GetPageCount(), 1);
  EXPECT_EQ(print_.PagesAcross(), 1);
  EXPECT_EQ(print_.PagesDown(), 1);
  EXPECT_EQ(print_.PageList()[0], TRect(0, 0, 200, 60));
  std::vector<TRect> pages;
  EXPECT_TRUE(print_.GetPagesRect(pages));
  EXPECT_EQ(pages, print_.PageList());
}

TEST_F(PaginationTest, ColumnsBreakByTheBlankTheyWouldLeave) {
  Shape({600, 300}, {20});
  EXPECT_EQ(print_.GetPageCount(), 2);
  EXPECT_EQ(ColumnCuts(), (std::vector<int>{600, 900}));  // 79 blank units are tolerated
  print_.HorzSpaceToBreak = 50;
  print_.Init();
  EXPECT_EQ(print_.GetPageCount(), 2);
  EXPECT_EQ(ColumnCuts(), (std::vector<int>{AreaWidth, 900}));  // the second column is cut
  // A column wider than a page is cut into page-wide slices.
  Shape({1500}, {20});
  EXPECT_EQ(print_.GetPageCount(), 3);
  EXPECT_EQ(ColumnCuts(), (std::vector<int>{AreaWidth, 2 * AreaWidth, 1500}));
}

TEST_F(PaginationTest, AForcedBreakStartsAPageWithItsRow) {
  Shape({100}, std::vector<int>(30, 20));
  EXPECT_EQ(print_.GetPageCount(), 1);
  grid_.OnGetPageBreak = [](TObject*, int Row, bool& ToBreak) { ToBreak = Row == 10; };
  print_.Init();
  EXPECT_EQ(print_.GetPageCount(), 2);
  EXPECT_EQ(RowCuts(), (std::vector<int>{200, 600}));
}

TEST_F(PaginationTest, ZeroSizesNeverBreakOnTheirOwn) {
  Shape({300, 0, 0, 300}, {500, 0, 500});
  EXPECT_EQ(print_.GetPageCount(), 1);
  EXPECT_EQ(print_.PageList()[0], TRect(0, 0, 600, 1000));
}

TEST_F(PaginationTest, HiddenColumnsTakeNoRoomOnThePage) {
  Shape({250, 250, 250, 250}, {200});
  grid_.SetColWidth(1, 0);
  print_.Init();
  print_.GetPageCount();
  const std::vector<TRect> zeroWidth = print_.PageList();
  ASSERT_EQ(zeroWidth, (std::vector<TRect>{TRect(0, 0, 500, 200), TRect(500, 0, 750, 200)}));
  grid_.SetColWidth(1, 250);
  grid_.SetColVisible(1, false);
  print_.Init();
  print_.GetPageCount();
  EXPECT_EQ(print_.PageList(), zeroWidth);
  EXPECT_EQ(grid_.GetCellPrintRect(0, 1).Width(), 0);
  grid_.SetColVisible(1, true);
  print_.Init();
  EXPECT_EQ(print_.GetPageCount(), 2);
  EXPECT_EQ(print_.PageList()[0], TRect(0, 0, 500, 200));
  EXPECT_EQ(print_.PageList()[1], TRect(500, 0, 1000, 200));
}

TEST_F(PaginationTest, AJobMakesABoundedNumberOfPages) {
  Shape(std::vector<int>(200, 64), std::vector<int>(200, 20));
  print_.SetPrintZoom(TQelPrint::PrintZoomRange.Last);
  try {
    print_.GetPageCount();
    FAIL() << "paginated into " << print_.PageList().size() << " pages";
  } catch (const EQelError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("The report would print more than 100000 pages; enlarge the paper or "
                                          "lower the print zoom"));
  }
  // One row taller than a million pages stops as early.
  Shape({100}, {20});
  grid_.SetRowHeight(0, 2000000);
  print_.SetPrintZoom(5000);
  EXPECT_THROW(print_.GetPageCount(), EQelError);
  std::vector<TRect> pages;
  EXPECT_FALSE(print_.GetPagesRect(pages)) << "the grid shows no page lines for it";
}

// Rows left at their defaults cost nothing each, so a grid may hold a million of them; at the
// largest print zoom the settings take, they reach past the coordinates a print has.
TEST_F(PaginationTest, AGridTooLargeForThePrintZoomSaysSoAndLargeEdgesStayExact) {
  constexpr int Rows = 1200000;
  grid_.SetCols(4);
  grid_.SetRows(Rows);
  print_.SetQelGrid(&grid_);
  print_.SetPrintZoom(5000);
  EXPECT_EQ(grid_.GetCellPrintRect(Rows - 1, 3).Bottom, Rows * 900);  // 18 pixels at 5000 %
  EXPECT_EQ(grid_.GetInnerPrintHeight(), Rows * 900);
  print_.SetPrintZoom(TQelPrint::PrintZoomRange.Last);
  EXPECT_EQ(print_.PrintZoom(), TQelPrint::PrintZoomRange.Last);
  try {
    print_.GetPageCount();
    FAIL() << "paginated into " << print_.PageList().size() << " pages";
  } catch (const EQelError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("The grid is too large to print at a print zoom of 10000%; lower the "
                                          "print zoom"));
  }
  EXPECT_THROW(grid_.GetCellPrintRect(Rows - 1, 0), EQelError);
  grid_.SetRows(100);
  print_.Init();
  EXPECT_GT(print_.GetPageCount(), 0) << "fewer rows print at that zoom";
}

// A grid paginated again (a preview turning to its print zoom and back, a job after its
// preview) takes no memory anew in proportion to its rows: pagination uses its lists of the time
// before.
TEST_F(PaginationTest, PaginatingAgainTakesNoMemoryAnew) {
  constexpr int Rows = 100000;
  grid_.SetCols(4);
  grid_.SetRows(Rows);
  std::vector<int> heights(Rows);
  for (int r = 0; r < Rows; ++r) heights[static_cast<size_t>(r)] = 18 + r % 7;
  grid_.SetRowHeights(0, heights);
  print_.SetQelGrid(&grid_);
  print_.TitleRows = 1;
  print_.Init();
  const int pages = print_.GetPageCount();
  ASSERT_GT(pages, 1000);
  allocatedBytes = 0;
  countingAllocations = true;
  print_.Init();
  const int again = print_.GetPageCount();
  countingAllocations = false;
  EXPECT_EQ(again, pages);
  EXPECT_LT(allocatedBytes, Rows * sizeof(int) / 10) << allocatedBytes << " bytes";
}

// A report of records maps each sheet to its record: the map grows with the records, not with
// their square (four times the records take less than six times the memory).
TEST_F(PaginationTest, MappingTheSheetsOfRecordsTakesMemoryInProportion) {
  Shape({100}, {100});
  const auto bytesFor = [&](int Records) {
    TQelPrint report(nullptr);
    report.SetQelGrid(&grid_);
    report.OnGetRecordCount = [Records](TObject*, int& Count) { Count = Records; };
    report.OnPrintRecord = [](TObject*, int) {};
    allocatedBytes = 0;
    countingAllocations = true;
    const int pages = report.GetPageCount();
    countingAllocations = false;
    EXPECT_EQ(pages, Records);
    return allocatedBytes;
  };
  const std::size_t few = bytesFor(1000), many = bytesFor(4000);
  EXPECT_LT(many, 6 * few) << few << " bytes for 1,000 records, " << many << " for 4,000";
}

TEST_F(PaginationTest, SheetsHoldPageColumnsPagesSideBySide) {
  Shape({100}, std::vector<int>(50, 100));
  print_.PageColumns = 2;
  print_.Init();
  EXPECT_EQ(print_.PageList().size(), 0u);
  EXPECT_EQ(print_.GetPageCount(), 3);
  EXPECT_EQ(print_.PageList().size(), 5u);
  EXPECT_EQ(RowCuts(), (std::vector<int>{1000, 2000, 3000, 4000, 5000}));
}

TEST_F(PaginationTest, LaterPagesMakeRoomForRepeatedTitles) {
  Shape({100}, std::vector<int>(60, 50));
  print_.TitleRows = 2;
  print_.Init();
  EXPECT_EQ(print_.GetPageCount(), 4);
  // The first page takes 20 rows; the later ones 18 below the two repeated title rows.
  EXPECT_EQ(RowCuts(), (std::vector<int>{1000, 1900, 2800, 3000}));
}

// On a sheet below and right of the first, the repeated title rows start right of the repeated
// title columns, over the body, and the corner of both fills the top-left.
TEST_F(PaginationTest, RepeatedTitleRowsStartRightOfRepeatedTitleColumns) {
  Shape(std::vector<int>(12, 100), std::vector<int>(60, 50));
  print_.TitleRows = 1;
  print_.TitleColumns = 1;
  print_.HorzAutoCenter = false;
  print_.Init();
  ASSERT_GT(print_.GetPageCount(), 0);
  ASSERT_GE(print_.PagesAcross(), 2);
  ASSERT_GE(print_.PagesDown(), 2);
  std::vector<TPrintRegion> regions;
  SetPrintRegionRenderer([&](TQelPrint&, TCanvas*, const TPrintRegion& Region) { regions.push_back(Region); });
  TBitmap sheet;
  sheet.SetSize(793, 1122);
  const TRect rect(57, 57, 736, 1065);
  print_.DrawPage(print_.PagesAcross() + 2, sheet.Canvas(), rect);  // second row band, second column band
  SetPrintRegionRenderer(nullptr);
  ASSERT_EQ(regions.size(), 4u);  // body, corner, title rows, title columns
  const TPrintRegion &body = regions[0], &corner = regions[1], &titleRows = regions[2], &titleCols = regions[3];
  EXPECT_EQ(corner.Origin, TPoint(0, 0));
  EXPECT_EQ(corner.Size, TSize(100, 50));
  EXPECT_EQ(corner.Dest, TPoint(rect.Left, rect.Top));
  EXPECT_EQ(titleRows.Origin, TPoint(body.Origin.X, 0));
  EXPECT_EQ(titleRows.Dest, TPoint(body.Dest.X, rect.Top));
  EXPECT_EQ(titleRows.Dest.X, rect.Left + 100);
  EXPECT_EQ(titleCols.Origin, TPoint(0, body.Origin.Y));
  EXPECT_EQ(titleCols.Dest, TPoint(rect.Left, body.Dest.Y));
  EXPECT_EQ(body.Dest, TPoint(rect.Left + 100, rect.Top + 50));
}

TEST_F(PaginationTest, ImpossibleSettingsRaiseTheirTexts) {
  struct Case {
    int titleRows, footerRows, titleCols, footerCols, margin;
    QString message;
  };
  const QString rowsHigh = QStringLiteral("The total row height specified by the \"%1\" property is too High");
  const QString colsLong = QStringLiteral("The total column width specified by the \"%1\" property is too long");
  const Case cases[] = {
      {0, 0, 0, 0, 200, LoadResString(SPrintableAreaSmall)},
      {3, 0, 0, 0, 15, rowsHigh.arg(QStringLiteral("TitleRows"))},
      {0, 3, 0, 0, 15, rowsHigh.arg(QStringLiteral("FooterRows"))},
      {1, 1, 0, 0, 15, rowsHigh.arg(QStringLiteral("TitleRows\" and \"FooterRows"))},
      {0, 0, 2, 0, 15, colsLong.arg(QStringLiteral("TitleColumns"))},
      {0, 0, 0, 2, 15, colsLong.arg(QStringLiteral("FooterColumns"))},
      {0, 0, 1, 1, 15, colsLong.arg(QStringLiteral("TitleColumns\" and \"FooterColumns"))},
  };
  for (const Case& c : cases) {
    Shape({400, 400, 400}, {600, 600, 600});
    print_.TitleRows = c.titleRows;
    print_.FooterRows = c.footerRows;
    print_.TitleColumns = c.titleCols;
    print_.FooterColumns = c.footerCols;
    print_.PageMargins().Left = c.margin;
    print_.PageMargins().Right = c.margin;
    print_.Init();
    try {
      print_.GetPageCount();
      ADD_FAILURE() << "no error for " << c.message.toStdString();
    } catch (const EQelError& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

TEST_F(PaginationTest, RandomGridsAreCoveredWithoutGapsOrOverlaps) {
  std::mt19937 random(20261214);
  for (int round = 0; round < 40; ++round) {
    std::vector<int> widths(1 + random() % 12), heights(1 + random() % 80);
    for (int& w : widths) w = random() % 5 == 0 ? 0 : 5 + random() % 400;
    for (int& h : heights) h = random() % 7 == 0 ? 0 : 5 + random() % 300;
    Shape(widths, heights);
    if (grid_.GetInnerPrintWidth() == 0 || grid_.GetInnerPrintHeight() == 0) continue;
    print_.GetPageCount();
    const int across = print_.PagesAcross(), down = print_.PagesDown();
    const std::vector<TRect>& pages = print_.PageList();
    ASSERT_EQ(static_cast<int>(pages.size()), across * down) << round;
    for (int k = 0; k < down; ++k) {
      for (int j = 0; j < across; ++j) {
        const TRect& p = pages[k * across + j];
        EXPECT_EQ(p.Left, j == 0 ? 0 : pages[k * across + j - 1].Right) << round;
        EXPECT_EQ(p.Top, k == 0 ? 0 : pages[(k - 1) * across + j].Bottom) << round;
        EXPECT_GT(p.Width(), 0) << round;
        EXPECT_LE(p.Width(), AreaWidth) << round;
        EXPECT_LE(p.Height(), AreaHeight) << round;
      }
    }
    EXPECT_EQ(pages.back().Right, grid_.GetInnerPrintWidth()) << round;
    EXPECT_EQ(pages.back().Bottom, grid_.GetInnerPrintHeight()) << round;
  }
}

}  // namespace
}  // namespace qel

// Counts what the pagination test asks for; everything else is allocated as usual.
bool qel::testing::AllocationGiven(std::size_t Size) {
  if (qel::countingAllocations) qel::allocatedBytes += Size;
  return true;
}
