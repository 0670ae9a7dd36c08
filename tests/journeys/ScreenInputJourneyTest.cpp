// The journeys' screen-position input finds the window a person would hit: the one on top, not
// one behind it nor one a modal window blocks; an open popup takes the click, and one outside it
// closes it without reaching the window below; keys follow the click.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

#include "ScreenInput.h"

namespace qel::journeys {
namespace {

// A window that counts the presses and keys it takes.
class Recorder : public QWidget {
 public:
  explicit Recorder(QRect Geometry, Qt::WindowFlags Flags = Qt::Window) : QWidget(nullptr, Flags) {
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(Geometry);
  }
  void showOnScreen() {
    show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(this));
    screen::Settle();
  }
  // A point of the screen inside the window, away from its edges.
  QPoint inside(QPoint Offset = {20, 20}) const { return mapToGlobal(Offset); }

  int presses = 0;
  QString typed;

 protected:
  // A popup closes itself at a press outside it.
  void mousePressEvent(QMouseEvent* e) override {
    ++presses;
    QWidget::mousePressEvent(e);
  }
  void keyPressEvent(QKeyEvent* e) override { typed += e->text(); }
};

TEST(ScreenInputJourney, TheWindowOnTopTakesTheClickAndTheKeys) {
  Recorder below({100, 100, 300, 200});
  below.showOnScreen();
  Recorder above({150, 130, 300, 200});
  above.showOnScreen();
  // A point that both windows cover.
  const QPoint both = above.inside({30, 30});
  ASSERT_TRUE(below.rect().contains(below.mapFromGlobal(both)));
  screen::TypeAt(both, "ab");
  EXPECT_EQ(above.presses, 1);
  EXPECT_EQ(above.typed, QStringLiteral("ab"));
  EXPECT_EQ(below.presses, 0);
  // A click where only the window below shows activates it and takes the keys.
  screen::TypeAt(below.inside({5, 5}), "c");
  EXPECT_EQ(below.presses, 1);
  EXPECT_EQ(below.typed, QStringLiteral("c"));
  // Raised, it takes the clicks where both lie; the offscreen platform stacks no windows.
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
  below.raise();
  screen::Settle();
  EXPECT_TRUE(QTest::qWaitFor([&] { return screen::WindowAt(both) == below.windowHandle(); }, 1000));
  screen::Click(both);
  EXPECT_EQ(below.presses, 2);
  EXPECT_EQ(above.presses, 1);
}

TEST(ScreenInputJourney, AModalWindowKeepsTheClickFromTheWindowBehindIt) {
  Recorder main({100, 100, 400, 300});
  main.showOnScreen();
  Recorder dialog({450, 150, 200, 150}, Qt::Dialog);
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.showOnScreen();
  screen::Click(main.inside());
  EXPECT_EQ(main.presses, 0);
  screen::Click(dialog.inside());
  EXPECT_EQ(dialog.presses, 1);
}

TEST(ScreenInputJourney, APopupTakesItsClickAndOneOutsideOnlyClosesIt) {
  Recorder main({100, 100, 400, 300});
  main.showOnScreen();
  auto popup = std::make_unique<Recorder>(QRect(main.inside({40, 40}), QSize(100, 80)), Qt::Popup);
  popup->showOnScreen();
  screen::Click(popup->inside({10, 10}));
  EXPECT_EQ(popup->presses, 1);
  EXPECT_TRUE(popup->isVisible());
  screen::Key(Qt::Key_X);
  EXPECT_EQ(popup->typed, QStringLiteral("x"));
  // Outside: the popup closes and the window below gets nothing; the next click reaches it.
  screen::Click(main.inside({300, 250}));
  EXPECT_FALSE(popup->isVisible());
  EXPECT_EQ(main.presses, 0);
  screen::Click(main.inside({300, 250}));
  EXPECT_EQ(main.presses, 1);
}

}  // namespace
}  // namespace qel::journeys
