// The stored cell record: one writer and three readers, all methods of TCellInfo.
//
// The record is a tag ("Cell" for a cell with its attribute record, "Cel_" without) and every
// display attribute in a fixed order. Older versions wrote fewer fields, so a record may end
// early: the readers apply what the record holds and leave the rest as it was.
#include "grid/model/CellStream.h"

#include <QtEndian>
#include <array>
#include <cstring>
#include <optional>

#include "foundation/QelUtils.h"
#include "grid/model/CellInfo.h"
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
// Fields 17 to 64 and 67 to 79 have fixed widths; the document reader skips them as wholes.
// Every record holds fields 17 to 63; field 64 is the first that an older one may lack.
constexpr int kAttributeBlockBytes = 96;
constexpr int kRequiredAttributeBytes = kAttributeBlockBytes - 1;
constexpr int kSizeBytes = 8;
constexpr int kFixedTailBytes = 44;
// Behind the hint text: ItemIndex (int32) and Increment (extended).
constexpr int kBehindHintBytes = 4 + 10;

// ---------------------------------------------------------------------------------------------
// Field values

double FormulaNumber(const Variant& value) {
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
  explicit TBlockCursor(const QByteArray& bytes) : bytes_(bytes) {}
  std::uint8_t Byte() { return static_cast<std::uint8_t>(bytes_[at_++]); }
  bool Boolean() { return Byte() != 0; }
  std::int32_t Int32() {
    std::int32_t value;
    std::memcpy(&value, bytes_.constData() + at_, sizeof value);
    at_ += 4;
    return qFromLittleEndian(value);
  }

 private:
  const QByteArray& bytes_;
  int at_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Reading

enum class TReadMode {
  Paste,     // LoadFromStream: cell blocks, paste, auto-fill, structure copy
  Document,  // InternalLoadFromStream2: the grid document loader
};

class TCellRecordReader {
 public:
  TCellRecordReader(TCellInfo& cell, TStream* stream, bool applySizes, TReadMode mode)
      : cell_(cell),
        grid_(*cell.Grid()),
        in_(stream, grid_.DocumentVersion()),
        applySizes_(applySizes),
        mode_(mode) {}

  void Run() {
    grid_.HideCustomCopyPanel();
    grid_.IncUpdateCount();
    cell_.SetLoading(true);
    try {
      if (ReadRecord() && mode_ == TReadMode::Paste) grid_.ClearRowMeasured(cell_.Row());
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
    if (autoHeight_ && (cell_.HasRecord() || tagWithRecord_)) cell_.SetAutoHeight(*autoHeight_);
    cell_.DrawSelf();
  }

  // False when the record ended early (its missing fields keep their values).
  bool ReadRecord() {
    QByteArray tag;
    if (!in_.TryTag(tag) || (tag != kTagWithRecord && tag != kTagWithoutRecord)) return false;
    tagWithRecord_ = tag == kTagWithRecord;
    if (!ReadTexts() || !ReadItems() || !ReadPicture() || !ReadFont()) return false;
    if (mode_ == TReadMode::Document && !tagWithRecord_ && !cell_.HasRecord())
      return ReadWithoutAttributes();
    if (!ReadAttributes() || !ReadSizes() || !ReadFixedTail()) return false;
    ReadLateFields();
    ReadBarcode();
    return true;
  }

  // A text field: its count, then the text behind a positive count.
  bool ReadText(std::optional<WideString>& text) {
    std::int32_t count;
    if (!in_.TryTextCount(count)) return false;
    WideString body;
    in_.TryTextBody(count, body);
    text = count > 0 ? std::optional(body) : std::nullopt;
    return true;
  }

  // Fields 1 to 6. An empty stored text clears the cell's own only where the cell has a
  // record (a cell without one answers its column's text anyway); the text itself always.
  bool ReadTexts() {
    using Setter = void (TCellInfo::*)(const WideString&);
    static constexpr Setter kSetters[6] = {&TCellInfo::SetText,      &TCellInfo::SetLeftText,
                                           &TCellInfo::SetRightText, &TCellInfo::SetName,
                                           &TCellInfo::SetTag,       &TCellInfo::SetMask};
    for (int field = 0; field < 6; ++field) {
      std::optional<WideString> text;
      if (!ReadText(text)) return false;
      const bool kept = field < 5 && KeepTexts();
      if (kept) continue;
      if (text)
        (cell_.*kSetters[field])(*text);
      else if (field == 0 || cell_.HasRecord())
        (cell_.*kSetters[field])(WideString());
    }
    return true;
  }

  bool ReadItems() {
    WideString items;
    if (!in_.TryText(items)) return false;
    if (!items.isEmpty())
      cell_.Items()->SetText(items);
    else if (cell_.PeekItems())
      cell_.Items()->Clear();
    return true;
  }

  bool ReadPicture() {
    QByteArray bytes;
    if (!in_.TryBlob(bytes)) return false;
    if (!bytes.isEmpty())
      LoadStoredPicture(*cell_.Graphic(), bytes);
    else if (cell_.PeekGraphic())
      cell_.Graphic()->SetGraphic(nullptr);
    return true;
  }

  // Fields 9 to 16: a named font becomes the cell's own; a cell without its own font keeps
  // following the grid's, and the stored size, colour and styles are dropped.
  bool ReadFont() {
    WideString name;
    std::int32_t size, color;
    std::uint8_t charset;
    std::array<bool, 4> styles;
    if (!in_.TryText(name) || !in_.TryInt32(size) || !in_.TryByte(charset) || !in_.TryInt32(color))
      return false;
    for (bool& style : styles)
      if (!in_.TryBoolean(style)) return false;
    if (!name.isEmpty()) cell_.Font()->SetName(name);
    if (!cell_.PeekFont()) return true;
    TFont* font = cell_.Font();
    font->SetSize(size);
    font->SetCharset(charset);
    font->SetColor(color);
    static constexpr TFontStyle kStyles[4] = {fsBold, fsItalic, fsUnderline, fsStrikeOut};
    TFontStyles set = 0;
    for (int i = 0; i < 4; ++i)
      if (styles[i]) set |= FontStyleBit(kStyles[i]);
    font->SetStyle(set);
    return true;
  }

  // Fields 17 to 63, read whole before any is applied, then passed to the setters in their
  // order (Rows before Cols: the merge setters act on both); then field 64.
  bool ReadAttributes() {
    QByteArray block;
    if (!in_.TryBytes(kRequiredAttributeBytes, block)) return false;
    TBlockCursor f(block);
    TCellInfo& c = cell_;
    c.SetReadOnly(f.Boolean());
    c.SetAlignment(AsAlignment(f.Byte()));
    c.SetVerAlignment(AsVerAlignment(f.Byte()));
    c.SetBackColor(f.Int32());
    c.SetRows(f.Int32());
    c.SetCols(f.Int32());
    c.SetFixCell(f.Boolean());
    c.SetWordWrap(f.Boolean());
    autoHeight_ = f.Boolean();
    c.SetCellType(StoredOrdinal<TCellType>(f.Byte(), ctMemo + 1));
    c.SetGraphicHorAlignment(AsAlignment(f.Byte()));
    c.SetBiasColor(f.Int32());
    c.SetChecked(f.Boolean());
    c.SetTopLine(f.Boolean());
    c.SetLeftLine(f.Boolean());
    c.SetRightLine(f.Boolean());
    c.SetBottomLine(f.Boolean());
    c.SetValueType(StoredOrdinal<TValueType>(f.Byte(), vtBarCode + 1));
    c.SetDigits(f.Int32());
    c.SetThousandSeparators(f.Boolean());
    c.SetPasswordChar(static_cast<char>(f.Byte()));
    c.SetMaxLength(f.Int32());
    c.SetDirectInput(f.Boolean());
    c.SetLeftFrame(f.Boolean());
    c.SetTopFrame(f.Boolean());
    c.SetRightFrame(f.Boolean());
    c.SetBottomFrame(f.Boolean());
    c.SetTileGraphic(f.Boolean());
    c.SetStretch(f.Boolean());
    c.SetStretchFine(f.Boolean());
    c.SetVerticalText(f.Boolean());
    c.SetLeftFrameWidth(f.Int32());
    c.SetTopFrameWidth(f.Int32());
    c.SetRightFrameWidth(f.Int32());
    c.SetBottomFrameWidth(f.Int32());
    c.SetLeftFrameColor(f.Int32());
    c.SetRightFrameColor(f.Int32());
    c.SetTopFrameColor(f.Int32());
    c.SetBottomFrameColor(f.Int32());
    c.SetLeftFrameStyle(AsPenStyle(f.Byte()));
    c.SetTopFrameStyle(AsPenStyle(f.Byte()));
    c.SetRightFrameStyle(AsPenStyle(f.Byte()));
    c.SetBottomFrameStyle(AsPenStyle(f.Byte()));
    c.SetBiasDirection(StoredOrdinal<TBiasDirection>(f.Byte(), bdUp + 1));
    c.SetBiasWidth(f.Int32());
    c.SetBiasStyle(AsPenStyle(f.Byte()));
    c.SetTransparentColor(f.Int32());
    return ByteField([&](std::uint8_t v) { c.SetTransparent(v != 0); });
  }

  // Fields 65 and 66: the column's width and the row's height in pixels at view scale 100.
  bool ReadSizes() {
    std::int32_t width, height;
    if (!in_.TryInt32(width)) return false;
    if (applySizes_ && width != grid_.GetColWidth(cell_.Col()))
      grid_.SetColWidth(cell_.Col(), width);
    if (!in_.TryInt32(height)) return false;
    if (applySizes_ && height != grid_.GetRowHeight(cell_.Row()))
      grid_.SetRowHeight(cell_.Row(), height);
    return true;
  }

  template <typename Apply>
  bool Int32Field(Apply apply) {
    std::int32_t value;
    if (!in_.TryInt32(value)) return false;
    apply(value);
    return true;
  }
  template <typename Apply>
  bool ByteField(Apply apply) {
    std::uint8_t value;
    if (!in_.TryByte(value)) return false;
    apply(value);
    return true;
  }
  template <typename Apply>
  bool TextField(Apply apply) {
    WideString value;
    if (!in_.TryText(value)) return false;
    apply(value);
    return true;
  }
  // A stored margin is the 16-bit margin widened to 32 bits.
  bool MarginField(void (TCellInfo::*setter)(std::uint16_t)) {
    return Int32Field([&](std::int32_t v) { (cell_.*setter)(static_cast<std::uint16_t>(v)); });
  }

  // Fields 67 to 86: a field that is not there whole ends the read.
  bool ReadFixedTail() {
    TCellInfo& c = cell_;
    return Int32Field([&](std::int32_t v) { c.SetComboItemHeight(v); }) &&
           ByteField([&](std::uint8_t v) { c.SetGraphicVerAlignment(AsVerAlignment(v)); }) &&
           MarginField(&TCellInfo::SetGraphicLMargin) &&
           MarginField(&TCellInfo::SetGraphicTMargin) &&
           MarginField(&TCellInfo::SetGraphicRMargin) &&
           MarginField(&TCellInfo::SetGraphicBMargin) && MarginField(&TCellInfo::SetTextLMargin) &&
           MarginField(&TCellInfo::SetTextTMargin) && MarginField(&TCellInfo::SetTextRMargin) &&
           MarginField(&TCellInfo::SetTextBMargin) &&
           Int32Field([&](std::int32_t v) { c.SetImageIndex(v); }) && ReadCtl3D() && ReadCursor() &&
           TextField([&](const WideString& v) { c.SetHint(v); }) &&
           Int32Field([&](std::int32_t v) { c.SetItemIndex(v); }) && ReadIncrement() &&
           ReadRichText() && ReadFormulaValue() && ByteField([&](std::uint8_t v) {
             c.SetBrushStyle(StoredOrdinal<TBrushStyle>(v, bsDiagCross + 1));
           }) &&
           ByteField([&](std::uint8_t v) { c.SetNumber(v != 0); });
  }

  // The 3-D look sets a face colour of its own; the document keeps the stored background.
  bool ReadCtl3D() {
    bool value;
    if (!in_.TryBoolean(value)) return false;
    const TColor background = cell_.BackColor();
    cell_.SetCtl3D(value);
    if (mode_ == TReadMode::Document) cell_.SetBackColor(background);
    return true;
  }

  bool ReadCursor() {
    std::int16_t value;
    if (!in_.TryInt16(value)) return false;
    cell_.SetCursor(value);
    return true;
  }

  bool ReadIncrement() {
    TStoredExtended value;
    if (!in_.TryExtended(value)) return false;
    cell_.SetIncrement(value.Value());
    increment_ = value;
    KeepIncrementBytes();
    return true;
  }

  // The record keeps the increment's stored bytes, so that an unchanged cell is written back
  // exactly as it was read.
  void KeepIncrementBytes() {
    TCellRec* rec = cell_.Rec();
    if (rec && increment_ && rec->Increment.Value() == increment_->Value())
      rec->Increment = *increment_;
  }

  bool ReadRichText() {
    QByteArray bytes;
    if (!in_.TryBlob(bytes)) return false;
    if (!bytes.isEmpty()) {
      TMemoryStream* rich = cell_.NeedRichTextStream();
      rich->Clear();
      rich->WriteBuffer(bytes.constData(), bytes.size());
      rich->SetPosition(0);
    } else if (TMemoryStream* rich = cell_.RichTextStream()) {
      rich->Clear();
    }
    return true;
  }

  bool ReadFormulaValue() {
    TStoredExtended value;
    if (!in_.TryExtended(value)) return false;
    cell_.CheckNil();
    KeepIncrementBytes();
    cell_.SetFormulaValue(Variant(value.Value()));
    return true;
  }

  // Fields 87 to 102: each is applied when it is there whole; none ends the read.
  void ReadLateFields() {
    TCellInfo& c = cell_;
    TextField([&](const WideString& v) { c.SetValueChecked(v); });
    TextField([&](const WideString& v) { c.SetValueUnChecked(v); });
    TextField([&](const WideString& v) { c.SetFieldName(v); });
    ByteField([&](std::uint8_t v) { c.SetTrimZero(v != 0); });
    Int32Field([&](std::int32_t v) { c.SetFontAngle(v); });
    ByteField([&](std::uint8_t v) { c.SetShrinkToFit(v != 0); });
    ByteField([&](std::uint8_t v) { c.SetPrintable(v != 0); });
    ByteField([&](std::uint8_t v) { c.SetPrintCurrencyLine(v != 0); });
    Int32Field([&](std::int32_t v) { c.SetVerticalTextSpace(v); });
    ReadPhysicalSize([&](double v) { grid_.SetPhyColWidth(c.Col(), v); });
    ReadPhysicalSize([&](double v) { grid_.SetPhyRowHeight(c.Row(), v); });
    Int32Field([&](std::int32_t v) { c.SetTabNextRow(v); });
    Int32Field([&](std::int32_t v) { c.SetTabNextCol(v); });
    ByteField([&](std::uint8_t v) { c.SetShowCurrencyLine(v != 0); });
    Int32Field([&](std::int32_t v) { c.SetDropDownCount(v); });
    ByteField(
        [&](std::uint8_t v) { c.SetCharCase(StoredOrdinal<TEditCharCase>(v, ecLowerCase + 1)); });
  }

  // Physical sizes count only where the grid measures in millimetres or inches.
  template <typename Apply>
  void ReadPhysicalSize(Apply apply) {
    double value;
    if (in_.TryDouble(value) && applySizes_ && grid_.UnitType() != utPixel) apply(value);
  }

  // Fields 103 to 111 come as a group: applied only when the whole group is there.
  void ReadBarcode() {
    std::int32_t modul, typ, method;
    double ratio, angle;
    bool checksum, showText;
    std::int32_t color, colorBar;
    if (!in_.TryInt32(modul) || !in_.TryDouble(ratio) || !in_.TryInt32(typ) ||
        !in_.TryBoolean(checksum) || !in_.TryInt32(method) || !in_.TryDouble(angle) ||
        !in_.TryInt32(color) || !in_.TryInt32(colorBar) || !in_.TryBoolean(showText))
      return;
    cell_.SetBarCode_Modul(modul);
    cell_.SetBarCode_Ratio(ratio);
    cell_.SetBarCode_Typ(StoredOrdinal<TzvbBarcodeType>(typ & 0xFF, BarcodeTypeCount));
    cell_.SetBarCode_Checksum(checksum);
    cell_.SetBarCode_CheckSumMethod(
        StoredOrdinal<TzvbCheckSumMethod>(method & 0xFF, csmModulo10 + 1));
    cell_.SetBarCode_Angle(angle);
    cell_.SetBarCode_Color(color);
    cell_.SetBarCode_ColorBar(colorBar);
    cell_.SetBarCode_ShowText(showText);
  }

  // The document reader's fast path for a "Cel_" record: the attributes are the column's, so
  // they are skipped and the cell stays without an attribute record. Only the sizes and the
  // rich text are taken.
  bool ReadWithoutAttributes() {
    if (!in_.Skip(kAttributeBlockBytes)) return false;
    if (applySizes_) {
      if (!ReadSizes()) return false;
    } else if (!in_.Skip(kSizeBytes)) {
      return false;
    }
    std::int32_t hintBytes;
    if (!in_.Skip(kFixedTailBytes) || !in_.TryTextCount(hintBytes) ||
        !in_.Skip(std::max(0, hintBytes) + std::int64_t{kBehindHintBytes}))
      return false;
    return ReadRichText();
  }

  TCellInfo& cell_;
  IGridServices& grid_;
  TRecordReader in_;
  bool applySizes_;
  TReadMode mode_;
  bool tagWithRecord_ = false;
  std::optional<bool> autoHeight_;
  std::optional<TStoredExtended> increment_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Writing

void TCellInfo::SaveToStream(TStream* Stream) {
  Stream->SetSize(0);
  Stream->SetPosition(0);
  TRecordWriter w(Stream);
  w.Tag(HasRecord() ? kTagWithRecord : kTagWithoutRecord);

  WideString text = Text();
  if (text.isEmpty() && grid_->OnGetText()) grid_->OnGetText()(grid_->Sender(), row_, col_, text);
  w.Text(text);
  w.Text(LeftText());
  w.Text(RightText());
  w.Text(Name());
  w.Text(Tag());
  w.Text(Mask());
  w.Text(PeekItems() ? Items()->Text() : WideString());
  w.Blob(PeekGraphic() ? StoredPictureBytes(*Graphic()) : QByteArray());

  const TFont* font = PeekFont() ? Font() : grid_->Font();
  w.Text(PeekFont() ? font->Name() : WideString());
  w.Int32(font->Size());
  w.Byte(font->Charset());
  w.Int32(font->Color());
  for (TFontStyle style : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
    w.Boolean(font->Style() & FontStyleBit(style));

  w.Boolean(ReadOnly());
  w.Byte(Alignment());
  w.Byte(VerAlignment());
  w.Int32(BackColor());
  w.Int32(Rows());
  w.Int32(Cols());
  w.Boolean(FixCell());
  w.Boolean(WordWrap());
  w.Boolean(AutoHeight());
  w.Byte(CellType());
  w.Byte(GraphicHorAlignment());
  w.Int32(BiasColor());
  w.Boolean(Checked());
  w.Boolean(InternalTopLine());
  w.Boolean(LeftLine());
  w.Boolean(RightLine());
  w.Boolean(InternalBottomLine());
  w.Byte(ValueType());
  w.Int32(Digits());
  w.Boolean(ThousandSeparators());
  w.Byte(static_cast<std::uint8_t>(PasswordChar()));
  w.Int32(MaxLength());
  w.Boolean(DirectInput());
  for (TCellSide side : {csLeft, csTop, csRight, csBottom}) w.Boolean(Frame(side));
  w.Boolean(TileGraphic());
  w.Boolean(Stretch());
  w.Boolean(StretchFine());
  w.Boolean(VerticalText());
  for (TCellSide side : {csLeft, csTop, csRight, csBottom}) w.Int32(FrameWidth(side));
  for (TCellSide side : {csLeft, csRight, csTop, csBottom}) w.Int32(FrameColor(side));
  for (TCellSide side : {csLeft, csTop, csRight, csBottom}) w.Byte(FrameStyle(side));
  w.Byte(BiasDirection());
  w.Int32(BiasWidth());
  w.Byte(BiasStyle());
  w.Int32(TransparentColor());
  w.Boolean(Transparent());

  w.Int32(grid_->GetColWidth(col_));
  w.Int32(grid_->GetRowHeight(row_));
  w.Int32(ComboItemHeight());
  w.Byte(GraphicVerAlignment());
  for (std::uint16_t margin :
       {GraphicLMargin(), GraphicTMargin(), GraphicRMargin(), GraphicBMargin(), TextLMargin(),
        TextTMargin(), TextRMargin(), TextBMargin()})
    w.Int32(margin);
  w.Int32(ImageIndex());
  w.Boolean(Ctl3D());
  w.Int16(static_cast<std::int16_t>(Cursor()));
  w.Text(Hint());
  w.Int32(ItemIndex());
  w.Extended(rec_ ? rec_->Increment : Column().StoredIncrement());
  TMemoryStream* rich = RichTextStream();
  w.Blob(rich ? rich->ToByteArray() : QByteArray());
  w.Extended(TStoredExtended(FormulaNumber(FormulaValue())));
  w.Byte(BrushStyle());
  w.Boolean(IsNumber());
  w.Text(ValueChecked());
  w.Text(ValueUnChecked());
  w.Text(FieldName());
  w.Boolean(TrimZero());
  w.Int32(FontAngle());
  w.Boolean(ShrinkToFit());
  w.Boolean(Printable());
  w.Boolean(PrintCurrencyLine());
  w.Int32(VerticalTextSpace());
  w.Double(grid_->GetPhyColWidth(col_));
  w.Double(grid_->GetPhyRowHeight(row_));
  w.Int32(TabNextRow());
  w.Int32(TabNextCol());
  w.Boolean(ShowCurrencyLine());
  w.Int32(DropDownCount());
  w.Byte(CharCase());
  w.Int32(BarCode_Modul());
  w.Double(BarCode_Ratio());
  w.Int32(BarCode_Typ());
  w.Boolean(BarCode_Checksum());
  w.Int32(BarCode_CheckSumMethod());
  w.Double(BarCode_Angle());
  w.Int32(BarCode_Color());
  w.Int32(BarCode_ColorBar());
  w.Boolean(BarCode_ShowText());
  Stream->SetPosition(0);
}

// ---------------------------------------------------------------------------------------------
// Reading

void TCellInfo::LoadFromStream(TStream* Stream, bool ApplySizes) {
  TCellRecordReader(*this, Stream, ApplySizes, TReadMode::Paste).Run();
}

void TCellInfo::InternalLoadFromStream2(TStream* Stream, bool ApplySizes) {
  TCellRecordReader(*this, Stream, ApplySizes, TReadMode::Document).Run();
}

void TCellInfo::CopyTextFromStream(TStream* Stream) {
  TRecordReader in(Stream, grid_->DocumentVersion());
  grid_->IncUpdateCount();
  loading_ = true;
  const auto readTexts = [&] {
    QByteArray tag;
    if (!in.TryTag(tag) || (tag != kTagWithRecord && tag != kTagWithoutRecord)) return false;
    WideString text;
    if (!in.TryText(text)) return false;
    SetText(text);
    for (auto setter : {&TCellInfo::SetLeftText, &TCellInfo::SetRightText}) {
      std::int32_t count;
      if (!in.TryTextCount(count)) return false;
      in.TryTextBody(count, text);
      if (count > 0 || rec_) (this->*setter)(text);
    }
    return true;
  };
  try {
    if (readTexts()) MarkRow();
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
