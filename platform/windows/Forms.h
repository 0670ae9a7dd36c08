#pragma once
// Forms (top-level windows that keep track of their focused control), the screen and the
// application objects.
#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/services/MessageBoxes.h"
#include "platform/windows/Controls.h"

namespace qel {

class TMainMenu;
class TMenuBar;

class THintWindow;

// What closed a modal form; mrNone while it shows. They equal the message-box answers.
constexpr int mrNone = 0, mrOk = IDOK, mrCancel = IDCANCEL, mrAbort = IDABORT, mrRetry = IDRETRY,
              mrIgnore = IDIGNORE, mrYes = IDYES, mrNo = IDNO;

// Where a form goes when it shows: where its bounds put it, or centred on the screen.
enum TPosition { poDesigned = 0, poScreenCenter = 4, poDesktopCenter = 5 };

// How a form shows: where its bounds put it, or maximised over the screen's work area.
enum TWindowState { wsNormal = 0, wsMaximized = 2 };
// fsStayOnTop keeps a form's window above the application's other windows.
enum TFormStyle { fsNormal = 0, fsStayOnTop = 3 };

class TFormDock;

class TCustomForm : public TCustomControl {
 public:
  explicit TCustomForm(TComponent* AOwner);
  ~TCustomForm() override;

  // The control that has, or gets when the form is active, the keyboard focus. Setting a
  // control that cannot take the focus raises EInvalidOperation.
  TWinControl* ActiveControl() const { return activeControl_; }
  void SetActiveControl(TWinControl* Control);
  // Makes Control the active control and gives it the focus when the form shows.
  void FocusControl(TWinControl* Control);
  // Called when a control of the form receives the focus: fires its enter and the previous
  // control's exit.
  bool SetFocusedControl(TWinControl* Control);
  void SetFocus() override;

  // A tool window (bsToolWindow, bsSizeToolWin) floats above the application with a small
  // caption, framed so that it can be resized for bsSizeToolWin. Set before the window exists.
  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle Value) { borderStyle_ = Value; }
  TPosition Position() const { return position_; }
  void SetPosition(TPosition Value) { position_ = Value; }
  // A maximised form takes the screen's work area as its bounds at once, and the window system
  // maximises its window when it shows.
  TWindowState WindowState() const { return windowState_; }
  void SetWindowState(TWindowState Value);
  // Set before the window exists.
  TFormStyle FormStyle() const { return formStyle_; }
  void SetFormStyle(TFormStyle Value) { formStyle_ = Value; }
  // A form that drops down from a control (a palette) shows as a popup: it takes every click
  // and key while it shows, and a click outside it closes it, the click going no further.
  // Set before the form shows.
  bool DropsDown() const { return dropsDown_; }
  void SetDropsDown(bool Value) { dropsDown_ = Value; }
  // The topic of the application's help that tells of the form.
  int HelpContext() const { return helpContext_; }
  void SetHelpContext(int Value) { helpContext_ = Value; }

  // Shows the form and returns once it closes, with its modal result: a button with a modal
  // result sets it, closing the window cancels. The application's other windows take no input
  // meanwhile. Where nobody can answer (test mode or no widget application) the form goes to
  // the modal-form service's handler, or closes at once as cancelled when none is set.
  // A visible form cannot show modally: EInvalidOperation.
  int ShowModal();
  bool Modal() const { return modal_; }
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int Value) { modalResult_ = Value; }

  // Tells the active control, unless it is Sender, to drop what it is in the middle of
  // (a drag, a drop-down) with CM_CANCELMODE.
  void SendCancelMode(TControl* Sender);

  // Docking. A form whose DragKind is dkDock, shown while the window it belongs to (the
  // WndParent of its CreateParams) is hosted in a QMainWindow, shows in a dock widget of that
  // main window: floating where its bounds put it, until the user drags it by the dock's title
  // bar to a side of the main window, and out again (a double click on the title bar or its
  // float button does the same). Closing the dock hides the form; showing the form shows the
  // dock. Elsewhere the form stays a window of its own. Set DragKind before the form first
  // shows. OnStartDock fires when the user starts dragging the dock, OnEndDock when the drag
  // ends and each time the form docked or floated again: Target is the window it docked
  // beside, nullptr while it floats; X and Y its top-left corner on the screen.
  // Whether the form is a window of its own or floats in its dock; false while docked.
  bool Floating() const;

  void SetVisible(bool Value) override;

  // The form's main menu, shown in a bar across its top; nullptr takes the bar away.
  TMainMenu* Menu() const { return menu_; }
  void SetMenu(TMainMenu* Value);
  TMenuBar* MenuBar() const { return menuBar_; }
  // A key pressed in the form: clicks the main menu item with that shortcut, or drops the
  // first-level item whose accelerator letter comes with Alt. False when the key is no
  // shortcut of the form, which it then leaves to the focused control.
  virtual bool IsShortCut(WORD Key, TShiftState Shift);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // A docked form is a child window of its dock.
  bool IsTopLevel() const override { return Parent() == nullptr && !dock_; }
  void CreateParams(TCreateParams& Params) override;
  void Dispatch(TMessage& Message) override;

 private:
  friend class TWinControl;
  void ControlRemoved(TWinControl* Control);
  TWinControl* activeControl_ = nullptr;
  TWinControl* focusedControl_ = nullptr;
  TMainMenu* menu_ = nullptr;
  TMenuBar* menuBar_ = nullptr;
  void PlaceOnScreen();
  int RunModalLoop();
  friend class TFormDock;
  // Lets go of the dock the main window is freeing: the form hides and leaves it.
  void DockFreed() noexcept;
  TFormBorderStyle borderStyle_ = bsSizeable;
  TPosition position_ = poDesigned;
  TWindowState windowState_ = wsNormal;
  TFormStyle formStyle_ = fsNormal;
  bool dropsDown_ = false;
  int helpContext_ = 0;
  TFormDock* dock_ = nullptr;
  bool modal_ = false;
  int modalResult_ = mrNone;
};

// A modal form as the service saw it.
struct TModalFormRecord {
  QString ClassName;
  QString Caption;
  int Result = mrNone;
};

// Modal forms where nobody can answer them go through one service: tests give it a handler
// that works each form's controls as a user would (through the test driver) and closes it with
// a modal result, and read the log of the forms shown. A form the handler leaves open closes
// as cancelled.
class TModalFormService {
 public:
  std::function<void(TCustomForm* Form)> Handler;
  const std::vector<TModalFormRecord>& Log() const { return log_; }
  void Reset();

 private:
  friend class TCustomForm;
  std::vector<TModalFormRecord> log_;
};

TModalFormService& ModalFormService();

class TForm : public TCustomForm {
 public:
  using TCustomForm::TCustomForm;
};

// One display of the desktop, in desktop coordinates.
class TMonitor {
 public:
  TMonitor(int Num, const TRect& Bounds, const TRect& Workarea)
      : num_(Num), bounds_(Bounds), workarea_(Workarea) {}
  // The display's place in the screen's list; the primary display is number 0.
  int MonitorNum() const { return num_; }
  bool Primary() const { return num_ == 0; }
  TRect BoundsRect() const { return bounds_; }
  // The part of the display that windows may use.
  TRect WorkareaRect() const { return workarea_; }

 private:
  int num_;
  TRect bounds_;
  TRect workarea_;
};

class TScreen : public TComponent {
 public:
  explicit TScreen(TComponent* AOwner);
  ~TScreen() override;

  int PixelsPerInch() const { return 96; }
  int Width() const;
  int Height() const;
  // The part of the screen that windows may use.
  TRect WorkAreaRect() const;

  // The cursor registry: ids to cursor handles; an id nobody registered gives the default.
  HCURSOR Cursors(TCursor Id) const;
  void SetCursors(TCursor Id, HCURSOR Handle);
  // A cursor the whole application shows, crDefault to let each control show its own.
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor Value);

  TWinControl* ActiveControl() const;
  TCustomForm* ActiveForm() const;

  // The displays, the primary one first: the system's, or in test mode one display of the
  // screen's size, unless a test laid them out. A monitor lives until the layout changes.
  int MonitorCount() const;
  // Raises EListError for an index out of range.
  TMonitor* Monitors(int Index) const;
  // The display that holds the largest part of the window, else the one nearest to its
  // centre; the primary display for no window.
  TMonitor* MonitorFromWindow(HWND Handle) const;
  // Lays the displays out for a test, each given by its bounds (which are its work area too),
  // the primary one first; an empty list gives the system's back.
  void SetTestMonitors(const std::vector<TRect>& Bounds);

 private:
  using TMonitorList = std::vector<std::unique_ptr<TMonitor>>;
  const TMonitorList& MonitorList() const;
  std::map<TCursor, HCURSOR> cursors_;
  mutable TMonitorList monitors_;
  bool testMonitors_ = false;
  TCursor cursor_ = crDefault;
};

// The help command that shows one topic of the application's help.
constexpr WORD HELP_CONTEXT = 0x0001;

class TApplication : public TComponent {
 public:
  explicit TApplication(TComponent* AOwner);
  ~TApplication() override;

  // The application's own window: top-level, never shown, of no size; made on first use.
  HWND Handle();

  // Which way the application's text reads and its controls are laid out: the mode of every
  // control without a parent that follows its parent's mode.
  TBiDiMode BiDiMode() const { return biDiMode_; }
  void SetBiDiMode(TBiDiMode Value);
  bool UseRightToLeftReading() const { return biDiMode_ != bdLeftToRight; }

  // A message box that keeps the whole task waiting, owned by the window Owner (nullptr for
  // none); answers the button pressed. While it shows, every top-level window that took input
  // is disabled and the application window stands at the centre of the active window's
  // display, when that is another one than its own; the text reads right to left when the
  // application does. Afterwards all is put back and the window active before is active again.
  int MessageBox(HWND Owner, const QString& Text, const QString& Caption, unsigned Flags);

  // The first form shown, unless the application names another.
  TCustomForm* MainForm() const { return mainForm_; }
  void SetMainForm(TCustomForm* Form);
  // Delivers what is waiting: Qt's pending events, posted messages, due timers and paints.
  void ProcessMessages();

  // Where an exception that no handler caught ends, called from inside the catch handler:
  // OnException receives it when set, else ShowException shows it. Never raises.
  void HandleException(TObject* Sender);
  // A message box with the exception's text, captioned with the application's title.
  void ShowException(const std::exception& E);
  using TExceptionEvent = std::function<void(TObject* Sender, const std::exception& E)>;
  TExceptionEvent OnException;

  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool Value) { showHint_ = Value; }
  int HintPause() const { return hintPause_; }
  void SetHintPause(int Value) { hintPause_ = Value; }
  int HintShortPause() const { return hintShortPause_; }
  void SetHintShortPause(int Value) { hintShortPause_ = Value; }
  int HintHidePause() const { return hintHidePause_; }
  void SetHintHidePause(int Value) { hintHidePause_ = Value; }
  TColor HintColor() const { return hintColor_; }
  void SetHintColor(TColor Value) { hintColor_ = Value; }
  const QString& Title() const { return title_; }
  void SetTitle(const QString& Value) { title_ = Value; }

  // Asks the application's help system for a topic: OnHelp answers, true when it showed it.
  // Without a help system nothing shows and the answer is false.
  bool HelpContext(int Context);
  using THelpEvent = std::function<bool(WORD Command, int Data, bool& CallHelp)>;
  THelpEvent OnHelp;

  // Hints: when the mouse rests HintPause ms on a control that shows a hint, the control
  // receives CM_HINTSHOW (LParam: THintInfo*, which it may change; a non-zero answer refuses)
  // and the hint window shows it for HideTimeout ms. A press or a key hides it.
  using THintWindowClass = std::function<THintWindow*(TComponent* Owner)>;
  void SetHintWindowClass(THintWindowClass Factory);
  // The hint window, made on first use.
  THintWindow* HintWindow();
  void CancelHint();
  // The mouse moved over Control (nullptr: over no window) at a screen point.
  void HintMouseMessage(TControl* Control, TPoint ScreenPos);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TCustomForm;
  void FormShown(TCustomForm* Form);
  void ActivateHint();
  void Report(TObject* Sender, const std::exception& E) noexcept;
  void HintTimer(std::uintptr_t Id);
  HWND hintTimers_ = nullptr;
  TWinControl* window_ = nullptr;
  TBiDiMode biDiMode_ = bdLeftToRight;
  THintWindowClass hintWindowClass_;
  THintWindow* hintWindow_ = nullptr;
  TControl* hintControl_ = nullptr;
  TCustomForm* mainForm_ = nullptr;
  bool showHint_ = true;
  int hintPause_ = 500;
  int hintShortPause_ = 50;
  int hintHidePause_ = 2500;
  TColor hintColor_ = clInfoBk;
  QString title_;
};

TScreen* Screen();
TApplication* Application();
// The application's BiDiMode, without making the application object: left to right before it
// exists.
TBiDiMode ApplicationBiDiMode();

// The top-level windows that show and take input, disabled; EnableTaskWindows enables those of
// them that still exist.
using TTaskWindowList = std::vector<HWND>;
TTaskWindowList DisableTaskWindows();
void EnableTaskWindows(const TTaskWindowList& WindowList);

// The task-modal box of a windowed control (TApplication::MessageBox, owned by the control's
// window), after which the keyboard focus is the control's again and the control receives
// CM_UIACTIVATE. A control that has no window and no place for one (on no form and in no
// window of the application's own) shows a box of no owner and gets the message directly,
// without a window being made.
int ControlMessageBox(TWinControl* Control, const QString& Text, const QString& Caption, unsigned Flags);

// Shows Cursor over the whole application while it lives; the cursor shown before comes back
// however the scope is left.
class TScreenCursor {
 public:
  explicit TScreenCursor(TCursor Cursor) : saved_(Screen()->Cursor()) { Screen()->SetCursor(Cursor); }
  TScreenCursor(const TScreenCursor&) = delete;
  TScreenCursor& operator=(const TScreenCursor&) = delete;
  ~TScreenCursor() { Screen()->SetCursor(saved_); }

 private:
  TCursor saved_;
};

// Runs our code from a Qt event handler, timer or signal: Qt's event loop cannot carry an
// exception, so one that Action raises goes to Application()->HandleException and ends here.
// Every entry point from Qt into the window system goes through this.
void RunGuarded(const std::function<void()>& Action) noexcept;

}  // namespace qel
