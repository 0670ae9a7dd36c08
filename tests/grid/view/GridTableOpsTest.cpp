// Appending, inserting and deleting rows and columns of a filled table: texts, formats, merged
// areas, names, the focus and the formula rewrite follow their cells.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "TableChecks.h"
#include "foundation/QelConsts.h"
#include "platform/core/Exceptions.h"
#include "platform/services/MessageBoxes.h"

namespace qel::testing {
namespace {

// a0 a1 a2      a red, b blue cell in the first column;
// b0 b1 b2      a 2x2 area owned by c1;
// c0 c1 c2      "Total" names the green cell e2;
// d0 d1 d2      the focus stands on e1.
// e0 e1 e2
struct OpsFixture : BasicGridFixture<TOpsGrid> {
  OpsFixture() {
    grid->SetCols(3);
    grid->SetRows(5);
    // Each text encodes its original row and column, so a misplaced text shows where it came from:
    // d1 started at row 3, column 1.
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < 3; ++c) grid->Cells(r, c)->SetText(QChar(u'a' + r) + QString::number(c));
    grid->Cells(0, 0)->SetBackColor(clRed);
    grid->Cells(1, 0)->SetBackColor(clBlue);
    grid->Cells(4, 2)->SetBackColor(clGreen);
    grid->Cells(4, 2)->SetName(QStringLiteral("Total"));
    // Merging leaves the texts of the covered cells in place, which is why c2, d1 and d2 still
    // appear in the pictures.
    grid->MergeCells(2, 1, 3, 2);
    grid->PlaceFocus(4, 1);
    // Drops what the setup logged, so that later counts cover the operation under test alone.
    side.Log.clear();
  }
  // A formula naming one cell of each of three rows and columns, as the formula neighbour
  // rewrites it after the calls the grid made.
  WideString Rewritten(WideString Formula = QStringLiteral("=A1+B3*C5")) const {
    // Replays the recorded calls in order, each on the result of the one before; with no calls the
    // formula comes back unchanged. The formula counts rows from 1 and the grid from 0, so B3 is
    // the cell at (2,1).
    for (const RecordingNeighbours::ShapeCall& call : side.ShapeCalls) {
      EXPECT_FALSE(call.ClampToBody);
      EXPECT_TRUE(call.Recalc);
      Formula = ShiftFormulaReferences(Formula, call.Index, call.Count, call.Change);
    }
    return Formula;
  }
};

// The fields are the texts by row, the merged area as owner and rows x columns, the focus, the
// named cell and the coloured cells. Positions are row,column from 0, and a dot stands for an
// empty text.
constexpr char kStart[] =
    "a0 a1 a2/b0 b1 b2/c0 c1 c2/d0 d1 d2/e0 e1 e2 | 2,1:2x2 | 4,1 | Total@4,2 | R0,0 B1,0 G4,2";

// One operation with the whole table expected after it. Cases that must change nothing reuse
// kStart, so any side effect shows up as a difference in the picture.
struct ShapeCase {
  const char* name;
  std::function<void(TCustomQelGrid&)> op;
  const char* picture;
  const char16_t* formula;  // =A1+B3*C5 as the formula neighbour's rewrite leaves it
};

// Inserts pull their index into the table, so 99 means before the last row and -5 means row 0,
// while deletes ignore an index outside it. Copying takes formats but neither texts nor names: two
// rows inserted at 2 below blue b0 give B2,0 and B3,0. An insert at an area's first row moves the
// area, one inside it widens it by the count. If the owner's row or column goes, the area passes
// to what remains. A reference to a deleted row or column becomes #REF!, and the others shift.
const ShapeCase kShapeCases[] = {
    {"InsertRowInTheMiddle", [](TCustomQelGrid& g) { g.InsertRow(2, 1, false); },
     "a0 a1 a2/b0 b1 b2/. . ./c0 c1 c2/d0 d1 d2/e0 e1 e2 | 3,1:2x2 | 5,1 | Total@5,2 | R0,0 B1,0 G5,2",
     u"=A1+B4*C6"},
    {"InsertRowInsideAnAreaWidensIt", [](TCustomQelGrid& g) { g.InsertRow(3, 1, false); },
     "a0 a1 a2/b0 b1 b2/c0 c1 c2/. . ./d0 d1 d2/e0 e1 e2 | 2,1:3x2 | 5,1 | Total@5,2 | R0,0 B1,0 G5,2",
     u"=A1+B3*C6"},
    {"InsertRowPastTheEndGoesBeforeTheLastRow", [](TCustomQelGrid& g) { g.InsertRow(99, 1, false); },
     "a0 a1 a2/b0 b1 b2/c0 c1 c2/d0 d1 d2/. . ./e0 e1 e2 | 2,1:2x2 | 5,1 | Total@5,2 | R0,0 B1,0 G5,2",
     u"=A1+B3*C6"},
    {"InsertRowBeforeTheStartGoesFirst", [](TCustomQelGrid& g) { g.InsertRow(-5, 1, false); },
     ". . ./a0 a1 a2/b0 b1 b2/c0 c1 c2/d0 d1 d2/e0 e1 e2 | 3,1:2x2 | 5,1 | Total@5,2 | R1,0 B2,0 G5,2",
     u"=A2+B4*C6"},
    {"InsertRowAtZeroCopiesTheOldFirstRow", [](TCustomQelGrid& g) { g.InsertRow(0, 1, true); },
     ". . ./a0 a1 a2/b0 b1 b2/c0 c1 c2/d0 d1 d2/e0 e1 e2 | 3,1:2x2 | 5,1 | Total@5,2 | R0,0 R1,0 B2,0 G5,2",
     u"=A2+B4*C6"},
    {"InsertRowsCopyTheRowAbove", [](TCustomQelGrid& g) { g.InsertRow(2, 2, true); },
     "a0 a1 a2/b0 b1 b2/. . ./. . ./c0 c1 c2/d0 d1 d2/e0 e1 e2 | 4,1:2x2 | 6,1 | Total@6,2 | "
     "R0,0 B1,0 B2,0 B3,0 G6,2",
     u"=A1+B5*C7"},
    {"InsertRowsWithFormatInsideAnAreaWidenItOnce", [](TCustomQelGrid& g) { g.InsertRow(3, 2, true); },
     "a0 a1 a2/b0 b1 b2/c0 c1 c2/. . ./. . ./d0 d1 d2/e0 e1 e2 | 2,1:4x2 | 6,1 | Total@6,2 | R0,0 B1,0 G6,2",
     u"=A1+B3*C7"},
    {"InsertRowCountBelowOneDoesNothing", [](TCustomQelGrid& g) { g.InsertRow(2, 0, true); }, kStart,
     u"=A1+B3*C5"},
    {"AppendRow", [](TCustomQelGrid& g) { g.AppendRow(); },
     "a0 a1 a2/b0 b1 b2/c0 c1 c2/d0 d1 d2/e0 e1 e2/. . . | 2,1:2x2 | 4,1 | Total@4,2 | R0,0 B1,0 G4,2", u"=A1+B3*C5"},
    {"AppendRowsCopyTheLastRowButNotItsName", [](TCustomQelGrid& g) { g.AppendRow(2, true); },
     "a0 a1 a2/b0 b1 b2/c0 c1 c2/d0 d1 d2/e0 e1 e2/. . ./. . . | 2,1:2x2 | 4,1 | Total@4,2 | "
     "R0,0 B1,0 G4,2 G5,2 G6,2",
     u"=A1+B3*C5"},
    {"AppendColCopiesTheLastColumn", [](TCustomQelGrid& g) { g.AppendCol(1, true); },
     "a0 a1 a2 ./b0 b1 b2 ./c0 c1 c2 ./d0 d1 d2 ./e0 e1 e2 . | 2,1:2x2 | 4,1 | Total@4,2 | R0,0 B1,0 G4,2 G4,3",
     u"=A1+B3*C5"},
    {"InsertColCopiesTheColumnOnTheLeft", [](TCustomQelGrid& g) { g.InsertCol(1, 1); },
     "a0 . a1 a2/b0 . b1 b2/c0 . c1 c2/d0 . d1 d2/e0 . e1 e2 | 2,2:2x2 | 4,2 | Total@4,3 | "
     "R0,0 R0,1 B1,0 B1,1 G4,3",
     u"=A1+C3*D5"},
    {"InsertColInsideAnAreaWidensIt", [](TCustomQelGrid& g) { g.InsertCol(2, 1); },
     "a0 a1 . a2/b0 b1 . b2/c0 c1 . c2/d0 d1 . d2/e0 e1 . e2 | 2,1:2x3 | 4,1 | Total@4,3 | R0,0 B1,0 G4,3",
     u"=A1+B3*D5"},
    {"InsertColsPastTheEndGoBeforeTheLastColumn", [](TCustomQelGrid& g) { g.InsertCol(99, 2); },
     "a0 a1 . . a2/b0 b1 . . b2/c0 c1 . . c2/d0 d1 . . d2/e0 e1 . . e2 | 2,1:2x4 | 4,1 | Total@4,4 | "
     "R0,0 B1,0 G4,4",
     u"=A1+B3*E5"},
    {"DeleteRowPastTheEndDoesNothing", [](TCustomQelGrid& g) { g.DeleteRow(999); }, kStart, u"=A1+B3*C5"},
    {"DeleteRowBeforeTheStartDoesNothing", [](TCustomQelGrid& g) { g.DeleteRow(-1); }, kStart, u"=A1+B3*C5"},
    {"DeleteTheOwnerRowHandsTheAreaOn", [](TCustomQelGrid& g) { g.DeleteRow(2); },
     "a0 a1 a2/b0 b1 b2/d0 d1 d2/e0 e1 e2 | 2,1:1x2 | 3,1 | Total@3,2 | R0,0 B1,0 G3,2",
     u"=A1+#REF!*C4"},
    {"DeleteTheSecondRowOfAnAreaShortensIt", [](TCustomQelGrid& g) { g.DeleteRow(3); },
     "a0 a1 a2/b0 b1 b2/c0 c1 c2/e0 e1 e2 | 2,1:1x2 | 3,1 | Total@3,2 | R0,0 B1,0 G3,2",
     u"=A1+B3*C4"},
    {"DeleteTheFocusedLastRowMovesTheFocusUp", [](TCustomQelGrid& g) { g.DeleteRow(4); },
     "a0 a1 a2/b0 b1 b2/c0 c1 c2/d0 d1 d2 | 2,1:2x2 | 3,1 |  | R0,0 B1,0", u"=A1+B3*#REF!"},
    {"DeleteTheFirstRow", [](TCustomQelGrid& g) { g.DeleteRow(0); },
     "b0 b1 b2/c0 c1 c2/d0 d1 d2/e0 e1 e2 | 1,1:2x2 | 3,1 | Total@3,2 | B0,0 G3,2",
     u"=#REF!+B2*C4"},
    {"DeleteTheOwnerColumnHandsTheAreaOn", [](TCustomQelGrid& g) { g.DeleteCol(1); },
     "a0 a2/b0 b2/c0 c2/d0 d2/e0 e2 | 2,1:2x1 | 4,1 | Total@4,1 | R0,0 B1,0 G4,1",
     u"=A1+#REF!*B5"},
    {"DeleteTheLastColumnShortensTheArea", [](TCustomQelGrid& g) { g.DeleteCol(2); },
     "a0 a1/b0 b1/c0 c1/d0 d1/e0 e1 | 2,1:2x1 | 4,1 |  | R0,0 B1,0", u"=A1+B3*#REF!"},
    {"DeleteColPastTheEndDoesNothing", [](TCustomQelGrid& g) { g.DeleteCol(3); }, kStart, u"=A1+B3*C5"},
    {"DeleteColBeforeTheStartDoesNothing", [](TCustomQelGrid& g) { g.DeleteCol(-1); }, kStart, u"=A1+B3*C5"},
};

// GoogleTest finds this overload through the parameter's type and prints the case name in a
// failure instead of the raw bytes of the struct.
void PrintTo(const ShapeCase& shape, std::ostream* os) { *os << shape.name; }

class GridShapeChange : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(GridShapeChange, CellsMergesNamesFocusAndFormulasFollow) {
  OpsFixture f;
  // Stops at once if the starting table is not the one the expected pictures were derived from.
  ASSERT_EQ(TablePicture(*f.grid), QString::fromUtf8(kStart));
  GetParam().op(*f.grid);
  EXPECT_EQ(TablePicture(*f.grid), QString::fromUtf8(GetParam().picture));
  // An operation may report itself to the formula neighbour once at most, so inserting two rows
  // has to arrive as a single call with a count of 2.
  EXPECT_LE(f.side.ShapeCalls.size(), 1u);
  EXPECT_EQ(f.Rewritten(), QString::fromUtf16(GetParam().formula));
  ExpectMergesConsistent(*f.grid);
  // The cell list keeps one slot per position, empty or not: one row added to the 5 x 3 table
  // makes 18. The row records and columns must match the new size as well.
  EXPECT_EQ(f.grid->CellList()->Count(), f.grid->Rows() * f.grid->Cols());
  EXPECT_EQ(f.grid->RowRecordCount(), f.grid->Rows());
  EXPECT_EQ(f.grid->ColumnCount(), f.grid->Cols());
  // The bottom of the last row has to equal the total height, which fails if the running bottoms
  // are not recalculated after the change.
  EXPECT_EQ(f.grid->GetInnerHeight(), f.grid->RowRecord(f.grid->Rows() - 1).Bottom);
  for (int c = 0; c < f.grid->Cols(); ++c) EXPECT_EQ(f.grid->Columns(c)->Index(), c);
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Cases, GridShapeChange, ::testing::ValuesIn(kShapeCases),
                         [](const auto& test) { return std::string(test.param.name); });

// A refused operation shows exactly one message, leaves the table as it was and does not reach the
// formula neighbour, so no reference is shifted for a change that did not happen.
TEST(GridShapeChangeRefusal, GroupedGridRefusesInsertsAndDeletesWithTheirMessage) {
  struct Refusal {
    std::function<void(TCustomQelGrid&)> op;
    const char* text;
  };
  const Refusal refusals[] = {
      {[](TCustomQelGrid& g) { g.InsertRow(1, 1, false); }, "Can not insert row on a grouped grid"},
      {[](TCustomQelGrid& g) { g.InsertCol(1, 1); }, "Can not insert column on a grouped grid"},
      {[](TCustomQelGrid& g) { g.DeleteRow(1); }, "Can not delete row on a grouped grid"},
      {[](TCustomQelGrid& g) { g.DeleteCol(1); }, "Can not delete column on a grouped grid"},
  };
  for (const Refusal& refusal : refusals) {
    OpsFixture f;
    f.side.IsGrouped = true;
    // The message log outlives a single operation, so it is emptied before each one to make the
    // count of 1 belong to it.
    MessageBoxService().Reset();
    refusal.op(*f.grid);
    EXPECT_EQ(TablePicture(*f.grid), QString::fromUtf8(kStart));
    // Fatal on purpose, because the lines below index the first entry.
    ASSERT_EQ(MessageBoxService().Log().size(), 1u);
    EXPECT_EQ(MessageBoxService().Log()[0].Text, QString::fromUtf8(refusal.text));
    EXPECT_EQ(MessageBoxService().Log()[0].Caption, LoadResString(SErrorCaption));
    EXPECT_EQ(MessageBoxService().Log()[0].Flags, MB_ICONINFORMATION);
    EXPECT_TRUE(f.side.ShapeCalls.empty());
  }
  // Appending has no refusal.
  OpsFixture f;
  f.side.IsGrouped = true;
  MessageBoxService().Reset();
  f.grid->AppendRow();
  f.grid->AppendCol();
  EXPECT_EQ(f.grid->Rows(), 6);
  EXPECT_EQ(f.grid->Cols(), 4);
  EXPECT_TRUE(MessageBoxService().Log().empty());
}

struct FocusCase {
  bool columns;
  int focus;    // the focus row (column); the other index is 1
  int deleted;  // the row (column) deleted
  int after;    // the focus row (column) afterwards
  bool entered; // OnAfterEnterCell is raised for the new focus cell
};

// A focus behind the deleted row moves with its cell: focus 3 with row 0 deleted becomes 2. If its
// own row goes, the next row slides under it, or the previous one if it was the last, but focus 0
// with row 0 deleted ends at -1. An unchanged index does not mean the cell is not entered: focus 1
// with row 3 deleted stays at 1 and is entered again.
TEST(GridShapeChangeFocus, DeletingMovesTheFocusWithItsCellAndEntersItAgain) {
  const FocusCase cases[] = {
      {false, 0, 0, -1, false}, {false, 3, 0, 2, true}, {false, 4, 4, 3, true},
      {false, 2, 4, 2, false},  {false, 2, 2, 2, true}, {false, 1, 3, 1, true},
      {true, 2, 1, 1, true},    {true, 0, 1, 0, false}, {true, 1, 1, 1, true},
      {true, 1, 2, 1, false},
  };
  for (const FocusCase& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1 focus %2 delete %3").arg(c.columns).arg(c.focus).arg(c.deleted).toStdString());
    OpsFixture f;
    std::vector<std::pair<int, int>> entered;
    f.grid->OnAfterEnterCell = [&](TObject*, int Row, int Col) { entered.emplace_back(Row, Col); };
    if (c.columns) {
      f.grid->PlaceFocus(1, c.focus);
      f.grid->DeleteCol(c.deleted);
    } else {
      f.grid->PlaceFocus(c.focus, 1);
      f.grid->DeleteRow(c.deleted);
    }
    EXPECT_EQ(c.columns ? f.grid->FocusCol() : f.grid->FocusRow(), c.after);
    const int row = c.columns ? 1 : c.after, col = c.columns ? c.after : 1;
    // The index is row times columns plus column, using the column count after the deletion. Focus
    // column 2 with column 1 deleted gives 1 * 2 + 1 = 3.
    EXPECT_EQ(f.grid->CurrentIndex(), c.after < 0 ? -1 : row * f.grid->Cols() + col);
    EXPECT_EQ(f.side.Count("SelectRow"), c.entered ? 1 : 0);
    EXPECT_EQ(f.side.Count("ShowBlob"), c.entered && c.after >= 0 ? 1 : 0);
    // The grid defers the event to its own window while it handles its messages.
    int posted = 0;
    // Only messages with this number sent to the grid's own window count; they carry the row in
    // WParam and the column in LParam.
    for (const TPostedMessage& m : f.driver.posted()) {
      if (m.Wnd != f.grid->Handle() || m.Msg != WM_USER + 113) continue;
      ++posted;
      EXPECT_EQ(int(m.WParam), row);
      EXPECT_EQ(int(m.LParam), col);
    }
    EXPECT_EQ(posted, c.entered && c.after >= 0 ? 1 : 0);
    // The messages are not dispatched in this test, so the handler must not have run yet.
    EXPECT_TRUE(entered.empty());
  }
}

// The steps build on each other. The focus row goes from 4 to 6, 7 and 8 as 2, 1 and 1 rows come
// in at or before it. The table then has 5 columns and the focus column is 2, so the index is 8 *
// 5 + 2 = 42, and the cell there still holds e1.
TEST(GridShapeChangeFocus, InsertingMovesTheFocusWithItsCell) {
  OpsFixture f;
  f.grid->InsertRow(4, 2, false);  // before the focus row
  EXPECT_EQ(f.grid->FocusRow(), 6);
  f.grid->InsertRow(6, 1, false);  // at it
  EXPECT_EQ(f.grid->FocusRow(), 7);
  f.grid->InsertRow(7, 1, false);  // past the end: before the last row, which holds the focus
  EXPECT_EQ(f.grid->FocusRow(), 8);
  f.grid->InsertCol(2, 1);  // right of the focus column
  EXPECT_EQ(f.grid->FocusCol(), 1);
  f.grid->InsertCol(0, 1);
  EXPECT_EQ(f.grid->FocusCol(), 2);
  EXPECT_EQ(f.grid->CurrentIndex(), 8 * f.grid->Cols() + 2);
  EXPECT_EQ(f.grid->Cells(8, 2)->StoredText(), QStringLiteral("e1"));
}

// Each of the two inserts and two deletes reopens the editor once, which makes 4, and a read-only
// focus cell suppresses all of them.
TEST(GridShapeChangeEditor, AlwaysShownEditorReopensUnlessTheFocusCellIsReadOnly) {
  for (const bool readOnly : {false, true}) {
    OpsFixture f;
    f.grid->SetOptions(f.grid->Options() | GridOptionBit(qgoAlwaysShowEditor));
    f.side.ReadOnlyCells = readOnly;
    // Setting the option may already have logged editor calls, so the count starts afresh here.
    f.side.Log.clear();
    f.grid->InsertRow(1, 1, false);
    f.grid->InsertCol(1, 1);
    f.grid->DeleteRow(1);
    f.grid->DeleteCol(1);
    EXPECT_EQ(f.side.Count("ShowEditor"), readOnly ? 0 : 4);
  }
}

// The base size is what gets copied, and the shown size follows from the scale of 150: 30 shows as
// 45, 80 as 120 and the default 18 as 27.
TEST(GridShapeChangeSizes, NewRowsAndColumnsTakeTheSizeOfTheirNeighbour) {
  OpsFixture f;
  f.grid->SetViewScale(150);
  f.grid->SetRowHeight(1, 30);
  f.grid->SetColWidth(0, 80);
  f.grid->InsertRow(2, 1, false);  // the row above is 30 high
  EXPECT_EQ(f.grid->RowRecord(2).BaseHeight, 30);
  EXPECT_EQ(f.grid->RowRecord(2).Height, 45);
  f.grid->InsertRow(0, 1, false);  // at 0: the height of the first row
  EXPECT_EQ(f.grid->RowRecord(0).BaseHeight, 18);
  f.grid->InsertCol(1, 1);  // the column on the left is 80 wide
  EXPECT_EQ(f.grid->Columns(1)->BaseWidth(), 80);
  EXPECT_EQ(f.grid->Columns(1)->Width(), 120);
  f.grid->SetRowHeight(f.grid->Rows() - 1, 24);
  f.grid->AppendRow(2, false);
  EXPECT_EQ(f.grid->RowRecord(f.grid->Rows() - 1).BaseHeight, 24);
  EXPECT_EQ(f.grid->RowRecord(f.grid->Rows() - 1).Height, 36);
  // A hidden last row gives visible rows of the default height.
  f.grid->SetRowVisible(f.grid->Rows() - 1, false);
  f.grid->AppendRow();
  const TRowRecord& appended = f.grid->RowRecord(f.grid->Rows() - 1);
  EXPECT_TRUE(appended.Visible);
  EXPECT_EQ(appended.BaseHeight, 18);
  EXPECT_EQ(appended.Height, 27);
  for (int r = 0; r < f.grid->Rows(); ++r) {
    const TRowRecord& rec = f.grid->RowRecord(r);
    // Each bottom must be the height of the rows above plus the row's own. New rows must also
    // start without record number, group data or a finished auto height.
    EXPECT_EQ(rec.Bottom, f.grid->GetRowsH(r - 1) + rec.Height);
    EXPECT_EQ(rec.RecNo + rec.Kind + rec.GroupLevel + rec.CloseLevel + rec.GroupFlags, 0);
    EXPECT_FALSE(rec.AutoHeightDone);
  }
  f.grid->AppendCol();
  EXPECT_EQ(f.grid->Columns(f.grid->Cols() - 1)->BaseWidth(), 60);
  // The page extends 60 pixels beyond the cells in both directions and must be brought up to date
  // after the last append.
  EXPECT_EQ(f.grid->PageHeight(), f.grid->GetInnerHeight() + 60);
  EXPECT_EQ(f.grid->PageWidth(), f.grid->GetInnerWidth() + 60);
}

// The row is inserted without copying formats, yet the bottom frame of the row above must return
// as the top frame of the new cell, since both describe the same line.
TEST(GridShapeChangeFrames, InsertingInTheMiddleCarriesTheFramesOfTheRowAbove) {
  OpsFixture f;
  f.grid->Cells(1, 1)->SetBottomFrame(true);
  f.grid->InsertRow(2, 1, false);
  // PeekCell is asked first because Cells creates a missing cell object, which would hide that the
  // insert made none.
  ASSERT_TRUE(f.grid->PeekCell(2, 1));
  EXPECT_TRUE(f.grid->Cells(2, 1)->TopFrame());
  f.grid->Cells(3, 0)->SetRightFrame(true);
  f.grid->InsertCol(1, 1);
  ASSERT_TRUE(f.grid->PeekCell(3, 1));
  EXPECT_TRUE(f.grid->Cells(3, 1)->RightFrame());  // copied with the format of the left column
}

// Row 0 is the title, rows 1 to 3 the body and row 4 the footer. Rows that show a record cannot be
// deleted, whether numbered yet or not. The inserted row lands at 4, before the footer, with
// record number 0, so it can go. Deleting the title and footer rows succeeds and lowers their
// counts, which leaves the three record rows.
TEST(GridShapeChangeBound, BoundGridKeepsRecordRowsAndGivesUpTitleAndFooterRows) {
  OpsFixture f;
  f.grid->SetTitleRows(1);
  f.grid->SetFooterRows(1);
  f.side.Bound = true;
  f.grid->DeleteRow(2);  // a body row before the rows are numbered
  EXPECT_EQ(f.grid->Rows(), 5);
  f.grid->InsertRow(99, 1, false);  // numbers the body rows first
  EXPECT_EQ(f.grid->Rows(), 6);
  EXPECT_EQ(f.grid->RowRecord(1).RecNo, 1);
  EXPECT_EQ(f.grid->RowRecord(3).RecNo, 3);
  EXPECT_EQ(f.grid->RowRecord(4).RecNo, 0);  // the new row shows no record
  f.grid->DeleteRow(2);
  EXPECT_EQ(f.grid->Rows(), 6);
  f.grid->DeleteRow(4);
  EXPECT_EQ(f.grid->Rows(), 5);
  f.grid->DeleteRow(0);
  EXPECT_EQ(f.grid->TitleRows(), 0);
  f.grid->DeleteRow(f.grid->Rows() - 1);
  EXPECT_EQ(f.grid->FooterRows(), 0);
  EXPECT_EQ(f.grid->Rows(), 3);
}

// Deleting the last row keeps the column count, so appending 3 rows gives 3 * 3 = 9 cells even
// though there is no row to copy from. The default height 18 puts the last bottom at 54.
TEST(GridShapeChangeEmpty, DeletingTheOnlyRowClearsAndAppendingRebuilds) {
  OpsFixture f;
  f.grid->SetRows(1);
  f.grid->Cells(0, 0)->SetText(QStringLiteral("x"));
  f.grid->DeleteRow(0);
  EXPECT_EQ(f.grid->Rows(), 0);
  f.grid->AppendRow(3, true);
  EXPECT_EQ(f.grid->Rows(), 3);
  EXPECT_EQ(f.grid->CellList()->Count(), 9);
  EXPECT_EQ(f.grid->RowRecord(2).Bottom, 54);
  // Index 0 is used three times because the remaining columns move down after each deletion.
  f.grid->DeleteCol(0);
  f.grid->DeleteCol(0);
  f.grid->DeleteCol(0);
  EXPECT_EQ(f.grid->Cols(), 0);
  // In a table without columns, index 5 is pulled back to the start. The 3 rows are still there,
  // so 2 columns make 6 cells, each column at the default width of 60.
  f.grid->InsertCol(5, 2);
  EXPECT_EQ(f.grid->Cols(), 2);
  EXPECT_EQ(f.grid->CellList()->Count(), 6);
  EXPECT_EQ(f.grid->GetColsW(1), 120);
}

// The limit applies to the resulting table, not to the count alone: MaxCells / 5 further columns
// in 5 rows come to about MaxCells, and the 15 cells already there push it over. INT_MAX plus the
// existing rows does not even fit an int.
TEST(GridShapeChangeLimits, GrowingPastTheLargestTableIsRefusedAndKeepsTheTable) {
  OpsFixture f;
  const std::function<void(TCustomQelGrid&)> ops[] = {
      [](TCustomQelGrid& g) { g.AppendRow(INT_MAX, true); },
      [](TCustomQelGrid& g) { g.AppendCol(INT_MAX, false); },
      [](TCustomQelGrid& g) { g.InsertRow(2, INT_MAX, false); },
      [](TCustomQelGrid& g) { g.InsertCol(1, TCustomQelGrid::MaxCells / 5); },
  };
  // All operations run on the same grid, so the refusal has to come before the first change;
  // anything left half done would also spoil the checks of the next one.
  for (const auto& op : ops) {
    EXPECT_THROW(op(*f.grid), EListError);
    EXPECT_EQ(TablePicture(*f.grid), QString::fromUtf8(kStart));
    EXPECT_EQ(f.grid->CellList()->Count(), 15);
  }
}

}  // namespace
}  // namespace qel::testing
