#pragma once
// TPopupEditListbox: the pick list that drops from a list editor, or from a cell over which
// the grid opens it itself. Typing into it picks the first item that begins with what was
// typed; the selection follows the mouse, and a release ends the drop-down.
#include <QString>
#include <functional>
#include <vector>

#include "grid/editing/InplaceEditor.h"
#include "platform/controls/Popups.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/Variant.h"

namespace qel {

// A list shown as a popup: the selection follows the mouse, and the release of the mouse ends
// the drop-down, accepted over the list and cancelled elsewhere; whoever the list drops for
// closes it up.
class TPopupListBase : public TPopupWindow<TCustomListBox> {
 public:
  using TPopupWindow<TCustomListBox>::TPopupWindow;
  std::function<void(bool Accept)> OnCloseUp;

 protected:
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
};

class TPopupEditListbox : public TPopupListBase {
 public:
  // The most characters the typed search text keeps (UTF-16 units; a surrogate pair is never
  // split), and the pause after which typing starts a new search.
  static constexpr int SearchLimit = 32;
  static constexpr DWORD SearchPause = 2000;

  explicit TPopupEditListbox(TComponent* AOwner);

  TCustomQelGrid* Grid() const { return grid_; }
  void SetGrid(TCustomQelGrid* Value) { grid_ = Value; }
  // The editor the list drops from; nullptr for the grid's own list.
  TInplaceEditor* Editor() const { return editor_; }
  void SetEditor(TInplaceEditor* Value) { editor_ = Value; }
  // The cell the list picks for.
  int Row() const { return row_; }
  void SetRow(int Value) { row_ = Value; }
  int Col() const { return col_; }
  void SetCol(int Value) { col_ = Value; }
  // What the last characters typed into the list search for.
  const QString& SearchText() const { return searchText_; }
  // Made ready to drop: in Color and Font, as high as Rows of its items (fewer when it holds
  // fewer), Width wide or as wide as its widest item, Text chosen when it is an item.
  void Prepare(TColor Color, const TFont& Font, int Width, int Rows, const QString& Text);
  // Chooses the item before (after, with Down) the one showing Text (the chosen item when it
  // matches Text, letter case aside); false at either end of the list, choosing nothing new.
  bool StepFrom(const QString& Text, bool Down);
  // The chosen item; false when none is chosen.
  bool Chosen(QString& Item) const;

  // The editor the list drops from, or the grid for its own list, closes it up (OnCloseUp).

 protected:
  void KeyPress(char16_t& Key) override;

 private:
  bool DirectInput();
  void AddToSearch(char16_t Key);
  TCustomQelGrid* grid_ = nullptr;
  TInplaceEditor* editor_ = nullptr;
  int row_ = -1;
  int col_ = -1;
  QString searchText_;
  DWORD searchTime_ = 0;
};

class TDataSource;
class TField;

// TPopupDataList: the list that drops from a cell bound to a lookup field. It shows the
// ListField of every record of its ListSource's data set, and KeyValue is the KeyField of the
// record chosen.
class TPopupDataList : public TPopupListBase {
 public:
  explicit TPopupDataList(TComponent* AOwner);

  // The records listed; setting it (or nil) fills the list again.
  TDataSource* ListSource() const { return listSource_; }
  void SetListSource(TDataSource* Value);
  const QString& KeyField() const { return keyField_; }
  void SetKeyField(const QString& Value) { keyField_ = Value; }
  const QString& ListField() const { return listField_; }
  void SetListField(const QString& Value) { listField_ = Value; }
  // The key of the chosen record; Null when none is chosen. Setting it chooses the record with
  // that key (none when no record has it).
  Variant KeyValue() const;
  void SetKeyValue(const Variant& Value);
  // Made ready to drop: in Color and Font, Width wide, as high as Rows of its records.
  void Prepare(TColor Color, const TFont& Font, int Width, int Rows);
  // Lists the records of lookup field Field's lookup data set, shown through Source, and
  // chooses the one that Field's key in its own data set names now.
  void ListLookup(TField* Field, TDataSource* Source);
  // Lets go of the records listed and of Source's data set.
  void EndLookup(TDataSource* Source);
  // The chosen record's key as text; false when none is chosen.
  bool ChosenKey(QString& Key) const;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void Fill();
  TDataSource* listSource_ = nullptr;
  QString keyField_;
  QString listField_;
  std::vector<Variant> keys_;  // one per item
};

}  // namespace qel
