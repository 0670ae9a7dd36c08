// TInnerPanel: the filter menu of a column's filter button. Each kind of filter is a radio item
// whose Tag is the kind; the kinds that need more (the largest values, conditions, a choice of
// texts) ask for it in their dialog first, and a cancelled dialog changes nothing.
#include "foundation/QelConsts.h"
#include "grid/editing/InnerPanel.h"
#include "platform/windows/Menus.h"

namespace qel {
namespace {

struct TFilterEntry {
  TQelStringId Text;
  TFilterType Kind;
};

const TFilterEntry kRadioEntries[] = {
    {SFilterAll, ftAll},       {SFilterTop10, ftTop10},         {SFilterCustom, ftCustom},
    {SFilterEmpty, ftBlanks},  {SFilterNoEmpty, ftNonBlanks},
};

bool AsksFirst(TFilterType Kind) { return Kind == ftTop10 || Kind == ftCustom || Kind == ftByText; }

}  // namespace

void TInnerPanel::CreateMenus() {
  delete filterMenu_;
  filterMenu_ = new TPopupMenu(this);
  const auto add = [this](const QString& Caption, int Tag, bool Radio, int Group) {
    auto* item = new TMenuItem(filterMenu_);
    item->SetCaption(Caption);
    item->SetTag(Tag);
    item->SetRadioItem(Radio);
    item->SetGroupIndex(Group);
    if (Caption != QStringLiteral("-")) item->OnClick = [this](TObject* Sender) { ClickMenu(Sender); };
    filterMenu_->Items()->Add(item);
  };
  for (const TFilterEntry& entry : kRadioEntries) add(LoadResString(entry.Text), entry.Kind, true, 1);
  add(QStringLiteral("-"), 0, false, 0);
  add(LoadResString(SCustomFilterMore), ftByText, false, 3);
}

// Below the button, the column's present kind checked (the choice of texts has no item of its
// own to check).
void TInnerPanel::OpenFilterMenu() {
  const int col = filterCol_;
  CreateMenus();
  filterMenu_->SetTag(col);
  const TFilterType kind = grid_->Columns(col)->FilterType();
  if (kind != ftByText) filterMenu_->Items()->Items(kind)->SetChecked(true);
  const TPoint at = ClientToScreen({FilterButtonRect(col).Left, Height()});
  filterMenu_->Popup(at.X, at.Y);
}

// The rows are filtered again even when the kind stays, so that the column's new texts count.
// A bound record being edited is posted before anything changes: when the database refuses it,
// the column keeps the filter its rows show.
void TInnerPanel::ClickMenu(TObject* Sender) {
  const int col = static_cast<int>(filterMenu_ ? filterMenu_->Tag() : -1);
  if (col < 0 || col >= grid_->Cols()) return;
  TQelColumn* column = grid_->Columns(col);
  const auto kind = static_cast<TFilterType>(static_cast<TComponent*>(Sender)->Tag());
  if (!grid_->SettleAllRecords()) return;
  if (AsksFirst(kind) && !GetCustomFilter(column, kind)) return;
  if (column->FilterType() != kind) {
    column->SetFilterType(kind);
    grid_->UpdatePanelRect(2, grid_->GetCellRect(0, col));
  }
  grid_->DoFilter();
}

}  // namespace qel
