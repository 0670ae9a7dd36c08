// The designer's callbacks that belong to no one page: the samples of the style drop-downs,
// the inspector window's object box, the column's field name and check texts, and the
// field-name pickers of the Cell and Column pages.
#include <QHash>

#include "designer/DesignGrid.h"
#include "designer/InspForm.h"
#include "designer/PropertyList.h"
#include "designer/SmallDialogs.h"
#include "foundation/QelConsts.h"
#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "grid/model/QelColumnTitle.h"
#include "grid/view/QelGrids.h"
#include "platform/controls/PageControls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/data/DB.h"
#include "platform/drawing/Bitmap.h"
#include "platform/services/Resources.h"

namespace qel {

namespace {

// The drop-down samples of a row: the item size, the value names that are also the samples'
// resource names, and the sample pixel that gives the transparent colour.
struct TSampleRow {
  int ItemHeight;
  int ItemWidth;
  TDesignValueList TfrmDesign::* Names;
  TPoint KeyPixel;
};

const TSampleRow* SampleRow(const QString& PropName) {
  static const QHash<QString, TSampleRow> rows = [] {
    const TSampleRow pen{22, 50, &TfrmDesign::PenStyleNames, {0, 0}};
    QHash<QString, TSampleRow> r;
    r.insert(QStringLiteral("biasdirection"), {26, 22, &TfrmDesign::BiasDirectionNames, {3, 2}});
    r.insert(QStringLiteral("brushstyle"), {30, 30, &TfrmDesign::BrushStyleNames, {1, 0}});
    r.insert(QStringLiteral("cursor"), {32, 30, &TfrmDesign::CursorNames, {0, 0}});
    for (const char* name : {"biasstyle", "topframestyle", "leftframestyle", "rightframestyle", "bottomframestyle"})
      r.insert(QString::fromLatin1(name), pen);
    return r;
  }();
  const auto found = rows.constFind(PropName.toLower());
  return found == rows.constEnd() ? nullptr : &*found;
}

}  // namespace

void TfrmDesign::OnGetItemHeight(TObject*, const QString& PropName, int& ItemHeight, int& ItemWidth) {
  if (const TSampleRow* row = SampleRow(PropName)) {
    ItemHeight = row->ItemHeight;
    ItemWidth = row->ItemWidth;
  }
}

void TfrmDesign::OnDrawItem(TObject*, TCanvas* Canvas, const QString& PropName, TProp*, int Index, bool Focused,
                            const TRect& Rect, int& DrawWidth) {
  const TSampleRow* row = SampleRow(PropName);
  if (!row) return;
  const TStringList& names = *(this->*row->Names).Names;
  if (Index < 0 || Index >= names.Count()) return;
  TBitmap sample;
  LoadBitmapResource(names.Strings(Index), sample);
  const TRect whole(0, 0, sample.Width(), sample.Height());
  if (Focused) {
    sample.Canvas()->SetCopyMode(DSTINVERT);
    sample.Canvas()->CopyRect(whole, *sample.Canvas(), whole);
  }
  sample.SetTransparentColor(sample.Canvas()->Pixel(row->KeyPixel.X, row->KeyPixel.Y));
  sample.SetTransparent(true);
  const int y = (Rect.Bottom - Rect.Top - sample.Height()) / 2;
  Canvas->Draw(Rect.Left + 1, Rect.Top + y, &sample);
  DrawWidth = sample.Width() + 2;
}

void TfrmDesign::UpdateObject() {
  TStrings* items = frmInspForm->cbbObject->Items();
  items->Clear();
  int row = 0, col = 0;
  if (!CurrentCell(row, col)) return;
  const TTabSheet* page = frmInspForm->PageControl1->ActivePage();
  if (page == frmInspForm->TabCell) items->Add(QStringLiteral("Cells(%1,%2)").arg(row).arg(col));
  if (page == frmInspForm->TabColumn) items->Add(QStringLiteral("Columns(%1)").arg(col));
  if (items->Count() > 0) frmInspForm->cbbObject->SetItemIndex(0);
}

bool TfrmDesign::NeedCurrentColumn(int& Col) {
  int row = 0;
  if (CurrentCell(row, Col)) return true;
  MessageBox(LoadResString(SNeedSelectAColumn), LoadResString(SErrorCaption), MB_ICONINFORMATION);
  return false;
}

// The Column page's handlers, for callers outside the page's own dispatch.
void TfrmDesign::ColumnKeyChange(const QString& Key, const Variant& Value) {
  int col = 0;
  if (!NeedCurrentColumn(col)) return;
  SetModifiedTrue();
  DispatchColumnKey(Key, Value);
}

void TfrmDesign::FieldNameChange(const Variant& Value) { ColumnKeyChange(QStringLiteral("fieldname"), Value); }
void TfrmDesign::ColumnValueCheckChange(const Variant& Value) { ColumnKeyChange(QStringLiteral("valuechecked"), Value); }
void TfrmDesign::ColumnValueUnCheckChange(const Variant& Value) {
  ColumnKeyChange(QStringLiteral("valueunchecked"), Value);
}

// The picker lists the fields of the data set behind Source; an empty answer when there is
// none, the picker was cancelled or no field was chosen.
WideString TfrmDesign::PickFieldName(TDataSource* Source) {
  if (!Source || !Source->DataSet()) return {};
  TfrmFieldNames picker(this);
  Source->DataSet()->GetFieldNames(picker.ListBox1->Items());
  if (picker.ShowModal() != mrOk || picker.ListBox1->ItemIndex() < 0) return {};
  return picker.ListBox1->Items()->Strings(picker.ListBox1->ItemIndex());
}

void TfrmDesign::SelFieldName() {
  int col = 0;
  if (!NeedCurrentColumn(col)) return;
  const WideString field = PickFieldName(QelGrid1->DataSource());
  if (field.isEmpty()) return;
  SetModifiedTrue();
  {
    TFlagScope updating(Updating);
    ColumnPage()->SetPropValueByName(QStringLiteral("FieldName"), Variant(field));
  }
  DispatchColumnKey(QStringLiteral("fieldname"), Variant(field));
}

void TfrmDesign::SelCellFieldName() {
  if (!NeedCurrentCell()) return;
  const WideString field = PickFieldName(QelGrid1->MasterDataSource());
  if (field.isEmpty()) return;
  SetModifiedTrue();
  QelGrid1->Cells(QelGrid1->GetRealRow(), QelGrid1->GetRealCol())->SetFieldName(field);
  Updating = true;
  CellPage()->SetPropValueByName(QStringLiteral("FieldName"), Variant(field));
  Updating = false;
}

}  // namespace qel
