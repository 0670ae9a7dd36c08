#pragma once
// The print dialog of the preview: the printer (and its settings), the page range, the number
// of copies, collation and odd or even pages. It edits only its controls and the current
// printer; the preview copies the chosen values into its reports after OK. Leaving it with any
// answer but OK makes the printer that was current when it opened current again.
#include <QString>

#include "platform/windows/Forms.h"

namespace qel {

class TButton;
class TCheckBox;
class TComboBox;
class TCustomEdit;
class TGroupBox;
class TLabel;
class TPaintBox;
class TRadioButton;
class TUpDown;

class TfrmPrintSetting : public TForm {
 public:
  explicit TfrmPrintSetting(TComponent* AOwner);
  ~TfrmPrintSetting() override;

  // Shows the dialog; any answer but OK puts the printer that was current back.
  int Execute();

  TGroupBox *GroupBox1 = nullptr, *GroupBox2 = nullptr, *GroupBox3 = nullptr;
  TLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr;
  TComboBox* CB1 = nullptr;  // the printers, each with the printer glyph
  TButton* PropButton = nullptr;
  TRadioButton *RB1 = nullptr, *RB2 = nullptr, *RB3 = nullptr;
  TCustomEdit* E1 = nullptr;  // copies
  TCustomEdit* E2 = nullptr;  // page range
  TUpDown* UpDown1 = nullptr;
  TCheckBox* CollateCB = nullptr;
  TPaintBox* PB1 = nullptr;
  TComboBox* CB2 = nullptr;  // all, odd, even pages
  TButton *Button1 = nullptr, *Button2 = nullptr;

 private:
  void SelectPrinter(int Index);
  void PropertiesClick();
  void PaintCollation();
  int oldPrinterIndex_ = -1;
};

}  // namespace qel
