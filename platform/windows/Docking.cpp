#include "platform/windows/Docking.h"

#include <QApplication>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QToolButton>

#include "platform/windows/Controls.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Host.h"
#include "platform/windows/QelHostWidget.h"

namespace qel {

namespace {

// The dock's title bar, drawn by Qt on every platform (a window manager's frame could not be
// dragged onto the main window): the form's caption, a float button and a close button. It
// leaves the mouse to the dock, which drags and docks by it.
class TDockTitleBar : public QWidget {
 public:
  explicit TDockTitleBar(QDockWidget* Dock) : QWidget(Dock), caption_(new QLabel(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(caption_, 1);
    auto* floatButton = new QToolButton(this);
    floatButton->setText(QStringLiteral("❐"));
    floatButton->setAutoRaise(true);
    QObject::connect(floatButton, &QToolButton::clicked, Dock, [Dock] { Dock->setFloating(!Dock->isFloating()); });
    layout->addWidget(floatButton);
    auto* closeButton = new QToolButton(this);
    closeButton->setText(QStringLiteral("✕"));
    closeButton->setAutoRaise(true);
    QObject::connect(closeButton, &QToolButton::clicked, Dock, &QDockWidget::close);
    layout->addWidget(closeButton);
    QObject::connect(Dock, &QDockWidget::windowTitleChanged, caption_, &QLabel::setText);
    setAutoFillBackground(true);
  }

 protected:
  void mousePressEvent(QMouseEvent* e) override { e->ignore(); }
  void mouseMoveEvent(QMouseEvent* e) override { e->ignore(); }
  void mouseReleaseEvent(QMouseEvent* e) override { e->ignore(); }
  void mouseDoubleClickEvent(QMouseEvent* e) override { e->ignore(); }

 private:
  QLabel* caption_;
};

QMainWindow* MainWindowOf(HWND Owner) {
  QWidget* widget = Owner ? HostWidgetOf(Owner) : nullptr;
  return widget ? qobject_cast<QMainWindow*>(widget->window()) : nullptr;
}

}  // namespace

class TFormDock : public QDockWidget {
 public:
  TFormDock(TCustomForm* Form, HWND Owner, QMainWindow* Window)
      : QDockWidget(Form->Caption(), Window), form_(Form), owner_(Owner), host_(new TQelHostWidget(this)) {
    setObjectName(Form->Name());
    setTitleBarWidget(new TDockTitleBar(this));
    setWidget(host_);
    Window->addDockWidget(Qt::RightDockWidgetArea, this);
    setFloating(true);
    hide();
    host_->resize(Form->Width(), Form->Height());
    host_->SetControl(Form);
    resize(Form->Width(), Form->Height() + titleBarWidget()->sizeHint().height());
    move(Form->Left(), Form->Top());
    connect(this, &QDockWidget::topLevelChanged, this, [this](bool) { Moved(); });
  }
  ~TFormDock() override {
    if (!form_) return;
    host_->ReleaseControl();
    std::exchange(form_, nullptr)->DockFreed();
  }

  // The form is going: it is neither released nor told.
  void Forget() {
    host_->ReleaseControl();
    form_ = nullptr;
  }
  TCustomForm* Form() const { return form_; }

 protected:
  void showEvent(QShowEvent* e) override {
    // The title follows the form's caption, which the form may change while it shows.
    if (form_) setWindowTitle(form_->Caption());
    QDockWidget::showEvent(e);
  }

  // A drag by the title bar (the bar leaves the mouse to the dock) starts once the mouse has
  // moved Qt's drag distance, or when the dock leaves its place under the mouse, and ends when
  // the dock has docked or floated: at the release, or once the main window has moved it into
  // its place.
  bool event(QEvent* e) override {
    const bool result = QDockWidget::event(e);
    switch (e->type()) {
      case QEvent::MouseButtonPress: {
        auto* press = static_cast<QMouseEvent*>(e);
        const QWidget* bar = titleBarWidget();
        pressed_ = press->button() == Qt::LeftButton && bar && bar->geometry().contains(press->position().toPoint());
        pressPos_ = press->globalPosition().toPoint();
        break;
      }
      case QEvent::MouseMove: {
        const QPoint pos = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
        if (pressed_ && !dragging_ && (pos - pressPos_).manhattanLength() >= QApplication::startDragDistance())
          StartDock();
        break;
      }
      case QEvent::MouseButtonRelease:
        pressed_ = false;
        if (dragging_) EndDockWhenPlaced();
        break;
      default:
        break;
    }
    return result;
  }

 private:
  // Docked or floated by the float button or a double click on the title bar: a dock of its
  // own; during a drag by the title bar the release ends it.
  void Moved() {
    if (dragging_) return;
    StartDock();
    if (!pressed_) EndDock();
  }
  // A dock released over a dock area is still gliding into its place: the animation that moves
  // it is its child.
  void EndDockWhenPlaced() {
    for (QPropertyAnimation* glide : findChildren<QPropertyAnimation*>(Qt::FindDirectChildrenOnly)) {
      if (glide->state() != QAbstractAnimation::Running) continue;
      connect(glide, &QAbstractAnimation::finished, this, [this] { if (dragging_) EndDock(); }, Qt::SingleShotConnection);
      return;
    }
    EndDock();
  }
  void StartDock() {
    dragging_ = true;
    RunGuarded([this] {
      TDragDockObject* object = nullptr;
      if (form_) form_->DoStartDock(object);
    });
  }
  void EndDock() {
    dragging_ = false;
    RunGuarded([this] {
      if (!form_) return;
      const QPoint corner = host_->mapToGlobal(QPoint(0, 0));
      form_->DoEndDock(isFloating() ? nullptr : FindControl(owner_), corner.x(), corner.y());
    });
  }

  TCustomForm* form_;
  HWND owner_;
  TQelHostWidget* host_;
  bool pressed_ = false;
  bool dragging_ = false;
  QPoint pressPos_;
};

TFormDock* NewFormDock(TCustomForm* Form, HWND Owner) {
  QMainWindow* window = MainWindowOf(Owner);
  return window ? new TFormDock(Form, Owner, window) : nullptr;
}

void ShowFormDock(TFormDock* Dock, bool Show) {
  if (Dock->isVisible() != Show) Dock->setVisible(Show);
}

bool FormDockFloating(const TFormDock* Dock) { return Dock->isFloating(); }

void FreeFormDock(TFormDock* Dock) {
  Dock->Forget();
  delete Dock;
}

}  // namespace qel
