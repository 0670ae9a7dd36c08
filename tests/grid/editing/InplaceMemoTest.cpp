// The memo editor as a user drives it: Enter breaks the line, Up and Down move between the
// lines, Tab leaves the cell, typing opens it after the text, and closing it stores the lines.
#include <gtest/gtest.h>

#include "grid/editing/InplaceMemo.h"
#include "tests/grid/editing/EditorFixture.h"

namespace qel::testing {
namespace {

struct MemoFixture : EditorFixture {
  TCellInfo* memo;
  MemoFixture() {
    grid->SetRowHeight(1, 60);
    memo = cell(ctMemo, QStringLiteral("first"));
    memo->SetWordWrap(true);
  }
  TInplaceMemo* editor() { return editing.MemoEditor(); }
};

TEST(InplaceMemo, EnterBreaksTheLineAndUpAndDownMoveBetweenTheLines) {
  MemoFixture f;
  f.open();
  ASSERT_NE(f.editor(), nullptr);
  ASSERT_TRUE(f.shows(f.editor()));
  EXPECT_EQ(f.editor()->Text(), QStringLiteral("first"));
  f.key(VK_RETURN);
  f.driver.type(QStringLiteral("second"));
  f.driver.pump();
  EXPECT_EQ(f.editor()->Text(), QStringLiteral("first\r\nsecond"));
  EXPECT_EQ(f.memo->Text(), QStringLiteral("first\r\nsecond"));  // the cell reads the open memo
  f.key(VK_UP);
  f.driver.type(QStringLiteral("!"));
  f.key(VK_DOWN);
  f.key(VK_END);
  f.driver.type(QStringLiteral("?"));
  f.driver.pump();
  EXPECT_EQ(f.editor()->Text(), QStringLiteral("first!\r\nsecond?"));
  EXPECT_EQ(TPoint(f.grid->Col(), f.grid->Row()), TPoint(1, 1));
  EXPECT_TRUE(f.shows(f.editor()));
}

TEST(InplaceMemo, TabLeavesTheCellAndTheLinesAreStored) {
  MemoFixture f;
  f.open();
  f.key(VK_RETURN);
  f.driver.type(QStringLiteral("second"));
  f.key(VK_TAB);
  EXPECT_EQ(TPoint(f.grid->Col(), f.grid->Row()), TPoint(2, 1));
  EXPECT_FALSE(f.shows(f.editor()));
  EXPECT_EQ(f.memo->StoredText(), QStringLiteral("first\r\nsecond"));
}

TEST(InplaceMemo, TypingOpensTheMemoAfterItsTextAndLeftThenMovesTheFocus) {
  MemoFixture f;
  f.driver.type(QStringLiteral("s"));
  f.driver.pump();
  ASSERT_TRUE(f.shows(f.editor()));
  EXPECT_EQ(f.editor()->Text(), QStringLiteral("firsts"));
  f.key(VK_LEFT);
  EXPECT_EQ(TPoint(f.grid->Col(), f.grid->Row()), TPoint(0, 1));
  EXPECT_EQ(f.memo->StoredText(), QStringLiteral("firsts"));
}

TEST(InplaceMemo, TextOutsideTheAnsiCodePageSurvivesAnEdit) {
  MemoFixture f;
  const QString text = QStringLiteral("€ 😀 ñ");
  f.memo->SetText(text);
  f.open();
  f.key(VK_END, {ssCtrl});
  f.driver.type(QStringLiteral("ü"));
  f.key(VK_TAB);
  EXPECT_EQ(f.memo->StoredText(), text + QStringLiteral("ü"));
}

}  // namespace
}  // namespace qel::testing
