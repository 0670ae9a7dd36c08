// Formula evaluation: a formula's plan is turned into an expression with the value of every
// cell it reads, which the grid's evaluator computes. Formula cells that are read are
// evaluated first, innermost first, on an explicit work stack.
#include "grid/data/GridFormulas.h"

#include <QScopeGuard>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <utility>

#include "foundation/QelConsts.h"
#include "foundation/QelUtils.h"
#include "grid/model/CellInfo.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"

namespace qel {

namespace {

// What an error value of a formula shows when its expression cannot be written in the
// evaluator's code page.
const WideString InvalidValue = QStringLiteral("#VALUE!");

// Stands for an empty cell while the expression is built; the finished expression puts a zero
// or an empty literal there.
constexpr QChar EmptyMark = QChar(0xE000);

// FloatToStr's text of a value; a whole number below 1E15 is its plain digits, written without
// the general conversion since recalculation writes one for every value a formula reads.
WideString NumberText(double Value) {
  const bool whole = std::fabs(Value) < 1e15 && Value == std::trunc(Value);
  const WideString text = whole ? QString::number(static_cast<qint64>(Value)) : FloatToStr(Value);
  return Value < 0 ? u'(' + text + u')' : text;
}

// The number the evaluator reads where Value is written into an expression; false when that
// text would not be read back as one number (an infinity, say).
bool ReadBack(double Value, double& Number) {
  if (std::fabs(Value) < 1e15 && Value == std::trunc(Value)) {
    Number = Value + 0.0;  // a negative zero is written as 0
    return true;
  }
  const QByteArray text = FloatToStr(std::fabs(Value)).toLatin1();
  const bool numeral = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == 'E' || c == '-';
  });
  if (!numeral) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), Number,
                                            std::chars_format::general);
  if (error != std::errc() || end != text.data() + text.size()) return false;
  if (Value < 0) Number = -Number;
  return true;
}

// The name that stands for the reference with the given index in a parsed formula. No formula
// text is parsed that way when it holds an "@" itself.
const WideString ReferenceName = QStringLiteral("_@");

// Whether Text holds "()" or "( )".
bool HasEmptyBrackets(QStringView Text) {
  for (qsizetype i = Text.indexOf(u'('); i >= 0; i = Text.indexOf(u'(', i + 1)) {
    const QStringView rest = Text.mid(i + 1);
    if (rest.startsWith(u')') || rest.startsWith(u" )")) return true;
  }
  return false;
}

// Whether a text enters an expression as one literal of its own: the expression being written
// marks its literals with double quotes, and the evaluator's literal ends at its first bracket.
bool StaysOneLiteral(QStringView Text) {
  return !Text.contains(u'"') && !Text.contains(u'[') && !Text.contains(u']');
}

// The name of a text an expression carries by name, followed by its number. In a formula's own
// text a letter and digits after "@" read as a cell reference, so no formula names one itself.
const WideString LiteralName = QStringLiteral("_@t");

// What the evaluator answers for a text carried by name.
TExpAnswer TextAnswer(const AnsiString& Text) {
  TExpAnswer answer;
  answer.Value = [Text](std::span<const Variant>, Variant& Value) { Value = Variant(Text); };
  return answer;
}

}  // namespace

// The texts of one expression that no literal can carry (StaysOneLiteral): each enters as a name
// of its own, which the evaluator asks the grid for while it builds the expression, so that any
// character a cell or a literal holds stays part of its text.
struct TGridFormulas::TLiterals {
  std::vector<AnsiString> Texts;
  bool Lossless = true;  // every text has its characters in the evaluator's code page

  // Text as the expression being written holds it: in double quotes, or by name.
  WideString Quoted(const WideString& Text) {
    return StaysOneLiteral(Text) ? u'"' + Text + u'"' : Name(Text);
  }
  // A literal of the formula's own text as the evaluator reads it: in brackets, or by name.
  WideString Bracketed(QStringView Text) {
    return StaysOneLiteral(Text) ? u'[' + Text.toString() + u']' : Name(Text.toString());
  }
  // The text a name stands for; null for any other name.
  const AnsiString* Find(const WideString& Name) const {
    if (Texts.empty() || !Name.startsWith(LiteralName)) return nullptr;
    bool number = false;
    const qsizetype index = QStringView(Name).mid(LiteralName.size()).toLongLong(&number);
    return number && index >= 0 && index < qsizetype(Texts.size()) ? &Texts[size_t(index)] : nullptr;
  }

 private:
  // Blanks around the name part it from whatever stands beside the literal it replaces.
  WideString Name(const WideString& Text) {
    bool lossless = true;
    Texts.push_back(WideToAnsi(Text, &lossless));
    Lossless = Lossless && lossless;
    return u' ' + LiteralName + QString::number(Texts.size() - 1) + u' ';
  }
};

// The expression with its quoted literals written as the evaluator reads them and, once it holds
// a text (quoted or by name), "&" joining texts as "+"; Bare receives the expression with each
// quoted literal as a lone quote mark, to be looked at for empty brackets: an argument list of
// literals alone, as in LEN("abc"), is no empty one.
WideString TGridFormulas::EvaluatorForm(const WideString& Expression, WideString& Bare,
                                        TLiterals& Literals) {
  if (!Expression.contains(u'"') && Literals.Texts.empty()) {
    Bare = Expression;
    return Expression;
  }
  WideString out;
  out.reserve(Expression.size());
  for (qsizetype i = 0; i < Expression.size(); ++i) {
    const QChar c = Expression[i];
    if (c == u'"') {
      const qsizetype close = LiteralEnd(Expression, i);
      out += Literals.Bracketed(QStringView(Expression).mid(i + 1, close - i - 1));
      Bare += u'"';
      i = close;
      continue;
    }
    out += c == u'&' ? u'+' : c;
    Bare += c;
  }
  return out;
}

// One evaluation under way: the expression being written and what was met on the way.
struct TGridFormulas::TEvaluation {
  WideString Expression;
  std::vector<qsizetype> Empties;  // where empty cells stand in Expression
  bool PlainText = false;          // a cell's plain text entered as a literal
  WideString Error;                // an error value read from a cell
  TLiterals Literals;              // the texts Expression carries by name
  // The expression holds a text: its value is no number.
  bool HoldsText() const { return Expression.contains(u'"') || !Literals.Texts.empty(); }
};

// What one referenced cell gives an expression.
struct TGridFormulas::TCellRead {
  enum TKind : std::uint8_t { crEmpty, crNumber, crText };
  TKind Kind = crEmpty;
  double Number = 0;
  WideString Text;
  bool Plain = false;  // the text is a cell's plain text, not a formula's value
  bool Error = false;  // the text is a formula's error value
};

// A formula parsed once: the expression its cells give, with every number read written as
// the name "_@i" of value i (references and range cells in the order of the plan). The
// evaluator resolves each name to a slot that the cell's value is read into before the tree
// is computed, so computing it again writes and parses no text. Texts read enter the tree as
// the literals they are, and each range as the number of values it gave: the formula is
// parsed again only when one of these changes.
struct TGridFormulas::TParsed {
  // The plan of its formula, held by whoever holds the parsed formula.
  const TFormulaPlan* Plan = nullptr;
  // What the values read when the tree was made: for each, a number or the text it entered
  // as, and the number of values each range gave.
  struct TShapeValue {
    bool Text = false;
    WideString Literal;
  };
  std::vector<TShapeValue> Shape;
  // How many of the values were texts: with none, the values read now are compared without
  // reaching for the shape, as a formula over numbers is computed again and again.
  size_t Texts = 0;
  std::vector<int> RangeCounts;
  bool HoldsText = false;  // the expression holds a literal: its value is no number
  TExpParser Parser;
  std::unique_ptr<TExpNode> Root;  // null when that expression is left to the written way
  std::vector<double> Values;
  bool Refused = false;  // a value's name was met with arguments
  // Being computed: the same formula evaluated again through the application's events takes
  // the written way rather than overwrite the slots in use.
  bool Busy = false;
  // Shared by the cells of one plan: once parsed for the values of one of them, a cell that
  // reads otherwise gets a parsed formula of its own.
  bool Shared = false;
  bool Made = false;
  // The tree made before this one, for the values read then. A filter and its undoing, a line
  // hidden and shown again, give a range's values in two shapes in turn, and a tree over
  // thousands of values costs more to make again than to compute.
  std::unique_ptr<TParsed> Before;

  // Exchanges the trees, with what each was made for, of two parsed formulas of one plan.
  void SwapTree(TParsed& Other) {
    std::swap(Shape, Other.Shape);
    std::swap(Texts, Other.Texts);
    std::swap(RangeCounts, Other.RangeCounts);
    std::swap(HoldsText, Other.HoldsText);
    std::swap(Parser, Other.Parser);
    std::swap(Root, Other.Root);
    std::swap(Values, Other.Values);
    std::swap(Refused, Other.Refused);
  }
};

struct TGridFormulas::TShared : std::enable_shared_from_this<TShared> {
  TShared(TFormulaPlan APlan, int ARow, int ACol) : Plan(std::move(APlan)), Row(ARow), Col(ACol) {}
  TFormulaPlan Plan;
  int Row = -1;
  int Col = -1;
  std::shared_ptr<TParsed> Parsed;  // made at the first evaluation
  bool Parsable = true;             // false once the formula proved unfit for parsing once
};

const TFormulaPlan& TGridFormulas::TPlaced::Plan() const { return Shared->Plan; }

TGridFormulas::TGridFormulas(TCustomQelGrid& Grid)
    : grid_(Grid), evaluator_(std::make_unique<TQelExpression>(nullptr)) {
  NewPass();
  evaluator_->OnEvaluate = [this](TObject* Sender, const WideString& Eval,
                                  std::span<const Variant> Args, int ArgCount, Variant& Value,
                                  bool& Done) {
    WriteParsedExpression();  // the handler may look at the evaluator's Text
    grid_.DoEvaluate(Sender, Eval, Args, ArgCount, Value, Done);
  };
  evaluator_->OnResolve = [this](const WideString& Name, int ArgCount) {
    return ResolveReference(Name, ArgCount);
  };
}

TGridFormulas::~TGridFormulas() = default;

TFormulaPlace TGridFormulas::PlaceOf(const TCellInfo* Cell) const {
  return {Cell->Row(), Cell->Col(), grid_.Rows(), grid_.TitleRows(), grid_.FooterRows()};
}

TGridRect TGridFormulas::Widen(const TGridRect& Area) {
  return grid_.InternalGetSelection2(Area.Top, Area.Left, Area.Bottom, Area.Right, false);
}

// A range that grew stays as big as it was: the ranges that span rows and columns now are
// those that did as written, in the same order.
bool TGridFormulas::StillHolds(const TFormulaPlan& Plan, const TCellInfo* Cell) {
  if (!Plan.ReadsGrid) return true;
  if (!(Plan.MadeFor->Place == PlaceOf(Cell))) return false;
  auto written = Plan.MadeFor->Widened.begin();
  for (const TFormulaPart& part : Plan.Parts) {
    if (part.Kind == TFormulaPart::fpRange && SpansRowsAndCols(part.Area) &&
        !(Widen(*written++) == part.Area))
      return false;
  }
  return true;
}

TGridFormulas::TPlaced TGridFormulas::Placed(const TKept& Entry) const {
  return {Entry.Shared.get(), Entry.Row - Entry.Shared->Row, Entry.Col - Entry.Shared->Col};
}

// A cell moved since keeps its plan, moved as it was: the text names the same cells wherever
// the cell stands. A plan that reads the grid tells for itself.
bool TGridFormulas::Holds(const TKept& Entry, TCellInfo* Cell, const WideString& Text) {
  return Entry.Text == Text && StillHolds(Entry.Shared->Plan, Cell);
}

TGridFormulas::TKept& TGridFormulas::KeptPlan(TCellInfo* Cell, const WideString& Text) {
  TKept* kept = KeptOf(Cell);
  if (kept && Holds(*kept, Cell, Text)) return *kept;
  const int row = Cell->Row(), col = Cell->Col();
  return Keep(Cell, TKept{Cell, Text, row, col, ShareOf(Text.mid(1), row, col), nullptr});
}

TGridFormulas::TPlaced TGridFormulas::PlanOnce(TCellInfo* Cell, const WideString& Text,
                                               std::shared_ptr<TShared>& Holder) {
  if (!Cell) {
    Holder = ShareOf(Text, -1, -1);
    return {Holder.get()};
  }
  if (const TKept* kept = KeptOf(Cell); kept && Holds(*kept, Cell, Text)) return Placed(*kept);
  Holder = ShareOf(Text.mid(1), Cell->Row(), Cell->Col());
  return {Holder.get(), Cell->Row() - Holder->Row, Cell->Col() - Holder->Col};
}

TGridFormulas::TKept* TGridFormulas::KeptOf(TCellInfo* Cell) {
  const std::uint32_t slot = Cell->FormulaSlot();
  return slot != 0 && slot < kept_.size() && kept_[slot].Cell == Cell ? &kept_[slot] : nullptr;
}

TGridFormulas::TKept& TGridFormulas::Keep(TCellInfo* Cell, TKept Entry) {
  if (TKept* kept = KeptOf(Cell)) {
    Retire(*kept);
    return *kept = std::move(Entry);
  }
  std::uint32_t slot = 0;
  if (freeSlots_.empty()) {
    // Room for every formula of the grid at once: the first evaluation of many formulas keeps
    // a plan for each, one after another.
    if (kept_.size() == kept_.capacity())
      kept_.reserve(std::max(2 * kept_.size(), size_t(grid_.FormulaCells().Count()) + 1));
    slot = std::uint32_t(kept_.size());
    kept_.emplace_back();
  } else {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  }
  Cell->SetFormulaSlot(slot);
  return kept_[slot] = std::move(Entry);
}

void TGridFormulas::Release(TCellInfo* Cell) {
  TKept* kept = KeptOf(Cell);
  if (!kept) return;
  const std::uint32_t slot = std::uint32_t(kept - kept_.data());
  Retire(*kept);
  *kept = TKept{};
  freeSlots_.push_back(slot);
  Cell->SetFormulaSlot(0);
}

std::shared_ptr<TGridFormulas::TShared> TGridFormulas::ShareOf(const WideString& Text, int Row,
                                                               int Col) {
  WideString key;
  const bool alike = Row >= 0 && RelativeFormulaKey(Text, Row, Col, key);
  if (alike) {
    const auto found = shared_.constFind(key);
    if (found != shared_.cend()) return found.value();
  }
  TFormulaContext context{Row, Col, grid_.Rows(), grid_.TitleRows(), grid_.FooterRows(),
                          [this](const TGridRect& R) { return Widen(R); }};
  auto shared = std::make_shared<TShared>(PlanFormula(Text, context), Row, Col);
  if (!alike || shared->Plan.ReadsGrid) return shared;
  if (shared_.size() >= sweepAt_) {
    shared_.removeIf([](const auto& Entry) { return Entry.value().use_count() == 1; });
    sweepAt_ = std::max<qsizetype>(64, 2 * shared_.size());
  }
  shared_.insert(key, shared);
  return shared;
}


// Visits the positions of a range whose values enter the expression, with their cell objects
// (null where none is made): row by row, each row from the left, skipping what cannot be read.
template <typename Visit>
void TGridFormulas::ForEachRangeCell(const TGridRect& Area, Visit visit) {
  const int bottom = std::min(Area.Bottom, grid_.Rows() - 1);
  const int right = std::min(Area.Right, grid_.Cols() - 1);
  for (int row = std::max(Area.Top, 0); row <= bottom; ++row) {
    if (!RowReadable(row)) continue;
    for (int col = std::max(Area.Left, 0); col <= right; ++col) {
      bool shown = false;
      TCellInfo* cell = ColReadable(col) ? ShownCell(row, col, shown) : nullptr;
      if (shown) visit(row, col, cell);
    }
  }
}

// Calls visit for each position of Plan whose value enters the expression, in the order of the
// plan; a range calls Range(Count) after its values, with the number it gave.
template <typename Visit, typename Range>
void TGridFormulas::ForEachValue(const TPlaced& Placed, Visit visit, Range range) {
  for (const TFormulaPart& part : Placed.Plan().Parts) {
    if (part.Kind == TFormulaPart::fpReference) {
      const TCellPos at = Placed.Position(part);
      TCellInfo* cell = nullptr;
      const bool readable = Readable(at.Row, at.Col, cell);
      visit(at.Row, at.Col, readable, cell);
    }
    if (part.Kind != TFormulaPart::fpRange) continue;
    int count = 0;
    ForEachRangeCell(Placed.Area(part), [&](int Row, int Col, TCellInfo* Cell) {
      ++count;
      visit(Row, Col, true, Cell);
    });
    range(count);
  }
}

bool TGridFormulas::PendingCells(const TPlaced& Placed, std::vector<TCellInfo*>& Pending,
                                 bool ReadAhead) {
  bool read = ReadAhead;
  if (read) {
    reads_.clear();
    rangeCounts_.clear();
  }
  ForEachValue(
      Placed,
      [&](int, int, bool Readable, TCellInfo* Cell) {
        const bool formula = Readable && HasFormula(Cell);
        if (formula) Pending.push_back(Cell);
        if (!read) return;
        // Only a computed formula's value is read ahead: reading a cell's text may reach the
        // data binding or the application.
        if (Readable && (!formula || Cell->Evaluating() || !IsDone(Cell))) {
          read = false;
          return;
        }
        TCellRead& value = reads_.emplace_back();
        if (Readable) ReadFormulaValue(Cell, value);
        read = !value.Error;
      },
      [&](int Count) {
        if (read) rangeCounts_.push_back(Count);
      });
  return read;
}

// Passes are numbered for the whole process: a cell record copied from another grid's cell
// never carries the number of a pass under way here. 0 is no pass.
void TGridFormulas::NewPass() {
  static std::atomic<std::uint32_t> passes{0};
  do {
    pass_ = ++passes;
  } while (pass_ == 0);
}

void TGridFormulas::PushStack(TCellInfo* Cell) {
  stack_.push_back(Cell);
  Cell->SetEvaluating(true);
}

void TGridFormulas::PopStack() {
  stack_.back()->SetEvaluating(false);
  stack_.pop_back();
}

void TGridFormulas::EvaluateFormula(TCellInfo* Cell) {
  if (HasFormula(Cell)) EvaluateTree(Cell);
}

// Each frame is a formula cell on the evaluation stack with the formula cells it reads still
// to evaluate; a cell is computed once everything it reads is done. The cells still to read
// of all frames lie in one list, each frame's after those of the frames below it.
void TGridFormulas::EvaluateTree(TCellInfo* Root) {
  // The outermost evaluation keeps the room of its lists between formulas; one nested through
  // the application's events has lists of its own.
  TEvaluationStack nested;
  TEvaluationStack& stack = evaluations_++ == 0 ? evaluationStack_ : nested;
  std::vector<TEvalFrame>& frames = stack.Frames;
  std::vector<TCellInfo*>& pending = stack.Pending;
  const auto push = [&](TCellInfo* Cell) {
    Cell->SetFormulaValue(Variant(0));
    if (!errors_.empty()) errors_.erase(Cell);
    PushStack(Cell);
    TEvalFrame& frame = frames.emplace_back();
    frame.Cell = Cell;
    TKept& kept = KeptPlan(Cell, Cell->StoredText());
    frame.Placed = Placed(kept);
    frame.Parsed = ParsedOf(kept);
    frame.Start = frame.Next = pending.size();
    if (frame.Placed.Plan().State == TFormulaPlan::fpsReady)
      frame.ReadAhead = PendingCells(frame.Placed, pending, frame.Parsed && !reading_);
  };
  const auto pop = [&] {
    PopStack();
    pending.resize(frames.back().Start);
    frames.pop_back();
  };
  const auto leave = qScopeGuard([&] {
    while (!frames.empty()) pop();
    if (--evaluations_ == 0) retired_.clear();
  });
  push(Root);
  while (!frames.empty()) {
    TEvalFrame& top = frames.back();
    if (top.Next < pending.size()) {
      TCellInfo* cell = pending[top.Next++];
      if (cell->Evaluating()) throw EQelError(LoadResString(SCircularReference));
      if (!IsDone(cell)) push(cell);
      continue;
    }
    TCellInfo* cell = top.Cell;
    EvaluatePlan(cell, top.Placed, top.Parsed, top.ReadAhead);
    pop();
    if (!frames.empty()) MarkDone(cell);
  }
}

void TGridFormulas::EvaluatePlan(TCellInfo* Cell, const TPlaced& Placed, TParsed*& Parsed,
                                 bool ReadAhead) {
  const TFormulaPlan& Plan = Placed.Plan();
  if (Plan.State == TFormulaPlan::fpsAbandoned) return;
  TEvaluation result;
  Variant value;
  bool holdsText = false;  // the expression holds a literal
  if (Plan.State == TFormulaPlan::fpsInvalidReference) {
    result.Error = InvalidReference;
    value = Variant(result.Error);
  } else if (Parsed && ComputeParsed(Cell, Placed, Parsed, ReadAhead, value)) {
    holdsText = Parsed->HoldsText;
  } else {
    value = Substitute(Placed, false, result);
    holdsText = result.HoldsText();
  }
  Cell->SetFormulaValue(value);
  const bool error = !result.Error.isEmpty();
  Cell->SetNumber(!error && !holdsText);
  if (error) errors_.insert(Cell);
  grid_.NoteChange();
  grid_.UpdateCell(Cell);
}

Variant TGridFormulas::Evaluate(const WideString& Text) {
  std::shared_ptr<TShared> holder;
  const TPlaced placed = PlanOnce(nullptr, Text, holder);
  if (placed.Plan().State == TFormulaPlan::fpsInvalidReference) return Variant(InvalidReference);
  if (placed.Plan().State != TFormulaPlan::fpsReady) return Variant(0);
  TEvaluation result;
  return Substitute(placed, true, result);
}

// Writes the expression of Plan with the cells' values and computes it. Stored: formula cells
// give their stored values as they stand.
Variant TGridFormulas::Substitute(const TPlaced& Placed, bool Stored, TEvaluation& Result) {
  if (!WriteExpression(Placed, Stored, Result)) return Variant(Result.Error);
  return Compute(Result.Expression, Result);
}

bool TGridFormulas::WriteExpression(const TPlaced& Placed, bool Stored, TEvaluation& Result) {
  for (const TFormulaPart& part : Placed.Plan().Parts) {
    if (part.Kind == TFormulaPart::fpText) Result.Expression += part.Text;
    if (part.Kind == TFormulaPart::fpReference) {
      TCellRead read;
      const TCellPos at = Placed.Position(part);
      ReadCell(at.Row, at.Col, Stored, read);
      ValueText(read, Result);
    }
    if (part.Kind != TFormulaPart::fpRange) continue;
    const qsizetype start = Result.Expression.size();
    ForEachRangeCell(Placed.Area(part), [&](int Row, int Col, TCellInfo* Cell) {
      if (Result.Expression.size() != start) Result.Expression += u',';
      TCellRead read;
      ReadShown(Row, Col, Cell, Stored, read);
      ValueText(read, Result);
    });
  }
  if (!Result.Error.isEmpty()) return false;
  const WideString empty = Result.PlainText ? QStringLiteral("\"\"")
                           : Stored         ? QStringLiteral("0")
                                            : QStringLiteral("00");
  for (auto at = Result.Empties.rbegin(); at != Result.Empties.rend(); ++at)
    Result.Expression.replace(*at, 1, empty);
  Result.Expression = Result.Expression.trimmed();
  return true;
}

void TGridFormulas::ReadCell(int Row, int Col, bool Stored, TCellRead& Read) {
  TCellInfo* cell = nullptr;
  if (Readable(Row, Col, cell)) ReadShown(Row, Col, cell, Stored, Read);
}

void TGridFormulas::ReadShown(int Row, int Col, TCellInfo* Cell, bool Stored, TCellRead& Read) {
  if (Cell && (Stored ? IsFormulaText(Cell->StoredText()) : HasFormula(Cell))) {
    ReadFormulaValue(Cell, Read);
    return;
  }
  Read.Text = Cell ? Cell->Text() : grid_.GetCellText(Row, Col);
  if (Read.Text.isEmpty()) return;
  const bool separators = Read.Text.contains(u',');
  Read.Kind = TryStrToFloat(separators ? WideString(Read.Text).remove(u',') : Read.Text, Read.Number)
                  ? TCellRead::crNumber
                  : TCellRead::crText;
  Read.Plain = true;
}

void TGridFormulas::ReadFormulaValue(const TCellInfo* Cell, TCellRead& Read) {
  const Variant value = Cell->FormulaValue();
  Read.Error = IsError(Cell);
  if (value.IsText()) {
    Read.Kind = TCellRead::crText;
    Read.Text = value.ToString();
  } else {
    Read.Kind = TCellRead::crNumber;
    Read.Number = value.ToDouble();
  }
}

void TGridFormulas::ValueText(const TCellRead& Read, TEvaluation& Result) {
  if (Read.Error && Result.Error.isEmpty()) Result.Error = Read.Text;
  switch (Read.Kind) {
    case TCellRead::crEmpty:
      Result.Empties.push_back(Result.Expression.size());
      Result.Expression += EmptyMark;
      break;
    case TCellRead::crNumber:
      Result.Expression += NumberText(Read.Number);
      break;
    case TCellRead::crText:
      Result.Expression += Result.Literals.Quoted(Read.Text);
      Result.PlainText = Result.PlainText || Read.Plain;
      break;
  }
}

// The value of a finished expression: none when it holds empty brackets (an argument list
// that read nothing); texts are written as literals for the evaluator.
Variant TGridFormulas::Compute(const WideString& Expression, TEvaluation& Result) {
  WideString bare;
  const WideString expression = EvaluatorForm(Expression, bare, Result.Literals);
  if (HasEmptyBrackets(bare)) return Variant(0);
  bool lossless = true;
  const AnsiString ansi = WideToAnsi(expression, &lossless);
  if (!lossless || !Result.Literals.Lossless) {
    Result.Error = InvalidValue;
    return Variant(InvalidValue);
  }
  unwrittenExpression_ = false;
  evaluator_->SetText(ansi);
  const TLiterals* outer = std::exchange(literals_, &Result.Literals);
  const auto done = qScopeGuard([&] { literals_ = outer; });
  return evaluator_->GetValue();
}

TGridFormulas::TParsed* TGridFormulas::ParsedOf(TKept& Entry) {
  if (Entry.Parsed) return Entry.Parsed.get();
  TShared& shared = *Entry.Shared;
  if (!shared.Parsed && shared.Parsable && shared.Plan.State == TFormulaPlan::fpsReady) {
    // The evaluator reads a percent sign anywhere as "/100", and a name like those of the slots
    // would be taken for one.
    shared.Parsable = std::none_of(shared.Plan.Parts.begin(), shared.Plan.Parts.end(),
                                   [](const TFormulaPart& Part) {
                                     return Part.Kind == TFormulaPart::fpText &&
                                            (Part.Text.contains(u'%') || Part.Text.contains(u'@'));
                                   });
    if (shared.Parsable) {
      shared.Parsed = std::make_shared<TParsed>();
      shared.Parsed->Plan = &shared.Plan;
      shared.Parsed->Shared = true;
    }
  }
  Entry.Parsed = shared.Parsed;
  return Entry.Parsed.get();
}

TGridFormulas::TParsed* TGridFormulas::OwnParsed(TCellInfo* Cell, const TParsed& Shared) {
  auto own = std::make_shared<TParsed>();
  own->Plan = Shared.Plan;
  TKept* kept = KeptOf(Cell);
  if (kept && kept->Parsed.get() == &Shared) {
    retired_.push_back(std::move(kept->Parsed));
    kept->Parsed = own;
  } else {
    retired_.push_back(own);  // the cell let go of its plan meanwhile
  }
  return own.get();
}

void TGridFormulas::Retire(TKept& Entry) {
  if (evaluations_ == 0) return;
  if (Entry.Shared) retired_.push_back(std::move(Entry.Shared));
  if (Entry.Parsed) retired_.push_back(std::move(Entry.Parsed));
}

bool TGridFormulas::ReadValues(const TPlaced& Placed) {
  reading_ = true;
  const auto done = qScopeGuard([this] { reading_ = false; });
  reads_.clear();
  rangeCounts_.clear();
  bool error = false;
  ForEachValue(
      Placed,
      [&](int Row, int Col, bool Readable, TCellInfo* Cell) {
        TCellRead& value = reads_.emplace_back();
        if (Readable) ReadShown(Row, Col, Cell, false, value);
        error = error || value.Error;
      },
      [&](int Count) { rangeCounts_.push_back(Count); });
  if (error) return false;
  // Empty cells enter as empty texts once a plain text is read, as the written way has it.
  const bool plainText = std::any_of(reads_.begin(), reads_.end(), [](const TCellRead& Read) {
    return Read.Plain && Read.Kind == TCellRead::crText;
  });
  if (plainText) {
    for (TCellRead& value : reads_)
      if (value.Kind == TCellRead::crEmpty) value.Kind = TCellRead::crText;
  }
  return true;
}

bool TGridFormulas::ReadsAsParsed(const TParsed& Parsed) const {
  if (Parsed.Values.size() != reads_.size() || Parsed.RangeCounts != rangeCounts_) return false;
  const auto isText = [](const TCellRead& Read) { return Read.Kind == TCellRead::crText; };
  if (Parsed.Texts == 0) return std::none_of(reads_.begin(), reads_.end(), isText);
  for (size_t i = 0; i < reads_.size(); ++i) {
    const TParsed::TShapeValue& shape = Parsed.Shape[i];
    const bool text = reads_[i].Kind == TCellRead::crText;
    if (shape.Text != text || (text && shape.Literal != reads_[i].Text)) return false;
  }
  return true;
}

// Records in Parsed what the values in reads_ are, and writes its expression with a slot's
// name for each number read.
WideString TGridFormulas::WriteShape(TParsed& Parsed, TLiterals& Literals) {
  Parsed.Shape.clear();
  Parsed.Texts = 0;
  Parsed.RangeCounts = rangeCounts_;
  Parsed.Values.assign(reads_.size(), 0);
  WideString written;
  const auto write = [&](size_t Index) {
    const TCellRead& read = reads_[Index];
    const bool text = read.Kind == TCellRead::crText;
    Parsed.Shape.push_back({text, text ? read.Text : WideString()});
    Parsed.Texts += text ? 1 : 0;
    if (!text) {
      written += ReferenceName + QString::number(Index);
      return;
    }
    written += Literals.Quoted(read.Text);
  };
  size_t index = 0;
  auto rangeCount = rangeCounts_.begin();
  for (const TFormulaPart& part : Parsed.Plan->Parts) {
    if (part.Kind == TFormulaPart::fpText) written += part.Text;
    if (part.Kind == TFormulaPart::fpReference) write(index++);
    if (part.Kind != TFormulaPart::fpRange) continue;
    for (int i = 0, count = *rangeCount++; i < count; ++i) {
      if (i > 0) written += u',';
      write(index++);
    }
  }
  return written;
}

void TGridFormulas::Reparse(TParsed& Parsed) {
  // The tree made before comes back when the values read have its shape again; the one it
  // replaces is kept in its place.
  if (Parsed.Made) {
    if (!Parsed.Before) Parsed.Before = std::make_unique<TParsed>();
    const bool kept = Parsed.Before->Made;
    Parsed.SwapTree(*Parsed.Before);
    Parsed.Before->Made = true;
    if (kept && ReadsAsParsed(Parsed)) return;
  }
  Parsed.Made = true;
  Parsed.Root.reset();
  Parsed.Refused = false;
  TLiterals literals;
  const WideString written = WriteShape(Parsed, literals);
  WideString bare;
  const WideString expression = EvaluatorForm(written.trimmed(), bare, literals);
  Parsed.HoldsText = written.contains(u'"') || !literals.Texts.empty();
  bool lossless = true;
  const AnsiString ansi = WideToAnsi(expression, &lossless);
  if (!lossless || !literals.Lossless || HasEmptyBrackets(bare) || ansi.contains('%')) return;
  parsing_ = &Parsed;
  const TLiterals* outer = std::exchange(literals_, &literals);
  const auto done = qScopeGuard([&] {
    parsing_ = nullptr;
    literals_ = outer;
  });
  try {
    Parsed.Parser.SetExpression(ansi);
    Parsed.Parser.ReadAllTokens();
    Parsed.Root = std::make_unique<TExpNode>(evaluator_.get(), nullptr, Parsed.Parser.Tokens());
    Parsed.Root->Build();
  } catch (const EQelError&) {
    Parsed.Root.reset();  // the written expression raises the error with its own text
  }
  if (Parsed.Refused) Parsed.Root.reset();
}

TExpAnswer TGridFormulas::ResolveReference(const WideString& Name, int ArgCount) {
  if (const AnsiString* text = literals_ && ArgCount == 0 ? literals_->Find(Name) : nullptr)
    return TextAnswer(*text);
  if (!parsing_ || !Name.startsWith(ReferenceName)) return {};
  bool number = false;
  const qsizetype slot = QStringView(Name).mid(ReferenceName.size()).toLongLong(&number);
  if (!number || ArgCount != 0 || slot < 0 || slot >= qsizetype(parsing_->Values.size()) ||
      parsing_->Shape[size_t(slot)].Text) {
    parsing_->Refused = true;
    return {};
  }
  TExpAnswer answer;
  answer.Location = &parsing_->Values[size_t(slot)];
  return answer;
}

bool TGridFormulas::ComputeParsed(TCellInfo* Cell, const TPlaced& Placed, TParsed*& Shared,
                                  bool ReadAhead, Variant& Value) {
  // Values read ahead are all computed formulas' values.
  if (Shared->Busy || reading_ || (!ReadAhead && !ReadValues(Placed))) return false;
  if (!ReadsAsParsed(*Shared)) {
    if (Shared->Shared && Shared->Made) Shared = OwnParsed(Cell, *Shared);
    Reparse(*Shared);
  }
  TParsed& Parsed = *Shared;
  if (!Parsed.Root) return false;
  for (size_t i = 0; i < reads_.size(); ++i) {
    const TCellRead& read = reads_[i];
    if (read.Kind == TCellRead::crNumber && !ReadBack(read.Number, Parsed.Values[i])) return false;
    if (read.Kind == TCellRead::crEmpty) Parsed.Values[i] = 0;
  }
  Parsed.Busy = true;
  const auto done = qScopeGuard([&] { Parsed.Busy = false; });
  // Formulas that read alike share one plan: it is taken again only when it changes.
  if (unwritten_.get() != Placed.Shared) unwritten_ = Placed.Shared->shared_from_this();
  unwrittenRowShift_ = Placed.RowShift;
  unwrittenColShift_ = Placed.ColShift;
  unwrittenExpression_ = true;
  Parsed.Root->Calculate(Value);
  return true;
}

// The cells are read again as they are now; the expression is the one computed last unless a
// cell it reads changed since without the formula being recalculated.
void TGridFormulas::WriteParsedExpression() {
  if (!unwrittenExpression_) return;
  unwrittenExpression_ = false;
  const std::shared_ptr<const TShared> plan = unwritten_;
  const TPlaced placed{plan.get(), unwrittenRowShift_, unwrittenColShift_};
  TEvaluation result;
  WriteExpression(placed, false, result);
  WideString bare;
  evaluator_->SetText(WideToAnsi(EvaluatorForm(result.Expression, bare, result.Literals)));
}

void TGridFormulas::DeleteFormulaCell(TCellInfo* Cell) {
  ++formulaCellsRemoved_;
  errors_.erase(Cell);
  Release(Cell);
}

}  // namespace qel
