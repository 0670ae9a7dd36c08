// The grid's deferred events: an event that reports an edit, a move or a click is posted to
// the grid's own window and raised when the message loop delivers it, so that user code runs
// after the input that caused it has been handled.
#include "grid/view/QelGrids.h"
#include "platform/windows/WinApi.h"

namespace qel {

namespace {

// A handler may reassign or clear its own event while it runs: it is called through a copy.
template <typename Event, typename... Args>
void Raise(const Event& Handler, Args... Arguments) {
  if (!Handler) return;
  const Event handler = Handler;
  handler(Arguments...);
}

}  // namespace

bool TCustomQelGrid::PostEvents() const {
  if (!deferEvents_) return false;
  const_cast<TCustomQelGrid*>(this)->EnsureHandle();
  // A grid that cannot have a window yet has no queue to post to: its events run at once
  // rather than never.
  return TWinControl::HandleAllocated();
}

void TCustomQelGrid::FireGridEvent(const TGridEvent& Event, UINT Msg, int Row, int Col) {
  if (!Event) return;
  if (PostEvents())
    PostMessage(Handle(), Msg, static_cast<WPARAM>(Row), static_cast<LPARAM>(Col));
  else
    Raise(Event, static_cast<TObject*>(this), Row, Col);
}

// The row and column are those of the moment the message was posted; the handler is the one
// assigned now.
void TCustomQelGrid::DeliverGridMessage(const TMessage& Message) {
  const int first = static_cast<int>(Message.WParam), second = static_cast<int>(Message.LParam);
  TObject* const sender = this;
  switch (Message.Msg) {
    case WM_QEL_SHOWEDITOR: Side().InternalShowEditor(); break;
    case WM_QEL_AFTEREDIT: Raise(OnAfterEdit, sender, first, second); break;
    case WM_QEL_AFTERENTERCELL: Raise(OnAfterEnterCell, sender, first, second); break;
    case WM_QEL_BUTTONCLICK: Raise(OnButtonClick, sender, first, second); break;
    case WM_QEL_CELLCHANGE: Raise(OnChangeEvent, sender, first, second); break;
    case WM_QEL_CLICKCOLUMNTITLE: Raise(OnClickColumnTitle, sender, first); break;
    case WM_QEL_CLICKROWTITLE: Raise(OnClickRowTitle, sender, first); break;
    case WM_QEL_CELLUPDATEDATA: Raise(OnUpdateDataEvent, sender, first, second); break;
    case WM_QEL_CUSTOMCOPYMENU: PopUpCustomCopyMenu(); break;
    case WM_QEL_FINISHUPDATE:
      if (updateCount_ == 0) EndUpdate();  // a count of 0 runs the outermost end's work once
      break;
    default: break;  // WM_QEL_RELEASEMOUSE among them: nothing to do
  }
}

}  // namespace qel
