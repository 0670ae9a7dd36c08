// Positions without a cell object on the page: they print their column's defaults, with what
// OnGetCellData sets for them having the last word on their alignment.
#include <memory>

#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Picture.h"
#include "platform/testing/Images.h"
#include "platform/testing/Pdf.h"
#include "tests/print/PrintPageFixture.h"

namespace qel {
namespace {

constexpr double PixelsPerPoint = 96.0 / 72.0;

std::unique_ptr<TPicture> RedPicture(int Width, int Height) {
  auto picture = std::make_unique<TPicture>();
  TBitmap bitmap;
  bitmap.SetSize(Width, Height);
  bitmap.Canvas()->Brush().SetColor(clRed);
  bitmap.Canvas()->FillRect(Rect(0, 0, Width, Height));
  picture->SetGraphic(&bitmap);
  return picture;
}

class PrintEmptyCellTest : public PrintPageTest {
 protected:
  void SetUp() override {
    PrintPageTest::SetUp();
    print_.PrintGridLine = false;
    grid_.SetRows(1);
    grid_.SetCols(3);
    for (int c = 0; c < 3; ++c) grid_.SetColWidth(c, 100);
    grid_.SetRowHeight(0, 40);
  }
};

TEST_F(PrintEmptyCellTest, EmptyPositionsPrintTheirColumnsDefaults) {
  grid_.Columns(0)->SetBackColor(clYellow);
  grid_.Columns(1)->SetCellType(ctCheckBox);
  const auto picture = RedPicture(20, 10);
  grid_.Columns(2)->SetGraphic(picture.get());
  const QImage page = testing::PdfPageImage(Print(), 1, 96);
  const TRect yellow = testing::BoundingBox(page, clYellow);
  EXPECT_NEAR(yellow.Width(), 100, 2);
  EXPECT_NEAR(yellow.Height(), 40, 2);
  const TRect red = BoxNear(page, clRed);
  EXPECT_NEAR(red.Width(), 20, 1);
  EXPECT_NEAR(red.Height(), 10, 1);
  // The check box lies between the two.
  const QImage between = page.copy(yellow.Right + 1, yellow.Top, red.Left - yellow.Right - 2, yellow.Height());
  EXPECT_GT(between.width() * between.height(), testing::CountColor(between, clWhite));
  for (int c = 0; c < 3; ++c) EXPECT_FALSE(grid_.PeekCell(0, c));
}

// Column pictures print also in black and white; pictures of cell objects do not.
TEST_F(PrintEmptyCellTest, BlackAndWhiteKeepsTheColumnsPictures) {
  const auto picture = RedPicture(20, 10);
  grid_.Columns(0)->SetGraphic(picture.get());
  grid_.Cells(0, 1)->SetGraphic(picture.get());
  print_.ColorPrinter = false;
  const TRect red = BoxNear(testing::PdfPageImage(Print(), 1, 96), clRed);
  EXPECT_NEAR(red.Width(), 20, 1);
}

TEST_F(PrintEmptyCellTest, TheCellDataAlignmentWinsOverOnGetAlignment) {
  grid_.OnGetTextEvent = [](TObject*, int, int Col, WideString& Text) {
    if (Col == 1) Text = QStringLiteral("Empty");
  };
  const auto printedBox = [this] {
    const auto words = testing::PdfWords(Print());
    EXPECT_EQ(words.size(), 1u);
    const QRectF box = words.empty() ? QRectF() : words.front().Box;
    return QRectF(box.left() * PixelsPerPoint, box.top() * PixelsPerPoint, box.width() * PixelsPerPoint,
                  box.height() * PixelsPerPoint);
  };
  // The column's edges, from the text at its default left alignment and at the right.
  const double left = printedBox().left() - 3;
  grid_.OnGetAlignment = [](TObject*, int, int, TAlignment& Align, TVerAlignment&) { Align = taRightJustify; };
  const double right = printedBox().right() + 4;
  EXPECT_NEAR(right - left, 100, 2);
  grid_.OnGetCellDataEvent = [](TObject*, int, int, TCellData* Data) { Data->SetAlignment(taCenter); };
  EXPECT_NEAR(printedBox().center().x(), (left + right) / 2, 2);
}

}  // namespace
}  // namespace qel
