// The cell's text, name and check state: the three writes that reach beyond the cell into
// data fields, editors, formulas, the name table and the grid's change events.
#include <cmath>
#include <exception>
#include <memory>

#include "foundation/QelConsts.h"
#include "foundation/QelNameList.h"
#include "foundation/QelUtils.h"
#include "grid/model/CellInfo.h"
#include "grid/model/CellRichText.h"
#include "grid/model/QelColumn.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"

namespace qel {

namespace {

constexpr int MB_ICONINFORMATION = 0x40;

}  // namespace

AnsiString CellNameKey(const WideString& Name) { return AnsiUpperCase(WideToAnsi(Name)); }

// ---------------------------------------------------------------------------------------------
// Events

// OnChange, then OnUpdateData; posted to the grid's window while its deferred-event flag is on.
void TCellInfo::FireContentEvents() {
  if (grid_->IsLoading() || grid_->LayingRecordRows()) return;
  const auto fire = [this](const TGridEvent& event, UINT message) {
    if (!event) return;
    if (grid_->PostEvents()) {
      grid_->PostGridMessage(message, static_cast<WPARAM>(row_), static_cast<LPARAM>(col_));
    } else {
      const TGridEvent handler = event;
      handler(grid_->Sender(), row_, col_);
    }
  };
  fire(grid_->OnChange(), WM_QEL_CELLCHANGE);
  fire(grid_->OnUpdateData(), WM_QEL_CELLUPDATEDATA);
}

// ---------------------------------------------------------------------------------------------
// Text

namespace {

// The decimal separator the numbers of stored texts are kept under: the library's own.
constexpr char16_t kKeptSeparator = u'.';

}  // namespace

void TCellText::Set(const WideString& Value) {
  text_ = Value;
  double number = 0;
  if (FormatSettings().DecimalSeparator != kKeptSeparator)
    number_ = kNotKept;
  else
    number_ = TextToFloat(text_, number) ? number : kNoNumber;
}

std::optional<double> TCellText::Number() const {
  if (!std::isnan(number_) && FormatSettings().DecimalSeparator == kKeptSeparator) {
    if (number_ == kNoNumber) return std::nullopt;
    return number_;
  }
  double number = 0;
  if (!TextToFloat(text_, number)) return std::nullopt;
  return number;
}

WideString TCellInfo::Text() const {
  if (grid_->Editing() && !grid_->EditorLoading()) {
    if (grid_->EditorOn(gekMask, row_, col_, true)) return grid_->EditorText(gekMask);
    if (grid_->EditorOn(gekMemo, row_, col_, true)) return grid_->EditorText(gekMemo);
    if (CellType() == ctRichEdit && grid_->EditorOn(gekRich, row_, col_, true)) {
      return grid_->EditorText(gekRich);
    }
  }
  if (TField* field = MasterField()) return grid_->GetFieldText(field);
  const int record = DBNo();
  if (record != -1) {
    TField* field = grid_->ColumnField(col_);
    if (!field) return WideString();
    return OnRecord(record, [&] { return grid_->GetFieldText(field); });
  }
  if (!MayBeRichText() || CellType() != ctRichEdit) return text_.Text();
  if (grid_->Editing() && grid_->EditorOn(gekRich, row_, col_)) return grid_->EditorText(gekRich);
  // Reading rich text as plain text borrows a measuring control; the cell itself is unchanged.
  return const_cast<TCellInfo*>(this)->RichPlainText();
}

// Storing a text creates no attribute record: a cell that only holds a text stays a small
// object, and a record stored without attributes ("Cel_") reads back the same way.
void TCellInfo::SetText(const WideString& Value) {
  if (Value == Text()) return;
  HideCopyPanel();
  if (rec_) rec_->SetStyle(sbIsNumber, 0);
  if (!grid_->IsLoading() || grid_->CellBlockLoading()) WriteBoundText(Value);

  const WideString old = text_.Text();
  if (IsFormulaText(old)) {
    if (!IsFormulaText(Value)) grid_->DeleteFormulaCell(this);
    grid_->DeleteFormulaCellList(row_, col_, old);
  }
  text_.Set(Value);

  const bool loading = grid_->IsLoading();
  if (!loading) {
    const TCellType type = CellType();
    if (type == ctCombo && PeekItems()) {
      CheckNil();
      rec_->ItemIndex = Items()->IndexOf(Value);
    } else if (type == ctRichEdit) {
      TextToRichText(Value);
    }
  }
  DrawSelf();
  SyncLineEditors(Value);
  if (!loading && grid_->SortedCol() == col_) {
    grid_->SetSortedCol(-1);
    if (grid_->HasColumnTitlePanel()) grid_->InvalidateColumnTitlePanel();
  }
  if (rec_) rec_->SetStyle(sbIsNumber, 0);
  // A formula that cannot be computed (a circular one) is reported once the cells that read
  // this one are recalculated: none of them keeps a value of the old text.
  std::exception_ptr failed;
  if (IsFormulaText(Value)) {
    grid_->AddFormulaCell(this);
    grid_->AddFormulaCellList(row_, col_, Value);
    try {
      if (grid_->UpdateCount() == 0) EvaluateFormula();
    } catch (const EQelError&) {
      failed = std::current_exception();
    }
  }
  if (grid_->UpdateCount() == 0) {
    grid_->ClearVisitedCells();
    grid_->UpdateFormulaFromCell(row_, col_);
    grid_->ClearVisitedCells();
  }
  if (failed) std::rethrow_exception(failed);
  FireContentEvents();
}

// The single-line or memo editor open on this cell shows the new text, and starts from it.
void TCellInfo::SyncLineEditors(const WideString& Value) {
  if (!grid_->Editing()) return;
  for (TGridEditorKind kind : {gekMask, gekMemo}) {
    if (grid_->EditorOn(kind, row_, col_)) {
      grid_->SetSavedEditText(Value);
      grid_->SetEditorText(kind, Value);
      return;
    }
  }
}

// A field that cannot be modified is not written; the cell keeps the text all the same.
void TCellInfo::WriteBoundText(const WideString& Value) {
  bool written = false;
  if (TField* field = grid_->MasterDBField(row_, col_)) {
    if (grid_->FieldCanModify(field)) {
      grid_->EditField(field);
      grid_->SetFieldText(field, Value);
      written = true;
    }
  } else if (const int record = grid_->GetDBNo(row_, col_); record != -1) {
    TField* columnField = grid_->ColumnField(col_);
    if (columnField && grid_->FieldCanModify(columnField)) {
      const int active = grid_->ActiveRecord();
      const bool moved = active != record;
      if (moved) grid_->SetActiveRecord(record);
      grid_->EditField(columnField);
      grid_->SetFieldText(columnField, Value);
      if (moved || grid_->CellBlockLoading()) {
        grid_->PostField(columnField);
        grid_->SetActiveRecord(active);
      }
      written = true;
    }
  }
  if (written && grid_->Editing() && grid_->EditorOn(gekMask, row_, col_)) {
    grid_->SetSavedEditText(Value);
    grid_->SetEditorText(gekMask, Value);
  }
}

// ---------------------------------------------------------------------------------------------
// Rich text as plain text and back

// The plain text of the cell's rich text, read through a control lent by the grid; rich text
// that cannot be read has none.
WideString TCellInfo::RichPlainText() {
  TLentRichEdit edit(*grid_);
  try {
    AssignToRich(edit.get());
  } catch (const EOutOfResources&) {
    return {};
  }
  return grid_->RichEditText(edit.get());
}

// A rich-text cell keeps its text as rich text; the rich editor open on it shows the text and
// starts from it.
void TCellInfo::TextToRichText(const WideString& Value) {
  if (grid_->Editing() && grid_->EditorOn(gekRich, row_, col_)) {
    grid_->SetEditorText(gekRich, Value);
    grid_->SaveRichEditorStart();
  } else {
    SetRichText(Value);
  }
}

void TCellInfo::ChangeRichType(TCellType OldType, TCellType NewType) {
  if (NewType == ctRichEdit) {
    SetRichText(text_.Text());
  } else if (OldType == ctRichEdit) {
    SetText(RichPlainText());
    if (TMemoryStream* rich = RichTextStream()) rich->Clear();
  }
}

// ---------------------------------------------------------------------------------------------
// Name

void TCellInfo::SetName(const WideString& Value) {
  const WideString old = Name();
  if (Value == old) return;
  TNameList* names = grid_->CellNames();
  if (!Value.isEmpty()) {
    const AnsiString key = CellNameKey(Value);
    void* found = nullptr;
    if (names->Find(key, found)) {
      if (!loading_) {
        grid_->MessageBox(qel::Format(LoadResString(SDuplicateCellName), {Value}),
                          LoadResString(SErrorCaption), MB_ICONINFORMATION);
        return;
      }
      // A stored record being read takes the name over from the cell that holds it.
      static_cast<TCellNameBlock*>(found)->Cell->SetName(WideString());
    }
    const WideString current = Name();
    if (!current.isEmpty()) names->Delete(CellNameKey(current));
    auto block = std::make_unique<TCellNameBlock>(TCellNameBlock{this});
    if (names->Insert(key, block.get())) block.release();
  } else {
    names->Delete(CellNameKey(old));
  }
  CheckNil();
  rec_->Name = Value;
}

// ---------------------------------------------------------------------------------------------
// Check state

// With a bound field, Result receives the field's state; false when the field does not decide
// (a text field whose checked and unchecked texts are equal).
bool TCellInfo::ReadBoundChecked(TField* Field, bool& Result) const {
  if (grid_->FieldKind(Field) == fkBoolean) {
    Result = grid_->FieldAsBoolean(Field);
    return true;
  }
  const WideString checked = ValueChecked();
  if (checked == ValueUnChecked()) return false;
  Result = grid_->GetFieldText(Field) == checked;
  return true;
}

bool TCellInfo::Checked() const {
  bool result = false;
  if (TField* field = MasterField()) {
    if (ReadBoundChecked(field, result)) return result;
  } else if (const int record = DBNo(); record != -1) {
    if (TField* columnField = grid_->ColumnField(col_)) {
      if (OnRecord(record, [&] { return ReadBoundChecked(columnField, result); })) {
        return result;
      }
    }
  }
  return rec_ && rec_->Flag(cfChecked);
}

void TCellInfo::WriteBoundChecked(TField* Field, bool Value) {
  grid_->EditField(Field);
  const WideString checked = ValueChecked();
  const WideString unchecked = ValueUnChecked();
  if (grid_->FieldKind(Field) != fkBoolean && checked != unchecked) {
    grid_->SetFieldText(Field, Value ? checked : unchecked);
  } else {
    grid_->SetFieldAsBoolean(Field, Value);
  }
}

void TCellInfo::SetChecked(bool Value) {
  if (Value == Checked()) return;
  CheckNil();
  rec_->SetFlag(cfChecked, Value);
  if (!grid_->IsLoading()) {
    if (TField* field = grid_->MasterDBField(row_, col_)) {
      if (grid_->FieldCanModify(field)) WriteBoundChecked(field, Value);
    } else if (const int record = grid_->GetDBNo(row_, col_); record != -1) {
      TField* columnField = grid_->ColumnField(col_);
      if (columnField && grid_->FieldCanModify(columnField)) {
        WriteOnRecord(*grid_, record, columnField, [&] { WriteBoundChecked(columnField, Value); });
      }
    }
  }
  if (CellType() != ctCheckBox) return;
  DrawSelf();
  FireContentEvents();
}

// ---------------------------------------------------------------------------------------------
// Mask

WideString TCellInfo::Mask() const {
  if (TField* field = MasterField()) return grid_->FieldEditMask(field);
  if (BodyCell()) {
    if (TField* field = grid_->ColumnField(col_)) return grid_->FieldEditMask(field);
  }
  return rec_ ? rec_->Mask : Column().Mask();
}

// ---------------------------------------------------------------------------------------------
// Currency

TCurrencyFormat TCellInfo::CurrencyFormat() const {
  if (!rec_) return {};
  return {rec_->CurrencySymbol, rec_->CurrencyPositiveForm, rec_->CurrencyNegativeForm};
}

}  // namespace qel
