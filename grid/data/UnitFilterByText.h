#pragma once
// TfrmFilterByText: the dialog that sets a column's filter by text, a check list of the
// column's distinct texts between an entry for every text (node 0) and one for blank cells
// (the last node).
#include "platform/windows/Forms.h"

namespace qel {

class TButton;
class TCheckTreeView;

class TfrmFilterByText : public TForm {
 public:
  explicit TfrmFilterByText(TComponent* AOwner);

  TButton* btnOK() const { return btnOK_; }
  TButton* btnCancel() const { return btnCancel_; }
  TCheckTreeView* Tree() const { return tree_; }

 protected:
  // Once the form shows, checking a node keeps node 0 and the others in step; the nodes added
  // and checked before do not.
  void Dispatch(TMessage& Message) override;

 private:
  // Node 0 checks or unchecks every other node; any other node checks node 0 exactly when
  // every node after it is checked.
  void OnToggleNode(int Node);
  TButton* btnOK_;
  TButton* btnCancel_;
  TCheckTreeView* tree_;
  bool updating_ = true;  // toggles are not followed while set
};

}  // namespace qel
