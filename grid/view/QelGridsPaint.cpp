// TCustomQelGrid: painting. The background and the page with its shadow, then the cells in
// four clipped passes, each position through DrawCell or DrawEmptyCell; off-screen drawing of
// a part of the page.
#include <algorithm>
#include <cmath>

#include "graphics/QelUtilsCanvas.h"
#include "grid/documents/GridPrintLink.h"
#include "grid/model/CellData.h"
#include "grid/model/CellInfo.h"
#include "grid/model/QelColumnTitle.h"
#include "grid/view/CellPainting.h"
#include "grid/view/QelGrids.h"
#include "platform/core/Types.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Canvas.h"
#include "platform/drawing/Icons.h"
#include "platform/drawing/Picture.h"
#include "platform/drawing/Regions.h"
#include "platform/windows/Clock.h"
#include "platform/windows/WinApi.h"

namespace qel {
namespace {

bool IsEmpty(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

TRect Intersect(const TRect& a, const TRect& b) {
  const TRect r(std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                std::min(a.Bottom, b.Bottom));
  return IsEmpty(r) ? TRect(0, 0, 0, 0) : r;
}

bool Meets(const TRect& a, const TRect& b) { return !IsEmpty(Intersect(a, b)); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Appearance

void TCustomQelGrid::SetBackColor(TColor Value) {
  if (Value == backColor_) return;
  backColor_ = Value;
  Invalidate();
}

void TCustomQelGrid::SetLineColor(TColor Value) {
  if (Value == lineColor_) return;
  lineColor_ = Value;
  Invalidate();
}

void TCustomQelGrid::SetShadowColor(TColor Value) {
  if (Value == shadowColor_) return;
  shadowColor_ = Value;
  Invalidate();
}

void TCustomQelGrid::SetTitleColor(TColor Value) {
  if (Value == titleColor_) return;
  titleColor_ = Value;
  for (int c = 0; c < columnList_.Count(); ++c) Columns(c)->Title()->SetColor(Value);
  UpdatePanel(1);
  UpdatePanel(2);
  if (updateCount_ == 0) Invalidate();
}

void TCustomQelGrid::SetTitleLineColor(TColor Value) {
  if (Value == titleLineColor_) return;
  titleLineColor_ = Value;
  if (updateCount_ > 0) return;
  UpdatePanel(1);
  UpdatePanel(2);
}

// The blend target is the colour as shown: a system colour is resolved first, since its
// stored value is a palette index, not red, green and blue.
void TCustomQelGrid::SetFocusColor(TColor Value) {
  focusColor_ = Value;
  const TColor rgb = ColorToRGB(Value);
  focusColorRGB_ = {std::uint8_t(rgb & 0xFF), std::uint8_t((rgb >> 8) & 0xFF),
                    std::uint8_t((rgb >> 16) & 0xFF)};
  RebuildBlendedBackGround();
  if (updateCount_ > 0) return;
  if (selection_.Top == -1)
    RefreshCell(Row(), Col());
  else
    Invalidate();
}

void TCustomQelGrid::AlphaBlendColor(TBitmap* Bitmap) const {
  const auto blend = [](std::uint8_t own, std::uint8_t target) {
    return std::uint8_t(std::nearbyint(own * 0.4 + target * 0.6));
  };
  for (int y = 0; y < Bitmap->Height(); ++y) {
    std::uint8_t* p = Bitmap->ScanLine(y);
    for (int x = 0; x < Bitmap->Width(); ++x, p += 3) {
      p[0] = blend(p[0], focusColorRGB_[2]);
      p[1] = blend(p[1], focusColorRGB_[1]);
      p[2] = blend(p[2], focusColorRGB_[0]);
    }
  }
}

TColor TCustomQelGrid::BrushColor(TColor Color, bool Selected) const {
  if (!Selected || selection_.Top == -1 || IsOtherGridActive()) return Color;
  return LightenColor(Color, focusColor_, true);
}

TColor TCustomQelGrid::LightenColor(TColor Base, TColor Tint, bool Darken) {
  const TColor b = ColorToRGB(Base), f = ColorToRGB(Tint);
  TColor result = 0;
  for (int shift : {0, 8, 16}) {
    const double own = (b >> shift) & 0xFF, tint = (f >> shift) & 0xFF;
    double c = own + (tint - own) * 0.5;
    c += (225 - c) * 0.6;
    if (Darken) c -= (122 - c) * 0.25;
    result |= TColor(std::clamp(static_cast<int>(std::nearbyint(c)), 0, 255)) << shift;
  }
  return result;
}

void TCustomQelGrid::RebuildBlendedBackGround() {
  if (!backGroundBuffer_) {
    blendedBackGround_.reset();
    return;
  }
  blendedBackGround_ = std::make_unique<TBitmap>();
  blendedBackGround_->Assign(backGroundBuffer_.get());
  blendedBackGround_->SetPixelFormat(pf24bit);
  AlphaBlendColor(blendedBackGround_.get());
}

// ---------------------------------------------------------------------------------------------
// The background picture

void TCustomQelGrid::SetBackGround(const TPicture* Value) { backGround_->Assign(Value); }

// ---------------------------------------------------------------------------------------------
// The image list

void TCustomQelGrid::SetImages(TImageList* Value) {
  if (images_ && images_ != Value) {
    images_->UnRegisterChanges(&imageChangeLink_);
    images_->RemoveFreeNotification(this);
  }
  images_ = Value;
  if (images_) {
    images_->RegisterChanges(&imageChangeLink_);
    images_->FreeNotification(this);
  }
  Invalidate();
}

void TCustomQelGrid::ImageListChange(TObject* Sender) {
  if (Sender == images_) Invalidate();
}

void TCustomQelGrid::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove && !destroying_) ForgetControl(AComponent);
  if (Operation == opRemove && dataSide_) DataComponentRemoved(AComponent);
  if (Operation == opRemove && AComponent == images_) {
    images_ = nullptr;
    if (!ComponentState().Contains(csDestroying)) Invalidate();
  }
}

void TCustomQelGrid::SetTileBackGround(bool Value) {
  if (Value == tileBackGround_) return;
  tileBackGround_ = Value;
  BackGroundChange(this);
}

void TCustomQelGrid::SetLockBackGround(bool Value) {
  if (Value == lockBackGround_) return;
  lockBackGround_ = Value;
  if (updateCount_ == 0) Invalidate();
}

// The picture is drawn once into a buffer, so that cells copy plain pixels whatever its
// format; before the first show there is no window to paint, and the show builds it.
void TCustomQelGrid::BackGroundChange(TObject*) {
  if (firstShowPending_ || !backGround_) return;
  TGraphic* graphic = backGround_->Graphic();
  if (!graphic || graphic->Empty()) {
    backGroundBuffer_.reset();
    blendedBackGround_.reset();
    if (updateCount_ == 0) Invalidate();
    return;
  }
  backGroundBuffer_ = std::make_unique<TBitmap>();
  backGroundBuffer_->SetSize(graphic->Width(), graphic->Height());
  backGroundBuffer_->Canvas()->Draw(0, 0, graphic);
  RebuildBlendedBackGround();
  if (updateCount_ > 0 || !Visible()) return;
  SetRedraw(true);
  Invalidate();
}

bool TCustomQelGrid::HasBackGround() const {
  return backGroundBuffer_ && !backGroundBuffer_->Empty();
}

void TCustomQelGrid::CopyBackGround(TCanvas* Canvas, const TRect& CellRect, const TRect& Dest,
                                    bool Selected) {
  if (!HasBackGround()) return;
  // The page look (or an unlocked picture) scrolls the picture with the cells; otherwise it
  // stays put under the title strips.
  TPoint origin = Point(Scaled(titleWidth_), Scaled(titleHeight_));
  if (gridType_ == gtInvoice || !lockBackGround_) {
    const TRect first = GetCellRect(0, 0);
    origin = Point(first.Left, first.Top);
  }
  const TRect source(CellRect.Left - origin.X, CellRect.Top - origin.Y, CellRect.Right - origin.X,
                     CellRect.Bottom - origin.Y);
  TBitmap* picture = Selected && blendedBackGround_ ? blendedBackGround_.get()
                                                    : backGroundBuffer_.get();
  CopyTileGraph(tileBackGround_, Canvas, picture, picture->Width(), picture->Height(), source,
                Dest);
}

// ---------------------------------------------------------------------------------------------
// Page-break lines

void TCustomQelGrid::SetShowPagesLine(bool Value) {
  showPagesLine_ = Value;
  if (Value) GetPages();
  Invalidate();
}

void TCustomQelGrid::GetPages() {
  // Paginating costs as much as the grid is long: a linked print component is asked only
  // while the lines show.
  const bool found = printLink_ ? showPagesLine_ && printLink_->GetPagesRect(pagesList_)
                                : Side().GetPagesRect(pagesList_);
  if (!found) ClearPagesList();
}

void TCustomQelGrid::DrawPagesLine(TCanvas* Canvas) {
  if (!showPagesLine_ || pagesList_.empty()) return;
  TPen& pen = Canvas->Pen();
  const TColor color = pen.Color();
  const int width = pen.Width();
  pen.SetColor(0xFF0000);
  pen.SetWidth(2);
  const int dx = pageOriginX_ + leftMargin_, dy = pageOriginY_ + topMargin_;
  for (const TRect& page : pagesList_) {
    const TRect p(page.Left + dx, page.Top + dy, page.Right + dx, page.Bottom + dy);
    Canvas->MoveTo(p.Left, p.Top);
    Canvas->LineTo(p.Left, p.Bottom);
    Canvas->LineTo(p.Right, p.Bottom);
    Canvas->LineTo(p.Right, p.Top);
    Canvas->LineTo(p.Left, p.Top);
  }
  pen.SetColor(color);
  pen.SetWidth(width);
}

// ---------------------------------------------------------------------------------------------
// The window's paint

void TCustomQelGrid::FillExcludeRect(TCanvas* Canvas, const TRect& Outer, const TRect& Inner) {
  if (IsEmpty(Inner)) {
    if (!IsEmpty(Outer)) Canvas->FillRect(Outer);
    return;
  }
  if (Outer == Inner) return;
  for (const TRect& strip : {TRect(Outer.Left, Outer.Top, Outer.Right, Inner.Top),
                             TRect(Outer.Left, Inner.Top, Inner.Left, Inner.Bottom),
                             TRect(Inner.Right, Inner.Top, Outer.Right, Inner.Bottom),
                             TRect(Outer.Left, Inner.Bottom, Outer.Right, Outer.Bottom)})
    if (!IsEmpty(strip)) Canvas->FillRect(strip);
}

void TCustomQelGrid::Paint() {
  painting_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{painting_};
  if (updateCount_ > 0) return;
  TCanvas* canvas = Canvas();
  const TRect client(0, 0, ClientWidth(), ClientHeight());
  const bool hasTable = rows_ > 0 && cols_ > 0;
  TRect cellArea(0, 0, 0, 0), page(0, 0, 0, 0);
  const int shadow = GetShadowWidth();
  if (hasTable) {
    const TRect first = GetCellRect(0, 0), last = GetCellRect(rows_ - 1, cols_ - 1);
    cellArea = Intersect(TRect(first.Left, first.Top, last.Right, last.Bottom), client);
    page = Intersect(TRect(pageOriginX_, pageOriginY_, pageOriginX_ + pageWidth_ - shadow,
                           pageOriginY_ + pageHeight_ - shadow),
                     client);
  }
  canvas->Pen().SetMode(pmCopy);
  canvas->Pen().SetColor(clBlack);
  canvas->Pen().SetStyle(psSolid);
  canvas->Brush().SetColor(backColor_);
  canvas->Brush().SetStyle(bsSolid);
  FillExcludeRect(canvas, client, page);
  if (OnDrawGridBackground) OnDrawGridBackground(this, canvas, client);
  if (!hasTable) return;
  canvas->Brush().SetColor(Color());
  if (!IsEmpty(page)) {
    FillExcludeRect(canvas, page, cellArea);
    if (OnDrawGridForeground) OnDrawGridForeground(this, canvas, page);
  }
  if (shadow > 0) {
    canvas->Brush().SetColor(shadowColor_);
    const int right = pageOriginX_ + pageWidth_, bottom = pageOriginY_ + pageHeight_;
    for (const TRect& strip : {TRect(pageOriginX_ + shadow, bottom - shadow, right, bottom),
                               TRect(right - shadow, pageOriginY_ + shadow, right, bottom)}) {
      const TRect shown = Intersect(strip, client);
      if (!IsEmpty(shown)) canvas->FillRect(shown);
    }
  }
  if (cellStore_.Count() == 0) return;
  DrawTo(canvas, 0, 0, false);
  focusMarkIndex_ = -1;
  if (!noFocusRect_ && !FocusAreaHidden(true)) DrawFocusRect(canvas);
  DrawPagesLine(canvas);
  // Painting covered the inverted frames; the selection frame goes on top again.
  selectionFrameHidden_ = autoFillFrameHidden_ = true;
  DrawSelectionFocusRect();
}

// While updates are locked the paint is declined: the window keeps its update region and
// paints it once the lock ends.
void TCustomQelGrid::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_PAINT:
      if (updateCount_ > 0) {
        Message.Result = 0;
        return;
      }
      break;
    case CM_SHOWINGCHANGED:
      TCustomControl::WndProc(Message);
      if (destroying_) return;
      firstShowPending_ = false;
      BackGroundChange(nullptr);
      if (Showing()) UpdateScrollRange();
      return;
    case WM_CANCELMODE:
      TCustomControl::WndProc(Message);
      if (!destroying_) CancelMode();
      return;
    case CM_CONTROLCHANGE:
      TCustomControl::WndProc(Message);
      CMControlChange(Message);
      return;
    case CM_CANCELMODE:
      Side().CancelEditorMode(Message);
      TCustomControl::WndProc(Message);
      if (!destroying_) CancelMode();
      return;
    case WM_LBUTTONDOWN:
      TCustomControl::WndProc(Message);
      if (!destroying_) Side().SetEditorsClickTime(GetTickCount());
      return;
    case WM_COMMAND:
      // Every change of an editor's text is stored in its cell at once; the grid's own writes
      // into the editor are not changes.
      TCustomControl::WndProc(Message);
      if (!destroying_ && !editorLoading_ && HIWORD(Message.WParam) == EN_CHANGE)
        Side().EditorChanged(reinterpret_cast<HWND>(Message.LParam));
      return;
    case WM_SETCURSOR: WMSetCursor(Message); return;
    case WM_NCHITTEST:
      TCustomControl::WndProc(Message);
      hitTestPoint_ = {GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
      return;
    case WM_TIMER: Timer(nullptr); return;
    // Cell hints show in the grid's own balloon, never in the framework's hint window.
    case CM_HINTSHOW: Message.Result = 1; return;
    case WM_VSCROLL: HandleScroll(Message, SB_VERT); return;
    case WM_HSCROLL: HandleScroll(Message, SB_HORZ); return;
    case WM_CHAR: WMChar(Message); return;
    case WM_SETFOCUS:
      TCustomControl::WndProc(Message);
      if (!destroying_) WMSetFocus(reinterpret_cast<HWND>(Message.WParam));
      return;
    case WM_KILLFOCUS:
      TCustomControl::WndProc(Message);
      if (!destroying_) WMKillFocus(reinterpret_cast<HWND>(Message.WParam));
      return;
    case WM_GETDLGCODE: {
      // Tab stays in the grid except from the last cell, where it moves on to the next control.
      const bool tabDown = GetKeyState(VK_TAB) < 0;
      Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
      if (!tabDown || !IsLastTabCell(focusRow_, focusCol_)) Message.Result |= DLGC_WANTTAB;
      return;
    }
    case WM_SIZE:
      TCustomControl::WndProc(Message);
      CalViewRegion();
      if (!layoutChanging_ && !IsLoading()) UpdateScrollRange();
      UpdateTitlePanelSize();
      Invalidate();
      UpdateControlPos();
      return;
    default: break;
  }
  TCustomControl::WndProc(Message);
  if (!destroying_) DeliverGridMessage(Message);
}

// ---------------------------------------------------------------------------------------------
// The four passes

bool TCustomQelGrid::DrawPosition(TCanvas* Canvas, int Row, int Col, const TGridRect& Range,
                                  const TRect& ClipBox, bool OwnCanvas, int X, int Y,
                                  bool BlackWhite) {
  TCellInfo* cell = cellStore_.Get(Row * cols_ + Col);
  // A merged area is drawn whole from the first of its positions the pass reaches.
  if (cell && !cell->NeedDraw()) {
    if (Col > cell->MergeCol() && Col - 1 >= Range.Left && Col - 1 <= Range.Right) return false;
    if (Row > cell->MergeRow() && Row - 1 >= Range.Top && Row - 1 <= Range.Bottom) return false;
    // An area reaching out of the frozen columns is drawn by the pass over them, in the
    // same rows.
    const int frozenCols = CheckFixColCount() ? fixColCount_ : 0;
    if (Range.Left >= frozenCols && cell->MergeCol() < frozenCols) return false;
  }
  if (OwnCanvas) {
    TRect r = GetCellRect(Row, Col);
    if (cell) cell->GetRect(r);
    if (!Meets(r, ClipBox)) return false;
  }
  Canvas->Brush().SetStyle(bsSolid);
  if (cell) return DrawCell(Canvas, cell, X, Y, BlackWhite, false);
  return DrawEmptyCell(Canvas, Row, Col, X, Y, Selected(Row, Col), BlackWhite);
}

bool TCustomQelGrid::DrawPass(TCanvas* Canvas, const TGridRect& Range, int FromRow, int ToRow,
                              const TRect& ClipBox, bool OwnCanvas, int X, int Y, bool BlackWhite) {
  for (int r = FromRow; r <= ToRow; ++r)
    for (int c = Range.Left; c <= Range.Right; ++c)
      if (DrawPosition(Canvas, r, c, Range, ClipBox, OwnCanvas, X, Y, BlackWhite)) return true;
  return false;
}

void TCustomQelGrid::DrawTo(TCanvas* Canvas, int X, int Y, bool BlackWhite) {
  const bool own = Canvas == WindowCanvas();
  if (cellStore_.Count() == 0 || (updateCount_ >= 1 && own)) return;
  Canvas->Pen().SetMode(pmCopy);
  const TRect client(0, 0, ClientWidth(), ClientHeight());
  TRect clipBox = Canvas->ClipRect();
  if (IsEmpty(clipBox)) clipBox = client;
  Canvas->Pen().SetColor(lineColor_);
  const TCanvas::TPaintBatch batch(Canvas);
  struct FocusKept {
    std::optional<bool>& Answer;
    std::optional<bool> Before;
    ~FocusKept() { Answer = Before; }
  } focusKept{drawingOtherGridActive_, drawingOtherGridActive_};
  drawingOtherGridActive_ = IsOtherGridActive();
  TClipKeeper keeper(Canvas);
  const bool fr = CheckFixRowCount(), fc = CheckFixColCount();
  const int lastFrozenRow = std::min(lastFrozenRow_, rows_ - 1);
  const int lastFrozenCol = std::min(lastFrozenCol_, cols_ - 1);
  const auto pass = [&](const TGridRect& Range, int FromRow, int ToRow) {
    return DrawPass(Canvas, Range, FromRow, ToRow, clipBox, own, X, Y, BlackWhite);
  };
  // Rows are fitted to their auto-height text before they are drawn.
  for (int r = 0; fr && r <= lastFrozenRow; ++r) CalAutoHeight_Row(r);
  if (fr && fc && pass({0, 0, lastFrozenRow, lastFrozenCol}, 0, lastFrozenRow)) return;
  // Scrolled cells stay clear of the frozen part's closing grid lines, drawn at the last
  // frozen row's bottom edge and the last frozen column's right edge.
  const int frozenBottom = fr ? GetCellRect(fixRowCount_ - 1, 0).Bottom : -1;
  if (fr) {
    const int left = fc ? GetCellRect(0, fixColCount_ - 1).Right + 1 : 0;
    Canvas->IntersectClipRect(TRect(left, 0, client.Right, frozenBottom + 1));
    if (pass({0, firstVisibleCol_, lastFrozenRow, lastVisibleCol_}, 0, lastFrozenRow)) return;
  }
  keeper.Restore();
  // A row scrolled half under the frozen rows is cut at their closing line, as the frozen
  // columns cover what reaches under them.
  Canvas->IntersectClipRect(TRect(0, frozenBottom + 1, client.Right, client.Bottom));
  // The body is walked row by row, so that the frozen columns of each row cover what of it
  // reaches under them; a merged area is still drawn once, from its first row shown.
  const TGridRect body{firstVisibleRow_, firstVisibleCol_, lastVisibleRow_, lastVisibleCol_};
  const TGridRect frozenCols{firstVisibleRow_, 0, lastVisibleRow_, lastFrozenCol};
  for (int r = body.Top; r <= body.Bottom; ++r) {
    CalAutoHeight_Row(r);
    if (pass(body, r, r)) return;
    if (fc && pass(frozenCols, r, r)) return;
  }
}

// ---------------------------------------------------------------------------------------------
// The plain cell painters: background, borders, text in the cell's font and alignment.

// Where a painter's origin X, Y puts the page: off the window, drawing starts at the margins.
TPoint TCustomQelGrid::PaintShift(TCanvas* Canvas, int X, int Y) {
  if (Canvas == WindowCanvas()) return Point(X, Y);
  return Point(X + leftMargin_, Y + topMargin_);
}

// Grid lines in the line colour on the cell's own background; black on white for printing.
void TCustomQelGrid::PrepareCellPens(TCanvas* Canvas, TColor Back, bool BlackWhite) {
  TPen& pen = Canvas->Pen();
  pen.SetMode(pmCopy);
  pen.SetStyle(psSolid);
  pen.SetWidth(1);
  pen.SetColor(BlackWhite ? clBlack : lineColor_);
  Canvas->Brush().SetStyle(bsSolid);
  Canvas->Brush().SetColor(BlackWhite ? clWhite : Back);
}

// The record OnGetCellData fills for the position being painted; the borders read it.
void TCustomQelGrid::FetchPaintCellData(int Row, int Col) {
  paintCellData_->Init();
  if (OnGetCellDataEvent) OnGetCellDataEvent(this, Row, Col, paintCellData_.get());
}

// ---------------------------------------------------------------------------------------------
// Off-screen drawing

void TCustomQelGrid::DrawPrn(TCanvas* Canvas, int Width, int Height, int X, int Y,
                             bool BlackWhite) {
  // The painters tell the window's canvas from others without making the window: a grid that
  // never showed draws its page all the same (a picture saved, a page printed).
  if (updateCount_ > 0 && Canvas == WindowCanvas()) return;
  // The page is drawn as it stands, whatever the window scrolled or pinned.
  const TPageLayout layout(*this);
  const int ox = X + pageOriginX_, oy = Y + pageOriginY_;
  Canvas->Pen().SetMode(pmCopy);
  const TRect region = CalPrintViewRegion(Width, Height, ox + leftMargin_, oy + topMargin_);
  const TRect target(0, 0, Width, Height);
  for (int r = region.Left; r <= region.Right && r < rows_; ++r) {
    for (int c = region.Top; c <= region.Bottom && c < cols_; ++c) {
      TCellInfo* cell = cellStore_.Get(r * cols_ + c);
      TRect rect = InternalCellRect(r, c);
      if (cell) cell->GetRect(rect);
      const TPoint shift = PaintShift(Canvas, ox, oy);
      if (!Meets(TRect(rect.Left - shift.X, rect.Top - shift.Y, rect.Right - shift.X,
                       rect.Bottom - shift.Y),
                 target))
        continue;
      if (cell)
        DrawCell(Canvas, cell, ox, oy, BlackWhite, false);
      else
        DrawEmptyCell(Canvas, r, c, ox, oy, false, BlackWhite);
    }
  }
}

bool TCustomQelGrid::GetDrawBmpOfCell(int RowNo, int ColNo, TBitmap* Bitmap, double& XRatio, double& YRatio) {
  if (!Bitmap || ErrorRowCol(RowNo, ColNo)) return false;
  TBitmap work;
  TRect cellRect;
  TRect drawn;
  FetchPaintCellData(RowNo, ColNo);
  if (PeekCell(RowNo, ColNo)) {
    TCellInfo* cell = Cells(RowNo, ColNo);
    cellRect = InternalCellRect(RowNo, ColNo);
    cell->GetRect(cellRect);
    work.SetSize(cellRect.Width(), cellRect.Height());
    DrawGraphic(work.Canvas(), cell, TRect(0, 0, work.Width(), work.Height()), drawn, 0);
  } else {
    cellRect = GetCellRect(RowNo, ColNo);
    work.SetSize(cellRect.Width(), cellRect.Height());
    bool fieldPicture = false;
    DrawEmptyCellGraphic(work.Canvas(), RowNo, ColNo, TRect(0, 0, work.Width(), work.Height()), fieldPicture, drawn, 0);
  }
  if (drawn.Width() <= 0 || cellRect.Width() <= 0 || cellRect.Height() <= 0) return false;
  XRatio = double(drawn.Left) / cellRect.Width();
  YRatio = double(drawn.Top) / cellRect.Height();
  Bitmap->SetSize(drawn.Width(), drawn.Height());
  Bitmap->Canvas()->CopyRect(TRect(0, 0, drawn.Width(), drawn.Height()), *work.Canvas(), drawn);
  return true;
}

}  // namespace qel
