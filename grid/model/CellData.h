#pragma once
// TCellData: a flat copy of every display attribute of a cell with one "set" bit per
// attribute. The grid hands one to OnGetCellData before it paints, prints or exports a cell;
// the application overrides single attributes through the setters, and the painter takes the
// record's value wherever TestSet answers true. The attribute numbers (0..74) are public: the
// painter, printing, export and applications test attributes by number.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

#include "grid/model/GridTypes.h"
#include "graphics/barcode/BarcodeEncoder.h"
#include "platform/core/Colors.h"
#include "platform/drawing/Canvas.h"

namespace qel {

class TCellData;
class TCellInfo;
class TFont;

// An application's hook into a cell-data record; no implementation ships with the library.
class ICellDataAdapter {
 public:
  virtual ~ICellDataAdapter() = default;
  virtual void Attach(TCellData* CellData) = 0;
  virtual void Detach() = 0;
};

// The attribute numbers: the bit each setter sets and the argument of TestSet.
enum TCellDataAttr : std::uint8_t {
  cdAlignment, cdVerAlignment, cdBackColor, cdFontSize, cdFontBold, cdFontItalic,
  cdFontStrikethrough, cdUnderline, cdFontCharset, cdFontName, cdWordWrap, cdBiasColor,
  cdTopLine, cdLeftLine, cdRightLine, cdBottomLine, cdDigits, cdThousandSeparators,
  cdLeftFrame, cdTopFrame, cdRightFrame, cdBottomFrame, cdTileGraphic, cdStretch,
  cdStretchFine, cdVerticalText, cdLeftFrameWidth, cdTopFrameWidth, cdRightFrameWidth,
  cdBottomFrameWidth, cdLeftFrameColor, cdTopFrameColor, cdRightFrameColor,
  cdBottomFrameColor, cdLeftFrameStyle, cdTopFrameStyle, cdRightFrameStyle,
  cdBottomFrameStyle, cdBiasDirection, cdBiasWidth, cdBiasStyle, cdTransparentColor,
  cdTransparent, cdTextLMargin, cdTextTMargin, cdTextRMargin, cdTextBMargin,
  cdGraphicHorAlignment, cdGraphicVerAlignment, cdGraphicLMargin, cdGraphicTMargin,
  cdGraphicRMargin, cdGraphicBMargin, cdCtl3D, cdCursor, cdHint, cdBrushStyle, cdTrimZero,
  cdFontColor, cdFontAngle, cdShrinkToFit, cdPrintable, cdPrintCurrencyLine,
  cdVerticalTextSpace, cdShowCurrencyLine, cdDropDownCount, cdBarCode_Modul,
  cdBarCode_Ratio, cdBarCode_Typ, cdBarCode_Checksum, cdBarCode_CheckSumMethod,
  cdBarCode_Angle, cdBarCode_Color, cdBarCode_ColorBar, cdBarCode_ShowText,
};
inline constexpr int CellDataAttrCount = cdBarCode_ShowText + 1;

class TCellData : public TObject {
 public:
  TCellData() = default;
  ~TCellData() override;

  // Clears both masks; the values stay.
  void Init();
  // Clears both masks, then sets every attribute from Cell through its setter. The font
  // attributes come from the cell's own font when it has one, else from Font.
  void InitFromCell(TCellInfo* Cell, const TFont& Font);
  // As InitFromCell, for what a cell's text, fill and edges show only: the font, alignments,
  // back colour, word wrap, vertical text, shrink to fit, digits, thousands separators, trimmed
  // zeros, the hint and the four sides' lines and frames with their widths, colours and styles.
  void InitLookFromCell(TCellInfo* Cell, const TFont& Font);
  // Whether attribute Index was set since the last Init; false for any index outside 0..127.
  bool TestSet(int Index) const;
  // Gives Font the font attributes this record set: size, the four styles, character set,
  // name and colour.
  void ApplyFont(TFont& Font) const;

  ICellDataAdapter* CellDataAdapter() const { return adapter_.get(); }
  void SetCellDataAdapter(std::shared_ptr<ICellDataAdapter> Adapter);

  // Values, readable by anyone; written through the setters, which mark them set.
  bool FontBold() const { return fontBold_; }
  bool ThousandSeparators() const { return thousandSeparators_; }
  bool Ctl3D() const { return ctl3D_; }
  bool RightLine() const { return rightLine_; }
  bool TopFrame() const { return topFrame_; }
  bool RightFrame() const { return rightFrame_; }
  bool FontItalic() const { return fontItalic_; }
  bool BottomLine() const { return bottomLine_; }
  bool LeftLine() const { return leftLine_; }
  bool TopLine() const { return topLine_; }
  bool Underline() const { return underline_; }
  bool TrimZero() const { return trimZero_; }
  bool LeftFrame() const { return leftFrame_; }
  bool VerticalText() const { return verticalText_; }
  bool FontStrikethrough() const { return fontStrikethrough_; }
  bool BottomFrame() const { return bottomFrame_; }
  bool TileGraphic() const { return tileGraphic_; }
  bool Transparent() const { return transparent_; }
  bool WordWrap() const { return wordWrap_; }
  bool Stretch() const { return stretch_; }
  bool StretchFine() const { return stretchFine_; }
  int RightFrameWidth() const { return rightFrameWidth_; }
  int Digits() const { return digits_; }
  int TopFrameWidth() const { return topFrameWidth_; }
  int BottomFrameWidth() const { return bottomFrameWidth_; }
  int BiasWidth() const { return biasWidth_; }
  int FontSize() const { return fontSize_; }
  int LeftFrameWidth() const { return leftFrameWidth_; }
  const AnsiString& FontName() const { return fontName_; }
  TAlignment GraphicHorAlignment() const { return graphicHorAlignment_; }
  TAlignment Alignment() const { return alignment_; }
  TBiasDirection BiasDirection() const { return biasDirection_; }
  TBrushStyle BrushStyle() const { return brushStyle_; }
  TColor BiasColor() const { return biasColor_; }
  TColor RightFrameColor() const { return rightFrameColor_; }
  TColor LeftFrameColor() const { return leftFrameColor_; }
  TColor BottomFrameColor() const { return bottomFrameColor_; }
  TColor BackColor() const { return backColor_; }
  TColor TransparentColor() const { return transparentColor_; }
  TColor TopFrameColor() const { return topFrameColor_; }
  TCellCursor Cursor() const { return cursor_; }
  std::uint8_t FontCharset() const { return fontCharset_; }
  TPenStyle TopFrameStyle() const { return topFrameStyle_; }
  TPenStyle BiasStyle() const { return biasStyle_; }
  TPenStyle BottomFrameStyle() const { return bottomFrameStyle_; }
  TPenStyle RightFrameStyle() const { return rightFrameStyle_; }
  TPenStyle LeftFrameStyle() const { return leftFrameStyle_; }
  TVerAlignment GraphicVerAlignment() const { return graphicVerAlignment_; }
  TVerAlignment VerAlignment() const { return verAlignment_; }
  const WideString& Hint() const { return hint_; }
  std::uint16_t GraphicBMargin() const { return graphicBMargin_; }
  std::uint16_t GraphicLMargin() const { return graphicLMargin_; }
  std::uint16_t GraphicTMargin() const { return graphicTMargin_; }
  std::uint16_t TextBMargin() const { return textBMargin_; }
  std::uint16_t TextLMargin() const { return textLMargin_; }
  std::uint16_t TextRMargin() const { return textRMargin_; }
  std::uint16_t TextTMargin() const { return textTMargin_; }
  std::uint16_t GraphicRMargin() const { return graphicRMargin_; }
  TColor FontColor() const { return fontColor_; }
  int FontAngle() const { return fontAngle_; }
  bool ShrinkToFit() const { return shrinkToFit_; }
  bool Printable() const { return printable_; }
  bool PrintCurrencyLine() const { return printCurrencyLine_; }
  int VerticalTextSpace() const { return verticalTextSpace_; }
  bool ShowCurrencyLine() const { return showCurrencyLine_; }
  int DropDownCount() const { return dropDownCount_; }
  int BarCode_Modul() const { return barCode_Modul_; }
  double BarCode_Ratio() const { return barCode_Ratio_; }
  TzvbBarcodeType BarCode_Typ() const { return barCode_Typ_; }
  bool BarCode_Checksum() const { return barCode_Checksum_; }
  TzvbCheckSumMethod BarCode_CheckSumMethod() const { return barCode_CheckSumMethod_; }
  double BarCode_Angle() const { return barCode_Angle_; }
  TColor BarCode_Color() const { return barCode_Color_; }
  TColor BarCode_ColorBar() const { return barCode_ColorBar_; }
  bool BarCode_ShowText() const { return barCode_ShowText_; }

  // Each setter marks its attribute set, even when the value does not change.
  void SetAlignment(TAlignment Value);
  void SetVerAlignment(TVerAlignment Value);
  void SetBackColor(TColor Value);
  void SetFontSize(int Value);
  void SetFontBold(bool Value);
  void SetFontItalic(bool Value);
  void SetFontStrikethrough(bool Value);
  void SetUnderline(bool Value);
  void SetFontCharset(std::uint8_t Value);
  void SetFontName(const AnsiString& Value);
  void SetWordWrap(bool Value);
  void SetBiasColor(TColor Value);
  void SetTopLine(bool Value);
  void SetLeftLine(bool Value);
  void SetRightLine(bool Value);
  void SetBottomLine(bool Value);
  void SetDigits(int Value);
  void SetThousandSeparators(bool Value);
  void SetLeftFrame(bool Value);
  void SetTopFrame(bool Value);
  void SetRightFrame(bool Value);
  void SetBottomFrame(bool Value);
  void SetTileGraphic(bool Value);
  void SetStretch(bool Value);
  void SetStretchFine(bool Value);
  void SetVerticalText(bool Value);
  void SetLeftFrameWidth(int Value);
  void SetTopFrameWidth(int Value);
  void SetRightFrameWidth(int Value);
  void SetBottomFrameWidth(int Value);
  void SetLeftFrameColor(TColor Value);
  void SetTopFrameColor(TColor Value);
  void SetRightFrameColor(TColor Value);
  void SetBottomFrameColor(TColor Value);
  void SetLeftFrameStyle(TPenStyle Value);
  void SetTopFrameStyle(TPenStyle Value);
  void SetRightFrameStyle(TPenStyle Value);
  void SetBottomFrameStyle(TPenStyle Value);
  void SetBiasDirection(TBiasDirection Value);
  void SetBiasWidth(int Value);
  void SetBiasStyle(TPenStyle Value);
  void SetTransparentColor(TColor Value);
  void SetTransparent(bool Value);
  void SetTextLMargin(std::uint16_t Value);
  void SetTextTMargin(std::uint16_t Value);
  void SetTextRMargin(std::uint16_t Value);
  void SetTextBMargin(std::uint16_t Value);
  void SetGraphicHorAlignment(TAlignment Value);
  void SetGraphicVerAlignment(TVerAlignment Value);
  void SetGraphicLMargin(std::uint16_t Value);
  void SetGraphicTMargin(std::uint16_t Value);
  void SetGraphicRMargin(std::uint16_t Value);
  void SetGraphicBMargin(std::uint16_t Value);
  void SetCtl3D(bool Value);
  void SetCursor(TCellCursor Value);
  void SetHint(const WideString& Value);
  void SetBrushStyle(TBrushStyle Value);
  void SetTrimZero(bool Value);
  void SetFontColor(TColor Value);
  void SetFontAngle(int Value);
  void SetShrinkToFit(bool Value);
  void SetPrintable(bool Value);
  void SetPrintCurrencyLine(bool Value);
  void SetVerticalTextSpace(int Value);
  void SetShowCurrencyLine(bool Value);
  void SetDropDownCount(int Value);
  void SetBarCode_Modul(int Value);
  void SetBarCode_Ratio(double Value);
  void SetBarCode_Typ(TzvbBarcodeType Value);
  void SetBarCode_Checksum(bool Value);
  void SetBarCode_CheckSumMethod(TzvbCheckSumMethod Value);
  void SetBarCode_Angle(double Value);
  void SetBarCode_Color(TColor Value);
  void SetBarCode_ColorBar(TColor Value);
  void SetBarCode_ShowText(bool Value);

 private:
  template <typename T>
  void Store(TCellDataAttr Attr, T& Field, const T& Value);

  std::uint64_t mask1_ = 0;  // attributes 0..63
  std::uint64_t mask2_ = 0;  // attributes 64 and up
  bool fontBold_ = false;
  bool thousandSeparators_ = false;
  bool ctl3D_ = false;
  bool rightLine_ = true;
  bool topFrame_ = false;
  bool rightFrame_ = false;
  bool fontItalic_ = false;
  bool bottomLine_ = true;
  bool leftLine_ = true;
  bool topLine_ = true;
  bool underline_ = false;
  bool trimZero_ = false;
  bool leftFrame_ = false;
  bool verticalText_ = false;
  bool fontStrikethrough_ = false;
  bool bottomFrame_ = false;
  bool tileGraphic_ = false;
  bool transparent_ = false;
  bool wordWrap_ = false;
  bool stretch_ = false;
  bool stretchFine_ = false;
  int rightFrameWidth_ = 1;
  int digits_ = 2;
  int topFrameWidth_ = 1;
  int bottomFrameWidth_ = 1;
  int biasWidth_ = 1;
  int fontSize_ = 8;
  int leftFrameWidth_ = 1;
  AnsiString fontName_ = "MS Sans Serif";
  // The last font name converted for InitLookFromCell: cells nearly always share one font.
  WideString lookFontName_;
  AnsiString lookFontNameAnsi_;
  TAlignment graphicHorAlignment_ = taCenter;
  TAlignment alignment_ = taLeftJustify;
  TBiasDirection biasDirection_ = bdDown;
  TBrushStyle brushStyle_ = bsSolid;
  TColor biasColor_ = 0;
  TColor rightFrameColor_ = 0;
  TColor leftFrameColor_ = 0;
  TColor bottomFrameColor_ = 0;
  TColor backColor_ = 0xFFFFFF;
  TColor transparentColor_ = 0;
  TColor topFrameColor_ = 0;
  TCellCursor cursor_ = 0;
  std::uint8_t fontCharset_ = DEFAULT_CHARSET;
  TPenStyle topFrameStyle_ = psSolid;
  TPenStyle biasStyle_ = psSolid;
  TPenStyle bottomFrameStyle_ = psSolid;
  TPenStyle rightFrameStyle_ = psSolid;
  TPenStyle leftFrameStyle_ = psSolid;
  TVerAlignment graphicVerAlignment_ = vtaCenter;
  TVerAlignment verAlignment_ = vtaCenter;
  WideString hint_;
  std::uint16_t graphicBMargin_ = 2;
  std::uint16_t graphicLMargin_ = 4;
  std::uint16_t graphicTMargin_ = 2;
  std::uint16_t textBMargin_ = 2;
  std::uint16_t textLMargin_ = 3;
  std::uint16_t textRMargin_ = 4;
  std::uint16_t textTMargin_ = 2;
  std::uint16_t graphicRMargin_ = 4;
  std::shared_ptr<ICellDataAdapter> adapter_;
  TColor fontColor_ = 0;
  int fontAngle_ = 0;
  bool shrinkToFit_ = false;
  bool printable_ = false;
  bool printCurrencyLine_ = false;
  int verticalTextSpace_ = 0;
  bool showCurrencyLine_ = false;
  int dropDownCount_ = 0;
  int barCode_Modul_ = 1;
  double barCode_Ratio_ = 2.0;
  TzvbBarcodeType barCode_Typ_ = bcCodeEAN13;
  bool barCode_Checksum_ = false;
  TzvbCheckSumMethod barCode_CheckSumMethod_ = csmModulo10;
  double barCode_Angle_ = 0.0;
  TColor barCode_Color_ = 0xFFFFFF;
  TColor barCode_ColorBar_ = 0;
  bool barCode_ShowText_ = true;
};

// The cell data printing receives from OnGetCellData.
class TPrintCellData : public TCellData {};

}  // namespace qel
