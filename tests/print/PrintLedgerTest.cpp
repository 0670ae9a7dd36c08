// Ledger cells on the page: one digit per column of the grid's currency width at the print
// zoom, rules in the currency colours, capitals, signs and symbols in columns of their own,
// and "#" when the digits do not fit. Read back with pdftotext and pdftoppm.
#include <algorithm>

#include "grid/model/CellInfo.h"
#include "platform/testing/Images.h"
#include "platform/testing/Pdf.h"
#include "tests/print/PrintPageFixture.h"

namespace qel {
namespace {

constexpr double PointsPerPixel = 72.0 / 96.0;

class PrintLedgerTest : public PrintPageTest {
 protected:
  void SetUp() override {
    PrintPageTest::SetUp();
    grid_.SetCols(1);
    grid_.SetRows(1);
    grid_.SetColWidth(0, 150);
    grid_.SetRowHeight(0, 30);
    cell_ = grid_.Cells(0, 0);
    cell_->SetValueType(vtCurrency);
    cell_->SetShowCurrencyLine(true);
    cell_->SetPrintCurrencyLine(true);
    cell_->SetAlignment(taRightJustify);
    cell_->SetText(QStringLiteral("1234.5"));
    print_.PrintGridLine = false;
  }
  // The words of the printed page left to right.
  std::vector<testing::TPdfWord> Words() {
    std::vector<testing::TPdfWord> words = testing::PdfWords(Print());
    std::sort(words.begin(), words.end(), [](const auto& a, const auto& b) { return a.Box.left() < b.Box.left(); });
    return words;
  }
  static QString Joined(const std::vector<testing::TPdfWord>& Words) {
    QString text;
    for (const auto& w : Words) text += w.Text;
    return text;
  }
  // The x of every pixel column of the rule colours along the row through the first red pixel.
  std::vector<std::pair<int, TColor>> Rules(const QImage& Page) {
    const TRect red = testing::BoundingBox(Page, clRed);
    std::vector<std::pair<int, TColor>> rules;
    if (red.Right <= red.Left) return rules;
    const int y = red.Bottom - 2;
    TColor previous = clWhite;
    for (int x = 0; x < Page.width(); ++x) {
      const TColor c = testing::PixelColor(Page, x, y);
      const bool rule = c == clRed || c == clGreen || c == clSilver;
      // A rule may cover two pixel columns: one entry per run.
      if (rule && c != previous) rules.emplace_back(x, c);
      previous = rule ? c : clWhite;
    }
    return rules;
  }

  TCellInfo* cell_ = nullptr;
};

TEST_F(PrintLedgerTest, DigitsStandOneColumnApartAtThePrintZoom) {
  for (const int zoom : {100, 150}) {
    print_.SetPrintZoom(zoom);
    const auto words = Words();
    ASSERT_EQ(Joined(words), QStringLiteral("123450")) << zoom;
    const double column = (zoom == 100 ? 12 : 18) * PointsPerPixel;
    for (size_t i = 1; i < words.size(); ++i)
      EXPECT_NEAR(words[i].Box.left() - words[i - 1].Box.left(), column, 0.2) << zoom << " " << i;
  }
}

TEST_F(PrintLedgerTest, RulesTakeTheCurrencyColours) {
  const QImage page = testing::PdfPageImage(Print(), 1, 96);
  const auto rules = Rules(page);
  ASSERT_GE(rules.size(), 9u);
  // From the right: grey, red after the two decimals, then grey, grey, green every third.
  std::vector<TColor> fromRight;
  for (auto it = rules.rbegin(); it != rules.rend(); ++it) fromRight.push_back(it->second);
  const std::vector<TColor> expected = {clSilver, clRed, clSilver, clSilver, clGreen, clSilver, clSilver, clGreen};
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), fromRight.begin()));
  for (size_t i = 1; i < rules.size(); ++i) EXPECT_EQ(rules[i].first - rules[i - 1].first, 12) << i;
  // The rules fill the cell to its left edge.
  EXPECT_GE(rules.size(), 11u);
}

TEST_F(PrintLedgerTest, CapitalsSignAndSymbolTakeColumnsOfTheirOwn) {
  cell_->SetValueType(vtChineseCurrency);
  EXPECT_TRUE(Joined(Words()).contains(QStringLiteral("壹贰叁肆伍零")));
  cell_->SetValueType(vtCurrency);
  cell_->SetText(QStringLiteral("-1234.5"));
  grid_.SetCurrencySymbol(QStringLiteral("$"));
  const auto words = Words();
  ASSERT_EQ(Joined(words), QStringLiteral("$-123450"));
  const double column = 12 * PointsPerPixel;
  EXPECT_NEAR(words[2].Box.left() - words[1].Box.left(), column, 0.2);  // "-" one column left of "1"
  EXPECT_GT(words[1].Box.left() - words[0].Box.left(), 0.5 * column);   // "$" in the column before
  EXPECT_LT(words[1].Box.left() - words[0].Box.left(), 1.5 * column);
}

TEST_F(PrintLedgerTest, ZeroPrintsTheRulesAlone) {
  cell_->SetText(QStringLiteral("0"));
  const QString file = Print();
  EXPECT_TRUE(testing::PdfWords(file).empty());
  EXPECT_GE(Rules(testing::PdfPageImage(file, 1, 96)).size(), 11u);
}

TEST_F(PrintLedgerTest, WithoutRulesThePointStandsLeftOfTheDecimals) {
  cell_->SetPrintCurrencyLine(false);
  TFont small;
  small.SetSize(6);
  cell_->SetFont(&small);
  const QString file = Print();
  EXPECT_EQ(testing::CountColor(testing::PdfPageImage(file, 1, 96), clRed), 0);
  std::vector<testing::TPdfWord> words = testing::PdfWords(file);
  std::sort(words.begin(), words.end(), [](const auto& a, const auto& b) { return a.Box.left() < b.Box.left(); });
  ASSERT_EQ(Joined(words), QStringLiteral("1234.50"));
  ASSERT_EQ(words.size(), 7u);
  // Digit x = column left + offset; the point one pixel left of the boundary the "5" starts.
  const auto& five = words[5];
  const auto& point = words[4];
  const int digitWidth = qRound(five.Box.width() / PointsPerPixel);
  const int offset = (12 - digitWidth) / 2 + 1;
  EXPECT_NEAR(five.Box.left() - point.Box.left(), (offset + 1) * PointsPerPixel, 0.8);
}

TEST_F(PrintLedgerTest, ANarrowCellShowsHashesNotCutDigits) {
  grid_.SetColWidth(0, 40);
  const auto words = Words();
  const QString text = Joined(words);
  EXPECT_FALSE(text.contains(u'1'));
  EXPECT_FALSE(text.contains(u'4'));
  ASSERT_GE(words.size(), 2u);
  for (const auto& w : words) EXPECT_EQ(w.Text, QStringLiteral("#"));
}

}  // namespace
}  // namespace qel
