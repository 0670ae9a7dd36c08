// The dialogs behind the Cell page's editor rows: font, picture, items and barcode. Each opens
// on the selected cell and, confirmed, writes its result into the selected cell and every cell
// of the selected block.
#include "designer/BarCodeEdit.h"
#include "designer/DesignGrid.h"
#include "designer/GraphiEdit.h"
#include "designer/ItemsEdit.h"
#include "foundation/QelConsts.h"
#include "graphics/QelDialogs.h"
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/SysUtils.h"
#include "platform/drawing/Picture.h"

namespace qel {

void TfrmDesign::SelFont() {
  if (!NeedCurrentCell()) return;
  FontDialog->SetFont(QelGrid1->GetSelCell()->Font());
  if (FontDialog->Execute()) ApplyToCells([this](TCellInfo& c) { c.SetFont(FontDialog->Font()); });
  FocusGrid();
}

void TfrmDesign::SelGraphic() {
  if (!NeedCurrentCell()) return;
  TPictureEditor editor(this);
  editor.SetPicture(QelGrid1->GetSelCell()->Graphic());
  if (editor.Execute()) ApplyToCells([&editor](TCellInfo& c) { c.SetGraphic(editor.Picture()); });
}

void TfrmDesign::SelItems() {
  if (!NeedCurrentCell()) return;
  TItemEditForm form(this);
  form.SetCaption(LoadResString(SStringsEditor));
  form.Memo->Lines()->Assign(QelGrid1->GetSelCell()->Items());
  form.UpdateStatus();
  if (form.ShowModal() != mrOk) return;
  TQelStrings items;
  items.Assign(form.Memo->Lines());
  ApplyToCells([&items](TCellInfo& c) { c.SetItems(&items); });
}

namespace {

constexpr int Angles[] = {0, 90, 180, 270};

}  // namespace

// An angle the dialog does not offer opens as 0 degrees; the ratio opens as its whole part.
void TfrmDesign::SelBarCode() {
  if (!NeedCurrentCell()) return;
  TBarCodeEditorDlg dialog(this);
  TCellInfo* cell = QelGrid1->GetSelCell();
  TRadioButton* angles[] = {dialog.rdbAngle0, dialog.rdbAngle90, dialog.rdbAngle180, dialog.rdbAngle270};
  dialog.SetCellFont(cell->Font());
  dialog.edtCode->SetText(cell->Text());
  dialog.cbbType->SetItemIndex(int(cell->BarCode_Typ()));
  dialog.chkSum->SetChecked(cell->BarCode_Checksum());
  dialog.chkShowText->SetChecked(cell->BarCode_ShowText());
  dialog.udRatio->SetPosition(int(cell->BarCode_Ratio()));
  dialog.rdbAngle0->SetChecked(true);
  for (int i = 0; i < 4; ++i)
    if (cell->BarCode_Angle() == Angles[i]) angles[i]->SetChecked(true);
  if (dialog.ShowModal() == mrOk) {
    int angle = -1;
    for (int i = 3; i >= 0; --i)
      if (angles[i]->Checked()) angle = Angles[i];
    const WideString code = dialog.edtCode->Text();
    const auto type = TzvbBarcodeType(dialog.cbbType->ItemIndex());
    const bool sum = dialog.chkSum->Checked(), text = dialog.chkShowText->Checked();
    const double ratio = dialog.udRatio->Position();
    ApplyToCells([&](TCellInfo& c) {
      c.SetValueType(vtBarCode);
      c.SetText(code);
      c.SetBarCode_Typ(type);
      c.SetBarCode_Checksum(sum);
      c.SetBarCode_ShowText(text);
      c.SetBarCode_Ratio(ratio);
      if (angle >= 0) c.SetBarCode_Angle(angle);
    });
  }
  FocusGrid();
}

}  // namespace qel
