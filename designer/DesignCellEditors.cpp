// The dialogs behind the Cell page's editor rows: font, picture, items and barcode. Each opens
// on the selected cell and, confirmed, writes its result into the selected cell and every cell
// of the selected block. The Column page's barcode row opens the same barcode dialog and writes
// into the current column and the block's columns.
#include <type_traits>

#include "designer/BarCodeEdit.h"
#include "designer/DesignGrid.h"
#include "designer/GraphiEdit.h"
#include "designer/ItemsEdit.h"
#include "foundation/QelConsts.h"
#include "graphics/QelDialogs.h"
#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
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

// What the barcode dialog was confirmed with.
struct TBarCodeChoice {
  WideString Code;
  TzvbBarcodeType Type = TzvbBarcodeType(0);
  bool Sum = false, ShowText = false;
  double Ratio = 0;
  int Angle = -1;  // -1: no angle button checked, the angle stays

  // A column takes the settings but not the code text, which is each cell's own.
  template <typename Target>
  void ApplyTo(Target& T) const {
    T.SetValueType(vtBarCode);
    if constexpr (std::is_same_v<Target, TCellInfo>) T.SetText(Code);
    T.SetBarCode_Typ(Type);
    T.SetBarCode_Checksum(Sum);
    T.SetBarCode_ShowText(ShowText);
    T.SetBarCode_Ratio(Ratio);
    if (Angle >= 0) T.SetBarCode_Angle(Angle);
  }
};

// The barcode dialog filled from Cell; false when it was not confirmed. An angle the dialog
// does not offer opens as 0 degrees; the ratio opens as its whole part.
bool RunBarCodeDialog(TfrmDesign& Owner, TCellInfo& Cell, TBarCodeChoice& Choice) {
  TBarCodeEditorDlg dialog(&Owner);
  TRadioButton* angles[] = {dialog.rdbAngle0, dialog.rdbAngle90, dialog.rdbAngle180, dialog.rdbAngle270};
  dialog.SetCellFont(Cell.Font());
  dialog.edtCode->SetText(Cell.Text());
  dialog.cbbType->SetItemIndex(int(Cell.BarCode_Typ()));
  dialog.chkSum->SetChecked(Cell.BarCode_Checksum());
  dialog.chkShowText->SetChecked(Cell.BarCode_ShowText());
  dialog.udRatio->SetPosition(int(Cell.BarCode_Ratio()));
  dialog.rdbAngle0->SetChecked(true);
  for (int i = 0; i < 4; ++i)
    if (Cell.BarCode_Angle() == Angles[i]) angles[i]->SetChecked(true);
  if (dialog.ShowModal() != mrOk) return false;
  for (int i = 3; i >= 0; --i)
    if (angles[i]->Checked()) Choice.Angle = Angles[i];
  Choice.Code = dialog.edtCode->Text();
  Choice.Type = TzvbBarcodeType(dialog.cbbType->ItemIndex());
  Choice.Sum = dialog.chkSum->Checked();
  Choice.ShowText = dialog.chkShowText->Checked();
  Choice.Ratio = dialog.udRatio->Position();
  return true;
}

}  // namespace

void TfrmDesign::SelBarCode() {
  if (!NeedCurrentCell()) return;
  TBarCodeChoice choice;
  if (RunBarCodeDialog(*this, *QelGrid1->GetSelCell(), choice)) {
    ApplyToCells([&choice](TCellInfo& c) { choice.ApplyTo(c); });
  }
  FocusGrid();
}

void TfrmDesign::SelColumnBarCode() {
  if (!NeedCurrentCell()) return;
  TBarCodeChoice choice;
  if (RunBarCodeDialog(*this, *QelGrid1->GetSelCell(), choice)) {
    SetModifiedTrue();
    ForColumns([this, &choice](int c) { choice.ApplyTo(*QelGrid1->Columns(c)); });
  }
  FocusGrid();
}

}  // namespace qel
