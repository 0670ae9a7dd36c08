#pragma once
// The Qt side of the real path shared by every Qt widget that shows windows of ours (a form's
// own Qt window, a widget of the application's that hosts a control): Qt's input goes to the
// window system as input at screen points, the message loop runs after each event, and the
// widget shows the cursor the windows set. Internal to platform/windows.
#include <QContextMenuEvent>
#include <QPointF>
#include <QVariant>
#include <QWidget>
#include <functional>

#include "platform/core/Geometry.h"

namespace qel {

class TWindowWidget : public QWidget {
 public:
  explicit TWindowWidget(QWidget* Parent = nullptr);
  // Schedules a repaint of what changed in the windows shown here since the last call; the
  // rest of the widget keeps the pixels it shows.
  virtual void Refresh() = 0;
  // The focused window's input-method settings (TWinControl::ImeMode).
  QVariant inputMethodQuery(Qt::InputMethodQuery Query) const override;

 protected:
  // Where a point of this widget is on the screen of the window system.
  virtual TPoint ScreenPoint(QPointF Local) const = 0;

  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;
  // The right button and the menu key reach our windows as input, which open their menus.
  void contextMenuEvent(QContextMenuEvent* e) override { e->accept(); }
  bool focusNextPrevChild(bool) override { return false; }  // Tab belongs to our windows

  // After input: runs the message loop, shows the cursor and repaints what changed.
  void Delivered();
  // Hands input to the window system and runs what it caused, each step guarded (RunGuarded),
  // so that the message loop still runs after a handler of the input raised.
  void Deliver(const std::function<void()>& Action);

 private:
  void Button(QMouseEvent* e, bool Down);
  void Key(QKeyEvent* e, bool Down);
  void UpdateCursor();
};

}  // namespace qel
