/*
 * Translates Qt's mouse, wheel, keyboard and input-method events into calls on Input(), with
 * points converted by ScreenPoint and keys turned into Win32 virtual-key codes. The event handlers
 * go through Deliver, which runs the input action and then pumps the window system, sets the
 * cursor and refreshes the widget. That order matters, since messages delivered by the pump can
 * change both the cursor and what has to be repainted.
 */
#include "platform/windows/WindowWidget.h"

#include <QCursor>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QWheelEvent>
#include <map>

#include "platform/windows/Controls.h"
#include "platform/windows/Cursors.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Input.h"
#include "platform/windows/WindowSystem.h"

namespace qel {

namespace {

// Answers 0 for a key without a mapping, which Key then treats as plain text. Digits depend on the
// keypad flag: 5 gives VK_NUMPAD5 with it and '5' without.
WORD VirtualKeyFromQt(int key, Qt::KeyboardModifiers modifiers) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return WORD('A' + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9)
    return modifiers & Qt::KeypadModifier ? WORD(VK_NUMPAD0 + (key - Qt::Key_0)) : WORD('0' + (key - Qt::Key_0));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return WORD(VK_F1 + (key - Qt::Key_F1));
  static const std::map<int, WORD> keys = {
      {Qt::Key_Return, VK_RETURN},     {Qt::Key_Enter, VK_RETURN},       {Qt::Key_Tab, VK_TAB},
      {Qt::Key_Backtab, VK_TAB},       {Qt::Key_Backspace, VK_BACK},     {Qt::Key_Escape, VK_ESCAPE},
      {Qt::Key_Space, VK_SPACE},       {Qt::Key_PageUp, VK_PRIOR},       {Qt::Key_PageDown, VK_NEXT},
      {Qt::Key_End, VK_END},           {Qt::Key_Home, VK_HOME},          {Qt::Key_Left, VK_LEFT},
      {Qt::Key_Up, VK_UP},             {Qt::Key_Right, VK_RIGHT},        {Qt::Key_Down, VK_DOWN},
      {Qt::Key_Insert, VK_INSERT},     {Qt::Key_Delete, VK_DELETE},      {Qt::Key_Shift, VK_SHIFT},
      {Qt::Key_Control, VK_CONTROL},   {Qt::Key_Alt, VK_MENU},           {Qt::Key_CapsLock, VK_CAPITAL},
      {Qt::Key_Comma, VK_OEM_COMMA},   {Qt::Key_Minus, VK_OEM_MINUS},    {Qt::Key_Period, VK_OEM_PERIOD},
      {Qt::Key_Slash, VK_OEM_2},       {Qt::Key_Semicolon, VK_OEM_1},    {Qt::Key_Equal, VK_OEM_PLUS},
      {Qt::Key_BracketLeft, VK_OEM_4}, {Qt::Key_Backslash, VK_OEM_5},    {Qt::Key_BracketRight, VK_OEM_6},
      {Qt::Key_Apostrophe, VK_OEM_7},  {Qt::Key_QuoteLeft, VK_OEM_3},    {Qt::Key_Asterisk, VK_MULTIPLY},
      {Qt::Key_Plus, VK_ADD},          {Qt::Key_Menu, VK_APPS},
  };
  auto it = keys.find(key);
  return it == keys.end() ? 0 : it->second;
}

Qt::CursorShape ShapeOf(TCursor id) {
  switch (id) {
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass: return Qt::WaitCursor;
    case crAppStart: return Qt::BusyCursor;
    case crDrag: return Qt::DragCopyCursor;
    case crNoDrop:
    case crNo: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    default: return Qt::ArrowCursor;
  }
}

// imDisable needs no hint, because inputMethodQuery answers false to ImEnabled for it.
Qt::InputMethodHints HintsOf(TImeMode mode) {
  switch (mode) {
    case imClose:
    case imSAlpha:
    case imAlpha: return Qt::ImhPreferLatin;
    default: return Qt::ImhNone;
  }
}

// Takes the modifier state from the event, since a Shift, Ctrl or Alt pressed or released while
// another application had the focus sent no key event here.
void Modifiers(Qt::KeyboardModifiers modifiers) {
  Input().SetKeyState(VK_SHIFT, modifiers & Qt::ShiftModifier);
  Input().SetKeyState(VK_CONTROL, modifiers & Qt::ControlModifier);
  Input().SetKeyState(VK_MENU, modifiers & Qt::AltModifier);
}

}  // namespace

TWindowWidget::TWindowWidget(QWidget* Parent) : QWidget(Parent) {
  // Qt then does not erase the background before a paint, so a partial repaint has to cover its
  // own area.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_InputMethodEnabled);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
}

void TWindowWidget::mousePressEvent(QMouseEvent* e) { Button(e, true); }
// Qt sends the second press of a double click as this event instead of a press; without it the
// second release would have no matching down.
void TWindowWidget::mouseDoubleClickEvent(QMouseEvent* e) { Button(e, true); }
void TWindowWidget::mouseReleaseEvent(QMouseEvent* e) { Button(e, false); }

void TWindowWidget::mouseMoveEvent(QMouseEvent* e) {
  Deliver([&] {
    Modifiers(e->modifiers());
    Input().MouseMove(ScreenPoint(e->position()));
  });
}

void TWindowWidget::wheelEvent(QWheelEvent* e) {
  Deliver([&] {
    Modifiers(e->modifiers());
    Input().MouseWheel(ScreenPoint(e->position()), e->angleDelta().y());
  });
}

void TWindowWidget::keyPressEvent(QKeyEvent* e) { Key(e, true); }
void TWindowWidget::keyReleaseEvent(QKeyEvent* e) { Key(e, false); }

void TWindowWidget::inputMethodEvent(QInputMethodEvent* e) {
  Deliver([&] {
    // While a composition is in progress the commit string is empty and nothing is entered.
    if (!e->commitString().isEmpty()) Input().Commit(e->commitString());
  });
}

QVariant TWindowWidget::inputMethodQuery(Qt::InputMethodQuery Query) const {
  const TWinControl* focused = FindControl(Input().Focus());
  if (focused && Query == Qt::ImEnabled) return focused->ImeMode() != imDisable;
  if (focused && Query == Qt::ImHints) return int(HintsOf(focused->ImeMode()));
  return QWidget::inputMethodQuery(Query);
}

// Buttons other than left, right and middle return before Deliver, so they cause neither input nor
// a pump.
void TWindowWidget::Button(QMouseEvent* e, bool Down) {
  TMouseButton button = mbLeft;
  if (e->button() == Qt::RightButton) button = mbRight;
  else if (e->button() == Qt::MiddleButton) button = mbMiddle;
  else if (e->button() != Qt::LeftButton) return;
  Deliver([&] {
    Modifiers(e->modifiers());
    Input().MouseButton(ScreenPoint(e->position()), button, Down);
  });
}

// Text goes along with a mapped key only if it does not start with a control character: Enter's
// carriage return is below 0x20, so Enter is passed as a bare key.
void TWindowWidget::Key(QKeyEvent* e, bool Down) {
  const WORD vk = VirtualKeyFromQt(e->key(), e->modifiers());
  Deliver([&] {
    if (!vk) {
      // A release can carry text too, so entering it both times would double the character.
      if (Down && !e->text().isEmpty()) Input().Commit(e->text());
      return;
    }
    // For Shift, Ctrl or Alt itself the change is left to Input().Key instead of being set
    // beforehand from the event.
    if (vk != VK_SHIFT && vk != VK_CONTROL && vk != VK_MENU) Modifiers(e->modifiers());
    // Ctrl together with Alt is excluded because Windows reports AltGr that way, and AltGr types
    // characters such as @ on some layouts.
    const bool ctrlOnly = (e->modifiers() & Qt::ControlModifier) && !(e->modifiers() & Qt::AltModifier);
    // Qt gives control characters for Ctrl+letter on some platforms only; ours decide.
    if (ctrlOnly || e->text().isEmpty() || e->text().at(0).unicode() < 0x20) Input().Key(vk, Down);
    else Input().Key(vk, Down, e->text(), true);
  });
}

// Action has finished when this returns, so callers can capture the event by reference.
void TWindowWidget::Deliver(const std::function<void()>& Action) {
  RunGuarded(Action);
  Delivered();
}

// Pumps directly instead of waiting for the scheduler, so the cursor and the refresh already
// reflect what the input caused. An exception from the pump does not skip them.
void TWindowWidget::Delivered() {
  RunGuarded([] { WindowSystem().Pump(); });
  UpdateCursor();
  Refresh();
}

// A cursor with an image of its own is shown with its hot spot; others go by their standard id,
// and ids that ShapeOf does not list become the arrow.
void TWindowWidget::UpdateCursor() {
  const HCURSOR cursor = Input().Cursor();
  QImage image;
  TPoint hot;
  if (CursorImage(cursor, image, hot)) setCursor(QCursor(QPixmap::fromImage(image), hot.X, hot.Y));
  else setCursor(QCursor(ShapeOf(StandardCursorId(cursor))));
}

}  // namespace qel
