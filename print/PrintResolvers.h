#pragma once
// Every attribute a printed grid position is drawn with is asked here, never read off a cell
// by the painting code: the record the grid's OnGetCellData filled for the position (only when
// that event is assigned), else the cell's own value, else its column's default, else, for the
// attributes that only cells carry, a fixed default. The same family answers the colour a
// position is painted in, whether its neighbours look three-dimensional, and the print zoom of
// margins and offsets.
//
// The records the event fills are three scratch records kept for the whole life of the print
// component, so the renderer is not reentrant: drawing a page while a page is drawn raises.
#include "grid/model/CellData.h"
#include "grid/model/GridTypes.h"
#include "platform/core/Colors.h"

namespace qel {

enum TCellSide : std::uint8_t;
class TCellInfo;
class TCustomQelGrid;
class TQelColumn;

class TPrintResolvers {
 public:
  TPrintResolvers() = default;
  TPrintResolvers(const TPrintResolvers&) = delete;
  TPrintResolvers& operator=(const TPrintResolvers&) = delete;
  virtual ~TPrintResolvers() = default;

  // ---- the resolver family: Data is the position's record already filled, or nil ----
  TAlignment CellHorAlignment(int Row, int Col, TPrintCellData* Data);
  TVerAlignment CellVerAlignment(int Row, int Col, TPrintCellData* Data);
  TColor CellBackColor(int Row, int Col, TPrintCellData* Data);
  bool CellWordWrap(int Row, int Col, TPrintCellData* Data);
  TColor CellBiasColor(int Row, int Col, TPrintCellData* Data);
  // Inside a merged area a line counts only on the area's outer edge.
  bool CellTopLine(int Row, int Col, TPrintCellData* Data);
  bool CellLeftLine(int Row, int Col, TPrintCellData* Data);
  bool CellRightLine(int Row, int Col, TPrintCellData* Data);
  bool CellBottomLine(int Row, int Col, TPrintCellData* Data);
  int CellDigits(int Row, int Col, TPrintCellData* Data);
  bool CellThousandSeparators(int Row, int Col, TPrintCellData* Data);
  bool CellLeftFrame(int Row, int Col, TPrintCellData* Data);
  bool CellTopFrame(int Row, int Col, TPrintCellData* Data);
  bool CellRightFrame(int Row, int Col, TPrintCellData* Data);
  bool CellBottomFrame(int Row, int Col, TPrintCellData* Data);
  bool CellTileGraphic(int Row, int Col, TPrintCellData* Data);
  bool CellStretch(int Row, int Col, TPrintCellData* Data);
  bool CellStretchFine(int Row, int Col, TPrintCellData* Data);
  bool CellVerticalText(int Row, int Col, TPrintCellData* Data);
  int CellLeftFrameWidth(int Row, int Col, TPrintCellData* Data);
  int CellTopFrameWidth(int Row, int Col, TPrintCellData* Data);
  int CellRightFrameWidth(int Row, int Col, TPrintCellData* Data);
  int CellBottomFrameWidth(int Row, int Col, TPrintCellData* Data);
  TColor CellLeftFrameColor(int Row, int Col, TPrintCellData* Data);
  TColor CellTopFrameColor(int Row, int Col, TPrintCellData* Data);
  TColor CellRightFrameColor(int Row, int Col, TPrintCellData* Data);
  TColor CellBottomFrameColor(int Row, int Col, TPrintCellData* Data);
  TPenStyle CellLeftFrameStyle(int Row, int Col, TPrintCellData* Data);
  TPenStyle CellTopFrameStyle(int Row, int Col, TPrintCellData* Data);
  TPenStyle CellRightFrameStyle(int Row, int Col, TPrintCellData* Data);
  TPenStyle CellBottomFrameStyle(int Row, int Col, TPrintCellData* Data);
  TBiasDirection CellBiasDirection(int Row, int Col, TPrintCellData* Data);
  int CellBiasWidth(int Row, int Col, TPrintCellData* Data);
  TPenStyle CellBiasStyle(int Row, int Col, TPrintCellData* Data);
  TColor CellTransparentColor(int Row, int Col, TPrintCellData* Data);
  bool CellTransparent(int Row, int Col, TPrintCellData* Data);
  int CellTextLMargin(int Row, int Col, TPrintCellData* Data);
  int CellTextTMargin(int Row, int Col, TPrintCellData* Data);
  int CellTextRMargin(int Row, int Col, TPrintCellData* Data);
  int CellTextBMargin(int Row, int Col, TPrintCellData* Data);
  TAlignment CellGraphicHorAlign(int Row, int Col, TPrintCellData* Data);
  TVerAlignment CellGraphicVerAlign(int Row, int Col, TPrintCellData* Data);
  int CellGraphicLMargin(int Row, int Col, TPrintCellData* Data);
  int CellGraphicTMargin(int Row, int Col, TPrintCellData* Data);
  int CellGraphicRMargin(int Row, int Col, TPrintCellData* Data);
  int CellGraphicBMargin(int Row, int Col, TPrintCellData* Data);
  bool CellCtl3D(int Row, int Col, TPrintCellData* Data);
  TBrushStyle CellBrushStyle(int Row, int Col, TPrintCellData* Data);
  bool CellTrimZero(int Row, int Col, TPrintCellData* Data);
  int CellFontAngle(int Row, int Col, TPrintCellData* Data);
  bool CellShrinkToFit(int Row, int Col, TPrintCellData* Data);
  bool CellPrintable(int Row, int Col, TPrintCellData* Data);
  bool CellPrintCurrencyLine(int Row, int Col, TPrintCellData* Data);
  int CellVerticalTextSpace(int Row, int Col, TPrintCellData* Data);
  bool CellShowCurrencyLine(int Row, int Col, TPrintCellData* Data);
  int CellBarCode_Modul(int Row, int Col, TPrintCellData* Data);
  double CellBarCode_Ratio(int Row, int Col, TPrintCellData* Data);
  TzvbBarcodeType CellBarCode_Typ(int Row, int Col, TPrintCellData* Data);
  bool CellBarCode_Checksum(int Row, int Col, TPrintCellData* Data);
  TzvbCheckSumMethod CellBarCode_CheckSumMethod(int Row, int Col, TPrintCellData* Data);
  double CellBarCode_Angle(int Row, int Col, TPrintCellData* Data);
  TColor CellBarCode_Color(int Row, int Col, TPrintCellData* Data);
  TColor CellBarCode_ColorBar(int Row, int Col, TPrintCellData* Data);
  bool CellBarCode_ShowText(int Row, int Col, TPrintCellData* Data);

  // The colour a position is painted in: what Data (ColorData filled by OnGetCellData when
  // nil) set, else the cell's colour as OnDrawCellColor leaves it on a data row, else the grid
  // canvas's brush colour.
  TColor GetCellDrawColor(int Row, int Col, TPrintCellData* Data);
  // Whether the position left of (above) Row, Col looks three-dimensional; never beside the
  // first column (row).
  bool PrecedingCol3D(int Row, int Col);
  bool PrecedingRow3D(int Row, int Col);
  // 1 up to a scale of 1 (and for no number), else the scale rounded half away from zero.
  static int Delta(double Scale);
  // A value at the grid's zoom, truncated toward zero.
  int ZoomValue(int Value) const;

  // ---- the scratch records ----
  // The record of the position being drawn, filled once per cell by the painters.
  TPrintCellData FrameData;
  // The record of the colour and 3D look-ups.
  TPrintCellData ColorData;
  // The record a resolver fills when it was given none.
  TPrintCellData LookupData;

  // Held while a page is drawn: a second page started meanwhile (from an event handler of the
  // first) would overwrite the scratch records under the first, so it raises EInvalidOperation.
  class TPageDrawing {
   public:
    explicit TPageDrawing(TPrintResolvers& Owner);
    TPageDrawing(const TPageDrawing&) = delete;
    TPageDrawing& operator=(const TPageDrawing&) = delete;
    ~TPageDrawing() { owner_.drawing_ = false; }

   private:
    TPrintResolvers& owner_;
  };

 protected:
  virtual TCustomQelGrid* ResolvedGrid() const = 0;

 private:
  // The record a resolver reads: nil without OnGetCellData, else Data, else LookupData freshly
  // filled for the position.
  TCellData* OverrideRecord(int Row, int Col, TPrintCellData* Data);
  TCellInfo* ExistingCell(int Row, int Col) const;
  // The resolver rule for one attribute with a column default.
  template <typename T, typename FromRecord, typename FromCell, typename FromColumn>
  T Resolve(int Row, int Col, TPrintCellData* Data, TCellDataAttr Attr, FromRecord RecordValue,
            FromCell OwnValue, FromColumn ColumnValue);
  // The resolver rule for an attribute that only cells carry.
  template <typename T, typename FromRecord, typename FromCell>
  T ResolveFixed(int Row, int Col, TPrintCellData* Data, TCellDataAttr Attr, FromRecord RecordValue,
                 FromCell OwnValue, T Fixed);
  // The merge rule of the line resolvers: whether the position lies on its merged area's
  // outer edge on Side.
  bool OnMergeEdge(TCellSide Side, int Row, int Col) const;
  bool PrecedingLook3D(int Row, int Col);

  bool drawing_ = false;
};

}  // namespace qel
