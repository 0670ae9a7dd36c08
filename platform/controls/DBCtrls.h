#pragma once
// Data-aware controls: a memo and a picture bound to one field of a data source's data set
// (DataSource and DataField). They show the field of the current record and follow the data
// set as it moves; what the user types into the memo is written to the field when the data set
// takes the record's values (UpdateRecord, before a post).
#include <QString>
#include <memory>

#include "platform/controls/StdCtrls.h"
#include "platform/data/DB.h"

namespace qel {

class TPicture;

// The link of a control that shows one field.
class TFieldDataLink : public TDataLink {
 public:
  TFieldDataLink();

  const QString& FieldName() const { return fieldName_; }
  void SetFieldName(const QString& Value);
  // The data set's field of that name while the link is active, else null.
  TField* Field() const { return field_; }
  bool CanModify() const;
  // The control changed its value: puts the data set into edit state (when allowed) and marks
  // the value to be written by UpdateData.
  bool Modify();
  bool IsModified() const { return modified_; }
  // Drops a pending change: the control shows the field again.
  void Reset();
  // The data source of Control, which hears of the source's freeing and passes it on to
  // ControlNotification.
  void SetControlDataSource(TComponent* Control, TDataSource* Value);
  void ControlNotification(TComponent* AComponent, TOperation Operation);

  TNotifyEvent OnDataChange;     // the field's value changed: show it
  TNotifyEvent OnEditingChange;  // the data set entered or left edit state
  TNotifyEvent OnUpdateData;     // write the control's value into the field
  TNotifyEvent OnActiveChange;

 protected:
  void ActiveChanged() override;
  void EditingChanged() override;
  void LayoutChanged() override;
  void RecordChanged(TField* Field) override;
  void UpdateData() override;

 private:
  void UpdateField();
  void Fire(const TNotifyEvent& Event);

  QString fieldName_;
  TField* field_ = nullptr;
  bool modified_ = false;
};

class TDBMemo : public TCustomMemo {
 public:
  explicit TDBMemo(TComponent* AOwner);
  ~TDBMemo() override;

  TDataSource* DataSource() const { return dataLink_->DataSource(); }
  void SetDataSource(TDataSource* Value);
  const QString& DataField() const { return dataLink_->FieldName(); }
  void SetDataField(const QString& Value) { dataLink_->SetFieldName(Value); }
  TField* Field() const { return dataLink_->Field(); }

 protected:
  void Change() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void DataChange();
  void UpdateData();

  std::unique_ptr<TFieldDataLink> dataLink_;
  bool loading_ = false;
};

// Shows the picture stored in a BLOB field (found by its content; a bitmap behind the 8-byte
// header of a Paradox graphic too); an empty or unreadable field shows nothing.
class TDBImage : public TCustomControl {
 public:
  explicit TDBImage(TComponent* AOwner);
  ~TDBImage() override;

  TDataSource* DataSource() const { return dataLink_->DataSource(); }
  void SetDataSource(TDataSource* Value);
  const QString& DataField() const { return dataLink_->FieldName(); }
  void SetDataField(const QString& Value) { dataLink_->SetFieldName(Value); }
  TField* Field() const { return dataLink_->Field(); }
  TPicture* Picture() const { return picture_.get(); }
  // Draws the picture over the whole client area (else at its size, centred when Center).
  bool Stretch() const { return stretch_; }
  void SetStretch(bool Value);
  bool Center() const { return center_; }
  void SetCenter(bool Value);

 protected:
  void Paint() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void LoadPicture();

  std::unique_ptr<TFieldDataLink> dataLink_;
  std::unique_ptr<TPicture> picture_;
  bool stretch_ = false;
  bool center_ = true;
};

}  // namespace qel
