// Binding edge cases: empty and inactive data sets, unidirectional ones, the columns built from
// the fields, title and footer cells kept while the body changes, and posts the database refuses.
#include <gtest/gtest.h>

#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "grid/model/QelColumnTitle.h"
#include "platform/controls/StdCtrls.h"
#include "platform/windows/WinApi.h"
#include "tests/grid/data/BindingFixture.h"

namespace qel::testing {
namespace {

class GridBindingEdges : public BindingFixture {
 protected:
  GridBindingEdges() {
    Exec({"CREATE TABLE goods (id INTEGER PRIMARY KEY, code TEXT NOT NULL UNIQUE, "
          "qty INTEGER NOT NULL CHECK (qty > 0), hidden TEXT)",
          "INSERT INTO goods VALUES (1, 'A1', 5, 'x')", "INSERT INTO goods VALUES (2, 'B2', 6, 'y')",
          "INSERT INTO goods VALUES (3, 'C3', 7, 'z')", "CREATE TABLE empty (id INTEGER PRIMARY KEY, code TEXT)"});
  }
};

// Records the formula side's reference rewrites.
struct FormulaRecorder : IGridFormulas {
  struct Call {
    int Index, Count;
    TFormulaShift Change;
    bool ClampToBody, Recalc;
  };
  std::vector<Call> Calls;
  void ResetFormula(int Index, int Count, TFormulaShift Change, bool ClampToBody, bool Recalc) override {
    Calls.push_back({Index, Count, Change, ClampToBody, Recalc});
  }
};

TEST_F(GridBindingEdges, BodyRowCountFollowsTheDataSet) {
  TSqlDataSet* empty = Open(QStringLiteral("empty"));
  grid->SetDataSource(SourceOf(empty));
  EXPECT_EQ(grid->Rows(), 1) << "an empty data set keeps one body row";
  EXPECT_EQ(grid->GetDBNo(0, 0), -1);
  grid->Cells(0, 1)->SetText(QStringLiteral("own"));
  EXPECT_EQ(grid->GetCellText(0, 1), QStringLiteral("own"));
  empty->Close();
  EXPECT_EQ(grid->Rows(), 4) << "an inactive data set leaves four rows";

  TQelGrid unshown(nullptr);
  TSqlDataSet* goods = Open(QStringLiteral("goods"));
  unshown.SetDataSource(SourceOf(goods));
  EXPECT_EQ(unshown.Rows(), 3) << "without a window the body has a row per record all the same";
}

// An application binds a grid on a form that is not shown yet, then writes a total under the
// records by Rows(): each body row is a record before the window exists, as records come too.
TEST_F(GridBindingEdges, AGridBoundBeforeItsWindowExistsHasARowPerRecord) {
  TForm later(nullptr);
  auto* bound = new TQelGrid(&later);
  bound->SetParent(&later);
  bound->SetTitleRows(1);
  bound->SetFooterRows(1);
  bound->SetCols(2);
  bound->Columns(0)->SetFieldName(QStringLiteral("code"));
  bound->Columns(1)->SetFieldName(QStringLiteral("qty"));
  TSqlDataSet* goods = Open(QStringLiteral("goods"));
  bound->SetDataSource(SourceOf(goods));
  ASSERT_FALSE(bound->TWinControl::HandleAllocated());
  EXPECT_EQ(bound->Rows(), 1 + 3 + 1);
  goods->Append();
  goods->FieldByName(QStringLiteral("code"))->SetAsString(QStringLiteral("D4"));
  goods->FieldByName(QStringLiteral("qty"))->SetAsInteger(8);
  goods->Post();
  ASSERT_EQ(bound->Rows(), 1 + 4 + 1);
  const int footer = bound->Rows() - 1;
  bound->Cells(footer, 1)->SetText(QStringLiteral("=SUM(B2:B%1)").arg(footer));
  later.SetBounds(0, 0, 500, 300);
  bound->SetBounds(0, 0, 480, 280);
  later.Show();
  driver.pump();
  ASSERT_EQ(bound->Rows(), 1 + 4 + 1);
  const std::vector<QString> codes{bound->GetCellText(1, 0), bound->GetCellText(2, 0), bound->GetCellText(3, 0), bound->GetCellText(4, 0)};
  EXPECT_EQ(codes, (std::vector<QString>{u"A1"_qs, u"B2"_qs, u"C3"_qs, u"D4"_qs}));
  EXPECT_EQ(bound->Cells(footer, 1)->GetDisplayText(), QStringLiteral("26"));
}

TEST_F(GridBindingEdges, UnidirectionalDataSetIsRefused) {
  TSqlDataSet* goods = Bind(QStringLiteral("goods"));
  TDataSource* old = grid->DataSource();
  auto* forward = new TSqlDataSet(&owner);
  forward->SetSQLConnection(&connection);
  forward->SetCommandText(QStringLiteral("goods"));
  forward->SetUniDirectional(true);
  forward->Open();
  EXPECT_THROW(grid->SetDataSource(SourceOf(forward)), EDatabaseError);
  EXPECT_EQ(grid->DataSource(), old);
  EXPECT_EQ(grid->Rows(), goods->RecordCount());
}

TEST_F(GridBindingEdges, ColumnsComeFromTheVisibleFieldsUnlessShapedByHand) {
  TSqlDataSet* goods = Open(QStringLiteral("goods"));
  goods->Close();
  goods->Open();
  goods->FieldByName(QStringLiteral("hidden"))->SetVisible(false);
  goods->FieldByName(QStringLiteral("code"))->SetDisplayLabel(QStringLiteral("编号"));
  grid->SetDataSource(SourceOf(goods));
  ASSERT_EQ(grid->Cols(), 3);
  EXPECT_EQ(grid->Columns(1)->FieldName(), QStringLiteral("code"));
  EXPECT_EQ(grid->Columns(1)->Title()->Caption(), QStringLiteral("编号"));
  EXPECT_FALSE(grid->DesignedLayout());

  // With a title row the columns keep the fields they name.
  grid->SetDataSource(nullptr);
  grid->SetCols(2);
  grid->Columns(0)->SetFieldName(QStringLiteral("qty"));
  grid->SetTitleRows(1);
  grid->SetDataSource(SourceOf(goods));
  EXPECT_EQ(grid->Cols(), 2);
  EXPECT_EQ(grid->GetCellText(1, 0), QStringLiteral("5"));
}

TEST_F(GridBindingEdges, TitleAndFooterCellsKeepTheirPlaces) {
  grid->SetCols(2);
  grid->Columns(0)->SetFieldName(QStringLiteral("code"));
  grid->SetTitleRows(1);
  grid->SetFooterRows(1);
  grid->Cells(0, 0)->SetText(QStringLiteral("title"));
  grid->Cells(3, 0)->SetText(QStringLiteral("footer"));
  FormulaRecorder formulas;
  grid->SetFormulas(&formulas);
  TSqlDataSet* goods = Bind(QStringLiteral("goods"));
  ASSERT_EQ(grid->Rows(), 5);
  EXPECT_EQ(grid->GetCellText(0, 0), QStringLiteral("title"));
  EXPECT_EQ(grid->GetCellText(4, 0), QStringLiteral("footer"));
  ASSERT_FALSE(formulas.Calls.empty());
  const FormulaRecorder::Call call = formulas.Calls.back();
  EXPECT_EQ(call.Index, 1);
  EXPECT_EQ(call.Count, 1);
  EXPECT_EQ(call.Change, TFormulaShift{});
  EXPECT_TRUE(call.ClampToBody && call.Recalc);

  grid->SetTitleRows(2);
  EXPECT_EQ(grid->Rows(), 6);
  EXPECT_EQ(grid->GetCellText(0, 0), QStringLiteral("title"));
  EXPECT_EQ(grid->GetCellText(2, 0), QStringLiteral("A1"));
  EXPECT_EQ(grid->GetCellText(5, 0), QStringLiteral("footer"));
  goods->Append();
  EXPECT_EQ(grid->GetCellText(6, 0), QStringLiteral("footer"));
  grid->SetFormulas(nullptr);
}

// A bound grid's design goes out and comes back as its title and footer rows only. The body
// follows the records once the design is in: the footer stands below the records again, with
// room for its cells and its total over them.
TEST_F(GridBindingEdges, DesignTakenBackKeepsTheFooterBelowTheRecords) {
  grid->SetCols(2);
  grid->Columns(0)->SetFieldName(QStringLiteral("code"));
  grid->Columns(1)->SetFieldName(QStringLiteral("qty"));
  grid->SetTitleRows(1);
  grid->SetFooterRows(1);
  Bind(QStringLiteral("goods"));
  ASSERT_EQ(grid->Rows(), 1 + 3 + 1);
  grid->Cells(4, 1)->SetText(QStringLiteral("=SUM(B2:B4)"));
  ASSERT_TRUE(DesignWithOk());
  ASSERT_EQ(grid->Rows(), 1 + 3 + 1);
  grid->Cells(4, 0)->SetText(QStringLiteral("total"));
  const std::vector<QString> shown{grid->GetCellText(1, 0), grid->GetCellText(3, 1), grid->GetCellText(4, 0),
                                   grid->Cells(4, 1)->GetDisplayText()};
  EXPECT_EQ(shown, (std::vector<QString>{u"A1"_qs, u"7"_qs, u"total"_qs, u"18"_qs}));
}

// A data source or the fields going away take their binding with them; nothing dangles.
TEST_F(GridBindingEdges, FreedDataSourceAndFieldsLeaveTheGridUnbound) {
  TSqlDataSet* goods = Bind(QStringLiteral("goods"));
  goods->Close();
  EXPECT_EQ(grid->Columns(1)->Field(), nullptr);
  goods->Open();
  EXPECT_EQ(grid->GetCellText(0, 1), QStringLiteral("A1"));
  delete grid->DataSource();
  EXPECT_EQ(grid->DataSource(), nullptr);
  EXPECT_EQ(grid->Rows(), 4);
  EXPECT_EQ(grid->GetCellText(0, 1), QString());
}

// The body is laid out again between a kept scroll position and its return; a row or column
// can be scrolled to the top or left edge.
TEST_F(GridBindingEdges, TopRowAndLeftColScrollAndTheBookmarkReturns) {
  grid->SetRows(200);
  grid->SetCols(40);
  grid->SetTopRow(50);
  EXPECT_EQ(grid->TopRow(), 50);
  grid->SaveBookmark();
  grid->SetLeftCol(10);
  EXPECT_EQ(grid->LeftCol(), 10);
  grid->SetTopRow(120);
  EXPECT_EQ(grid->TopRow(), 120);
  grid->RestoreBookmark();
  EXPECT_EQ(grid->TopRow(), 50);
  EXPECT_EQ(grid->LeftCol(), 0);
}

// A post the database refuses loses nothing: the record stays as typed, in edit state, and the
// current cell on its row. daFail tells the user the database's message; daAbort is silent;
// daRetry posts again, here after the handler mended the value.
TEST_F(GridBindingEdges, RefusedPostKeepsTheRecordAndTheRow) {
  struct Case { const char* name; int col; const char* text; };
  const Case cases[] = {{"unique", 1, "B2"}, {"not null", 2, ""}, {"check", 2, "-3"}};
  for (const TDataAction action : {daFail, daAbort, daRetry}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " action " + std::to_string(action));
      grid->SetDataSource(nullptr);
      TSqlDataSet* goods = Bind(QStringLiteral("goods"));
      int failures = 0;
      goods->OnPostError = [&](TDataSet* DataSet, EDatabaseError&, TDataAction& Action) {
        ++failures;
        Action = action;
        if (action == daRetry) {
          DataSet->FieldByName(QStringLiteral("code"))->SetAsString(QStringLiteral("OK"));
          DataSet->FieldByName(QStringLiteral("qty"))->SetAsInteger(9);
        }
      };
      MessageBoxService().Reset();
      grid->SetFocusCell(0, c.col);
      grid->SetCellText(0, c.col, QString::fromUtf8(c.text));
      grid->SetFocusCell(1, c.col);
      EXPECT_EQ(failures, 1);
      if (action == daRetry) {
        EXPECT_EQ(grid->Row(), 1);
        EXPECT_EQ(goods->State(), dsBrowse);
        EXPECT_EQ(ReadBack(QStringLiteral("SELECT code, qty FROM goods WHERE id = 1")), QStringLiteral("OK|9"));
        Exec({"UPDATE goods SET code = 'A1', qty = 5 WHERE id = 1"});
        continue;
      }
      EXPECT_EQ(grid->Row(), 0);
      EXPECT_EQ(goods->State(), dsEdit);
      EXPECT_EQ(grid->GetCellText(0, c.col), QString::fromUtf8(c.text));
      EXPECT_EQ(goods->FieldByName(QStringLiteral("qty"))->AsString(), c.col == 2 ? QString::fromUtf8(c.text) : QStringLiteral("5"));
      ASSERT_EQ(MessageBoxes(), action == daFail ? 1 : 0);
      if (action == daFail) {
        EXPECT_EQ(MessageBoxService().Log()[0].Caption, QStringLiteral("提示"));
        EXPECT_FALSE(MessageBoxService().Log()[0].Text.isEmpty());
      }
      EXPECT_EQ(ReadBack(QStringLiteral("SELECT code, qty FROM goods WHERE id = 1")), QStringLiteral("A1|5"));
      goods->Cancel();
    }
  }
}

// A record being inserted that the database refuses (its quantity is missing) keeps sorting,
// filtering and grouping from laying out the rows: the user is told why, and the record stays
// as typed, in insert state, on its row. Once the quantity is typed the sort posts it.
TEST_F(GridBindingEdges, ALayoutOverARefusedInsertLeavesItAsTyped) {
  TSqlDataSet* goods = Bind(QStringLiteral("goods"));
  grid->SetFocusCell(2, 1);
  goods->Append();
  ASSERT_EQ(grid->Rows(), 4);
  grid->SetCellText(3, 1, QStringLiteral("D4"));
  const struct {
    const char* how;
    std::function<bool()> layOut;
  } layouts[] = {
      {"sorted", [&] { return grid->Sort(1, false); }},
      {"filtered", [&] {
         grid->Columns(1)->SetFilterType(ftBlanks);
         grid->DoFilter();
         return !grid->RowVisible(0);
       }},
      {"grouped", [&] { return grid->Group(QStringLiteral("2"), -1, true); }},
  };
  for (const auto& l : layouts) {
    SCOPED_TRACE(l.how);
    MessageBoxService().Reset();
    EXPECT_FALSE(l.layOut());
    ASSERT_EQ(MessageBoxes(), 1);
    EXPECT_FALSE(MessageBoxService().Log()[0].Text.isEmpty());
    EXPECT_EQ(goods->State(), dsInsert);
    EXPECT_EQ(grid->Rows(), 4);
    EXPECT_EQ(grid->GetCellText(3, 1), QStringLiteral("D4"));
    EXPECT_EQ(grid->GetCellText(0, 1), QStringLiteral("A1"));
    EXPECT_FALSE(grid->Grouped());
  }
  grid->Columns(1)->SetFilterType(ftAll);
  MessageBoxService().Reset();
  grid->SetCellText(3, 2, QStringLiteral("8"));
  ASSERT_TRUE(grid->Sort(1, false));
  EXPECT_EQ(MessageBoxes(), 0);
  EXPECT_EQ(goods->State(), dsBrowse);
  EXPECT_EQ(grid->GetCellText(0, 1), QStringLiteral("D4"));
  EXPECT_EQ(ReadBack(QStringLiteral("SELECT qty FROM goods WHERE code = 'D4'")), QStringLiteral("8"));
}

// The box that tells of a refused post belongs to the grid's window; whatever took the keyboard
// while it showed, the grid has it back once it closes and is told that it is active again.
TEST_F(GridBindingEdges, RefusedPostBoxBelongsToTheGridAndGivesTheFocusBack) {
  Bind(QStringLiteral("goods"));
  auto* other = new TCustomEdit(&form);
  other->SetParent(&form);
  other->SetBounds(610, 0, 80, 24);
  driver.focus(grid);
  MessageBoxService().Presenter = [&](const QString&, const QString&, unsigned) {
    SetFocus(other->Handle());
    return IDOK;
  };
  grid->SetFocusCell(0, 1);
  grid->SetCellText(0, 1, QStringLiteral("B2"));
  grid->SetFocusCell(1, 1);
  ASSERT_EQ(MessageBoxes(), 1);
  EXPECT_EQ(MessageBoxService().Log()[0].Owner, grid->Handle());
  EXPECT_EQ(GetFocus(), grid->Handle());
  EXPECT_EQ(driver.messages(grid, {QStringLiteral("CM_BASE+41")}).size(), 1);
  EXPECT_EQ(grid->Row(), 0);
}

}  // namespace
}  // namespace qel::testing
