// The grid's own drop-downs: the pick list of a combo cell and the calendar of a date cell,
// opened by the in-cell button while no editor is open.
#include <cmath>

#include "grid/editing/GridEditing.h"
#include "grid/editing/InplaceEditorList.h"
#include "grid/editing/PopupCalendar.h"
#include "grid/editing/PopupListBox.h"
#include "grid/model/CellInfo.h"
#include "platform/core/SysUtils.h"
#include "platform/data/DB.h"

namespace qel {

// Two drop-downs share this code, and each control is built on first use and then reused. For
// lists, InitPopupList picks the active one, DropDownPopupList fills and shows it, and CloseUp
// reads the choice, hides the list and stores the value. The pick list also remembers the cell's
// row and column when the lookup list is the one shown, so it must exist before either opens. The
// calendar keeps its own row and column and stores through CalendarPicked. CancelPopups closes
// either kind without storing.
TPopupEditListbox* TGridEditing::GetPickList(int Row, int Col) {
  if (!pickList_) {
    pickList_ = new TPopupEditListbox(&grid_);
    pickList_->SetParent(&grid_);
    pickList_->SetIntegralHeight(true);
    pickList_->SetItemHeight(11);
    pickList_->OnCloseUp = [this](bool Accept) { CloseUp(Accept); };
  }
  pickList_->SetGrid(&grid_);
  pickList_->SetRow(Row);
  pickList_->SetCol(Col);
  return pickList_;
}

bool TGridEditing::InitPopupList(int Row, int Col) {
  if (grid_.ErrorRowCol(Row, Col)) return false;
  grid_.GetRealRowCol(Row, Col);
  TPopupEditListbox* list = GetPickList(Row, Col);
  TCellInfo* cell = grid_.Cells(Row, Col);
  const TQelStrings* items = ComboItems(cell);
  // Cleared first, so a cell without a list cannot reopen the one used by an earlier cell.
  activeList_ = nullptr;
  if (cell->CellType() == ctCombo && items->Count() > 0) {
    PreparePickList(list, *items, cell->Column().ComboItemHeight());
    activeList_ = list;
  }
  // Tested last, so a lookup field wins even when the combo cell has items of its own.
  if (grid_.Side().EditsLookupField(Row, Col)) activeList_ = GetDataList();
  return activeList_ != nullptr;
}

TPopupDataList* TGridEditing::GetDataList() {
  if (!dataList_) {
    dataList_ = new TPopupDataList(&grid_);
    dataList_->SetParent(&grid_);
    dataList_->OnCloseUp = [this](bool Accept) { CloseUp(Accept); };
    // Created together with the list, so the one null test above covers both.
    lookupSource_ = new TDataSource(&grid_);
  }
  return dataList_;
}

TCellInfo* TGridEditing::PickListCell() { return grid_.Cells(pickList_->Row(), pickList_->Col()); }

// Falls back to the column's field when the cell has no master field. The result can still be
// null, and callers check for that.
TField* TGridEditing::ListField() {
  TField* master = grid_.MasterDBField(pickList_->Row(), pickList_->Col());
  return master ? master : grid_.ColumnField(pickList_->Col());
}

void TGridEditing::DropDownPickList(int Row, int Col) {
  if (InitPopupList(Row, Col)) DropDownPopupList();
}

void TGridEditing::DropDownPopupList() {
  if (!activeList_ || grid_.PopupListOpen()) return;
  TCellInfo* cell = PickListCell();
  const TRect r = grid_.CellRect(cell->Row(), cell->Col());
  const TColor color = grid_.GetCellDrawColor(cell);
  const TFont& font = cell->PeekFont() ? *cell->OwnFont() : *grid_.Font();
  const int rows = TInplaceEditorList::DropDownRows(grid_, cell->Row(), cell->Col(), 7);
  if (activeList_ == dataList_) {
    TField* field = ListField();
    // Leaves before the open flag is set, so a failed lookup does not block the next attempt.
    if (!field || !field->DataSet()) return;
    dataList_->ListLookup(field, lookupSource_);
    dataList_->Prepare(color, font, r.Width(), rows);
  } else {
    pickList_->Prepare(color, font, r.Width(), rows, cell->Text());
  }
  const TPoint at = grid_.ClientToScreen({r.Left, r.Top});
  static_cast<TPopupListBase*>(activeList_)->Popup(Bounds(at.X, at.Y, r.Width(), r.Height()));
  grid_.SetPopupListOpen(true);
}

// A list with nothing chosen leaves the cell as it is.
void TGridEditing::CloseUp(bool Accept) {
  if (!grid_.PopupListOpen() || !activeList_) return;
  CancelMouseCapture();
  WideString value;
  const bool lookup = activeList_ == dataList_;
  // The choice is read before the list is hidden and the lookup ended.
  const bool chosen = lookup ? dataList_->ChosenKey(value) : pickList_->Chosen(value);
  activeList_->Hide();
  // Cleared before the value is written, so a CloseUp set off by that write returns at once
  // instead of storing twice.
  grid_.SetPopupListOpen(false);
  if (lookup) dataList_->EndLookup(lookupSource_);
  grid_.Invalidate();
  if (!Accept || !chosen) return;
  if (lookup) UpdateDataList(value);
  else PickListCell()->SetText(value);
}

// The key picked goes to the key field, whose record the lookup field then shows: the cell's
// text is the looked-up value, so it is not written back through the lookup field, where a
// value that two records share would find the wrong key.
void TGridEditing::UpdateDataList(const WideString& Value) {
  TField* field = ListField();
  TDataSet* dataSet = field ? field->DataSet() : nullptr;
  TField* key = dataSet ? dataSet->FindField(field->KeyFields()) : nullptr;
  // A missing or unmodifiable key field leaves the record untouched.
  if (!key || !key->CanModify()) return;
  grid_.EditField(field);
  key->SetAsString(Value);
  grid_.RefreshCell(pickList_->Row(), pickList_->Col());
}

// Enter and Esc close the list; the arrows step through it, each item stored at once.
void TGridEditing::DoPopupListKeyDown(WORD& Key, TShiftState Shift) {
  if ((Key == VK_RETURN || Key == VK_ESCAPE) && !Shift.Contains(ssAlt)) {
    // Set before closing, because Enter also produces a key press after this key down.
    if (Key == VK_RETURN) grid_.SetSkipNextKeyPress(true);
    CloseUp(Key == VK_RETURN);
    Key = 0;
    return;
  }
  if (Key != VK_UP && Key != VK_DOWN) return;
  TCellInfo* cell = PickListCell();
  // Arrows do nothing here for the lookup list, a read-only cell or an empty list, and Key keeps
  // its value.
  if (activeList_ != pickList_ || CellReadOnly(cell) || pickList_->Items()->Count() == 0) return;
  WideString item;
  // The step starts from the cell's present text, and the list stays open afterwards.
  if (pickList_->StepFrom(cell->Text(), Key == VK_DOWN) && pickList_->Chosen(item)) cell->SetText(item);
}

// ---------------------------------------------------------------------------------------------
// The calendar

TPopupMonthCalendar* TGridEditing::CreatePopupCalendar() {
  if (!calendar_) {
    calendar_ = new TPopupMonthCalendar(&grid_);
    calendar_->SetParent(&grid_);
    calendar_->SetParentFont(false);
    calendar_->SetAutoSize(true);
    calendar_->OnPick = [this](TObject*) { CalendarPicked(); };
    calendar_->OnDayStates = [this](TObject*) { keepPopup_ = true; };
  }
  return calendar_;
}

void TGridEditing::DropDownCalendar(int Row, int Col, const TRect& R) {
  if (grid_.ErrorRowCol(Row, Col)) return;
  TPopupMonthCalendar* calendar = CreatePopupCalendar();
  calendar->SetRow(Row);
  calendar->SetCol(Col);
  // Text that is not a date opens the calendar on today. The floor drops the time of day: 45000.75
  // becomes 45000.
  calendar->SetDate(StrToDateDef(grid_.Cells(Row, Col)->Text(), std::floor(Now())));
  calendar->Popup(R);
}

void TGridEditing::HidePopupCalendar() {
  if (calendar_ && calendar_->Visible()) calendar_->Hide();
}

void TGridEditing::CancelPopups(const TControl* Taker) {
  // keepPopup_, raised by the calendar's OnDayStates, spares the calendar for one call only, since
  // it is reset below in either case.
  if (!keepPopup_ && calendar_ && calendar_->Visible()) {
    CancelMouseCapture();
    calendar_->Hide();
  }
  keepPopup_ = false;
  // A list that is itself the Taker stays open.
  if (grid_.PopupListOpen() && Taker != activeList_) CloseUp(false);
}

void TGridEditing::CalendarPicked() {
  CancelMouseCapture();
  const WideString text = DateToStr(calendar_->Date());
  calendar_->Hide();
  const int row = calendar_->Row(), col = calendar_->Col();
  // The cell may have gone while the calendar was open. Unchanged text is neither stored nor
  // reported.
  if (grid_.ErrorRowCol(row, col) || text == grid_.Cells(row, col)->Text()) return;
  // No editor is open: the change is the cell's own.
  {
    TCustomQelGrid::TFlagScope live(fromList_);
    // StoreText takes the column first, unlike Cells and FireGridEvent.
    StoreText(col, row, text, true, {col, row});
  }
  grid_.FireGridEvent(grid_.OnUpdateDataEvent, WM_QEL_CELLUPDATEDATA, row, col);
}

}  // namespace qel
