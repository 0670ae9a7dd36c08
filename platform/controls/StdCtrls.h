#pragma once
// Standard input controls: a single-line edit and a combo box. Both draw themselves on their
// window's surface. A control may keep a frame of its own around the part they draw: the size
// of that frame comes from WM_NCCALCSIZE (LParam: the TRect* to shrink, in window
// coordinates) and the frame is drawn in answer to WM_NCPAINT, which they send after painting.
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Lists.h"
#include "platform/windows/Controls.h"

namespace qel {

// Letter case an editor forces on typed text; cell and column records store it as a byte.
enum TEditCharCase : std::uint8_t { ecNormal, ecUpperCase, ecLowerCase };

// An edit control. It holds UTF-16 text: a surrogate pair and a CR LF line break count as one
// character for caret moves, Backspace and Delete, and a high surrogate typed alone waits for
// its low half. Its behaviour follows the window style it was created with (ES_MULTILINE,
// ES_AUTOHSCROLL, ES_LEFT/RIGHT/CENTER, ...): a multi-line edit without ES_AUTOHSCROLL wraps
// its lines, a single-line one without it takes no more text than it can show. Every change of
// the text, typed or set, goes to the parent as WM_COMMAND with EN_CHANGE in the high word and
// the edit's window in LParam; the parent reflects it back, and CN_COMMAND raises Change.
// Editing runs in the window procedure (DefaultHandler), after KeyDown and KeyPress had their
// say, so a descendant swallows a key by clearing it; the clipboard keys send WM_CUT, WM_COPY
// and WM_PASTE, so a descendant that handles those sees every way of cutting and pasting.
class TCustomEdit : public TCustomControl {
 public:
  explicit TCustomEdit(TComponent* AOwner);

  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool Value) { readOnly_ = Value; }
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int Value);
  bool AutoSelect() const { return autoSelect_; }
  void SetAutoSelect(bool Value) { autoSelect_ = Value; }
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool Value) { autoSize_ = Value; }
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle Value);
  QChar PasswordChar() const { return passwordChar_; }
  void SetPasswordChar(QChar Value);
  // Typed and pasted letters change to this case.
  TEditCharCase CharCase() const { return charCase_; }
  void SetCharCase(TEditCharCase Value);
  // Typed and pasted text passes through the OEM code page and back, so the edit holds only
  // what that page can hold (any other character becomes '?'). The OEM code page is the ANSI
  // one here, CP936 (GBK).
  bool OEMConvert() const { return oemConvert_; }
  void SetOEMConvert(bool Value) { oemConvert_ = Value; }
  // Whether the selection disappears while the edit does not have the focus.
  bool HideSelection() const { return hideSelection_; }
  void SetHideSelection(bool Value);
  // Whether the user changed the text since it was last set.
  bool Modified() const { return modified_; }
  void SetModified(bool Value) { modified_ = Value; }
  // The selection in UTF-16 units; setting SelStart moves the caret there and selects nothing.
  int SelStart() const { return std::min(anchor_, caret_); }
  void SetSelStart(int Value) { SetSel(Value, Value); }
  int SelLength() const { return std::abs(caret_ - anchor_); }
  void SetSelLength(int Value) { SetSel(SelStart(), SelStart() + Value); }
  QString SelText() const { return Text().mid(SelStart(), SelLength()); }
  int GetTextLen() const { return int(Text().size()); }
  void SelectAll() { SetSel(0, -1); }
  // Where the caret stands, in client coordinates.
  TPoint CaretPos() { return PosOf(caret_); }
  // The text area: the client area less the frame a descendant keeps (WM_NCCALCSIZE).
  TRect EditRect();

  TNotifyEvent OnChange;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  void Dispatch(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;
  void DoEnter() override;
  virtual void Change();
  // Selects from Start to End with the caret at End (EM_SETSEL); -1 for End is the text's end.
  void SetSel(int Start, int End);
  // The text changes as by the user's hand: Modified, the caret at Caret, EN_CHANGE.
  void ChangeText(const QString& Value, int Caret);

 private:
  struct Line {
    int Start = 0;
    int End = 0;  // before the line break, or where the next wrapped line begins
  };
  DWORD Style();
  bool Multiline() { return Style() & ES_MULTILINE; }
  TCanvas* MeasuringCanvas();
  int LineHeight();
  TRect FormatRect();
  TRect TextArea();
  std::vector<Line> TextLines();
  int LineOf(const std::vector<Line>& Lines, int Index) const;
  int Advance(int From, int To);
  int LineLeft(const Line& L);
  TPoint PosOf(int Index);
  int CharAt(TPoint P);
  int NextIndex(int Index) const;
  int PriorIndex(int Index) const;
  void MoveCaret(int Index, bool Extend);
  void ScrollToCaret();
  void KeepCaretInView();
  void UpdateScrollBars();
  void Scrolled(int Bar, int Code);
  void Replace(int Start, int End, QString Insert);
  void TypeChar(char16_t Key);
  void KeyCommand(WORD Key);
  void EraseBack();
  void EraseForward();
  void CopySelection();
  void Paste();
  void ClearSel();
  void NotifyParent(WORD Code);
  void MouseSelect(UINT Msg, int X, int Y);
  void PaintSelection(TCanvas* C, const Line& L, int Y);
  bool readOnly_ = false;
  int maxLength_ = 0;
  bool autoSelect_ = true;
  bool autoSize_ = true;
  TBorderStyle borderStyle_ = bsSingle;
  QChar passwordChar_;
  TEditCharCase charCase_ = ecNormal;
  bool oemConvert_ = false;
  bool hideSelection_ = true;
  bool modified_ = false;
  bool editing_ = false;  // the text changes by the user's hand, not by SetText
  int anchor_ = 0;
  int caret_ = 0;
  int scrollX_ = 0;
  int topLine_ = 0;
  std::optional<TRect> formatRect_;  // set by EM_SETRECT
  int leftMargin_ = 0;
  int rightMargin_ = 0;
  char16_t pendingHigh_ = 0;
};

// A multi-line edit. Lines are the text's lines as its line breaks divide it (a wrapped line
// stays one line; a break at the very end starts no further line), and changing them changes
// the text, joined by CR LF. Enter breaks the line with CR LF; Up and Down move between lines.
// WordWrap wraps long lines at the right edge instead of scrolling sideways; ScrollBars adds
// scroll bars that show while the text reaches past the window. Changing WordWrap, ScrollBars
// or Alignment recreates the window.
class TCustomMemo : public TCustomEdit {
 public:
  explicit TCustomMemo(TComponent* AOwner);
  ~TCustomMemo() override;

  TStrings* Lines() const;
  void SetLines(const TStrings* Value);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool Value);
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle Value);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment Value);

 protected:
  void CreateParams(TCreateParams& Params) override;

 private:
  class TMemoStrings;
  std::unique_ptr<TMemoStrings> lines_;
  bool wordWrap_ = true;
  TScrollStyle scrollBars_ = ssNone;
  TAlignment alignment_ = taLeftJustify;
};

enum TOwnerDrawStateItem { odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault, odComboBoxEdit };
using TOwnerDrawState = TSmallSet<TOwnerDrawStateItem>;

class TCustomComboBox;

// The drop-down list of a combo box: a popup below it that shows the items and picks one on a
// click. The combo draws the items; the list only hosts them.
class TComboListWindow : public TCustomControl {
 public:
  TComboListWindow(TComponent* AOwner, TCustomComboBox* Combo);

 protected:
  bool IsTopLevel() const override { return Parent() == nullptr; }
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  TCustomComboBox* combo_;
};

using TDrawItemEvent = std::function<void(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State)>;

// Combo notifications, sent to the combo as CN_COMMAND with the code in WParam's high word.
constexpr WORD CBN_SELCHANGE = 1;
constexpr WORD CBN_EDITCHANGE = 5;
constexpr WORD CBN_DROPDOWN = 7;
constexpr WORD CBN_CLOSEUP = 8;
constexpr WORD CBN_SELENDOK = 9;
constexpr WORD CBN_SELENDCANCEL = 10;

// How a combo shows its text (the ordinals are the ones forms store): csDropDown has an edit
// part the user types into; csDropDownList shows the selected item and only the list picks one.
enum TComboBoxStyle { csDropDown = 0, csDropDownList = 2 };

// A drop-down combo box with owner-drawn items of one height. The drop-down state is kept
// here; the items draw through DrawItem on ItemCanvas().
//
// Of style csDropDown it has an edit part, a TCustomEdit child placed at EditRect, that holds
// the text: the caret, the selection, typing, ReadOnly (EM_SETREADONLY) and MaxLength are the
// edit's. The combo sees the edit's messages first (ComboWndProc), so its key events and
// handlers come before the edit's own handling, and it holds the form's focus for it. Text set
// by code selects the item of the same text (ignoring case) or, with none, stays as free text
// with ItemIndex -1; typed text does the same and raises Change (CBN_EDITCHANGE).
//
// Up and Down select the neighbouring item, and a selection by the user raises Click, then
// Change (CBN_SELCHANGE). While the list is dropped they only move through it: Enter closes
// it and raises Click and Change when the item differs from the one at the drop, Esc closes it
// and puts that item back. F4 and Alt+Up/Down open and close the list; a press on another
// control of the form (CM_CANCELMODE) or the focus going elsewhere closes it as Enter does.
class TCustomComboBox : public TCustomControl {
 public:
  explicit TCustomComboBox(TComponent* AOwner);
  ~TCustomComboBox() override;

  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle Value);
  TStrings* Items() const { return items_.get(); }
  void SetItems(const TStrings* Value) { items_->Assign(Value); }
  // -1 for none; an index outside the items raises EListError.
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int Value);
  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int Value);
  int DropDownCount() const { return dropDownCount_; }
  void SetDropDownCount(int Value) { dropDownCount_ = Value; }
  bool Sorted() const;
  void SetSorted(bool Value);
  // The longest text the edit part takes; 0 for no limit.
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int Value);
  // Opening and closing the list notifies the combo (CBN_DROPDOWN, CBN_CLOSEUP).
  bool DroppedDown() const { return droppedDown_; }
  void SetDroppedDown(bool Value);
  // The edit part's read-only state (EM_SETREADONLY).
  bool EditReadOnly() const { return edit_ && edit_->ReadOnly(); }
  // The edit part; nullptr for a drop-down list.
  TCustomEdit* EditPart() const { return edit_; }
  // Whether the combo or its edit part has the focus.
  bool Focused() const override;

  // The canvas items are drawn on: the list's while it paints, else the combo's own.
  TCanvas* ItemCanvas() { return listCanvas_ ? listCanvas_ : Canvas(); }
  // The drop-down list while it shows, else nullptr.
  TComboListWindow* ListWindow() const { return droppedDown_ ? list_ : nullptr; }
  // The list's height in pixels: ItemHeight for each shown item plus its frame.
  virtual int GetListHeight() const;
  // The first item the list shows.
  int TopIndex() const { return topIndex_; }
  // The edit part's rectangle in client coordinates.
  TRect EditRect() const { return editRect_; }
  void SetEditRect(const TRect& Value);

  TNotifyEvent OnChange;
  TNotifyEvent OnDropDown;
  TDrawItemEvent OnDrawItem;

 protected:
  void Paint() override;
  void Dispatch(TMessage& Message) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char16_t& Key) override;
  // Every message of the edit part before the edit handles it.
  virtual void ComboWndProc(TMessage& Message);
  virtual void DrawItem(int Index, const TRect& Rect, TOwnerDrawState State);
  virtual void Change();
  // Paints the list's items on Canvas; then the frame of the list (the list's window size).
  virtual void PaintList(TCanvas* Canvas);
  virtual void PaintListFrame(TCanvas* Canvas, const TRect& Bounds);
  // The list's width.
  virtual int ListWidth() const { return Width(); }

 private:
  friend class TComboListWindow;
  void Notify(WORD Code);
  void FreeEditPart();
  void ShowList();
  // Closes the list: Accept keeps the item the list moved to, else the one at the drop returns.
  void CloseList(bool Accept);
  void ListClicked(int Y);
  void SelectByUser(int Index);
  void ShowItem(int Index);
  int MatchingItem(const QString& Value) const;
  void TextChanged();
  void EditChanged();
  bool PassEditKey(TMessage& Message);
  TComboListWindow* list_ = nullptr;
  TCustomEdit* edit_ = nullptr;
  TCanvas* listCanvas_ = nullptr;
  int topIndex_ = 0;
  std::unique_ptr<TStringList> items_;
  TComboBoxStyle style_ = csDropDown;
  int itemIndex_ = -1;
  int itemHeight_ = 16;
  int dropDownCount_ = 8;
  int maxLength_ = 0;
  bool droppedDown_ = false;
  int dropIndex_ = -1;   // the item selected when the list dropped
  QString dropText_;     // and the text
  bool syncingText_ = false;
  TRect editRect_;
};

// A drop-down list: a combo box in a sunken frame with its drop-down button at the right; the
// text shows the selected item and only the list picks one.
class TComboBox : public TCustomComboBox {
 public:
  explicit TComboBox(TComponent* AOwner);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  void Resize() override;

 private:
  TRect ButtonRect() const;
};

// A caption on its parent's surface; "&x" underlines x. With AutoSize (the default) it takes
// the size of its text whenever the text or the font changes.
class TLabel : public TGraphicControl {
 public:
  explicit TLabel(TComponent* AOwner);

  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool Value);
  // Whether the parent's surface shows through; else the label fills with its colour.
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool Value);

 protected:
  void Paint() override;
  void Dispatch(TMessage& Message) override;

 private:
  void AdjustBounds();
  bool autoSize_ = true;
  bool transparent_ = false;
};

// A label that shows a web address in blue, underlined, under the hand cursor; a click opens
// the address (its caption) through the link service.
class THyperLinkLabel : public TLabel {
 public:
  explicit THyperLinkLabel(TComponent* AOwner);
  void Click() override;
};

// A push button. A click, by the mouse, by Space while it has the focus, or by a dialog key,
// gives its form the button's ModalResult (when not mrNone) and then raises OnClick. Enter
// clicks the focused button, or the Default button while no button has the focus; Esc clicks
// the Cancel button.
class TButton : public TCustomControl {
 public:
  explicit TButton(TComponent* AOwner);

  bool Default() const { return default_; }
  void SetDefault(bool Value);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool Value) { cancel_ = Value; }
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int Value) { modalResult_ = Value; }
  void Click() override;

 protected:
  void Paint() override;
  void Dispatch(TMessage& Message) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void KeyPress(char16_t& Key) override;

 private:
  bool AnswersDialogKey(WORD Key);
  void SetPressed(bool Value);
  bool default_ = false;
  bool cancel_ = false;
  int modalResult_ = 0;
  bool pressed_ = false;
};

// A check box or a radio button: a box (or circle) with the caption at its right. A click, or
// Space while it has the focus, toggles it (Toggle) and then raises OnClick; setting Checked
// changes the state only.
class TButtonControl : public TCustomControl {
 public:
  explicit TButtonControl(TComponent* AOwner);

  bool Checked() const { return checked_; }
  virtual void SetChecked(bool Value);
  void Click() override;

 protected:
  // DFCS_BUTTONCHECK or DFCS_BUTTONRADIO.
  virtual unsigned Kind() const = 0;
  virtual void Toggle() = 0;
  void Paint() override;
  void Dispatch(TMessage& Message) override;
  void KeyPress(char16_t& Key) override;

 private:
  bool checked_ = false;
};

class TCheckBox : public TButtonControl {
 public:
  using TButtonControl::TButtonControl;

 protected:
  unsigned Kind() const override;
  void Toggle() override { SetChecked(!Checked()); }
};

// Checking a radio button unchecks the other radio buttons of its parent.
class TRadioButton : public TButtonControl {
 public:
  using TButtonControl::TButtonControl;
  void SetChecked(bool Value) override;

 protected:
  unsigned Kind() const override;
  void Toggle() override { SetChecked(true); }
};

enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable };
using TMeasureItemEvent = std::function<void(TWinControl* Control, int Index, int& Height)>;

// Selects the first item that begins with a text (case-insensitive): WParam is the item after
// which the search starts, wrapping around (-1, or any index outside the list, searches from
// the first); LParam is a const QString*. Answers the item's index, or LB_ERR.
constexpr UINT LB_SELECTSTRING = 0x018C;
constexpr LRESULT LB_ERR = -1;

// A list box: one item a row, at most one selected, a vertical scroll bar while the items do
// not fit. A standard list draws each item's text; an owner-drawn one draws each item through
// DrawItem (OnDrawItem), and a variable one asks each item's height of MeasureItem
// (OnMeasureItem) once after its items changed. With IntegralHeight only whole items show:
// the rest of the client area below the last whole one stays blank (the window keeps the size
// it was given). A press selects the item under the mouse and the selection follows the mouse
// while the button is held; the arrow, page, Home and End keys move it. Every selection change
// by the user raises Click.
class TCustomListBox : public TCustomControl {
 public:
  explicit TCustomListBox(TComponent* AOwner);
  ~TCustomListBox() override;

  TStrings* Items() const;
  void SetItems(const TStrings* Value);
  // -1 for none; an index outside the items raises EListError.
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int Value);
  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int Value);
  bool IntegralHeight() const { return integralHeight_; }
  void SetIntegralHeight(bool Value);
  TListBoxStyle Style() const { return style_; }
  void SetStyle(TListBoxStyle Value);
  // The first item shown; kept so that the last page is full.
  int TopIndex() const { return topIndex_; }
  void SetTopIndex(int Value);
  // The item at a client point; -1 for none, or with Existing false the item count below the
  // last item.
  int ItemAtPos(const TPoint& Pos, bool Existing);
  // The item's rectangle in client coordinates (outside the client area when it does not show).
  TRect ItemRect(int Index);

  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  void Dispatch(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;
  // An owner-drawn item: OnDrawItem, or else the item's text on the canvas's brush.
  virtual void DrawItem(int Index, const TRect& Rect, TOwnerDrawState State);
  // The height of an item of a variable list, ItemHeight on entry: OnMeasureItem.
  virtual void MeasureItem(int Index, int& Height);

 private:
  class TListBoxStrings;
  int ItemHeightOf(int Index);
  int RowsFrom(int Top);
  int MaxTopIndex();
  void ItemsChanged();
  void UpdateScrollBar();
  void Scrolled(int Code);
  void MakeVisible(int Index);
  void SelectByUser(int Index);
  void KeyCommand(WORD Key);
  int SelectString(WPARAM After, const QString& Prefix);
  void PaintItem(int Index, const TRect& Rect);
  std::unique_ptr<TListBoxStrings> items_;
  std::vector<int> heights_;  // measured item heights of a variable list; empty: not measured
  int itemIndex_ = -1;
  int itemHeight_ = 16;
  int topIndex_ = 0;
  bool integralHeight_ = false;
  TListBoxStyle style_ = lbStandard;
};

constexpr UINT WM_NCCALCSIZE = 0x0083;
constexpr UINT WM_PRINT = 0x0317;
constexpr UINT WM_PRINTCLIENT = 0x0318;
constexpr LPARAM PRF_CHECKVISIBLE = 0x1, PRF_NONCLIENT = 0x2, PRF_CLIENT = 0x4, PRF_ERASEBKGND = 0x8,
                 PRF_CHILDREN = 0x10, PRF_OWNED = 0x20;

}  // namespace qel
