#include "platform/windows/QelHostWidget.h"

#include <QFocusEvent>
#include <QPaintEvent>
#include <QPainter>

#include "platform/core/Component.h"
#include "platform/core/Exceptions.h"
#include "platform/windows/Controls.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Host.h"
#include "platform/windows/Input.h"
#include "platform/windows/WinApi.h"
#include "platform/windows/WindowSystem.h"

namespace qel {

// Hears of the hosted control being freed by someone else.
class TQelHostWidget::Link : public TComponent {
 public:
  explicit Link(TQelHostWidget* Host) : TComponent(nullptr), host_(Host) {}

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == host_->control_) host_->ControlFreed();
  }

 private:
  TQelHostWidget* host_;
};

TQelHostWidget::TQelHostWidget(QWidget* Parent) : TWindowWidget(Parent), link_(std::make_unique<Link>(this)) {
  handle_ = WindowSystem().RegisterForeign([this] {
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    return TPoint{origin.x(), origin.y()};
  });
  HostAddParentWindow(handle_, this);
}

TQelHostWidget::~TQelHostWidget() {
  SetControl(nullptr);
  HostRemoveParentWindow(handle_);
  WindowSystem().Unregister(handle_);
}

void TQelHostWidget::SetControl(TWinControl* Control) {
  if (Control == control_) return;
  if (Control && Control->Parent())
    throw EInvalidOperation(QStringLiteral("Control '%1' has a parent control and cannot be hosted").arg(Control->Name()));
  if (TWinControl* old = control_) {
    ControlFreed();
    delete old;
  }
  if (!Control) return;
  control_ = Control;
  control_->FreeNotification(link_.get());
  hint_ = QSize(Control->Width(), Control->Height());
  updateGeometry();
  control_->SetVisible(isVisible());
  control_->SetBounds(0, 0, width(), height());
  control_->SetParentWindow(handle_);
  update();
}

TWinControl* TQelHostWidget::ReleaseControl() {
  TWinControl* control = control_;
  if (control) ControlFreed();
  return control;
}

void TQelHostWidget::ControlFreed() {
  control_->RemoveFreeNotification(link_.get());
  control_ = nullptr;
  lastFocus_ = nullptr;
  update();
}

QSize TQelHostWidget::sizeHint() const { return hint_.isValid() ? hint_ : TWindowWidget::sizeHint(); }

TPoint TQelHostWidget::ScreenPoint(QPointF Local) const {
  const QPoint screen = mapToGlobal(Local.toPoint());
  return {screen.x(), screen.y()};
}

// Every window hosted here, the topmost last (the control and what it shows beside it).
std::vector<TWinControl*> TQelHostWidget::HostedWindows() const {
  std::vector<TWinControl*> windows;
  for (TWinControl* window : Input().TopLevels()) {
    if (window->HostedInParentWindow() && window->ParentWindow() == handle_) windows.push_back(window);
  }
  return windows;
}

void TQelHostWidget::Refresh() {
  QRegion changed;
  std::vector<qint64> placed;
  for (TWinControl* window : HostedWindows()) {
    changed += window->TakeChangedArea().translated(window->Left(), window->Top());
    AppendPlacement(placed, window);
  }
  if (placed != placed_) {
    placed_ = std::move(placed);
    changed = rect();
  }
  if (!changed.isEmpty()) update(changed);
}

// Each handler runs the control's code guarded: an exception from it goes to the application
// and never unwinds into Qt. Qt keeps what the widget showed and asks only for the area to renew.
void TQelHostWidget::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  p.fillRect(e->rect(), palette().window().color());
  RunGuarded([&] {
    for (TWinControl* window : HostedWindows()) window->PaintTo(p, window->Left(), window->Top());
  });
}

void TQelHostWidget::resizeEvent(QResizeEvent*) {
  RunGuarded([&] {
    if (control_) control_->SetBounds(0, 0, width(), height());
  });
  WindowSystem().Pump();
}

void TQelHostWidget::showEvent(QShowEvent*) {
  RunGuarded([&] {
    if (control_) control_->Show();
  });
  WindowSystem().Pump();
}

void TQelHostWidget::hideEvent(QHideEvent*) {
  RunGuarded([&] {
    if (control_) control_->Hide();
  });
}

void TQelHostWidget::focusInEvent(QFocusEvent*) {
  if (!control_ || OwnsFocus()) return;
  RunGuarded([&] {
    if (lastFocus_ && IsWindow(lastFocus_)) qel::SetFocus(lastFocus_);
    else if (control_->Showing() && control_->Enabled()) control_->SetFocus();
  });
  Delivered();
}

void TQelHostWidget::focusOutEvent(QFocusEvent* e) {
  // A menu or a hint of ours that pops up keeps the focus where it is.
  if (e->reason() == Qt::PopupFocusReason || !OwnsFocus()) return;
  lastFocus_ = GetFocus();
  RunGuarded([] { qel::SetFocus(nullptr); });
  Delivered();
}

// Whether the focus is in the hosted control or one of its child windows.
bool TQelHostWidget::OwnsFocus() const {
  TWinControl* focused = FindControl(GetFocus());
  return control_ && focused && control_->ContainsControl(focused);
}

}  // namespace qel
