#pragma once
// Common controls: the month calendar and the notices it sends, the up-down control, the
// check-tree view and the progress bar.
#include <QDate>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/controls/StdCtrls.h"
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

class TSpinButtons;

// Two arrow buttons that step Position between Min and Max by Increment; a held button
// repeats. With an Associate edit the control stands at the edit's right edge, as high as the
// edit, writes each position into the edit's text and reads it back from what the user typed
// there: a text that is no whole number from Min to Max keeps the last position.
class TUpDown : public TCustomControl {
 public:
  explicit TUpDown(TComponent* AOwner);
  ~TUpDown() override;

  TWinControl* Associate() const { return associate_; }
  void SetAssociate(TWinControl* Value);
  int Min() const { return min_; }
  void SetMin(int Value);
  int Max() const { return max_; }
  void SetMax(int Value);
  int Increment() const { return increment_; }
  void SetIncrement(int Value) { increment_ = Value; }
  int Position();
  // Clamped to Min..Max.
  void SetPosition(int Value);

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Resize() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void PlaceBesideAssociate();
  std::unique_ptr<TSpinButtons> buttons_;
  TWinControl* associate_ = nullptr;
  int min_ = 0;
  int max_ = 100;
  int increment_ = 1;
  int position_ = 0;
};

// A tree of check-box nodes at one level, shown as a list: a click on a node's box, or Space
// on the selected node, toggles its check. Every change of a node's check, by the user or set
// from code, raises OnToggleNode. Nodes are known by their index.
class TCheckTreeView : public TCustomListBox {
 public:
  explicit TCheckTreeView(TComponent* AOwner);

  // Adds an unchecked node at the end and answers its index.
  int AddNode(const QString& Text);
  int NodeCount() const { return Items()->Count(); }
  QString NodeText(int Node) const { return Items()->Strings(Node); }
  // An index outside the nodes raises EListError.
  bool Checked(int Node) const;
  void SetChecked(int Node, bool Value);

  std::function<void(TObject* Sender, int Node)> OnToggleNode;

 protected:
  void DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void KeyPress(char16_t& Key) override;
};

// A progress bar: a sunken box filled from the left in the highlight colour in proportion to
// where Position stands between Min and Max. Position is kept within Min..Max.
class TProgressBar : public TCustomControl {
 public:
  explicit TProgressBar(TComponent* AOwner);

  int Min() const { return min_; }
  void SetMin(int Value);
  int Max() const { return max_; }
  void SetMax(int Value);
  int Position() const { return position_; }
  void SetPosition(int Value);

 protected:
  void Paint() override;

 private:
  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
};

}  // namespace qel
