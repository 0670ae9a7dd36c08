/*
 * Binds a memo and an image control to one data set field through a link object that each control
 * owns. Data set events reach the link's overrides, which look the field up again or fire
 * OnDataChange, and the control answers by reloading its text or picture. Edits travel back from
 * the memo alone: Change calls Modify, which marks the link as modified, and a later UpdateData
 * has the memo store its text. The link fires its events with a null sender, so handlers must not
 * rely on that argument.
 */
#include "platform/controls/DBCtrls.h"

#include "platform/core/Streams.h"
#include "platform/drawing/Canvas.h"
#include "platform/drawing/Picture.h"

namespace qel {

namespace {

// A picture field may hold a bitmap behind the 8-byte header of a Paradox graphic: the words
// 1 and 0x0100, then the size of what follows.
QByteArray PictureBytes(const QByteArray& Bytes) {
  if (Bytes.size() < 8) return Bytes;
  const auto word = [&Bytes](int at) { return static_cast<quint8>(Bytes[at]) | static_cast<quint8>(Bytes[at + 1]) << 8; };
  // Words are little-endian. For 108 bytes in all, the size at offset 4 must read 100 before the
  // first 8 bytes are dropped; if it disagrees, the data is returned whole.
  const quint32 size = static_cast<quint32>(word(4)) | static_cast<quint32>(word(6)) << 16;
  const bool paradox = word(0) == 1 && word(2) == 0x0100 && size == static_cast<quint32>(Bytes.size() - 8);
  return paradox ? Bytes.mid(8) : Bytes;
}

}  // namespace

// ---- TFieldDataLink ----

TFieldDataLink::TFieldDataLink() { SetVisualControl(true); }

void TFieldDataLink::SetFieldName(const QString& Value) {
  if (fieldName_ == Value) return;
  fieldName_ = Value;
  UpdateField();
}

void TFieldDataLink::UpdateField() {
  TDataSet* dataSet = DataSet();
  // The field belongs to the data set, so the pointer is looked up afresh on every activation,
  // layout or name change instead of being kept across them.
  field_ = Active() && dataSet && !fieldName_.isEmpty() ? dataSet->FindField(fieldName_) : nullptr;
  RecordChanged(nullptr);
}

bool TFieldDataLink::CanModify() const { return !ReadOnly() && field_ && field_->CanModify(); }

bool TFieldDataLink::Modify() {
  if (!Editing() && CanModify()) Edit();
  // Set after Edit, because entering edit state can run RecordChanged, which clears the flag.
  if (Editing()) modified_ = true;
  return Editing();
}

void TFieldDataLink::Reset() { RecordChanged(nullptr); }

void TFieldDataLink::SetControlDataSource(TComponent* Control, TDataSource* Value) {
  // The old source is released before the new one is set, so the control watches at most the
  // source it is linked to.
  if (DataSource()) Control->RemoveFreeNotification(DataSource());
  SetDataSource(Value);
  if (Value) Control->FreeNotification(Value);
}

void TFieldDataLink::ControlNotification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && AComponent == DataSource()) SetDataSource(nullptr);
}

void TFieldDataLink::ActiveChanged() {
  UpdateField();
  Fire(OnActiveChange);
}

void TFieldDataLink::EditingChanged() { Fire(OnEditingChange); }

void TFieldDataLink::LayoutChanged() { UpdateField(); }

void TFieldDataLink::RecordChanged(TField* Field) {
  // A null Field means the whole record may have changed; a change to some other field is ignored
  // and keeps a pending edit.
  if (Field && Field != field_) return;
  modified_ = false;
  Fire(OnDataChange);
}

void TFieldDataLink::UpdateData() {
  if (!modified_) return;
  if (field_) Fire(OnUpdateData);
  // Cleared after the handler, which still sees the change as pending.
  modified_ = false;
}

void TFieldDataLink::Fire(const TNotifyEvent& Event) {
  if (Event) Event(nullptr);
}

// ---- TDBMemo ----

TDBMemo::TDBMemo(TComponent* AOwner) : TCustomMemo(AOwner), dataLink_(std::make_unique<TFieldDataLink>()) {
  dataLink_->OnDataChange = [this](TObject*) { DataChange(); };
  dataLink_->OnUpdateData = [this](TObject*) { UpdateData(); };
}

TDBMemo::~TDBMemo() {
  Destroying();
  // Dropped while the memo is still whole, since its handlers call back into it; Notification
  // checks for the null pointer this leaves.
  dataLink_.reset();
}

void TDBMemo::SetDataSource(TDataSource* Value) { dataLink_->SetControlDataSource(this, Value); }

void TDBMemo::DataChange() {
  // Keeps Change from taking the loaded text for a user's edit and putting the data set into edit
  // state.
  loading_ = true;
  SetText(Field() ? Field()->AsString() : QString());
  SetReadOnly(!dataLink_->CanModify());
  loading_ = false;
}

// Whatever changed the text (typing, pasting, cutting), the data set enters edit state first;
// entering it shows the field again, so the changed text and caret are put back.
void TDBMemo::Change() {
  if (!loading_ && !dataLink_->IsModified()) {
    // With "abc" in the field and "abcd" typed, Modify brings "abc" back, so the text and the
    // caret position 4 must be saved first.
    const QString changed = Text();
    const int caret = SelStart();
    dataLink_->Modify();
    loading_ = true;
    SetText(changed);
    SetSelStart(caret);
    loading_ = false;
  }
  TCustomMemo::Change();
}

// The link fires this only while it has a field, so Field() is not null here.
void TDBMemo::UpdateData() { Field()->SetAsString(Text()); }

void TDBMemo::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomMemo::Notification(AComponent, Operation);
  if (dataLink_) dataLink_->ControlNotification(AComponent, Operation);
}

// ---- TDBImage ----

TDBImage::TDBImage(TComponent* AOwner)
    : TCustomControl(AOwner), dataLink_(std::make_unique<TFieldDataLink>()), picture_(std::make_unique<TPicture>()) {
  dataLink_->OnDataChange = [this](TObject*) { LoadPicture(); };
}

TDBImage::~TDBImage() {
  Destroying();
  dataLink_.reset();
}

void TDBImage::SetDataSource(TDataSource* Value) { dataLink_->SetControlDataSource(this, Value); }

void TDBImage::SetStretch(bool Value) {
  stretch_ = Value;
  Invalidate();
}

void TDBImage::SetCenter(bool Value) {
  center_ = Value;
  Invalidate();
}

// The picture of the field; none for an empty field, a field of another kind or bytes that are
// no picture.
void TDBImage::LoadPicture() {
  auto* blob = dynamic_cast<TBlobField*>(Field());
  const QByteArray bytes = blob ? PictureBytes(blob->AsBytes()) : QByteArray();
  // The old picture goes first, so a record without a usable picture never shows the previous one.
  picture_->SetGraphic(nullptr);
  if (!bytes.isEmpty()) {
    TStringStream stream(bytes);
    try {
      picture_->LoadFromStream(&stream);
    } catch (const EQelError&) {
      // Removes whatever a failed load may have left behind.
      picture_->SetGraphic(nullptr);
    }
  }
  Invalidate();
}

void TDBImage::Paint() {
  TCanvas* canvas = Canvas();
  const TRect client = ClientRect();
  canvas->Brush().SetColor(Color());
  canvas->FillRect(client);
  TGraphic* graphic = picture_->Graphic();
  if (!graphic) return;
  // Stretching takes precedence over centring and does not keep the proportions.
  if (stretch_) {
    canvas->StretchDraw(client, graphic);
    return;
  }
  // A graphic 40 wide in a client 100 wide starts at 30; one 140 wide starts at -20 and loses 20
  // pixels on either side.
  const int x = center_ ? (client.Width() - graphic->Width()) / 2 : 0;
  const int y = center_ ? (client.Height() - graphic->Height()) / 2 : 0;
  canvas->Draw(x, y, graphic);
}

void TDBImage::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (dataLink_) dataLink_->ControlNotification(AComponent, Operation);
}

}  // namespace qel
