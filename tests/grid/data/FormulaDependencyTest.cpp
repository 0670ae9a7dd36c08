// Recalculation: dependants follow the cells they read, full passes, update locking, and the
// references rewritten when the table's rows and columns change.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "FormulaFixture.h"
#include "platform/core/Exceptions.h"

namespace qel::testing {
namespace {

TEST(FormulaDependencies, ChangesReachEveryDependant) {
  FormulaFixture f;
  // A chain B1 -> C1 -> D1 and a diamond A1 -> (B2, C2) -> D2.
  f.Set({{"A1", u"1"}, {"B1", u"=A1+1"}, {"C1", u"=B1*2"}, {"D1", u"=C1+B1"}, {"B2", u"=A1*10"},
         {"C2", u"=A1+B1"}, {"D2", u"=B2+C2"}});
  f.Set("A1", QStringLiteral("5"));
  EXPECT_EQ(f.Value("B1"), QStringLiteral("6"));
  EXPECT_EQ(f.Value("C1"), QStringLiteral("12"));
  EXPECT_EQ(f.Value("D1"), QStringLiteral("18"));
  EXPECT_EQ(f.Value("D2"), QStringLiteral("61"));
}

TEST(FormulaDependencies, FormulaTurnedIntoTextIsLeftAlone) {
  FormulaFixture f;
  f.Set({{"A1", u"1"}, {"B1", u"=A1+1"}});
  f.Set("B1", QStringLiteral("total"));
  f.Set("A1", QStringLiteral("7"));
  EXPECT_EQ(f.Text("B1"), QStringLiteral("total"));
  EXPECT_EQ(f.formulas->Dependants(0, 0), nullptr);
  EXPECT_EQ(f.grid->FormulaCells().Count(), 0);
}

TEST(FormulaDependencies, BlankInRangeRegistersNothing) {
  FormulaFixture f;
  f.Set({{"B1", u"=Sum(A1 :A3)+A4"}});
  for (int row = 0; row < 4; ++row) EXPECT_EQ(f.formulas->Dependants(row, 0), nullptr) << row;
}

// A formula that fails stays a formula of the list, so that table changes keep rewriting it.
TEST(FormulaDependencies, FullPassKeepsFailingFormula) {
  FormulaFixture f;
  f.grid->BeginUpdate();
  f.Set({{"A1", u"2"}, {"B1", u"=A1*(3"}, {"C1", u"=A1*4"}});
  f.grid->EndUpdate();
  EXPECT_EQ(f.Value("C1"), QStringLiteral("8"));
  EXPECT_EQ(f.Value("B1"), QStringLiteral("0"));
  EXPECT_EQ(f.grid->FormulaCells().Count(), 2);
  f.grid->InsertRow(0, 1, false);
  EXPECT_EQ(f.Text("B2"), QStringLiteral("=A2*(3"));
}

// Cells join the list once, in the order they became formulas, and leave it when their text
// stops being one; a cell that becomes a formula again joins at the end.
TEST(FormulaDependencies, FormulaListKeepsRegistrationOrder) {
  FormulaFixture f(10, 10);
  std::vector<TCellInfo*> kept;
  for (int i = 0; i < 100; ++i) {
    TCellInfo* cell = f.grid->Cells(i / 10, i % 10);
    cell->SetText(QStringLiteral("=%1").arg(i));
    cell->SetText(QStringLiteral("=%1+1").arg(i));
    if (i % 10 == 0) kept.push_back(cell);
  }
  for (int i = 0; i < 100; ++i)
    if (i % 10 != 0) f.grid->Cells(i / 10, i % 10)->SetText(QStringLiteral("text"));
  EXPECT_EQ(f.grid->FormulaCells().Cells(), kept);
  kept.front()->SetText(QStringLiteral("plain"));
  kept.front()->SetText(QStringLiteral("=2"));
  std::rotate(kept.begin(), kept.begin() + 1, kept.end());
  EXPECT_EQ(f.grid->FormulaCells().Cells(), kept);
  EXPECT_EQ(f.grid->FormulaCells().Count(), 10);
}

TEST(FormulaDependencies, AutomaticPassFollowsOptionRefreshAlwaysRuns) {
  FormulaFixture f;
  f.grid->SetOptions(f.grid->Options() & ~GridOptionBit(qgoAutoCalFormula));
  f.grid->BeginUpdate();
  f.Set({{"A1", u"2"}, {"B1", u"=A1*3"}});
  f.grid->EndUpdate();
  EXPECT_EQ(f.Value("B1"), QStringLiteral("0"));
  f.grid->UpdateFormula(false);
  EXPECT_EQ(f.Value("B1"), QStringLiteral("0"));
  f.grid->RefreshFormula();
  EXPECT_EQ(f.Value("B1"), QStringLiteral("6"));
}

// A full pass meets the formulas in the order they were made: a chain that reads cells made
// before it is computed as it is met, one that reads cells made after it waits for them.
TEST(FormulaDependencies, AFullPassComputesChainsReadingEitherWay) {
  FormulaFixture f(6, 2);
  f.grid->BeginUpdate();
  f.Set({{"A1", u"1"}, {"B6", u"1"}});
  for (int row = 2; row <= 6; ++row) {
    f.grid->Cells(row - 1, 0)->SetText(QStringLiteral("=A%1+1").arg(row - 1));
    f.grid->Cells(6 - row, 1)->SetText(QStringLiteral("=B%1+1").arg(8 - row));
  }
  f.grid->EndUpdate();
  EXPECT_EQ(f.Value("A6"), QStringLiteral("6"));
  EXPECT_EQ(f.Value("B1"), QStringLiteral("6"));
  f.grid->BeginUpdate();
  f.Set({{"A1", u"10"}, {"B6", u"10"}});
  f.grid->EndUpdate();
  EXPECT_EQ(f.Value("A6"), QStringLiteral("15"));
  EXPECT_EQ(f.Value("B1"), QStringLiteral("15"));
  EXPECT_EQ(f.Value("B3"), QStringLiteral("13"));
}

TEST(FormulaDependencies, NothingWhileUpdatesAreLocked) {
  FormulaFixture f;
  f.Set({{"A1", u"2"}, {"B1", u"=A1*3"}});
  f.grid->BeginUpdate();
  f.Set({{"A1", u"5"}, {"C1", u"=B1+1"}});
  f.grid->RefreshFormula();
  EXPECT_EQ(f.Value("B1"), QStringLiteral("6"));
  EXPECT_EQ(f.Value("C1"), QStringLiteral("0"));
  f.grid->EndUpdate();
  EXPECT_EQ(f.Value("B1"), QStringLiteral("15"));
  EXPECT_EQ(f.Value("C1"), QStringLiteral("16"));
}

TEST(FormulaDependencies, LongChainRecalculates) {
  constexpr int kLength = 100000;
  FormulaFixture f(kLength, 1);
  f.grid->BeginUpdate();
  f.grid->Cells(0, 0)->SetText(QStringLiteral("1"));
  for (int row = 1; row < kLength; ++row)
    f.grid->Cells(row, 0)->SetText(QStringLiteral("=A%1+1").arg(row));
  f.grid->EndUpdate();
  EXPECT_EQ(f.grid->Cells(kLength - 1, 0)->FormulaValue().ToString(), QString::number(kLength));
  f.grid->Cells(0, 0)->SetText(QStringLiteral("2"));
  EXPECT_EQ(f.grid->Cells(kLength - 1, 0)->FormulaValue().ToString(), QString::number(kLength + 1));
}

TEST(FormulaDependencies, CircularChainReportedOnChange) {
  FormulaFixture f;
  f.Set({{"A1", u"1"}, {"B1", u"=A1+C1"}});
  EXPECT_THROW(f.Set("C1", QStringLiteral("=B1")), EQelError);
  f.Set("C1", QStringLiteral("3"));
  EXPECT_EQ(f.Value("B1"), QStringLiteral("4")) << "nothing left in progress";
}

TEST(FormulaNames, CellAndColumnFoundWhateverTheCase) {
  FormulaFixture f;
  f.Cell("B2")->SetName(QStringLiteral("Total"));
  f.grid->Columns(2)->SetName(QStringLiteral("Amount"));
  EXPECT_EQ(f.grid->CellByName(QStringLiteral("total")), f.Cell("B2"));
  EXPECT_EQ(f.grid->ColumnByName(QStringLiteral("AMOUNT")), f.grid->Columns(2));
  EXPECT_EQ(f.grid->CellByName(QStringLiteral("none")), nullptr);
}

// The grid's inserts and deletes rewrite the formulas and keep their values.
struct ShapeCase {
  const char* Name;
  std::function<void(TQelGrid&)> Change;
  const char16_t* Before;
  const char16_t* After;
  const char16_t* Value;  // of the formula after the change
};

// Column A holds 1..6 (A1 = 1); the formula stands in D1.
const ShapeCase kShapeCases[] = {
    {"InsertRows", [](TQelGrid& g) { g.InsertRow(2, 2, false); }, u"=A5+A2", u"=A7+A2", u"7"},
    {"InsertRowsGrowRange", [](TQelGrid& g) { g.InsertRow(2, 2, false); }, u"=Sum(A1:A4)",
     u"=Sum(A1:A6)", u"10"},
    {"InsertRowsBlanksKept", [](TQelGrid& g) { g.InsertRow(2, 2, false); }, u"=A1 + A5",
     u"=A1 + A7", u"6"},
    {"InsertRowsLiteralsKept", [](TQelGrid& g) { g.InsertRow(0, 1, false); },
     u"=\"合计 A1 😀\"&A1", u"=\"合计 A1 😀\"&A2", u"#VALUE!"},
    {"InsertRowsAmpersand", [](TQelGrid& g) { g.InsertRow(0, 1, false); }, u"=\"n\"&A1&A2",
     u"=\"n\"&A2&A3", u"n12"},
    {"InsertColumn", [](TQelGrid& g) { g.InsertCol(0, 1); }, u"=A3*2", u"=B3*2", u"6"},
    {"DeleteRowClosesGap", [](TQelGrid& g) { g.DeleteRow(1); }, u"=A5+A1", u"=A4+A1", u"6"},
    {"DeleteReferencedRow", [](TQelGrid& g) { g.DeleteRow(3); }, u"=A4*2", u"=#REF!*2", u"#REF!"},
    {"DeleteRowInsideRange", [](TQelGrid& g) { g.DeleteRow(2); }, u"=Sum(A2:A4)",
     u"=Sum(A2:A3)", u"6"},
    {"DeleteColumn", [](TQelGrid& g) { g.DeleteCol(0); }, u"=A1+1", u"=#REF!+1", u"#REF!"},
    {"MoveRow", [](TQelGrid& g) { g.MoveRow(0, 1, 2); }, u"=A1*10+A3", u"=A3*10+A2", u"13"},
    {"MoveRowAmpersand", [](TQelGrid& g) { g.MoveRow(0, 1, 2); }, u"=\"n\"&A1&A3",
     u"=\"n\"&A3&A2", u"n13"},
};

class FormulaShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(FormulaShapes, RewriteAndRecalculate) {
  const ShapeCase& c = GetParam();
  FormulaFixture f(8, 4);
  for (int row = 0; row < 6; ++row) f.grid->Cells(row, 0)->SetText(QString::number(row + 1));
  TCellInfo* formula = f.Cell("D1");
  formula->SetText(QString::fromUtf16(c.Before));
  c.Change(*f.grid);
  EXPECT_EQ(formula->StoredText(), QString::fromUtf16(c.After));
  f.grid->RefreshFormula();
  EXPECT_EQ(formula->FormulaValue().ToString(), QString::fromUtf16(c.Value));
}

INSTANTIATE_TEST_SUITE_P(Changes, FormulaShapes, ::testing::ValuesIn(kShapeCases),
                         [](const auto& test) { return std::string(test.param.Name); });

TEST(FormulaShapes, DeletedReferenceReachesDependants) {
  FormulaFixture f;
  f.Set({{"A1", u"1"}, {"A2", u"2"}, {"B1", u"=A2*2"}, {"C1", u"=B1+1"}});
  f.grid->DeleteRow(1);
  EXPECT_EQ(f.Value("B1"), QStringLiteral("#REF!"));
  EXPECT_EQ(f.Value("C1"), QStringLiteral("#REF!"));
}

TEST(FormulaShapes, DependantsFollowInsertedRows) {
  FormulaFixture f;
  f.Set({{"A2", u"2"}, {"B2", u"=A2*2"}});
  f.grid->InsertRow(0, 2, false);
  f.Set("A4", QStringLiteral("5"));
  EXPECT_EQ(f.Value("B4"), QStringLiteral("10"));
  f.Set("A2", QStringLiteral("7"));
  EXPECT_EQ(f.Value("B4"), QStringLiteral("10")) << "the old position is no longer read";
}

// An inserted column moves no formula's value, so the formulas are computed again only when
// one of them names Above or Below. A1 is changed behind the formulas' back to show it.
TEST(FormulaShapes, ColumnInsertRecalculatesOnlyForAboveOrBelow) {
  for (const bool above : {false, true}) {
    FormulaFixture f;
    f.Set({{"A1", u"1"}, {"B1", u"=A1*2"}});
    if (above) f.Set("D4", QStringLiteral("=Sum(Above)"));
    f.Cell("A1")->SetStoredText(QStringLiteral("5"));
    f.grid->InsertCol(0, 1);
    EXPECT_EQ(f.Value("C1"), above ? QStringLiteral("10") : QStringLiteral("2")) << above;
  }
}

// Lines inserted inside a range are blank cells the range reads from then on: the formula and
// its dependants hold at once what a fresh grid of the same texts computes, and a full
// recalculation changes nothing. A deleted line leaves its ranges too.
TEST(FormulaShapes, ALineInsertedOrDeletedInsideARangeRecomputesItAndItsDependants) {
  const struct {
    const char* Name;
    std::initializer_list<std::pair<const char*, const char16_t*>> Cells;
    std::function<void(TQelGrid&)> Change;
    std::initializer_list<std::pair<const char*, const char16_t*>> Values;  // after the change
  } cases[] = {
      {"RowInsertedUnderMin",
       {{"A1", u"13"}, {"A2", u"3"}, {"E2", u"=MIN(A$1:A2)*10+D2"}, {"F1", u"=E2+1"}},
       [](TQelGrid& g) { g.InsertRow(1, 1, false); },
       {{"E3", u"0"}, {"F1", u"1"}}},
      {"ColumnInsertedUnderMaxOfNegatives",
       {{"A1", u"-3"}, {"B1", u"-5"}, {"D1", u"=MAX(A1:B1)*5"}, {"D2", u"=D1-7"}},
       [](TQelGrid& g) { g.InsertCol(1, 1); },
       {{"E1", u"0"}, {"E2", u"-7"}}},
      {"TwoRowsInsertedIntoAWholeColumn",
       {{"A1", u"5"}, {"A2", u"6"}, {"A3", u"7"}, {"A4", u"8"}, {"A5", u"9"}, {"A6", u"4"},
        {"A7", u"2"}, {"A8", u"3"}, {"B1", u"=MIN(A:A)"}, {"C1", u"=B1*2"}},
       [](TQelGrid& g) { g.InsertRow(2, 2, false); },
       {{"B1", u"0"}, {"C1", u"0"}}},
      {"RowDeletedInsideMin",
       {{"A1", u"13"}, {"A3", u"3"}, {"E3", u"=MIN(A1:A3)"}, {"F1", u"=E3+1"}},
       [](TQelGrid& g) { g.DeleteRow(1); },
       {{"E2", u"3"}, {"F1", u"4"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    FormulaFixture f(8, 8);
    f.Set(c.Cells);
    c.Change(*f.grid);
    for (const auto& [at, value] : c.Values) EXPECT_EQ(f.Value(at), QString::fromUtf16(value)) << at;
    f.grid->RefreshFormula();
    for (const auto& [at, value] : c.Values)
      EXPECT_EQ(f.Value(at), QString::fromUtf16(value)) << at << " after a full recalculation";
  }
}

// Above and Below read from where the formula cell stands now, though its text stays.
TEST(FormulaShapes, AboveFollowsItsFormulaCell) {
  FormulaFixture f;
  f.Set({{"A1", u"1"}, {"A2", u"2"}, {"A3", u"=Sum(Above)"}});
  f.grid->InsertRow(0, 1, false);
  f.Set("A1", QStringLiteral("10"));
  EXPECT_EQ(f.Value("A4"), QStringLiteral("13"));
}

// A move takes the formulas' registrations along: the formula cells and the cells they read
// stand elsewhere afterwards, whether their texts changed or not.
TEST(FormulaShapes, DependantsFollowMovedRows) {
  FormulaFixture f;
  f.Set({{"A1", u"2"}, {"A5", u"5"}, {"D1", u"=A5*2"}, {"D6", u"=A1*3"}});
  f.grid->MoveRow(0, 1, 2);
  ASSERT_EQ(f.Text("D3"), QStringLiteral("=A5*2"));
  ASSERT_EQ(f.Text("D6"), QStringLiteral("=A3*3"));
  f.Set({{"A5", u"7"}, {"A3", u"4"}});
  EXPECT_EQ(f.Value("D3"), QStringLiteral("14"));
  EXPECT_EQ(f.Value("D6"), QStringLiteral("12"));
  f.Set("A1", QStringLiteral("100"));
  EXPECT_EQ(f.Value("D6"), QStringLiteral("12")) << "the old place is no longer read";
}

// Formulas filled down a column read alike from their rows and share what is made of them.
// After each change, every formula holds what the grid's Evaluate, which keeps nothing,
// computes from its text now: nothing kept for one row may serve another row, nor outlive
// the text, the place, the table's shape or the names it was made from.
struct AlikeCase {
  const char* Name;
  std::function<void(TQelGrid&)> Change;
};

const AlikeCase kAlikeCases[] = {
    {"NoChange", [](TQelGrid&) {}},
    {"RowInsertedAboveAll", [](TQelGrid& g) { g.InsertRow(0, 1, false); }},
    // The formulas below keep their texts, which now read from farther away.
    {"RowInsertedBetweenFormulaAndCell",
     [](TQelGrid& g) {
       g.Cells(7, 2)->SetText(QStringLiteral("=A2*Rate"));
       g.InsertRow(4, 1, false);
     }},
    {"RowDeleted", [](TQelGrid& g) { g.DeleteRow(2); }},
    {"ColumnInserted", [](TQelGrid& g) { g.InsertCol(1, 1); }},
    {"OneRowsFormulaChanged", [](TQelGrid& g) { g.Cells(2, 2)->SetText(QStringLiteral("=A3*3+B3")); }},
    {"OneRowReadsAnotherRow", [](TQelGrid& g) { g.Cells(2, 2)->SetText(QStringLiteral("=A5*Rate+B5")); }},
    {"OneRowReadsAText", [](TQelGrid& g) { g.Cells(3, 0)->SetText(QStringLiteral("x")); }},
    {"OneRowReadsNothing", [](TQelGrid& g) { g.Cells(1, 1)->SetText(QString()); }},
    {"ColumnHidden", [](TQelGrid& g) { g.SetColWidth(1, 0); }},
    {"RowHidden", [](TQelGrid& g) { g.SetRowHeight(4, 0); }},
    {"NamedCellRenamed",
     [](TQelGrid& g) {
       g.Cells(7, 0)->SetName(QStringLiteral("Old"));
       g.Cells(7, 1)->SetName(QStringLiteral("Rate"));
     }},
    {"FormulaCellsMoved", [](TQelGrid& g) { g.MoveRow(1, 1, 5); }},
};

class FormulasReadingAlike : public ::testing::TestWithParam<AlikeCase> {};

TEST_P(FormulasReadingAlike, HoldWhatAFreshEvaluationGives) {
  FormulaFixture f(9, 4);
  // A named cell the application answers for by name: Rate.
  f.grid->OnEvaluate = [&](TObject*, const WideString& Eval, std::span<const Variant>, int,
                           Variant& Value, bool& Done) {
    if (TCellInfo* named = f.grid->CellByName(Eval)) {
      Value = Variant(named->AsFloat());
      Done = true;
    }
  };
  f.Set({{"A8", u"3"}, {"B8", u"5"}});
  f.Cell("A8")->SetName(QStringLiteral("Rate"));
  for (int row = 1; row <= 6; ++row) {
    f.grid->Cells(row - 1, 0)->SetText(QString::number(row));
    f.grid->Cells(row - 1, 1)->SetText(QString::number(row * 10));
    f.grid->Cells(row - 1, 2)->SetText(QStringLiteral("=A%1*Rate+B%1").arg(row));
    f.grid->Cells(row - 1, 3)->SetText(QStringLiteral("=Sum(A%1:C%1)").arg(row));
  }
  GetParam().Change(*f.grid);
  f.grid->RefreshFormula();
  int formulas = 0;
  for (int row = 0; row < f.grid->Rows(); ++row) {
    for (int col = 0; col < f.grid->Cols(); ++col) {
      const QString text = f.grid->Cells(row, col)->StoredText();
      if (!text.startsWith(u'=')) continue;
      ++formulas;
      EXPECT_EQ(f.grid->Cells(row, col)->FormulaValue().ToString(),
                f.grid->Evaluate(text.mid(1)).ToString())
          << text.toStdString() << " at row " << row << ", column " << col;
    }
  }
  EXPECT_GE(formulas, 10);
}

// Each formula of a column filled with one formula is recalculated when its own row's cell
// changes, whether the formulas were set one by one or under one update.
TEST(FormulasReadingAlike, FollowTheirOwnRows) {
  for (const bool underUpdate : {false, true}) {
    FormulaFixture f(6, 3);
    if (underUpdate) f.grid->BeginUpdate();
    for (int row = 1; row <= 6; ++row) {
      f.grid->Cells(row - 1, 0)->SetText(QString::number(row));
      f.grid->Cells(row - 1, 2)->SetText(QStringLiteral("=A%1*2").arg(row));
    }
    if (underUpdate) f.grid->EndUpdate();
    for (int row = 1; row <= 6; ++row) {
      f.grid->Cells(row - 1, 0)->SetText(QString::number(row * 100));
      EXPECT_EQ(f.grid->Cells(row - 1, 2)->FormulaValue().ToString(), QString::number(row * 200))
          << "row " << row << (underUpdate ? " set under an update" : " set one by one");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Changes, FormulasReadingAlike, ::testing::ValuesIn(kAlikeCases),
                         [](const auto& test) { return std::string(test.param.Name); });

}  // namespace
}  // namespace qel::testing
