// TQelColumn: widths in pixels and in the grid's unit, hiding and showing, automatic width.
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "grid/model/CellData.h"
#include "grid/model/CellInfo.h"
#include "grid/model/CellList.h"
#include "grid/model/GridServices.h"
#include "grid/model/QelColumn.h"
#include "grid/model/QelColumnTitle.h"
#include "platform/core/Types.h"
#include "platform/drawing/Bitmap.h"

namespace qel {
namespace {

constexpr double kMillimetresPerInch = 25.4;
// AutoWidth widens a wrapped text by this many pixels per try.
constexpr int kAutoWidthStep = 3;
// No column gets wider by AutoWidth than this, whatever a cell's height.
constexpr int kAutoWidthCap = 32767;
constexpr int kTitlePadding = 4;

// The widest line of a text whose lines end at CR LF (the text after the last CR LF included).
int WidestLine(TCanvas& canvas, const WideString& text) {
  int widest = 0;
  for (const QString& line : text.split(QStringLiteral("\r\n")))
    widest = std::max(widest, canvas.TextWidth(line));
  return widest;
}

// The height of text laid out with word breaks in a rectangle of the given width.
int WrappedHeight(TCanvas& canvas, const WideString& text, int width) {
  TRect r = Rect(0, 0, width, 0);
  return DrawText(&canvas, text, r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
}

int SingleLineWidth(TCanvas& canvas, const WideString& text) {
  TRect r = Rect(0, 0, 0, 0);
  DrawText(&canvas, text, r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  return r.Width();
}

// The font at the grid's view scale.
void ZoomFont(TFont& font, int viewScale) {
  font.SetSize(std::max(1, MulDiv(font.Size(), viewScale, 100)));
}

// The font and text attributes of one position, as painting would use them: the cell's (or the
// column's) values, overridden by what OnGetCellData set.
struct TMeasureAttrs {
  bool VerticalText;
  int FontAngle;
  int LMargin;
  int RMargin;
  bool WordWrap;
  bool AutoHeight;
  TValueType ValueType;
  bool ShowCurrencyLine;
};

template <typename Source>
TMeasureAttrs AttrsOf(const Source& s) {
  return {s.VerticalText(), s.FontAngle(),  s.TextLMargin(), s.TextRMargin(),
          s.WordWrap(),     s.AutoHeight(), s.ValueType(),   s.ShowCurrencyLine()};
}

void ApplyCellData(TMeasureAttrs& a, TFont& font, const TCellData& d) {
  if (d.TestSet(cdVerticalText)) a.VerticalText = d.VerticalText();
  if (d.TestSet(cdFontAngle)) a.FontAngle = d.FontAngle();
  if (d.TestSet(cdTextLMargin)) a.LMargin = d.TextLMargin();
  if (d.TestSet(cdTextRMargin)) a.RMargin = d.TextRMargin();
  if (d.TestSet(cdWordWrap)) a.WordWrap = d.WordWrap();
  if (d.TestSet(cdShowCurrencyLine)) a.ShowCurrencyLine = d.ShowCurrencyLine();
  d.ApplyFont(font);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Units

int TQelColumn::ScaledWidth(int baseWidth) const {
  return static_cast<int>(Round(static_cast<double>(baseWidth) * grid_->ViewScale() / 100.0));
}

int TQelColumn::PhysicalToPixels(double value) const {
  switch (grid_->UnitType()) {
    case utMillimeter:
      return grid_->XmmToPixel(value);
    case utInch:
      return grid_->XInchToPixel(value);
    case utPixel:
      break;
  }
  return static_cast<int>(Round(value));
}

double TQelColumn::PixelsToPhysical(int pixels) const {
  const double inches = static_cast<double>(pixels) / TFont::PixelsPerInch;
  switch (grid_->UnitType()) {
    case utMillimeter:
      return inches * kMillimetresPerInch;
    case utInch:
      return inches;
    case utPixel:
      break;
  }
  return pixels;
}

IColumnLayout* TQelColumn::Layout() const { return dynamic_cast<IColumnLayout*>(grid_); }

// A shown grid repaints what moved with this column's right edge: from its left edge on, its
// title strip with it; everything, both strips too, when row heights changed with it.
void TQelColumn::RepaintFromLeftEdge(bool RowHeightChanged) {
  if (grid_->UpdateCount() != 0 || !GridShowing()) return;
  const TRect client = grid_->ClientRect();
  grid_->UpdateTitlePanelSize();
  TRect changed = client;
  if (RowHeightChanged) {
    grid_->UpdatePanelRect(2, client);
    grid_->UpdatePanelRect(1, client);
  } else {
    changed = Rect(LeftEdge(), client.Top, client.Right, client.Bottom);
    grid_->UpdatePanelRect(2, changed);
  }
  Layout()->SetRedraw(true);
  grid_->InvalidateRect(changed, false);
}

bool TQelColumn::GridShowing() const {
  const IColumnLayout* layout = Layout();
  return layout && layout->Showing();
}

// ---------------------------------------------------------------------------------------------
// Widths

void TQelColumn::SetWidth(int Value) {
  if (Value == ShownBaseWidth() || !Layout() || !Layout()->HandleAllocated()) return;
  grid_->HideCustomCopyPanel();
  phyWidth_ = std::max(0.0, PixelsToPhysical(Value));
  restorePhyWidth_ = phyWidth_;
  InternalSetWidth(Value);
}

void TQelColumn::SetPhyWidth(double Value) {
  phyWidth_ = std::max(0.0, Value);
  restorePhyWidth_ = phyWidth_;
  InternalSetWidth(PhysicalToPixels(phyWidth_));
}

void TQelColumn::InternalSetWidth(int Value) {
  if (Value == ShownBaseWidth() || !Layout() || !Layout()->HandleAllocated()) return;
  grid_->HideCustomCopyPanel();
  const bool wasHidden = width_ == 0;
  grid_->RestoreFocus();
  if (Value > 0) visible_ = true;
  baseWidth_ = std::max(0, Value);
  width_ = ScaledWidth(baseWidth_);
  if (grid_->DeferColumnWidth(index_)) {
    if (wasHidden != (width_ == 0)) UpdateFormulasOfColumn();
    return;
  }

  grid_->CalTotalWH(2, index_);
  const bool rowHeightChanged = width_ == 0 && grid_->CalAutoHeight_Col(index_);
  Layout()->CalWidth(index_);
  RepaintFromLeftEdge(rowHeightChanged);
  if (wasHidden != (width_ == 0)) UpdateFormulasOfColumn();
  if (!grid_->IsLoading() && grid_->OnColWidthChanged())
    grid_->OnColWidthChanged()(grid_->Sender(), index_);
}

// Formulas that refer to this column see its cells appear or disappear.
void TQelColumn::UpdateFormulasOfColumn() { grid_->RecalculateLine(index_, false); }

// ---------------------------------------------------------------------------------------------
// Visibility

void TQelColumn::SetVisible(bool Value) {
  if (Value == visible_) return;
  grid_->HideCustomCopyPanel();
  const bool wasHidden = width_ == 0;
  if (grid_->Editing()) grid_->HideEditor();
  visible_ = Value;

  // Hiding keeps the width to restore: the base width in pixels, else the physical width.
  if (grid_->UnitType() != utPixel) {
    phyWidth_ = Value ? restorePhyWidth_ : 0;
    baseWidth_ = PhysicalToPixels(phyWidth_);
  } else if (!Value) {
    width_ = 0;
  }
  if (grid_->UnitType() != utPixel || Value) width_ = ScaledWidth(baseWidth_);

  grid_->CalTotalWH(2, index_);
  const bool rowHeightChanged = !Value && grid_->CalAutoHeight_Col(index_);
  if (Layout()) Layout()->UpdatePageWidth();
  RepaintFromLeftEdge(rowHeightChanged);
  grid_->UpdateControlPos();
  if (wasHidden != (width_ == 0)) UpdateFormulasOfColumn();
  if (!grid_->IsLoading() && grid_->OnColVisibleChanged())
    grid_->OnColVisibleChanged()(grid_->Sender(), index_);
}

// ---------------------------------------------------------------------------------------------
// Automatic width

void TQelColumn::AutoWidth() {
  TBitmap scratch;
  TCanvas& canvas = *scratch.Canvas();
  TCellData ownData;
  TCellData* lent = Layout() ? Layout()->CellData2() : nullptr;
  TCellData& data = lent ? *lent : ownData;

  int result = TitleWidth(canvas);
  const int cols = grid_->Cols();
  for (int row = 0; row < grid_->Rows(); ++row) {
    const TCellInfo* cell = grid_->CellList()->Get(row * cols + index_);
    if (cell && cell->Cols() > 1) continue;
    result = std::max(result, AutoWidthOfRow(row, canvas, data));
  }
  SetWidth(result);
}

int TQelColumn::TitleWidth(TCanvas& canvas) const {
  canvas.Font().Assign(*title_->Font());
  ZoomFont(canvas.Font(), grid_->ViewScale());
  const WideString text = grid_->GridType() == gtGrid ? title_->Caption() : QString::number(index_);
  return canvas.TextWidth(text) + kTitlePadding;
}

int TQelColumn::AutoWidthOfRow(int row, TCanvas& canvas, TCellData& data) {
  const WideString text = grid_->CellDisplayText(row, index_);
  data.Init();
  if (grid_->OnGetCellData()) grid_->OnGetCellData()(grid_->Sender(), row, index_, &data);

  TCellInfo* cell = grid_->CellList()->Get(row * grid_->Cols() + index_);
  TMeasureAttrs a = cell ? AttrsOf(*cell) : AttrsOf(*this);
  TFont font;
  font.Assign(cell ? *cell->Font() : *grid_->Font());
  ApplyCellData(a, font, data);
  ZoomFont(font, grid_->ViewScale());
  canvas.Font().Assign(font);

  const int margins = a.LMargin + a.RMargin;
  const bool upright = a.FontAngle % 360 == 0;
  const bool currencyLines = a.ValueType == vtCurrency && a.ShowCurrencyLine;
  if (upright && !currencyLines && (a.WordWrap || (a.AutoHeight && !a.VerticalText))) {
    if (text.contains(QStringLiteral("\r\n"))) return WidestLine(canvas, text) + margins;
    const TRect cellRect = grid_->GetCellRect(row, index_);
    // Widen until the wrapped text is no higher than the cell. A cell lower than one line
    // never gets there, so widening stops once the text stands on one line.
    const int oneLine = std::min(SingleLineWidth(canvas, text), kAutoWidthCap);
    int width = cellRect.Width();
    if (WrappedHeight(canvas, text, width) <= cellRect.Height()) return width_;
    while (width < oneLine && WrappedHeight(canvas, text, width) > cellRect.Height())
      width += kAutoWidthStep;
    return width + margins;
  }
  if (a.VerticalText) return canvas.TextWidth(QStringLiteral("W1")) + margins;
  if (upright) return WidestLine(canvas, text) + margins;
  const double angle = a.FontAngle * std::numbers::pi / 180.0;
  const TSize size = canvas.TextExtent(text);
  return static_cast<int>(std::lround(std::abs(size.cx * std::cos(angle)) +
                                      std::abs(size.cy * std::sin(angle)))) +
         margins;
}

}  // namespace qel
