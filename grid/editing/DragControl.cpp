/*
 * Shows an arrow picture in a pop-up window cut to the picture's outline and hands a mouse release
 * on to the owner panel. The constructor loads the bitmap first, as the window's size, its region
 * and its painting are all taken from it.
 */
#include "grid/editing/DragControl.h"

#include "grid/view/QelGrids.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Regions.h"
#include "platform/services/Resources.h"
#include "platform/windows/WinApi.h"

namespace qel {

TDragControl::TDragControl(TInnerPanel* AOwner)
    : TCustomControl(AOwner), panel_(AOwner), bitmap_(std::make_unique<TBitmap>()) {
  LoadBitmapResource(AOwner->IsRowPanel() ? QStringLiteral("ArrowRight") : QStringLiteral("ArrowDown"),
                     *bitmap_);
  SetVisible(false);
  SetBounds(0, -100, bitmap_->Width(), bitmap_->Height());
}

TDragControl::~TDragControl() = default;

void TDragControl::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // Plain assignment drops the styles the base class set, so the window is a pop-up and no child
  // of the panel.
  Params.Style = WS_POPUP | WS_CLIPCHILDREN;
  Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  Params.WindowClass.style |= CS_SAVEBITS;
}

// Only the arrow shows: the white around it is cut away from the window.
void TDragControl::CreateWnd() {
  TCustomControl::CreateWnd();
  const TRegion shape = BitmapRegion(*bitmap_, clWhite);
  SetWindowRgn(Handle(), &shape, true);
}

void TDragControl::Paint() { Canvas()->Draw(0, 0, bitmap_.get()); }

void TDragControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The two windows have different origins, so the point travels through screen coordinates.
  const TPoint p = panel_->ScreenToClient(ClientToScreen({X, Y}));
  panel_->MouseUp(Button, Shift, p.X, p.Y);
}

}  // namespace qel
