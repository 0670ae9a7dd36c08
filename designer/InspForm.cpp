// The inspector window: its tabs, wheel routing, commit on deactivation and its saved bounds.
#include "designer/InspForm.h"

#include <QFile>

#include "designer/PropertyList.h"
#include "foundation/QelConsts.h"
#include "graphics/DialogLayout.h"
#include "platform/controls/PageControls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/IniFiles.h"
#include "platform/windows/ExtCtrls.h"
#include "platform/windows/WinApi.h"

namespace qel {

// Runs a floating tool window with one inspector to a tab, and passes wheel turns and the loss of
// activation to the inspector on the showing tab. Window messages come in through Dispatch: a
// close request saves the bounds and hides the form, and becoming visible restores them. Close and
// the destructor write the bounds under the key below, and Localize reads them back and checks
// them against the screens. SetHomePlace has to be called before the window is shown for the home
// place and the area kept clear to count in that check.
const QString TfrmInspForm::LayoutKey = QStringLiteral("SOFTWARE\\QelLib");

namespace {

// The tabs start here, below the object box at 7; the constructor and LayOut must agree on it.
constexpr int PagesTop = 32;

}  // namespace

TfrmInspForm::TfrmInspForm(TComponent* AOwner, HWND ParentWindow) : TForm(AOwner) {
  SetBorderStyle(bsSizeToolWin);
  SetColor(clBtnFace);
  SetCaption(LoadResString(SInspectorCaption));
  SetParentWindow(ParentWindow);
  SetDialogFont(*this, SInspectorFormFontName, SInspectorFormFontSize);
  SetBounds(10, 30, 240, 420);
  pnlClient = AddControl<TPanel>(*this, 0, 0);
  pnlClient->SetBevelOuter(bvNone);
  pnlClient->SetAlign(alClient);
  cbbObject = AddControl<TComboBox>(*pnlClient, 1, 7);
  PageControl1 = AddControl<TPageControl>(*pnlClient, 0, PagesTop);
  TabCell = AddTab(QStringLiteral("Cell"), CellInspector);
  TabColumn = AddTab(QStringLiteral("Column"), ColumnInspector);
  TabGrid = AddTab(QStringLiteral("Grid"), GridInspector);
  TabReport = AddTab(QStringLiteral("Report"), ReportInspector);
  PageControl1->SetActivePage(TabCell);
  LayOut();
}

TfrmInspForm::~TfrmInspForm() { SaveLayout(); }

// Inspector is a reference to the form's own pointer, so the call fills in that field as well as
// returning the sheet. Sheet and inspector are both owned by the form.
TTabSheet* TfrmInspForm::AddTab(const QString& Caption, TInspector*& Inspector) {
  auto* sheet = new TTabSheet(this);
  sheet->SetCaption(Caption);
  sheet->SetPageControl(PageControl1);
  Inspector = new TInspector(this);
  Inspector->SetParent(sheet);
  Inspector->SetAlign(alClient);
  return sheet;
}

// The object box and the tabs follow the window's width; the tabs take the height below.
void TfrmInspForm::LayOut() {
  // A Resize that arrives before the constructor has made the panel finds this pointer null and
  // has nothing to lay out.
  if (!pnlClient) return;
  const int width = pnlClient->ClientWidth();
  cbbObject->SetBounds(1, 7, std::max(0, width - 2), cbbObject->Height());
  // The tabs reach 2 pixels below the panel: at a height of 420 they get 390 and end at 422. The
  // max keeps a very low window from giving a negative height.
  PageControl1->SetBounds(0, PagesTop, width, std::max(0, pnlClient->Height() + 2 - PagesTop));
}

void TfrmInspForm::Resize() {
  TForm::Resize();
  LayOut();
}

TInspector* TfrmInspForm::ActiveInspector() const {
  const TTabSheet* page = PageControl1->ActivePage();
  if (page == TabCell) return CellInspector;
  if (page == TabGrid) return GridInspector;
  if (page == TabColumn) return ColumnInspector;
  // Besides the Report tab, this also answers for no active page, so callers get an inspector in
  // that case too.
  return ReportInspector;
}

// Whatever the inspector does with it, the wheel turn counts as handled. The shift state is not
// passed on: the key half of the message word is 0.
bool TfrmInspForm::DoMouseWheel(TShiftState, int WheelDelta, TPoint MousePos) {
  ActiveInspector()->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, WheelDelta), MAKELPARAM(MousePos.X, MousePos.Y));
  return true;
}

void TfrmInspForm::FormDeactivate() { ActiveInspector()->Deactivate(); }

void TfrmInspForm::Close() {
  SaveLayout();
  Hide();
}

void TfrmInspForm::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_CLOSE:
      // The message does not go on to the base class, so the form is hidden here and nothing more.
      Close();
      return;
    case CM_DEACTIVATE:
      TForm::Dispatch(Message);
      FormDeactivate();
      return;
    case CM_SHOWINGCHANGED:
      // The bounds are restored before the base class handles the change, while OnHide below waits
      // until the base class is done.
      if (Visible()) Localize();
      TForm::Dispatch(Message);
      if (!Visible() && OnHide) OnHide(this);
      return;
    default:
      TForm::Dispatch(Message);
  }
}

void TfrmInspForm::SaveLayout() {
  // The destructor calls this method, and an exception that leaves a destructor ends the program,
  // so the error has to stop here.
  try {
    TRegistryIniFile settings(LayoutKey);
    settings.WriteInteger(QString(), QStringLiteral("Left"), Left());
    settings.WriteInteger(QString(), QStringLiteral("Top"), Top());
    settings.WriteInteger(QString(), QStringLiteral("Width"), Width());
    settings.WriteInteger(QString(), QStringLiteral("Height"), Height());
    settings.UpdateFile();
  } catch (const EQelError&) {
    // Not saved: the window opens where it is made next time.
  }
}

void TfrmInspForm::Localize() {
  // Starts as the current bounds, so with no settings file, or after a failed read, those go
  // through the check below.
  TRect place = BoundsRect();
  try {
    if (QFile::exists(TRegistryIniFile::FileNameOfKey(LayoutKey))) {
      TRegistryIniFile settings(LayoutKey);
      int left = settings.ReadInteger(QString(), QStringLiteral("Left"), Left());
      int top = settings.ReadInteger(QString(), QStringLiteral("Top"), Top());
      int width = settings.ReadInteger(QString(), QStringLiteral("Width"), Width());
      int height = settings.ReadInteger(QString(), QStringLiteral("Height"), Height());
      if (width <= 0) width = Width();
      if (height <= 0) height = Height();
      // On a screen 1920 wide, a Left of 1910 is kept and 1911 becomes 10.
      if (left < 0 || left > Screen()->Width() - 10) left = 10;
      if (top < 0 || top > Screen()->Height() - 20) top = 30;
      place = Bounds(left, top, width, height);
    }
  } catch (const EQelError&) {
    // Unreadable settings: the form keeps its own bounds.
  }
  // The home place is taken as it is, without a check of its own; without one, even a place that
  // fails is used.
  if (home_ && !ShowsOnScreen(place)) place = *home_;
  SetBounds(place.Left, place.Top, place.Width(), place.Height());
}

void TfrmInspForm::SetHomePlace(const TRect& Bounds, const TRect& KeepClear) {
  home_ = Bounds;
  keepClear_ = KeepClear;
}

int TfrmInspForm::TitleAllowance() { return GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME); }

bool TfrmInspForm::ShowsOnScreen(const TRect& Bounds) const {
  // Bounds leaves out the title bar, so its strip is added on top: with an allowance of 30, a Top
  // of 100 puts the title at 70 to 100. An area kept clear that ends at 80 then rules the place
  // out.
  const TRect title(Bounds.Left, Bounds.Top - TitleAllowance(), Bounds.Right, Bounds.Top);
  const TRect frame(Bounds.Left, title.Top, Bounds.Right, Bounds.Bottom);
  TRect covered;
  if (IntersectRect(covered, frame, keepClear_)) return false;
  for (int i = 0; i < Screen()->MonitorCount(); ++i) {
    const TRect work = Screen()->Monitors(i)->WorkareaRect();
    // One work area must hold the whole title strip, so a title that spans two monitors does not
    // pass.
    if (title.Left >= work.Left && title.Right <= work.Right && title.Top >= work.Top && title.Bottom <= work.Bottom)
      return true;
  }
  return false;
}

}  // namespace qel
