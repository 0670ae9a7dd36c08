/*
 * Builds the custom filter dialog in code, placing its controls at fixed positions. Two rows, at
 * 40 and 85, each pair a condition list with a value box, and the and/or buttons sit between them
 * at 64.
 */
#include "grid/data/CustomFilter.h"

#include "graphics/DialogLayout.h"
#include "platform/controls/StdCtrls.h"
#include "platform/windows/ExtCtrls.h"

namespace qel {

namespace {
// The widths fit the fixed left edges: a list ends at 8 + 169 = 177, before the value box at 200,
// and the first radio button ends at 30 + 70 = 100, before the second at 110.
constexpr int ConditionWidth = 169;
constexpr int ValueWidth = 193;
constexpr int RadioWidth = 70;

// A condition list: an empty entry for none, then the conditions, the empty one selected.
TComboBox* AddConditionList(TForm& Form, int Top) {
  auto* list = AddControl<TComboBox>(Form, 8, Top, ConditionWidth);
  // The leading semicolon makes the empty entry 0, so the first condition of the resource text is
  // item 1.
  FillItems(*list->Items(), QStringLiteral(";") + LoadResString(SCustomFilterCondition));
  list->SetItemIndex(0);
  return list;
}

TRadioButton* AddJoin(TForm& Form, int Left, TQelStringId Caption) {
  auto* radio = AddControl<TRadioButton>(Form, Left, 64, RadioWidth);
  radio->SetCaption(LoadResString(Caption));
  return radio;
}
}  // namespace

TfrmCustomFilter::TfrmCustomFilter(TComponent* AOwner) : TForm(AOwner) {
  SetUpDialog(*this, 414, 189, LoadResString(SCustomFilterDlgCaption));
  lblShowRows_ = AddControl<TLabel>(*this, 6, 6);
  lblShowRows_->SetCaption(LoadResString(SCustomFilterShowCaption));
  bevel1_ = AddControl<TBevel>(*this, 7, 30, 402, 2);
  bevel1_->SetShape(bsTopLine);
  cbbOption1_ = AddConditionList(*this, 40);
  edtValue1_ = AddControl<TCustomEdit>(*this, 200, 40, ValueWidth);
  cbbOption2_ = AddConditionList(*this, 85);
  edtValue2_ = AddControl<TCustomEdit>(*this, 200, 85, ValueWidth);
  rdbAnd_ = AddJoin(*this, 30, SCustomFilterAnd);
  rdbOR_ = AddJoin(*this, 110, SCustomFilterOr);
  btnOK_ = AddDialogButton(*this, true, 252, 162, 21);
  btnCancel_ = AddDialogButton(*this, false, 332, 162, 21);
  chbNumber_ = AddControl<TCheckBox>(*this, 8, 128);
  chbNumber_->SetCaption(LoadResString(SCustomFilterNumber));
  // One join is chosen from the start, so the dialog opens with "and".
  rdbAnd_->SetChecked(true);
  SetDialogFont(*this, SCustomFilterFontName, SCustomFilterFontSize);
}

}  // namespace qel

