// Formula texts after inserts, deletes, moves, clamping, row offsets and copies: one table.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "grid/view/FormulaReferences.h"

namespace qel::testing {
namespace {

using Rewrite = std::function<WideString(const WideString&)>;

// Checks how references inside formula texts follow changes to the table's layout. Shift, Move and
// Copied each bind their arguments into a function from text to text, so a single test body can
// run every row of the table, whichever rewriting it needs. Indexes passed to these helpers count
// from 0 while references in the texts count from 1, so index 3 means row 4. The last test checks
// the index mapping of a moved block without any text around it.
Rewrite Shift(int Index, int Count, TFormulaShift Kind) {
  return [=](const WideString& T) { return ShiftFormulaReferences(T, Index, Count, Kind); };
}
// Rows chooses between moving rows and moving columns. To is an index after the move, not a gap
// between old rows: Move(2, 1, 5, true) makes row 3 the new row 6.
Rewrite Move(int From, int Count, int To, bool Rows) {
  return [=](const WideString& T) { return MoveFormulaReferences(T, From, Count, To, Rows); };
}

// Copied that far within a table of 10 rows and 5 columns.
Rewrite Copied(int Rows, int Cols) {
  // The limits 10 and 5 decide when a copied reference falls off the table: A9 copied two rows
  // down would be row 11, and E1 one column right would be a sixth column, so both become #REF!.
  return [=](const WideString& T) { return OffsetFormulaReferences(T, Rows, Cols, 10, 5); };
}

struct RewriteCase {
  const char* Name;
  const char16_t* Text;
  Rewrite Change;
  const char16_t* Expected;
};

// The new rows go in before row 4: A5 becomes A7, A2 stays, and the range A1:A10 grows to A1:A12
// because it spans the gap.
const Rewrite kInsertRows = Shift(3, 2, fsRowsInserted);
// Row 4 goes: A5 becomes A4, A3 stays, and a single reference to A4 has nothing left to point at.
const Rewrite kDeleteRow4 = Shift(3, 1, fsRowsDeleted);
// Rows 4 to 6 each close up by one to make room, so B4 becomes B3.
const Rewrite kMoveRow3To6 = Move(2, 1, 5, true);

// Rows 2 and 4 taken out and one row put in before row 6: A1, A3, A5, A6 ... become A1, A2, A3,
// A5 ...
const Rewrite kRelayRows = [](const WideString& T) {
  // The callback gets an old row index and returns the new one, or -1 for a row that is gone.
  return RelayFormulaRows(T, [](int Row) {
    if (Row == 1 || Row == 3) return -1;
    // Indexes 0, 2, 4, 5, 6 become 0, 1, 2, 4, 5. Index 3 is left free for the row put in, and
    // from index 5 on two rows less and one more make a shift of one.
    return Row < 1 ? Row : Row < 3 ? Row - 1 : Row < 5 ? Row - 2 : Row - 1;
  });
};

// A range shrinks to the rows that remain and turns into #REF! only when none do: with row 4
// deleted, A4:A6 becomes A4:A5 but A4:B4 is lost. A reference pushed out of the largest table
// becomes #REF!, while one written outside it from the start stays as typed. That limit depends on
// the column as well: two inserted rows invalidate B67108863 but turn A67108863 into A67108865. A
// reference that does not move keeps its spelling, so a1 stays a1 while a5 becomes A7.
const RewriteCase kRewriteCases[] = {
    {"InsertRowsShiftsLaterRows", u"=A5+A2", kInsertRows, u"=A7+A2"},
    {"InsertRowsGrowsRange", u"=Sum(A1:A10)", kInsertRows, u"=Sum(A1:A12)"},
    {"BlanksAroundReferencesKept", u"= A5 + A2 ", kInsertRows, u"= A7 + A2 "},
    {"LiteralsNeverRewritten", u"=\"A5-A6 x\"&A5", kInsertRows, u"=\"A5-A6 x\"&A7"},
    {"WideCharactersSurvive", u"=\"合计😀\"&A5&\"金额\"", kInsertRows, u"=\"合计😀\"&A7&\"金额\""},
    {"UnmovedReferencesKeepSpelling", u"=a1+a5", kInsertRows, u"=a1+A7"},
    {"AboveAndBelowUntouched", u"=Sum(Above)+Sum(Below)", kInsertRows, u"=Sum(Above)+Sum(Below)"},
    {"NoReferenceShapes", u"=A0+5A+A5B+$$A5+A5$", kInsertRows, u"=A0+5A+A5B+$$A5+A5$"},
    {"AbsoluteMarksKept", u"=$A$5+$A5+A$5", kInsertRows, u"=$A$7+$A7+A$7"},
    {"FunctionNamesAreNoReferences", u"=LOG10(A5)+ATAN2 (A5,1)+Sum2(A5)", kInsertRows,
     u"=LOG10(A7)+ATAN2 (A7,1)+Sum2(A7)"},
    {"WholeColumnsFollowInsertedColumns", u"=Sum(B:C)+Sum($B:B)", Shift(1, 1, fsColsInserted),
     u"=Sum(C:D)+Sum($C:C)"},
    {"WholeColumnsHaveNoRows", u"=Sum(A:A)", kInsertRows, u"=Sum(A:A)"},
    {"WholeRowsFollowInsertedRows", u"=Sum(5:6)", kInsertRows, u"=Sum(7:8)"},
    {"LoneColumnOrRowIsNoReference", u"=A+5+A:5", kInsertRows, u"=A+5+A:5"},
    {"MovedOffTheTableIsInvalid", u"=A134217727+A134217726", Shift(0, 1, fsRowsInserted),
     u"=#REF!+A134217727"},
    {"RangeMovedOffTheTableIsInvalid", u"=Sum(A2:A134217727)", Shift(0, 1, fsRowsInserted),
     u"=Sum(#REF!)"},
    {"QuotedNamesNeverRewritten", u"='A5'&A5", kInsertRows, u"='A5'&A7"},
    {"OtherSheetsNeverRewritten", u"=Q1!B5+'Q 1'!A5:A6+B5", kInsertRows, u"=Q1!B5+'Q 1'!A5:A6+B7"},
    {"MovedOutOfTheLargestTableIsInvalid", u"=B67108863+A67108863", kInsertRows,
     u"=#REF!+A67108865"},
    {"OutsideTheLargestTableUntouched", u"=COCPOP76+B67108864", kInsertRows, u"=COCPOP76+B67108864"},
    {"RangeEndingPastTheTableUntouched", u"=Sum(A5:A1342177327)+Sum(A0:A5)", kDeleteRow4,
     u"=Sum(A5:A1342177327)+Sum(A0:A5)"},
    {"PlainTextUnchanged", u"A5", kInsertRows, u"A5"},
    {"PastAnyTableUntouched", u"=A2147483647+XFD134217728", kInsertRows, u"=A2147483647+XFD134217728"},
    {"DoubleEqualsIsText", u"==A5", kInsertRows, u"==A5"},
    {"InsertColumns", u"=B1*C2+A1:C1", Shift(1, 1, fsColsInserted), u"=C1*D2+A1:D1"},
    {"DeleteRowClosesGap", u"=A5+A3", kDeleteRow4, u"=A4+A3"},
    {"DeletedRowIsInvalid", u"=A4*2+B5", kDeleteRow4, u"=#REF!*2+B4"},
    {"InvalidInsideLiteralOnlyOutside", u"=A4&\"A4\"", kDeleteRow4, u"=#REF!&\"A4\""},
    {"RangeLosesDeletedRow", u"=Sum(A2:A6)", kDeleteRow4, u"=Sum(A2:A5)"},
    {"RangeTopOnDeletedRow", u"=Sum(A4:A6)", kDeleteRow4, u"=Sum(A4:A5)"},
    {"RangeBottomOnDeletedRow", u"=Sum(A2:A4)", kDeleteRow4, u"=Sum(A2:A3)"},
    {"RangeWithNothingLeft", u"=Sum(A4:B4)+1", kDeleteRow4, u"=Sum(#REF!)+1"},
    {"RangeWithNothingLeftOfTwo", u"=Sum(B5:A4)", Shift(3, 2, fsRowsDeleted), u"=Sum(#REF!)"},
    {"DeleteColumn", u"=C1+B1+A1", Shift(1, 1, fsColsDeleted), u"=B1+#REF!+A1"},
    {"MoveDownFollowsRow", u"=A3*2", kMoveRow3To6, u"=A6*2"},
    {"MoveAmpersandSeparates", u"=A3&B4", kMoveRow3To6, u"=A6&B3"},
    {"MoveRangeKeepsOrder", u"=Sum(A1:A4)", kMoveRow3To6, u"=Sum(A1:A3)"},
    {"MoveRangeTogether", u"=Sum(A3:B3)", kMoveRow3To6, u"=Sum(A6:B6)"},
    {"MoveUp", u"=A6+A3+A1", Move(5, 1, 2, true), u"=A3+A4+A1"},
    {"MoveUpIntoRange", u"=Sum(A1:A4)", Move(5, 1, 1, true), u"=Sum(A1:A5)"},
    {"MoveLiteralUntouched", u"=\"a-A3-b\"&A3", kMoveRow3To6, u"=\"a-A3-b\"&A6"},
    {"MoveColumns", u"=A1+C1", Move(0, 1, 2, false), u"=C1+B1"},
    {"ClampToLastBodyRow", u"=A10+A2", [](const WideString& T) { return ClampFormulaRows(T, 4); },
     u"=A5+A2"},
    {"OffsetRows", u"=A1+B2", [](const WideString& T) { return IncFormulaRow(T, 2); }, u"=A3+B4"},
    {"OffsetRange", u"=Sum(A1:A3)", [](const WideString& T) { return IncFormulaRow(T, 1); },
     u"=Sum(A2:A4)"},
    {"OffsetBeforeFirstRow", u"=A1+B3", [](const WideString& T) { return IncFormulaRow(T, -1); },
     u"=#REF!+B2"},
    {"OffsetPastAnyTable", u"=A1+B2", [](const WideString& T) { return IncFormulaRow(T, INT_MAX); },
     u"=#REF!+#REF!"},
    {"OffsetPlainText", u"A1", [](const WideString& T) { return IncFormulaRow(T, 1); }, u"A1"},
    {"CopiedDownAndRight", u"=B2*C2+Sum(A1:C1)", Copied(2, 1), u"=C4*D4+Sum(B3:D3)"},
    {"CopiedUpAndLeft", u"=C4*D4", Copied(-2, -1), u"=B2*C2"},
    {"CopiedAbsoluteStays", u"=$A$1*B2", Copied(1, 1), u"=$A$1*C3"},
    {"CopiedMarkedPartsStay", u"=$A1+B$1+Sum($A1:A$2)", Copied(1, 1), u"=$A2+C$1+Sum($A2:B$2)"},
    {"CopiedLiteralUntouched", u"=\"B2\"&B2", Copied(1, 0), u"=\"B2\"&B3"},
    {"CopiedOffTheTop", u"=A1+B3", Copied(-1, 0), u"=#REF!+B2"},
    {"CopiedOffTheLeft", u"=Sum(A1:B1)+B1", Copied(0, -1), u"=Sum(#REF!)+A1"},
    {"CopiedPastTheLastRow", u"=A9+A1", Copied(2, 0), u"=#REF!+A3"},
    {"CopiedPastTheLastColumn", u"=E1+A1", Copied(0, 1), u"=#REF!+B1"},
    {"CopiedInPlace", u"=a1+Z99", Copied(0, 0), u"=a1+Z99"},
    {"RelayedRowsFollowTheirRows", u"=A1+A3*A5+A6", kRelayRows, u"=A1+A2*A3+A5"},
    {"RelayedRowTakenOutIsInvalid", u"=A2*2+B4", kRelayRows, u"=#REF!*2+#REF!"},
    {"RelayedRangeGrowsOverRowsPutIn", u"=Sum(A1:A7)", kRelayRows, u"=Sum(A1:A6)"},
    {"RelayedRangeEndsMoveInside", u"=Sum(A2:A4)+Sum(A4:A6)", kRelayRows, u"=Sum(A2:A2)+Sum(A3:A5)"},
    {"RelayedRangeWithNothingLeft", u"=Sum(A2:B2)+1", kRelayRows, u"=Sum(#REF!)+1"},
};

class FormulaReferences : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(FormulaReferences, RewritesTheText) {
  const RewriteCase& c = GetParam();
  EXPECT_EQ(c.Change(QString::fromUtf16(c.Text)), QString::fromUtf16(c.Expected));
}

// The case name becomes part of the test name, so a new row needs a unique one without blanks or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Texts, FormulaReferences, ::testing::ValuesIn(kRewriteCases),
                         [](const auto& test) { return std::string(test.param.Name); });

// The arrays are read from old index to new index: down[2] is 5, and down[3] is 2 because that row
// closes up.
TEST(FormulaReferencesIndex, MovedIndexFollowsTheBlock) {
  // Down: row 2 to row 5; up: row 5 to row 2; a block of two down past one row.
  const int down[] = {0, 1, 5, 2, 3, 4};
  // Rows 2 to 4 each give way by one for the row that lands on 2.
  const int up[] = {0, 1, 3, 4, 5, 2};
  // The block at 1 and 2 ends on 2 and 3, so when moving down, To is the place of its last row.
  // Row 3 is passed by two rows and drops back by two, to 1.
  const int block[] = {0, 2, 3, 1, 4, 5};
  // The indexes outside the moved stretch are checked as well; they must come back unchanged.
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(MovedIndex(2, 1, 5, i), down[i]) << i;
    EXPECT_EQ(MovedIndex(5, 1, 2, i), up[i]) << i;
    EXPECT_EQ(MovedIndex(1, 2, 3, i), block[i]) << i;
  }
}

}  // namespace
}  // namespace qel::testing
