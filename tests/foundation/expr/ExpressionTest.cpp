// The formula evaluator as the grid uses it: set a text, read its value.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <variant>

#include "foundation/QelExpr.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Lists.h"
#include "platform/core/Types.h"

namespace qel {
namespace {

struct Number {
  double value;
};
struct Text {
  const char* utf8;
};
struct Error {
  const char* utf8;
};
using Expected = std::variant<Number, Text, Error>;

struct Case {
  const char* expression;  // UTF-8 here, GBK bytes for the evaluator
  Expected expected;
};

AnsiString Gbk(const char* utf8) { return WideToAnsi(QString::fromUtf8(utf8)); }

void Check(TQelExpression& evaluator, const Case& c) {
  SCOPED_TRACE(c.expression);
  evaluator.SetText(Gbk(c.expression));
  if (const auto* error = std::get_if<Error>(&c.expected)) {
    try {
      evaluator.GetValue();
      ADD_FAILURE() << "no error, expected: " << error->utf8;
    } catch (const EQelError& e) {
      EXPECT_EQ(e.Message().toStdString(), error->utf8);
    }
    return;
  }
  const Variant value = evaluator.GetValue();
  if (const auto* text = std::get_if<Text>(&c.expected)) {
    ASSERT_TRUE(value.IsText()) << value.ToString().toStdString();
    EXPECT_EQ(value.ToAnsiString(), Gbk(text->utf8));
  } else {
    ASSERT_FALSE(value.IsText()) << value.ToString().toStdString();
    const double expected = std::get<Number>(c.expected).value;
    if (std::isinf(expected)) EXPECT_EQ(value.ToDouble(), expected);
    else EXPECT_NEAR(value.ToDouble(), expected, 1e-12 * std::max(1.0, std::fabs(expected)));
  }
}

void CheckAll(TQelExpression& evaluator, std::initializer_list<Case> cases) {
  for (const Case& c : cases) Check(evaluator, c);
}

constexpr double kPi = std::numbers::pi;

TEST(Expression, OperatorsNumbersAndTexts) {
  TQelExpression evaluator(nullptr);
  CheckAll(evaluator, {
      // Priorities: + - * / ^ ! from lowest; equal operators group to the left.
      {"1+2*3", Number{7}},
      {"(1+2)*3", Number{9}},
      {"((4))", Number{4}},
      {"8/2*4", Number{16}},
      {"2-3+4", Number{3}},
      {"10-4-3", Number{3}},
      {"2^3^2", Number{64}},
      {"2*3^2", Number{18}},
      {"[x]+5-3", Text{"x2"}},  // + is below -: x + (5-3)
      {"  1 + 2  ", Number{3}},
      {"()", Number{0}},
      // Unary minus is a "-" with an empty left side.
      {"-5", Number{-5}},
      {"-2*3", Number{-6}},
      {"2*-3", Error{"Calculate error: syntax tree fault."}},
      {"5-", Error{"Calculate error: syntax tree fault."}},
      // Postfix factorial; 0! is 1, negative values stay, large ones do not wrap.
      {"3!", Number{6}},
      {"0!", Number{1}},
      {"1!", Number{1}},
      {"2.5!", Number{6}},
      {"(0-3)!", Number{-3}},
      {"2^3!", Number{64}},
      {"3!+1", Number{7}},
      {"13!", Number{6227020800.0}},
      {"25!", Number{15511210043330985984000000.0}},
      {"3!4", Error{"Calculate error: syntax tree fault."}},
      // Numbers: "E" (upper case) and a "-" after it belong to the number.
      {"12.5", Number{12.5}},
      {".5", Number{0.5}},
      {"1E-3", Number{0.001}},
      {"1.2.3", Number{0}},
      {"2E3-1", Number{0}},
      {"1E+5", Number{5}},  // "1E" (no number) + 5
      {"1e5", Error{"Compile error: syntax fault."}},  // 1 followed by the name e5
      // Text literals.
      {"[abc]+[def]", Text{"abcdef"}},
      {"[a b]", Text{"a b"}},
      {"[abc", Text{"abc"}},
      {"[abc]+1", Text{"abc1"}},
      {"[12]-[2]", Number{10}},
      {"[1,000]*2", Number{2000}},
      {"[x]*2", Number{0}},
      {"[x]/2", Number{0}},
      {"[6]/[3]", Number{2}},
      {"[2]^3", Number{8}},
      {"[-]-5", Number{-5}},
      {"[ ]-[ ]", Number{0}},
      {"[-]+5", Text{"5"}},
      {"[a] 5", Number{0}},
      // Errors.
      {"2 ; 3", Error{"Parse error: illegal character \";\" at position 3."}},
      {"1\t2", Error{"Parse error: illegal character \"\t\" at position 2."}},
      {"1+中", Error{"Parse error: illegal character \"中\" at position 3."}},
      {"1)+(2", Error{"Compile error: parenthesis mismatch."}},
      {"(1+2", Error{"Compile error: syntax fault."}},
      {"1 2", Error{"Compile error: syntax fault."}},
      {"f(1)(2)", Error{"Function parse error."}},
      {"7/0", Error{"Floating point division by zero \"7 / 0\" 。"}},
      {"[6]/[0]", Error{"Floating point division by zero \"6 / 0\" 。"}},
      {"2.5/(1-1)", Error{"Floating point division by zero \"2.5 / 0\" 。"}},
  });
}

TEST(Expression, BuiltInFunctions) {
  TQelExpression evaluator(nullptr);
  CheckAll(evaluator, {
      // Names in any case; PI needs no parentheses and takes none.
      {"sum(1,2,3)", Number{6}},
      {"SUM(1,2,3)", Number{6}},
      {"Sum([1],[x],2)", Number{3}},
      {"AVG(1,2)", Number{1.5}},
      {"PI", Number{kPi}},
      {"PI()", Error{"Compile error: syntax fault."}},
      {"POWER(2)", Number{0}},  // too few arguments: not a built-in call
      {"POWER(2,10)", Number{1024}},
      {"Unknown(1)+Unknown", Number{0}},
      // Math.
      {"ABS(-3)", Number{3}},
      {"SQRT(16)", Number{4}},
      {"SQRT(-4)", Number{0}},
      {"SQR(3)", Number{9}},
      {"LN(0)", Number{0}},
      {"LN(1)", Number{0}},
      {"EXP(1)", Number{std::numbers::e}},
      {"EXP(20000)", Number{0}},
      {"LOG(8,2)", Number{3}},
      {"LOG(100)", Number{2}},
      {"LOG(0)", Number{0}},
      {"LOG(8,1)", Number{0}},
      {"LOG10(1000)", Number{3}},
      {"ASIN(2)", Number{0}},
      {"ACOS(1)", Number{0}},
      {"ATANH(2)", Number{0}},
      {"ACOSH(0.5)", Number{0}},
      {"ASINH(0)", Number{0}},
      {"ATAN(1)", Number{kPi / 4}},
      {"ATAN2(1,0)", Number{kPi / 2}},
      {"SIN(PI/2)", Number{1}},
      {"COS(0)", Number{1}},
      {"TAN(0)", Number{0}},
      {"SINH(0)+COSH(0)+TANH(0)", Number{1}},
      {"COSH(20000)", Number{0}},
      {"RADIANS(180)", Number{kPi}},
      {"DEGREES(PI)", Number{180}},
      {"FLOOR(-2.5)", Number{-3}},
      {"FLOOR(3E9)", Number{0}},
      {"CEILING(2.1)", Number{3}},
      {"CEILING(3E9)", Number{0}},
      {"ROUND(2.5)", Number{3}},
      {"ROUND(-2.5)", Number{-3}},
      {"ROUND(2.49)", Number{2}},
      {"ROUND(2.49996)", Number{3}},  // four decimals first, then the first decimal decides
      {"ROUND(2E9)", Number{0}},
      {"TRUNC(-2.7)", Number{-2}},
      {"INT(-2.7)", Number{-2}},
      {"FRAC(2.75)", Number{0.75}},
      {"MAX(1,5,3)", Number{5}},
      {"MIN(4,2,8)", Number{2}},
      {"MOD(7,3)", Number{1}},
      {"MOD(-7,3)", Number{-1}},
      {"MOD(7.9,3.9)", Number{1}},
      {"MOD(7,0.5)", Error{"Division by zero"}},
      // Factorials and combinations go on past 32 bits instead of wrapping.
      {"FACT(0)", Number{1}},
      {"FACT(5)", Number{120}},
      {"FACT(5.9)", Number{120}},
      {"FACT(13)", Number{6227020800.0}},
      {"FACTDOUBLE(7)", Number{105}},
      {"FACTDOUBLE(20)", Number{3715891200.0}},
      {"COMBIN(5,2)", Number{10}},
      {"COMBIN(30,15)", Number{155117520}},
      {"COMBIN(60,30)", Number{118264581564861424.0}},
      {"COMBIN(2,5)", Number{2.0 / 120}},
      {"GCD(12,18)", Number{6}},
      {"GCD(12,18,8)", Number{2}},
      {"GCD(0,5)", Number{0}},
      {"GCD(7.5,7.5)", Number{7}},
      {"GCD(1000000007,2)", Number{1}},
      {"LCM(4,6)", Number{12}},
      {"LCM(4,6,10)", Number{60}},
      {"LCM(4,0)", Error{"Division by zero"}},
      // Arguments beyond the doubles (171! is infinite) are outside the domain; a multiple that
      // outgrows the doubles is infinite, as factorials are.
      {"LCM(171!,2)", Number{0}},
      {"LCM(2,171!)", Number{0}},
      {"GCD(FACT(171),2)", Number{0}},
      {"GCD(2,FACT(171))", Number{0}},
      {"LCM(1E308,3,7)", Number{HUGE_VAL}},
  });
}

TEST(Expression, TextFunctions) {
  TQelExpression evaluator(nullptr);
  CheckAll(evaluator, {
      {"CONCATENATE([a],1,[b])", Text{"a1b"}},
      {"LEN([中文])", Number{4}},
      {"LENGTH(12.5)", Number{4}},
      {"FIND([文],[中文])", Number{2}},
      {"FIND([b],[abcb],3)", Number{4}},
      {"FIND([B],[abc])", Number{0}},
      {"FIND([a],[abc],9)", Number{0}},
      {"FIND([],[abc])", Number{0}},
      {"POS([c],[abc])", Number{3}},
      {"SEARCH([B],[abc])", Number{2}},
      {"LEFT([abc],2)", Text{"ab"}},
      {"LEFT([abc],0-1)", Text{""}},
      {"RIGHT([abc],2)", Text{"bc"}},
      {"RIGHT([abc],5)", Text{"abc"}},
      {"MID([abcdef],2,3)", Text{"bcd"}},
      {"COPY([abcdef],5,9)", Text{"ef"}},
      // A byte range that cuts a double-byte character keeps "?" for the half.
      {"LEFT([中文],2)", Text{"中"}},
      {"LEFT([中文],1)", Text{"?"}},
      {"RIGHT([中文],3)", Text{"?文"}},
      {"MID([中文],2,2)", Text{"??"}},
      {"LOWER([AbC中])", Text{"abc中"}},
      {"UPPER([abc])", Text{"ABC"}},
      {"TRIM([  x y  ])", Text{"x y"}},
      {"TEXT(1/4)", Text{"0.25"}},
      {"FLOATTOSTR(2.5)", Text{"2.5"}},
      {"INTTOSTR(42)", Text{"42"}},
      {"VALUE([1.5])", Number{1.5}},
      {"STRTOFLOAT([x])", Number{0}},
      {"STRTOINT([12])", Number{12}},
      {"STRTOINT([1.5])", Number{0}},
  });
}

TEST(Expression, RandomNumbersStayInTheirRange) {
  SetRandSeed(12345);
  TQelExpression evaluator(nullptr);
  const struct {
    const char* text;
    double low, high;
  } cases[] = {{"RAND(5)", 0, 5}, {"RAND(0)", 0, 0}, {"RANDBETWEEN(3,1)", 1, 3},
               {"RANDBETWEEN(-2.5,2)", -2, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    evaluator.SetText(c.text);
    std::set<double> seen;
    for (int i = 0; i < 200; ++i) {
      const double value = evaluator.GetValue().ToDouble();
      EXPECT_EQ(value, std::trunc(value));
      EXPECT_GE(value, c.low);
      EXPECT_LE(value, c.high);
      seen.insert(value);
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(c.high - c.low + 1));  // every value comes up
  }
}

// A text that is no number counts as 0 where a function wants a real or an integer, as it does
// where it wants a number; a text that is a number keeps converting as before.
TEST(Expression, TextThatIsNoNumberCountsAsZeroWhereARealOrAnIntegerIsRequired) {
  TQelExpression evaluator(nullptr);
  CheckAll(evaluator, {
      {"INTTOSTR([abc])", Text{"0"}},
      {"TEXT([abc])", Text{"0"}},
      {"FLOATTOSTR([x])", Text{"0"}},
      {"LEFT([abc],[x])", Text{""}},
      {"RIGHT([abc],[x])", Text{""}},
      {"MID([abcdef],[x],2)", Text{"ab"}},  // a start below 1 counts from 1
      {"COPY([abcdef],2,[x])", Text{""}},
      {"FIND([b],[abcb],[x])", Number{0}},
      {"SEARCH([B],[abcb],[x])", Number{0}},
      // Numbers, numeric texts and integer texts as the variant conversions read them.
      {"INTTOSTR([12])", Text{"12"}},
      {"INTTOSTR([$1F])", Text{"31"}},
      {"INTTOSTR([2.5])", Text{"2"}},
      {"INTTOSTR(3.5)", Text{"4"}},
      {"TEXT([ 2.5 ])", Text{"2.5"}},
      {"LEFT([abcdef],[2])", Text{"ab"}},
      {"FIND([b],[abcb],[3])", Number{4}},
      // Integers beyond 32 bits, and beyond 64, are no error either.
      {"LEFT([abc],1E12)", Text{"abc"}},
      {"RIGHT([abc],1E12)", Text{"abc"}},
      {"INTTOSTR(10^30)", Text{"0"}},
      {"INTTOSTR(4294967296)", Text{"4294967296"}},
  });
}

// GBK second bytes may look like ASCII: "]" must not end a text, "a" must not be upper-cased.
TEST(Expression, DoubleByteCharactersStayWhole) {
  const AnsiString bracketChar("\x81\x5D", 2);  // second byte is "]"
  const AnsiString letterChar("\x81\x61", 2);   // second byte is "a"
  TQelExpression evaluator(nullptr);
  evaluator.SetText("[" + bracketChar + "x]");
  EXPECT_EQ(evaluator.GetValue().ToAnsiString(), bracketChar + "x");
  evaluator.SetText("UPPER([" + letterChar + "b])");
  EXPECT_EQ(evaluator.GetValue().ToAnsiString(), letterChar + "B");
}

TEST(Expression, PercentAndInfo) {
  TQelExpression evaluator(nullptr);
  evaluator.SetText("50%");
  EXPECT_EQ(evaluator.Text(), "50/100");
  EXPECT_DOUBLE_EQ(evaluator.GetValue().ToDouble(), 0.5);
  evaluator.SetText("50%");
  EXPECT_DOUBLE_EQ(evaluator.GetValue().ToDouble(), 0.5);
  evaluator.SetText("10%+1%");  // only the first "%" is a percent
  EXPECT_THROW(evaluator.GetValue(), EQelError);

  const AnsiString banner = evaluator.Info();
  EXPECT_FALSE(banner.isEmpty());
  evaluator.SetInfo("changed");
  EXPECT_EQ(evaluator.Info(), banner);
}

TEST(Expression, DeepNestingIsRefusedCleanly) {
  TQelExpression evaluator(nullptr);
  const std::string chain = "1" + [] {
    std::string s;
    for (int i = 0; i < 5000; ++i) s += "+1";
    return s;
  }();
  evaluator.SetText(AnsiString::fromStdString(chain));
  try {
    evaluator.GetValue();
    ADD_FAILURE() << "expected a nesting error";
  } catch (const EQelError& e) {
    EXPECT_EQ(e.Message().toStdString(), "Compile error: expression nested too deeply.");
  }
  evaluator.SetText(AnsiString::fromStdString(std::string(20000, '(') + "1" +
                                              std::string(20000, ')')));
  EXPECT_THROW(evaluator.GetValue(), EQelError);

  // Within the limit a long chain computes.
  std::string shorter = "0";
  for (int i = 0; i < TExpNode::MaxLevel - 1; ++i) shorter += "+1";
  evaluator.SetText(AnsiString::fromStdString(shorter));
  EXPECT_DOUBLE_EQ(evaluator.GetValue().ToDouble(), TExpNode::MaxLevel - 1);
}

// ---- user functions and the event ------------------------------------------------------------

class UserFunctions : public ::testing::Test {
 protected:
  void Define(std::initializer_list<const char*> lines) {
    TStringList list;
    for (const char* line : lines) list.Add(QString::fromUtf8(line));
    evaluator.SetFunctions(&list);
  }
  TQelExpression evaluator{nullptr};
};

TEST_F(UserFunctions, DefinitionsAndCalls) {
  Define({"", "Hyp(a, b) = SQRT(a*a+b*b)", "Two=2", "Dbl(x)=x*2", "Quad(x)=Dbl(Dbl(x))",
          "Half(x)=x/2", "Twice(pi)=pi*2", "SUM(a)=100", "POWER(a)=a*10", "NoEquals"});
  CheckAll(evaluator, {
      {"Hyp(3,4)", Number{5}},
      {"hyp(3,4,99)", Number{5}},
      {"Two*3", Number{6}},
      {"Quad(3)", Number{12}},
      {"Half(5)", Number{2.5}},
      {"Twice(1)", Number{2}},    // an argument hides the built-in of its name
      {"SUM(1)", Number{1}},      // the built-in takes the call
      {"POWER(2)", Number{20}},   // the built-in cannot, the user function can
      {"NoEquals", Number{0}},    // a line without "=" defines nothing
      {"Hyp(3)", Error{"Function \"Hyp\" needs 2 arguments but was given 1."}},
  });
  // An argument that is no number is 0 in the body, as it is for the built-ins.
  CheckAll(evaluator, {{"Hyp([a],1)", Number{1}}, {"Hyp([3],[4])", Number{5}}, {"Dbl([x])+1", Number{1}}});
}

TEST_F(UserFunctions, CallsThatNeverEndAreStopped) {
  // Deep inside a long body each call costs many levels of the stack.
  std::string deep = "Deep(x)=Deep(x)";
  for (int i = 0; i < TExpNode::MaxLevel - 2; ++i) deep += "+1";
  Define({"Loop(x)=Loop(x)+1", "Ping(x)=Pong(x)", "Pong(x)=Ping(x)", deep.c_str()});
  for (const char* text : {"Loop(1)", "Ping(1)", "Deep(1)"}) {
    SCOPED_TRACE(text);
    evaluator.SetText(text);
    try {
      evaluator.GetValue();
      ADD_FAILURE() << "expected a nesting error";
    } catch (const EQelError& e) {
      EXPECT_TRUE(e.Message().contains("calls functions nested too deeply")) << e.what();
    }
  }
}

TEST_F(UserFunctions, MalformedDefinitions) {
  const std::pair<const char*, const char*> cases[] = {
      {"Hyp(a; b)=1", "Parse error: illegal character \";\" at position 6."},
      {"1x=2", "Function \"1x=2\" is not valid."},
      {"=2", "Function \"=2\" is not valid."},
      {"F)a(=1", "Function header \"F)a(\" is not valid."},
      {"F(a=1", "Function header \"F(a\" is not valid."},
      {"F(a b)=1", "Function parse error: delimitor \";\" expected between arguments."},
  };
  for (const auto& [line, message] : cases) {
    SCOPED_TRACE(line);
    Define({line, "Good=2"});
    evaluator.SetText("Good");
    try {
      evaluator.GetValue();
      ADD_FAILURE() << "expected: " << message;
    } catch (const EQelError& e) {
      EXPECT_EQ(e.Message().toStdString(), message);
    }
  }
  // A malformed line after the one looked for is never reached.
  Define({"Good=2", "F(a=1"});
  EXPECT_DOUBLE_EQ(evaluator.GetValue().ToDouble(), 2);
}

TEST_F(UserFunctions, ParsedDefinition) {
  TFunction function(&evaluator);
  function.SetAsString("Hyp(a, b)=SQRT(a*a+b*b)");
  EXPECT_EQ(function.Name(), "Hyp");
  EXPECT_EQ(function.Body(), "SQRT(a*a+b*b)");
  EXPECT_EQ(function.ArgCount(), 2);
  EXPECT_EQ(function.ArgNames(), QList<AnsiString>({"a", "b"}));
}

TEST(ExpressionEvent, OrderDecidesWhoAnswersFirst) {
  TQelExpression evaluator(nullptr);
  QStringList seen;
  evaluator.OnEvaluate = [&](TObject* sender, const WideString& name,
                             std::span<const Variant> args, int argCount, Variant& value,
                             bool& done) {
    EXPECT_EQ(sender, &evaluator);
    EXPECT_EQ(static_cast<int>(args.size()), argCount);
    seen << QStringLiteral("%1/%2").arg(name).arg(argCount);
    if (name == "SUM" || name == "Cell") {
      value = Variant(42);
      done = true;
    }
  };
  evaluator.SetText("SUM(1,2)+Cell(1)");
  EXPECT_EQ(evaluator.GetValue().ToDouble(), 3 + 42);  // built-ins first
  EXPECT_EQ(seen, QStringList({"Cell/1"}));

  seen.clear();
  evaluator.SetEvaluateOrder(eoEventFirst);
  evaluator.SetText("SUM(1,2)+MAX(1,7)");
  EXPECT_EQ(evaluator.GetValue().ToDouble(), 42 + 7);  // the event first; MAX not done
  EXPECT_EQ(seen, QStringList({"SUM/2", "MAX/2"}));
}

// What an application answers: IF of three arguments, the cells V and W and Name(text). The
// event and the resolved answers read the same values, so both ways must give the same results.
struct Application {
  double v = 4;
  double w = 3;
  int resolved = 0;  // names the resolver was asked for

  Variant If(std::span<const Variant> args) const { return args[0].ToDouble() != 0 ? args[1] : args[2]; }
  static Variant Name(std::span<const Variant> args) { return Variant(WideString("<" + args[0].ToString() + ">")); }

  void Event(TObject*, const WideString& name, std::span<const Variant> args, int count,
             Variant& value, bool& done) {
    done = true;
    if (name == "IF" && count == 3) value = If(args);
    else if (name == "V" && count == 0) value = Variant(v);
    else if (name == "W") value = Variant(w);
    else if (name == "Name" && count == 1) value = Name(args);
    else done = false;
  }

  TExpAnswer Resolve(const WideString& name, int count) {
    ++resolved;
    TExpAnswer answer;
    if (name == "IF" && count == 3) {
      answer.Value = [this](std::span<const Variant> args, Variant& value) { value = If(args); };
      answer.Real = [](const TExpReals& args) { return args[0] != 0 ? args[1] : args[2]; };
    } else if (name == "V" && count == 0) {
      answer.Real = [this](const TExpReals&) { return v; };
    } else if (name == "W") {
      answer.Location = &w;
    } else if (name == "Name" && count == 1) {
      answer.Value = [](std::span<const Variant> args, Variant& value) { value = Name(args); };
    }
    return answer;
  }
};

Variant ValueOrError(TQelExpression& evaluator) {
  try {
    return evaluator.GetValue();
  } catch (const EQelError& e) {
    return Variant(WideString("error: " + e.Message()));
  }
}

TEST(ResolvedNames, AnswerAsTheEventDoes) {
  Application app;
  TQelExpression byEvent(nullptr);
  byEvent.OnEvaluate = [&](TObject* sender, const WideString& name, std::span<const Variant> args,
                           int count, Variant& value, bool& done) {
    app.Event(sender, name, args, count, value, done);
  };
  TQelExpression resolved(nullptr);
  resolved.OnResolve = [&](const WideString& name, int count) { return app.Resolve(name, count); };
  std::vector<WideString> unanswered;  // names left to the event by the resolver
  resolved.OnEvaluate = [&](TObject*, const WideString& name, std::span<const Variant>, int,
                            Variant& value, bool& done) {
    unanswered.push_back(name);
    value = Variant(-1);
    done = true;
  };
  for (const char* text : {
           "IF(12.5-10,IF(3-3,1,IF(2*2-4,2,IF(1,3+4*5,4))),5)", "IF(V-4,1,2)*V", "V^2+V!",
           "W*V-W/2+W!-IF(W,-W,0)^W+W([x])",  // W read where the application keeps it
           "IF([a],V,2)",              // a text condition: computed on variants
           "IF(1,[yes],[no])+Name(V)",  // texts through the answers
           "V/(V-4)",                   // an error raised around a resolved name
           "IF(1,[2],1/0)",             // arguments are computed before the answer
           "SUM(V,V)+MAX(IF(0,1,V),3)"}) {
    SCOPED_TRACE(text);
    for (const double v : {4.0, 0.5}) {
      app.v = v;
      app.w = v - 1;
      byEvent.SetText(text);
      resolved.SetText(text);
      const Variant expected = ValueOrError(byEvent);
      const Variant actual = ValueOrError(resolved);
      EXPECT_EQ(actual.IsText(), expected.IsText());
      EXPECT_EQ(actual.ToString(), expected.ToString());
    }
  }
  EXPECT_TRUE(unanswered.empty());
  // Over reals, the answer reads only the arguments it needs.
  resolved.SetText("IF(1,2,1/0)");
  EXPECT_EQ(resolved.GetValue().ToDouble(), 2);
  // A name the resolver declines (a wrong number of arguments) goes to the event.
  resolved.SetText("IF(1,2)+V(1)");
  EXPECT_EQ(resolved.GetValue().ToDouble(), -2);
  EXPECT_EQ(unanswered, std::vector<WideString>({"IF", "V"}));
}

TEST(ResolvedNames, ResolvedOnceWhenParsedThenReadAtEveryEvaluation) {
  Application app;
  TQelExpression evaluator(nullptr);
  evaluator.OnResolve = [&](const WideString& name, int count) { return app.Resolve(name, count); };
  evaluator.OnEvaluate = [](TObject*, const WideString&, std::span<const Variant>, int, Variant&,
                            bool&) { ADD_FAILURE() << "a resolved name reached the event"; };
  TStringList functions;
  functions.Add(QStringLiteral("Twice(V)=V*2"));  // an argument hides the resolved name
  evaluator.SetFunctions(&functions);
  TExpParser parser;
  parser.SetExpression("IF(V,V*3,V+1)+Twice(5)+SUM(V)");
  parser.ReadAllTokens();
  TExpNode root(&evaluator, nullptr, parser.Tokens());
  root.Build();
  EXPECT_EQ(app.resolved, 6);  // IF, V four times and Twice; never SUM, a built-in
  EXPECT_TRUE(root.GetChildren(0)->GetChildren(0)->IsReal());  // IF over reals: on doubles
  for (const auto& [v, expected] : {std::pair{4.0, 26.0}, {0.0, 11.0}, {-2.0, 2.0}}) {
    app.v = v;
    Variant value;
    root.Calculate(value);
    EXPECT_EQ(value.ToDouble(), expected) << v;
  }
  EXPECT_EQ(app.resolved, 6);
}

}  // namespace
}  // namespace qel
