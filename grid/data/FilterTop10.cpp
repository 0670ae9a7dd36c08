/*
 * Lays out the top-10 filter dialog at fixed positions and gives it its starting choices: the
 * first entry of both lists and a value of 10.
 */
#include "grid/data/FilterTop10.h"

#include "graphics/DialogLayout.h"
#include "platform/controls/ComCtrls.h"
#include "platform/windows/ExtCtrls.h"

namespace qel {

TfrmFilterTop10::TfrmFilterTop10(TComponent* AOwner) : TForm(AOwner) {
  SetUpDialog(*this, 341, 96, LoadResString(STop10FilterDlgCaption));
  label1_ = AddControl<TLabel>(*this, 8, 9);
  label1_->SetCaption(LoadResString(STop10FilterShowCaption));
  bevel1_ = AddControl<TBevel>(*this, 36, 15, 302, 2);
  bevel1_->SetShape(bsTopLine);
  cbbOption_ = AddControl<TComboBox>(*this, 24, 26, 66);
  // The string names run crosswise to the members: this list takes STop10FilterRanges, and
  // cbbRange_ takes STop10FilterOptions.
  FillItems(*cbbOption_->Items(), LoadResString(STop10FilterRanges));
  cbbRange_ = AddControl<TComboBox>(*this, 236, 28, 96);
  FillItems(*cbbRange_->Items(), LoadResString(STop10FilterOptions));
  btnOK_ = AddDialogButton(*this, true, 183, 71, 21);
  btnCancel_ = AddDialogButton(*this, false, 263, 71, 21);
  edtValue_ = AddControl<TCustomEdit>(*this, 103, 27, 106);
  // Starts at the edit's right edge, 103 + 106 = 209, so moving or resizing one means adjusting
  // the other.
  udValue_ = AddControl<TUpDown>(*this, 209, 27);
  udValue_->SetAssociate(edtValue_);
  udValue_->SetPosition(10);
  cbbOption_->SetItemIndex(0);
  cbbRange_->SetItemIndex(0);
  SetDialogFont(*this, STop10FilterFontName, STop10FilterFontSize);
}

}  // namespace qel
