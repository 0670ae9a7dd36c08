// Display texts on the page: every value type reads on paper as the grid shows it, for cell
// objects and for positions without one.
#include <QRegularExpression>

#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "platform/testing/Pdf.h"
#include "tests/print/PrintPageFixture.h"

namespace qel {
namespace {

struct FormatCase {
  TValueType Type;
  int Digits;
  bool Separators;
  bool Trim;
  char Password;
  const char16_t* Text;
  const char16_t* Shown;  // what paper and screen show; null: as the screen shows it
};

QString Shown(const FormatCase& C, TCustomQelGrid& Grid, int Row, int Col) {
  return C.Shown ? QString::fromUtf16(C.Shown) : Grid.CellDisplayText(Row, Col);
}

// Value type x digits x separators x trimming x text.
const FormatCase Cases[] = {
    {vtFloat, 2, true, false, 0, u"1234.5", u"1,234.50"},
    {vtFloat, 2, false, false, 0, u"1234.5", u"1234.50"},
    {vtFloat, 3, true, true, 0, u"1234.5", u"1,234.5"},
    {vtPosFloat, 0, true, false, 0, u"2.5", nullptr},
    {vtInteger, 2, true, false, 0, u"1234.56", u"1,234"},
    {vtInteger, 2, false, false, 0, u"1234.56", u"1234.56"},
    // The screen's rule: vtNegInt takes thousand separators too.
    {vtNegInt, 2, true, false, 0, u"-12345", u"-12,345"},
    {vtWord, 2, true, false, 0, u"65535", u"65,535"},
    {vtPercent, 4, true, false, 0, u"0.125", u"12.50%"},
    {vtPercent, 4, true, true, 0, u"0.125", u"12.5%"},
    {vtPercent, 2, true, false, 0, u"0.125", u"13%"},
    {vtCurrency, 2, true, false, 0, u"98765.4", u"98,765.40"},
    {vtString, 2, true, false, 0, u"1234.5", u"1234.5"},
    // Text that is no number stays as entered.
    {vtFloat, 2, true, false, 0, u"n/a", u"n/a"},
    {vtChineseDate, 2, true, false, 0, u"2024-03-15", u"二○二四年三月十五日"},
    {vtChineseDate, 2, true, false, 0, u"1999-01-31", u"一九九九年一月三十一日"},
    // The year is written with four digits (dates begin at the year 100).
    {vtChineseDate, 2, true, false, 0, u"0105-03-15", u"○一○五年三月十五日"},
    // A date text that is no date stays as entered, as on screen.
    {vtChineseDate, 2, true, false, 0, u"x", u"x"},
    // The short form always parts its fraction with ".".
    {vtChineseShortCurr, 2, true, false, 0, u"1234.5", u"壹仟贰佰叁拾肆元.伍角"},
    {vtChineseLongCurr, 2, true, false, 0, u"1234.5", u"壹仟贰佰叁拾肆元伍角零分"},
    // An amount owed reads after "负".
    {vtChineseShortCurr, 2, true, false, 0, u"-450", u"负肆佰伍拾元整"},
    {vtChineseLongCurr, 2, true, false, 0, u"-0.05", u"负零元零角伍分"},
    // Ledger money keeps its text: the ledger writes it digit by digit.
    {vtChineseCurrency, 2, true, false, 0, u"1234.5", u"1234.5"},
    // A money text that is no number prints as the grid shows it, and the job goes on.
    {vtChineseLongCurr, 2, true, false, 0, u"abc", u"abc"},
    // The mask covers the formatted text.
    {vtFloat, 2, true, false, '*', u"1234.5", u"********"},
};

QStringList Words(const QString& File) {
  QStringList words;
  for (const testing::TPdfWord& word : testing::PdfWords(File)) words << word.Text;
  return words;
}

class PrintFormatsTest : public PrintPageTest {};

TEST_F(PrintFormatsTest, CellsPrintTheScreensTexts) {
  const int count = static_cast<int>(std::size(Cases));
  grid_.SetCols(1);
  grid_.SetRows(count);
  grid_.SetColWidth(0, 220);
  for (int r = 0; r < count; ++r) {
    const FormatCase& c = Cases[r];
    TCellInfo* cell = grid_.Cells(r, 0);
    cell->SetValueType(c.Type);
    cell->SetDigits(c.Digits);
    cell->SetThousandSeparators(c.Separators);
    cell->SetTrimZero(c.Trim);
    cell->SetPasswordChar(c.Password);
    cell->SetShowCurrencyLine(false);
    cell->SetText(QString::fromUtf16(c.Text));
  }
  const QStringList words = Words(Print());
  for (int r = 0; r < count; ++r) {
    const QString shown = Shown(Cases[r], grid_, r, 0);
    EXPECT_EQ(grid_.CellDisplayText(r, 0), shown) << r;
    EXPECT_TRUE(words.contains(shown)) << r << " " << shown.toStdString() << " in " << words.join(u' ').toStdString();
  }
}

TEST_F(PrintFormatsTest, EmptyPositionsPrintTheScreensTexts) {
  const int count = static_cast<int>(std::size(Cases));
  grid_.SetCols(count);
  grid_.SetRows(1);
  for (int c = 0; c < count; ++c) {
    const FormatCase& f = Cases[c];
    TQelColumn* column = grid_.Columns(c);
    grid_.SetColWidth(c, 220);
    column->SetValueType(f.Type);
    column->SetDigits(f.Digits);
    column->SetThousandSeparators(f.Separators);
    column->SetTrimZero(f.Trim);
    column->SetPasswordChar(f.Password);
    column->SetShowCurrencyLine(false);
  }
  grid_.OnGetTextEvent = [](TObject*, int, int Col, WideString& Text) { Text = QString::fromUtf16(Cases[Col].Text); };
  const QStringList words = Words(Print());
  for (int c = 0; c < count; ++c) {
    ASSERT_FALSE(grid_.PeekCell(0, c));
    const QString shown = Shown(Cases[c], grid_, 0, c);
    EXPECT_EQ(grid_.CellDisplayText(0, c), shown) << c;
    EXPECT_TRUE(words.contains(shown)) << c << " " << shown.toStdString();
  }
}

// What OnGetCellData sets for a position wins over the cell's and the column's settings.
TEST_F(PrintFormatsTest, OverridesOfTheCellDataFormatThePrintedText) {
  grid_.SetCols(2);
  grid_.SetRows(1);
  grid_.Cells(0, 0)->SetValueType(vtFloat);
  grid_.Cells(0, 0)->SetText(QStringLiteral("1234.5"));
  grid_.Columns(1)->SetValueType(vtFloat);
  grid_.OnGetTextEvent = [](TObject*, int, int Col, WideString& Text) {
    if (Col == 1) Text = QStringLiteral("4321.5");
  };
  grid_.OnGetCellDataEvent = [](TObject*, int, int, TCellData* Data) {
    Data->SetDigits(3);
    Data->SetThousandSeparators(false);
  };
  const QStringList words = Words(Print());
  EXPECT_TRUE(words.contains(QStringLiteral("1234.500"))) << words.join(u' ').toStdString();
  EXPECT_TRUE(words.contains(QStringLiteral("4321.500"))) << words.join(u' ').toStdString();
}

}  // namespace
}  // namespace qel
