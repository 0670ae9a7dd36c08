// Formula values: what each formula hands to the evaluator and the value it gets back.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <set>
#include <string_view>
#include <utility>

#include "FormulaFixture.h"
#include "foundation/QelExprValues.h"
#include "platform/core/Exceptions.h"

namespace qel::testing {
namespace {

using Setup = std::function<void(FormulaFixture&)>;

struct EvaluationCase {
  const char* Name;
  std::initializer_list<std::pair<const char*, const char16_t*>> Cells;
  const char* At;            // where the formula stands
  const char16_t* Formula;
  const char16_t* Expression;  // what the evaluator receives; empty when it is not called
  const char16_t* Value;
  Setup Before = nullptr;
  bool EvaluatorRaises = false;  // the error passes out of the text change
};

const Setup kHideRows1To3 = [](FormulaFixture& f) {
  for (int r = 0; r < 3; ++r) f.grid->SetRowVisible(r, false);
};
const Setup kTwoTitleRows = [](FormulaFixture& f) { f.grid->SetTitleRows(2); };

const EvaluationCase kCases[] = {
    {"NegativeInBrackets", {{"A1", u"2"}, {"B1", u"-3"}}, "C1", u"=A1+B1", u"2+(-3)", u"-1"},
    {"EmptyCellInRange", {{"A1", u"1"}, {"A3", u"3"}}, "B1", u"=Sum(A1:A3)", u"Sum(1,00,3)", u"4"},
    {"TextInRange", {{"A1", u"1"}, {"A2", u"x"}, {"A3", u"3"}}, "B1", u"=Sum(A1:A3)",
     u"Sum(1,[x],3)", u"4"},
    {"EmptyAmongTexts", {{"A1", u"x"}, {"A3", u"y"}}, "B1", u"=A1&A2&A3", u"[x]+[]+[y]", u"xy"},
    {"HiddenRowsGiveEmptyBrackets", {{"A1", u"1"}, {"A2", u"2"}, {"A3", u"3"}}, "B1",
     u"=Sum(A1:A3)", u"", u"0", kHideRows1To3},
    {"HiddenRowsIncluded", {{"A1", u"1"}, {"A2", u"2"}, {"A3", u"3"}}, "B1", u"=Sum(A1:A3)",
     u"Sum(1,2,3)", u"6",
     [](FormulaFixture& f) {
       kHideRows1To3(f);
       f.grid->SetIncludeHiddenData(true);
     }},
    {"AboveInFirstRow", {}, "A1", u"=Sum(Above)", u"Sum(0)", u"0"},
    {"AboveInFirstBodyRowSumsTitles", {{"A1", u"1"}, {"A2", u"2"}}, "A3", u"=Sum(Above)",
     u"Sum(1,2)", u"3", kTwoTitleRows},
    {"AboveInBody", {{"A1", u"1"}, {"A2", u"2"}, {"A3", u"4"}}, "A4", u"=Sum(above)", u"Sum(4)",
     u"4", kTwoTitleRows},
    {"BelowInLastRow", {}, "A6", u"=Sum(Below)", u"Sum(0)", u"0"},
    {"Below", {{"A5", u"5"}, {"A6", u"6"}}, "A4", u"=Sum(Below)", u"Sum(5,6)", u"11"},
    {"AboveInsideLiteralIsText", {{"A1", u"1"}}, "A2", u"=\"Above\"&A1", u"[Above]+1", u"Above1"},
    {"LowerCaseReference", {{"A1", u"4"}}, "B1", u"=a1*2", u"4*2", u"8"},
    {"AbsoluteMarksReadAsReferences", {{"A1", u"4"}}, "B1", u"=$A$1*A$1+$A1", u"4*4+4", u"20"},
    {"FunctionNamesWithDigits", {{"A1", u"100"}}, "B1", u"=LOG10(A1)+ATAN2(0,A1)", u"LOG10(100)+ATAN2(0,100)",
     u"2"},
    {"WholeColumn", {{"A1", u"1"}, {"A2", u"2"}, {"A6", u"3"}}, "B1", u"=Sum(A:A)",
     u"Sum(1,2,00,00,00,3)", u"6"},
    {"WholeRows", {{"A2", u"1"}, {"C3", u"2"}}, "A1", u"=Sum(2:3)",
     u"Sum(1,00,00,00,00,00,2,00)", u"3"},
    {"LoneColumnAbandons", {{"A1", u"1"}}, "B1", u"=Sum(A:A1)", u"", u"0"},
    {"ThousandsSeparators", {{"A1", u"1,234.5"}}, "B1", u"=A1", u"1234.5", u"1234.5"},
    {"BlankInRangeAbandons", {{"A1", u"1"}}, "B1", u"=Sum(A1 : A3)", u"", u"0"},
    {"RangeOutsideArgumentsAbandons", {{"A1", u"1"}}, "B1", u"=A1:A3", u"", u"0"},
    {"RangeOfRowsAndColumns", {{"A1", u"1"}, {"B1", u"2"}, {"A2", u"3"}, {"B2", u"4"}}, "C1",
     u"=Sum(A1:B2)", u"Sum(1,2,3,4)", u"10"},
    {"PastLastRowEmpty", {}, "B1", u"=A99+1", u"00+1", u"1"},
    {"RowZeroIsInvalid", {}, "B1", u"=A0+A99+1", u"", u"#REF!"},
    {"PastTheLargestTableIsInvalid", {}, "B1", u"=A1342177327+COCPOP76+A1", u"", u"#REF!"},
    {"RangeEndingPastTheTableIsInvalid", {{"A1", u"1"}}, "B1", u"=Sum(A1:A1342177327)", u"",
     u"#REF!"},
    {"AnotherSheetsReferenceIsInvalid", {{"B2", u"1"}}, "B1", u"=Q1!B2+1", u"", u"#REF!"},
    {"ColumnPastLastEmpty", {}, "B1", u"=Z1+1", u"00+1", u"1"},
    {"LiteralKeepsBlanksAndOperators", {{"A1", u"2"}}, "B1", u"=\"x - A1\"&A1",
     u"[x - A1]+2", u"x - A12"},
    {"WideLiteral", {{"A1", u"5"}}, "B1", u"=\"合计\"&A1", u"[合计]+5", u"合计5"},
    {"LiteralBeyondCodePage", {{"A1", u"5"}}, "B1", u"=\"😀\"&A1", u"", u"#VALUE!"},
    {"InvalidReference", {{"A1", u"5"}}, "B1", u"=#REF!*2", u"", u"#REF!"},
    {"InvalidReferenceInLiteralIsText", {}, "B1", u"=\"#REF!\"&1", u"[#REF!]+1", u"#REF!1"},
    {"PlainTextInvalidReferenceIsNoError", {{"A1", u"#REF!"}}, "B1", u"=A1&1", u"[#REF!]+1",
     u"#REF!1"},
    {"ErrorOfReadFormulaPropagates", {{"A1", u"=#REF!+1"}}, "B1", u"=A1*2", u"", u"#REF!"},
    {"NegativeFormulaValue", {{"A1", u"=0-2.5"}}, "B1", u"=A1*2", u"(-2.5)*2", u"-5"},
};

class FormulaEvaluation : public ::testing::TestWithParam<EvaluationCase> {};

TEST_P(FormulaEvaluation, SendsExpressionAndStoresValue) {
  const EvaluationCase& c = GetParam();
  FormulaFixture f;
  if (c.Before) c.Before(f);
  f.Set(c.Cells);
  f.formulas->Evaluator().SetText({});
  if (c.EvaluatorRaises)
    EXPECT_THROW(f.Set(c.At, QString::fromUtf16(c.Formula)), EQelError);
  else
    f.Set(c.At, QString::fromUtf16(c.Formula));
  EXPECT_EQ(f.LastExpression(), QString::fromUtf16(c.Expression));
  EXPECT_EQ(f.Value(c.At), QString::fromUtf16(c.Value));
}

INSTANTIATE_TEST_SUITE_P(Cases, FormulaEvaluation, ::testing::ValuesIn(kCases),
                         [](const auto& test) { return std::string(test.param.Name); });

TEST(FormulaValue, NumberMarkFollowsTheExpression) {
  FormulaFixture f;
  f.Set({{"A1", u"2"}, {"A2", u"x"}, {"B1", u"=A1*3"}, {"B2", u"=A2&A1"}});
  EXPECT_TRUE(f.Cell("B1")->IsNumber());
  EXPECT_FALSE(f.Cell("B2")->IsNumber());
}

TEST(FormulaValue, DoubleEqualsIsPlainText) {
  FormulaFixture f;
  f.formulas->Evaluator().SetText({});
  f.Set("A1", QStringLiteral("==1+1"));
  EXPECT_EQ(f.LastExpression(), QString());
  EXPECT_EQ(f.grid->FormulaCells().Count(), 0);
}

TEST(FormulaValue, CircularReferenceRaisesAndLeavesNothingUnderWay) {
  FormulaFixture f;
  f.Set("A1", QStringLiteral("=B1+1"));
  try {
    f.Set("B1", QStringLiteral("=A1"));
    FAIL() << "no circular reference reported";
  } catch (const EQelError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("循环引用"));
  }
  EXPECT_EQ(f.Value("B1"), QStringLiteral("0"));
  EXPECT_THROW(f.Set("C1", QStringLiteral("=C1")), EQelError) << "a cell reading itself";
  f.Set("D1", QStringLiteral("=2*3"));
  EXPECT_EQ(f.Value("D1"), QStringLiteral("6")) << "nothing left on the evaluation stack";
}

// A chain read in one pass stacks many cells; a cycle that closes deep inside it is found too.
TEST(FormulaValue, CircularReferenceDeepInAChain) {
  FormulaFixture f(40, 2);
  f.grid->BeginUpdate();
  for (int row = 0; row < 39; ++row)
    f.grid->Cells(row, 0)->SetText(QStringLiteral("=A%1").arg(row + 2));
  f.grid->Cells(39, 0)->SetText(QStringLiteral("=A20"));
  try {
    f.formulas->EvaluateFormula(f.grid->Cells(0, 0));
    FAIL() << "no circular reference reported";
  } catch (const EQelError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("循环引用"));
  }
  f.grid->EndUpdate();
  f.Set("B1", QStringLiteral("=2*3"));
  EXPECT_EQ(f.Value("B1"), QStringLiteral("6")) << "nothing left on the evaluation stack";
}

// The cells a cycle left on the way are under way no longer: once the cycle is broken the
// chain is computed.
TEST(FormulaValue, AChainThatMetACycleIsComputedOnceTheCycleIsBroken) {
  FormulaFixture f(40, 2);
  f.grid->BeginUpdate();
  for (int row = 0; row < 39; ++row)
    f.grid->Cells(row, 0)->SetText(QStringLiteral("=A%1").arg(row + 2));
  f.grid->Cells(39, 0)->SetText(QStringLiteral("=A20"));
  EXPECT_THROW(f.formulas->EvaluateFormula(f.grid->Cells(0, 0)), EQelError);
  f.grid->Cells(39, 0)->SetText(QStringLiteral("5"));
  f.formulas->ClearVisitedCells();
  EXPECT_NO_THROW(f.formulas->EvaluateFormula(f.grid->Cells(0, 0)));
  f.grid->EndUpdate();
  EXPECT_EQ(f.Value("A1"), QStringLiteral("5"));
}

TEST(FormulaValue, EvaluateReadsCellsAndStoresNothing) {
  FormulaFixture f;
  f.Set({{"A1", u"2"}, {"A2", u"=A1*10"}});
  EXPECT_EQ(f.grid->Evaluate(QStringLiteral("A1+A2+A3")).ToString(), QStringLiteral("22"));
  EXPECT_EQ(f.grid->Evaluate(QStringLiteral("Sum(A1 : A2)")).ToString(), QStringLiteral("0"));
}

TEST(FormulaValue, UnknownNamesGoToOnEvaluate) {
  FormulaFixture f;
  f.grid->OnEvaluate = [](TObject*, const WideString& Eval, std::span<const Variant> Args, int,
                          Variant& Value, bool& Done) {
    if (Eval.compare(QStringLiteral("Twice"), Qt::CaseInsensitive) != 0) return;
    Value = Variant(Args[0].ToDouble() * 2);
    Done = true;
  };
  f.Set({{"A1", u"21"}, {"B1", u"=Twice(A1)"}});
  EXPECT_EQ(f.Value("B1"), QStringLiteral("42"));
}

// What one formula must give: a number or a text.
struct FunctionResult {
  enum { Number, Text } Kind;
  double Value = 0;
  const char16_t* String = nullptr;
};
FunctionResult Yields(double Value) { return {FunctionResult::Number, Value}; }
FunctionResult YieldsText(const char16_t* String) { return {FunctionResult::Text, 0, String}; }

// Compares a value with what it must be.
::testing::AssertionResult GivesResult(const Variant& Value, const FunctionResult& Want) {
  if (Want.Kind == FunctionResult::Text) {
    if (Value.IsText() && Value.ToString() == QString::fromUtf16(Want.String))
      return ::testing::AssertionSuccess();
  } else if (Want.Kind == FunctionResult::Number && !Value.IsText() && Value.IsNumeric() &&
             std::fabs(Value.ToDouble() - Want.Value) <= 1e-12 * std::max(1.0, std::fabs(Want.Value))) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "gives " << Value.ToString().toStdString();
}

// Every function the evaluator knows (docs/formulas.md lists them), called over a literal,
// over a text cell and over a number, in a cell and through Evaluate. A1 holds "hello" and A2
// " Ab C "; a text that reads as no number counts as 0 where a number is wanted.
TEST(FormulaFunctions, EachGivesItsValueOverALiteralATextCellAndANumber) {
  const double pi = std::numbers::pi;
  const struct {
    const char* Name;
    std::vector<std::pair<const char16_t*, FunctionResult>> Calls;
  } cases[] = {
      {"ABS", {{u"ABS(\"-2.5\")", Yields(2.5)}, {u"ABS(A1)", Yields(0)}, {u"ABS(-2.5)", Yields(2.5)}}},
      {"ACOS", {{u"ACOS(\"0.5\")", Yields(std::acos(0.5))}, {u"ACOS(A1)", Yields(pi / 2)}, {u"ACOS(1)", Yields(0)}}},
      {"ACOSH", {{u"ACOSH(\"2\")", Yields(std::acosh(2.0))}, {u"ACOSH(A1)", Yields(0)}, {u"ACOSH(1)", Yields(0)}}},
      {"ASIN", {{u"ASIN(\"0.5\")", Yields(std::asin(0.5))}, {u"ASIN(A1)", Yields(0)}, {u"ASIN(1)", Yields(pi / 2)}}},
      {"ASINH", {{u"ASINH(\"1\")", Yields(std::asinh(1.0))}, {u"ASINH(A1)", Yields(0)}, {u"ASINH(-1)", Yields(-std::asinh(1.0))}}},
      {"ATAN", {{u"ATAN(\"1\")", Yields(pi / 4)}, {u"ATAN(A1)", Yields(0)}, {u"ATAN(-1)", Yields(-pi / 4)}}},
      {"ATAN2", {{u"ATAN2(\"1\",1)", Yields(pi / 4)}, {u"ATAN2(A1,1)", Yields(0)}, {u"ATAN2(1,0)", Yields(pi / 2)}}},
      {"ATANH", {{u"ATANH(\"0.5\")", Yields(std::atanh(0.5))}, {u"ATANH(A1)", Yields(0)}, {u"ATANH(-0.5)", Yields(-std::atanh(0.5))}}},
      {"AVG", {{u"AVG(\"2\")", Yields(2)}, {u"AVG(A1,4)", Yields(2)}, {u"AVG(1,2)", Yields(1.5)}}},
      {"CEILING", {{u"CEILING(\"2.5\")", Yields(3)}, {u"CEILING(A1)", Yields(0)}, {u"CEILING(-2.5)", Yields(-2)}}},
      {"COMBIN", {{u"COMBIN(\"5\",2)", Yields(10)}, {u"COMBIN(5,A1)", Yields(1)}, {u"COMBIN(6,3)", Yields(20)}}},
      {"CONCATENATE", {{u"CONCATENATE(\"ab\")", YieldsText(u"ab")}, {u"CONCATENATE(A1)", YieldsText(u"hello")}, {u"CONCATENATE(12)", YieldsText(u"12")}}},
      {"COPY", {{u"COPY(\"hello\",2,3)", YieldsText(u"ell")}, {u"COPY(A1,1,2)", YieldsText(u"he")}, {u"COPY(12345,2,2)", YieldsText(u"23")}}},
      {"COS", {{u"COS(\"0\")", Yields(1)}, {u"COS(A1)", Yields(1)}, {u"COS(0.5)", Yields(std::cos(0.5))}}},
      {"COSH", {{u"COSH(\"1\")", Yields(std::cosh(1.0))}, {u"COSH(A1)", Yields(1)}, {u"COSH(-1)", Yields(std::cosh(1.0))}}},
      {"DEGREES", {{u"DEGREES(\"1\")", Yields(180 / pi)}, {u"DEGREES(A1)", Yields(0)}, {u"DEGREES(-1)", Yields(-180 / pi)}}},
      {"EXP", {{u"EXP(\"1\")", Yields(std::exp(1.0))}, {u"EXP(A1)", Yields(1)}, {u"EXP(2)", Yields(std::exp(2.0))}}},
      {"FACT", {{u"FACT(\"5\")", Yields(120)}, {u"FACT(A1)", Yields(1)}, {u"FACT(4)", Yields(24)}}},
      {"FACTDOUBLE", {{u"FACTDOUBLE(\"5\")", Yields(15)}, {u"FACTDOUBLE(A1)", Yields(1)}, {u"FACTDOUBLE(6)", Yields(48)}}},
      {"FIND", {{u"FIND(\"l\",\"hello\")", Yields(3)}, {u"FIND(\"lo\",A1)", Yields(4)}, {u"FIND(1,2151)", Yields(2)}}},
      {"FLOATTOSTR", {{u"FLOATTOSTR(\"2.5\")", YieldsText(u"2.5")}, {u"FLOATTOSTR(A1)", YieldsText(u"0")}, {u"FLOATTOSTR(2.5)", YieldsText(u"2.5")}}},
      {"FLOOR", {{u"FLOOR(\"2.5\")", Yields(2)}, {u"FLOOR(A1)", Yields(0)}, {u"FLOOR(-2.5)", Yields(-3)}}},
      {"FRAC", {{u"FRAC(\"2.25\")", Yields(0.25)}, {u"FRAC(A1)", Yields(0)}, {u"FRAC(-2.25)", Yields(-0.25)}}},
      {"GCD", {{u"GCD(\"12\")", Yields(12)}, {u"GCD(A1)", Yields(0)}, {u"GCD(12,18)", Yields(6)}}},
      {"INT", {{u"INT(\"2.7\")", Yields(2)}, {u"INT(A1)", Yields(0)}, {u"INT(-2.7)", Yields(-2)}}},
      {"INTTOSTR", {{u"INTTOSTR(\"12\")", YieldsText(u"12")}, {u"INTTOSTR(A1)", YieldsText(u"0")}, {u"INTTOSTR(12)", YieldsText(u"12")}}},
      {"LCM", {{u"LCM(\"4\")", Yields(4)}, {u"LCM(A1)", Yields(0)}, {u"LCM(4,6)", Yields(12)}}},
      {"LEFT", {{u"LEFT(\"hello\",2)", YieldsText(u"he")}, {u"LEFT(A1,1)", YieldsText(u"h")}, {u"LEFT(12345,2)", YieldsText(u"12")}}},
      {"LEN", {{u"LEN(\"abc\")", Yields(3)}, {u"LEN(A1)", Yields(5)}, {u"LEN(12.5)", Yields(4)}, {u"LEN(\"abc\")+1", Yields(4)},
               {u"LEN(A1&\"\")", Yields(5)}}},
      {"LENGTH", {{u"LENGTH(\"abc\")", Yields(3)}, {u"LENGTH(A2)", Yields(6)}, {u"LENGTH(12.5)", Yields(4)}}},
      {"LN", {{u"LN(\"10\")", Yields(std::log(10.0))}, {u"LN(A1)", Yields(0)}, {u"LN(100)", Yields(std::log(100.0))}}},
      {"LOG", {{u"LOG(\"100\")", Yields(2)}, {u"LOG(A1)", Yields(0)}, {u"LOG(8,2)", Yields(3)}}},
      {"LOG10", {{u"LOG10(\"1000\")", Yields(3)}, {u"LOG10(A1)", Yields(0)}, {u"LOG10(100)", Yields(2)}}},
      {"LOWER", {{u"LOWER(\"AbC\")", YieldsText(u"abc")}, {u"LOWER(A2)", YieldsText(u" ab c ")}, {u"LOWER(12)", YieldsText(u"12")}}},
      {"MAX", {{u"MAX(\"2\")", Yields(2)}, {u"MAX(A1,-1)", Yields(0)}, {u"MAX(-3,-7)", Yields(-3)}}},
      {"MID", {{u"MID(\"hello\",2,3)", YieldsText(u"ell")}, {u"MID(A1,4,2)", YieldsText(u"lo")}, {u"MID(12345,2,3)", YieldsText(u"234")}}},
      {"MIN", {{u"MIN(\"2\")", Yields(2)}, {u"MIN(A1,1)", Yields(0)}, {u"MIN(-3,-7)", Yields(-7)}}},
      {"MOD", {{u"MOD(\"7\",3)", Yields(1)}, {u"MOD(A1,3)", Yields(0)}, {u"MOD(-7,3)", Yields(-1)}}},
      {"PI", {{u"PI", Yields(pi)}, {u"PI*2", Yields(2 * pi)}}},
      {"POS", {{u"POS(\"l\",\"hello\")", Yields(3)}, {u"POS(\"lo\",A1)", Yields(4)}, {u"POS(5,12345)", Yields(5)}}},
      {"POWER", {{u"POWER(\"2\",3)", Yields(8)}, {u"POWER(A1,2)", Yields(0)}, {u"POWER(2,-1)", Yields(0.5)}}},
      {"RADIANS", {{u"RADIANS(\"180\")", Yields(pi)}, {u"RADIANS(A1)", Yields(0)}, {u"RADIANS(90)", Yields(pi / 2)}}},
      // A random whole number below the argument plus one: below 1, always 0.
      {"RAND", {{u"RAND(\"0\")+1", Yields(1)}, {u"RAND(A1)+1", Yields(1)}, {u"RAND(0)+1", Yields(1)}}},
      {"RANDBETWEEN", {{u"RANDBETWEEN(\"3\",3)", Yields(3)}, {u"RANDBETWEEN(A1,0)", Yields(0)}, {u"RANDBETWEEN(4,4)", Yields(4)}}},
      {"RIGHT", {{u"RIGHT(\"hello\",2)", YieldsText(u"lo")}, {u"RIGHT(A1,3)", YieldsText(u"llo")}, {u"RIGHT(12345,2)", YieldsText(u"45")}}},
      {"ROUND", {{u"ROUND(\"2.5\")", Yields(3)}, {u"ROUND(A1)", Yields(0)}, {u"ROUND(-2.4)", Yields(-2)}}},
      {"SEARCH", {{u"SEARCH(\"L\",\"hello\")", Yields(3)}, {u"SEARCH(\"LO\",A1)", Yields(4)}, {u"SEARCH(3,12345)", Yields(3)}}},
      {"SIN", {{u"SIN(\"0.5\")", Yields(std::sin(0.5))}, {u"SIN(A1)", Yields(0)}, {u"SIN(1)", Yields(std::sin(1.0))}}},
      {"SINH", {{u"SINH(\"1\")", Yields(std::sinh(1.0))}, {u"SINH(A1)", Yields(0)}, {u"SINH(-1)", Yields(-std::sinh(1.0))}}},
      {"SQR", {{u"SQR(\"3\")", Yields(9)}, {u"SQR(A1)", Yields(0)}, {u"SQR(-1.5)", Yields(2.25)}}},
      {"SQRT", {{u"SQRT(\"16\")", Yields(4)}, {u"SQRT(A1)", Yields(0)}, {u"SQRT(2.25)", Yields(1.5)}}},
      {"STRTOFLOAT", {{u"STRTOFLOAT(\"2.5\")", Yields(2.5)}, {u"STRTOFLOAT(A1)", Yields(0)}, {u"STRTOFLOAT(3)", Yields(3)}}},
      {"STRTOINT", {{u"STRTOINT(\"12\")", Yields(12)}, {u"STRTOINT(A1)", Yields(0)}, {u"STRTOINT(7)", Yields(7)}}},
      {"SUM", {{u"SUM(\"2\")", Yields(2)}, {u"SUM(A1,1)", Yields(1)}, {u"SUM(1,2.5)", Yields(3.5)}}},
      {"TAN", {{u"TAN(\"1\")", Yields(std::tan(1.0))}, {u"TAN(A1)", Yields(0)}, {u"TAN(-1)", Yields(-std::tan(1.0))}}},
      {"TANH", {{u"TANH(\"1\")", Yields(std::tanh(1.0))}, {u"TANH(A1)", Yields(0)}, {u"TANH(0.5)", Yields(std::tanh(0.5))}}},
      {"TEXT", {{u"TEXT(\"2.5\")", YieldsText(u"2.5")}, {u"TEXT(A1)", YieldsText(u"0")}, {u"TEXT(3)", YieldsText(u"3")}}},
      {"TRIM", {{u"TRIM(\" a \")", YieldsText(u"a")}, {u"TRIM(A2)", YieldsText(u"Ab C")}, {u"TRIM(12)", YieldsText(u"12")}}},
      {"TRUNC", {{u"TRUNC(\"2.7\")", Yields(2)}, {u"TRUNC(A1)", Yields(0)}, {u"TRUNC(-2.7)", Yields(-2)}}},
      {"UPPER", {{u"UPPER(\"abc\")", YieldsText(u"ABC")}, {u"UPPER(A1)", YieldsText(u"HELLO")}, {u"UPPER(12)", YieldsText(u"12")}}},
      {"VALUE", {{u"VALUE(\"2.5\")", Yields(2.5)}, {u"VALUE(A1)", Yields(0)}, {u"VALUE(4)", Yields(4)}}},
  };
  std::set<std::string_view> listed;
  for (const auto& c : cases) listed.insert(c.Name);
  const std::vector<std::string_view> known = expr::BuiltinNames();
  EXPECT_EQ(listed, std::set<std::string_view>(known.begin(), known.end())) << "a function without its cases";
  FormulaFixture f;
  f.Set({{"A1", u"hello"}, {"A2", u" Ab C "}});
  for (const auto& c : cases) {
    for (const auto& [call, want] : c.Calls) {
      const QString expression = QString::fromUtf16(call);
      SCOPED_TRACE(expression.toStdString());
      ASSERT_NO_THROW(f.Set("B1", u'=' + expression));
      EXPECT_TRUE(GivesResult(f.Cell("B1")->FormulaValue(), want)) << "in the cell";
      EXPECT_TRUE(GivesResult(f.grid->Evaluate(expression), want)) << "through Evaluate";
    }
  }
}

// Brackets and double quotes in a formula's literals or in the texts it reads are characters of
// those texts like any other, and a text that is no number is 0 to the conversions. Each case is
// set up both ways: the cells before the formula, and the formula before the cells (an edit of
// cells the formula reads). Either way no edit raises, and the formula holds the value that
// Evaluate gives for its text.
TEST(FormulaTexts, BracketsAndQuotesAreCharactersOfTheirTexts) {
  const struct {
    std::initializer_list<std::pair<const char*, const char16_t*>> Cells;
    const char16_t* Formula;
    const char16_t* Value;
  } cases[] = {
      {{}, u"=LEN(\"a]b\")", u"3"},
      {{}, u"=LEN(\"a[b\")", u"3"},
      {{}, u"=LEN(\"[ab]\")", u"4"},
      {{}, u"=UPPER(\"a[b]c\")", u"A[B]C"},
      {{}, u"=\"]\"&\"x\"&\"[\"", u"]x["},
      {{{"A1", u"7"}}, u"=LEN(\"[\")+A1", u"8"},
      {{{"A1", u"a\"b"}}, u"=LEN(A1)", u"3"},
      {{{"A1", u"x]y"}}, u"=LEN(A1)", u"3"},
      {{{"A1", u"x]y"}}, u"=A1", u"x]y"},
      {{{"A1", u"[z"}}, u"=A1&\"!\"", u"[z!"},
      {{{"A1", u"\""}}, u"=A1", u"\""},
      {{{"A1", u"\"\""}}, u"=LEN(A1)", u"2"},
      {{{"A1", u"[50%]"}}, u"=A1", u"[50%]"},
      {{{"A1", u"合]计"}}, u"=LEN(A1)&\":\"&A1", u"5:合]计"},
      {{{"A1", u"😀]"}}, u"=A1", u"#VALUE!"},
      {{{"A1", u"a(b)"}, {"A2", u"x],y"}}, u"=CONCATENATE(A1,A2,\"[\")", u"a(b)x],y["},
      {{{"A1", u"[1]"}, {"A2", u"2"}, {"A3", u"x"}}, u"=Sum(A1:A3)&\"/\"&A1", u"2/[1]"},
      {{{"E3", u"q"}, {"A3", u""}}, u"=LEN(CONCATENATE(\"[\",E3,\"]\"))+A3", u"3"},
      {{{"A1", u"abc"}}, u"=INTTOSTR(A1)", u"0"},
      {{{"A1", u"abc"}}, u"=TEXT(A1)", u"0"},
      {{{"G1", u"x]"}}, u"=FLOATTOSTR(G1)", u"0"},
      {{{"A1", u"12"}, {"A2", u"x"}}, u"=INTTOSTR(A1)&LEFT(\"[ab]\",A2)&\"]\"", u"12]"},
  };
  for (const auto& c : cases) {
    const QString formula = QString::fromUtf16(c.Formula);
    SCOPED_TRACE(formula.toStdString());
    for (const bool formulaFirst : {false, true}) {
      SCOPED_TRACE(formulaFirst ? "the formula first" : "the cells first");
      FormulaFixture f(6, 8);
      if (!formulaFirst) {
        ASSERT_NO_THROW(f.Set(c.Cells));
      }
      ASSERT_NO_THROW(f.Set("H1", formula));
      if (formulaFirst) {
        ASSERT_NO_THROW(f.Set(c.Cells));
      }
      EXPECT_EQ(f.Value("H1"), QString::fromUtf16(c.Value));
      EXPECT_FALSE(f.Cell("H1")->IsNumber());
      EXPECT_EQ(f.grid->Evaluate(formula.mid(1)).ToString(), QString::fromUtf16(c.Value))
          << "through Evaluate";
    }
  }
}

// A formula whose cells all read as numbers is parsed once and computed again from the values
// read; any formula may be written out with the values and handed to the evaluator as a text.
// Both ways give the same values and the same errors.
QString ValueOrError(const std::function<Variant()>& Compute) {
  try {
    return Compute().ToString();
  } catch (const EQelError& e) {
    return QStringLiteral("error: ") + e.Message();
  }
}

TEST(ParsedFormulas, SameValuesAndErrorsAsTheWrittenExpression) {
  const struct {
    std::initializer_list<std::pair<const char*, const char16_t*>> Cells;
    const char16_t* Formula;
  } cases[] = {
      {{{"A1", u"0.1"}, {"A2", u"0.2"}}, u"=A1+A2"},
      {{{"A1", u"=1/3"}}, u"=A1*3"},             // a value rounded to 15 digits when written
      {{{"A1", u"=2^70"}}, u"=A1+1"},            // written with an exponent
      {{{"A1", u"0.0000001"}}, u"=A1*3"},        // a negative exponent
      {{{"A1", u"-2.5"}}, u"=A1^2-A1!"},         // a negative value, written in brackets
      {{{"A1", u"1,234.5"}}, u"=A1/A2+MAX(A1,A2)"},
      {{{"A1", u"=0*(0-1)"}}, u"=1/A1"},         // a negative zero is written as 0
      {{{"A1", u"2"}}, u"=A1/(A1-2)"},
      {{{"A1", u"=10^400"}}, u"=A1*2"},          // an infinity is no number in the text
      {{{"A1", u"x"}}, u"=A1*2"},                // a text
      {{{"A1", u"4"}}, u"=A1(2)"},               // a reference followed by brackets
      {{{"A1", u"4"}}, u"=A1+_@0"},              // a name like those parsed references get
      {{{"A1", u"4"}}, u"=A1+2%"},
      {{{"A1", u"1"}, {"A2", u"x"}, {"A4", u"4"}}, u"=Sum(A1:A4)*2"},  // a text and an empty cell
      {{{"A1", u"x"}, {"A3", u"y"}}, u"=A1&A2&A3&\"z\""},  // an empty cell among texts
      {{{"A1", u"2"}, {"B2", u"3"}}, u"=Len(\"ab\")+Max(A1:B2)"},
      {{{"A1", u"a\"b"}}, u"=A1&\"c\""},                 // a quote in a cell's text
      {{{"A1", u"[b]"}}, u"=A1&\"c\""},                   // brackets in a cell's text
      {{{"A1", u"50%"}}, u"=A1&\"c\""},                   // a percent sign in a cell's text
      {{{"A1", u"😀"}}, u"=A1&\"c\""},                    // beyond the code page
      {{{"A1", u"x"}}, u"=A1 2"},                            // a text followed by a number
      {{{"A1", u"=#REF!+1"}, {"A2", u"2"}}, u"=Sum(A1:A2)"},  // an error read in a range
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.Formula).toStdString());
    FormulaFixture f;
    f.Set(c.Cells);
    const QString parsed = ValueOrError([&] {
      f.Set("C1", QString::fromUtf16(c.Formula));
      return f.Cell("C1")->FormulaValue();
    });
    const QString written =
        ValueOrError([&] { return f.grid->Evaluate(QString::fromUtf16(c.Formula).mid(1)); });
    EXPECT_EQ(parsed, written);
  }
}

// Formulas over ranges, literals and text cells keep their parsed form while their cells
// change kind, the table changes shape, rows are sorted and formulas pasted over: after every
// step each formula has the value its text gives when written out afresh.
TEST(ParsedFormulas, ValuesFollowEveryChange) {
  FormulaFixture f(8, 6);
  f.Set({{"A1", u"1"}, {"A2", u"2"}, {"A3", u"3"}, {"A4", u"4"}, {"B1", u"x"}, {"B2", u"y"},
         {"B3", u"5"}, {"E1", u"=Sum(A1:A4)"}, {"E2", u"=\"n\"&A1&B1"}, {"E3", u"=A2&B2"},
         {"E4", u"=Sum(A1:A4)*2+Len(B1)"}, {"E5", u"=Max(A1:A4,B3)+Sum(A1:B2)"}});
  const auto paste = [](TQelGrid& g, int FromRow, int ToRow) {
    g.SelectCells(FromRow, 4, FromRow, 4);
    g.CopyToClipBoard();
    g.SetFocusCell(ToRow, 4);
    g.ClearSelection();
    g.PasteFromClipBoard(false);
  };
  const struct {
    const char* Name;
    std::function<void(TQelGrid&)> Change;
  } steps[] = {
      {"a number edited", [](TQelGrid& g) { g.Cells(1, 0)->SetText(QStringLiteral("10")); }},
      {"a text becomes a number", [](TQelGrid& g) { g.Cells(0, 1)->SetText(QStringLiteral("7")); }},
      {"a number becomes a text", [](TQelGrid& g) { g.Cells(2, 0)->SetText(QStringLiteral("z")); }},
      {"a cell emptied", [](TQelGrid& g) { g.Cells(0, 0)->SetText(QString()); }},
      {"a text edited", [](TQelGrid& g) { g.Cells(1, 1)->SetText(QStringLiteral("w")); }},
      {"a row hidden",
       [](TQelGrid& g) {
         g.SetRowVisible(2, false);
         g.RefreshFormula();
       }},
      {"rows inserted", [](TQelGrid& g) { g.InsertRow(1, 2, false); }},
      {"a row deleted", [](TQelGrid& g) { g.DeleteRow(3); }},
      {"rows sorted",
       [](TQelGrid& g) {
         g.SetSortEndRow(3);
         g.Sort(0, false);
       }},
      {"a formula pasted over another", [&](TQelGrid& g) { paste(g, 1, 0); }},
      {"a column inserted", [](TQelGrid& g) { g.InsertCol(1, 1); }},
      {"a column deleted", [](TQelGrid& g) { g.DeleteCol(2); }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Name);
    EXPECT_NO_THROW(step.Change(*f.grid));
    for (TCellInfo* cell : f.grid->FormulaCells().Cells()) {
      SCOPED_TRACE(cell->StoredText().toStdString());
      const QString written =
          ValueOrError([&] { return f.grid->Evaluate(cell->StoredText().mid(1)); });
      EXPECT_EQ(cell->FormulaValue().ToString(), written);
    }
  }
}

// Cells under a merged area leave a range with fewer values: each range sums its own cells that
// show, however the values read are shared out between the ranges.
TEST(ParsedFormulas, EachRangeKeepsItsOwnCells) {
  FormulaFixture f;
  f.Set({{"A1", u"1"}, {"A2", u"2"}, {"A3", u"3"}, {"A4", u"4"}, {"B1", u"=Sum(A1:A2)-Sum(A3:A4)"}});
  EXPECT_EQ(f.Value("B1"), QStringLiteral("-4"));
  f.grid->MergeCells(0, 0, 1, 0);
  f.grid->RefreshFormula();
  EXPECT_EQ(f.Value("B1"), QStringLiteral("-6"));
  f.Cell("A1")->SetRows(1);
  f.grid->MergeCells(2, 0, 3, 0);
  f.grid->RefreshFormula();
  EXPECT_EQ(f.Value("B1"), QStringLiteral("0"));
}

// A range of several rows and columns grows over the merged areas it touches, and Above stands
// for the cells between the title rows and the formula: both follow the table as it is now.
TEST(ParsedFormulas, RangesFollowMergedAreasAndTitleRows) {
  FormulaFixture f;
  f.Set({{"A1", u"1"}, {"A2", u"2"}, {"A3", u"3"}, {"A4", u"4"}, {"B1", u"10"}, {"B2", u"20"},
         {"C1", u"100"}, {"D5", u"=Sum(A1:B2)"}, {"A5", u"=Sum(Above)"}});
  EXPECT_EQ(f.Value("D5"), QStringLiteral("33"));
  EXPECT_EQ(f.Value("A5"), QStringLiteral("10"));
  f.grid->MergeCells(1, 1, 2, 2);  // B2:C3, so that the range reads A1:C3
  f.grid->RefreshFormula();
  EXPECT_EQ(f.Value("D5"), QStringLiteral("136"));
  f.grid->SetTitleRows(2);
  f.grid->RefreshFormula();
  EXPECT_EQ(f.Value("A5"), QStringLiteral("7"));
}

// The texts of positions without a cell come from the application's event, which may compute
// another formula while the first one's values are being read: each keeps its own values.
TEST(ParsedFormulas, AFormulaComputedWhileValuesAreReadKeepsItsOwn) {
  FormulaFixture f;
  f.Set({{"B1", u"10"}, {"B2", u"20"}, {"C1", u"=Sum(B1:B2)"}});
  bool nested = false;
  f.grid->OnGetTextEvent = [&](TObject*, int, int Col, WideString& Text) {
    if (Col != 0) return;
    Text = QStringLiteral("2");
    if (std::exchange(nested, true)) return;
    f.formulas->ClearVisitedCells();
    f.formulas->EvaluateFormula(f.Cell("C1"));
  };
  f.Set("D1", QStringLiteral("=Sum(A1:A3)"));
  EXPECT_TRUE(nested);
  EXPECT_EQ(f.Value("D1"), QStringLiteral("6"));
  EXPECT_EQ(f.Value("C1"), QStringLiteral("30"));
}

// Whether a formula's value is a number follows the kinds its cells read now.
TEST(ParsedFormulas, NumberMarkFollowsTheCellsRead) {
  FormulaFixture f;
  f.Set({{"A1", u"2"}, {"A2", u"x"}, {"B1", u"=Sum(A1:A2)+A1"}});
  EXPECT_FALSE(f.Cell("B1")->IsNumber());
  f.Set("A2", QStringLiteral("3"));
  EXPECT_TRUE(f.Cell("B1")->IsNumber());
  EXPECT_EQ(f.Value("B1"), QStringLiteral("7"));
  f.Set("A2", QStringLiteral("y"));
  EXPECT_FALSE(f.Cell("B1")->IsNumber());
  EXPECT_EQ(f.LastExpression(), QStringLiteral("Sum(2,[y])+2"));
}

TEST(ParsedFormulas, RecalculationReadsCurrentCellsAndFormulaTexts) {
  FormulaFixture f;
  f.Set({{"A1", u"2"}, {"B1", u"=A1*3"}, {"C1", u"=B1+A1"}});
  const auto expect = [&](const char* b1, const char* c1, const char* expression) {
    EXPECT_EQ(f.Value("B1"), QString::fromLatin1(b1));
    EXPECT_EQ(f.Value("C1"), QString::fromLatin1(c1));
    EXPECT_EQ(f.LastExpression(), QString::fromLatin1(expression));
  };
  expect("6", "8", "6+2");
  f.Set("A1", QStringLiteral("0.5"));
  expect("1.5", "2", "1.5+0.5");
  f.Set("B1", QStringLiteral("=A1*4"));  // a new text, parsed anew
  expect("2", "2.5", "2+0.5");
  f.Set("A1", QString());
  expect("0", "0", "0+00");
  f.Set("A1", QStringLiteral("-1"));
  expect("-4", "-5", "(-4)+(-1)");
  EXPECT_THROW(f.Set("B1", QStringLiteral("=C1")), EQelError);
  f.Set("B1", QStringLiteral("=A1*3"));
  expect("-3", "-4", "(-3)+(-1)");
}

TEST(ParsedFormulas, EventSeesTheExpressionAsWritten) {
  FormulaFixture f;
  QStringList seen;
  f.grid->OnEvaluate = [&](TObject* Sender, const WideString& Eval, std::span<const Variant> Args,
                           int, Variant& Value, bool& Done) {
    seen << AnsiToWide(dynamic_cast<TQelExpression*>(Sender)->Text());
    Value = Variant(Args[0].ToDouble() * 2);
    Done = Eval == QStringLiteral("Twice");
  };
  f.Set({{"A1", u"21"}, {"B1", u"=Twice(A1)+A2"}});
  f.Set("A1", QStringLiteral("5"));
  EXPECT_EQ(f.Value("B1"), QStringLiteral("10"));
  EXPECT_EQ(seen, QStringList({"Twice(21)+00", "Twice(5)+00"}));
}

}  // namespace
}  // namespace qel::testing
