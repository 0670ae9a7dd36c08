#pragma once
// TPopupMonthCalendar: the month calendar that drops from a date cell, from its list editor or
// from the grid itself over a cell without an editor. Whoever drops it decides what a picked
// date does.
#include <functional>

#include "platform/controls/ComCtrls.h"
#include "platform/controls/Popups.h"

namespace qel {

class TPopupMonthCalendar : public TPopupWindow<TMonthCalendar> {
 public:
  explicit TPopupMonthCalendar(TComponent* AOwner) : TPopupWindow<TMonthCalendar>(AOwner) {}

  // The cell it picks for when the grid drops it itself.
  int Row() const { return row_; }
  void SetRow(int Value) { row_ = Value; }
  int Col() const { return col_; }
  void SetCol(int Value) { col_ = Value; }

  // A date was picked: a click on a day, or Enter.
  TNotifyEvent OnPick;
  // The calendar asks for the day states of the months it shows: a page turn, which must not
  // be taken for the user leaving the calendar.
  TNotifyEvent OnDayStates;

 protected:
  void Dispatch(TMessage& Message) override;

 private:
  int row_ = -1;
  int col_ = -1;
};

}  // namespace qel
