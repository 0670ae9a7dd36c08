// Formula evaluation: a formula's plan is turned into an expression with the value of every
// cell it reads, which the grid's evaluator computes. Formula cells that are read are
// evaluated first, innermost first, on an explicit work stack.
#include "grid/data/GridFormulas.h"

#include <algorithm>
#include <cmath>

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

// Whether Text holds "()" or "( )".
bool HasEmptyBrackets(QStringView Text) {
  for (qsizetype i = Text.indexOf(u'('); i >= 0; i = Text.indexOf(u'(', i + 1)) {
    const QStringView rest = Text.mid(i + 1);
    if (rest.startsWith(u')') || rest.startsWith(u" )")) return true;
  }
  return false;
}

// The expression with its quoted literals written as [literal] and "&" joining texts as "+";
// Bare receives the expression without its literals.
WideString BracketLiterals(const WideString& Text, WideString& Bare) {
  WideString out;
  out.reserve(Text.size());
  for (qsizetype i = 0; i < Text.size(); ++i) {
    const QChar c = Text[i];
    if (c == u'"') {
      const qsizetype close = LiteralEnd(Text, i);
      out += u'[';
      out += QStringView(Text).mid(i + 1, close - i - 1);
      out += u']';
      i = close;
      continue;
    }
    out += c == u'&' ? u'+' : c;
    Bare += c;
  }
  return out;
}

}  // namespace

// One evaluation under way: the expression being written and what was met on the way.
struct TGridFormulas::TEvaluation {
  WideString Expression;
  std::vector<qsizetype> Empties;  // where empty cells stand in Expression
  bool PlainText = false;          // a cell's plain text entered as a literal
  WideString Error;                // an error value read from a cell
};

TGridFormulas::TGridFormulas(TCustomQelGrid& Grid)
    : grid_(Grid), evaluator_(std::make_unique<TQelExpression>(nullptr)) {
  evaluator_->OnEvaluate = [this](TObject* Sender, const WideString& Eval,
                                  std::span<const Variant> Args, int ArgCount, Variant& Value,
                                  bool& Done) {
    grid_.DoEvaluate(Sender, Eval, Args, ArgCount, Value, Done);
  };
}

TGridFormulas::~TGridFormulas() = default;

bool TGridFormulas::InGrid(int Row, int Col) const {
  return Row >= 0 && Col >= 0 && Row < grid_.Rows() && Col < grid_.Cols();
}

bool TGridFormulas::HasFormula(const TCellInfo* Cell) const {
  return Cell && Cell->CellType() != ctRichEdit && IsFormulaText(Cell->StoredText());
}

std::shared_ptr<const TFormulaPlan> TGridFormulas::PlanOf(TCellInfo* Cell, const WideString& Text) {
  TFormulaContext context{-1, -1, grid_.Rows(), grid_.TitleRows(), grid_.FooterRows(),
                          [this](const TGridRect& R) {
                            return grid_.InternalGetSelection2(R.Top, R.Left, R.Bottom, R.Right,
                                                               false);
                          }};
  if (!Cell) return std::make_shared<const TFormulaPlan>(PlanFormula(Text, context));
  const auto kept = plans_.find(Cell);
  if (kept != plans_.end() && kept->second.first == Text) return kept->second.second;
  context.Row = Cell->Row();
  context.Col = Cell->Col();
  auto plan = std::make_shared<const TFormulaPlan>(PlanFormula(Text.mid(1), context));
  if (!plan->ReadsGrid) plans_[Cell] = {Text, plan};
  return plan;
}

bool TGridFormulas::Readable(int Row, int Col, TCellInfo*& Cell) {
  Cell = nullptr;
  if (!InGrid(Row, Col) || grid_.RowGroup(Row).Kind != 0) return false;
  if (!grid_.IncludeHiddenData() && !grid_.Grouped() &&
      (!grid_.RowVisible(Row) || grid_.GetRowHeight(Row) <= 0 || !grid_.ColVisible(Col) ||
       grid_.GetColWidth(Col) <= 0))
    return false;
  if (grid_.PeekCell(Row, Col)) Cell = grid_.Cells(Row, Col);
  return !Cell || Cell->NeedDraw();
}

// Visits the positions of a range whose values enter the expression: row by row, each row
// from the left, skipping what cannot be read.
template <typename Visit>
void TGridFormulas::ForEachRangeCell(const TFormulaPart& Range, Visit visit) {
  const int bottom = std::min(Range.Area.Bottom, grid_.Rows() - 1);
  const int right = std::min(Range.Area.Right, grid_.Cols() - 1);
  for (int row = std::max(Range.Area.Top, 0); row <= bottom; ++row) {
    for (int col = std::max(Range.Area.Left, 0); col <= right; ++col) {
      TCellInfo* cell = nullptr;
      if (Readable(row, col, cell)) visit(row, col);
    }
  }
}

void TGridFormulas::PendingCells(const TFormulaPlan& Plan, TPendingCells& Pending) {
  const auto add = [&](int Row, int Col) {
    TCellInfo* cell = nullptr;
    if (Readable(Row, Col, cell) && HasFormula(cell)) Pending.push_back(cell);
  };
  for (const TFormulaPart& part : Plan.Parts) {
    if (part.Kind == TFormulaPart::fpReference) add(part.Row, part.Col);
    if (part.Kind == TFormulaPart::fpRange) ForEachRangeCell(part, add);
  }
}

void TGridFormulas::PushStack(TCellInfo* Cell) {
  if (stack_.size() >= ShortStack) onStack_.insert(Cell);
  stack_.push_back(Cell);
}

void TGridFormulas::PopStack() {
  if (stack_.size() > ShortStack) onStack_.remove(stack_.back());
  stack_.pop_back();
}

bool TGridFormulas::OnStack(TCellInfo* Cell) const {
  const auto shortEnd = stack_.begin() + static_cast<std::ptrdiff_t>(std::min(stack_.size(), ShortStack));
  return std::find(stack_.begin(), shortEnd, Cell) != shortEnd || onStack_.contains(Cell);
}

void TGridFormulas::EvaluateFormula(TCellInfo* Cell) {
  if (HasFormula(Cell)) EvaluateTree(Cell);
}

// Each frame is a formula cell on the evaluation stack with the formula cells it reads still
// to evaluate; a cell is computed once everything it reads is done.
void TGridFormulas::EvaluateTree(TCellInfo* Root) {
  struct TFrame {
    TCellInfo* Cell;
    std::shared_ptr<const TFormulaPlan> Plan;
    TPendingCells Pending;
    qsizetype Next = 0;
  };
  std::vector<TFrame> frames;
  const auto push = [&](TCellInfo* Cell) {
    Cell->SetFormulaValue(Variant(0));
    errors_.erase(Cell);
    PushStack(Cell);
    TFrame frame{Cell, PlanOf(Cell, Cell->StoredText()), {}};
    if (frame.Plan->State == TFormulaPlan::fpsReady) PendingCells(*frame.Plan, frame.Pending);
    frames.push_back(std::move(frame));
  };
  const auto pop = [&] {
    PopStack();
    frames.pop_back();
  };
  try {
    push(Root);
    while (!frames.empty()) {
      TFrame& top = frames.back();
      if (top.Next < top.Pending.size()) {
        TCellInfo* cell = top.Pending[top.Next++];
        if (OnStack(cell)) throw EQelError(LoadResString(SCircularReference));
        if (!done_.contains(CellKey(cell->Row(), cell->Col()))) push(cell);
        continue;
      }
      TCellInfo* cell = top.Cell;
      EvaluatePlan(cell, *top.Plan);
      pop();
      if (!frames.empty()) done_.insert(CellKey(cell->Row(), cell->Col()));
    }
  } catch (...) {
    while (!frames.empty()) pop();
    throw;
  }
}

void TGridFormulas::EvaluatePlan(TCellInfo* Cell, const TFormulaPlan& Plan) {
  if (Plan.State == TFormulaPlan::fpsAbandoned) return;
  TEvaluation result;
  if (Plan.State == TFormulaPlan::fpsInvalidReference) result.Error = InvalidReference;
  Cell->SetFormulaValue(result.Error.isEmpty() ? Substitute(Plan, false, result) : Variant(result.Error));
  const bool error = !result.Error.isEmpty();
  Cell->SetNumber(!error && !result.Expression.contains(u'"'));
  if (error) errors_.insert(Cell);
  grid_.UpdateCell(Cell);
}

Variant TGridFormulas::Evaluate(const WideString& Text) {
  const std::shared_ptr<const TFormulaPlan> plan = PlanOf(nullptr, Text);
  if (plan->State == TFormulaPlan::fpsInvalidReference) return Variant(InvalidReference);
  if (plan->State != TFormulaPlan::fpsReady) return Variant(0);
  TEvaluation result;
  return Substitute(*plan, true, result);
}

// Writes the expression of Plan with the cells' values and computes it. Stored: formula cells
// give their stored values as they stand.
Variant TGridFormulas::Substitute(const TFormulaPlan& Plan, bool Stored, TEvaluation& Result) {
  for (const TFormulaPart& part : Plan.Parts) {
    if (part.Kind == TFormulaPart::fpText) Result.Expression += part.Text;
    if (part.Kind == TFormulaPart::fpReference) ValueText(part.Row, part.Col, Stored, Result);
    if (part.Kind != TFormulaPart::fpRange) continue;
    const qsizetype start = Result.Expression.size();
    ForEachRangeCell(part, [&](int Row, int Col) {
      if (Result.Expression.size() != start) Result.Expression += u',';
      ValueText(Row, Col, Stored, Result);
    });
  }
  if (!Result.Error.isEmpty()) return Variant(Result.Error);
  const WideString empty = Result.PlainText ? QStringLiteral("\"\"")
                           : Stored         ? QStringLiteral("0")
                                            : QStringLiteral("00");
  for (auto at = Result.Empties.rbegin(); at != Result.Empties.rend(); ++at)
    Result.Expression.replace(*at, 1, empty);
  Result.Expression = Result.Expression.trimmed();
  return Compute(Result.Expression, Result);
}

void TGridFormulas::ValueText(int Row, int Col, bool Stored, TEvaluation& Result) {
  TCellInfo* cell = nullptr;
  const auto markEmpty = [&] {
    Result.Empties.push_back(Result.Expression.size());
    Result.Expression += EmptyMark;
  };
  if (!Readable(Row, Col, cell)) return markEmpty();
  if (cell && (Stored ? IsFormulaText(cell->StoredText()) : HasFormula(cell))) {
    const Variant value = cell->FormulaValue();
    if (IsError(cell) && Result.Error.isEmpty()) Result.Error = value.ToString();
    Result.Expression += value.IsText() ? u'"' + value.ToString() + u'"' : NumberText(value.ToDouble());
    return;
  }
  const WideString text = cell ? cell->Text() : grid_.GetCellText(Row, Col);
  if (text.isEmpty()) return markEmpty();
  double number = 0;
  if (TryStrToFloat(WideString(text).remove(u','), number)) {
    Result.Expression += NumberText(number);
    return;
  }
  Result.Expression += u'"' + text + u'"';
  Result.PlainText = true;
}

// The value of a finished expression: none when it holds empty brackets (an argument list
// that read nothing); texts are written as literals for the evaluator.
Variant TGridFormulas::Compute(const WideString& Expression, TEvaluation& Result) {
  WideString bare;
  const bool texts = Expression.contains(u'"');
  const WideString expression = texts ? BracketLiterals(Expression, bare) : Expression;
  if (HasEmptyBrackets(texts ? bare : expression)) return Variant(0);
  bool lossless = true;
  const AnsiString ansi = WideToAnsi(expression, &lossless);
  if (!lossless) {
    Result.Error = InvalidValue;
    return Variant(InvalidValue);
  }
  evaluator_->SetText(ansi);
  return evaluator_->GetValue();
}

void TGridFormulas::DeleteFormulaCell(TCellInfo* Cell) {
  errors_.erase(Cell);
  plans_.erase(Cell);
}

}  // namespace qel
