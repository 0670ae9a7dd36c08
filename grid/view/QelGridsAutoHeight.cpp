// Automatic row height: measuring what a position's text needs, fitting a row, a column's rows
// or the whole grid to it; the size read-outs of line dragging and the style dialog entries.
#include <algorithm>

#include "foundation/QelConsts.h"
#include "foundation/QelUtils.h"
#include "graphics/QelUtilsCanvas.h"
#include "grid/model/CellData.h"
#include "grid/model/CellInfo.h"
#include "grid/view/GridTextAttrs.h"
#include "grid/view/QelGrids.h"
#include "platform/core/SysUtils.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Canvas.h"

namespace qel {
namespace {

// The attributes that decide how high a position's text stands.
struct TMeasureAttrs {
  TTextMargins Margins;
  TAlignment Align;
  bool VerticalText;
  bool ShrinkToFit;
  int FontAngle;
  int Space;
  TCellType CellType;
};

template <typename Source>
TMeasureAttrs MeasureAttrsOf(const Source& S, const TCellData& Data) {
  TMeasureAttrs a{TextMarginsOf(S, Data), S.Alignment(),         S.VerticalText(),
                  S.ShrinkToFit(),        S.FontAngle(),         S.VerticalTextSpace(),
                  S.CellType()};
  if (Data.TestSet(cdAlignment)) a.Align = Data.Alignment();
  if (Data.TestSet(cdVerticalText)) a.VerticalText = Data.VerticalText();
  if (Data.TestSet(cdShrinkToFit)) a.ShrinkToFit = Data.ShrinkToFit();
  if (Data.TestSet(cdFontAngle)) a.FontAngle = Data.FontAngle();
  if (Data.TestSet(cdVerticalTextSpace)) a.Space = Data.VerticalTextSpace();
  return a;
}

bool HasButton(TCellType Type) {
  return Type == ctCombo || Type == ctButton || Type == ctDate || Type == ctSpinEdit;
}

// Characters one under the other, Space apart.
int VerticalHeight(TCanvas* Canvas, const WideString& Text, int Space) {
  int height = 0;
  for (const TVerticalChar& c : VerticalChars(Canvas, Text)) height += c.Size.cy + Space;
  return height - Space;
}

// Text wrapped at the width of Rect, or turned by Angle on one line.
int HorizontalHeight(TCanvas* Canvas, const WideString& Text, TRect Rect, TAlignment Align, int Angle) {
  if (Angle % 360 != 0) {
    int width = Canvas->TextWidth(Text), height = Canvas->TextHeight(Text), x = 0, y = 0;
    GetRotatedFontWidthHeight(width, height, Angle, y, x);
    return height;
  }
  if (Rect.Left >= Rect.Right) Rect.Right = Rect.Left + 2;
  return DrawText(Canvas, Text, Rect,
                  DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | HorizontalFlag(Align));
}

WideString SizeInfo(TQelStringId Label, int Pixels, TUnitType Unit, double Millimetres, double Inches) {
  if (Unit == utPixel)
    return Format(QStringLiteral("%s%d %s"), {LoadResString(Label), Pixels, LoadResString(SPixelLabel)});
  const bool mm = Unit == utMillimeter;
  return Format(QStringLiteral("%s%.2f %s (%d %s)"),
                {LoadResString(Label), mm ? Millimetres : Inches,
                 LoadResString(mm ? SMillimeterLabel : SInchLabel), Pixels, LoadResString(SPixelLabel)});
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Measuring one position

TCanvas* TCustomQelGrid::MeasureCanvas() {
  if (!measureBitmap_) {
    measureBitmap_ = std::make_unique<TBitmap>();
    measureBitmap_->SetSize(1, 1);
  }
  return measureBitmap_->Canvas();
}

// Heights are measured in the layout of 100 %, then scaled: a row shows its stored height at
// the view scale, so fitting it at any scale must store what fitting at 100 % stores. Fonts
// scale less than linearly, so the zoomed text fits what the scaled height gives it.
int TCustomQelGrid::GetRowAutoHeight(int Row, int Col, const WideString& Text) {
  const int least = Scaled(defaultRowHeight_);
  if (ErrorRowCol(Row, Col)) return least;
  TCellInfo* cell = cellStore_.Get(Row * cols_ + Col);
  TRect rect = GetCellRect(Row, Col);
  if (cell) cell->GetRect(rect);
  if (rect.Width() <= 0 || rect.Height() <= 0) return least;
  int width = 0, otherRows = 0;
  BaseArea(Row, Col, width, otherRows);
  if ((cell ? cell->CellType() : Columns(Col)->CellType()) == ctRichEdit)
    return std::max(Scaled(RichTextHeight(Row, Col, width)), least);
  return std::max(Scaled(MeasuredTextHeight(Row, Col, cell, Text, width) - otherRows), least);
}

// The width of the position's merged area at 100 %, and the height the area's other rows
// give it; hidden rows and columns give nothing.
void TCustomQelGrid::BaseArea(int Row, int Col, int& Width, int& OtherRows) {
  const TCellInfo* cell = cellStore_.Get(Row * cols_ + Col);
  if (cell && !cell->NeedDraw() && cell->MergeRow() >= 0)
    cell = cellStore_.Get(cell->MergeRow() * cols_ + cell->MergeCol());
  const int top = cell ? cell->Row() : Row, left = cell ? cell->Col() : Col;
  Width = OtherRows = 0;
  for (int c = left; c < left + (cell ? cell->Cols() : 1) && c < cols_; ++c)
    Width += Columns(c)->ShownBaseWidth();
  for (int r = top; r < top + (cell ? cell->Rows() : 1) && r < rows_; ++r) {
    const TRowRecord record = rowRecords_.Get(r);
    if (r != Row && record.Height > 0) OtherRows += record.BaseHeight;
  }
}

int TCustomQelGrid::MeasuredTextHeight(int Row, int Col, const TCellInfo* Cell, const WideString& Text,
                                       int Width) {
  lookupCellData_->Init();
  if (OnGetCellDataEvent) OnGetCellDataEvent(this, Row, Col, lookupCellData_.get());
  const TCellData& data = *lookupCellData_;
  const TMeasureAttrs a = Cell ? MeasureAttrsOf(*Cell, data) : MeasureAttrsOf(*Columns(Col), data);
  TCanvas* canvas = MeasureCanvas();
  canvas->Font().Assign(Cell && Cell->OwnFont() ? *Cell->OwnFont() : *Font());
  data.ApplyFont(canvas->Font());
  const int margins = a.Margins.Top + a.Margins.Bottom;
  if (a.VerticalText && !a.ShrinkToFit) return margins + VerticalHeight(canvas, Text, a.Space);
  const bool button = (options_ & GridOptionBit(qgoAlwaysShowButton)) && HasButton(a.CellType);
  const TRect room(a.Margins.Left, 0, Width - a.Margins.Right - (button ? vertScrollBarWidth_ : 0), 0);
  return margins + HorizontalHeight(canvas, Text, room, a.Align, a.FontAngle);
}

// ---------------------------------------------------------------------------------------------
// Fitting rows

// A position fitted automatically: a cell that is not covered by a merged area and has
// AutoHeight, or a position without a cell whose column has it.
bool TCustomQelGrid::FitsAutoHeight(int Row, int Col) {
  if (const TCellInfo* cell = cellStore_.Get(Row * cols_ + Col))
    return cell->NeedDraw() && cell->AutoHeight();
  const TQelColumn* column = Columns(Col);
  return column && column->AutoHeight();
}

int TCustomQelGrid::LargestAutoHeight(int Row, const std::function<bool(int Col)>& Measured,
                                      int& Column) {
  int largest = 0;
  Column = -1;
  for (int c = 0; c < cols_; ++c) {
    if (!Measured(c)) continue;
    const int height = GetRowAutoHeight(Row, c, CellDisplayText(Row, c));
    if (Column < 0 || height > largest) {
      largest = height;
      Column = c;
    }
  }
  return largest;
}

bool TCustomQelGrid::CalAutoHeight_Row(int Row) {
  if (ErrorRow(Row)) return false;
  const TRowRecord record = rowRecords_.Get(Row);
  if (record.Height == 0 || record.AutoHeightDone) return false;
  int column = -1;
  const int largest = LargestAutoHeight(Row, [&](int c) { return FitsAutoHeight(Row, c); }, column);
  const bool changed = column >= 0 && largest != record.Height;
  if (changed) SetRowHeight2(Row, largest);
  // A row without a fitted position is asked again next time, which costs little, rather than
  // held for a mark: the rows of a large bound grid stay unheld while they are only looked at.
  if (column >= 0) rowRecords_.Hold(Row).AutoHeightDone = true;
  return changed;
}

// Fits every shown row, to its position in Col, or to all its positions for a negative Col.
// Hidden rows stay hidden: the user or a filter hid them.
bool TCustomQelGrid::FitRows(int Col) {
  ++updateCount_;
  inAutoHeight_ = true;
  bool changed = false;
  for (int r = 0; r < rows_; ++r) {
    if (rowRecords_.Height(r) == 0) continue;
    int column = -1;
    const int height = LargestAutoHeight(
        r, [&](int c) { return (Col < 0 || c == Col) && FitsAutoHeight(r, c); }, column);
    if (column >= 0 && height != rowRecords_.Height(r)) {
      SetRowHeight2(r, height);
      changed = true;
    }
  }
  --updateCount_;
  inAutoHeight_ = false;
  CalTotalWH(1, 0);
  UpdatePageHeight();
  return changed;
}

bool TCustomQelGrid::CalAutoHeight_Col(int Col) { return !ErrorCol(Col) && FitRows(Col); }

void TCustomQelGrid::CalAutoHeight() {
  TUpdateLock lock(*this);
  FitRows(-1);
  lock.End();
}

int TCustomQelGrid::GetMaxRowAutoHeightIndex(int Row) {
  if (ErrorRow(Row)) return -1;
  int column = -1;
  LargestAutoHeight(Row, [&](int c) {
    const TCellInfo* cell = cellStore_.Get(Row * cols_ + c);
    if (cell && cell->NeedDraw()) return true;
    const TQelColumn* own = Columns(c);
    return own && own->AutoHeight();
  }, column);
  return column;
}

// ---------------------------------------------------------------------------------------------
// Read-outs and dialogs

WideString TCustomQelGrid::WidthInfo(int Width) const {
  return SizeInfo(SWidthLabel, Width, unitType_, PixelToXmm(Width), PixelToXInch(Width));
}

WideString TCustomQelGrid::HeightInfo(int Height) const {
  return SizeInfo(SHeightLabel, Height, unitType_, PixelToYmm(Height), PixelToYInch(Height));
}

bool TCustomQelGrid::IsFormulaText(const WideString& Text) { return qel::IsFormulaText(Text); }

void TCustomQelGrid::CellSetting(int Row, int Col) {
  if (ErrorRowCol(Row, Col)) return;
  HideCustomCopyPanel();
  Side().EditCellStyle(Row, Col);
}

void TCustomQelGrid::ColumnSetting(int Col) {
  if (ErrorCol(Col)) return;
  HideCustomCopyPanel();
  Side().EditColumnStyle(Columns(Col));
}

}  // namespace qel
