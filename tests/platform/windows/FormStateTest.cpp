// A form shown maximised, a form that stays above the application's other windows, and a form
// whose window the user moves.
#include <gtest/gtest.h>

#include <QWidget>

#include "platform/testing/Harness.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Host.h"

namespace qel::testing {
namespace {

// Sets a state on a form and checks it on the Qt widget that shows the form, then moves that
// widget and checks the form. Each test shows the form and pumps the driver before it asks
// HostWidgetOf for the widget. The widget is asserted non-null before its flags or geometry are
// used.
TEST(FormState, AMaximisedFormTakesTheWorkAreaAndShowsMaximised) {
  Driver driver;
  TForm form(nullptr);
  form.SetBounds(10, 10, 200, 100);
  EXPECT_EQ(form.WindowState(), wsNormal);
  form.SetWindowState(wsMaximized);
  // The bounds change with SetWindowState, before the form is shown.
  EXPECT_EQ(form.BoundsRect(), Screen()->WorkAreaRect());
  form.Show();
  driver.pump();
  QWidget* window = HostWidgetOf(form.Handle());
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isMaximized());
  EXPECT_FALSE(window->windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST(FormState, AStayOnTopFormsWindowStaysAboveTheOthers) {
  Driver driver;
  TForm form(nullptr);
  form.SetBounds(10, 10, 200, 100);
  form.SetFormStyle(fsStayOnTop);
  form.Show();
  driver.pump();
  EXPECT_TRUE(form.WindowExStyle() & WS_EX_TOPMOST);
  QWidget* window = HostWidgetOf(form.Handle());
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(window->isMaximized());
}

TEST(FormState, AFormTakesThePlaceTheUserMovesOrSizesItsWindowTo) {
  Driver driver;
  TForm form(nullptr);
  form.SetBounds(10, 10, 200, 100);
  form.Show();
  driver.pump();
  QWidget* window = HostWidgetOf(form.Handle());
  ASSERT_NE(window, nullptr);
  // From (10, 10, 200, 100) the places change position alone, then size alone, then both.
  for (const QRect& placed : {QRect(40, 50, 200, 100), QRect(40, 50, 260, 120), QRect(5, 7, 90, 80)}) {
    window->setGeometry(placed);
    driver.pump();
    EXPECT_EQ(QRect(form.Left(), form.Top(), form.Width(), form.Height()), placed);
  }
}

}  // namespace
}  // namespace qel::testing
