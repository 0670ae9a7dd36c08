#pragma once
// TInspector: a two-column property list painted by hand, a name column and a value column, one
// row per property. The owner adds rows with a value, a kind, choices and callbacks, and hears of
// every committed change through OnModify with the row's index. One borderless editor moves to
// the selected row; an ellipsis button runs the row's editor callback and a drop-down button
// opens a list of its choices.
//
// The rows and their rules (normalised texts, typed values, selection, commits that roll back
// when the owner refuses) work whether or not the control has a window; painting, scrolling and
// the editor's place need one.
#include <QString>
#include <functional>
#include <memory>

#include "platform/core/Lists.h"
#include "platform/core/Variant.h"
#include "platform/controls/StdCtrls.h"
#include "platform/windows/Controls.h"

namespace qel {

class TBitmap;
class TInspector;
class TPanel;
class TPopupListBox;
class TSpeedButton;

// Kinds of a row's value; a row may combine them. dtSize and dtOneObject mean nothing here: the
// owner keeps them for itself.
enum TDataType { dtString, dtInteger, dtFloat, dtBoolean, dtColor, dtEnum, dtHasEditor, dtSize, dtOneObject, dtSets };
using TDataTypes = TSmallSet<TDataType>;
// A compound row's state: open shows its sub-rows (the owner adds and removes them).
enum TSetsState { ssOpen, ssClose };

// The colours the inspector names: 42 entries, "clWhite" first, then the system colours.
struct TColorName {
  QString Name;
  TColor Value;
};
const std::vector<TColorName>& ColorNameTable();
// The colour of a name of the table (any letter case); false for other names.
bool ColorOfName(const QString& Name, TColor& Color);

// One row: its value as shown and edited, and what it may be.
class TProp : public TObject {
 public:
  // Sets the value through SetValue, so the stored text is already normalised.
  TProp(const Variant& AValue, TDataTypes ADataTypes, TStrings* AValues, const Variant& AEnumValues,
        TNotifyEvent AOnEdit, const Variant& ADefaultValue, TSetsState ASetsState);

  QString Value;
  TDataTypes DataTypes;
  TNotifyEvent OnEdit;
  // The choices of the drop-down list; the owner keeps them.
  TStrings* Values = nullptr;
  // The ordinals parallel to Values, or any non-array value for none.
  Variant EnumValues;
  TSetsState SetsState = ssClose;
  Variant DefaultValue;

  bool IsEnumNull() const { return !EnumValues.IsArray(); }
  // Value := V as text, normalised by the row's kind (numbers with two decimals, "True" or
  // "False", colour names or "$" hexadecimal, ordinals to their names). A text the kind cannot
  // read raises EConvertError and leaves Value as it was.
  void SetValue(const Variant& V);
  // The value the text stands for, by the row's kind; Null for kinds without one. A text the
  // kind cannot read raises EConvertError.
  Variant GetValue() const;
  // Whether the value differs from DefaultValue (a row without a default never does).
  bool DiffersFromDefault() const;
};

using TModifyEvent = std::function<void(int Item)>;
using TClickSetsPropEvent = std::function<void(TObject* Sender, int Index, const QString& Caption, TSetsState& CurrState)>;
using TDrawValueEvent = std::function<void(TObject* Sender, TCanvas* Canvas, const QString& PropName, TProp* P, TRect Rect, int& DrawWidth)>;
using TDrawEnumItemEvent = std::function<void(TObject* Sender, TCanvas* Canvas, const QString& PropName, TProp* P, int Index, bool Focused, TRect Rect, int& DrawWidth)>;
using TGetItemHeightWidth = std::function<void(TObject* Sender, const QString& PropName, int& ItemHeight, int& ItemWidth)>;
using TGetObjectsEvent = std::function<void(TStrings* List)>;

// A window that leaves its painting to OnPaint.
class TPaintWindow : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  using TCustomControl::Canvas;
  TNotifyEvent OnPaint;

 protected:
  void Paint() override {
    if (OnPaint) OnPaint(this);
  }
};

// The in-place editor of the selected row.
class TEditex : public TCustomEdit {
 public:
  explicit TEditex(TComponent* AOwner);
  TInspector* Inspector = nullptr;
  // The row's text when the row was selected.
  QString InitialText;

 protected:
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char16_t& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Dispatch(TMessage& Message) override;
};

class TInspector : public TCustomControl {
 public:
  explicit TInspector(TComponent* AOwner);
  ~TInspector() override;

  // Commits a pending edit, then appends a row; its caption is Name when Caption is empty.
  void AddProperty(const QString& Name, const Variant& Value, TDataTypes DataTypes, TStrings* Values = nullptr,
                   const Variant& EnumValues = Variant(), TNotifyEvent OnEdit = {},
                   const Variant& DefaultValue = Variant(), TSetsState SetsState = ssClose,
                   const QString& Caption = {});
  // Inserts a row before Index (nothing for a negative Index); the selection stays on its row.
  void InsertProperty(int Index, const QString& Name, const Variant& Value, TDataTypes DataTypes,
                      TStrings* Values = nullptr, const Variant& EnumValues = Variant(), TNotifyEvent OnEdit = {},
                      const Variant& DefaultValue = Variant(), TSetsState SetsState = ssClose,
                      const QString& Caption = {});
  // Removes a row (nothing outside the rows); the selection stays on its row, or moves to the
  // row that takes the removed one's place.
  void RemoveItem(int Index);
  void ClearProperties();
  // Takes List's names and rows (TProp objects) as its own rows, captions the names; rows it held
  // that List does not hold are freed. Row 0 is selected.
  void SetItems(TStrings* List);
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();

  int GetCount() const { return Props->Count(); }
  TProp* Item(int Index) const;
  TProp* CurItem() const;
  QString GetItemValue(int Index) const;
  QString PropName(int Index) const { return Props->Strings(Index); }
  QString Caption(int Index) const { return Captions->Strings(Index); }
  Variant GetPropValue(int Index) const;
  // The first row whose trimmed name equals Name (any case); Null when none.
  Variant GetPropValueByName(const QString& Name) const;
  // Sets a row's value (normalised) without OnModify; the editor shows it when on that row.
  void SetPropValue(int Index, const Variant& Value);
  void SetPropValueByName(const QString& Name, const Variant& Value);

  int ItemIndex() const { return itemIndex_; }
  // Selects a row (clamped to -1 .. count - 1), committing the editor's change to the row left.
  void SetItemIndex(int Index);
  // Commits Text to the selected row: OnModify, and the former text back when it raises (also
  // when the text is no value of the row's kind); then the same property is selected again by
  // name, as the owner may have rebuilt the rows.
  void SetItemValue(const QString& Text);
  void ItemsChanged();
  // Commits a pending edit and closes the list.
  void Deactivate();
  // Restores the height at creation when the control was squeezed below 20 pixels.
  void Grow();

  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool Value);
  int RowHeight() const { return rowHeight_; }
  int NameWidth() const { return nameWidth_; }
  void SetNameWidth(int Value);
  int ScrollOffset() const { return scrollOffset_; }
  int TopRow() const { return topRow_; }
  int BottomRow() const { return bottomRow_; }
  const QString& LastPropName() const { return lastPropName_; }
  DWORD SelectTick() const { return selectTick_; }

  // Double-click on the editor: the row's next value (Boolean, enumeration, colour dialog) or
  // its editor callback.
  void Edit1DblClick();
  // The ellipsis button: the row's editor callback.
  void EditBtnClick();
  // The drop-down button: opens the list of the row's choices, or closes it.
  void ComboBtnClick();
  // A choice of the list: into the editor and committed.
  void LB1Click();
  // Scrolls as WM_VSCROLL with Code does.
  void ScrollBy(int Code);

  TStringList* Props;     // names, with the rows as objects
  TStringList* Captions;  // the names shown, parallel to Props
  TEditex* Edit1;
  TPanel* EllipsisPanel;
  TSpeedButton* EllipsisButton;
  TPanel* DropDownPanel;
  TSpeedButton* DropDownButton;
  TPopupListBox* DropList;

  TModifyEvent OnModify;
  TClickSetsPropEvent OnClickSetsProp;
  TDrawValueEvent OnDrawValue;
  TDrawEnumItemEvent OnDrawEnumItem;
  TGetItemHeightWidth OnGetItemHeightWidth;
  TNotifyEvent OnGrow;
  TGetObjectsEvent OnGetObjects;  // kept for the owner; the inspector never fires it

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  void Dispatch(TMessage& Message) override;
  void Resize() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DblClick() override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;

 private:
  friend class TEditex;
  TProp* NewRow(const Variant& Value, TDataTypes DataTypes, TStrings* Values, const Variant& EnumValues,
                TNotifyEvent OnEdit, const Variant& DefaultValue, TSetsState SetsState);
  void FreeRow(int Index);
  void Refresh();
  void CommitEditor();
  void CommitText(const QString& Text);
  void EditKeyDown(WORD& Key);
  bool ListKeyDown(WORD Key);
  void HideEditorAndButtons();
  void PlaceEditor();
  int RowTop(int Index) const { return Index * rowHeight_ + scrollOffset_ + 1; }
  void InvalidateRowBand(int Index);
  void ScrollIntoView();
  void UpdateScrollRange();
  void ScrollTo(int Position);
  void UpdateVisibleRows();
  void DrawOneLine(int Index, bool Selected);
  void DrawSetsGlyph(int Index);
  void RebuildSeparator();
  bool InSetsBox(int Index, int X, int Y) const;
  void ClickNote();
  void CycleValue(TProp* Row);
  bool NearSplitter(int X) const;
  TPoint CursorClientPos() const;
  void DropListShown(int Width, int Rows, int ItemHeight);
  void ShowCommitError();

  int itemIndex_ = -1;
  QString lastPropName_;
  int rowHeight_ = 16;
  int nameWidth_ = 80;
  int savedHeight_ = 300;
  int scrollOffset_ = 0;
  int topRow_ = 0;
  int bottomRow_ = 0;
  bool readOnly_ = false;
  DWORD selectTick_ = 0;
  bool rowPressed_ = false;  // a press on a row that a press on the editor may complete
  int updateCount_ = 0;
  bool committing_ = false;
  bool indexLocked_ = false;
  bool painting_suppressed_ = false;
  bool splitting_ = false;
  bool rangeUpdating_ = false;
  std::unique_ptr<TBitmap> expandGlyph_;
  std::unique_ptr<TBitmap> closeGlyph_;
  std::unique_ptr<TBitmap> linePattern_;
  std::unique_ptr<TBitmap> separator_;
};

}  // namespace qel
