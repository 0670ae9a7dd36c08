#pragma once
// TfrmCustomFilter: the dialog that sets a column's custom filter, one or two conditions with
// their values, joined by and or by or, compared as texts or as numbers.
#include "platform/windows/Forms.h"

namespace qel {

class TBevel;
class TButton;
class TCheckBox;
class TComboBox;
class TCustomEdit;
class TLabel;
class TRadioButton;

class TfrmCustomFilter : public TForm {
 public:
  explicit TfrmCustomFilter(TComponent* AOwner);

  TLabel* lblShowRows() const { return lblShowRows_; }
  TBevel* Bevel1() const { return bevel1_; }
  // The conditions: entry 0 none, then the conditions in the order of their ordinals.
  TComboBox* cbbOption1() const { return cbbOption1_; }
  TCustomEdit* edtValue1() const { return edtValue1_; }
  TComboBox* cbbOption2() const { return cbbOption2_; }
  TCustomEdit* edtValue2() const { return edtValue2_; }
  TRadioButton* rdbAnd() const { return rdbAnd_; }
  TRadioButton* rdbOR() const { return rdbOR_; }
  TButton* btnOK() const { return btnOK_; }
  TButton* btnCancel() const { return btnCancel_; }
  TCheckBox* chbNumber() const { return chbNumber_; }

 private:
  TLabel* lblShowRows_;
  TBevel* bevel1_;
  TComboBox* cbbOption1_;
  TCustomEdit* edtValue1_;
  TComboBox* cbbOption2_;
  TCustomEdit* edtValue2_;
  TRadioButton* rdbAnd_;
  TRadioButton* rdbOR_;
  TButton* btnOK_;
  TButton* btnCancel_;
  TCheckBox* chbNumber_;
};

}  // namespace qel
