#pragma once
// TfrmInspForm: the designer's floating tool window with four property inspectors on the tabs
// "Cell", "Column", "Grid" and "Report", under a drop-down list of objects that the designer
// fills. It remembers where the user left it.
#include <optional>

#include "platform/windows/Forms.h"

namespace qel {

class TComboBox;
class TInspector;
class TPageControl;
class TPanel;
class TTabSheet;

class TfrmInspForm : public TForm {
 public:
  // ParentWindow is the window the tool window stays above.
  TfrmInspForm(TComponent* AOwner, HWND ParentWindow);
  ~TfrmInspForm() override;

  // The settings key the bounds are kept under, and the values' names.
  static const QString LayoutKey;

  // Writes the bounds; a settings file that cannot be written is let be (the layout is a
  // convenience, never worth an error).
  void SaveLayout();
  // Reads the bounds back when they were saved, and puts a window that would lie off the screen
  // back on it: a Left below 0 or past the screen's right edge becomes 10, such a Top 30. A value
  // that is missing or no number keeps the form's own. A place whose title bar would still not
  // show whole on a screen's work area, or that would cover the area kept clear, is not kept:
  // the window takes its home place (its own bounds when it has none).
  void Localize();
  // Where the window goes when no saved place can be kept (for the designer: beside it, on its
  // screen), and the part of the screen it must not cover (the designer's menus and tool bars).
  void SetHomePlace(const TRect& Bounds, const TRect& KeepClear);
  // Whether the window at Bounds (its client area, the title bar above it) shows its title bar
  // whole on a screen's work area and covers nothing of the area kept clear.
  bool ShowsOnScreen(const TRect& Bounds) const;
  // The height a title bar and frame take above the client area.
  static int TitleAllowance();
  // Closing hides the window and keeps it, its bounds saved.
  void Close();
  // The inspector of the tab that shows.
  TInspector* ActiveInspector() const;
  // The window lost the activation: the showing inspector commits a pending edit.
  void FormDeactivate();
  // The window was hidden, by whatever means.
  TNotifyEvent OnHide;

  TPanel* pnlClient = nullptr;
  TComboBox* cbbObject = nullptr;
  TPageControl* PageControl1 = nullptr;
  TTabSheet* TabCell = nullptr;
  TTabSheet* TabColumn = nullptr;
  TTabSheet* TabGrid = nullptr;
  TTabSheet* TabReport = nullptr;
  TInspector* GridInspector = nullptr;
  TInspector* CellInspector = nullptr;
  TInspector* ColumnInspector = nullptr;
  TInspector* ReportInspector = nullptr;

 protected:
  void Dispatch(TMessage& Message) override;
  void Resize() override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;

 private:
  TTabSheet* AddTab(const QString& Caption, TInspector*& Inspector);
  void LayOut();

  std::optional<TRect> home_;
  TRect keepClear_;
};

}  // namespace qel
