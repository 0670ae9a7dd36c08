// The designer's Report page both ways: the paper list from the printer, rows committed as a
// person commits them reach the designer's print component and mark it changed, the push shows
// the settings again (after a load too), and the band font editors.
#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "designer/DesignGrid.h"
#include "designer/PropertyList.h"
#include "grid/view/QelGrids.h"
#include "platform/core/Colors.h"
#include "platform/core/Lists.h"
#include "platform/core/Streams.h"
#include "platform/printing/Printers.h"
#include "platform/services/MessageBoxes.h"
#include "platform/windows/Menus.h"
#include "print/QelPrint.h"
#include "print/ReportObj.h"
#include "tests/designer/DesignerRun.h"

namespace qel::testing {
namespace {

// The designer with a printer list of the test's choosing; the list the other tests print
// with comes back afterwards.
struct ReportPage : DesignerRun {
  // The list is taken before a test changes it, and the destructor puts it back even after a
  // failed assertion, because the fixture is destroyed either way.
  ReportPage() : saved(Printer()->PrinterList()) {}
  ~ReportPage() override { Printer()->SetPrinterList(saved); }
  // Replaces the whole printer list with one PDF printer that offers exactly these paper ids, in
  // this order. The tests call it before Open so the designer starts with the list in place.
  void UsePapers(std::vector<std::int16_t> Papers) {
    TPrinterInfo info = PdfPrinterInfo(QStringLiteral("Paper PDF"));
    info.Papers = std::move(Papers);
    Printer()->SetPrinterList({info});
  }
  // Reads the ids that run parallel to Names: entry i of both lists describes the same paper, so a
  // test can check the two against each other by position.
  static std::vector<int> Ids(const TfrmDesign& D) {
    std::vector<int> ids;
    for (const Variant& v : D.PaperNames.Values.Items()) ids.push_back(v.ToInteger());
    return ids;
  }
  static QStringList Names(const TfrmDesign& D) {
    QStringList names;
    for (int i = 0; i < D.PaperNames.Names->Count(); ++i) names << D.PaperNames.Names->Strings(i);
    return names;
  }
  // Held by value, so replacing the printer's own list leaves this copy alone.
  std::vector<TPrinterInfo> saved;
};

// The band rows as the open band rows hold them.
void AddBandRows(TInspector* Page, const QStringList& Names, TDataType Kind, const Variant& Value) {
  // The row keeps its full name, by which SetRow and RowText find it, and shows only what follows
  // the first underscore: Footer_LeftText is displayed as an indented LeftText. The full name is
  // needed because several bands have a LeftText.
  for (const QString& name : Names) Page->AddProperty(name, Value, {Kind}, nullptr, Variant(), {}, Variant(), ssOpen,
                                                      QStringLiteral("    ") + name.section(u'_', 1));
}

TEST_F(ReportPage, PapersComeFromThePrinterWithACustomSizeAfterThem) {
  UsePapers({DMPAPER_A4, DMPAPER_LETTER});
  Open([&](TfrmDesign& d) {
    // The printer's order is kept and the custom entry goes last, whatever the papers are.
    EXPECT_EQ(Names(d), (QStringList{"A4", "Letter", "[Custom]"}));
    // DMPAPER_A4 is 9 and DMPAPER_LETTER is 1, so the ids are not sorted; 256 is DMPAPER_USER, the
    // id that choosing [Custom] sets below.
    EXPECT_EQ(Ids(d), (std::vector<int>{9, 1, 256}));
    SetRow(d.ReportPage(), "PageSize", "Letter");
    EXPECT_EQ(d.DesignPrint->PageSize(), DMPAPER_LETTER);
    SetRow(d.ReportPage(), "PageSize", "[Custom]");
    EXPECT_EQ(d.DesignPrint->PageSize(), DMPAPER_USER);
  });
  // A printer with more papers than the list has room for gives its first 255.
  UsePapers(std::vector<std::int16_t>(300, DMPAPER_A5));
  Open([&](TfrmDesign& d) {
    // 255 printer papers plus [Custom] make 256 entries: index 254 holds the last paper taken from
    // the printer and index 255 the custom one. All 300 papers are A5, so equal ids are not merged
    // either.
    ASSERT_EQ(Names(d).size(), 256);
    EXPECT_EQ(Names(d).back(), QStringLiteral("[Custom]"));
    EXPECT_EQ(Ids(d).back(), 256);
    EXPECT_EQ(Ids(d)[254], DMPAPER_A5);
  });
  // With no printer at all the list still has to offer something: A4 and the custom size.
  Printer()->SetPrinterList({});
  Open([&](TfrmDesign& d) {
    EXPECT_EQ(Names(d), (QStringList{"A4", "[Custom]"}));
    EXPECT_EQ(Ids(d), (std::vector<int>{9, 256}));
  });
}

// A paper chosen shows its size in the page's width and height rows at once, as the print
// component takes it.
TEST_F(ReportPage, APaperChosenShowsItsSize) {
  UsePapers({DMPAPER_A4, DMPAPER_A3, DMPAPER_LETTER});
  Open([&](TfrmDesign& d) {
    // The page starts as A4, 210 mm wide, so the 297 x 420 read after the choice can only come
    // from A3.
    ASSERT_EQ(RowText(d.ReportPage(), "PageWidth"), QStringLiteral("210"));
    SetRow(d.ReportPage(), "PageSize", "A3");
    EXPECT_EQ(d.DesignPrint->PageWidth(), 297);
    EXPECT_EQ(RowText(d.ReportPage(), "PageWidth"), QStringLiteral("297"));
    EXPECT_EQ(RowText(d.ReportPage(), "PageHeight"), QStringLiteral("420"));
    // Taking over the width and height must not turn the chosen paper into [Custom].
    EXPECT_EQ(RowText(d.ReportPage(), "PageSize"), QStringLiteral("A3"));
  });
}

// Every key, committed as a person commits it, reaches its setting and marks the component
// changed; the push then shows the value again.
TEST_F(ReportPage, EveryRowReachesThePrintComponentAndMarksItChanged) {
  // Unlike the Grid page's table there is no column for the shown text: each value is typed
  // exactly as the push writes it back. The rows run in order on one designer, so a later row
  // meets the settings left by the earlier ones.
  const struct {
    const char* Row;
    const char* Typed;
  } rows[] = {
      {"ColorPrinter", "False"},       {"DisablePrint", "True"},          {"DocumentName", "ledger"},
      {"FooterColumns", "1"},          {"FooterRows", "2"},               {"HorzAutoCenter", "False"},
      {"HorzSpaceToBreak", "150"},     {"ModalPreview", "False"},         {"Orientation", "poLandscape"},
      {"PageColumns", "2"},            {"PageHeight", "250"},             {"PageWidth", "180"},
      {"ShowProgress", "False"},       {"TitleColumns", "1"},             {"TitleRows", "1"},
      {"VertAutoCenter", "True"},      {"VertSpaceToBreak", "120"},       {"DirectToPrinter", "True"},
      {"PrintZoom", "150"},            {"PrintGridLine", "False"},        {"Footer_RightText", "fr"},
      {"Footer_MiddleText", "fm"},     {"Footer_LeftText", "fl"},         {"Footer_Color", "clAqua"},
      {"PageFooter_RightText", "pr"},  {"PageFooter_MiddleText", "pm"},   {"PageFooter_LeftText", "pl"},
      {"PageFooter_Color", "clRed"},   {"PageHeader_RightText", "hr"},    {"PageHeader_MiddleText", "hm"},
      {"PageHeader_LeftText", "hl"},   {"PageHeader_Color", "clYellow"},  {"PageHeader_Text", "head"},
      {"PageHeader_Align", "1"},       {"PageMargins_Top", "20"},         {"PageMargins_Right", "21"},
      {"PageMargins_Left", "22"},      {"PageMargins_Bottom", "23"},      {"ReportTitle_Text", "title"},
      {"ReportTitle_Color", "clLime"}, {"ReportTitle_Align", "0"},        {"Summary_RightText", "sr"},
      {"Summary_MiddleText", "sm"},    {"Summary_LeftText", "sl"},        {"Summary_Color", "clBlue"},
  };
  Open([&](TfrmDesign& d) {
    TInspector* page = d.ReportPage();
    // Sub-rows exist only while their band row is open, and SetRow fails on a row it cannot find,
    // so they are added before the loop. The title and the page header have a single Text, which
    // the loop over the bands does not produce.
    QStringList texts{"PageHeader_Text", "ReportTitle_Text"}, colors{"ReportTitle_Color"}, numbers;
    for (const char* band : {"Footer", "PageFooter", "PageHeader", "Summary"}) {
      for (const char* text : {"_RightText", "_MiddleText", "_LeftText"}) texts << QString(band) + text;
      colors << QString(band) + "_Color";
    }
    for (const char* side : {"Top", "Right", "Left", "Bottom"}) numbers << QStringLiteral("PageMargins_") + side;
    numbers << "PageHeader_Align" << "ReportTitle_Align";
    AddBandRows(page, texts, dtString, Variant(QString()));
    AddBandRows(page, colors, dtColor, Variant(0));
    AddBandRows(page, numbers, dtInteger, Variant(0));
    for (const auto& row : rows) {
      // Both flags are cleared for each row, so a commit has to set them itself and cannot pass on
      // what the row before it left.
      d.Modified = false;
      d.DesignPrint->Changed = false;
      SetRow(page, row.Row, QString::fromUtf8(row.Typed));
      EXPECT_TRUE(d.Modified) << row.Row;
      EXPECT_TRUE(d.DesignPrint->Changed) << row.Row;
      // Overwrites the committed text, so that a row typed as 150 reads 150 again only if the push
      // fetched it from the component.
      page->SetPropValueByName(row.Row, Variant(QStringLiteral("0")));
      d.UpdateReportProperty();
      EXPECT_EQ(RowText(page, row.Row), QString::fromUtf8(row.Typed)) << row.Row;
    }
    // The Report page's "FooterRows" is the component's, not the grid's; the zoom goes
    // through the component's setter, which hands it to the grid.
    EXPECT_EQ(d.DesignPrint->FooterRows, 2);
    EXPECT_EQ(d.QelGrid1->FooterRows(), 0);
    EXPECT_EQ(d.DesignPrint->PrintZoom(), 150);
    EXPECT_EQ(d.QelGrid1->Zoom(), 150);
    // The row takes the alignment as its ordinal: the typed 1 is taRightJustify.
    EXPECT_EQ(d.DesignPrint->PageHeader().Align, taRightJustify);
    EXPECT_EQ(d.DesignPrint->Summary().Color, clBlue);
    // An unknown key is answered with false, whereas a known key with an unacceptable value throws
    // EConvertError.
    EXPECT_FALSE(d.DispatchReportKey("nosuchrow", Variant(1)));
  });
}

TEST_F(ReportPage, BandTextsShowAfterALoadAndThePageCountFollowsAnEdit) {
  const QString document = folder.filePath("bands.qld");
  // Enough rows for several pages, so that a larger top margin later has a page count to raise.
  caller->SetRows(300);
  print->Footer().LeftText = QStringLiteral("left of footer");
  print->Footer().RightText = QStringLiteral("right of footer");
  caller->SaveToFile(document, true);
  Open([&](TfrmDesign& d) {
    AddBandRows(d.ReportPage(), {"Footer_LeftText", "Footer_RightText"}, dtString, Variant(QString()));
    // The rows were added after the designer filled its page, so they stay blank until the load
    // pushes the settings again.
    EXPECT_EQ(RowText(d.ReportPage(), "Footer_LeftText"), QString());
    CommonDialogService().ScriptAnswers({FileAnswer(document)});
    d.btnOpenClick();
    EXPECT_EQ(RowText(d.ReportPage(), "Footer_LeftText"), QStringLiteral("left of footer"));
    EXPECT_EQ(RowText(d.ReportPage(), "Footer_RightText"), QStringLiteral("right of footer"));
    const int pages = d.DesignPrint->GetPageCount();
    // Dispatched directly, without the inspector, so the key is given in lower case. A top margin
    // of 120 leaves less height for rows on each page, and the same 300 rows need more pages.
    EXPECT_TRUE(d.DispatchReportKey("pagemargins_top", Variant(120)));
    EXPECT_GT(d.DesignPrint->GetPageCount(), pages);
    // An alignment the bands have not, or a zoom the saved settings could not be read back
    // with, is refused and changes nothing.
    EXPECT_THROW(d.DispatchReportKey("reporttitle_align", Variant(5)), EConvertError);
    // The title keeps its centred default; the refused ordinal 5 must not have been stored before
    // the exception.
    EXPECT_EQ(d.DesignPrint->ReportTitle().Align, taCenter);
    // Covers zero, a negative value and the first value above the allowed range. The zoom is
    // checked after each one, so a value that is stored and then refused would show.
    for (int zoom : {0, -5, TQelPrint::PrintZoomRange.Last + 1}) {
      EXPECT_THROW(d.DispatchReportKey("printzoom", Variant(zoom)), EConvertError) << zoom;
      EXPECT_EQ(d.DesignPrint->PrintZoom(), 100);
    }
  });
}

TEST_F(ReportPage, RowsRefuseWhatTheSavedSettingsCouldNotBeReadBackWith) {
  Open([&](TfrmDesign& d) {
    // The saved form serves as the snapshot, which compares the stored settings in one go instead
    // of field by field.
    const QByteArray before = [&] {
      TMemoryStream stream;
      d.DesignPrint->SaveToStream(&stream);
      return stream.ToByteArray();
    }();
    // Nothing is reset between the cases, so the single comparison after the loop covers all
    // eleven refusals.
    const struct {
      const char* key;
      int value;
    } cases[] = {
        {"pagemargins_left", -1},  {"pagemargins_bottom", 3277}, {"pagewidth", 3277},    {"pageheight", -5},
        {"pagesize", 0},           {"pagecolumns", 101},         {"horzspacetobreak", -1}, {"vertspacetobreak", -1},
        {"titlerows", -1},         {"footercolumns", -2},        {"printzoom", 10001},
    };
    for (const auto& c : cases)
      EXPECT_THROW(d.DispatchReportKey(QString::fromLatin1(c.key), Variant(c.value)), EConvertError) << c.key;
    TMemoryStream after;
    d.DesignPrint->SaveToStream(&after);
    EXPECT_EQ(after.ToByteArray(), before);
    // The key that refused 101 columns still accepts 2, so it is the value that was refused and
    // not the row.
    EXPECT_TRUE(d.DispatchReportKey(QStringLiteral("pagecolumns"), Variant(2)));
    EXPECT_EQ(d.DesignPrint->PageColumns, 2);
  });
}

TEST_F(ReportPage, APrintThatFailsSaysWhyInAMessageBox) {
  UsePapers({DMPAPER_A4});
  // The folder "gone" is never created, so the output file cannot be opened and the print has to
  // fail.
  const QString missing = folder.filePath(QStringLiteral("gone/design.pdf"));
  Printer()->SetOutputFileName(missing);
  print->ShowProgress = false;
  Open([&](TfrmDesign& d) {
    d.DesignPrint->ShowProgress = false;
    d.menPrint->Click();
    // Must be an assertion that stops the test, since the next lines call back() on the log, which
    // is undefined when it is empty.
    ASSERT_FALSE(MessageBoxService().Log().empty());
    EXPECT_TRUE(MessageBoxService().Log().back().Text.contains(missing));
    EXPECT_EQ(MessageBoxService().Log().back().Text, d.DesignPrint->LastError());
    // A failed print must not leave the shared printer in the middle of a job.
    EXPECT_FALSE(Printer()->Printing());
  });
}

TEST_F(ReportPage, BandFontEditorsChangeTheirBandOnlyWhenConfirmed) {
  Open([&](TfrmDesign& d) {
    const QString face = d.DesignPrint->Footer().Font().Name();
    // A default answer has Ok unset, which the dialog service treats as cancelled.
    CommonDialogService().ScriptAnswers({TDialogAnswer()});
    d.SelFooterFont();
    EXPECT_EQ(d.DesignPrint->Footer().Font().Name(), face);
    EXPECT_FALSE(d.Modified);
    // The focus goes to the grid after a cancelled dialog too.
    EXPECT_TRUE(d.QelGrid1->Focused());
    TDialogAnswer font;
    font.Ok = true;
    font.Font.FaceName = QStringLiteral("Arial");
    font.Font.Height = -19;
    font.Font.Weight = 700;
    // Pairs each editor with the font it must change. The page header appears twice because it has
    // a second font for its detail texts.
    const struct {
      void (TfrmDesign::*Edit)();
      TFont& (*Font)(TQelPrint&);
    } editors[] = {
        {&TfrmDesign::SelReportTitleFont, [](TQelPrint& p) -> TFont& { return p.ReportTitle().Font(); }},
        {&TfrmDesign::SelPageHeaderFont, [](TQelPrint& p) -> TFont& { return p.PageHeader().Font(); }},
        {&TfrmDesign::SelPageHeaderDetailFont, [](TQelPrint& p) -> TFont& { return p.PageHeader().DetailFont(); }},
        {&TfrmDesign::SelPageFooterFont, [](TQelPrint& p) -> TFont& { return p.PageFooter().Font(); }},
        {&TfrmDesign::SelFooterFont, [](TQelPrint& p) -> TFont& { return p.Footer().Font(); }},
        {&TfrmDesign::SelSummaryFont, [](TQelPrint& p) -> TFont& { return p.Summary().Font(); }},
    };
    for (const auto& editor : editors) {
      d.Modified = false;
      d.DesignPrint->Changed = false;
      // One answer is scripted per editor, as each opens the font dialog once.
      CommonDialogService().ScriptAnswers({font});
      (d.*editor.Edit)();
      EXPECT_EQ(editor.Font(*d.DesignPrint).Height(), -19);
      // The dialog reports bold as a weight; 700 has to arrive in the band's font as the fsBold
      // style.
      EXPECT_TRUE(editor.Font(*d.DesignPrint).Style() & FontStyleBit(fsBold));
      EXPECT_TRUE(d.Modified);
      EXPECT_TRUE(d.DesignPrint->Changed);
    }
  });
}

}  // namespace
}  // namespace qel::testing
