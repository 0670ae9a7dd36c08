// The designer window: how it is made, shown, started and closed, and its private messages.
#include "designer/DesignGrid.h"

#include "designer/InspForm.h"
#include "designer/PropertyList.h"
#include "foundation/QelConsts.h"
#include "graphics/DialogLayout.h"
#include "graphics/QelDialogs.h"
#include "grid/model/CellInfo.h"
#include "grid/model/CellStream.h"
#include "grid/view/QelGrids.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/PageControls.h"
#include "platform/controls/ToolBar.h"
#include "platform/core/SysUtils.h"
#include "platform/windows/ExtCtrls.h"
#include "platform/windows/Menus.h"
#include "platform/windows/WinApi.h"
#include "platform/services/StyleSamples.h"
#include "print/QelPrint.h"

namespace qel {

// Installs a factory, so no designer exists until something calls it. The form is made without an
// owner; whoever holds the returned unique_ptr destroys it.
void RegisterGridDesigner() {
  SetGridDesignerFactory([] { return std::make_unique<TfrmDesign>(nullptr); });
}

// The grid comes first because later steps use it, such as the alignment below. The inspector
// window is not made here but in FormShow, so the page accessors answer null until then.
TfrmDesign::TfrmDesign(TComponent* AOwner) : TForm(AOwner) {
  SetBounds(0, 0, 967, 561);
  SetWindowState(wsMaximized);
  SetColor(clBtnFace);
  SetDialogFont(*this, SDesignFormFontName, SDesignFormFontSize);
  SetCaption(LoadResString(SDesignFormCaption));
  CreateGrid();
  CreateDialogs();
  CreateMenus();
  CreateToolBars();
  CreateFormattingPanel();
  Panel1 = AddControl<TPanel>(*this, 0, 0, 200, 18);
  Panel1->SetAlign(alBottom);
  Panel1->SetBevelOuter(bvNone);
  ProgressBar = AddControl<TProgressBar>(*Panel1, 0, 0, 200, 16);
  ProgressBar->SetVisible(false);
  QelGrid1->SetAlign(alClient);
  BuildValueLists();
  GetSettings();
  RegisterStyleSamples();
  InitPopupMenu();
}

// The grid and the inspector window go with the form after this: their events must not reach
// a designer that is being taken apart.
TfrmDesign::~TfrmDesign() {
  // A designer that was made but never shown has no inspector window, hence the test.
  if (frmInspForm) frmInspForm->OnHide = nullptr;
  QelGrid1->OnAfterEnterCell = nullptr;
  QelGrid1->OnUpdateDataEvent = nullptr;
  QelGrid1->OnRichEditSelectionChange = nullptr;
  for (TChangeEvent* event : SizeEvents()) *event = nullptr;
  QelGrid1->OnFiltered = nullptr;
  QelGrid1->OnViewScaleChange = nullptr;
}

// Hands out the addresses of the grid's own handler fields, so CreateGrid can attach and the
// destructor detach through one list. An event added here is covered at both ends. The pointers
// hold only while QelGrid1 lives.
std::vector<TChangeEvent*> TfrmDesign::SizeEvents() {
  return {&QelGrid1->OnColMoved,          &QelGrid1->OnRowMoved,         &QelGrid1->OnColWidthChangedEvent,
          &QelGrid1->OnRowHeightChanged,  &QelGrid1->OnColVisibleChangedEvent, &QelGrid1->OnRowVisibleChanged,
          &QelGrid1->OnSorted};
}

// Each handler set here captures this designer, so a new one must also be cleared in the
// destructor, unless it is added to SizeEvents.
void TfrmDesign::CreateGrid() {
  QelGrid1 = new TQelGrid(this);
  QelGrid1->SetParent(this);
  DesignPrint = new TQelPrint(this);
  DesignPrint->SetQelGrid(QelGrid1);
  QelGrid1->OnAfterEnterCell = [this](TObject*, int Row, int Col) { QelGrid1AfterSelectCell(Row, Col); };
  QelGrid1->OnUpdateDataEvent = [this](TObject*, int Row, int Col) { QelGrid1UpdateData(Row, Col); };
  QelGrid1->OnRichEditSelectionChange = [this](TObject*) { UpdateToolBarControl(QelGrid1->GetSelCell()); };
  for (TChangeEvent* event : SizeEvents()) *event = [this](TObject* Sender, int Index) { OnChangeEvent(Sender, Index); };
  QelGrid1->OnFiltered = [this](TObject*) { Modified = true; };
  QelGrid1->OnViewScaleChange = [this](TObject* Sender) { OnViewScaleChange(Sender); };
}

void TfrmDesign::CreateDialogs() {
  FontDialog = new TQelFontDialog(this);
  SaveDialog = new TQelSaveDialog(this);
  SaveDialog->SetFilter(QStringLiteral("Qel Library Data (*.qld)|*.qld"));
  SaveDialog->SetTitle(LoadResString(SSaveHint));
  OpenDialog = new TQelOpenDialog(this);
  // The filter text alternates description and pattern, parted by bars: here two choices, *.qld
  // first and then every file.
  OpenDialog->SetFilter(QStringLiteral("Qel Library Data (*.qld)|*.qld|Qel File (*.*)|*.*"));
  OpenDialog->SetTitle(LoadResString(SOpenHint));
  // The library exchanges .xlsx workbooks.
  ExportDialog = new TQelSaveDialog(this);
  ExportDialog->SetFilter(QStringLiteral("Microsoft Excel WorkBook|*.xlsx"));
  ExportDialog->SetTitle(LoadResString(SExportHint));
  ImportDialog = new TQelOpenDialog(this);
  ImportDialog->SetFilter(QStringLiteral("Microsoft Excel WorkBook|*.xlsx"));
  ImportDialog->SetTitle(LoadResString(SImportHint));
}

// The flag does more than show the OK items: it also picks the wording of AskToKeep, whether Yes
// saves through btnSaveClick, and whether RecordRowsGiven asks anything.
void TfrmDesign::SetInternalDesign(bool Value) {
  InternalDesign = Value;
  for (TMenuItem* item : {menOK, menLineOK}) item->SetVisible(Value);
  for (TToolButton* button : {btnOK, btnLineOK}) button->SetVisible(Value);
}

// ---------------------------------------------------------------------------------------------
// Showing and starting

int TfrmDesign::ShowModal() {
  // The inspector and its pages must exist before the modal loop starts, since the handlers that
  // run in it reach for them.
  FormShow();
  return TForm::ShowModal();
}

void TfrmDesign::FormShow() {
  frmInspForm = new TfrmInspForm(this, Handle());
  frmInspForm->SetCaption(LoadResString(SInspectorCaption));
  frmInspForm->PageControl1->OnChange = [this](TObject*) { OnTabChange(); };
  // Keeps the menu's tick in step when the inspector is hidden by any route, not only through the
  // menu.
  frmInspForm->OnHide = [this](TObject*) { menInspector->SetChecked(false); };
  for (TInspector* page : {CellPage(), ColumnPage(), GridPage(), ReportPage()}) {
    page->OnGetItemHeightWidth = [this](TObject* Sender, const QString& Name, int& Height, int& Width) {
      OnGetItemHeight(Sender, Name, Height, Width);
    };
    page->OnDrawEnumItem = [this](TObject* Sender, TCanvas* Canvas, const QString& Name, TProp* P, int Index,
                                  bool Focused, TRect Rect, int& DrawWidth) {
      OnDrawItem(Sender, Canvas, Name, P, Index, Focused, Rect, DrawWidth);
    };
  }
  BuildPages();
  FocusGrid();
  UpdateGridProperty();
  // Cleared after the pages and the grid's properties are filled, so nothing done during setup
  // counts as an edit and closing at once asks no question.
  Modified = false;
  Invalidate();
  // Posted, not called: the message waits in the queue until the modal loop fetches it, and
  // CMLogin then does the steps that need the window on screen.
  PostMessage(Handle(), CM_LOGIN, 0, 0);
}

// The designer shows by now, laid out on its screen: the inspector goes beside it.
void TfrmDesign::CMLogin() {
  // Placed before it is shown, so that it does not appear in one spot and then jump to another.
  PlaceInspector();
  frmInspForm->Show();
  menInspector->SetChecked(true);
  DesignPrint->SettingPrinter();
  UpdateReportProperty();
  QelGrid1->SetRow(0);
  QelGrid1->SetCol(0);
}

void TfrmDesign::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_LOGIN: CMLogin(); return;
    case CM_PAGELINE: menPageLineClick(); return;
    case WM_CLOSE:
      if (FormClose()) {
        // FormClose has already set mrOk if the user chose Yes; only a close without a result
        // becomes mrCancel.
        if (ModalResult() == mrNone) SetModalResult(mrCancel);
        Hide();
      }
      // A refused close ends here too, without reaching TForm, so the window stays open.
      return;
    default: TForm::Dispatch(Message);
  }
}

// At the right of the designer's grid, below the menus and tool bars, on the designer's screen;
// a saved place that would hide its title bar or cover the menus and tool bars gives way to it.
void TfrmDesign::PlaceInspector() {
  constexpr int Width = 235, Height = 370, RightMargin = 50;
  const TRect work = Screen()->MonitorFromWindow(Handle())->WorkareaRect();
  const TPoint form = ClientToScreen({0, 0});
  const TPoint grid = QelGrid1->ClientToScreen({0, 0});
  const int allowance = TfrmInspForm::TitleAllowance();
  // With the grid at (0, 100), 1920 wide, a work area of 1920 by 1040 and an allowance of 30, top
  // is 130, right is 1870, left is 1635 and the height stays 370.
  const int top = std::max(grid.Y, work.Top) + allowance;
  const int right = std::min(grid.X + QelGrid1->Width() - RightMargin, work.Right);
  const int left = std::max(right - Width, work.Left);
  // Shrinks near the bottom of the screen: with top at 900 and the work area ending at 1040, the
  // height is 140. It does not fall below the allowance, even when top lies past the work area.
  const int height = std::max(std::min(Height, work.Bottom - top), allowance);
  const TRect home = Bounds(left, top, Width, height);
  const TRect menusAndToolBars(form.X, form.Y - allowance, form.X + ClientWidth(), grid.Y);
  frmInspForm->SetHomePlace(home, menusAndToolBars);
  frmInspForm->SetBounds(home.Left, home.Top, home.Width(), home.Height());
}

void TfrmDesign::OnTabChange() {
  if (frmInspForm->PageControl1->ActivePage() == frmInspForm->TabCell) CellPage()->Invalidate();
  UpdateObject();
}

// All four accessors answer null before FormShow has made the window, so code that can run earlier
// must test the result.
TInspector* TfrmDesign::CellPage() const { return frmInspForm ? frmInspForm->CellInspector : nullptr; }
TInspector* TfrmDesign::ColumnPage() const { return frmInspForm ? frmInspForm->ColumnInspector : nullptr; }
TInspector* TfrmDesign::GridPage() const { return frmInspForm ? frmInspForm->GridInspector : nullptr; }
TInspector* TfrmDesign::ReportPage() const { return frmInspForm ? frmInspForm->ReportInspector : nullptr; }

// ---------------------------------------------------------------------------------------------
// Closing

int TfrmDesign::AskToKeep() {
  return MessageBox(LoadResString(InternalDesign ? SApplyWarning : SSaveWarning), LoadResString(SErrorCaption),
                    MB_YESNOCANCEL | MB_ICONINFORMATION);
}

void TfrmDesign::btnOKClick() {
  if (QelGrid1->Editing()) QelGrid1->HideEditor();
  if (!RecordRowsGiven()) return;
  // The user has already decided by pressing OK, so FormClose must not ask again about keeping the
  // changes.
  CloseConfirmed = true;
  if (FormClose()) SetModalResult(mrOk);
}

// The grid takes back its title and footer rows and lays its records' rows from its design:
// a format set on a cell of a record's row does not come back, nor a formula a program wrote
// there that the design does not give. The user decides whether to apply without them (Yes)
// or to stay in the designer (No).
bool TfrmDesign::RecordRowsGiven() {
  if (!InternalDesign) return true;
  // Up to two questions follow one another, formats first; a No to either stops the close.
  if (RecordRowsHoldFormats() && !AgreesTo(LoadResString(SRecordRowFormats))) return false;
  return DroppedFormulas.isEmpty() || AgreesTo(Format(LoadResString(SRecordRowFormulasDropped), {DroppedFormulas}));
}

bool TfrmDesign::AgreesTo(const QString& Text) {
  return MessageBox(Text, LoadResString(SErrorCaption), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool TfrmDesign::RecordRowsHoldFormats() {
  TQelGrid& grid = *QelGrid1;
  // Only the rows between titles and footers count: with 10 rows, 1 title and 1 footer, r runs
  // from 1 to 8. One bound cell makes the whole row a record row, and then its unbound cells are
  // checked as well.
  for (int r = grid.TitleRows(); r < grid.Rows() - grid.FooterRows(); ++r) {
    bool recordRow = false;
    for (int c = 0; c < grid.Cols() && !recordRow; ++c) recordRow = grid.IsBodyDBCell(r, c);
    if (!recordRow) continue;
    for (int c = 0; c < grid.Cols(); ++c)
      if (grid.PeekCell(r, c) && HoldsOwnFormat(*grid.Cells(r, c))) return true;
  }
  return false;
}

// A cell holds a format of its own when its record differs from that of a cell holding only
// what the binding lays into a record's row: the text (a field's, or the row's formula with its
// value and whether that value is a number) and the merge of the title above.
bool TfrmDesign::HoldsOwnFormat(TCellInfo& Cell) {
  // A scratch cell at the same position, filled with only what the binding may write. Whatever
  // still differs from the real cell is a format.
  TCellInfo laid(QelGrid1, Cell.Row(), Cell.Col());
  laid.SetStoredText(Cell.StoredText());
  if (const TCellRec* own = Cell.Rec()) {
    // Rec can be null, as the test above shows, so CheckNil has to come before the dereference
    // below.
    laid.CheckNil();
    TCellRec& rec = *laid.Rec();
    rec.Rows = own->Rows;
    rec.Cols = own->Cols;
    rec.MergeRow = own->MergeRow;
    rec.MergeCol = own->MergeCol;
    rec.FormulaValue = own->FormulaValue;
    rec.SetStyle(sbIsNumber, own->Style(sbIsNumber));
    constexpr std::uint32_t needDraw = 1u << cfNeedDraw;
    // Takes over the redraw bit alone, because pending drawing is not a format. With a mask of 8,
    // flags 5 here and 10 in the real cell give 13; a difference in the other bits still shows.
    rec.Flags = (rec.Flags & ~needDraw) | (own->Flags & needDraw);
  }
  TRecordBytes ownBytes, laidBytes;
  Cell.SaveToRecord(ownBytes);
  laid.SaveToRecord(laidBytes);
  // Compares length and content of the saved bytes, so everything SaveToRecord writes takes part.
  // If the binding comes to lay another value into a cell, it must be copied above, or plain
  // record rows will be reported as formatted.
  return QByteArrayView(ownBytes.Data(), ownBytes.Size()) != QByteArrayView(laidBytes.Data(), laidBytes.Size());
}

// A save the question asked for that does not happen (cancelled, refused or failed) keeps the
// window and its edits, as Cancel does.
void TfrmDesign::btnCancelClick() {
  if (QelGrid1->Editing()) QelGrid1->HideEditor();
  int result = mrCancel;
  if (Modified) {
    const int answer = AskToKeep();
    // Leaves before CloseConfirmed is set, so the next attempt to close asks again.
    if (answer == IDCANCEL) return;
    if (answer == IDYES && !InternalDesign && !btnSaveClick()) return;
    if (answer == IDYES && !RecordRowsGiven()) return;
    // No falls through with mrCancel, and the window closes without the edits being accepted.
    if (answer == IDYES) result = mrOk;
  }
  CloseConfirmed = true;
  if (FormClose()) SetModalResult(result);
}

// Answers whether the window may close. The OK and Cancel buttons arrive with CloseConfirmed set
// and skip the question; a WM_CLOSE gets it here if there are edits.
bool TfrmDesign::FormClose() {
  if (QelGrid1->Editing()) QelGrid1->HideEditor();
  if (!CloseConfirmed && Modified) {
    switch (AskToKeep()) {
      case IDYES:
        if (!InternalDesign && !btnSaveClick()) return false;
        if (!RecordRowsGiven()) return false;
        SetModalResult(mrOk);
        break;
      case IDNO: break;
      // Cancel, and any answer other than Yes or No, keeps the window open.
      default: return false;
    }
  }
  if (frmInspForm) frmInspForm->Close();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Shared steps

int TfrmDesign::MessageBox(const QString& Text, const QString& Caption, unsigned Flags) {
  const int answer = Application()->MessageBox(Handle(), Text, Caption, Flags);
  // The box takes the focus away, so it is given back to the grid after every answer.
  FocusGrid();
  return answer;
}

void TfrmDesign::FocusGrid() {
  if (QelGrid1->CanFocus()) QelGrid1->SetFocus();
  QelGrid1->Perform(CM_UIACTIVATE, 0, 0);
}

// Row and Col are written even when the result is false and may then be negative; use them only
// after a true result.
bool TfrmDesign::CurrentCell(int& Row, int& Col) {
  Row = QelGrid1->GetRealRow();
  Col = QelGrid1->GetRealCol();
  return Row >= 0 && Col >= 0;
}

void TfrmDesign::SetModifiedTrue() {
  int row = 0, col = 0;
  if (CurrentCell(row, col)) Modified = true;
}

bool TfrmDesign::NeedCurrentCell() {
  int row = 0, col = 0;
  if (CurrentCell(row, col)) return true;
  MessageBox(LoadResString(SNeedSelectACell), LoadResString(SErrorCaption), MB_ICONINFORMATION);
  return false;
}

// The block's rectangle holds rows in Left and Right and columns in Top and Bottom; a negative
// Left means no block. The selected cell goes first and comes again if it lies in the block, so a
// 3 by 3 block can give 10 calls. Apply must therefore bear being repeated on one cell; a toggle
// would undo itself.
void TfrmDesign::ForSelectedAndBlock(const std::function<void(TCellInfo&)>& Apply, bool Bracket) {
  int row = 0, col = 0;
  if (!CurrentCell(row, col)) return;
  const TRect block = QelGrid1->GetSelectionArea();
  TCellInfo* selected = QelGrid1->GetSelCell();
  if (block.Left < 0) {
    if (selected) Apply(*selected);
    return;
  }
  if (Bracket) QelGrid1->BeginUpdate();
  try {
    if (selected) Apply(*selected);
    for (int r = block.Left; r <= block.Right; ++r)
      for (int c = block.Top; c <= block.Bottom; ++c) Apply(*QelGrid1->Cells(r, c));
  } catch (...) {
    // The update is ended on this path too, or an exception from Apply would leave the grid in an
    // open BeginUpdate.
    if (Bracket) QelGrid1->EndUpdate();
    throw;
  }
  if (Bracket) QelGrid1->EndUpdate();
}

// Without a current cell both steps do nothing, so the design is not marked as modified for an
// edit that reached no cell.
void TfrmDesign::ApplyToCells(const std::function<void(TCellInfo&)>& Apply) {
  SetModifiedTrue();
  ForSelectedAndBlock(Apply);
}

// Works as ForSelectedAndBlock does, by column: with column 2 current and a block over columns 2
// to 4, Apply gets 2, 2, 3, 4, so it must bear the repeat.
void TfrmDesign::ForColumns(const std::function<void(int Col)>& Apply, bool Bracket) {
  int row = 0, col = 0;
  if (!CurrentCell(row, col)) return;
  const TRect block = QelGrid1->GetSelectionArea();
  if (block.Left < 0) {
    Apply(col);
    return;
  }
  if (Bracket) QelGrid1->BeginUpdate();
  try {
    Apply(col);
    for (int c = block.Top; c <= block.Bottom; ++c) Apply(c);
  } catch (...) {
    if (Bracket) QelGrid1->EndUpdate();
    throw;
  }
  if (Bracket) QelGrid1->EndUpdate();
}

}  // namespace qel
