#pragma once
// TInplaceEditorList: the in-place editor of the cells that need more than a text line. It draws a
// button inside its right edge (its left edge when the grid lays itself out right to left): a
// drop-down arrow for a combo cell with items (its pick list) and a date cell (its month calendar),
// an ellipsis for a button cell and a combo cell without items (OnButtonClick). A value picked from
// a popup, by the mouse, Enter, the arrow keys, a double click or typing into a closed list, goes
// into the cell at once; typed text is committed by the grid when the edit ends. A cell bound to a
// lookup field drops a list of the lookup data set's records instead, and the key of the record
// picked is written at once.
#include "grid/editing/InplaceEditor.h"

namespace qel {

class TDataSource;
class TField;
class TPopupDataList;
class TPopupEditListbox;
class TPopupMonthCalendar;

// The items a combo cell picks from: its own list, else its column's.
const TQelStrings* ComboItems(TCellInfo* Cell);
// Ends a mouse capture: the capturing window gets WM_CANCELMODE.
void CancelMouseCapture();

class TInplaceEditorList : public TInplaceEditor {
 public:
  explicit TInplaceEditorList(TComponent* AOwner);

  // The width of the button: the system's vertical scroll-bar width.
  int ButtonWidth() const { return buttonWidth_; }
  // The popups, made on the first call of GetPickList.
  TPopupEditListbox* GetPickList();
  TPopupEditListbox* PickList() const { return pickList_; }
  TPopupMonthCalendar* Calendar() const { return calendar_; }
  // The list of a lookup field's records, made when a cell first edits one, and the data
  // source it lists.
  TPopupDataList* DataList() const { return dataList_; }
  TDataSource* LookupSource() const { return lookupSource_; }
  // Whether the cell edits a lookup field whose list may be picked from (set with the contents).
  bool LookupMode() const { return lookupMode_; }
  // The popup of the cell being edited: the pick list, the calendar, the data list or none.
  TWinControl* ActiveList() const { return activeList_; }
  TEditStyle EditStyle() const { return editStyle_; }
  void SetEditStyle(TEditStyle Value);
  // The rows a list shows when neither OnGetCellData nor a cell says; below 1 means 7.
  int DropDownRows() const { return dropDownRows_; }
  void SetDropDownRows(int Value) { dropDownRows_ = Value; }
  // The rows a list dropped for a position shows: what OnGetCellData says, else its cell's drop
  // down count, else Default without a cell object.
  static int DropDownRows(TCustomQelGrid& Grid, int Row, int Col, int Default);
  bool ListVisible() const { return listVisible_; }
  // The button drawn pressed: while the mouse holds it, or while the grid's in-cell button of
  // the cell is held.
  bool Pressed() const { return pressed_; }
  void SetPressed(bool Value);
  // The button in client coordinates, at the left edge when the grid lays itself out right to
  // left; OverButton whether P lies on it.
  TRect ButtonRect() const;
  bool OverButton(const TPoint& P) const;

  void UpdateContents() override;
  void BoundsChanged() override;
  // Shows the active popup below the editor (above it near the screen's bottom), showing the
  // editor's text as its choice.
  void DropDown();
  // Hides the popup; with Accept its choice goes into the cell when it differs.
  void CloseUp(bool Accept);
  // Writes the key Value, picked in the data list, into the key field of the cell's lookup
  // field, and shows the lookup field's new text as a value picked.
  void UpdateDataList(const WideString& Value);
  // Alt+Up or Alt+Down drops down or closes up; Enter (accept) and Esc (cancel) close an open
  // popup. A key used here becomes 0.
  virtual void DoDropDownKeys(WORD& Key, TShiftState Shift);
  // OnButtonClick for the cell, deferred while the grid defers its events.
  virtual void DoEditButtonClick();
  void DblClick() override;

 protected:
  void WndProc(TMessage& Message) override;
  void Dispatch(TMessage& Message) override;
  void Paint() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char16_t& Key) override;
  void KeyUp(WORD& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  // Whether the cell is a combo cell whose list (its own, else its column's) holds items.
  bool HasItems(TCellInfo* Cell);
  // The text as a value picked from the list: shown, then stored into the cell with the
  // grid's text and update events. Picked is false for a text that stands for a key picked.
  void StorePicked(const WideString& Value, bool Picked = true);
  // Over R (client coordinates) the mouse shows the arrow: true when it does (WM_SETCURSOR).
  bool ArrowCursorOver(const TRect& R, TMessage& Message);
  // Whether the buttons stand at the left edge: the grid lays itself out right to left.
  bool ButtonsLeft() const { return Grid()->UseRightToLeftAlignment(); }
  // The text rectangle R kept clear of buttons ButtonWidth wide: its right edge moved left by
  // that width, or right to left its left edge moved right by two pixels less.
  TRect ClearOfButtons(const TRect& R) const;

 private:
  void ChooseActiveList(TCellInfo* Cell);
  // The field the cell shows: its master field, else its column's.
  TField* BoundField();
  void DropDownDataList(const TRect& Anchor);
  bool StepPickList(WORD Key);
  void TypeAhead(char16_t Key);
  void Complete();
  void TrackButton(int X, int Y);
  void StopTracking();
  void InvalidateButton();
  bool ButtonClickCell();
  int buttonWidth_;
  TPopupEditListbox* pickList_ = nullptr;
  TPopupMonthCalendar* calendar_ = nullptr;
  TPopupDataList* dataList_ = nullptr;
  TDataSource* lookupSource_ = nullptr;
  bool lookupMode_ = false;
  TWinControl* activeList_ = nullptr;
  TEditStyle editStyle_ = esSimple;
  int dropDownRows_ = 7;
  bool listVisible_ = false;
  bool tracking_ = false;
  bool pressed_ = false;
  bool dblClickOutside_ = true;
  // A key that closed the popup or clicked the button: its character is not typed.
  bool swallowChar_ = false;
  WideString prevText_;
};

}  // namespace qel
