#include "grid/editing/InplaceMemo.h"

namespace qel {

void TInplaceMemo::UpdateContents() {
  TCellInfo* cell = Cell();
  TCustomQelGrid::TFlagScope loading(Grid()->editorLoading_);
  SetText(Grid()->GetEditText(cell, cell->Text()));
}

void TInplaceMemo::DblClick() {
  TBaseMemo::DblClick();
  TInplaceControl<TBaseMemo>::DblClick();
}

// Enter stays in the text as a line break; Tab and Esc belong to the grid.
void TInplaceMemo::KeyPress(char16_t& Key) {
  Grid()->KeyPress(Key);
  RefuseChar(Key);
  if (!DirectInput()) Key = 0;
  TBaseMemo::KeyPress(Key);
}

void TInplaceMemo::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_PASTE:
    case WM_CUT:
    case WM_CLEAR:
      if (DirectInput()) TBaseMemo::Dispatch(Message);
      return;
    case WM_GETDLGCODE:
      TBaseMemo::Dispatch(Message);
      Message.Result |= DLGC_WANTTAB;
      return;
    default:
      TInplaceControl<TBaseMemo>::Dispatch(Message);
  }
}

}  // namespace qel
