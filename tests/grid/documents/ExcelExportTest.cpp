// The grid exported as an .xlsx workbook, read back by openpyxl (python3-openpyxl).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "GridFixture.h"
#include "WorkbookFacts.h"
#include "XlsxTestSupport.h"
#include "grid/documents/XlsxReader.h"
#include "grid/model/CellData.h"
#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "grid/model/QelColumnTitle.h"
#include "grid/view/QelGrids.h"
#include "platform/controls/ComCtrls.h"
#include "platform/core/Streams.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Icons.h"
#include "platform/drawing/Picture.h"
#include "platform/testing/ResourceLimits.h"
#include "platform/testing/SmallFolder.h"

namespace qel::testing {
namespace {

std::unique_ptr<TPicture> RedPicture(int Width, int Height) {
  TBitmap bitmap;
  bitmap.SetSize(Width, Height);
  bitmap.Canvas()->Brush().SetColor(clRed);
  bitmap.Canvas()->FillRect(TRect(0, 0, Width, Height));
  auto picture = std::make_unique<TPicture>();
  picture->Assign(&bitmap);
  return picture;
}

// A grid of 6 rows and 4 columns holding what the export turns into values, looks, merges,
// sizes, a comment and a picture. Column 2 and row 5 are hidden. The merged area covers rows 2
// and 3, or with MergeOneRow only row 2.
struct ExportedGrid : GridFixture {
  TQelGrid& grid = *GridFixture::grid;
  QTemporaryDir dir;
  QString path = dir.filePath(QStringLiteral("grid.xlsx"));

  explicit ExportedGrid(bool MergeOneRow = false) {
    grid.SetRows(6);
    grid.SetCols(4);
    grid.SetColWidth(0, 75);
    grid.SetColWidth(1, 40);
    grid.SetColWidth(3, 103);
    grid.SetColVisible(2, false);
    grid.SetRowHeight(0, 40);
    grid.SetRowHeight(1, 600);
    grid.SetRowVisible(5, false);
    TCellInfo& number = *grid.Cells(0, 0);
    number.SetText(QStringLiteral("12.5"));
    number.Font()->SetStyle(FontStyleBit(fsBold) | FontStyleBit(fsUnderline));
    number.Font()->SetColor(clRed);
    number.Font()->SetSize(14);
    grid.Cells(0, 1)->SetText(QStringLiteral("abc"));
    grid.Cells(0, 1)->SetVerticalText(true);
    grid.Cells(0, 3)->SetText(QStringLiteral("$FF"));
    grid.Cells(1, 0)->SetText(QStringLiteral("1234567890123456"));
    grid.Cells(1, 1)->SetText(QStringLiteral("abc"));
    grid.Cells(1, 1)->SetPasswordChar('*');
    TCellInfo& formula = *grid.Cells(1, 3);
    formula.SetText(QStringLiteral("=A1*2"));
    formula.SetFormulaValue(Variant(25.0));
    grid.MergeCells(2, 0, MergeOneRow ? 2 : 3, 1);
    TCellInfo& merged = *grid.Cells(2, 0);
    merged.SetText(QStringLiteral("合并 merged"));
    merged.SetAlignment(taCenter);
    merged.SetVerAlignment(vtaCenter);
    merged.SetBackColor(clYellow);
    merged.SetWordWrap(true);
    TCellInfo& covered = *grid.Cells(3, 1);
    covered.SetFrame(csBottom, true);
    covered.SetFrameWidth(csBottom, 2);
    grid.Cells(4, 0)->SetBackColor(clBtnFace);
    grid.Cells(4, 0)->SetHint(QStringLiteral("a note"));
    TCellInfo& dashed = *grid.Cells(4, 1);
    dashed.SetFrame(csLeft, true);
    dashed.SetFrameStyle(csLeft, psDash);
    dashed.SetFrameColor(csLeft, clBlue);
    dashed.SetBackColor(clWindow);
    grid.Cells(4, 3)->SetGraphic(RedPicture(10, 8).get());
  }
};

TEST(ExcelExport, ValuesKeepTheirTypesAndNumberFormats) {
  SKIP_WITHOUT_WORKBOOK_FACTS();
  ExportedGrid g;
  ASSERT_TRUE(g.grid.ExportToExcel(g.path, nullptr));
  const QJsonObject sheet = SheetFacts(WorkbookFacts(g.path), QStringLiteral("Sheet1"));
  struct Case {
    const char* Ref;
    QJsonValue Value;
    const char* Type;
    const char* Format;
  };
  const Case cases[] = {
      {"A1", 12.5, "n", "0.00_ "},
      {"B1", QStringLiteral("abc"), "s", "@"},
      // Read as hexadecimal only: kept as the text it is, with the format of a number.
      {"D1", QStringLiteral("$FF"), "s", "0_ "},
      {"A2", QStringLiteral("1234567890123456"), "s", "@"},
      {"B2", QStringLiteral("***"), "s", "@"},
      {"D2", QStringLiteral("=A1*2"), "f", "0.00_ "},
      {"A3", QStringLiteral("合并 merged"), "s", "@"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Ref);
    const QJsonObject cell = CellFacts(sheet, QString::fromLatin1(c.Ref));
    EXPECT_EQ(cell[u"value"], c.Value);
    EXPECT_EQ(cell[u"type"].toString(), QString::fromLatin1(c.Type));
    EXPECT_EQ(cell[u"format"].toString(), QString::fromLatin1(c.Format));
  }
  EXPECT_EQ(CellFacts(sheet, QStringLiteral("D2"))[u"cached"].toDouble(), 25.0);
}

TEST(ExcelExport, CellsKeepFontsFillsAlignmentsBordersAndMerges) {
  SKIP_WITHOUT_WORKBOOK_FACTS();
  ExportedGrid g;
  ASSERT_TRUE(g.grid.ExportToExcel(g.path, nullptr));
  const QJsonObject sheet = SheetFacts(WorkbookFacts(g.path), QStringLiteral("Sheet1"));
  const QJsonArray font = CellFacts(sheet, QStringLiteral("A1"))[u"font"].toArray();
  EXPECT_EQ(font[0].toString(), g.grid.Font()->Name());
  EXPECT_EQ(font[1].toDouble(), 14);
  EXPECT_EQ(font[2].toString(), QStringLiteral("FF0000"));
  EXPECT_TRUE(font[3].toBool());
  EXPECT_FALSE(font[4].toBool());
  EXPECT_EQ(font[6].toString(), QStringLiteral("single"));

  EXPECT_EQ(sheet[u"merges"].toArray(), QJsonArray({QStringLiteral("A3:B4")}));
  const QJsonObject merged = CellFacts(sheet, QStringLiteral("A3"));
  EXPECT_EQ(merged[u"align"].toArray(), QJsonArray({QStringLiteral("center"),
                                                    QStringLiteral("center"), true, false, 0}));
  EXPECT_EQ(merged[u"fill"].toString(), QStringLiteral("FFFF00"));
  // A covered position keeps the range's look and its own edges.
  const QJsonObject covered = CellFacts(sheet, QStringLiteral("B4"));
  EXPECT_EQ(covered[u"fill"].toString(), QStringLiteral("FFFF00"));
  EXPECT_EQ(Edges(covered), QStringList({"", "", "", "medium 000000"}));

  struct FillCase {
    const char* Ref;
    QJsonValue Fill;
  };
  // White is no fill, the button face light grey, a system colour its RGB value.
  for (const FillCase& c : {FillCase{"B1", QJsonValue()}, FillCase{"A5", "C0C0C0"},
                            FillCase{"B5", "FFFFFF"}}) {
    SCOPED_TRACE(c.Ref);
    EXPECT_EQ(CellFacts(sheet, QString::fromLatin1(c.Ref))[u"fill"], c.Fill);
  }
  // The frame under B4 is B5's top side as well.
  EXPECT_EQ(Edges(CellFacts(sheet, QStringLiteral("B5"))),
            QStringList({"dashed 0000FF", "medium 000000", "", ""}));
  // Vertical text stands letter under letter.
  EXPECT_EQ(CellFacts(sheet, QStringLiteral("B1"))[u"align"].toArray()[4].toInt(), 255);
  // Plain grid lines are not exported.
  EXPECT_EQ(Edges(CellFacts(sheet, QStringLiteral("B1"))), QStringList({"", "", "", ""}));
}

TEST(ExcelExport, SizesHiddenLinesCommentsAndPicturesArrive) {
  SKIP_WITHOUT_WORKBOOK_FACTS();
  ExportedGrid g;
  ASSERT_TRUE(g.grid.ExportToExcel(g.path, nullptr));
  const QJsonObject facts = WorkbookFacts(g.path);
  const QJsonObject sheet = SheetFacts(facts, QStringLiteral("Sheet1"));
  const QJsonObject cols = sheet[u"cols"].toObject();
  // Widths in characters of 7 pixels with 5 pixels of padding.
  EXPECT_NEAR(cols[u"1"].toArray()[0].toDouble() * 7, 75, 0.5);
  EXPECT_NEAR(cols[u"2"].toArray()[0].toDouble() * 7, 40, 0.5);
  EXPECT_TRUE(cols[u"3"].toArray()[1].toBool());
  EXPECT_NEAR(cols[u"4"].toArray()[0].toDouble() * 7, 103, 0.5);
  const QJsonObject rows = sheet[u"rows"].toObject();
  EXPECT_EQ(rows[u"1"].toArray()[0].toDouble(), 30);
  EXPECT_EQ(rows[u"2"].toArray()[0].toDouble(), 400);
  EXPECT_TRUE(rows[u"6"].toArray()[1].toBool());

  EXPECT_EQ(CellFacts(sheet, QStringLiteral("A5"))[u"comment"].toString(), QStringLiteral("a note"));
  EXPECT_EQ(facts[u"shownComments"].toInt(), 0);
  ASSERT_EQ(facts[u"pictures"].toArray().size(), 1);
  const QJsonArray anchor = facts[u"pictures"].toArray()[0].toArray();
  EXPECT_EQ(anchor[0].toInt(), 3);
  EXPECT_EQ(anchor[2].toInt(), 4);
  EXPECT_EQ(facts[u"media"].toArray().size(), 1);
}

// Every kind of graphic a position draws arrives as a picture in its place: the cell's or its
// column's check box or radio items, the column's picture, an image of the list. Positions
// without any bring none.
TEST(ExcelExport, EveryKindOfGraphicBecomesAPicture) {
  SKIP_WITHOUT_WORKBOOK_FACTS();
  struct Case {
    const char* Name;
    std::function<void(TQelGrid&, TImageList&)> Setup;
    int Pictures;
  };
  const auto red = RedPicture(10, 8);
  const Case cases[] = {
      {"check box cell", [](TQelGrid& g, TImageList&) { g.Cells(0, 1)->SetCellType(ctCheckBox); }, 1},
      {"radio cell",
       [](TQelGrid& g, TImageList&) {
         g.Cells(0, 1)->SetCellType(ctRadioButton);
         g.Cells(0, 1)->Items()->Add(QStringLiteral("one"));
       },
       1},
      {"check box column", [](TQelGrid& g, TImageList&) { g.Columns(1)->SetCellType(ctCheckBox); }, 1},
      {"column picture", [&](TQelGrid& g, TImageList&) { g.Columns(1)->SetGraphic(red.get()); }, 1},
      {"image of the list",
       [](TQelGrid& g, TImageList& images) {
         g.SetImages(&images);
         g.Cells(0, 1)->SetImageIndex(0);
       },
       1},
      {"index past the list",
       [](TQelGrid& g, TImageList& images) {
         g.SetImages(&images);
         g.Cells(0, 1)->SetImageIndex(1);
       },
       0},
      {"plain texts", [](TQelGrid& g, TImageList&) { g.Cells(0, 1)->SetText(QStringLiteral("x")); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    GridFixture f;
    TQelGrid& grid = *f.grid;
    grid.SetRows(1);
    grid.SetCols(2);
    TImageList images;
    images.SetSize(10, 8);
    images.Add(red->Bitmap(), nullptr);
    c.Setup(grid, images);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("g.xlsx"));
    ASSERT_TRUE(grid.ExportToExcel(path, nullptr));
    const QJsonArray pictures = WorkbookFacts(path)[u"pictures"].toArray();
    ASSERT_EQ(pictures.size(), c.Pictures);
    if (c.Pictures == 0) continue;
    EXPECT_EQ(pictures[0].toArray()[0].toInt(), 1);
    EXPECT_EQ(pictures[0].toArray()[2].toInt(), 0);
  }
}

TEST(ExcelExport, HiddenRowsAndColumnsAreLeftOutWhenAsked) {
  SKIP_WITHOUT_WORKBOOK_FACTS();
  ExportedGrid g;
  g.grid.SetExportHiddenRow(false);
  g.grid.SetExportHiddenCol(false);
  ASSERT_TRUE(g.grid.ExportToExcel(g.path, nullptr));
  const QJsonObject sheet = SheetFacts(WorkbookFacts(g.path), QStringLiteral("Sheet1"));
  // Column D moves to C; row 6 is gone.
  EXPECT_EQ(CellFacts(sheet, QStringLiteral("C1"))[u"value"].toString(), QStringLiteral("$FF"));
  EXPECT_FALSE(sheet[u"cells"].toObject().contains(QStringLiteral("A6")));
  EXPECT_FALSE(sheet[u"cells"].toObject().contains(QStringLiteral("D1")));
}

// An amount whose row a filter hid while its quantity changed is exported, once the row shows
// again, with the value it computes then: the workbook's cached value is that value.
TEST(ExcelExport, AFormulaOfARowShownAgainCarriesTheValueItComputes) {
  SKIP_WITHOUT_WORKBOOK_FACTS();
  Driver driver;
  TForm form(nullptr);
  auto* grid = new TQelGrid(&form);
  grid->SetParent(&form);
  grid->SetRows(4);
  grid->SetCols(3);
  for (int row = 0; row < 3; ++row) {
    grid->Cells(row, 0)->SetText(QString::number(row + 1));
    grid->Cells(row, 1)->SetText(QStringLiteral("8"));
    grid->Cells(row, 2)->SetText(QStringLiteral("=A%1*B%1").arg(row + 1));
  }
  grid->Cells(3, 2)->SetText(QStringLiteral("=Sum(C1:C3)"));
  grid->Columns(0)->SetCustomFilter(fcIsGreaterThan, QStringLiteral("2"), true);
  grid->Columns(0)->SetFilterType(ftCustom);
  grid->DoFilter();
  grid->Cells(1, 0)->SetText(QStringLiteral("50"));
  grid->ResetFilter();
  grid->DoFilter();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("order.xlsx"));
  ASSERT_TRUE(grid->ExportToExcel(path, nullptr));
  const QJsonObject sheet = SheetFacts(WorkbookFacts(path), QStringLiteral("Sheet1"));
  EXPECT_EQ(CellFacts(sheet, QStringLiteral("C2"))[u"value"].toString(), QStringLiteral("=A2*B2"));
  EXPECT_EQ(CellFacts(sheet, QStringLiteral("C2"))[u"cached"].toDouble(), 400.0);
  EXPECT_EQ(CellFacts(sheet, QStringLiteral("C4"))[u"cached"].toDouble(), 432.0);
}

TEST(ExcelExport, TitleAndCaptionsComeFirstAndFormulasMoveDown) {
  SKIP_WITHOUT_WORKBOOK_FACTS();
  struct Case {
    int Cols;
    QJsonArray Merges;
  };
  // A title over one column needs no merge.
  for (const Case& c : {Case{3, {QStringLiteral("A1:C1")}}, Case{1, {}}}) {
    SCOPED_TRACE(c.Cols);
    GridFixture f;
    TQelGrid& grid = *f.grid;
    grid.SetGridType(gtGrid);
    grid.SetRows(2);
    grid.SetCols(c.Cols);
    grid.Columns(0)->Title()->SetCaption(QStringLiteral("Item"));
    grid.Columns(0)->Title()->SetColor(clBtnFace);
    grid.Cells(0, 0)->SetText(QStringLiteral("=A2"));
    TFont titleFont;
    titleFont.SetSize(16);
    titleFont.SetStyle(FontStyleBit(fsBold));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.xlsx"));
    ASSERT_TRUE(grid.ExportToExcel(path, QStringLiteral("Invoice"), &titleFont, false, nullptr,
                                   true, 0, {}));
    const QJsonObject sheet = SheetFacts(WorkbookFacts(path), QStringLiteral("Sheet1"));
    const QJsonObject title = CellFacts(sheet, QStringLiteral("A1"));
    EXPECT_EQ(title[u"value"].toString(), QStringLiteral("Invoice"));
    EXPECT_EQ(title[u"font"].toArray()[1].toDouble(), 16);
    EXPECT_TRUE(title[u"font"].toArray()[3].toBool());
    EXPECT_EQ(title[u"align"].toArray()[0].toString(), QStringLiteral("center"));
    EXPECT_EQ(sheet[u"merges"].toArray(), c.Merges);
    const QJsonObject caption = CellFacts(sheet, QStringLiteral("A2"));
    EXPECT_EQ(caption[u"value"].toString(), QStringLiteral("Item"));
    EXPECT_EQ(caption[u"fill"].toString(), QStringLiteral("C0C0C0"));
    EXPECT_EQ(CellFacts(sheet, QStringLiteral("A3"))[u"value"].toString(), QStringLiteral("=A4"));
  }
}

// A new workbook whose merged areas lie within a row is written row by row; one written over
// an existing workbook is kept in memory whole. Both read back the same, with title, captions,
// sizes, hidden rows, merges, looks, a comment and a picture, by openpyxl and by the import.
TEST(ExcelExport, AWorkbookWrittenRowByRowReadsBackAsOneKeptInMemory) {
  SKIP_WITHOUT_WORKBOOK_FACTS();
  ExportedGrid g(true);
  g.grid.SetGridType(gtGrid);
  g.grid.Columns(1)->Title()->SetCaption(QStringLiteral("Name"));
  TFont titleFont;
  titleFont.SetSize(16);
  const auto exportTo = [&](const QString& Path) {
    return g.grid.ExportToExcel(Path, QStringLiteral("Invoice"), &titleFont, false, nullptr, true,
                                0, {});
  };
  const QString overwritten = g.dir.filePath(QStringLiteral("overwritten.xlsx"));
  ASSERT_TRUE(exportTo(g.path));
  ASSERT_TRUE(exportTo(overwritten));
  ASSERT_TRUE(exportTo(overwritten));
  const QJsonObject streamed = WorkbookFacts(g.path);
  EXPECT_EQ(Json(streamed), Json(WorkbookFacts(overwritten)));
  const QJsonObject sheet = SheetFacts(streamed, QStringLiteral("Sheet1"));
  EXPECT_EQ(sheet[u"merges"].toArray(),
            QJsonArray({QStringLiteral("A1:D1"), QStringLiteral("A5:B5")}));
  EXPECT_EQ(CellFacts(sheet, QStringLiteral("A7"))[u"comment"].toString(),
            QStringLiteral("a note"));
  EXPECT_EQ(streamed[u"pictures"].toArray().size(), 1);

  std::vector<QByteArray> documents;
  for (const QString& path : {g.path, overwritten}) {
    GridFixture imported;
    ASSERT_TRUE(imported.grid->ImportFromExcel(path, nullptr));
    TMemoryStream document;
    imported.grid->SaveToStream(&document, false, true);
    documents.push_back(document.ToByteArray());
  }
  EXPECT_EQ(documents[0], documents[1]);
}

// A column whose looks come back after others, more of them than a column's recent looks, and
// looks that differ only in font name, number format or one edge: each cell keeps its own.
TEST(ExcelExport, EachCellOfAColumnOfRecurringLooksKeepsItsOwn) {
  SKIP_WITHOUT_WORKBOOK_FACTS();
  GridFixture fixture;
  TQelGrid& grid = *fixture.grid;
  constexpr int kLooks = 6;
  grid.SetCols(1);
  grid.SetRows(3 * kLooks);
  for (int row = 0; row < grid.Rows(); ++row) {
    TCellInfo& cell = *grid.Cells(row, 0);
    cell.SetText(QStringLiteral("%1.5").arg(row));
    switch (row % kLooks) {
      case 1: cell.Font()->SetStyle(FontStyleBit(fsBold)); break;
      case 2: cell.SetBackColor(clYellow); break;
      case 3: cell.Font()->SetName(QStringLiteral("Courier New")); break;
      case 4: cell.SetText(QStringLiteral("text %1").arg(row)); break;
      case 5:
        cell.SetFrame(csLeft, true);
        cell.SetFrameWidth(csLeft, 2);
        break;
      default: break;
    }
  }
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("looks.xlsx"));
  ASSERT_TRUE(grid.ExportToExcel(path, nullptr));
  const QJsonObject sheet = SheetFacts(WorkbookFacts(path), QStringLiteral("Sheet1"));
  for (int row = 0; row < grid.Rows(); ++row) {
    SCOPED_TRACE(row);
    const int look = row % kLooks;
    const QJsonObject cell = CellFacts(sheet, QStringLiteral("A%1").arg(row + 1));
    const QJsonArray font = cell[u"font"].toArray();
    EXPECT_EQ(font[3].toBool(), look == 1);
    EXPECT_EQ(cell[u"fill"], look == 2 ? QJsonValue(QStringLiteral("FFFF00")) : QJsonValue());
    EXPECT_EQ(font[0].toString(),
              look == 3 ? QStringLiteral("Courier New") : grid.Font()->Name());
    EXPECT_EQ(cell[u"format"].toString(), look == 4 ? QStringLiteral("@") : QStringLiteral("0.00_ "));
    EXPECT_EQ(Edges(cell)[0], look == 5 ? QStringLiteral("medium 000000") : QString());
  }
}

// A handler of OnGetCellData reads the whole record of every position, and what it changes
// reaches the sheet; a cell's own hint stays before the one the handler gives.
TEST(ExcelExport, OnGetCellDataSeesTheWholeRecordAndChangesTheLook) {
  SKIP_WITHOUT_WORKBOOK_FACTS();
  ExportedGrid g;
  int positions = 0, whole = 0;
  g.grid.OnGetCellDataEvent = [&](TObject*, int, int, TCellData* Data) {
    ++positions;
    bool all = true;
    for (int i = 0; i < CellDataAttrCount; ++i) all = all && Data->TestSet(i);
    whole += all ? 1 : 0;
    Data->SetFontItalic(true);
    Data->SetHint(QStringLiteral("from the handler"));
  };
  ASSERT_TRUE(g.grid.ExportToExcel(g.path, nullptr));
  EXPECT_GT(positions, 0);
  EXPECT_EQ(whole, positions);
  const QJsonObject sheet = SheetFacts(WorkbookFacts(g.path), QStringLiteral("Sheet1"));
  EXPECT_TRUE(CellFacts(sheet, QStringLiteral("B1"))[u"font"].toArray()[4].toBool());
  EXPECT_EQ(CellFacts(sheet, QStringLiteral("B1"))[u"comment"].toString(),
            QStringLiteral("from the handler"));
  EXPECT_EQ(CellFacts(sheet, QStringLiteral("A5"))[u"comment"].toString(), QStringLiteral("a note"));
}

TEST(ExcelExport, GridLinesGiveEverySideAThinLine) {
  SKIP_WITHOUT_WORKBOOK_FACTS();
  ExportedGrid g;
  ASSERT_TRUE(g.grid.ExportToExcel(g.path, {}, nullptr, true, nullptr, false, 0, {}));
  const QJsonObject sheet = SheetFacts(WorkbookFacts(g.path), QStringLiteral("Sheet1"));
  EXPECT_EQ(Edges(CellFacts(sheet, QStringLiteral("B1"))),
            QStringList({"thin 000000", "thin 000000", "thin 000000", "thin 000000"}));
  EXPECT_EQ(Edges(CellFacts(sheet, QStringLiteral("B4")))[3], QStringLiteral("medium 000000"));
}

TEST(ExcelExport, SheetIndexPlacesTheGridAmongNewSheets) {
  SKIP_WITHOUT_WORKBOOK_FACTS();
  struct Case {
    int Index;
    const char* Name;
    QStringList Sheets;
  };
  const Case cases[] = {
      {2, "Data", {"Sheet1", "Sheet2", "Data"}},
      {-3, "", {"Sheet1"}},
      {1, "", {"Sheet1", "Sheet2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Index);
    ExportedGrid g;
    ASSERT_TRUE(g.grid.ExportToExcel(g.path, {}, nullptr, false, nullptr, false, c.Index,
                                     QString::fromLatin1(c.Name)));
    const QJsonObject facts = WorkbookFacts(g.path);
    EXPECT_EQ(facts[u"sheets"].toVariant().toStringList(), c.Sheets);
    EXPECT_EQ(CellFacts(SheetFacts(facts, c.Sheets.last()), QStringLiteral("A1"))[u"value"], 12.5);
  }
}

// Every column, row and exported position is one step; the last event reports (total, total)
// and a progress bar that was hidden is hidden again. A target in a folder that does not exist
// fails before any step, and the bar is left alone.
TEST(ExcelExport, ProgressCountsEachStepAndEndsWithTheTotal) {
  struct Case {
    bool ExportHiddenRow;
    bool Writable;
    int Steps;  // events before the final one
  };
  const Case cases[] = {
      {true, true, 4 + 6 + 6 * 4},
      {false, true, 4 + 6 + 5 * 4},
      {true, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Steps);
    SCOPED_TRACE(c.Writable);
    ExportedGrid g;
    g.grid.SetExportHiddenRow(c.ExportHiddenRow);
    std::vector<std::pair<int, int>> events;
    g.grid.OnImportExportProgress = [&](TObject*, int Count, int Pos) {
      events.emplace_back(Count, Pos);
    };
    TProgressBar bar(&g.form);
    bar.SetParent(&g.form);
    bar.Hide();
    const int maxBefore = bar.Max();
    const QString path = c.Writable ? g.path : g.dir.filePath(QStringLiteral("no/such/x.xlsx"));
    EXPECT_EQ(g.grid.ExportToExcel(path, &bar), c.Writable);
    EXPECT_FALSE(bar.Visible());
    const int total = 4 + 6 + 6 * 4;
    ASSERT_EQ(events.size(), static_cast<size_t>(c.Steps + 1));
    if (!c.Writable) {
      EXPECT_EQ(bar.Max(), maxBefore);
      continue;
    }
    for (size_t i = 0; i + 1 < events.size(); ++i)
      EXPECT_EQ(events[i], std::make_pair(total, static_cast<int>(i) + 1));
    EXPECT_EQ(events.back(), std::make_pair(total, total));
    EXPECT_EQ(bar.Max(), total);
    EXPECT_EQ(bar.Position(), total);
  }
}

// The file is replaced only once the workbook is written whole: a failing export leaves what
// was there, or nothing where nothing was.
TEST(ExcelExport, AFailedExportLeavesTheFileAsItWas) {
  struct Case {
    const char* Existing;  // nullptr: no file
    const char* SheetName;
  };
  const Case cases[] = {
      {"not a workbook", ""},
      {nullptr, "a/b"},
      {"old bytes", "a/b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.SheetName);
    ExportedGrid g;
    QFile file(g.path);
    if (c.Existing) {
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(c.Existing);
      file.close();
    }
    EXPECT_FALSE(g.grid.ExportToExcel(g.path, {}, nullptr, false, nullptr, true, 0,
                                      QString::fromLatin1(c.SheetName)));
    ASSERT_EQ(file.exists(), c.Existing != nullptr);
    if (!c.Existing) continue;
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray(c.Existing));
    EXPECT_EQ(QDir(g.dir.path()).entryList(QDir::Files), QStringList({"grid.xlsx"}));
  }
}

// The workbook writer keeps a number format or a font name of 127 bytes at most, and cut a longer
// one without a word, inside a character even. The written package is checked through before
// the export is reported done: what a workbook cannot hold whole fails the export, nothing left
// in the folder, whether the sheet is packed whole or its rows stream through a file. The
// longest currency symbol a cell or the grid takes, and long texts of characters of several
// bytes each, are written whole and read back.
TEST(ExcelExport, WhatAWorkbookCannotHoldWholeFailsTheExport) {
  const QString euros(kMostCurrencySymbol, QChar(0x20AC));
  const QString joined(30000, QChar(0x5408));
  struct Case {
    const char* Name;
    bool RowByRow;
    std::function<void(TQelGrid&)> Change;
    std::function<void(TQelGrid&)> Expect;  // on the grid read back; none: the export fails
  };
  const Case cases[] = {
      {"the longest own currency symbol", false,
       [&](TQelGrid& Grid) { Grid.Cells(0, 0)->SetCurrencyFormat({euros, 0, 1}); },
       [&](TQelGrid& Read) {
         EXPECT_EQ(Read.Cells(0, 0)->CurrencyFormat(), (TCurrencyFormat{euros, 0, 1}));
         EXPECT_EQ(Read.Cells(0, 0)->StoredText(), "12.50");
       }},
      {"long texts of three bytes a character, row by row", true,
       [&](TQelGrid& Grid) {
         for (int row = 0; row < 4; ++row) Grid.Cells(row, 3)->SetText(joined);
       },
       [&](TQelGrid& Read) {
         for (int row = 0; row < 4; ++row) EXPECT_EQ(Read.Cells(row, 3)->Text(), joined) << row;
       }},
      {"the grid's longest currency symbol, row by row", true,
       [&](TQelGrid& Grid) { Grid.SetCurrencySymbol(euros); },
       [&](TQelGrid& Read) {
         EXPECT_EQ(Read.CurrencySymbol(), euros);
         EXPECT_EQ(Read.Cells(0, 0)->StoredText(), "12.50");
       }},
      {"a font name of 130 letters, row by row", true,
       [](TQelGrid& Grid) { Grid.Cells(0, 0)->Font()->SetName(QString(130, u'F')); }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ExportedGrid g(c.RowByRow);
    g.grid.Cells(0, 0)->SetValueType(vtCurrency);
    c.Change(g.grid);
    const bool written = g.grid.ExportToExcel(g.path, nullptr);
    EXPECT_EQ(written, c.Expect != nullptr);
    if (!c.Expect) {
      EXPECT_EQ(QDir(g.dir.path()).entryList(QDir::Files), QStringList());
      continue;
    }
    if (!written) continue;
    GridFixture read;
    ASSERT_TRUE(read.grid->ImportFromExcel(g.path, nullptr));
    c.Expect(*read.grid);
  }
}

// Characters that XML text cannot hold as they stand leave the export whole. A workbook's texts
// and comments carry them as "_xHHHH_", which the import reads back, a text's own look-alike of
// such an escape escaped in turn; a formula, a number format and a font name have no escape and
// go without them. Each case is written with the sheet packed whole (its texts shared) and
// streamed row by row (its texts in their cells).
TEST(ExcelExport, CharactersXmlCannotHoldAreCarriedOrLeftOut) {
  const auto text = [](std::initializer_list<char16_t> Units) {
    return QStringView(Units.begin(), qsizetype(Units.size())).toString();
  };
  struct Case {
    const char* Name;
    QString Written;
    std::function<void(TCellInfo&, const QString&)> Change;
    std::function<QString(TCellInfo&)> Read;
    QString Expected;  // null: as written
  };
  const auto setText = [](TCellInfo& Cell, const QString& Text) { Cell.SetText(Text); };
  const auto cellText = [](TCellInfo& Cell) { return Cell.Text(); };
  const auto setHint = [](TCellInfo& Cell, const QString& Text) { Cell.SetHint(Text); };
  const auto hint = [](TCellInfo& Cell) { return Cell.Hint(); };
  const Case cases[] = {
      {"control characters", text({'a', 1, 'b', 8, 11, 12, 14, 31, 'c'}), setText, cellText, {}},
      {"line ends and a tab", QStringLiteral("a\r\nb\tc\rd"), setText, cellText, {}},
      {"a zero, lone surrogates, U+FFFF", text({'a', 0, 'b', 0xD800, 'c', 0xDC00, 0xFFFF, 0xFFFE}), setText, cellText, {}},
      {"escapes' look-alikes", QStringLiteral("_x0041_ _x005F_ _x00e9_ _x41_"), setText, cellText, {}},
      {"a hint", text({'a', 2, 'n', 0xDBFF, '_', 'x', '0', '0', '4', '1', '_'}), setHint, hint, {}},
      {"a formula", text({'=', '"', 'a', 1, 'b', '"'}), setText, cellText, QStringLiteral("=\"ab\"")},
      {"a font name", text({'A', 'r', 'i', 3, 'a', 'l'}),
       [](TCellInfo& Cell, const QString& Name) { Cell.Font()->SetName(Name); },
       [](TCellInfo& Cell) { return Cell.Font()->Name(); }, QStringLiteral("Arial")},
      {"a currency symbol", text({4, 0x20AC}),
       [](TCellInfo& Cell, const QString& Symbol) {
         Cell.SetValueType(vtCurrency);
         Cell.SetText(QStringLiteral("-12.5"));
         Cell.SetCurrencyFormat({Symbol, 0, 1});
       },
       [](TCellInfo& Cell) { return Cell.CurrencyFormat().Symbol + Cell.StoredText(); }, QStringLiteral("€-12.50")},
  };
  for (const Case& c : cases) {
    for (const bool rowByRow : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (rowByRow ? ", row by row" : ""));
      ExportedGrid g(rowByRow);
      c.Change(*g.grid.Cells(3, 3), c.Written);
      ASSERT_TRUE(g.grid.ExportToExcel(g.path, nullptr));
      GridFixture read;
      ASSERT_TRUE(read.grid->ImportFromExcel(g.path, nullptr));
      EXPECT_EQ(c.Read(*read.grid->Cells(3, 3)), c.Expected.isNull() ? c.Written : c.Expected);
    }
  }
}

// Runs Export in a child process whose temporary folder is TempDir and whose files cannot grow
// past Limit bytes; answers what Export returned, or nothing when the child ended otherwise.
std::optional<bool> ExportInChild(const std::function<bool()>& Export, std::int64_t Limit,
                                  const QByteArray& TempDir) {
  const std::string failure = FailureUnderFileSizeLimit(Limit, [&] {
    setenv("TMPDIR", TempDir.constData(), 1);
    if (!Export()) throw std::runtime_error("false");
  });
  if (failure.empty()) return true;
  if (failure == "false") return false;
  return std::nullopt;
}

QByteArray FileBytes(const QString& Path) {
  QFile file(Path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A sheet larger than the limit on file sizes fails the export, whether its rows stream
// through a temporary file or the sheet is packed whole at the end, and whether the workbook
// is new or replaces one: false, the old file byte for byte and nothing else in its folder.
// Within the limit the same export succeeds, its temporary files beside the target even when
// the system's temporary folder does not exist.
TEST(ExcelExport, AFileSizeLimitFailsTheExportAndKeepsTheOldFile) {
  struct Case {
    const char* Name;
    bool MergeOverRows;  // the sheet is then kept whole and packed at the end
    bool Existing;
  };
  const Case cases[] = {
      {"row by row", false, false},
      {"whole", true, false},
      {"over an existing workbook", false, true},
  };
  constexpr std::int64_t kLimit = 256 * 1024;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ExportedGrid g(!c.MergeOverRows);
    QByteArray old;
    if (c.Existing) {
      ASSERT_TRUE(g.grid.ExportToExcel(g.path, nullptr));
      old = FileBytes(g.path);
    }
    g.grid.SetRows(4000);
    for (int r = 6; r < g.grid.Rows(); ++r)
      for (int k = 0; k < g.grid.Cols(); ++k)
        g.grid.Cells(r, k)->SetText(QString::number(r * 7.25 + k));
    const auto exportGrid = [&] { return g.grid.ExportToExcel(g.path, nullptr); };
    const QByteArray noFolder = g.dir.filePath(QStringLiteral("none")).toUtf8();
    EXPECT_EQ(ExportInChild(exportGrid, kLimit, noFolder), std::optional<bool>(false));
    EXPECT_EQ(QFile::exists(g.path), c.Existing);
    EXPECT_EQ(FileBytes(g.path), old);
    EXPECT_EQ(QDir(g.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), c.Existing ? 1 : 0);
    EXPECT_EQ(ExportInChild(exportGrid, std::numeric_limits<std::int64_t>::max(), noFolder),
              std::optional<bool>(true));
    EXPECT_EQ(XlsxReader::ReadFile(g.path).Sheets[0].Cells.back().Row, 3999);
  }
}

// A folder with little room takes an export whole or not at all. The room is set so that the
// sheet's rows fit beside the target while the package is made from them at some sizes and not
// at others, the last pieces lost at different places: the export answers false and leaves the
// folder as it was (no file, or the old workbook byte for byte), or answers true with every row.
TEST(ExcelExport, AFolderWithLittleRoomTakesTheWorkbookWholeOrNotAtAll) {
  if (const TSmallFolder probe(1 << 20); !probe.IsValid()) GTEST_SKIP() << probe.Failure();
  GridFixture fixture;
  TQelGrid& grid = *fixture.grid;
  grid.SetRows(6000);
  grid.SetCols(10);
  for (int r = 0; r < grid.Rows(); ++r)
    for (int k = 0; k < grid.Cols(); ++k) grid.Cells(r, k)->SetText(QString::number(r * 7.25 + k));
  int failed = 0, whole = 0;
  for (bool existing : {false, true}) {
    for (int kib = 2048; kib <= 5120; kib += 512) {
      SCOPED_TRACE(::testing::Message() << kib << " KiB" << (existing ? ", over a workbook" : ""));
      TSmallFolder folder(std::int64_t{kib} * 1024);
      ASSERT_TRUE(folder.IsValid()) << folder.Failure();
      const QString path = folder.FilePath(QStringLiteral("grid.xlsx"));
      QByteArray old;
      if (existing) {
        ExportedGrid small;
        ASSERT_TRUE(small.grid.ExportToExcel(path, nullptr));
        old = FileBytes(path);
      }
      if (grid.ExportToExcel(path, nullptr)) {
        ++whole;
        const TXlsxWorkbook book = XlsxReader::ReadFile(path);
        ASSERT_FALSE(book.Sheets[0].Cells.empty());
        EXPECT_EQ(book.Sheets[0].Cells.back().Row, grid.Rows() - 1);
        EXPECT_EQ(book.Sheets[0].Cells.size(), size_t(grid.Rows() * grid.Cols()));
      } else {
        ++failed;
        EXPECT_EQ(FileBytes(path), old);
        EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files | QDir::Hidden).size(), existing ? 1 : 0);
      }
    }
  }
  // The sizes reach from too little room to enough.
  EXPECT_GT(failed, 0);
  EXPECT_GT(whole, 0);
}

// An application's progress handler that raises ends the export with false, whether it
// raises half way or at the last report, and the file is left as it was.
TEST(ExcelExport, ARaisingProgressHandlerFailsTheExport) {
  for (int raiseAt : {2, -1}) {
    SCOPED_TRACE(raiseAt);
    ExportedGrid g;
    int calls = 0, total = 0;
    g.grid.OnImportExportProgress = [&](TObject*, int Count, int) {
      total = Count;
      if (++calls == (raiseAt < 0 ? Count + 1 : raiseAt)) throw std::runtime_error("cancelled");
    };
    EXPECT_FALSE(g.grid.ExportToExcel(g.path, nullptr));
    EXPECT_FALSE(QFile::exists(g.path));
    EXPECT_EQ(g.grid.UpdateCount(), 0);
    if (raiseAt < 0) {
      EXPECT_EQ(calls, total + 1);  // the last report, after every step
    }
  }
}

// Writes the three-sheet workbook of three_sheets.py; Validation adds what cannot be carried.
void WriteThreeSheets(const QString& Path, bool Validation) {
  QStringList args = {QStringLiteral(QEL_TEST_DATA "/excel/three_sheets.py"), Path};
  if (Validation) args << QStringLiteral("validation");
  const PythonRun run = RunPython(args);
  ASSERT_TRUE(run.Ok) << run.Err;
}

// A sheet's facts with the font names, sizes and colours left out where Like has none: a font
// without them has the default ones, and theme colours come back as the colours they stand for.
QJsonObject AsFarAsNamed(QJsonObject Sheet, const QJsonObject& Like) {
  QJsonObject cells = Sheet[u"cells"].toObject();
  const QJsonObject likeCells = Like[u"cells"].toObject();
  for (auto it = cells.begin(); it != cells.end(); ++it) {
    QJsonObject cell = it->toObject();
    QJsonArray font = cell[u"font"].toArray();
    const QJsonArray likeFont = likeCells[it.key()].toObject()[u"font"].toArray();
    for (int i : {0, 1, 2})
      if (likeFont[i].isNull()) font[i] = QJsonValue();
    cell[u"font"] = font;
    *it = cell;
  }
  Sheet[u"cells"] = cells;
  return Sheet;
}

// The grid replaces the middle sheet under its name; the sheets around it come back as they
// were, in their places.
TEST(ExcelExport, AnExistingWorkbookKeepsItsOtherSheets) {
  SKIP_WITHOUT_WORKBOOK_FACTS();
  ExportedGrid g;
  WriteThreeSheets(g.path, false);
  const QJsonObject before = WorkbookFacts(g.path);
  ASSERT_TRUE(g.grid.ExportToExcel(g.path, {}, nullptr, false, nullptr, true, 1, {}));
  const QJsonObject after = WorkbookFacts(g.path);
  EXPECT_EQ(after[u"sheets"].toVariant().toStringList(),
            QStringList({"Prices", "Middle", "Notes"}));
  for (const char* name : {"Prices", "Notes"}) {
    SCOPED_TRACE(name);
    const QJsonObject was = SheetFacts(before, QString::fromLatin1(name));
    EXPECT_EQ(Json(AsFarAsNamed(SheetFacts(after, QString::fromLatin1(name)), was)), Json(was));
  }
  EXPECT_EQ(CellFacts(SheetFacts(after, QStringLiteral("Middle")), QStringLiteral("A1"))[u"value"],
            12.5);
  EXPECT_EQ(after[u"pictures"].toArray().size(), before[u"pictures"].toArray().size() + 1);
  EXPECT_EQ(after[u"shownComments"].toInt(), 0);
}

// A sheet index beyond the sheets appends new ones after the last; a workbook holding what
// cannot be written back (here a data validation) is refused and left as it was.
TEST(ExcelExport, AnExistingWorkbookGrowsAtItsEndOrIsLeftAlone) {
  SKIP_WITHOUT_WORKBOOK_FACTS();
  struct Case {
    bool Validation;
    int Index;
    bool Written;
    QStringList Sheets;
  };
  const Case cases[] = {
      {false, 4, true, {"Prices", "Middle", "Notes", "Sheet4", "Sheet5"}},
      {true, 1, false, {"Prices", "Middle", "Notes"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Index);
    ExportedGrid g;
    WriteThreeSheets(g.path, c.Validation);
    QFile file(g.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    EXPECT_EQ(g.grid.ExportToExcel(g.path, {}, nullptr, false, nullptr, true, c.Index, {}),
              c.Written);
    const QJsonObject facts = WorkbookFacts(g.path);
    EXPECT_EQ(facts[u"sheets"].toVariant().toStringList(), c.Sheets);
    if (c.Written) {
      EXPECT_EQ(CellFacts(SheetFacts(facts, c.Sheets.last()), QStringLiteral("A1"))[u"value"], 12.5);
      continue;
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
  }
}

// The export carries another sheet over only as far as the writer knows what it holds: frozen
// panes, page setup or printed headers of another sheet leave the workbook as it was, and the
// export answers false; margins it carries, so they come back as they were.
TEST(ExcelExport, AnotherSheetsPanesPageSetupAndHeadersAreNotLost) {
  QEL_REQUIRE_OPENPYXL();
  struct Case {
    const char* Change;
    bool Written;
  };
  const Case cases[] = {
      {"ws.freeze_panes = 'B2'", false},
      {"ws.page_setup.orientation = 'landscape'", false},
      {"ws.oddHeader.center.text = 'Head'", false},
      {"ws.sheet_view.showGridLines = False", false},
      {"ws.page_margins.left = 1.5", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Change);
    ExportedGrid g;
    ASSERT_EQ(WriteWorkbook(g.dir,
                            QStringLiteral("ws['A1'] = 1\n%1\nwb.create_sheet('Grid')\n")
                                .arg(QString::fromLatin1(c.Change)),
                            QStringLiteral("grid.xlsx")),
              g.path);
    QFile file(g.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    EXPECT_EQ(g.grid.ExportToExcel(g.path, {}, nullptr, false, nullptr, true, 1, {}), c.Written);
    if (c.Written) {
      const TXlsxWorkbook book = XlsxReader::ReadFile(g.path);
      ASSERT_TRUE(book.Sheets[0].Margins.has_value());
      EXPECT_EQ(book.Sheets[0].Margins->Left, 1.5);
      EXPECT_TRUE(book.Unsupported.isEmpty()) << book.Unsupported.join(u',').toStdString();
      continue;
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
  }
}

// Another sheet's cell styles come over whole (a raised or lowered font, outlined and shadowed
// letters, diagonal lines, protection), or, where the writer cannot make them (a gradient fill,
// a condensed font, a palette of its own), the workbook is left as it was.
TEST(ExcelExport, AnotherSheetsCellStylesComeOverWholeOrTheWorkbookIsLeftAlone) {
  QEL_REQUIRE_OPENPYXL();
  struct Case {
    const char* Change;
    bool Written;
  };
  const Case cases[] = {
      {"ws['A1'].font = Font(vertAlign='superscript', outline=True, shadow=True)", true},
      {"ws['A1'].font = Font(vertAlign='subscript')", true},
      {"ws['A1'].border = Border(diagonal=Side(style='dashed', color='FF0000'), "
       "diagonalUp=True, diagonalDown=True)", true},
      {"ws['A1'].border = Border(diagonal=Side(style='thin'), diagonalDown=True)", true},
      {"ws['A1'].protection = Protection(locked=False, hidden=True)", true},
      {"ws['A1'].fill = GradientFill(stop=('FF0000', '0000FF'))", false},
      {"ws['A1'].font = Font(condense=True)", false},
      // Longer than the writer keeps whole.
      {"ws['A1'].number_format = '0.00' + ' \"x\"' * 40", false},
      {"ws['A1'].font = Font(name='F' * 130)", false},
      {"from openpyxl.styles.colors import COLOR_INDEX\n"
       "wb._colors = list(COLOR_INDEX); wb._colors[10] = '00123456'", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Change);
    ExportedGrid g;
    ASSERT_EQ(WriteWorkbook(g.dir,
                            QStringLiteral("ws['A1'] = 1\n%1\nwb.create_sheet('Grid')\n")
                                .arg(QString::fromLatin1(c.Change)),
                            QStringLiteral("grid.xlsx")),
              g.path);
    const QByteArray before = FileBytes(g.path);
    const TXlsxWorkbook was = XlsxReader::ReadFile(g.path);
    EXPECT_EQ(g.grid.ExportToExcel(g.path, {}, nullptr, false, nullptr, true, 1, {}), c.Written);
    if (!c.Written) {
      EXPECT_EQ(FileBytes(g.path), before);
      continue;
    }
    const TXlsxWorkbook book = XlsxReader::ReadFile(g.path);
    EXPECT_TRUE(book.Unsupported.isEmpty()) << book.Unsupported.join(u',').toStdString();
    const auto changed = [](const TXlsxWorkbook& Book) {
      const TXlsxStyle& s = Book.StyleOf(*Book.Sheets[0].Cell(0, 0));
      return std::tuple(s.Font.Script, s.Font.Outline, s.Font.Shadow, s.Border, s.Locked,
                        s.FormulaHidden);
    };
    const TXlsxStyle plain;
    EXPECT_NE(changed(was), std::tuple(plain.Font.Script, plain.Font.Outline, plain.Font.Shadow,
                                       plain.Border, plain.Locked, plain.FormulaHidden));
    EXPECT_EQ(changed(book), changed(was));
  }
}

}  // namespace
}  // namespace qel::testing
