#include "platform/controls/DBCtrls.h"

#include "platform/drawing/Picture.h"

namespace qel {

TFieldDataLink::TFieldDataLink() = default;
void TFieldDataLink::SetFieldName(const QString& Value) { fieldName_ = Value; }
bool TFieldDataLink::CanModify() const { return false; }
bool TFieldDataLink::Modify() { return false; }
void TFieldDataLink::Reset() {}
void TFieldDataLink::ActiveChanged() {}
void TFieldDataLink::EditingChanged() {}
void TFieldDataLink::LayoutChanged() {}
void TFieldDataLink::RecordChanged(TField*) {}
void TFieldDataLink::UpdateData() {}
void TFieldDataLink::UpdateField() {}
void TFieldDataLink::Fire(const TNotifyEvent&) {}

TDBMemo::TDBMemo(TComponent* AOwner) : TCustomMemo(AOwner), dataLink_(std::make_unique<TFieldDataLink>()) {}
TDBMemo::~TDBMemo() = default;
void TDBMemo::SetDataSource(TDataSource* Value) { dataLink_->SetDataSource(Value); }
void TDBMemo::Change() { TCustomMemo::Change(); }
void TDBMemo::Notification(TComponent* AComponent, TOperation Operation) { TCustomMemo::Notification(AComponent, Operation); }
void TDBMemo::DataChange() {}
void TDBMemo::UpdateData() {}

TDBImage::TDBImage(TComponent* AOwner)
    : TCustomControl(AOwner), dataLink_(std::make_unique<TFieldDataLink>()), picture_(std::make_unique<TPicture>()) {}
TDBImage::~TDBImage() = default;
void TDBImage::SetDataSource(TDataSource* Value) { dataLink_->SetDataSource(Value); }
void TDBImage::SetStretch(bool Value) { stretch_ = Value; }
void TDBImage::SetCenter(bool Value) { center_ = Value; }
void TDBImage::Paint() {}
void TDBImage::Notification(TComponent* AComponent, TOperation Operation) { TCustomControl::Notification(AComponent, Operation); }
void TDBImage::LoadPicture() {}

}  // namespace qel
