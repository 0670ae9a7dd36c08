// The cell object: life cycle, the attribute record and its defaults, owned objects,
// neighbours, the attribute getters and the cell's own repaint.
#include "grid/model/CellInfo.h"

#include <type_traits>

#include "foundation/QelNameList.h"
#include "foundation/QelUtils.h"
#include "grid/model/Adapters.h"
#include "grid/model/CellList.h"
#include "grid/model/CellLook.h"
#include "grid/model/QelColumn.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/drawing/Picture.h"

namespace qel {

// Builds and tears down a grid cell and answers how it looks. A cell starts with its grid,
// position and text; CheckNil adds the attribute record, which SetDefault fills from the column
// and the grid, and NeedExtras adds this block for rarely used data. Getters read the record when
// there is one, else they ask the column, the grid or a fixed default. TRecordPin keeps the column
// and data-binding answers for one cell on the current thread, so repeated reads need not ask the
// grid. Owned objects report changes back to the cell, so the destructor unhooks them first.
struct TCellInfo::Extras {
  std::intptr_t UserData = 0;
  std::shared_ptr<ICellAdapter> Adapter;
  std::unique_ptr<TFont> Font;
  std::unique_ptr<TQelStrings> Items;
  std::unique_ptr<TPicture> Picture;
  std::unique_ptr<TMemoryStream> RichText;
};

// The table holds untyped pointers, so the cast must name the type the entries were allocated as.
// This frees the entry alone; the cell it points to is not owned by it.
void DisposeCellNameBlock(void* Block) { delete static_cast<TCellNameBlock*>(Block); }

// A new member that pushes the cell past 64 bytes stops the build here. Data that few cells need
// belongs in the record or the extras block instead.
static_assert(sizeof(TCellInfo) <= 64, "a plain cell must fit one 64-byte block");

TCellInfo::TCellInfo(IGridServices* Grid, int Row, int Col) : grid_(Grid), row_(Row), col_(Col) {}

TCellInfo::~TCellInfo() {
  // A grid that is going down as a whole gets no updates to its merge and formula lists. Otherwise
  // the cell must leave them now, or they would keep entries for a cell that no longer exists. The
  // formula references are removed by row, column and text, so these must still be the values they
  // were registered under.
  if (!grid_->Destroying()) {
    grid_->DeleteMergeCell(this);
    if (IsFormulaText(text_.Text())) {
      grid_->DeleteFormulaCell(this);
      grid_->DeleteFormulaCellList(row_, col_, text_.Text());
    }
  }
  // The grid frees its name table after its cells, so the name can always be removed.
  if (rec_ && !rec_->Name.isEmpty()) grid_->CellNames()->Delete(CellNameKey(rec_->Name));
  if (extras_) {
    // No change handler may run on a dying cell.
    if (extras_->Font) extras_->Font->OnChange = nullptr;
    if (extras_->Items) extras_->Items->OnChange = nullptr;
    if (extras_->Picture) extras_->Picture->OnChange = nullptr;
    if (extras_->Adapter) DetachWhileGoing(*extras_->Adapter);
  }
}

TCellInfo::Extras& TCellInfo::NeedExtras() {
  if (!extras_) extras_ = std::make_unique<Extras>();
  return *extras_;
}

// The master field wins over the column's own field, which counts for a body cell alone. With a
// field, two differing checked texts make a check box before the date test is reached: a date
// field under a column with "Y" and "N" gives ctCheckBox, and with equal texts ctDate. Without a
// field the checked texts are ignored.
TCellType DefaultCellTypeAt(IGridServices& Grid, const TQelColumn* Column, TField* Master, bool BodyCell) {
  if (!Column) return ctEdit;
  TField* field = Master ? Master : BodyCell ? Column->Field() : nullptr;
  if (!field) return Column->CellType();
  const TFieldKind kind = Grid.FieldKind(field);
  if (kind == fkBoolean || Column->ValueChecked() != Column->ValueUnChecked()) return ctCheckBox;
  return kind == fkDate ? ctDate : Column->CellType();
}

// Asks the grid once for everything the pinned getters need. A missing column is kept as null, not
// raised here; Column() then falls through to LookUpColumn, which raises.
TCellInfo::TRecordPin::TRecordPin(const TCellInfo& Cell)
    : saved_(pinned_),
      answers_{&Cell,
               Cell.grid_->Columns(Cell.col_),
               Cell.grid_->MasterDBField(Cell.row_, Cell.col_),
               Cell.grid_->GetDBNo(Cell.row_, Cell.col_),
               false,
               std::nullopt} {
  // A body cell is one that shows a record.
  answers_.BodyCell = answers_.DBNo != -1;
  // A cell with a record answers its type from there, so the default is worked out just for a cell
  // without one.
  if (!Cell.rec_)
    answers_.DefaultType = DefaultCellTypeAt(*Cell.grid_, answers_.Column, answers_.MasterField, answers_.BodyCell);
  // Published last, once the answers are complete. The pointer leads into this very object, which
  // is why a pin cannot be copied and must outlive the reads that use it.
  pinned_ = &answers_;
}

// Putting back the earlier pin lets pins nest, provided they end in reverse order on the thread
// that made them; scoped locals do that.
TCellInfo::TRecordPin::~TRecordPin() { pinned_ = saved_; }

// Pinned() is null when the pin belongs to another cell, so reading a second cell during a pin
// still asks the grid for that cell's own position.
TField* TCellInfo::MasterField() const {
  const TPinnedAnswers* pinned = Pinned();
  return pinned ? pinned->MasterField : grid_->MasterDBField(row_, col_);
}

int TCellInfo::DBNo() const {
  const TPinnedAnswers* pinned = Pinned();
  return pinned ? pinned->DBNo : grid_->GetDBNo(row_, col_);
}

bool TCellInfo::BodyCell() const {
  const TPinnedAnswers* pinned = Pinned();
  return pinned ? pinned->BodyCell : grid_->IsBodyDBCell(row_, col_);
}

bool TCellInfo::MayBeRichText() const {
  if (rec_) return rec_->Kind(kbCellType) == ctRichEdit;
  const TPinnedAnswers* pinned = Pinned();
  const TQelColumn* column = pinned ? pinned->Column : grid_->Columns(col_);
  return column && column->CellType() == ctRichEdit;
}

TQelColumn& TCellInfo::LookUpColumn() const {
  TQelColumn* column = grid_->Columns(col_);
  if (!column) {
    throw EListError(QStringLiteral("The grid has no column %1 for the cell at row %2")
                         .arg(col_)
                         .arg(row_));
  }
  return *column;
}

// ---------------------------------------------------------------------------------------------
// The record

void TCellInfo::CheckNil() {
  // An existing record is left as it is, so this can be called before each write without losing
  // attributes. The record must be allocated before SetDefault, which dereferences it.
  if (rec_) return;
  rec_ = std::make_unique<TCellRec>();
  SetDefault();
}

namespace {

TCellType FieldCellType(IGridServices& grid, TField* field, TCellType columnType) {
  if (!field) return columnType;
  switch (grid.FieldKind(field)) {
    case fkBoolean:
      return ctCheckBox;
    case fkDate:
      return ctDate;
    default:
      return columnType;
  }
}

}  // namespace

// Needs an existing record. Everything the column does not supply goes back to the initial values
// in TCellRec, including the merge span, frames, name and formula bookkeeping.
void TCellInfo::SetDefault() {
  HideCopyPanel();
  // Fetched before the record is touched: if the grid has no such column, this raises while the
  // old attribute values are still in place.
  const TQelColumn& c = Column();
  TCellRec& r = *rec_;
  r = TCellRec{};
  r.Flags = 0;
  // These are bits 8 to 12, so Flags is 0x1F00 after the loop: four grid lines and the draw mark
  // on, everything else off until the column's flags are added.
  for (TCellFlag bit : {cfLeftLine, cfTopLine, cfRightLine, cfBottomLine, cfNeedDraw}) {
    r.SetFlag(bit, true);
  }
  r.SetFlag(cfVerticalText, c.VerticalText());
  r.SetFlag(cfFixCell, c.FixCell());
  r.SetFlag(cfReadOnly, c.ReadOnly());
  r.SetFlag(cfThousandSeparators, c.ThousandSeparators());
  r.SetFlag(cfDirectInput, c.DirectInput());
  r.SetFlag(cfTileGraphic, c.TileGraphic());
  r.SetFlag(cfStretch, c.Stretch());
  r.SetFlag(cfStretchFine, c.StretchFine());
  r.SetFlag(cfTransparent, c.Transparent());
  r.SetFlag(cfAutoHeight, c.AutoHeight());
  r.SetFlag(cfWordWrap, c.WordWrap());

  // Alignment comes from the grid's answer for this position, not from the column, matching what
  // Alignment() gives without a record. It takes the lowest 2 bits of Kinds, and SetKind cuts
  // larger values to the field's width.
  r.SetKind(kbAlignment, grid_->GetDefaultAlignment(row_, col_));
  r.SetKind(kbVerAlignment, c.VerAlignment());
  r.SetKind(kbGraphicHorAlignment, c.GraphicHorAlignment());
  r.SetKind(kbGraphicVerAlignment, c.GraphicVerAlignment());
  r.SetKind(kbValueType, c.ValueType());
  // A data-bound cell takes its type from its field; the column's checked texts play no part.
  TField* field = grid_->MasterDBField(row_, col_);
  if (!field && grid_->IsBodyDBCell(row_, col_)) field = grid_->ColumnField(col_);
  // The type sits in bits 14 to 17 of Kinds, leaving room for values 0 to 15. A type numbered 16
  // would be cut to 0, so the field must be widened before the enumeration grows that far.
  r.SetKind(kbCellType, FieldCellType(*grid_, field, c.CellType()));

  r.SetStyle(sbBiasStyle, c.BiasStyle());
  r.SetStyle(sbBrushStyle, c.BrushStyle());
  r.SetStyle(sbBiasDirection, c.BiasDirection());

  r.BackColor = c.BackColor();
  r.BiasColor = c.BiasColor();
  r.TransparentColor = c.TransparentColor();
  r.Mask = c.Mask();
  // The record has one byte for this, as for the bias width below, so column values must lie
  // within 0 to 255 to be kept unchanged.
  r.Digits = static_cast<std::uint8_t>(c.Digits());
  r.MaxLength = c.MaxLength();
  r.PasswordChar = c.PasswordChar();
  r.BiasWidth = static_cast<std::uint8_t>(c.BiasWidth());
  r.ComboItemHeight = static_cast<std::uint16_t>(c.ComboItemHeight());

  r.TextLMargin = c.TextLMargin();
  r.TextTMargin = c.TextTMargin();
  r.TextRMargin = c.TextRMargin();
  r.TextBMargin = c.TextBMargin();
  r.GraphicLMargin = c.GraphicLMargin();
  r.GraphicTMargin = c.GraphicTMargin();
  r.GraphicRMargin = c.GraphicRMargin();
  r.GraphicBMargin = c.GraphicBMargin();

  r.ImageIndex = c.ImageIndex();
  r.Cursor = static_cast<TCellCursor>(c.Cursor());
  r.Hint = c.Hint();
  r.Increment.SetValue(c.Increment());
  r.FormulaValue = Variant(0);

  r.ValueChecked = c.ValueChecked();
  r.ValueUnChecked = c.ValueUnChecked();
  r.SetStyle(sbTrimZero, c.TrimZero());
  r.Tag = c.Tag();
  r.FontAngle = c.FontAngle();
  r.SetStyle(sbShrinkToFit, c.ShrinkToFit());
  r.SetStyle(sbPrintable, c.Printable());
  r.SetStyle(sbPrintCurrencyLine, c.PrintCurrencyLine());
  r.VerticalTextSpace = c.VerticalTextSpace();
  r.SetStyle(sbShowCurrencyLine, c.ShowCurrencyLine());
  r.SetStyle(sbCharCase, c.CharCase());

  r.DropDownCount = c.DropDownCount();
  r.BarCode_Modul = c.BarCode_Modul();
  r.BarCode_Ratio = c.BarCode_Ratio();
  r.BarCode_Typ = static_cast<std::uint8_t>(c.BarCode_Typ());
  r.BarCode_Checksum = c.BarCode_Checksum();
  r.BarCode_CheckSumMethod = static_cast<std::uint8_t>(c.BarCode_CheckSumMethod());
  r.BarCode_Angle = c.BarCode_Angle();
  r.BarCode_Color = c.BarCode_Color();
  r.BarCode_ColorBar = c.BarCode_ColorBar();
  r.BarCode_ShowText = c.BarCode_ShowText();
}

// ---------------------------------------------------------------------------------------------
// User data and adapter

std::intptr_t TCellInfo::UserData() const { return extras_ ? extras_->UserData : 0; }

// Comparing through the getter means that writing 0 to a cell without extras allocates nothing.
void TCellInfo::SetUserData(std::intptr_t Value) {
  if (Value != UserData()) NeedExtras().UserData = Value;
}

ICellAdapter* TCellInfo::CellAdapter() const {
  return extras_ ? extras_->Adapter.get() : nullptr;
}

// The old adapter is detached while the cell still holds it, since the assignment may drop its
// last reference. The new one is stored before Attach, so CellAdapter() already answers it during
// that call. Passing null just detaches; passing the current adapter detaches and attaches it
// again.
void TCellInfo::SetCellAdapter(std::shared_ptr<ICellAdapter> Adapter) {
  Extras& extras = NeedExtras();
  if (extras.Adapter) extras.Adapter->Detach();
  extras.Adapter = std::move(Adapter);
  if (extras.Adapter) extras.Adapter->Attach(this);
}

// ---------------------------------------------------------------------------------------------
// Owned font, items, picture and rich text

bool TCellInfo::PeekFont() const { return extras_ && extras_->Font; }
bool TCellInfo::PeekItems() const { return extras_ && extras_->Items; }
bool TCellInfo::PeekGraphic() const { return extras_ && extras_->Picture; }
const TFont* TCellInfo::OwnFont() const { return extras_ ? extras_->Font.get() : nullptr; }
const TQelStrings* TCellInfo::OwnItems() const {
  return extras_ ? extras_->Items.get() : nullptr;
}
const TPicture* TCellInfo::OwnGraphic() const {
  return extras_ ? extras_->Picture.get() : nullptr;
}

TFont* TCellInfo::Font() {
  Extras& extras = NeedExtras();
  if (!extras.Font) {
    extras.Font = std::make_unique<TFont>();
    extras.Font->Assign(*grid_->Font());
    // Hooked up after the copy, so that filling the font does not count as a change and repaint
    // the cell. Capturing this is sound because a cell can be neither copied nor moved, and the
    // destructor clears the handler.
    extras.Font->OnChange = [this](TObject*) { FontChanged(); };
  }
  return extras.Font.get();
}

TQelStrings* TCellInfo::Items() {
  Extras& extras = NeedExtras();
  if (!extras.Items) {
    extras.Items = std::make_unique<TQelStrings>();
    // A column without items leaves the cell's list empty. Later changes to the column's list do
    // not pass through here again, as the copy is made on creation.
    if (const TQelStrings* columnItems = Column().Items()) extras.Items->Assign(columnItems);
    extras.Items->OnChange = [this](TObject*) { ItemsChange(); };
  }
  return extras.Items.get();
}

TPicture* TCellInfo::Graphic() {
  Extras& extras = NeedExtras();
  if (!extras.Picture) {
    extras.Picture = std::make_unique<TPicture>();
    if (const TPicture* columnPicture = Column().Graphic()) extras.Picture->Assign(columnPicture);
    extras.Picture->OnChange = [this](TObject*) { bmpChange(); };
  }
  return extras.Picture.get();
}

TMemoryStream* TCellInfo::RichTextStream() const {
  return extras_ ? extras_->RichText.get() : nullptr;
}

TMemoryStream* TCellInfo::NeedRichTextStream() {
  Extras& extras = NeedExtras();
  if (!extras.RichText) extras.RichText = std::make_unique<TMemoryStream>();
  return extras.RichText.get();
}

// ---------------------------------------------------------------------------------------------
// Neighbours

namespace {

// With 10 columns, row 2 and column 3 give 23. The range check has to come first: row 2 and column
// -1 would otherwise give 19, a valid index that belongs to the last cell of row 1.
int StoreIndex(const IGridServices& grid, int row, int col) {
  if (grid.ErrorRowCol(row, col)) return -1;
  return row * grid.Cols() + col;
}

}  // namespace

int TCellInfo::LeftCell() const { return StoreIndex(*grid_, row_, col_ - 1); }
int TCellInfo::TopCell() const { return StoreIndex(*grid_, row_ - 1, col_); }
// Steps over the whole span: a cell at column 3 that is 2 columns wide has its right neighbour at
// column 5. Left and top need no such step, as the cell's position is the span's top left corner.
int TCellInfo::RightCell() const { return StoreIndex(*grid_, row_, col_ + Cols()); }
int TCellInfo::BottomCell() const { return StoreIndex(*grid_, row_ + Rows(), col_); }

// Works from the index alone and uses nothing of this cell but its grid. The index is split into
// row and column before moving, so a step past the edge gives -1 instead of wrapping into the next
// row.
int TCellInfo::LeftCellByIndex(int Index) const {
  return StoreIndex(*grid_, grid_->GetRowByIndex(Index), grid_->GetColByIndex(Index) - 1);
}
int TCellInfo::TopCellByIndex(int Index) const {
  return StoreIndex(*grid_, grid_->GetRowByIndex(Index) - 1, grid_->GetColByIndex(Index));
}
int TCellInfo::RightCellByIndex(int Index) const {
  return StoreIndex(*grid_, grid_->GetRowByIndex(Index), grid_->GetColByIndex(Index) + 1);
}
int TCellInfo::BottomCellByIndex(int Index) const {
  return StoreIndex(*grid_, grid_->GetRowByIndex(Index) + 1, grid_->GetColByIndex(Index));
}

TCellInfo* TCellInfo::GetLeftCell() const { return grid_->CellList()->Get(LeftCell()); }
TCellInfo* TCellInfo::GetTopCell() const { return grid_->CellList()->Get(TopCell()); }
TCellInfo* TCellInfo::GetRightCell() const { return grid_->CellList()->Get(RightCell()); }
TCellInfo* TCellInfo::GetBottomCell() const { return grid_->CellList()->Get(BottomCell()); }

WideString TCellInfo::GetDisplayText() const { return grid_->CellDisplayText(row_, col_); }

// ---------------------------------------------------------------------------------------------
// Repaint

void TCellInfo::HideCopyPanel() {
  if (!grid_->HoldOff()) grid_->HideCustomCopyPanel();
}

void TCellInfo::MarkRow() { grid_->ClearRowMeasured(row_); }

void TCellInfo::HideEditor() {
  if (grid_->Editing() && grid_->Row() == row_ && grid_->Col() == col_) grid_->HideEditor();
}

// The row is marked for measuring before the update count is tested, so a change made during a
// batch still gets its height measured again although nothing is painted yet.
void TCellInfo::DrawSelf() {
  MarkRow();
  if (grid_->UpdateCount() > 0) return;
  grid_->RestoreSelectionHotRect();
  grid_->RestoreSelectionFocusRect();
  grid_->RestoreFocus();
  TRect rect;
  GetRect(rect);
  TRect visible;
  // A cell scrolled out of the client area is not painted itself, but the steps after this still
  // run.
  if (IntersectRect(visible, rect, grid_->ClientRect())) grid_->UpdateCell(this);
  DrawOutCell();
  // The focus rectangles come last so that the fresh painting does not cover them.
  grid_->DrawFocusRect();
  grid_->DrawSelectionFocusRect();
}

// ---------------------------------------------------------------------------------------------
// Getters with column fallback

#define QEL_LOOK_GETTER(Kind, Type, Name)                                                     \
  std::remove_cvref_t<Type> TCellInfo::Name() const {                                        \
    return rec_ ? TOwnLook(*rec_).Name() : TColumnLook(Column()).Name();                     \
  }
// Makes one getter per listed attribute. Results are returned by value, even where the list names
// a reference type, so they stay valid when the record changes. Without a record, a missing column
// raises EListError.
QEL_CELL_COLUMN_ATTRIBUTES(QEL_LOOK_GETTER)
#undef QEL_LOOK_GETTER
double TCellInfo::Increment() const {
  // Both branches yield the stored 80-bit form, which is turned into a double once at the end.
  return (rec_ ? TOwnLook(*rec_).StoredIncrement() : TColumnLook(Column()).StoredIncrement()).Value();
}

TAlignment TCellInfo::Alignment() const {
  if (rec_) return static_cast<TAlignment>(rec_->Kind(kbAlignment));
  return grid_->GetDefaultAlignment(row_, col_);
}

// The record comes first, then the type worked out by a pin, then the grid. A pin taken while the
// cell had a record carries no type, hence the second test.
TCellType TCellInfo::CellType() const {
  if (rec_) return static_cast<TCellType>(rec_->Kind(kbCellType));
  if (const TPinnedAnswers* pinned = Pinned(); pinned && pinned->DefaultType) return *pinned->DefaultType;
  return grid_->GetDefaultCellType(row_, col_);
}

// ---------------------------------------------------------------------------------------------
// Getters with a fixed default

// A cell without record answers these without its column.
#define QEL_SIDE_GETTER(Type, Name)                                                \
  Type TCellInfo::Name(TCellSide Side) const {                                      \
    return rec_ ? TOwnLook(*rec_).Name(Side) : TColumnLook::Name(Side);             \
  }
QEL_SIDE_GETTER(bool, Line)
QEL_SIDE_GETTER(bool, Frame)
QEL_SIDE_GETTER(bool, LineR)
QEL_SIDE_GETTER(TColor, FrameColor)
QEL_SIDE_GETTER(TPenStyle, FrameStyle)
QEL_SIDE_GETTER(int, FrameWidth)
#undef QEL_SIDE_GETTER

void TCellInfo::SetLineR(TCellSide Side, bool Value) {
  // Without a record the mark is dropped instead of creating one, so marking borders costs a plain
  // cell no memory.
  if (rec_) rec_->SetFlag(TOwnLook::kLineRFlag[Side], Value);
}

// A cell without a record counts as one to draw, the same as the flag SetDefault gives a new
// record.
bool TCellInfo::NeedDraw() const { return !rec_ || rec_->Flag(cfNeedDraw); }

// The conversions bring both branches to the declared type, since the two looks may hold the value
// in different ones.
#define QEL_PLAIN_GETTER(Type, Name) \
  Type TCellInfo::Name() const { return rec_ ? Type(TOwnLook(*rec_).Name()) : Type(TColumnLook::Name()); }
QEL_PLAIN_GETTER(int, Rows)
QEL_PLAIN_GETTER(int, Cols)
QEL_PLAIN_GETTER(int, TabNextRow)
QEL_PLAIN_GETTER(int, TabNextCol)
QEL_PLAIN_GETTER(bool, Ctl3D)
QEL_PLAIN_GETTER(bool, IsNumber)
QEL_PLAIN_GETTER(WideString, LeftText)
QEL_PLAIN_GETTER(WideString, RightText)
QEL_PLAIN_GETTER(WideString, Name)
QEL_PLAIN_GETTER(WideString, FieldName)
QEL_PLAIN_GETTER(Variant, FormulaValue)
#undef QEL_PLAIN_GETTER
int TCellInfo::MergeRow() const { return rec_ ? rec_->MergeRow : -1; }
int TCellInfo::MergeCol() const { return rec_ ? rec_->MergeCol : -1; }
bool TCellInfo::Added() const { return rec_ && rec_->Flag(cfAdded); }
bool TCellInfo::ParentFont() const { return rec_ && rec_->Flag(cfParentFont); }

// Grouped rows hide some of the lines between groups.
bool TCellInfo::TopLine() const {
  // Grouping can hide a stored line but cannot add one. Columns with a negative group index and
  // rows outside the grouped range show the stored value.
  const bool stored = InternalTopLine();
  if (Column().GroupIndex() < 0 || row_ < grid_->FirstGroupedRow() ||
      row_ > grid_->LastGroupedRow()) {
    return stored;
  }
  const TRowGroup group = grid_->RowGroup(row_);
  // Kind 0 hides the line in every column reached here. For level 2, kind 2 hides it in columns 0
  // and 1, while kind 1 hides it in column 0 alone; columns further right keep the stored line.
  if (group.Kind == 0) return false;
  if (group.Kind == 2 && col_ <= group.Level - 1) return false;
  if (group.Kind == 1 && col_ <= group.Level - 2) return false;
  return stored;
}

bool TCellInfo::BottomLine() const {
  const bool stored = InternalBottomLine();
  if (Column().GroupIndex() < 0 || row_ < grid_->FirstGroupedRow() ||
      row_ > grid_->LastGroupedRow()) {
    return stored;
  }
  const TRowGroup group = grid_->RowGroup(row_);
  // Tested before the kind, so it overrides all the rules below: with LastCol 5, columns from 4 on
  // keep their stored line even in a row of kind 0. A LastCol of 0 or less switches this off.
  if (group.LastCol > 0 && col_ >= group.LastCol - 1) return stored;
  switch (group.Kind) {
    case 1:
      // For level 3, columns 0 and 1 have no line, column 2 shows its stored line just while the
      // row is collapsed, and columns from 3 on show theirs either way.
      if (col_ <= group.Level - 1) {
        return !grid_->Expanded(row_) && col_ == group.Level - 1 && stored;
      }
      return stored;
    case 0:
      return false;
    default:
      // For level 3 this hides the line in columns 0 and 1 and keeps the stored one from column 2
      // on, one column fewer than the top line hides for kind 2.
      return col_ <= group.Level - 2 ? false : stored;
  }
}

}  // namespace qel
