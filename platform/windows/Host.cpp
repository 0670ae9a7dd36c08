#include "platform/windows/Host.h"

#include <QApplication>
#include <QInputMethod>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <map>
#include <optional>

#include "platform/windows/Controls.h"
#include "platform/windows/Forms.h"
#include "platform/windows/WindowWidget.h"

namespace qel {

namespace {

class HostWidget;
std::map<TWinControl*, HostWidget*>& Hosts();

// The Qt window of the window that owns Window: its ParentWindow's; else, for a window that
// shows while a modal form runs (a drop-down list, a palette, a hint), the modal form's, as a
// window that comes after the modal form stays enabled beside it. Null for none.
QWidget* OwnerWidgetOf(const TWinControl* Window) {
  if (Window->ParentWindow()) {
    QWidget* owner = HostWidgetOf(Window->ParentWindow());
    return owner ? owner->window() : nullptr;
  }
  const auto* form = dynamic_cast<const TCustomForm*>(Window);
  return form && form->Modal() ? nullptr : QApplication::activeModalWidget();
}

// A Qt top-level window showing one of our top-level windows. A window with an owner is a Qt
// child of the owner's Qt window: it stays above the owner, and a modal owner lets it take the
// mouse and the keys.
class HostWidget : public TWindowWidget {
 public:
  explicit HostWidget(TWinControl* window) : TWindowWidget(OwnerWidgetOf(window)), window_(window) {
    // Tool windows with a caption float above the application in a frame of their own; those
    // without one (hints) float without a frame and never take the focus from the form.
    const bool captioned = (window->WindowStyle() & WS_CAPTION) == WS_CAPTION;
    auto* form = dynamic_cast<TCustomForm*>(window);
    if (form && form->DropsDown()) {
      setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    } else if ((window->WindowExStyle() & WS_EX_TOOLWINDOW) && captioned) {
      setWindowFlags(Qt::Tool);
    } else if (window->WindowExStyle() & WS_EX_TOOLWINDOW) {
      setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
      setAttribute(Qt::WA_ShowWithoutActivating);
      setFocusPolicy(Qt::NoFocus);
    } else {
      setWindowFlags((window->WindowExStyle() & WS_EX_DLGMODALFRAME) ? Qt::Dialog : Qt::Window);
    }
    if ((window->WindowExStyle() & WS_EX_TOPMOST) && windowType() != Qt::Popup) setWindowFlag(Qt::WindowStaysOnTopHint);
    // A modal form keeps the input of the application's other windows while it shows.
    if (form && form->Modal()) setWindowModality(Qt::ApplicationModal);
    Retitle();
  }

  // An owned window's Qt window goes with its owner's.
  ~HostWidget() override {
    auto& hosts = Hosts();
    for (auto it = hosts.begin(); it != hosts.end();) it = it->second == this ? hosts.erase(it) : std::next(it);
  }

  void Retitle() {
    if (windowTitle() != window_->Caption()) setWindowTitle(window_->Caption());
  }

  // The window is gone; events still queued for this Qt window find nothing to reach.
  void Detach() { window_ = nullptr; }

  bool event(QEvent* e) override {
    if (!window_) return e->type() == QEvent::DeferredDelete ? QWidget::event(e) : true;
    return QWidget::event(e);
  }

  void Place() { setGeometry(window_->Left(), window_->Top(), std::max(1, window_->Width()), std::max(1, window_->Height())); }

  // A scroll moves the pixels Qt keeps, as it moved the window's, so that only what came into
  // view is copied again. What Qt has still to paint may stay or move with the pixels: it is
  // painted at both places.
  void Refresh() override {
    if (!window_) return;
    Retitle();
    std::optional<TWinControl::TScrolledArea> scrolled;
    QRegion changed = window_->TakeChangedArea(&scrolled);
    if (scrolled) {
      scroll(scrolled->By.x(), scrolled->By.y(), scrolled->Rect);
      const QRect kept = scrolled->Rect.translated(scrolled->By) & scrolled->Rect;
      changed += unpainted_.intersected(kept.translated(-scrolled->By)).translated(scrolled->By);
    }
    if (changed.isEmpty()) return;
    unpainted_ += changed;
    update(changed);
  }

 protected:
  TPoint ScreenPoint(QPointF local) const override {
    return {window_->Left() + qRound(local.x()), window_->Top() + qRound(local.y())};
  }

  // Each handler runs our code guarded: an exception from it must not unwind into Qt.
  // Qt keeps what the widget showed and asks only for the area to renew; what the window does
  // not cover there shows white.
  void paintEvent(QPaintEvent* e) override {
    unpainted_ -= e->region();
    QPainter p(this);
    for (const QRect& bare : e->region() - window_->WindowArea()) p.fillRect(bare, Qt::white);
    RunGuarded([&] { window_->PaintTo(p, 0, 0); });
  }

  // A popup closes at a press outside it, and the press goes no further.
  void mousePressEvent(QMouseEvent* e) override {
    if (windowType() == Qt::Popup && !rect().contains(e->position().toPoint())) close();
    else TWindowWidget::mousePressEvent(e);
  }

  // The user or the window manager moved or sized the window: the form takes its new place, so
  // that screen positions of its points stay right.
  void resizeEvent(QResizeEvent*) override { TakeGeometry(); }
  void moveEvent(QMoveEvent*) override { TakeGeometry(); }

  void closeEvent(QCloseEvent*) override {
    RunGuarded([&] { window_->Hide(); });
  }

 private:
  void TakeGeometry() {
    const QRect placed = geometry();
    if (placed != QRect(window_->Left(), window_->Top(), window_->Width(), window_->Height()))
      RunGuarded([&] { window_->SetBounds(placed.x(), placed.y(), placed.width(), placed.height()); });
  }

  TWinControl* window_;
  QRegion unpainted_;  // asked for and not painted yet
};

std::map<TWinControl*, HostWidget*>& Hosts() {
  static std::map<TWinControl*, HostWidget*> hosts;
  return hosts;
}

std::map<HWND, TWindowWidget*>& ParentWindows() {
  static std::map<HWND, TWindowWidget*> widgets;
  return widgets;
}

TWinControl* TopOf(TWinControl* window) {
  while (window && window->Parent()) window = window->Parent();
  return window;
}

HostWidget* HostOf(TWinControl* window) {
  auto it = Hosts().find(TopOf(window));
  return it == Hosts().end() ? nullptr : it->second;
}

// The application's widget that shows a window hosted in it, or nullptr.
TWindowWidget* ParentWidgetOf(TWinControl* window) {
  window = TopOf(window);
  if (!window || !window->HostedInParentWindow()) return nullptr;
  auto it = ParentWindows().find(window->ParentWindow());
  return it == ParentWindows().end() ? nullptr : it->second;
}

}  // namespace

void HostAddParentWindow(HWND Wnd, TWindowWidget* Widget) { ParentWindows()[Wnd] = Widget; }

void HostRemoveParentWindow(HWND Wnd) { ParentWindows().erase(Wnd); }

void HostShow(TWinControl* Window) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  // A window hosted in a widget shows there, as the widget paints it.
  if (Window->HostedInParentWindow()) {
    HostUpdate(Window);
    return;
  }
  HostWidget*& host = Hosts()[Window];
  if (!host) host = new HostWidget(Window);
  host->Place();
  const auto* form = dynamic_cast<TCustomForm*>(Window);
  if (form && form->WindowState() == wsMaximized) host->showMaximized();
  else host->show();
}

void HostHide(TWinControl* Window) {
  HostUpdate(Window);
  auto it = Hosts().find(Window);
  if (it == Hosts().end()) return;
  // The Qt window may be inside its own event handler (a close), so it goes once that returns.
  it->second->Detach();
  it->second->hide();
  it->second->deleteLater();
  Hosts().erase(it);
}

void HostMove(TWinControl* Window) {
  if (HostWidget* host = HostOf(Window)) host->Place();
  else HostUpdate(Window);
}

void HostUpdate(TWinControl* Window) {
  if (HostWidget* host = HostOf(Window)) host->Refresh();
  else if (TWindowWidget* widget = ParentWidgetOf(Window)) widget->Refresh();
}

QWidget* HostWidgetOf(HWND Wnd) {
  TWinControl* window = Wnd ? FindControl(Wnd) : nullptr;
  if (HostWidget* host = HostOf(window)) return host;
  return ParentWidgetOf(window);
}

void AppendPlacement(std::vector<qint64>& Key, const TWinControl* Window) {
  Key.insert(Key.end(), {qint64(reinterpret_cast<quintptr>(Window)), Window->Left(), Window->Top(), Window->Width(),
                         Window->Height()});
}

void HostUpdateAll() {
  for (auto& [window, host] : Hosts()) host->Refresh();
  for (auto& [wnd, widget] : ParentWindows()) widget->Refresh();
}

void HostInputMethodChanged() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    QGuiApplication::inputMethod()->update(Qt::ImEnabled | Qt::ImHints);
}

}  // namespace qel
