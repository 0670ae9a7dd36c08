#pragma once
// Controls: TControl (a rectangle on a parent, with mouse input and properties shared by every
// visual component), TWinControl (a control with a window: handle, focus, keys, scroll bars and
// a pixel surface), TCustomControl (a window that paints itself on its own canvas) and
// TGraphicControl (a windowless control that paints on its parent's surface).
//
// Messages reach a control through Perform/SendMessage, which call WndProc. WndProc turns
// input into the overridable MouseDown/KeyDown/... calls and then hands the message to
// Dispatch, where a class routes the messages it handles to its handlers and passes the rest
// to its base class's Dispatch; what nobody handles ends in DefaultHandler.
#include <QRect>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Colors.h"
#include "platform/core/Component.h"
#include "platform/core/Geometry.h"
#include "platform/drawing/Canvas.h"
#include "platform/windows/Messages.h"
#include "platform/windows/ScrollBars.h"

class QImage;
class QRegion;
class QPainter;

namespace qel {

class TControl;
class TWinControl;
class TCustomForm;
class TPopupMenu;
class TDragSession;

// A small bit set over an enumeration whose values are bit positions.
template <typename Item>
class TSmallSet {
 public:
  constexpr TSmallSet() = default;
  constexpr TSmallSet(std::initializer_list<Item> items) {
    for (Item item : items) Include(item);
  }
  constexpr bool Contains(Item item) const { return (bits_ >> unsigned(item)) & 1u; }
  constexpr void Include(Item item) { bits_ |= 1u << unsigned(item); }
  constexpr void Exclude(Item item) { bits_ &= ~(1u << unsigned(item)); }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr std::uint32_t Bits() const { return bits_; }
  constexpr TSmallSet operator+(TSmallSet other) const { return FromBits(bits_ | other.bits_); }
  constexpr TSmallSet operator-(TSmallSet other) const { return FromBits(bits_ & ~other.bits_); }
  static constexpr TSmallSet FromBits(std::uint32_t bits) {
    TSmallSet s;
    s.bits_ = bits;
    return s;
  }
  friend constexpr bool operator==(TSmallSet, TSmallSet) = default;

 private:
  std::uint32_t bits_ = 0;
};

enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSmallSet<TShiftStateItem>;
// The modifiers of a key message: Shift and Ctrl as they are down now, Alt from the key data.
TShiftState KeyDataToShiftState(LPARAM KeyData);

enum TMouseButton { mbLeft, mbRight, mbMiddle };

enum TControlStyleItem {
  csAcceptsControls,
  csCaptureMouse,
  csDesignInteractive,
  csClickEvents,
  csFramed,
  csSetCaption,
  csOpaque,
  csDoubleClicks,
  csFixedWidth,
  csFixedHeight,
  csNoDesignVisible,
  csReplicatable,
  csNoStdEvents,
};
using TControlStyle = TSmallSet<TControlStyleItem>;
// A push button's style: without double clicks, so that a press soon after the last is a press
// again and each press and release clicks, as a tool button of the window system does.
inline TControlStyle ButtonStyle(TControlStyle Style) {
  Style.Exclude(csDoubleClicks);
  return Style;
}

enum TControlStateItem { csLButtonDown, csClicked, csFocusing, csCreating, csDestroyingHandle };
using TControlState = TSmallSet<TControlStateItem>;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
// Which way a control's text reads and its parts are laid out: bdRightToLeft mirrors the
// layout too; the other two right-to-left modes change the reading only.
enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
// Controls have a border or none; forms take every value (TFormBorderStyle).
enum TBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TFormBorderStyle = TBorderStyle;
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TScrollBarKind { sbHorizontal, sbVertical };

// Windows draw three-dimensional edges (WS_EX_CLIENTEDGE) where a flat border was the old look.
constexpr bool NewStyleControls = true;

// Cursor ids: the standard ones are negative; an application registers its own through
// Screen()->SetCursors.
using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char16_t& Key)>;
using TMouseWheelEvent = std::function<void(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled)>;
using TMouseWheelUpDownEvent = std::function<void(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled)>;

// Dragging. A drag starts by the control's own hand (dmManual: BeginDrag) or when the mouse
// moves past the drag threshold with the left button held (dmAutomatic): the press itself is
// the control's, and one released without moving is a click. DragKind says whether it drags
// the control's data to other controls (dkDrag) or the control itself to a dock (dkDock).
enum TDragMode { dmManual, dmAutomatic };
enum TDragKind { dkDrag, dkDock };
// What a drag does over a control: it came over it, moves over it, or leaves it (also when it
// is dropped or cancelled there).
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };

// What is being dragged. The framework makes a TDragControlObject for a drag that OnStartDrag
// leaves without one, and frees it; one that OnStartDrag gives stays its maker's.
class TDragObject : public TObject {
 public:
  // The cursor while the drag is over a control that accepts it, or refuses it.
  virtual TCursor GetDragCursor(bool Accepted, int X, int Y);
  // The drag ended: at Target (nullptr when cancelled or dropped where nobody accepts it),
  // X and Y in Target's client coordinates.
  virtual void Finished(TObject* /*Target*/, int /*X*/, int /*Y*/, bool /*Accepted*/) {}
  TPoint DragPos() const { return dragPos_; }
  TControl* DragTarget() const { return dragTarget_; }
  bool Dropped() const { return dropped_; }

 private:
  friend class TDragSession;
  TPoint dragPos_;
  TControl* dragTarget_ = nullptr;
  bool dropped_ = false;
};

// The drag of a control's data: the control is the Source the targets see.
class TDragControlObject : public TDragObject {
 public:
  explicit TDragControlObject(TControl* AControl) : control_(AControl) {}
  TControl* Control() const { return control_; }
  TCursor GetDragCursor(bool Accepted, int X, int Y) override;
  void Finished(TObject* Target, int X, int Y, bool Accepted) override;

 private:
  TControl* control_;
};

// The drag of a control to a dock.
class TDragDockObject : public TDragControlObject {
 public:
  using TDragControlObject::TDragControlObject;
  void Finished(TObject* Target, int X, int Y, bool Accepted) override;
};

using TStartDragEvent = std::function<void(TObject* Sender, TDragObject*& DragObject)>;
using TStartDockEvent = std::function<void(TObject* Sender, TDragDockObject*& DragObject)>;
// Accept starts true when the handler is called; a control without OnDragOver refuses.
using TDragOverEvent =
    std::function<void(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y)>;
// After a drag or a dock: Target is where it was dropped, nullptr when it was cancelled or
// dropped where nobody accepted it; X and Y in Target's client coordinates (0, 0 for none).
using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, int X, int Y)>;
// Before the control's popup menu opens: MousePos in client coordinates, (-1, -1) when the
// keyboard asked for the menu; Handled true keeps the menu shut.
using TContextPopupEvent = std::function<void(TObject* Sender, TPoint MousePos, bool& Handled)>;

// The sides of its parent a control keeps its distance to when the parent is resized.
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = TSmallSet<TAnchorKind>;

// Bounds on a control's size, 0 for none. A maximum below the minimum pulls the minimum down
// to it, and a minimum above the maximum pushes the maximum up.
class TSizeConstraints : public TPersistent {
 public:
  explicit TSizeConstraints(TControl* AControl) : control_(AControl) {}
  int MaxHeight() const { return maxHeight_; }
  int MaxWidth() const { return maxWidth_; }
  int MinHeight() const { return minHeight_; }
  int MinWidth() const { return minWidth_; }
  // A negative value raises EInvalidOperation and changes nothing.
  void SetMaxHeight(int Value) { SetBound(maxHeight_, Value, minHeight_, true); }
  void SetMaxWidth(int Value) { SetBound(maxWidth_, Value, minWidth_, true); }
  void SetMinHeight(int Value) { SetBound(minHeight_, Value, maxHeight_, false); }
  void SetMinWidth(int Value) { SetBound(minWidth_, Value, maxWidth_, false); }
  void Assign(const TPersistent* Source) override;
  // Width and Height within the bounds.
  void Constrain(int& Width, int& Height) const;
  TNotifyEvent OnChange;

 private:
  // Sets one bound of an axis; the axis's other bound gives way where they would cross.
  void SetBound(int& Bound, int Value, int& Opposite, bool IsMaximum);
  void Change();
  TControl* control_;
  int maxHeight_ = 0;
  int maxWidth_ = 0;
  int minHeight_ = 0;
  int minWidth_ = 0;
};

// How the input method serves a window: off (imDisable), closed for Latin input (imClose,
// imSAlpha, imAlpha), open (imOpen and the language modes), or as the user left it.
enum TImeMode {
  imDisable,
  imClose,
  imOpen,
  imDontCare,
  imSAlpha,
  imAlpha,
  imHira,
  imSKata,
  imKata,
  imChinese,
  imSHanguel,
  imHanguel
};

// What CM_HINTSHOW carries (LParam points to it): the control may change the text, the
// position, or refuse the hint by answering a non-zero Result.
struct THintInfo {
  TControl* HintControl = nullptr;
  TPoint HintPos;
  int HintMaxWidth = 0;
  TColor HintColor = 0;
  TRect CursorRect;
  TPoint CursorPos;
  int ReshowTimeout = 0;
  int HideTimeout = 0;
  QString HintStr;
};

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;

  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* AParent);

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int Value) { SetBounds(Value, top_, width_, height_); }
  void SetTop(int Value) { SetBounds(left_, Value, width_, height_); }
  void SetWidth(int Value) { SetBounds(left_, top_, Value, height_); }
  void SetHeight(int Value) { SetBounds(left_, top_, width_, Value); }
  TRect BoundsRect() const { return Bounds(left_, top_, width_, height_); }
  void SetBoundsRect(const TRect& R) { SetBounds(R.Left, R.Top, R.Width(), R.Height()); }
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);

  virtual TRect ClientRect() const;
  int ClientWidth() const { return ClientRect().Width(); }
  int ClientHeight() const { return ClientRect().Height(); }
  void SetClientWidth(int Value);
  void SetClientHeight(int Value);
  // The screen position of the client area's top-left corner.
  virtual TPoint ClientOrigin() const;
  TPoint ClientToScreen(const TPoint& P) const;
  TPoint ScreenToClient(const TPoint& P) const;

  bool Visible() const { return visible_; }
  virtual void SetVisible(bool Value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool Value);
  TAlign Align() const { return align_; }
  void SetAlign(TAlign Value);

  const TControlStyle& ControlStyle() const { return controlStyle_; }
  void SetControlStyle(TControlStyle Value) { controlStyle_ = Value; }
  const TControlState& ControlState() const { return controlState_; }
  void SetControlState(TControlState Value) { controlState_ = Value; }

  TFont& Font() { return font_; }
  void SetFont(const TFont& Value) { font_.Assign(Value); }
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool Value);
  TColor Color() const { return color_; }
  void SetColor(TColor Value);
  bool ParentColor() const { return parentColor_; }
  void SetParentColor(bool Value);
  const QString& Caption() const { return text_; }
  void SetCaption(const QString& Value) { SetText(Value); }
  const QString& Text() const { return text_; }
  void SetText(const QString& Value);
  const QString& Hint() const { return hint_; }
  void SetHint(const QString& Value) { hint_ = Value; }
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool Value);
  bool ParentShowHint() const { return parentShowHint_; }
  void SetParentShowHint(bool Value);
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor Value);
  // While ParentBiDiMode is on, the mode is the parent's, or the application's for a control
  // without a parent; setting a mode turns ParentBiDiMode off. A change of the mode in use
  // sends CM_BIDIMODECHANGED, which a window passes on to its children.
  TBiDiMode BiDiMode() const;
  void SetBiDiMode(TBiDiMode Value);
  bool ParentBiDiMode() const { return parentBiDiMode_; }
  void SetParentBiDiMode(bool Value);
  bool UseRightToLeftAlignment() const { return BiDiMode() == bdRightToLeft; }
  bool UseRightToLeftReading() const { return BiDiMode() != bdLeftToRight; }
  TPopupMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TPopupMenu* Value);
  // The menu a right click pops up: the control's own, unless a control offers another.
  virtual TPopupMenu* GetPopupMenu() { return popupMenu_; }

  // Dragging (see TDragMode). A form drags only to a dock (EInvalidOperation otherwise).
  TDragMode DragMode() const { return dragMode_; }
  void SetDragMode(TDragMode Value) { dragMode_ = Value; }
  TDragKind DragKind() const { return dragKind_; }
  void SetDragKind(TDragKind Value) { dragKind_ = Value; }
  // The cursor while a drag of this control is over a control that accepts it; crNoDrop shows
  // over one that refuses it.
  TCursor DragCursor() const { return dragCursor_; }
  void SetDragCursor(TCursor Value) { dragCursor_ = Value; }
  // Starts a drag of this control: at once with Immediate, else once the mouse has moved
  // Threshold pixels from here (a negative Threshold takes the system's, 5). A press that is
  // still down is released first. Until the drag ends the mouse and the keys belong to it:
  // moving drags over the controls under the mouse, a release drops, Esc cancels. Nothing
  // happens while another drag runs.
  void BeginDrag(bool Immediate, int Threshold = -1);
  // Ends this control's drag: Drop drops it where the mouse is, else it is cancelled.
  void EndDrag(bool Drop);
  bool Dragging() const;
  TStartDragEvent OnStartDrag;
  TDragOverEvent OnDragOver;
  TDragDropEvent OnDragDrop;
  TEndDragEvent OnEndDrag;
  TStartDockEvent OnStartDock;
  TEndDragEvent OnEndDock;
  // Fires OnDragDrop: Source was dropped on this control at X, Y.
  virtual void DragDrop(TObject* Source, int X, int Y);

  // The parent's sides this control keeps its distances to when the parent's client area
  // changes size: both sides of an axis stretch it, one side moves it with that side, none
  // keeps its centre at the same proportion. Align other than alNone overrides them.
  TAnchors Anchors() const { return anchors_; }
  void SetAnchors(TAnchors Value);
  // Bounds every size the control takes, by code, by Align, by anchors and by the user.
  TSizeConstraints& Constraints() { return *constraints_; }
  void SetConstraints(const TSizeConstraints& Value) { constraints_->Assign(&Value); }

  TContextPopupEvent OnContextPopup;

  // While set, mouse messages go to this control wherever the mouse is.
  bool MouseCapture() const;
  void SetMouseCapture(bool Value);

  // Sends a message to this control at once and answers its result.
  LRESULT Perform(UINT Msg, WPARAM WParam, LPARAM LParam);
  // Where every message to this control goes first: WndProc, until someone puts a procedure of
  // its own in its place (keeping the one it replaces to pass messages on).
  using TWndMethod = std::function<void(TMessage&)>;
  const TWndMethod& WindowProc() const { return windowProc_; }
  void SetWindowProc(TWndMethod Value) { windowProc_ = std::move(Value); }
  virtual void WndProc(TMessage& Message);
  virtual void Dispatch(TMessage& Message);
  virtual void DefaultHandler(TMessage& Message);

  virtual void Invalidate();
  // Paints what is invalid now, without waiting for the queue to become idle.
  virtual void Update();
  virtual void Repaint();
  void Refresh() { Repaint(); }
  void BringToFront();
  // Below its siblings: drawn first, found last by the mouse.
  void SendToBack();

  // Whether this control is on screen: visible, with every parent showing.
  virtual bool IsShowing() const;

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TNotifyEvent OnResize;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;
  TMouseWheelEvent OnMouseWheel;
  TMouseWheelUpDownEvent OnMouseWheelDown;
  TMouseWheelUpDownEvent OnMouseWheelUp;

  // The framework raises these; they are public so that a parent (or a harness) can forward.
  virtual void Click();
  virtual void DblClick();

 protected:
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  // MousePos is in screen coordinates. DoMouseWheel fires OnMouseWheel and, when that did not
  // handle it, DoMouseWheelDown or DoMouseWheelUp by the sign of WheelDelta.
  virtual bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos);
  virtual bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos);
  virtual bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos);
  virtual void Resize();
  // A dmAutomatic control's left press moved past the drag threshold: the press ends without a
  // click, and the drag starts where the mouse is. A control first ends what its press began
  // that a drag must not finish (a selection); one whose press means something else where it
  // fell (a line to size, a button) returns without dragging.
  virtual void BeginAutoDrag();
  virtual void DoStartDrag(TDragObject*& DragObject);
  // Fires OnDragOver with Accept true; without a handler the control refuses (Accept false).
  virtual void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept);
  virtual void DoEndDrag(TObject* Target, int X, int Y);
  virtual void DoStartDock(TDragDockObject*& DragObject);
  virtual void DoEndDock(TObject* Target, int X, int Y);
  // Fires OnContextPopup; Handled keeps the popup menu shut.
  virtual void DoContextPopup(TPoint MousePos, bool& Handled);
  // The parent's surface area this control covers changed: repaint it there.
  void InvalidateControl(const TRect& Area);

  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TWinControl;
  friend class TDragSession;
  friend class TDragControlObject;
  friend class TDragDockObject;
  friend class TSizeConstraints;
  void HandleMouseMessage(TMessage& Message);
  // A mouse move while a dmAutomatic press is down: true when the move is the drag's (under
  // the threshold it moves nothing, past it the drag starts).
  bool FollowAutoDrag(const TMessage& Message);
  // WM_CONTEXTMENU: OnContextPopup, then the popup menu unless the event handled it.
  void ContextMenu(TMessage& Message);
  // Remembers the distances to the parent's sides that the anchors keep.
  void UpdateAnchorRules();
  // The parent's client area is Width x Height now: follows it by the anchors.
  void FollowParentSize(int Width, int Height);
  void ConstraintsChanged();
  void FontChanged();
  void ParentFontChanged();
  void ParentColorChanged();
  void ParentShowHintChanged();
  // Sends CM_BIDIMODECHANGED when the mode in use is no longer Before.
  void BiDiModeChangedFrom(TBiDiMode Before);
  int wheelAccumulator_ = 0;

  TWinControl* parent_ = nullptr;
  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool visible_ = true;
  bool enabled_ = true;
  TAlign align_ = alNone;
  TControlStyle controlStyle_{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  TControlState controlState_;
  TFont font_;
  bool parentFont_ = true;
  TColor color_ = clBtnFace;
  bool parentColor_ = false;
  QString text_;
  QString hint_;
  bool showHint_ = false;
  bool parentShowHint_ = true;
  TCursor cursor_ = crDefault;
  TBiDiMode biDiMode_ = bdLeftToRight;
  bool parentBiDiMode_ = true;
  TPopupMenu* popupMenu_ = nullptr;
  bool fontChanging_ = false;
  TDragMode dragMode_ = dmManual;
  TDragKind dragKind_ = dkDrag;
  TCursor dragCursor_ = crDrag;
  bool autoDragArmed_ = false;  // a dmAutomatic left press is down and no drag started yet
  TPoint autoDragFrom_;         // its screen point
  TAnchors anchors_{akLeft, akTop};
  TPoint anchorRules_;         // per axis: the size, the near side or the centre, as anchored
  TPoint originalParentSize_;  // the parent's client size when the rules were taken
  std::unique_ptr<TSizeConstraints> constraints_;
  TWndMethod windowProc_;
};

// The window-creation parameters a control may adjust in CreateParams.
struct TCreateParams {
  QString Caption;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
  HWND WndParent = nullptr;
  struct {
    UINT style = 0;
  } WindowClass;
};

class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* AOwner);
  ~TWinControl() override;

  // The window handle; asking for it creates the window (and its parents') when it does not
  // exist yet. Raises EInvalidOperation for a child control without a parent.
  HWND Handle();
  bool HandleAllocated() const;
  void HandleNeeded();
  // Destroys the window and creates it again with fresh creation parameters; the control's
  // properties stay as they are.
  void RecreateWnd();
  // The parameters the window was created with (only while a handle exists).
  // The window region: only its pixels show and take the mouse; nullptr for the whole window.
  // Window coordinates; it goes with the window.
  void SetWindowShape(const QRegion* Shape);
  // What of its rectangle the window covers: its shape, else the whole, in window coordinates.
  QRegion WindowArea() const;
  DWORD WindowStyle() const;
  DWORD WindowExStyle() const;
  UINT WindowClassStyle() const;

  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int Index) const;
  // The topmost visible child control at a client point; disabled ones only with
  // AllowDisabled, controls with windows only with AllowWinControls.
  TControl* ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls = false) const;
  bool ContainsControl(const TControl* Control) const;

  TRect ClientRect() const override;
  TPoint ClientOrigin() const override;
  bool IsShowing() const override;
  bool Showing() const { return showing_; }

  // A control without a parent control can live in a window of the application's own (a Qt
  // widget hosting it, see TQelHostWidget): its bounds are then in that window's client
  // coordinates and it shows while it is visible. A window that is top-level by nature (a
  // form) stays one and is only kept above that window. Setting it again recreates the window.
  HWND ParentWindow() const { return parentWindow_; }
  void SetParentWindow(HWND Value);
  // Whether this is a child window of its ParentWindow.
  bool HostedInParentWindow() const { return !Parent() && parentWindow_ && !IsTopLevel(); }

  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool Value);
  int TabOrder() const;
  void SetTabOrder(int Value);
  virtual bool CanFocus() const;
  virtual void SetFocus();
  virtual bool Focused() const;
  // The next control in tab order after CurControl inside this container, or nullptr.
  TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop) const;
  void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);

  // How the input method serves this window while it has the focus: Qt's input-method hints
  // of the widget that shows it follow (imDisable turns the input method off, the closed and
  // alphanumeric modes prefer Latin input). ImeName names the input method to use; Qt leaves
  // that choice to the desktop's own settings, so it is kept for the form and not applied.
  TImeMode ImeMode() const { return imeMode_; }
  void SetImeMode(TImeMode Value);
  const QString& ImeName() const { return imeName_; }
  void SetImeName(const QString& Value) { imeName_ = Value; }

  TBrush& Brush() { return brush_; }
  // The sunken 3-D look (WS_EX_CLIENTEDGE) rather than a flat border, taken from the parent
  // while ParentCtl3D is on.
  bool Ctl3D() const { return ctl3D_; }
  void SetCtl3D(bool Value);
  bool ParentCtl3D() const { return parentCtl3D_; }
  void SetParentCtl3D(bool Value);
  // Kept for the components that set it: every window already paints off screen on its own
  // surface, so it changes nothing.
  bool DoubleBuffered() const { return doubleBuffered_; }
  void SetDoubleBuffered(bool Value) { doubleBuffered_ = Value; }
  // Sends Message to each child control in turn until one answers non-zero.
  void Broadcast(TMessage& Message);

  // The window's client pixels: what its canvas drew, in and outside painting.
  const QImage& Surface();
  // The window as the user sees it: its frame, scroll bars, client surface and, drawn over
  // it, its child windows.
  void PaintTo(QImage& Image, int X, int Y);
  void PaintTo(QPainter& P, int X, int Y);
  // The same onto a canvas, as a picture of the window's pixels at X, Y.
  void PaintTo(TCanvas& Canvas, int X, int Y);
  // Where what PaintTo shows (in window coordinates) changed since the last call: the pixels
  // drawn in and outside painting here and in the child windows, or the whole window once its
  // size, frame, scroll bars, shape or child windows changed. A host copies only that.
  // Given Scrolled, a move of shown pixels may come there instead of in the area: the host
  // moves what it keeps of Rect by By first, and the area is where it stands after the move.
  struct TScrolledArea {
    QRect Rect;
    QPoint By;
  };
  QRegion TakeChangedArea(std::optional<TScrolledArea>* Scrolled = nullptr);

  void Invalidate() override;
  void Update() override;
  void Repaint() override;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  void SetParent(TWinControl* AParent) override;
  void SetVisible(bool Value) override;
  void SetEnabled(bool Value) override;
  void Dispatch(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;
  void WndProc(TMessage& Message) override;

  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyUp;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;

  // Scroll bars of the window (SB_HORZ, SB_VERT), as GetScrollInfo and friends reach them.
  TScrollBarValues& ScrollBarValues(int Bar);
  bool ScrollBarShown(int Bar) const;
  // Applies a change of the scroll values: a bar that appears or vanishes resizes the client
  // area and delivers WM_SIZE before this returns.
  void ScrollBarsChanged();

 protected:
  // A window without a parent that is a window of its own on the screen (a form, a popup).
  virtual bool IsTopLevel() const { return false; }
  virtual void CreateParams(TCreateParams& Params);
  virtual void CreateWnd();
  virtual void DestroyWnd();
  virtual void CreateHandle();
  void DestroyHandle();
  // Paints the window's update region: PaintWindow for the window itself, then the
  // windowless children.
  void PaintHandler(TMessage& Message);
  virtual void PaintWindow();
  void PaintControls(const QRegion& Region);
  virtual void AlignControls(TControl* AControl, TRect& Rect);
  void Realign();

  virtual void KeyDown(WORD& Key, TShiftState Shift);
  virtual void KeyUp(WORD& Key, TShiftState Shift);
  virtual void KeyPress(char16_t& Key);
  virtual void DoEnter();
  virtual void DoExit();

  // The canvas of a window that paints itself; set up by TCustomControl.
  TCanvas* WindowCanvas() const { return windowCanvas_; }
  void SetWindowCanvas(TCanvas* Canvas);

 private:
  friend class TControl;
  friend class TCustomForm;
  friend class TGraphicControl;
  struct WindowData;
  void InsertControl(TControl* AControl);
  void RemoveControl(TControl* AControl);
  // Whether the window is laying its children out (Align and anchors) now.
  bool Aligning() const;
  void UpdateShowing();
  void RecreateShowingChildren();
  bool ForwardToGraphicControl(TMessage& Message);
  void ComposeOn(QPainter& P, int X, int Y);
  std::vector<TWinControl*> ComposedChildren() const;
  // The client area (window coordinates) that the window's own surface covers whole when it is
  // composed; empty for a shaped window or one without a surface yet.
  QRect OpaqueClient() const;
  std::vector<qint64> Look() const;
  // What a scroll bar shows: its range and page, and where its thumb is.
  struct BarLook {
    std::array<qint64, 3> range{};
    QRect thumb;
    bool operator==(const BarLook&) const = default;
  };
  BarLook ScrollBarLook(int Bar) const;
  QRect ScrollBarArea(int Bar) const;
  void DrawBar(QPainter& P, int Bar) const;
  // Area (client coordinates) of the surface changed.
  void SurfaceDrawn(const QRegion& Area);
  // The pixels of Area (client coordinates) moved by By inside it.
  void SurfaceScrolled(const QRect& Area, QPoint By);
  // The move a host may repeat, unless something composed over it hides part of it.
  std::optional<TScrolledArea> TakeScroll(QRegion& Area, std::optional<TScrolledArea> Own);
  void UpdateClientArea(bool SendSize);
  void ResizeSurface();
  void NotifyChildren(UINT Msg);
  bool HandleKeyMessage(TMessage& Message);
  void HandleFocusMessage(TMessage& Message);
  LRESULT DefaultHitTest(const TPoint& ScreenPos) const;
  void DefaultSetCursor(TMessage& Message);
  void FocusOnClick(UINT Msg);

  std::vector<TControl*> controls_;
  std::vector<TWinControl*> tabList_;
  std::unique_ptr<WindowData> window_;
  TBrush brush_;
  TCanvas* windowCanvas_ = nullptr;
  HWND parentWindow_ = nullptr;
  TImeMode imeMode_ = imDontCare;
  QString imeName_;
  bool tabStop_ = false;
  bool ctl3D_ = true;
  bool parentCtl3D_ = true;
  bool doubleBuffered_ = false;
  bool showing_ = false;
  bool destroyingHandle_ = false;
};

class TCustomControl : public TWinControl {
 public:
  explicit TCustomControl(TComponent* AOwner);
  ~TCustomControl() override;
  // The canvas on the window's surface; using it creates the window when needed, so drawing
  // before the control is shown is kept.
  TCanvas* Canvas();

 protected:
  virtual void Paint() {}
  void PaintWindow() override;

 private:
  std::unique_ptr<TCanvas> canvas_;
};

class TGraphicControl : public TControl {
 public:
  explicit TGraphicControl(TComponent* AOwner);
  ~TGraphicControl() override;
  // The canvas on the parent's surface, in the control's coordinates and clipped to it. Using
  // it outside painting creates the parent's window when needed; a control that reaches past
  // the parent's top or left edge can only be drawn on while it paints.
  TCanvas* Canvas();

 protected:
  virtual void Paint() {}

 private:
  friend class TWinControl;
  void PaintOn(QImage& ParentSurface, const QRegion& Clip);
  std::unique_ptr<TCanvas> canvas_;
  std::unique_ptr<QImage> view_;  // the parent's pixels under the control, shared
  bool painting_ = false;
};

// The window control a handle names, or nullptr.
TWinControl* FindControl(HWND Handle);
// The window control at a screen point, or nullptr.
TWinControl* FindWindowControl(const TPoint& Pos);
// The control at a screen point, windowless ones included; disabled ones with AllowDisabled.
TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled);
// The form at the top of Control's parent chain, or nullptr when the top is no form.
TCustomForm* GetParentForm(const TControl* Control);
// Raises EInvalidOperation with the framework's text for a control that cannot take the focus.
[[noreturn]] void RaiseCannotFocus();

}  // namespace qel
