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

class PrintTitlesTest : public PrintPageTest {
 protected:
  void SetUp() override {
    PrintPageTest::SetUp();
    print_.PrintGridLine = false;
    grid_.SetGridType(gtGrid);
    grid_.SetTitleHeight(24);
    grid_.SetTitleLineColor(clBlue);
    grid_.SetRows(1);
    grid_.SetCols(2);
    for (int c = 0; c < 2; ++c) {
      grid_.SetColWidth(c, 100);
      Title(c)->SetColor(clYellow);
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
  EXPECT_GT(testing::CountColor(page, clYellow), 180 * 20);
  const TRect outline = testing::BoundingBox(page, clBlue);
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
  EXPECT_EQ(testing::CountColor(page, clYellow), 0);
  EXPECT_EQ(testing::CountColor(page, clBlue), 0);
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
  EXPECT_GT(testing::CountColor(page, clYellow), 180 * 20);
  EXPECT_NEAR(testing::BoundingBox(page, clBlue).Width(), 201, 1);
}

// Pages across with a repeated title column: each page shows the titles of exactly the columns
// it prints, each over its own column. The text of titles clipped off the strip would still be
// in the page's text (pdftotext reads clipped text too), so none may be drawn.
TEST_F(PrintTitlesTest, EachTitleStandsOverItsColumnBesideRepeatedTitleColumns) {
  grid_.SetCols(6);
  for (int c = 0; c < 6; ++c) {
    grid_.SetColWidth(c, 200);
    Title(c)->SetCaption(QStringLiteral("T%1").arg(c));
    Title(c)->SetAlignment(taLeftJustify);
    grid_.Cells(0, c)->SetText(QStringLiteral("C%1").arg(c));
  }
  print_.TitleColumns = 1;
  const QString file = Print();
  ASSERT_GE(testing::PdfInfo(file).Pages, 2);
  // Per page, the left edges of the titles and of the cell texts by column; a column twice
  // on a page keeps both edges.
  std::map<int, std::multimap<int, double>> titles, texts;
  for (const auto& w : testing::PdfWords(file)) {
    auto& target = w.Text.startsWith(u'T') ? titles : texts;
    target[w.Page].emplace(w.Text.mid(1).toInt(), w.Box.left());
  }
  ASSERT_EQ(titles.size(), texts.size());
  for (const auto& [page, columns] : texts) {
    EXPECT_EQ(columns.count(0), 1u) << page;  // the title column repeats
    const auto& heads = titles[page];
    ASSERT_EQ(heads.size(), columns.size()) << page;
    for (auto t = heads.begin(), c = columns.begin(); c != columns.end(); ++t, ++c) {
      EXPECT_EQ(t->first, c->first) << page;
      EXPECT_NEAR(t->second, c->second, 4) << page << " T" << t->first;
    }
  }
}

}  // namespace
}  // namespace qel
