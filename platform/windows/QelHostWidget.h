#pragma once
// TQelHostWidget: a Qt widget that shows one windowed control (a TQelGrid, any TWinControl)
// inside a Qt application's own widgets: layouts, a QMainWindow's central widget, a
// QDockWidget. A plain QApplication::exec() runs it; nothing else needs driving.
//
//   auto* host = new TQelHostWidget(mainWindow);
//   auto* grid = new TQelGrid(nullptr);   // no owner: the host frees it
//   host->SetControl(grid);
//   mainWindow->setCentralWidget(host);
//   grid->SetCols(4);                     // fill and hook events whenever it suits
//   grid->OnClick = [](TObject*) { ... };
//
// The control fills the widget and follows its size, shows while the widget shows, takes the
// keyboard focus with it (a click gives the focus to a control that can take it, so the wheel
// and keys reach it at once) and is freed with it. Its window's parent window is the widget
// (ParentWindow), so it lays out in the widget's coordinates.
#include <QWidget>
#include <memory>
#include <vector>

#include "platform/windows/Messages.h"
#include "platform/windows/WindowWidget.h"

namespace qel {

class TWinControl;

class TQelHostWidget : public TWindowWidget {
 public:
  explicit TQelHostWidget(QWidget* Parent = nullptr);
  ~TQelHostWidget() override;

  // The hosted control, or nullptr before SetControl and once the control was freed.
  TWinControl* Control() const { return control_; }
  // Hosts Control, a control without a parent control (EInvalidOperation otherwise), in place
  // of the current one (which is freed) and takes it over: the host frees it when the widget
  // goes. A control freed by its owner first is simply let go of.
  void SetControl(TWinControl* Control);
  // Lets go of the hosted control without freeing it; it keeps its window and its parent
  // window, which its new keeper changes. Answers the control, or nullptr when there was none.
  TWinControl* ReleaseControl();
  // The window handle that stands for this widget, a ParentWindow for windows of ours.
  HWND WindowHandle() const { return handle_; }

  QSize sizeHint() const override;
  void Refresh() override;

 protected:
  TPoint ScreenPoint(QPointF Local) const override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  class Link;
  void ControlFreed();
  bool OwnsFocus() const;
  std::vector<TWinControl*> HostedWindows() const;

  HWND handle_ = nullptr;
  TWinControl* control_ = nullptr;
  std::unique_ptr<Link> link_;
  HWND lastFocus_ = nullptr;  // the window of ours that had the focus when the widget lost it
  QSize hint_;                // the control's size when it came
  std::vector<qint64> placed_;  // the windows hosted here and their bounds, as last shown
};

}  // namespace qel
