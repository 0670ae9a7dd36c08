// Typed views of the cell's text, the number mark, the spin step, the formula result and the
// selected item of combo and radio-button cells.
#include "foundation/QelUtils.h"
#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "platform/core/SysUtils.h"

namespace qel {

// ---------------------------------------------------------------------------------------------
// Typed reads: the library-wide formats ("." decimals, "yyyy-MM-dd" dates)

bool TCellInfo::AsBoolean() const {
  // The words True and False count in any letter case; other text is true only when it reads as a
  // nonzero integer, so "2" is true while "0" and "yes" are false.
  const WideString text = Text();
  if (text.compare(u"True", Qt::CaseInsensitive) == 0) return true;
  if (text.compare(u"False", Qt::CaseInsensitive) == 0) return false;
  int value = 0;
  return TryStrToInt(text, value) && value != 0;
}

int TCellInfo::AsInteger() const { return StrToIntDef(Text(), 0); }
double TCellInfo::AsFloat() const { return StrToFloatDef(Text(), 0); }
Currency TCellInfo::AsCurrency() const { return StrToCurrDef(Text(), Currency()); }
// Passes no fallback value, unlike the numeric reads above, which give zero for text that does not
// convert.
TDateTime TCellInfo::AsDateTime() const { return StrToDateTime(Text()); }

// ---------------------------------------------------------------------------------------------
// Typed writes

void TCellInfo::SetAsBoolean(bool Value) { SetText(Value ? QStringLiteral("1") : QStringLiteral("0")); }

// The mark has to be set after the text, because SetText clears sbIsNumber whenever the text
// changes. The same order holds for the float and currency writes.
void TCellInfo::SetAsInteger(int Value) {
  SetText(IntToStr(Value));
  SetNumber(true);
}

void TCellInfo::SetAsFloat(double Value) {
  SetText(FloatToStr(Value));
  SetNumber(true);
}

void TCellInfo::SetAsCurrency(Currency Value) {
  SetText(CurrToStr(Value));
  SetNumber(true);
}

void TCellInfo::SetAsDateTime(TDateTime Value) { SetText(DateTimeToStr(Value)); }

// The early return keeps an unchanged mark from creating an attribute record through CheckNil.
void TCellInfo::SetNumber(bool Value) {
  if (Value == IsNumber()) return;
  CheckNil();
  rec_->SetStyle(sbIsNumber, Value);
}

void TCellInfo::SetIncrement(double Value) {
  if (Value == Increment()) return;
  CheckNil();
  rec_->Increment.SetValue(Value);
}

void TCellInfo::SetFormulaValue(const Variant& Value) {
  CheckNil();
  rec_->FormulaValue = Value;
}

// The position is kept with the pass, so that a stamp can be told from one made before the cell
// moved to another row or column.
void TCellInfo::SetEvaluatedIn(std::uint32_t Pass) {
  CheckNil();
  rec_->EvaluatedPass = Pass;
  rec_->EvaluatedRow = row_;
  rec_->EvaluatedCol = col_;
}

// Tests the stored text_, because Text() may return what an open editor or a bound field holds.
// SetText catches an EQelError raised here and rethrows it after the dependent cells are
// recalculated.
void TCellInfo::EvaluateFormula() {
  if (CellType() == ctRichEdit || !IsFormulaText(text_.Text())) return;
  grid_->EvaluateFormula(this);
}

// ---------------------------------------------------------------------------------------------
// Item selection

int TCellInfo::ItemIndex() const {
  const int stored = rec_ ? rec_->ItemIndex : -1;
  const TCellType type = CellType();
  if ((type != ctCombo && type != ctRadioButton) || !PeekItems()) return stored;
  // A combo's index follows its current text, so the stored index is passed over once the cell has
  // items.
  if (type == ctCombo) return OwnItems()->IndexOf(Text());
  // A radio-button cell bound to an integer field shows the field's value.
  if (TField* field = MasterField()) {
    if (grid_->FieldKind(field) == fkInteger) return grid_->FieldAsInteger(field);
    return stored;
  }
  const int record = DBNo();
  TField* field = record != -1 ? grid_->ColumnField(col_) : nullptr;
  if (field && grid_->FieldKind(field) == fkInteger) {
    return OnRecord(record, [&] { return grid_->FieldAsInteger(field); });
  }
  return stored;
}

void TCellInfo::SetItemIndex(int Value) {
  // Without items there is nothing to select, and no list of the cell's own is made for it.
  const TQelStrings* columnItems = Column().Items();
  if (!PeekItems() && (!columnItems || columnItems->Count() == 0)) return;
  TQelStrings* items = Items();
  if (items->Count() == 0 || Value == ItemIndex()) return;
  HideCopyPanel();
  CheckNil();
  // Clamped to the list: with 3 items, 7 becomes 2 and -4 becomes -1, which means no selection.
  const int index = Value > items->Count() - 1 ? items->Count() - 1 : (Value < 0 ? -1 : Value);
  rec_->ItemIndex = index;
  const TCellType type = CellType();
  const bool loading = grid_->IsLoading();
  // A stored record being read brings its own text.
  if (type == ctCombo && !loading && !loading_) {
    WideString text = index >= 0 ? items->Strings(index) : WideString();
    if (const TTextEvent onSetText = grid_->OnSetText()) onSetText(grid_->Sender(), row_, col_, text);
    // Stored directly, not through SetText, so the formula registration, number mark reset and
    // change events there do not run; the field is written separately below.
    text_.Set(text);
    WriteBoundItemText(text);
  } else if (type == ctRadioButton && !loading) {
    WriteBoundItemIndex(index);
  }
  if (type != ctCombo && type != ctRadioButton) return;
  DrawSelf();
  if (type == ctCombo && grid_->Editing() && grid_->EditorOn(gekMask, row_, col_)) {
    // The saved text is replaced along with the shown text, so the open editor starts from the new
    // item.
    grid_->SetSavedEditText(text_.Text());
    grid_->SetEditorText(gekMask, text_.Text());
  }
  if (type == ctRadioButton) FireContentEvents();
}

// The bound field of a combo cell takes the item's text.
void TCellInfo::WriteBoundItemText(const WideString& Text) {
  // A master field takes precedence: when it cannot be modified, the column field is not tried and
  // the cell alone keeps the text.
  if (TField* field = grid_->MasterDBField(row_, col_)) {
    if (!grid_->FieldCanModify(field)) return;
    grid_->EditField(field);
    grid_->SetFieldText(field, Text);
    return;
  }
  const int record = grid_->GetDBNo(row_, col_);
  TField* field = record != -1 ? grid_->ColumnField(col_) : nullptr;
  if (!field || !grid_->FieldCanModify(field)) return;
  // The column field stands for the active record, so the write goes through WriteOnRecord with
  // this cell's own record.
  WriteOnRecord(*grid_, record, field, [&] {
    grid_->EditField(field);
    grid_->SetFieldText(field, Text);
  });
}

// The bound integer field of a radio-button cell takes the item's index.
void TCellInfo::WriteBoundItemIndex(int Index) {
  // Accepts null, so a missing column field needs no test of its own. The integer condition
  // matches ItemIndex, which reads back only integer fields.
  const auto writable = [this](TField* field) {
    return field && grid_->FieldCanModify(field) && grid_->FieldKind(field) == fkInteger;
  };
  if (TField* field = grid_->MasterDBField(row_, col_)) {
    if (!writable(field)) return;
    grid_->EditField(field);
    grid_->SetFieldAsInteger(field, Index);
    return;
  }
  const int record = grid_->GetDBNo(row_, col_);
  TField* field = record != -1 ? grid_->ColumnField(col_) : nullptr;
  if (!writable(field)) return;
  WriteOnRecord(*grid_, record, field, [&] {
    grid_->EditField(field);
    grid_->SetFieldAsInteger(field, Index);
  });
}

}  // namespace qel
