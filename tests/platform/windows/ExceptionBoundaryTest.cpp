// Exceptions that reach the boundary between Qt's event loop and the window system.
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include "Probe.h"
#include "platform/core/Exceptions.h"
#include "platform/services/MessageBoxes.h"
#include "platform/windows/ExtCtrls.h"
#include "platform/windows/WinApi.h"

#include <new>
#include <stdexcept>
#include <utility>

namespace qel::testing {
namespace {

// The Qt window that shows a top-level window of ours.
QWidget* QtWindowOf(TWinControl* window) {
  const QRect bounds(window->Left(), window->Top(), window->Width(), window->Height());
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible() && widget->geometry() == bounds) return widget;
  }
  return nullptr;
}

void PressInside(QWidget* widget) {
  const QPointF local(30, 30);
  QMouseEvent press(QEvent::MouseButtonPress, local, widget->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  EXPECT_NO_THROW(QApplication::sendEvent(widget, &press));
}

TEST(ExceptionBoundaryTest, AnExceptionFromAQtEventHandlerGoesToTheApplication) {
  Driver driver;
  ShownForm shown;
  QWidget* qtWindow = QtWindowOf(shown.form.get());
  ASSERT_NE(qtWindow, nullptr);
  shown.probe->onMessage = [](UINT msg) {
    if (msg == WM_LBUTTONDOWN) throw EInvalidOperation(QStringLiteral("Pressed too hard"));
  };
  MessageBoxService().Reset();

  // Without a handler of its own the application shows the text in a box.
  PressInside(qtWindow);
  ASSERT_EQ(MessageBoxService().Log().size(), 1u);
  EXPECT_EQ(MessageBoxService().Log()[0].Text, QStringLiteral("Pressed too hard"));
  EXPECT_EQ(MessageBoxService().Log()[0].Flags, MB_OK | MB_ICONSTOP);

  // OnException takes the place of the box (a while later, so that this is no double click).
  driver.advance(1000);
  QStringList handled;
  Application()->OnException = [&](TObject*, const std::exception& e) { handled << QString::fromUtf8(e.what()); };
  PressInside(qtWindow);
  Application()->OnException = nullptr;
  EXPECT_EQ(handled, QStringList({"Pressed too hard"}));
  EXPECT_EQ(MessageBoxService().Log().size(), 1u);
  MessageBoxService().Reset();
}

// The message loop delivers each posted message, timer and paint on its own: whatever one
// handler raises, of any type, goes to the application, and the others of the same pass still
// run, and the pump itself raises nothing into whatever ran it (Qt's event loop, a Qt event).
TEST(ExceptionBoundaryTest, EachDeliveryOfTheMessageLoopStopsItsOwnException) {
  Driver driver;
  ShownForm shown;
  MessageBoxService().Reset();
  QStringList delivered;
  TComponent owner(nullptr);
  const auto addTimer = [&](const QString& name, bool raises) {
    auto* timer = new TTimer(&owner);
    timer->SetInterval(50);
    timer->OnTimer = [&delivered, name, raises](TObject*) {
      delivered << name;
      if (raises) throw std::runtime_error("The watched file is gone");
    };
  };
  addTimer(QStringLiteral("failing timer"), true);
  addTimer(QStringLiteral("timer"), false);
  bool paintRaised = false;
  shown.probe->onMessage = [&](UINT msg) {
    if (msg == WM_USER) throw std::bad_alloc();
    if (msg == WM_USER + 1) delivered << QStringLiteral("posted");
    if (msg == WM_PAINT && !std::exchange(paintRaised, true)) {
      delivered << QStringLiteral("paint");
      throw EInvalidOperation(QStringLiteral("Cannot paint"));
    }
  };
  PostMessage(shown.probe->Handle(), WM_USER, 0, 0);
  PostMessage(shown.probe->Handle(), WM_USER + 1, 0, 0);
  shown.probe->Invalidate();

  EXPECT_NO_THROW(driver.advance(50));
  EXPECT_EQ(delivered, QStringList({"posted", "failing timer", "timer", "paint"}));
  QStringList shownTexts;
  for (const auto& box : MessageBoxService().Log()) shownTexts << box.Text;
  EXPECT_EQ(shownTexts, QStringList({"std::bad_alloc", "The watched file is gone", "Cannot paint"}));
  MessageBoxService().Reset();
}

}  // namespace
}  // namespace qel::testing
