// TCustomQelGrid: construction, owned objects, reset, update locking and the services the
// cells and columns ask of their grid.
#include "grid/view/QelGrids.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>

#include "graphics/QelDialogs.h"
#include "grid/documents/InnerControl.h"
#include "grid/documents/QelChart.h"
#include "grid/model/CellData.h"
#include "grid/model/CellInfo.h"
#include "grid/model/QelColumnTitle.h"
#include "platform/core/SysUtils.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Picture.h"
#include "platform/richtext/RichDocumentCache.h"
#include "platform/windows/ExtCtrls.h"
#include "platform/windows/Forms.h"
#include "platform/windows/WinApi.h"

namespace qel {

const WideString CapitalDigits[10] = {
    QStringLiteral("零"), QStringLiteral("壹"), QStringLiteral("贰"), QStringLiteral("叁"),
    QStringLiteral("肆"), QStringLiteral("伍"), QStringLiteral("陆"), QStringLiteral("柒"),
    QStringLiteral("捌"), QStringLiteral("玖")};
const WideString WeekDays[7] = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                                QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六"),
                                QStringLiteral("日")};

void InitGridUnit() {
  TFormatSettings& settings = FormatSettings();
  settings.DateSeparator = u'-';
  settings.TimeSeparator = u':';
  settings.DecimalSeparator = u'.';
  settings.ShortDateFormat = QStringLiteral("yyyy-MM-dd");
  settings.LongTimeFormat = QStringLiteral("hh:mm:ss");
}

namespace {

// The one unit start-up, made before the first grid is built.
void EnsureGridUnit() {
  static const bool started = (InitGridUnit(), true);
  (void)started;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and destruction

TCustomQelGrid::TCustomQelGrid(TComponent* AOwner)
    : TCustomControl(AOwner),
      cellNames_(100, HashKey, DisposeCellNameBlock),
      columnNames_(100, HashKey, nullptr),
      columnTitleList_(std::make_unique<TQelStrings>()),
      cellData_(std::make_unique<TCellData>()),
      paintCellData_(std::make_unique<TCellData>()),
      lookupCellData_(std::make_unique<TCellData>()) {
  EnsureGridUnit();
  ownFormulas_ = CreateGridFormulas(*this);
  formulas_ = ownFormulas_.get();
  ownSide_ = CreateGridEditing(*this);
  dataSide_ = CreateGridDataBinding(*this);
  findDialog_ = new TQelFindDialog(this);
  findDialog_->OnFind = [this](TObject* Sender) { DoFind(Sender); };
  spinTimer_ = new TTimer(this);
  spinTimer_->SetInterval(100);
  spinTimer_->SetEnabled(false);
  vertScrollBarWidth_ = GetSystemMetrics(SM_CXVSCROLL);
  rowTitlePanel_ = new TInnerPanel(this, 1);
  HostControl(rowTitlePanel_, this);
  rowTitlePanel_->SetWidth(0);
  colTitlePanel_ = new TInnerPanel(this, 0);
  HostControl(colTitlePanel_, this);
  colTitlePanel_->SetWidth(0);
  TControl::Font().SetName(QStringLiteral("Tahoma"));
  SetControlStyle(TControlStyle{csAcceptsControls, csCaptureMouse, csOpaque, csDoubleClicks,
                                csReplicatable});
  SetTabStop(true);
  Screen()->SetCursors(crCross, CrossCursor());
  SetShowHint(true);
  SetColor(clWhite);
  backGround_ = std::make_unique<TPicture>();
  backGround_->OnChange = [this](TObject* Sender) { BackGroundChange(Sender); };
  imageChangeLink_.OnChange = [this](TObject* Sender) { ImageListChange(Sender); };
  SetFocusColor(clHighlight);
  SetCols(4);
  SetRows(4);
  SetBounds(Left(), Top(),
            cols_ * defaultColWidth_ + 4 + leftMargin_ + rightMargin_ + GetShadowWidth() +
                leftSpace_ + rightSpace_,
            rows_ * defaultRowHeight_ + 20 + topMargin_ + bottomMargin_ + GetShadowWidth() +
                topSpace_ + bottomSpace_);
  pageWidth_ = GetGridWidth();
  pageHeight_ = GetGridHeight();
  UpdateTitlePanelSize();
  ReleaseRichEdt(GetRichEdt(richPaintList_, RichPaintMax));
  ReleaseRichEdt(GetRichEdt(richMeasureList_, RichMeasureMax));
}

TCustomQelGrid::~TCustomQelGrid() {
  destroying_ = true;
  // The held controls get their window procedures back, and the charts' controls go with their
  // charts, and the OLE containers go, before the grid frees the children it still has.
  ClearUserControl();
  ClearChart();
  ClearOleObject();
  // Whoever remembers this grid's cells forgets them; nothing a handler raises may leave here.
  try {
    TableChanged();
  } catch (...) {
    // The grid goes all the same.
  }
  ClearRichList(richPaintList_);
  ClearRichList(richMeasureList_);
  FreeCells();
  FreeColumns();
}

void TCustomQelGrid::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style |= WS_TABSTOP;
  Params.Style &= ~(WS_VSCROLL | WS_HSCROLL);
  Params.WindowClass.style = CS_DBLCLKS;
  if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) Params.Style |= WS_VSCROLL;
  if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) Params.Style |= WS_HSCROLL;
  if (borderStyle_ == bsSingle) {
    if (Ctl3D()) {
      Params.Style &= ~WS_BORDER;
      Params.ExStyle |= WS_EX_CLIENTEDGE;
    } else {
      Params.Style |= WS_BORDER;
    }
  }
}

IGridNeighbours& TCustomQelGrid::Side() const { return neighbours_ ? *neighbours_ : *ownSide_; }

// A grid on a form makes its window when an operation needs it; a grid without a parent has
// nowhere to put one yet, and its sizes are kept all the same.
void TCustomQelGrid::EnsureHandle() {
  if (Parent() && !TWinControl::HandleAllocated()) HandleNeeded();
}

bool TCustomQelGrid::HandleAllocated() const {
  const_cast<TCustomQelGrid*>(this)->EnsureHandle();
  return true;
}

// ---------------------------------------------------------------------------------------------
// The table changed

int TCustomQelGrid::AddTableChangedHandler(std::function<void()> Handler) {
  tableChangedHandlers_.emplace_back(++lastTableChangedKey_, std::move(Handler));
  return lastTableChangedKey_;
}

void TCustomQelGrid::RemoveTableChangedHandler(int Key) {
  std::erase_if(tableChangedHandlers_, [Key](const auto& Entry) { return Entry.first == Key; });
}

// A handler may remove itself or another one: each runs only while it is still listed, from a
// copy, so that removing it does not free the function that runs.
void TCustomQelGrid::TableChanged() {
  NoteChange();
  std::vector<int> keys;
  for (const auto& entry : tableChangedHandlers_) keys.push_back(entry.first);
  for (const int key : keys) {
    const auto at = std::find_if(tableChangedHandlers_.begin(), tableChangedHandlers_.end(),
                                 [key](const auto& Entry) { return Entry.first == key; });
    if (at == tableChangedHandlers_.end()) continue;
    const std::function<void()> handler = at->second;
    handler();
  }
}

// ---------------------------------------------------------------------------------------------
// Reset

void TCustomQelGrid::ResetInteraction() {
  focusRow_ = focusCol_ = currentIndex_ = -1;
  ClearSelection();
  dragState_ = gsNormal;
}

void TCustomQelGrid::Init() {
  ResetInteraction();
  if (editing_) HideEditor();
}

void TCustomQelGrid::HideEditor() {
  Side().HideEditor();
  editing_ = false;
}

void TCustomQelGrid::FreeCells() {
  cellStore_.DropDeferral();
  for (int i = cellStore_.Count() - 1; i >= 0; --i) {
    if (TCellInfo* cell = cellStore_.Get(i)) {
      delete cell;
      cellStore_.Put(i, nullptr);
    }
  }
  ClearMergeCells();
  formulaCells_.Clear();
}

// Every cell goes: whatever the table held is replaced.
void TCustomQelGrid::ClearItem() {
  TableChanged();
  firstVisibleRow_ = firstVisibleCol_ = lastVisibleRow_ = lastVisibleCol_ = 0;
  firstFrozenRow_ = firstFrozenCol_ = lastFrozenRow_ = lastFrozenCol_ = 0;
  FreeCells();
  cellStore_.Clear();
  Side().ClearOleObject();
  ClearOleObject();
  ClearChart();
}

void TCustomQelGrid::FreeColumns() {
  for (int i = 0; i < columnList_.Count(); ++i) delete static_cast<TQelColumn*>(columnList_.Get(i));
  columnList_.Clear();
}

void TCustomQelGrid::ClearColumnObj() { FreeColumns(); }

void TCustomQelGrid::Clear() {
  HideCustomCopyPanel();
  if (editing_) HideEditor();
  rows_ = cols_ = 0;
  focusRow_ = focusCol_ = currentIndex_ = -1;
  pageOriginX_ = leftSpace_;
  pageOriginY_ = topSpace_;
  SetPosition(0, SB_HORZ);
  SetPosition(0, SB_VERT);
  ClearItem();
  rowRecords_.Clear();
  ClearColumnObj();
  CalTotalWH(0, 0);
  ResetInteraction();
  UpdateTitlePanelSize();
  if (sortColumn_ != -1) UpdatePanel(2);
  sortColumn_ = -1;
  GetPages();
  designedLayout_ = false;
  Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Update locking

void TCustomQelGrid::BeginUpdate() {
  if (Visible() && TWinControl::HandleAllocated()) SetRedraw(false);
  ++updateCount_;
}

void TCustomQelGrid::DecUpdateCount() {
  --updateCount_;
  if (updateCount_ == 0) UpdateFormula(false);
}

// Counts one update level off; at the outermost the formulas recalculate and the cross flag is
// refreshed. Answers whether that was the outermost level.
bool TCustomQelGrid::LeaveUpdateLevel() {
  if (updateCount_ >= 1) {
    DecUpdateCount();
  } else {
    updateCount_ = 0;
    UpdateFormula(false);
  }
  if (updateCount_ > 0) return false;
  UpdateCrossFlag();
  return true;
}

void TCustomQelGrid::EndUpdate() {
  if (LeaveUpdateLevel()) FinishUpdate();
}

// The layout and the formulas, which may run the application's events, wait for the message
// loop; the lock itself is given back at once, so the grid draws and computes again.
void TCustomQelGrid::AbandonUpdate() noexcept {
  NoteChange();
  updateCount_ = std::max(updateCount_ - 1, 0);
  if (updateCount_ > 0 || !TWinControl::HandleAllocated()) return;
  try {
    if (Visible()) SetRedraw(true);
    Invalidate();
    PostMessage(Handle(), WM_QEL_FINISHUPDATE, 0, 0);
  } catch (...) {
    // A window that fails here is laid out by the next update that ends.
  }
}

void TCustomQelGrid::InternalEndUpdate() {
  updateCount_ = std::max(updateCount_ - 1, 0);
  if (updateCount_ == 0) FinishUpdate();
}

void TCustomQelGrid::EndUpdate(const TRect& Rect) {
  if (!LeaveUpdateLevel()) return;
  LayOutAfterUpdate();
  if (!Visible()) return;
  SetRedraw(true);
  if (Rect.Right <= Rect.Left || Rect.Bottom <= Rect.Top)
    Invalidate();
  else
    InvalidateRect(Rect, false);
}

// Repaints Rect, clipped to the client area (the whole window for none), with the focus mark
// redrawn; false when nothing of Rect is on screen.
bool TCustomQelGrid::InternalUpdate(const TRect* Rect) {
  if (!TWinControl::HandleAllocated()) return false;
  noFocusRect_ = true;
  bool shown = true;
  if (!Rect || IsRectEmpty(*Rect)) {
    qel::InvalidateRect(Handle(), nullptr, false);
  } else {
    const TRect r = GetRectInClient(*Rect);
    shown = !IsRectEmpty(r);
    if (shown) qel::InvalidateRect(Handle(), &r, false);
  }
  DrawFocusRect();
  noFocusRect_ = false;
  return shown;
}

// What was only stored while updates were locked is laid out once.
void TCustomQelGrid::LayOutAfterUpdate() {
  if (rowHeightsChanged_) {
    CalTotalWH(1, 0);
    UpdatePageHeight();
    CalViewRegion();
    GetPages();
    UpdateControlPos();
  }
  UpdateTitlePanelSize();
}

// The outermost update ended: the layout is brought up to date and the grid shown once.
void TCustomQelGrid::FinishUpdate() {
  NoteChange();
  LayOutAfterUpdate();
  if (Visible()) {
    SetRedraw(true);
    Invalidate();
  }
  EndUpdateOle();
  EndUpdateUserControl();
  EndUpdateChart();
}

void TCustomQelGrid::SetRedraw(bool On) {
  if (TWinControl::HandleAllocated()) SendMessage(Handle(), WM_SETREDRAW, On ? 1 : 0, 0);
}

// ---------------------------------------------------------------------------------------------
// Services

TCellInfo* TCustomQelGrid::Cells(int Row, int Col) {
  if (ErrorRowCol(Row, Col)) return nullptr;
  if (documentLoading_) CountDocumentCell();
  const int index = Row * cols_ + Col;
  TCellInfo* cell = cellStore_.Get(index);
  if (!cell) {
    cell = new TCellInfo(this, Row, Col);
    cellStore_.Put(index, cell);
  }
  return cell;
}

TQelColumn* TCustomQelGrid::Columns(int Index) {
  if (Index < 0 || Index >= columnList_.Count()) return nullptr;
  return static_cast<TQelColumn*>(columnList_.Get(Index));
}

void TCustomQelGrid::ClearRowMeasured(int Row) {
  NoteChange();
  if (Row >= 0 && Row < rows_ && rowRecords_.Get(Row).AutoHeightDone) rowRecords_.Hold(Row).AutoHeightDone = false;
}

bool TCustomQelGrid::Selected(int Row, int Col) {
  return selection_.Top != -1 && Row >= selection_.Top && Row <= selection_.Bottom &&
         Col >= selection_.Left && Col <= selection_.Right;
}

// The selection's frame and the focus mark reach past the cells they outline, so the repaint
// takes the selection in and a margin of a few pixels around everything.
void TCustomQelGrid::InvalidateRect(const TRect& Rect, bool Erase) {
  if (!TWinControl::HandleAllocated()) return;
  RestoreSelectionHotRect();
  RestoreSelectionFocusRect();
  RestoreFocus();
  TRect area;
  if (UnionRect(area, Rect, GetSelRect())) InvalidateFramed(area, Erase);
}

void TCustomQelGrid::InvalidateFramed(TRect Area, bool Erase) {
  constexpr int kFrameReach = 3;
  InflateRect(Area, kFrameReach, kFrameReach);
  qel::InvalidateRect(Handle(), &Area, Erase);
}

void TCustomQelGrid::PostGridMessage(UINT Msg, WPARAM WParam, LPARAM LParam) {
  EnsureHandle();
  if (TWinControl::HandleAllocated()) PostMessage(Handle(), Msg, WParam, LParam);
}

// The box belongs to the grid's window, so it shows over the grid's form, on its screen; once
// it closes, the form the user was in is active again and the keyboard is the grid's, the way
// it was before the box took it.
int TCustomQelGrid::MessageBox(const QString& Text, const QString& Caption, int Flags) {
  return ControlMessageBox(this, Text, Caption, static_cast<unsigned>(Flags));
}

TRect TCustomQelGrid::CellRect(int Row, int Col) {
  if (ErrorRowCol(Row, Col)) return TRect();
  if (PeekCell(Row, Col)) {
    TRect r;
    Cells(Row, Col)->GetRect(r);
    return r;
  }
  return GetCellRect(Row, Col);
}

void TCustomQelGrid::AddFormulaCell(TCellInfo* Cell) {
  formulaCells_.Add(Cell);
  Formulas().AddFormulaCell(Cell);
}

void TCustomQelGrid::DeleteFormulaCell(TCellInfo* Cell) {
  formulaCells_.Remove(Cell);
  Formulas().DeleteFormulaCell(Cell);
}

bool TCustomQelGrid::RewriteFormulaTexts(
    const std::function<WideString(const WideString&)>& Rewrite) {
  bool rewritten = false;
  const std::vector<TCellInfo*> cells = formulaCells_.Cells();
  for (auto at = cells.rbegin(); at != cells.rend(); ++at) {
    TCellInfo* cell = *at;
    if (cell->CellType() == ctRichEdit || !IsFormulaText(cell->StoredText())) continue;
    const WideString old = cell->StoredText();
    const WideString text = Rewrite(old);
    if (text == old) continue;
    cell->SetStoredText(text);
    rewritten = true;
  }
  return rewritten;
}

TAlignment TCustomQelGrid::GetDefaultAlignment(int, int Col) {
  const TQelColumn* column = Columns(Col);
  return column ? column->Alignment() : taLeftJustify;
}

// A bound position shows a boolean field, or a column with distinct checked texts, as a check
// box and a date or time field as a date cell; anything else takes the column's cell type.
TCellType TCustomQelGrid::GetDefaultCellType(int Row, int Col) {
  const TQelColumn* column = Columns(Col);
  if (!column) return ctEdit;
  TField* master = Side().MasterDBField(Row, Col);
  return DefaultCellTypeAt(*this, column, master, !master && Side().IsBodyDBCell(Row, Col));
}

TRowRecord TCustomQelGrid::RowRecord(int Row) const {
  if (Row < 0 || Row >= rowRecords_.Count()) throw std::out_of_range("row record");
  return rowRecords_.Get(Row);
}

TRowGroup TCustomQelGrid::RowGroup(int Row) {
  if (Row < 0 || Row >= rows_) return {};
  const TRowRecord r = rowRecords_.Get(Row);
  return {r.Kind, r.GroupLevel, r.CloseLevel};
}

}  // namespace qel
