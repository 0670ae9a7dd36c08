/*
 * Gives a borderless edit a frame of its own, painted in the non-client area. Dispatch reserves
 * the room for it in WM_NCCALCSIZE and redraws it when the focus or the mouse changes, with Sunken
 * choosing the look each time. PrintTo draws the same frame and a copy of the text onto a foreign
 * canvas.
 */
#include "graphics/QelFlatEdit.h"

#include "platform/drawing/Bitmap.h"

namespace qel {

namespace {
// Must equal the number of one-pixel rings DrawNCArea paints, which is three in both looks.
constexpr int FrameWidth = 3;
}

TQelFlatEdit::TQelFlatEdit(TComponent* AOwner) : TCustomEdit(AOwner) {
  SetAutoSize(false);
  SetCtl3D(false);
  SetBorderStyle(bsNone);
  TControlStyle style = ControlStyle();
  style.Exclude(csFramed);
  SetControlStyle(style);
  SetHeight(19);
}

void TQelFlatEdit::Loaded() {
  TCustomEdit::Loaded();
  if (!Designing()) NewAdjustHeight();
}

void TQelFlatEdit::NewAdjustHeight() {
  TBitmap probe;
  probe.Canvas()->SetFont(Font());
  // The 6 is the frame above and below: a text height of 13 gives 19, the constructor's height.
  SetHeight(probe.Canvas()->TextHeight(QStringLiteral("0")) + 6);
}

bool TQelFlatEdit::Sunken() {
  // The designer shows whether the edit is enabled, as focus and mouse mean nothing there.
  if (Designing()) return Enabled();
  return Focused() || mouseIn_ || !flat_;
}

void TQelFlatEdit::DrawNCArea(TCanvas* Canvas) {
  TCanvas* dc = Canvas ? Canvas : this->Canvas();
  TRect r = Rect(0, 0, Width(), Height());
  const TColor face = ColorToRGB(clBtnFace);
  const TColor window = ColorToRGB(clWindow);
  dc->Brush().SetStyle(bsSolid);
  auto frame = [&](const TRect& Area, TColor Colour) {
    dc->Brush().SetColor(Colour);
    dc->FrameRect(Area);
  };
  if (!Sunken()) {
    frame(r, face);
    InflateRect(r, -1, -1);
    frame(r, face);
    InflateRect(r, -1, -1);
    frame(r, window);
    return;
  }
  // BF_ADJUST shrinks r by the edge just drawn, so the next ring starts one pixel further in.
  DrawEdge(dc, r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  dc->Brush().SetColor(face);
  dc->FillRect(Rect(r.Left, r.Top, r.Left + 1, r.Bottom - 1));
  dc->FillRect(Rect(r.Left, r.Top, r.Right - 1, r.Top + 1));
  DrawEdge(dc, r, BDR_SUNKENINNER, BF_BOTTOMRIGHT);
  InflateRect(r, -1, -1);
  frame(r, window);
}

// WM_PRINT: the frame and the text drawn into another canvas (LParam: the PRF_ flags).
void TQelFlatEdit::PrintTo(TCanvas* Canvas, LPARAM Flags) {
  if ((Flags & PRF_CHECKVISIBLE) && !Visible()) return;
  if (Flags & PRF_CLIENT) {
    // The text lives on the window's surface; copy the area inside the frame.
    const TRect inside = Rect(FrameWidth, FrameWidth, Width() - FrameWidth, Height() - FrameWidth);
    // Pending painting must reach the surface before it is copied.
    Update();
    Canvas->CopyRect(inside, *this->Canvas(), inside);
  }
  if (Flags & PRF_NONCLIENT) DrawNCArea(Canvas);
}

void TQelFlatEdit::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_NCCALCSIZE:
      // A window of 100 by 19 keeps a client area of 94 by 13.
      InflateRect(*reinterpret_cast<TRect*>(Message.LParam), -FrameWidth, -FrameWidth);
      return;
    case WM_NCPAINT:
      DrawNCArea(nullptr);
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      TCustomEdit::Dispatch(Message);
      // Drawn after the base class has handled the message, because Sunken asks Focused.
      if (!Designing()) DrawNCArea(nullptr);
      return;
    case CM_MOUSEENTER:
      TCustomEdit::Dispatch(Message);
      mouseIn_ = true;
      DrawNCArea(nullptr);
      return;
    case CM_MOUSELEAVE:
      TCustomEdit::Dispatch(Message);
      if (flat_) mouseIn_ = false;
      DrawNCArea(nullptr);
      return;
    case CM_ENABLEDCHANGED:
      TCustomEdit::Dispatch(Message);
      SetColor(Enabled() ? clWindow : clBtnFace);
      if (HandleAllocated()) Invalidate();
      return;
    case CM_FONTCHANGED:
      TCustomEdit::Dispatch(Message);
      // While the designer loads a form, the stored height is kept.
      if (!(Designing() && ComponentState().Contains(csLoading))) NewAdjustHeight();
      return;
    case WM_PRINT:
      PrintTo(reinterpret_cast<TCanvas*>(Message.WParam), Message.LParam);
      Message.Result = 1;
      return;
    case WM_PRINTCLIENT:
      PrintTo(reinterpret_cast<TCanvas*>(Message.WParam), PRF_CLIENT);
      return;
    default:
      TCustomEdit::Dispatch(Message);
  }
}

}  // namespace qel
