// TCustomQelGrid: drag auto-fill. Dragging the fill handle frames the area the fill will cover,
// scrolling toward the pointer; the release continues each line of the source into the new
// cells (values from the auto-fill series, formats copied from the source) and shows a small
// button whose menu redoes the fill as a copy, a series, formats only or values only, each
// time starting from the cells as they were before the first fill.
#include <cstdlib>

#include "foundation/QelConsts.h"
#include "graphics/GraphBtn.h"
#include "grid/model/CellInfo.h"
#include "grid/view/AutoFillSeries.h"
#include "grid/view/QelGrids.h"
#include "platform/core/Lists.h"
#include "platform/core/Streams.h"
#include "platform/drawing/Bitmap.h"
#include "platform/services/Resources.h"
#include "platform/windows/ExtCtrls.h"
#include "platform/windows/Menus.h"
#include "platform/windows/WinApi.h"

namespace qel {
namespace {

constexpr int kOptionsButtonSize = 20;
// The button sits this far inside the cell past the destination's corner.
constexpr int kOptionsButtonInset = 3;
// Room kept for the button in the last row or column.
constexpr int kOptionsButtonRoom = 26;

QByteArray SaveCell(TCellInfo* Cell) {
  TMemoryStream stream;
  Cell->SaveToStream(&stream);
  return QByteArray(static_cast<const char*>(stream.Memory()), int(stream.Size()));
}

void LoadCell(TCellInfo* Cell, const QByteArray& Record) {
  TMemoryStream stream;
  stream.Write(Record.constData(), Record.size());
  stream.SetPosition(0);
  Cell->LoadFromStream(&stream, false);
}

// 0 down, 1 right, 2 up, 3 left: the side of Source that Dest reaches past; -1 for none.
int FillDirection(const TGridRect& Source, const TGridRect& Dest) {
  if (Source.Top == Dest.Top && Source.Left == Dest.Left && Source.Right == Dest.Right) return 0;
  if (Source.Top == Dest.Top && Source.Left == Dest.Left && Source.Bottom == Dest.Bottom) return 1;
  if (Source.Bottom == Dest.Bottom && Source.Right == Dest.Right && Source.Left == Dest.Left)
    return 2;
  if (Source.Bottom == Dest.Bottom && Source.Right == Dest.Right && Source.Top == Dest.Top)
    return 3;
  return -1;
}

// The options button in its up, down and hot looks.
void LoadOptionsFaces(TGraphButton* Button) {
  const struct {
    const char* name;
    void (TGraphButton::*set)(TBitmap*);
  } faces[] = {{"CUSTOMCOPY_NORMAL", &TGraphButton::SetUpImage},
               {"CUSTOMCOPY_DOWN", &TGraphButton::SetDownImage},
               {"CUSTOMCOPY_HOT", &TGraphButton::SetMouseOverImage}};
  for (const auto& face : faces) {
    TBitmap bitmap;
    LoadBitmapResource(QString::fromLatin1(face.name), bitmap);
    (Button->*face.set)(&bitmap);
  }
}

}  // namespace

// The selection, else the current cell.
TGridRect TCustomQelGrid::FillSource() const {
  if (selection_.Top != -1) return selection_;
  return TGridRect{focusRow_, focusCol_, focusRow_, focusCol_};
}

// The area a fill drag to P (over the cell at Row, Col) covers: the source with one side moved.
TGridRect TCustomQelGrid::DraggedFillArea(const TGridRect& Source, const TPoint& P, int Row,
                                          int Col) {
  const TRect tl = PositionRect(Source.Top, Source.Left);
  const TRect br = PositionRect(Source.Bottom, Source.Right);
  const TRect corner = GetCellRect(Source.Bottom, Source.Right);
  const int dx = P.X - corner.Right, dy = P.Y - corner.Bottom;
  const int ax = std::abs(dx), ay = std::abs(dy);
  TGridRect area = Source;
  if (PtInRect(TRect(tl.Left, tl.Top, br.Right, ClientHeight() + 100), P) || (dy > 0 && ay >= ax))
    area.Bottom = Row;
  else if (PtInRect(TRect(tl.Left, tl.Top, ClientWidth() + 100, br.Bottom), P) || (dx > 0 && ax > ay))
    area.Right = Col;
  else if (PtInRect(TRect(tl.Left, 0, br.Right, tl.Top), P) || (dy < 0 && ay >= ax))
    area.Top = Row;
  else if (PtInRect(TRect(0, tl.Top, tl.Left, br.Bottom), P) || (dx < 0 && ax > ay))
    area.Left = Col;
  return area;
}

void TCustomQelGrid::SetCopyArea() {
  if (!Focused()) return;
  const TGridRect source = FillSource();
  TPoint p;
  GetCursorPos(&p);
  p = ScreenToClient(p);
  int moved = 0;
  {
    TFlagScope busy(mouse_.AutoScrollBusy);
    int row = -1, col = -1;
    TCellInfo* cell = DragTargetCell(p, row, col);
    if (row == -1 || LeaveFrozenLines(p, autoFill_.LastPoint)) return;
    if (cell && cell->FixCell() && !designerCopy_) return;
    if (!(autoFill_.Target == TPoint{col, row})) {
      autoFill_.Target = {col, row};
      const TGridRect area = DraggedFillArea(source, p, row, col);
      RestoreSelectionHotRect();
      DrawSelectionHotRect(area.Top, area.Left, area.Bottom, area.Right);
    }
    moved = ScrollTowardCell(cell, row, col);
    autoFill_.LastPoint = p;
  }
  if (moved & 1) Perform(WM_VSCROLL, ReapplyScrollPosition, 0);
  if (moved & 2) Perform(WM_HSCROLL, ReapplyScrollPosition, 0);
}

// The release of a fill drag fills the framed area; another direction than the last fill's, or
// a hidden options button, starts again from no chosen mode.
void TCustomQelGrid::EndFillDrag() {
  mouse_.FillDragArmed = false;
  RestoreSelectionHotRect();
  const TGridRect dest = autoFillArea_;
  autoFillArea_ = TGridRect{};
  autoFill_.Target = {-1, -1};
  if (dest.Top == -1) return;
  const TGridRect source = FillSource();
  const bool buttonShown = customCopyPanel_ && customCopyPanel_->Visible();
  if (!buttonShown || FillDirection(source, dest) != autoFill_.Direction) customCopyMode_ = cfmNotChosen;
  autoFill_.Source = source;
  autoFill_.Dest = dest;
  ClearCustomOldCellStream();
  DoCustomCopy();
  SelectCells(dest.Top, dest.Left, dest.Bottom, dest.Right);
}

void TCustomQelGrid::ClearCustomOldCellStream() { autoFill_.Saved.clear(); }

void TCustomQelGrid::DoCustomCopy() {
  const TGridRect& s = autoFill_.Source;
  const int direction = FillDirection(s, autoFill_.Dest);
  if (direction == -1 || ErrorRowCol(s.Top, s.Left) || ErrorRowCol(s.Bottom, s.Right)) return;
  const bool firstRun = autoFill_.Saved.empty();
  TFlagScope hold(autoFill_.HoldOptionsButton);
  autoFill_.Direction = direction;
  const bool vertical = direction % 2 == 0;
  for (int line = vertical ? s.Left : s.Top; line <= (vertical ? s.Right : s.Bottom); ++line)
    FillLine(line, direction, firstRun);
  CreateCustomCopyPanel(autoFill_.Dest.Bottom, autoFill_.Dest.Right);
}

// One column (filling up or down) or row (left or right) of the fill.
void TCustomQelGrid::FillLine(int Line, int Direction, bool FirstRun) {
  const TGridRect& s = autoFill_.Source;
  const TGridRect& d = autoFill_.Dest;
  const bool vertical = Direction % 2 == 0, forward = Direction < 2;
  const int step = forward ? 1 : -1;
  const int first = vertical ? (forward ? s.Top : s.Bottom) : (forward ? s.Left : s.Right);
  const int n = vertical ? s.Bottom - s.Top + 1 : s.Right - s.Left + 1;
  const int added = vertical ? (forward ? d.Bottom - s.Bottom : s.Top - d.Top)
                             : (forward ? d.Right - s.Right : s.Left - d.Left);
  const auto cellAt = [&](int i) {
    const int pos = first + i * step;
    return vertical ? TPoint{Line, pos} : TPoint{pos, Line};
  };
  TStringList values;
  std::vector<QByteArray> records;
  for (int i = 0; i < n; ++i) {
    const TPoint at = cellAt(i);
    TCellInfo* cell = Cells(at.Y, at.X);
    values.Add(cell->Text());
    records.push_back(SaveCell(cell));
  }
  if (added <= 0 || !GetAutoCellValueList(&values, n + added)) return;
  for (int j = 0; j < added; ++j) {
    const TPoint at = cellAt(n + j);
    TCellInfo* cell = Cells(at.Y, at.X);
    if (FirstRun) {
      autoFill_.Saved.emplace_back(at, SaveCell(cell));
    } else {
      for (const auto& [where, record] : autoFill_.Saved)
        if (where == at) LoadCell(cell, record);
    }
    if (customCopyMode_ != cfmWithoutFormats) {
      TFlagScope formatOnly(autoFill_.FillCopying);
      LoadCell(cell, records[size_t(j % n)]);
    }
    if (customCopyMode_ != cfmFormatsOnly && n + j < values.Count())
      cell->SetText(values.Strings(n + j));
  }
}

void TCustomQelGrid::CreateCustomCopyPanel(int Row, int Col) {
  const bool lastRow = Row >= rows_ - 1, lastCol = Col >= cols_ - 1;
  TRect r = GetCellRect(lastRow ? Row : Row + 1, lastCol ? Col : Col + 1);
  if (lastRow && lastCol) r.Left = r.Right - kOptionsButtonRoom;
  if (lastRow) r.Top = r.Bottom - kOptionsButtonRoom;
  if (!customCopyPanel_) {
    customCopyPanel_ = new TPanel(this);
    HostControl(customCopyPanel_, this);
    customCopyPanel_->SetBevelOuter(bvNone);
    customCopyPanel_->SetBounds(-1000, -1000, kOptionsButtonSize, kOptionsButtonSize);
    customCopyButton_ = new TGraphButton(customCopyPanel_);
    customCopyButton_->SetParent(customCopyPanel_);
    customCopyButton_->SetBounds(0, 0, kOptionsButtonSize, kOptionsButtonSize);
    LoadOptionsFaces(customCopyButton_);
    customCopyButton_->SetHint(LoadResString(SCustomFillOptions));
    customCopyButton_->SetShowHint(true);
    customCopyButton_->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) {
      PostMessage(Handle(), WM_QEL_CUSTOMCOPYMENU, 0, 0);
    };
    customCopyMenu_ = new TPopupMenu(customCopyPanel_);
    for (const TQelStringId caption :
         {SCustomFillOption1, SCustomFillOption2, SCustomFillOption3, SCustomFillOption4}) {
      auto* item = new TMenuItem(customCopyMenu_);
      item->SetCaption(LoadResString(caption));
      item->SetTag(customCopyMenu_->Items()->Count());
      item->SetRadioItem(true);
      item->SetGroupIndex(1);
      item->OnClick = [this](TObject* Sender) { CustomCopyClickMenu(Sender); };
      customCopyMenu_->Items()->Add(item);
    }
    // The title strips stay in front of the button when its cell scrolls under them.
    rowTitlePanel_->BringToFront();
    colTitlePanel_->BringToFront();
  }
  AnchorCustomCopyPanel({r.Left + kOptionsButtonInset, r.Top + kOptionsButtonInset});
  customCopyPanel_->SetVisible(true);
}

// The button stays with the cell under its corner while the view scrolls or lines change
// size; over no cell it stays where it is put.
void TCustomQelGrid::AnchorCustomCopyPanel(const TPoint& P) {
  customCopyPanel_->SetBounds(P.X, P.Y, kOptionsButtonSize, kOptionsButtonSize);
  int row = -1, col = -1;
  InternalCellFromPoint(P, row, col);
  autoFill_.ButtonCell = {col, row};
  if (row == -1) return;
  const TRect cell = PositionRect(row, col);
  autoFill_.ButtonOffset = {P.X - cell.Left, P.Y - cell.Top};
}

void TCustomQelGrid::PlaceCustomCopyPanel() {
  const TPoint anchor = autoFill_.ButtonCell;
  if (!customCopyPanel_ || ErrorRowCol(anchor.Y, anchor.X)) return;
  const TRect cell = PositionRect(anchor.Y, anchor.X);
  customCopyPanel_->SetBounds(cell.Left + autoFill_.ButtonOffset.X,
                              cell.Top + autoFill_.ButtonOffset.Y, kOptionsButtonSize,
                              kOptionsButtonSize);
}

void TCustomQelGrid::UpdateControlPos() {
  if (!IsLoading()) PlaceCustomCopyPanel();
  PlaceAnchoredObjects(false);
  Side().UpdateControlPos();
}

void TCustomQelGrid::HideCustomCopyPanel() {
  if (!autoFill_.HoldOptionsButton && customCopyPanel_) customCopyPanel_->SetVisible(false);
  Side().HideCustomCopyPanel();
}

// The menu under the button, the item of the mode in use checked.
void TCustomQelGrid::PopUpCustomCopyMenu() {
  if (!customCopyMenu_) return;
  customCopyButton_->SetState(tvUp);
  for (int i = 0; i < customCopyMenu_->Items()->Count(); ++i) {
    TMenuItem* item = customCopyMenu_->Items()->Items(i);
    item->SetChecked(item->Tag() == customCopyMode_);
  }
  const TPoint at = customCopyButton_->ClientToScreen({0, kOptionsButtonSize + 1});
  customCopyMenu_->Popup(at.X, at.Y);
}

void TCustomQelGrid::CustomCopyClickMenu(TObject* Sender) {
  const auto* item = dynamic_cast<const TMenuItem*>(Sender);
  if (!item) return;
  customCopyMode_ = int(item->Tag());
  if (customCopyButton_) customCopyButton_->SetState(tvUp);
  RemoveSelectionMarks();
  DoCustomCopy();
  DrawSelectionFocusRect();
}

}  // namespace qel
