#pragma once
// TGridFormulas: the grid's formula side. It turns formula texts into values (every cell
// reference and range replaced by the values of the cells it names, the result computed by the
// grid's one expression evaluator), keeps for each referenced cell the formula cells that
// depend on it, recalculates them when the cell changes, and rewrites the references of every
// formula when rows or columns are inserted or deleted.
//
// Nested evaluations and recalculations walk an explicit work stack, so a chain of formulas of
// any length costs no native stack.
#include <QHash>
#include <QSet>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "foundation/QelUtils.h"
#include "grid/data/FormulaPlan.h"
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"

namespace qel {

class TGridFormulas : public IGridFormulas {
 public:
  explicit TGridFormulas(TCustomQelGrid& Grid);
  ~TGridFormulas() override;

  // ---- IGridFormulas ----
  void DeleteFormulaCell(TCellInfo* Cell) override;
  void AddFormulaCellList(int Row, int Col, const WideString& Text) override;
  void DeleteFormulaCellList(int Row, int Col, const WideString& Text) override {
    DeleteFormulaCellList(Row, Col, Text, false);
  }
  void EvaluateFormula(TCellInfo* Cell) override;
  void UpdateFormula(bool Force) override;
  void UpdateFormulaFromCell(int Row, int Col) override;
  void UpdateFormulaFromLines(const std::vector<int>& Lines, bool Rows) override;
  void ComputeAllFormulas() override;
  void ClearVisitedCells() override { NewPass(); }
  void ResetFormula(int Index, int Count, TFormulaShift Change, bool ClampToBody,
                    bool Recalc) override;
  void RegisterFormulas() override;
  Variant Evaluate(const WideString& Text) override;

  // The cells the formula Text of Cell refers to, appended to List in scan order; nothing for
  // a null or rich-text cell, a text that is no formula, or a formula whose ranges cannot be
  // read.
  void GetFormulaCellList(TCellInfo* Cell, const WideString& Text, std::vector<TCellPos>& List);
  // With Clean, dependants met on the way that no longer refer to the cell are dropped too.
  void DeleteFormulaCellList(int Row, int Col, const WideString& Text, bool Clean);
  // The grid's expression evaluator; its Text is the last expression computed.
  TQelExpression& Evaluator() {
    WriteParsedExpression();
    return *evaluator_;
  }
  // The formula cells registered as depending on (Row, Col); null when none.
  const std::vector<TCellPos>* Dependants(int Row, int Col) const;

 private:
  struct TEvaluation;
  struct TLiterals;
  struct TCellRead;
  struct TParsed;
  // A plan with its formula parsed once, made for the cell at Row and Col (-1 for an
  // expression), and shared by every formula cell whose formula reads alike from its place
  // (RelativeFormulaKey): the rows of a column filled with one formula share one.
  struct TShared;
  // A plan as it applies to one formula cell: its references moved by the rows and columns
  // between that cell and the one it was made for. It does not hold the plan: the cell's kept
  // plan does, and while evaluations are under way a plan the cell lets go of stays among the
  // retired ones until they end.
  struct TPlaced {
    const TShared* Shared = nullptr;
    int RowShift = 0;
    int ColShift = 0;
    const TFormulaPlan& Plan() const;
    // Where a reference, or the rectangle of a range, of the plan lies for this cell.
    TCellPos Position(const TFormulaPart& Part) const {
      return {Part.Row + RowShift, Part.Col + ColShift};
    }
    TGridRect Area(const TFormulaPart& Part) const {
      return {Part.Area.Top + RowShift, Part.Area.Left + ColShift, Part.Area.Bottom + RowShift,
              Part.Area.Right + ColShift};
    }
  };
  // A formula cell's plan, kept while the cell holds the text it was found for.
  struct TKept {
    const TCellInfo* Cell = nullptr;  // null for a free slot
    WideString Text;
    // Where the cell stood then: the plan applies moved by the rows and columns from the cell
    // it was made for to there.
    int Row = 0;
    int Col = 0;
    std::shared_ptr<TShared> Shared;
    // The shared parsed formula, or the cell's own once its cells read otherwise than those
    // the shared one was parsed for; null until the first evaluation.
    std::shared_ptr<TParsed> Parsed;
  };

  // The plan of Cell's formula Text, kept for the cell (which has a record) while the cell
  // holds that text and the plan still holds: a plan that reads the grid is made again once the
  // cell stands elsewhere or a range grows over other merged areas.
  TKept& KeptPlan(TCellInfo* Cell, const WideString& Text);
  bool Holds(const TKept& Entry, TCellInfo* Cell, const WideString& Text);
  // The plan of Text found for once, without keeping it: the formula of Cell (as for a text the
  // cell held before), or without Cell an expression. Holder holds it unless the cell's kept
  // plan is that one.
  TPlaced PlanOnce(TCellInfo* Cell, const WideString& Text, std::shared_ptr<TShared>& Holder);
  // What is kept for Cell, null when nothing is.
  TKept* KeptOf(TCellInfo* Cell);
  TKept& Keep(TCellInfo* Cell, TKept Entry);
  void Release(TCellInfo* Cell);
  void ReferencedCells(TCellInfo* Cell, const WideString& Text, std::vector<TCellPos>& List,
                       bool KeepPlan);
  // The shared plan of the formula Text of the cell at Row and Col.
  std::shared_ptr<TShared> ShareOf(const WideString& Text, int Row, int Col);
  TPlaced Placed(const TKept& Entry) const;
  TFormulaPlace PlaceOf(const TCellInfo* Cell) const;
  bool StillHolds(const TFormulaPlan& Plan, const TCellInfo* Cell);
  // A range of several rows and columns grown over the merged areas it touches.
  TGridRect Widen(const TGridRect& Area);
  // Evaluates Cell after the formula cells it reads that this pass has not evaluated yet,
  // innermost first.
  void EvaluateTree(TCellInfo* Cell);
  // ReadAhead: the values of the cells Placed reads are in reads_ already.
  void EvaluatePlan(TCellInfo* Cell, const TPlaced& Placed, TParsed*& Parsed, bool ReadAhead);
  // Appends the formula cells Placed reads, for those this pass has not computed yet to be
  // computed first. With ReadAhead, also reads their values into reads_ when every cell read
  // is a formula computed already (reading them then has nothing to wait for and reaches
  // nothing beyond the cells); true when it did.
  bool PendingCells(const TPlaced& Placed, std::vector<TCellInfo*>& Pending, bool ReadAhead);
  // These are asked for every cell a recalculation reads.
  // Whether a position's value enters an expression; Cell is its cell object, null when none.
  bool Readable(int Row, int Col, TCellInfo*& Cell) {
    Cell = nullptr;
    if (!InGrid(Row, Col) || !RowReadable(Row) || !ColReadable(Col)) return false;
    bool shown = false;
    Cell = ShownCell(Row, Col, shown);
    return shown;
  }
  // Hidden rows and columns are read when the grid includes hidden data, or is grouped.
  bool SkipsHidden() const { return !grid_.IncludeHiddenData() && !grid_.Grouped(); }
  // A row of the table (not one added by grouping) that shows, unless hidden rows are read.
  bool RowReadable(int Row) {
    const TRowRecord& record = grid_.RowLook(Row);
    return record.Kind == 0 && (!SkipsHidden() || (record.Visible && record.BaseHeight > 0));
  }
  // A column without its column object has no width.
  bool ColReadable(int Col) {
    if (!SkipsHidden()) return true;
    const TQelColumn* column = grid_.Columns(Col);
    return column && column->Visible() && column->BaseWidth() > 0;
  }
  // A cell under a merged area (not its owner) gives no value.
  TCellInfo* ShownCell(int Row, int Col, bool& Shown) {
    TCellInfo* cell = grid_.PeekedCell(Row, Col);
    Shown = !cell || cell->NeedDraw();
    return cell;
  }
  template <typename Visit>
  void ForEachRangeCell(const TGridRect& Area, Visit visit);
  template <typename Visit, typename Range>
  void ForEachValue(const TPlaced& Placed, Visit visit, Range range);
  Variant Substitute(const TPlaced& Placed, bool Stored, TEvaluation& Result);
  // Writes the expression of Placed with the cells' values; false when a cell read holds an
  // error.
  bool WriteExpression(const TPlaced& Placed, bool Stored, TEvaluation& Result);
  // The parsed form of a kept plan, made at its first evaluation; null when the formula's own
  // text does not fit (percent signs, names like those of the value slots).
  TParsed* ParsedOf(TKept& Entry);
  // A parsed formula of Cell's own, for cells that read otherwise than those the shared one
  // was parsed for.
  TParsed* OwnParsed(TCellInfo* Cell, const TParsed& Shared);
  // Keeps what Entry holds alive while evaluations are under way, which may still use it.
  void Retire(TKept& Entry);
  // Parses the formula again for the values just read (their kinds, texts and the number each
  // range gave); the tree stays null when that expression is left to the written way.
  void Reparse(TParsed& Parsed);
  WideString WriteShape(TParsed& Parsed, TLiterals& Literals);
  static WideString EvaluatorForm(const WideString& Expression, WideString& Bare,
                                  TLiterals& Literals);
  TExpAnswer ResolveReference(const WideString& Name, int ArgCount);
  // Computes a parsed formula into Value from the cells as they are now, parsing it again
  // first when they read differently from the last parse; false (nothing computed) when the
  // expression must be written out, as for a cell that holds an error value.
  bool ComputeParsed(TCellInfo* Cell, const TPlaced& Placed, TParsed*& Parsed, bool ReadAhead,
                     Variant& Value);
  // Reads the values of every cell Placed refers to into reads_; false when one is an error.
  bool ReadValues(const TPlaced& Placed);
  // Whether the values in reads_ give the expression Parsed was parsed from.
  bool ReadsAsParsed(const TParsed& Parsed) const;
  // Sets the evaluator's Text to the expression of the last parsed formula computed, which
  // is written only when someone looks at it.
  void WriteParsedExpression();
  // Writes the value read into the expression.
  void ValueText(const TCellRead& Read, TEvaluation& Result);
  void ReadCell(int Row, int Col, bool Stored, TCellRead& Read);
  void ReadFormulaValue(const TCellInfo* Cell, TCellRead& Read);
  // Reads a position known to be readable, whose cell object is Cell.
  void ReadShown(int Row, int Col, TCellInfo* Cell, bool Stored, TCellRead& Read);
  Variant Compute(const WideString& Expression, TEvaluation& Result);
  bool IsError(const TCellInfo* Cell) const { return !errors_.empty() && errors_.count(Cell) != 0; }
  bool StillReads(const TCellPos& Entry, const TCellPos& Referenced);
  void RemoveFormula(TCellInfo* Cell);
  // The text is looked at first: a cell's type may take its column's, which costs more.
  bool HasFormula(const TCellInfo* Cell) const {
    return Cell && IsFormulaText(Cell->StoredText()) && Cell->CellType() != ctRichEdit;
  }
  bool InGrid(int Row, int Col) const {
    return Row >= 0 && Col >= 0 && Row < grid_.Rows() && Col < grid_.Cols();
  }

  TCustomQelGrid& grid_;
  std::unique_ptr<TQelExpression> evaluator_;
  // The cells whose evaluation is under way, innermost last; each is marked Evaluating while
  // it is on the stack, so that a long chain read in one pass finds a cell there at once.
  void PushStack(TCellInfo* Cell);
  void PopStack();
  std::vector<TCellInfo*> stack_;
  // A formula cell being evaluated: the cells it reads lie in the pending list from Start to
  // the end of the list, or to the next frame's Start; Next is the first still to read.
  struct TEvalFrame {
    TCellInfo* Cell = nullptr;
    TPlaced Placed;
    TParsed* Parsed = nullptr;
    size_t Start = 0;
    size_t Next = 0;
    bool ReadAhead = false;
  };
  struct TEvaluationStack {
    std::vector<TEvalFrame> Frames;
    std::vector<TCellInfo*> Pending;
  };
  TEvaluationStack evaluationStack_;
  int evaluations_ = 0;  // evaluations under way, nested through the application's events
  // Formula cells whose value is an error text rather than a computed result.
  std::unordered_set<const TCellInfo*> errors_;
  // The current pass: a formula cell marked with it is evaluated already, unless it moved since.
  // A new pass begins where the visited cells are cleared.
  std::uint32_t pass_ = 0;
  void NewPass();
  bool IsDone(const TCellInfo* Cell) const { return Cell->EvaluatedIn(pass_); }
  void MarkDone(TCellInfo* Cell) { Cell->SetEvaluatedIn(pass_); }
  // How many cells have left the grid's formula list: a full recalculation walks a copy of the
  // list, and looks a cell up in the list only once some cell left it meanwhile.
  unsigned formulaCellsRemoved_ = 0;
  int walks_ = 0;  // recalculations under way, nested through the application's events
  // The walk under way, numbered for the grid; the recalculations nested in it take part in it.
  std::uint32_t walk_ = 0;
  void NewWalk();
  // The formula cells that refer to a cell, and what the walk under way did with that cell.
  struct TDependants {
    std::vector<TCellPos> Cells;
    // The walk that walked the cell's dependants already: a dependant another formula read
    // first is evaluated already, but its own dependants are still to recalculate, once.
    std::uint32_t Walked = 0;
    bool InProgress = false;  // its dependants are being recalculated
  };
  // A cell whose dependants are being recalculated, walked from the last entry to the first.
  struct TWalkFrame {
    TCellKey Key;
    size_t Next;  // entries before this one remain
    TDependants* Dependants;
    unsigned Seen;  // the keys added and removed when Dependants was found
  };
  std::vector<TWalkFrame> walkFrames_;
  // The dependants of Frame's cell, found again after keys were added to or removed from the
  // map, which may move its entries; null when the cell has none.
  TDependants* DependantsOf(TWalkFrame& Frame);
  void ClearInProgress(std::vector<TWalkFrame>& Frames);
  // Recalculates the dependants of the cells ForEachRoot names, transitively, in one walk:
  // ForEachRoot is called with a visitor to call with the row and column of each. The cells
  // changed before the walk began, so that a dependant two of them reach is computed and walked
  // once.
  template <typename Roots>
  void WalkDependants(Roots ForEachRoot);
  // Plans kept by formula cell, found through the slot the cell's record names (slot 0 stays
  // empty). A recalculation reaches them in the order the formulas were made, side by side in
  // memory. A cell gets its record when it is first evaluated: one without keeps no plan (a
  // formula that reads alike as others still finds theirs at once).
  std::vector<TKept> kept_{1};
  std::vector<std::uint32_t> freeSlots_;
  // The shared plans by the key of the formulas that read alike; those no cell holds any more
  // are swept out as the table grows.
  QHash<WideString, std::shared_ptr<TShared>> shared_;
  qsizetype sweepAt_ = 64;
  // The parsed formula being built, whose reference names the evaluator resolves.
  TParsed* parsing_ = nullptr;
  // The texts carried by name of the expression being built, which the evaluator resolves too.
  const TLiterals* literals_ = nullptr;
  // The values a parsed formula is computed from, read anew at each evaluation: one per
  // reference and one per readable cell of each range, and how many each range gave.
  std::vector<TCellRead> reads_;
  std::vector<int> rangeCounts_;
  // Values are being read into the lists above. A cell's text may come from the application's
  // event, and an evaluation nested there takes the written way, leaving the lists alone.
  bool reading_ = false;
  // The plan of the last parsed formula computed, while its expression is not written.
  std::shared_ptr<const TShared> unwritten_;
  bool unwrittenExpression_ = false;
  int unwrittenRowShift_ = 0;
  int unwrittenColShift_ = 0;
  // Plans and parsed formulas let go of while evaluations are under way.
  std::vector<std::shared_ptr<const void>> retired_;
  // For each referenced cell, the formula cells that refer to it. While a walk is under way an
  // entry stays when its last dependant leaves it, and keeps the walk's marks.
  QHash<TCellKey, TDependants> dependants_;
  unsigned dependantKeysChanged_ = 0;
};

}  // namespace qel
