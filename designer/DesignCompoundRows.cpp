// The compound rows of the four pages: a row that stands for a group of values (the four frame
// flags of a cell, the grid's 32 options, a report band) opens into its sub-rows just below it,
// filled with the current values, and closes again. The sub-rows are ordinary rows, edited
// through the page's dispatcher by their trimmed names.
#include <QHash>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "designer/DesignAttributes.h"
#include "designer/DesignGrid.h"
#include "designer/InspForm.h"
#include "designer/PropertyList.h"
#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "grid/view/QelGrids.h"
#include "platform/core/Colors.h"
#include "print/QelPrint.h"

namespace qel {

namespace {

enum TPageKind { pkCell, pkColumn, pkGrid, pkReport };

// One sub-row: its item name as inserted (with the four blanks of the indentation, or a band's
// qualified name on the Report page), its caption (empty: the name shows), its kind, value list
// or editor, and the value it shows until the current one is written.
struct TSubRow {
  QString Name;
  QString Caption;
  TDataTypes Types;
  Variant Placeholder;
  TDesignValueList TfrmDesign::* List = nullptr;
  void (TfrmDesign::*Editor)() = nullptr;
};

using TRows = std::vector<TSubRow>;

const QString Blanks = QStringLiteral("    ");
constexpr const char* LongSides[] = {"Bottom", "Left", "Right", "Top"};
constexpr const char* ShortSides[] = {"B", "L", "R", "T"};


// The four sides in the order shown, each named by Pattern with its side word for %1.
TRows FourSides(const char* Pattern, const char* const (&Words)[4], TDataType Kind, const Variant& Placeholder,
                TDesignValueList TfrmDesign::* List = nullptr) {
  TRows rows;
  for (const char* word : Words) rows.push_back({Blanks + Latin(Pattern).arg(Latin(word)), {}, {Kind}, Placeholder, List});
  return rows;
}

// A Report page row of a band: qualified name, caption the short name.
TSubRow BandRow(const QString& Band, const char* Short, TDataType Kind, const Variant& Placeholder,
                TDesignValueList TfrmDesign::* List = nullptr) {
  return {Band + '_' + Latin(Short), Blanks + Latin(Short), {Kind}, Placeholder, List};
}

TSubRow FontRow(const char* Name, void (TfrmDesign::*Editor)()) {
  return {Blanks + Latin(Name), {}, {dtHasEditor}, Variant(QStringLiteral("(TFont)")), nullptr, Editor};
}

const Variant White(int(0xFFFFFF));
const Variant Empty(QString{});

TRows FooterBand(const char* Band, void (TfrmDesign::*Editor)()) {
  const QString band = Latin(Band);
  return {BandRow(band, "Color", dtColor, White), FontRow("Font", Editor), BandRow(band, "LeftText", dtString, Empty),
          BandRow(band, "MiddleText", dtString, Empty), BandRow(band, "RightText", dtString, Empty)};
}

TRows GridOptionRows() {
  std::vector<QString> names;
  for (const TGridOptionName& option : GridOptionNames()) names.push_back(Latin(option.Name));
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
  TRows rows;
  for (const QString& name : names) rows.push_back({Blanks + name, {}, {dtBoolean}, Variant(false)});
  return rows;
}

// The physical margins start as 30 pixels in the grid's unit, across for left and right, down
// for top and bottom.
TRows PhyMarginRows(TUnitType Unit) {
  double across = 30, down = 30;
  if (Unit == utMillimeter) {
    across = TCustomQelGrid::PixelToXmm(30);
    down = TCustomQelGrid::PixelToYmm(30);
  } else if (Unit == utInch) {
    across = TCustomQelGrid::PixelToXInch(30);
    down = TCustomQelGrid::PixelToYInch(30);
  }
  TRows rows;
  for (const char* side : LongSides) {
    const bool vertical = side[0] == 'B' || side[0] == 'T';
    rows.push_back({Blanks + "Phy" + Latin(side) + "Margin", {}, {dtFloat}, Variant(vertical ? down : across)});
  }
  return rows;
}

// The sub-rows of a page's compound row in the order shown, top to bottom; none for a key the
// page does not open.
TRows GroupRows(TPageKind Page, const QString& Key, const TCustomQelGrid& Grid) {
  using D = TfrmDesign;
  const Variant f(false), t(true), two(2), one(1);
  switch (Page) {
    case pkCell:
      if (Key == "frame") return FourSides("%1Frame", LongSides, dtBoolean, f);
      if (Key == "framecolor") return FourSides("%1FrameColor", LongSides, dtColor, Variant(0));
      if (Key == "framestyle") return FourSides("%1FrameStyle", LongSides, dtEnum, Variant(0), &D::PenStyleNames);
      if (Key == "framewidth") return FourSides("%1FrameWidth", LongSides, dtInteger, one);
      if (Key == "line") return FourSides("%1Line", LongSides, dtBoolean, t);
      [[fallthrough]];
    case pkColumn:
      if (Key == "graphicmargin") return FourSides("Graphic%1Margin", ShortSides, dtInteger, two);
      if (Key == "textmargin") return FourSides("Text%1Margin", ShortSides, dtInteger, two);
      if (Page == pkColumn && Key == "title")
        return {{Blanks + "Alignment", {}, {dtEnum}, two, &D::AlignmentNames},
                {Blanks + "Caption", {}, {dtString}, Empty},
                {Blanks + "Color", {}, {dtColor}, Variant(int(clBtnFace))},
                FontRow("Font", &D::SelColumnTitleFont)};
      return {};
    case pkGrid:
      if (Key == "margin") return FourSides("%1Margin", LongSides, dtInteger, Variant(30));
      if (Key == "phymargin") return PhyMarginRows(Grid.UnitType());
      if (Key == "options") return GridOptionRows();
      if (Key == "space") return FourSides("%1Space", LongSides, dtInteger, Variant(10));
      return {};
    case pkReport: {
      if (Key == "footer") return FooterBand("Footer", &D::SelFooterFont);
      if (Key == "pagefooter") return FooterBand("PageFooter", &D::SelPageFooterFont);
      if (Key == "summary") return FooterBand("Summary", &D::SelSummaryFont);
      const QString header = QStringLiteral("PageHeader"), title = QStringLiteral("ReportTitle");
      if (Key == "pageheader")
        return {BandRow(header, "Align", dtEnum, two, &D::AlignmentNames), BandRow(header, "Color", dtColor, White),
                FontRow("DetailFont", &D::SelPageHeaderDetailFont), FontRow("Font", &D::SelPageHeaderFont),
                BandRow(header, "LeftText", dtString, Empty), BandRow(header, "MiddleText", dtString, Empty),
                BandRow(header, "RightText", dtString, Empty), BandRow(header, "Text", dtString, Empty)};
      if (Key == "reporttitle")
        return {BandRow(title, "Align", dtEnum, two, &D::AlignmentNames), BandRow(title, "Color", dtColor, White),
                FontRow("Font", &D::SelReportTitleFont), BandRow(title, "Text", dtString, Empty)};
      if (Key == "pagemargins") {
        TRows rows;
        for (const char* side : LongSides) rows.push_back(BandRow(QStringLiteral("PageMargins"), side, dtInteger, Variant(15)));
        return rows;
      }
      return {};
    }
  }
  return {};
}

using TValueOf = std::function<Variant(const QString& Name)>;

// The grid's values that its compound rows show, by sub-row name.
Variant GridRowValue(const TCustomQelGrid& Grid, const QString& Name) {
  using G = TCustomQelGrid;
  static const QHash<QString, std::function<Variant(const G&)>> values = [] {
    QHash<QString, std::function<Variant(const G&)>> v;
    v.insert("leftmargin", [](const G& g) { return Variant(g.LeftMargin()); });
    v.insert("topmargin", [](const G& g) { return Variant(g.TopMargin()); });
    v.insert("rightmargin", [](const G& g) { return Variant(g.RightMargin()); });
    v.insert("bottommargin", [](const G& g) { return Variant(g.BottomMargin()); });
    v.insert("phyleftmargin", [](const G& g) { return Variant(g.PhyLeftMargin()); });
    v.insert("phytopmargin", [](const G& g) { return Variant(g.PhyTopMargin()); });
    v.insert("phyrightmargin", [](const G& g) { return Variant(g.PhyRightMargin()); });
    v.insert("phybottommargin", [](const G& g) { return Variant(g.PhyBottomMargin()); });
    v.insert("leftspace", [](const G& g) { return Variant(g.LeftSpace()); });
    v.insert("topspace", [](const G& g) { return Variant(g.TopSpace()); });
    v.insert("rightspace", [](const G& g) { return Variant(g.RightSpace()); });
    v.insert("bottomspace", [](const G& g) { return Variant(g.BottomSpace()); });
    for (const TGridOptionName& option : GridOptionNames()) {
      const TQelGridOptions bit = GridOptionBit(option.Option);
      v.insert(Latin(option.Name).toLower(), [bit](const G& g) { return Variant((g.Options() & bit) != 0); });
    }
    return v;
  }();
  const auto found = values.constFind(Name.toLower());
  return found == values.constEnd() ? Variant::Null() : (*found)(Grid);
}

// The print component's values that the band rows show, by qualified name.
Variant ReportRowValue(TQelPrint& Print, const QString& Name) {
  const int bar = Name.indexOf('_');
  if (bar < 0) return Variant::Null();
  const QString band = Name.left(bar).toLower(), field = Name.mid(bar + 1).toLower();
  if (band == "pagemargins") {
    const TPageMargins& m = Print.PageMargins();
    if (field == "left") return Variant(m.Left);
    if (field == "top") return Variant(m.Top);
    if (field == "right") return Variant(m.Right);
    if (field == "bottom") return Variant(m.Bottom);
    return Variant::Null();
  }
  TSectionParams* section = nullptr;
  TTitleParams* title = nullptr;
  const WideString *left = nullptr, *middle = nullptr, *right = nullptr;
  if (band == "reporttitle") {
    section = title = &Print.ReportTitle();
  } else if (band == "pageheader") {
    TPageHeaderParams& h = Print.PageHeader();
    section = title = &h;
    left = &h.LeftText, middle = &h.MiddleText, right = &h.RightText;
  } else if (band == "footer" || band == "pagefooter" || band == "summary") {
    TFooterParams& b = band == "footer" ? Print.Footer() : band == "pagefooter" ? Print.PageFooter() : Print.Summary();
    section = &b;
    left = &b.LeftText, middle = &b.MiddleText, right = &b.RightText;
  }
  if (!section) return Variant::Null();
  if (field == "color") return Variant(int(section->Color));
  if (title && field == "align") return Variant(int(title->Align));
  if (title && field == "text") return Variant(title->Text);
  if (left && field == "lefttext") return Variant(*left);
  if (middle && field == "middletext") return Variant(*middle);
  if (right && field == "righttext") return Variant(*right);
  return Variant::Null();
}

// Closes the inspector's update batch however the handler ends.
struct TInspectorBatch {
  explicit TInspectorBatch(TInspector& I) : inspector(I) { inspector.BeginUpdate(); }
  ~TInspectorBatch() { inspector.EndUpdate(); }
  TInspector& inspector;
};

}  // namespace

void TfrmDesign::OnClickSetsPropEvent(TObject* Sender, int Index, const QString& Caption, TSetsState& CurrState) {
  const QString key = Caption.trimmed().toLower();
  const std::pair<TInspector*, TPageKind> pages[] = {
      {CellPage(), pkCell}, {ColumnPage(), pkColumn}, {GridPage(), pkGrid}, {ReportPage(), pkReport}};
  const auto found = std::find_if(std::begin(pages), std::end(pages),
                                  [Sender](const auto& p) { return p.first && p.first == Sender; });
  if (found == std::end(pages)) return;
  TInspector& page = *found->first;
  const TPageKind kind = found->second;

  // Where the current values come from. An untouched cell answers through a cell of its own,
  // so that looking at it leaves no cell object behind.
  std::unique_ptr<TCellInfo> temporary;
  TValueOf valueOf;
  int row = 0, col = 0;
  const bool focused = CurrentCell(row, col);
  if (kind == pkCell && focused) {
    TCellInfo* cell = nullptr;
    if (QelGrid1->PeekCell(row, col)) {
      cell = QelGrid1->GetSelCell();
    } else {
      temporary = std::make_unique<TCellInfo>(QelGrid1, row, col);
      cell = temporary.get();
    }
    valueOf = [cell](const QString& Name) { return CellRowValue(*cell, Name); };
  } else if (kind == pkColumn && focused) {
    const TQelColumn* column = QelGrid1->Columns(col);
    valueOf = [column](const QString& Name) { return ColumnRowValue(*column, Name); };
  } else if (kind == pkGrid) {
    valueOf = [this](const QString& Name) { return GridRowValue(*QelGrid1, Name); };
  } else if (kind == pkReport) {
    valueOf = [this](const QString& Name) { return ReportRowValue(*DesignPrint, Name); };
  }

  TInspectorBatch batch(page);
  const TRows rows = GroupRows(kind, key, *QelGrid1);
  if (rows.empty()) return;
  if (CurrState == ssOpen) {
    for (size_t i = 0; i < rows.size(); ++i) page.RemoveItem(Index + 1);
    CurrState = ssClose;
    return;
  }
  // Each row goes just below the compound row, so the last shown goes in first.
  for (auto r = rows.rbegin(); r != rows.rend(); ++r) {
    TStrings* names = nullptr;
    Variant values = Variant::Null();
    if (r->List) {
      names = (this->*(r->List)).Names.get();
      values = (this->*(r->List)).Values;
    }
    TNotifyEvent edit;
    if (r->Editor) edit = [this, editor = r->Editor](TObject*) { (this->*editor)(); };
    page.InsertProperty(Index + 1, r->Name, r->Placeholder, r->Types, names, values, edit, r->Placeholder, ssOpen,
                        r->Caption);
  }
  if (valueOf) {
    for (const TSubRow& r : rows) {
      const QString name = r.Name.trimmed();
      const Variant value = valueOf(name);
      if (!value.IsNull()) page.SetPropValueByName(name, value);
    }
  }
  CurrState = ssOpen;
}

// A grouped grid refuses the filter buttons: the row then shows what the grid kept, not the
// value it was given.
void TfrmDesign::ShowFilterChange(const Variant& Value) {
  ApplyGridOption(qgoShowFilter, Value.ToBoolean());
  if (!GridPage()) return;
  TFlagScope updating(Updating);
  GridPage()->SetPropValueByName(QStringLiteral("qgoShowFilter"),
                                 Variant((QelGrid1->Options() & GridOptionBit(qgoShowFilter)) != 0));
}

}  // namespace qel
