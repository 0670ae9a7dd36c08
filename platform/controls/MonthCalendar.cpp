// TMonthCalendar: the face and the date logic are a Qt calendar widget that never shows on the
// screen; it is drawn into the control's surface and fed the control's mouse and keys.
#include <QApplication>
#include <QCalendarWidget>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTableView>
#include <QTextCharFormat>
#include <QToolButton>

#include "platform/controls/ComCtrls.h"
#include "platform/drawing/QtBridge.h"
#include "platform/windows/Forms.h"
#include "platform/windows/ScrollBars.h"

namespace qel {
namespace {

SYSTEMTIME ToSystemTime(const QDate& Date) {
  SYSTEMTIME time;
  time.wYear = WORD(Date.year());
  time.wMonth = WORD(Date.month());
  time.wDayOfWeek = WORD(Date.dayOfWeek() % 7);
  time.wDay = WORD(Date.day());
  return time;
}

// The keys the page of days answers.
Qt::Key QtKey(WORD Key) {
  switch (Key) {
    case VK_LEFT: return Qt::Key_Left;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_UP: return Qt::Key_Up;
    case VK_DOWN: return Qt::Key_Down;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_HOME: return Qt::Key_Home;
    case VK_END: return Qt::Key_End;
    case VK_RETURN: return Qt::Key_Return;
    default: return Qt::Key_unknown;
  }
}

// Keeps the mouse from the month and year buttons of the navigation bar: their menu and year
// field would open windows of Qt's own beside ours. The arrows beside them turn the pages.
class TMouseSwallower : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent* Event) override {
    const QEvent::Type type = Event->type();
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
           type == QEvent::MouseButtonDblClick;
  }
};

}  // namespace

class TMonthCalendar::TFace {
 public:
  explicit TFace(TMonthCalendar* Calendar) {
    widget_.setAttribute(Qt::WA_DontShowOnScreen);
    // The face is a shown top-level widget that nobody sees or closes: it must not keep the
    // application running once the user has closed its last window.
    widget_.setAttribute(Qt::WA_QuitOnClose, false);
    widget_.setStyle(ClassicStyle());
    widget_.setPalette(SystemColorPalette());
    widget_.setLocale(QLocale::c());
    widget_.setFirstDayOfWeek(Qt::Sunday);
    widget_.setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    for (Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday}) widget_.setWeekdayTextFormat(day, QTextCharFormat());
    for (const char* name : {"qt_calendar_monthbutton", "qt_calendar_yearbutton"}) {
      if (auto* button = widget_.findChild<QToolButton*>(QLatin1String(name))) button->installEventFilter(&swallower_);
    }
    view_ = widget_.findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    widget_.show();
    // The notices run the application's handlers from Qt's signals: guarded, so that nothing
    // they raise unwinds through Qt.
    QObject::connect(&widget_, &QCalendarWidget::selectionChanged, &widget_, [this, Calendar] {
      RunGuarded([&] { Calendar->SelectionChanged(widget_.selectedDate()); });
    });
    const auto select = [Calendar] { RunGuarded([Calendar] { Calendar->NotifySelection(MCN_SELECT); }); };
    QObject::connect(&widget_, &QCalendarWidget::clicked, &widget_, select);
    QObject::connect(&widget_, &QCalendarWidget::activated, &widget_, select);
    QObject::connect(&widget_, &QCalendarWidget::currentPageChanged, &widget_,
                     [Calendar] { RunGuarded([Calendar] { Calendar->RequestDayStates(); }); });
  }

  QCalendarWidget& Widget() { return widget_; }

  // The page as it looks at Size.
  QImage Render(const QSize& Size) {
    if (widget_.size() != Size) {
      widget_.resize(Size);
      // The page's rows and columns share its room at once, not when Qt's loop next runs.
      if (view_) {
        view_->horizontalHeader()->resizeSections(QHeaderView::Stretch);
        view_->verticalHeader()->resizeSections(QHeaderView::Stretch);
      }
    }
    QImage image(Size, QImage::Format_RGB32);
    image.fill(widget_.palette().color(QPalette::Window));
    widget_.render(&image);
    return image;
  }

  // The mouse at a point of the page. The widget a press reached takes the moves and the
  // release until then, as Qt's own windows would give them.
  void Mouse(UINT Msg, const QPoint& At, bool LeftHeld) {
    QWidget* target = grabbed_ ? grabbed_.data() : widget_.childAt(At);
    if (!target) target = &widget_;
    const QPoint local = target->mapFrom(&widget_, At);
    QEvent::Type type = QEvent::MouseMove;
    Qt::MouseButton button = Qt::NoButton;
    if (Msg == WM_LBUTTONDOWN || Msg == WM_LBUTTONDBLCLK) {
      type = Msg == WM_LBUTTONDOWN ? QEvent::MouseButtonPress : QEvent::MouseButtonDblClick;
      button = Qt::LeftButton;
      grabbed_ = target;
    } else if (Msg == WM_LBUTTONUP) {
      type = QEvent::MouseButtonRelease;
      button = Qt::LeftButton;
      grabbed_ = nullptr;
    }
    const Qt::MouseButtons held = LeftHeld || type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, local, At, At, button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  }

  void Key(WORD Key) {
    const Qt::Key key = QtKey(Key);
    if (key == Qt::Key_unknown || !view_) return;
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(view_, &event);
  }

 private:
  QCalendarWidget widget_;
  QTableView* view_ = nullptr;
  TMouseSwallower swallower_;
  QPointer<QWidget> grabbed_;
};

TMonthCalendar::TMonthCalendar(TComponent* AOwner) : TCustomControl(AOwner), date_(QDate::currentDate()) {
  SetBounds(Left(), Top(), 191, 154);
  SetColor(clWindow);
  SetTabStop(true);
}

TMonthCalendar::~TMonthCalendar() = default;

// The face comes with the first use; without a QApplication there is none, and the calendar
// keeps only its date.
TMonthCalendar::TFace* TMonthCalendar::Face() {
  if (!face_ && qobject_cast<QApplication*>(QCoreApplication::instance())) {
    face_ = std::make_unique<TFace>(this);
    face_->Widget().setFont(LogFontToQFont(Font().LogFont()));
    face_->Widget().setSelectedDate(date_);
    RequestDayStates();
  }
  return face_.get();
}

TDateTime TMonthCalendar::Date() const { return QDateToDateTime(date_); }

void TMonthCalendar::SetDate(TDateTime Value) {
  const QDate date = DateTimeToQDate(Value);
  date_ = date;
  if (face_) {
    settingDate_ = true;
    face_->Widget().setSelectedDate(date);
    settingDate_ = false;
  }
  Invalidate();
}

void TMonthCalendar::SetAutoSize(bool Value) {
  autoSize_ = Value;
  AdjustSize();
}

void TMonthCalendar::AdjustSize() {
  TFace* face = autoSize_ ? Face() : nullptr;
  if (!face) return;
  const QSize size = face->Widget().sizeHint();
  SetBounds(Left(), Top(), size.width() + Width() - ClientWidth(), size.height() + Height() - ClientHeight());
}

// ---------------------------------------------------------------------------------------------
// Notices

void TMonthCalendar::SelectionChanged(const QDate& Value) {
  date_ = Value;
  Invalidate();
  if (!settingDate_) NotifySelection(MCN_SELCHANGE);
}

NMHDR TMonthCalendar::NoticeHead(UINT Code) { return {HandleAllocated() ? Handle() : nullptr, 0, Code}; }

void TMonthCalendar::NotifySelection(UINT Code) {
  NMSELCHANGE notice;
  notice.nmhdr = NoticeHead(Code);
  notice.stSelStart = notice.stSelEnd = ToSystemTime(date_);
  Perform(CN_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice));
}

// Asks for the day states of the months the page shows (its own and the ends of the months
// before and after) and shows the days set in bold.
void TMonthCalendar::RequestDayStates() {
  if (!face_) return;
  QCalendarWidget& widget = face_->Widget();
  const QDate first = QDate(widget.yearShown(), widget.monthShown(), 1).addMonths(-1);
  MONTHDAYSTATE states[3] = {};
  NMDAYSTATE notice;
  notice.nmhdr = NoticeHead(MCN_GETDAYSTATE);
  notice.stStart = ToSystemTime(first);
  notice.cDayState = 3;
  notice.prgDayState = states;
  Perform(CN_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice));
  widget.setDateTextFormat(QDate(), QTextCharFormat());
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  for (int month = 0; month < 3; ++month) {
    const QDate start = first.addMonths(month);
    for (int day = 0; day < start.daysInMonth(); ++day) {
      if (states[month] & (1u << day)) widget.setDateTextFormat(start.addDays(day), bold);
    }
  }
  Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Painting and input

void TMonthCalendar::Paint() {
  TCanvas* canvas = Canvas();
  TFace* face = Face();
  if (!face || ClientWidth() <= 0 || ClientHeight() <= 0) {
    canvas->Brush().SetColor(Color());
    canvas->FillRect(ClientRect());
    return;
  }
  const QImage page = face->Render(QSize(ClientWidth(), ClientHeight()));
  canvas->DrawImage(ClientRect(), page, ClientRect(), cmSrcCopy);
}

void TMonthCalendar::Dispatch(TMessage& Message) {
  TCustomControl::Dispatch(Message);
  if (Message.Msg == CM_FONTCHANGED && face_) {
    face_->Widget().setFont(LogFontToQFont(Font().LogFont()));
    AdjustSize();
  }
}

// The calendar's own window procedure: the mouse and keys go to the face.
void TMonthCalendar::DefaultHandler(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
      if (TFace* face = Face()) {
        const QPoint at(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
        face->Mouse(Message.Msg, at, Message.WParam & MK_LBUTTON);
        Invalidate();
      }
      TCustomControl::DefaultHandler(Message);
      return;
    case WM_KEYDOWN:
      if (TFace* face = Face()) face->Key(WORD(Message.WParam));
      Invalidate();
      return;
    case WM_GETDLGCODE:
      Message.Result = DLGC_WANTARROWS;
      return;
    default:
      TCustomControl::DefaultHandler(Message);
  }
}

}  // namespace qel
