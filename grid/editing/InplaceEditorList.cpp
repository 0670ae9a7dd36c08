#include "grid/editing/InplaceEditorList.h"

#include <algorithm>
#include <cmath>

#include "grid/editing/PopupCalendar.h"
#include "grid/editing/PopupListBox.h"
#include "grid/model/CellData.h"
#include "grid/model/CellInfo.h"
#include "platform/core/SysUtils.h"
#include "platform/data/DB.h"
#include "platform/windows/Forms.h"
#include "platform/windows/WinApi.h"

namespace qel {
namespace {

bool VerticalArrow(WORD Key) { return Key == VK_UP || Key == VK_DOWN; }

}  // namespace

const TQelStrings* ComboItems(TCellInfo* Cell) {
  return Cell->OwnItems() ? Cell->OwnItems() : Cell->Column().Items();
}

TInplaceEditorList::TInplaceEditorList(TComponent* AOwner)
    : TInplaceEditor(AOwner),
      buttonWidth_(GetSystemMetrics(SM_CXVSCROLL)),
      lookupSource_(new TDataSource(this)) {}

TPopupEditListbox* TInplaceEditorList::GetPickList() {
  if (!pickList_) {
    pickList_ = new TPopupEditListbox(this);
    pickList_->SetParent(this);
    pickList_->SetIntegralHeight(true);
    pickList_->SetItemHeight(11);
    pickList_->OnCloseUp = [this](bool Accept) { CloseUp(Accept); };
    pickList_->SetGrid(Grid());
    pickList_->SetEditor(this);
    pickList_->SetRow(Row());
    pickList_->SetCol(Col());
  }
  if (!calendar_) {
    calendar_ = new TPopupMonthCalendar(this);
    calendar_->SetParent(this);
    calendar_->SetParentFont(false);
    calendar_->SetAutoSize(true);
    calendar_->OnPick = [this](TObject*) { CloseUp(true); };
  }
  return pickList_;
}

void TInplaceEditorList::SetEditStyle(TEditStyle Value) {
  if (editStyle_ == Value) return;
  editStyle_ = Value;
  if (!HandleAllocated()) return;
  BoundsChanged();
  Invalidate();
}

void TInplaceEditorList::SetPressed(bool Value) {
  if (pressed_ == Value) return;
  pressed_ = Value;
  InvalidateButton();
}

TRect TInplaceEditorList::ButtonRect() const {
  if (ButtonsLeft()) return TRect(0, 0, buttonWidth_, Height());
  return TRect(Width() - buttonWidth_ + 1, 0, Width(), Height());
}

TRect TInplaceEditorList::ClearOfButtons(const TRect& R) const {
  if (ButtonsLeft()) return TRect(R.Left + buttonWidth_ - 2, R.Top, R.Right, R.Bottom);
  return TRect(R.Left, R.Top, R.Right - buttonWidth_, R.Bottom);
}

bool TInplaceEditorList::OverButton(const TPoint& P) const {
  return editStyle_ != esSimple && PtInRect(ButtonRect(), P);
}

void TInplaceEditorList::InvalidateButton() {
  if (!HandleAllocated()) return;
  const TRect r = ButtonRect();
  InvalidateRect(Handle(), &r, false);
}

bool TInplaceEditorList::HasItems(TCellInfo* Cell) {
  return Cell->CellType() == ctCombo && ComboItems(Cell)->Count() > 0;
}

// A button cell, or a combo cell with nothing to pick: its button is clicked, not dropped.
bool TInplaceEditorList::ButtonClickCell() {
  TCellInfo* cell = Cell();
  return cell->CellType() == ctButton || (cell->CellType() == ctCombo && !HasItems(cell));
}

void TInplaceEditorList::ChooseActiveList(TCellInfo* Cell) {
  activeList_ = nullptr;
  if (lookupMode_ && dataList_) activeList_ = dataList_;
  else if (HasItems(Cell)) activeList_ = pickList_;
  else if (Cell->CellType() == ctDate) activeList_ = calendar_;
}

void TInplaceEditorList::UpdateContents() {
  TCellInfo* cell = Cell();
  lookupMode_ = false;
  ChooseActiveList(cell);
  int row = Grid()->Row(), col = Grid()->Col();
  Grid()->GetRealRowCol(row, col);
  SetEditStyle(Grid()->GetEditStyle(col, row));
  TInplaceEditor::UpdateContents();
  lookupMode_ = Grid()->Side().EditsLookupField(row, col);
  if (!lookupMode_) return;
  if (!dataList_) {
    dataList_ = new TPopupDataList(this);
    dataList_->SetParent(this);
    dataList_->OnCloseUp = [this](bool Accept) { CloseUp(Accept); };
  }
  activeList_ = dataList_;
}

TField* TInplaceEditorList::BoundField() {
  TField* master = Grid()->MasterDBField(Row(), Col());
  return master ? master : Grid()->ColumnField(Col());
}

// Without a button the text lies as in the plain line editor; with one it ends at the button.
void TInplaceEditorList::BoundsChanged() {
  if (editStyle_ == esSimple) TInplaceEditor::BoundsChanged();
  else SetFormatRect(ClearOfButtons(TRect(2, 2, Width(), Height() + 10)));
  if (!listVisible_) return;
  const TPoint at = ClientToScreen({0, 0});
  const TRect anchor = Bounds(at.X, at.Y, Width(), Height());
  if (activeList_ == calendar_) calendar_->Popup(anchor);
  else static_cast<TPopupListBase*>(activeList_)->Popup(anchor);
}

// ---------------------------------------------------------------------------------------------
// Dropping down and closing up

void TInplaceEditorList::DropDown() {
  if (listVisible_ || !activeList_) return;
  const TPoint at = ClientToScreen({0, 0});
  const TRect anchor = Bounds(at.X, at.Y, Width(), Height());
  if (activeList_ == dataList_) {
    DropDownDataList(anchor);
  } else if (activeList_ == pickList_) {
    pickList_->Prepare(Color(), Font(), Width(), DropDownRows(*Grid(), Row(), Col(), dropDownRows_),
                       Text());
    pickList_->Popup(anchor);
  } else {
    calendar_->SetDate(StrToDateDef(Text(), std::floor(Now())));
    calendar_->Popup(anchor);
  }
  listVisible_ = true;
  Invalidate();
}

// The records of the lookup data set, the one the key field names now chosen.
void TInplaceEditorList::DropDownDataList(const TRect& Anchor) {
  TField* field = BoundField();
  if (!field || !field->DataSet()) return;
  dataList_->ListLookup(field, lookupSource_);
  dataList_->Prepare(Color(), Font(), Width(),
                     DropDownRows(*Grid(), Row(), Col(), dropDownRows_));
  dataList_->Popup(Anchor);
}

int TInplaceEditorList::DropDownRows(TCustomQelGrid& Grid, int Row, int Col, int Default) {
  TCellData* data = Grid.cellData_.get();
  data->Init();
  if (Grid.OnGetCellDataEvent) Grid.OnGetCellDataEvent(&Grid, Row, Col, data);
  if (data->TestSet(cdDropDownCount)) return data->DropDownCount();
  return Grid.PeekCell(Row, Col) ? Grid.Cells(Row, Col)->DropDownCount() : Default;
}

void CancelMouseCapture() {
  if (HWND capture = GetCapture()) SendMessage(capture, WM_CANCELMODE, 0, 0);
}

// A list without a chosen item has nothing to give: the cell keeps its text, the lookup field
// its key.
void TInplaceEditorList::CloseUp(bool Accept) {
  if (!listVisible_) return;
  CancelMouseCapture();
  WideString value;
  bool chosen = true;
  if (activeList_ == calendar_) value = DateToStr(calendar_->Date());
  else if (activeList_ == dataList_) chosen = dataList_->ChosenKey(value);
  else chosen = pickList_->Chosen(value);
  activeList_->Hide();
  listVisible_ = false;
  if (activeList_ == dataList_) dataList_->EndLookup(lookupSource_);
  Invalidate();
  if (!Accept || !chosen) return;
  if (activeList_ == dataList_) UpdateDataList(value);
  else if (value != Text()) StorePicked(value);
}

void TInplaceEditorList::UpdateDataList(const WideString& Value) {
  TField* field = BoundField();
  TDataSet* dataSet = field ? field->DataSet() : nullptr;
  if (!dataSet) return;
  Grid()->EditField(field);
  dataSet->FieldByName(field->KeyFields())->SetAsString(Value);
  StorePicked(Grid()->GetFieldText(field), false);
}

// The pick is stored once, after OnSetText: showing it is no change of the editor's to store.
void TInplaceEditorList::StorePicked(const WideString& Value, bool Picked) {
  TCustomQelGrid* grid = Grid();
  {
    TCustomQelGrid::TFlagScope loading(grid->editorLoading_);
    SetText(Value);
  }
  SetModified(true);
  WideString text = Value;
  if (grid->OnSetTextEvent) grid->OnSetTextEvent(grid, Row(), Col(), text);
  grid->Side().SetEditTextFromList(Col(), Row(), text, Picked);
  grid->FireGridEvent(grid->OnUpdateDataEvent, WM_QEL_CELLUPDATEDATA, Row(), Col());
}

void TInplaceEditorList::DoDropDownKeys(WORD& Key, TShiftState Shift) {
  const bool alt = Shift.Contains(ssAlt);
  if (VerticalArrow(Key) && alt) {
    if (listVisible_) CloseUp(true);
    else DropDown();
    Key = 0;
  } else if ((Key == VK_RETURN || Key == VK_ESCAPE) && listVisible_ && !alt) {
    CloseUp(Key == VK_RETURN);
    Key = 0;
  }
}

void TInplaceEditorList::DoEditButtonClick() { Grid()->RaiseButtonClick(Row(), Col()); }

// ---------------------------------------------------------------------------------------------
// Keys

// The drop-down keys come first; the other keys go to an open popup (the plain arrows step a
// pick list here instead, and move an open calendar's day). A key that closed the popup or
// clicked the button types no character.
void TInplaceEditorList::WndProc(TMessage& Message) {
  const UINT msg = Message.Msg;
  const bool keyDown = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
  if (keyDown) swallowChar_ = false;
  if (msg == WM_CHAR && swallowChar_) {
    swallowChar_ = false;
    return;
  }
  if ((keyDown || msg == WM_CHAR) && editStyle_ == esPickList) {
    WORD key = WORD(Message.WParam);
    const TShiftState shift = KeyDataToShiftState(Message.LParam);
    const bool plainArrow = keyDown && VerticalArrow(key) && !shift.Contains(ssAlt);
    if (!plainArrow || (listVisible_ && (activeList_ == calendar_ || activeList_ == dataList_))) {
      if (!plainArrow) DoDropDownKeys(key, shift);
      if (key == 0) {
        swallowChar_ = keyDown;
        return;
      }
      if (listVisible_) {
        SendMessage(activeList_->Handle(), msg, Message.WParam, Message.LParam);
        return;
      }
    }
  }
  TInplaceEditor::WndProc(Message);
}

// Up and Down step through a combo cell's pick list, storing each item at once; the grid lets
// the key pass without moving. A cell without direct input keeps its text from the keys too,
// though the keys that move between cells still do.
void TInplaceEditorList::KeyDown(WORD& Key, TShiftState Shift) {
  if (Row() < 0 || Col() < 0) {
    Hide();
    return;
  }
  prevText_ = Text();
  if (Key == VK_RETURN && Shift == TShiftState{ssCtrl} && ButtonClickCell()) {
    DoEditButtonClick();
    Key = 0;
    swallowChar_ = true;
    return;
  }
  const bool stepped = VerticalArrow(Key) && StepPickList(Key);
  if (!DirectInput() && (Key == VK_DELETE || (Key == VK_INSERT && Shift == TShiftState{ssShift})))
    Key = 0;
  Grid()->SetSkipNextArrow(stepped);
  TInplaceEditor::KeyDown(Key, Shift);
  Grid()->SetSkipNextArrow(false);
}

// True when the key went to the pick list; the item it reaches is stored.
bool TInplaceEditorList::StepPickList(WORD Key) {
  TCellInfo* cell = Cell();
  if (activeList_ != pickList_ || !pickList_ || !HasItems(cell) || Grid()->CellReadOnly(cell) ||
      pickList_->Items()->Count() == 0)
    return false;
  WideString item;
  if (pickList_->StepFrom(Text(), Key == VK_DOWN) && pickList_->Chosen(item) && item != Text())
    StorePicked(item);
  return true;
}

// Typing into a closed pick list without direct input searches its items; the item found is
// the cell's new value.
void TInplaceEditorList::KeyPress(char16_t& Key) {
  const char16_t typed = Key;
  TInplaceEditor::KeyPress(Key);
  if (!DirectInput() && editStyle_ == esPickList && activeList_ && activeList_ == pickList_)
    TypeAhead(typed);
}

void TInplaceEditorList::TypeAhead(char16_t Key) {
  if (Key < 0x20 && Key != VK_BACK) return;
  pickList_->Perform(WM_CHAR, Key, 0);
  const int index = pickList_->ItemIndex();
  if (index >= 0 && pickList_->Items()->Strings(index) != Text())
    StorePicked(pickList_->Items()->Strings(index));
}

void TInplaceEditorList::KeyUp(WORD& Key, TShiftState Shift) {
  if (Key != VK_DELETE && Key != VK_BACK) Complete();
  TInplaceEditor::KeyUp(Key, Shift);
}

// Typed text that begins an item of a combo cell's list is completed to the first such item,
// its rest selected; a text equal to an item is left as typed.
void TInplaceEditorList::Complete() {
  const WideString typed = Text();
  if (Grid()->ErrorRowCol(Row(), Col()) || typed.isEmpty() || typed == prevText_) return;
  TCellInfo* cell = Cell();
  if (!HasItems(cell)) return;
  const TQelStrings* items = ComboItems(cell);
  WideString found;
  for (int i = 0; i < items->Count(); ++i) {
    const WideString& item = items->Strings(i);
    if (item == typed) return;
    if (found.isEmpty() && item.startsWith(typed)) found = item;
  }
  if (found.isEmpty()) return;
  SetText(found);
  SetSel(int(typed.size()), int(found.size()));
}

// ---------------------------------------------------------------------------------------------
// Mouse

// A double click on the text of a combo cell steps to the next item of its list, from the
// last back to the first; one on the button does nothing.
void TInplaceEditorList::DblClick() {
  if (!dblClickOutside_) return;
  if (editStyle_ == esSimple || Grid()->OnDblClick) {
    TInplaceEditor::DblClick();
    return;
  }
  if (activeList_ != pickList_ || !pickList_ || !HasItems(Cell())) return;
  TStrings* items = pickList_->Items();
  if (items->Count() == 0) return;
  const int next = (items->IndexOf(Text()) + 1) % items->Count();
  pickList_->SetItemIndex(next);
  StorePicked(items->Strings(next));
  SelectAll();
}

void TInplaceEditorList::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Row() < 0 || Col() < 0) {
    Hide();
    return;
  }
  TCellInfo* cell = Cell();
  ChooseActiveList(cell);
  if (Button == mbLeft && OverButton({X, Y})) {
    if (listVisible_) {
      CloseUp(false);
    } else {
      SetMouseCapture(true);
      tracking_ = true;
      TrackButton(X, Y);
      if (lookupMode_ || HasItems(cell) || cell->CellType() == ctDate) DropDown();
    }
  }
  TInplaceEditor::MouseDown(Button, Shift, X, Y);
}

// Dragging from the button into the open list hands the press to the list.
void TInplaceEditorList::MouseMove(TShiftState Shift, int X, int Y) {
  if (tracking_) {
    TrackButton(X, Y);
    if (listVisible_) {
      const TPoint p = activeList_->ScreenToClient(ClientToScreen({X, Y}));
      if (PtInRect(activeList_->ClientRect(), p)) {
        StopTracking();
        SendMessage(activeList_->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.X, p.Y));
        return;
      }
    }
  }
  TInplaceEditor::MouseMove(Shift, X, Y);
}

void TInplaceEditorList::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  const bool clicked = pressed_ && tracking_;
  StopTracking();
  if (Button == mbLeft && clicked && ButtonClickCell()) DoEditButtonClick();
  TInplaceEditor::MouseUp(Button, Shift, X, Y);
}

void TInplaceEditorList::TrackButton(int X, int Y) { SetPressed(tracking_ && OverButton({X, Y})); }

void TInplaceEditorList::StopTracking() {
  const bool wasTracking = tracking_;
  tracking_ = false;
  TrackButton(-1, -1);
  if (wasTracking) SetMouseCapture(false);
}

// ---------------------------------------------------------------------------------------------
// Messages and painting

void TInplaceEditorList::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_CANCELMODE: {
      const auto* taker = reinterpret_cast<const TControl*>(Message.LParam);
      if (taker != this && taker != activeList_) CloseUp(false);
      break;
    }
    case WM_CANCELMODE:
      StopTracking();
      break;
    case WM_KILLFOCUS:
      TInplaceEditor::Dispatch(Message);
      CloseUp(false);
      return;
    case WM_LBUTTONDBLCLK:
      dblClickOutside_ =
          !OverButton({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)});
      break;
    case WM_SETCURSOR:
      if (editStyle_ != esSimple && ArrowCursorOver(ButtonRect(), Message)) return;
      break;
    default:
      break;
  }
  TInplaceEditor::Dispatch(Message);
}

bool TInplaceEditorList::ArrowCursorOver(const TRect& R, TMessage& Message) {
  TPoint p;
  GetCursorPos(&p);
  if (!PtInRect(R, ScreenToClient(p))) return false;
  qel::SetCursor(Screen()->Cursors(crArrow));
  Message.Result = 1;
  return true;
}

// The button is drawn over the edge of the text area, which the formatting rectangle keeps
// clear of text.
void TInplaceEditorList::Paint() {
  TInplaceEditor::Paint();
  if (editStyle_ == esSimple) return;
  const TRect b = ButtonRect();
  // The face lies one pixel inside the button with its top moved up by one.
  DrawCellButton(Canvas(), TRect(b.Left, b.Top - 1, b.Right, b.Bottom + 1), editStyle_, pressed_);
}

}  // namespace qel
