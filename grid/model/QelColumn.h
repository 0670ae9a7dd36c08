#pragma once
// TQelColumn: one column of a grid. It holds the default of every cell attribute for the cells
// of its column (a cell without its own attribute record answers these), its widths and
// visibility, its title, item list, picture, barcode settings, bound field, name, tag, filter
// and group state. A default setter also writes the new value into every cell of the column
// that already has its own attribute record, so a column-wide change reaches cells that were
// formatted one by one.
#include <QString>
#include <cstdint>
#include <memory>

#include "graphics/barcode/BarcodeEncoder.h"
#include "grid/model/CellStream.h"
#include "grid/model/GridTypes.h"
#include "platform/core/Colors.h"
#include "platform/drawing/Canvas.h"
#include "platform/windows/ExtCtrls.h"

namespace qel {

class IGridServices;
class TField;
class TPicture;
class TQelColumn;
class TQelColumnTitle;
class TStream;
class TStringList;

// An optional observer of a column (a designer, a property editor). The column calls Attach
// when the adapter is set and Detach when it is replaced.
class IColumnAdapter {
 public:
  virtual ~IColumnAdapter() = default;
  virtual void Attach(TQelColumn* Column) = 0;
  virtual void Detach() = 0;
};

class TQelColumn : public TObject {
 public:
  explicit TQelColumn(IGridServices* Grid);
  ~TQelColumn() override;

  // Copies the column defaults, width, visibility, field name and the other settings the grid
  // designer shares between columns, then pushes them into the cells of this column that
  // have their own record. A null Source changes nothing.
  void Assign(const TQelColumn* Source);
  // Resets every cell-attribute default; touches no cell, width, title, name or filter.
  void SetDefault();

  // The column record of grid documents.
  void SaveToStream(TStream* Stream) const;
  void LoadFromStream(TStream* Stream);

  IGridServices* Grid() const { return grid_; }
  int Index() const { return index_; }
  void SetIndex(int Value) { index_ = Value; }
  TQelColumnTitle* Title() const { return title_.get(); }
  void SetTitle(const TQelColumnTitle* Value);
  TQelStrings* Items() const { return items_.get(); }
  void SetItems(const TStringList* Value);
  TPicture* Graphic() const { return graphic_.get(); }
  void SetGraphic(const TPicture* Value);
  IColumnAdapter* ColumnAdapter() const { return adapter_.get(); }
  void SetColumnAdapter(std::shared_ptr<IColumnAdapter> Value);

  // ---- cell-attribute defaults ----
  bool AutoHeight() const { return autoHeight_; }
  void SetAutoHeight(bool Value);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool Value);
  bool VerticalText() const { return verticalText_; }
  void SetVerticalText(bool Value);
  bool ThousandSeparators() const { return thousandSeparators_; }
  void SetThousandSeparators(bool Value);
  bool DirectInput() const { return directInput_; }
  void SetDirectInput(bool Value);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool Value);
  bool FixCell() const { return fixCell_; }
  void SetFixCell(bool Value);
  bool TileGraphic() const { return tileGraphic_; }
  void SetTileGraphic(bool Value);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool Value);
  bool StretchFine() const { return stretchFine_; }
  void SetStretchFine(bool Value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool Value);
  // An ANSI character; 0 for none.
  char PasswordChar() const { return passwordChar_; }
  void SetPasswordChar(char Value);
  double Increment() const { return increment_.Value(); }
  void SetIncrement(double Value);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int Value);
  int Digits() const { return digits_; }
  void SetDigits(int Value);
  int ComboItemHeight() const { return comboItemHeight_; }
  void SetComboItemHeight(int Value);
  int BiasWidth() const { return biasWidth_; }
  void SetBiasWidth(int Value);
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int Value);
  const WideString& Mask() const { return mask_; }
  void SetMask(const WideString& Value);
  const WideString& Hint() const { return hint_; }
  void SetHint(const WideString& Value);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment Value);
  TAlignment GraphicHorAlignment() const { return graphicHorAlignment_; }
  void SetGraphicHorAlignment(TAlignment Value);
  TBiasDirection BiasDirection() const { return biasDirection_; }
  void SetBiasDirection(TBiasDirection Value);
  TBrushStyle BrushStyle() const { return brushStyle_; }
  void SetBrushStyle(TBrushStyle Value);
  TCellType CellType() const { return cellType_; }
  void SetCellType(TCellType Value);
  TColor TransparentColor() const { return transparentColor_; }
  void SetTransparentColor(TColor Value);
  TColor BackColor() const { return backColor_; }
  void SetBackColor(TColor Value);
  TCellCursor Cursor() const { return cursor_; }
  void SetCursor(TCellCursor Value);
  TPenStyle BiasStyle() const { return biasStyle_; }
  void SetBiasStyle(TPenStyle Value);
  TValueType ValueType() const { return valueType_; }
  void SetValueType(TValueType Value);
  TVerAlignment GraphicVerAlignment() const { return graphicVerAlignment_; }
  void SetGraphicVerAlignment(TVerAlignment Value);
  TVerAlignment VerAlignment() const { return verAlignment_; }
  void SetVerAlignment(TVerAlignment Value);
  std::uint16_t GraphicLMargin() const { return graphicLMargin_; }
  void SetGraphicLMargin(std::uint16_t Value);
  std::uint16_t GraphicRMargin() const { return graphicRMargin_; }
  void SetGraphicRMargin(std::uint16_t Value);
  std::uint16_t TextBMargin() const { return textBMargin_; }
  void SetTextBMargin(std::uint16_t Value);
  std::uint16_t TextTMargin() const { return textTMargin_; }
  void SetTextTMargin(std::uint16_t Value);
  std::uint16_t GraphicTMargin() const { return graphicTMargin_; }
  void SetGraphicTMargin(std::uint16_t Value);
  std::uint16_t GraphicBMargin() const { return graphicBMargin_; }
  void SetGraphicBMargin(std::uint16_t Value);
  std::uint16_t TextLMargin() const { return textLMargin_; }
  void SetTextLMargin(std::uint16_t Value);
  std::uint16_t TextRMargin() const { return textRMargin_; }
  void SetTextRMargin(std::uint16_t Value);
  TColor BiasColor() const { return biasColor_; }
  void SetBiasColor(TColor Value);
  const WideString& Tag() const { return tag_; }
  void SetTag(const WideString& Value);
  TFormulaType FormulaType() const { return formulaType_; }
  void SetFormulaType(TFormulaType Value);
  const WideString& ValueUnChecked() const { return valueUnChecked_; }
  void SetValueUnChecked(const WideString& Value);
  const WideString& ValueChecked() const { return valueChecked_; }
  void SetValueChecked(const WideString& Value);
  bool TrimZero() const { return trimZero_; }
  void SetTrimZero(bool Value);
  int FontAngle() const { return fontAngle_; }
  void SetFontAngle(int Value);
  bool ShrinkToFit() const { return shrinkToFit_; }
  void SetShrinkToFit(bool Value);
  bool Printable() const { return printable_; }
  void SetPrintable(bool Value);
  bool PrintCurrencyLine() const { return printCurrencyLine_; }
  void SetPrintCurrencyLine(bool Value);
  int VerticalTextSpace() const { return verticalTextSpace_; }
  void SetVerticalTextSpace(int Value);
  bool ShowCurrencyLine() const { return showCurrencyLine_; }
  void SetShowCurrencyLine(bool Value);
  int DropDownCount() const { return dropDownCount_; }
  void SetDropDownCount(int Value);
  TEditCharCase CharCase() const { return charCase_; }
  void SetCharCase(TEditCharCase Value);
  int BarCode_Modul() const { return barCodeModul_; }
  void SetBarCode_Modul(int Value);
  double BarCode_Ratio() const { return barCodeRatio_; }
  void SetBarCode_Ratio(double Value);
  TzvbBarcodeType BarCode_Typ() const { return barCodeTyp_; }
  void SetBarCode_Typ(TzvbBarcodeType Value);
  bool BarCode_Checksum() const { return barCodeChecksum_; }
  void SetBarCode_Checksum(bool Value);
  TzvbCheckSumMethod BarCode_CheckSumMethod() const { return barCodeCheckSumMethod_; }
  void SetBarCode_CheckSumMethod(TzvbCheckSumMethod Value);
  double BarCode_Angle() const { return barCodeAngle_; }
  void SetBarCode_Angle(double Value);
  TColor BarCode_Color() const { return barCodeColor_; }
  void SetBarCode_Color(TColor Value);
  TColor BarCode_ColorBar() const { return barCodeColorBar_; }
  void SetBarCode_ColorBar(TColor Value);
  bool BarCode_ShowText() const { return barCodeShowText_; }
  void SetBarCode_ShowText(bool Value);

  // ---- binding and naming ----
  const WideString& FieldName() const { return fieldName_; }
  void SetFieldName(const WideString& Value);
  TField* Field() const { return field_; }
  // Unique per grid, compared case-insensitively; a duplicate is refused with a message.
  const WideString& Name() const { return name_; }
  void SetName(const WideString& Value);

  // ---- widths and visibility ----
  // Displayed width in pixels: base width × view scale ÷ 100, 0 while hidden.
  int Width() const { return width_; }
  void SetWidth(int Value);
  // Width at view scale 100.
  int BaseWidth() const { return baseWidth_; }
  // Width in the grid's unit; the restore width is what showing the column again brings back.
  double PhyWidth() const { return phyWidth_; }
  void SetPhyWidth(double Value);
  double RestorePhyWidth() const { return restorePhyWidth_; }
  void InternalSetWidth(int Value);
  bool Visible() const { return visible_; }
  void SetVisible(bool Value);
  // Fits the width to the widest cell text of the column, at least to the title.
  void AutoWidth();
  // Kept by the grid: the sum of the displayed widths up to and including this column.
  int RightEdge() const { return rightEdge_; }
  void SetRightEdge(int Value) { rightEdge_ = Value; }

  // ---- filter state (kept for the grid's filtering) ----
  TFilterType FilterType() const { return filterType_; }
  void SetFilterType(TFilterType Value) { filterType_ = Value; }
  void SetCustomFilter(TFilterCondition Condition1, const WideString& Value1, bool JoinAnd,
                       TFilterCondition Condition2, const WideString& Value2, bool Numeric);
  void SetCustomFilter(TFilterCondition Condition, const WideString& Value, bool Numeric);
  void SetTop10Filter(bool Top, int Count, bool Percent);
  TFilterCondition FilterCondition1() const { return filterCondition1_; }
  const WideString& FilterValue1() const { return filterValue1_; }
  // True: both conditions must hold; false: either.
  bool FilterJoinAnd() const { return filterJoinAnd_; }
  TFilterCondition FilterCondition2() const { return filterCondition2_; }
  const WideString& FilterValue2() const { return filterValue2_; }
  // True: compare as numbers; false: as case-insensitive text.
  bool FilterNumeric() const { return filterNumeric_; }
  bool Top10First() const { return top10First_; }
  int Top10Count() const { return top10Count_; }
  bool Top10Third() const { return top10Third_; }
  TStringList* TextFilterList() const { return textFilterList_.get(); }

  // ---- group state (kept by the grid's grouping) ----
  bool GroupFlag1() const { return groupFlag1_; }
  bool GroupFlag2() const { return groupFlag2_; }
  void SetGroupFlags(bool Flag1, bool Flag2) {
    groupFlag1_ = Flag1;
    groupFlag2_ = Flag2;
  }
  // -1 when the column is not a grouping column.
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int Value) { groupIndex_ = Value; }

  // Closes the grid's editor when it is open in this column.
  void HideGridEditor();
  // Change events of the item list and the picture: pass them on to the cells.
  void ItemsChange(TObject* Sender);
  void PictureChange(TObject* Sender);

 private:
  friend class TColumnRecord;

  template <typename T, typename WriteCell>
  void SetCellDefault(T& field, const T& value, bool batched, WriteCell writeCell);
  void ChangeCellTypes(TCellType oldType, TCellType newType);
  void PushToCells();
  void InvalidateFromLeftEdge();
  void HiddenStateChanged();
  int ScaledWidth(int baseWidth) const;
  int PhysicalToPixels(double value) const;

  bool assigning_ = false;
  bool autoHeight_ = false;
  bool wordWrap_ = false;
  bool verticalText_ = false;
  bool thousandSeparators_ = true;
  bool directInput_ = true;
  bool readOnly_ = false;
  bool fixCell_ = false;
  bool tileGraphic_ = false;
  bool stretch_ = false;
  bool stretchFine_ = false;
  bool transparent_ = false;
  char passwordChar_ = 0;
  TStoredExtended increment_{1.0};
  int imageIndex_ = -1;
  int digits_ = 2;
  int comboItemHeight_ = 13;
  int biasWidth_ = 1;
  int maxLength_ = 0;
  WideString mask_;
  WideString hint_;
  TAlignment alignment_ = taLeftJustify;
  TAlignment graphicHorAlignment_ = taLeftJustify;
  TBiasDirection biasDirection_ = bdDown;
  TBrushStyle brushStyle_ = bsSolid;
  TCellType cellType_ = ctEdit;
  TColor transparentColor_ = clBlack;
  TColor backColor_ = clWhite;
  TCellCursor cursor_ = 0;
  TPenStyle biasStyle_ = psSolid;
  std::unique_ptr<TPicture> graphic_;
  std::unique_ptr<TQelStrings> items_;
  TValueType valueType_ = vtString;
  TVerAlignment graphicVerAlignment_ = vtaCenter;
  TVerAlignment verAlignment_ = vtaCenter;
  std::uint16_t graphicLMargin_ = 4;
  std::uint16_t graphicRMargin_ = 4;
  std::uint16_t textBMargin_ = 2;
  std::uint16_t textTMargin_ = 2;
  std::uint16_t graphicTMargin_ = 2;
  std::uint16_t graphicBMargin_ = 2;
  std::uint16_t textLMargin_ = 3;
  std::uint16_t textRMargin_ = 4;
  TColor biasColor_ = clBlack;
  IGridServices* grid_;
  std::shared_ptr<IColumnAdapter> adapter_;
  int index_ = 0;
  std::unique_ptr<TQelColumnTitle> title_;
  int rightEdge_ = 0;
  int baseWidth_ = 0;
  bool visible_ = true;
  int width_ = 0;
  bool top10First_ = false;
  int top10Count_ = 0;
  bool top10Third_ = false;
  TFilterCondition filterCondition1_ = fcNone;
  WideString filterValue1_;
  bool filterJoinAnd_ = false;
  TFilterCondition filterCondition2_ = fcNone;
  WideString filterValue2_;
  bool filterNumeric_ = false;
  std::unique_ptr<TStringList> textFilterList_;
  WideString fieldName_;
  TField* field_ = nullptr;
  bool groupFlag1_ = false;
  bool groupFlag2_ = false;
  WideString tag_;
  int groupIndex_ = -1;
  TFormulaType formulaType_ = ftNone;
  WideString valueUnChecked_;
  WideString valueChecked_;
  bool trimZero_ = false;
  WideString name_;
  int fontAngle_ = 0;
  bool shrinkToFit_ = false;
  bool printable_ = true;
  bool printCurrencyLine_ = true;
  int verticalTextSpace_ = 3;
  double phyWidth_ = 0;
  double restorePhyWidth_ = 0;
  bool showCurrencyLine_ = true;
  int dropDownCount_ = 7;
  TEditCharCase charCase_ = ecNormal;
  int barCodeModul_ = 1;
  double barCodeRatio_ = 2.0;
  TzvbBarcodeType barCodeTyp_ = bcCodeEAN13;
  bool barCodeChecksum_ = false;
  TzvbCheckSumMethod barCodeCheckSumMethod_ = csmModulo10;
  double barCodeAngle_ = 0.0;
  TColor barCodeColor_ = clWhite;
  TColor barCodeColorBar_ = clBlack;
  bool barCodeShowText_ = true;
  TFilterType filterType_ = ftAll;
};

}  // namespace qel
