// A grid bound to the records of a table between a caption row and a totals row, as a person
// works it: the records keep the order the person gave them when a record is added, the
// auto-filter keeps to the records, a refused post changes no filter, and leaving the records
// for the caption or totals posts what was typed.
#include <gtest/gtest.h>

#include <functional>

#include "grid/data/FilterTexts.h"
#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "platform/windows/Menus.h"
#include "tests/grid/data/BindingFixture.h"

namespace qel::testing {
namespace {

class GridBindingUserOrder : public BindingFixture {
 protected:
  GridBindingUserOrder() {
    Exec({"CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT UNIQUE, qty INTEGER)",
          "INSERT INTO items VALUES (1, 'a', 30), (2, 'b', 10), (3, 'c', 50), (4, 'd', 20), (5, 'e', 40)"});
    grid->SetOptions(grid->Options() | GridOptionBit(qgoEditing) | GridOptionBit(qgoCanAppend) |
                     GridOptionBit(qgoCanInsert) | GridOptionBit(qgoAutoCalFormula));
    grid->SetRows(3);
    grid->SetCols(2);
    grid->SetTitleRows(1);
    grid->SetFooterRows(1);
    grid->Cells(0, 0)->SetText(QStringLiteral("Name"));
    grid->Cells(0, 1)->SetText(QStringLiteral("Qty"));
    grid->Columns(0)->SetFieldName(QStringLiteral("name"));
    grid->Columns(1)->SetFieldName(QStringLiteral("qty"));
    items = Bind(QStringLiteral("items"));
    // The total under the records; the name column stays blank there.
    grid->Cells(Footer(), 1)->SetText(QStringLiteral("=SUM(B2:B6)"));
    driver.focus(grid);
  }
  int Footer() const { return grid->Rows() - 1; }
  int LastRecordRow() const { return grid->Rows() - 2; }
  // Each body row's record as its name and quantity, top to bottom.
  QString Body() {
    QStringList rows;
    for (int r = grid->TitleRows(); r < grid->Rows() - grid->FooterRows(); ++r)
      rows << grid->GetCellText(r, 0) + grid->GetCellText(r, 1);
    return rows.join(u' ');
  }
  int RowOf(const QString& Name) {
    for (int r = grid->TitleRows(); r < grid->Rows() - grid->FooterRows(); ++r)
      if (grid->GetCellText(r, 0) == Name) return r;
    return -1;
  }
  // The names of the rows that show, the caption and the total's row among them.
  QString Shown() {
    QStringList shown;
    for (int r = 0; r < grid->Rows(); ++r)
      if (grid->RowVisible(r)) shown << (r == Footer() ? QStringLiteral("total") : grid->GetCellText(r, 0));
    return shown.join(u' ');
  }
  QString Names() { return ReadBack(QStringLiteral("SELECT name FROM items ORDER BY id")).replace(u'\n', u' '); }
  // Types Text into (Row, Col) through the line editor, which stays open.
  void TypeInto(int Row, int Col, const QString& Text) {
    grid->SetFocusCell(Row, Col);
    driver.type(Text);
    driver.pump();
  }
  void Key(WORD Vk) {
    driver.key(Vk);
    driver.pump();
  }

  TSqlDataSet* items = nullptr;
};

// Sorted by quantity, largest first: a new record (Down on the last record, or Insert on one in
// the middle) gets a row after the others, and the rows keep that order whether the record is
// posted (by leaving it, or by a filter that first ends it) or dropped (Escape, or a click on
// another record before anything was typed). The sort mark stays.
TEST_F(GridBindingUserOrder, ANewRecordJoinsTheRowsInTheOrderThePersonChose) {
  enum TEnd { Enter, ClickOnC, Escape, Filter };
  struct Case {
    const char* what;
    WORD start;        // VK_DOWN on the last record, VK_INSERT on the record 'a'
    const char* name;  // typed into the new record; empty: nothing
    TEnd end;
    const char* body;
    const char* names;
  };
  const Case cases[] = {
      {"Down, a name typed, Enter", VK_DOWN, "f", Enter, "c50 e40 a30 d20 b10 f", "a b c d e f"},
      {"Down, a name typed, a click on c", VK_DOWN, "f", ClickOnC, "c50 e40 a30 d20 b10 f", "a b c d e f"},
      {"Down, a name typed, a filter", VK_DOWN, "f", Filter, "c50 e40 a30 d20 b10 f", "a b c d e f"},
      {"Down, Escape", VK_DOWN, "", Escape, "c50 e40 a30 d20 b10", "a b c d e"},
      {"Down, a click on c", VK_DOWN, "", ClickOnC, "c50 e40 a30 d20 b10", "a b c d e"},
      {"Insert on a, a name typed, Enter", VK_INSERT, "f", Enter, "c50 e40 a30 d20 b10 f", "a b c d e f"},
      {"Insert on a, Escape", VK_INSERT, "", Escape, "c50 e40 a30 d20 b10", "a b c d e"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case on the table as it was: the record added before goes, and the rows are laid
    // in table order again.
    Exec({"DELETE FROM items WHERE id > 5"});
    items->Close();
    items->Open();
    grid->ResetFilter();
    ASSERT_TRUE(grid->Sort(1, false));
    ASSERT_EQ(Body(), QStringLiteral("c50 e40 a30 d20 b10"));
    const int rows = grid->Rows();
    grid->SetFocusCell(c.start == VK_DOWN ? LastRecordRow() : RowOf(QStringLiteral("a")), 0);
    Key(c.start);
    ASSERT_EQ(grid->Rows(), rows + 1);
    EXPECT_EQ(Body(), QStringLiteral("c50 e40 a30 d20 b10 "));
    EXPECT_EQ(grid->Row(), LastRecordRow()) << "the focus on the new record's row";
    if (*c.name) driver.type(QString::fromLatin1(c.name));
    driver.pump();
    switch (c.end) {
      case Enter: Key(VK_RETURN); break;
      case Escape: Key(VK_ESCAPE); break;
      case ClickOnC: {
        const TRect r = grid->GetCellRect(RowOf(QStringLiteral("c")), 1);
        driver.click(grid, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        driver.pump();
        break;
      }
      case Filter:
        grid->Columns(0)->SetFilterType(ftNonBlanks);
        grid->DoFilter();
        break;
    }
    EXPECT_EQ(MessageBoxes(), 0);
    EXPECT_EQ(Body(), QString::fromLatin1(c.body));
    EXPECT_EQ(Names(), QString::fromLatin1(c.names));
    EXPECT_EQ(grid->SortColumn(), 1);
    EXPECT_FALSE(grid->SortingColASC());
  }
}

// The caption row and the total's row are no records: a filter of a bound grid neither offers
// their texts nor hides them, whatever the filter keeps of the records.
TEST_F(GridBindingUserOrder, TheAutoFilterKeepsToTheRecords) {
  const TFilterTexts texts = TFilterTexts::Collect(*grid, 0);
  QStringList offered;
  for (int i = 0; i < texts.Count(); ++i) offered << texts.Text(i);
  EXPECT_EQ(offered.join(u' '), QStringLiteral("(全部) a b c d e (空白)"));

  struct Case {
    const char* what;
    int col;
    std::function<void(TQelColumn&)> set;
    const char* shown;
  };
  const Case cases[] = {
      {"every name but the blanks", 0,
       [&](TQelColumn& Column) {
         TFilterTexts chosen = TFilterTexts::Collect(*grid, 0);
         chosen.SetState(chosen.BlanksEntry(), TFilterTexts::NotShown);
         chosen.AssignTo(*Column.TextFilterList());
         Column.SetFilterType(ftByText);
       },
       "Name a b c d e total"},
      {"names that are not blank", 0, [](TQelColumn& Column) { Column.SetFilterType(ftNonBlanks); },
       "Name a b c d e total"},
      {"the name b", 0,
       [](TQelColumn& Column) {
         Column.SetCustomFilter(fcEquals, QStringLiteral("b"), false);
         Column.SetFilterType(ftCustom);
       },
       "Name b total"},
      {"the two largest quantities", 1,
       [](TQelColumn& Column) {
         Column.SetTop10Filter(true, 2, true);
         Column.SetFilterType(ftTop10);
       },
       "Name c e total"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    grid->ResetFilter();
    c.set(*grid->Columns(c.col));
    grid->DoFilter();
    EXPECT_EQ(Shown(), QString::fromLatin1(c.shown));
  }
}

// A name the table already holds is typed into a record, and a filter is then chosen from the
// column's filter menu: the database refuses the post, the person is told, and neither the rows
// nor the column's filter change (no dialog opens either). The record keeps what was typed.
TEST_F(GridBindingUserOrder, ARefusedPostChangesNoFilter) {
  grid->SetGridType(gtExcel);
  grid->SetOptions(grid->Options() | GridOptionBit(qgoShowFilter));
  driver.pump();
  struct Case {
    const char* what;
    int item;  // of the filter menu
  };
  for (const Case c : {Case{"(非空白)", 4}, Case{"更多...", 6}}) {
    SCOPED_TRACE(c.what);
    MessageBoxService().Reset();
    ModalFormService().Reset();
    TypeInto(1, 0, QStringLiteral("b"));
    OpenedPopups().clear();
    const TRect title = grid->GetCellRect(0, 0);
    driver.click(grid->ColTitlePanel(), title.Right - 3 - 8, grid->TitleHeight() - 3 - 8);
    ASSERT_EQ(OpenedPopups().size(), 1u);
    OpenedPopups().back()->Items()->Items(c.item)->Click();
    driver.pump();
    EXPECT_EQ(MessageBoxes(), 1);
    EXPECT_TRUE(ModalFormService().Log().empty());
    EXPECT_EQ(grid->Columns(0)->FilterType(), ftAll);
    EXPECT_EQ(Shown(), QStringLiteral("Name b b c d e total"));
    EXPECT_EQ(items->State(), dsEdit);
    EXPECT_EQ(Names(), QStringLiteral("a b c d e"));
    items->Cancel();
    driver.pump();
  }
}

// Enter on the last record goes down into the totals, Up on the first record up into the
// caption, and a click or the program takes the focus there: each posts the record left. A post
// the database refuses keeps the focus on the record, which keeps what was typed until Escape.
TEST_F(GridBindingUserOrder, LeavingTheRecordsForTheCaptionOrTheTotalsPostsTheRecord) {
  struct Case {
    const char* what;
    int from;  // the record's row
    std::function<void()> leave;
    int to;
  };
  const Case cases[] = {
      {"Enter on the last record", 5, [&] { Key(VK_RETURN); }, 6},
      {"Up on the first record", 1, [&] { Key(VK_UP); }, 0},
      {"a click on the total", 5,
       [&] {
         const TRect r = grid->GetCellRect(Footer(), 1);
         driver.click(grid, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
         driver.pump();
       },
       6},
      {"the program's SetFocusCell", 3, [&] { grid->SetFocusCell(0, 1); }, 0},
      {"the program's Row", 3, [&] { grid->SetRow(6); }, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MessageBoxService().Reset();
    const QString record = grid->GetCellText(c.from, 0);
    // The name of the record d, which no case changes: refused.
    const QString taken = QStringLiteral("d");
    TypeInto(c.from, 0, taken);
    c.leave();
    EXPECT_EQ(MessageBoxes(), 1);
    EXPECT_EQ(grid->Row(), c.from);
    EXPECT_EQ(items->State(), dsEdit);
    EXPECT_EQ(grid->GetCellText(c.from, 0), taken);
    Key(VK_ESCAPE);
    EXPECT_EQ(items->State(), dsBrowse);
    EXPECT_EQ(grid->GetCellText(c.from, 0), record);
    // Mended: posted on the way out.
    TypeInto(c.from, 0, record + QStringLiteral("x"));
    c.leave();
    EXPECT_EQ(MessageBoxes(), 1);
    EXPECT_EQ(grid->Row(), c.to);
    EXPECT_EQ(items->State(), dsBrowse);
    EXPECT_EQ(ReadBack(QStringLiteral("SELECT name FROM items WHERE id = %1").arg(c.from)), record + QStringLiteral("x"));
    EXPECT_EQ(grid->Cells(0, 0)->Text(), QStringLiteral("Name"));
  }
}

}  // namespace
}  // namespace qel::testing
