/*
 * Works out the value each printed attribute has at a grid position. The macros stamp out one
 * public method per attribute, and each of those runs Resolve or ResolveFixed, which take the
 * first source that answers: the event's record, the existing cell, then a column or constant
 * default. Calls made without Data share LookupData, and the colour look-up shares ColorData, so a
 * later call overwrites what an earlier one put there. A missing grid is a normal case that ends
 * in the defaults.
 */
#include "print/PrintResolvers.h"

#include <cmath>

#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "grid/view/QelGrids.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Types.h"

namespace qel {

TPrintResolvers::TPageDrawing::TPageDrawing(TPrintResolvers& Owner) : owner_(Owner) {
  // The throw comes before the flag is touched, and a constructor that throws gets no destructor
  // call. The flag therefore stays set for the outer page, whose own guard clears it.
  if (owner_.drawing_)
    throw EInvalidOperation(QStringLiteral("A page cannot be drawn while another page is being drawn"));
  owner_.drawing_ = true;
}

// Cells is asked only once PeekCell has found something at the position. Null sends the resolvers
// on to their default, and a non-null result also proves that the grid exists.
TCellInfo* TPrintResolvers::ExistingCell(int Row, int Col) const {
  TCustomQelGrid* grid = ResolvedGrid();
  return grid && grid->PeekCell(Row, Col) ? grid->Cells(Row, Col) : nullptr;
}

// The event is tested before Data, so a record passed in is ignored while no handler is assigned.
// The pointer may refer to LookupData, so read it before the next call without Data.
TCellData* TPrintResolvers::OverrideRecord(int Row, int Col, TPrintCellData* Data) {
  TCustomQelGrid* grid = ResolvedGrid();
  if (!grid || !grid->OnGetCellDataEvent) return nullptr;
  if (Data) return Data;
  // The record is reused from position to position. It is initialised before the handler runs so
  // that attributes set for an earlier position do not count as set for this one.
  LookupData.Init();
  grid->OnGetCellDataEvent(grid, Row, Col, &LookupData);
  return &LookupData;
}

// TestSet decides attribute by attribute. If a handler sets only the alignment, CellHorAlignment
// returns the record's value while CellWordWrap, for the same position, goes on to the cell and
// then the column. The readers arrive as member pointers, so one body serves every attribute with
// a column default.
template <typename T, typename FromRecord, typename FromCell, typename FromColumn>
T TPrintResolvers::Resolve(int Row, int Col, TPrintCellData* Data, TCellDataAttr Attr,
                           FromRecord RecordValue, FromCell OwnValue, FromColumn ColumnValue) {
  if (const TCellData* record = OverrideRecord(Row, Col, Data); record && record->TestSet(Attr))
    return static_cast<T>((record->*RecordValue)());
  if (const TCellInfo* cell = ExistingCell(Row, Col)) return static_cast<T>((cell->*OwnValue)());
  TCustomQelGrid* grid = ResolvedGrid();
  const TQelColumn* column = grid ? grid->Columns(Col) : nullptr;
  // Without a grid or a column, the answer is what a default-constructed TCellData reads for this
  // attribute.
  return column ? static_cast<T>((column->*ColumnValue)()) : static_cast<T>((TCellData().*RecordValue)());
}

// The same order as Resolve, but no column is consulted. A left frame width with neither a set
// record value nor a cell comes out as 1, the constant given in the list below.
template <typename T, typename FromRecord, typename FromCell>
T TPrintResolvers::ResolveFixed(int Row, int Col, TPrintCellData* Data, TCellDataAttr Attr,
                                FromRecord RecordValue, FromCell OwnValue, T Fixed) {
  if (const TCellData* record = OverrideRecord(Row, Col, Data); record && record->TestSet(Attr))
    return static_cast<T>((record->*RecordValue)());
  if (const TCellInfo* cell = ExistingCell(Row, Col)) return static_cast<T>((cell->*OwnValue)());
  return Fixed;
}

// The record's, the cell's and the column's readers share the attribute's name.
#define QEL_COLUMN_RESOLVER(Type, Name, Member)                                       \
  Type TPrintResolvers::Cell##Name(int Row, int Col, TPrintCellData* Data) {          \
    return Resolve<Type>(Row, Col, Data, cd##Member, &TCellData::Member, &TCellInfo::Member, \
                         &TQelColumn::Member);                                        \
  }
#define QEL_FIXED_RESOLVER(Type, Name, Member, Fixed)                                      \
  Type TPrintResolvers::Cell##Name(int Row, int Col, TPrintCellData* Data) {               \
    return ResolveFixed<Type>(Row, Col, Data, cd##Member, &TCellData::Member, &TCellInfo::Member, \
                              Fixed);                                                      \
  }
// The merge test runs first and short-circuits: on an inner edge the answer is false without
// calling the event, whatever the record or cell holds. On an outer edge a position without a cell
// or a set record value has its line, because the default is true.
#define QEL_LINE_RESOLVER(Side, Name)                                                        \
  bool TPrintResolvers::Cell##Name(int Row, int Col, TPrintCellData* Data) {                 \
    return OnMergeEdge(Side, Row, Col) &&                                                    \
           ResolveFixed<bool>(Row, Col, Data, cd##Name, &TCellData::Name, &TCellInfo::Name, true); \
  }

// Name forms the method's name, while Member selects the cd flag and the readers, so the two can
// differ: CellHorAlignment tests cdAlignment and reads Alignment. A new column attribute needs a
// reader of that one name in TCellData, TCellInfo and TQelColumn; a fixed one needs it only in the
// first two.
QEL_COLUMN_RESOLVER(TAlignment, HorAlignment, Alignment)
QEL_COLUMN_RESOLVER(TVerAlignment, VerAlignment, VerAlignment)
QEL_COLUMN_RESOLVER(TColor, BackColor, BackColor)
QEL_COLUMN_RESOLVER(bool, WordWrap, WordWrap)
QEL_COLUMN_RESOLVER(TColor, BiasColor, BiasColor)
QEL_LINE_RESOLVER(csTop, TopLine)
QEL_LINE_RESOLVER(csLeft, LeftLine)
QEL_LINE_RESOLVER(csRight, RightLine)
QEL_LINE_RESOLVER(csBottom, BottomLine)
QEL_COLUMN_RESOLVER(int, Digits, Digits)
QEL_COLUMN_RESOLVER(bool, ThousandSeparators, ThousandSeparators)
QEL_FIXED_RESOLVER(bool, LeftFrame, LeftFrame, false)
QEL_FIXED_RESOLVER(bool, TopFrame, TopFrame, false)
QEL_FIXED_RESOLVER(bool, RightFrame, RightFrame, false)
QEL_FIXED_RESOLVER(bool, BottomFrame, BottomFrame, false)
QEL_COLUMN_RESOLVER(bool, TileGraphic, TileGraphic)
QEL_COLUMN_RESOLVER(bool, Stretch, Stretch)
QEL_COLUMN_RESOLVER(bool, StretchFine, StretchFine)
QEL_COLUMN_RESOLVER(bool, VerticalText, VerticalText)
QEL_FIXED_RESOLVER(int, LeftFrameWidth, LeftFrameWidth, 1)
QEL_FIXED_RESOLVER(int, TopFrameWidth, TopFrameWidth, 1)
QEL_FIXED_RESOLVER(int, RightFrameWidth, RightFrameWidth, 1)
QEL_FIXED_RESOLVER(int, BottomFrameWidth, BottomFrameWidth, 1)
QEL_FIXED_RESOLVER(TColor, LeftFrameColor, LeftFrameColor, clBlack)
QEL_FIXED_RESOLVER(TColor, TopFrameColor, TopFrameColor, clBlack)
QEL_FIXED_RESOLVER(TColor, RightFrameColor, RightFrameColor, clBlack)
QEL_FIXED_RESOLVER(TColor, BottomFrameColor, BottomFrameColor, clBlack)
QEL_FIXED_RESOLVER(TPenStyle, LeftFrameStyle, LeftFrameStyle, psSolid)
QEL_FIXED_RESOLVER(TPenStyle, TopFrameStyle, TopFrameStyle, psSolid)
QEL_FIXED_RESOLVER(TPenStyle, RightFrameStyle, RightFrameStyle, psSolid)
QEL_FIXED_RESOLVER(TPenStyle, BottomFrameStyle, BottomFrameStyle, psSolid)
QEL_COLUMN_RESOLVER(TBiasDirection, BiasDirection, BiasDirection)
QEL_COLUMN_RESOLVER(int, BiasWidth, BiasWidth)
QEL_COLUMN_RESOLVER(TPenStyle, BiasStyle, BiasStyle)
QEL_COLUMN_RESOLVER(TColor, TransparentColor, TransparentColor)
QEL_COLUMN_RESOLVER(bool, Transparent, Transparent)
QEL_COLUMN_RESOLVER(int, TextLMargin, TextLMargin)
QEL_COLUMN_RESOLVER(int, TextTMargin, TextTMargin)
QEL_COLUMN_RESOLVER(int, TextRMargin, TextRMargin)
QEL_COLUMN_RESOLVER(int, TextBMargin, TextBMargin)
QEL_COLUMN_RESOLVER(TAlignment, GraphicHorAlign, GraphicHorAlignment)
QEL_COLUMN_RESOLVER(TVerAlignment, GraphicVerAlign, GraphicVerAlignment)
QEL_COLUMN_RESOLVER(int, GraphicLMargin, GraphicLMargin)
QEL_COLUMN_RESOLVER(int, GraphicTMargin, GraphicTMargin)
QEL_COLUMN_RESOLVER(int, GraphicRMargin, GraphicRMargin)
QEL_COLUMN_RESOLVER(int, GraphicBMargin, GraphicBMargin)
QEL_FIXED_RESOLVER(bool, Ctl3D, Ctl3D, false)
QEL_COLUMN_RESOLVER(TBrushStyle, BrushStyle, BrushStyle)
QEL_COLUMN_RESOLVER(bool, TrimZero, TrimZero)
QEL_COLUMN_RESOLVER(int, FontAngle, FontAngle)
QEL_COLUMN_RESOLVER(bool, ShrinkToFit, ShrinkToFit)
QEL_COLUMN_RESOLVER(bool, Printable, Printable)
QEL_COLUMN_RESOLVER(bool, PrintCurrencyLine, PrintCurrencyLine)
QEL_COLUMN_RESOLVER(int, VerticalTextSpace, VerticalTextSpace)
QEL_COLUMN_RESOLVER(bool, ShowCurrencyLine, ShowCurrencyLine)
QEL_COLUMN_RESOLVER(int, BarCode_Modul, BarCode_Modul)
QEL_COLUMN_RESOLVER(double, BarCode_Ratio, BarCode_Ratio)
QEL_COLUMN_RESOLVER(TzvbBarcodeType, BarCode_Typ, BarCode_Typ)
QEL_COLUMN_RESOLVER(bool, BarCode_Checksum, BarCode_Checksum)
QEL_COLUMN_RESOLVER(TzvbCheckSumMethod, BarCode_CheckSumMethod, BarCode_CheckSumMethod)
QEL_COLUMN_RESOLVER(double, BarCode_Angle, BarCode_Angle)
QEL_COLUMN_RESOLVER(TColor, BarCode_Color, BarCode_Color)
QEL_COLUMN_RESOLVER(TColor, BarCode_ColorBar, BarCode_ColorBar)
QEL_COLUMN_RESOLVER(bool, BarCode_ShowText, BarCode_ShowText)

#undef QEL_COLUMN_RESOLVER
#undef QEL_FIXED_RESOLVER
#undef QEL_LINE_RESOLVER

bool TPrintResolvers::OnMergeEdge(TCellSide Side, int Row, int Col) const {
  const TCustomQelGrid* grid = ResolvedGrid();
  // With no grid there are no merged areas to respect, so every side counts as an outer edge.
  return !grid || grid->OnAreaEdge(Side, Row, Col);
}

// An OnGetCellData colour wins, and OnDrawCellColor is then not asked.
TColor TPrintResolvers::GetCellDrawColor(int Row, int Col, TPrintCellData* Data) {
  TCustomQelGrid* grid = ResolvedGrid();
  // Unlike OverrideRecord, this uses a given Data even when no handler is assigned. ColorData is
  // initialised with or without a handler, since the test below reads it either way.
  if (!Data) {
    ColorData.Init();
    if (grid && grid->OnGetCellDataEvent) grid->OnGetCellDataEvent(grid, Row, Col, &ColorData);
    Data = &ColorData;
  }
  if (Data->TestSet(cdBackColor)) return Data->BackColor();
  TCellInfo* cell = ExistingCell(Row, Col);
  // A position without a cell takes the grid's colour for a null cell, or white without a grid.
  // Neither the column nor OnDrawCellColor is consulted, so the result can differ from
  // CellBackColor.
  if (!cell) return grid ? grid->GetCellDrawColor(nullptr) : clWhite;
  TColor color = cell->BackColor();
  // The grid needs no null check here, because ExistingCell returns a cell only when there is a
  // grid.
  if (grid->OnDrawCellColor && grid->RowRecord(Row).Kind == 0) grid->OnDrawCellColor(grid, Row, Col, color);
  return color;
}

// The bound is checked first, so column 0 answers false without asking the grid about column -1.
// For row 3, column 2 the position asked is row 3, column 1.
bool TPrintResolvers::PrecedingCol3D(int Row, int Col) { return Col > 0 && PrecedingLook3D(Row, Col - 1); }

bool TPrintResolvers::PrecedingRow3D(int Row, int Col) { return Row > 0 && PrecedingLook3D(Row - 1, Col); }

bool TPrintResolvers::PrecedingLook3D(int Row, int Col) {
  TCustomQelGrid* grid = ResolvedGrid();
  return grid && grid->Preceding3D(Row, Col);
}

int TPrintResolvers::Delta(double Scale) {
  // The comparison is negated so that NaN, which fails every comparison, also gives 1. A scale of
  // 0.5 gives 1 and 2.5 gives 3.
  if (!(Scale > 1.0)) return 1;
  return RoundHalfAwayToInt(Scale);
}

int TPrintResolvers::ZoomValue(int Value) const {
  const TCustomQelGrid* grid = ResolvedGrid();
  const int zoom = grid ? grid->Zoom() : 100;
  if (zoom == 100) return Value;
  // The product is taken in double, so a large value cannot overflow int while being multiplied.
  // At zoom 150, 5 becomes 7.5 and then 7, and -5 becomes -7.
  return static_cast<int>(std::trunc(zoom * static_cast<double>(Value) / 100.0));
}

}  // namespace qel
