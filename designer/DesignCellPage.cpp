// The Cell page both ways: the push writes the current cell into the page's rows, the dispatch
// sends an edited row by its name to the handler that sets one attribute of the selected cell
// (and of every cell of the selected block, by the handler's pattern).
#include <QHash>
#include <functional>
#include <memory>
#include <vector>

#include "designer/DesignAttributes.h"
#include "designer/DesignGrid.h"
#include "designer/PropertyList.h"
#include "foundation/QelConsts.h"
#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "grid/model/QelColumnTitle.h"
#include "grid/view/QelGrids.h"

namespace qel {

namespace {

using TCellValue = std::function<Variant(const TCellInfo&)>;


// The rows the push writes, in its order, each with the attribute it shows.
const std::vector<std::pair<QString, TCellValue>>& PushedRows() {
  // The lambda runs once, on the first call; later calls return a reference to the same vector,
  // which stays valid for the life of the program. No stored getter holds a cell: each receives
  // the cell as its argument, so one table serves whichever cell is pushed or queried.
  static const std::vector<std::pair<QString, TCellValue>> rows = [] {
    std::vector<std::pair<QString, TCellValue>> r;
    // Name is a lookup key, not a label: WriteRows hands it to the page to find the row, and
    // RowValue compares it with the requested name. A renamed entry therefore has to stay in step
    // with the page's row names and with the callers of CellRowValue.
    auto add = [&r](const char* Name, TCellValue Value) { r.emplace_back(Latin(Name), std::move(Value)); };
    add("Text", [](const TCellInfo& c) { return Variant(c.Text()); });
    // Enum and colour attributes are cast to int here and below, so the Variant carries a plain
    // number instead of an enum type.
    add("HorAlignment", [](const TCellInfo& c) { return Variant(int(c.Alignment())); });
    add("ReadOnly", [](const TCellInfo& c) { return Variant(c.ReadOnly()); });
    add("BackColor", [](const TCellInfo& c) { return Variant(int(c.BackColor())); });
    add("Rows", [](const TCellInfo& c) { return Variant(c.Rows()); });
    add("Cols", [](const TCellInfo& c) { return Variant(c.Cols()); });
    add("FixCell", [](const TCellInfo& c) { return Variant(c.FixCell()); });
    add("LeftText", [](const TCellInfo& c) { return Variant(c.LeftText()); });
    add("RightText", [](const TCellInfo& c) { return Variant(c.RightText()); });
    add("WordWrap", [](const TCellInfo& c) { return Variant(c.WordWrap()); });
    add("Name", [](const TCellInfo& c) { return Variant(c.Name()); });
    add("Mask", [](const TCellInfo& c) { return Variant(c.Mask()); });
    add("AutoHeight", [](const TCellInfo& c) { return Variant(c.AutoHeight()); });
    add("CellType", [](const TCellInfo& c) { return Variant(int(c.CellType())); });
    add("GraphicHorAlign", [](const TCellInfo& c) { return Variant(int(c.GraphicHorAlignment())); });
    add("GraphicVerAlign", [](const TCellInfo& c) { return Variant(int(c.GraphicVerAlignment())); });
    add("GraphicLMargin", [](const TCellInfo& c) { return Variant(int(c.GraphicLMargin())); });
    add("GraphicTMargin", [](const TCellInfo& c) { return Variant(int(c.GraphicTMargin())); });
    add("GraphicRMargin", [](const TCellInfo& c) { return Variant(int(c.GraphicRMargin())); });
    add("GraphicBMargin", [](const TCellInfo& c) { return Variant(int(c.GraphicBMargin())); });
    add("TextLMargin", [](const TCellInfo& c) { return Variant(int(c.TextLMargin())); });
    add("TextTMargin", [](const TCellInfo& c) { return Variant(int(c.TextTMargin())); });
    add("TextRMargin", [](const TCellInfo& c) { return Variant(int(c.TextRMargin())); });
    add("TextBMargin", [](const TCellInfo& c) { return Variant(int(c.TextBMargin())); });
    add("BiasColor", [](const TCellInfo& c) { return Variant(int(c.BiasColor())); });
    add("Checked", [](const TCellInfo& c) { return Variant(c.Checked()); });
    // One row per entry of Sides, named from the side plus a suffix: a side named "Left" would
    // give "LeftLine". The init capture copies the side into the getter, because the getter runs
    // long after the loop variable s is gone.
    for (const TSideNames& s : Sides)
      r.emplace_back(Latin(s.Name) + "Line", [side = s.Side](const TCellInfo& c) { return Variant(c.Line(side)); });
    // Row names and getter names may differ, as here with ThousandSeparators. The string is what
    // both lookups use, so correcting its spelling alone would change which row is found.
    add("ThousandSept", [](const TCellInfo& c) { return Variant(c.ThousandSeparators()); });
    add("ValueType", [](const TCellInfo& c) { return Variant(int(c.ValueType())); });
    add("Digits", [](const TCellInfo& c) { return Variant(c.Digits()); });
    // The character becomes a one-character string. For a password character of 0 that string
    // holds a single NUL character instead of being empty, which is why WriteRows replaces it with
    // "#0" afterwards.
    add("PasswordChar", [](const TCellInfo& c) { return Variant(QString(QChar(c.PasswordChar()))); });
    add("MaxLength", [](const TCellInfo& c) { return Variant(c.MaxLength()); });
    add("DirectInput", [](const TCellInfo& c) { return Variant(c.DirectInput()); });
    for (const TSideNames& s : Sides)
      r.emplace_back(Latin(s.Name) + "Frame", [side = s.Side](const TCellInfo& c) { return Variant(c.Frame(side)); });
    add("TileGraphic", [](const TCellInfo& c) { return Variant(c.TileGraphic()); });
    add("Stretch", [](const TCellInfo& c) { return Variant(c.Stretch()); });
    add("StretchFine", [](const TCellInfo& c) { return Variant(c.StretchFine()); });
    add("Tag", [](const TCellInfo& c) { return Variant(c.Tag()); });
    add("VerticalText", [](const TCellInfo& c) { return Variant(c.VerticalText()); });
    for (const TSideNames& s : Sides)
      r.emplace_back(Latin(s.Name) + "FrameWidth", [side = s.Side](const TCellInfo& c) { return Variant(c.FrameWidth(side)); });
    // The frame rows are added in separate passes over Sides, so the table holds the widths of all
    // sides first, then all colours, then all styles. Merging the loops would interleave them and
    // change the order in which the push writes the rows.
    for (const TSideNames& s : Sides)
      r.emplace_back(Latin(s.Name) + "FrameColor", [side = s.Side](const TCellInfo& c) { return Variant(int(c.FrameColor(side))); });
    for (const TSideNames& s : Sides)
      r.emplace_back(Latin(s.Name) + "FrameStyle", [side = s.Side](const TCellInfo& c) { return Variant(int(c.FrameStyle(side))); });
    add("BiasDirection", [](const TCellInfo& c) { return Variant(int(c.BiasDirection())); });
    add("BiasStyle", [](const TCellInfo& c) { return Variant(int(c.BiasStyle())); });
    add("BiasWidth", [](const TCellInfo& c) { return Variant(c.BiasWidth()); });
    add("TransparentColor", [](const TCellInfo& c) { return Variant(int(c.TransparentColor())); });
    add("Transparent", [](const TCellInfo& c) { return Variant(c.Transparent()); });
    // The capital M belongs to the key. RowValue ignores case, so "veralignment" finds this entry
    // too, but WriteRows passes the name to the page exactly as spelled here.
    add("VerAlignMent", [](const TCellInfo& c) { return Variant(int(c.VerAlignment())); });
    add("ComboItemHeight", [](const TCellInfo& c) { return Variant(c.ComboItemHeight()); });
    add("ImageIndex", [](const TCellInfo& c) { return Variant(c.ImageIndex()); });
    add("Ctl3D", [](const TCellInfo& c) { return Variant(c.Ctl3D()); });
    add("Cursor", [](const TCellInfo& c) { return Variant(int(c.Cursor())); });
    add("Hint", [](const TCellInfo& c) { return Variant(c.Hint()); });
    add("Increment", [](const TCellInfo& c) { return Variant(c.Increment()); });
    add("ItemIndex", [](const TCellInfo& c) { return Variant(c.ItemIndex()); });
    add("BrushStyle", [](const TCellInfo& c) { return Variant(int(c.BrushStyle())); });
    add("ValueChecked", [](const TCellInfo& c) { return Variant(c.ValueChecked()); });
    add("ValueUnChecked", [](const TCellInfo& c) { return Variant(c.ValueUnChecked()); });
    add("FieldName", [](const TCellInfo& c) { return Variant(c.FieldName()); });
    add("TrimZero", [](const TCellInfo& c) { return Variant(c.TrimZero()); });
    add("FontAngle", [](const TCellInfo& c) { return Variant(c.FontAngle()); });
    add("ShrinkToFit", [](const TCellInfo& c) { return Variant(c.ShrinkToFit()); });
    add("Printable", [](const TCellInfo& c) { return Variant(c.Printable()); });
    add("PrintCurrencyLine", [](const TCellInfo& c) { return Variant(c.PrintCurrencyLine()); });
    add("VerticalTextSpace", [](const TCellInfo& c) { return Variant(c.VerticalTextSpace()); });
    add("TabNextRow", [](const TCellInfo& c) { return Variant(c.TabNextRow()); });
    add("TabNextCol", [](const TCellInfo& c) { return Variant(c.TabNextCol()); });
    add("ShowCurrencyLine", [](const TCellInfo& c) { return Variant(c.ShowCurrencyLine()); });
    add("DropDownCount", [](const TCellInfo& c) { return Variant(c.DropDownCount()); });
    add("CharCase", [](const TCellInfo& c) { return Variant(int(c.CharCase())); });
    return r;
  }();
  return rows;
}

using TColumnValue = std::function<Variant(const TQelColumn&)>;

// The Column page rows the push writes, in its order, each with the column default it shows.
const std::vector<std::pair<QString, TColumnValue>>& PushedColumnRows() {
  // Built once like the cell table, but its getters read a TQelColumn. Attributes that exist only
  // per cell, such as Text, Rows, Cols, Checked and the line and frame rows, have no entry here,
  // so ColumnRowValue answers Null for them.
  static const std::vector<std::pair<QString, TColumnValue>> rows = [] {
    std::vector<std::pair<QString, TColumnValue>> r;
    auto add = [&r](const char* Name, TColumnValue Value) { r.emplace_back(Latin(Name), std::move(Value)); };
    add("HorAlignment", [](const TQelColumn& c) { return Variant(int(c.Alignment())); });
    add("ReadOnly", [](const TQelColumn& c) { return Variant(c.ReadOnly()); });
    add("BackColor", [](const TQelColumn& c) { return Variant(int(c.BackColor())); });
    add("FixCell", [](const TQelColumn& c) { return Variant(c.FixCell()); });
    add("WordWrap", [](const TQelColumn& c) { return Variant(c.WordWrap()); });
    add("Mask", [](const TQelColumn& c) { return Variant(c.Mask()); });
    add("AutoHeight", [](const TQelColumn& c) { return Variant(c.AutoHeight()); });
    add("CellType", [](const TQelColumn& c) { return Variant(int(c.CellType())); });
    add("GraphicHorAlign", [](const TQelColumn& c) { return Variant(int(c.GraphicHorAlignment())); });
    add("GraphicVerAlign", [](const TQelColumn& c) { return Variant(int(c.GraphicVerAlignment())); });
    add("GraphicLMargin", [](const TQelColumn& c) { return Variant(int(c.GraphicLMargin())); });
    add("GraphicTMargin", [](const TQelColumn& c) { return Variant(int(c.GraphicTMargin())); });
    add("GraphicRMargin", [](const TQelColumn& c) { return Variant(int(c.GraphicRMargin())); });
    add("GraphicBMargin", [](const TQelColumn& c) { return Variant(int(c.GraphicBMargin())); });
    add("TextLMargin", [](const TQelColumn& c) { return Variant(int(c.TextLMargin())); });
    add("TextTMargin", [](const TQelColumn& c) { return Variant(int(c.TextTMargin())); });
    add("TextRMargin", [](const TQelColumn& c) { return Variant(int(c.TextRMargin())); });
    add("TextBMargin", [](const TQelColumn& c) { return Variant(int(c.TextBMargin())); });
    add("BiasColor", [](const TQelColumn& c) { return Variant(int(c.BiasColor())); });
    add("ThousandSept", [](const TQelColumn& c) { return Variant(c.ThousandSeparators()); });
    add("ValueType", [](const TQelColumn& c) { return Variant(int(c.ValueType())); });
    add("Digits", [](const TQelColumn& c) { return Variant(c.Digits()); });
    // As in the cell table, character 0 yields a string holding one NUL character, which WriteRows
    // then overwrites on the page.
    add("PasswordChar", [](const TQelColumn& c) { return Variant(QString(QChar(c.PasswordChar()))); });
    add("MaxLength", [](const TQelColumn& c) { return Variant(c.MaxLength()); });
    add("DirectInput", [](const TQelColumn& c) { return Variant(c.DirectInput()); });
    add("TileGraphic", [](const TQelColumn& c) { return Variant(c.TileGraphic()); });
    add("Stretch", [](const TQelColumn& c) { return Variant(c.Stretch()); });
    add("StretchFine", [](const TQelColumn& c) { return Variant(c.StretchFine()); });
    add("VerticalText", [](const TQelColumn& c) { return Variant(c.VerticalText()); });
    add("BiasDirection", [](const TQelColumn& c) { return Variant(int(c.BiasDirection())); });
    add("BiasStyle", [](const TQelColumn& c) { return Variant(int(c.BiasStyle())); });
    add("BiasWidth", [](const TQelColumn& c) { return Variant(c.BiasWidth()); });
    add("TransparentColor", [](const TQelColumn& c) { return Variant(int(c.TransparentColor())); });
    add("Transparent", [](const TQelColumn& c) { return Variant(c.Transparent()); });
    add("VerAlignMent", [](const TQelColumn& c) { return Variant(int(c.VerAlignment())); });
    add("ComboItemHeight", [](const TQelColumn& c) { return Variant(c.ComboItemHeight()); });
    add("ImageIndex", [](const TQelColumn& c) { return Variant(c.ImageIndex()); });
    add("Cursor", [](const TQelColumn& c) { return Variant(int(c.Cursor())); });
    add("Hint", [](const TQelColumn& c) { return Variant(c.Hint()); });
    add("Increment", [](const TQelColumn& c) { return Variant(c.Increment()); });
    add("BrushStyle", [](const TQelColumn& c) { return Variant(int(c.BrushStyle())); });
    // Visible, Width and PhyWidth exist only in this table. Asking CellRowValue for "Width" gives
    // Null, while ColumnRowValue returns the column's width.
    add("Visible", [](const TQelColumn& c) { return Variant(c.Visible()); });
    add("Width", [](const TQelColumn& c) { return Variant(c.Width()); });
    add("PhyWidth", [](const TQelColumn& c) { return Variant(c.PhyWidth()); });
    // Alignment, Caption and Color come from the column's title, unlike HorAlignment and BackColor
    // above, which are the column's own. The getters dereference Title(), so a column passed to
    // them must have one.
    add("Alignment", [](const TQelColumn& c) { return Variant(int(c.Title()->Alignment())); });
    add("Caption", [](const TQelColumn& c) { return Variant(c.Title()->Caption()); });
    add("Color", [](const TQelColumn& c) { return Variant(int(c.Title()->Color())); });
    add("FieldName", [](const TQelColumn& c) { return Variant(c.FieldName()); });
    add("FormulaType", [](const TQelColumn& c) { return Variant(int(c.FormulaType())); });
    add("ValueChecked", [](const TQelColumn& c) { return Variant(c.ValueChecked()); });
    add("ValueUnChecked", [](const TQelColumn& c) { return Variant(c.ValueUnChecked()); });
    add("TrimZero", [](const TQelColumn& c) { return Variant(c.TrimZero()); });
    add("Tag", [](const TQelColumn& c) { return Variant(c.Tag()); });
    add("Name", [](const TQelColumn& c) { return Variant(c.Name()); });
    add("FontAngle", [](const TQelColumn& c) { return Variant(c.FontAngle()); });
    add("ShrinkToFit", [](const TQelColumn& c) { return Variant(c.ShrinkToFit()); });
    add("Printable", [](const TQelColumn& c) { return Variant(c.Printable()); });
    add("PrintCurrencyLine", [](const TQelColumn& c) { return Variant(c.PrintCurrencyLine()); });
    add("VerticalTextSpace", [](const TQelColumn& c) { return Variant(c.VerticalTextSpace()); });
    add("ShowCurrencyLine", [](const TQelColumn& c) { return Variant(c.ShowCurrencyLine()); });
    add("DropDownCount", [](const TQelColumn& c) { return Variant(c.DropDownCount()); });
    add("CharCase", [](const TQelColumn& c) { return Variant(int(c.CharCase())); });
    return r;
  }();
  return rows;
}

// Writes rows by name, then "#0" into the password row when there is no password character.
template <typename Source, typename Rows>
void WriteRows(TInspector& Page, const Source& From, const Rows& List, char Password) {
  // Rows are written in table order, each value read from From at that moment, so From has to stay
  // alive and unchanged for the whole loop.
  for (const auto& [name, value] : List) Page.SetPropValueByName(name, value(From));
  // This must follow the loop, because the loop has just written the raw character into the same
  // row and the later write wins. With '*' the row keeps "*"; with 0 the NUL string is replaced by
  // "#0".
  if (Password == 0) Page.SetPropValueByName(QStringLiteral("PasswordChar"), Variant(QStringLiteral("#0")));
  Page.Invalidate();
}

}  // namespace

namespace {

// Scans the list from the start and returns the first entry whose name matches, ignoring case; a
// name without an entry gives Null. The value comes straight from the getter, so a missing
// password character is returned as the NUL string and not as the "#0" that WriteRows shows.
template <typename Source, typename Rows>
Variant RowValue(const Source& From, const Rows& List, const QString& Name) {
  for (const auto& [name, value] : List)
    if (name.compare(Name, Qt::CaseInsensitive) == 0) return value(From);
  return Variant::Null();
}

}  // namespace

// Reads the attribute from the cell itself through the push's own table, so it needs no page and
// does not depend on what the page currently displays. "Digits" and "digits" give the same answer.
Variant CellRowValue(const TCellInfo& Cell, const QString& Name) { return RowValue(Cell, PushedRows(), Name); }
// The same lookup over the column table. A name found in both tables, such as "ReadOnly", gives
// the column's default here and the cell's value in CellRowValue.
Variant ColumnRowValue(const TQelColumn& Column, const QString& Name) {
  return RowValue(Column, PushedColumnRows(), Name);
}

// ---------------------------------------------------------------------------------------------
// The push

void TfrmDesign::QelGrid1AfterSelectCell(int Row, int Col) {
  // CurrentCell fills row and col, and these drive the cell lookup, the size boxes and the column.
  // The Row and Col arguments go only into the temporary cell. Without a Cell page or a current
  // cell nothing is pushed.
  int row = 0, col = 0;
  if (!CellPage() || !CurrentCell(row, col)) return;
  // While Updating is set, OnModify and DispatchCellKey write nothing, so an edit event raised by
  // filling the rows below is not taken for a user's edit and written back into the cells.
  TFlagScope updating(Updating);
  // An untouched cell shows its column's defaults through a cell of its own, so that looking
  // at it leaves no cell object behind.
  std::unique_ptr<TCellInfo> temporary;
  // Points either at the grid's cell or at the temporary one. The temporary is declared in the
  // function's scope, not inside the else branch, so the pointer stays valid for the toolbar and
  // row writes further down.
  TCellInfo* cell = nullptr;
  // PeekCell tells whether the grid already holds an object for this cell; GetSelCell is asked
  // only when it does, which keeps mere selection from adding one.
  if (QelGrid1->PeekCell(row, col)) {
    cell = QelGrid1->GetSelCell();
  } else {
    temporary = std::make_unique<TCellInfo>(QelGrid1, Row, Col);
    cell = temporary.get();
  }
  UpdateToolBarControl(cell);
  // The password character is passed separately because WriteRows must test for 0, while the table
  // entry offers it only as a string.
  WriteRows(*CellPage(), *cell, PushedRows(), cell->PasswordChar());
  UpdateSizeBoxes(row, col);
  // The Column page follows the current cell's column, so one selection refreshes both pages. It
  // shows the column's own defaults, even where the cell overrides them.
  const TQelColumn& column = *QelGrid1->Columns(col);
  WriteRows(*ColumnPage(), column, PushedColumnRows(), column.PasswordChar());
  UpdateObject();
}

// When the update arises from an edit on the Cell page, OnModify holds CellPageModifying and the
// push is skipped, so the page is not rewritten in the middle of its own edit. Other updates
// refresh the page from the grid's current position. The design is marked modified in both cases.
void TfrmDesign::QelGrid1UpdateData(int, int) {
  if (!CellPageModifying) QelGrid1AfterSelectCell(QelGrid1->GetRealRow(), QelGrid1->GetRealCol());
  SetModifiedTrue();
}

// ---------------------------------------------------------------------------------------------
// The dispatch

void TfrmDesign::OnModify(int Index) {
  // Leaves at once when the row change comes from the push and not from the user; otherwise
  // showing a cell would also mark the design as modified.
  if (Updating) return;
  if (!NeedCurrentCell()) return;
  // Stays set until the dispatch has returned, so that a QelGrid1UpdateData raised by the cell
  // writes does not push the page again.
  TFlagScope modifying(CellPageModifying);
  // DispatchCellKey looks the key up exactly, so the name is normalised first: "HorAlignment"
  // becomes "horalignment", the form the toolbar check there compares with.
  const QString key = CellPage()->PropName(Index).trimmed().toLower();
  const Variant value = CellPage()->GetPropValue(Index);
  SetModifiedTrue();
  DispatchCellKey(key, value);
}

// Returns false when the key is unknown or has no cell attribute, and true when it is recognised,
// even if nothing was written because a push is running or no cell is current. Key must already be
// trimmed and lower case. The attribute's pattern decides whether the write covers the block or
// only the selected cell.
bool TfrmDesign::DispatchCellKey(const QString& Key, const Variant& Value) {
  const auto found = AttributeKeys().constFind(Key);
  if (found == AttributeKeys().constEnd() || found->Cell == apNone) return false;
  const TAttributeKey& key = *found;
  int row = 0, col = 0;
  // row and col serve only to test that a current cell exists; the writes go through GetSelCell
  // and ForSelectedAndBlock.
  if (Updating || !CurrentCell(row, col)) return true;
  TCellInfo* selected = QelGrid1->GetSelCell();
  // Captures key and Value by reference, so it may be used only during this call and must not be
  // stored.
  auto set = [&key, &Value](TCellInfo& c) { key.SetCell(c, Value); };
  switch (key.Cell) {
    case apBlock:
    case apUnbracketed:
      // Both patterns write the selected cell and the block with the same setter; they differ only
      // in the flag, which is true for apBlock and false for apUnbracketed.
      ForSelectedAndBlock(set, key.Cell == apBlock);
      // The alignment buttons follow the Cell page.
      if (Key == QLatin1String("horalignment")) UpdateToolBarControl(selected);
      break;
    case apPassword: {
      // The row's text is converted once, before the loop, so the selected cell and the block's
      // cells all receive the same converted value instead of the raw Value that set would pass.
      const Variant password = PasswordValue(*CellPage(), Value);
      ForSelectedAndBlock([&key, &password](TCellInfo& c) { key.SetCell(c, password); });
      break;
    }
    // Any other pattern writes the selected cell alone, even when a larger block is selected. A
    // new pattern that should reach the block needs its own case above.
    default: set(*selected); break;
  }
  return true;
}

}  // namespace qel
