// TCustomQelGrid: sizes at 100 %, displayed at the view scale and physical in the grid's unit;
// margins, spaces, the page, zoom, the looks and the title strips.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Types.h"
#include "platform/drawing/Canvas.h"
#include "platform/windows/WinApi.h"

namespace qel {
namespace {

// Stores row and column sizes and derives the layout from them. A size setter writes the base,
// displayed and physical values together, then the running edges are summed again from the changed
// line, and the page size, scroll ranges, page origin and repaint follow from those edges. Batches
// and update locks hold that chain back so that it runs once for many changes. Print edges are
// kept apart: SetZoom builds them from the base sizes and PrintEdges hands them out. Order matters
// throughout: edges come before the page, the page before the scroll range, and the spaces before
// the page origin.
constexpr double kMillimetresPerInch = 25.4;
constexpr int kDpi = TFont::PixelsPerInch;
constexpr int kInvoiceMargin = 30;
constexpr int kInvoiceSpace = 10;
constexpr int kShadowWidth = 3;

int RoundToInt(double v) { return static_cast<int>(Round(v)); }

// A shown row or column prints at least a pixel at any zoom: at 1 % an 18-pixel row comes to a
// fifth of one, and rounded each on its own the rows of a whole grid would print as nothing.
std::int64_t ZoomedLine(bool Visible, int Size, int Zoom) {
  if (!Visible || Size <= 0) return 0;
  if (Zoom == 100) return Size;
  return std::max<std::int64_t>(1, Round(double(Size) * Zoom / 100.0));
}

// Appends the running edges of Count lines, SizeOf(i) pixels each, after the last of Edges,
// summed in 64 bits; false, leaving off, at an edge past what an int holds.
template <typename TSizeOf>
bool AppendEdges(std::vector<int>& Edges, int Count, TSizeOf SizeOf) {
  // Starting at the last edge lets a list be continued. Sizes 20, 0 and 30 on an empty list give
  // 20, 20 and 50, so a hidden line shows as a repeated edge.
  std::int64_t edge = Edges.empty() ? 0 : Edges.back();
  // The clamp matters because a negative count turned into size_t would ask for an enormous
  // reserve.
  Edges.reserve(Edges.size() + static_cast<std::size_t>(std::max(Count, 0)));
  for (int i = 0; i < Count; ++i) {
    edge += SizeOf(i);
    // The test comes before the cast to int. Edges appended so far stay in the list on failure, so
    // the caller has to clear it.
    if (edge > INT_MAX) return false;
    Edges.push_back(static_cast<int>(edge));
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Units

int TCustomQelGrid::XmmToPixel(double Value) const { return RoundToInt(kDpi * Value / kMillimetresPerInch); }
int TCustomQelGrid::YmmToPixel(double Value) const { return RoundToInt(kDpi * Value / kMillimetresPerInch); }
int TCustomQelGrid::XInchToPixel(double Value) const { return RoundToInt(kDpi * Value); }
int TCustomQelGrid::YInchToPixel(double Value) const { return RoundToInt(kDpi * Value); }
double TCustomQelGrid::PixelToXmm(int Pixels) { return double(Pixels) / kDpi * kMillimetresPerInch; }
// Heights come out in whole millimetres, while PixelToXmm keeps the fraction.
double TCustomQelGrid::PixelToYmm(int Pixels) {
  return double(Round(double(Pixels) / kDpi * kMillimetresPerInch));
}
double TCustomQelGrid::PixelToXInch(int Pixels) { return double(Pixels) / kDpi; }
double TCustomQelGrid::PixelToYInch(int Pixels) { return double(Pixels) / kDpi; }

// With pixels as the unit the value passes through unchanged; FromUnitX is the way back and rounds
// to a whole pixel.
double TCustomQelGrid::ToUnitX(int Pixels) const {
  switch (unitType_) {
    case utMillimeter: return PixelToXmm(Pixels);
    case utInch: return PixelToXInch(Pixels);
    case utPixel: break;
  }
  return Pixels;
}

double TCustomQelGrid::ToUnitY(int Pixels) const {
  switch (unitType_) {
    case utMillimeter: return PixelToYmm(Pixels);
    case utInch: return PixelToYInch(Pixels);
    case utPixel: break;
  }
  return Pixels;
}

int TCustomQelGrid::FromUnitX(double Value) const {
  switch (unitType_) {
    case utMillimeter: return XmmToPixel(Value);
    case utInch: return XInchToPixel(Value);
    case utPixel: break;
  }
  return RoundToInt(Value);
}

int TCustomQelGrid::FromUnitY(double Value) const {
  switch (unitType_) {
    case utMillimeter: return YmmToPixel(Value);
    case utInch: return YInchToPixel(Value);
    case utPixel: break;
  }
  return RoundToInt(Value);
}

// Base size to displayed size: 18 at a view scale of 150 gives 27.
int TCustomQelGrid::Scaled(int Value) const { return RoundToInt(double(Value) * viewScale_ / 100.0); }
// The way back is not exact at small scales: 18 shown at 10 % is 2 pixels, and 2 comes back as 20.
// The division relies on viewScale_ being at least 1, which SetViewScale enforces for the values
// it takes.
int TCustomQelGrid::Unscaled(int Value) const { return RoundToInt(double(Value) * 100.0 / viewScale_); }

// ---------------------------------------------------------------------------------------------
// Read-outs

int TCustomQelGrid::GetColsW(int Col) {
  // Tests the column list as well as cols_, so an index that has no column object yet reads as 0.
  // An index of -1 also gives 0, which is what makes GetInnerWidth 0 for a grid without columns.
  if (Col < 0 || Col >= cols_ || Col >= columnList_.Count()) return 0;
  return Columns(Col)->RightEdge();
}

int TCustomQelGrid::GetRowsH(int Row) {
  if (Row < 0 || Row >= rows_) return 0;
  return rowRecords_.Bottom(Row);
}

int TCustomQelGrid::GetColWidth(int Col) {
  const TQelColumn* column = Col >= 0 && Col < cols_ ? Columns(Col) : nullptr;
  return column ? column->BaseWidth() : 0;
}

int TCustomQelGrid::GetRowHeight(int Row) {
  return Row < 0 || Row >= rows_ ? 0 : rowRecords_.Get(Row).BaseHeight;
}

double TCustomQelGrid::GetPhyColWidth(int Col) {
  const TQelColumn* column = Col >= 0 && Col < cols_ ? Columns(Col) : nullptr;
  if (!column) return 0.0;
  // A hidden column reports the physical width it will come back with, not the 0 it shows at.
  return column->Visible() ? column->PhyWidth() : column->RestorePhyWidth();
}

double TCustomQelGrid::GetPhyRowHeight(int Row) {
  if (Row < 0 || Row >= rows_) return 0.0;
  const TRowRecord r = rowRecords_.Get(Row);
  // As for columns, a hidden row answers with its saved height.
  return r.Visible ? r.PhyHeight : r.SavedPhyHeight;
}

int TCustomQelGrid::GetShadowWidth() {
  return gridType_ == gtInvoice && (options_ & GridOptionBit(qgoShadow)) ? kShadowWidth : 0;
}

int TCustomQelGrid::GetInnerWidth() { return GetColsW(cols_ - 1); }
int TCustomQelGrid::GetInnerHeight() { return GetRowsH(rows_ - 1); }
// Margins and shadow belong to the page; the spaces around it do not and are added only in
// UpdateScrollRange.
int TCustomQelGrid::GetGridWidth() {
  return GetInnerWidth() + leftMargin_ + rightMargin_ + GetShadowWidth();
}
int TCustomQelGrid::GetGridHeight() {
  return GetInnerHeight() + topMargin_ + bottomMargin_ + GetShadowWidth();
}

int TCustomQelGrid::GetInnerPrintWidth() {
  if (zoom_ == 100) return GetInnerWidth();
  // PrintEdges lays stale edges out again first and throws EQelError when the grid does not fit an
  // int at this zoom, so callers must expect that from here.
  const TPrintEdges& edges = PrintEdges();
  return edges.ColRight(edges.Cols - 1);
}

int TCustomQelGrid::GetInnerPrintHeight() {
  if (zoom_ == 100) return GetInnerHeight();
  const TPrintEdges& edges = PrintEdges();
  return edges.RowBottom(edges.Rows - 1);
}

int TCustomQelGrid::GetPrintTitleWidth() const {
  return zoom_ == 100 ? titleWidth_ : RoundToInt(double(titleWidth_) * zoom_ / 100.0);
}

int TCustomQelGrid::GetPrintTitleHeight() const {
  return zoom_ == 100 ? titleHeight_ : RoundToInt(double(titleHeight_) * zoom_ / 100.0);
}

// ---------------------------------------------------------------------------------------------
// Edges and the page

// The rows from Row on are laid out after their heights changed, and shown again.
void TCustomQelGrid::LayRowsFrom(int Row) {
  // The bottoms must be summed first, since the page height and the visible region are read from
  // them.
  CalTotalWH(1, Row);
  UpdatePageHeight();
  CalViewRegion();
  GetPages();
  if (!Visible()) return;
  UpdateTitlePanelSize();
  const TRect client = ClientRect();
  // Rows above Row keep their edges, so only the band from there down to the bottom of the client
  // area is repainted.
  const TRect changed(0, GetMinRowsH(Row) + topMargin_ + pageOriginY_, client.Right,
                      client.Bottom);
  UpdatePanelRect(1, changed);
  SetRedraw(true);
  InvalidateRect(changed, false);
}

void TCustomQelGrid::SetColWidths(int First, const std::vector<int>& Widths) {
  if (widthBatch_) {  // within a batch, part of it
    for (size_t k = 0; k < Widths.size(); ++k) SetColWidth(First + int(k), Widths[k]);
    return;
  }
  // An empty list opens the batch. From here DeferColumnWidth collects column indexes instead of
  // leaving each change to be laid out by itself.
  widthBatch_.emplace();
  try {
    for (size_t k = 0; k < Widths.size(); ++k) SetColWidth(First + int(k), Widths[k]);
  } catch (...) {
    // The columns changed before the failure still have to be laid out, or their edges would not
    // match their widths. The application's event is left out, and the exception goes on to the
    // caller.
    LayColumnsOf(*std::exchange(widthBatch_, std::nullopt), false);
    throw;
  }
  // The exchange closes the batch before the layout starts, so a width set from an event handler
  // is no longer collected into a list that has already been taken.
  LayColumnsOf(*std::exchange(widthBatch_, std::nullopt), true);
}

// True tells the caller that the column is noted and its layout will come with the batch. A column
// noted twice stays in the list twice.
bool TCustomQelGrid::DeferColumnWidth(int Col) {
  if (!widthBatch_) return false;
  widthBatch_->push_back(Col);
  return true;
}

// What a column's width change does, once for the columns a batch changed: the edges from the
// first of them, the rows of the hidden ones, the page, the picture and, with Report, the
// application's event for each.
void TCustomQelGrid::LayColumnsOf(const std::vector<int>& Changed, bool Report) {
  if (Changed.empty()) return;
  // Edges left of the lowest changed column are still right: for columns 7, 3 and 5 the sums start
  // again at 3.
  const int first = *std::min_element(Changed.begin(), Changed.end());
  CalTotalWH(2, first);
  bool rowHeightChanged = false;
  // The call stands left of the || so that it runs for each hidden column; the other way round,
  // the first true result would skip the rest.
  for (int col : Changed)
    if (Columns(col)->Width() == 0) rowHeightChanged = CalAutoHeight_Col(col) || rowHeightChanged;
  CalWidth(first);
  // Inside an update lock the edges are already right, but the painting is left out.
  if (updateCount_ == 0 && Visible()) {
    const TRect client = ClientRect();
    UpdatePanelRect(2, client);
    if (rowHeightChanged) UpdatePanelRect(1, client);
    SetRedraw(true);
    InvalidateRect(client, false);
  }
  // The events come last, so a handler sees the finished edges of the whole batch. A column listed
  // twice is reported twice.
  if (!Report || IsLoading() || !OnColWidthChangedEvent) return;
  for (int col : Changed) OnColWidthChangedEvent(this, col);
}

void TCustomQelGrid::SetRowHeights(int First, const std::vector<int>& Heights) {
  if (heightBatchFrom_) {  // within a batch, part of it
    for (size_t k = 0; k < Heights.size(); ++k) SetRowHeight(First + int(k), Heights[k]);
    return;
  }
  // INT_MAX means that a batch is open but no row has changed yet. RowHeightApplied lowers it to
  // the smallest changed row, so changes to rows 4, 5 and 6 cost one layout from row 4.
  heightBatchFrom_ = INT_MAX;
  const auto lay = [this] {
    // The batch is closed before the layout, so a height set while laying out takes the normal
    // path again.
    const int from = *std::exchange(heightBatchFrom_, std::nullopt);
    if (from != INT_MAX) LayRowsFrom(from);
  };
  try {
    for (size_t k = 0; k < Heights.size(); ++k) SetRowHeight(First + int(k), Heights[k]);
  } catch (...) {
    // Rows changed before the exception are laid out all the same, so the bottoms agree with the
    // stored heights.
    lay();
    throw;
  }
  lay();
}

// Which selects the lines: 1 for rows only, 2 for columns only, 0 for both. From is the first line
// whose edge may be wrong; those before it must already be right.
void TCustomQelGrid::CalTotalWH(int Which, int From) {
  NoteChange();
  From = std::max(From, 0);
  if (Which != 2 && From < rows_) rowRecords_.SumBottoms(From);
  if (Which != 1 && From < columnList_.Count()) {
    // The sum goes on from the left neighbour's edge. Widths 50, 0 and 30 give the edges 50, 50
    // and 80.
    int right = From > 0 ? Columns(From - 1)->RightEdge() : 0;
    for (int c = From; c < columnList_.Count(); ++c) {
      TQelColumn* column = Columns(c);
      // The pass also renumbers the columns, so after columns have moved From must reach back to
      // the first one out of place.
      column->SetIndex(c);
      right += column->Width();
      column->SetRightEdge(right);
    }
  }
}

void TCustomQelGrid::SetWidthHeight() {
  // The flag stays up while the scroll range is set, because a bar that appears or vanishes
  // resizes the client area in the middle of the layout.
  layoutChanging_ = true;
  pageWidth_ = GetGridWidth();
  pageHeight_ = GetGridHeight();
  UpdateScrollRange();
  layoutChanging_ = false;
}

// Unlike LayRowsFrom this invalidates no client area itself; a caller that needs the cells
// repainted has to see to it.
void TCustomQelGrid::CalHeight(int Row) {
  CalTotalWH(1, Row);
  UpdatePageHeight();
  CalViewRegion();
  GetPages();
  UpdateTitlePanelSize();
  UpdateControlPos();
}

void TCustomQelGrid::CalWidth(int Col) {
  CalTotalWH(2, Col);
  UpdatePageWidth();
  UpdateTitlePanelSize();
  UpdateControlPos();
}

// ---------------------------------------------------------------------------------------------
// Column widths and row heights

void TCustomQelGrid::SetColWidth(int Col, int Value) {
  if (Col >= 0 && Col < cols_) Columns(Col)->SetWidth(Value);
}

void TCustomQelGrid::SetPhyColWidth(int Col, double Value) {
  if (Col >= 0 && Col < cols_) Columns(Col)->SetPhyWidth(Value);
}

// Value is a size at 100 %, while SetRowHeight2 takes one as displayed. A negative value is stored
// as height 0.
void TCustomQelGrid::SetRowHeight(int Row, int Value) {
  EnsureHandle();
  if (Row < 0 || Row >= rows_) return;
  TRowRecord& r = rowRecords_.Hold(Row);
  r.PhyHeight = r.SavedPhyHeight = Value >= 0 ? ToUnitY(Value) : 0;
  r.AutoHeightDone = false;
  InternalSetRowHeight(Row, Value);
}

void TCustomQelGrid::SetRowHeight2(int Row, int Value) {
  EnsureHandle();
  if (Row < 0 || Row >= rows_) return;
  TRowRecord& r = rowRecords_.Hold(Row);
  // The displayed height goes back to 100 % before the unit conversion: 36 pixels at a view scale
  // of 200 store the physical height of 18.
  r.PhyHeight = r.SavedPhyHeight = Value >= 0 ? ToUnitY(Unscaled(Value)) : 0;
  r.AutoHeightDone = false;
  InternalSetRowHeight2(Row, Value);
}

void TCustomQelGrid::SetPhyRowHeight(int Row, double Value) {
  EnsureHandle();
  if (Row < 0 || Row >= rows_) return;
  TRowRecord& r = rowRecords_.Hold(Row);
  // The physical height is kept exactly as given; only the pixel height derived from it is
  // rounded.
  r.PhyHeight = r.SavedPhyHeight = std::max(0.0, Value);
  InternalSetRowHeight(Row, FromUnitY(r.PhyHeight));
}

void TCustomQelGrid::InternalSetRowHeight(int Row, int Height) {
  if (Row < 0 || Row >= rows_) return;
  ApplyRowHeight(Row, Height < 0 ? 0 : Scaled(Height), std::max(Height, 0));
}

void TCustomQelGrid::InternalSetRowHeight2(int Row, int Height) {
  if (Row < 0 || Row >= rows_) return;
  ApplyRowHeight(Row, std::max(Height, 0), Height < 0 ? 0 : Unscaled(Height));
}

// Both row height paths end here, with Height as displayed and BaseHeight at 100 %, each already
// clamped to 0 or more.
void TCustomQelGrid::ApplyRowHeight(int Row, int Height, int BaseHeight) {
  HideCustomCopyPanel();
  TRowRecord& r = rowRecords_.Hold(Row);
  // Must be read before the new height is written, since RowHeightApplied compares the two states.
  const bool wasHidden = r.Height == 0;
  RestoreFocus();
  // A positive height shows a hidden row again. A height of 0 leaves Visible as it was.
  if (BaseHeight > 0) r.Visible = true;
  r.Height = Height;
  r.BaseHeight = BaseHeight;
  RowHeightApplied(Row, wasHidden);
}

void TCustomQelGrid::RowHeightApplied(int Row, bool WasHidden) {
  // During automatic heights the layout is left to whoever started them. Under an update lock a
  // flag records that row heights have changed.
  if (inAutoHeight_ || updateCount_ > 0) {
    if (updateCount_ > 0) rowHeightsChanged_ = true;
  } else if (heightBatchFrom_) {
    heightBatchFrom_ = std::min(*heightBatchFrom_, Row);
  } else {
    LayRowsFrom(Row);
  }
  UpdateControlPos();
  // Runs only when the row went from hidden to shown or back; a change between two positive
  // heights does not need it.
  if (WasHidden != (rowRecords_.Height(Row) == 0)) RecalculateLine(Row, true);
  // The event fires for each row at once, even within a batch. A handler there still meets the old
  // bottoms, because LayRowsFrom runs when the batch ends.
  if (!silentSizing_ && OnRowHeightChanged) OnRowHeightChanged(this, Row);
}

// ---------------------------------------------------------------------------------------------
// Margins and spaces

void TCustomQelGrid::InternalSetMargin(int& Margin, int Value, bool PlaceTitles) {
  if (Value < 0 || Value == Margin || gridType_ != gtInvoice) return;
  Margin = Value;
  SetWidthHeight();
  if (PlaceTitles) UpdateTitlePanelSize();
  CalViewRegion();
  Invalidate();
  UpdateControlPos();
}

void TCustomQelGrid::SetMargin(int& Margin, double& Phy, int Value, bool Horizontal,
                               bool PlaceTitles) {
  if (Value < 0 || Value == Margin || gridType_ != gtInvoice) return;
  // The physical value has to be set here, because InternalSetMargin knows only the pixel margin.
  Phy = Horizontal ? ToUnitX(Value) : ToUnitY(Value);
  InternalSetMargin(Margin, Value, PlaceTitles);
}

void TCustomQelGrid::SetPhyMargin(int& Margin, double& Phy, double Value, bool Horizontal,
                                  bool PlaceTitles) {
  if (Value < 0 || gridType_ != gtInvoice) return;
  // Stored before the pixel comparison: a change too small to move the margin by a pixel is still
  // remembered, although InternalSetMargin then returns without a layout.
  Phy = Value;
  InternalSetMargin(Margin, Horizontal ? FromUnitX(Value) : FromUnitY(Value), PlaceTitles);
}

void TCustomQelGrid::SetLeftMargin(int V) { SetMargin(leftMargin_, phyLeftMargin_, V, true, true); }
void TCustomQelGrid::SetTopMargin(int V) { SetMargin(topMargin_, phyTopMargin_, V, false, true); }
void TCustomQelGrid::SetRightMargin(int V) {
  SetMargin(rightMargin_, phyRightMargin_, V, true, false);
}
void TCustomQelGrid::SetBottomMargin(int V) {
  SetMargin(bottomMargin_, phyBottomMargin_, V, false, false);
}
void TCustomQelGrid::SetPhyLeftMargin(double V) {
  SetPhyMargin(leftMargin_, phyLeftMargin_, V, true, true);
}
void TCustomQelGrid::SetPhyTopMargin(double V) {
  SetPhyMargin(topMargin_, phyTopMargin_, V, false, true);
}
void TCustomQelGrid::SetPhyRightMargin(double V) {
  SetPhyMargin(rightMargin_, phyRightMargin_, V, true, false);
}
void TCustomQelGrid::SetPhyBottomMargin(double V) {
  SetPhyMargin(bottomMargin_, phyBottomMargin_, V, false, false);
}

// Bar SB_HORZ or SB_VERT: a left or top space moves the page origin and scrolls back; -1 for
// the right and bottom spaces, which move nothing.
void TCustomQelGrid::SetSpace(int& Space, int Value, int Bar) {
  if (Value < 0 || Value == Space || gridType_ != gtInvoice) return;
  Space = Value;
  // Without a window handle SetPosition returns at once, so the origin is set here first. With a
  // handle, SetPosition works it out again from the new space.
  if (Bar == SB_HORZ) pageOriginX_ = Value;
  if (Bar == SB_VERT) pageOriginY_ = Value;
  if (Bar >= 0) SetPosition(0, Bar);
  SetWidthHeight();
  CalViewRegion();
  if (Bar >= 0) UpdateTitlePanelSize();
  Invalidate();
  UpdateControlPos();
}

void TCustomQelGrid::SetLeftSpace(int V) { SetSpace(leftSpace_, V, SB_HORZ); }
void TCustomQelGrid::SetTopSpace(int V) { SetSpace(topSpace_, V, SB_VERT); }
void TCustomQelGrid::SetRightSpace(int V) { SetSpace(rightSpace_, V, -1); }
void TCustomQelGrid::SetBottomSpace(int V) { SetSpace(bottomSpace_, V, -1); }

// ---------------------------------------------------------------------------------------------
// Unit, default sizes, view scale, zoom

// The physical sizes follow the sizes at 100 %, whatever the view scale: converting what is
// displayed would store zoomed sizes and print them wrong.
void TCustomQelGrid::SetUnitType(TUnitType Value) {
  if (Value == unitType_) return;
  unitType_ = Value;
  for (int c = 0; c < columnList_.Count(); ++c) {
    TQelColumn* column = Columns(c);
    const double phy = ToUnitX(column->BaseWidth());
    // Base and displayed widths stay as they are. A hidden column keeps 0 as its current physical
    // width and takes the converted one as the width to come back with.
    column->StoreWidths(column->BaseWidth(), column->Width(), column->Visible() ? phy : 0, phy);
  }
  rowRecords_.ForEach([this](TRowRecord& r) {
    r.SavedPhyHeight = ToUnitY(r.BaseHeight);
    r.PhyHeight = r.Visible ? r.SavedPhyHeight : 0;
  });
  phyLeftMargin_ = ToUnitX(leftMargin_);
  phyRightMargin_ = ToUnitX(rightMargin_);
  phyTopMargin_ = ToUnitY(topMargin_);
  phyBottomMargin_ = ToUnitY(bottomMargin_);
}

void TCustomQelGrid::SetDefaultColWidth(int Value) {
  if (Value < 1 || Value == defaultColWidth_) return;
  TUpdateLock lock(*this);
  for (int c = 0; c < columnList_.Count(); ++c) {
    TQelColumn* column = Columns(c);
    const double phy = ToUnitX(Value);
    // Only columns still at the old default follow the new one. At a view scale of 100, changing
    // 60 to 80 moves a column of 60 and leaves one of 75. The test for a positive width keeps
    // hidden columns out when a tiny scale rounds the old default to 0.
    if (column->Width() == Scaled(defaultColWidth_) && column->Width() > 0)
      column->StoreWidths(Value, Scaled(Value), phy, phy);
    else if (column->Width() == 0)
      column->StoreWidths(Value, 0, column->PhyWidth(), phy);
  }
  CalTotalWH(2, 0);
  CalWidth(0);
  lock.End();
  // Stored last, because the loop above compares against the old default.
  defaultColWidth_ = Value;
}

void TCustomQelGrid::SetDefaultRowHeight(int Value) {
  if (Value < 1 || Value == defaultRowHeight_) return;
  TUpdateLock lock(*this);
  bool changed = false;
  rowRecords_.ForEach([&](TRowRecord& r) {
    if (r.Height > 0 && r.Height == Scaled(defaultRowHeight_)) {
      // The whole record is replaced, so whatever else the row's record held starts afresh too.
      r = NewRow(Value);
      changed = true;
    } else if (r.Height == 0) {
      // A hidden row stays hidden and takes the new default as the height it returns with.
      r.BaseHeight = Value;
      r.SavedPhyHeight = ToUnitY(Value);
      changed = true;
    }
  });
  if (changed) {
    CalTotalWH(1, 0);
    CalHeight(0);
  }
  lock.End();
  defaultRowHeight_ = Value;
}

void TCustomQelGrid::SetViewScale(int Value) {
  if (Value < 1 || Value == viewScale_) return;
  HideCustomCopyPanel();
  RestoreFocus();
  viewScale_ = Value;
  rowRecords_.ForEach([this](TRowRecord& r) {
    // Scaling starts from the base height, not the displayed one, so rounding does not pile up: 18
    // shows as 2 at 10 % and as 18 again at 100 %.
    if (r.Height > 0) r.Height = Scaled(r.BaseHeight);
    r.AutoHeightDone = false;
  });
  for (int c = 0; c < columnList_.Count(); ++c) {
    TQelColumn* column = Columns(c);
    if (column->Width() > 0)
      column->StoreWidths(column->BaseWidth(), Scaled(column->BaseWidth()), column->PhyWidth(),
                          column->RestorePhyWidth());
  }
  CalTotalWH(0, 0);
  // Under automatic heights or an update lock only the edges are brought up to date here; page,
  // scroll range and painting are skipped.
  if (!inAutoHeight_ && updateCount_ == 0) {
    SetWidthHeight();
    CalViewRegion();
    GetPages();
    if (Visible()) {
      UpdateTitlePanelSize();
      UpdatePanelRect(1, ClientRect());
      SetRedraw(true);
      Invalidate();
    }
    zooming_ = true;
    UpdateControlPosAndSize();
    zooming_ = false;
  } else if (updateCount_ > 0) {
    rowHeightsChanged_ = true;
  }
  // The title strips scale with the view too, and their size sets the left and top spaces, so this
  // runs whichever branch was taken.
  ChangeTitleWH();
  if (OnViewScaleChange) OnViewScaleChange(this);
}

// A hidden row or column keeps the size it comes back with, but prints as nothing. The rows from
// where every row answers the common row record share one height, so a grid of a million default
// rows is laid out in a step.
void TCustomQelGrid::SetZoom(int Value) {
  zoom_ = Value;
  // The edges go into the lists of the time before, so that laying a grid out again for the
  // next pagination takes no memory anew. They stand for no table until they are whole.
  TPrintEdges& edges = printEdges_;
  // No table has -1 rows. If filling the lists throws, PrintEdges finds the counts different and
  // lays the edges out again.
  edges.Rows = edges.Cols = -1;
  edges.HeldBottoms.clear();
  edges.ColRights.clear();
  edges.CommonHeight = 0;
  const auto rowHeight = [&](int Row) {
    const TRowRecord& record = rowRecords_.Peek(Row);
    return ZoomedLine(record.Visible, record.BaseHeight, Value);
  };
  const auto colWidth = [&](int Col) {
    const TQelColumn* column = Columns(Col);
    return ZoomedLine(column->Visible(), column->BaseWidth(), Value);
  };
  // Rows before held get an edge of their own; the rest need only their common height. A grid of
  // default rows alone has held 0 and an empty list.
  const int held = std::min(rowRecords_.CommonFrom(), rows_);
  const std::int64_t common = held < rows_ ? rowHeight(held) : 0;
  edges.Fits = AppendEdges(edges.HeldBottoms, held, rowHeight) && AppendEdges(edges.ColRights, cols_, colWidth);
  if (edges.Fits && common > 0) {
    // Dividing the room left tests the fit without forming a product that is too large. With no
    // held rows and a common height of 20, 2147483647 / 20 allows 107374182 rows.
    const std::int64_t room = INT_MAX - std::int64_t(held == 0 ? 0 : edges.HeldBottoms.back());
    edges.Fits = rows_ - held <= room / common;
  }
  if (edges.Fits) {
    edges.CommonHeight = static_cast<int>(common);
  } else {
    // Partly filled lists are dropped, so that no edge can be read from a layout that stopped
    // halfway.
    edges.HeldBottoms.clear();
    edges.ColRights.clear();
  }
  // Set even when the edges do not fit: PrintEdges can then throw straight away instead of summing
  // the whole grid again on each call.
  edges.Rows = rows_;
  edges.Cols = cols_;
}

const TCustomQelGrid::TPrintEdges& TCustomQelGrid::PrintEdges() {
  // Edges are laid out on demand, when the table's counts no longer match those they were built
  // for.
  if (printEdges_.Rows != rows_ || printEdges_.Cols != cols_) SetZoom(zoom_);
  if (!printEdges_.Fits)
    throw EQelError(
        QStringLiteral("The grid is too large to print at a print zoom of %1%; lower the print zoom").arg(zoom_));
  return printEdges_;
}

int TCustomQelGrid::TPrintEdges::RowBottom(int Row) const {
  if (Row < 0 || Row >= Rows) return 0;
  const int held = static_cast<int>(HeldBottoms.size());
  if (Row < held) return HeldBottoms[static_cast<std::size_t>(Row)];
  // Rows past the held ones are computed. With held bottoms 20 and 50 and a common height of 18,
  // row 4 ends at 50 + 3 * 18 = 104. SetZoom has checked that the last row's bottom fits an int.
  return (held == 0 ? 0 : HeldBottoms.back()) + (Row - held + 1) * CommonHeight;
}

// ---------------------------------------------------------------------------------------------
// Looks

void TCustomQelGrid::ResetPageOrigin() {
  // The plain assignments serve a grid without a window, where SetPosition does nothing.
  pageOriginX_ = leftSpace_;
  pageOriginY_ = topSpace_;
  SetPosition(0, SB_HORZ);
  SetPosition(0, SB_VERT);
}

void TCustomQelGrid::SetGridType(TGridType Value) {
  if (Value == gridType_) return;
  const TGridType old = gridType_;
  // The type must change before the calls at the end, several of which branch on gridType_.
  gridType_ = Value;
  if (Value != gtInvoice) {
    // Only leaving the invoice look resets the background; a switch between two other types keeps
    // the colour in use.
    if (old == gtInvoice) backColor_ = clWhite;
    leftMargin_ = topMargin_ = rightMargin_ = bottomMargin_ = 0;
    phyLeftMargin_ = phyTopMargin_ = phyRightMargin_ = phyBottomMargin_ = 0.0;
    // Outside the invoice look the left and top spaces are the room the title strips take, at the
    // view scale.
    leftSpace_ = Scaled(titleWidth_);
    topSpace_ = Scaled(titleHeight_);
    rightSpace_ = bottomSpace_ = 0;
  } else {
    backColor_ = clAppWorkSpace;
    leftMargin_ = topMargin_ = rightMargin_ = bottomMargin_ = kInvoiceMargin;
    phyLeftMargin_ = phyRightMargin_ = ToUnitX(kInvoiceMargin);
    phyTopMargin_ = phyBottomMargin_ = ToUnitY(kInvoiceMargin);
    leftSpace_ = topSpace_ = rightSpace_ = bottomSpace_ = kInvoiceSpace;
    // UpdateTitlePanelSize returns at once for an invoice, so the strips have to be collapsed
    // here.
    rowTitlePanel_->SetWidth(0);
    colTitlePanel_->SetWidth(0);
  }
  ResetPageOrigin();
  SetWidthHeight();
  UpdateTitlePanelSize();
  CalViewRegion();
  Invalidate();
  UpdateControlPos();
}

void TCustomQelGrid::SetOptions(TQelGridOptions Value) {
  const auto bit = [](TQelGridOption o) { return GridOptionBit(o); };
  // The filter bit is dropped before the comparison, so asking a grouped grid for the filter alone
  // counts as no change.
  if (Side().Grouped()) Value &= ~bit(qgoShowFilter);
  if (Value == options_) return;
  HideEditor();
  // The exclusive or leaves the bits that differ, and each block below acts only on its own.
  const TQelGridOptions old = options_, changed = Value ^ old;
  options_ = Value;
  bool repaint = false;
  if (changed & bit(qgoShadow)) {
    ResetPageOrigin();
    SetWidthHeight();
    CalViewRegion();
    UpdateControlPos();
    repaint = true;
  }
  if (changed & (bit(qgoShowColIndex) | bit(qgoShowFilter) | bit(qgoSorting))) UpdatePanel(2);
  if (changed & bit(qgoShowExcelTitle)) {
    const bool on = Value & bit(qgoShowExcelTitle);
    // Switching the titles on or off overwrites sizes set earlier through SetTitleWidth and
    // SetTitleHeight.
    titleWidth_ = on ? 40 : 0;
    titleHeight_ = on ? 20 : 0;
    ChangeTitleWH();
  }
  if ((changed & bit(qgoEditing)) && editing_) HideEditor();
  if (changed & bit(qgoRowSelect)) {
    RestoreFocus();
    ClearSelection();
    Side().SelectRow();
    repaint = true;
  }
  if (changed & bit(qgoShowHintSymbol)) repaint = true;
  // Only switching the option on recalculates; switching it off leaves the results as they stand.
  if ((Value & ~old) & bit(qgoAutoCalFormula)) {
    UpdateFormula(false);
    repaint = true;
  }
  // Tests old and new together, not the difference: while this option is on, before or after, a
  // change to another option repaints too.
  if ((old | Value) & bit(qgoAlwaysShowButton)) repaint = true;
  if (repaint) Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Title strips

void TCustomQelGrid::SetTitleWidth(int Value) {
  if (Value == titleWidth_) return;
  titleWidth_ = std::max(Value, 0);
  ChangeTitleWH();
}

void TCustomQelGrid::SetTitleHeight(int Value) {
  if (Value == titleHeight_) return;
  titleHeight_ = std::max(Value, 0);
  ChangeTitleWH();
}

// Extra: what the panels reach past the client area; without a title the strip's panel can
// be made 0 wide (or high) rather than a one-pixel line.
void TCustomQelGrid::PlaceTitlePanels(int RowPanelHeightExtra, int ColPanelWidthExtra,
                                      bool ZeroWhenNoTitle) {
  const int w = Scaled(titleWidth_), t = Scaled(titleHeight_);
  const TRect client = TWinControl::ClientRect();
  // The extra pixel is for the strip's border line. Titles of 40 by 20 at 100 % give a row strip
  // 41 wide that starts at y 20, and a column strip 21 high.
  const int rowWidth = ZeroWhenNoTitle && titleWidth_ <= 0 ? 0 : w + 1;
  const int colHeight = ZeroWhenNoTitle && titleHeight_ <= 0 ? 0 : t + 1;
  rowTitlePanel_->SetBounds(0, t, rowWidth, client.Height() - t + RowPanelHeightExtra);
  colTitlePanel_->SetBounds(0, 0, client.Width() + ColPanelWidthExtra, colHeight);
}

void TCustomQelGrid::ChangeTitleWH() {
  if (gridType_ == gtInvoice) return;
  leftSpace_ = Scaled(titleWidth_);
  topSpace_ = Scaled(titleHeight_);
  rightSpace_ = bottomSpace_ = 0;
  // Needs the new spaces, since the page origin is worked out from them.
  ResetPageOrigin();
  PlaceTitlePanels(0, 0, false);
  layoutChanging_ = true;
  UpdateScrollRange();
  layoutChanging_ = false;
  // The scroll range may just have shown or hidden a bar, so the strips are placed again over the
  // client size that results.
  UpdateTitlePanelSize();
  CalViewRegion();
  Invalidate();
}

void TCustomQelGrid::UpdateTitlePanelSize() {
  if (gridType_ == gtInvoice || !rowTitlePanel_) return;
  PlaceTitlePanels(3, 3, true);
  // An open editor is brought up to date with the new layout.
  if (editing_) Side().UpdateEdit();
}

void TCustomQelGrid::UpdatePanel(int Kind) {
  TInnerPanel* panel = Kind == 1 ? rowTitlePanel_ : colTitlePanel_;
  if (!panel || !panel->TWinControl::HandleAllocated()) return;
  const TRect r = Kind == 1 ? TRect(0, 0, panel->Width(), Height())
                            : TRect(0, 0, Width(), panel->Height());
  qel::InvalidateRect(panel->Handle(), &r, true);
}

void TCustomQelGrid::UpdatePanelRect(int Panel, const TRect& Rect) {
  if (scrolling_) return;
  TInnerPanel* panel = Panel == 1 ? rowTitlePanel_ : colTitlePanel_;
  if (!panel || !panel->TWinControl::HandleAllocated()) return;
  const int t = Scaled(titleHeight_);
  // Rect is in the grid's client coordinates, but the row strip starts below the column strip, so
  // its height comes off: with a strip of 20, rows from 100 to 200 become 80 to 182.
  TRect band = Panel == 1 ? TRect(0, Rect.Top - t, panel->Width(), Rect.Bottom + 2 - t)
                          : TRect(Rect.Left, 0, Rect.Right + 1, panel->Height());
  // The band is cut to one pixel around the panel, which keeps a rectangle far outside the strip
  // from being passed on.
  band.Left = std::max(band.Left, -1);
  band.Top = std::max(band.Top, -1);
  band.Right = std::min(band.Right, panel->Width() + 1);
  band.Bottom = std::min(band.Bottom, panel->Height() + 1);
  qel::InvalidateRect(panel->Handle(), &band, false);
}

// ---------------------------------------------------------------------------------------------
// Scroll positions: the page origin is the space minus the position

int TCustomQelGrid::Position(int Bar) {
  return TWinControl::HandleAllocated() ? GetScrollPos(Handle(), Bar) : 0;
}

int TCustomQelGrid::GetRang(int Bar) {
  if (!TWinControl::HandleAllocated()) return 0;
  int lo = 0, hi = 0;
  GetScrollRange(Handle(), Bar, &lo, &hi);
  return hi;
}

int TCustomQelGrid::RealRange(int Bar) { return GetRang(Bar) + 1; }

void TCustomQelGrid::SetPosition(int Pos, int Bar) {
  if (!TWinControl::HandleAllocated()) return;
  // The limit is one past the top of the range, so the system may still settle on a smaller
  // position than the one asked for.
  Pos = std::max(std::min(Pos, RealRange(Bar)), 0);
  if (Pos != Position(Bar)) SetScrollPos(Handle(), Bar, Pos, true);
  // The origin is taken from the position read back, not from Pos, so it matches what the bar
  // really shows. A space of 40 at position 100 puts the origin at -60.
  if (Bar == SB_HORZ)
    pageOriginX_ = leftSpace_ - Position(Bar);
  else
    pageOriginY_ = topSpace_ - Position(Bar);
}

void TCustomQelGrid::UpdateScrollRange() {
  // Setting a range can resize the window and lead back here; the flag stops that inner call while
  // the passes below are running.
  if (firstShowPending_ || inScrollRangeUpdate_ || !TWinControl::HandleAllocated()) return;
  inScrollRangeUpdate_ = true;
  // A bar that appears or vanishes changes the client size, and with it the other bar's
  // range: one more pass over the new size settles both.
  for (int pass = 0; pass < 2; ++pass) {
    const TRect client = TWinControl::ClientRect();
    // The range is what does not fit: spaces of 10 on both sides of a page of 800 in a client
    // width of 600 leave 220 to scroll. A page that fits gives 0.
    const int horz = std::max(0, leftSpace_ + pageWidth_ + rightSpace_ - client.Width());
    const int vert = std::max(0, topSpace_ + pageHeight_ + bottomSpace_ - client.Height());
    if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth)
      SetScrollRange(Handle(), SB_HORZ, 0, horz, true);
    if (scrollBars_ == ssVertical || scrollBars_ == ssBoth)
      SetScrollRange(Handle(), SB_VERT, 0, vert, true);
    if (TWinControl::ClientRect() == client) break;
  }
  // A smaller range can pull the scroll position in, so both origins are worked out again before
  // the visible region is.
  pageOriginX_ = leftSpace_ - Position(SB_HORZ);
  pageOriginY_ = topSpace_ - Position(SB_VERT);
  inScrollRangeUpdate_ = false;
  CalViewRegion();
}

}  // namespace qel
