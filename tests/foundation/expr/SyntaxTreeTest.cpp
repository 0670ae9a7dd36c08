// Tokens and tree shapes, seen through the parser and a recording owner.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/QelExpr.h"
#include "platform/core/Lists.h"

namespace qel {
namespace {

// Checks how expression text is cut into typed tokens, how those tokens become a tree, and how
// computing the tree calls back into its owner. Text goes through a parser, whose token list feeds
// a root node; the node must be built before it is calculated. One owner merely records its calls,
// so shape and argument order can be asserted, while the last test uses the real evaluator and
// changes it between calculations of one tree.
std::vector<std::pair<std::string, TExpTokenType>> Tokens(const char* expression) {
  TExpParser parser;
  parser.SetExpression(expression);
  parser.ReadAllTokens();
  std::vector<std::pair<std::string, TExpTokenType>> result;
  for (const TExpToken& token : parser.Tokens()) {
    result.emplace_back(std::string(token.Text()), token.TokenType());
  }
  return result;
}

TEST(ExpressionTokens, CharactersGatherIntoTokens) {
  using V = std::vector<std::pair<std::string, TExpTokenType>>;
  EXPECT_EQ(Tokens("  12.5 A1 x.y Sum_2 a$#@ "),
            (V{{"12.5", ttNumber}, {"A1", ttIdentifier}, {"x.y", ttIdentifier},
               {"Sum_2", ttIdentifier}, {"a$#@", ttIdentifier}}));
  // Only a capital E stays in a number, and a sign joins it only after an exponent digit here:
  // 2E3-1 is one token, while 1E+5 splits into three.
  EXPECT_EQ(Tokens("1e5 1E+5 2E3-1"),
            (V{{"1", ttNumber}, {"e5", ttIdentifier}, {"1E", ttNumber}, {"+", ttOperator},
               {"5", ttNumber}, {"2E3-1", ttNumber}}));
  // Adjacent parentheses stay separate tokens but adjacent commas merge into one. Square brackets
  // are dropped from the text they enclose, and its space survives.
  EXPECT_EQ(Tokens("f((a),,[x y])!"),
            (V{{"f", ttIdentifier}, {"(", ttParenthesis}, {"(", ttParenthesis},
               {"a", ttIdentifier}, {")", ttParenthesis}, {",,", ttSeparator},
               {"x y", ttText}, {")", ttParenthesis}, {"!", ttOperator}}));
}

TEST(ExpressionTokens, PositionAdvancesAndEnds) {
  TExpParser parser;
  parser.SetExpression(" [ab]+1 ");
  EXPECT_EQ(parser.Expression(), "[ab]+1");
  EXPECT_EQ(parser.ReadFirstToken()->Text(), "ab");
  // Counted from 1 in the trimmed text, 5 is the plus sign, just past the closing bracket.
  EXPECT_EQ(parser.Position(), 5);
  EXPECT_EQ(parser.ReadNextToken()->Text(), "+");
  EXPECT_EQ(parser.ReadNextToken()->Text(), "1");
  EXPECT_EQ(parser.ReadNextToken(), nullptr);
  EXPECT_EQ(parser.TokenCount(), 3);
}

// Records the calls a tree hands to its owner.
class RecordingOwner : public TExpOwner {
 public:
  void EvaluateCall(std::string_view name, std::span<const Variant> args,
                    Variant& value) override {
    std::string call(name);
    for (const Variant& arg : args) call += " " + arg.ToString().toStdString();
    calls.push_back(call);
    // Returning the argument count gives each call a predictable number, so the final arithmetic
    // can be checked as well as the call order.
    value = Variant(static_cast<int64_t>(args.size()));
  }
  std::vector<std::string> calls;
};

TEST(ExpressionTree, FunctionArgumentsAndShape) {
  RecordingOwner owner;
  TExpParser parser;
  parser.SetExpression("g(,1)+f(1,,2)*h(k(3),[t])-x");
  parser.ReadAllTokens();
  TExpNode root(&owner, nullptr, parser.Tokens());
  root.Build();

  ASSERT_EQ(root.Token()->Text(), "+");  // + is the lowest priority
  ASSERT_EQ(root.ChildCount(), 2);
  const TExpNode* difference = root.GetChildren(1);
  EXPECT_EQ(difference->Token()->Text(), "-");
  EXPECT_EQ(difference->Level(), 1);
  EXPECT_EQ(difference->Parent(), &root);
  EXPECT_EQ(difference->GetChildren(0)->Token()->Text(), "*");
  EXPECT_EQ(difference->GetChildren(0)->GetChildren(0)->Parent(), difference->GetChildren(0));
  EXPECT_EQ(root.Depth(), 6);  // + - * h k 3

  Variant value;
  root.Calculate(value);
  // An empty argument is 0; ",," is one separator.
  EXPECT_EQ(owner.calls,
            (std::vector<std::string>{"g 0 1", "f 1 2", "k 3", "h 1 t", "x"}));
  // g, f and h each return 2 for their two arguments, and x returns 0 for none.
  EXPECT_EQ(value.ToDouble(), 2 + 2 * 2 - 0);
}

// A tree is bound to its built-ins when it is built; the user functions, the event and the
// evaluation order in force when it is computed still decide as they do for a fresh text.
TEST(ExpressionTree, ParsedTreeFollowsLaterChangesOfTheEvaluator) {
  TQelExpression evaluator(nullptr);
  TExpParser parser;
  parser.SetExpression("SUM(1,2)*100+Later(4)+Cell");
  parser.ReadAllTokens();
  TExpNode root(&evaluator, nullptr, parser.Tokens());
  root.Build();
  const auto value = [&] {
    Variant result;
    root.Calculate(result);
    return result.ToDouble();
  };
  // Later and Cell are still unknown and add 0, leaving 3 * 100.
  EXPECT_EQ(value(), 300);

  TStringList functions;
  functions.Add(QStringLiteral("Later(x)=x*10"));
  evaluator.SetFunctions(&functions);
  // Later(4) now adds 40 without the tree being rebuilt.
  EXPECT_EQ(value(), 340);

  evaluator.OnEvaluate = [](TObject*, const WideString& name, std::span<const Variant>, int,
                            Variant& result, bool& done) {
    // Leaving done false for Later lets the user function still supply its 40.
    done = name == QStringLiteral("SUM") || name == QStringLiteral("Cell");
    if (done) result = Variant(name == QStringLiteral("SUM") ? 5 : 2);
  };
  EXPECT_EQ(value(), 342);  // built-ins and user functions first
  evaluator.SetEvaluateOrder(eoEventFirst);
  // The event's 5 now replaces the built-in sum of 3: 5 * 100 + 40 + 2.
  EXPECT_EQ(value(), 542);
  evaluator.OnEvaluate = nullptr;
  evaluator.Functions()->Clear();
  EXPECT_EQ(value(), 300);
}

}  // namespace
}  // namespace qel
