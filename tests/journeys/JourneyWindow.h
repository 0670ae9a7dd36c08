#pragma once
// A window as an application builds it: a QMainWindow whose central widget holds one or more
// grids, each in a TQelHostWidget. A journey works it only through Qt's input events (keys to
// the widget that has Qt's keyboard focus, mouse and wheel at pixel positions of a host) and
// reads what a person sees: texts, the focus cell, sizes and the widgets' pixels.
#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <functional>
#include <vector>

#include "ScreenInput.h"
#include "graphics/ObjectDialogs.h"
#include "graphics/OleLink.h"
#include "grid/editing/InnerPanel.h"
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/controls/StdCtrls.h"
#include "platform/services/Links.h"
#include "platform/services/MessageBoxes.h"
#include "platform/windows/Clock.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Host.h"
#include "platform/windows/Menus.h"
#include "platform/windows/QelHostWidget.h"

namespace qel::journeys {

class JourneyWindow {
 public:
  // Count grids side by side, each Width x Height pixels, the window shown and active.
  explicit JourneyWindow(int Count = 1, int Width = 480, int Height = 320) {
    auto* central = new QWidget;
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < Count; ++i) {
      auto* host = new TQelHostWidget;
      host->setFixedSize(Width, Height);
      auto* grid = new TQelGrid(nullptr);  // the host frees it
      host->SetControl(grid);
      layout->addWidget(host);
      hosts.push_back(host);
      grids.push_back(grid);
    }
    window.setCentralWidget(central);
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    settle();
  }

  TQelGrid& grid(int Index = 0) { return *grids.at(Index); }
  TQelHostWidget* host(int Index = 0) { return hosts.at(Index); }

  // The centre of a cell as a point of its grid's host widget.
  QPoint cellPoint(int Row, int Col, int Grid = 0) {
    const TRect r = grid(Grid).GetCellRect(Row, Col);
    return hostPoint({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}, Grid);
  }
  // A point of a grid's client area as a point of its host widget.
  QPoint hostPoint(TPoint Client, int Grid = 0) {
    const TPoint screen = grid(Grid).ClientToScreen(Client);
    return host(Grid)->mapFromGlobal(QPoint(screen.X, screen.Y));
  }

  // Mouse. Separate clicks are a moment apart, so that two of them never make a double click.
  void click(QPoint At, int Grid = 0, Qt::KeyboardModifiers Modifiers = Qt::NoModifier,
             Qt::MouseButton Button = Qt::LeftButton) {
    QTest::mouseClick(host(Grid), Button, Modifiers, At);
    pause();
  }
  void clickCell(int Row, int Col, int Grid = 0, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    click(cellPoint(Row, Col, Grid), Grid, Modifiers);
  }
  // A click on the title of Col, in the column title strip (a grid that shows one).
  void clickColumnTitle(int Col, int Grid = 0) {
    TInnerPanel* strip = grid(Grid).ColTitlePanel();
    const TRect cell = grid(Grid).GetCellRect(0, Col);
    const TPoint screen = strip->ClientToScreen({(cell.Left + cell.Right) / 2, grid(Grid).TitleHeight() / 2});
    click(host(Grid)->mapFromGlobal(QPoint(screen.X, screen.Y)), Grid);
  }
  // The filter button of Col, in the bottom right corner of its title (under qgoShowFilter).
  QPoint filterButton(int Col, int Grid = 0) {
    TInnerPanel* strip = grid(Grid).ColTitlePanel();
    const TRect cell = grid(Grid).GetCellRect(0, Col);
    const TPoint screen = strip->ClientToScreen({cell.Right - 3 - 8, grid(Grid).TitleHeight() - 3 - 8});
    return host(Grid)->mapFromGlobal(QPoint(screen.X, screen.Y));
  }
  void doubleClick(QPoint At, int Grid = 0) {
    QTest::mouseClick(host(Grid), Qt::LeftButton, Qt::NoModifier, At);
    QTest::mouseDClick(host(Grid), Qt::LeftButton, Qt::NoModifier, At);
    pause();
  }
  void doubleClickCell(int Row, int Col, int Grid = 0) { doubleClick(cellPoint(Row, Col, Grid), Grid); }
  // Press at From, move there in steps, release at To.
  void drag(QPoint From, QPoint To, int Grid = 0, int Steps = 4) {
    QWidget* w = host(Grid);
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, From);
    for (int i = 1; i <= Steps; ++i) {
      const QPoint p = From + (To - From) * i / Steps;
      QMouseEvent move(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(w, &move);
      settle();
    }
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, To);
    pause();
  }
  void hover(QPoint At, int Grid = 0) {
    QWidget* w = host(Grid);
    QMouseEvent move(QEvent::MouseMove, At, w->mapToGlobal(At), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    settle();
  }
  // One notch is 120; positive turns away from the user.
  void wheel(QPoint At, int Delta, int Grid = 0, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    QWidget* w = host(Grid);
    QWheelEvent event(At, w->mapToGlobal(At), QPoint(), QPoint(0, Delta), Qt::NoButton, Modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
    settle();
  }

  // Keys go where a person's keys go: to the widget that has Qt's keyboard focus. A journey
  // fails when no widget has it, as a person's typing would go nowhere.
  void key(Qt::Key Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr) << "no widget has the keyboard focus";
    QTest::keyClick(target, Key, Modifiers);
    settle();
  }
  void type(const QString& Text) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr) << "no widget has the keyboard focus";
    QTest::keyClicks(target, Text);
    settle();
  }

  // Runs what the input caused: posted messages, painting, timers that are due.
  static void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  // A person's pause between two actions: the clock moves past the double-click time.
  static void pause(int Ms = 800) {
    settle();
    VirtualClock::Advance(Ms);
    settle();
  }

  // What the window shows of a grid.
  QImage shot(int Grid = 0) {
    settle();
    return host(Grid)->grab().toImage();
  }

  QMainWindow window;
  std::vector<TQelHostWidget*> hosts;
  std::vector<TQelGrid*> grids;
};

// A click of the mouse on a point of a control of a form (or of another top-level window, a
// drop-down list) that shows in a Qt window of its own. The click lands at that point of the
// screen: the form must show on top there.
inline void ClickOnForm(TWinControl& Form, TControl* Control, TPoint At) {
  QWidget* window = HostWidgetOf(Form.Handle());
  ASSERT_NE(window, nullptr) << "the window shows in no Qt window";
  // A person waits for the window to show where the window manager placed it.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return screen::WindowAt(screen::PointOf(Control, At)) == window->windowHandle(); }, 2000))
      << "another window covers the form there";
  screen::Click(screen::PointOf(Control, At));
  JourneyWindow::pause();
}
inline void ClickMiddle(TWinControl& Form, TControl* Control) {
  ClickOnForm(Form, Control, {Control->Width() / 2, Control->Height() / 2});
}

// Replaces the text of an edit of a dialog as a person does: a click into it, all of it
// selected, the new text typed.
inline void TypeInto(TForm& Dialog, TControl* Edit, const QString& Text) {
  ClickMiddle(Dialog, Edit);
  screen::Key(Qt::Key_A, Qt::ControlModifier);
  screen::Key(Qt::Key_Delete);
  screen::Type(Text);
}

// How many pixels of an image, within Area, have the colour.
inline int CountColor(const QImage& Image, const QRect& Area, QColor Color) {
  int n = 0;
  const QRect r = Area & Image.rect();
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) n += Image.pixelColor(x, y).rgb() == Color.rgb();
  return n;
}

// A picture file of one colour, 60 x 40 pixels, written in place.
inline void PaintFile(const QString& Path, const QColor& Color) {
  QImage image(60, 40, QImage::Format_RGB32);
  image.fill(Color);
  ASSERT_TRUE(image.save(Path, "BMP"));
}

// Modal dialogs that show from now on are of the kind Form and worked by Act, as a person at
// them works them.
template <typename Form>
void WorkDialogs(std::function<void(Form&)> Act) {
  ModalFormService().Handler = [Act = std::move(Act)](TCustomForm* Shown) {
    auto* dialog = dynamic_cast<Form*>(Shown);
    ASSERT_NE(dialog, nullptr) << "another dialog shows";
    Act(*dialog);
  };
}

// The files the desktop is handed to open, recorded instead of opened while this lives.
struct OpenedFiles {
  OpenedFiles() {
    LinkService().Reset();
    LinkService().Opener = [this](const QUrl& Url) {
      paths.push_back(Url.toLocalFile());
      return true;
    };
  }
  ~OpenedFiles() { LinkService().Reset(); }
  std::vector<QString> paths;
};

// The buttons of the link page of a manual link, at their places: Update Now, Break Link (refused
// in the link box), Open Source (asking about the file of that name, answered Yes), then Escape.
inline void WorkTheLinkPagesButtons(TfrmObjectProperties& Dialog, const QString& FileName) {
  EXPECT_TRUE(Dialog.rbManual()->Checked());
  ClickMiddle(Dialog, Dialog.btnUpdateNow());
  ClickMiddle(Dialog, Dialog.btnBreakLink());
  ASSERT_EQ(MessageBoxService().Log().size(), 1u);
  EXPECT_EQ(MessageBoxService().Log()[0].Text, SCannotBreakLink);
  EXPECT_EQ(MessageBoxService().Log()[0].Caption, SLinkProperties);
  MessageBoxService().ScriptAnswers({IDYES});
  ClickMiddle(Dialog, Dialog.btnOpenSource());
  ASSERT_EQ(MessageBoxService().Log().size(), 2u);
  EXPECT_TRUE(MessageBoxService().Log()[1].Text.contains(QStringLiteral("\"%1\"").arg(FileName)));
  screen::Key(Qt::Key_Escape);
}

// Popups show as Qt menus and modal dialogs go to the journey, for as long as a journey runs.
struct Popups {
  Popups() { ShowQtPopupsInTestMode(true); }
  ~Popups() {
    ShowQtPopupsInTestMode(false);
    ModalFormService().Reset();
  }
};

// Picks the item Caption with the mouse from the Qt menu that Open pops up. The menu runs a
// loop of its own inside Open, so the pick waits on a timer for the menu to show.
inline void PickFromMenu(const QString& Caption, const std::function<void()>& Open) {
  QStringList seen;
  bool picked = false;
  QTimer timer;
  timer.setInterval(5);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || picked) return;
    picked = true;
    for (QAction* action : menu->actions()) {
      seen << action->text();
      if (action->text() != Caption) continue;
      QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
      return;
    }
    menu->close();
  });
  timer.start();
  Open();
  timer.stop();
  EXPECT_TRUE(picked) << "no menu popped up";
  EXPECT_TRUE(seen.contains(Caption)) << Caption.toStdString() << " not in " << seen.join(" | ").toStdString();
}

}  // namespace qel::journeys
