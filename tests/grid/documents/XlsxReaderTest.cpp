// The .xlsx reader on workbooks that openpyxl writes: values, strings, formulas, styles with
// their colours, sheet sizes, merges, comments, pictures, what it cannot carry, and damage.
#include <gtest/gtest.h>

#include <QFile>
#include <optional>

#include "XlsxTestSupport.h"
#include "grid/documents/XlsxReader.h"
#include "grid/documents/XlsxParts.h"
#include "grid/documents/XlsxReading.h"

namespace qel::testing {
namespace {

// Runs the workbook reader on files that openpyxl writes from short python scripts, and compares
// the sheets, cells, styles and extras it returns. Where openpyxl does not write the form a test
// needs, such as shared strings, shared formulas or damage, patch() and add() calls change the
// saved package afterwards. Two tables at the end need no workbook and call the number parser and
// the formula shifter directly. The constants here are pieces of python, joined in the order in
// which they must run.
const QString SharedStringsRelation = QStringLiteral(
    "patch('xl/_rels/workbook.xml.rels', '</Relationships>', '<Relationship Id=\"rIdS\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
    "Target=\"sharedStrings.xml\"/></Relationships>')\n");

// A call of the scripts' patch() with these arguments.
QString Patch(const QString& Arguments) { return "patch(" + Arguments + ")"; }

// Turns C2 from an inline string into a reference to item 0 of a new string part. The item has two
// runs and a phonetic text: the runs join to "shared ", with the trailing space kept by xml:space,
// and the phonetic "x" must not appear. The relation is added last so that the workbook points to
// the new part.
const QString SharedStringsPatch = QStringLiteral(
    "patch('xl/worksheets/sheet1.xml', '<c r=\"C2\" t=\"inlineStr\"><is><t>x</t></is></c>',"
    "      '<c r=\"C2\" t=\"s\"><v>0</v></c>')\n"
    "add('xl/sharedStrings.xml', '<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<si><r><t>sha</t></r><r><t xml:space=\"preserve\">red </t></r><rPh><t>x</t></rPh></si></sst>')\n") +
    SharedStringsRelation;

// Makes two shared formulas, each with a master that holds the text and a range, and a second cell
// that holds only the index. B2 has a self-closing f element and E4 an empty pair of tags, since
// both forms occur in XML. The searched texts must match what openpyxl writes for the cells the
// test sets, so script and patches have to change together.
const QString SharedFormulasPatch = QStringLiteral(
    "patch('xl/worksheets/sheet1.xml', '<c r=\"B1\"><f>A1*2</f><v></v></c>',"
    "      '<c r=\"B1\"><f t=\"shared\" ref=\"B1:B2\" si=\"0\">A1*2</f><v>3</v></c>')\n"
    "patch('xl/worksheets/sheet1.xml', '<c r=\"B2\"><f>A2*2</f><v></v></c>',"
    "      '<c r=\"B2\"><f t=\"shared\" si=\"0\"/><v>4</v></c>')\n"
    "patch('xl/worksheets/sheet1.xml', '<c r=\"D3\"><f>1</f><v></v></c>',"
    "      '<c r=\"D3\"><f t=\"shared\" ref=\"D3:E4\" si=\"1\">SUM($A$1:A2)+LOG10(A$1)&amp;\"A1\"&amp;"
    "\\'My Sheet\\'!B2</f><v></v></c>')\n"
    "patch('xl/worksheets/sheet1.xml', '<c r=\"E4\"><f>2</f><v></v></c>',"
    "      '<c r=\"E4\"><f t=\"shared\" si=\"1\"></f><v></v></c>')\n");

TEST(XlsxReader, ReadsValuesStringsAndFormulasSharedOrNot) {
  QEL_REQUIRE_OPENPYXL();
  QTemporaryDir dir;
  // The values of C2, D3 and E4 are placeholders: the patches look for exactly these cells and
  // replace them.
  const QString path = WriteWorkbook(dir,
                                     "ws['A1'] = 1.5; ws['A2'] = 2; ws['B1'] = '=A1*2'; ws['B2'] = '=A2*2'\n"
                                     "ws['C1'] = 'inline'; ws['C2'] = 'x'; ws['D1'] = True; ws['E1'] = '#N/A'\n"
                                     "ws['D3'] = '=1'; ws['E4'] = '=2'\n"
                                     "ws.title = 'First'; wb.create_sheet('My Sheet')\n",
                                     "book.xlsx", SharedStringsPatch + SharedFormulasPatch);
  const TXlsxWorkbook book = XlsxReader::ReadFile(path);
  ASSERT_EQ(book.Sheets.size(), 2u);
  EXPECT_EQ(book.Sheets[0].Name, "First");
  EXPECT_EQ(book.Sheets[1].Name, "My Sheet");
  EXPECT_TRUE(book.Unsupported.isEmpty()) << book.Unsupported.join(", ").toStdString();
  const TXlsxSheet& sheet = book.Sheets[0];
  struct Expected {
    int row, col;
    TXlsxValueType type;
    double number;
    const char* text;
    const char* formula;
  };
  // Rows and columns count from 0, so E4 is {3, 4}. It lies one row and one column from its master
  // D3, so A2 becomes B3, A$1 becomes B$1 and B2 becomes C3, while $A$1, LOG10 and the literal
  // "A1" stay. Numbers come from the stored results, not from calculating: B1 is 3 because the
  // patch wrote 3, and D3, with an empty result, is blank but keeps its formula.
  const Expected cells[] = {
      {0, 0, TXlsxValueType::Number, 1.5, "", ""},
      {0, 1, TXlsxValueType::Number, 3, "", "A1*2"},
      {1, 1, TXlsxValueType::Number, 4, "", "A2*2"},
      {0, 2, TXlsxValueType::Text, 0, "inline", ""},
      {1, 2, TXlsxValueType::Text, 0, "shared ", ""},
      {0, 3, TXlsxValueType::Boolean, 1, "", ""},
      {0, 4, TXlsxValueType::Error, 0, "#N/A", ""},
      {2, 3, TXlsxValueType::Blank, 0, "", "SUM($A$1:A2)+LOG10(A$1)&\"A1\"&'My Sheet'!B2"},
      {3, 4, TXlsxValueType::Blank, 0, "", "SUM($A$1:B3)+LOG10(B$1)&\"A1\"&'My Sheet'!C3"},
  };
  for (const Expected& e : cells) {
    SCOPED_TRACE(::testing::Message() << "row " << e.row << " col " << e.col);
    const TXlsxCell* cell = sheet.Cell(e.row, e.col);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->Type, e.type);
    EXPECT_EQ(cell->Number, e.number);
    EXPECT_EQ(cell->Text, QString::fromUtf8(e.text));
    EXPECT_EQ(cell->Formula, QString::fromUtf8(e.formula));
  }
  // A cell that the file does not hold is a null pointer, not a blank cell, so callers have to
  // check.
  EXPECT_EQ(sheet.Cell(5, 0), nullptr);
}

TEST(XlsxReader, ResolvesStylesAndTheirColours) {
  QEL_REQUIRE_OPENPYXL();
  QTemporaryDir dir;
  const QString path = WriteWorkbook(dir,
      "ws['A1'] = 1; ws['A1'].font = Font(name='Arial', size=14, bold=True, italic=True, strike=True,"
      "  underline='double', color=Color(theme=4, tint=0.4))\n"
      "ws['A2'] = 2; ws['A2'].font = Font(color=Color(indexed=10))\n"
      "ws['A2'].fill = PatternFill('solid', fgColor='FF00FF00')\n"
      "ws['A3'] = 3; ws['A3'].border = Border(left=Side('thin', color='FF0000FF'), top=Side('mediumDashed'),"
      "  right=Side('double'), bottom=Side('slantDashDot'))\n"
      "ws['A4'] = 4; ws['A4'].alignment = Alignment(horizontal='center', vertical='top', wrap_text=True,"
      "  shrink_to_fit=True, text_rotation=255)\n"
      "ws['A5'] = 5; ws['A5'].number_format = '0.00%'\n"
      "ws['A6'] = 6; ws['A6'].number_format = 'mm-dd-yy'\n"
      "for row, theme in ((7, 0), (8, 1), (9, 2), (10, 3)):\n"
      "    ws.cell(row, 1, 0).font = Font(color=Color(theme=theme))\n");
  const TXlsxWorkbook book = XlsxReader::ReadFile(path);
  const TXlsxSheet& sheet = book.Sheets[0];
  // Takes the style of column A at a row counted from 0, so style(5) is A6. The cell pointer is
  // not checked here, so the script must write every row that is asked for.
  auto style = [&](int row) { return book.StyleOf(*sheet.Cell(row, 0)); };

  const TXlsxFont font = style(0).Font;
  EXPECT_EQ(font.Name, "Arial");
  EXPECT_EQ(font.Size, 14);
  EXPECT_TRUE(font.Bold && font.Italic && font.StrikeOut);
  EXPECT_EQ(font.Underline, TXlsxUnderline::Double);
  // Accent 1 of the default theme (4F81BD), 40 % lighter.
  EXPECT_EQ(font.Color, (TXlsxColor{true, 0x95B3D7}));

  // Both ways of giving a colour end as plain RGB: palette index 10 becomes red, and the leading
  // FF of 'FF00FF00' is dropped.
  EXPECT_EQ(style(1).Font.Color, (TXlsxColor{true, 0xFF0000}));
  EXPECT_EQ(style(1).Fill.Pattern, TXlsxPattern::Solid);
  EXPECT_EQ(style(1).Fill.Foreground, (TXlsxColor{true, 0x00FF00}));
  // A1 has a font but no fill, so the fill of a neighbour must not leak into its style.
  EXPECT_EQ(style(0).Fill.Pattern, TXlsxPattern::None);

  const TXlsxBorder border = style(2).Border;
  EXPECT_EQ(border.Left, (TXlsxBorderEdge{TXlsxBorderStyle::Thin, {true, 0x0000FF}}));
  EXPECT_EQ(border.Top.Style, TXlsxBorderStyle::MediumDashed);
  // An edge without a colour stays unset, which keeps it apart from one that is explicitly black.
  EXPECT_FALSE(border.Top.Color.Set);
  EXPECT_EQ(border.Right.Style, TXlsxBorderStyle::Double);
  EXPECT_EQ(border.Bottom.Style, TXlsxBorderStyle::SlantDashDot);

  const TXlsxAlignment align = style(3).Alignment;
  EXPECT_EQ(align.Horizontal, TXlsxHorizontal::Center);
  EXPECT_EQ(align.Vertical, TXlsxVertical::Top);
  EXPECT_TRUE(align.WrapText && align.ShrinkToFit);
  // The rotation is handed on as the file has it, without turning 255 into an angle.
  EXPECT_EQ(align.TextRotation, 255);
  // A cell without an alignment answers None, so that a caller can tell "not given" from a chosen
  // value.
  EXPECT_EQ(style(0).Alignment.Vertical, TXlsxVertical::None);

  EXPECT_EQ(style(4).NumberFormat, "0.00%");
  // This is a built-in format, which the file stores as id 14 without its text; the reader has to
  // supply the code itself.
  EXPECT_EQ(style(5).NumberFormatId, 14);
  EXPECT_EQ(style(5).NumberFormat, "mm-dd-yy");
  EXPECT_EQ(style(0).NumberFormat, "General");

  // Theme indexes 0-3 name lt1, dk1, lt2, dk2.
  EXPECT_EQ(style(6).Font.Color.Rgb, 0xFFFFFFu);
  EXPECT_EQ(style(7).Font.Color.Rgb, 0x000000u);
  // ThemeColors keeps the dark colour before the light one in each pair, while the indexes in the
  // file name the light one first. Index 2 therefore reads entry 3 and index 3 reads entry 2.
  EXPECT_EQ(style(8).Font.Color.Rgb, book.ThemeColors[3]);
  EXPECT_EQ(style(9).Font.Color.Rgb, book.ThemeColors[2]);
}

TEST(XlsxReader, ReadsSizesMergesCommentsPicturesAndTheDateSystem) {
  QEL_REQUIRE_OPENPYXL();
  QTemporaryDir dir;
  const QString path = WriteWorkbook(dir,
      "from openpyxl.drawing.image import Image\n"
      "from openpyxl.utils.datetime import CALENDAR_MAC_1904\n"
      "import PIL.Image\n"
      "wb.epoch = CALENDAR_MAC_1904\n"
      "ws['A1'] = 'a'; ws['A1'].comment = Comment('first\\nline', 'Ann')\n"
      "ws.column_dimensions['B'].width = 20; ws.column_dimensions['C'].hidden = True\n"
      "ws.row_dimensions[2].height = 30; ws.row_dimensions[3].hidden = True\n"
      "ws.merge_cells('B2:D3')\n"
      "PIL.Image.new('RGB', (12, 8), 'red').save(path + '.png')\n"
      "picture = Image(path + '.png'); ws.add_image(picture, 'C4')\n");
  const TXlsxWorkbook book = XlsxReader::ReadFile(path);
  EXPECT_TRUE(book.Date1904);
  const TXlsxSheet& sheet = book.Sheets[0];
  // Only columns with settings of their own are listed: B with its width and C as hidden, counted
  // from 0. The rows below follow the same rule, so Rows[0] is row 2 with Index 1.
  ASSERT_EQ(sheet.Columns.size(), 2u);
  EXPECT_EQ(sheet.Columns[0].First, 1);
  EXPECT_EQ(sheet.Columns[0].Width, 20.0);
  EXPECT_TRUE(sheet.Columns[1].Hidden);
  ASSERT_EQ(sheet.Rows.size(), 2u);
  EXPECT_EQ(sheet.Rows[0].Index, 1);
  EXPECT_EQ(sheet.Rows[0].Height, 30.0);
  EXPECT_TRUE(sheet.Rows[1].Hidden);
  EXPECT_EQ(sheet.DefaultRowHeight, 15.0);
  ASSERT_EQ(sheet.Merges.size(), 1u);
  // The order is first row, first column, last row, last column, all from 0 and inclusive: B2:D3
  // covers rows 1 to 2 and columns 1 to 3.
  EXPECT_EQ(sheet.Merges[0], (TXlsxRange{1, 1, 2, 3}));
  ASSERT_EQ(sheet.Comments.size(), 1u);
  EXPECT_EQ(sheet.Comments[0].Author, "Ann");
  EXPECT_EQ(sheet.Comments[0].Text, "first\nline");
  ASSERT_EQ(sheet.Pictures.size(), 1u);
  const TXlsxPicture& picture = sheet.Pictures[0];
  // The picture is anchored at C4, which is row 3 and column 2, and its size is that of the 12 by
  // 8 pixel image the script made.
  EXPECT_EQ(std::tie(picture.Row, picture.Col, picture.Width, picture.Height), std::tuple(3, 2, 12, 8));
  EXPECT_EQ(picture.Extension, "png");
  // The data is the image file itself and not decoded pixels, so it starts with the PNG signature.
  EXPECT_TRUE(picture.Data.startsWith("\x89PNG"));
  // Comments, merges and pictures count as carried over, so none of them may be reported as
  // unsupported.
  EXPECT_TRUE(book.Unsupported.isEmpty()) << book.Unsupported.join(", ").toStdString();
}

TEST(XlsxReader, NamesWhatItCannotCarryOver) {
  QEL_REQUIRE_OPENPYXL();
  QTemporaryDir dir;
  const QString path = WriteWorkbook(dir,
      "from openpyxl.chart import BarChart, Reference\n"
      "from openpyxl.formatting.rule import CellIsRule\n"
      "from openpyxl.worksheet.datavalidation import DataValidation\n"
      "from openpyxl.workbook.defined_name import DefinedName\n"
      "for i in range(1, 4): ws.cell(i, 1, i)\n"
      "chart = BarChart(); chart.add_data(Reference(ws, min_col=1, min_row=1, max_row=3)); ws.add_chart(chart, 'C1')\n"
      "ws.conditional_formatting.add('A1:A3', CellIsRule(operator='greaterThan', formula=['1'], fill=PatternFill('solid', fgColor='FFFF0000')))\n"
      "dv = DataValidation(type='whole'); ws.add_data_validation(dv); dv.add('A1')\n"
      "wb.defined_names.append(DefinedName('Total', attr_text='Sheet!$A$1'))\n");
  // The list is joined into one text and searched, so the order of the entries does not matter and
  // further entries would not fail the test.
  const QString unsupported = XlsxReader::ReadFile(path).Unsupported.join(u'|');
  for (const char* what : {"a chart in sheet Sheet", "conditional formats in sheet Sheet",
                           "data validation in sheet Sheet", "defined names"})
    EXPECT_TRUE(unsupported.contains(QLatin1StringView(what))) << what << " not in " << unsupported.toStdString();
}

TEST(XlsxReader, RefusesDamagedWorkbooksWithAClearError) {
  QEL_REQUIRE_OPENPYXL();
  QTemporaryDir dir;
  const QString script = QStringLiteral("ws['A1'] = 1; ws['B1'] = 'x'\n");
  // The first two arguments of a patch() call: the sheet part and cell A1 exactly as openpyxl
  // writes it. Each case adds the replacement, which is why the text ends with a comma.
  const QString sheet = QStringLiteral("'xl/worksheets/sheet1.xml', '<c r=\"A1\" t=\"n\"><v>1</v></c>', ");
  struct Case {
    const char* name;
    QString change;  // python that damages the copy at path
  };
  // Each case breaks one rule. XFE is the first column after the last one, XFD. C1 in place of A1
  // comes before B1 and so breaks the column order. The sizes sit just past their bounds: 10000001
  // items, and 257 << 20 bytes, which is 257 MiB.
  const Case cases[] = {
      {"no sheet", Patch("'xl/workbook.xml', '<sheet ', '<notasheet '")},
      {"broken XML", Patch("'xl/worksheets/sheet1.xml', '</sheetData>', '</sheetDat>'")},
      {"unknown style", Patch(sheet + "'<c r=\"A1\" s=\"99\"><v>1</v></c>'")},
      {"unknown shared string", Patch(sheet + "'<c r=\"A1\" t=\"s\"><v>7</v></c>'")},
      {"bad number", Patch(sheet + "'<c r=\"A1\"><v>1x</v></c>'")},
      {"cell beyond the sheet", Patch(sheet + "'<c r=\"XFE1\"><v>1</v></c>'")},
      {"cells out of order", Patch(sheet + "'<c r=\"C1\"><v>1</v></c>'")},
      {"shared formula without master", Patch(sheet + "'<c r=\"A1\"><f t=\"shared\" si=\"3\"/></c>'")},
      {"missing sheet part", Patch("'xl/_rels/workbook.xml.rels', 'worksheets/sheet1.xml', 'worksheets/none.xml'")},
      {"part outside the archive", Patch("'xl/_rels/workbook.xml.rels', '/xl/worksheets/sheet1.xml', '../../../etc/passwd'")},
      {"more items than memory should hold",
       "add('xl/sharedStrings.xml', '<sst>' + '<si/>' * 10000001 + '</sst>'); " + SharedStringsRelation},
      {"inflated part too large", Patch("'xl/worksheets/sheet1.xml', '<sheetData>', '<sheetData>' + ' ' * (257 << 20)")},
      // Budgets by the archive's size: a few kilobytes do not become megabytes of parts or
      // hundreds of thousands of items, however far below the absolute bounds.
      {"a part far larger than its archive", Patch("'xl/worksheets/sheet1.xml', '<sheetData>', '<sheetData>' + ' ' * (20 << 20)")},
      {"more items than a small archive deserves",
       "z = zipfile.ZipFile(path, 'a', zipfile.ZIP_DEFLATED); "
       "z.writestr('xl/sharedStrings.xml', '<sst>' + '<si><t>x</t></si>' * 300000 + '</sst>'); z.close(); " +
           SharedStringsRelation},
      {"elements nested too deeply", Patch("'xl/worksheets/sheet1.xml', '<sheetData>', '<sheetData>' + '<x>' * 200 + '</x>' * 200")},
      {"nested too deeply inside a value", Patch(sheet + "'<c r=\"A1\"><v>' + '<x>' * 200 + '1' + '</x>' * 200 + '</v></c>'")},
  };
  // One python run writes every damaged copy: book.xlsx.0, book.xlsx.1, ...
  QString copies = QStringLiteral("import shutil\nbase = path\n");
  // Each round points path at a fresh copy before the change runs, because patch() and the scripts
  // work on path. The loop variable must be a reference: &c - cases gives the index of the case
  // only for the array's own elements.
  for (const Case& c : cases)
    copies += QStringLiteral("path = base + '.%1'; shutil.copy(base, path); %2\n").arg(&c - cases).arg(c.change);
  // The script saves the intact workbook first and damages only copies, so the file at this path
  // stays good and serves as the control below.
  const QString good = WriteWorkbook(dir, script, QStringLiteral("book.xlsx"), copies);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The file name is put together as in the python above, so both loops must number the cases
    // alike. The type matters too: any exception other than EXlsxError fails the case.
    EXPECT_THROW(XlsxReader::ReadFile(QStringLiteral("%1.%2").arg(good).arg(&c - cases)), EXlsxError);
  }
  QFile file(good);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // The intact bytes must be accepted, or the refusals that follow would prove nothing about the
  // damage.
  EXPECT_NO_THROW(XlsxReader::ReadBytes(bytes));
  // Nothing at all, a zip signature followed by junk, and the first half of a good file, which
  // lacks the zip directory stored at the end.
  for (const QByteArray& bad : {QByteArray(), QByteArray("PK\x03\x04 not really"), bytes.left(bytes.size() / 2)})
    EXPECT_THROW(XlsxReader::ReadBytes(bad), EXlsxError);
  // A file that cannot be opened raises the same error type, so a caller needs only one handler.
  EXPECT_THROW(XlsxReader::ReadFile(dir.filePath("missing.xlsx")), EXlsxError);
}

// Found by fuzzing: 32 KB whose sheet nests ten million elements. It is refused at once: as it
// was found (one stray byte in the archive), and packed again cleanly, by its part's size
// against its archive's before anything is inflated.
TEST(XlsxReader, DeepNestingFromAFewKilobytesIsRefused) {
  for (const char* name : {"deep-nesting.xlsx", "deep-nesting-repacked.xlsx"}) {
    SCOPED_TRACE(name);
    // Caught by hand instead of with EXPECT_THROW, because the message has to be looked at as
    // well.
    try {
      XlsxReader::ReadFile(QStringLiteral(QEL_TEST_DATA "/xlsx/") + QString::fromLatin1(name));
      // Records the failure without leaving the loop, so the second file is still tried.
      ADD_FAILURE() << "accepted";
    } catch (const EXlsxError& e) {
      // Only the repacked file has to fail for its size. The other may be refused for its damaged
      // archive, so its message is left open.
      if (QByteArray(name).contains("repacked")) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("too large"))) << e.what();
      }
    }
  }
}

// Numbers as parts write them, read exactly as Qt reads them; anything else, infinities
// included, is no number.
TEST(XlsxNumber, ReadsWhatPartsWriteAndNothingElse) {
  struct Case {
    const char* Text;
    // Empty means that the text must be refused.
    std::optional<double> Number;
  };
  // Spaces around the number and a leading plus are accepted. "1e999" has the form of a number but
  // overflows to infinity, so it is refused like "inf". "1x" shows that the whole text must be
  // used up, and "1,5" that a comma is no decimal point.
  const Case cases[] = {
      {"1.5", 1.5},        {"-0.25", -0.25},      {"1E+20", 1e20},     {"2.5e-3", 2.5e-3},
      {".5", 0.5},         {"12345678901234567", 12345678901234567.0},
      {"0.1", 0.1},        {" 3 ", 3},            {"+4", 4},           {"1e999", std::nullopt},
      {"inf", std::nullopt}, {"nan", std::nullopt}, {"", std::nullopt}, {"1x", std::nullopt},
      {"-", std::nullopt}, {"1,5", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    const QString text = QString::fromLatin1(c.Text);
    // The comparison covers both outcomes: an empty optional equals only another empty one, and
    // numbers must match exactly, without a tolerance.
    EXPECT_EQ(xlsx::ParseXmlNumber(text), c.Number);
    bool ok = false;
    // Qt is asked only about accepted texts, since it reads "inf" and "nan" as numbers and would
    // disagree on those.
    if (c.Number) {
      EXPECT_EQ(text.toDouble(&ok), *c.Number);
    }
  }
}

// A shared formula copied from its master to another cell: every relative part moves by the
// same rule, whole columns and rows too, other sheets' references as well; function names,
// literals and sheet names (even those that look like cells) stay.
TEST(XlsxSharedFormula, CopiesMoveEveryRelativePart) {
  struct Case {
    const char* Formula;
    // The distance from the master to the copy, which is negative when the copy lies above or to
    // the left.
    int Rows, Cols;
    const char* Expected;
  };
  // In the second case 3 rows and 2 columns turn B into D and 1 into 4, and the ends of 4:$2 are
  // not swapped back into order. A reference pushed off the sheet becomes #REF!: A1 one row up,
  // XFD1 one column right, A1048576 one row down. If one end of a range falls off, the whole range
  // does, so A1:A3 gives a single #REF!. LOG10 before a bracket and Q1 before an exclamation mark
  // look like cells but stay.
  const Case cases[] = {
      {"SUM(A:A)", 0, 1, "SUM(B:B)"},
      {"SUM($A:B)+SUM(1:$2)", 3, 2, "SUM($A:D)+SUM(4:$2)"},
      {"SUM(A1:B2)*$C$3+D$4", 1, 1, "SUM(B2:C3)*$C$3+E$4"},
      {"LOG10(A1)+ATAN2(B1,C1)", 1, 0, "LOG10(A2)+ATAN2(B2,C2)"},
      {"\"A1\"&'Sheet 2'!A1&Sheet2!B1", 0, 1, "\"A1\"&'Sheet 2'!B1&Sheet2!C1"},
      {"A1+SUM(A1:A3)", -1, 0, "#REF!+SUM(#REF!)"},
      {"XFD1+A1048576", 1, 1, "#REF!+#REF!"},
      {"Q1!B2+FY2024!A1:A3+Jan1!C3", 1, 1, "Q1!C3+FY2024!B2:B4+Jan1!D4"},
      {"'Q1'!$B2+'FY 2024'!A$1:A3+SUM(Sheet2!A:A)", 1, 1, "'Q1'!$B3+'FY 2024'!B$1:B4+SUM(Sheet2!B:B)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(xlsx::ShiftFormula(QString::fromUtf8(c.Formula), c.Rows, c.Cols), QString::fromUtf8(c.Expected))
        << c.Formula;
}

}  // namespace
}  // namespace qel::testing
