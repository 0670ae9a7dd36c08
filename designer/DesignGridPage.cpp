// The Grid page both ways: the push writes the designer grid's settings and options into the
// page's rows, the dispatch sends an edited row by its name to the handler that sets one
// setting; the editors of the font and picture rows; the grid's size and zoom notifications,
// which keep the pages and the size boxes current while the user works in the grid itself.
#include <QHash>
#include <functional>
#include <vector>

#include "designer/DesignConversions.h"
#include "designer/DesignGrid.h"
#include "designer/GraphiEdit.h"
#include "designer/PropertyList.h"
#include "foundation/QelConsts.h"
#include "graphics/QelDialogs.h"
#include "graphics/QelFlatEdit.h"
#include "grid/model/QelColumn.h"
#include "grid/view/QelGrids.h"
#include "platform/core/SysUtils.h"
#include "platform/drawing/Picture.h"

namespace qel {

// Drives the inspector's Grid page from two tables: one of settings, each with a getter and a
// setter, and one of option names. UpdateGridProperty walks both to fill the page; OnGridModify
// takes an edited row's name, and DispatchGridKey looks it up in hashes built once from the same
// tables. A setting added to the table is therefore shown and editable without further code here.
// The Updating flag is shared by both directions: it is set while code writes to the page, and
// edits reported meanwhile are ignored. Handlers that change the grid set Modified.
const std::vector<TGridOptionName>& GridOptionNames() {
  static const std::vector<TGridOptionName> names = {
      {qgoShadow, "qgoShadow"},
      {qgoAlwaysShowEditor, "qgoAlwaysShowEditor"},
      {qgoRowSizing, "qgoRowSizing"},
      {qgoColSizing, "qgoColSizing"},
      {qgoHiddenSizing, "qgoHiddenSizing"},
      {qgoMultiSelect, "qgoMultiSelect"},
      {qgoShowColIndex, "qgoShowColIndex"},
      {qgoShowExcelTitle, "qgoShowExcelTitle"},
      {qgoEditing, "qgoEditing"},
      {qgoRowMoving, "qgoRowMoving"},
      {qgoColMoving, "qgoColMoving"},
      {qgoSorting, "qgoSorting"},
      {qgoShowFilter, "qgoShowFilter"},
      {qgoRowSelect, "qgoRowSelect"},
      {qgoCanCopy, "qgoCanCopy"},
      {qgoCanPaste, "qgoCanPaste"},
      {qgoCanSelectAll, "qgoCanSelectAll"},
      {qgoCanInsert, "qgoCanInsert"},
      {qgoCanAppend, "qgoCanAppend"},
      {qgoCanDelete, "qgoCanDelete"},
      {qgoConfirmDelete, "qgoConfirmDelete"},
      {qgoCanCut, "qgoCanCut"},
      {qgoAutoCalFormula, "qgoAutoCalFormula"},
      {qgoAutoSelectRow, "qgoAutoSelectRow"},
      {qgoAutoSelectCol, "qgoAutoSelectCol"},
      {qgoSelAllOnEdit, "qgoSelAllOnEdit"},
      {qgoShowHintSymbol, "qgoShowHintSymbol"},
      {qgoQuickShowHint, "qgoQuickShowHint"},
      {qgoShowSizeInfo, "qgoShowSizeInfo"},
      {qgoAutoNextRowCol, "qgoAutoNextRowCol"},
      {qgoAutoMerge, "qgoAutoMerge"},
      {qgoAlwaysShowButton, "qgoAlwaysShowButton"},
  };
  return names;
}

namespace {

using TGridGetter = std::function<Variant(TQelGrid&)>;
using TGridSetter = std::function<void(TfrmDesign&, const Variant&)>;

// A row of the page: its name as the page spells it, the setting it shows and what an edit of
// it does.
struct TGridProperty {
  // Spelled as in the page, because the push finds the row by it; the dispatch uses a lower-case
  // copy.
  QString Name;
  // Needs the grid alone, as showing a value has no side effects on the window.
  TGridGetter Get;
  // Takes the whole window, because some edits ask the user first or push pages again, and a
  // change has to reach Modified.
  TGridSetter Set;
};

// A setting read and written through the grid's own getter and setter.
template <typename C, typename R, typename D, typename T>
TGridProperty Plain(const char* Name, R (C::*Get)() const, void (D::*Set)(T), int Count = 0) {
  // C and D are deduced separately from the grid type because a getter or setter inherited from a
  // base class has that base in its pointer type. R and T are separate too, so a getter may return
  // another form of the value than the setter takes. Count is handed on to RowValueAs; it is
  // non-zero only for BorderStyle (2), ColumnTitleAlign (3), GridType (3) and MoveDirEnter (5).
  return {QString::fromLatin1(Name), [Get](TQelGrid& g) { return RowValueOf((g.*Get)()); },
          [Set, Count](TfrmDesign& d, const Variant& v) {
            (d.QelGrid1->*Set)(RowValueAs<T>(v, Count));
            // Set here as well as in OnGridModify, so a setter reached by calling DispatchGridKey
            // directly also counts as a change. It follows the setter, so one that throws does not
            // get this far.
            d.Modified = true;
          }};
}

// The rows in the order the push writes them; every one of them is also a key of the dispatch.
const std::vector<TGridProperty>& GridProperties() {
  using G = TQelGrid;
  // UnitType, Cols and Rows are written out by hand because their edits go through window methods:
  // the unit needs both pages pushed again, and a new count needs the user's consent. Using Plain
  // for them would skip those steps. The vector must not change once built, as GridKeys keeps
  // pointers to its elements.
  static const std::vector<TGridProperty> rows = {
      Plain("PhyLeftMargin", &G::PhyLeftMargin, &G::SetPhyLeftMargin),
      Plain("PhyTopMargin", &G::PhyTopMargin, &G::SetPhyTopMargin),
      Plain("PhyRightMargin", &G::PhyRightMargin, &G::SetPhyRightMargin),
      Plain("PhyBottomMargin", &G::PhyBottomMargin, &G::SetPhyBottomMargin),
      {QStringLiteral("UnitType"), [](G& g) { return Variant(int(g.UnitType())); },
       [](TfrmDesign& d, const Variant& v) { d.UnitTypeChange(v); }},
      Plain("ExportHiddenCol", &G::ExportHiddenCol, &G::SetExportHiddenCol),
      Plain("ExportHiddenRow", &G::ExportHiddenRow, &G::SetExportHiddenRow),
      Plain("AutoShowBlobField", &G::AutoShowBlobField, &G::SetAutoShowBlobField),
      Plain("LeftMargin", &G::LeftMargin, &G::SetLeftMargin),
      Plain("TopMargin", &G::TopMargin, &G::SetTopMargin),
      Plain("RightMargin", &G::RightMargin, &G::SetRightMargin),
      Plain("BottomMargin", &G::BottomMargin, &G::SetBottomMargin),
      Plain("LeftSpace", &G::LeftSpace, &G::SetLeftSpace),
      Plain("TopSpace", &G::TopSpace, &G::SetTopSpace),
      Plain("RightSpace", &G::RightSpace, &G::SetRightSpace),
      Plain("BottomSpace", &G::BottomSpace, &G::SetBottomSpace),
      Plain("DefaultRowHeight", &G::DefaultRowHeight, &G::SetDefaultRowHeight),
      Plain("DefaultColWidth", &G::DefaultColWidth, &G::SetDefaultColWidth),
      Plain("RTFLineSpace", &G::RTFLineSpace, &G::SetRTFLineSpace),
      Plain("ShowGroupFooter", &G::ShowGroupFooter, &G::SetShowGroupFooter),
      Plain("ShowPagesLine", &G::ShowPagesLine, &G::SetShowPagesLine),
      Plain("FooterRows", &G::FooterRows, &G::SetFooterRows),
      Plain("TitleRows", &G::TitleRows, &G::SetTitleRows),
      Plain("IncludeHiddenData", &G::IncludeHiddenData, &G::SetIncludeHiddenData),
      Plain("BackColor", &G::BackColor, &G::SetBackColor),
      Plain("BorderStyle", &G::BorderStyle, &G::SetBorderStyle, 2),
      Plain("Color", &G::Color, &G::SetColor),
      {QStringLiteral("Cols"), [](G& g) { return Variant(g.Cols()); },
       [](TfrmDesign& d, const Variant& v) { d.GridColsChange(v); }},
      {QStringLiteral("Rows"), [](G& g) { return Variant(g.Rows()); },
       [](TfrmDesign& d, const Variant& v) { d.GridRowsChange(v); }},
      Plain("ColumnTitleAlign", &G::ColumnTitleAlign, &G::SetColumnTitleAlign, 3),
      Plain("Ctl3D", &G::Ctl3D, &G::SetCtl3D),
      Plain("Cursor", &G::Cursor, &G::SetCursor),
      Plain("FixColCount", &G::FixColCount, &G::SetFixColCount),
      Plain("FixRowCount", &G::FixRowCount, &G::SetFixRowCount),
      Plain("GridType", &G::GridType, &G::SetGridType, 3),
      Plain("LineColor", &G::LineColor, &G::SetLineColor),
      Plain("ResizeColOnRow", &G::ResizeColOnRow, &G::SetResizeColOnRow),
      Plain("ResizeRowOnCol", &G::ResizeRowOnCol, &G::SetResizeRowOnCol),
      Plain("ShadowColor", &G::ShadowColor, &G::SetShadowColor),
      Plain("ShowHint", &G::ShowHint, &G::SetShowHint),
      Plain("SortBeginRow", &G::SortBeginRow, &G::SetSortBeginRow),
      Plain("SortEndRow", &G::SortEndRow, &G::SetSortEndRow),
      Plain("FilterBeginRow", &G::FilterBeginRow, &G::SetFilterBeginRow),
      Plain("FilterEndRow", &G::FilterEndRow, &G::SetFilterEndRow),
      Plain("CurrencySymbol", &G::CurrencySymbol, &G::SetCurrencySymbol),
      Plain("CurrencyDecimalSeparatorColor", &G::CurrencyDecimalSeparatorColor, &G::SetCurrencyDecimalSeparatorColor),
      Plain("CurrencyThousandSeparatorColor", &G::CurrencyThousandSeparatorColor,
            &G::SetCurrencyThousandSeparatorColor),
      Plain("CurrencyCellWidth", &G::CurrencyCellWidth, &G::SetCurrencyCellWidth),
      Plain("CurrencyDigits", &G::CurrencyDigits, &G::SetCurrencyDigits),
      Plain("TitleColor", &G::TitleColor, &G::SetTitleColor),
      Plain("TitleHeight", &G::TitleHeight, &G::SetTitleHeight),
      Plain("TitleWidth", &G::TitleWidth, &G::SetTitleWidth),
      Plain("CurrencySeparatorColor", &G::CurrencySeparatorColor, &G::SetCurrencySeparatorColor),
      Plain("TileBackGround", &G::TileBackGround, &G::SetTileBackGround),
      Plain("FocusColor", &G::FocusColor, &G::SetFocusColor),
      Plain("LockBackGround", &G::LockBackGround, &G::SetLockBackGround),
      Plain("HorzScrollTracking", &G::HorzScrollTracking, &G::SetHorzScrollTracking),
      Plain("VertScrollTracking", &G::VertScrollTracking, &G::SetVertScrollTracking),
      Plain("ViewScale", &G::ViewScale, &G::SetViewScale),
      Plain("MoveDirEnter", &G::MoveDirEnter, &G::SetMoveDirEnter, 5),
      Plain("TitleLineColor", &G::TitleLineColor, &G::SetTitleLineColor),
  };
  return rows;
}

// The dispatch's keys: every row's lower-case name, and each option under its full name
// ("qgoshadow") and its short one ("shadow").
struct TGridKeys {
  // Points into the static vector of GridProperties and owns nothing.
  QHash<QString, const TGridProperty*> Rows;
  // Holds two keys for each option, both leading to the same value.
  QHash<QString, TQelGridOption> Options;
};

// Gives the lookup tables for DispatchGridKey, built on first use from the two lists, so that an
// edit costs a hash lookup instead of a search through the rows.
const TGridKeys& GridKeys() {
  static const TGridKeys keys = [] {
    TGridKeys k;
    // The loop variable has to stay a reference: with a copy, the stored address would dangle
    // after each turn. Names must differ by more than case, since a second insert under the same
    // key replaces the first.
    for (const TGridProperty& row : GridProperties()) k.Rows.insert(row.Name.toLower(), &row);
    for (const TGridOptionName& option : GridOptionNames()) {
      const QString full = QString::fromLatin1(option.Name).toLower();
      k.Options.insert(full, option.Option);
      // Drops the three letters "qgo", so "qgorowsizing" is also found as "rowsizing". The prefix
      // length is fixed, so a name with another prefix would get a wrong short key.
      k.Options.insert(full.mid(3), option.Option);
    }
    return k;
  }();
  return keys;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The push

// All 32 options are written, so that no option row shows a value from before a load.
void TfrmDesign::UpdateGridProperty() {
  TInspector* page = GridPage();
  // Without a page there is nothing to fill, so callers may push at any time.
  if (!page) return;
  // While this is set, OnGridModify returns at once, so values written below cannot come back as
  // edits by the user. The former value returns at the end, which keeps a push inside another one
  // covered.
  TFlagScope updating(Updating);
  for (const TGridProperty& row : GridProperties()) page->SetPropValueByName(row.Name, row.Get(*QelGrid1));
  // Read once as a bit set; each row below then shows true when its option's bit is in it.
  const TQelGridOptions options = QelGrid1->Options();
  for (const TGridOptionName& option : GridOptionNames())
    page->SetPropValueByName(QString::fromLatin1(option.Name), Variant((options & GridOptionBit(option.Option)) != 0));
  // Called once after the last write rather than per row.
  page->ItemsChanged();
}

// ---------------------------------------------------------------------------------------------
// The dispatch

void TfrmDesign::OnGridModify(int Item) {
  // A value written by a push is not an edit and must not be sent back to the grid.
  if (Updating) return;
  // The hash lookup is exact, so the name is brought to the form of the keys: " TitleRows "
  // becomes "titlerows".
  const QString key = GridPage()->PropName(Item).trimmed().toLower();
  // Read before the dispatch, because a handler may rewrite the page; UnitTypeChange, for one,
  // pushes every row again.
  const Variant value = GridPage()->GetPropValue(Item);
  // A value the grid refuses changes nothing.
  DispatchGridKey(key, value);
  Modified = true;
}

// Tries the options before the settings, so an option's short name would hide a setting of the
// same name. No two coincide at present; a new row or option has to keep it so. The key must
// already be trimmed and in lower case.
bool TfrmDesign::DispatchGridKey(const QString& Key, const Variant& Value) {
  const TGridKeys& keys = GridKeys();
  if (const auto option = keys.Options.constFind(Key); option != keys.Options.constEnd()) {
    // This option has a handler of its own and gets the raw value; the others are plain on or off
    // switches.
    if (*option == qgoShowFilter)
      ShowFilterChange(Value);  // a grouped grid refuses it, and the row shows that
    else
      ApplyGridOption(*option, Value.ToBoolean());
    return true;
  }
  const auto row = keys.Rows.constFind(Key);
  // Nothing has been changed at this point, so the caller can treat the name as unknown.
  if (row == keys.Rows.constEnd()) return false;
  (*row)->Set(*this, Value);
  return true;
}

void TfrmDesign::ApplyGridOption(TQelGridOption Option, bool Value) {
  const TQelGridOptions bit = GridOptionBit(Option);
  const TQelGridOptions options = QelGrid1->Options();
  // The whole set is written back with one bit altered. With options 0101 and bit 0100, true
  // leaves 0101 and false gives 0001; the other options keep their state.
  QelGrid1->SetOptions(Value ? options | bit : options & ~bit);
  Modified = true;
}

// A new count clears the table: asked first. No shows the unchanged count again.
void TfrmDesign::GridCountChange(bool Columns, const Variant& Value) {
  // Keeps a count written by a push from raising the question.
  if (Updating) return;
  const int count = Value.ToInteger();
  const QString name = Columns ? QStringLiteral("Cols") : QStringLiteral("Rows");
  // The grid is touched only after IDYES; every other answer takes the path back.
  if (MessageBox(LoadResString(SClearContentTip), LoadResString(SErrorCaption), MB_YESNO | MB_ICONINFORMATION) != IDYES) {
    // The row still holds what the user typed. With 5 columns in the grid and 8 typed, this puts 5
    // back.
    GridPage()->SetPropValueByName(name, Variant(Columns ? QelGrid1->Cols() : QelGrid1->Rows()));
    return;
  }
  {
    // Covers the resize, so page edits reported while the grid rebuilds are ignored. The braces
    // end the scope right after it, and the flag is restored even if the setter throws.
    TFlagScope updating(Updating);
    if (Columns) QelGrid1->SetCols(count);
    else QelGrid1->SetRows(count);
  }
  Modified = true;
}

// The physical values both pages show change with the unit.
void TfrmDesign::UnitTypeChange(const Variant& Value) {
  // The unit has to change before the two pushes, which read the physical values back from the
  // grid; in the other order the pages would keep figures in the old unit.
  QelGrid1->SetUnitType(TUnitType(Ordinal(Value, 3)));
  Modified = true;
  // The current cell has not moved, so the Cell page is refreshed by calling its select handler
  // directly.
  QelGrid1AfterSelectCell(QelGrid1->GetRealRow(), QelGrid1->GetRealCol());
  UpdateGridProperty();
}

// ---------------------------------------------------------------------------------------------
// The editors

void TfrmDesign::SelGridFont() {
  // The dialog is loaded with the grid's font each time, so it does not open on a font left from
  // another use. Cancelling leaves the grid and Modified as they were.
  FontDialog->SetFont(QelGrid1->Font());
  if (FontDialog->Execute()) {
    Modified = true;
    QelGrid1->SetFont(*FontDialog->Font());
  }
  // Reached after both confirming and cancelling.
  FocusGrid();
}

// Shared by the three picture rows, which differ only in the picture they start from and the
// setter they pass. Assign runs before this function returns, while the local editor still exists,
// and is not called at all when the dialog is cancelled.
void TfrmDesign::EditGridPicture(const TPicture* Picture, const std::function<void(const TPicture*)>& Assign) {
  TPictureEditor editor(this);
  editor.SetPicture(Picture);
  if (!editor.Execute()) return;
  Modified = true;
  Assign(editor.Picture());
}

// The lambda may capture this freely, since EditGridPicture calls it before returning and does not
// store it. The two scroll bitmap editors below work the same way.
void TfrmDesign::SelBackGroundGraphic() {
  EditGridPicture(QelGrid1->BackGround(), [this](const TPicture* p) { QelGrid1->SetBackGround(p); });
}

void TfrmDesign::SelScroll16Bitmap() {
  EditGridPicture(QelGrid1->Scroll16Bitmap(), [this](const TPicture* p) { QelGrid1->SetScroll16Bitmap(p); });
}

void TfrmDesign::SelScroll18Bitmap() {
  EditGridPicture(QelGrid1->Scroll18Bitmap(), [this](const TPicture* p) { QelGrid1->SetScroll18Bitmap(p); });
}

// ---------------------------------------------------------------------------------------------
// The grid's notifications

void TfrmDesign::OnChangeEvent(TObject*, int) {
  // Comes before the early return, so a change made in the grid counts even when no cell is
  // current or the page is absent.
  Modified = true;
  int row = 0, col = 0;
  if (!ColumnPage() || !CurrentCell(row, col)) return;
  TFlagScope updating(Updating);
  // Shows the width of the current column, whichever column or row the notification was about; its
  // arguments are not used.
  ColumnPage()->SetPropValueByName(QStringLiteral("Width"), Variant(QelGrid1->Columns(col)->Width()));
  ColumnPage()->Invalidate();
  // A size typed into a box keeps its text as typed.
  if (!SizeBoxUpdating) UpdateSizeBoxes(row, col);
}

// Brings the ViewScale row in line with a zoom made in the grid. Unlike OnChangeEvent it leaves
// Modified alone.
void TfrmDesign::OnViewScaleChange(TObject*) {
  if (!GridPage()) return;
  // Without this, the write below could be taken for an edit and set the scale on the grid again.
  TFlagScope updating(Updating);
  GridPage()->SetPropValueByName(QStringLiteral("ViewScale"), Variant(QelGrid1->ViewScale()));
  GridPage()->Invalidate();
}

// Whole pixels, or two decimals in millimetres and inches.
void TfrmDesign::UpdateSizeBoxes(int Row, int Col) {
  // OnChangeEvent checks this flag before calling here, so a size notification raised while the
  // boxes are being written does not write them a second time.
  TFlagScope sizing(SizeBoxUpdating);
  // Pixel sizes are whole numbers, so a height of 24 shows as "24". In the other units the
  // physical size is read instead, and 7.5 shows as "7.50".
  if (QelGrid1->UnitType() == utPixel) {
    edtRowHeight->SetText(QString::number(QelGrid1->GetRowHeight(Row)));
    edtColWidth->SetText(QString::number(QelGrid1->GetColWidth(Col)));
  } else {
    edtRowHeight->SetText(Format(QStringLiteral("%.2f"), {Variant(QelGrid1->GetPhyRowHeight(Row))}));
    edtColWidth->SetText(Format(QStringLiteral("%.2f"), {Variant(QelGrid1->GetPhyColWidth(Col))}));
  }
}

}  // namespace qel
