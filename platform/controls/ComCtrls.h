#pragma once
// Common controls: the month calendar and the notices it sends.
#include <QDate>
#include <cstdint>
#include <memory>

#include "platform/core/Types.h"
#include "platform/windows/Controls.h"

namespace qel {

// The head of every notice a common control sends (CN_NOTIFY: LParam points to it).
struct NMHDR {
  HWND hwndFrom = nullptr;
  std::uintptr_t idFrom = 0;
  UINT code = 0;
};

struct SYSTEMTIME {
  WORD wYear = 0;
  WORD wMonth = 0;
  WORD wDayOfWeek = 0;  // 0 Sunday
  WORD wDay = 0;
  WORD wHour = 0;
  WORD wMinute = 0;
  WORD wSecond = 0;
  WORD wMilliseconds = 0;
};

// A month's days as bits: bit 0 the 1st.
using MONTHDAYSTATE = DWORD;

constexpr UINT MCN_FIRST = 0u - 746u;
constexpr UINT MCN_SELECT = MCN_FIRST;
constexpr UINT MCN_GETDAYSTATE = MCN_FIRST - 1;
constexpr UINT MCN_SELCHANGE = MCN_FIRST - 3;

struct NMSELCHANGE {
  NMHDR nmhdr;
  SYSTEMTIME stSelStart;
  SYSTEMTIME stSelEnd;
};

struct NMDAYSTATE {
  NMHDR nmhdr;
  SYSTEMTIME stStart;  // the first day of the first month asked for
  int cDayState = 0;   // the months asked for
  MONTHDAYSTATE* prgDayState = nullptr;
};

// A month calendar: a page of one month's days with the ends of the months around it, arrows to
// the months before and after, and one selected date. A click on a day selects it (a day of the
// month before or after turns the page); the arrow keys move the selection by days and weeks,
// Page Up and Page Down by months, and Enter picks the selected date.
//
// Its notices come to the calendar itself as CN_NOTIFY, LParam pointing to the notice:
// - MCN_SELCHANGE (NMSELCHANGE) when the user changed the selected date;
// - MCN_SELECT (NMSELCHANGE) when the user picked a date: a click on a day, or Enter;
// - MCN_GETDAYSTATE (NMDAYSTATE) whenever the page shows other months: a handler may set bits
//   in the months' day states, and those days show in bold.
// Setting Date sends no notice.
class TMonthCalendar : public TCustomControl {
 public:
  explicit TMonthCalendar(TComponent* AOwner);
  ~TMonthCalendar() override;

  // The selected date (whole days). A date outside the years 100 to 9999 raises EConvertError
  // and changes nothing.
  TDateTime Date() const;
  void SetDate(TDateTime Value);
  // Whether the control takes the size the calendar's page needs.
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool Value);

 protected:
  void Paint() override;
  void Dispatch(TMessage& Message) override;
  void DefaultHandler(TMessage& Message) override;

 private:
  class TFace;
  TFace* Face();
  void AdjustSize();
  void SelectionChanged(const QDate& Value);
  NMHDR NoticeHead(UINT Code);
  void NotifySelection(UINT Code);
  void RequestDayStates();
  std::unique_ptr<TFace> face_;
  QDate date_;
  bool autoSize_ = false;
  bool settingDate_ = false;  // Date is being set: no notice
};

}  // namespace qel
