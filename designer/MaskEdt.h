#pragma once
// TfrmMasks: the input-mask editor. The mask text, its blank character and whether literals are
// saved edit one another: changing the mask shows its flag and blank, and changing the flag or
// the blank rewrites the mask's tail. A test field applies the mask as typed; a list of samples
// fills in a mask at a click.
#include <QString>

#include "platform/windows/Forms.h"

namespace qel {

class TButton;
class TCheckBox;
class TCustomEdit;
class TCustomListBox;
class TCustomMaskEdit;
class TLabel;

// The mask text's rules, as the editor reads a mask "mask;save;blank".
namespace MaskText {
// Whether position I (1-based) of S is an unescaped field separator in S's tail.
bool IsSeparator(const QString& S, int I);
// The position (1-based) of the separator before the save-literals flag; 0 for none.
int SaveFieldPosition(const QString& S);
// Whether S ends with a blank field (";x" at the end after another separator).
bool EndsWithBlankField(const QString& S);
// Whether the mask saves its literals, and its blank character.
bool SavesLiterals(const QString& S);
QChar Blank(const QString& S);
}  // namespace MaskText

class TfrmMasks : public TForm {
 public:
  explicit TfrmMasks(TComponent* AOwner);

  // Takes a sample item "name | sample | mask".
  void SelMask(const QString& S);
  void lsbSampleClick();
  void edtInputChange();
  void edtChrBlankChange();
  void chkSaveClick(TObject* Sender);

  TCustomEdit* edtInput;
  TCustomEdit* edtChrBlank;
  TCheckBox* chkSave;
  TCustomMaskEdit* edtTest;
  TCustomListBox* lsbSample;
  TButton* btnOK;
  TButton* btnCancel;

 private:
  void DrawSample(int Index, const TRect& Rect);
  bool updating_ = false;
};

}  // namespace qel
