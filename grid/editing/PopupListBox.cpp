/*
 * Fills, sizes and searches the lists that drop from a cell, one of plain strings and one of a
 * data set's records. In both the selection follows the mouse, and releasing a button fires
 * OnCloseUp, which tells the owner whether to accept. The record list keeps keys_ in step with its
 * items, so the selected index also finds the key. Its height comes from the item count, so
 * Prepare has to follow ListLookup; EndLookup empties it again.
 */
#include "grid/editing/PopupListBox.h"

#include <algorithm>

#include "grid/model/CellInfo.h"
#include "platform/controls/Popups.h"
#include "platform/data/DB.h"
#include "platform/windows/Clock.h"

namespace qel {

void TPopupListBase::MouseMove(TShiftState Shift, int X, int Y) {
  // Away from the items the last selection stays.
  if (const int index = ItemAtPos({X, Y}, true); index >= 0) SetItemIndex(index);
  TPopupWindow<TCustomListBox>::MouseMove(Shift, X, Y);
}

void TPopupListBase::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TPopupWindow<TCustomListBox>::MouseUp(Button, Shift, X, Y);
  // A release outside the list's bounds closes it without accepting.
  const bool accept = X >= 0 && Y >= 0 && X < Width() && Y < Height();
  if (OnCloseUp) OnCloseUp(accept);
}

TPopupEditListbox::TPopupEditListbox(TComponent* AOwner) : TPopupListBase(AOwner) {}

// Whether the cell takes typed text: the editor's say, or the cell's for the grid's own list
// (a position without a cell object takes it).
bool TPopupEditListbox::DirectInput() {
  if (editor_) return editor_->DirectInput();
  return !grid_ || !grid_->PeekCell(row_, col_) || grid_->Cells(row_, col_)->DirectInput();
}

// Typing searches from the first item: an editor that takes typed text searches for its whole
// text; otherwise each character adds to the search text, which starts afresh after a pause.
void TPopupEditListbox::KeyPress(char16_t& Key) {
  if (Key < 0x20 && Key != VK_BACK) {
    TPopupListBase::KeyPress(Key);
    return;
  }
  if (editor_ && DirectInput()) {
    searchText_ = editor_->Text();
  } else {
    // The pause counts from the last key, not from the start of the search.
    if (GetTickCount() - searchTime_ > SearchPause) searchText_.clear();
    searchTime_ = GetTickCount();
    AddToSearch(Key);
  }
  Perform(LB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(&searchText_));
  Key = 0;
}

void TPopupEditListbox::AddToSearch(char16_t Key) {
  const qsizetype room = SearchLimit - searchText_.size();
  // A high surrogate needs room for its partner too. With one place left it is refused, and the
  // test below then drops its low half, so the limit never splits a pair.
  if (QChar::isHighSurrogate(Key) ? room < 2 : room < 1) return;
  // The low half of a pair comes only after its high half.
  if (QChar::isLowSurrogate(Key) && (searchText_.isEmpty() || !searchText_.back().isHighSurrogate())) return;
  searchText_ += QChar(Key);
}

void TPopupEditListbox::Prepare(TColor Color, const TFont& Font, int Width, int Rows,
                                const QString& Text) {
  SetColor(Color);
  this->Font().Assign(&Font);
  Canvas()->Font().Assign(&Font);
  const int count = Items()->Count();
  SetBounds(Left(), Top(), Width, DropDownListHeight(ItemHeight(), count, Rows));
  // An empty text selects nothing, even if the list holds a blank item.
  SetItemIndex(Text.isEmpty() ? -1 : Items()->IndexOf(Text));
  int widest = 0;
  for (int i = 0; i < count; ++i) widest = std::max(widest, Canvas()->TextWidth(Items()->Strings(i)));
  // Width is only the least width: with a client width of 100 and a widest item of 140 the client
  // area becomes 145.
  SetClientWidth(5 + std::max(ClientWidth(), widest));
}

bool TPopupEditListbox::StepFrom(const QString& Text, bool Down) {
  int index = ItemIndex();
  // A selection that already matches the text is kept, which matters for duplicates. In A, B, B, C
  // with the second B selected, stepping down reaches C; searching again would find the first B
  // and never get past the second.
  if (index < 0 || Items()->Strings(index).compare(Text, Qt::CaseInsensitive) != 0)
    index = Items()->IndexOf(Text);
  // A text not in the list has index -1: down selects the first item, up fails. At either end the
  // selection stays and the result is false.
  if (Down ? index >= Items()->Count() - 1 : index < 1) return false;
  SetItemIndex(Down ? index + 1 : index - 1);
  return true;
}

bool TPopupEditListbox::Chosen(QString& Item) const {
  if (ItemIndex() < 0) return false;
  Item = Items()->Strings(ItemIndex());
  return true;
}


// ---------------------------------------------------------------------------------------------
// TPopupDataList

TPopupDataList::TPopupDataList(TComponent* AOwner) : TPopupListBase(AOwner) {}

void TPopupDataList::SetListSource(TDataSource* Value) {
  if (listSource_) listSource_->RemoveFreeNotification(this);
  listSource_ = Value;
  if (listSource_) listSource_->FreeNotification(this);
  Fill();
}

void TPopupDataList::Notification(TComponent* AComponent, TOperation Operation) {
  TPopupListBase::Notification(AComponent, Operation);
  // The source is being destroyed, so the pointer is dropped and the list emptied with it.
  if (Operation == opRemove && AComponent == listSource_) SetListSource(nullptr);
}

// Reads every record through the data set's active record, so that the data set's cursor, and
// whatever follows it, stays where it is.
void TPopupDataList::Fill() {
  // Cleared before the checks, so a closed data set or an unknown field leaves an empty list, not
  // the old records.
  Items()->Clear();
  keys_.clear();
  TDataSet* dataSet = listSource_ ? listSource_->DataSet() : nullptr;
  if (!dataSet || !dataSet->Active()) return;
  TField* key = dataSet->FindField(keyField_);
  TField* shown = dataSet->FindField(listField_);
  if (!key || !shown) return;
  const int active = dataSet->ActivePosition();
  for (int i = 0; i < dataSet->RecordCount(); ++i) {
    dataSet->SetActivePosition(i);
    Items()->Add(shown->DisplayText());
    keys_.push_back(key->AsVariant());
  }
  dataSet->SetActivePosition(active);
}

Variant TPopupDataList::KeyValue() const {
  const int index = ItemIndex();
  return index >= 0 && index < int(keys_.size()) ? keys_[size_t(index)] : Variant::Null();
}

void TPopupDataList::SetKeyValue(const Variant& Value) {
  // Keys are compared as text, so a number 5 matches "5". The first match wins, and an empty text
  // selects nothing.
  const QString wanted = VarToStr(Value);
  int found = -1;
  for (int i = 0; i < int(keys_.size()) && found < 0 && !wanted.isEmpty(); ++i)
    if (VarToStr(keys_[size_t(i)]) == wanted) found = i;
  SetItemIndex(found);
}

void TPopupDataList::Prepare(TColor Color, const TFont& Font, int Width, int Rows) {
  SetColor(Color);
  this->Font().Assign(&Font);
  SetBounds(Left(), Top(), Width, DropDownListHeight(ItemHeight(), Items()->Count(), Rows));
}

void TPopupDataList::ListLookup(TField* Field, TDataSource* Source) {
  Source->SetDataSet(Field->LookupDataSet());
  // Both fields are named before the source is set, because SetListSource fills the list from them
  // at once.
  SetKeyField(Field->LookupKeyFields());
  SetListField(Field->LookupResultField());
  SetListSource(Source);
  TField* key = Field->DataSet()->FindField(Field->KeyFields());
  SetKeyValue(key ? key->AsVariant() : Variant::Null());
}

void TPopupDataList::EndLookup(TDataSource* Source) {
  // This clears the keys as well, so ChosenKey has to be asked before EndLookup.
  SetListSource(nullptr);
  Source->SetDataSet(nullptr);
}

bool TPopupDataList::ChosenKey(QString& Key) const {
  const Variant key = KeyValue();
  // With nothing selected, or a null key in the record, Key comes back empty and the result is
  // false.
  Key = key.IsNull() || key.IsEmpty() ? QString() : VarToStr(key);
  return !key.IsNull();
}


}  // namespace qel
