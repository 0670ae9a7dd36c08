/*
 * Turns a message number into text by trying a table of known names, then an offset from a base
 * constant, then plain hexadecimal, so every number gets an answer.
 */
#include "platform/windows/MessageNames.h"

#include <map>

namespace qel {

QString MessageName(UINT Msg) {
  // Built once, on the first call. The macro pairs each constant's value with its own spelling, so
  // the two can't drift apart; a constant left out falls through to the numeric forms below.
  static const std::map<UINT, const char*> names = {
#define QEL_NAME(m) {m, #m}
      QEL_NAME(WM_CREATE),        QEL_NAME(WM_DESTROY),        QEL_NAME(WM_MOVE),
      QEL_NAME(WM_SIZE),          QEL_NAME(WM_ACTIVATE),       QEL_NAME(WM_SETFOCUS),
      QEL_NAME(WM_KILLFOCUS),     QEL_NAME(WM_ENABLE),         QEL_NAME(WM_SETREDRAW),
      QEL_NAME(WM_PAINT),         QEL_NAME(WM_CLOSE),          QEL_NAME(WM_ERASEBKGND),
      QEL_NAME(WM_CANCELMODE),    QEL_NAME(WM_SETCURSOR),      QEL_NAME(WM_WINDOWPOSCHANGED),
      QEL_NAME(WM_CONTEXTMENU),   QEL_NAME(WM_NCHITTEST),      QEL_NAME(WM_GETDLGCODE),
      QEL_NAME(WM_NCMOUSEMOVE),   QEL_NAME(WM_NCLBUTTONDOWN),  QEL_NAME(WM_NCLBUTTONUP),
      QEL_NAME(WM_KEYDOWN),       QEL_NAME(WM_KEYUP),          QEL_NAME(WM_CHAR),
      QEL_NAME(WM_SYSKEYDOWN),    QEL_NAME(WM_SYSKEYUP),       QEL_NAME(WM_SYSCHAR),
      QEL_NAME(WM_COMMAND),       QEL_NAME(WM_SYSCOMMAND),     QEL_NAME(WM_TIMER),
      QEL_NAME(WM_HSCROLL),       QEL_NAME(WM_VSCROLL),        QEL_NAME(WM_MOUSEMOVE),
      QEL_NAME(WM_LBUTTONDOWN),   QEL_NAME(WM_LBUTTONUP),      QEL_NAME(WM_LBUTTONDBLCLK),
      QEL_NAME(WM_RBUTTONDOWN),   QEL_NAME(WM_RBUTTONUP),      QEL_NAME(WM_RBUTTONDBLCLK),
      QEL_NAME(WM_MBUTTONDOWN),   QEL_NAME(WM_MBUTTONUP),      QEL_NAME(WM_MBUTTONDBLCLK),
      QEL_NAME(WM_MOUSEWHEEL),    QEL_NAME(WM_CAPTURECHANGED), QEL_NAME(WM_MOUSELEAVE),
      QEL_NAME(WM_CUT),           QEL_NAME(WM_COPY),           QEL_NAME(WM_PASTE),
      QEL_NAME(WM_CLEAR),
#undef QEL_NAME
  };
  auto it = names.find(Msg);
  if (it != names.end()) return QString::fromLatin1(it->second);
  // Offsets print in decimal: CM_SHOWINGCHANGED gives "CM_BASE+25". CN_COMMAND, 0xBD11, lies past
  // this 0x100 range and comes out in hexadecimal.
  if (Msg >= CM_BASE && Msg < CM_BASE + 0x100) return QStringLiteral("CM_BASE+%1").arg(Msg - CM_BASE);
  if (Msg >= WM_USER && Msg < CM_BASE) return QStringLiteral("WM_USER+%1").arg(Msg - WM_USER);
  // Pads to four lower-case digits: WM_SETTEXT, absent from the table, reads "0x000c". Longer
  // numbers keep all their digits.
  return QStringLiteral("0x%1").arg(Msg, 4, 16, QLatin1Char('0'));
}

}  // namespace qel
