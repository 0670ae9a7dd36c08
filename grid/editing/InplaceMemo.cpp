#include "grid/editing/InplaceMemo.h"

#include "graphics/QelUtilsCanvas.h"
#include "platform/core/Streams.h"

namespace qel {

void TInplaceMemo::UpdateContents() {
  TCellInfo* cell = Cell();
  TCustomQelGrid::TFlagScope loading(Grid()->editorLoading_);
  SetText(Grid()->GetEditText(cell, cell->Text()));
}

// ---------------------------------------------------------------------------------------------
// TInplaceRichEdit

void TInplaceRichEdit::SetGrid(TCustomQelGrid* Value) {
  TInplaceLines<TBaseRichEdit>::SetGrid(Value);
  TBaseRichEdit::SetGrid(Value);
}

void TInplaceRichEdit::BoundsChanged() {
  const TRect area(2, 2, Width() - 2, Height());
  Perform(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&area));
}

// Content that cannot be read raises EOutOfResources and leaves the editor as it was.
void TInplaceRichEdit::UpdateContents() {
  TCellInfo* cell = Cell();
  TCustomQelGrid::TFlagScope loading(Grid()->editorLoading_);
  TMemoryStream field;
  const bool bound = ReadRichTextField(*Grid(), cell->Row(), cell->Col(), field);
  if (bound) {
    cell->NeedRichTextStream()->Clear();
    field.SaveToStream(cell->RichTextStream());
  }
  TMemoryStream* rich = cell->RichTextStream();
  if (rich && rich->Size() > 0) {
    rich->SetPosition(0);
    Lines()->LoadFromStream(rich);
  } else if (bound) {
    Clear();
  } else {
    // Plain text that a rich-text cell holds (a document or cell block may store it so) is
    // what the user wrote: it stays, in the cell's look.
    DefAttributes()->Assign(cell->PeekFont() ? cell->OwnFont() : Grid()->Font());
    SetText(cell->StoredText());
  }
}

// The spacing is the grid's own write into the editor, not a change the user made.
void TInplaceRichEdit::Placed() {
  TCustomQelGrid::TFlagScope loading(Grid()->editorLoading_);
  const int start = SelStart(), length = SelLength();
  SelectAll();
  ChangeRTFLineSpace(Handle(), Grid()->RTFLineSpaceTwips());
  SetSelStart(start);
  SetSelLength(length);
}

void TInplaceRichEdit::SetRichEditAdapter(std::shared_ptr<IRichEditAdapter> Adapter) {
  if (adapter_) adapter_->Detach();
  adapter_ = std::move(Adapter);
  if (adapter_) adapter_->Attach(this);
}

}  // namespace qel
