#pragma once
// TQelColumn: one column of a grid. It holds the default of every cell attribute for the cells
// of its column (a cell without its own attribute record answers these), its widths and
// visibility, its title, item list, picture, barcode settings, bound field, name, tag, filter
// and group state. A default setter also writes the new value into every cell of the column
// that already has its own attribute record, so a column-wide change reaches cells that were
// formatted one by one.
#include <QString>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

#include "graphics/barcode/BarcodeEncoder.h"
#include "grid/model/CellStream.h"
#include "grid/model/FoldedTextIndex.h"
#include "grid/model/GridTypes.h"
#include "platform/core/Colors.h"
#include "platform/core/Geometry.h"
#include "platform/drawing/Canvas.h"
#include "platform/windows/ExtCtrls.h"

namespace qel {

class IGridServices;
class TCanvas;
class TCellData;
class TCellInfo;
struct TCellRec;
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

// The defaults a column gives the cells of its column, at their initial values. The grid's
// colour is the one default that is not fixed: SetDefault takes it as BackColor.
struct TColumnDefaults {
  bool AutoHeight = false;
  bool WordWrap = false;
  bool VerticalText = false;
  bool ThousandSeparators = true;
  bool DirectInput = true;
  bool ReadOnly = false;
  bool FixCell = false;
  bool TileGraphic = false;
  bool Stretch = false;
  bool StretchFine = false;
  bool Transparent = false;
  char PasswordChar = 0;
  TStoredExtended Increment{1.0};
  int ImageIndex = -1;
  int Digits = 2;
  int ComboItemHeight = 13;
  int BiasWidth = 1;
  int MaxLength = 0;
  WideString Mask;
  WideString Hint;
  TAlignment Alignment = taLeftJustify;
  TAlignment GraphicHorAlignment = taLeftJustify;
  TBiasDirection BiasDirection = bdDown;
  TBrushStyle BrushStyle = bsSolid;
  TCellType CellType = ctEdit;
  TColor TransparentColor = clBlack;
  TColor BackColor = clWhite;
  TCellCursor Cursor = 0;
  TPenStyle BiasStyle = psSolid;
  TValueType ValueType = vtString;
  TVerAlignment GraphicVerAlignment = vtaCenter;
  TVerAlignment VerAlignment = vtaCenter;
  std::uint16_t GraphicLMargin = 4;
  std::uint16_t GraphicRMargin = 4;
  std::uint16_t TextBMargin = 2;
  std::uint16_t TextTMargin = 2;
  std::uint16_t GraphicTMargin = 2;
  std::uint16_t GraphicBMargin = 2;
  std::uint16_t TextLMargin = 3;
  std::uint16_t TextRMargin = 4;
  TColor BiasColor = clBlack;
  WideString Tag;
  TFormulaType FormulaType = ftNone;
  WideString ValueUnChecked;
  WideString ValueChecked;
  bool TrimZero = false;
  int FontAngle = 0;
  bool ShrinkToFit = false;
  bool Printable = true;
  bool PrintCurrencyLine = true;
  int VerticalTextSpace = 3;
  bool ShowCurrencyLine = true;
  int DropDownCount = 7;
  TEditCharCase CharCase = ecNormal;
  int BarCode_Modul = 1;
  double BarCode_Ratio = 2.0;
  TzvbBarcodeType BarCode_Typ = bcCodeEAN13;
  bool BarCode_Checksum = false;
  TzvbCheckSumMethod BarCode_CheckSumMethod = csmModulo10;
  double BarCode_Angle = 0.0;
  TColor BarCode_Color = clWhite;
  TColor BarCode_ColorBar = clBlack;
  bool BarCode_ShowText = true;
};

// What the width and binding operations of a column need of a grid that has a window: the
// grid control implements it next to IGridServices. A grid without it (a grid model on its
// own) behaves as a grid whose window does not exist yet: pixel widths are not applied, and
// no data field and no layout work are involved.
class IColumnLayout {
 public:
  virtual ~IColumnLayout() = default;
  virtual bool HandleAllocated() const = 0;
  // Recomputes what depends on the width of column Col.
  virtual void CalWidth(int Col) = 0;
  // Whether the grid control is visible.
  virtual bool Showing() const = 0;
  // WM_SETREDRAW on the grid's window.
  virtual void SetRedraw(bool On) = 0;
  // The page width becomes the right edge of the last column plus the page margins and the
  // shadow; the scroll range (with the scroll-update flag set meanwhile), the view region and,
  // when page breaks are shown, the pages are recomputed.
  virtual void UpdatePageWidth() = 0;
  // Looks FieldName up in the data set of the grid's data source when it is active, asks to
  // be told when that field is freed and sets the grid's field-binding flag; null when none.
  virtual TField* BindColumnField(const WideString& FieldName) = 0;
  // The grid's second scratch cell-data record, lent to OnGetCellData by AutoWidth.
  virtual TCellData* CellData2() = 0;
};

// The key of a column name in the grid's column name list: the upper-cased name.
QByteArray ColumnNameKey(const WideString& Name);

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
  // The sizes alone that the oldest documents store for a column, as read; a width that the
  // grid's unit cannot hold raises EReadError.
  void LoadSizes(int Width, int BaseWidth, bool Visible);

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
  bool AutoHeight() const { return d_.AutoHeight; }
  void SetAutoHeight(bool Value);
  bool WordWrap() const { return d_.WordWrap; }
  void SetWordWrap(bool Value);
  bool VerticalText() const { return d_.VerticalText; }
  void SetVerticalText(bool Value);
  bool ThousandSeparators() const { return d_.ThousandSeparators; }
  void SetThousandSeparators(bool Value);
  bool DirectInput() const { return d_.DirectInput; }
  void SetDirectInput(bool Value);
  bool ReadOnly() const { return d_.ReadOnly; }
  void SetReadOnly(bool Value);
  bool FixCell() const { return d_.FixCell; }
  void SetFixCell(bool Value);
  bool TileGraphic() const { return d_.TileGraphic; }
  void SetTileGraphic(bool Value);
  bool Stretch() const { return d_.Stretch; }
  void SetStretch(bool Value);
  bool StretchFine() const { return d_.StretchFine; }
  void SetStretchFine(bool Value);
  bool Transparent() const { return d_.Transparent; }
  void SetTransparent(bool Value);
  // An ANSI character; 0 for none.
  char PasswordChar() const { return d_.PasswordChar; }
  void SetPasswordChar(char Value);
  double Increment() const { return d_.Increment.Value(); }
  // The increment with the bytes it was read with.
  const TStoredExtended& StoredIncrement() const { return d_.Increment; }
  void SetIncrement(double Value);
  int ImageIndex() const { return d_.ImageIndex; }
  void SetImageIndex(int Value);
  int Digits() const { return d_.Digits; }
  void SetDigits(int Value);
  int ComboItemHeight() const { return d_.ComboItemHeight; }
  void SetComboItemHeight(int Value);
  int BiasWidth() const { return d_.BiasWidth; }
  void SetBiasWidth(int Value);
  int MaxLength() const { return d_.MaxLength; }
  void SetMaxLength(int Value);
  const WideString& Mask() const { return d_.Mask; }
  void SetMask(const WideString& Value);
  const WideString& Hint() const { return d_.Hint; }
  void SetHint(const WideString& Value);
  TAlignment Alignment() const { return d_.Alignment; }
  void SetAlignment(TAlignment Value);
  TAlignment GraphicHorAlignment() const { return d_.GraphicHorAlignment; }
  void SetGraphicHorAlignment(TAlignment Value);
  TBiasDirection BiasDirection() const { return d_.BiasDirection; }
  void SetBiasDirection(TBiasDirection Value);
  TBrushStyle BrushStyle() const { return d_.BrushStyle; }
  void SetBrushStyle(TBrushStyle Value);
  TCellType CellType() const { return d_.CellType; }
  void SetCellType(TCellType Value);
  TColor TransparentColor() const { return d_.TransparentColor; }
  void SetTransparentColor(TColor Value);
  TColor BackColor() const { return d_.BackColor; }
  void SetBackColor(TColor Value);
  TCellCursor Cursor() const { return d_.Cursor; }
  void SetCursor(TCellCursor Value);
  TPenStyle BiasStyle() const { return d_.BiasStyle; }
  void SetBiasStyle(TPenStyle Value);
  TValueType ValueType() const { return d_.ValueType; }
  void SetValueType(TValueType Value);
  TVerAlignment GraphicVerAlignment() const { return d_.GraphicVerAlignment; }
  void SetGraphicVerAlignment(TVerAlignment Value);
  TVerAlignment VerAlignment() const { return d_.VerAlignment; }
  void SetVerAlignment(TVerAlignment Value);
  std::uint16_t GraphicLMargin() const { return d_.GraphicLMargin; }
  void SetGraphicLMargin(std::uint16_t Value);
  std::uint16_t GraphicRMargin() const { return d_.GraphicRMargin; }
  void SetGraphicRMargin(std::uint16_t Value);
  std::uint16_t TextBMargin() const { return d_.TextBMargin; }
  void SetTextBMargin(std::uint16_t Value);
  std::uint16_t TextTMargin() const { return d_.TextTMargin; }
  void SetTextTMargin(std::uint16_t Value);
  std::uint16_t GraphicTMargin() const { return d_.GraphicTMargin; }
  void SetGraphicTMargin(std::uint16_t Value);
  std::uint16_t GraphicBMargin() const { return d_.GraphicBMargin; }
  void SetGraphicBMargin(std::uint16_t Value);
  std::uint16_t TextLMargin() const { return d_.TextLMargin; }
  void SetTextLMargin(std::uint16_t Value);
  std::uint16_t TextRMargin() const { return d_.TextRMargin; }
  void SetTextRMargin(std::uint16_t Value);
  TColor BiasColor() const { return d_.BiasColor; }
  void SetBiasColor(TColor Value);
  const WideString& Tag() const { return d_.Tag; }
  void SetTag(const WideString& Value);
  TFormulaType FormulaType() const { return d_.FormulaType; }
  void SetFormulaType(TFormulaType Value);
  const WideString& ValueUnChecked() const { return d_.ValueUnChecked; }
  void SetValueUnChecked(const WideString& Value);
  const WideString& ValueChecked() const { return d_.ValueChecked; }
  void SetValueChecked(const WideString& Value);
  bool TrimZero() const { return d_.TrimZero; }
  void SetTrimZero(bool Value);
  int FontAngle() const { return d_.FontAngle; }
  void SetFontAngle(int Value);
  bool ShrinkToFit() const { return d_.ShrinkToFit; }
  void SetShrinkToFit(bool Value);
  bool Printable() const { return d_.Printable; }
  void SetPrintable(bool Value);
  bool PrintCurrencyLine() const { return d_.PrintCurrencyLine; }
  void SetPrintCurrencyLine(bool Value);
  int VerticalTextSpace() const { return d_.VerticalTextSpace; }
  void SetVerticalTextSpace(int Value);
  bool ShowCurrencyLine() const { return d_.ShowCurrencyLine; }
  void SetShowCurrencyLine(bool Value);
  int DropDownCount() const { return d_.DropDownCount; }
  void SetDropDownCount(int Value);
  TEditCharCase CharCase() const { return d_.CharCase; }
  void SetCharCase(TEditCharCase Value);
  int BarCode_Modul() const { return d_.BarCode_Modul; }
  void SetBarCode_Modul(int Value);
  double BarCode_Ratio() const { return d_.BarCode_Ratio; }
  void SetBarCode_Ratio(double Value);
  TzvbBarcodeType BarCode_Typ() const { return d_.BarCode_Typ; }
  void SetBarCode_Typ(TzvbBarcodeType Value);
  bool BarCode_Checksum() const { return d_.BarCode_Checksum; }
  void SetBarCode_Checksum(bool Value);
  TzvbCheckSumMethod BarCode_CheckSumMethod() const { return d_.BarCode_CheckSumMethod; }
  void SetBarCode_CheckSumMethod(TzvbCheckSumMethod Value);
  double BarCode_Angle() const { return d_.BarCode_Angle; }
  void SetBarCode_Angle(double Value);
  TColor BarCode_Color() const { return d_.BarCode_Color; }
  void SetBarCode_Color(TColor Value);
  TColor BarCode_ColorBar() const { return d_.BarCode_ColorBar; }
  void SetBarCode_ColorBar(TColor Value);
  bool BarCode_ShowText() const { return d_.BarCode_ShowText; }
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
  // Sets the base width (pixels at view scale 100); a positive width shows a hidden column.
  void SetWidth(int Value);
  // Width at view scale 100.
  int BaseWidth() const { return baseWidth_; }
  // Width in the grid's unit; the restore width is what showing the column again brings back.
  double PhyWidth() const { return phyWidth_; }
  void SetPhyWidth(double Value);
  double RestorePhyWidth() const { return restorePhyWidth_; }
  void InternalSetWidth(int Value);
  // The grid's own bookkeeping when it builds, rescales or converts its table: the widths are
  // stored as given, with no layout work and no events.
  void StoreWidths(int BaseWidth, int Width, double PhyWidth, double RestorePhyWidth) {
    baseWidth_ = BaseWidth;
    width_ = Width;
    phyWidth_ = PhyWidth;
    restorePhyWidth_ = RestorePhyWidth;
  }
  // The width a caller sets to keep the column as it is: the base width while the column
  // shows, 0 while it is hidden.
  int ShownBaseWidth() const { return width_ == 0 ? 0 : baseWidth_; }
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
  // ByItems: Count is a number of entries; else a percentage of the rows.
  void SetTop10Filter(bool Largest, int Count, bool ByItems);
  TFilterCondition FilterCondition1() const { return filterCondition1_; }
  const WideString& FilterValue1() const { return filterValue1_; }
  // True: both conditions must hold; false: either.
  bool FilterJoinAnd() const { return filterJoinAnd_; }
  TFilterCondition FilterCondition2() const { return filterCondition2_; }
  const WideString& FilterValue2() const { return filterValue2_; }
  // True: compare as numbers; false: as case-insensitive text.
  bool FilterNumeric() const { return filterNumeric_; }
  bool Top10Largest() const { return top10Largest_; }
  int Top10Count() const { return top10Count_; }
  bool Top10ByItems() const { return top10ByItems_; }
  // The by-text choice: entry 0 stands for every text, the last entry for blank cells, the
  // entries between for the texts; each entry's object holds its state (2 shown, 1 not).
  TStringList* TextFilterList() const { return textFilterList_.get(); }

  // ---- the filter test ----
  // Whether a cell text passes the column's filter. Numeric: the top-10 entries were all
  // numbers; it matters only to a top-10 filter.
  bool Filter(const WideString& Text, bool Numeric) const;
  // A filter whose answer hangs on nothing but the number a text reads as (numeric comparisons,
  // a top-10 filter of numbers), made ready once for a run over many rows: each row then costs
  // the reading of its number and two comparisons.
  struct TNumberTest {
    TFilterCondition Conditions[2] = {fcNone, fcNone};  // fcNone: a condition that passes
    double Values[2] = {0, 0};
    bool JoinAnd = true;
    double NoNumber = 0;  // what a text that is no number reads as
    bool Passes(double Number) const;
  };
  // The column's filter as such a test, for Numeric as Filter takes it; nullopt when the filter
  // looks at texts.
  std::optional<TNumberTest> NumberTest(bool Numeric) const;
  // The entry up to which a top-10 filter keeps rows: set by the grid's filtering for the
  // length of a run and cleared after it; without one a top-10 filter keeps every row.
  struct TTop10Threshold {
    WideString Text;
    double Value = 0;
  };
  void SetTop10Threshold(const std::optional<TTop10Threshold>& Value, bool Numeric);
  bool Top10Numeric() const { return top10Numeric_; }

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
  enum class TPush { Batched, Plain, ClosesEditor };

  template <typename T, typename Write>
  void SetCellDefault(T TColumnDefaults::*field, const T& value, TPush push, Write write);
  template <typename Visit>
  void ForEachCell(Visit visit) const;
  void WriteRecords(bool batched, const std::function<void(TCellRec&)>& write);
  void CopyDefaultsInto(TCellInfo& cell) const;
  void ConvertRichText(TCellInfo& cell, TCellType oldType, TCellType newType);
  int OpenEditor(std::initializer_list<int> kinds) const;
  int LeftEdge() const;
  void InvalidateFromLeftEdge();
  void RepaintFromLeftEdge(bool RowHeightChanged);
  void UpdateFormulasOfColumn();
  // The grid's window side, looked up at each use: a grid builds its columns while it is
  // itself still being built.
  IColumnLayout* Layout() const;
  bool GridShowing() const;
  int ScaledWidth(int baseWidth) const;
  int PhysicalToPixels(double value) const;
  double PixelsToPhysical(int pixels) const;
  int AutoWidthOfRow(int row, TCanvas& canvas, TCellData& data);
  bool PassesCondition(TFilterCondition Condition, int Slot, const WideString& Text) const;
  bool PassesCustom(const WideString& Text) const;
  bool PassesTop10(const WideString& Text, bool Numeric) const;
  bool PassesByText(const WideString& Text) const;
  int TitleWidth(TCanvas& canvas) const;

  IGridServices* grid_;
  TColumnDefaults d_;
  bool assigning_ = false;
  std::unique_ptr<TPicture> graphic_;
  std::unique_ptr<TQelStrings> items_;
  std::shared_ptr<IColumnAdapter> adapter_;
  int index_ = 0;
  std::unique_ptr<TQelColumnTitle> title_;
  int rightEdge_ = 0;
  int baseWidth_ = 0;
  bool visible_ = true;
  int width_ = 0;
  double phyWidth_ = 0;
  double restorePhyWidth_ = 0;
  bool top10Largest_ = false;
  int top10Count_ = 0;
  bool top10ByItems_ = false;
  TFilterCondition filterCondition1_ = fcNone;
  WideString filterValue1_;
  bool filterJoinAnd_ = false;
  TFilterCondition filterCondition2_ = fcNone;
  WideString filterValue2_;
  bool filterNumeric_ = false;
  std::unique_ptr<TStringList> textFilterList_;
  // The text entries of textFilterList_ by their folded texts; rebuilt after the list changed.
  mutable TFoldedTextIndex textFilterIndex_;
  mutable bool textFilterIndexStale_ = true;
  std::optional<TTop10Threshold> top10Threshold_;
  bool top10Numeric_ = false;
  WideString fieldName_;
  TField* field_ = nullptr;
  bool groupFlag1_ = false;
  bool groupFlag2_ = false;
  int groupIndex_ = -1;
  WideString name_;
  TFilterType filterType_ = ftAll;
};

}  // namespace qel
