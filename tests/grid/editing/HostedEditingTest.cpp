// Editing a grid that an application hosts in a Qt window (TQelHostWidget, no form of ours),
// worked through Qt's own input events as a person's keys and clicks arrive.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "foundation/QelConsts.h"
#include "grid/editing/InplaceEditorList.h"
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/testing/Harness.h"
#include "platform/windows/Forms.h"
#include "platform/windows/QelHostWidget.h"
#include "platform/windows/WinApi.h"

namespace qel::testing {
namespace {

class HostedEditingTest : public ::testing::Test {
 protected:
  HostedEditingTest() {
    window.resize(480, 320);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    host = new TQelHostWidget;
    layout->addWidget(host);
    grid = new TQelGrid(nullptr);
    host->SetControl(grid);
    grid->SetRows(8);
    grid->SetCols(4);
    window.show();
    QApplication::setActiveWindow(&window);
    host->setFocus();
    driver.pump();
  }

  QPoint cellPoint(int row, int col) {
    const TRect r = grid->GetCellRect(row, col);
    const TPoint screen = grid->ClientToScreen({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    return host->mapFromGlobal(QPoint(screen.X, screen.Y));
  }
  void mouse(QEvent::Type type, QPoint at) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, host->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(host, &event);
  }
  void click(int row, int col) {
    mouse(QEvent::MouseButtonPress, cellPoint(row, col));
    mouse(QEvent::MouseButtonRelease, cellPoint(row, col));
    driver.advance(1000);  // the next click is no double click
    driver.pump();
  }
  // A key goes to the widget that has Qt's keyboard focus, as a person's key does.
  void key(Qt::Key k, const QString& text = {}) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_EQ(target, host) << "the keyboard is not with the grid's widget";
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
    driver.pump();
  }
  bool editorShows() { return grid->EditorOn(gekMask, 1, 1, true); }

  Driver driver;
  QWidget window;
  TQelHostWidget* host = nullptr;
  TQelGrid* grid = nullptr;
};

// Enter, Tab and Esc each close the editor; the keys after it move about the grid again.
TEST_F(HostedEditingTest, TheKeyboardComesBackToTheGridWhenTheEditorCloses) {
  struct Case {
    Qt::Key close;
    QString stored;
  };
  for (const Case& c : {Case{Qt::Key_Return, "7"}, Case{Qt::Key_Tab, "7"}, Case{Qt::Key_Escape, ""}}) {
    grid->Cells(1, 1)->SetText(QString());
    click(1, 1);
    key(Qt::Key_7, QStringLiteral("7"));
    ASSERT_TRUE(editorShows());
    key(c.close);
    EXPECT_FALSE(editorShows()) << c.close;
    EXPECT_TRUE(grid->Focused()) << c.close;
    EXPECT_EQ(grid->Cells(1, 1)->Text(), c.stored) << c.close;
    const int row = grid->Row();
    key(Qt::Key_Down);
    EXPECT_EQ(grid->Row(), row + 1) << c.close;
  }
}

// A commit that raises (a formula that reads its own cell) leaves the edit open with what was
// typed, tells the application, and the edit can then be mended or given up as any other.
TEST_F(HostedEditingTest, ACommitThatRaisesKeepsTheEditOpen) {
  QStringList reported;
  Application()->OnException = [&](TObject*, const std::exception& e) { reported << QString::fromUtf8(e.what()); };
  const QString self = ColToText(1) + QStringLiteral("2");
  for (const bool giveUp : {true, false}) {
    reported.clear();
    grid->Cells(1, 1)->SetText(QStringLiteral("4"));
    click(0, 0);
    click(1, 1);
    for (QChar c : QStringLiteral("=") + self) key(Qt::Key_unknown, QString(c));
    key(Qt::Key_Return);
    EXPECT_EQ(reported, QStringList{LoadResString(SCircularReference)});
    EXPECT_TRUE(grid->Editing());
    ASSERT_TRUE(editorShows());
    EXPECT_EQ(grid->EditorText(gekMask), QStringLiteral("=") + self);
    if (giveUp) {
      key(Qt::Key_Escape);
      EXPECT_EQ(grid->Cells(1, 1)->Text(), QStringLiteral("4"));
    } else {
      key(Qt::Key_Backspace);
      key(Qt::Key_5, QStringLiteral("5"));  // reads B5, an empty cell
      key(Qt::Key_Return);
      EXPECT_EQ(grid->Cells(1, 1)->FormulaValue().ToString(), QStringLiteral("0"));
    }
    EXPECT_FALSE(grid->Editing()) << giveUp;
    EXPECT_FALSE(editorShows()) << giveUp;
    EXPECT_TRUE(grid->Focused()) << giveUp;
    EXPECT_EQ(reported.size(), 1) << giveUp;
  }
  Application()->OnException = nullptr;
}

}  // namespace
}  // namespace qel::testing
