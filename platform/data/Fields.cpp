/*
 * Gives each column of a data set a typed face: conversion, range checks, display text and
 * lookups, while the stored values stay with the data set. Reads go through AsVariant, which asks
 * the data set for its active record or, for a lookup field, searches a second data set by key.
 * Writes meet in SetAsVariant, where Coerce turns the value into the field's type before the data
 * set takes it. Text comes in through ParseText and goes out through FormatValue; the derived
 * classes override these with Coerce.
 */
#include "platform/data/Fields.h"

#include <cmath>
#include <limits>

#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/data/DB.h"

namespace qel {

namespace {

// Both arguments go into one arg call, so user text that itself contains "%2" is not mistaken for
// a place marker.
[[noreturn]] void InvalidValue(const QString& Text, const char* Kind) {
  throw EConvertError(QStringLiteral("'%1' is not a valid %2 value").arg(Text, QLatin1String(Kind)));
}

}  // namespace

// ---- TField ----

TField::TField(TComponent* AOwner) : TComponent(AOwner) {}

TField::TField(TComponent* AOwner, TFieldType DataType) : TComponent(AOwner), dataType_(DataType) {}

// Takes the field out of the data set's list and gives up the free notification, so neither data
// set keeps a pointer to a dead field. A loop that frees the fields of a data set therefore sees
// the list shrink.
TField::~TField() {
  SetLookupDataSet(nullptr);
  SetDataSet(nullptr);
}

// Edits the data set's field list directly. A field that changes data sets goes to the end of the
// new list, and no layout event is sent from here.
void TField::SetDataSet(TDataSet* Value) {
  if (dataSet_ == Value) return;
  if (dataSet_) std::erase(dataSet_->fields_, this);
  dataSet_ = Value;
  if (dataSet_) dataSet_->fields_.push_back(this);
}

void TField::SetDisplayLabel(const QString& Value) {
  // A label equal to the field name is kept as empty, so empty means that the field has no label
  // of its own.
  displayLabel_ = Value == fieldName_ ? QString() : Value;
  if (dataSet_) dataSet_->DataEvent(deLayoutChange, 0);
}

void TField::SetVisible(bool Value) {
  if (visible_ == Value) return;
  visible_ = Value;
  if (dataSet_) dataSet_->DataEvent(deLayoutChange, 0);
}

int TField::Index() const {
  if (!dataSet_) return -1;
  for (int i = 0; i < dataSet_->FieldCount(); ++i)
    if (dataSet_->Fields(i) == this) return i;
  return -1;
}

bool TField::CanModify() const {
  if (readOnly_ || !dataSet_) return false;
  // A lookup field stores nothing itself; assigning it writes the key field, so both the lookup
  // data set and the key field must exist.
  if (fieldKind_ == fkLookup) return lookupDataSet_ && dataSet_->FindField(keyFields_) && dataSet_->CanModify();
  return fieldKind_ == fkData && dataSet_->CanModify();
}

void TField::SetLookupDataSet(TDataSet* Value) {
  if (lookupDataSet_ == Value) return;
  if (lookupDataSet_) RemoveFreeNotification(lookupDataSet_);
  lookupDataSet_ = Value;
  if (lookupDataSet_) FreeNotification(lookupDataSet_);
}

void TField::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // The pointer is cleared directly because the component is going away; there is no registration
  // left to withdraw.
  if (Operation == opRemove && AComponent == lookupDataSet_) lookupDataSet_ = nullptr;
}

// An Empty Variant counts as null too, in step with SetAsVariant, which stores both as Null.
bool TField::IsNull() const { return AsVariant().IsNull() || AsVariant().IsEmpty(); }

void TField::Clear() { SetAsVariant(Variant::Null()); }

Variant TField::AsVariant() const {
  if (!dataSet_) return Variant::Null();
  if (fieldKind_ == fkLookup) return LookupValue();
  return dataSet_->GetFieldValue(this);
}

// Every typed setter ends here. Null skips Coerce; any other value is coerced before the data set
// is touched, so a refused value changes nothing and OnChange does not run. For a lookup field the
// key field is assigned instead, and it is the key field's OnChange that runs.
void TField::SetAsVariant(const Variant& Value) {
  if (!dataSet_) DatabaseError(QStringLiteral("Field '%1' has no dataset").arg(fieldName_));
  if (fieldKind_ == fkLookup) {
    SetLookupValue(Value);
    return;
  }
  dataSet_->SetFieldValue(this, Value.IsNull() || Value.IsEmpty() ? Variant::Null() : Coerce(Value));
  if (OnChange) OnChange(this);
}

QString TField::AsString() const {
  const Variant value = AsVariant();
  return value.IsNull() ? QString() : value.ToString();
}

// Empty text means Null for every type, so clearing an integer's edit box stores Null instead of
// failing to parse. Text of blanks is not empty and does reach ParseText.
void TField::SetAsString(const QString& Value) { SetAsVariant(Value.isEmpty() ? Variant::Null() : ParseText(Value)); }

bool TField::AsBoolean() const {
  const Variant value = AsVariant();
  return !value.IsNull() && value.ToBoolean();
}

void TField::SetAsBoolean(bool Value) { SetAsVariant(Value); }

// Null reads as 0, as the other typed getters give false, 0.0 or empty text; only IsNull tells a
// stored zero from no value.
int TField::AsInteger() const {
  const Variant value = AsVariant();
  return value.IsNull() ? 0 : value.ToInteger();
}

void TField::SetAsInteger(int Value) { SetAsVariant(Value); }

double TField::AsFloat() const {
  const Variant value = AsVariant();
  return value.IsNull() ? 0.0 : value.ToDouble();
}

void TField::SetAsFloat(double Value) { SetAsVariant(Value); }

Currency TField::AsCurrency() const {
  const Variant value = AsVariant();
  return value.IsNull() ? Currency() : value.ToCurrency();
}

void TField::SetAsCurrency(Currency Value) { SetAsVariant(Value); }

TDateTime TField::AsDateTime() const {
  const Variant value = AsVariant();
  return value.IsNull() ? 0.0 : value.ToDateTime();
}

void TField::SetAsDateTime(TDateTime Value) { SetAsVariant(Variant::FromDateTime(Value)); }

// A handler replaces the whole conversion: the field is not assigned unless OnSetText does so.
void TField::SetEditText(const QString& Value) {
  if (OnSetText) {
    OnSetText(this, Value);
    return;
  }
  SetAsString(Value);
}

QString TField::Text(bool DisplayText) const {
  QString text;
  if (OnGetText) {
    OnGetText(const_cast<TField*>(this), text, DisplayText);
    return text;
  }
  const Variant value = AsVariant();
  if (value.IsNull() || value.IsEmpty()) return text;
  // A stored text that is no value of the field's type shows as it is.
  if (value.IsText()) return value.ToString();
  return FormatValue(value, DisplayText);
}

QString TField::FormatValue(const Variant& Value, bool) const { return Value.ToString(); }

Variant TField::ParseText(const QString& Text) const { return Text; }

// With a key field holding 7, finds the first lookup record whose key equals 7 and answers its
// result field. The key is read from the active record, so the answer follows a link that switches
// records. The caller has checked dataSet_.
Variant TField::LookupValue() const {
  TField* key = dataSet_->FindField(keyFields_);
  if (!lookupDataSet_ || !key || !lookupDataSet_->Active()) return Variant::Null();
  const Variant keyValue = key->AsVariant();
  if (keyValue.IsNull()) return Variant::Null();
  return lookupDataSet_->Lookup(lookupKeyFields_, keyValue, lookupResultField_);
}

void TField::SetLookupValue(const Variant& Value) {
  if (!lookupDataSet_) DatabaseError(QStringLiteral("Field '%1' has no lookup dataset").arg(fieldName_));
  TField* key = dataSet_->FieldByName(keyFields_);
  if (Value.IsNull() || Value.IsEmpty()) {
    key->Clear();
    return;
  }
  // The reverse of LookupValue, with the result and key fields swapped: the shown value is
  // searched for and its key is stored. If several records show the same value, the first one's
  // key is taken.
  const Variant keyValue = lookupDataSet_->Lookup(lookupResultField_, Value, lookupKeyFields_);
  if (keyValue.IsNull())
    DatabaseError(QStringLiteral("'%1' is not a value of field '%2'").arg(Value.ToString(), fieldName_));
  key->SetAsVariant(keyValue);
}

// ---- text ----

Variant TStringField::Coerce(const Variant& Value) const { return Value.ToString(); }

// ---- integers ----

QString TIntegerField::FormatValue(const Variant& Value, bool) const { return IntToStr(Value.ToInt64()); }

// Only the syntax and the width of the parsed type are checked here. "40000" parses for an
// ftSmallint field and is then refused by Coerce, whose upper limit is 32767.
Variant TIntegerField::ParseText(const QString& Text) const {
  if (DataType() == ftLargeint) {
    bool ok = false;
    const qlonglong value = Text.trimmed().toLongLong(&ok);
    if (!ok) InvalidValue(Text, "integer");
    return static_cast<int64_t>(value);
  }
  int value = 0;
  if (!TryStrToInt(Text, value)) InvalidValue(Text, "integer");
  return value;
}

Variant TIntegerField::Coerce(const Variant& Value) const {
  // Compared as 64 bits, so 3000000000 is seen as too large for an ordinary integer field instead
  // of wrapping to a negative number.
  const int64_t value = Value.ToInt64();
  int64_t low = std::numeric_limits<int>::min(), high = std::numeric_limits<int>::max();
  if (DataType() == ftSmallint) low = -32768, high = 32767;
  if (DataType() == ftWord) low = 0, high = 65535;
  if (DataType() == ftLargeint) low = std::numeric_limits<int64_t>::min(), high = std::numeric_limits<int64_t>::max();
  if (value < low || value > high)
    DatabaseError(QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
                      .arg(IntToStr(value), FieldName(), IntToStr(low), IntToStr(high)));
  return value;
}

// ---- reals ----

QString TFloatField::FormatValue(const Variant& Value, bool) const {
  // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3.
  return FloatToStrF(Value.ToDouble(), ffGeneral, 15, 0);
}

Variant TFloatField::ParseText(const QString& Text) const {
  double value = 0;
  if (!TryStrToFloat(Text, value)) InvalidValue(Text, "floating point");
  return value;
}

Variant TFloatField::Coerce(const Variant& Value) const {
  const double value = Value.ToDouble();
  // NaN and the infinities are refused before they reach the data set.
  if (!std::isfinite(value)) DatabaseError(QStringLiteral("Invalid value for field '%1'").arg(FieldName()));
  return value;
}

// Without thousands separators, so that what the field shows reads back as the same amount.
QString TCurrencyField::FormatValue(const Variant& Value, bool) const { return FloatToStrF(Value.ToDouble(), ffFixed, 15, 2); }

QString TBCDField::FormatValue(const Variant& Value, bool) const { return CurrToStr(Value.ToCurrency()); }

Variant TBCDField::ParseText(const QString& Text) const {
  Currency value;
  if (!TryStrToCurr(Text, value)) InvalidValue(Text, "BCD");
  return value;
}

Variant TBCDField::Coerce(const Variant& Value) const { return Value.ToCurrency(); }

// ---- Booleans ----

QString TBooleanField::FormatValue(const Variant& Value, bool) const {
  return Value.ToBoolean() ? QStringLiteral("True") : QStringLiteral("False");
}

Variant TBooleanField::ParseText(const QString& Text) const {
  const QString text = Text.trimmed();
  // Any leading part of the word will do, in either case: "t", "Tr", "TRUE". The empty test is
  // needed because every string starts with the empty one, so blanks would otherwise read as true.
  if (!text.isEmpty() && QStringLiteral("true").startsWith(text, Qt::CaseInsensitive)) return true;
  if (!text.isEmpty() && QStringLiteral("false").startsWith(text, Qt::CaseInsensitive)) return false;
  InvalidValue(Text, "boolean");
}

Variant TBooleanField::Coerce(const Variant& Value) const { return Value.ToBoolean(); }

// ---- dates ----

QString TDateTimeField::FormatValue(const Variant& Value, bool) const {
  const TDateTime value = Value.ToDateTime();
  switch (DataType()) {
    case ftDate: return DateToStr(value);
    case ftTime: return TimeToStr(value);
    default: return DateTimeToStr(value);
  }
}

Variant TDateTimeField::ParseText(const QString& Text) const {
  TDateTime value = 0;
  if (!TryStrToDateTime(Text, value)) InvalidValue(Text, "date and time");
  return Variant::FromDateTime(value);
}

Variant TDateTimeField::Coerce(const Variant& Value) const {
  TDateTime value = Value.IsText() ? StrToDateTime(Value.ToString()) : Value.ToDateTime();
  // Truncation goes toward zero, which keeps the day for negative values too: -1.25 becomes -1,
  // where rounding down would give -2.
  if (DataType() == ftDate) value = std::trunc(value);
  // The fraction of a negative value is negative, but the time of day is its size: -1.25 gives
  // 0.25, which is 06:00.
  if (DataType() == ftTime) value = std::fabs(Frac(value));
  return Variant::FromDateTime(value);
}

// ---- BLOBs ----

int TBlobField::BlobSize() const { return static_cast<int>(AsBytes().size()); }

// Byte strings come back unchanged and text as UTF-8, so BlobSize of a memo counts encoded bytes,
// not characters: "é" counts as 2.
QByteArray TBlobField::AsBytes() const {
  const Variant value = AsVariant();
  if (value.IsNull() || value.IsEmpty()) return {};
  if (value.VarType() == varString) return value.ToAnsiString();
  return value.ToString().toUtf8();
}

// Memo bytes are decoded as UTF-8; sequences that are not valid UTF-8 become replacement
// characters and do not read back as the same bytes.
void TBlobField::SetAsBytes(const QByteArray& Value) {
  if (DataType() == ftMemo || DataType() == ftFmtMemo)
    SetAsVariant(QString::fromUtf8(Value));
  else
    SetAsVariant(Variant(AnsiString(Value)));
}

void TBlobField::LoadFromStream(TStream* Stream) {
  TMemoryStream bytes;
  bytes.LoadFromStream(Stream);
  SetAsBytes(bytes.ToByteArray());
}

void TBlobField::SaveToStream(TStream* Stream) const {
  const QByteArray bytes = AsBytes();
  Stream->WriteBuffer(bytes.constData(), bytes.size());
}

void TBlobField::LoadFromFile(const QString& FileName) {
  TMemoryStream bytes;
  bytes.LoadFromFile(FileName);
  LoadFromStream(&bytes);
}

// The value is read into memory first, so a failing read leaves an existing file untouched.
void TBlobField::SaveToFile(const QString& FileName) const {
  TMemoryStream bytes;
  SaveToStream(&bytes);
  bytes.SaveToFile(FileName);
}

QString TBlobField::Text(bool DisplayText) const {
  if (OnGetText || (!DisplayText && (DataType() == ftMemo || DataType() == ftFmtMemo))) return TField::Text(DisplayText);
  // The class name supplies the label, so it must have the form T...Field: TBlobField becomes
  // "Blob", shown as "(Blob)" when empty and "(BLOB)" when it holds data. A memo asked for its
  // edit text gives the real text above.
  QString name = ClassName().mid(1);
  name.chop(5);  // "Field"
  return QStringLiteral("(%1)").arg(BlobSize() > 0 ? name.toUpper() : name);
}

// Keeps the two forms AsBytes expects: text for memos, byte strings for the rest. Text assigned to
// a binary field is stored as its UTF-8 bytes.
Variant TBlobField::Coerce(const Variant& Value) const {
  if (DataType() == ftMemo || DataType() == ftFmtMemo) return Value.ToString();
  if (Value.VarType() == varString) return Value;
  return Variant(AnsiString(Value.ToString().toUtf8()));
}

}  // namespace qel
