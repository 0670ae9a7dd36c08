// The month calendar: its date, the notices of the user's choices and of the months it shows,
// and its face.
#include <gtest/gtest.h>

#include <QDate>
#include <vector>

#include "Fixture.h"
#include "platform/controls/ComCtrls.h"
#include "platform/core/Exceptions.h"
#include "platform/testing/Images.h"

namespace qel::testing {
namespace {

struct Notice {
  UINT Code;
  QDate Date;  // the selection, or the first day asked for
  int Months = 0;
};

// A calendar that logs its notices; asked for day states, it sets the 15th of each month.
class LoggingCalendar : public TMonthCalendar {
 public:
  using TMonthCalendar::TMonthCalendar;
  std::vector<Notice> notices;

 protected:
  void Dispatch(TMessage& Message) override {
    if (Message.Msg == CN_NOTIFY) Log(*reinterpret_cast<NMHDR*>(Message.LParam));
    TMonthCalendar::Dispatch(Message);
  }

 private:
  void Log(NMHDR& head) {
    if (head.code == MCN_GETDAYSTATE) {
      auto& request = reinterpret_cast<NMDAYSTATE&>(head);
      for (int i = 0; i < request.cDayState; ++i) request.prgDayState[i] = 1u << 14;
      notices.push_back({head.code, DayOf(request.stStart), request.cDayState});
    } else {
      notices.push_back({head.code, DayOf(reinterpret_cast<NMSELCHANGE&>(head).stSelStart)});
    }
  }
  static QDate DayOf(const SYSTEMTIME& t) { return QDate(t.wYear, t.wMonth, t.wDay); }
};

// A calendar on a form at (10, 10), 210 x 160, showing 2024-03-13 (a Wednesday), focused.
struct CalendarFixture : EditOnForm<LoggingCalendar> {
  CalendarFixture() {
    edit->SetBounds(10, 10, 210, 160);
    edit->SetDate(EncodeDate(2024, 3, 13));
    driver.focus(edit);
    driver.pump();
    edit->notices.clear();
  }
  LoggingCalendar*& calendar = edit;
  QDate date() const { return DateTimeToQDate(calendar->Date()); }
};

TEST(MonthCalendar, DateIsWholeDaysAndABadDateChangesNothing) {
  CalendarFixture f;
  EXPECT_EQ(f.calendar->Date(), EncodeDate(2024, 3, 13));
  f.calendar->SetDate(EncodeDate(2025, 1, 2) + 0.75);
  EXPECT_EQ(f.calendar->Date(), EncodeDate(2025, 1, 2));
  EXPECT_THROW(f.calendar->SetDate(MaxDateTime + 2), EConvertError);
  EXPECT_EQ(f.calendar->Date(), EncodeDate(2025, 1, 2));
  // setting the date turned the page and asked for its day states, and sent no selection notice
  ASSERT_EQ(f.calendar->notices.size(), 1u);
  EXPECT_EQ(f.calendar->notices[0].Code, MCN_GETDAYSTATE);
  EXPECT_EQ(f.calendar->notices[0].Date, QDate(2024, 12, 1));
  EXPECT_EQ(f.calendar->notices[0].Months, 3);
}

TEST(MonthCalendar, KeysMoveTheSelectionAndEnterPicksIt) {
  CalendarFixture f;
  f.driver.key(VK_RIGHT);
  f.driver.key(VK_DOWN);
  EXPECT_EQ(f.date(), QDate(2024, 3, 21));
  f.driver.key(VK_RETURN);
  ASSERT_EQ(f.calendar->notices.size(), 3u);
  EXPECT_EQ(f.calendar->notices[0].Code, MCN_SELCHANGE);
  EXPECT_EQ(f.calendar->notices[0].Date, QDate(2024, 3, 14));
  EXPECT_EQ(f.calendar->notices[1].Date, QDate(2024, 3, 21));
  EXPECT_EQ(f.calendar->notices[2].Code, MCN_SELECT);
  EXPECT_EQ(f.calendar->notices[2].Date, QDate(2024, 3, 21));
}

TEST(MonthCalendar, AClickOnADayPicksItAndADayOfTheNextMonthTurnsThePage) {
  CalendarFixture f;
  // the page's last row holds 31 March to 6 April
  f.driver.click(f.calendar, 5, 157);
  EXPECT_EQ(f.date(), QDate(2024, 3, 31));
  ASSERT_EQ(f.calendar->notices.size(), 2u);
  EXPECT_EQ(f.calendar->notices[0].Code, MCN_SELCHANGE);
  EXPECT_EQ(f.calendar->notices[1].Code, MCN_SELECT);
  EXPECT_EQ(f.calendar->notices[1].Date, QDate(2024, 3, 31));
  f.calendar->notices.clear();
  f.driver.click(f.calendar, 205, 157);
  EXPECT_EQ(f.date(), QDate(2024, 4, 6));
  std::vector<UINT> codes;
  for (const Notice& n : f.calendar->notices) codes.push_back(n.Code);
  EXPECT_EQ(codes, (std::vector<UINT>{MCN_GETDAYSTATE, MCN_SELCHANGE, MCN_SELECT}));
  EXPECT_EQ(f.calendar->notices[0].Date, QDate(2024, 3, 1));
}

TEST(MonthCalendar, TheFaceShowsTheSelectedDayHighlightedAndFollowsIt) {
  CalendarFixture f;
  const QImage before = f.driver.surface(f.calendar).copy();
  EXPECT_GT(CountColor(before, ColorToRGB(clHighlight)), 20);
  f.driver.key(VK_RIGHT);
  f.driver.pump();
  EXPECT_NE(f.driver.surface(f.calendar), before);
}

}  // namespace
}  // namespace qel::testing
