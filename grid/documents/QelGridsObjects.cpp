// TCustomQelGrid: OLE objects, charts and application controls anchored to cells.
#include <QScopedValueRollback>
#include <algorithm>

#include "foundation/QelConsts.h"
#include "grid/documents/InnerControl.h"
#include "grid/documents/QelChart.h"
#include "grid/documents/QelOleContainer.h"
#include "grid/view/QelGrids.h"
#include "platform/core/SysUtils.h"
#include "platform/services/MessageBoxes.h"

namespace qel {
namespace {

// Component names are compared without regard to case, so "Chart1" and "CHART1" are one name to
// the lookups.
bool SameName(const WideString& A, const WideString& B) {
  return A.compare(B, Qt::CaseInsensitive) == 0;
}

// The getters rely on this to turn the -1 of a failed search into a null pointer.
template <typename List>
bool InRange(const List& Items, int Index) {
  return Index >= 0 && Index < static_cast<int>(Items.size());
}

// The first control of the list that has the focus, -1 when none.
int FocusedIndex(const std::vector<TWinControl*>& Controls) {
  for (size_t i = 0; i < Controls.size(); ++i)
    if (Controls[i]->Focused()) return static_cast<int>(i);
  return -1;
}

// The controls let draw again once the grid's update ends, and repainted.
void RedrawAgain(const std::vector<TWinControl*>& Controls) {
  // WM_SETREDRAW with 1 only lets the window draw again; what it missed meanwhile is painted
  // because of the Invalidate.
  for (TWinControl* control : Controls) {
    control->Perform(WM_SETREDRAW, 1, 0);
    control->Invalidate();
  }
}

}  // namespace

// True means the name is taken. The search starts with the owner itself and climbs the chain of
// owners, so a name used beside the grid on its form clashes as well as one used inside the grid.
bool TCustomQelGrid::ValidateName(const TComponent* Owner, const WideString& Name) {
  for (const TComponent* at = Owner; at; at = at->Owner())
    if (at->FindComponent(Name)) return true;
  return false;
}

bool TCustomQelGrid::NameTaken(const WideString& Name) {
  // An empty name is never taken, so any number of unnamed objects can be inserted. A clash is
  // shown to the user here, and the callers then only return null.
  if (Name.isEmpty() || !ValidateName(this, Name)) return false;
  MessageBox(Format(LoadResString(SDuplicateOleName), {Name}), LoadResString(SErrorCaption),
             MB_ICONINFORMATION);
  return true;
}

// SetParent makes the grid receive CMControlChange while adopting_ is true, which keeps it from
// adding its own container to userControls_ as well. The rollback puts the former value back even
// when SetParent throws.
void TCustomQelGrid::HostControl(TWinControl* Control, TWinControl* Parent) {
  const QScopedValueRollback<bool> guard(adopting_, true);
  Control->SetParent(Parent);
}

// ---------------------------------------------------------------------------------------------
// OLE objects

// Hidden and parented on the grid, not yet anchored; the caller anchors it.
std::unique_ptr<TQelOleContainer> TCustomQelGrid::NewOleObject(const WideString& Name) {
  if (NameTaken(Name)) return nullptr;
  auto ole = std::make_unique<TQelOleContainer>(*this);
  if (!Name.isEmpty()) ole->SetName(Name);
  // The anchor has no cell yet, so it is marked as updating while the container is hidden and
  // parented. The caller must set the anchor before AddOleObject, which places the container by
  // it.
  ole->Anchor.Updating = true;
  ole->SetVisible(false);
  HostControl(ole.get(), this);
  ole->SetCtl3D(false);
  ole->Anchor.Updating = false;
  return ole;
}

// The container joins oleObjects_ only at the end: when the user cancels the dialog, Ole still
// owns it and destroys it on return, and the list is unchanged.
TQelOleContainer* TCustomQelGrid::AddOleObject(std::unique_ptr<TQelOleContainer> Ole, bool ShowDialog) {
  Ole->SetPosition();
  if (ShowDialog && !Ole->InsertObjectDialog()) return nullptr;
  Ole->SetVisible(true);
  // The size is read after the dialog, so the anchor holds whatever size the container has by
  // then. LoadOleBlock later puts the stored size, if there is one, over it.
  Ole->Anchor.Width = Ole->Width();
  Ole->Anchor.Height = Ole->Height();
  oleObjects_.push_back(Ole.release());
  return oleObjects_.back();
}

TQelOleContainer* TCustomQelGrid::InsertOleObject(int Row, int Col, const WideString& Name,
                                                  bool ShowDialog) {
  std::unique_ptr<TQelOleContainer> ole = NewOleObject(Name);
  if (!ole) return nullptr;
  // The cell is stored as given; no range is checked here.
  ole->Anchor.Row = Row;
  ole->Anchor.Col = Col;
  return AddOleObject(std::move(ole), ShowDialog);
}

TQelOleContainer* TCustomQelGrid::InsertOleObjectByPos(int X, int Y, const WideString& Name,
                                                       bool ShowDialog) {
  std::unique_ptr<TQelOleContainer> ole = NewOleObject(Name);
  if (!ole) return nullptr;
  // LoadOleBlock comes this way with the block's offsets as the point. When the block also stores
  // a cell, that cell and the offsets then replace what is worked out here.
  ole->Anchor.AnchorAt(TPoint{X, Y});
  return AddOleObject(std::move(ole), ShowDialog);
}

TQelOleContainer* TCustomQelGrid::GetOleObject(int Index) const {
  return InRange(oleObjects_, Index) ? oleObjects_[static_cast<size_t>(Index)] : nullptr;
}

TQelOleContainer* TCustomQelGrid::GetOleObject(const WideString& Name) const {
  return GetOleObject(OleObjectIndex(Name));
}

// The search runs from the end, so of two containers with the same name the one added last is
// found; -1 means none.
int TCustomQelGrid::OleObjectIndex(const WideString& Name) const {
  for (int i = GetOleObjectCount() - 1; i >= 0; --i)
    if (SameName(oleObjects_[static_cast<size_t>(i)]->Name(), Name)) return i;
  return -1;
}

int TCustomQelGrid::FindOleObject(const TControl* Control) const {
  for (int i = GetOleObjectCount() - 1; i >= 0; --i)
    if (oleObjects_[static_cast<size_t>(i)] == Control) return i;
  return -1;
}

void TCustomQelGrid::DeleteOleObject(int Index) {
  if (!InRange(oleObjects_, Index)) return;
  // Ownership is taken first, but the container is destroyed only when the method returns. By then
  // it is out of the list, so the notices its going sends to the grid find nothing to erase.
  std::unique_ptr<TQelOleContainer> gone(oleObjects_[static_cast<size_t>(Index)]);
  FocusGridFrom(gone.get());
  oleObjects_.erase(oleObjects_.begin() + Index);
}

void TCustomQelGrid::DeleteOleObject(const WideString& Name) { DeleteOleObject(OleObjectIndex(Name)); }

void TCustomQelGrid::ClearOleObject() {
  std::vector<TQelOleContainer*> gone;
  // The list is emptied before the first delete, because a dying container can call back into
  // CMControlChange or ForgetControl, which erase from oleObjects_ and would upset a loop over it.
  gone.swap(oleObjects_);
  for (TQelOleContainer* ole : gone) delete ole;
}

std::vector<TWinControl*> TCustomQelGrid::OleControls() const {
  return {oleObjects_.begin(), oleObjects_.end()};
}

// OleControls keeps the order of oleObjects_, so the index found is also the index GetOleObject
// takes.
int TCustomQelGrid::ActivedOleObject2() const { return FocusedIndex(OleControls()); }

void TCustomQelGrid::UpdateOle() { RefreshOverFocusCell(OleControls()); }

void TCustomQelGrid::EndUpdateOle() { RedrawAgain(OleControls()); }

// ---------------------------------------------------------------------------------------------
// Charts

TQelChart* TCustomQelGrid::NewChart(const WideString& Name) {
  // The result is a bare pointer that the caller owns; both insert methods wrap it at once. Null
  // means the name was taken.
  if (NameTaken(Name)) return nullptr;
  auto chart = std::make_unique<TQelChart>();
  if (!Name.isEmpty()) chart->Chart()->SetName(Name);
  return chart.release();
}

TQelChart* TCustomQelGrid::AddChart(std::unique_ptr<TQelChart> Chart,
                                    std::unique_ptr<TInnerControl> Holder) {
  // Chart and holder share one entry, so one index serves both. The new entry goes to the back,
  // where LoadChartBlock looks for its holder right after inserting; the returned pointer still
  // belongs to the list.
  charts_.push_back({std::move(Chart), std::move(Holder)});
  return charts_.back().Chart.get();
}

TQelChart* TCustomQelGrid::InsertChart(const WideString& Name, int Row, int Col, bool Fixed) {
  std::unique_ptr<TQelChart> chart(NewChart(Name));
  if (!chart) return nullptr;
  auto holder = std::make_unique<TInnerControl>(*this, chart->Chart(), Row, Col);
  holder->Fixed = Fixed;
  return AddChart(std::move(chart), std::move(holder));
}

TQelChart* TCustomQelGrid::InsertChartByPos(const WideString& Name, int X, int Y, bool Fixed) {
  std::unique_ptr<TQelChart> chart(NewChart(Name));
  if (!chart) return nullptr;
  auto holder = std::make_unique<TInnerControl>(*this, chart->Chart(), TPoint{X, Y});
  holder->Fixed = Fixed;
  return AddChart(std::move(chart), std::move(holder));
}

int TCustomQelGrid::GetQelChartCount() const { return static_cast<int>(charts_.size()); }

TQelChart* TCustomQelGrid::GetChart(int Index) const {
  return InRange(charts_, Index) ? charts_[static_cast<size_t>(Index)].Chart.get() : nullptr;
}

TQelChart* TCustomQelGrid::GetChart(const WideString& Name) const {
  return GetChart(FindChart(Name));
}

// An index out of range gives null, so SetChartPos and FixChart do nothing for a chart that does
// not exist.
TInnerControl* TCustomQelGrid::GetChartHolder(int Index) const {
  return InRange(charts_, Index) ? charts_[static_cast<size_t>(Index)].Holder.get() : nullptr;
}

int TCustomQelGrid::FindChart(const TQelChart* Chart) const {
  for (int i = GetQelChartCount() - 1; i >= 0; --i)
    if (charts_[static_cast<size_t>(i)].Chart.get() == Chart) return i;
  return -1;
}

int TCustomQelGrid::FindChart(const WideString& Name) const {
  for (int i = GetQelChartCount() - 1; i >= 0; --i)
    if (SameName(charts_[static_cast<size_t>(i)].Chart->Chart()->Name(), Name)) return i;
  return -1;
}

// This compares the chart control inside the TQelChart, not the wrapper, for callers that know
// only the control.
int TCustomQelGrid::FindQelChart(const TControl* Control) const {
  for (int i = GetQelChartCount() - 1; i >= 0; --i)
    if (charts_[static_cast<size_t>(i)].Chart->Chart() == Control) return i;
  return -1;
}

// The control moves and keeps its size, and its anchor is then worked out anew from the same
// point: one of 80 by 40 moved to (120, 60) stays 80 by 40. Updating spans both steps, since
// between them the anchor still describes the old place.
void TCustomQelGrid::MoveHeld(TInnerControl& Holder, int X, int Y) {
  RestoreFocus();
  Holder.Updating = true;
  Holder.Control->SetBounds(X, Y, Holder.Control->Width(), Holder.Control->Height());
  Holder.AnchorAt(TPoint{X, Y});
  Holder.Updating = false;
}

void TCustomQelGrid::SetChartPos(int Index, int X, int Y) {
  if (TInnerControl* holder = GetChartHolder(Index)) MoveHeld(*holder, X, Y);
}

void TCustomQelGrid::FixChart(int Index, bool Fixed) {
  if (TInnerControl* holder = GetChartHolder(Index)) holder->Fixed = Fixed;
}

// Call this while the control is still alive and on the grid. The focus moves only if this very
// control has it and the grid can take it.
void TCustomQelGrid::FocusGridFrom(const TWinControl* Control) {
  if (Control->Focused() && CanFocus()) SetFocus();
}

void TCustomQelGrid::DeleteChart(int Index) {
  if (!InRange(charts_, Index)) return;
  FocusGridFrom(charts_[static_cast<size_t>(Index)].Chart->Chart());
  // Out of the list before the control goes, so that its leaving finds nothing to forget.
  TAnchoredChart gone = std::move(charts_[static_cast<size_t>(Index)]);
  // Only the emptied entry goes here; the chart and its holder are destroyed with the local when
  // the method returns.
  charts_.erase(charts_.begin() + Index);
}

void TCustomQelGrid::ClearChart() {
  std::vector<TAnchoredChart> gone;
  // The charts go from the last added to the first, with charts_ already empty, so that a search
  // made during their destruction finds nothing.
  gone.swap(charts_);
  while (!gone.empty()) gone.pop_back();
}

std::vector<TWinControl*> TCustomQelGrid::ChartControls() const {
  std::vector<TWinControl*> controls;
  for (const TAnchoredChart& entry : charts_) controls.push_back(entry.Chart->Chart());
  return controls;
}

int TCustomQelGrid::ActivedChart2() const { return FocusedIndex(ChartControls()); }

void TCustomQelGrid::UpdateChart() { RefreshOverFocusCell(ChartControls()); }

void TCustomQelGrid::EndUpdateChart() { RedrawAgain(ChartControls()); }

// ---------------------------------------------------------------------------------------------
// Application controls

void TCustomQelGrid::InsertUserControl(TWinControl* Control, int Row, int Col, bool Fixed) {
  // A control already held is moved instead of added, which keeps it in the list once. A cell
  // outside the table sends it to the corner of a default rectangle; for a new control the row and
  // column go to the holder unchecked.
  if (const int at = FindUserControl(Control); at >= 0) {
    userControls_[static_cast<size_t>(at)]->Fixed = Fixed;
    const TRect cell = ErrorRowCol(Row, Col) ? TRect() : PositionRect(Row, Col);
    SetUserControlPos(Control, cell.Left, cell.Top);
    return;
  }
  userControls_.push_back(std::make_unique<TInnerControl>(*this, Control, Row, Col));
  userControls_.back()->Fixed = Fixed;
}

void TCustomQelGrid::InsertUserControlByPos(TWinControl* Control, int X, int Y, bool Fixed) {
  if (const int at = FindUserControl(Control); at >= 0) {
    userControls_[static_cast<size_t>(at)]->Fixed = Fixed;
    SetUserControlPos(Control, X, Y);
    return;
  }
  userControls_.push_back(std::make_unique<TInnerControl>(*this, Control, TPoint{X, Y}));
  userControls_.back()->Fixed = Fixed;
}

void TCustomQelGrid::AddControl(TWinControl* Control) {
  // Charts are held in charts_ together with their TQelChart, so a chart control must not get a
  // second holder here.
  if (dynamic_cast<TCustomChart*>(Control)) return;
  // The control stays where it stands. Fixed is true at run time and false in the designer;
  // through CMControlChange it is always true, as that returns early when designing.
  InsertUserControlByPos(Control, Control->Left(), Control->Top(),
                         !ComponentState().Contains(csDesigning));
}

void TCustomQelGrid::SetUserControlPos(TWinControl* Control, int X, int Y) {
  // A control that is not held gives -1, then a null holder, and nothing moves.
  if (TInnerControl* holder = GetUserControl(FindUserControl(Control))) MoveHeld(*holder, X, Y);
}

void TCustomQelGrid::RemoveUserControl(TWinControl* Control) {
  const int at = FindUserControl(Control);
  if (at < 0) return;
  // The control is asked for its focus, so it must be alive; one being destroyed goes through
  // ForgetControl instead.
  FocusGridFrom(Control);
  userControls_.erase(userControls_.begin() + at);
}

int TCustomQelGrid::FindUserControl(const TControl* Control) const {
  for (int i = GetUserControlCount() - 1; i >= 0; --i)
    if (userControls_[static_cast<size_t>(i)]->Control == Control) return i;
  return -1;
}

TInnerControl* TCustomQelGrid::GetUserControl(int Index) const {
  return InRange(userControls_, Index) ? userControls_[static_cast<size_t>(Index)].get() : nullptr;
}

void TCustomQelGrid::FixUserControl(int Index, bool Fixed) {
  if (TInnerControl* holder = GetUserControl(Index)) holder->Fixed = Fixed;
}

void TCustomQelGrid::ClearUserControl() {
  std::vector<std::unique_ptr<TInnerControl>> gone;
  // The holders are destroyed with the local at the end of the method, when userControls_ is
  // already empty.
  gone.swap(userControls_);
}

std::vector<TWinControl*> TCustomQelGrid::UserControls() const {
  std::vector<TWinControl*> controls;
  for (const auto& holder : userControls_) controls.push_back(holder->Control);
  return controls;
}

TWinControl* TCustomQelGrid::ActivedUserControl() const {
  const int at = ActivedUserControl2();
  return at >= 0 ? userControls_[static_cast<size_t>(at)]->Control : nullptr;
}

int TCustomQelGrid::ActivedUserControl2() const { return FocusedIndex(UserControls()); }

void TCustomQelGrid::UpdateUserControl() { RefreshOverFocusCell(UserControls()); }

void TCustomQelGrid::EndUpdateUserControl() {
  std::vector<TWinControl*> controls = UserControls();
  // The copy panel is kept outside userControls_, so it has to be added here to be let draw again
  // with the others.
  if (customCopyPanel_) controls.push_back(customCopyPanel_);
  RedrawAgain(controls);
}

// ---------------------------------------------------------------------------------------------
// Placing, repainting, forgetting

void TCustomQelGrid::PlaceAnchoredObjects(bool Sized) {
  // Nothing is placed during loading; Loaded calls UpdateControlPos once the held document has
  // been taken.
  if (IsLoading()) return;
  // In all three lists a control without a parent is passed over. Sized chooses between placing
  // with the size and placing alone.
  for (TQelOleContainer* ole : oleObjects_)
    if (ole->Parent()) Sized ? ole->SetPositionAndSize() : ole->SetPosition();
  for (const auto& holder : userControls_)
    if (holder->Control->Parent()) Sized ? holder->SetPositionAndSize() : holder->SetPosition();
  for (const TAnchoredChart& entry : charts_)
    if (entry.Holder->Control->Parent())
      Sized ? entry.Holder->SetPositionAndSize() : entry.Holder->SetPosition();
}

void TCustomQelGrid::UpdateControlPosAndSize() {
  // PlaceAnchoredObjects makes this test too, but the copy panel and the side are placed outside
  // it and need their own.
  if (IsLoading()) return;
  PlaceCustomCopyPanel();
  PlaceAnchoredObjects(true);
  Side().UpdateControlPos();
}

void TCustomQelGrid::RefreshOverFocusCell(const std::vector<TWinControl*>& Controls) {
  // The focus cell must exist before its rectangle is asked for. Only controls that overlap it are
  // repainted: with a cell spanning 100 to 180 across, a control starting at 170 in the same row
  // is refreshed and one starting at 200 is not.
  if (ErrorRowCol(Row(), Col())) return;
  const TRect cell = PositionRect(Row(), Col());
  for (TWinControl* control : Controls) {
    TRect common;
    if (IntersectRect(common, control->BoundsRect(), cell)) control->Refresh();
  }
}

void TCustomQelGrid::ControlChange() {
  // A control just put on the grid could cover the title panels, so they are raised above it
  // again.
  if (rowTitlePanel_) rowTitlePanel_->BringToFront();
  if (colTitlePanel_) colTitlePanel_->BringToFront();
}

// A held control or a container that goes away is let go of; it may be half destroyed, so only
// its address is compared.
void TCustomQelGrid::ForgetControl(const TComponent* Component) {
  // The container's pointer is dropped without a delete, because the container is already going.
  // For a user control the holder is destroyed with its entry.
  std::erase_if(oleObjects_, [Component](const TQelOleContainer* ole) {
    return static_cast<const TComponent*>(ole) == Component;
  });
  std::erase_if(userControls_, [Component](const std::unique_ptr<TInnerControl>& holder) {
    return static_cast<const TComponent*>(holder->Control) == Component;
  });
}

// An application's window control put on the grid is held as AddControl holds it; the grid's
// own controls come under the adoption guard. A held control leaving the grid is let go of, the
// grid taking the focus it had; a container leaving it leaves the OLE list (it is not freed
// here).
void TCustomQelGrid::CMControlChange(TMessage& Message) {
  // While the grid is being destroyed its lists are left to the teardown, and in the designer
  // controls are not held automatically.
  if (destroying_ || ComponentState().Contains(csDesigning)) return;
  NoteChange();
  auto* control = reinterpret_cast<TControl*>(Message.WParam);
  // A nonzero LParam means the control was inserted, zero that it is leaving; WParam carries its
  // pointer. NoteChange has run by now even for the grid's own controls.
  if (Message.LParam != 0) {
    if (adopting_) return;
    // A control without a window is not held, but the title panels are still raised over it.
    if (auto* win = dynamic_cast<TWinControl*>(control)) AddControl(win);
    ControlChange();
  } else if (const int at = FindUserControl(control); at >= 0) {
    // The pointer comes from the holder, which has it as a TWinControl, so the one from the
    // message needs no cast.
    RemoveUserControl(userControls_[static_cast<size_t>(at)]->Control);
  } else if (const int ole = FindOleObject(control); ole >= 0) {
    oleObjects_.erase(oleObjects_.begin() + ole);
  }
}

}  // namespace qel
