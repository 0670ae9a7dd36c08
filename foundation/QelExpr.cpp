// Tokens and the syntax tree of the formula evaluator.
#include "foundation/QelExpr.h"

#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "foundation/QelExprValues.h"
#include "platform/core/Exceptions.h"

namespace qel {

namespace {

constexpr std::string_view kOperators = "+-*/^!";

constexpr bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The class a character belongs to when it starts a token. A following character of an
// identifier may also be one of "$#@"; digits and "." are number characters wherever they stand.
constexpr TExpTokenType ClassOf(char c) {
  if (c == '(' || c == ')') return ttParenthesis;
  if (c == ',') return ttSeparator;
  if (c == '[' || c == ']') return ttText;
  if (kOperators.find(c) != std::string_view::npos) return ttOperator;
  if (IsDigit(c) || c == '.') return ttNumber;
  if (IsLetter(c)) return ttIdentifier;
  return ttIllegal;
}

// Every expression character is classified, most more than once: a table answers at once.
constexpr auto kClasses = [] {
  std::array<TExpTokenType, 256> classes{};
  for (int c = 0; c < 256; ++c) classes[static_cast<size_t>(c)] = ClassOf(static_cast<char>(c));
  return classes;
}();

TExpTokenType Classify(char c, bool first) {
  const TExpTokenType type = kClasses[static_cast<unsigned char>(c)];
  if (type == ttIllegal && !first && (c == '$' || c == '#' || c == '@')) return ttIdentifier;
  return type;
}

// A number token holds digits, points, at most one "E" and minus signs after it; only texts of
// the form 12, 12.5, .5, 12., 1E-3 are numbers. Anything else ("1.2.3", "2E3-1", "1E") is 0.
double NumberOf(std::string_view text) {
  double value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

[[noreturn]] void Raise(const char* message) { throw EQelError(QString::fromLatin1(message)); }

bool IsParenthesis(const TExpToken& token, char which) {
  return token.TokenType() == ttParenthesis && token.Text().front() == which;
}

// The values of a call's arguments; most calls have few.
using Arguments = QVarLengthArray<Variant, 8>;
using Reals = QVarLengthArray<double, 16>;

}  // namespace

const WideString& TExpCall::WideName() const {
  if (wideName_.isNull()) wideName_ = AnsiToWide(AnsiString(name_.data(), static_cast<qsizetype>(name_.size())));
  return wideName_;
}

void TExpAnswer::operator()(std::span<const Variant> Args, Variant& Result) const {
  if (Value) {
    Value(Args, Result);
    return;
  }
  if (!Real) {
    Result = Variant(*Location);
    return;
  }
  Reals reals(static_cast<qsizetype>(Args.size()));
  for (size_t i = 0; i < Args.size(); ++i) reals[static_cast<qsizetype>(i)] = Args[i].ToDouble();
  Result = Variant(Real(TExpReals(reals)));
}

TExpToken::TExpToken(std::string_view text, TExpTokenType tokenType)
    : text_(text), tokenType_(tokenType) {
  if (tokenType == ttNumber) number_ = NumberOf(text);
}

// ---------------------------------------------------------------------------------------------
// TExpParser

void TExpParser::SetExpression(const AnsiString& S) {
  Clear();
  qsizetype first = 0;
  qsizetype last = S.size();
  while (first < last && S[first] == ' ') ++first;
  while (last > first && S[last - 1] == ' ') --last;
  expression_ = S.mid(first, last - first);
  // No expression has more tokens than characters: reserving that many keeps every token
  // where it is while the rest are read.
  tokens_.reserve(static_cast<size_t>(expression_.size()));
  position_ = 1;
}

void TExpParser::Clear() { tokens_.clear(); }

const TExpToken* TExpParser::ReadFirstToken() {
  Clear();
  position_ = 1;
  return ReadNextToken();
}

void TExpParser::ReadAllTokens() {
  for (const TExpToken* token = ReadFirstToken(); token; token = ReadNextToken()) {
  }
}

std::string_view TExpParser::Rest(int from) const {
  return std::string_view(expression_.constData(), static_cast<size_t>(expression_.size()))
      .substr(static_cast<size_t>(from));
}

// The end (0-based, exclusive) of a number, identifier or separator token starting at `start`.
int TExpParser::TokenEnd(TExpTokenType type, int start) const {
  const std::string_view rest = Rest(start);
  bool exponentTaken = false;
  size_t i = 1;
  for (; i < rest.size(); ++i) {
    const char c = rest[i];
    const TExpTokenType cls = Classify(c, false);
    const bool take = cls == type || (type == ttIdentifier && cls == ttNumber) ||
                      (type == ttNumber && c == 'E' && !exponentTaken) ||
                      (type == ttNumber && c == '-' && exponentTaken);
    if (!take) break;
    if (c == 'E') exponentTaken = true;
  }
  return start + static_cast<int>(i);
}

const TExpToken* TExpParser::ReadNextToken() {
  const int length = static_cast<int>(expression_.size());
  const std::string_view text = Rest(0);
  int index = position_ - 1;
  while (index < length && text[index] == ' ') ++index;
  if (index >= length) {
    position_ = length + 1;
    return nullptr;
  }
  const TExpTokenType type = Classify(text[index], true);
  switch (type) {
    case ttIllegal:
      throw EQelError(QStringLiteral("Parse error: illegal character \"%1\" at position %2.")
                          .arg(expr::CharacterAt(expression_, index))
                          .arg(index + 1));
    case ttParenthesis:
    case ttOperator:
      tokens_.emplace_back(text.substr(static_cast<size_t>(index), 1), type);
      position_ = index + 2;
      break;
    case ttText: {
      // Inside the brackets a double-byte character is taken whole, so a second byte that
      // happens to be "[" or "]" does not end the text.
      const int start = index + 1;
      int end = start;
      while (end < length && text[end] != '[' && text[end] != ']') {
        end += (IsAnsiLeadByte(text[end]) && end + 1 < length) ? 2 : 1;
      }
      tokens_.emplace_back(text.substr(static_cast<size_t>(start), end - start), type);
      position_ = (end < length ? end + 1 : end) + 1;
      break;
    }
    default: {
      const int end = TokenEnd(type, index);
      tokens_.emplace_back(text.substr(static_cast<size_t>(index), end - index), type);
      position_ = end + 1;
      break;
    }
  }
  return &tokens_.back();
}

const TExpToken* TExpParser::GetToken(int I) const {
  if (I < 0 || I >= TokenCount()) {
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(I));
  }
  return &tokens_[static_cast<size_t>(I)];
}

// ---------------------------------------------------------------------------------------------
// TExpNode

struct TExpNode::TRules {
  using Rule = double (*)(const TExpNode&);
  // What an operand of a real operator is: a number, an empty left side (which counts as 0), a
  // name standing for a real the application keeps, or a node that computes a real.
  enum Operand { oNumber, oEmpty, oReal, oLocation, oNone };

  static Operand OperandOf(const TExpNode& node) {
    if (node.kind_ == nkNumber) return oNumber;
    if (node.kind_ == nkEmpty) return oEmpty;
    if (node.location_) return oLocation;
    return node.real_ ? oReal : oNone;
  }

  template <int Kind>
  static double Read(const TExpNode& node) {
    if constexpr (Kind == oNumber) return node.number_;
    if constexpr (Kind == oEmpty) return 0;
    if constexpr (Kind == oLocation) return *node.location_;
    return node.real_(node);
  }

  static double Number(const TExpNode& node) { return node.number_; }
  static double Located(const TExpNode& node) { return *node.location_; }

  template <char Op, int Left, int Right>
  static double Binary(const TExpNode& node) {
    const double l = Read<Left>(node.children_[0]);
    const double r = Read<Right>(node.children_[1]);
    if constexpr (Op == '/') {
      if (r == 0) expr::RaiseDivisionByZero(Variant(l));
    }
    return expr::Arithmetic(Op, l, r);
  }

  template <int Kind>
  static double Factorial(const TExpNode& node) {
    return expr::PostfixFactorial(Read<Kind>(node.children_[0]));
  }

  template <char Op>
  static Rule BinaryRule(Operand left, Operand right) {
    static constexpr Rule rules[3][4] = {
        {&Binary<Op, oNumber, oNumber>, &Binary<Op, oEmpty, oNumber>, &Binary<Op, oReal, oNumber>,
         &Binary<Op, oLocation, oNumber>},
        {&Binary<Op, oNumber, oReal>, &Binary<Op, oEmpty, oReal>, &Binary<Op, oReal, oReal>,
         &Binary<Op, oLocation, oReal>},
        {&Binary<Op, oNumber, oLocation>, &Binary<Op, oEmpty, oLocation>,
         &Binary<Op, oReal, oLocation>, &Binary<Op, oLocation, oLocation>},
    };
    return rules[right == oNumber ? 0 : right == oReal ? 1 : 2][left];
  }

  // The rule of an operator node, or null when it does not always compute a real. An empty
  // left side makes a unary operator; before "/" it is left to the general rules.
  static Rule OperatorRule(const TExpNode& node) {
    const char op = node.operator_;
    const std::vector<TExpNode>& children = node.children_;
    if (op == '!') {
      if (children.size() != 1) return nullptr;
      switch (OperandOf(children[0])) {
        case oNumber: return &Factorial<oNumber>;
        case oReal: return &Factorial<oReal>;
        case oLocation: return &Factorial<oLocation>;
        default: return nullptr;
      }
    }
    if (children.size() != 2) return nullptr;
    const Operand left = OperandOf(children[0]);
    const Operand right = OperandOf(children[1]);
    if (right == oEmpty || right == oNone || left == oNone || (left == oEmpty && op == '/')) {
      return nullptr;
    }
    switch (op) {
      case '+': return BinaryRule<'+'>(left, right);
      case '-': return BinaryRule<'-'>(left, right);
      case '*': return BinaryRule<'*'>(left, right);
      case '/': return BinaryRule<'/'>(left, right);
      default: return BinaryRule<'^'>(left, right);
    }
  }

  // The real value of a child that computes one.
  static double Real(const TExpNode& node) {
    return node.kind_ == nkNumber ? node.number_ : node.real_(node);
  }

  // The arguments of a call whose children all compute reals.
  static void RealsOf(const TExpNode& node, Reals& reals) {
    reals.resize(static_cast<qsizetype>(node.children_.size()));
    for (size_t i = 0; i < node.children_.size(); ++i)
      reals[static_cast<qsizetype>(i)] = Real(node.children_[i]);
  }

  // A call the application answers on doubles.
  static double Answered(const TExpNode& node) {
    return node.call_.Answer.Real(TExpReals(node.children_));
  }

  // The value of a node, made where it is returned: reals and calls need no assignment.
  static Variant ValueOf(const TExpNode& node) {
    Variant value = node.real_ ? Variant(node.real_(node)) : Variant(0);
    if (node.kind_ == nkCall && !node.real_) {
      node.Evaluate(value);
    } else if (!node.real_) {
      node.Calculate(value);
    }
    return value;
  }

  static void CalculateChildren(const TExpNode& node, Arguments& values) {
    values.reserve(static_cast<qsizetype>(node.children_.size()));
    for (const TExpNode& child : node.children_) values.append(ValueOf(child));
  }
};

TExpNode::TExpNode(TExpOwner* Owner, TExpNode* Parent, std::span<const TExpToken> Tokens)
    : owner_(Owner),
      parent_(Parent),
      level_(Parent ? Parent->level_ + 1 : 0),
      tokens_(Tokens) {
  if (tokens_.size() == 1) token_ = &tokens_[0];
}

TExpNode::TExpNode(TExpNode&& other) noexcept
    : owner_(other.owner_),
      parent_(other.parent_),
      level_(other.level_),
      tokens_(other.tokens_),
      token_(other.token_),
      children_(std::move(other.children_)),
      kind_(other.kind_),
      real_(other.real_),
      location_(other.location_),
      realArguments_(other.realArguments_),
      operator_(other.operator_),
      number_(other.number_),
      call_(std::move(other.call_)) {
  for (TExpNode& child : children_) child.parent_ = this;
}

const TExpToken* TExpNode::GetToken(int I) const {
  if (I < 0 || I >= TokenCount()) {
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(I));
  }
  return &tokens_[static_cast<size_t>(I)];
}

const TExpNode* TExpNode::GetChildren(int I) const {
  if (I < 0 || I >= ChildCount()) {
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(I));
  }
  return &children_[static_cast<size_t>(I)];
}

int TExpNode::Depth() const {
  int deepest = 0;
  for (const TExpNode& child : children_) deepest = std::max(deepest, child.Depth());
  return deepest + 1;
}

void TExpNode::Build() {
  if (level_ > MaxLevel) Raise("Compile error: expression nested too deeply.");
  Shape();
  Bind();
}

void TExpNode::Shape() {
  if (tokens_.size() < 2) return;
  RemoveSorroundingParenthesis();
  if (tokens_.size() < 2) {
    token_ = tokens_.empty() ? nullptr : &tokens_[0];
    return;
  }
  const int split = FindLSOTI();
  if (split >= 0) {
    SplitToChildren(split);
  } else if (!ParseFunction() && !ParseVariable()) {
    Raise("Compile error: syntax fault.");
  }
}

void TExpNode::Bind() {
  if (tokens_.empty()) {
    kind_ = nkEmpty;
    return;
  }
  if (tokens_.size() > 1) return;  // a text followed by further tokens computes 0
  switch (token_->TokenType()) {
    case ttNumber:
      kind_ = nkNumber;
      number_ = token_->NumberValue();
      real_ = &TRules::Number;
      break;
    case ttText:
      kind_ = nkText;
      break;
    case ttIdentifier:
      kind_ = nkCall;
      call_ = TExpCall(token_->Text());
      owner_->BindCall(call_, children_.size());
      realArguments_ = std::all_of(children_.begin(), children_.end(),
                                   [](const TExpNode& child) { return child.IsReal(); });
      if (call_.Answer.Location && children_.empty()) {
        location_ = call_.Answer.Location;
        real_ = &TRules::Located;
      } else if (call_.Answer.Real && realArguments_) {
        real_ = &TRules::Answered;
      }
      break;
    case ttOperator:
      kind_ = nkOperator;
      operator_ = token_->Text().front();
      real_ = TRules::OperatorRule(*this);
      break;
    default:  // a lone parenthesis or separator
      break;
  }
}

void TExpNode::RemoveSorroundingParenthesis() {
  int removed = 0;
  while (tokens_.size() >= 2 && IsParenthesis(tokens_.front(), '(') &&
         IsParenthesis(tokens_.back(), ')')) {
    // The first parenthesis must close at the last token, not before it: (1)+(2) keeps both.
    int depth = 0;
    for (size_t i = 0; i + 1 < tokens_.size(); ++i) {
      if (IsParenthesis(tokens_[i], '(')) ++depth;
      if (IsParenthesis(tokens_[i], ')') && --depth == 0) return;
    }
    // Each layer costs a scan of the tokens, so the layers are limited like the levels.
    if (++removed > MaxLevel) Raise("Compile error: expression nested too deeply.");
    tokens_ = tokens_.subspan(1, tokens_.size() - 2);
  }
}

int TExpNode::FindLSOTI() const {
  int depth = 0;
  int found = -1;
  size_t foundRank = kOperators.size();
  for (size_t i = 0; i < tokens_.size(); ++i) {
    const TExpToken& token = tokens_[i];
    if (token.TokenType() == ttParenthesis) {
      depth += token.Text().front() == '(' ? 1 : -1;
      if (depth < 0) Raise("Compile error: parenthesis mismatch.");
    } else if (token.TokenType() == ttOperator && depth == 0) {
      // The lowest priority wins; among equals the rightmost, so equal operators group left.
      const size_t rank = kOperators.find(token.Text().front());
      if (rank <= foundRank) {
        found = static_cast<int>(i);
        foundRank = rank;
      }
    }
  }
  return found;
}

void TExpNode::AddChild(std::span<const TExpToken> tokens) {
  children_.emplace_back(owner_, this, tokens);
  children_.back().Build();
}

void TExpNode::SplitToChildren(int I) {
  const auto index = static_cast<size_t>(I);
  children_.reserve(2);
  AddChild(tokens_.first(index));
  if (index + 1 < tokens_.size()) AddChild(tokens_.subspan(index + 1));
  tokens_ = tokens_.subspan(index, 1);
  token_ = &tokens_[0];
}

namespace {

// The arguments of a call: one more than the separators outside inner parentheses.
size_t ArgumentCount(std::span<const TExpToken> Arguments) {
  size_t count = 1;
  int depth = 0;
  for (const TExpToken& token : Arguments) {
    if (token.TokenType() == ttParenthesis)
      depth += token.Text().front() == '(' ? 1 : -1;
    else if (token.TokenType() == ttSeparator && depth == 0)
      ++count;
  }
  return count;
}

}  // namespace

bool TExpNode::ParseFunction() {
  const size_t count = tokens_.size();
  if (count < 4 || tokens_[0].TokenType() != ttIdentifier ||
      tokens_[1].TokenType() != ttParenthesis || tokens_[count - 1].TokenType() != ttParenthesis) {
    return false;
  }
  const std::span<const TExpToken> arguments = tokens_.subspan(2, count - 3);
  // The children are made in place, once: a call over a range of thousands of cells would
  // otherwise move every argument built so far each time the list grows.
  children_.reserve(ArgumentCount(arguments));
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const TExpToken& token = arguments[i];
    if (token.TokenType() == ttParenthesis) {
      depth += token.Text().front() == '(' ? 1 : -1;
      if (depth < 0) Raise("Function parse error.");
    } else if (token.TokenType() == ttSeparator && depth == 0) {
      AddChild(arguments.subspan(start, i - start));
      start = i + 1;
    }
  }
  AddChild(arguments.subspan(start));
  tokens_ = tokens_.first(1);
  token_ = &tokens_[0];
  return true;
}

// A text followed by further tokens: accepted, and such a node computes 0.
bool TExpNode::ParseVariable() { return tokens_.front().TokenType() == ttText; }

void TExpNode::Calculate(Variant& Value) const {
  if (real_) {
    Value = Variant(Real());
    return;
  }
  switch (kind_) {
    case nkCall:
      Value = Variant(0);
      Evaluate(Value);
      break;
    case nkText:
      Variable(Value);
      break;
    case nkOperator:
      CalculateOperator(Value);
      break;
    default:  // an empty node, or one that kept several tokens
      Value = Variant(0);
      break;
  }
}

void TExpNode::Evaluate(Variant& Value) const {
  if (call_.Builtin && owner_->BuiltinAnswersFirst()) {
    CallBuiltin(Value);
    return;
  }
  if (children_.empty()) {  // a name: there is no argument list to make
    owner_->EvaluateBound(call_, {}, Value);
    return;
  }
  Arguments arguments;
  TRules::CalculateChildren(*this, arguments);
  owner_->EvaluateBound(call_, arguments, Value);
}

// A built-in over arguments that are all reals computes on doubles.
void TExpNode::CallBuiltin(Variant& Value) const {
  const expr::TBuiltin& builtin = *call_.Builtin;
  if (builtin.real && realArguments_) {
    Reals reals;
    TRules::RealsOf(*this, reals);
    Value = Variant(builtin.real(reals));
    return;
  }
  Arguments arguments;
  TRules::CalculateChildren(*this, arguments);
  Value = builtin.function(arguments);
}

void TExpNode::Variable(Variant& Value) const {
  if (token_ && token_->TokenType() == ttText) {
    const std::string_view text = token_->Text();
    Value = Variant(AnsiString(text.data(), static_cast<qsizetype>(text.size())));
  } else {
    Value = Variant(0);
  }
}

void TExpNode::CalculateOperator(Variant& Value) const {
  const size_t needed = operator_ == '!' ? 1 : 2;
  if (children_.size() != needed) Raise("Calculate error: syntax tree fault.");
  Variant left = TRules::ValueOf(children_[0]);
  if (operator_ == '!') {
    Value = expr::PostfixFactorial(left);
    return;
  }
  Variant right = TRules::ValueOf(children_[1]);
  // Two reals are by far the most common case; they need none of the text rules.
  if (left.VarType() == varDouble && right.VarType() == varDouble) {
    const double r = right.ToDouble();
    if (operator_ != '/' || r != 0) {
      Value = Variant(expr::Arithmetic(operator_, left.ToDouble(), r));
      return;
    }
  }
  Value = expr::ApplyOperator(operator_, std::move(left), std::move(right));
}

// ---------------------------------------------------------------------------------------------

double RoundFirstDecimal(double value) {
  const double magnitude = std::fabs(value);
  // Beyond the currency range a double has no first decimal digit worth looking at.
  if (!(magnitude < 9e14)) return std::isnan(value) ? value : std::round(value);
  const int64_t scaled = std::llrint(magnitude * 10000.0);  // halves to even, as a currency
  const int64_t whole = scaled / 10000 + ((scaled % 10000) / 1000 >= 5 ? 1 : 0);
  return static_cast<double>(value < 0 ? -whole : whole);
}

double FactorialOf(int64_t n) {
  // 171! exceeds the double range; the loop would only multiply infinities.
  if (n > 170) return std::numeric_limits<double>::infinity();
  double result = 1;
  for (int64_t i = 2; i <= n; ++i) result *= static_cast<double>(i);
  return result;
}

}  // namespace qel
