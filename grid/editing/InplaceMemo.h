#pragma once
// The editors of several lines, laid over the cell like the line editor, whose keys they share
// but for the lines: Enter breaks the line, Up, Down and the page keys move between the lines,
// Tab always leaves the cell.
// TBaseMemo: a memo bound to a grid. TInplaceMemo: the editor of memo cells.
// TInplaceRichEdit: the editor of rich-text cells, a rich edit bound to the grid; it opens with
// the cell's rich text (its bound BLOB field's, when it has one) and takes the grid's line
// spacing.
#include <memory>

#include "grid/editing/InplaceControl.h"
#include "grid/model/CellRichText.h"
#include "platform/controls/StdCtrls.h"

namespace qel {

class TBaseMemo : public TCustomMemo {
 public:
  explicit TBaseMemo(TComponent* AOwner) : TCustomMemo(AOwner) {}
};

// What the memo and the rich-text editor share over their edit controls.
template <typename Base>
class TInplaceLines : public TInplaceControl<Base> {
 public:
  explicit TInplaceLines(TComponent* AOwner) : TInplaceControl<Base>(AOwner) {}

  // Its own double click first (a word selected), then the grid's.
  void DblClick() override {
    Base::DblClick();
    TInplaceControl<Base>::DblClick();
  }

 protected:
  void KeyDown(WORD& Key, TShiftState Shift) override { this->GridKeyDown(Key, Shift); }
  // Enter stays in the text as a line break; Tab and Esc belong to the grid.
  void KeyPress(char16_t& Key) override {
    this->GridKeyPress(Key);
    this->RefuseChar(Key);
    if (!this->DirectInput()) Key = 0;
    Base::KeyPress(Key);
  }
  bool VerticalToGrid(WORD, bool, bool) override { return false; }
  // Nothing is pasted, cut or cleared without direct input; Tab is always claimed, to be
  // handed to the grid.
  void Dispatch(TMessage& Message) override {
    switch (Message.Msg) {
      case WM_PASTE:
      case WM_CUT:
      case WM_CLEAR:
        if (this->DirectInput()) Base::Dispatch(Message);
        return;
      case WM_GETDLGCODE:
        Base::Dispatch(Message);
        Message.Result |= DLGC_WANTTAB;
        return;
      default:
        TInplaceControl<Base>::Dispatch(Message);
    }
  }
};

class TInplaceMemo : public TInplaceLines<TBaseMemo> {
 public:
  explicit TInplaceMemo(TComponent* AOwner) : TInplaceLines<TBaseMemo>(AOwner) {}

  // The memo lays its lines out itself: no formatting rectangle.
  void BoundsChanged() override {}
  // The cell's text, as the grid's GetEditText gives it, in the lines.
  void UpdateContents() override;
};

class TInplaceRichEdit;

// An application's helper working along with the rich-text editor; no implementation ships
// with the library.
class IRichEditAdapter {
 public:
  virtual ~IRichEditAdapter() = default;
  virtual void Attach(TInplaceRichEdit* Editor) = 0;
  virtual void Detach() = 0;
};

class TInplaceRichEdit : public TInplaceLines<TBaseRichEdit> {
 public:
  explicit TInplaceRichEdit(TComponent* AOwner) : TInplaceLines<TBaseRichEdit>(AOwner) {}

  // Binds the editor to its grid, also as the rich edit that works for it.
  void SetGrid(TCustomQelGrid* Value);
  // The text fills the window but for a small inset at the left, top and right.
  void BoundsChanged() override;
  // The cell's rich text: its bound BLOB field's when it has one (the cell's stream then takes
  // the field's bytes), else its own stream's. A cell without rich text opens with its plain
  // text, which the commit then keeps as rich text.
  void UpdateContents() override;

  IRichEditAdapter* RichEditAdapter() const { return adapter_.get(); }
  void SetRichEditAdapter(std::shared_ptr<IRichEditAdapter> Adapter);

 protected:
  // Placed over its cell, the text takes the grid's line spacing.
  void Placed() override;

 private:
  std::shared_ptr<IRichEditAdapter> adapter_;
};

}  // namespace qel
