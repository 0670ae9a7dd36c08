// The references the formula lexer reads in a text: one table of texts and what each holds.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/FormulaLexer.h"

namespace qel::testing {
namespace {

// A reference as the table writes it: its text, kind, row, column, and whether it joins the
// one before.
struct Expected {
  // Compared with the slice of the formula at Start and Length, so it includes the $ marks but not
  // a sheet name.
  const char16_t* Text;
  TFormulaReference::TKind Kind;
  // Zero-based, as is Col: AA3 is row 2 and column 26 (1 * 26 + 1, less one). Whole columns carry
  // row 0, whole rows carry column 0, and a written row of 0 gives -1.
  int Row;
  int Col;
  // Needs a colon that touches both references; "A1 : A3" yields two separate ones.
  bool Joins = false;
  // Carries along a chain: in 'Q 1'!D4:E4:F5 all three references belong to the other sheet.
  bool OtherSheet = false;
};

constexpr auto Cell = TFormulaReference::frCell;
constexpr auto Columns = TFormulaReference::frColumns;
constexpr auto Rows = TFormulaReference::frRows;
// Positions past the table are held at this value: A134217728 and A99999999999 both give row Far,
// while A134217727 gives Far - 1.
constexpr int Far = ReferenceLimit;

struct LexCase {
  // Becomes part of the gtest name, so it must be unique and made of letters and digits.
  const char* Name;
  const char16_t* Formula;
  std::vector<Expected> Refs;
};

// A word counts by what stands around it: ATAN2 is a function even with a blank before its
// bracket, Q1 before "!" is a sheet name, and A or 5 alone is nothing. In A:B1 the ends differ in
// kind, so just B1 remains, unjoined.
const LexCase kCases[] = {
    {"CellsAndOperators", u"=A1+b12*AA3", {{u"A1", Cell, 0, 0}, {u"b12", Cell, 11, 1}, {u"AA3", Cell, 2, 26}}},
    {"Range", u"=Sum(A1:C4)", {{u"A1", Cell, 0, 0}, {u"C4", Cell, 3, 2, true}}},
    {"ChainOfThree", u"=Sum(A1:A3:C2)", {{u"A1", Cell, 0, 0}, {u"A3", Cell, 2, 0, true}, {u"C2", Cell, 1, 2, true}}},
    {"BlankPartsARange", u"=Sum(A1 : A3)", {{u"A1", Cell, 0, 0}, {u"A3", Cell, 2, 0}}},
    {"AbsoluteMarks", u"=$A$1+$B2+C$3", {{u"$A$1", Cell, 0, 0}, {u"$B2", Cell, 1, 1}, {u"C$3", Cell, 2, 2}}},
    {"WholeColumns", u"=Sum(A:B)+Sum($C:$C)",
     {{u"A", Columns, 0, 0}, {u"B", Columns, 0, 1, true}, {u"$C", Columns, 0, 2}, {u"$C", Columns, 0, 2, true}}},
    {"WholeRows", u"=Sum(2:3)+Sum($4:$4)",
     {{u"2", Rows, 1, 0}, {u"3", Rows, 2, 0, true}, {u"$4", Rows, 3, 0}, {u"$4", Rows, 3, 0, true}}},
    {"LoneColumnRowAndMixedChain", u"=A+5+A:B1+2:C", {{u"B1", Cell, 0, 1}}},
    {"FunctionNamesWithDigits", u"=LOG10(A1)+ATAN2 (B2,1)+X9(C3)", {{u"A1", Cell, 0, 0}, {u"B2", Cell, 1, 1}, {u"C3", Cell, 2, 2}}},
    {"LiteralsAndQuotedNames", u"=\"A1:B2\"&'C3'!D4", {{u"D4", Cell, 3, 3, false, true}}},
    {"UnclosedLiteral", u"=A1&\"B2", {{u"A1", Cell, 0, 0}}},
    {"WordsThatAreNoReference", u"=1.5E3+A1B+_A1+A1.5+1A+$$A1+A$+A1$+合A1", {}},
    {"RowZeroAndPastTheTable", u"=A0+A134217728+A99999999999+XFDXFDXFD1",
     {{u"A0", Cell, -1, 0}, {u"A134217728", Cell, Far, 0}, {u"A99999999999", Cell, Far, 0},
      {u"XFDXFDXFD1", Cell, 0, Far}}},
    {"LastRowOfTheTable", u"=A134217727", {{u"A134217727", Cell, Far - 1, 0}}},
    {"OutsideTheLargestTable", u"=COCPOP76+B67108863+B67108864",
     {{u"COCPOP76", Cell, 75, 42562717}, {u"B67108863", Cell, 67108862, 1},
      {u"B67108864", Cell, 67108863, 1}}},
    {"SheetNamesThatLookLikeCells", u"=Q1!B2+FY2024!A1:A3+Jan1!$C3+'Q 1'!D4:E4:F5+A1!+B1",
     {{u"B2", Cell, 1, 1, false, true}, {u"A1", Cell, 0, 0, false, true},
      {u"A3", Cell, 2, 0, true, true}, {u"$C3", Cell, 2, 2, false, true},
      {u"D4", Cell, 3, 3, false, true}, {u"E4", Cell, 3, 4, true, true},
      {u"F5", Cell, 4, 5, true, true}, {u"A1", Cell, 0, 0}, {u"B1", Cell, 0, 1}}},
    {"SheetNameEndsARange", u"=Sum(A1:Sheet2!A3)",
     {{u"A1", Cell, 0, 0}, {u"A3", Cell, 2, 0, false, true}}},
};

class FormulaLexer : public ::testing::TestWithParam<LexCase> {};

TEST_P(FormulaLexer, FindsTheReferences) {
  const LexCase& c = GetParam();
  const QString formula = QString::fromUtf16(c.Formula);
  std::vector<TFormulaReference> refs;
  FindFormulaReferences(formula, refs);
  // Stops the test on a wrong count, since the loop indexes c.Refs by the position in refs.
  ASSERT_EQ(refs.size(), c.Refs.size());
  for (size_t k = 0; k < refs.size(); ++k) {
    const Expected& e = c.Refs[k];
    const TFormulaReference& r = refs[k];
    EXPECT_EQ(formula.mid(r.Start, r.Length), QString::fromUtf16(e.Text)) << k;
    EXPECT_EQ(r.Kind, e.Kind) << k;
    EXPECT_EQ(r.Row, e.Row) << k;
    EXPECT_EQ(r.Col, e.Col) << k;
    EXPECT_EQ(r.JoinsPrevious, e.Joins) << k;
    EXPECT_EQ(r.OtherSheet, e.OtherSheet) << k;
    EXPECT_EQ(r.InTable(), !e.OtherSheet && InLargestTable(e.Row, e.Col)) << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, FormulaLexer, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.Name); });

TEST(FormulaLexerText, WritesMovedReferencesWithTheirMarks) {
  std::vector<TFormulaReference> refs;
  // Gives six references in text order: $A$1, B$2, $C, D, $3 and 4. The new position is passed in,
  // while the kind and the $ marks come from the reference: row 9 and column 27 turn $A$1 into
  // $AB$10. A whole column ignores the row given, and a whole row the column.
  FindFormulaReferences(u"$A$1+B$2+$C:D+$3:4", refs);
  ASSERT_EQ(refs.size(), 6u);
  EXPECT_EQ(FormulaReferenceText(refs[0], 9, 27), QStringLiteral("$AB$10"));
  EXPECT_EQ(FormulaReferenceText(refs[1], 4, 0), QStringLiteral("A$5"));
  EXPECT_EQ(FormulaReferenceText(refs[2], 7, 4), QStringLiteral("$E"));
  EXPECT_EQ(FormulaReferenceText(refs[4], 6, 7), QStringLiteral("$7"));
}

}  // namespace
}  // namespace qel::testing
