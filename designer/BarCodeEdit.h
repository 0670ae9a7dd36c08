#pragma once
// TBarCodeEditorDlg: sets a cell's barcode, symbology, code, checksum, text line, bar ratio and
// rotation, with a live preview drawn in the cell's font. The caller gives the font and fills
// the controls before showing; the first preview is drawn when the dialog shows.
#include <memory>

#include "platform/windows/Forms.h"

namespace qel {

class TButton;
class TCheckBox;
class TComboBox;
class TCustomEdit;
class TFont;
class TImage;
class TLabel;
class TPanel;
class TRadioButton;
class TUpDown;
struct TBarCodeInfo;

class TBarCodeEditorDlg : public TForm {
 public:
  explicit TBarCodeEditorDlg(TComponent* AOwner);
  ~TBarCodeEditorDlg() override;

  void SetCellFont(const TFont* Font);
  const TFont& CellFont() const { return *cellFont_; }
  // What the controls describe, sized for the preview.
  TBarCodeInfo BarCodeInfo() const;
  // The preview; nothing before the dialog shows. A barcode that cannot be drawn leaves the
  // former picture.
  void Draw();
  void FormShow();

  TLabel* lblCode;
  TCustomEdit* edtCode;
  TLabel* lblType;
  TComboBox* cbbType;
  TPanel* grpOptions;
  TCheckBox* chkSum;
  TCheckBox* chkShowText;
  TLabel* lblRatio;
  TCustomEdit* edtRatio;
  TUpDown* udRatio;
  TPanel* grpAngle;
  TRadioButton* rdbAngle0;
  TRadioButton* rdbAngle90;
  TRadioButton* rdbAngle180;
  TRadioButton* rdbAngle270;
  TPanel* pnlPreview;
  TImage* imgBarCode;
  TButton* OKButton;
  TButton* CancelButton;

 protected:
  void Dispatch(TMessage& Message) override;

 private:
  std::unique_ptr<TFont> cellFont_;
  bool updating_ = true;
};

}  // namespace qel
