// The grid's BLOB fields: pictures in bound cells, and the viewer of the current cell's field.
#include "grid/data/BlobPictures.h"
#include "grid/data/ViewBlobForm.h"
#include "grid/view/QelGrids.h"
#include "platform/data/Fields.h"

namespace qel {
// Graphic is replaced only on success; a null field, one that is no BLOB, an empty one or
// unreadable data leaves it alone and gives false.
bool TCustomQelGrid::IsGraphiField(TField* Field, std::unique_ptr<TGraphic>& Graphic) {
  auto* blob = dynamic_cast<TBlobField*>(Field);
  if (!blob || blob->BlobSize() <= 0) return false;
  std::unique_ptr<TGraphic> picture = blob::LoadPicture(blob->AsBytes());
  if (!picture) return false;
  Graphic = std::move(picture);
  return true;
}

// A master field is read directly; otherwise the column's field is read inside OnRecord, for the
// record behind the cell. A record number of -1 gives null.
std::unique_ptr<TGraphic> TCustomQelGrid::GetDBCellGraphic(int Row, int Col) {
  if (!autoShowBlobField_ || !dynamic_cast<TBlobField*>(ColumnField(Col))) return nullptr;
  std::unique_ptr<TGraphic> graphic;
  if (TField* master = MasterDBField(Row, Col)) {
    IsGraphiField(master, graphic);
  } else if (const int record = GetDBNo(Row, Col); record != -1) {
    OnRecord(*this, record, [&] { return IsGraphiField(ColumnField(Col), graphic); });
  }
  return graphic;
}

// An existing viewer is cleared before any test, so an early return does not leave the previous
// cell's content in it.
void TCustomQelGrid::ShowBlob() {
  TfrmViewBlob* viewer = ViewBlobForm();
  if (viewer) viewer->Clear();
  const int row = Row(), col = Col();
  if (!autoShowBlobField_ || ComponentState().Contains(csDesigning) || ErrorRowCol(row, col))
    return;
  TField* field = MasterDBField(row, col);
  if (!field && IsBodyDBCell(row, col)) field = ColumnField(col);
  if (!dynamic_cast<TBlobField*>(field)) return;
  if (!viewer) {
    // Made on first need with the grid as owner, then reused. It sits in the work area's bottom
    // right corner: a right edge of 1920 and a width of 400 put its left at 1520.
    viewer = new TfrmViewBlob(this);
    SetViewBlobForm(viewer);
    const TRect area = Screen()->WorkAreaRect();
    viewer->SetBounds(area.Right - viewer->Width(), area.Bottom - viewer->Height(), viewer->Width(),
                      viewer->Height());
  }
  viewer->ShowField(field);
}

void TCustomQelGrid::SetAutoShowBlobField(bool Value) {
  if (Value == autoShowBlobField_) return;
  // Stored before the viewer is asked for, as ShowBlob returns early while the flag is off.
  autoShowBlobField_ = Value;
  if (!ComponentState().Contains(csDesigning) && Value) {
    Side().ShowBlob();
  } else if (!Value && ViewBlobForm()) {
    // Hidden, not destroyed, so switching on again finds the same form.
    ViewBlobForm()->Hide();
  }
  if (updateCount_ == 0 && Visible()) Invalidate();
}

void TCustomQelGrid::DetachBlobViewer() {
  if (TfrmViewBlob* viewer = ViewBlobForm()) viewer->DetachDataControls();
}

}  // namespace qel
