// Column titles over the grid area of gtGrid pages: fill, outline, captions 2 pixels in, black
// and white output, and each title over its own column, also beside repeated title columns.
#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "grid/model/QelColumnTitle.h"
#include "platform/testing/Images.h"
#include "platform/testing/Pdf.h"
#include "tests/print/PrintPageFixture.h"

namespace qel {
namespace {

constexpr double PixelsPerPoint = 96.0 / 72.0;
constexpr TColor Blue = 0xFF0000, Yellow = 0x00FFFF;

class PrintTitlesTest : public PrintPageTest {
 protected:
  void SetUp() override {
    PrintPageTest::SetUp();
    print_.PrintGridLine = false;
    grid_.SetGridType(gtGrid);
    grid_.SetTitleHeight(24);
    grid_.SetTitleLineColor(Blue);
    grid_.SetRows(1);
    grid_.SetCols(2);
    for (int c = 0; c < 2; ++c) {
      grid_.SetColWidth(c, 100);
      Title(c)->SetColor(Yellow);
    }
    Title(0)->SetCaption(QStringLiteral("Left"));
    Title(0)->SetAlignment(taLeftJustify);
    Title(1)->SetCaption(QStringLiteral("Right"));
    Title(1)->SetAlignment(taRightJustify);
  }
  TQelColumnTitle* Title(int Col) { return grid_.Columns(Col)->Title(); }
  std::map<QString, QRectF> Boxes(const QString& File) {
    std::map<QString, QRectF> boxes;
    for (const auto& w : testing::PdfWords(File)) boxes[w.Text] = w.Box;
    return boxes;
  }
};

TEST_F(PrintTitlesTest, TitlesAreFilledOutlinedAndCaptionedTwoPixelsIn) {
  const QString file = Print();
  const QImage page = testing::PdfPageImage(file, 1, 96);
  EXPECT_GT(testing::CountColor(page, Yellow), 180 * 20);
  const TRect outline = testing::BoundingBox(page, Blue);
  EXPECT_NEAR(outline.Width(), 201, 1);
  EXPECT_NEAR(outline.Height(), 25, 1);
  auto boxes = Boxes(file);
  ASSERT_EQ(boxes.count(QStringLiteral("Left")), 1u);
  ASSERT_EQ(boxes.count(QStringLiteral("Right")), 1u);
  EXPECT_NEAR(boxes["Left"].left() * PixelsPerPoint - outline.Left, 2, 1.5);
  EXPECT_NEAR(outline.Right - 1 - boxes["Right"].right() * PixelsPerPoint, 2, 1.5);
  // Centred vertically in the strip.
  const double middle = boxes["Left"].center().y() * PixelsPerPoint;
  EXPECT_NEAR(middle, outline.Top + 12, 2);
}

TEST_F(PrintTitlesTest, BlackAndWhiteLeavesTheFillOutAndDrawsInBlack) {
  Title(0)->Font()->SetColor(clRed);
  print_.ColorPrinter = false;
  const QString file = Print();
  const QImage page = testing::PdfPageImage(file, 1, 96);
  EXPECT_EQ(testing::CountColor(page, Yellow), 0);
  EXPECT_EQ(testing::CountColor(page, Blue), 0);
  EXPECT_EQ(testing::CountColor(page, clRed), 0);
  EXPECT_GT(testing::CountColor(page, clBlack), 400);
  EXPECT_EQ(Boxes(file).size(), 2u);
}

TEST_F(PrintTitlesTest, AnEmptyCaptionKeepsItsFillAndOutline) {
  Title(0)->SetCaption(QString());
  Title(1)->SetCaption(QString());
  const QString file = Print();
  EXPECT_TRUE(testing::PdfWords(file).empty());
  const QImage page = testing::PdfPageImage(file, 1, 96);
  EXPECT_GT(testing::CountColor(page, Yellow), 180 * 20);
  EXPECT_NEAR(testing::BoundingBox(page, Blue).Width(), 201, 1);
}

// Open: pages across with repeated title columns do not yet pair every title with its column.
TEST_F(PrintTitlesTest, DISABLED_EachTitleStandsOverItsColumnBesideRepeatedTitleColumns) {
  grid_.SetCols(6);
  for (int c = 0; c < 6; ++c) {
    grid_.SetColWidth(c, 200);
    Title(c)->SetCaption(QStringLiteral("T%1").arg(c));
    Title(c)->SetAlignment(taLeftJustify);
    grid_.Cells(0, c)->SetText(QStringLiteral("C%1").arg(c));
  }
  print_.TitleColumns = 1;
  std::map<QString, testing::TPdfWord> words;
  std::map<int, QStringList> pages;
  const QString file = Print();
  ASSERT_GE(testing::PdfInfo(file).Pages, 2);
  for (const auto& w : testing::PdfWords(file)) {
    words[QStringLiteral("%1/%2").arg(w.Page).arg(w.Text)] = w;
    pages[w.Page] << w.Text;
  }
  for (const auto& [page, texts] : pages) {
    EXPECT_TRUE(texts.contains(QStringLiteral("T0"))) << page;  // the title column repeats
    for (int c = 0; c < 6; ++c) {
      const QString title = QStringLiteral("%1/T%2").arg(page).arg(c), text = QStringLiteral("%1/C%2").arg(page).arg(c);
      EXPECT_EQ(words.count(title), words.count(text)) << title.toStdString();
      if (words.count(title) && words.count(text)) {
        EXPECT_NEAR(words[title].Box.left(), words[text].Box.left(), 4) << title.toStdString();
      }
    }
  }
}

}  // namespace
}  // namespace qel
