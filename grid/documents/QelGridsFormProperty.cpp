// The grid document in the form ("GridCells", applied once the form is loaded) and the
// designer's working copy.
#include "grid/documents/GridDesigner.h"
#include "grid/view/QelGrids.h"
#include "platform/core/Filer.h"
#include "platform/core/Files.h"
#include "platform/core/Streams.h"

namespace qel {
namespace {

TGridDesignerFactory& DesignerFactory() {
  static TGridDesignerFactory factory;
  return factory;
}

}  // namespace

void SetGridDesignerFactory(TGridDesignerFactory Factory) { DesignerFactory() = std::move(Factory); }

// A grid bound to a data set with records takes its body from the data: only its title and
// footer rows are kept.
bool TCustomQelGrid::SavesDataRows() { return !Side().BoundToRecords(); }

void TCustomQelGrid::DefineProperties(TFiler* Filer) {
  TCustomControl::DefineProperties(Filer);
  Filer->DefineBinaryProperty(
      QStringLiteral("GridCells"), [this](TStream* Stream) { ReadBinaryData(Stream); },
      [this](TStream* Stream) { WriteBinaryData(Stream); }, true);
}

// A form that leaves the records' rows out is not saved while one of them holds a formula that
// would not come back with the records (SaveToStream).
void TCustomQelGrid::WriteBinaryData(TStream* Stream) { SaveToStream(Stream, true, SavesDataRows()); }

// Held until the form is loaded; a later read (an inherited form) replaces it.
void TCustomQelGrid::ReadBinaryData(TStream* Stream) {
  TMemoryStream held;
  Stream->SetPosition(0);
  held.CopyFrom(Stream, Stream->Size());
  heldDocument_ = held.ToByteArray();
}

void TCustomQelGrid::Loaded() {
  TCustomControl::Loaded();
  for (TInnerPanel* panel : {rowTitlePanel_, colTitlePanel_})
    if (panel) panel->BringToFront();
  if (!heldDocument_) return;
  const QByteArray held = std::move(*heldDocument_);
  heldDocument_.reset();
  // A document that cannot be read leaves the grid as it was designed.
  try {
    TStringStream document(held);
    TakeDocument(&document);
  } catch (const std::exception&) {
  }
  UpdateControlPos();
}

// Loads a document whatever the grid is bound to, then binds the columns to the data again.
void TCustomQelGrid::TakeDocument(TStream* Stream) {
  LoadDocument(Stream);
  TUpdateLock lock(*this);
  Side().RebindFields();
  lock.End();
  CalViewRegion();
}

bool TCustomQelGrid::DesignCells(bool Internal, const WideString& FileName) {
  HideCustomCopyPanel();
  if (editing_) HideEditor();
  if (!DesignerFactory()) return false;
  const std::unique_ptr<IGridDesignerForm> designer = DesignerFactory()();
  designer->SetInternalDesign(Internal);
  designer->SetFileName(FileName);
  TQelGrid& copy = *designer->Grid();
  copy.SetDesignerCopy(true);
  copy.SetImages(Images());
  if (!Internal && FileExists(FileName)) {
    copy.LoadFromFile(FileName);
  } else {
    TMemoryStream document;
    WriteDocument(&document, false, SavesDataRows());
    copy.Clear();
    copy.LoadFromStream(&document);
    Side().ShareDataSources(copy);
    // The design comes back without the records' rows: the designer tells the user what goes
    // with them before it applies.
    designer->SetDroppedFormulas(Side().LostRecordRowCells());
    copy.UpdateFormula(false);
  }
  if (designer->ShowModal() != 1) return false;
  if (Internal) {
    Side().TakeBodyFormulas(copy);
    TMemoryStream document;
    copy.WriteDocument(&document, false, copy.SavesDataRows());
    TakeDocument(&document);
  }
  return true;
}

}  // namespace qel
