// Grid documents of older versions: what each layout loads into, and damaged ones.
#include <gtest/gtest.h>

#include <functional>

#include "OldDocumentWriter.h"
#include "grid/model/CellInfo.h"
#include "grid/model/QelColumnTitle.h"
#include "grid/view/QelGrids.h"
#include "platform/core/Exceptions.h"

namespace qel::testing {
namespace {

// Documents up to version 10 may come without trailer; later ones always have one.
QByteArray Stored(const OldDocument& doc) {
  return doc.version <= 10 ? doc.Plain() : doc.Plain() + "Decrypt";
}

// Three rows (the second 40 pixels high and a group header, the third hidden) and two columns
// (the second 90 pixels wide), as the document's version stores them.
OldDocument SizedDocument(int version) {
  OldDocument doc;
  doc.version = version;
  const OldRow tall{1, 40, 40, true, 1, 1, 41.5, 42.5};
  const OldRow hidden{2, 0, 25, false};
  if (version < 5) doc.rowRecords.push_back(OldRow{});
  doc.rowRecords.push_back(tall);
  doc.rowRecords.push_back(hidden);
  doc.columns = {OldColumn{}, OldColumn{90, 90}};
  return doc;
}

TEST(OlderDocument, RowsColumnsAndPhysicalHeightsByVersion) {
  TQelGrid fresh(nullptr);
  fresh.SetRows(3);
  const double freshPhyHeight = fresh.RowRecord(1).PhyHeight;
  for (int version = 1; version <= 15; ++version) {
    SCOPED_TRACE(version);
    TQelGrid grid(nullptr);
    Load(grid, Stored(SizedDocument(version)));
    ASSERT_EQ(grid.Rows(), 3);
    ASSERT_EQ(grid.Cols(), 2);
    const TRowRecord& tall = grid.RowRecord(1);
    EXPECT_EQ(tall.Height, 40);
    EXPECT_EQ(tall.BaseHeight, 40);
    EXPECT_EQ(tall.Bottom, grid.RowRecord(0).Height + 40);
    EXPECT_FALSE(grid.RowVisible(2));
    EXPECT_EQ(grid.RowRecord(2).BaseHeight, 25);
    EXPECT_EQ(tall.Kind, version >= 6 ? 1 : 0);
    const double phy = version < 6 ? freshPhyHeight : version < 15 ? 40 : 41.5;
    const double savedPhy = version < 6 ? freshPhyHeight : version < 15 ? 40 : 42.5;
    EXPECT_EQ(tall.PhyHeight, phy);
    EXPECT_EQ(tall.SavedPhyHeight, savedPhy);
    if (version < 5) {
      EXPECT_EQ(grid.GetColWidth(1), 90);
    }
    // What was read saves as a current document, which loads back to the same bytes.
    const QByteArray saved = Saved(grid, false);
    TQelGrid again(nullptr);
    Load(again, saved);
    EXPECT_EQ(Difference(Saved(again, false), saved).toStdString(), "");
  }
}

TEST(OlderDocument, OptionsGainWhatLaterVersionsAdded) {
  const TQelGridOptions low = GridOptionBit(qgoShadow) | GridOptionBit(qgoEditing);
  const TQelGridOptions high = GridOptionBit(qgoAutoMerge);
  const TQelGridOptions autoCal = GridOptionBit(qgoAutoCalFormula);
  const TQelGridOptions autoSelect =
      GridOptionBit(qgoAutoSelectRow) | GridOptionBit(qgoAutoSelectCol);
  const TQelGridOptions hintSymbol = GridOptionBit(qgoShowHintSymbol);
  const TQelGridOptions sizeInfo = GridOptionBit(qgoShowSizeInfo);
  const TQelGridOptions nextRowCol = GridOptionBit(qgoAutoNextRowCol);
  const TQelGridOptions all = autoCal | autoSelect | hintSymbol | sizeInfo | nextRowCol;
  const struct {
    int version;
    TQelGridOptions added;
  } cases[] = {
      {4, all},
      {6, all},
      {7, all},
      {8, autoSelect | hintSymbol | sizeInfo | nextRowCol},
      {10, hintSymbol | sizeInfo | nextRowCol},
      {11, sizeInfo | nextRowCol},
      {12, nextRowCol},
      {13, 0},
      {15, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    OldDocument doc = SizedDocument(c.version);
    doc.settings.options = low | high;
    TQelGrid grid(nullptr);
    Load(grid, Stored(doc));
    // Before version 7 the set holds the first sixteen options only.
    EXPECT_EQ(grid.Options(), low | (c.version >= 7 ? high : 0) | c.added);
  }
}

// Settings whose stored form or meaning changed with the versions: each case loads a document
// changed by Make and checks what the grid shows.
struct SettingCase {
  const char* name;
  int version;
  std::function<void(OldDocument&)> make;
  std::function<void(TQelGrid&)> check;
};

TEST(OlderDocument, SettingsAndFontsByVersion) {
  const QByteArray gbk("\xD6\xD0\xCE\xC4");  // "中文" in the system code page
  const auto currency = [gbk](OldDocument& d) { d.settings.currencySymbol = gbk; };
  const auto oldFocus = [](OldDocument& d) { d.settings.focusColor = 0x00CAB2A9; };
  const auto millimetres = [](OldDocument& d) {
    d.settings.gridType = 1;  // margins belong to invoices
    d.settings.unitType = 1;
    d.settings.margins[0] = 96;
    d.settings.phyMargins[0] = 12.5;
  };
  const auto oldFonts = [](OldDocument& d) {
    d.settings.font = d.settings.columnTitleFont = QStringLiteral("MS Sans Serif");
    d.AddBlock(0, d.CellRecord(QStringLiteral("x"), QStringLiteral("MS Sans Serif")));
  };
  const auto fontsAre = [](const char* grid, const char* cell) {
    return [=](TQelGrid& g) {
      EXPECT_EQ(g.Font()->Name(), grid);
      EXPECT_EQ(g.ColumnTitleFont()->Name(), "MS Sans Serif");
      EXPECT_EQ(g.Cells(0, 0)->Text(), "x");
      EXPECT_EQ(g.Cells(0, 0)->Font()->Name(), cell);
    };
  };
  const SettingCase cases[] = {
      {"texts in the system code page", 8, currency,
       [](TQelGrid& g) { EXPECT_EQ(g.CurrencySymbol(), QStringLiteral("中文")); }},
      {"the same bytes as UTF-16", 9, currency,
       [](TQelGrid& g) { EXPECT_EQ(g.CurrencySymbol(), QStringView(u"\xD0D6\xC4CE").toString()); }},
      {"old focus colour", 13, oldFocus, [](TQelGrid& g) { EXPECT_EQ(g.FocusColor(), clHighlight); }},
      {"focus colour of its own", 14, oldFocus,
       [](TQelGrid& g) { EXPECT_EQ(g.FocusColor(), TColor(0x00CAB2A9)); }},
      {"margins from the pixels", 11, millimetres,
       [](TQelGrid& g) { EXPECT_DOUBLE_EQ(g.PhyLeftMargin(), 25.4); }},
      {"margins of their own", 12, millimetres,
       [](TQelGrid& g) { EXPECT_DOUBLE_EQ(g.PhyLeftMargin(), 12.5); }},
      {"old system font before version 6", 5, oldFonts, fontsAre("Arial", "Arial")},
      {"old system font from version 6", 6, oldFonts, fontsAre("Arial", "MS Sans Serif")},
      {"old system font now", 15, oldFonts, fontsAre("Arial", "MS Sans Serif")},
  };
  for (const SettingCase& c : cases) {
    SCOPED_TRACE(c.name);
    OldDocument doc = SizedDocument(c.version);
    c.make(doc);
    TQelGrid grid(nullptr);
    Load(grid, Stored(doc));
    c.check(grid);
  }
}

// The grid keeps a currency symbol of kMostCurrencySymbol UTF-16 units at most, as a cell does:
// a longer one stored before it was bounded is cut between two characters as a person sees
// them, the cells read as they were stored, and the setter refuses it, the grid left as it was.
TEST(OlderDocument, ACurrencySymbolLongerThanTheGridKeepsIsCut) {
  const struct {
    const char16_t* Stored;
    const char16_t* Kept;
  } cases[] = {
      {u"€€€€€€€€€€", u"€€€€€€€€€€"},
      {u"€€€€€€€€€€€€€€€€€€€€", u"€€€€€€€€€€"},
      {u"a😀😀😀😀😀", u"a😀😀😀😀"},  // the tenth unit begins a pair
  };
  for (const auto& c : cases) {
    const QString stored = QString::fromUtf16(c.Stored), kept = QString::fromUtf16(c.Kept);
    SCOPED_TRACE(stored.toStdString());
    OldDocument doc = SizedDocument(15);
    for (QChar unit : stored) doc.settings.currencySymbol.append(char(unit.unicode() & 0xFF)).append(char(unit.unicode() >> 8));
    doc.AddBlock(0, doc.CellRecord(QStringLiteral("12.50"), QStringLiteral("Tahoma")));
    TQelGrid grid(nullptr);
    Load(grid, Stored(doc));
    EXPECT_EQ(grid.CurrencySymbol(), kept);
    EXPECT_EQ(grid.Cells(0, 0)->Text(), "12.50");
    if (stored == kept) continue;
    EXPECT_THROW(grid.SetCurrencySymbol(stored), EInvalidOperation);
    EXPECT_EQ(grid.CurrencySymbol(), kept);
  }
}

TEST(OlderDocument, Version4TakesColumnTitlesFromTheList) {
  TQelGrid fresh(nullptr);
  TQelColumnTitle& untouched = *fresh.Columns(0)->Title();
  for (int version : {4, 5}) {
    SCOPED_TRACE(version);
    OldDocument doc = SizedDocument(version);
    doc.cols = 3;
    doc.settings.columnTitles = QStringLiteral("Name\r\nPrice\r\n");
    doc.settings.columnTitleAlign = 1;
    doc.settings.columnTitleFont = QStringLiteral("Courier New");
    TQelGrid grid(nullptr);
    Load(grid, Stored(doc));
    const bool fromList = version == 4;
    EXPECT_EQ(grid.GridType(), fromList ? gtGrid : gtExcel);
    EXPECT_EQ(grid.Columns(1)->Title()->Caption(), fromList ? "Price" : "");
    EXPECT_EQ(grid.Columns(2)->Title()->Caption(), "");
    EXPECT_EQ(grid.Columns(0)->Title()->Font()->Name(),
              fromList ? QStringLiteral("Courier New") : untouched.Font()->Name());
    EXPECT_EQ(grid.Columns(0)->Title()->Alignment(),
              fromList ? taRightJustify : untouched.Alignment());
  }
}

// A header that ends early leaves every later setting as the grid has it.
TEST(OlderDocument, ShortHeaderKeepsLaterSettings) {
  for (int fields : {26, 27}) {
    SCOPED_TRACE(fields);
    OldDocument doc = SizedDocument(10);
    doc.settings.fields = fields;
    doc.settings.font = QStringLiteral("Courier New");
    doc.settings.footerRows = doc.settings.titleRows = 1;
    TQelGrid grid(nullptr);
    Load(grid, Stored(doc));
    EXPECT_EQ(grid.Font()->Name(), fields == 27 ? "Courier New" : "Tahoma");
    EXPECT_EQ(grid.TitleRows(), 0);
    EXPECT_EQ(grid.FooterRows(), 0);
  }
}

// The plain bytes of a document whose header lost its last Bytes bytes (before version 4,
// whose documents have no header of their own, the document's last bytes).
QByteArray CutHeader(const OldDocument& doc, int bytes) {
  QByteArray cut = doc.Plain();
  if (doc.version < 4) return cut.chopped(bytes);
  const std::int32_t length = qFromLittleEndian<std::int32_t>(cut.constData() + 8);
  cut.remove(12 + length - bytes, bytes);
  qToLittleEndian(length - bytes, cut.data() + 8);
  return cut;
}

TEST(OlderDocument, DamagedOldDocumentsRaiseAndLeaveTheGridAsItWas) {
  const struct {
    const char* name;
    int version;
    std::function<void(OldDocument&)> make;
    int cutHeader = 0;
  } cases[] = {
      {"more rows than stored", 3, [](OldDocument& d) { d.rows = 1000; }},
      {"more columns than stored", 2, [](OldDocument&) {}, 8},
      {"a negative column width", 1, [](OldDocument& d) { d.columns[1].width = -4; }},
      {"columns wider than can be", 3,
       [](OldDocument& d) { d.columns = {{2000000000, 10}, {2000000000, 10}}; }},
      {"rows missing from the header", 4, [](OldDocument& d) { d.rowRecords.pop_back(); }},
      {"a row index outside", 5, [](OldDocument& d) { d.rowRecords[1].index = 3; }},
      {"a cut row image", 8, [](OldDocument& d) { d.cols = 0, d.settings.fields = 0; }, 20},
      {"an option set of five bytes", 10, [](OldDocument& d) { d.settings.optionCount = 5; }},
      {"a cell outside the table", 2,
       [](OldDocument& d) { d.AddBlock(6, d.CellRecord(QStringLiteral("x"), {})); }},
      {"a column as wide as can be", 3,
       [](OldDocument& d) { d.columns[1].width = 0x7FFFFFFF; }},
      {"margins past the page's coordinates", 15,
       [](OldDocument& d) {
         d.settings.gridType = 1;
         d.settings.margins[0] = 1200000000;
         d.settings.margins[2] = 1100000000;
       }},
      {"rows of the default height past the page", 15,
       [](OldDocument& d) { d.rows = 2000, d.settings.defaultRowHeight = 1000000; }},
      {"a view scale of 0", 12, [](OldDocument& d) { d.settings.viewScale = 0; }},
      {"version 0", 0, [](OldDocument&) {}},
      {"version 16", 16, [](OldDocument&) {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OldDocument doc = SizedDocument(c.version);
    c.make(doc);
    const QByteArray bytes = CutHeader(doc, c.cutHeader);
    TQelGrid grid(nullptr);
    grid.Cells(0, 1)->SetText(QStringLiteral("kept"));
    grid.SetRowHeight(1, 33);
    const QByteArray before = Saved(grid, false);
    EXPECT_THROW(Load(grid, bytes + "Decrypt"), EReadError);
    EXPECT_EQ(Difference(Saved(grid, false), before).toStdString(), "");
  }
}

}  // namespace
}  // namespace qel::testing
