// Every built-in function name, as it is and followed by digits, stays a function through
// planning and through the rewrites of inserts, deletes and moves; only its argument moves.
#include <gtest/gtest.h>

#include "foundation/QelExprValues.h"
#include "grid/data/FormulaPlan.h"
#include "grid/view/FormulaReferences.h"

namespace qel::testing {
namespace {

// Formulas calling Name on the cell B5: the name as it is, with digits glued on, and with a
// blank before the bracket.
std::vector<WideString> Calls(std::string_view Name) {
  const WideString name = QString::fromLatin1(Name.data(), static_cast<qsizetype>(Name.size()));
  return {name + QStringLiteral("(B5)"), name + QStringLiteral("10(B5)"), name + QStringLiteral("2 (B5)"),
          name.toLower() + QStringLiteral("7(B5)")};
}

TEST(FormulaFunctionNames, PlannedAsTextAroundTheirArgument) {
  for (std::string_view name : expr::BuiltinNames()) {
    for (const WideString& call : Calls(name)) {
      const TFormulaPlan plan = PlanFormula(call, TFormulaContext{});
      ASSERT_EQ(plan.State, TFormulaPlan::fpsReady) << call.toStdString();
      ASSERT_EQ(plan.Parts.size(), 3u) << call.toStdString();
      EXPECT_EQ(plan.Parts[0].Text, call.left(call.indexOf(u'(') + 1)) << call.toStdString();
      EXPECT_EQ(plan.Parts[1].Kind, TFormulaPart::fpReference) << call.toStdString();
      EXPECT_EQ(plan.Parts[1].Row, 4);
      EXPECT_EQ(plan.Parts[1].Col, 1);
    }
  }
}

TEST(FormulaFunctionNames, OnlyTheArgumentMovesOnInsertDeleteAndMove) {
  struct Change {
    const char* Name;
    WideString (*Rewrite)(const WideString&);
    const char16_t* Argument;
  };
  const Change changes[] = {
      {"InsertRow", [](const WideString& T) { return ShiftFormulaReferences(T, 0, 1, fsRowsInserted); }, u"(B6)"},
      {"InsertColumn", [](const WideString& T) { return ShiftFormulaReferences(T, 0, 1, fsColsInserted); }, u"(C5)"},
      {"DeleteRow", [](const WideString& T) { return ShiftFormulaReferences(T, 0, 1, fsRowsDeleted); }, u"(B4)"},
      {"DeleteColumn", [](const WideString& T) { return ShiftFormulaReferences(T, 0, 1, fsColsDeleted); }, u"(A5)"},
      {"MoveRow", [](const WideString& T) { return MoveFormulaReferences(T, 4, 1, 0, true); }, u"(B1)"},
      {"MoveColumn", [](const WideString& T) { return MoveFormulaReferences(T, 1, 1, 3, false); }, u"(D5)"},
  };
  for (std::string_view name : expr::BuiltinNames()) {
    for (const WideString& call : Calls(name)) {
      const WideString formula = u'=' + call;
      const WideString head = formula.left(formula.indexOf(u'('));
      for (const Change& change : changes)
        EXPECT_EQ(change.Rewrite(formula), head + QString::fromUtf16(change.Argument))
            << change.Name << " " << formula.toStdString();
    }
  }
}

}  // namespace
}  // namespace qel::testing
