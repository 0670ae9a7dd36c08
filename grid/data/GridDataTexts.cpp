// The grid's data binding: cell texts read and written through fields, when the writes reach
// the database, and the read-only rule of bound cells.
#include "grid/data/GridDataBinding.h"

#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "platform/core/Streams.h"

namespace qel {

namespace {

// Kinds whose value is the text itself: read as the wide string they hold, written as given.
bool TextType(TFieldType Type) {
  switch (Type) {
    case ftString:
    case ftMemo:
    case ftFmtMemo:
    case ftFixedChar:
    case ftWideString:
      return true;
    default:
      return false;
  }
}

// Kinds written through EditText, so that the field's own conversion applies.
bool EditTextType(TFieldType Type) {
  switch (Type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftBoolean:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftDate:
    case ftTime:
    case ftDateTime:
      return true;
    default:
      return false;
  }
}

}  // namespace

WideString TGridDataBinding::GetFieldText(TField* Field) {
  if (!TextType(Field->DataType())) return Field->DisplayText();
  if (Field->OnGetText) {
    QString text;
    Field->OnGetText(Field, text, false);
    return text;
  }
  const Variant value = Field->AsVariant();
  return value.IsNull() || value.IsEmpty() ? WideString() : value.ToString();
}

// A numeric or date field is assigned only a text that differs from what it shows, so that
// writing back the text a cell displays modifies nothing.
void TGridDataBinding::SetFieldText(TField* Field, const WideString& Text) {
  grid_.HideCustomCopyPanel();
  if (TextType(Field->DataType())) {
    if (Field->OnSetText)
      Field->OnSetText(Field, Text);
    else
      Field->SetAsVariant(Variant(Text));
  } else if (EditTextType(Field->DataType()) && Field->EditText() != Text) {
    Field->SetEditText(Text);
  }
}

WideString TGridDataBinding::BoundCellText(int Row, int Col) {
  if (TField* field = MasterDBField(Row, Col)) return GetFieldText(field);
  const int record = GetDBNo(Row, Col);
  if (record == -1) return {};
  TField* field = ColumnField(Col);
  return OnRecord(grid_, record, [&] { return GetFieldText(field); });
}

void TGridDataBinding::SetCellText(int Row, int Col, const WideString& Text) {
  if (grid_.ErrorRowCol(Row, Col)) return;
  if (grid_.PeekCell(Row, Col)) {
    grid_.Cells(Row, Col)->SetText(Text);
  } else if (TField* master = MasterDBField(Row, Col)) {
    EditField(master);
    SetFieldText(master, Text);
  } else if (const int record = GetDBNo(Row, Col); record == -1) {
    grid_.Cells(Row, Col)->SetText(Text);
  } else {
    WriteRecordText(Row, Col, record, Text);
  }
  FormulaEntered(Row, Col);
}

// A record other than the current one is edited through the link's window and posted at once;
// the current record stays current and keeps any edit of its own.
void TGridDataBinding::WriteRecordText(int Row, int Col, int Record, const WideString& Text) {
  TField* field = ColumnField(Col);
  if (!field->CanModify()) return;
  const int active = bodyLink_->ActiveRecord();
  if (active != Record) bodyLink_->SetActiveRecord(Record);
  EditField(field);
  SetFieldText(field, Text);
  if (grid_.Editing() && grid_.EditorOn(gekMask, Row, Col, false)) {
    grid_.SetSavedEditText(Text);
    grid_.SetEditorText(gekMask, Text);
  }
  if (active != Record) PostField(field);
}

bool TGridDataBinding::DataCellReadOnly(int Row, int Col) {
  if (!DataSource() || !BodyRow(Row) || !ColumnBound(Col) || !BoundToDataSet() ||
      Row - grid_.TitleRows() > BodyRecordCount() - 1)
    return false;
  const TField* field = ColumnField(Col);
  if (field->FieldKind() == fkLookup) return false;
  if (!field->CanModify()) return true;
  return dynamic_cast<const TBlobField*>(field) && !dynamic_cast<const TMemoField*>(field) &&
         field->DataType() != ftFmtMemo;
}

TFieldKind TGridDataBinding::FieldKind(TField* Field) {
  switch (Field ? Field->DataType() : ftUnknown) {
    case ftBoolean:
      return fkBoolean;
    case ftSmallint:
    case ftInteger:
    case ftWord:
      return fkInteger;
    case ftDate:
    case ftTime:
    case ftDateTime:
      return fkDate;
    case ftFloat:
    case ftBCD:
      return fkFloat;
    case ftCurrency:
      return fkCurrency;
    default:
      return fkOther;
  }
}

bool TGridDataBinding::FieldIsBlob(TField* Field) { return dynamic_cast<TBlobField*>(Field); }

void TGridDataBinding::LoadFieldFromStream(TField* Field, TMemoryStream* Stream) {
  if (auto* blob = dynamic_cast<TBlobField*>(Field)) blob->LoadFromStream(Stream);
}

void TGridDataBinding::SaveFieldToStream(TField* Field, TMemoryStream* Stream) {
  if (auto* blob = dynamic_cast<TBlobField*>(Field)) blob->SaveToStream(Stream);
}

bool TGridDataBinding::FieldDataSetEditing(TField* Field) {
  return Field && DataSetEditing(Field->DataSet());
}

void TGridDataBinding::SetFieldLinkModified(TField* Field, bool Value) {
  if (TQelGridDataLink* link = LinkOf(Field)) link->Modified = Value;
}

// A write to another record than the one being edited posts that edit first, so that each
// text reaches the record it was meant for.
void TGridDataBinding::EditField(TField* Field) {
  TDataSet* dataSet = Field->DataSet();
  if (DataSetEditing(dataSet)) {
    if (dataSet->ActivePosition() == dataSet->CursorPosition()) return;
    const int target = dataSet->ActivePosition();
    PostAtCursor(*dataSet);
    dataSet->SetActivePosition(target);
  }
  TCustomQelGrid::TFlagScope editing(inDataSetEdit_);
  dataSet->Edit();
}

void TGridDataBinding::PostField(TField* Field) { PostAtCursor(*Field->DataSet()); }

// Fields may address another record than the current one while a record is posted; the data
// set's change notification must find the current one, so that the grid's current row stays.
void TGridDataBinding::PostAtCursor(TDataSet& DataSet) {
  DataSet.SetActivePosition(DataSet.CursorPosition());
  DataSet.Post();
}

// The framework asks for the pending text before it posts or leaves the record: an edit
// committed while the data set was browsing reaches its field here.
void TGridDataBinding::UpdateData(TQelGridDataLink& Link) {
  if (!Link.Modified) return;
  const int row = grid_.GetRealRow(), col = grid_.GetRealCol();
  if (grid_.ErrorRowCol(row, col)) return;
  TField* field = MasterDBField(row, col);
  if (!field && IsBodyDBCell(row, col)) field = ColumnField(col);
  if (field && DataSetEditing(field->DataSet()) && grid_.PeekCell(row, col))
    SetFieldText(field, grid_.Cells(row, col)->StoredText());
  Link.Modified = false;
}

}  // namespace qel
