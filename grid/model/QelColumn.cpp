// TQelColumn: life cycle, defaults and their setters, Assign, names, filter state.
#include "grid/model/QelColumn.h"

#include <cstring>
#include <optional>

#include "foundation/QelConsts.h"
#include "foundation/QelNameList.h"
#include "foundation/Ux_Theme.h"
#include "grid/model/CellInfo.h"
#include "grid/model/CellList.h"
#include "grid/model/GridServices.h"
#include "grid/model/QelColumnTitle.h"
#include "platform/core/SysUtils.h"
#include "platform/drawing/Picture.h"
#include "platform/services/MessageBoxes.h"

namespace qel {
namespace {

// Record writers: how a column default lands in the same attribute of a cell's record.
template <typename Field>
auto Member(Field TCellRec::*member) {
  // The cast brings a column default to the type of the record's member, which may be narrower.
  // The member pointer is captured by value, so the writer stays usable after this call returns.
  return [member](TCellRec& rec, const auto& value) { rec.*member = static_cast<Field>(value); };
}
auto Flag(TCellFlag bit) {
  return [bit](TCellRec& rec, bool value) { rec.SetFlag(bit, value); };
}
// Enumerations and bools both pass through unsigned on their way into the packed field.
auto Kind(TCellBits field) {
  return [field](TCellRec& rec, auto value) { rec.SetKind(field, static_cast<unsigned>(value)); };
}
// Bool defaults use this too: true for sbTrimZero is stored as 1.
auto Style(TCellBits field) {
  return [field](TCellRec& rec, auto value) { rec.SetStyle(field, static_cast<unsigned>(value)); };
}

// Text left margin that leaves room for the check box in front of the text.
constexpr std::uint16_t kCheckBoxTextMargin = 15;
constexpr std::uint16_t kThemedCheckBoxTextMargin = 21;
constexpr std::uint16_t kRadioButtonGraphicTopMargin = 5;

// Compares the stored bytes, not the numbers: 0.0 and -0.0 differ here, while a NaN equals a NaN
// of the same bits. The == operator would answer the opposite in both cases.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// Registering and removing a name must both build the key here; a key made in another way would
// leave an entry behind. Names that differ only in the case of ASCII letters share one key.
QByteArray ColumnNameKey(const WideString& Name) { return AnsiUpperCase(Name).toUtf8(); }

// ---------------------------------------------------------------------------------------------
// Life cycle

TQelColumn::TQelColumn(IGridServices* Grid)
    : grid_(Grid),
      graphic_(std::make_unique<TPicture>()),
      items_(std::make_unique<TQelStrings>()),
      textFilterList_(std::make_unique<TStringList>()) {
  // The handlers capture this, so the column must keep its address for as long as they are
  // connected.
  items_->OnChange = [this](TObject* sender) { ItemsChange(sender); };
  graphic_->OnChange = [this](TObject* sender) { PictureChange(sender); };
  // A change of the list only raises a flag, so filling it with many texts costs no index work for
  // each one.
  textFilterList_->OnChange = [this](TObject*) { textFilterIndexStale_ = true; };
  // Made in the body, after the member initialisers, because the title is handed this column and
  // may reach its grid, items and picture.
  title_ = std::make_unique<TQelColumnTitle>(this, grid_);
  SetDefault();
}

// The grid's name list holds a bare pointer to this column, so the entry must go before the object
// does. This needs the grid and its name list to be alive still. The two handlers are cut because
// the members are destroyed after this body, when a change notice would call into a column already
// half gone.
TQelColumn::~TQelColumn() {
  if (!name_.isEmpty()) grid_->ColumnNames()->Delete(ColumnNameKey(name_));
  items_->OnChange = nullptr;
  graphic_->OnChange = nullptr;
}

// Writes d_ directly instead of going through the setters, so no cell record is touched and
// nothing repaints. The name, items, picture and filter state stay as they are. The background is
// the grid's colour at this moment.
void TQelColumn::SetDefault() {
  d_ = TColumnDefaults{};
  d_.BackColor = grid_->Color();
}

// ---------------------------------------------------------------------------------------------
// Reaching the cells

template <typename Visit>
void TQelColumn::ForEachCell(Visit visit) const {
  // The sizes are read once, so a visit must not add or remove rows or columns. With 5 columns,
  // row 3 of column 2 is store index 3 * 5 + 2 = 17.
  const int rows = grid_->Rows();
  const int cols = grid_->Cols();
  // A column that has no place in the grid has no cells, and its index would otherwise address
  // those of another column.
  if (index_ < 0 || index_ >= cols) return;
  // Get is used instead of the grid's Cells, which would create a cell at each empty position just
  // to write a default into it.
  const TCellList* store = grid_->CellList();
  for (int row = 0; row < rows; ++row)
    if (TCellInfo* cell = store->Get(row * cols + index_)) visit(*cell);
}

// Cells without a record are passed over: they hold no value of their own to bring up to date.
void TQelColumn::WriteRecords(bool batched, const std::function<void(TCellRec&)>& write) {
  // The lock is optional so that one walk serves both kinds of push. Should write raise, the lock
  // is given back as the scope unwinds, without running the application's events.
  std::optional<TUpdateLock> lock;
  if (batched) lock.emplace(*grid_);
  ForEachCell([&](TCellInfo& cell) {
    if (TCellRec* rec = cell.Rec()) write(*rec);
  });
  // Ended explicitly, since the layout, repaint and events of the closing update may raise and so
  // cannot be left to the destructor.
  if (lock) lock->End();
}

// The common path of the simple setters. T is deduced from both the field and the value, so a
// setter's parameter must have exactly the type of its default. A changed default overwrites the
// attribute in each record of the column, also where a cell had a value of its own: with the
// column at 2 digits and one cell at 4, setting 3 makes both 3.
template <typename T, typename Write>
void TQelColumn::SetCellDefault(T TColumnDefaults::*field, const T& value, TPush push,
                                Write write) {
  // An unchanged default returns before the cells are reached, so setting the current value again
  // doesn't reset cells that differ from it.
  if (d_.*field == value) return;
  // The editor closes while the old setting is still in force.
  if (push == TPush::ClosesEditor) HideGridEditor();
  // Stored before the records are written, so events that run when the batch ends already read the
  // new default.
  d_.*field = value;
  WriteRecords(push == TPush::Batched, [&](TCellRec& rec) { write(rec, value); });
}

// GetRealCol gives the owner of the merged area over the current cell, so an editor opened on a
// covered cell counts for the owner's column. An editor on another column stays open.
void TQelColumn::HideGridEditor() {
  if (grid_->GetRealCol() == index_ && grid_->Editing()) grid_->HideEditor();
}

// The first of the given in-place editors that is open on the current row of this column,
// or -1.
int TQelColumn::OpenEditor(std::initializer_list<int> kinds) const {
  if (!grid_->Editing()) return -1;
  // The row of the merge owner, for an editor records the owner as its cell, not a position the
  // merge covers.
  const int row = grid_->GetRealRow();
  for (int kind : kinds)
    if (grid_->EditorOn(static_cast<TGridEditorKind>(kind), row, index_, true)) return kind;
  // gekMask has ordinal 0, so callers must test for >= 0 and not for a nonzero answer.
  return -1;
}

// ---------------------------------------------------------------------------------------------
// Default setters without extra work

void TQelColumn::SetAlignment(TAlignment Value) {
  // The pattern of the setters below: the default's member, how the change is pushed, and the
  // writer for the record. Kind and Style write packed fields, Flag a single bit, Member a plain
  // member. Nothing checks that the default and the writer name the same attribute, so a new
  // setter must pair them with care.
  SetCellDefault(&TColumnDefaults::Alignment, Value, TPush::Batched, Kind(kbAlignment));
}
void TQelColumn::SetBiasColor(TColor Value) {
  SetCellDefault(&TColumnDefaults::BiasColor, Value, TPush::Batched, Member(&TCellRec::BiasColor));
}
void TQelColumn::SetBiasDirection(TBiasDirection Value) {
  SetCellDefault(&TColumnDefaults::BiasDirection, Value, TPush::Batched, Style(sbBiasDirection));
}
void TQelColumn::SetBiasStyle(TPenStyle Value) {
  SetCellDefault(&TColumnDefaults::BiasStyle, Value, TPush::Batched, Style(sbBiasStyle));
}
void TQelColumn::SetBiasWidth(int Value) {
  // The same widths as a cell's own (TCellInfo::SetBiasWidth), which cells copy.
  if (Value < 0) return;
  // Limited before the comparison in SetCellDefault: with 3 stored, asking for 7 becomes 3 and
  // changes nothing. A negative width has already been ignored.
  Value = std::min(Value, 3);
  SetCellDefault(&TColumnDefaults::BiasWidth, Value, TPush::Batched, Member(&TCellRec::BiasWidth));
}
void TQelColumn::SetBrushStyle(TBrushStyle Value) {
  SetCellDefault(&TColumnDefaults::BrushStyle, Value, TPush::Batched, Style(sbBrushStyle));
}
void TQelColumn::SetDigits(int Value) {
  SetCellDefault(&TColumnDefaults::Digits, Value, TPush::Batched, Member(&TCellRec::Digits));
}
void TQelColumn::SetGraphicHorAlignment(TAlignment Value) {
  SetCellDefault(&TColumnDefaults::GraphicHorAlignment, Value, TPush::Batched,
                 Kind(kbGraphicHorAlignment));
}
void TQelColumn::SetGraphicVerAlignment(TVerAlignment Value) {
  SetCellDefault(&TColumnDefaults::GraphicVerAlignment, Value, TPush::Batched,
                 Kind(kbGraphicVerAlignment));
}
void TQelColumn::SetGraphicLMargin(std::uint16_t Value) {
  SetCellDefault(&TColumnDefaults::GraphicLMargin, Value, TPush::Batched,
                 Member(&TCellRec::GraphicLMargin));
}
void TQelColumn::SetGraphicTMargin(std::uint16_t Value) {
  SetCellDefault(&TColumnDefaults::GraphicTMargin, Value, TPush::Batched,
                 Member(&TCellRec::GraphicTMargin));
}
void TQelColumn::SetGraphicRMargin(std::uint16_t Value) {
  SetCellDefault(&TColumnDefaults::GraphicRMargin, Value, TPush::Batched,
                 Member(&TCellRec::GraphicRMargin));
}
void TQelColumn::SetGraphicBMargin(std::uint16_t Value) {
  SetCellDefault(&TColumnDefaults::GraphicBMargin, Value, TPush::Batched,
                 Member(&TCellRec::GraphicBMargin));
}
// SetCellType calls this as well, to make room for a check box, so a margin set earlier is
// replaced when the column turns into check boxes.
void TQelColumn::SetTextLMargin(std::uint16_t Value) {
  SetCellDefault(&TColumnDefaults::TextLMargin, Value, TPush::Batched,
                 Member(&TCellRec::TextLMargin));
}
void TQelColumn::SetTextTMargin(std::uint16_t Value) {
  SetCellDefault(&TColumnDefaults::TextTMargin, Value, TPush::Batched,
                 Member(&TCellRec::TextTMargin));
}
void TQelColumn::SetTextRMargin(std::uint16_t Value) {
  SetCellDefault(&TColumnDefaults::TextRMargin, Value, TPush::Batched,
                 Member(&TCellRec::TextRMargin));
}
void TQelColumn::SetTextBMargin(std::uint16_t Value) {
  SetCellDefault(&TColumnDefaults::TextBMargin, Value, TPush::Batched,
                 Member(&TCellRec::TextBMargin));
}
void TQelColumn::SetThousandSeparators(bool Value) {
  SetCellDefault(&TColumnDefaults::ThousandSeparators, Value, TPush::Batched,
                 Flag(cfThousandSeparators));
}
void TQelColumn::SetTileGraphic(bool Value) {
  SetCellDefault(&TColumnDefaults::TileGraphic, Value, TPush::Batched, Flag(cfTileGraphic));
}
void TQelColumn::SetStretch(bool Value) {
  SetCellDefault(&TColumnDefaults::Stretch, Value, TPush::Batched, Flag(cfStretch));
}
void TQelColumn::SetStretchFine(bool Value) {
  SetCellDefault(&TColumnDefaults::StretchFine, Value, TPush::Batched, Flag(cfStretchFine));
}
void TQelColumn::SetTransparent(bool Value) {
  SetCellDefault(&TColumnDefaults::Transparent, Value, TPush::Batched, Flag(cfTransparent));
}
void TQelColumn::SetTransparentColor(TColor Value) {
  SetCellDefault(&TColumnDefaults::TransparentColor, Value, TPush::Batched,
                 Member(&TCellRec::TransparentColor));
}
void TQelColumn::SetValueType(TValueType Value) {
  SetCellDefault(&TColumnDefaults::ValueType, Value, TPush::Batched, Kind(kbValueType));
}
void TQelColumn::SetVerAlignment(TVerAlignment Value) {
  SetCellDefault(&TColumnDefaults::VerAlignment, Value, TPush::Batched, Kind(kbVerAlignment));
}
void TQelColumn::SetVerticalText(bool Value) {
  SetCellDefault(&TColumnDefaults::VerticalText, Value, TPush::Batched, Flag(cfVerticalText));
}
void TQelColumn::SetWordWrap(bool Value) {
  SetCellDefault(&TColumnDefaults::WordWrap, Value, TPush::Batched, Flag(cfWordWrap));
}
// This text and the unchecked one below stay with their column: Assign puts them back after
// copying the source's defaults.
void TQelColumn::SetValueChecked(const WideString& Value) {
  SetCellDefault(&TColumnDefaults::ValueChecked, Value, TPush::Batched,
                 Member(&TCellRec::ValueChecked));
}
void TQelColumn::SetValueUnChecked(const WideString& Value) {
  SetCellDefault(&TColumnDefaults::ValueUnChecked, Value, TPush::Batched,
                 Member(&TCellRec::ValueUnChecked));
}
void TQelColumn::SetTrimZero(bool Value) {
  SetCellDefault(&TColumnDefaults::TrimZero, Value, TPush::Batched, Style(sbTrimZero));
}
void TQelColumn::SetFontAngle(int Value) {
  SetCellDefault(&TColumnDefaults::FontAngle, Value, TPush::Batched, Member(&TCellRec::FontAngle));
}
void TQelColumn::SetShrinkToFit(bool Value) {
  SetCellDefault(&TColumnDefaults::ShrinkToFit, Value, TPush::Batched, Style(sbShrinkToFit));
}
// Batched because the lines are drawn on screen; SetPrintCurrencyLine, which concerns printing, is
// pushed without a repaint.
void TQelColumn::SetShowCurrencyLine(bool Value) {
  SetCellDefault(&TColumnDefaults::ShowCurrencyLine, Value, TPush::Batched,
                 Style(sbShowCurrencyLine));
}
void TQelColumn::SetVerticalTextSpace(int Value) {
  SetCellDefault(&TColumnDefaults::VerticalTextSpace, Value, TPush::Batched,
                 Member(&TCellRec::VerticalTextSpace));
}
void TQelColumn::SetBarCode_Modul(int Value) {
  SetCellDefault(&TColumnDefaults::BarCode_Modul, Value, TPush::Batched,
                 Member(&TCellRec::BarCode_Modul));
}
// Compared as a number with ==, unlike the increment, which is compared by its bytes.
void TQelColumn::SetBarCode_Ratio(double Value) {
  SetCellDefault(&TColumnDefaults::BarCode_Ratio, Value, TPush::Batched,
                 Member(&TCellRec::BarCode_Ratio));
}
void TQelColumn::SetBarCode_Typ(TzvbBarcodeType Value) {
  SetCellDefault(&TColumnDefaults::BarCode_Typ, Value, TPush::Batched,
                 Member(&TCellRec::BarCode_Typ));
}
void TQelColumn::SetBarCode_Checksum(bool Value) {
  SetCellDefault(&TColumnDefaults::BarCode_Checksum, Value, TPush::Batched,
                 Member(&TCellRec::BarCode_Checksum));
}
void TQelColumn::SetBarCode_CheckSumMethod(TzvbCheckSumMethod Value) {
  SetCellDefault(&TColumnDefaults::BarCode_CheckSumMethod, Value, TPush::Batched,
                 Member(&TCellRec::BarCode_CheckSumMethod));
}
void TQelColumn::SetBarCode_Angle(double Value) {
  SetCellDefault(&TColumnDefaults::BarCode_Angle, Value, TPush::Batched,
                 Member(&TCellRec::BarCode_Angle));
}
void TQelColumn::SetBarCode_Color(TColor Value) {
  SetCellDefault(&TColumnDefaults::BarCode_Color, Value, TPush::Batched,
                 Member(&TCellRec::BarCode_Color));
}
void TQelColumn::SetBarCode_ColorBar(TColor Value) {
  SetCellDefault(&TColumnDefaults::BarCode_ColorBar, Value, TPush::Batched,
                 Member(&TCellRec::BarCode_ColorBar));
}
void TQelColumn::SetBarCode_ShowText(bool Value) {
  SetCellDefault(&TColumnDefaults::BarCode_ShowText, Value, TPush::Batched,
                 Member(&TCellRec::BarCode_ShowText));
}

// Settings that change no look: stored without repaint.
void TQelColumn::SetComboItemHeight(int Value) {
  // A plain push still writes the value into each record; it only goes without the update lock and
  // the repaint that ends it.
  SetCellDefault(&TColumnDefaults::ComboItemHeight, Value, TPush::Plain,
                 Member(&TCellRec::ComboItemHeight));
}
void TQelColumn::SetCursor(TCellCursor Value) {
  SetCellDefault(&TColumnDefaults::Cursor, Value, TPush::Plain, Member(&TCellRec::Cursor));
}
void TQelColumn::SetHint(const WideString& Value) {
  SetCellDefault(&TColumnDefaults::Hint, Value, TPush::Plain, Member(&TCellRec::Hint));
}
void TQelColumn::SetPrintable(bool Value) {
  SetCellDefault(&TColumnDefaults::Printable, Value, TPush::Plain, Style(sbPrintable));
}
void TQelColumn::SetPrintCurrencyLine(bool Value) {
  SetCellDefault(&TColumnDefaults::PrintCurrencyLine, Value, TPush::Plain,
                 Style(sbPrintCurrencyLine));
}
void TQelColumn::SetCharCase(TEditCharCase Value) {
  SetCellDefault(&TColumnDefaults::CharCase, Value, TPush::Plain, Style(sbCharCase));
}
void TQelColumn::SetDropDownCount(int Value) {
  SetCellDefault(&TColumnDefaults::DropDownCount, Value, TPush::Plain,
                 Member(&TCellRec::DropDownCount));
}
void TQelColumn::SetTag(const WideString& Value) {
  SetCellDefault(&TColumnDefaults::Tag, Value, TPush::Plain, Member(&TCellRec::Tag));
}

// The increment keeps the bytes it was read with, so it is compared and stored on its own.
void TQelColumn::SetIncrement(double Value) {
  // A numeric comparison would take -0.0 for a stored 0.0 and drop the change; here it is stored.
  if (SameBits(Value, d_.Increment.Value())) return;
  d_.Increment.SetValue(Value);
  // Goes to WriteRecords directly, because SetCellDefault compares with == and assigns the member
  // itself.
  WriteRecords(false, [Value](TCellRec& rec) { rec.Increment = Value; });
}

// Settings that the open editor would otherwise contradict: the editor closes first.
void TQelColumn::SetDirectInput(bool Value) {
  // ClosesEditor is not a batched push: the records are written without an update lock, and
  // closing the editor is the only visible work asked of the grid.
  SetCellDefault(&TColumnDefaults::DirectInput, Value, TPush::ClosesEditor, Flag(cfDirectInput));
}
void TQelColumn::SetFixCell(bool Value) {
  SetCellDefault(&TColumnDefaults::FixCell, Value, TPush::ClosesEditor, Flag(cfFixCell));
}
void TQelColumn::SetReadOnly(bool Value) {
  SetCellDefault(&TColumnDefaults::ReadOnly, Value, TPush::ClosesEditor, Flag(cfReadOnly));
}

// ---------------------------------------------------------------------------------------------
// Default setters that also reach an open editor

void TQelColumn::SetBackColor(TColor Value) {
  // SetCellDefault makes the same test, but it has to come first here so that an unchanged colour
  // leaves the open editor alone.
  if (d_.BackColor == Value) return;
  const int editor = OpenEditor({gekMask, gekMemo, gekRich});
  // At most one editor is recoloured: the first of the three that shows the current cell in this
  // column.
  if (editor >= 0) grid_->SetEditorColor(static_cast<TGridEditorKind>(editor), Value);
  SetCellDefault(&TColumnDefaults::BackColor, Value, TPush::Batched, Member(&TCellRec::BackColor));
}

void TQelColumn::SetMask(const WideString& Value) {
  if (d_.Mask == Value) return;
  // Only the mask editor is asked for, so a memo or rich editor that is open keeps running
  // untouched while the default and the records change.
  if (OpenEditor({gekMask}) >= 0) grid_->SetEditorMask(Value);
  SetCellDefault(&TColumnDefaults::Mask, Value, TPush::Plain, Member(&TCellRec::Mask));
}

void TQelColumn::SetMaxLength(int Value) {
  if (d_.MaxLength == Value) return;
  const int editor = OpenEditor({gekMask, gekMemo, gekRich});
  // The open editor takes the new limit at once; the records serve the editors opened later.
  if (editor >= 0) grid_->SetEditorMaxLength(static_cast<TGridEditorKind>(editor), Value);
  SetCellDefault(&TColumnDefaults::MaxLength, Value, TPush::Plain, Member(&TCellRec::MaxLength));
}

void TQelColumn::SetPasswordChar(char Value) {
  if (d_.PasswordChar == Value) return;
  if (OpenEditor({gekMask}) >= 0) grid_->SetEditorPasswordChar(Value);
  // Batched, unlike the mask and the length limit, because the password character changes what the
  // cells show.
  SetCellDefault(&TColumnDefaults::PasswordChar, Value, TPush::Batched,
                 Member(&TCellRec::PasswordChar));
}

// The image index repaints only when there are images to show.
void TQelColumn::SetImageIndex(int Value) {
  // The index reaches the records in both cases; only the update lock depends on the images.
  SetCellDefault(&TColumnDefaults::ImageIndex, Value,
                 grid_->HasImages() ? TPush::Batched : TPush::Plain, Member(&TCellRec::ImageIndex));
}

// ---------------------------------------------------------------------------------------------
// Setters with work of their own

void TQelColumn::SetCellType(TCellType Value) {
  // Kept because d_ is overwritten below, while cells without a record still need to know the type
  // they had.
  const TCellType oldType = d_.CellType;
  if (oldType == Value) return;
  // The open editor belongs to the old type, so it closes before the type changes.
  HideGridEditor();
  d_.CellType = Value;
  // Held over the margin setter and the walk. The margin setter takes a lock of its own inside
  // this one, and the update count stays above 0 until the End below.
  TUpdateLock lock(*grid_);
  // The new margin is 21 pixels with themes and 15 without, and through the setter it also
  // replaces the margin in the cells' records.
  if (Value == ctCheckBox)
    SetTextLMargin(UseThemes() ? kThemedCheckBoxTextMargin : kCheckBoxTextMargin);
  else if (Value == ctRadioButton)
    SetGraphicTMargin(kRadioButtonGraphicTopMargin);
  ForEachCell([&](TCellInfo& cell) {
    // Must be read before SetKind overwrites it. A cell may have had a type of its own: in a
    // ctEdit column that becomes ctMemo, a ctRichEdit cell is converted from ctRichEdit, while a
    // cell without a record counts as ctEdit.
    const TCellType cellOldType =
        cell.HasRecord() ? static_cast<TCellType>(cell.Rec()->Kind(kbCellType)) : oldType;
    if (TCellRec* rec = cell.Rec()) rec->SetKind(kbCellType, Value);
    ConvertRichText(cell, cellOldType, Value);
  });
  lock.End();
}

// Changes the default alone: the cells' cfAutoHeight flags are not written here, only when Assign
// copies the defaults into the records.
void TQelColumn::SetAutoHeight(bool Value) {
  if (d_.AutoHeight == Value) return;
  d_.AutoHeight = Value;
  grid_->Invalidate();
}

// The formula type belongs to the column and has no counterpart in the cell records, so regrouping
// the grid takes the place of a walk over the cells.
void TQelColumn::SetFormulaType(TFormulaType Value) {
  if (d_.FormulaType == Value) return;
  d_.FormulaType = Value;
  grid_->ReGroup();
}

// There is no test for an unchanged name, so setting the same name binds the field afresh. Without
// a layout the name is kept and the column has no field.
void TQelColumn::SetFieldName(const WideString& Value) {
  fieldName_ = Value;
  field_ = Layout() ? Layout()->BindColumnField(Value) : nullptr;
  // While an update is under way the repaint is left to its end.
  if (grid_->UpdateCount() <= 0) grid_->Invalidate();
}

// The content goes into the column's own picture object, which keeps its OnChange handler;
// PictureChange then carries the change to the cells. Replacing the object itself would lose that
// link. SetItems works the same way through ItemsChange.
void TQelColumn::SetGraphic(const TPicture* Value) { graphic_->Assign(Value); }

void TQelColumn::SetItems(const TStringList* Value) { items_->Assign(Value); }

void TQelColumn::SetTitle(const TQelColumnTitle* Value) { title_->Assign(Value); }

// The old adapter is detached before the new one is attached, so two are never attached through
// this column at once. Null only detaches. Setting the present adapter again detaches and attaches
// it; the parameter keeps it alive meanwhile.
void TQelColumn::SetColumnAdapter(std::shared_ptr<IColumnAdapter> Value) {
  if (adapter_) adapter_->Detach();
  adapter_ = std::move(Value);
  if (adapter_) adapter_->Attach(this);
}

// The column's items and picture reach the cells that keep their own copies.
void TQelColumn::ItemsChange(TObject*) {
  // Assign changes the items and then updates the cells in its own walk, so this one would only
  // repeat the work. While the grid's properties are being read, the cells are left as they are.
  if (assigning_ || grid_->IsLoading()) return;
  TUpdateLock lock(*grid_);
  ForEachCell([this](TCellInfo& cell) {
    // Only cells that already have a list get the new one; the others are not given a copy.
    if (cell.PeekItems()) cell.SetItems(items_.get());
  });
  lock.End();
}

void TQelColumn::PictureChange(TObject*) {
  // Silent in the same two cases as ItemsChange.
  if (assigning_ || grid_->IsLoading()) return;
  TUpdateLock lock(*grid_);
  ForEachCell([this](TCellInfo& cell) {
    // A cell without a picture of its own stays without one.
    if (cell.PeekGraphic()) cell.SetGraphic(graphic_.get());
  });
  lock.End();
}

// ---------------------------------------------------------------------------------------------
// Filter state

void TQelColumn::SetCustomFilter(TFilterCondition Condition1, const WideString& Value1,
                                 bool JoinAnd, TFilterCondition Condition2,
                                 const WideString& Value2, bool Numeric) {
  // Only records the condition: no row is shown or hidden here, and filterType_ is left to the
  // caller.
  filterCondition1_ = Condition1;
  filterValue1_ = Value1;
  filterJoinAnd_ = JoinAnd;
  filterCondition2_ = Condition2;
  filterValue2_ = Value2;
  filterNumeric_ = Numeric;
}

void TQelColumn::SetCustomFilter(TFilterCondition Condition, const WideString& Value,
                                 bool Numeric) {
  filterCondition1_ = Condition;
  filterValue1_ = Value;
  filterNumeric_ = Numeric;
  // fcNone marks the second condition as absent. Its value and the join keep what an earlier
  // two-part filter left in them.
  filterCondition2_ = fcNone;
}

void TQelColumn::SetTop10Filter(bool Largest, int Count, bool ByItems) {
  // Stores the settings only, like the custom filter above.
  top10Largest_ = Largest;
  top10Count_ = Count;
  top10ByItems_ = ByItems;
}

// ---------------------------------------------------------------------------------------------
// Names

void TQelColumn::SetName(const WideString& Value) {
  // Compared with regard to case, so changing "price" to "Price" goes through although both have
  // the same key.
  if (Value == name_) return;
  TNameList* names = grid_->ColumnNames();
  if (!Value.isEmpty()) {
    const QByteArray key = ColumnNameKey(Value);
    void* holder = nullptr;
    // Finding this column itself is no duplicate; that happens when only the case of the name
    // changes.
    if (names->Find(key, holder) && holder != this) {
      if (!grid_->IsLoading()) {
        grid_->MessageBox(Format(LoadResString(SDuplicateColumnName), {Value}),
                          LoadResString(SErrorCaption), MB_ICONINFORMATION);
        // A refused name leaves both the old name and its entry in the list.
        return;
      }
      // A document that holds the name twice: the later column keeps it.
      static_cast<TQelColumn*>(holder)->SetName(WideString());
    }
    // The old key goes before the new one is inserted. When only the case changes the two keys are
    // equal, and the other order would delete the fresh entry.
    if (!name_.isEmpty()) names->Delete(ColumnNameKey(name_));
    names->Insert(key, this);
  } else {
    // name_ can't be empty here: Value is empty and differs from it.
    names->Delete(ColumnNameKey(name_));
  }
  // Set last, since the deletions above build their key from the old name.
  name_ = Value;
}

// ---------------------------------------------------------------------------------------------
// Assign

void TQelColumn::Assign(const TQelColumn* Source) {
  // The name is not taken over, because the grid's list keeps one column for each name.
  if (Source == nullptr || Source == this) return;
  filterType_ = Source->filterType_;
  title_->Assign(Source->title_.get());

  // Check texts are this column's own; everything else of the defaults is copied straight.
  const WideString valueChecked = d_.ValueChecked;
  // Both texts are saved before d_ is overwritten as a whole.
  const WideString valueUnChecked = d_.ValueUnChecked;
  // Copied past the setters, which would walk the cells once for each default; one walk below does
  // it instead. A default added to TColumnDefaults travels along here, but reaches the cells only
  // if CopyDefaultsInto writes it.
  d_ = Source->d_;
  d_.ValueChecked = valueChecked;
  d_.ValueUnChecked = valueUnChecked;
  // Keeps ItemsChange and PictureChange quiet while the two objects are filled.
  assigning_ = true;
  try {
    items_->Assign(Source->items_.get());
    graphic_->Assign(Source->graphic_.get());
  } catch (...) {
    // Without this a failed copy would leave the flag set, and later changes of the items or
    // picture would no longer reach the cells.
    assigning_ = false;
    throw;
  }
  assigning_ = false;

  // The source's width at view scale 100: its displayed width would be scaled twice.
  SetWidth(Source->ShownBaseWidth());
  SetVisible(Source->Visible());
  // The field is bound again by its name through this column's own layout; the source's field
  // pointer is not copied.
  SetFieldName(Source->FieldName());

  // Raises the bare count, so the writes below cause no repaint of their own.
  grid_->IncUpdateCount();
  ForEachCell([this](TCellInfo& cell) { CopyDefaultsInto(cell); });
  // LowerUpdateCount and not DecUpdateCount, which would recalculate the formulas at 0.
  grid_->LowerUpdateCount();
  // Lowering the count paints nothing, so the repaint is asked for here. It starts at this column,
  // whose new width moves the ones after it.
  InvalidateFromLeftEdge();
}

// The cell takes the column's items and picture where it keeps its own, and every default
// that Assign shares into its record.
void TQelColumn::CopyDefaultsInto(TCellInfo& cell) const {
  if (cell.PeekItems()) cell.SetItems(items_.get());
  if (cell.PeekGraphic()) cell.SetGraphic(graphic_.get());
  TCellRec* rec = cell.Rec();
  // A cell without a record has no attributes to write and is done after its items and picture.
  if (rec == nullptr) return;
  // From here the record is written directly, past the cell's setters, so the grid is not told of
  // each single change.
  rec->SetFlag(cfReadOnly, d_.ReadOnly);
  rec->SetKind(kbAlignment, d_.Alignment);
  rec->SetKind(kbVerAlignment, d_.VerAlignment);
  rec->SetFlag(cfFixCell, d_.FixCell);
  rec->BackColor = d_.BackColor;
  rec->SetFlag(cfWordWrap, d_.WordWrap);
  rec->Mask = d_.Mask;
  rec->SetFlag(cfAutoHeight, d_.AutoHeight);
  rec->SetKind(kbCellType, d_.CellType);
  // Reached by each cell that has a record, also one whose list the test at the top passed over.
  cell.SetItems(items_.get());
  rec->BiasColor = d_.BiasColor;
  rec->SetKind(kbValueType, d_.ValueType);
  // The record takes the digits as 8 bits, so only 0 to 255 arrive unchanged.
  rec->Digits = static_cast<std::uint8_t>(d_.Digits);
  rec->SetFlag(cfThousandSeparators, d_.ThousandSeparators);
  rec->PasswordChar = d_.PasswordChar;
  rec->MaxLength = d_.MaxLength;
  rec->SetFlag(cfDirectInput, d_.DirectInput);
  rec->SetFlag(cfTileGraphic, d_.TileGraphic);
  rec->SetFlag(cfStretch, d_.Stretch);
  rec->SetFlag(cfStretchFine, d_.StretchFine);
  rec->SetFlag(cfVerticalText, d_.VerticalText);
  rec->SetStyle(sbBiasDirection, d_.BiasDirection);
  // SetBiasWidth keeps widths from 0 to 3, which fit the byte.
  rec->BiasWidth = static_cast<std::uint8_t>(d_.BiasWidth);
  rec->SetStyle(sbBiasStyle, d_.BiasStyle);
  rec->TransparentColor = d_.TransparentColor;
  rec->SetFlag(cfTransparent, d_.Transparent);
  rec->ComboItemHeight = static_cast<std::uint16_t>(d_.ComboItemHeight);
  rec->SetKind(kbGraphicHorAlignment, d_.GraphicHorAlignment);
  rec->SetKind(kbGraphicVerAlignment, d_.GraphicVerAlignment);
  rec->TextLMargin = d_.TextLMargin;
  rec->TextTMargin = d_.TextTMargin;
  rec->TextRMargin = d_.TextRMargin;
  rec->TextBMargin = d_.TextBMargin;
  rec->GraphicLMargin = d_.GraphicLMargin;
  rec->GraphicTMargin = d_.GraphicTMargin;
  rec->GraphicRMargin = d_.GraphicRMargin;
  rec->GraphicBMargin = d_.GraphicBMargin;
  rec->ImageIndex = d_.ImageIndex;
  // Cleared in each record instead of being copied from a column default.
  rec->SetFlag(cfCtl3D, false);
  rec->Cursor = d_.Cursor;
  rec->Hint = d_.Hint;
  // The default is held in a wrapper that keeps its original bytes; the record takes the plain
  // number.
  rec->Increment = d_.Increment.Value();
  rec->SetStyle(sbBrushStyle, d_.BrushStyle);
  rec->SetStyle(sbTrimZero, d_.TrimZero);
  rec->BarCode_Modul = d_.BarCode_Modul;
  rec->BarCode_Ratio = d_.BarCode_Ratio;
  rec->BarCode_Typ = static_cast<std::uint8_t>(d_.BarCode_Typ);
  rec->BarCode_Checksum = d_.BarCode_Checksum;
  rec->BarCode_CheckSumMethod = static_cast<std::uint8_t>(d_.BarCode_CheckSumMethod);
  rec->BarCode_Angle = d_.BarCode_Angle;
  rec->BarCode_Color = d_.BarCode_Color;
  rec->BarCode_ColorBar = d_.BarCode_ColorBar;
  rec->BarCode_ShowText = d_.BarCode_ShowText;
}

// The client x of the column's left edge: the page margin and origin and the widths of the
// columns before it.
int TQelColumn::LeftEdge() const {
  // With margin 10, origin 0 and widths 50 and 70 before it, column 2 starts at 10 + 50 + 70 =
  // 130. The first column starts at margin plus origin.
  int left = grid_->LeftMargin() + grid_->PageOrigin().X;
  for (int col = 0; col < index_; ++col)
    if (const TQelColumn* column = grid_->Columns(col)) left += column->Width();
  return left;
}

// From the column's left edge to the right and bottom of the control.
void TQelColumn::InvalidateFromLeftEdge() {
  const TRect client = grid_->ClientRect();
  // Starts at 0 from the top, so whatever lies above the cells is repainted too; false leaves the
  // background unerased.
  grid_->InvalidateRect(Rect(LeftEdge(), 0, client.Right, client.Bottom), false);
}

}  // namespace qel
