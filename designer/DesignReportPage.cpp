// The Report page both ways: the paper list of its "PageSize" row, the push of the print
// component's settings into the page, the dispatch of an edited row to the handler that sets
// one setting, and the font editors of the report bands. Every edit marks the print component
// changed, so that its page count and the grid's page lines follow the new layout.
#include <QHash>
#include <algorithm>
#include <functional>
#include <vector>

#include "designer/DesignConversions.h"
#include "designer/DesignGrid.h"
#include "designer/PropertyList.h"
#include "graphics/QelDialogs.h"
#include "platform/core/Lists.h"
#include "platform/printing/Printers.h"
#include "print/QelPrint.h"

namespace qel {

namespace {

// The most printer papers taken: the codes have room for 256 with "[Custom]".
constexpr int MaxPrinterPapers = 255;

}  // namespace

// The count comes first and sizes both lists, so that a printer with many papers never writes
// past them.
bool CurrentPrinterPapers(QStringList& Names, std::vector<int>& Ids) {
  TPrinter* printer = Printer();
  if (printer->Printers().isEmpty()) return false;
  QString device, driver, port;
  TDeviceMode* mode = nullptr;
  printer->GetPrinter(device, driver, port, mode);
  if (!mode) printer->GetPrinter(device, driver, port, mode);
  if (!mode) return false;
  const int count = std::min(printer->DeviceCapabilities(device, DC_PAPERS, static_cast<std::vector<std::int16_t>*>(nullptr)),
                             MaxPrinterPapers);
  std::vector<std::int16_t> codes;
  QStringList names;
  if (count > 0) {
    printer->DeviceCapabilities(device, DC_PAPERS, &codes);
    printer->DeviceCapabilities(device, DC_PAPERNAMES, &names);
  }
  Names.clear();
  Ids.assign(size_t(std::max(count, 0)) + 1, 0);
  for (int i = 0; i < count; ++i) {
    Names.append(i < names.size() ? names.at(i).left(PaperNameLength) : QString());
    if (size_t(i) < codes.size()) Ids[size_t(i)] = codes[size_t(i)];
  }
  Names.append(QStringLiteral("[Custom]"));
  Ids.back() = DMPAPER_USER;
  return true;
}

// Without a printer the page offers A4 and a custom size; a printer without a device mode
// leaves the list as it was.
void TfrmDesign::GetSettings() {
  if (!PaperNames.Names) PaperNames.Names = std::make_unique<TStringList>();
  QStringList names;
  std::vector<int> ids;
  if (!CurrentPrinterPapers(names, ids)) {
    if (!Printer()->Printers().isEmpty()) return;
    names = {QStringLiteral("A4"), QStringLiteral("[Custom]")};
    ids = {DMPAPER_A4, DMPAPER_USER};
  }
  PaperNames.Names->Clear();
  std::vector<Variant> values;
  for (size_t i = 0; i < ids.size(); ++i) {
    PaperNames.Names->Add(names.at(qsizetype(i)));
    values.push_back(Variant(ids[i]));
  }
  PaperNames.Values = Variant::Array(std::move(values));
}

namespace {

using TReportGetter = std::function<Variant(TQelPrint&)>;
using TReportSetter = std::function<void(TQelPrint&, const Variant&)>;

// A row of the page: its name as the page spells it, the setting it shows and how an edit
// sets it.
struct TReportProperty {
  QString Name;
  TReportGetter Get;
  TReportSetter Set;
};

// A setting the component keeps as a plain field.
template <typename T>
TReportProperty Field(const char* Name, T TQelPrint::*Member, int Count = 0) {
  return {QString::fromLatin1(Name), [Member](TQelPrint& p) { return RowValueOf(p.*Member); },
          [Member, Count](TQelPrint& p, const Variant& v) { p.*Member = RowValueAs<T>(v, Count); }};
}

// A setting read and written through the component's getter and setter.
template <typename R, typename T>
TReportProperty Accessor(const char* Name, R (TQelPrint::*Get)() const, void (TQelPrint::*Set)(T), int Count = 0) {
  return {QString::fromLatin1(Name), [Get](TQelPrint& p) { return RowValueOf((p.*Get)()); },
          [Set, Count](TQelPrint& p, const Variant& v) { (p.*Set)(RowValueAs<T>(v, Count)); }};
}

// A field of one of the component's band objects or of its page margins.
template <typename B, typename O, typename T>
TReportProperty Part(const char* Name, B& (TQelPrint::*Object)(), T O::*Member, int Count = 0) {
  return {QString::fromLatin1(Name), [Object, Member](TQelPrint& p) { return RowValueOf((p.*Object)().*Member); },
          [Object, Member, Count](TQelPrint& p, const Variant& v) { (p.*Object)().*Member = RowValueAs<T>(v, Count); }};
}

// A whole-number setting kept as a plain field, or as a field of the page margins: the row
// refuses a value outside the setting's range, which the saved settings could not be read back
// with.
TReportProperty Ranged(const char* Name, int TQelPrint::*Member, TSettingRange Range) {
  return {QString::fromLatin1(Name), [Member](TQelPrint& p) { return Variant(p.*Member); },
          [Member, Range](TQelPrint& p, const Variant& v) { p.*Member = IntegerIn(v, Range.First, Range.Last); }};
}

TReportProperty Margin(const char* Name, int TPageMargins::*Member) {
  const TSettingRange range = TQelPrint::MarginRange;
  return {QString::fromLatin1(Name), [Member](TQelPrint& p) { return Variant(p.PageMargins().*Member); },
          [Member, range](TQelPrint& p, const Variant& v) { p.PageMargins().*Member = IntegerIn(v, range.First, range.Last); }};
}

// The rows in the order the push writes them; every one of them is also a key of the dispatch.
const std::vector<TReportProperty>& ReportProperties() {
  using P = TQelPrint;
  static const std::vector<TReportProperty> rows = {
      Field("ColorPrinter", &P::ColorPrinter),
      Accessor("DisablePrint", &P::DisablePrint, &P::SetDisablePrint),
      Field("DocumentName", &P::DocumentName),
      Ranged("FooterColumns", &P::FooterColumns, P::RepeatedLinesRange),
      Ranged("FooterRows", &P::FooterRows, P::RepeatedLinesRange),
      Field("HorzAutoCenter", &P::HorzAutoCenter),
      Ranged("HorzSpaceToBreak", &P::HorzSpaceToBreak, P::SpaceToBreakRange),
      Field("ModalPreview", &P::ModalPreview),
      Accessor("Orientation", &P::Orientation, &P::SetOrientation, 2),
      Ranged("PageColumns", &P::PageColumns, P::PageColumnsRange),
      Accessor("PageHeight", &P::PageHeight, &P::SetPageHeight),
      Accessor("PageSize", &P::PageSize, &P::SetPageSize),
      Accessor("PageWidth", &P::PageWidth, &P::SetPageWidth),
      Field("ShowProgress", &P::ShowProgress),
      Ranged("TitleColumns", &P::TitleColumns, P::RepeatedLinesRange),
      Ranged("TitleRows", &P::TitleRows, P::RepeatedLinesRange),
      Field("VertAutoCenter", &P::VertAutoCenter),
      Ranged("VertSpaceToBreak", &P::VertSpaceToBreak, P::SpaceToBreakRange),
      Part("Footer_RightText", &P::Footer, &TFooterParams::RightText),
      Part("Footer_MiddleText", &P::Footer, &TFooterParams::MiddleText),
      Part("Footer_LeftText", &P::Footer, &TFooterParams::LeftText),
      Part("Footer_Color", &P::Footer, &TFooterParams::Color),
      Part("PageFooter_RightText", &P::PageFooter, &TFooterParams::RightText),
      Part("PageFooter_MiddleText", &P::PageFooter, &TFooterParams::MiddleText),
      Part("PageFooter_LeftText", &P::PageFooter, &TFooterParams::LeftText),
      Part("PageFooter_Color", &P::PageFooter, &TFooterParams::Color),
      Part("PageHeader_RightText", &P::PageHeader, &TPageHeaderParams::RightText),
      Part("PageHeader_MiddleText", &P::PageHeader, &TPageHeaderParams::MiddleText),
      Part("PageHeader_LeftText", &P::PageHeader, &TPageHeaderParams::LeftText),
      Part("PageHeader_Color", &P::PageHeader, &TPageHeaderParams::Color),
      Part("PageHeader_Text", &P::PageHeader, &TPageHeaderParams::Text),
      Part("PageHeader_Align", &P::PageHeader, &TPageHeaderParams::Align, 3),
      Margin("PageMargins_Top", &TPageMargins::Top),
      Margin("PageMargins_Right", &TPageMargins::Right),
      Margin("PageMargins_Left", &TPageMargins::Left),
      Margin("PageMargins_Bottom", &TPageMargins::Bottom),
      Part("ReportTitle_Text", &P::ReportTitle, &TTitleParams::Text),
      Part("ReportTitle_Color", &P::ReportTitle, &TTitleParams::Color),
      Part("ReportTitle_Align", &P::ReportTitle, &TTitleParams::Align, 3),
      Part("Summary_RightText", &P::Summary, &TFooterParams::RightText),
      Part("Summary_MiddleText", &P::Summary, &TFooterParams::MiddleText),
      Part("Summary_LeftText", &P::Summary, &TFooterParams::LeftText),
      Part("Summary_Color", &P::Summary, &TFooterParams::Color),
      Accessor("DirectToPrinter", &P::DirectToPrinter, &P::SetDirectToPrinter),
      Accessor("PrintZoom", &P::PrintZoom, &P::SetPrintZoom),
      Field("PrintGridLine", &P::PrintGridLine),
  };
  return rows;
}

const QHash<QString, const TReportProperty*>& ReportKeys() {
  static const QHash<QString, const TReportProperty*> keys = [] {
    QHash<QString, const TReportProperty*> k;
    for (const TReportProperty& row : ReportProperties()) k.insert(row.Name.toLower(), &row);
    return k;
  }();
  return keys;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The push and the dispatch

// The rows of closed bands are not there; the page passes over their names.
void TfrmDesign::UpdateReportProperty() {
  TInspector* page = ReportPage();
  if (!page) return;
  TFlagScope updating(Updating);
  for (const TReportProperty& row : ReportProperties()) page->SetPropValueByName(row.Name, row.Get(*DesignPrint));
  page->ItemsChanged();
}

// A setting may change others with it (a paper size gives the page's width and height): the
// page shows them all again.
void TfrmDesign::OnReportModify(int Item) {
  if (Updating) return;
  const QString key = ReportPage()->PropName(Item).trimmed().toLower();
  const Variant value = ReportPage()->GetPropValue(Item);
  Modified = true;
  if (DispatchReportKey(key, value)) UpdateReportProperty();
}

bool TfrmDesign::DispatchReportKey(const QString& Key, const Variant& Value) {
  const auto row = ReportKeys().constFind(Key);
  if (row == ReportKeys().constEnd()) return false;
  (*row)->Set(*DesignPrint, Value);
  DesignPrint->Changed = true;
  Modified = true;
  return true;
}

// ---------------------------------------------------------------------------------------------
// The band font editors

void TfrmDesign::EditBandFont(TFont& Font) {
  FontDialog->SetFont(&Font);
  if (FontDialog->Execute()) {
    Modified = true;
    Font.Assign(FontDialog->Font());
    DesignPrint->Changed = true;
  }
  FocusGrid();
}

void TfrmDesign::SelReportTitleFont() { EditBandFont(DesignPrint->ReportTitle().Font()); }
void TfrmDesign::SelPageHeaderFont() { EditBandFont(DesignPrint->PageHeader().Font()); }
void TfrmDesign::SelPageHeaderDetailFont() { EditBandFont(DesignPrint->PageHeader().DetailFont()); }
void TfrmDesign::SelPageFooterFont() { EditBandFont(DesignPrint->PageFooter().Font()); }
void TfrmDesign::SelFooterFont() { EditBandFont(DesignPrint->Footer().Font()); }
void TfrmDesign::SelSummaryFont() { EditBandFont(DesignPrint->Summary().Font()); }

}  // namespace qel
