#pragma once
// TfrmFilterTop10: the dialog that sets a column's top-10 filter, the largest or smallest
// entries, by a number of items or by a percentage of the rows.
#include "platform/windows/Forms.h"

namespace qel {

class TBevel;
class TButton;
class TComboBox;
class TCustomEdit;
class TLabel;
class TUpDown;

class TfrmFilterTop10 : public TForm {
 public:
  explicit TfrmFilterTop10(TComponent* AOwner);

  TLabel* Label1() const { return label1_; }
  TBevel* Bevel1() const { return bevel1_; }
  // Entry 0 the largest, 1 the smallest.
  TComboBox* cbbOption() const { return cbbOption_; }
  // Entry 0 items, 1 percent.
  TComboBox* cbbRange() const { return cbbRange_; }
  TButton* btnOK() const { return btnOK_; }
  TButton* btnCancel() const { return btnCancel_; }
  TCustomEdit* edtValue() const { return edtValue_; }
  TUpDown* udValue() const { return udValue_; }

 private:
  TLabel* label1_;
  TBevel* bevel1_;
  TComboBox* cbbOption_;
  TComboBox* cbbRange_;
  TButton* btnOK_;
  TButton* btnCancel_;
  TCustomEdit* edtValue_;
  TUpDown* udValue_;
};

}  // namespace qel
