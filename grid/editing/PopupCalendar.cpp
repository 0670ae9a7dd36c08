/*
 * Passes the calendar's day-state and selection notifications on as events, after the calendar has
 * handled them itself.
 */
#include "grid/editing/PopupCalendar.h"

namespace qel {

void TPopupMonthCalendar::Dispatch(TMessage& Message) {
  TPopupWindow<TMonthCalendar>::Dispatch(Message);
  if (Message.Msg != CN_NOTIFY) return;
  const UINT code = reinterpret_cast<const NMHDR*>(Message.LParam)->code;
  if (code == MCN_GETDAYSTATE && OnDayStates) OnDayStates(this);
  if (code == MCN_SELECT && OnPick) OnPick(this);
}

}  // namespace qel
