// The evaluator component and the user functions of its Functions list.
#include <QScopeGuard>
#include <algorithm>

#include "foundation/QelExpr.h"
#include "foundation/QelExprValues.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Lists.h"

namespace qel {

namespace {

// The sizes are compared first because std::equal reads as many characters of b as a holds. Only a
// to z are folded, so the result depends on no locale.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; };
           return upper(x) == upper(y);
         });
}

// The view points into the buffer of `text`, so it is good only while that string lives unchanged.
std::string_view View(const AnsiString& text) {
  return {text.constData(), static_cast<size_t>(text.size())};
}

bool IsBlankLine(const AnsiString& line) {
  // The cast matters where char is signed: the bytes of GBK characters would be negative and count
  // as blanks. An empty line is blank too.
  return std::all_of(line.begin(), line.end(),
                     [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

[[noreturn]] void RaiseHeader(const AnsiString& header) {
  throw EQelError(
      QStringLiteral("Function header \"%1\" is not valid.").arg(AnsiToWide(header)));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TFunction

TFunction::TFunction(TQelExpression* Owner) : owner_(Owner) {}

// Splits at the first "=": "Twice(x) = x * 2" gives the name Twice, the argument x and the body "
// x * 2". The body is stored unparsed, so a mistake in it shows only when the function is called.
void TFunction::SetAsString(const AnsiString& S) {
  argNames_.clear();
  argValues_.clear();
  text_ = S;
  name_.clear();
  body_.clear();
  const qsizetype equals = S.indexOf('=');
  if (equals < 0) return;
  const AnsiString header = S.left(equals);
  body_ = S.mid(equals + 1);

  TExpParser parser;
  parser.SetExpression(header);
  parser.ReadAllTokens();
  const std::span<const TExpToken> tokens = parser.Tokens();
  if (tokens.empty() || tokens[0].TokenType() != ttIdentifier) {
    throw EQelError(QStringLiteral("Function \"%1\" is not valid.").arg(AnsiToWide(S)));
  }
  const std::string_view name = tokens[0].Text();
  // Copied because the token is a view into the local parser's expression, which ends with this
  // method.
  name_ = AnsiString(name.data(), static_cast<qsizetype>(name.size()));
  if (tokens.size() > 1) ParseArguments(tokens.subspan(1), header);
}

// Reads "(a, b, ...)"; whatever follows the closing parenthesis is not looked at.
void TFunction::ParseArguments(std::span<const TExpToken> tokens, const AnsiString& header) {
  const auto isParenthesis = [](const TExpToken& t, char c) {
    return t.TokenType() == ttParenthesis && t.Text().front() == c;
  };
  if (!isParenthesis(tokens[0], '(')) RaiseHeader(header);
  // Names and separators must alternate, and expectName tells which is due. A closing parenthesis
  // is accepted in either state, so "()" declares no arguments.
  bool expectName = true;
  for (const TExpToken& token : tokens.subspan(1)) {
    if (token.TokenType() == ttParenthesis) {
      if (isParenthesis(token, ')')) return;
      RaiseHeader(header);
    }
    if (expectName) {
      if (token.TokenType() != ttIdentifier) RaiseHeader(header);
      argNames_.append(AnsiString(token.Text().data(), static_cast<qsizetype>(token.Text().size())));
      expectName = false;
    } else if (token.TokenType() == ttSeparator) {
      expectName = true;
    } else {
      throw EQelError(
          QStringLiteral("Function parse error: delimitor \";\" expected between arguments."));
    }
  }
  RaiseHeader(header);  // the list was never closed
}

double TFunction::Call(std::span<const Variant> Args) {
  if (static_cast<int>(Args.size()) < ArgCount()) {
    throw EQelError(QStringLiteral("Function \"%1\" needs %2 arguments but was given %3.")
                        .arg(AnsiToWide(name_))
                        .arg(ArgCount())
                        .arg(Args.size()));
  }
  // The values must be in place before the tree is computed, since EvaluateBound reads them by
  // index. Surplus arguments are stored as well, but no name reaches them.
  argValues_.clear();
  for (const Variant& arg : Args) argValues_.push_back(expr::ArgumentNumber(arg));

  TExpParser parser;
  parser.SetExpression(body_);
  parser.ReadAllTokens();
  // The nodes refer to the parser's tokens, so the parser has to outlive the tree. Passing `this`
  // as owner lets the names in the body find the arguments first.
  TExpNode root(this, nullptr, parser.Tokens());
  root.Build();

  const int levels = root.Depth();
  // The counters belong to the component because each nested call runs on a TFunction of its own.
  // With bodies 100 levels deep, ten nested calls reach 1000 levels and the eleventh is refused,
  // as 1100 exceeds 1024; with shallow bodies the 33rd nested call is refused.
  int& calls = owner_->nestedCalls_;
  int& nestedLevels = owner_->nestedLevels_;
  if (calls >= TQelExpression::MaxFunctionNesting ||
      nestedLevels + levels > TQelExpression::MaxFunctionLevels) {
    throw EQelError(
        QStringLiteral("Function \"%1\" calls functions nested too deeply; does it call itself?")
            .arg(AnsiToWide(name_)));
  }
  // Counted only after the check, so a refused call leaves the counters as they were. The guard
  // takes the counts back even when Calculate raises; otherwise later formulas would start with
  // part of the limit used up.
  ++calls;
  nestedLevels += levels;
  const auto leave = qScopeGuard([&] {
    --calls;
    nestedLevels -= levels;
  });
  Variant value;
  root.Calculate(value);
  return value.ToDouble();
}

void TFunction::EvalArgs(TObject*, std::string_view Eval, std::span<const Variant> Args, int,
                         Variant& Value) {
  // The first match wins if an argument name is declared twice. The index is valid because Call
  // insists on a value for each declared argument.
  for (qsizetype i = 0; i < argNames_.size(); ++i) {
    if (SameName(View(argNames_[i]), Eval)) {
      Value = Variant(argValues_[static_cast<size_t>(i)]);
      return;
    }
  }
  owner_->Evaluate(Eval, Args, Value);
}

void TFunction::EvaluateCall(std::string_view name, std::span<const Variant> args,
                             Variant& value) {
  EvalArgs(this, name, args, static_cast<int>(args.size()), value);
}

// An argument hides whatever else bears its name, as in EvalArgs.
void TFunction::BindCall(TExpCall& call, size_t argCount) {
  for (qsizetype i = 0; i < argNames_.size(); ++i) {
    if (SameName(View(argNames_[i]), call.Name())) {
      call.Argument = static_cast<int>(i);
      return;
    }
  }
  // Reached only for names that are no argument, so OnResolve is not asked about arguments.
  owner_->BindCall(call, argCount);
}

// The component's answer can be passed on as it is, because BindCall gives a call that names an
// argument no built-in.
bool TFunction::BuiltinAnswersFirst() const { return owner_->BuiltinAnswersFirst(); }

void TFunction::EvaluateBound(const TExpCall& call, std::span<const Variant> args,
                              Variant& value) {
  if (call.Argument >= 0) {
    value = Variant(argValues_[static_cast<size_t>(call.Argument)]);
    return;
  }
  owner_->EvaluateBound(call, args, value);
}

// ---------------------------------------------------------------------------------------------
// TQelExpression

TQelExpression::TQelExpression(TComponent* AOwner)
    : TComponent(AOwner),
      info_("TQelExpression: formula evaluator with user functions"),
      functions_(std::make_unique<TStringList>()) {}

// Defined here, where TStringList is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete the list.
TQelExpression::~TQelExpression() = default;

void TQelExpression::SetText(const AnsiString& S) {
  // The comparison is with the text after replacement: "50%" is stored as "50/100", so setting
  // "50%" again does not return early but ends in the same text.
  if (S == text_) return;
  text_ = S;
  const qsizetype percent = text_.indexOf('%');
  if (percent >= 0) text_.replace(percent, 1, "/100");
}

// The list object itself stays, so a pointer obtained from Functions() remains valid.
void TQelExpression::SetFunctions(const TStrings* Value) { functions_->Assign(Value); }

void TQelExpression::Compile() {
  TExpParser parser;
  parser.SetExpression(text_);
  parser.ReadAllTokens();
  TExpNode root(this, nullptr, parser.Tokens());
  root.Build();
  Variant value;
  root.Calculate(value);
  value_ = value;  // only once everything succeeded
}

Variant TQelExpression::GetValue() {
  Compile();
  return value_;
}

// Parses the lines in order until a name matches, so the first of two definitions with the same
// name wins, and an invalid header above the match raises. The result points back to this
// component and must not outlive it.
std::unique_ptr<TFunction> TQelExpression::FindFunction(std::string_view Name) {
  for (int i = 0; i < functions_->Count(); ++i) {
    const AnsiString line = WideToAnsi(functions_->Strings(i));
    if (IsBlankLine(line)) continue;
    auto function = std::make_unique<TFunction>(this);
    function->SetAsString(line);
    if (!function->Name().isEmpty() && SameName(View(function->Name()), Name)) return function;
  }
  return nullptr;
}

bool TQelExpression::FireOnEvaluate(const TExpCall& Call, std::span<const Variant> Args,
                                    Variant& Value) {
  bool done = false;
  OnEvaluate(this, Call.WideName(), Args, static_cast<int>(Args.size()), Value, done);
  return done;
}

void TQelExpression::Evaluate(std::string_view Eval, std::span<const Variant> Args,
                              Variant& Value) {
  TExpCall call(Eval);
  BindCall(call, Args.size());
  EvaluateBound(call, Args, Value);
}

void TQelExpression::BindCall(TExpCall& call, size_t argCount) {
  // FindBuiltin also answers null for too few arguments, so LEFT with one argument is offered to
  // OnResolve and then to the user functions.
  call.Builtin = expr::FindBuiltin(call.Name(), argCount);
  if (!call.Builtin && OnResolve) call.Answer = OnResolve(call.WideName(), static_cast<int>(argCount));
}

bool TQelExpression::BuiltinAnswersFirst() const {
  // The event goes first only if that order is set and a handler is assigned.
  return !(evaluateOrder_ == eoEventFirst && OnEvaluate);
}

// The user functions are looked for at every call: the list may change between evaluations
// of a parsed tree.
void TQelExpression::EvaluateBound(const TExpCall& call, std::span<const Variant> args,
                                   Variant& value) {
  // A resolved name ends here, even with eoEventFirst: neither OnEvaluate nor a user function of
  // that name is consulted.
  if (call.Answer) {
    call.Answer(args, value);
    return;
  }
  if (!BuiltinAnswersFirst()) {
    if (FireOnEvaluate(call, args, value)) return;
  } else {
    // Sets the default for the event at the end: a handler that leaves Value alone yields 0.
    value = Variant(0);
  }
  if (call.Builtin) {
    value = call.Builtin->function(args);
    return;
  }
  if (functions_->Count() != 0) {
    if (const std::unique_ptr<TFunction> function = FindFunction(call.Name())) {
      // FindFunction makes a new object for each call, so a recursive call does not overwrite its
      // caller's argument values.
      value = Variant(function->Call(args));
      return;
    }
  }
  if (evaluateOrder_ == eoInternalFirst && OnEvaluate) {
    // The Done result is not needed here, as nothing is left to ask; Value stays as the handler
    // left it.
    FireOnEvaluate(call, args, value);
  } else {
    value = Variant(0);
  }
}

void TQelExpression::EvaluateCall(std::string_view name, std::span<const Variant> args,
                                  Variant& value) {
  Evaluate(name, args, value);
}

}  // namespace qel
