// The Column page: the dispatch of an edited row to the handler that sets one default of the
// focused cell's column (and of every column of the selected block, by the handler's pattern),
// and the dialogs behind its editor rows. The column setters carry a default on into the cells
// of the column that keep their own attributes.
#include "designer/DesignAttributes.h"
#include "designer/DesignGrid.h"
#include "designer/GraphiEdit.h"
#include "designer/ItemsEdit.h"
#include "designer/MaskEdt.h"
#include "designer/PropertyList.h"
#include "foundation/QelConsts.h"
#include "graphics/QelDialogs.h"
#include "grid/model/QelColumn.h"
#include "grid/model/QelColumnTitle.h"
#include "grid/view/QelGrids.h"
#include "platform/controls/Mask.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/SysUtils.h"
#include "platform/drawing/Picture.h"

namespace qel {

namespace {

// Shows "必须选择一个列" and answers false when no cell is current.
bool NeedFocusedColumn(TfrmDesign& D) {
  int row = 0, col = 0;
  if (D.CurrentCell(row, col)) return true;
  D.MessageBox(LoadResString(SNeedSelectAColumn), LoadResString(SErrorCaption), MB_ICONINFORMATION);
  return false;
}

TQelColumn& FocusedColumn(TfrmDesign& D) { return *D.QelGrid1->Columns(D.QelGrid1->GetRealCol()); }

}  // namespace

void TfrmDesign::OnColumnModify(int Index) {
  if (Updating) return;
  if (!NeedFocusedColumn(*this)) return;
  const QString key = ColumnPage()->PropName(Index).trimmed().toLower();
  const Variant value = ColumnPage()->GetPropValue(Index);
  SetModifiedTrue();
  DispatchColumnKey(key, value);
}

// The handlers leave the updating flag to the dispatcher: the field-name editor runs the name
// and caption handlers while it writes into the page itself.
bool TfrmDesign::DispatchColumnKey(const QString& Key, const Variant& Value) {
  const auto found = AttributeKeys().constFind(Key);
  if (found == AttributeKeys().constEnd() || found->Column == apNone) return false;
  const TAttributeKey& key = *found;
  int row = 0, col = 0;
  if (!CurrentCell(row, col)) return true;
  auto set = [this, &key](const Variant& V) {
    return [this, &key, V](int c) { key.SetColumn(*QelGrid1->Columns(c), V); };
  };
  switch (key.Column) {
    case apBlock:
    case apUnbracketed: ForColumns(set(Value), key.Column == apBlock); break;
    case apPassword: ForColumns(set(PasswordValue(*ColumnPage(), Value))); break;
    case apFieldName:
      set(Value)(col);
      DispatchColumnKey(QStringLiteral("name"), Value);
      DispatchColumnKey(QStringLiteral("caption"), Value);
      break;
    default: set(Value)(col); break;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Editors

void TfrmDesign::SelColumnTitleFont() {
  if (!NeedFocusedColumn(*this)) return;
  FontDialog->SetFont(FocusedColumn(*this).Title()->Font());
  if (FontDialog->Execute()) {
    SetModifiedTrue();
    ForColumns([this](int c) { QelGrid1->Columns(c)->Title()->SetFont(FontDialog->Font()); });
  }
  FocusGrid();
}

void TfrmDesign::SelColumnItems() {
  if (!NeedFocusedColumn(*this)) return;
  TItemEditForm form(this);
  form.SetCaption(LoadResString(SStringsEditor));
  form.Memo->Lines()->Assign(FocusedColumn(*this).Items());
  form.UpdateStatus();
  if (form.ShowModal() != mrOk) return;
  SetModifiedTrue();
  TStringList items;
  items.Assign(form.Memo->Lines());
  ForColumns([this, &items](int c) { QelGrid1->Columns(c)->SetItems(&items); });
}

void TfrmDesign::SelColumnGraphic() {
  if (!NeedFocusedColumn(*this)) return;
  TPictureEditor editor(this);
  editor.SetPicture(FocusedColumn(*this).Graphic());
  if (!editor.Execute()) return;
  SetModifiedTrue();
  ForColumns([this, &editor](int c) { QelGrid1->Columns(c)->SetGraphic(editor.Picture()); });
}

void TfrmDesign::SelColumnMask() {
  if (!NeedFocusedColumn(*this)) return;
  TfrmMasks dialog(this);
  const WideString start = FocusedColumn(*this).Mask();
  dialog.edtInput->SetText(start);
  dialog.edtTest->SetEditMask(start);
  if (dialog.ShowModal() != mrOk) return;
  SetModifiedTrue();
  const QString mask = dialog.edtInput->Text();
  Updating = true;
  ColumnPage()->SetPropValueByName(QStringLiteral("Mask"), Variant(mask));
  Updating = false;
  ForColumns([this, &mask](int c) { QelGrid1->Columns(c)->SetMask(mask); });
}

}  // namespace qel
