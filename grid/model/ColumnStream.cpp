// The stored column record: TQelColumn::SaveToStream and LoadFromStream.
#include "grid/model/ColumnStream.h"

#include <QtEndian>
#include <memory>
#include <type_traits>

#include "graphics/QelUtilsCanvas.h"
#include "grid/model/CellStream.h"
#include "grid/model/GridServices.h"
#include "grid/model/QelColumn.h"
#include "grid/model/QelColumnTitle.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/drawing/Fonts.h"
#include "platform/drawing/Picture.h"

namespace qel {
namespace {

// Save puts this mark at the start of the block. Load goes on with this one or the old one; for
// anything else it returns with the column untouched.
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
  // The reader keeps no position of its own over a stream, so moving this stream moves the reader
  // too. That lets the code look at the name length through the reader and then hand the same
  // bytes to LoadFontFromStream.
  TStream* stream = in.Stream();
  const std::int64_t start = stream->Position();
  std::int32_t nameBytes;
  if (!in.TryInt32(nameBytes)) return false;
  // The tail is 13 bytes, so a name of 5 bytes needs 18 more behind its length. A negative length
  // counts as an empty name, and the 64-bit sum cannot overflow for a huge one.
  if (in.Left() < std::max(0, nameBytes) + std::int64_t{kFontTailBytes}) {
    // Uses up the cut-off rest, as the reader does itself for a field that is cut short.
    in.Skip(in.Left());
    return false;
  }
  // Back to the name length, because LoadFontFromStream reads the font record from its beginning.
  stream->SetPosition(start);
  LoadFontFromStream(&font, stream);
  if (font.Name() == QStringLiteral("MS Sans Serif")) font.SetName(QStringLiteral("Arial"));
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Writing

void TQelColumn::SaveToStream(TStream* Stream) const { TColumnRecord::Save(*this, Stream); }

// Writes the fields in the order of ColumnField, which is also the order Read takes them in. The
// block holds no field names or numbers, so a change of order or of a stored width here must be
// matched in Read. A new field belongs at the end, where older records simply stop short of it.
void TColumnRecord::Save(const TQelColumn& column, TStream* stream) {
  const TColumnDefaults& d = column.d_;
  TQelColumnTitle& title = *column.title_;
  TMemoryStream block;
  // The writer and SaveFontToStream both append to this block, so the font lands between the title
  // colour and ReadOnly.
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
  // A column without a usable graphic yields no bytes here. The blob is still written, so that the
  // fields behind it keep their places, and loading it clears the column's graphic.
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
  // Fills the cursor up to four bytes, since Read takes it as one int32 and keeps the low 16 bits.
  w.Int16(0);
  w.Text(d.Hint);
  w.Extended(d.Increment);
  w.Byte(d.BrushStyle);
  w.Int32(column.width_);
  w.Boolean(column.visible_);
  w.Int32(column.rightEdge_);
  w.Int32(column.baseWidth_);
  // The filter type and both conditions take four bytes here, unlike the one-byte ordinals above;
  // Read unpacks them with wideOrdinal.
  w.Int32(column.filterType_);
  w.Int32(column.filterCondition1_);
  w.Text(column.filterValue1_);
  w.Boolean(column.filterJoinAnd_);
  w.Int32(column.filterCondition2_);
  w.Text(column.filterValue2_);
  w.Boolean(column.filterNumeric_);
  w.Boolean(column.top10Largest_);
  w.Int32(column.top10Count_);
  w.Boolean(column.top10ByItems_);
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

  // The length comes before the block but is known only once the block is complete, which is why
  // the fields are gathered in memory first. It does not count its own four bytes.
  TRecordWriter(stream).Int32(static_cast<std::int32_t>(block.Size()));
  block.SaveToStream(stream);
}

// ---------------------------------------------------------------------------------------------
// Reading

void TQelColumn::LoadFromStream(TStream* Stream) { TColumnRecord::Load(*this, Stream); }

// Documents measured the physical width in pixels until they stored it, so the width read
// stands for it.
void TQelColumn::LoadSizes(int Width, int BaseWidth, bool Visible) {
  // Checked before the first assignment, so a width that is refused leaves the four members below
  // as they were.
  CheckStoredPhysicalSize(Width, grid_->UnitType());
  width_ = Width;
  baseWidth_ = BaseWidth;
  visible_ = Visible;
  phyWidth_ = Width;
}

// A column record as read and checked. The plain values start as the column's own, so that
// the fields a short record lacks keep them; what goes through the column's setters is taken
// only when the record holds it.
struct TColumnRecord::TValues {
  // Starting from the column's values lets Apply copy the plain ones back without asking which of
  // them the record held.
  explicit TValues(const TQelColumn& c)
      : d(c.d_),
        width(c.width_),
        visible(c.visible_),
        rightEdge(c.rightEdge_),
        baseWidth(c.baseWidth_),
        filterType(c.filterType_),
        filterCondition1(c.filterCondition1_),
        filterValue1(c.filterValue1_),
        filterJoinAnd(c.filterJoinAnd_),
        filterCondition2(c.filterCondition2_),
        filterValue2(c.filterValue2_),
        filterNumeric(c.filterNumeric_),
        top10Largest(c.top10Largest_),
        top10Count(c.top10Count_),
        top10ByItems(c.top10ByItems_),
        groupFlag1(c.groupFlag1_),
        groupFlag2(c.groupFlag2_) {
    // The stored font is read over the column's own title font, so what LoadFontFromStream does
    // not set survives when Apply assigns it back.
    titleFont.Assign(c.title_->Font());
  }

  // One number is enough, because fields are read strictly in order and reading stops at the first
  // one missing. With last at 50, Width (49) and Visible (50) were read and RightEdge (51) was
  // not.
  bool Has(int field) const { return last >= field; }

  int last = 0;
  TColumnDefaults d;
  int width;
  bool visible;
  int rightEdge, baseWidth;
  TFilterType filterType;
  TFilterCondition filterCondition1;
  WideString filterValue1;
  bool filterJoinAnd;
  TFilterCondition filterCondition2;
  WideString filterValue2;
  bool filterNumeric, top10Largest;
  int top10Count;
  bool top10ByItems, groupFlag1, groupFlag2;
  TAlignment titleAlignment = taLeftJustify;
  WideString caption;
  TColor titleColor = 0;
  TFont titleFont;
  WideString items;
  std::unique_ptr<TPicture> picture;  // none for an empty picture field
  WideString fieldName, name;
  // Means something only when Has(PhyWidth) holds; PhysicalWidthOf asks that before using it.
  double phyWidth = 0;
};

void TColumnRecord::Load(TQelColumn& column, TStream* stream) {
  // The block is taken whole first, so the document stream ends up right behind the record
  // whatever the block holds. A length of 0 or below frames an empty block.
  TRecordReader outer(stream, 0);
  // This reader takes nothing but the length, so its version of 0 has no effect. The fields are
  // read by a second reader that carries the document's version.
  std::int32_t length = 0;
  if (!outer.TryInt32(length))
    throw EReadError(QStringLiteral("Column record ends before its length"));
  // Tested before the copy, so a damaged length raises the read error instead of asking for a
  // block of that size.
  if (length > outer.Left())
    throw EReadError(
        QStringLiteral("Column record of %1 bytes runs past the end of the stream").arg(length));
  TMemoryStream block;
  if (length > 0) block.CopyFrom(stream, length);
  // Copying leaves the position at the end of the block, and reading has to begin at the tag.
  block.SetPosition(0);

  // The version decides how texts are decoded: below QelUnicodeTextVersion through
  // StoredTextFromBytes, from it on as UTF-16LE.
  TRecordReader in(&block, column.grid_->DocumentVersion());
  TRecordTag tag;
  if (!in.TryTag(tag) || (!tag.Is(kColumnTag) && !tag.Is(kOldColumnTag))) return;
  // From here until Apply, work is done on this copy, so an error raised by a field or by the size
  // check leaves the column unchanged.
  TValues v(column);
  v.last = ColumnField::Tag;
  Read(in, v, tag.Is(kOldColumnTag));
  // Checks the very width that Apply will hand on, whether it was stored or derived. A record that
  // ends before Width changes no width and needs no check.
  if (v.Has(ColumnField::Width))
    CheckStoredPhysicalSize(PhysicalWidthOf(column, v), column.grid_->UnitType());
  Apply(column, v);
}

// Fills v field by field until the block ends and leaves in v.last the number of the last field
// that was there whole. A block that ends early is no error, but an invalid value inside a field
// that is there raises one.
void TColumnRecord::Read(TRecordReader& in, TValues& v, bool oldRecord) {
  namespace F = ColumnField;
  TColumnDefaults& d = v.d;
  // Each reader answers false when its field is not there whole, which ends the block.
  const auto at = [&](int field, bool whole) {
    // The field has already been read when this runs, as its reader is an argument of the call. A
    // failed read leaves last at the field before.
    if (whole) v.last = field;
    return whole;
  };
  const auto byte = [&](auto apply) {
    std::uint8_t value;
    // The comma makes the result true once the value has been handed over, whatever apply returns.
    return in.TryByte(value) && (apply(value), true);
  };
  const auto boolean = [&](bool& field) { return in.TryBoolean(field); };
  const auto int32 = [&](auto apply) {
    std::int32_t value;
    return in.TryInt32(value) && (apply(value), true);
  };
  const auto number = [&](int& field) { return in.TryInt32(field); };
  // A block that ends inside the length just ends the reading, but a length that promises more
  // than is left raises EReadError: 10 bytes announced with 6 remaining is damage, not an older
  // record. The blob of the picture follows the same rule.
  const auto text = [&](WideString& field) { return in.TryText(field); };
  // A text stored empty keeps the value the field had.
  const auto keepEmpty = [&](WideString& field) {
    WideString value;
    if (!in.TryText(value)) return false;
    if (!value.isEmpty()) field = value;
    return true;
  };
  // The count is one past the highest value allowed, hence the + 1 in the calls: taCenter + 1
  // admits 0 up to taCenter.
  const auto ordinal = [&](auto& field, int count) {
    return byte([&](std::uint8_t value) {
      field = StoredOrdinal<std::remove_reference_t<decltype(field)>>(value, count);
    });
  };
  // An ordinal in the low byte of an int32.
  const auto wideOrdinal = [&](auto& field, int count) {
    return int32([&](std::int32_t value) {
      // The upper three bytes are ignored, so a stored 0x0102 is checked and taken as 2.
      field = StoredOrdinal<std::remove_reference_t<decltype(field)>>(value & 0xFF, count);
    });
  };
  // Margins are stored in four bytes but held in 16 bits, so higher bits are dropped: 65541
  // becomes 5.
  const auto margin = [&](std::uint16_t& field) {
    return int32([&](std::int32_t value) { field = static_cast<std::uint16_t>(value); });
  };
  const auto picture = [&] {
    QByteArray bytes;
    if (!in.TryBlob(bytes)) return false;
    if (!bytes.isEmpty()) {
      v.picture = std::make_unique<TPicture>();
      // Bytes that no registered picture class can read raise EReadError here and end the whole
      // load, before the column has changed.
      LoadStoredPicture(*v.picture, bytes);
    }
    return true;
  };

  // The && chain does two jobs: it fixes the order of the reads from left to right, and it stops
  // at the first field that is missing, so later ones keep the values v started with. The numbers
  // given to at must rise in step with ColumnField, or Has would answer wrongly.
  at(F::TitleAlignment, ordinal(v.titleAlignment, taCenter + 1)) &&
      at(F::Caption, text(v.caption)) && at(F::TitleColor, number(v.titleColor)) &&
      at(F::TitleFont, TryReadFont(in, v.titleFont)) && at(F::ReadOnly, boolean(d.ReadOnly)) &&
      at(F::Alignment, ordinal(d.Alignment, taCenter + 1)) &&
      at(F::VerAlignment, ordinal(d.VerAlignment, vtaCenter + 1)) &&
      at(F::BackColor, number(d.BackColor)) && at(F::FixCell, boolean(d.FixCell)) &&
      at(F::WordWrap, boolean(d.WordWrap)) && at(F::Mask, text(d.Mask)) &&
      at(F::AutoHeight, boolean(d.AutoHeight)) &&
      at(F::CellType, ordinal(d.CellType, ctMemo + 1)) && at(F::Items, text(v.items)) &&
      at(F::Picture, picture()) && at(F::BiasColor, number(d.BiasColor)) &&
      at(F::ValueType, ordinal(d.ValueType, vtBarCode + 1)) && at(F::Digits, number(d.Digits)) &&
      at(F::ThousandSeparators, boolean(d.ThousandSeparators)) &&
      at(F::PasswordChar,
         byte([&](std::uint8_t value) { d.PasswordChar = static_cast<char>(value); })) &&
      at(F::MaxLength, number(d.MaxLength)) && at(F::DirectInput, boolean(d.DirectInput)) &&
      at(F::TileGraphic, boolean(d.TileGraphic)) && at(F::Stretch, boolean(d.Stretch)) &&
      at(F::StretchFine, boolean(d.StretchFine)) &&
      at(F::VerticalText, boolean(d.VerticalText)) &&
      at(F::BiasDirection, ordinal(d.BiasDirection, bdUp + 1)) &&
      at(F::BiasWidth, number(d.BiasWidth)) &&
      at(F::BiasStyle, ordinal(d.BiasStyle, psInsideFrame + 1)) &&
      at(F::TransparentColor, number(d.TransparentColor)) &&
      at(F::Transparent, boolean(d.Transparent)) &&
      at(F::ComboItemHeight, number(d.ComboItemHeight)) &&
      at(F::GraphicHorAlignment, ordinal(d.GraphicHorAlignment, taCenter + 1)) &&
      at(F::GraphicVerAlignment, ordinal(d.GraphicVerAlignment, vtaCenter + 1)) &&
      at(F::TextLMargin, margin(d.TextLMargin)) && at(F::TextTMargin, margin(d.TextTMargin)) &&
      at(F::TextRMargin, margin(d.TextRMargin)) && at(F::TextBMargin, margin(d.TextBMargin)) &&
      at(F::GraphicLMargin, margin(d.GraphicLMargin)) &&
      at(F::GraphicTMargin, margin(d.GraphicTMargin)) &&
      at(F::GraphicRMargin, margin(d.GraphicRMargin)) &&
      at(F::GraphicBMargin, margin(d.GraphicBMargin)) &&
      at(F::ImageIndex, number(d.ImageIndex)) &&
      at(F::Cursor, int32([&](std::int32_t value) {
           d.Cursor = static_cast<TCellCursor>(value & 0xFFFF);
         })) &&
      at(F::Hint, text(d.Hint)) && at(F::Increment, in.TryExtended(d.Increment)) &&
      at(F::BrushStyle, ordinal(d.BrushStyle, bsDiagCross + 1)) &&
      at(F::Width, number(v.width)) && at(F::Visible, boolean(v.visible)) &&
      at(F::RightEdge, number(v.rightEdge)) && at(F::BaseWidth, number(v.baseWidth)) &&
      at(F::FilterType, wideOrdinal(v.filterType, ftByText + 1)) &&
      at(F::FilterCondition1, wideOrdinal(v.filterCondition1, fcDoesNotContain + 1)) &&
      at(F::FilterValue1, keepEmpty(v.filterValue1)) &&
      at(F::FilterJoinAnd, boolean(v.filterJoinAnd)) &&
      at(F::FilterCondition2, wideOrdinal(v.filterCondition2, fcDoesNotContain + 1)) &&
      at(F::FilterValue2, keepEmpty(v.filterValue2)) &&
      at(F::FilterNumeric, boolean(v.filterNumeric)) &&
      at(F::Top10Largest, boolean(v.top10Largest)) && at(F::Top10Count, number(v.top10Count)) &&
      at(F::Top10ByItems, boolean(v.top10ByItems)) && at(F::FieldName, text(v.fieldName)) &&
      at(F::GroupFlag1, boolean(v.groupFlag1)) && at(F::GroupFlag2, boolean(v.groupFlag2)) &&
      at(F::CellTag, oldRecord ? int32([&](std::int32_t value) { d.Tag = QString::number(value); })
                               : keepEmpty(d.Tag)) &&
      at(F::FormulaType, ordinal(d.FormulaType, ftAvg + 1)) &&
      at(F::ValueChecked, text(d.ValueChecked)) &&
      at(F::ValueUnChecked, text(d.ValueUnChecked)) && at(F::TrimZero, boolean(d.TrimZero)) &&
      at(F::Name, text(v.name)) && at(F::FontAngle, number(d.FontAngle)) &&
      at(F::ShrinkToFit, boolean(d.ShrinkToFit)) && at(F::Printable, boolean(d.Printable)) &&
      at(F::PrintCurrencyLine, boolean(d.PrintCurrencyLine)) &&
      at(F::VerticalTextSpace, number(d.VerticalTextSpace)) &&
      at(F::PhyWidth, in.TryDouble(v.phyWidth)) && at(F::ShowCurrencyLine, boolean(d.ShowCurrencyLine)) &&
      at(F::DropDownCount, number(d.DropDownCount)) &&
      at(F::CharCase, ordinal(d.CharCase, ecLowerCase + 1)) && ReadBarcode(in, v);
  // A cell's diagonal is 0 to 3 pixels wide, and cells take their column's default.
  d.BiasWidth = std::clamp(d.BiasWidth, 0, 3);
}

// The barcode fields come as a group: taken only when the whole group is there.
bool TColumnRecord::ReadBarcode(TRecordReader& in, TValues& v) {
  // The group is read into locals first, so a block that ends partway through it leaves the
  // column's barcode settings whole and v.last at CharCase.
  std::int32_t modul, typ, method, color, colorBar;
  double ratio, angle;
  bool checksum, showText;
  if (!in.TryInt32(modul) || !in.TryDouble(ratio) || !in.TryInt32(typ) ||
      !in.TryBoolean(checksum) || !in.TryInt32(method) || !in.TryDouble(angle) ||
      !in.TryInt32(color) || !in.TryInt32(colorBar) || !in.TryBoolean(showText))
    return false;
  TColumnDefaults& d = v.d;
  d.BarCode_Modul = modul;
  d.BarCode_Ratio = ratio;
  // The type and the checksum method are ordinals in the low byte of an int32, as with
  // wideOrdinal.
  d.BarCode_Typ = StoredOrdinal<TzvbBarcodeType>(typ & 0xFF, BarcodeTypeCount);
  d.BarCode_Checksum = checksum;
  d.BarCode_CheckSumMethod = StoredOrdinal<TzvbCheckSumMethod>(method & 0xFF, csmModulo10 + 1);
  d.BarCode_Angle = angle;
  d.BarCode_Color = color;
  d.BarCode_ColorBar = colorBar;
  d.BarCode_ShowText = showText;
  // Recorded here for the whole group at once, since the call in Read is not wrapped in at.
  v.last = ColumnField::BarCodeShowText;
  return true;
}

// Moves the checked values into the column. Values that go through setters or into owned objects
// are guarded by Has, while the plain ones are assigned outright, because a field the record lacks
// still holds the column's own value.
void TColumnRecord::Apply(TQelColumn& column, const TValues& v) {
  namespace F = ColumnField;
  TQelColumnTitle& title = *column.title_;
  if (v.Has(F::TitleAlignment)) title.SetAlignment(v.titleAlignment);
  if (v.Has(F::Caption)) title.SetCaption(v.caption);
  if (v.Has(F::TitleColor)) title.SetColor(v.titleColor);
  if (v.Has(F::TitleFont)) title.Font()->Assign(&v.titleFont);
  column.d_ = v.d;
  if (v.Has(F::Items)) column.items_->SetText(v.items);
  // Three cases: a stored picture replaces the graphic, an empty picture field clears it, and a
  // record that ends before the field leaves it alone.
  if (v.Has(F::Picture)) {
    if (v.picture)
      column.graphic_->Assign(v.picture.get());
    else
      column.graphic_->SetGraphic(nullptr);
  }
  column.width_ = v.width;
  // Must be set before ApplyPhysicalWidth runs, which chooses its path by the column's new
  // visibility.
  column.visible_ = v.visible;
  column.rightEdge_ = v.rightEdge;
  column.baseWidth_ = v.baseWidth;
  column.filterType_ = v.filterType;
  column.filterCondition1_ = v.filterCondition1;
  column.filterValue1_ = v.filterValue1;
  column.filterJoinAnd_ = v.filterJoinAnd;
  column.filterCondition2_ = v.filterCondition2;
  column.filterValue2_ = v.filterValue2;
  column.filterNumeric_ = v.filterNumeric;
  column.top10Largest_ = v.top10Largest;
  column.top10Count_ = v.top10Count;
  column.top10ByItems_ = v.top10ByItems;
  if (v.Has(F::FieldName)) column.SetFieldName(v.fieldName);
  column.groupFlag1_ = v.groupFlag1;
  column.groupFlag2_ = v.groupFlag2;
  if (v.Has(F::Name)) column.SetName(v.name);
  // Comes last, when the pixel widths and the visibility are in place. A record that ends before
  // Width leaves the physical width alone.
  if (v.Has(F::Width)) ApplyPhysicalWidth(column, PhysicalWidthOf(column, v));
}

// Older documents measured the physical width in pixels; their loader sets the widths, so the
// column keeps the width read. A record that ends before the physical width (as older versions
// write) still sets the width, and the physical width follows it, so that the two agree when
// the column is saved.
double TColumnRecord::PhysicalWidthOf(const TQelColumn& column, const TValues& v) {
  const IGridServices& grid = *column.grid_;
  // While a version 11 document loads, a stored width of 80 gives 80, whatever the grid's unit.
  // Outside loading the version plays no part, and the stored or converted width is used.
  if (grid.IsLoading() && grid.DocumentVersion() < kPhysicalWidthVersion) return v.width;
  return v.Has(ColumnField::PhyWidth) ? v.phyWidth : column.PixelsToPhysical(v.baseWidth);
}

// While the grid loads, its loader sets the widths. A hidden column keeps its stored widths:
// applying one would show it.
void TColumnRecord::ApplyPhysicalWidth(TQelColumn& column, double phyWidth) {
  // Set on every path, so a loading grid and a hidden column also hold the width that was read,
  // though the code below does not apply it to them.
  column.phyWidth_ = phyWidth;
  if (column.grid_->IsLoading()) return;
  // For a hidden column a positive width goes into restorePhyWidth_; with zero or less, the value
  // already there stays.
  if (column.visible_)
    column.SetPhyWidth(phyWidth);
  else if (phyWidth > 0)
    column.restorePhyWidth_ = phyWidth;
}

}  // namespace qel
