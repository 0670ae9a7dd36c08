/*
 * Shows hint text in a small popup. CalcHintRect measures the wrapped text, then ActivateHint
 * keeps the text as the caption and places the window, and Paint draws that caption. Measuring and
 * painting must use the same font and word-break flags, or the lines break differently than
 * measured.
 */
#include "platform/windows/HintWindow.h"

#include <algorithm>

#include "platform/windows/Forms.h"
#include "platform/windows/WinApi.h"

namespace qel {

THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
  SetVisible(false);
  SetColor(Application()->HintColor());
  Font().SetColor(clInfoText);
}

void THintWindow::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // Replaces the inherited style. WS_BORDER is only part of WS_CAPTION, so the Qt host takes this
  // tool window as captionless and gives it a frameless tooltip.
  Params.Style = WS_POPUP | WS_BORDER;
  Params.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  Params.WindowClass.style |= CS_SAVEBITS;
}

TRect THintWindow::CalcHintRect(int MaxWidth, const QString& Hint) {
  TCanvas& canvas = *Canvas();
  canvas.SetFont(Font());
  TRect r = Rect(0, 0, MaxWidth, 0);
  DrawText(&canvas, Hint, r, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  // Room for the border and a margin around the text.
  r.Right += 6;
  r.Bottom += 2;
  return r;
}

void THintWindow::ActivateHint(const TRect& Rect, const QString& Hint) {
  SetCaption(Hint);
  TRect r = Rect;
  r.Bottom += 4;
  const TRect screen = Screen()->WorkAreaRect();
  const int width = r.Width();
  const int height = r.Height();
  // In a work area from 0 to 1920, a hint 200 wide at 1800 moves to 1720. The outer max makes one
  // wider than the area start at its left edge.
  const int left = std::max(screen.Left, std::min(r.Left, screen.Right - width));
  const int top = std::max(screen.Top, std::min(r.Top, screen.Bottom - height));
  SetWindowPos(Handle(), HWND_TOPMOST, left, top, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  Invalidate();
}

void THintWindow::ReleaseHandle() { SetVisible(false); }

void THintWindow::Paint() {
  TCanvas& canvas = *Canvas();
  canvas.Brush().SetColor(Color());
  canvas.FillRect(ClientRect());
  TRect r = ClientRect();
  // Comes out of the 6 pixels CalcHintRect adds to the width; a larger inset could wrap lines
  // measured as fitting.
  r.Left += 2;
  r.Top += 2;
  canvas.Brush().SetStyle(bsClear);
  canvas.SetFont(Font());
  DrawText(&canvas, Caption(), r, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
}

void THintWindow::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_NCHITTEST) {
    Message.Result = HTTRANSPARENT;
    return;
  }
  TCustomControl::Dispatch(Message);
}

}  // namespace qel
