/*
 * Fills and queries a record of cell attributes in which a value and its "set" bit are written
 * together. The setters, generated by a macro near the end, all go through Store, which marks the
 * bit and then assigns the field; Init clears the bits and TestSet reads them. InitLookFromCell
 * starts with Init and copies the attributes of text, fill and edges, and InitFromCell calls it
 * first and then adds the remaining ones. ApplyFont works the other way, carrying only the marked
 * font attributes over to a font. An attached adapter is told when it is replaced and when the
 * record is destroyed.
 */
#include "grid/model/CellData.h"

#include "grid/model/Adapters.h"
#include "grid/model/CellInfo.h"
#include "grid/model/CellLook.h"

namespace qel {

// The adapter is held by shared pointer and may outlive the record, so it is detached here. This
// runs before the members are destroyed, so the record's values are still intact during the hook.
TCellData::~TCellData() {
  if (adapter_) DetachWhileGoing(*adapter_);
}

// Marks Attr as set, then stores Value in Field. T is deduced from both Field and Value, so a
// setter's value type has to be the field's own type.
template <typename T>
void TCellData::Store(TCellDataAttr Attr, T& Field, const T& Value) {
  // Attributes 0 to 63 live in mask1_, the rest in mask2_ counted from 64: cdVerticalTextSpace
  // (63) is the top bit of mask1_, cdShowCurrencyLine (64) is bit 0 of mask2_. The one is 64 bits
  // wide because shifting a plain int that far is undefined.
  if (Attr < 64) {
    mask1_ |= std::uint64_t{1} << Attr;
  } else {
    mask2_ |= std::uint64_t{1} << (Attr - 64);
  }
  // A text the field shares already is not assigned again: a record filled for position after
  // position mostly receives the same font name and hint.
  if constexpr (requires { Field.isSharedWith(Value); }) {
    // The bit is already marked above, so leaving early still counts the attribute as set.
    if (Field.isSharedWith(Value)) return;
  }
  Field = Value;
}

// Because the old texts stay in their fields, the next fill can find them shared and skip the
// assignment. A getter may therefore answer a value from an earlier fill; TestSet tells whether it
// counts.
void TCellData::Init() {
  mask1_ = 0;
  mask2_ = 0;
}

// The range check also keeps both shifts below 64, beyond which they would be undefined. Index 70
// reads bit 6 of mask2_; 75 to 127 are accepted but answer false, as no setter marks them.
bool TCellData::TestSet(int Index) const {
  if (Index < 0 || Index >= 128) return false;
  return Index < 64 ? (mask1_ >> Index) & 1u : (mask2_ >> (Index - 64)) & 1u;
}

// The old adapter is detached before the new one is attached, so handing in the current adapter
// detaches and attaches it again, and nullptr only detaches. The new one is stored before Attach
// runs, so CellDataAdapter already answers it from inside the hook.
void TCellData::SetCellDataAdapter(std::shared_ptr<ICellDataAdapter> Adapter) {
  if (adapter_) adapter_->Detach();
  adapter_ = std::move(Adapter);
  if (adapter_) adapter_->Attach(this);
}

void TCellData::ApplyFont(TFont& Font) const {
  if (TestSet(cdFontSize)) Font.SetSize(FontSize());
  // The styles are gathered in a copy and written back once. A style the record did not set keeps
  // the font's own state: with only FontBold set to false, a bold italic font becomes plain
  // italic.
  TFontStyles style = Font.Style();
  const auto setStyle = [&style](TFontStyle bit, bool on) {
    style = on ? (style | FontStyleBit(bit)) : (style & ~FontStyleBit(bit));
  };
  if (TestSet(cdFontBold)) setStyle(fsBold, FontBold());
  if (TestSet(cdFontItalic)) setStyle(fsItalic, FontItalic());
  if (TestSet(cdUnderline)) setStyle(fsUnderline, Underline());
  if (TestSet(cdFontStrikethrough)) setStyle(fsStrikeOut, FontStrikethrough());
  Font.SetStyle(style);
  if (TestSet(cdFontCharset)) Font.SetCharset(FontCharset());
  if (TestSet(cdFontName)) Font.SetName(AnsiToWide(FontName()));
  if (TestSet(cdFontColor)) Font.SetColor(FontColor());
}

namespace {

// One side's frame, through the work record's setters of that side.
template <void (TCellData::*SetFrame)(bool), void (TCellData::*SetWidth)(int),
          void (TCellData::*SetColor)(TColor), void (TCellData::*SetStyle)(TPenStyle),
          typename TLook>
void ReadFrame(TCellData& Data, const TLook& Look, TCellSide Side) {
  (Data.*SetFrame)(Look.Frame(Side));
  (Data.*SetWidth)(Look.FrameWidth(Side));
  (Data.*SetColor)(Look.FrameColor(Side));
  (Data.*SetStyle)(Look.FrameStyle(Side));
}

// The attributes a cell's own record and its column both answer, read from the one the cell
// has: a cell without record would otherwise look its column up for each of them.
template <typename TLook>
void ReadSharedLook(TCellData& Data, const TLook& Look) {
  using D = TCellData;
  // Top and bottom lines are absent here because InitLookFromCell takes them from the cell itself.
  Data.SetVerAlignment(Look.VerAlignment());
  Data.SetBackColor(Look.BackColor());
  Data.SetWordWrap(Look.WordWrap());
  Data.SetLeftLine(Look.Line(csLeft));
  Data.SetRightLine(Look.Line(csRight));
  Data.SetDigits(Look.Digits());
  Data.SetThousandSeparators(Look.ThousandSeparators());
  Data.SetVerticalText(Look.VerticalText());
  // The four setters and the side passed at the end must name the same side; a mix-up would still
  // compile.
  ReadFrame<&D::SetLeftFrame, &D::SetLeftFrameWidth, &D::SetLeftFrameColor,
            &D::SetLeftFrameStyle>(Data, Look, csLeft);
  ReadFrame<&D::SetTopFrame, &D::SetTopFrameWidth, &D::SetTopFrameColor,
            &D::SetTopFrameStyle>(Data, Look, csTop);
  ReadFrame<&D::SetRightFrame, &D::SetRightFrameWidth, &D::SetRightFrameColor,
            &D::SetRightFrameStyle>(Data, Look, csRight);
  ReadFrame<&D::SetBottomFrame, &D::SetBottomFrameWidth, &D::SetBottomFrameColor,
            &D::SetBottomFrameStyle>(Data, Look, csBottom);
  Data.SetHint(Look.Hint());
  Data.SetTrimZero(Look.TrimZero());
  Data.SetShrinkToFit(Look.ShrinkToFit());
}

}  // namespace

// With no cell the record is left with nothing set, so it overrides nothing.
void TCellData::InitLookFromCell(TCellInfo* Cell, const TFont& Font) {
  Init();
  if (!Cell) return;
  TCellInfo& c = *Cell;
  const TFont& font = c.PeekFont() ? *c.Font() : Font;
  const TFontStyles style = font.Style();
  // All four styles are marked even when off, so a later ApplyFont also removes styles this font
  // lacks.
  SetFontBold(style & FontStyleBit(fsBold));
  SetFontItalic(style & FontStyleBit(fsItalic));
  SetUnderline(style & FontStyleBit(fsUnderline));
  SetFontStrikethrough(style & FontStyleBit(fsStrikeOut));
  SetFontSize(font.Size());
  // The name is converted only when it differs from the last one. Passing the same converted text
  // each time also lets Store recognise it as shared.
  if (font.Name() != lookFontName_) {
    lookFontName_ = font.Name();
    lookFontNameAnsi_ = WideToAnsi(lookFontName_);
  }
  SetFontName(lookFontNameAnsi_);
  SetFontCharset(font.Charset());
  SetFontColor(font.Color());

  SetAlignment(c.Alignment());
  // Grouped rows hide some of the lines between groups: the cell answers those.
  SetTopLine(c.TopLine());
  SetBottomLine(c.BottomLine());
  // The source is chosen once for the whole group: the cell's own record if it has one, else its
  // column.
  if (const TCellRec* rec = c.Rec())
    ReadSharedLook(*this, TOwnLook(*rec));
  else
    ReadSharedLook(*this, TColumnLook(c.Column()));
}

void TCellData::InitFromCell(TCellInfo* Cell, const TFont& Font) {
  InitLookFromCell(Cell, Font);
  // InitLookFromCell returns quietly for a null cell, so the test is repeated before the cell is
  // used.
  if (!Cell) return;
  TCellInfo& c = *Cell;
  // These 37 attributes complete the 38 set above, so that all 75 are marked.
  SetBiasColor(c.BiasColor());
  SetTileGraphic(c.TileGraphic());
  SetStretch(c.Stretch());
  SetStretchFine(c.StretchFine());
  SetBiasDirection(c.BiasDirection());
  SetBiasWidth(c.BiasWidth());
  SetBiasStyle(c.BiasStyle());
  SetTransparentColor(c.TransparentColor());
  SetTransparent(c.Transparent());
  SetTextLMargin(c.TextLMargin());
  SetTextTMargin(c.TextTMargin());
  SetTextRMargin(c.TextRMargin());
  SetTextBMargin(c.TextBMargin());
  SetGraphicHorAlignment(c.GraphicHorAlignment());
  SetGraphicVerAlignment(c.GraphicVerAlignment());
  SetGraphicLMargin(c.GraphicLMargin());
  SetGraphicTMargin(c.GraphicTMargin());
  SetGraphicRMargin(c.GraphicRMargin());
  SetGraphicBMargin(c.GraphicBMargin());
  SetCtl3D(c.Ctl3D());
  SetCursor(static_cast<TCellCursor>(c.Cursor()));
  SetBrushStyle(c.BrushStyle());
  SetFontAngle(c.FontAngle());
  SetPrintable(c.Printable());
  SetPrintCurrencyLine(c.PrintCurrencyLine());
  SetVerticalTextSpace(c.VerticalTextSpace());
  SetShowCurrencyLine(c.ShowCurrencyLine());
  SetDropDownCount(c.DropDownCount());
  SetBarCode_Modul(c.BarCode_Modul());
  SetBarCode_Ratio(c.BarCode_Ratio());
  SetBarCode_Typ(c.BarCode_Typ());
  SetBarCode_Checksum(c.BarCode_Checksum());
  SetBarCode_CheckSumMethod(c.BarCode_CheckSumMethod());
  SetBarCode_Angle(c.BarCode_Angle());
  SetBarCode_Color(c.BarCode_Color());
  SetBarCode_ColorBar(c.BarCode_ColorBar());
  SetBarCode_ShowText(c.BarCode_ShowText());
}

// Name is pasted into both the setter and the enumerator, so the two must be spelled alike: Digits
// yields SetDigits, which stores into digits_ under cdDigits.
#define QEL_CELLDATA_SETTER(Name, Type, field) \
  void TCellData::Set##Name(Type Value) { Store(cd##Name, field, Value); }

// A new attribute needs a line here besides its enumerator, field, getter and setter declaration,
// and a read in one of the fill methods, or InitFromCell leaves it unset.
QEL_CELLDATA_SETTER(Alignment, TAlignment, alignment_)
QEL_CELLDATA_SETTER(VerAlignment, TVerAlignment, verAlignment_)
QEL_CELLDATA_SETTER(BackColor, TColor, backColor_)
QEL_CELLDATA_SETTER(FontSize, int, fontSize_)
QEL_CELLDATA_SETTER(FontBold, bool, fontBold_)
QEL_CELLDATA_SETTER(FontItalic, bool, fontItalic_)
QEL_CELLDATA_SETTER(FontStrikethrough, bool, fontStrikethrough_)
QEL_CELLDATA_SETTER(Underline, bool, underline_)
QEL_CELLDATA_SETTER(FontCharset, std::uint8_t, fontCharset_)
QEL_CELLDATA_SETTER(FontName, const AnsiString&, fontName_)
QEL_CELLDATA_SETTER(WordWrap, bool, wordWrap_)
QEL_CELLDATA_SETTER(BiasColor, TColor, biasColor_)
QEL_CELLDATA_SETTER(TopLine, bool, topLine_)
QEL_CELLDATA_SETTER(LeftLine, bool, leftLine_)
QEL_CELLDATA_SETTER(RightLine, bool, rightLine_)
QEL_CELLDATA_SETTER(BottomLine, bool, bottomLine_)
QEL_CELLDATA_SETTER(Digits, int, digits_)
QEL_CELLDATA_SETTER(ThousandSeparators, bool, thousandSeparators_)
QEL_CELLDATA_SETTER(LeftFrame, bool, leftFrame_)
QEL_CELLDATA_SETTER(TopFrame, bool, topFrame_)
QEL_CELLDATA_SETTER(RightFrame, bool, rightFrame_)
QEL_CELLDATA_SETTER(BottomFrame, bool, bottomFrame_)
QEL_CELLDATA_SETTER(TileGraphic, bool, tileGraphic_)
QEL_CELLDATA_SETTER(Stretch, bool, stretch_)
QEL_CELLDATA_SETTER(StretchFine, bool, stretchFine_)
QEL_CELLDATA_SETTER(VerticalText, bool, verticalText_)
QEL_CELLDATA_SETTER(LeftFrameWidth, int, leftFrameWidth_)
QEL_CELLDATA_SETTER(TopFrameWidth, int, topFrameWidth_)
QEL_CELLDATA_SETTER(RightFrameWidth, int, rightFrameWidth_)
QEL_CELLDATA_SETTER(BottomFrameWidth, int, bottomFrameWidth_)
QEL_CELLDATA_SETTER(LeftFrameColor, TColor, leftFrameColor_)
QEL_CELLDATA_SETTER(TopFrameColor, TColor, topFrameColor_)
QEL_CELLDATA_SETTER(RightFrameColor, TColor, rightFrameColor_)
QEL_CELLDATA_SETTER(BottomFrameColor, TColor, bottomFrameColor_)
QEL_CELLDATA_SETTER(LeftFrameStyle, TPenStyle, leftFrameStyle_)
QEL_CELLDATA_SETTER(TopFrameStyle, TPenStyle, topFrameStyle_)
QEL_CELLDATA_SETTER(RightFrameStyle, TPenStyle, rightFrameStyle_)
QEL_CELLDATA_SETTER(BottomFrameStyle, TPenStyle, bottomFrameStyle_)
QEL_CELLDATA_SETTER(BiasDirection, TBiasDirection, biasDirection_)
QEL_CELLDATA_SETTER(BiasWidth, int, biasWidth_)
QEL_CELLDATA_SETTER(BiasStyle, TPenStyle, biasStyle_)
QEL_CELLDATA_SETTER(TransparentColor, TColor, transparentColor_)
QEL_CELLDATA_SETTER(Transparent, bool, transparent_)
QEL_CELLDATA_SETTER(TextLMargin, std::uint16_t, textLMargin_)
QEL_CELLDATA_SETTER(TextTMargin, std::uint16_t, textTMargin_)
QEL_CELLDATA_SETTER(TextRMargin, std::uint16_t, textRMargin_)
QEL_CELLDATA_SETTER(TextBMargin, std::uint16_t, textBMargin_)
QEL_CELLDATA_SETTER(GraphicHorAlignment, TAlignment, graphicHorAlignment_)
QEL_CELLDATA_SETTER(GraphicVerAlignment, TVerAlignment, graphicVerAlignment_)
QEL_CELLDATA_SETTER(GraphicLMargin, std::uint16_t, graphicLMargin_)
QEL_CELLDATA_SETTER(GraphicTMargin, std::uint16_t, graphicTMargin_)
QEL_CELLDATA_SETTER(GraphicRMargin, std::uint16_t, graphicRMargin_)
QEL_CELLDATA_SETTER(GraphicBMargin, std::uint16_t, graphicBMargin_)
QEL_CELLDATA_SETTER(Ctl3D, bool, ctl3D_)
QEL_CELLDATA_SETTER(Cursor, TCellCursor, cursor_)
QEL_CELLDATA_SETTER(Hint, const WideString&, hint_)
QEL_CELLDATA_SETTER(BrushStyle, TBrushStyle, brushStyle_)
QEL_CELLDATA_SETTER(TrimZero, bool, trimZero_)
QEL_CELLDATA_SETTER(FontColor, TColor, fontColor_)
QEL_CELLDATA_SETTER(FontAngle, int, fontAngle_)
QEL_CELLDATA_SETTER(ShrinkToFit, bool, shrinkToFit_)
QEL_CELLDATA_SETTER(Printable, bool, printable_)
QEL_CELLDATA_SETTER(PrintCurrencyLine, bool, printCurrencyLine_)
QEL_CELLDATA_SETTER(VerticalTextSpace, int, verticalTextSpace_)
QEL_CELLDATA_SETTER(ShowCurrencyLine, bool, showCurrencyLine_)
QEL_CELLDATA_SETTER(DropDownCount, int, dropDownCount_)
QEL_CELLDATA_SETTER(BarCode_Modul, int, barCode_Modul_)
QEL_CELLDATA_SETTER(BarCode_Ratio, double, barCode_Ratio_)
QEL_CELLDATA_SETTER(BarCode_Typ, TzvbBarcodeType, barCode_Typ_)
QEL_CELLDATA_SETTER(BarCode_Checksum, bool, barCode_Checksum_)
QEL_CELLDATA_SETTER(BarCode_CheckSumMethod, TzvbCheckSumMethod, barCode_CheckSumMethod_)
QEL_CELLDATA_SETTER(BarCode_Angle, double, barCode_Angle_)
QEL_CELLDATA_SETTER(BarCode_Color, TColor, barCode_Color_)
QEL_CELLDATA_SETTER(BarCode_ColorBar, TColor, barCode_ColorBar_)
QEL_CELLDATA_SETTER(BarCode_ShowText, bool, barCode_ShowText_)

#undef QEL_CELLDATA_SETTER

}  // namespace qel
