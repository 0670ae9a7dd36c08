// Dragging between controls. A drag runs through the window system's own mouse capture: a
// window of the drag's own takes the mouse and the keys, follows the mouse over the controls
// (OnDragOver on each, with the cursor telling whether the one under the mouse accepts), and
// ends at the release (a drop) or at Esc or a lost capture (cancelled). No Qt drag is involved.
#include <cstdlib>
#include <memory>

#include "platform/core/Exceptions.h"
#include "platform/windows/Controls.h"
#include "platform/windows/Dragging.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Input.h"
#include "platform/windows/WinApi.h"
#include "platform/windows/WindowSystem.h"

namespace qel {

namespace {

// How far the mouse moves before a drag that does not start at once starts.
constexpr int SystemDragThreshold = 5;

bool PastThreshold(TPoint From, TPoint To, int Threshold) {
  return std::abs(To.X - From.X) >= Threshold || std::abs(To.Y - From.Y) >= Threshold;
}

}  // namespace

class TDragSession {
 public:
  // The drag that runs, or nullptr.
  static TDragSession* Active() { return active_.get(); }
  static void Start(TControl* Control, bool Immediate, int Threshold);

  TControl* Control() const { return control_; }
  // Ends the drag: a drop where the mouse is, or cancelled.
  void Done(bool Drop);
  void Forget(TControl* Control);

 private:
  // Gives the mouse, the keys and the cursor back.
  void Release();
  TDragSession(TControl* Control, TDragObject* Object, bool OwnsObject, int Threshold);
  void Proc(TMessage& Message);
  void MoveTo(TPoint Pos);
  // Asks Target whether it accepts the drag at the screen point.
  bool Over(TControl* Target, TDragState State, TPoint Pos);
  // What the targets see as the source: the control for the framework's own drag object.
  TObject* Source() const { return ownsObject_ ? static_cast<TObject*>(control_) : object_; }
  bool Docking() const { return dynamic_cast<TDragDockObject*>(object_) != nullptr; }

  // The running drag. Whoever runs a handler of the drag holds it too: a handler may end the
  // drag (EndDrag, freeing its source), and the session then lives on until the handler's
  // caller has seen that it ended.
  static std::shared_ptr<TDragSession> active_;
  TControl* control_;
  TDragObject* object_;
  std::unique_ptr<TDragObject> owned_;
  bool ownsObject_;
  int threshold_;
  TPoint startPos_;
  bool started_ = false;
  bool accepted_ = false;
  bool ending_ = false;
  HWND capture_ = nullptr;
  HCURSOR savedCursor_ = nullptr;
};

std::shared_ptr<TDragSession> TDragSession::active_;

TDragSession::TDragSession(TControl* Control, TDragObject* Object, bool OwnsObject, int Threshold)
    : control_(Control), object_(Object), owned_(OwnsObject ? Object : nullptr), ownsObject_(OwnsObject),
      threshold_(Threshold), startPos_(Input().CursorPos()), savedCursor_(Input().Cursor()) {
  object_->dragPos_ = startPos_;
}

void TDragSession::Start(TControl* Control, bool Immediate, int Threshold) {
  TDragObject* object = nullptr;
  if (Control->DragKind() == dkDock) {
    TDragDockObject* dock = nullptr;
    Control->DoStartDock(dock);
    object = dock;
  } else {
    Control->DoStartDrag(object);
  }
  const bool owns = object == nullptr;
  if (owns)
    object = Control->DragKind() == dkDock ? new TDragDockObject(Control) : new TDragControlObject(Control);
  active_.reset(new TDragSession(Control, object, owns, Threshold < 0 ? SystemDragThreshold : Threshold));
  const std::shared_ptr<TDragSession> session = active_;
  TDragSession* raw = session.get();
  session->capture_ = WindowSystem().Register([raw](TMessage& m) { raw->Proc(m); }, nullptr);
  Input().SetDragCapture(session->capture_);
  if (Immediate) {
    session->started_ = true;
    session->MoveTo(session->startPos_);
  }
}

void TDragSession::Proc(TMessage& Message) {
  // Only the running drag's window gets messages; they may end it.
  const std::shared_ptr<TDragSession> keep = active_;
  switch (Message.Msg) {
    case WM_MOUSEMOVE:
      MoveTo(Input().CursorPos());
      return;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      Done(true);
      return;
    case WM_KEYDOWN:
      if (Message.WParam == VK_ESCAPE) Done(false);
      return;
    case WM_CAPTURECHANGED:
    case WM_CANCELMODE:
      Done(false);
      return;
    default:
      return;
  }
}

void TDragSession::MoveTo(TPoint Pos) {
  if (!started_) {
    if (!PastThreshold(startPos_, Pos, threshold_)) return;
    started_ = true;
  }
  object_->dragPos_ = Pos;
  // A dock drag has no dock sites among the controls: it is over none of them.
  TControl* target = Docking() ? nullptr : FindDragTarget(Pos, false);
  TControl* previous = object_->dragTarget_;
  // After each handler: it may have ended the drag.
  if (target != previous) {
    if (previous) Over(previous, dsDragLeave, Pos);
    if (ending_) return;
    object_->dragTarget_ = target;
    accepted_ = target && Over(target, dsDragEnter, Pos);
  } else if (target) {
    accepted_ = Over(target, dsDragMove, Pos);
  }
  if (ending_ || Docking()) return;
  const TPoint client = object_->dragTarget_ ? object_->dragTarget_->ScreenToClient(Pos) : Pos;
  SetCursor(Screen()->Cursors(object_->GetDragCursor(accepted_, client.X, client.Y)));
}

bool TDragSession::Over(TControl* Target, TDragState State, TPoint Pos) {
  const TPoint client = Target->ScreenToClient(Pos);
  bool accept = true;
  Target->DragOver(Source(), client.X, client.Y, State, accept);
  return accept;
}

void TDragSession::Done(bool Drop) {
  if (ending_) return;
  ending_ = true;
  Release();
  TControl* target = object_->dragTarget_;
  bool accepted = false;
  TPoint at;
  if (target) {
    accepted = Over(target, dsDragLeave, object_->dragPos_) && Drop && object_->dragTarget_ == target;
    if (accepted) at = target->ScreenToClient(object_->dragPos_);
  }
  object_->dropped_ = accepted;
  if (accepted) target->DragDrop(Source(), at.X, at.Y);
  // The drag is over before the source hears of it, so that its handler may start another.
  const std::shared_ptr<TDragSession> self = std::move(active_);
  if (control_) object_->Finished(accepted ? object_->dragTarget_ : nullptr, at.X, at.Y, accepted);
}

void TDragSession::Forget(TControl* Control) {
  if (object_->dragTarget_ == Control) object_->dragTarget_ = nullptr;
  if (control_ != Control) return;
  control_ = nullptr;
  if (ending_) return;
  // The source is going: the drag ends quietly, no handler runs from its destructor.
  ending_ = true;
  Release();
  active_.reset();
}

void TDragSession::Release() {
  if (Input().Capture() == capture_) Input().ReleaseCapture();
  WindowSystem().Unregister(capture_);
  Input().WindowDestroyed(capture_);
  SetCursor(savedCursor_);
}

void DragControlDestroyed(TControl* Control) noexcept {
  if (TDragSession* session = TDragSession::Active()) session->Forget(Control);
}

// ---------------------------------------------------------------------------------------------
// TControl's side

void TControl::BeginDrag(bool Immediate, int Threshold) {
  if (dynamic_cast<TCustomForm*>(this) && dragKind_ != dkDock)
    throw EInvalidOperation(QStringLiteral("Cannot drag a form"));
  if (TDragSession::Active()) return;
  // The press that started it ends here, as far as the control is concerned.
  if (controlState_.Contains(csLButtonDown)) {
    const TPoint p = ScreenToClient(Input().CursorPos());
    Perform(WM_LBUTTONUP, 0, MAKELPARAM(p.X, p.Y));
  }
  TDragSession::Start(this, Immediate, Threshold);
}

bool TControl::FollowAutoDrag(const TMessage& Message) {
  // A press whose release went elsewhere, or one that a drag already took, starts nothing.
  if (!(Message.WParam & MK_LBUTTON) || !controlState_.Contains(csLButtonDown) || TDragSession::Active()) {
    autoDragArmed_ = false;
    return false;
  }
  const TPoint at = ClientToScreen({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)});
  // The hand's tremor during a click moves nothing.
  if (!PastThreshold(autoDragFrom_, at, SystemDragThreshold)) return true;
  autoDragArmed_ = false;
  BeginAutoDrag();
  return true;
}

void TControl::BeginAutoDrag() {
  controlState_.Exclude(csClicked);
  BeginDrag(true);
}

void TControl::EndDrag(bool Drop) {
  if (Dragging()) TDragSession::Active()->Done(Drop);
}

bool TControl::Dragging() const {
  const TDragSession* session = TDragSession::Active();
  return session && session->Control() == this;
}

void TControl::DoStartDrag(TDragObject*& DragObject) {
  if (OnStartDrag) OnStartDrag(this, DragObject);
}

void TControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
  Accept = static_cast<bool>(OnDragOver);
  if (OnDragOver) OnDragOver(this, Source, X, Y, State, Accept);
}

void TControl::DragDrop(TObject* Source, int X, int Y) {
  if (OnDragDrop) OnDragDrop(this, Source, X, Y);
}

void TControl::DoEndDrag(TObject* Target, int X, int Y) {
  if (OnEndDrag) OnEndDrag(this, Target, X, Y);
}

void TControl::DoStartDock(TDragDockObject*& DragObject) {
  if (OnStartDock) OnStartDock(this, DragObject);
}

void TControl::DoEndDock(TObject* Target, int X, int Y) {
  if (OnEndDock) OnEndDock(this, Target, X, Y);
}

// ---------------------------------------------------------------------------------------------
// Drag objects

TCursor TDragObject::GetDragCursor(bool Accepted, int, int) { return Accepted ? crDrag : crNoDrop; }

TCursor TDragControlObject::GetDragCursor(bool Accepted, int, int) {
  return Accepted ? control_->DragCursor() : crNoDrop;
}

void TDragControlObject::Finished(TObject* Target, int X, int Y, bool) { control_->DoEndDrag(Target, X, Y); }

void TDragDockObject::Finished(TObject* Target, int X, int Y, bool) { Control()->DoEndDock(Target, X, Y); }

}  // namespace qel
