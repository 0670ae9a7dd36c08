// Sheets of a read workbook written back through the writer, read again by openpyxl.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "WorkbookFacts.h"
#include "grid/documents/XlsxWorkbookWriting.h"
#include "platform/core/Streams.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Picture.h"

namespace qel::testing {
namespace {

// Builds a small workbook model in memory, writes it sheet by sheet through TXlsxBookWriter and
// WriteWorkbookSheet, and compares what is read from the saved file with the values put into the
// model. ReadBook supplies the model, with Cell and PngBytes making its cells and its picture, so
// a change there has to be matched in the expected values of the round trip test. The file is
// closed before it is read. The other tests feed models that cannot be written and expect an
// EWriteError.
QByteArray PngBytes(int Width, int Height) {
  TBitmap bitmap;
  bitmap.SetSize(Width, Height);
  bitmap.Canvas()->Brush().SetColor(clBlue);
  bitmap.Canvas()->FillRect(TRect(0, 0, Width, Height));
  std::unique_ptr<TGraphic> png = TPicture::FindExtension(QStringLiteral("png"))->Create();
  png->Assign(&bitmap);
  TMemoryStream stream;
  png->SaveToStream(&stream);
  return stream.ToByteArray();
}

// Row and Col count from zero, so Cell(4, 0, ...) is A5. Style is an index into the book's Styles.
// Formula goes without its equals sign: "A1*2" here is read back as "=A1*2".
TXlsxCell Cell(int Row, int Col, TXlsxValueType Type, double Number, const QString& Text,
               int Style = 0, const QString& Formula = {}) {
  TXlsxCell cell;
  cell.Row = Row;
  cell.Col = Col;
  cell.Type = Type;
  cell.Number = Number;
  cell.Text = Text;
  cell.Style = Style;
  cell.Formula = Formula;
  return cell;
}

// A workbook as the reader gives it: one sheet holding every kind of value, styles, a merge,
// sizes, a comment and a picture, and a hidden second sheet.
TXlsxWorkbook ReadBook() {
  TXlsxWorkbook book;
  // Index 0 stays a default style; cells that name no style fall on it, as C1 and B2 do.
  book.Styles.resize(3);
  TXlsxStyle& figure = book.Styles[1];
  figure.NumberFormat = QStringLiteral("0.00");
  figure.Font.Name = QStringLiteral("Arial");
  figure.Font.Size = 14;
  figure.Font.Bold = true;
  figure.Font.Color = {true, 0xFF0000};
  figure.Font.Underline = TXlsxUnderline::Double;
  TXlsxStyle& framed = book.Styles[2];
  framed.Fill = {TXlsxPattern::Solid, {true, 0xFFFF00}, {}};
  framed.Border.Left = {TXlsxBorderStyle::Thin, {true, 0x0000FF}};
  framed.Border.Bottom = {TXlsxBorderStyle::MediumDashDot, {}};
  framed.Alignment.Horizontal = TXlsxHorizontal::Center;
  framed.Alignment.Vertical = TXlsxVertical::Top;
  framed.Alignment.WrapText = true;
  // Angles above 90 turn the text downwards: 135 is 90 + 45.
  framed.Alignment.TextRotation = 135;
  TXlsxSheet sheet;
  sheet.Name = QStringLiteral("Prices");
  // The formula cells carry their results as well, since nothing calculates here: A2 holds 25,
  // which is 12.5 * 2, and B2 holds "pen" twice.
  sheet.Cells = {
      Cell(0, 0, TXlsxValueType::Number, 12.5, {}, 1),
      Cell(0, 1, TXlsxValueType::Text, 0, QStringLiteral("pen"), 2),
      Cell(0, 2, TXlsxValueType::Boolean, 1, {}),
      Cell(1, 0, TXlsxValueType::Number, 25, {}, 1, QStringLiteral("A1*2")),
      Cell(1, 1, TXlsxValueType::Text, 0, QStringLiteral("penpen"), 0, QStringLiteral("B1&B1")),
      Cell(1, 2, TXlsxValueType::Blank, 0, {}, 2),
      Cell(4, 0, TXlsxValueType::Text, 0, QStringLiteral("merged"), 2),
  };
  // Each entry covers a span from first to last column, so {3, 4, ...} hides both D and E. A width
  // or height of nullopt leaves the size unset while the hidden flag still counts.
  sheet.Columns = {{0, 0, 20.0, false}, {3, 4, std::nullopt, true}};
  sheet.Rows = {{1, 30.0, false}, {7, std::nullopt, true}};
  // First row and column, then last row and column, all inclusive: rows 4 to 5 and columns 0 to 1
  // are A5:B6.
  sheet.Merges = {{4, 0, 5, 1}};
  sheet.Comments = {{0, 0, QStringLiteral("QelLib"), QStringLiteral("checked")}};
  TXlsxPicture picture;
  picture.Row = 2;
  picture.Col = 2;
  picture.OffsetX = 3;
  picture.OffsetY = 4;
  picture.Width = 24;
  picture.Height = 18;
  picture.Extension = QStringLiteral("png");
  picture.Data = PngBytes(12, 9);
  sheet.Pictures = {picture};
  TXlsxSheet hidden;
  hidden.Name = QStringLiteral("Hidden");
  hidden.Hidden = true;
  book.Sheets = {sheet, hidden};
  return book;
}

TEST(XlsxWorkbookWriting, ASheetComesBackWithItsValuesLooksSizesCommentsAndPictures) {
  SKIP_WITHOUT_WORKBOOK_FACTS();
  const TXlsxWorkbook book = ReadBook();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("copy.xlsx"));
  {
    // The block ends the writer's life before the file is opened again, and Close comes first, so
    // the facts are taken from a finished file.
    TXlsxBookWriter out(path);
    for (const TXlsxSheet& sheet : book.Sheets) {
      TXlsxSheetWriter writer = out.AddSheet(sheet.Name);
      WriteWorkbookSheet(writer, book, sheet);
    }
    out.Close();
  }
  const QJsonObject facts = WorkbookFacts(path);
  EXPECT_EQ(facts[u"sheets"].toVariant().toStringList(), QStringList({"Prices", "Hidden"}));
  const QJsonObject sheet = SheetFacts(facts, QStringLiteral("Prices"));
  // Value is what the cell holds and Cached is the result stored with it. They differ just for
  // formulas: A2 holds "=A1*2" with 25 cached.
  struct Case {
    const char* Ref;
    QJsonValue Value, Cached;
    const char* Type;
  };
  const Case cases[] = {
      {"A1", 12.5, 12.5, "n"},
      {"B1", "pen", "pen", "s"},
      {"C1", true, true, "b"},
      {"A2", "=A1*2", 25, "f"},
      {"B2", "=B1&B1", "penpen", "f"},
      {"A5", "merged", "merged", "s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Ref);
    const QJsonObject cell = CellFacts(sheet, QString::fromLatin1(c.Ref));
    EXPECT_EQ(cell[u"value"], c.Value);
    EXPECT_EQ(cell[u"cached"], c.Cached);
    EXPECT_EQ(cell[u"type"].toString(), QString::fromLatin1(c.Type));
  }
  const QJsonObject figure = CellFacts(sheet, QStringLiteral("A1"));
  EXPECT_EQ(figure[u"format"].toString(), QStringLiteral("0.00"));
  EXPECT_EQ(figure[u"font"].toArray(),
            QJsonArray({"Arial", 14, "FF0000", true, false, false, "double"}));
  EXPECT_EQ(figure[u"comment"].toString(), QStringLiteral("checked"));
  // A blank cell keeps its look; the text turned 45 degrees down keeps its angle.
  const QJsonObject blank = CellFacts(sheet, QStringLiteral("C2"));
  EXPECT_EQ(blank[u"fill"].toString(), QStringLiteral("FFFF00"));
  // An edge reads as its style, a space and its colour. The bottom edge has no colour in the
  // model, which leaves the trailing space in "mediumDashDot ".
  EXPECT_EQ(Edges(blank), QStringList({"thin 0000FF", "", "", "mediumDashDot "}));
  EXPECT_EQ(blank[u"align"].toArray(), QJsonArray({"center", "top", true, false, 135}));
  EXPECT_EQ(sheet[u"merges"].toArray(), QJsonArray({"A5:B6"}));
  const QJsonObject cols = sheet[u"cols"].toObject();
  // The facts number columns and rows from one: the model's column 0 is "1" here, its hidden span
  // 3 to 4 is "4" and "5", and its row 7 is "8".
  EXPECT_EQ(cols[u"1"].toArray(), QJsonArray({20.0, false}));
  EXPECT_TRUE(cols[u"4"].toArray()[1].toBool());
  EXPECT_TRUE(cols[u"5"].toArray()[1].toBool());
  const QJsonObject rows = sheet[u"rows"].toObject();
  EXPECT_EQ(rows[u"2"].toArray(), QJsonArray({30.0, false}));
  EXPECT_TRUE(rows[u"8"].toArray()[1].toBool());
  EXPECT_EQ(facts[u"shownComments"].toInt(), 0);
  // The picture at C3, 3 and 4 pixels in, drawn twice its own size.
  // (A list of one list is built by hand: braces around a single QJsonArray copy it.)
  QJsonArray pictures;
  pictures.append(QJsonArray({2, 3, 2, 4}));
  EXPECT_EQ(facts[u"pictures"].toArray(), pictures);
}

TEST(XlsxWorkbookWriting, WhatCannotBeWrittenBackIsNamed) {
  struct Case {
    QStringList Unsupported;
    bool Date1904;
    const char* Named;  // nullptr: the workbook carries over
  };
  // Each refusal has a single cause, so the message can be tied to it; the first case has none and
  // must pass.
  const Case cases[] = {
      {{}, false, nullptr},
      {{QStringLiteral("a chart in sheet Data")}, false, "a chart in sheet Data"},
      {{}, true, "the 1904 date system"},
  };
  for (const Case& c : cases) {
    TXlsxWorkbook book;
    book.Unsupported = c.Unsupported;
    book.Date1904 = c.Date1904;
    if (!c.Named) {
      EXPECT_NO_THROW(CheckWorkbookCarriesOver(book));
      continue;
    }
    // Caught by hand because the message matters: it has to contain the cause, whatever words
    // stand around it. Reaching the line after the call means that the workbook was accepted.
    try {
      CheckWorkbookCarriesOver(book);
      ADD_FAILURE() << "accepted " << c.Named;
    } catch (const EWriteError& e) {
      EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromLatin1(c.Named))) << e.what();
    }
  }
}

// An error value needs the formula that makes it: a sheet cannot hold it alone.
TEST(XlsxWorkbookWriting, AnErrorValueWithoutItsFormulaIsRefused) {
  TXlsxWorkbook book;
  // The cell below uses style 0, so the book needs that one entry.
  book.Styles.resize(1);
  TXlsxSheet sheet;
  sheet.Name = QStringLiteral("S");
  // Formula is left at its empty default, which makes this an error value standing alone.
  sheet.Cells = {Cell(0, 0, TXlsxValueType::Error, 0, QStringLiteral("#DIV/0!"))};
  QTemporaryDir dir;
  TXlsxBookWriter out(dir.filePath(QStringLiteral("e.xlsx")));
  TXlsxSheetWriter writer = out.AddSheet(sheet.Name);
  EXPECT_THROW(WriteWorkbookSheet(writer, book, sheet), EWriteError);
}

}  // namespace
}  // namespace qel::testing
