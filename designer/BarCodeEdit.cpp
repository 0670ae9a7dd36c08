// The barcode editor and its preview.
#include "designer/BarCodeEdit.h"

#include "foundation/QelConsts.h"
#include "graphics/DialogLayout.h"
#include "grid/view/QelGrids.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/SysUtils.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Picture.h"
#include "platform/windows/ExtCtrls.h"

namespace qel {

namespace {

// Lets the user enter a code and its options and shows the resulting barcode as a live preview.
// The controls themselves hold the settings: BarCodeInfo gathers them into one record on demand,
// and Draw renders that record into the preview image. Edits, type changes and clicks on the
// options all lead to Draw, as does showing the form. Draw does nothing while updating_ is set,
// and FormShow clears that flag before the first preview.
constexpr const char* TypeNames =
    "Code_2_5_interleaved;Code_2_5_industrial;Code_2_5_matrix;Code39;Code39Extended;Code128;Code128A;"
    "Code128B;Code128C;Code93;Code93Extended;CodeMSI;CodePostNet;CodeCodabar;CodeEAN8;CodeEAN13;"
    "CodeUPC_A;CodeUPC_E0;CodeUPC_E1;CodeUPC_Supp2;CodeUPC_Supp5;CodeEAN128;CodeEAN128A;CodeEAN128B;"
    "CodeEAN128C";

template <typename Control>
Control* Captioned(TWinControl& Parent, int Left, int Top, int Width, int Height, TQelStringId Caption) {
  auto* control = AddControl<Control>(Parent, Left, Top, Width, Height);
  control->SetCaption(LoadResString(Caption));
  return control;
}

// A lowered box with its caption in its top-left corner, as a group box shows it.
TPanel* AddGroup(TWinControl& Parent, int Left, int Top, int Width, int Height, TQelStringId Caption) {
  // Controls put in the group are placed relative to this panel, not the form: chkSum at 12, 20 in
  // the options group at 8, 68 lies at about 20, 88 of the form.
  auto* group = AddControl<TPanel>(Parent, Left, Top, Width, Height);
  group->SetBevelOuter(bvLowered);
  Captioned<TLabel>(*group, 6, 2, -1, -1, Caption);
  return group;
}

}  // namespace

TBarCodeEditorDlg::TBarCodeEditorDlg(TComponent* AOwner) : TForm(AOwner), cellFont_(std::make_unique<TFont>()) {
  SetUpDialog(*this, 539, 290, LoadResString(SBarCodeEditor));
  SetPosition(poScreenCenter);
  SetDialogFont(*this, SPicFormFontName, SPicFormFontSize);
  lblCode = Captioned<TLabel>(*this, 8, 12, -1, -1, SCodeLabel);
  edtCode = AddControl<TCustomEdit>(*this, 72, 8, 200, 21);
  lblType = Captioned<TLabel>(*this, 8, 40, -1, -1, SBarCodeTypeLabel);
  cbbType = AddControl<TComboBox>(*this, 72, 36, 200, 21);
  FillItems(*cbbType->Items(), QString::fromLatin1(TypeNames));
  cbbType->SetItemIndex(bcCodeEAN13);
  grpOptions = AddGroup(*this, 8, 68, 264, 88, SGrpOptions);
  chkSum = Captioned<TCheckBox>(*grpOptions, 12, 20, 120, 17, SCheckSumLabel);
  chkShowText = Captioned<TCheckBox>(*grpOptions, 12, 42, 120, 17, SShowTextLabel);
  chkShowText->SetChecked(true);
  lblRatio = Captioned<TLabel>(*grpOptions, 144, 22, -1, -1, SRatioLabel);
  edtRatio = AddControl<TCustomEdit>(*grpOptions, 184, 18, 41, 21);
  edtRatio->SetText(QStringLiteral("2"));
  udRatio = AddControl<TUpDown>(*grpOptions, 225, 18, 16, 21);
  udRatio->SetMin(0);
  udRatio->SetAssociate(edtRatio);
  udRatio->SetPosition(2);
  grpAngle = AddGroup(*this, 8, 164, 264, 80, SGrpAngle);
  // The four angle buttons share this panel as parent, which makes them exclude one another.
  rdbAngle0 = Captioned<TRadioButton>(*grpAngle, 12, 20, 100, 17, SAngle0);
  rdbAngle90 = Captioned<TRadioButton>(*grpAngle, 132, 20, 100, 17, SAngle90);
  rdbAngle180 = Captioned<TRadioButton>(*grpAngle, 12, 48, 100, 17, SAngle180);
  rdbAngle270 = Captioned<TRadioButton>(*grpAngle, 132, 48, 100, 17, SAngle270);
  rdbAngle0->SetChecked(true);
  pnlPreview = AddControl<TPanel>(*this, 284, 8, 247, 236);
  pnlPreview->SetBevelOuter(bvNone);
  pnlPreview->SetColor(clWindow);
  pnlPreview->SetBorderWidth(5);
  imgBarCode = AddControl<TImage>(*pnlPreview, 5, 5, 237, 226);
  OKButton = AddDialogButton(*this, true, 372, 256, 25);
  CancelButton = AddDialogButton(*this, false, 456, 256, 25);
  // Connected last, when the controls that Draw reads exist and have their starting values, so the
  // settings made above do not run these handlers.
  auto draw = [this](TObject*) { Draw(); };
  edtCode->OnChange = draw;
  cbbType->OnChange = draw;
  edtRatio->OnChange = draw;
  for (TButtonControl* box : std::initializer_list<TButtonControl*>{chkSum, chkShowText, rdbAngle0, rdbAngle90,
                                                                    rdbAngle180, rdbAngle270})
    box->OnClick = draw;
}

TBarCodeEditorDlg::~TBarCodeEditorDlg() = default;

// Copies the font's settings into the dialog's own object. It does not redraw, so a font set while
// the form shows appears only at the next Draw.
void TBarCodeEditorDlg::SetCellFont(const TFont* Font) { cellFont_->Assign(Font); }

TBarCodeInfo TBarCodeEditorDlg::BarCodeInfo() const {
  TBarCodeInfo info;
  info.Text = WideToAnsi(edtCode->Text());
  info.Modul = 1;
  // Text that is not a whole number, such as an empty box during typing, counts as 2.
  info.Ratio = StrToIntDef(edtRatio->Text(), 2);
  // The list index is cast straight to the type, so TypeNames must keep the order of
  // TzvbBarcodeType; CodeEAN13, for example, is entry 15. With nothing selected the index is -1,
  // which max turns into the first entry.
  info.Typ = TzvbBarcodeType(std::max(0, cbbType->ItemIndex()));
  info.Checksum = chkSum->Checked();
  info.CheckSumMethod = csmModulo10;
  info.Angle = rdbAngle0->Checked() ? 0 : rdbAngle90->Checked() ? 90 : rdbAngle180->Checked() ? 180 : rdbAngle270->Checked() ? 270 : 0;
  info.Color = clWhite;
  info.ColorBar = clBlack;
  info.ShowText = chkShowText->Checked();
  // A quarter turn swaps the sides, so the size is given as before turning: the 237 x 226 image
  // asks for 237 wide at 0 degrees, but 226 wide and 237 high at 90.
  const bool turned = info.Angle == 90 || info.Angle == 270;
  info.Width = turned ? imgBarCode->Height() : imgBarCode->Width();
  info.Height = turned ? imgBarCode->Width() : imgBarCode->Height();
  return info;
}

void TBarCodeEditorDlg::Draw() {
  if (updating_) return;
  TBitmap bitmap;
  try {
    // Drawn into a local bitmap first, so a false result also leaves the shown picture untouched.
    if (!DrawBarCodeEx(cellFont_.get(), &bitmap, bitmap.Canvas(), BarCodeInfo())) return;
  } catch (const EQelError&) {
    return;  // a code the symbology cannot take: the last good preview stays while it is typed
  }
  imgBarCode->Picture()->Assign(&bitmap);
}

void TBarCodeEditorDlg::FormShow() {
  updating_ = false;
  Draw();
}

void TBarCodeEditorDlg::Dispatch(TMessage& Message) {
  TForm::Dispatch(Message);
  // The message comes on hiding as well as on showing, hence the Showing test; the base class
  // handles it first.
  if (Message.Msg == CM_SHOWINGCHANGED && Showing()) FormShow();
}

}  // namespace qel
