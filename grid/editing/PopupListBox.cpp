#include "grid/editing/PopupListBox.h"

#include <algorithm>

#include "grid/model/CellInfo.h"
#include "platform/windows/Clock.h"

namespace qel {

TPopupEditListbox::TPopupEditListbox(TComponent* AOwner) : TPopupWindow<TCustomListBox>(AOwner) {}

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
    TPopupWindow<TCustomListBox>::KeyPress(Key);
    return;
  }
  if (editor_ && DirectInput()) {
    searchText_ = editor_->Text();
  } else {
    if (GetTickCount() - searchTime_ > SearchPause) searchText_.clear();
    searchTime_ = GetTickCount();
    AddToSearch(Key);
  }
  Perform(LB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(&searchText_));
  Key = 0;
}

void TPopupEditListbox::AddToSearch(char16_t Key) {
  const qsizetype room = SearchLimit - searchText_.size();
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
  SetItemIndex(Text.isEmpty() ? -1 : Items()->IndexOf(Text));
  int widest = 0;
  for (int i = 0; i < count; ++i) widest = std::max(widest, Canvas()->TextWidth(Items()->Strings(i)));
  SetClientWidth(5 + std::max(ClientWidth(), widest));
}

bool TPopupEditListbox::StepFrom(const QString& Text, bool Down) {
  int index = ItemIndex();
  if (index < 0 || Items()->Strings(index).compare(Text, Qt::CaseInsensitive) != 0)
    index = Items()->IndexOf(Text);
  if (Down ? index >= Items()->Count() - 1 : index < 1) return false;
  SetItemIndex(Down ? index + 1 : index - 1);
  return true;
}

bool TPopupEditListbox::Chosen(QString& Item) const {
  if (ItemIndex() < 0) return false;
  Item = Items()->Strings(ItemIndex());
  return true;
}

void TPopupEditListbox::MouseMove(TShiftState Shift, int X, int Y) {
  if (const int index = ItemAtPos({X, Y}, true); index >= 0) SetItemIndex(index);
  TPopupWindow<TCustomListBox>::MouseMove(Shift, X, Y);
}

void TPopupEditListbox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TPopupWindow<TCustomListBox>::MouseUp(Button, Shift, X, Y);
  const bool accept = X >= 0 && Y >= 0 && X < Width() && Y < Height();
  if (OnCloseUp) OnCloseUp(accept);
}

}  // namespace qel
