#pragma once
// Fields: one column of a data set's records, read and written in the active record of its
// data set. The class follows the data type: TWideStringField for text, TIntegerField for
// integers, TBlobField (with TMemoField and TGraphicField) for bytes, and so on; class tests
// are dynamic_casts.
//
// Texts. DisplayText is what a control shows, EditText what an editor starts from and what an
// editor's text is assigned through; both use the library-wide formats (platform/core/SysUtils):
// "1234.5", "2024-03-01", "2024-03-01 08:30:00", "True"/"False". A null value shows as "".
// OnGetText and OnSetText replace the conversions when assigned.
#include <QByteArray>
#include <QString>
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Variant.h"

namespace qel {

class TDataSet;
class TStream;

// The data types; ordinals as the framework numbers them.
enum TFieldType {
  ftUnknown,
  ftString,
  ftSmallint,
  ftInteger,
  ftWord,
  ftBoolean,
  ftFloat,
  ftCurrency,
  ftBCD,
  ftDate,
  ftTime,
  ftDateTime,
  ftBytes,
  ftVarBytes,
  ftAutoInc,
  ftBlob,
  ftMemo,
  ftGraphic,
  ftFmtMemo,
  ftParadoxOle,
  ftDBaseOle,
  ftTypedBinary,
  ftCursor,
  ftFixedChar,
  ftWideString,
  ftLargeint,
  ftADT,
  ftArray,
  ftReference,
  ftDataSet,
  ftOraBlob,
  ftOraClob,
  ftVariant,
  ftInterface,
  ftIDispatch,
  ftGuid,
};

// Where a field's value comes from. (The grid model has a TFieldKind of its own, a summary of
// the data type, hence this name.)
enum TDataFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };

class TField;
// DisplayText: whether the text is for showing (else for editing).
using TFieldGetTextEvent = std::function<void(TField* Sender, QString& Text, bool DisplayText)>;
using TFieldSetTextEvent = std::function<void(TField* Sender, const QString& Text)>;
using TFieldNotifyEvent = std::function<void(TField* Sender)>;

class TField : public TComponent {
 public:
  explicit TField(TComponent* AOwner);
  ~TField() override;

  TDataSet* DataSet() const { return dataSet_; }
  // Joins the data set's Fields (at the end) and leaves the former one's. A data set makes its
  // data fields itself when it opens and frees them when it closes; fields of other kinds (a
  // lookup field) are made by their user and stay.
  void SetDataSet(TDataSet* Value);
  const QString& FieldName() const { return fieldName_; }
  void SetFieldName(const QString& Value) { fieldName_ = Value; }
  // The caption controls show; the field name until one is set.
  QString DisplayLabel() const { return displayLabel_.isEmpty() ? fieldName_ : displayLabel_; }
  void SetDisplayLabel(const QString& Value);
  bool Visible() const { return visible_; }
  void SetVisible(bool Value);
  TFieldType DataType() const { return dataType_; }
  TDataFieldKind FieldKind() const { return fieldKind_; }
  void SetFieldKind(TDataFieldKind Value) { fieldKind_ = Value; }
  // The position in the data set's Fields.
  int Index() const;
  // The declared size (characters of a text), 0 when the type has none.
  int Size() const { return size_; }
  void SetSize(int Value) { size_ = Value; }
  bool Required() const { return required_; }
  void SetRequired(bool Value) { required_ = Value; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool Value) { readOnly_ = Value; }
  // Not read-only, a data or lookup field, and its data set can modify its records.
  bool CanModify() const;
  QString EditMask() const { return editMask_; }
  void SetEditMask(const QString& Value) { editMask_ = Value; }

  // ---- the value in the active record; writing needs the data set in edit or insert state ----
  bool IsNull() const;
  void Clear();
  Variant AsVariant() const;
  void SetAsVariant(const Variant& Value);
  QString AsString() const;
  void SetAsString(const QString& Value);
  bool AsBoolean() const;
  void SetAsBoolean(bool Value);
  int AsInteger() const;
  void SetAsInteger(int Value);
  double AsFloat() const;
  void SetAsFloat(double Value);
  Currency AsCurrency() const;
  void SetAsCurrency(Currency Value);
  TDateTime AsDateTime() const;
  void SetAsDateTime(TDateTime Value);
  QString DisplayText() const { return Text(true); }
  QString EditText() const { return Text(false); }
  // Through OnSetText when assigned, else the type's conversion from text (SetText); raises
  // EConvertError for a text that the type cannot take.
  void SetEditText(const QString& Value);

  // ---- lookup fields (FieldKind fkLookup): the value of LookupResultField in the record of
  // LookupDataSet whose LookupKeyFields equal this data set's KeyFields. Writing one writes the
  // key of the record with that result into KeyFields. ----
  TDataSet* LookupDataSet() const { return lookupDataSet_; }
  void SetLookupDataSet(TDataSet* Value);
  const QString& LookupKeyFields() const { return lookupKeyFields_; }
  void SetLookupKeyFields(const QString& Value) { lookupKeyFields_ = Value; }
  const QString& LookupResultField() const { return lookupResultField_; }
  void SetLookupResultField(const QString& Value) { lookupResultField_ = Value; }
  const QString& KeyFields() const { return keyFields_; }
  void SetKeyFields(const QString& Value) { keyFields_ = Value; }

  TFieldGetTextEvent OnGetText;
  TFieldSetTextEvent OnSetText;
  TFieldNotifyEvent OnChange;

 protected:
  TField(TComponent* AOwner, TFieldType DataType);
  // The type's own text of a (non-null) value, for showing or for editing.
  virtual QString FormatValue(const Variant& Value, bool DisplayText) const;
  // The value a text stands for; raises EConvertError when it does not read as one.
  virtual Variant ParseText(const QString& Text) const;
  // The value as this type stores it (a conversion of what was assigned).
  virtual Variant Coerce(const Variant& Value) const { return Value; }
  virtual QString Text(bool DisplayText) const;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void SetDataType(TFieldType Value) { dataType_ = Value; }

 private:
  Variant LookupValue() const;
  void SetLookupValue(const Variant& Value);

  TDataSet* dataSet_ = nullptr;
  QString fieldName_;
  QString displayLabel_;
  bool visible_ = true;
  TFieldType dataType_ = ftUnknown;
  TDataFieldKind fieldKind_ = fkData;
  int size_ = 0;
  bool required_ = false;
  bool readOnly_ = false;
  QString editMask_;
  TDataSet* lookupDataSet_ = nullptr;
  QString lookupKeyFields_;
  QString lookupResultField_;
  QString keyFields_;
};

class TStringField : public TField {
 public:
  explicit TStringField(TComponent* AOwner) : TField(AOwner, ftString) {}

 protected:
  TStringField(TComponent* AOwner, TFieldType DataType) : TField(AOwner, DataType) {}
  Variant Coerce(const Variant& Value) const override;
};

class TWideStringField : public TStringField {
 public:
  explicit TWideStringField(TComponent* AOwner) : TStringField(AOwner, ftWideString) {}
};

// Integers and reals.
class TNumericField : public TField {
 protected:
  using TField::TField;
};

class TIntegerField : public TNumericField {
 public:
  explicit TIntegerField(TComponent* AOwner) : TNumericField(AOwner, ftInteger) {}

 protected:
  TIntegerField(TComponent* AOwner, TFieldType DataType) : TNumericField(AOwner, DataType) {}
  QString FormatValue(const Variant& Value, bool DisplayText) const override;
  Variant ParseText(const QString& Text) const override;
  Variant Coerce(const Variant& Value) const override;
};

class TSmallintField : public TIntegerField {
 public:
  explicit TSmallintField(TComponent* AOwner) : TIntegerField(AOwner, ftSmallint) {}
};

class TWordField : public TIntegerField {
 public:
  explicit TWordField(TComponent* AOwner) : TIntegerField(AOwner, ftWord) {}
};

class TAutoIncField : public TIntegerField {
 public:
  explicit TAutoIncField(TComponent* AOwner) : TIntegerField(AOwner, ftAutoInc) {}
};

// 64-bit integers.
class TLargeintField : public TIntegerField {
 public:
  explicit TLargeintField(TComponent* AOwner) : TIntegerField(AOwner, ftLargeint) {}
};

class TFloatField : public TNumericField {
 public:
  explicit TFloatField(TComponent* AOwner) : TNumericField(AOwner, ftFloat) {}

 protected:
  TFloatField(TComponent* AOwner, TFieldType DataType) : TNumericField(AOwner, DataType) {}
  QString FormatValue(const Variant& Value, bool DisplayText) const override;
  Variant ParseText(const QString& Text) const override;
  Variant Coerce(const Variant& Value) const override;
};

// Money: shown and edited with two decimals.
class TCurrencyField : public TFloatField {
 public:
  explicit TCurrencyField(TComponent* AOwner) : TFloatField(AOwner, ftCurrency) {}

 protected:
  QString FormatValue(const Variant& Value, bool DisplayText) const override;
};

// Exact decimals (up to four places), held as a Currency.
class TBCDField : public TNumericField {
 public:
  explicit TBCDField(TComponent* AOwner) : TNumericField(AOwner, ftBCD) {}

 protected:
  QString FormatValue(const Variant& Value, bool DisplayText) const override;
  Variant ParseText(const QString& Text) const override;
  Variant Coerce(const Variant& Value) const override;
};

class TBooleanField : public TField {
 public:
  explicit TBooleanField(TComponent* AOwner) : TField(AOwner, ftBoolean) {}

 protected:
  QString FormatValue(const Variant& Value, bool DisplayText) const override;
  Variant ParseText(const QString& Text) const override;
  Variant Coerce(const Variant& Value) const override;
};

// Date and time ("yyyy-MM-dd hh:mm:ss", the time left out at midnight).
class TDateTimeField : public TField {
 public:
  explicit TDateTimeField(TComponent* AOwner) : TField(AOwner, ftDateTime) {}

 protected:
  TDateTimeField(TComponent* AOwner, TFieldType DataType) : TField(AOwner, DataType) {}
  QString FormatValue(const Variant& Value, bool DisplayText) const override;
  Variant ParseText(const QString& Text) const override;
  Variant Coerce(const Variant& Value) const override;
};

class TDateField : public TDateTimeField {
 public:
  explicit TDateField(TComponent* AOwner) : TDateTimeField(AOwner, ftDate) {}
};

class TTimeField : public TDateTimeField {
 public:
  explicit TTimeField(TComponent* AOwner) : TDateTimeField(AOwner, ftTime) {}
};

// Bytes read from the database only when asked for. AsString is the bytes as UTF-8 text (a
// memo's text); DisplayText is the class description "(BLOB)", "(MEMO)" or "(GRAPHIC)" in
// capitals when there are bytes, "(Blob)", "(Memo)", "(Graphic)" when empty.
class TBlobField : public TField {
 public:
  explicit TBlobField(TComponent* AOwner) : TField(AOwner, ftBlob) {}

  int BlobSize() const;
  QByteArray AsBytes() const;
  void SetAsBytes(const QByteArray& Value);
  // Loading writes the record being edited; saving writes the bytes as they are.
  void LoadFromStream(TStream* Stream);
  void SaveToStream(TStream* Stream) const;
  void LoadFromFile(const QString& FileName);
  void SaveToFile(const QString& FileName) const;

 protected:
  TBlobField(TComponent* AOwner, TFieldType DataType) : TField(AOwner, DataType) {}
  QString Text(bool DisplayText) const override;
  Variant Coerce(const Variant& Value) const override;
};

// Text kept as a BLOB: AsString is its text, EditText too.
class TMemoField : public TBlobField {
 public:
  explicit TMemoField(TComponent* AOwner) : TBlobField(AOwner, ftMemo) {}
};

// A picture kept as a BLOB.
class TGraphicField : public TBlobField {
 public:
  explicit TGraphicField(TComponent* AOwner) : TBlobField(AOwner, ftGraphic) {}
};

}  // namespace qel
