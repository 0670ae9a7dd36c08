// The rows of the designer's four inspector pages, as data: name, kind, value list or editor,
// initial value. Every row shows its name; compound rows start closed.
#include <vector>

#include "designer/DesignGrid.h"
#include "designer/InspForm.h"
#include "designer/MaskEdt.h"
#include "designer/PropertyList.h"
#include "foundation/QelConsts.h"
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/controls/Mask.h"
#include "platform/core/Lists.h"
#include "platform/core/SysUtils.h"

namespace qel {

namespace {

// Kinds of a catalogue row.
enum TRowKind { rkBoolean, rkInteger, rkFloat, rkString, rkColor, rkEnum, rkEditor, rkStringEditor, rkSets };

// One inspector row. The tables below fill it by position, so a new field belongs at the end, and
// a row that sets a late field must spell out the ones before it, as "TabNextCol" does with two
// nullptrs to reach Default. List goes with rkEnum rows, Editor with the two editor kinds.
struct TCatalogueRow {
  const char* Name;
  TRowKind Kind;
  Variant Value;
  // A pointer to member, not to a list: the tables need no designer at hand, and Fill binds the
  // pointer to the designer it is given.
  TDesignValueList TfrmDesign::* List = nullptr;
  void (TfrmDesign::*Editor)() = nullptr;
  // The value drawn in normal weight when it differs from Value (Null: Value itself).
  Variant Default = Variant::Null();
};

// Turns a row kind into the inspector's set of types. rkStringEditor yields two members, a string
// that also has an editor. A kind without a case here ends in the empty set, so a new kind needs
// its own line.
TDataTypes TypesOf(TRowKind Kind) {
  switch (Kind) {
    case rkBoolean: return {dtBoolean};
    case rkInteger: return {dtInteger};
    case rkFloat: return {dtFloat};
    case rkString: return {dtString};
    case rkColor: return {dtColor};
    case rkEnum: return {dtEnum};
    case rkEditor: return {dtHasEditor};
    case rkStringEditor: return {dtString, dtHasEditor};
    case rkSets: return {dtSets};
  }
  return {};
}

Variant Text(const char* Value) { return Variant(QString::fromUtf8(Value)); }
// The fixed text of a compound row: "Frame" gives "(Frame)".
Variant Braced(const char* Name) { return Variant(QStringLiteral("(%1)").arg(QString::fromUtf8(Name))); }

using L = TDesignValueList TfrmDesign::*;
using E = void (TfrmDesign::*)();

// The Cell and Column pages in one list: most of their rows are attributes that a cell has and
// a column keeps as the default of its cells. Pages says which page has a row; a row on both
// may open a different editor on each.
enum TAttributePages { ofCell = 1, ofColumn = 2, ofBoth = 3 };

// Pages defaults to both pages. A row on both with an editor must name ColumnEditor too, since the
// Column page does not fall back on the Cell page's editor.
struct TAttributeRow {
  TCatalogueRow Row;  // with the Cell page's editor
  TAttributePages Pages = ofBoth;
  E ColumnEditor = nullptr;
};

// Picks one page's rows from the common table, in table order. GridColor is the initial BackColor
// on either page. "GraphicHorAlign" stands twice because its default differs: both rows start at
// 2, but the cell's compares with 0 and the column's with 2. Their page marks do not overlap, so a
// page still gets the row once.
std::vector<TCatalogueRow> AttributeRows(TColor GridColor, TAttributePages Page) {
  const Variant f(false), t(true), empty = Text("");
  // Short marks for the table: C for the Cell page, K for the Column page. A row without a mark is
  // on both.
  constexpr TAttributePages C = ofCell, K = ofColumn, Both = ofBoth;
  const TAttributeRow rows[] = {
      {{"AutoHeight", rkBoolean, f}},
      {{"BackColor", rkColor, Variant(int(GridColor))}},
      {{"BarCode", rkEditor, Text("(BarCode)"), nullptr, E(&TfrmDesign::SelBarCode)}, Both,
       E(&TfrmDesign::SelColumnBarCode)},
      {{"BiasColor", rkColor, Variant(0)}},
      {{"BiasDirection", rkEnum, Variant(0), L(&TfrmDesign::BiasDirectionNames)}},
      {{"BiasStyle", rkEnum, Variant(0), L(&TfrmDesign::PenStyleNames)}},
      {{"BiasWidth", rkInteger, Variant(1)}},
      {{"BrushStyle", rkEnum, Variant(0), L(&TfrmDesign::BrushStyleNames)}},
      {{"CellType", rkEnum, Variant(0), L(&TfrmDesign::CellTypeNames)}},
      {{"CharCase", rkEnum, Variant(0), L(&TfrmDesign::CharCaseNames)}},
      {{"Checked", rkBoolean, f}, C},
      {{"Cols", rkInteger, Variant(1)}, C},
      {{"ComboItemHeight", rkInteger, Variant(13)}},
      {{"Ctl3D", rkBoolean, f}, C},
      {{"Cursor", rkEnum, Variant(0), L(&TfrmDesign::CursorNames)}},
      {{"Digits", rkInteger, Variant(2)}},
      {{"DirectInput", rkBoolean, t}},
      {{"DropDownCount", rkInteger, Variant(7)}},
      {{"FieldName", rkStringEditor, empty, nullptr, E(&TfrmDesign::SelCellFieldName)}, Both,
       E(&TfrmDesign::SelFieldName)},
      {{"FixCell", rkBoolean, f}},
      {{"Font", rkEditor, Text("(TFont)"), nullptr, E(&TfrmDesign::SelFont)}, C},
      {{"FontAngle", rkInteger, Variant(0)}},
      {{"FormulaType", rkEnum, Variant(0), L(&TfrmDesign::FormulaTypeNames)}, K},
      {{"Frame", rkSets, Braced("Frame")}, C},
      {{"FrameColor", rkSets, Braced("FrameColor")}, C},
      {{"FrameStyle", rkSets, Braced("FrameStyle")}, C},
      {{"FrameWidth", rkSets, Braced("FrameWidth")}, C},
      {{"Graphic", rkEditor, Text("(TGraphic)"), nullptr, E(&TfrmDesign::SelGraphic)}, Both,
       E(&TfrmDesign::SelColumnGraphic)},
      {{"GraphicHorAlign", rkEnum, Variant(2), L(&TfrmDesign::AlignmentNames), nullptr, Variant(0)}, C},
      {{"GraphicHorAlign", rkEnum, Variant(2), L(&TfrmDesign::AlignmentNames)}, K},
      {{"GraphicMargin", rkSets, Braced("GraphicMargin")}},
      {{"GraphicVerAlign", rkEnum, Variant(2), L(&TfrmDesign::VerAlignmentNames)}},
      {{"Hint", rkString, empty}},
      {{"HorAlignment", rkEnum, Variant(0), L(&TfrmDesign::AlignmentNames)}},
      {{"ImageIndex", rkInteger, Variant(-1)}},
      {{"Increment", rkFloat, Variant(1.0)}},
      {{"ItemIndex", rkInteger, Variant(-1)}, C},
      {{"Items", rkEditor, Text("(TStrings)"), nullptr, E(&TfrmDesign::SelItems)}, Both,
       E(&TfrmDesign::SelColumnItems)},
      {{"LeftText", rkString, empty}, C},
      {{"Line", rkSets, Braced("Line")}, C},
      {{"Mask", rkStringEditor, empty, nullptr, E(&TfrmDesign::SelMask)}, Both, E(&TfrmDesign::SelColumnMask)},
      {{"MaxLength", rkInteger, Variant(0)}},
      {{"Name", rkString, empty}},
      {{"PasswordChar", rkString, Text("#0")}},
      {{"PhyWidth", rkFloat, Variant(0.0)}, K},
      {{"Printable", rkBoolean, t}},
      {{"PrintCurrencyLine", rkBoolean, t}},
      {{"ReadOnly", rkBoolean, f}},
      {{"RightText", rkString, empty}, C},
      {{"Rows", rkInteger, Variant(1)}, C},
      {{"ShowCurrencyLine", rkBoolean, t}},
      {{"ShrinkToFit", rkBoolean, f}},
      {{"Stretch", rkBoolean, f}},
      {{"StretchFine", rkBoolean, f}},
      {{"TabNextCol", rkInteger, Variant(1), nullptr, nullptr, Variant(-1)}, C},
      {{"TabNextRow", rkInteger, Variant(-1)}, C},
      {{"Tag", rkString, empty}},
      {{"Text", rkString, empty}, C},
      {{"TextMargin", rkSets, Braced("TextMargin")}},
      {{"ThousandSept", rkBoolean, t}},
      {{"Title", rkSets, Braced("Title")}, K},
      {{"TileGraphic", rkBoolean, f}},
      {{"Transparent", rkBoolean, f}},
      {{"TransparentColor", rkColor, Variant(0)}},
      {{"TrimZero", rkBoolean, f}},
      {{"ValueChecked", rkString, empty}},
      {{"ValueUnChecked", rkString, empty}},
      {{"ValueType", rkEnum, Variant(0), L(&TfrmDesign::ValueTypeNames)}},
      {{"VerAlignment", rkEnum, Variant(2), L(&TfrmDesign::VerAlignmentNames)}},
      {{"VerticalText", rkBoolean, f}},
      {{"VerticalTextSpace", rkInteger, Variant(3)}},
      {{"Visible", rkBoolean, t}, K},
      {{"Width", rkInteger, Variant(60)}, K},
      {{"WordWrap", rkBoolean, f}},
  };
  std::vector<TCatalogueRow> page;
  for (const TAttributeRow& row : rows) {
    // The page marks are bits: ofBoth is 3, and 3 & 2 is 2, so the row is kept for the Column
    // page; ofCell gives 1 & 2, which is 0, and is skipped.
    if ((row.Pages & Page) == 0) continue;
    page.push_back(row.Row);
    // Assigned even when null, so that no cell editor stays behind on the Column page. "Mask"
    // opens SelMask on the one page and SelColumnMask on the other.
    if (Page == ofColumn) page.back().Editor = row.ColumnEditor;
  }
  return page;
}

// The initial value of an enum row is a value of its list, not a position in it. "GridType" starts
// at 1, which its list pairs with "gtInvoice", the first name; "BorderStyle" 1 is "bsSingle", also
// the first. "Cols" and "Rows" start at 4 here and are brought in line with the grid by
// RefreshSizeRows.
std::vector<TCatalogueRow> GridRows() {
  const Variant f(false), t(true), empty = Text("");
  // The two colours with the top bit set are unsigned literals, so they are cast to int, the type
  // the other colours already have.
  return {
      {"AutoShowBlobField", rkBoolean, f},
      {"BackColor", rkColor, Variant(int(0x8000000C))},
      {"BackGround", rkEditor, Text("(TGraphic)"), nullptr, E(&TfrmDesign::SelBackGroundGraphic)},
      {"BorderStyle", rkEnum, Variant(1), L(&TfrmDesign::BorderStyleNames)},
      {"Color", rkColor, Variant(0xFFFFFF)},
      {"Cols", rkInteger, Variant(4)},
      {"Ctl3D", rkBoolean, t},
      {"CurrencyCellWidth", rkInteger, Variant(12)},
      {"CurrencyDecimalSeparatorColor", rkColor, Variant(0x0000FF)},
      {"CurrencyDigits", rkInteger, Variant(2)},
      {"CurrencySeparatorColor", rkColor, Variant(0xC0C0C0)},
      {"CurrencySymbol", rkString, empty},
      {"CurrencyThousandSeparatorColor", rkColor, Variant(0x008000)},
      {"Cursor", rkEnum, Variant(0), L(&TfrmDesign::CursorNames)},
      {"DefaultColWidth", rkInteger, Variant(60)},
      {"DefaultRowHeight", rkInteger, Variant(18)},
      {"ExportHiddenCol", rkBoolean, t},
      {"ExportHiddenRow", rkBoolean, t},
      {"FilterBeginRow", rkInteger, Variant(0)},
      {"FilterEndRow", rkInteger, Variant(-1)},
      {"FixColCount", rkInteger, Variant(0)},
      {"FixRowCount", rkInteger, Variant(0)},
      {"FocusColor", rkColor, Variant(0xCAB2A9)},
      {"Font", rkEditor, Text("(TFont)"), nullptr, E(&TfrmDesign::SelGridFont)},
      {"FooterRows", rkInteger, Variant(0)},
      {"GridType", rkEnum, Variant(1), L(&TfrmDesign::GridTypeNames)},
      {"HorzScrollTracking", rkBoolean, f},
      {"IncludeHiddenData", rkBoolean, f},
      {"LineColor", rkColor, Variant(0xC0C0C0)},
      {"LockBackGround", rkBoolean, t},
      {"Margin", rkSets, Braced("Margin")},
      {"MoveDirEnter", rkEnum, Variant(4), L(&TfrmDesign::MoveDirNames)},
      {"Options", rkSets, Braced("Options")},
      {"PhyMargin", rkSets, Braced("PhyMargin")},
      {"ResizeColOnRow", rkInteger, Variant(0)},
      {"ResizeRowOnCol", rkInteger, Variant(0)},
      {"Rows", rkInteger, Variant(4)},
      {"RTFLineSpace", rkFloat, Variant(0.0)},
      {"Scroll16Bitmap", rkEditor, Text("(TGraphic)"), nullptr, E(&TfrmDesign::SelScroll16Bitmap)},
      {"Scroll18Bitmap", rkEditor, Text("(TGraphic)"), nullptr, E(&TfrmDesign::SelScroll18Bitmap)},
      {"ShadowColor", rkColor, Variant(0)},
      {"ShowHint", rkBoolean, t},
      {"ShowGroupFooter", rkBoolean, t},
      {"ShowPagesLine", rkBoolean, f},
      {"SortBeginRow", rkInteger, Variant(0)},
      {"SortEndRow", rkInteger, Variant(-1)},
      {"Space", rkSets, Braced("Space")},
      {"TileBackGround", rkBoolean, f},
      {"TitleColor", rkColor, Variant(int(0x8000000F))},
      {"TitleHeight", rkInteger, Variant(20)},
      {"TitleLineColor", rkColor, Variant(0x808080)},
      {"TitleRows", rkInteger, Variant(0)},
      {"TitleWidth", rkInteger, Variant(40)},
      {"UnitType", rkEnum, Variant(0), L(&TfrmDesign::UnitTypeNames)},
      {"VertScrollTracking", rkBoolean, f},
      {"ViewScale", rkInteger, Variant(100)},
  };
}

// "PageSize" starts at 9 although BuildValueLists leaves its name list empty; the value has no
// name to match until the list is filled from the printer. "Orientation" 0 is "poPortrait", the
// first name of a list numbered from 0.
std::vector<TCatalogueRow> ReportRows() {
  const Variant f(false), t(true), empty = Text("");
  return {
      {"ColorPrinter", rkBoolean, t},
      {"DirectToPrinter", rkBoolean, f},
      {"DisablePrint", rkBoolean, f},
      {"DocumentName", rkString, empty},
      {"Footer", rkSets, Braced("Footer")},
      {"FooterColumns", rkInteger, Variant(0)},
      {"FooterRows", rkInteger, Variant(0)},
      {"HorzAutoCenter", rkBoolean, t},
      {"HorzSpaceToBreak", rkInteger, Variant(200)},
      {"ModalPreview", rkBoolean, t},
      {"Orientation", rkEnum, Variant(0), L(&TfrmDesign::OrientationNames)},
      {"PageColumns", rkInteger, Variant(1)},
      {"PageFooter", rkSets, Braced("PageFooter")},
      {"PageHeader", rkSets, Braced("PageHeader")},
      {"PageHeight", rkInteger, Variant(297)},
      {"PageMargins", rkSets, Braced("PageMargins")},
      {"PageSize", rkEnum, Variant(9), L(&TfrmDesign::PaperNames)},
      {"PageWidth", rkInteger, Variant(210)},
      {"PrintGridLine", rkBoolean, t},
      {"PrintZoom", rkInteger, Variant(100)},
      {"ReportTitle", rkSets, Braced("ReportTitle")},
      {"ShowProgress", rkBoolean, t},
      {"Summary", rkSets, Braced("Summary")},
      {"TitleColumns", rkInteger, Variant(0)},
      {"TitleRows", rkInteger, Variant(0)},
      {"VertAutoCenter", rkBoolean, f},
      {"VertSpaceToBreak", rkInteger, Variant(200)},
  };
}

// Rebuilds one page from its rows: the old rows are cleared, the page gets its dispatcher, and
// each row is added with its list, editor and default resolved against Designer. The callbacks
// hold Designer by reference, so it must outlive their use. The rows go in between BeginUpdate and
// EndUpdate, and Grow follows once the page is complete.
void Fill(TfrmDesign& Designer, TInspector& Page, const std::vector<TCatalogueRow>& Rows, TModifyEvent Dispatcher) {
  // The same forwarding is set on whichever page is filled, so the compound rows of the four pages
  // share one designer method, which can tell them apart by Sender.
  Page.OnClickSetsProp = [&Designer](TObject* Sender, int Index, const QString& Caption, TSetsState& State) {
    Designer.OnClickSetsPropEvent(Sender, Index, Caption, State);
  };
  Page.BeginUpdate();
  Page.SetReadOnly(false);
  Page.ClearProperties();
  Page.OnModify = std::move(Dispatcher);
  Page.SetNameWidth(110);
  for (const TCatalogueRow& row : Rows) {
    TStrings* names = nullptr;
    Variant values = Variant::Null();
    if (row.List) {
      // The page gets a plain pointer while the designer keeps ownership of the list.
      // BuildValueLists must therefore have run before, or this pointer is null.
      names = (Designer.*row.List).Names.get();
      values = (Designer.*row.List).Values;
    }
    TNotifyEvent edit;
    // The editor pointer is copied into the lambda. Capturing the row by reference would dangle,
    // as the vector of rows is a temporary of BuildPages and is gone before a user can open an
    // editor.
    if (row.Editor) edit = [&Designer, editor = row.Editor](TObject*) { (Designer.*editor)(); };
    const bool compound = row.Kind == rkSets;
    // Mostly the initial value serves as the default. The cell's "TabNextCol" shows the exception:
    // it starts at 1 but is compared with -1.
    Variant defaultValue = row.Default.IsNull() ? row.Value : row.Default;
    // Compound and pure editor rows show a fixed text such as "(TFont)" and not an attribute's
    // value, so they take an empty default. An rkStringEditor row such as "Mask" holds a real
    // value and keeps its own.
    if (compound || row.Kind == rkEditor) defaultValue = Variant(QString());
    Page.AddProperty(QString::fromUtf8(row.Name), row.Value, TypesOf(row.Kind), names, values, edit, defaultValue,
                     compound ? ssClose : ssOpen);
  }
  Page.SetItemIndex(0);
  Page.EndUpdate();
  Page.Grow();
}

// Builds the names and their values as two parallel sequences. With no Values given, each name's
// value is its position; otherwise Values must hold at least one entry per name, since it is
// indexed without a check. {"bsSingle", "bsNone"} with {1, 0} pairs "bsSingle" with 1 and "bsNone"
// with 0.
TDesignValueList List(std::initializer_list<const char*> Names, std::vector<int> Values) {
  TDesignValueList list;
  list.Names = std::make_unique<TStringList>();
  std::vector<Variant> values;
  int i = 0;
  for (const char* name : Names) {
    list.Names->Add(QString::fromLatin1(name));
    values.push_back(Variant(Values.empty() ? i : Values[size_t(i)]));
    ++i;
  }
  list.Values = Variant::Array(std::move(values));
  return list;
}

}  // namespace

// Fills the lists the enum rows point to, and has to run before BuildPages. Where no values are
// given, the order of the names is the data: picking "taCenter" yields 2, which the attribute
// handlers cast straight to TAlignment, so a name inserted in the middle would shift those after
// it. The pen, brush, bias direction and cursor names also serve as resource names of the
// drop-down samples, so they cannot be reworded here alone.
void TfrmDesign::BuildValueLists() {
  AlignmentNames = List({"taLeftJustify", "taRightJustify", "taCenter"}, {});
  VerAlignmentNames = List({"vtaTop", "vtaBottom", "vtaCenter"}, {});
  ValueTypeNames = List({"vtString", "vtWord", "vtInteger", "vtFloat", "vtNegInt", "vtPosFloat", "vtNegFloat",
                         "vtCurrency", "vtPercent", "vtChineseCurrency", "vtChineseLongCurr", "vtChineseShortCurr",
                         "vtChineseDate", "vtBarCode"},
                        {});
  CellTypeNames = List({"ctEdit", "ctCombo", "ctButton", "ctCheckBox", "ctDate", "ctRichEdit", "ctRadioButton",
                        "ctSpinEdit", "ctHyperLink", "ctMemo"},
                       {});
  PenStyleNames = List({"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame"}, {});
  BiasDirectionNames = List({"bdDown", "bdUp"}, {});
  BrushStyleNames = List({"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal", "bsBDiagonal", "bsCross",
                          "bsDiagCross"},
                         {});
  BorderStyleNames = List({"bsSingle", "bsNone"}, {1, 0});
  // The names are not in the order of their values: "gtInvoice" is 1 and "gtExcel" is 0, so the
  // values are spelled out.
  GridTypeNames = List({"gtInvoice", "gtExcel", "gtGrid"}, {1, 0, 2});
  MoveDirNames = List({"mdNone", "mdLeft", "mdTop", "mdRight", "mdBottom"}, {});
  UnitTypeNames = List({"utPixel", "utMillimeter", "utInch"}, {});
  CharCaseNames = List({"ecNormal", "ecUpperCase", "ecLowerCase"}, {});
  FormulaTypeNames = List({"ftNone", "ftSum", "ftCount", "ftMin", "ftMax", "ftAvg"}, {});
  OrientationNames = List({"poPortrait", "poLandscape"}, {});
  // Cursor values run downwards from 0, with a value for each of the 23 names. "crSize" and
  // "crSizeAll" share -22, so the value alone does not tell which of them was picked.
  CursorNames = List({"crDefault", "crNone", "crArrow", "crCross", "crIBeam", "crSize", "crSizeNESW", "crSizeNS",
                      "crSizeNWSE", "crSizeWE", "crUpArrow", "crHourGlass", "crDrag", "crNoDrop", "crHSplit",
                      "crVSplit", "crMultiDrag", "crSQLWait", "crNo", "crAppStart", "crHelp", "crHandPoint",
                      "crSizeAll"},
                     {0, -1, -2, -3, -4, -22, -6, -7, -8, -9, -10, -11, -12, -13, -14, -15, -16, -17, -18, -19,
                      -20, -21, -22});
  // GetSettings fills it from the printer.
  PaperNames = List({}, {});
}

// Needs the grid and the value lists in place. Each page gets its own dispatcher, called with the
// index of the changed row. The grid's colour is read once, as the initial "BackColor" of both
// attribute pages, and does not follow a later change of the grid.
void TfrmDesign::BuildPages() {
  const TColor color = QelGrid1->Color();
  Fill(*this, *CellPage(), AttributeRows(color, ofCell), [this](int Index) { OnModify(Index); });
  Fill(*this, *ColumnPage(), AttributeRows(color, ofColumn), [this](int Index) { OnColumnModify(Index); });
  Fill(*this, *GridPage(), GridRows(), [this](int Index) { OnGridModify(Index); });
  Fill(*this, *ReportPage(), ReportRows(), [this](int Index) { OnReportModify(Index); });
}

// Copies the grid's real size into the Grid page, the opposite way to a user's edit. Updating
// marks the writes as the designer's own, and ItemsChanged is called once, after both rows hold
// their new values.
void TfrmDesign::RefreshSizeRows() {
  Updating = true;
  GridPage()->SetPropValueByName(QStringLiteral("Cols"), Variant(QelGrid1->Cols()));
  GridPage()->SetPropValueByName(QStringLiteral("Rows"), Variant(QelGrid1->Rows()));
  GridPage()->ItemsChanged();
  Updating = false;
}

// Edits the mask of the focused cell and gives the result to the whole selection. Both boxes of
// the dialog start with the focused cell's mask, whatever the other cells of the block have.
// NeedCurrentCell comes first because the cell is then used without a null test, and a cancelled
// dialog returns before anything is marked as modified.
void TfrmDesign::SelMask() {
  if (!NeedCurrentCell()) return;
  TfrmMasks dialog(this);
  TCellInfo* cell = QelGrid1->GetSelCell();
  dialog.edtInput->SetText(cell->Mask());
  dialog.edtTest->SetEditMask(cell->Mask());
  if (dialog.ShowModal() != mrOk) return;
  SetModifiedTrue();
  const QString mask = dialog.edtInput->Text();
  Updating = true;
  // Shows the new mask in the row while Updating is set; the cells themselves get it from the call
  // below, not from this write.
  CellPage()->SetPropValueByName(QStringLiteral("Mask"), Variant(mask));
  Updating = false;
  ForSelectedAndBlock([&](TCellInfo& c) { c.SetMask(mask); });
}

}  // namespace qel
