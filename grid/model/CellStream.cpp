// The stored cell record: one writer and three readers, all methods of TCellInfo.
//
// The record is a tag ("Cell" for a cell with its attribute record, "Cel_" without) and every
// display attribute in a fixed order. Older versions wrote fewer fields, so a record may end
// early: the readers apply what the record holds and leave the rest as it was.
#include "grid/model/CellStream.h"

#include <QtEndian>
#include <array>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "foundation/QelUtils.h"
#include "grid/model/CellInfo.h"
#include "grid/model/CellLook.h"
#include "grid/model/CellRecord.h"
#include "grid/model/GridServices.h"
#include "grid/model/QelColumn.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Files.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/drawing/Picture.h"

namespace qel {
namespace {

constexpr char kTagWithRecord[5] = "Cell";
constexpr char kTagWithoutRecord[5] = "Cel_";

// ---------------------------------------------------------------------------------------------
// Field values

double FormulaNumber(const Variant& value) {
  // An integer's digits read back as the nearest double, which the cast gives at once.
  if (value.VarType() == varInt64) return static_cast<double>(value.ToInt64());
  double number = 0;
  try {
    if (!TryStrToFloat(value.ToString(), number)) number = 0;
  } catch (const EQelError&) {
    number = 0;
  }
  return number;
}

TAlignment AsAlignment(std::uint8_t v) { return StoredOrdinal<TAlignment>(v, 3); }
TVerAlignment AsVerAlignment(std::uint8_t v) { return StoredOrdinal<TVerAlignment>(v, 3); }
TPenStyle AsPenStyle(std::uint8_t v) { return StoredOrdinal<TPenStyle>(v, psInsideFrame + 1); }

// Reads little-endian values out of a block that was read whole.
class TBlockCursor {
 public:
  explicit TBlockCursor(const char* bytes) : at_(bytes) {}
  std::uint8_t Byte() { return static_cast<std::uint8_t>(*at_++); }
  bool Boolean() { return Byte() != 0; }
  std::int32_t Int32() {
    const auto value = qFromLittleEndian<std::int32_t>(at_);
    at_ += 4;
    return value;
  }

 private:
  const char* at_;
};

// ---------------------------------------------------------------------------------------------
// Reading: the whole record is read and checked first, then applied, so that a damaged record
// raises EReadError before it changes anything.

// The fixed-width attribute block, ReadOnly to TransparentColor. Every record holds it whole.
struct TCellAttributes {
  bool ReadOnly;
  TAlignment Alignment;
  TVerAlignment VerAlignment;
  TColor BackColor;
  int Rows, Cols;
  bool FixCell, WordWrap, AutoHeight;
  TCellType CellType;
  TAlignment GraphicHorAlignment;
  TColor BiasColor;
  bool Checked, TopLine, LeftLine, RightLine, BottomLine;
  TValueType ValueType;
  int Digits;
  bool ThousandSeparators;
  char PasswordChar;
  int MaxLength;
  bool DirectInput;
  std::array<std::pair<TCellSide, bool>, 4> Frames;
  bool TileGraphic, Stretch, StretchFine, VerticalText;
  std::array<std::pair<TCellSide, int>, 4> FrameWidths;
  std::array<std::pair<TCellSide, TColor>, 4> FrameColors;
  std::array<std::pair<TCellSide, TPenStyle>, 4> FrameStyles;
  TBiasDirection BiasDirection;
  int BiasWidth;
  TPenStyle BiasStyle;
  TColor TransparentColor;

  static constexpr int StoredBytes = 95;
  using Block = std::array<char, StoredBytes>;

  explicit TCellAttributes(const Block& block) {
    TBlockCursor f(block.data());
    ReadOnly = f.Boolean();
    Alignment = AsAlignment(f.Byte());
    VerAlignment = AsVerAlignment(f.Byte());
    BackColor = f.Int32();
    Rows = f.Int32();
    Cols = f.Int32();
    FixCell = f.Boolean();
    WordWrap = f.Boolean();
    AutoHeight = f.Boolean();
    CellType = StoredOrdinal<TCellType>(f.Byte(), ctMemo + 1);
    GraphicHorAlignment = AsAlignment(f.Byte());
    BiasColor = f.Int32();
    Checked = f.Boolean();
    TopLine = f.Boolean();
    LeftLine = f.Boolean();
    RightLine = f.Boolean();
    BottomLine = f.Boolean();
    ValueType = StoredOrdinal<TValueType>(f.Byte(), vtBarCode + 1);
    Digits = f.Int32();
    ThousandSeparators = f.Boolean();
    PasswordChar = static_cast<char>(f.Byte());
    MaxLength = f.Int32();
    DirectInput = f.Boolean();
    for (auto side : {csLeft, csTop, csRight, csBottom}) Frames[side] = {side, f.Boolean()};
    TileGraphic = f.Boolean();
    Stretch = f.Boolean();
    StretchFine = f.Boolean();
    VerticalText = f.Boolean();
    int i = 0;
    for (auto side : {csLeft, csTop, csRight, csBottom}) FrameWidths[i++] = {side, f.Int32()};
    i = 0;
    for (auto side : {csLeft, csRight, csTop, csBottom}) FrameColors[i++] = {side, f.Int32()};
    i = 0;
    for (auto side : {csLeft, csTop, csRight, csBottom})
      FrameStyles[i++] = {side, AsPenStyle(f.Byte())};
    BiasDirection = StoredOrdinal<TBiasDirection>(f.Byte(), bdUp + 1);
    BiasWidth = f.Int32();
    BiasStyle = AsPenStyle(f.Byte());
    TransparentColor = f.Int32();
  }

  // Through the setters in stored order: Rows before Cols, since the merge setters act on both.
  void ApplyTo(TCellInfo& c) const {
    c.SetReadOnly(ReadOnly);
    c.SetAlignment(Alignment);
    c.SetVerAlignment(VerAlignment);
    c.SetBackColor(BackColor);
    c.SetRows(Rows);
    c.SetCols(Cols);
    c.SetFixCell(FixCell);
    c.SetWordWrap(WordWrap);
    c.SetCellType(CellType);
    c.SetGraphicHorAlignment(GraphicHorAlignment);
    c.SetBiasColor(BiasColor);
    c.SetChecked(Checked);
    c.SetTopLine(TopLine);
    c.SetLeftLine(LeftLine);
    c.SetRightLine(RightLine);
    c.SetBottomLine(BottomLine);
    c.SetValueType(ValueType);
    c.SetDigits(Digits);
    c.SetThousandSeparators(ThousandSeparators);
    c.SetPasswordChar(PasswordChar);
    c.SetMaxLength(MaxLength);
    c.SetDirectInput(DirectInput);
    for (const auto& [side, value] : Frames) c.SetFrame(side, value);
    c.SetTileGraphic(TileGraphic);
    c.SetStretch(Stretch);
    c.SetStretchFine(StretchFine);
    c.SetVerticalText(VerticalText);
    for (const auto& [side, value] : FrameWidths) c.SetFrameWidth(side, value);
    for (const auto& [side, value] : FrameColors) c.SetFrameColor(side, value);
    for (const auto& [side, value] : FrameStyles) c.SetFrameStyle(side, value);
    c.SetBiasDirection(BiasDirection);
    c.SetBiasWidth(BiasWidth);
    c.SetBiasStyle(BiasStyle);
    c.SetTransparentColor(TransparentColor);
  }
};

}  // namespace

// Every field of one record as read and checked, and how far the record went: fields behind
// Last were not in it and keep the cell's values.
struct TCellRecordValues {
  int Last = -1;
  bool WithRecord = false;
  // Text, LeftText, RightText, Name, CellTag, Mask; empty where the stored count was 0 or below.
  std::array<std::optional<WideString>, 6> Texts;
  WideString Items;
  std::unique_ptr<TPicture> Picture;  // none for an empty picture field
  QByteArray PictureBytes;            // the field as stored, while its decoding is deferred
  WideString FontName;
  std::int32_t FontSize = 0, FontColor = 0;
  std::uint8_t FontCharset = 0;
  TFontStyles FontStyle = 0;
  std::optional<TCellAttributes> Attributes;
  bool Transparent = false;
  std::int32_t ColWidth = 0, RowHeight = 0;
  std::int32_t ComboItemHeight = 0;
  TVerAlignment GraphicVerAlignment = vtaCenter;
  std::array<std::int32_t, 8> Margins{};  // graphic then text, each left, top, right, bottom
  std::int32_t ImageIndex = 0;
  bool Ctl3D = false;
  std::int16_t Cursor = 0;
  WideString Hint;
  std::int32_t ItemIndex = 0;
  TStoredExtended Increment;
  QByteArray RichText;
  TStoredExtended FormulaValue;
  TBrushStyle BrushStyle = bsSolid;
  bool IsNumber = false;
  WideString ValueChecked, ValueUnChecked, FieldName;
  bool TrimZero = false;
  std::int32_t FontAngle = 0;
  bool ShrinkToFit = false, Printable = false, PrintCurrencyLine = false;
  std::int32_t VerticalTextSpace = 0;
  double PhyColWidth = 0, PhyRowHeight = 0;
  std::int32_t TabNextRow = 0, TabNextCol = 0;
  bool ShowCurrencyLine = false;
  std::int32_t DropDownCount = 0;
  TEditCharCase CharCase = ecNormal;
  std::int32_t BarCodeModul = 0;
  double BarCodeRatio = 0, BarCodeAngle = 0;
  TzvbBarcodeType BarCodeTyp = bcCodeEAN13;
  bool BarCodeChecksum = false, BarCodeShowText = false;
  TzvbCheckSumMethod BarCodeCheckSumMethod = csmModulo10;
  TColor BarCodeColor = 0, BarCodeColorBar = 0;
  TCurrencyFormat Currency;

  bool Has(int field) const { return Last >= field; }
};

namespace {

// The picture field's stored bytes, decoded into the record's picture; none for no bytes.
void DecodePicture(TCellRecordValues& v, const QByteArray& bytes) {
  if (bytes.isEmpty()) return;
  v.Picture = std::make_unique<TPicture>();
  LoadStoredPicture(*v.Picture, bytes);
}

// Reads one record into TCellRecordValues. A field that is not there whole ends the record;
// a count or value that cannot be right raises EReadError.
class TCellRecordParser {
 public:
  // A parser that defers its picture keeps the stored bytes for DecodePicture instead of
  // decoding them: pictures are decoded on the grid's thread only.
  TCellRecordParser(TRecordReader& in, TUnitType unit, TCellRecordValues& v, bool deferPicture = false)
      : in_(in), unit_(unit), v_(v), deferPicture_(deferPicture) {}

  void Run() {
    ReadTag() && ReadTexts(CellField::Mask) && ReadItems() && ReadPicture() && ReadFont() &&
        ReadAttributes() && ReadFixedFields();
  }
  // Only the texts up to Last.
  void RunTexts(int last) { ReadTag() && ReadTexts(last); }

 private:
  // Field is now read whole when Whole says so.
  bool Next(int field, bool whole) {
    if (whole) v_.Last = field;
    return whole;
  }
  template <typename Enum>
  bool TryOrdinal(Enum& value, int count) {
    std::uint8_t stored;
    if (!in_.TryByte(stored)) return false;
    value = StoredOrdinal<Enum>(stored, count);
    return true;
  }

  bool TryPhysicalSize(double& value) {
    if (!in_.TryDouble(value)) return false;
    CheckStoredPhysicalSize(value, unit_);
    return true;
  }

  bool ReadTag() {
    TRecordTag tag;
    if (!in_.TryTag(tag) || (!tag.Is(kTagWithRecord) && !tag.Is(kTagWithoutRecord))) return false;
    v_.WithRecord = tag.Is(kTagWithRecord);
    return Next(CellField::Tag, true);
  }

  bool ReadTexts(int last) {
    for (int i = 0; i <= last - CellField::Text; ++i) {
      std::int32_t count;
      if (!in_.TryTextCount(count)) return false;
      WideString text;
      in_.TryTextBody(count, text);
      if (count > 0) v_.Texts[i] = text;
      Next(CellField::Text + i, true);
    }
    return true;
  }

  bool ReadItems() { return Next(CellField::Items, in_.TryText(v_.Items)); }

  bool ReadPicture() {
    QByteArray bytes;
    if (!in_.TryBlob(bytes)) return false;
    if (deferPicture_)
      v_.PictureBytes = bytes;
    else
      DecodePicture(v_, bytes);
    return Next(CellField::Picture, true);
  }

  bool ReadFont() {
    std::array<bool, 4> styles;
    if (!in_.TryText(v_.FontName) || !in_.TryInt32(v_.FontSize) || !in_.TryByte(v_.FontCharset) ||
        !in_.TryInt32(v_.FontColor))
      return false;
    for (bool& style : styles)
      if (!in_.TryBoolean(style)) return false;
    static constexpr TFontStyle kStyles[4] = {fsBold, fsItalic, fsUnderline, fsStrikeOut};
    for (int i = 0; i < 4; ++i)
      if (styles[i]) v_.FontStyle |= FontStyleBit(kStyles[i]);
    return Next(CellField::FontStrikeOut, true);
  }

  bool ReadAttributes() {
    TCellAttributes::Block block;
    if (!in_.TryRaw(block.data(), block.size())) return false;
    v_.Attributes.emplace(block);
    Next(CellField::TransparentColor, true);
    return Next(CellField::Transparent, in_.TryBoolean(v_.Transparent));
  }

  // From the sizes on, every field may be the first one that an older record lacks.
  bool ReadFixedFields() {
    namespace F = CellField;
    TCellRecordValues& v = v_;
    if (!Next(F::ColWidth, in_.TryInt32(v.ColWidth)) ||
        !Next(F::RowHeight, in_.TryInt32(v.RowHeight)) ||
        !Next(F::ComboItemHeight, in_.TryInt32(v.ComboItemHeight)) ||
        !Next(F::GraphicVerAlignment, TryOrdinal(v.GraphicVerAlignment, vtaCenter + 1)))
      return false;
    for (int i = 0; i < 8; ++i)
      if (!Next(F::GraphicLMargin + i, in_.TryInt32(v.Margins[i]))) return false;
    return Next(F::ImageIndex, in_.TryInt32(v.ImageIndex)) &&
           Next(F::Ctl3D, in_.TryBoolean(v.Ctl3D)) && Next(F::Cursor, in_.TryInt16(v.Cursor)) &&
           Next(F::Hint, in_.TryText(v.Hint)) && Next(F::ItemIndex, in_.TryInt32(v.ItemIndex)) &&
           Next(F::Increment, in_.TryExtended(v.Increment)) &&
           Next(F::RichText, in_.TryBlob(v.RichText)) &&
           Next(F::FormulaValue, in_.TryExtended(v.FormulaValue)) &&
           Next(F::BrushStyle, TryOrdinal(v.BrushStyle, bsDiagCross + 1)) &&
           Next(F::IsNumber, in_.TryBoolean(v.IsNumber)) && ReadLateFields();
  }

  bool ReadLateFields() {
    namespace F = CellField;
    TCellRecordValues& v = v_;
    return Next(F::ValueChecked, in_.TryText(v.ValueChecked)) &&
           Next(F::ValueUnChecked, in_.TryText(v.ValueUnChecked)) &&
           Next(F::FieldName, in_.TryText(v.FieldName)) &&
           Next(F::TrimZero, in_.TryBoolean(v.TrimZero)) &&
           Next(F::FontAngle, in_.TryInt32(v.FontAngle)) &&
           Next(F::ShrinkToFit, in_.TryBoolean(v.ShrinkToFit)) &&
           Next(F::Printable, in_.TryBoolean(v.Printable)) &&
           Next(F::PrintCurrencyLine, in_.TryBoolean(v.PrintCurrencyLine)) &&
           Next(F::VerticalTextSpace, in_.TryInt32(v.VerticalTextSpace)) &&
           Next(F::PhyColWidth, TryPhysicalSize(v.PhyColWidth)) &&
           Next(F::PhyRowHeight, TryPhysicalSize(v.PhyRowHeight)) &&
           Next(F::TabNextRow, in_.TryInt32(v.TabNextRow)) &&
           Next(F::TabNextCol, in_.TryInt32(v.TabNextCol)) &&
           Next(F::ShowCurrencyLine, in_.TryBoolean(v.ShowCurrencyLine)) &&
           Next(F::DropDownCount, in_.TryInt32(v.DropDownCount)) &&
           Next(F::CharCase, TryOrdinal(v.CharCase, ecLowerCase + 1)) && ReadBarcode();
  }

  // The barcode fields come as a group: taken only when the whole group is there. Type and
  // check-sum method are ordinals in the low byte of their int32.
  bool ReadBarcode() {
    std::int32_t modul, typ, method, color, colorBar;
    double ratio, angle;
    bool checksum, showText;
    if (!in_.TryInt32(modul) || !in_.TryDouble(ratio) || !in_.TryInt32(typ) ||
        !in_.TryBoolean(checksum) || !in_.TryInt32(method) || !in_.TryDouble(angle) ||
        !in_.TryInt32(color) || !in_.TryInt32(colorBar) || !in_.TryBoolean(showText))
      return false;
    TCellRecordValues& v = v_;
    v.BarCodeModul = modul;
    v.BarCodeRatio = ratio;
    v.BarCodeTyp = StoredOrdinal<TzvbBarcodeType>(typ & 0xFF, BarcodeTypeCount);
    v.BarCodeChecksum = checksum;
    v.BarCodeCheckSumMethod = StoredOrdinal<TzvbCheckSumMethod>(method & 0xFF, csmModulo10 + 1);
    v.BarCodeAngle = angle;
    v.BarCodeColor = color;
    v.BarCodeColorBar = colorBar;
    v.BarCodeShowText = showText;
    return Next(CellField::BarCodeShowText, true) && ReadCurrency();
  }

  // The cell's own currency, taken only when the whole group is there.
  bool ReadCurrency() {
    WideString symbol;
    std::uint8_t positive, negative;
    if (!in_.TryText(symbol) || !in_.TryByte(positive) || !in_.TryByte(negative)) return false;
    if (!ValidCurrencyForms(positive, negative))
      throw EReadError(
          QStringLiteral("Stored record holds the invalid currency forms %1, %2").arg(positive).arg(negative));
    // A longer symbol, stored before a cell's symbol was bounded, is cut to what a cell keeps.
    v_.Currency = {KeptCurrencySymbol(symbol), positive, negative};
    return Next(CellField::CurrencyNegativeForm, true);
  }

  TRecordReader& in_;
  TUnitType unit_;
  TCellRecordValues& v_;
  bool deferPicture_;
};

enum class TReadMode {
  Paste,     // LoadFromStream: cell blocks, paste, auto-fill, structure copy
  Document,  // InternalLoadFromStream2: the grid document loader
};

// Applies a record that was read whole to the cell, through the cell's setters in stored order.
class TCellRecordReader {
 public:
  TCellRecordReader(TCellInfo& cell, const TCellRecordValues& values, bool applySizes, TReadMode mode)
      : cell_(cell), grid_(*cell.Grid()), v_(values), applySizes_(applySizes), mode_(mode) {}

  void Run() {
    grid_.HideCustomCopyPanel();
    grid_.IncUpdateCount();
    cell_.SetLoading(true);
    try {
      Apply();
      if (v_.Has(CellField::IsNumber) && mode_ == TReadMode::Paste)
        grid_.ClearRowMeasured(cell_.Row());
    } catch (...) {
      Finish();
      throw;
    }
    Finish();
  }

 private:
  bool KeepTexts() const { return mode_ == TReadMode::Paste && grid_.KeepTexts(); }

  void Finish() {
    cell_.SetLoading(false);
    grid_.DecUpdateCount();
    if (autoHeight_ && (cell_.HasRecord() || v_.WithRecord)) cell_.SetAutoHeight(*autoHeight_);
    cell_.DrawSelf();
  }

  void Apply() {
    ApplyTexts();
    if (v_.Has(CellField::Items)) ApplyItems();
    if (v_.Has(CellField::Picture)) ApplyPicture();
    if (!v_.Has(CellField::FontStrikeOut)) return;
    ApplyFont();
    // The document reader keeps a "Cel_" cell without attribute record: its attributes are the
    // column's. Only the sizes and the rich text are taken.
    if (mode_ == TReadMode::Document && !v_.WithRecord && !cell_.HasRecord()) {
      ApplySizes();
      if (v_.Has(CellField::RichText)) ApplyRichText();
      return;
    }
    if (!v_.Has(CellField::TransparentColor)) return;
    if (mode_ == TReadMode::Paste && v_.Has(CellField::Ctl3D)) cell_.SetCtl3D(v_.Ctl3D);
    v_.Attributes->ApplyTo(cell_);
    autoHeight_ = v_.Attributes->AutoHeight;
    if (!v_.Has(CellField::Transparent)) return;
    cell_.SetTransparent(v_.Transparent);
    ApplySizes();
    ApplyFixedFields();
    ApplyLateFields();
  }

  // An empty stored text clears the cell's own only where the cell has a record or the stored
  // cell brings one (a cell without one answers its column's text anyway); the text itself
  // always. Otherwise the record made later from the column would take the column's text.
  void ApplyTexts() {
    using Setter = void (TCellInfo::*)(const WideString&);
    static constexpr Setter kSetters[6] = {&TCellInfo::SetText,      &TCellInfo::SetLeftText,
                                           &TCellInfo::SetRightText, &TCellInfo::SetName,
                                           &TCellInfo::SetTag,       &TCellInfo::SetMask};
    for (int i = 0; i < 6 && v_.Has(CellField::Text + i); ++i) {
      if (i < 5 && KeepTexts()) continue;
      if (v_.Texts[i])
        (cell_.*kSetters[i])(*v_.Texts[i]);
      else if (i == 0 || cell_.HasRecord() || v_.WithRecord)
        (cell_.*kSetters[i])(WideString());
    }
  }

  void ApplyItems() {
    if (!v_.Items.isEmpty())
      cell_.Items()->SetText(v_.Items);
    else if (cell_.PeekItems())
      cell_.Items()->Clear();
  }

  void ApplyPicture() {
    if (v_.Picture)
      cell_.Graphic()->Assign(v_.Picture.get());
    else if (cell_.PeekGraphic())
      cell_.Graphic()->SetGraphic(nullptr);
  }

  // A named font becomes the cell's own; a cell without its own font keeps following the
  // grid's, and the stored size, colour and styles are dropped.
  void ApplyFont() {
    if (!v_.FontName.isEmpty()) cell_.Font()->SetName(v_.FontName);
    if (!cell_.PeekFont()) return;
    TFont* font = cell_.Font();
    font->SetSize(v_.FontSize);
    font->SetCharset(v_.FontCharset);
    font->SetColor(v_.FontColor);
    font->SetStyle(v_.FontStyle);
  }

  // The column's width and the row's height in pixels at view scale 100.
  void ApplySizes() {
    if (!applySizes_) return;
    if (v_.Has(CellField::ColWidth) && v_.ColWidth != grid_.GetColWidth(cell_.Col()))
      grid_.SetColWidth(cell_.Col(), v_.ColWidth);
    if (v_.Has(CellField::RowHeight) && v_.RowHeight != grid_.GetRowHeight(cell_.Row()))
      grid_.SetRowHeight(cell_.Row(), v_.RowHeight);
  }

  void ApplyFixedFields() {
    namespace F = CellField;
    TCellInfo& c = cell_;
    const TCellRecordValues& v = v_;
    if (v.Has(F::ComboItemHeight)) c.SetComboItemHeight(v.ComboItemHeight);
    if (v.Has(F::GraphicVerAlignment)) c.SetGraphicVerAlignment(v.GraphicVerAlignment);
    using MarginSetter = void (TCellInfo::*)(std::uint16_t);
    static constexpr MarginSetter kMargins[8] = {
        &TCellInfo::SetGraphicLMargin, &TCellInfo::SetGraphicTMargin,
        &TCellInfo::SetGraphicRMargin, &TCellInfo::SetGraphicBMargin,
        &TCellInfo::SetTextLMargin,    &TCellInfo::SetTextTMargin,
        &TCellInfo::SetTextRMargin,    &TCellInfo::SetTextBMargin};
    // A stored margin is the 16-bit margin widened to 32 bits.
    for (int i = 0; i < 8 && v.Has(F::GraphicLMargin + i); ++i)
      (c.*kMargins[i])(static_cast<std::uint16_t>(v.Margins[i]));
    if (v.Has(F::ImageIndex)) c.SetImageIndex(v.ImageIndex);
    if (v.Has(F::Ctl3D)) ApplyCtl3D();
    if (v.Has(F::Cursor)) c.SetCursor(v.Cursor);
    if (v.Has(F::Hint)) c.SetHint(v.Hint);
    if (v.Has(F::ItemIndex)) c.SetItemIndex(v.ItemIndex);
    if (v.Has(F::Increment)) {
      c.SetIncrement(v.Increment.Value());
      KeepIncrementBytes();
    }
    if (v.Has(F::RichText)) ApplyRichText();
    if (v.Has(F::FormulaValue)) {
      c.CheckNil();
      KeepIncrementBytes();
      c.SetFormulaValue(Variant(v.FormulaValue.Value()));
    }
    if (v.Has(F::BrushStyle)) c.SetBrushStyle(v.BrushStyle);
    if (v.Has(F::IsNumber)) c.SetNumber(v.IsNumber);
  }

  // Turning the 3-D look on or off sets lines, frames, a brush and a face colour of its own,
  // while a record stores the look the cell had, with the sides its owner changed since. A
  // document takes the flag alone; a pasted cell turns the look on or off before its stored
  // sides and colours are set (Apply), so that they stand over the look's. Either way what was
  // stored stays, and a cell read twice ends as one read once.
  void ApplyCtl3D() {
    if (mode_ != TReadMode::Document) return;
    cell_.CheckNil();
    cell_.Rec()->SetFlag(cfCtl3D, v_.Ctl3D);
  }

  // The record keeps the increment's stored bytes, so that an unchanged cell is written back
  // exactly as it was read.
  void KeepIncrementBytes() {
    TCellRec* rec = cell_.Rec();
    if (rec && v_.Has(CellField::Increment) &&
        rec->Increment.Value() == v_.Increment.Value())
      rec->Increment = v_.Increment;
  }

  void ApplyRichText() {
    if (!v_.RichText.isEmpty()) {
      TMemoryStream* rich = cell_.NeedRichTextStream();
      rich->Clear();
      rich->WriteBuffer(v_.RichText.constData(), v_.RichText.size());
      rich->SetPosition(0);
    } else if (TMemoryStream* rich = cell_.RichTextStream()) {
      rich->Clear();
    }
  }

  void ApplyLateFields() {
    namespace F = CellField;
    TCellInfo& c = cell_;
    const TCellRecordValues& v = v_;
    if (v.Has(F::ValueChecked)) c.SetValueChecked(v.ValueChecked);
    if (v.Has(F::ValueUnChecked)) c.SetValueUnChecked(v.ValueUnChecked);
    if (v.Has(F::FieldName)) c.SetFieldName(v.FieldName);
    if (v.Has(F::TrimZero)) c.SetTrimZero(v.TrimZero);
    if (v.Has(F::FontAngle)) c.SetFontAngle(v.FontAngle);
    if (v.Has(F::ShrinkToFit)) c.SetShrinkToFit(v.ShrinkToFit);
    if (v.Has(F::Printable)) c.SetPrintable(v.Printable);
    if (v.Has(F::PrintCurrencyLine)) c.SetPrintCurrencyLine(v.PrintCurrencyLine);
    if (v.Has(F::VerticalTextSpace)) c.SetVerticalTextSpace(v.VerticalTextSpace);
    // Physical sizes count only where the grid measures in millimetres or inches.
    if (applySizes_ && grid_.UnitType() != utPixel) {
      if (v.Has(F::PhyColWidth)) grid_.SetPhyColWidth(c.Col(), v.PhyColWidth);
      if (v.Has(F::PhyRowHeight)) grid_.SetPhyRowHeight(c.Row(), v.PhyRowHeight);
    }
    if (v.Has(F::TabNextRow)) c.SetTabNextRow(v.TabNextRow);
    if (v.Has(F::TabNextCol)) c.SetTabNextCol(v.TabNextCol);
    if (v.Has(F::ShowCurrencyLine)) c.SetShowCurrencyLine(v.ShowCurrencyLine);
    if (v.Has(F::DropDownCount)) c.SetDropDownCount(v.DropDownCount);
    if (v.Has(F::CharCase)) c.SetCharCase(v.CharCase);
    if (v.Has(F::BarCodeShowText)) ApplyBarcode();
    // A record that got as far as the barcode and has no currency is of a cell without one.
    if (v.Has(F::BarCodeShowText)) c.SetCurrencyFormat(v.Currency);
  }

  void ApplyBarcode() {
    TCellInfo& c = cell_;
    const TCellRecordValues& v = v_;
    c.SetBarCode_Modul(v.BarCodeModul);
    c.SetBarCode_Ratio(v.BarCodeRatio);
    c.SetBarCode_Typ(v.BarCodeTyp);
    c.SetBarCode_Checksum(v.BarCodeChecksum);
    c.SetBarCode_CheckSumMethod(v.BarCodeCheckSumMethod);
    c.SetBarCode_Angle(v.BarCodeAngle);
    c.SetBarCode_Color(v.BarCodeColor);
    c.SetBarCode_ColorBar(v.BarCodeColorBar);
    c.SetBarCode_ShowText(v.BarCodeShowText);
  }

  TCellInfo& cell_;
  IGridServices& grid_;
  const TCellRecordValues& v_;
  bool applySizes_;
  TReadMode mode_;
  std::optional<bool> autoHeight_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Writing

// What a record says that is not one of the cell's own attributes: whether it stands for an
// attribute record, the text, the font and its stored name, and the position's type and item
// index.
struct TCellInfo::TRecordHead {
  bool WithRecord;
  const WideString& Text;
  const TFont* Font;
  const WideString& FontName;
  TCellType CellType;
  int ItemIndex;
};

void TCellInfo::SaveToStream(TStream* Stream) {
  TRecordBytes record;
  SaveToRecord(record);
  record.ReplaceContent(Stream);
}

void TCellInfo::SaveToRecord(TRecordBytes& Record) {
  std::optional<TRecordPin> pin(std::in_place, *this);
  WideString text = Text();
  if (text.isEmpty() && grid_->OnGetText()) {
    // The handler may change the cell: what it leaves is asked afresh.
    pin.reset();
    grid_->OnGetText()(grid_->Sender(), row_, col_, text);
    pin.emplace(*this);
  }
  const TFont* font = PeekFont() ? Font() : grid_->Font();
  WriteRecord(Record, {HasRecord(), text, font, PeekFont() ? font->Name() : WideString(),
                       CellType(), ItemIndex()});
}

void TCellInfo::SavePositionToStream(TStream* Stream, const TPositionLook& Look) {
  const TRecordPin pin(*this);
  const TFont* font = grid_->Font();
  TRecordBytes record;
  WriteRecord(record, {true, Look.Text, font, font->Name(), Look.CellType, Look.ItemIndex});
  record.ReplaceContent(Stream);
}

namespace {

// Fields of fixed width gathered in a buffer on the stack and added to the record in pieces:
// the record checks its room and moves its end in memory at each write, which costs more than
// a field of a few bytes, while the run's pointers stay in registers.
class TFieldRun : public TFieldWriter<TFieldRun> {
 public:
  template <size_t N>
  TFieldRun(TRecordBytes& Record, std::array<char, N>& Buffer)
      : record_(&Record), begin_(Buffer.data()), at_(begin_), end_(begin_ + N) {}

  void Bytes(const void* Data, std::int64_t Count) {
    if (Count > end_ - at_) {
      Flush();
      if (Count > end_ - begin_) return record_->Bytes(Data, Count);
    }
    std::memcpy(at_, Data, static_cast<size_t>(Count));
    at_ += Count;
  }
  // Adds the fields gathered so far to the record.
  void Flush() {
    record_->Bytes(begin_, at_ - begin_);
    at_ = begin_;
  }

 private:
  TRecordBytes* record_;
  char* begin_;
  char* at_;
  char* end_;
};

// The record's fields after its text, in stored order, each part read through Look: the cell's
// own record or its column's defaults.

// The side texts, name, tag and mask, the item list and the picture.
template <class Look>
void WriteTexts(TRecordBytes& Record, TCellInfo& Cell, const Look& L) {
  Record.Text(L.LeftText());
  Record.Text(L.RightText());
  Record.Text(L.Name());
  Record.Text(L.Tag());
  Record.Text(Cell.Mask());
  Record.Text(Cell.PeekItems() ? Cell.Items()->Text() : WideString());
  Record.Blob(Cell.PeekGraphic() ? StoredPictureBytes(*Cell.Graphic()) : QByteArray());
}

// The font's name, then the font and the attribute block (ReadOnly to Transparent), all of
// fixed widths.
template <class Look>
void WriteFontAndAttributes(TRecordBytes& Record, TCellInfo& Cell, const Look& L, const TFont& Font,
                            const WideString& FontName, TCellType Type) {
  Record.Text(FontName);
  std::array<char, 128> buffer;
  TFieldRun run(Record, buffer);
  run.Int32(Font.Size());
  run.Byte(Font.Charset());
  run.Int32(Font.Color());
  const TFontStyles styles = Font.Style();
  for (TFontStyle style : {fsBold, fsItalic, fsUnderline, fsStrikeOut}) run.Boolean(styles & FontStyleBit(style));
  run.Boolean(L.ReadOnly());
  run.Byte(Cell.Alignment());
  run.Byte(L.VerAlignment());
  run.Int32(L.BackColor());
  run.Int32(L.Rows());
  run.Int32(L.Cols());
  run.Boolean(L.FixCell());
  run.Boolean(L.WordWrap());
  run.Boolean(L.AutoHeight());
  run.Byte(Type);
  run.Byte(L.GraphicHorAlignment());
  run.Int32(L.BiasColor());
  run.Boolean(Cell.Checked());
  for (TCellSide side : {csTop, csLeft, csRight, csBottom}) run.Boolean(L.Line(side));
  run.Byte(L.ValueType());
  run.Int32(L.Digits());
  run.Boolean(L.ThousandSeparators());
  run.Byte(static_cast<std::uint8_t>(L.PasswordChar()));
  run.Int32(L.MaxLength());
  run.Boolean(L.DirectInput());
  for (TCellSide side : {csLeft, csTop, csRight, csBottom}) run.Boolean(L.Frame(side));
  run.Boolean(L.TileGraphic());
  run.Boolean(L.Stretch());
  run.Boolean(L.StretchFine());
  run.Boolean(L.VerticalText());
  for (TCellSide side : {csLeft, csTop, csRight, csBottom}) run.Int32(L.FrameWidth(side));
  for (TCellSide side : {csLeft, csRight, csTop, csBottom}) run.Int32(L.FrameColor(side));
  for (TCellSide side : {csLeft, csTop, csRight, csBottom}) run.Byte(L.FrameStyle(side));
  run.Byte(L.BiasDirection());
  run.Int32(L.BiasWidth());
  run.Byte(L.BiasStyle());
  run.Int32(L.TransparentColor());
  run.Boolean(L.Transparent());
  run.Flush();
}

// The position's sizes, the margins, the image, cursor and hint, the item index, the spin step,
// the rich text and the formula value.
template <class Look>
void WriteLayout(TRecordBytes& Record, TCellInfo& Cell, const Look& L, int ItemIndex) {
  IGridServices& grid = *Cell.Grid();
  std::array<char, 64> buffer;
  TFieldRun run(Record, buffer);
  run.Int32(grid.GetColWidth(Cell.Col()));
  run.Int32(grid.GetRowHeight(Cell.Row()));
  run.Int32(L.ComboItemHeight());
  run.Byte(L.GraphicVerAlignment());
  for (std::uint16_t margin : {L.GraphicLMargin(), L.GraphicTMargin(), L.GraphicRMargin(), L.GraphicBMargin(),
                               L.TextLMargin(), L.TextTMargin(), L.TextRMargin(), L.TextBMargin()})
    run.Int32(margin);
  run.Int32(L.ImageIndex());
  run.Boolean(L.Ctl3D());
  run.Int16(static_cast<std::int16_t>(L.Cursor()));
  run.Flush();
  Record.Text(L.Hint());
  Record.Int32(ItemIndex);
  Record.Extended(L.StoredIncrement());
  TMemoryStream* rich = Cell.RichTextStream();
  Record.Blob(rich ? rich->ToByteArray() : QByteArray());
  Record.Extended(TStoredExtended(FormulaNumber(L.FormulaValue())));
}

// BrushStyle to the end: check texts, printing, physical sizes, tab order, lists and barcode.
template <class Look>
void WriteTail(TRecordBytes& Record, TCellInfo& Cell, const Look& L) {
  IGridServices& grid = *Cell.Grid();
  Record.Byte(L.BrushStyle());
  Record.Boolean(L.IsNumber());
  Record.Text(L.ValueChecked());
  Record.Text(L.ValueUnChecked());
  Record.Text(L.FieldName());
  std::array<char, 128> buffer;
  TFieldRun run(Record, buffer);
  run.Boolean(L.TrimZero());
  run.Int32(L.FontAngle());
  run.Boolean(L.ShrinkToFit());
  run.Boolean(L.Printable());
  run.Boolean(L.PrintCurrencyLine());
  run.Int32(L.VerticalTextSpace());
  run.Double(grid.GetPhyColWidth(Cell.Col()));
  run.Double(grid.GetPhyRowHeight(Cell.Row()));
  run.Int32(L.TabNextRow());
  run.Int32(L.TabNextCol());
  run.Boolean(L.ShowCurrencyLine());
  run.Int32(L.DropDownCount());
  run.Byte(L.CharCase());
  run.Int32(L.BarCode_Modul());
  run.Double(L.BarCode_Ratio());
  run.Int32(L.BarCode_Typ());
  run.Boolean(L.BarCode_Checksum());
  run.Int32(L.BarCode_CheckSumMethod());
  run.Double(L.BarCode_Angle());
  run.Int32(L.BarCode_Color());
  run.Int32(L.BarCode_ColorBar());
  run.Boolean(L.BarCode_ShowText());
  run.Flush();
}

}  // namespace

void TCellInfo::WriteRecord(TRecordBytes& Record, const TRecordHead& Head) {
  Record.Clear();
  Record.Tag(Head.WithRecord ? kTagWithRecord : kTagWithoutRecord);
  Record.Text(Head.Text);
  const auto write = [&](const auto& Look) {
    WriteTexts(Record, *this, Look);
    WriteFontAndAttributes(Record, *this, Look, *Head.Font, Head.FontName, Head.CellType);
    WriteLayout(Record, *this, Look, Head.ItemIndex);
    WriteTail(Record, *this, Look);
  };
  if (rec_)
    write(TOwnLook(*rec_));
  else
    write(TColumnLook(Column()));
  if (rec_ && !rec_->CurrencySymbol.isEmpty()) {
    Record.Text(rec_->CurrencySymbol);
    Record.Byte(rec_->CurrencyPositiveForm);
    Record.Byte(rec_->CurrencyNegativeForm);
  }
}

// ---------------------------------------------------------------------------------------------
// Reading

namespace {

// Parses a record of Stream: where its bytes lie when the stream is held in memory, the stream
// then moved past what was read.
template <typename Parse>
void ParseRecord(TStream* Stream, const IGridServices& Grid, Parse&& Run) {
  const int version = Grid.DocumentVersion();
  const auto* memory = dynamic_cast<const TMemoryStream*>(Stream);
  if (!memory) {
    TRecordReader in(Stream, version);
    Run(in);
    return;
  }
  const std::int64_t size = Stream->Size();
  const std::int64_t at = std::min(Stream->Position(), size);
  TRecordReader in(QByteArrayView(static_cast<const char*>(memory->Memory()) + at, size - at), version);
  Run(in);
  Stream->Seek(in.Consumed(), soCurrent);
}

TCellRecordValues ReadRecordValues(TStream* Stream, const IGridServices& Grid) {
  TCellRecordValues values;
  ParseRecord(Stream, Grid, [&](TRecordReader& In) { TCellRecordParser(In, Grid.UnitType(), values).Run(); });
  return values;
}

}  // namespace

TReadCellRecord::TReadCellRecord(TStream* Stream, const IGridServices& Grid)
    : values_(std::make_unique<TCellRecordValues>(ReadRecordValues(Stream, Grid))) {}
TReadCellRecord::TReadCellRecord(TReadCellRecord&&) noexcept = default;
TReadCellRecord& TReadCellRecord::operator=(TReadCellRecord&&) noexcept = default;
TReadCellRecord::~TReadCellRecord() = default;

void TCellInfo::LoadFromStream(TStream* Stream, bool ApplySizes) {
  TCellRecordReader(*this, ReadRecordValues(Stream, *grid_), ApplySizes, TReadMode::Paste).Run();
}

void TCellInfo::InternalLoadFromStream2(TStream* Stream, bool ApplySizes) {
  TCellRecordReader(*this, ReadRecordValues(Stream, *grid_), ApplySizes, TReadMode::Document).Run();
}

struct TCellRecordRun::TEntry {
  TCellRecordValues Values;
  std::exception_ptr Error;
};

TCellRecordRun::TCellRecordRun(int Version, TUnitType Unit, int Expected) : version_(Version), unit_(Unit) {
  entries_.reserve(static_cast<size_t>(Expected));
}
TCellRecordRun::~TCellRecordRun() = default;

void TCellRecordRun::Read(QByteArrayView Bytes) {
  entries_.emplace_back();
  ReadAt(Count() - 1, Bytes);
}

void TCellRecordRun::Prepare(int Count) { entries_.resize(static_cast<size_t>(Count)); }

void TCellRecordRun::ReadAt(int Index, QByteArrayView Bytes) {
  TEntry& entry = entries_.at(static_cast<size_t>(Index));
  try {
    TRecordReader in(Bytes, version_);
    TCellRecordParser(in, unit_, entry.Values, true).Run();
  } catch (const std::bad_alloc&) {
    // No fault of the record's: memory that runs out ends the reading at once. Kept for every
    // record it meets, it would hold as many exceptions, and once the allocator has none left
    // to give, their reserve runs out too, which ends the program.
    throw;
  } catch (...) {
    entry.Error = std::current_exception();
  }
}

int TCellRecordRun::Count() const { return static_cast<int>(entries_.size()); }
void TCellRecordRun::Clear() { entries_.clear(); }

void TCellRecordRun::Load(int Index, TCellInfo& Cell) {
  TEntry& entry = entries_.at(static_cast<size_t>(Index));
  if (entry.Error) std::rethrow_exception(entry.Error);
  DecodePicture(entry.Values, std::exchange(entry.Values.PictureBytes, QByteArray()));
  TCellRecordReader(Cell, entry.Values, false, TReadMode::Document).Run();
}

void TCellInfo::LoadFromRecord(const TReadCellRecord& Record, bool ApplySizes) {
  TCellRecordReader(*this, *Record.values_, ApplySizes, TReadMode::Paste).Run();
}

// The three texts are read whole before any is assigned.
void TCellInfo::CopyTextFromStream(TStream* Stream) {
  TCellRecordValues v;
  ParseRecord(Stream, *grid_,
              [&](TRecordReader& In) { TCellRecordParser(In, grid_->UnitType(), v).RunTexts(CellField::RightText); });
  CopyTexts(v);
}

void TCellInfo::CopyTextFromRecord(const TReadCellRecord& Record) { CopyTexts(*Record.values_); }

void TCellInfo::CopyTexts(const TCellRecordValues& v) {
  grid_->IncUpdateCount();
  loading_ = true;
  const auto apply = [&] {
    if (!v.Has(CellField::Text)) return;
    SetText(v.Texts[0].value_or(WideString()));
    using Setter = void (TCellInfo::*)(const WideString&);
    for (const auto& [field, setter] : {std::pair<int, Setter>{CellField::LeftText, &TCellInfo::SetLeftText},
                                        {CellField::RightText, &TCellInfo::SetRightText}}) {
      if (!v.Has(field)) return;
      const std::optional<WideString>& text = v.Texts[field - CellField::Text];
      if (text || rec_) (this->*setter)(text.value_or(WideString()));
    }
    MarkRow();
  };
  try {
    apply();
  } catch (...) {
    loading_ = false;
    grid_->DecUpdateCount();
    DrawSelf();
    throw;
  }
  loading_ = false;
  grid_->DecUpdateCount();
  DrawSelf();
}

}  // namespace qel
