#pragma once
// The formula evaluator behind every formula cell of the grid.
//
// An expression is ANSI (GBK) text. TExpParser cuts it into tokens, TExpNode splits the tokens
// into a tree of operators, function calls and leaves and computes its value, and
// TQelExpression is the component that runs both for a text and answers function calls: the
// built-in functions, the user functions written as lines of `Functions`, and `OnEvaluate`.
//
// Operators, lowest priority first: + - * / ^ ! (each a level of its own; equal operators group
// to the left, so 2^3^2 is 64). Unary minus is a "-" with an empty left side. Text literals are
// written in brackets: [abc]. Failures raise EQelError with fixed English texts; the built-in
// functions answer 0 instead of failing outside their domain.
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/core/AnsiText.h"
#include "platform/core/Component.h"
#include "platform/core/Variant.h"

namespace qel {

class TStringList;
class TStrings;

enum TExpTokenType : uint8_t {
  ttIllegal = 0,
  ttNumber = 1,
  ttParenthesis = 2,
  ttOperator = 3,
  ttIdentifier = 4,
  ttSeparator = 5,
  ttText = 6,
};

class TExpToken {
 public:
  TExpToken(std::string_view text, TExpTokenType tokenType);

  // The token's characters; a text token holds what stands between its brackets.
  std::string_view Text() const { return text_; }
  TExpTokenType TokenType() const { return tokenType_; }
  // The value of a number token (0 when its text is no valid number, as in "1.2.3"). Computed
  // once here so that evaluating a parsed tree converts no text.
  double NumberValue() const { return number_; }

 private:
  std::string_view text_;
  TExpTokenType tokenType_;
  double number_ = 0;
};

// Reads the tokens of one expression. The tokens are views into the stored expression and live
// in one block reserved up front, so reading allocates nothing per token and a token's address
// stays valid until the next SetExpression, ReadFirstToken or Clear.
class TExpParser {
 public:
  // Stores S without leading and trailing blanks; drops the tokens read so far.
  void SetExpression(const AnsiString& S);
  const AnsiString& Expression() const { return expression_; }
  void Clear();
  const TExpToken* ReadFirstToken();
  // The next token, or nullptr when the expression is used up. Raises EQelError for a
  // character that cannot start a token.
  const TExpToken* ReadNextToken();
  // Reads every token from the start.
  void ReadAllTokens();

  const TExpToken* GetToken(int I) const;
  int TokenCount() const { return static_cast<int>(tokens_.size()); }
  std::span<const TExpToken> Tokens() const { return tokens_; }
  int Position() const { return position_; }

 private:
  std::string_view Rest(int from) const;
  int TokenEnd(TExpTokenType type, int start) const;

  AnsiString expression_;
  std::vector<TExpToken> tokens_;
  int position_ = 1;
};

namespace expr {
struct TBuiltin;
}

class TExpNode;

// The arguments of a call the application answers on doubles. Arguments that compute reals
// are handed over uncomputed: each is computed when it is read, so an argument the answer does
// not read costs nothing and raises nothing, as in compiled code.
class TExpReals {
 public:
  explicit TExpReals(std::span<const TExpNode> Nodes) : nodes_(Nodes.data()), size_(Nodes.size()) {}
  explicit TExpReals(std::span<const double> Values) : values_(Values.data()), size_(Values.size()) {}

  size_t size() const { return size_; }
  // Computes argument I (again at every read).
  double operator[](size_t I) const;

 private:
  const TExpNode* nodes_ = nullptr;
  const double* values_ = nullptr;
  size_t size_;
};

// How the application answers a name it resolved when the formula was parsed. Evaluating the
// call then hands over neither the name nor a Done flag: the answer always applies.
struct TExpAnswer {
  // The value of the call from its arguments.
  std::function<void(std::span<const Variant> Args, Variant& Value)> Value;
  // For an answer that is a real whenever its arguments are reals, computed on doubles alone;
  // a call with such an answer over real arguments is computed with the operators around it,
  // reading only the arguments it needs. Without Value it also answers other arguments, all
  // computed first and each taken as a real.
  std::function<double(const TExpReals& Args)> Real;
  // For a name without arguments that stands for a real the application keeps: read where it
  // points at every evaluation, the way compiled code reads a variable. Alone, it also answers
  // the name called with arguments.
  const double* Location = nullptr;

  explicit operator bool() const { return Value || Real || Location; }
  void operator()(std::span<const Variant> Args, Variant& Result) const;
};

// A name or function call of a tree, bound once when the tree is built so that evaluating it
// again looks nothing up by name: the built-in that answers it, or the argument of a user
// function it stands for. The owner decides at each evaluation whether the binding applies
// (an event that answers first, a user function list that changed).
class TExpCall {
 public:
  explicit TExpCall(std::string_view name = {}) : name_(name) {}

  std::string_view Name() const { return name_; }
  // The name as the OnEvaluate event receives it, converted on first use.
  const WideString& WideName() const;

  // The built-in that answers the call with its number of arguments; null when none does.
  const expr::TBuiltin* Builtin = nullptr;
  // The argument of the user function whose body holds the call; -1 when none.
  int Argument = -1;
  // The application's answer, when it resolved the name.
  TExpAnswer Answer;

 private:
  std::string_view name_;
  mutable WideString wideName_;
};

// What a tree hands its function calls to: the component or a user function.
class TExpOwner {
 public:
  virtual void EvaluateCall(std::string_view name, std::span<const Variant> args,
                            Variant& value) = 0;
  // Binds a call of the tree being built; by default a call is evaluated by its name.
  virtual void BindCall(TExpCall& /*call*/, size_t /*argCount*/) {}
  // Whether a call bound to a built-in may be computed by it directly right now.
  virtual bool BuiltinAnswersFirst() const { return false; }
  // Evaluates a bound call; by default through EvaluateCall.
  virtual void EvaluateBound(const TExpCall& call, std::span<const Variant> args,
                             Variant& value) {
    EvaluateCall(call.Name(), args, value);
  }

 protected:
  ~TExpOwner() = default;
};

// One node of the syntax tree: an operator with its operands, a function call with one child
// per argument, or a leaf. A node refers to the parser's tokens; it does not own them.
class TExpNode {
 public:
  // Deeper trees are refused rather than risking the stack on a hostile formula.
  static constexpr int MaxLevel = 512;

  TExpNode(TExpOwner* Owner, TExpNode* Parent, std::span<const TExpToken> Tokens);
  // Children live in their parent's vector, one allocation per inner node; a move (when that
  // vector grows) takes the node's children along.
  TExpNode(TExpNode&& other) noexcept;
  TExpNode(const TExpNode&) = delete;
  TExpNode& operator=(const TExpNode&) = delete;
  TExpNode& operator=(TExpNode&&) = delete;

  TExpOwner* Owner() const { return owner_; }
  TExpNode* Parent() const { return parent_; }
  int Level() const { return level_; }
  const TExpToken* Token() const { return token_; }
  int TokenCount() const { return static_cast<int>(tokens_.size()); }
  const TExpToken* GetToken(int I) const;
  int ChildCount() const { return static_cast<int>(children_.size()); }
  const TExpNode* GetChildren(int I) const;
  // The number of levels of this subtree (1 for a leaf).
  int Depth() const;

  void Build();
  void Calculate(Variant& Value) const;
  void Evaluate(Variant& Value) const;
  void Variable(Variant& Value) const;
  // Whether the node always computes a real (numbers and the operators over them): such a
  // subtree is computed on doubles alone.
  bool IsReal() const { return real_ != nullptr; }
  // The value of a node that IsReal.
  double Real() const { return real_(*this); }

  // The steps of Build.
  void RemoveSorroundingParenthesis();
  int FindLSOTI() const;
  void SplitToChildren(int I);
  bool ParseFunction();
  bool ParseVariable();

 private:
  // What Build made of the node.
  enum TKind : uint8_t { nkZero, nkEmpty, nkNumber, nkText, nkCall, nkOperator };

  void AddChild(std::span<const TExpToken> tokens);
  // Build's split of the tokens into children.
  void Shape();
  // Settles what the node computes once its children are built.
  void Bind();
  void CalculateOperator(Variant& Value) const;
  void CallBuiltin(Variant& Value) const;
  // How the nodes compute: the rules for reals, chosen by Bind for each operator and its kind
  // of operands, and the value of a node as a variant.
  struct TRules;

  TExpOwner* owner_;
  TExpNode* parent_;
  int level_;
  std::span<const TExpToken> tokens_;
  const TExpToken* token_ = nullptr;
  std::vector<TExpNode> children_;
  TKind kind_ = nkZero;
  double (*real_)(const TExpNode&) = nullptr;  // set for a node that computes a real
  const double* location_ = nullptr;  // a name answered by a real the application keeps
  bool realArguments_ = false;  // a call whose arguments all compute reals
  char operator_ = 0;
  double number_ = 0;
  TExpCall call_;  // for nkCall
};

inline double TExpReals::operator[](size_t I) const {
  return values_ ? values_[I] : nodes_[I].Real();
}

// Rounds at the first decimal: the value is taken to four decimals (halves to even, as a
// currency amount), then a first decimal digit of 5 or more rounds the magnitude up.
// So 2.5 gives 3, 2.49 gives 2, -2.5 gives -3 and 2.49996 gives 3.
double RoundFirstDecimal(double value);

// n! as a real: exact while it fits a double's mantissa, +INF beyond 170!. 1 for n < 2.
double FactorialOf(int64_t n);

enum TEvaluateOrder { eoInternalFirst, eoEventFirst };

using TOnEvaluate =
    std::function<void(TObject* Sender, const WideString& Eval, std::span<const Variant> Args,
                        int ArgCount, Variant& Value, bool& Done)>;
// Asked once for each name of a formula being parsed that no built-in answers, with its number
// of arguments. An empty answer leaves the name to the user functions and OnEvaluate.
using TOnResolve = std::function<TExpAnswer(const WideString& Name, int ArgCount)>;
using TOnVariable = std::function<void(TObject* Sender, const AnsiString& Variable,
                                       Variant& Value, bool& Done)>;

class TQelExpression;

// A user function, made from one line "Name(Arg1, Arg2) = Body" of TQelExpression::Functions.
class TFunction : public TObject, public TExpOwner {
 public:
  explicit TFunction(TQelExpression* Owner);

  // Parses a definition line. A line without "=" defines nothing (the function has no name).
  void SetAsString(const AnsiString& S);
  // Evaluates the body with the given arguments, each taken as its number (a text that is no
  // number as 0). Raises EQelError when fewer arguments are given than the function declares,
  // or when calls nest too deeply (a function that calls itself, directly or through others,
  // would never finish).
  double Call(std::span<const Variant> Args);
  // A name met in the body: an argument, else whatever the component makes of it.
  void EvalArgs(TObject* Sender, std::string_view Eval, std::span<const Variant> Args,
                int ArgCount, Variant& Value);

  const AnsiString& Text() const { return text_; }
  const AnsiString& Name() const { return name_; }
  const AnsiString& Body() const { return body_; }
  TQelExpression* Owner() const { return owner_; }
  int ArgCount() const { return static_cast<int>(argNames_.size()); }
  const QList<AnsiString>& ArgNames() const { return argNames_; }
  const std::vector<double>& ArgValues() const { return argValues_; }

  void EvaluateCall(std::string_view name, std::span<const Variant> args,
                    Variant& value) override;
  void BindCall(TExpCall& call, size_t argCount) override;
  bool BuiltinAnswersFirst() const override;
  void EvaluateBound(const TExpCall& call, std::span<const Variant> args,
                     Variant& value) override;

 private:
  void ParseArguments(std::span<const TExpToken> tokens, const AnsiString& header);

  TQelExpression* owner_;
  AnsiString text_;
  AnsiString name_;
  AnsiString body_;
  QList<AnsiString> argNames_;
  std::vector<double> argValues_;
};

class TQelExpression : public TComponent, public TExpOwner {
 public:
  // How deeply user functions may call each other, counted in calls and in the levels of
  // their bodies' trees, before a call is refused: enough for any sensible chain of functions,
  // and far from exhausting the stack when a function calls itself.
  static constexpr int MaxFunctionNesting = 32;
  static constexpr int MaxFunctionLevels = 1024;

  explicit TQelExpression(TComponent* AOwner);
  ~TQelExpression() override;

  const AnsiString& Text() const { return text_; }
  // Stores S when it differs from Text, with its first "%" replaced by "/100".
  void SetText(const AnsiString& S);
  const AnsiString& Info() const { return info_; }
  // Info always reads its banner; writes are ignored.
  void SetInfo(const AnsiString&) {}
  TEvaluateOrder EvaluateOrder() const { return evaluateOrder_; }
  void SetEvaluateOrder(TEvaluateOrder Value) { evaluateOrder_ = Value; }
  TStringList* Functions() const { return functions_.get(); }
  void SetFunctions(const TStrings* Value);

  TOnEvaluate OnEvaluate;
  // Names the application answers without OnEvaluate: resolved when a formula is parsed, so
  // that evaluating a parsed formula again compares no names.
  TOnResolve OnResolve;
  // Kept for the caller's use; evaluation does not fire it.
  TOnVariable OnVariable;

  // Parses and computes Text. On failure the exception passes to the caller and the previous
  // value stays.
  void Compile();
  // Compiles Text again and answers its value.
  Variant GetValue();
  // The user function called Name (letter case ignored), or nullptr.
  std::unique_ptr<TFunction> FindFunction(std::string_view Name);
  // Evaluates one function call: the event, the built-ins and the user functions in the order
  // EvaluateOrder gives; a name OnResolve resolved, by its answer. An unknown name answers 0.
  void Evaluate(std::string_view Eval, std::span<const Variant> Args, Variant& Value);

  void EvaluateCall(std::string_view name, std::span<const Variant> args,
                    Variant& value) override;
  void BindCall(TExpCall& call, size_t argCount) override;
  bool BuiltinAnswersFirst() const override;
  void EvaluateBound(const TExpCall& call, std::span<const Variant> args,
                     Variant& value) override;

 private:
  friend class TFunction;
  bool FireOnEvaluate(const TExpCall& Call, std::span<const Variant> Args, Variant& Value);

  AnsiString text_;
  AnsiString info_;
  TEvaluateOrder evaluateOrder_ = eoInternalFirst;
  std::unique_ptr<TStringList> functions_;
  Variant value_;
  int nestedCalls_ = 0;
  int nestedLevels_ = 0;
};

}  // namespace qel
