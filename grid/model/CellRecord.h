#pragma once
// The fields of the stored cell record ("Cell" or "Cel_"), in their stored order. The numbers
// count the fields from the tag; the readers and the tests refer to fields by these names.
//
// Fields up to Transparent are in every record; later fields may be missing from records of
// older versions. The attribute block (ReadOnly to TransparentColor) has fixed widths. The
// cell's own currency follows the barcode only where the cell has one: every other record ends
// with the barcode as it always did, and readers that stop there skip the currency (a record
// is always framed by its length).
namespace qel::CellField {

enum : int {
  Tag = 0,
  Text, LeftText, RightText, Name, CellTag, Mask,
  Items, Picture,
  FontName, FontSize, FontCharset, FontColor, FontBold, FontItalic, FontUnderline, FontStrikeOut,
  ReadOnly, Alignment, VerAlignment, BackColor, Rows, Cols, FixCell, WordWrap, AutoHeight,
  CellType, GraphicHorAlignment, BiasColor, Checked, TopLine, LeftLine, RightLine, BottomLine,
  ValueType, Digits, ThousandSeparators, PasswordChar, MaxLength, DirectInput,
  LeftFrame, TopFrame, RightFrame, BottomFrame, TileGraphic, Stretch, StretchFine, VerticalText,
  LeftFrameWidth, TopFrameWidth, RightFrameWidth, BottomFrameWidth,
  LeftFrameColor, RightFrameColor, TopFrameColor, BottomFrameColor,
  LeftFrameStyle, TopFrameStyle, RightFrameStyle, BottomFrameStyle,
  BiasDirection, BiasWidth, BiasStyle, TransparentColor, Transparent,
  ColWidth, RowHeight,
  ComboItemHeight, GraphicVerAlignment,
  GraphicLMargin, GraphicTMargin, GraphicRMargin, GraphicBMargin,
  TextLMargin, TextTMargin, TextRMargin, TextBMargin,
  ImageIndex, Ctl3D, Cursor, Hint, ItemIndex, Increment, RichText, FormulaValue, BrushStyle,
  IsNumber,
  ValueChecked, ValueUnChecked, FieldName, TrimZero, FontAngle, ShrinkToFit, Printable,
  PrintCurrencyLine, VerticalTextSpace, PhyColWidth, PhyRowHeight, TabNextRow, TabNextCol,
  ShowCurrencyLine, DropDownCount, CharCase,
  BarCodeModul, BarCodeRatio, BarCodeTyp, BarCodeChecksum, BarCodeCheckSumMethod, BarCodeAngle,
  BarCodeColor, BarCodeColorBar, BarCodeShowText,
  CurrencySymbol, CurrencyPositiveForm, CurrencyNegativeForm,
};

static_assert(Transparent == 64 && RichText == 83 && BarCodeShowText == 111);

}  // namespace qel::CellField
