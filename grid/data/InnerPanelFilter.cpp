// The title panel's filter dialogs: each opens filled from the column's filter and writes the
// column only when the user confirms.
#include <algorithm>
#include <memory>

#include "grid/data/CustomFilter.h"
#include "grid/data/FilterTexts.h"
#include "grid/data/FilterTop10.h"
#include "grid/data/UnitFilterByText.h"
#include "grid/view/QelGrids.h"
#include "platform/controls/ComCtrls.h"

namespace qel {

namespace {

// Fills the form only when the column already carries this kind of filter; otherwise the form
// keeps its own starting values. Cancelling returns before the column is touched.
bool EditTop10Filter(TComponent* Owner, TQelColumn& Column) {
  auto form = std::make_unique<TfrmFilterTop10>(Owner);
  if (Column.FilterType() == ftTop10) {
    // Entry 0 means largest here and by items below. Reading back tests for 0 alone, so an index
    // of -1 (nothing selected) counts like entry 1.
    form->cbbOption()->SetItemIndex(Column.Top10Largest() ? 0 : 1);
    form->udValue()->SetPosition(Column.Top10Count());
    form->cbbRange()->SetItemIndex(Column.Top10ByItems() ? 0 : 1);
  }
  if (form->ShowModal() != mrOk) return false;
  Column.SetTop10Filter(form->cbbOption()->ItemIndex() == 0, form->udValue()->Position(), form->cbbRange()->ItemIndex() == 0);
  return true;
}

// A stored condition beyond the last one counts as none, so it selects the empty entry.
int ConditionEntry(TFilterCondition Condition) { return Condition <= fcDoesNotContain ? Condition : fcNone; }

// The list's entries must stand in the order of the condition values, since the index is cast
// directly. With nothing selected, ItemIndex is -1 and is raised to 0.
TFilterCondition EntryCondition(const TComboBox& List) {
  return static_cast<TFilterCondition>(std::max(0, List.ItemIndex()));
}

bool EditCustomFilter(TComponent* Owner, TQelColumn& Column) {
  auto form = std::make_unique<TfrmCustomFilter>(Owner);
  if (Column.FilterType() == ftCustom) {
    form->cbbOption1()->SetItemIndex(ConditionEntry(Column.FilterCondition1()));
    form->cbbOption2()->SetItemIndex(ConditionEntry(Column.FilterCondition2()));
    form->edtValue1()->SetText(Column.FilterValue1());
    form->edtValue2()->SetText(Column.FilterValue2());
    // Both buttons are set from the one flag, but on confirmation only rdbAnd is read back.
    form->rdbAnd()->SetChecked(Column.FilterJoinAnd());
    form->rdbOR()->SetChecked(!Column.FilterJoinAnd());
    form->chbNumber()->SetChecked(Column.FilterNumeric());
  }
  if (form->ShowModal() != mrOk) return false;
  Column.SetCustomFilter(EntryCondition(*form->cbbOption1()), form->edtValue1()->Text(), form->rdbAnd()->Checked(),
                         EntryCondition(*form->cbbOption2()), form->edtValue2()->Text(), form->chbNumber()->Checked());
  return true;
}

// Works on a collected copy of the texts, so cancelling leaves the column's list as it was. Unlike
// the other two dialogs, it fills the form whatever filter the column has now.
bool EditFilterByText(TComponent* Owner, TCustomQelGrid& Grid, TQelColumn& Column) {
  TFilterTexts texts = TFilterTexts::Collect(Grid, Column.Index());
  auto form = std::make_unique<TfrmFilterByText>(Owner);
  TCheckTreeView& tree = *form->Tree();
  // Node i must stay text i, because the loop after the dialog pairs them by index alone. A state
  // other than Shown appears unchecked, and confirming turns it into NotShown.
  for (int i = 0; i < texts.Count(); ++i) tree.SetChecked(tree.AddNode(texts.Text(i)), texts.State(i) == TFilterTexts::Shown);
  if (form->ShowModal() != mrOk) return false;
  for (int i = 0; i < texts.Count(); ++i) texts.SetState(i, tree.Checked(i) ? TFilterTexts::Shown : TFilterTexts::NotShown);
  texts.AssignTo(*Column.TextFilterList());
  return true;
}

}  // namespace

// True means the user confirmed and the column was written. A null column, a kind without a dialog
// and a cancelled dialog all give false.
bool TInnerPanel::GetCustomFilter(TQelColumn* Column, int Kind) {
  if (!Column) return false;
  switch (Kind) {
    case ftTop10: return EditTop10Filter(this, *Column);
    case ftCustom: return EditCustomFilter(this, *Column);
    case ftByText: return EditFilterByText(this, *grid_, *Column);
    default: return false;
  }
}

}  // namespace qel
