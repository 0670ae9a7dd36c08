// Formula dependencies: for every cell some formula reads, the formula cells that depend on
// it; recalculation of a cell's dependants, transitively, on an explicit work stack; full
// recalculation; and the rewriting of every formula after rows or columns were inserted or
// deleted.
#include <QScopeGuard>
#include <algorithm>
#include <exception>
#include <numeric>

#include "foundation/QelUtils.h"
#include "grid/data/GridFormulas.h"
#include "grid/model/CellList.h"
#include "grid/model/CellInfo.h"
#include "platform/core/Exceptions.h"

namespace qel {

void TGridFormulas::GetFormulaCellList(TCellInfo* Cell, const WideString& Text,
                                       std::vector<TCellPos>& List) {
  ReferencedCells(Cell, Text, List, true);
}

void TGridFormulas::ReferencedCells(TCellInfo* Cell, const WideString& Text,
                                    std::vector<TCellPos>& List, bool KeepPlan) {
  if (!Cell || Cell->CellType() == ctRichEdit || !IsFormulaText(Text)) return;
  std::shared_ptr<TShared> holder;
  const TPlaced placed =
      KeepPlan && Cell->HasRecord() ? Placed(KeptPlan(Cell, Text)) : PlanOnce(Cell, Text, holder);
  if (placed.Plan().State != TFormulaPlan::fpsReady) return;
  for (const TFormulaPart& part : placed.Plan().Parts) {
    if (part.Kind == TFormulaPart::fpReference) List.push_back(placed.Position(part));
    if (part.Kind != TFormulaPart::fpRange) continue;
    // Hidden and group rows are registered too: they are read once they show again.
    const TGridRect area = placed.Area(part);
    const int bottom = std::min(area.Bottom, grid_.Rows() - 1);
    const int right = std::min(area.Right, grid_.Cols() - 1);
    for (int row = std::max(area.Top, 0); row <= bottom; ++row)
      for (int col = std::max(area.Left, 0); col <= right; ++col) List.push_back({row, col});
  }
}

void TGridFormulas::AddFormulaCellList(int Row, int Col, const WideString& Text) {
  if (!InGrid(Row, Col) || !grid_.PeekCell(Row, Col)) return;
  std::vector<TCellPos> referenced;
  GetFormulaCellList(grid_.Cells(Row, Col), Text, referenced);
  const TCellPos self{Row, Col};
  for (const TCellPos& pos : referenced) {
    const TCellKey key = CellKey(pos.Row, pos.Col);
    auto found = dependants_.find(key);
    if (found == dependants_.end()) {
      found = dependants_.insert(key, {});
      ++dependantKeysChanged_;
    }
    std::vector<TCellPos>& list = found->Cells;
    if (std::find(list.begin(), list.end(), self) == list.end()) list.push_back(self);
  }
}

void TGridFormulas::DeleteFormulaCellList(int Row, int Col, const WideString& Text, bool Clean) {
  if (!InGrid(Row, Col) || !grid_.PeekCell(Row, Col)) return;
  std::vector<TCellPos> referenced;
  // The text is one the cell held: its plan is not kept.
  ReferencedCells(grid_.Cells(Row, Col), Text, referenced, false);
  const TCellPos self{Row, Col};
  for (const TCellPos& pos : referenced) {
    const auto found = dependants_.find(CellKey(pos.Row, pos.Col));
    if (found == dependants_.end()) continue;
    std::vector<TCellPos>& list = found->Cells;
    for (auto i = list.size(); i-- > 0;) {
      const TCellPos entry = list[i];
      if (entry == self) {
        list.erase(list.begin() + i);
        if (!Clean) break;
        continue;
      }
      if (Clean && !StillReads(entry, pos)) list.erase(list.begin() + i);
    }
    if (list.empty() && walks_ == 0) {
      dependants_.erase(found);
      ++dependantKeysChanged_;
    }
  }
}

// Whether the formula cell at Entry still refers to Referenced.
bool TGridFormulas::StillReads(const TCellPos& Entry, const TCellPos& Referenced) {
  if (!InGrid(Entry.Row, Entry.Col) || !grid_.PeekCell(Entry.Row, Entry.Col)) return false;
  TCellInfo* cell = grid_.Cells(Entry.Row, Entry.Col);
  std::vector<TCellPos> now;
  GetFormulaCellList(cell, cell->StoredText(), now);
  return std::find(now.begin(), now.end(), Referenced) != now.end();
}

const std::vector<TCellPos>* TGridFormulas::Dependants(int Row, int Col) const {
  const auto found = dependants_.find(CellKey(Row, Col));
  return found == dependants_.end() || found->Cells.empty() ? nullptr : &found->Cells;
}

void TGridFormulas::NewWalk() {
  if (walk_ == UINT32_MAX) {
    for (TDependants& dependants : dependants_) dependants.Walked = 0;
    walk_ = 0;
  }
  ++walk_;
}

TGridFormulas::TDependants* TGridFormulas::DependantsOf(TWalkFrame& Frame) {
  if (Frame.Seen != dependantKeysChanged_) {
    const auto found = dependants_.find(Frame.Key);
    Frame.Dependants = found == dependants_.end() ? nullptr : &found.value();
    Frame.Seen = dependantKeysChanged_;
  }
  return Frame.Dependants;
}

void TGridFormulas::ClearInProgress(std::vector<TWalkFrame>& Frames) {
  for (TWalkFrame& frame : Frames)
    if (TDependants* dependants = DependantsOf(frame)) dependants->InProgress = false;
}

// Each frame is a cell whose dependants are being recalculated, walked from the last entry
// to the first; a dependant just evaluated gets a frame of its own before the walk goes on.
template <typename Roots>
void TGridFormulas::WalkDependants(Roots ForEachRoot) {
  // The outermost walk keeps the room of its frames between recalculations; a walk nested
  // through the application's events has frames of its own.
  std::vector<TWalkFrame> nested;
  std::vector<TWalkFrame>& frames = walks_++ == 0 ? walkFrames_ : nested;
  if (walks_ == 1) NewWalk();
  const auto leave = qScopeGuard([&] {
    frames.clear();
    --walks_;
  });
  const auto enter = [&](int R, int C) {
    const TCellKey key = CellKey(R, C);
    const auto found = dependants_.find(key);
    if (found == dependants_.end() || found->InProgress || found->Walked == walk_) return;
    found->Walked = walk_;
    found->InProgress = true;
    frames.push_back({key, found->Cells.size(), &found.value(), dependantKeysChanged_});
  };
  std::exception_ptr failed;
  const auto walkFrom = [&](int Row, int Col) {
    enter(Row, Col);
    while (!frames.empty()) {
      TWalkFrame& top = frames.back();
      TDependants* dependants = DependantsOf(top);
      if (top.Next == 0 || !dependants || dependants->Cells.empty()) {
        if (dependants) dependants->InProgress = false;
        frames.pop_back();
        continue;
      }
      std::vector<TCellPos>& list = dependants->Cells;
      const size_t i = std::min(--top.Next, list.size() - 1);
      const TCellPos entry = list[i];
      if (!InGrid(entry.Row, entry.Col)) continue;
      TCellInfo* cell = grid_.PeekedCell(entry.Row, entry.Col);
      if (!HasFormula(cell)) {
        list.erase(list.begin() + i);
        continue;
      }
      if (!IsDone(cell)) {
        // A dependant that cannot be computed (a circular one) keeps its value of 0; the walk
        // goes on, so that no other dependant is left with a stale value, and the first error
        // is reported once it is done. It is not done: a formula reading it fails in its turn,
        // as it does when the whole grid is recalculated.
        try {
          EvaluateTree(cell);
          MarkDone(cell);
        } catch (const EQelError&) {
          if (!failed) failed = std::current_exception();
        }
      }
      enter(entry.Row, entry.Col);
    }
  };
  try {
    ForEachRoot(walkFrom);
  } catch (...) {
    ClearInProgress(frames);
    throw;
  }
  if (failed) std::rethrow_exception(failed);
}

void TGridFormulas::UpdateFormulaFromCell(int Row, int Col) {
  WalkDependants([&](const auto& From) { From(Row, Col); });
}

void TGridFormulas::UpdateFormulaFromLines(const std::vector<int>& Lines, bool Rows) {
  // Nothing reads a cell: a filter over a million rows of a grid without formulas looks up
  // none of them.
  if (dependants_.isEmpty() || Lines.empty()) return;
  NewPass();
  const auto done = qScopeGuard([this] { NewPass(); });
  const int across = Rows ? grid_.Cols() : grid_.Rows();
  try {
    WalkDependants([&](const auto& From) {
      for (const int line : Lines)
        for (int i = 0; i < across; ++i) Rows ? From(line, i) : From(i, line);
    });
  } catch (const EQelError&) {
    // The formulas that cannot be computed keep their values of 0, as in a full recalculation;
    // every other one was computed.
  }
}

void TGridFormulas::RemoveFormula(TCellInfo* Cell) {
  grid_.DeleteFormulaCell(Cell);
  DeleteFormulaCellList(Cell->Row(), Cell->Col(), Cell->StoredText(), false);
}

void TGridFormulas::UpdateFormula(bool Force) {
  if (grid_.UpdateCount() > 0) return;
  if (!Force && !(grid_.Options() & GridOptionBit(qgoAutoCalFormula))) return;
  ComputeAllFormulas();
}

void TGridFormulas::ComputeAllFormulas() {
  NewPass();
  const std::vector<TCellInfo*> cells = grid_.FormulaCells().Cells();
  const unsigned removed = formulaCellsRemoved_;
  // In the order the formulas were made: a formula mostly reads cells made before it, which are
  // done by then, so that each is computed as it is met, and the walk reads memory in order.
  for (TCellInfo* cell : cells) {
    // A formula evaluated before may have changed the list through the application's events;
    // a cell that left it may be gone.
    if (formulaCellsRemoved_ != removed && !grid_.FormulaCells().Contains(cell)) continue;
    if (!HasFormula(cell)) {
      RemoveFormula(cell);
      continue;
    }
    if (IsDone(cell)) continue;
    try {
      EvaluateTree(cell);
      MarkDone(cell);
    } catch (const EQelError&) {
      // A formula that cannot be computed (a circular one, say) keeps its value of 0 and stays
      // a formula of the list, as a typed one that raised does: table changes go on rewriting
      // it, and a document holding it loads into the same state.
    }
  }
  NewPass();
}

void TGridFormulas::ResetFormula(int Index, int Count, TFormulaShift Change, bool ClampToBody,
                                 bool Recalc) {
  const bool deletion = Change == fsRowsDeleted || Change == fsColsDeleted;
  const int lastBodyRow = grid_.Rows() - grid_.FooterRows() - 1;
  bool changed = false;
  const bool rewritten = grid_.RewriteFormulaTexts([&](const WideString& Text) {
    if (NamesAboveOrBelow(Text.mid(1))) changed = true;
    if (deletion && ReadsWholeLines(Text, Change == fsRowsDeleted)) changed = true;
    WideString result = ClampToBody ? ClampFormulaRows(Text, lastBodyRow)
                                    : ShiftFormulaReferences(Text, Index, Count, Change);
    // An insert too may push a reference off the table: the formula's value is its error now.
    if (result != Text && result.contains(InvalidReference)) changed = true;
    return result;
  });
  RegisterFormulas();
  changed = changed || (rewritten && deletion && !ClampToBody);
  if (!Recalc) return;
  // The new lines are blank cells inside every range that reaches across them: the formulas
  // reading them, and theirs in turn, change as a typed cell's would.
  if (!deletion && !ClampToBody && grid_.UpdateCount() == 0) {
    std::vector<int> inserted(size_t(std::max(Count, 0)));
    std::iota(inserted.begin(), inserted.end(), Index);
    UpdateFormulaFromLines(inserted, Change == fsRowsInserted);
  }
  if (changed) grid_.UpdateFormula(false);
}

void TGridFormulas::RegisterFormulas() {
  // Every formula is registered: those of cells made when first read are made first, so that
  // none is made while the list of formula cells is walked.
  grid_.CellList()->MakeDeferredCells();
  // A walk under way keeps its marks on the cells.
  if (walks_ == 0) {
    dependants_.clear();
    ++dependantKeysChanged_;
  } else {
    for (TDependants& dependants : dependants_) dependants.Cells.clear();
  }
  for (TCellInfo* cell : grid_.FormulaCells().Cells())
    if (HasFormula(cell)) AddFormulaCellList(cell->Row(), cell->Col(), cell->StoredText());
}

}  // namespace qel
