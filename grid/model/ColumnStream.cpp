// The stored column record: TQelColumn::SaveToStream and LoadFromStream.
#include "grid/model/ColumnStream.h"

#include <QtEndian>

#include "foundation/QelUtils.h"
#include "grid/model/CellStream.h"
#include "grid/model/GridServices.h"
#include "grid/model/QelColumn.h"
#include "grid/model/QelColumnTitle.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/drawing/Picture.h"

namespace qel {
namespace {

constexpr char kColumnTag[5] = "_Col";
// The tag of the oldest column records, whose tag field is an int32.
constexpr char kOldColumnTag[5] = "QCol";
// Behind the name: size, charset, colour and the four style bytes.
constexpr int kFontTailBytes = 4 + 1 + 4 + 4;
// From this document version on, a stored physical width is measured in the grid's unit.
constexpr int kPhysicalWidthVersion = 12;

// Reads a font record into Font when it is there whole; a font record that ends early is
// left unread. The old system font name of title fonts stands for Arial.
bool TryReadFont(TRecordReader& in, TFont& font) {
  TStream* stream = in.Stream();
  const std::int64_t start = stream->Position();
  std::int32_t nameBytes;
  if (!in.TryInt32(nameBytes)) return false;
  if (in.Left() < std::max(0, nameBytes) + std::int64_t{kFontTailBytes}) {
    in.Skip(in.Left());
    return false;
  }
  stream->SetPosition(start);
  LoadFontFromStream(&font, stream);
  if (font.Name() == QStringLiteral("MS Sans Serif")) font.SetName(QStringLiteral("Arial"));
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Writing

void TQelColumn::SaveToStream(TStream* Stream) const { TColumnRecord::Save(*this, Stream); }

void TColumnRecord::Save(const TQelColumn& column, TStream* stream) {
  const TColumnDefaults& d = column.d_;
  TQelColumnTitle& title = *column.title_;
  TMemoryStream block;
  TRecordWriter w(&block);
  w.Tag(kColumnTag);
  w.Byte(title.Alignment());
  w.Text(title.Caption());
  w.Int32(title.Color());
  SaveFontToStream(title.Font(), &block);
  w.Boolean(d.ReadOnly);
  w.Byte(d.Alignment);
  w.Byte(d.VerAlignment);
  w.Int32(d.BackColor);
  w.Boolean(d.FixCell);
  w.Boolean(d.WordWrap);
  w.Text(d.Mask);
  w.Boolean(d.AutoHeight);
  w.Byte(d.CellType);
  w.Text(column.items_->Text());
  w.Blob(StoredPictureBytes(*column.graphic_));
  w.Int32(d.BiasColor);
  w.Byte(d.ValueType);
  w.Int32(d.Digits);
  w.Boolean(d.ThousandSeparators);
  w.Byte(static_cast<std::uint8_t>(d.PasswordChar));
  w.Int32(d.MaxLength);
  w.Boolean(d.DirectInput);
  w.Boolean(d.TileGraphic);
  w.Boolean(d.Stretch);
  w.Boolean(d.StretchFine);
  w.Boolean(d.VerticalText);
  w.Byte(d.BiasDirection);
  w.Int32(d.BiasWidth);
  w.Byte(d.BiasStyle);
  w.Int32(d.TransparentColor);
  w.Boolean(d.Transparent);
  w.Int32(d.ComboItemHeight);
  w.Byte(d.GraphicHorAlignment);
  w.Byte(d.GraphicVerAlignment);
  for (std::uint16_t margin :
       {d.TextLMargin, d.TextTMargin, d.TextRMargin, d.TextBMargin, d.GraphicLMargin,
        d.GraphicTMargin, d.GraphicRMargin, d.GraphicBMargin})
    w.Int32(margin);
  w.Int32(d.ImageIndex);
  w.Int16(d.Cursor);
  w.Int16(0);
  w.Text(d.Hint);
  w.Extended(d.Increment);
  w.Byte(d.BrushStyle);
  w.Int32(column.width_);
  w.Boolean(column.visible_);
  w.Int32(column.rightEdge_);
  w.Int32(column.baseWidth_);
  w.Int32(column.filterType_);
  w.Int32(column.filterCondition1_);
  w.Text(column.filterValue1_);
  w.Boolean(column.filterJoinAnd_);
  w.Int32(column.filterCondition2_);
  w.Text(column.filterValue2_);
  w.Boolean(column.filterNumeric_);
  w.Boolean(column.top10First_);
  w.Int32(column.top10Count_);
  w.Boolean(column.top10Third_);
  w.Text(column.fieldName_);
  w.Boolean(column.groupFlag1_);
  w.Boolean(column.groupFlag2_);
  w.Text(d.Tag);
  w.Byte(d.FormulaType);
  w.Text(d.ValueChecked);
  w.Text(d.ValueUnChecked);
  w.Boolean(d.TrimZero);
  w.Text(column.name_);
  w.Int32(d.FontAngle);
  w.Boolean(d.ShrinkToFit);
  w.Boolean(d.Printable);
  w.Boolean(d.PrintCurrencyLine);
  w.Int32(d.VerticalTextSpace);
  w.Double(column.phyWidth_);
  w.Boolean(d.ShowCurrencyLine);
  w.Int32(d.DropDownCount);
  w.Byte(d.CharCase);
  w.Int32(d.BarCode_Modul);
  w.Double(d.BarCode_Ratio);
  w.Int32(d.BarCode_Typ);
  w.Boolean(d.BarCode_Checksum);
  w.Int32(d.BarCode_CheckSumMethod);
  w.Double(d.BarCode_Angle);
  w.Int32(d.BarCode_Color);
  w.Int32(d.BarCode_ColorBar);
  w.Boolean(d.BarCode_ShowText);

  TRecordWriter(stream).Int32(static_cast<std::int32_t>(block.Size()));
  block.SaveToStream(stream);
}

// ---------------------------------------------------------------------------------------------
// Reading

void TQelColumn::LoadFromStream(TStream* Stream) { TColumnRecord::Load(*this, Stream); }

void TColumnRecord::Load(TQelColumn& column, TStream* stream) {
  // The block is taken whole first, so the document stream ends up right behind the record
  // whatever the block holds. A length of 0 or below frames an empty block.
  TRecordReader outer(stream, 0);
  std::int32_t length = 0;
  if (!outer.TryInt32(length))
    throw EReadError(QStringLiteral("Column record ends before its length"));
  if (length > outer.Left())
    throw EReadError(
        QStringLiteral("Column record of %1 bytes runs past the end of the stream").arg(length));
  TMemoryStream block;
  if (length > 0) block.CopyFrom(stream, length);
  block.SetPosition(0);

  IGridServices& grid = *column.grid_;
  TRecordReader in(&block, grid.DocumentVersion());
  TColumnDefaults& d = column.d_;
  TQelColumnTitle& title = *column.title_;

  QByteArray tag;
  if (!in.TryTag(tag) || (tag != kColumnTag && tag != kOldColumnTag)) return;
  const bool oldRecord = tag == kOldColumnTag;

  // Each reader answers false when its field is not there whole; the record then ends and
  // what it does not hold keeps its value.
  const auto byte = [&](auto apply) {
    std::uint8_t v;
    return in.TryByte(v) && (apply(v), true);
  };
  const auto boolean = [&](bool& field) { return in.TryBoolean(field); };
  const auto int32 = [&](auto apply) {
    std::int32_t v;
    return in.TryInt32(v) && (apply(v), true);
  };
  const auto number = [&](int& field) { return in.TryInt32(field); };
  const auto color = [&](TColor& field) { return number(field); };
  const auto real = [&](double& field) { return in.TryDouble(field); };
  const auto text = [&](auto apply) {
    std::int32_t count;
    if (!in.TryTextCount(count)) return false;
    WideString value;
    in.TryTextBody(count, value);
    apply(value, count > 0);
    return true;
  };
  const auto storeText = [](WideString& field) {
    return [&field](const WideString& v, bool) { field = v; };
  };
  const auto keepEmpty = [](WideString& field) {
    return [&field](const WideString& v, bool present) {
      if (present) field = v;
    };
  };
  const auto margin = [&](std::uint16_t& field) {
    return int32([&](std::int32_t v) { field = static_cast<std::uint16_t>(v); });
  };
  const auto alignment = [](TAlignment& field) {
    return [&field](std::uint8_t v) { field = StoredOrdinal<TAlignment>(v, taCenter + 1); };
  };
  const auto verAlignment = [](TVerAlignment& field) {
    return [&field](std::uint8_t v) { field = StoredOrdinal<TVerAlignment>(v, vtaCenter + 1); };
  };
  const auto filterCondition = [](TFilterCondition& field) {
    return [&field](std::int32_t v) {
      field = StoredOrdinal<TFilterCondition>(v & 0xFF, fcDoesNotContain + 1);
    };
  };

  // Title and defaults (fields 2 to 48).
  const bool defaults =
      byte([&](std::uint8_t v) {
        title.SetAlignment(StoredOrdinal<TAlignment>(v, taCenter + 1));
      }) &&
      text([&](const WideString& v, bool) { title.SetCaption(v); }) &&
      int32([&](std::int32_t v) { title.SetColor(v); }) && TryReadFont(in, *title.Font()) &&
      boolean(d.ReadOnly) && byte(alignment(d.Alignment)) && byte(verAlignment(d.VerAlignment)) &&
      color(d.BackColor) && boolean(d.FixCell) && boolean(d.WordWrap) && text(storeText(d.Mask)) &&
      boolean(d.AutoHeight) &&
      byte([&](std::uint8_t v) { d.CellType = StoredOrdinal<TCellType>(v, ctMemo + 1); }) &&
      text([&](const WideString& v, bool) { column.items_->SetText(v); }) &&
      TryReadPicture(column, in) && color(d.BiasColor) &&
      byte([&](std::uint8_t v) { d.ValueType = StoredOrdinal<TValueType>(v, vtBarCode + 1); }) &&
      number(d.Digits) && boolean(d.ThousandSeparators) &&
      byte([&](std::uint8_t v) { d.PasswordChar = static_cast<char>(v); }) && number(d.MaxLength) &&
      boolean(d.DirectInput) && boolean(d.TileGraphic) && boolean(d.Stretch) &&
      boolean(d.StretchFine) && boolean(d.VerticalText) &&
      byte([&](std::uint8_t v) { d.BiasDirection = StoredOrdinal<TBiasDirection>(v, bdUp + 1); }) &&
      number(d.BiasWidth) &&
      byte([&](std::uint8_t v) { d.BiasStyle = StoredOrdinal<TPenStyle>(v, psInsideFrame + 1); }) &&
      color(d.TransparentColor) && boolean(d.Transparent) && number(d.ComboItemHeight) &&
      byte(alignment(d.GraphicHorAlignment)) && byte(verAlignment(d.GraphicVerAlignment)) &&
      margin(d.TextLMargin) && margin(d.TextTMargin) && margin(d.TextRMargin) &&
      margin(d.TextBMargin) && margin(d.GraphicLMargin) && margin(d.GraphicTMargin) &&
      margin(d.GraphicRMargin) && margin(d.GraphicBMargin) && number(d.ImageIndex) &&
      int32([&](std::int32_t v) { d.Cursor = static_cast<TCellCursor>(v & 0xFFFF); }) &&
      text(storeText(d.Hint)) && in.TryExtended(d.Increment) &&
      byte([&](std::uint8_t v) { d.BrushStyle = StoredOrdinal<TBrushStyle>(v, bsDiagCross + 1); });
  if (!defaults) return;

  // Widths, filter, binding, names and later settings (fields 49 to 80).
  double phyWidth = 0;
  const bool phyWidthRead =
      number(column.width_) && boolean(column.visible_) && number(column.rightEdge_) &&
      number(column.baseWidth_) && int32([&](std::int32_t v) {
        column.filterType_ = StoredOrdinal<TFilterType>(v & 0xFF, ftByText + 1);
      }) &&
      int32(filterCondition(column.filterCondition1_)) && text(keepEmpty(column.filterValue1_)) &&
      boolean(column.filterJoinAnd_) && int32(filterCondition(column.filterCondition2_)) &&
      text(keepEmpty(column.filterValue2_)) && boolean(column.filterNumeric_) &&
      boolean(column.top10First_) && number(column.top10Count_) && boolean(column.top10Third_) &&
      text([&](const WideString& v, bool) { column.SetFieldName(v); }) &&
      boolean(column.groupFlag1_) && boolean(column.groupFlag2_) &&
      (oldRecord ? int32([&](std::int32_t v) { d.Tag = QString::number(v); })
                 : text(keepEmpty(d.Tag))) &&
      byte([&](std::uint8_t v) { d.FormulaType = StoredOrdinal<TFormulaType>(v, ftAvg + 1); }) &&
      text(storeText(d.ValueChecked)) && text(storeText(d.ValueUnChecked)) && boolean(d.TrimZero) &&
      text([&](const WideString& v, bool) { column.SetName(v); }) && number(d.FontAngle) &&
      boolean(d.ShrinkToFit) && boolean(d.Printable) && boolean(d.PrintCurrencyLine) &&
      number(d.VerticalTextSpace) && real(phyWidth);
  if (phyWidthRead) ApplyPhysicalWidth(column, phyWidth);
  if (!phyWidthRead || !boolean(d.ShowCurrencyLine) || !number(d.DropDownCount) ||
      !byte([&](std::uint8_t v) { d.CharCase = StoredOrdinal<TEditCharCase>(v, ecLowerCase + 1); }))
    return;
  ReadBarcode(column, in);
}

bool TColumnRecord::TryReadPicture(TQelColumn& column, TRecordReader& in) {
  QByteArray bytes;
  if (!in.TryBlob(bytes)) return false;
  if (bytes.isEmpty())
    column.graphic_->SetGraphic(nullptr);
  else
    LoadStoredPicture(*column.graphic_, bytes);
  return true;
}

// Older documents measured the physical width in pixels; their loader sets the widths. A
// hidden column keeps its stored widths: applying one would show it.
void TColumnRecord::ApplyPhysicalWidth(TQelColumn& column, double phyWidth) {
  IGridServices& grid = *column.grid_;
  column.phyWidth_ = phyWidth;
  if (grid.Loading()) {
    if (grid.DocumentVersion() < kPhysicalWidthVersion) column.phyWidth_ = column.width_;
  } else if (column.visible_) {
    column.SetPhyWidth(column.phyWidth_);
  } else if (phyWidth > 0) {
    column.restorePhyWidth_ = phyWidth;
  }
}

// Fields 81 to 89 come as a group: applied only when the whole group is there.
void TColumnRecord::ReadBarcode(TQelColumn& column, TRecordReader& in) {
  std::int32_t modul, typ, method, color, colorBar;
  double ratio, angle;
  bool checksum, showText;
  if (!in.TryInt32(modul) || !in.TryDouble(ratio) || !in.TryInt32(typ) ||
      !in.TryBoolean(checksum) || !in.TryInt32(method) || !in.TryDouble(angle) ||
      !in.TryInt32(color) || !in.TryInt32(colorBar) || !in.TryBoolean(showText))
    return;
  TColumnDefaults& d = column.d_;
  d.BarCode_Modul = modul;
  d.BarCode_Ratio = ratio;
  d.BarCode_Typ = StoredOrdinal<TzvbBarcodeType>(typ & 0xFF, BarcodeTypeCount);
  d.BarCode_Checksum = checksum;
  d.BarCode_CheckSumMethod = StoredOrdinal<TzvbCheckSumMethod>(method & 0xFF, csmModulo10 + 1);
  d.BarCode_Angle = angle;
  d.BarCode_Color = color;
  d.BarCode_ColorBar = colorBar;
  d.BarCode_ShowText = showText;
}

}  // namespace qel
