// A grid bound to a table longer than the first block of records its data set knows: the body
// shows the records found so far, grows as the user scrolls or moves towards its end, and holds
// every record once the user goes to the end.
#include <gtest/gtest.h>

#include <functional>

#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "platform/core/Streams.h"
#include "platform/services/Clipboard.h"
#include "platform/windows/WinApi.h"
#include "tests/grid/data/BindingFixture.h"

namespace qel::testing {
namespace {

constexpr int kLongTableRecords = 3000;
constexpr int kFirstKnownRecords = 1024;

class GridBindingGrowth : public BindingFixture {
 protected:
  GridBindingGrowth() {
    Exec({"CREATE TABLE long (id INTEGER PRIMARY KEY, name TEXT)",
          "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2999) "
          "INSERT INTO long SELECT 2 * i + 5, 'n' || i FROM n"});
    grid->SetRows(3);
    grid->SetCols(2);
    grid->SetTitleRows(1);
    grid->SetFooterRows(1);
    grid->Cells(0, 1)->SetText(QStringLiteral("名称"));
    grid->Cells(2, 1)->SetText(QStringLiteral("合计"));
    grid->Columns(1)->SetFieldName(QStringLiteral("name"));
    dataSet = Bind(QStringLiteral("long"));
    driver.focus(grid);
    driver.pump();
  }
  int BodyRows() const { return grid->Rows() - grid->TitleRows() - grid->FooterRows(); }
  int LastBodyRow() const { return grid->Rows() - grid->FooterRows() - 1; }
  // The last record shows in the last body row, on screen, above the footer.
  void ExpectTheLastRecordShown() {
    EXPECT_EQ(BodyRows(), kLongTableRecords);
    EXPECT_EQ(grid->GetCellText(LastBodyRow(), 1), QStringLiteral("n2999"));
    EXPECT_EQ(grid->GetCellText(grid->Rows() - 1, 1), QStringLiteral("合计"));
    EXPECT_LE(grid->TopRow(), LastBodyRow());
    EXPECT_GE(grid->LastVisibleRow(), LastBodyRow());
    EXPECT_EQ(dataSet->RecordCount(), kLongTableRecords);
  }

  // Opens the data set afresh: the body holds the first block of records found.
  void Reopen() {
    dataSet->Close();
    dataSet->Open();
    driver.pump();
    ASSERT_EQ(BodyRows(), kFirstKnownRecords);
  }

  TSqlDataSet* dataSet = nullptr;
};

TEST_F(GridBindingGrowth, TheBodyShowsTheFirstRecordsFoundWithoutCountingTheTable) {
  EXPECT_EQ(BodyRows(), kFirstKnownRecords);
  EXPECT_FALSE(dataSet->AllRecordsKnown());
  EXPECT_EQ(grid->GetCellText(1, 1), QStringLiteral("n0"));
  EXPECT_EQ(grid->GetCellText(LastBodyRow(), 1), QStringLiteral("n1023"));
  EXPECT_EQ(grid->GetCellText(grid->Rows() - 1, 1), QStringLiteral("合计"));
}

// Every way a user goes to the end shows the last record, with the footer below it.
TEST_F(GridBindingGrowth, GoingToTheEndShowsTheLastRecord) {
  struct Case {
    const char* way;
    void (*go)(Driver&, TQelGrid*);
  };
  const Case cases[] = {
      {"Ctrl+End", [](Driver& d, TQelGrid*) { d.key(VK_END, TShiftState{ssCtrl}); }},
      {"End", [](Driver& d, TQelGrid*) { d.key(VK_END); }},
      {"the scroll bar's bottom", [](Driver& d, TQelGrid* g) { d.scroll(g, SB_VERT, SB_BOTTOM); }},
      {"the thumb dragged to the bottom",
       [](Driver& d, TQelGrid* g) {
         int low = 0, high = 0;
         GetScrollRange(g->Handle(), SB_VERT, &low, &high);
         d.dragThumb(g, SB_VERT, {high / 2, high});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way);
    ASSERT_NO_FATAL_FAILURE(Reopen());
    c.go(driver, grid);
    driver.pump();
    ExpectTheLastRecordShown();
  }
}

// Paging down near the end of the records found so far finds the next block; the view stays
// where the user took it.
TEST_F(GridBindingGrowth, ScrollingTowardsTheEndGrowsTheBodyABlockAtATime) {
  int pages = 0;
  while (BodyRows() == kFirstKnownRecords && pages < 500) {
    driver.key(VK_NEXT);
    ++pages;
  }
  driver.pump();
  EXPECT_EQ(BodyRows(), 2 * kFirstKnownRecords);
  EXPECT_GT(grid->TopRow(), kFirstKnownRecords - 100);
  EXPECT_LE(grid->TopRow(), kFirstKnownRecords);
  EXPECT_EQ(grid->GetCellText(kFirstKnownRecords + 1, 1), QStringLiteral("n1024"));
  EXPECT_FALSE(dataSet->AllRecordsKnown());

  // Down from the last record found moves on to the next one instead of appending.
  grid->SetFocusCell(LastBodyRow(), 1);
  driver.key(VK_DOWN);
  driver.pump();
  EXPECT_EQ(grid->Row(), 2 * kFirstKnownRecords + 1);
  EXPECT_EQ(dataSet->RecNo(), 2 * kFirstKnownRecords + 1);
  EXPECT_EQ(grid->GetCellText(grid->Row(), 1), QStringLiteral("n2048"));
  EXPECT_EQ(dataSet->State(), dsBrowse);
  EXPECT_EQ(BodyRows(), kLongTableRecords);
}

// The data set moved past the records found (a navigator, the program): the body grows and the
// grid follows the current record.
TEST_F(GridBindingGrowth, TheDataSetMovingPastTheRecordsFoundGrowsTheBody) {
  dataSet->MoveBy(1500);
  driver.pump();
  EXPECT_EQ(BodyRows(), 2 * kFirstKnownRecords);
  EXPECT_EQ(grid->Row(), 1501);
  EXPECT_EQ(grid->GetCellText(1501, 1), QStringLiteral("n1500"));
  dataSet->Last();
  driver.pump();
  EXPECT_EQ(grid->Row(), LastBodyRow());
  ExpectTheLastRecordShown();
}

// What reads the whole table sees every record: a sort, a document saved with the records'
// rows, and a formula above or below the body.
TEST_F(GridBindingGrowth, WholeTableWorkMakesEveryRecordARow) {
  TMemoryStream stream;
  grid->SaveToStream(&stream, false, true);
  TQelGrid saved(nullptr);
  saved.LoadFromStream(&stream);
  ASSERT_EQ(saved.Rows(), kLongTableRecords + 2);
  EXPECT_EQ(saved.Cells(kLongTableRecords, 1)->Text(), QStringLiteral("n2999"));

  grid->Sort(1, true);
  EXPECT_EQ(BodyRows(), kLongTableRecords);
  EXPECT_EQ(grid->GetCellText(LastBodyRow(), 1), QStringLiteral("n999"));

  dataSet->Close();
  grid->Cells(grid->Rows() - 1, 0)->SetText(QStringLiteral("=1+1"));
  dataSet->Open();
  EXPECT_EQ(BodyRows(), kLongTableRecords);
}

// A total the program enters above or below the body after binding adds up every record, not
// only those found so far.
TEST_F(GridBindingGrowth, AFormulaEnteredAboveOrBelowTheBodyTotalsEveryRecord) {
  struct Case {
    const char* way;
    int (*row)(TQelGrid*);
    void (*enter)(Driver&, TQelGrid*, int, const QString&);
    const char* formula;
  };
  const auto title = [](TQelGrid*) { return 0; };
  const auto footer = [](TQelGrid* g) { return g->Rows() - 1; };
  const auto set = [](Driver&, TQelGrid* g, int row, const QString& formula) {
    g->SetCellText(row, 0, formula);
  };
  const Case cases[] = {
      {"set into the title", title, set, "=SUM(BELOW)"},
      {"set into the footer", footer, set, "=SUM(ABOVE)"},
  };
  grid->SetOptions(grid->Options() | GridOptionBit(qgoEditing));
  grid->Columns(0)->SetFieldName(QStringLiteral("id"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way);
    dataSet->Close();
    grid->Cells(0, 0)->SetText(QString());
    grid->Cells(grid->Rows() - 1, 0)->SetText(QString());
    dataSet->Open();
    driver.pump();
    ASSERT_EQ(BodyRows(), kFirstKnownRecords);
    c.enter(driver, grid, c.row(grid), QString::fromLatin1(c.formula));
    driver.pump();
    EXPECT_EQ(BodyRows(), kLongTableRecords);
    EXPECT_FALSE(grid->Editing());
    EXPECT_EQ(grid->Cells(c.row(grid), 0)->GetDisplayText(), QStringLiteral("9012000"));  // 2i+5, i < 3000
    EXPECT_EQ(grid->GetCellText(grid->Rows() - 1, 1), QStringLiteral("合计"));
  }
}

// Selecting every row (Ctrl+A) and copying takes in every record; a whole
// column too.
TEST_F(GridBindingGrowth, CopyingASelectionToTheEndCopiesEveryRecord) {
  struct Case {
    const char* way;
    void (*select)(Driver&, TQelGrid*);
    int lines;  // the rows copied: the title, every record, the footer
  };
  const Case cases[] = {
      {"Ctrl+A", [](Driver& d, TQelGrid*) { d.key('A', TShiftState{ssCtrl}); }, kLongTableRecords + 2},
      {"a whole column",
       [](Driver&, TQelGrid* g) { g->SelectCells(0, 1, g->Rows() - 1, 1); }, kLongTableRecords + 2},
  };
  grid->SetOptions(grid->Options() | GridOptionBit(qgoCanSelectAll));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way);
    ASSERT_NO_FATAL_FAILURE(Reopen());
    c.select(driver, grid);
    driver.key('C', TShiftState{ssCtrl});
    driver.pump();
    EXPECT_EQ(grid->Selection().Bottom, grid->Rows() - 1);
    const QStringList lines = Clipboard()->AsText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), c.lines);
    EXPECT_TRUE(lines[c.lines - 2].endsWith(QStringLiteral("n2999")));
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("合计")));
  }
}

// The user selected a few records and scrolled on: the body grows under the selection, which
// stays on the same cells.
TEST_F(GridBindingGrowth, TheSelectionStaysWhenTheBodyGrows) {
  grid->SetFocusCell(2, 1);
  driver.key(VK_DOWN, TShiftState{ssShift});
  driver.key(VK_DOWN, TShiftState{ssShift});
  const TGridRect selected = grid->Selection();
  ASSERT_EQ(selected.Bottom, 4);
  grid->SetTopRow(kFirstKnownRecords - 20);
  driver.scroll(grid, SB_VERT, SB_PAGEDOWN);
  driver.pump();
  ASSERT_GT(BodyRows(), kFirstKnownRecords);
  EXPECT_EQ(grid->Selection(), selected);
  EXPECT_EQ(grid->Row(), 2);
}


// The same table with a third column whose designed formula doubles each record's id. The rows
// of the records found at the end get their formulas once something reads them; whatever reads
// them finds each row's formula and value, as when every row was laid at once.
class GridBindingDesignedGrowth : public GridBindingGrowth {
 protected:
  // Design: the formula of the first body row, for every record's row.
  void Design(const QString& Design) {
    dataSet->Close();
    grid->SetCols(3);  // a table made afresh
    grid->Columns(0)->SetFieldName(QStringLiteral("id"));
    grid->Columns(1)->SetFieldName(QStringLiteral("name"));
    grid->Cells(1, 2)->SetText(Design);
    dataSet->Open();
    driver.pump();
    ASSERT_EQ(BodyRows(), kFirstKnownRecords);
  }
  void DesignAndGoToTheEnd(const QString& Design) {
    ASSERT_NO_FATAL_FAILURE(this->Design(Design));
    driver.key(VK_END, TShiftState{ssCtrl});
    driver.pump();
    ASSERT_EQ(BodyRows(), kLongTableRecords);
  }
  // Twice the id of the record in Row: 2i + 5 for the i-th record.
  static QString Doubled(int Row) { return QString::number(2 * (2 * (Row - 1) + 5)); }
  QString Shown(int Row) { return grid->Cells(Row, 2)->GetDisplayText(); }
};

// Designs that read their own row alone wait to be read; one that reads the title too is laid
// into every row at once. Both show and give the same.
TEST_F(GridBindingDesignedGrowth, ARecordsRowFoundAtTheEndHoldsItsFormulaWhenRead) {
  for (const char* design : {"=A2*2", "=A2*2+0*$C$1"}) {
    SCOPED_TRACE(design);
    ASSERT_NO_FATAL_FAILURE(DesignAndGoToTheEnd(QString::fromLatin1(design)));
    const int last = LastBodyRow();
    EXPECT_EQ(Shown(last), Doubled(last));  // shown on screen
    EXPECT_EQ(Shown(last - 1), Doubled(last - 1));
    // A row never shown, read by a program: its text and value. Reading it changes nothing
    // that a drawing of the grid was kept with.
    const std::uint64_t changes = grid->ChangeCount();
    EXPECT_EQ(grid->Cells(1500, 2)->Text(), QString::fromLatin1(design).replace("A2", "A1501"));
    EXPECT_EQ(grid->Cells(1500, 2)->FormulaValue().ToDouble(), Doubled(1500).toDouble());
    EXPECT_FALSE(grid->GetCellText(2400, 2).isEmpty());
    EXPECT_EQ(Shown(2400), Doubled(2400));
    EXPECT_EQ(grid->ChangeCount(), changes);
  }
}

// A total entered below the body after the body grew by a block adds up every record's formula,
// those of the rows grown and not yet shown among them.
TEST_F(GridBindingDesignedGrowth, ATotalEnteredBelowTheBodyAddsEveryRecordsFormula) {
  ASSERT_NO_FATAL_FAILURE(Design(QStringLiteral("=A2*2")));
  grid->SetTopRow(kFirstKnownRecords - 20);
  driver.scroll(grid, SB_VERT, SB_PAGEDOWN);
  driver.pump();
  ASSERT_EQ(BodyRows(), 2 * kFirstKnownRecords);
  grid->SetCellText(grid->Rows() - 1, 2, QStringLiteral("=SUM(ABOVE)"));
  driver.pump();
  EXPECT_EQ(BodyRows(), kLongTableRecords);
  EXPECT_EQ(grid->Cells(grid->Rows() - 1, 2)->GetDisplayText(), QStringLiteral("18024000"));  // 2(2i+5), i < 3000
  EXPECT_EQ(Shown(1500), Doubled(1500));
}

// Copying, saving and sorting read every row: each finds every record's formula (a copy takes
// the formulas, which compute again where they are pasted).
TEST_F(GridBindingDesignedGrowth, WholeTableWorkFindsEveryRecordsFormula) {
  struct Case {
    const char* work;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"copying every row",
       [this] {
         driver.key('A', TShiftState{ssCtrl});
         driver.key('C', TShiftState{ssCtrl});
         const QStringList lines = Clipboard()->AsText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
         ASSERT_EQ(lines.size(), kLongTableRecords + 2);
         EXPECT_EQ(lines[2000], QStringLiteral("4003\tn1999\t=A2001*2"));
       }},
      {"saving",
       [this] {
         TMemoryStream stream;
         grid->SaveToStream(&stream, false, true);
         stream.SetPosition(0);
         TQelGrid saved(nullptr);
         saved.LoadFromStream(&stream);
         ASSERT_EQ(saved.Rows(), grid->Rows());
         EXPECT_EQ(saved.Cells(2700, 2)->Text(), QStringLiteral("=A2701*2"));
         EXPECT_EQ(saved.Cells(2700, 2)->FormulaValue().ToDouble(), Doubled(2700).toDouble());
       }},
      {"sorting by the formulas",
       [this] {
         ASSERT_TRUE(grid->Sort(2, false));
         EXPECT_EQ(Shown(1), Doubled(kLongTableRecords));
         EXPECT_EQ(Shown(LastBodyRow()), Doubled(1));
       }},
  };
  grid->SetOptions(grid->Options() | GridOptionBit(qgoCanSelectAll));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.work);
    ASSERT_NO_FATAL_FAILURE(DesignAndGoToTheEnd(QStringLiteral("=A2*2")));
    c.check();
  }
}

}  // namespace
}  // namespace qel::testing
