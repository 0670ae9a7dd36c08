#pragma once
// The stored column record of grid documents: an int32 length, then a block holding the
// column's title, defaults, widths, filter and group state, field name, tag, name and barcode
// settings. The length frames the block, so a reader always ends right behind it, whatever
// version wrote it.
namespace qel {

class TQelColumn;
class TRecordReader;
class TStream;

// The fields of the block in their stored order, counted from the tag. A block may end after
// any field from Width on (older versions wrote fewer).
namespace ColumnField {
enum : int {
  Tag = 1,
  TitleAlignment, Caption, TitleColor, TitleFont,
  ReadOnly, Alignment, VerAlignment, BackColor, FixCell, WordWrap, Mask, AutoHeight, CellType,
  Items, Picture, BiasColor, ValueType, Digits, ThousandSeparators, PasswordChar, MaxLength,
  DirectInput, TileGraphic, Stretch, StretchFine, VerticalText, BiasDirection, BiasWidth,
  BiasStyle, TransparentColor, Transparent, ComboItemHeight, GraphicHorAlignment,
  GraphicVerAlignment, TextLMargin, TextTMargin, TextRMargin, TextBMargin, GraphicLMargin,
  GraphicTMargin, GraphicRMargin, GraphicBMargin, ImageIndex, Cursor, Hint, Increment,
  BrushStyle,
  Width, Visible, RightEdge, BaseWidth, FilterType, FilterCondition1, FilterValue1,
  FilterJoinAnd, FilterCondition2, FilterValue2, FilterNumeric, Top10Largest, Top10Count,
  Top10ByItems, FieldName, GroupFlag1, GroupFlag2, CellTag, FormulaType, ValueChecked,
  ValueUnChecked, TrimZero, Name, FontAngle, ShrinkToFit, Printable, PrintCurrencyLine,
  VerticalTextSpace, PhyWidth, ShowCurrencyLine, DropDownCount, CharCase,
  BarCodeModul, BarCodeRatio, BarCodeTyp, BarCodeChecksum, BarCodeCheckSumMethod, BarCodeAngle,
  BarCodeColor, BarCodeColorBar, BarCodeShowText,
};
static_assert(BrushStyle == 48 && PhyWidth == 77 && BarCodeShowText == 89);
}  // namespace ColumnField

class TColumnRecord {
 public:
  static void Save(const TQelColumn& column, TStream* stream);
  // Reads and checks the whole record before any of it reaches the column: a damaged record
  // raises EReadError and leaves the column as it was.
  static void Load(TQelColumn& column, TStream* stream);

 private:
  struct TValues;
  static void Read(TRecordReader& in, TValues& v, bool oldRecord);
  static bool ReadBarcode(TRecordReader& in, TValues& v);
  static void Apply(TQelColumn& column, const TValues& v);
  static double PhysicalWidthOf(const TQelColumn& column, const TValues& v);
  static void ApplyPhysicalWidth(TQelColumn& column, double phyWidth);
};

}  // namespace qel
