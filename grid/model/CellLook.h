#pragma once
// The two places a cell's attributes come from: its own attribute record, or, while it has none,
// its column's defaults and the fixed values of a cell without record. The cell's getters
// answer through these views, and the record writer reads a whole record through the one that
// applies, so that a hundred fields cost no more than the reads themselves.
#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"

namespace qel {

// The attributes a cell without record takes from its column, by the getter's name: each is
// X(kind, type, name), the kind naming where the record keeps it (a flag bit, a bit field of
// Styles or Kinds, or a member of its own).
#define QEL_CELL_COLUMN_ATTRIBUTES(X)                                                              \
  X(FLAG, bool, AutoHeight) X(FLAG, bool, WordWrap) X(FLAG, bool, VerticalText)                    \
  X(FLAG, bool, ThousandSeparators) X(FLAG, bool, DirectInput) X(FLAG, bool, ReadOnly)             \
  X(FLAG, bool, FixCell) X(FLAG, bool, TileGraphic) X(FLAG, bool, Stretch)                         \
  X(FLAG, bool, StretchFine) X(FLAG, bool, Transparent)                                            \
  X(STYLE, bool, TrimZero) X(STYLE, bool, ShrinkToFit) X(STYLE, bool, Printable)                   \
  X(STYLE, bool, PrintCurrencyLine) X(STYLE, bool, ShowCurrencyLine)                               \
  X(STYLE, TBiasDirection, BiasDirection) X(STYLE, TPenStyle, BiasStyle)                           \
  X(STYLE, TBrushStyle, BrushStyle) X(STYLE, TEditCharCase, CharCase)                              \
  X(KIND, TVerAlignment, VerAlignment) X(KIND, TVerAlignment, GraphicVerAlignment)                 \
  X(KIND, TAlignment, GraphicHorAlignment) X(KIND, TValueType, ValueType)                          \
  X(FIELD, bool, BarCode_Checksum) X(FIELD, bool, BarCode_ShowText) X(FIELD, TColor, BackColor)    \
  X(FIELD, TColor, BiasColor) X(FIELD, TColor, TransparentColor) X(FIELD, TColor, BarCode_Color)   \
  X(FIELD, TColor, BarCode_ColorBar) X(FIELD, TCursor, Cursor) X(FIELD, char, PasswordChar)        \
  X(FIELD, int, BiasWidth) X(FIELD, int, Digits) X(FIELD, int, MaxLength)                          \
  X(FIELD, int, ComboItemHeight) X(FIELD, int, ImageIndex) X(FIELD, int, FontAngle)                \
  X(FIELD, int, VerticalTextSpace) X(FIELD, int, DropDownCount) X(FIELD, int, BarCode_Modul)       \
  X(FIELD, std::uint16_t, TextLMargin) X(FIELD, std::uint16_t, TextTMargin)                        \
  X(FIELD, std::uint16_t, TextRMargin) X(FIELD, std::uint16_t, TextBMargin)                        \
  X(FIELD, std::uint16_t, GraphicLMargin) X(FIELD, std::uint16_t, GraphicTMargin)                  \
  X(FIELD, std::uint16_t, GraphicRMargin) X(FIELD, std::uint16_t, GraphicBMargin)                  \
  X(FIELD, double, BarCode_Ratio) X(FIELD, double, BarCode_Angle)                                  \
  X(FIELD, TzvbBarcodeType, BarCode_Typ) X(FIELD, TzvbCheckSumMethod, BarCode_CheckSumMethod)      \
  X(FIELD, const WideString&, Tag) X(FIELD, const WideString&, Hint)                               \
  X(FIELD, const WideString&, ValueChecked) X(FIELD, const WideString&, ValueUnChecked)

// A cell's own record.
class TOwnLook {
 public:
  explicit TOwnLook(const TCellRec& Rec) : r_(Rec) {}

#define QEL_OWN_FLAG(Type, Name) r_.Flag(cf##Name)
#define QEL_OWN_STYLE(Type, Name) static_cast<Type>(r_.Style(sb##Name))
#define QEL_OWN_KIND(Type, Name) static_cast<Type>(r_.Kind(kb##Name))
#define QEL_OWN_FIELD(Type, Name) static_cast<Type>(r_.Name)
#define QEL_OWN_GETTER(Kind, Type, Name) \
  Type Name() const { return QEL_OWN_##Kind(Type, Name); }
  QEL_CELL_COLUMN_ATTRIBUTES(QEL_OWN_GETTER)
#undef QEL_OWN_GETTER
#undef QEL_OWN_FIELD
#undef QEL_OWN_KIND
#undef QEL_OWN_STYLE
#undef QEL_OWN_FLAG

  const TStoredExtended& StoredIncrement() const { return r_.Increment; }
  bool Line(TCellSide Side) const { return r_.Flag(kLineFlag[Side]); }
  bool Frame(TCellSide Side) const { return r_.Flag(kFrameFlag[Side]); }
  bool LineR(TCellSide Side) const { return r_.Flag(kLineRFlag[Side]); }
  TColor FrameColor(TCellSide Side) const { return r_.*kFrameColor[Side]; }
  TPenStyle FrameStyle(TCellSide Side) const {
    return static_cast<TPenStyle>(Side == csBottom ? r_.Style(sbBottomFrameStyle) : r_.Kind(kFrameStyle[Side]));
  }
  int FrameWidth(TCellSide Side) const { return r_.*kFrameWidth[Side]; }
  int Rows() const { return r_.Rows; }
  int Cols() const { return r_.Cols; }
  int TabNextRow() const { return r_.TabNextRow; }
  int TabNextCol() const { return r_.TabNextCol; }
  bool Ctl3D() const { return r_.Flag(cfCtl3D); }
  bool IsNumber() const { return r_.Style(sbIsNumber); }
  const WideString& LeftText() const { return r_.LeftText; }
  const WideString& RightText() const { return r_.RightText; }
  const WideString& Name() const { return r_.Name; }
  const WideString& FieldName() const { return r_.FieldName; }
  const Variant& FormulaValue() const { return r_.FormulaValue; }

  static constexpr TCellFlag kLineRFlag[] = {cfLeftLineR, cfTopLineR, cfRightLineR, cfBottomLineR};

 private:
  static constexpr TCellFlag kLineFlag[] = {cfLeftLine, cfTopLine, cfRightLine, cfBottomLine};
  static constexpr TCellFlag kFrameFlag[] = {cfLeftFrame, cfTopFrame, cfRightFrame, cfBottomFrame};
  // By side; the bottom frame's style lives in Styles, the others' in Kinds.
  static constexpr TColor TCellRec::*kFrameColor[] = {&TCellRec::LeftFrameColor, &TCellRec::TopFrameColor,
                                                      &TCellRec::RightFrameColor, &TCellRec::BottomFrameColor};
  static constexpr std::uint8_t TCellRec::*kFrameWidth[] = {&TCellRec::LeftFrameWidth, &TCellRec::TopFrameWidth,
                                                            &TCellRec::RightFrameWidth, &TCellRec::BottomFrameWidth};
  static constexpr TCellBits kFrameStyle[] = {kbLeftFrameStyle, kbTopFrameStyle, kbRightFrameStyle};

  const TCellRec& r_;
};

// A cell without record: the column's defaults, and the values a cell has before its record
// exists (those need no column).
class TColumnLook {
 public:
  explicit TColumnLook(const TQelColumn& Column) : c_(Column) {}

#define QEL_COLUMN_GETTER(Kind, Type, Name) \
  Type Name() const { return static_cast<Type>(c_.Name()); }
  QEL_CELL_COLUMN_ATTRIBUTES(QEL_COLUMN_GETTER)
#undef QEL_COLUMN_GETTER

  const TStoredExtended& StoredIncrement() const { return c_.StoredIncrement(); }
  static bool Line(TCellSide) { return true; }
  static bool Frame(TCellSide) { return false; }
  static bool LineR(TCellSide) { return false; }
  static TColor FrameColor(TCellSide) { return 0; }
  static TPenStyle FrameStyle(TCellSide) { return psSolid; }
  static int FrameWidth(TCellSide) { return 1; }
  static int Rows() { return 1; }
  static int Cols() { return 1; }
  static int TabNextRow() { return -1; }
  static int TabNextCol() { return -1; }
  static bool Ctl3D() { return false; }
  static bool IsNumber() { return false; }
  static WideString LeftText() { return {}; }
  static WideString RightText() { return {}; }
  static WideString Name() { return {}; }
  static WideString FieldName() { return {}; }
  static Variant FormulaValue() { return Variant(0); }

 private:
  const TQelColumn& c_;
};

}  // namespace qel
