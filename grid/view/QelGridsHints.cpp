// TCustomQelGrid: the cursor over the grid and the cells' hints. Over a row or column line that
// may be dragged the cursor shows the split arrows, over a hyperlink the hand, elsewhere the
// cell's own cursor unless OnSetCursor or OnGetCellData decide. A cell's hint shows in the
// grid's balloon: in symbol mode only while the pointer is on the mark at the cell's top-right
// corner, in quick mode anywhere in the cell.
#include "grid/model/CellData.h"
#include "grid/model/CellInfo.h"
#include "grid/view/CellHintBalloon.h"
#include "grid/view/QelGrids.h"
#include "platform/services/Resources.h"
#include "platform/windows/Forms.h"
#include "platform/windows/WinApi.h"

namespace qel {
namespace {

// The side of the hint mark at a cell's top-right corner.
constexpr int kHintSymbolSize = 7;

}  // namespace

HCURSOR TCustomQelGrid::CrossCursor() {
  static const HCURSOR cursor = LoadCursorResource(QStringLiteral("CROSS"));
  return cursor;
}

HCURSOR TCustomQelGrid::BlackCrossCursor() {
  static const HCURSOR cursor = LoadCursorResource(QStringLiteral("CUR_BLACKCROSS"));
  return cursor;
}

THintWindow* TCustomQelGrid::CellHint() {
  if (!cellHint_) cellHint_ = CreateCellHintBalloon(this);
  return cellHint_;
}

TCellInfo* TCustomQelGrid::HintCellFromPoint(const TPoint& P, int& Row, int& Col) {
  Row = Col = -1;
  if (cellStore_.Count() == 0) return nullptr;
  if (PtInRect(PositionRect(0, 0), P)) {
    Row = Col = 0;
    return cellStore_.Get(0);
  }
  if (CheckFixRowCount()) Row = GetFirstCell(P.Y, false, 0, fixRowCount_ - 1);
  if (Row < 0) Row = GetFirstCell(P.Y, false, -1, -1);
  if (CheckFixColCount()) Col = GetFirstCell(P.X, true, 0, fixColCount_ - 1);
  if (Col < 0) Col = GetFirstCell(P.X, true, -1, -1);
  if (Row < 0 || Col < 0) {
    Row = Col = -1;
    return nullptr;
  }
  GetRealRowCol(Row, Col);
  return cellStore_.Get(Row * cols_ + Col);
}

bool TCustomQelGrid::CursorOverGrid(HWND Wnd) {
  return Wnd == Handle() || (rowTitlePanel_ && Wnd == rowTitlePanel_->Handle()) ||
         (colTitlePanel_ && Wnd == colTitlePanel_->Handle());
}

void TCustomQelGrid::WMSetCursor(TMessage& Message) {
  if (ComponentState().Contains(csDesigning) ||
      LOWORD(static_cast<std::uintptr_t>(Message.LParam)) != HTCLIENT ||
      !CursorOverGrid(reinterpret_cast<HWND>(Message.WParam))) {
    TCustomControl::WndProc(Message);
    return;
  }
  const TPoint screen = hitTestPoint_;
  const TPoint p = ScreenToClient(screen);
  TCursor cursor = crDefault;
  WideString hint;
  bool showHint = false;
  int line = -1;
  if (dragState_ == gsNormal || dragState_ == gsSelection) {
    if ((options_ & GridOptionBit(qgoColSizing)) && ToMoveCol(p, line)) {
      cursor = crHSplit;
    } else if ((options_ & GridOptionBit(qgoRowSizing)) && ToMoveRow(p, line)) {
      cursor = crVSplit;
    } else {
      int row = -1, col = -1;
      TCellInfo* cell = HintCellFromPoint(p, row, col);
      showHint = TrackHint(p, row, col, cell, hint);
      cursor = CellCursor(p, row, col, cell);
    }
  }
  if (dragState_ == gsRowSizing) cursor = crVSplit;
  if (dragState_ == gsColSizing) cursor = crHSplit;
  qel::SetCursor(Screen()->Cursors(cursor));
  Message.Result = 1;
  if (showHint && ShowHint())
    ShowCellHintBalloon(CellHint(), hint, screen, Application()->HintHidePause());
}

TRect TCustomQelGrid::HintSymbolRect(int Row, int Col) {
  const TRect r = CellRect(Row, Col);
  return TRect(r.Right - kHintSymbolSize, r.Top, r.Right, r.Top + kHintSymbolSize);
}

void TCustomQelGrid::CancelCellHint() {
  hintCell_ = {-1, -1};
  CancelCellHintBalloon(CellHint());
}

// Whether the hint of (Row, Col) is to be shown now, with its text. A hint showing is not
// looked up again while the pointer stays on its cell (or its mark).
bool TCustomQelGrid::TrackHint(const TPoint& P, int Row, int Col, TCellInfo* Cell,
                               WideString& Text) {
  const TPoint here{Col, Row};
  const bool symbolMode = (options_ & GridOptionBit(qgoShowHintSymbol)) &&
                          !(options_ & GridOptionBit(qgoQuickShowHint));
  const bool showing = hintCell_.X != -1;
  if (ShowHint() && showing && !(hintCell_ == here))
    CancelCellHint();
  else if (symbolMode && ShowHint() && hintCell_ == here && !PtInRect(HintSymbolRect(Row, Col), P))
    CancelCellHint();
  if (hintCell_ == here || Row < 0 || Col < 0) return false;
  Text = Cell ? Cell->Hint() : Columns(Col)->Hint();
  if (OnGetCellDataEvent) {
    FetchPaintCellData(Row, Col);
    if (paintCellData_->TestSet(cdHint)) Text = paintCellData_->Hint();
  }
  if (Text.isEmpty() || (symbolMode && !PtInRect(HintSymbolRect(Row, Col), P))) return false;
  hintCell_ = here;
  return true;
}

TCursor TCustomQelGrid::CellCursor(const TPoint& P, int Row, int Col, TCellInfo* Cell) {
  if (Row < 0) return crDefault;
  TRect rect;
  TCursor cursor = Cursor();
  if (Cell) {
    Cell->GetRect(rect);
    if (Cell->CellType() == ctHyperLink) cursor = crHandPoint;
    else if (Cell->Cursor() != crDefault) cursor = Cell->Cursor();
  } else {
    rect = GetCellRect(Row, Col);
    if (Col >= 0 && Columns(Col)->CellType() == ctHyperLink) cursor = crHandPoint;
  }
  if (OnSetCursor) OnSetCursor(this, Row, Col, rect, P.X, P.Y, cursor);
  if (OnGetCellDataEvent) {
    FetchPaintCellData(Row, Col);
    if (paintCellData_->TestSet(cdCursor)) cursor = paintCellData_->Cursor();
  }
  return cursor;
}

}  // namespace qel
