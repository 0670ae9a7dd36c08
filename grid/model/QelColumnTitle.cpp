/*
 * Setters for caption, colour and alignment ignore an equal value, otherwise store it and call
 * Invalidate; font edits arrive there through the OnChange hook set in the constructor.
 */
#include "grid/model/QelColumnTitle.h"

#include "grid/model/Adapters.h"
#include "grid/model/GridServices.h"

namespace qel {

TQelColumnTitle::TQelColumnTitle(TQelColumn* Column, IGridServices* Grid)
    : column_(Column), grid_(Grid), color_(Grid->TitleColor()) {
  // Copied before the hook is set, so this first copy does not reach Invalidate.
  font_.Assign(*Grid->Font());
  font_.OnChange = [this](TObject* Sender) { FontChanged(Sender); };
}

TQelColumnTitle::~TQelColumnTitle() {
  font_.OnChange = nullptr;
  if (adapter_) DetachWhileGoing(*adapter_);
}

void TQelColumnTitle::SetCaption(const WideString& Value) {
  if (Value == caption_) return;
  caption_ = Value;
  Invalidate();
}

void TQelColumnTitle::SetColor(TColor Value) {
  if (Value == color_) return;
  color_ = Value;
  Invalidate();
}

void TQelColumnTitle::SetAlignment(TAlignment Value) {
  if (Value == alignment_) return;
  alignment_ = Value;
  Invalidate();
}

void TQelColumnTitle::SetFont(const TFont* Value) {
  if (Value) font_.Assign(*Value);
}

void TQelColumnTitle::FontChanged(TObject*) { Invalidate(); }

void TQelColumnTitle::Invalidate() {
  if (grid_->IsLoading()) return;
  // A request made during a grid update is dropped here, not queued.
  if (grid_->UpdateCount() == 0 && grid_->HasColumnTitlePanel()) {
    grid_->InvalidateColumnTitlePanel();
  }
}

void TQelColumnTitle::Assign(const TQelColumnTitle* Source) {
  if (!Source || Source == this) return;
  // Written directly, so an overridden SetCaption does not run; the adapter is not copied.
  alignment_ = Source->alignment_;
  caption_ = Source->caption_;
  color_ = Source->color_;
  SetFont(&Source->font_);
}

void TQelColumnTitle::SetColumnTitleAdapter(std::shared_ptr<IColumnTitleAdapter> Adapter) {
  // Detaching comes first, so passing the current adapter again detaches and reattaches it; null
  // only removes it.
  if (adapter_) adapter_->Detach();
  adapter_ = std::move(Adapter);
  if (adapter_) adapter_->Attach(this);
}

}  // namespace qel
