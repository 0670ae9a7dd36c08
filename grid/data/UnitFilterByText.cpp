/*
 * Builds the dialog's buttons and check tree, and sends node toggles through one handler that
 * keeps node 0 and the rest in agreement.
 */
#include "grid/data/UnitFilterByText.h"

#include "graphics/DialogLayout.h"
#include "platform/controls/ComCtrls.h"

namespace qel {

TfrmFilterByText::TfrmFilterByText(TComponent* AOwner) : TForm(AOwner) {
  SetUpDialog(*this, 323, 346, QStringLiteral("按文本筛选"));
  btnOK_ = AddDialogButton(*this, true, 77, 312, 25);
  btnCancel_ = AddDialogButton(*this, false, 165, 312, 25);
  tree_ = AddControl<TCheckTreeView>(*this, 8, 8, 305, 289);
  tree_->OnToggleNode = [this](TObject*, int Node) { OnToggleNode(Node); };
  SetDialogFont(*this, SCustomFilterFontName, SCustomFilterFontSize);
}

void TfrmFilterByText::Dispatch(TMessage& Message) {
  TForm::Dispatch(Message);
  if (Message.Msg == CM_SHOWINGCHANGED) updating_ = !Showing();
}

void TfrmFilterByText::OnToggleNode(int Node) {
  if (updating_) return;
  // SetChecked may raise OnToggleNode again; the flag makes such a nested call return at once.
  updating_ = true;
  const int count = tree_->NodeCount();
  bool allChecked = true;
  for (int i = 1; i < count; ++i) {
    if (Node == 0) tree_->SetChecked(i, tree_->Checked(0));
    allChecked = allChecked && tree_->Checked(i);
  }
  // With nodes 0 to 3, unchecking node 2 makes allChecked false and unchecks node 0.
  if (Node != 0) tree_->SetChecked(0, allChecked);
  updating_ = false;
}

}  // namespace qel
