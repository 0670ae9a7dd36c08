// The designer's menus and tool bars and the commands behind them.
#include <QFileInfo>
#include <algorithm>

#include "designer/AboutForm.h"
#include "designer/DesignGrid.h"
#include "designer/DropDownButton.h"
#include "designer/InspForm.h"
#include "designer/PropertyList.h"
#include "designer/SmallDialogs.h"
#include "foundation/QelConsts.h"
#include "graphics/QelDialogs.h"
#include "grid/editing/EntityStyleForm.h"
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/ToolBar.h"
#include "platform/core/Files.h"
#include "platform/core/SysUtils.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Icons.h"
#include "platform/services/Resources.h"
#include "platform/windows/Menus.h"
#include "platform/windows/WinApi.h"
#include "print/PageSetup.h"
#include "print/QelPrint.h"
#include "print/ReportObj.h"

namespace qel {

namespace {

// The glyphs of ImageList1, in list order.
enum TGlyph {
  // The values serve as image indexes into ImageList1, so the order here must match GlyphNames
  // entry for entry. The last seven, from glBold to glRight, have an image in the list although no
  // button of ToolBar1 or ToolBar2 uses them.
  glFileNew, glOpen, glSave, glImport, glExport, glCopy, glPaste, glInsertRow, glAppendRow, glDelRow, glInsertCol,
  glAppendCol, glDelCol, glMerge, glAllFrame, glFrame, glNoFrame, glCellStyle, glColumnStyle, glPageLine,
  glInspector, glPreview, glOk, glCancel, glBold, glItalic, glFontColor, glUnderline, glLeft, glCenter, glRight
};
// Resource names in the order CreateToolBars loads them, so the position of a name becomes its
// image index: glMerge is 13 and "DesignMerge" is entry 13. Adding or moving a name in one list
// alone shifts the pictures of the buttons after it.
const char* const GlyphNames[] = {
    "DesignFileNew", "DesignOpen", "DesignSave", "DesignImport", "DesignExport", "DesignCopy", "DesignPaste",
    "DesignInsertRow", "DesignAppendRow", "DesignDelRow", "DesignInsertCol", "DesignAppendCol", "DesignDelCol",
    "DesignMerge", "DesignAllFrame", "DesignFrame", "DesignNoFrame", "DesignCellStyle", "DesignColumnStyle",
    "DesignPageLine", "DesignInspector", "DesignPreview", "DesignOk", "DesignCancel", "DesignBold", "DesignItalic",
    "DesignFontColor", "DesignUnderline", "DesignLeft", "DesignCenter", "DesignRight"};

// Appends at the end of Parent, so the order of the calls is the order in the menu. Owner, not the
// caller, is responsible for the item's lifetime; Keys of 0 means no shortcut.
TMenuItem* AddItem(TComponent* Owner, TMenuItem* Parent, const QString& Caption, std::function<void()> Run = {},
                   TShortCut Keys = 0) {
  auto* item = new TMenuItem(Owner);
  item->SetCaption(Caption);
  item->SetShortCut(Keys);
  // An item that only opens a submenu passes no Run and keeps OnClick unset. Wrapping the empty
  // function would make a click throw std::bad_function_call.
  if (Run) item->OnClick = [Run = std::move(Run)](TObject*) { Run(); };
  Parent->Add(item);
  return item;
}

TMenuItem* AddItem(TComponent* Owner, TMenuItem* Parent, TQelStringId Caption, std::function<void()> Run = {},
                   TShortCut Keys = 0) {
  return AddItem(Owner, Parent, LoadResString(Caption), std::move(Run), Keys);
}

// A caption of a single dash makes the item a separator. It is returned so that a caller can keep
// it, as CreateMenus does with menLineOK.
TMenuItem* AddLine(TComponent* Owner, TMenuItem* Parent) { return AddItem(Owner, Parent, QStringLiteral("-")); }

// The "one" and "several" pair under Parent (a menu item or a drop-down menu's items).
void AddPair(TComponent* Owner, TMenuItem* Parent, TQelStringId One, std::function<void()> RunOne,
             TQelStringId Several, std::function<void()> RunSeveral) {
  AddItem(Owner, Parent, One, std::move(RunOne));
  AddItem(Owner, Parent, Several, std::move(RunSeveral));
}

// Glyph is passed on as the image index, so it relies on the order of GlyphNames. Run is wrapped
// without a test for an empty function, unlike in AddItem, so a caller has to supply one.
TToolButton* AddButton(TToolBar* Bar, TGlyph Glyph, TQelStringId Hint, std::function<void()> Run,
                       TToolButtonStyle Style = tbsButton) {
  TToolButton* button = Bar->AddButton(Style, Glyph);
  button->SetHint(LoadResString(Hint));
  button->SetShowHint(true);
  button->OnClick = [Run = std::move(Run)](TObject*) { Run(); };
  return button;
}

// The part after the last dot, without the dot: "a.b.xlsx" gives "xlsx", and a name without a dot
// gives an empty string.
QString ExtensionOf(const QString& Name) { return QFileInfo(Name).suffix(); }

// Millimetres as screen pixels at 96 dots an inch.
int ScreenPixels(double Millimetres) { return int(RoundHalfAway(Millimetres * 96 / 25.4)); }

}  // namespace

// Gives a chosen name the extension qld only when it has none: "report" becomes "report.qld",
// "report." becomes "report.qld", and "report.txt" stays as typed.
QString DocumentFileName(const QString& Chosen) {
  // Only the last part of the path is examined, so a dot in a folder name does not count as an
  // extension: "v1.2/report" still becomes "v1.2/report.qld".
  const QString base = QFileInfo(Chosen).fileName();
  if (!base.contains(u'.')) return Chosen + QStringLiteral(".qld");
  if (base.endsWith(u'.')) return Chosen + QStringLiteral("qld");
  return Chosen;
}

// ---------------------------------------------------------------------------------------------
// Menus and tool bars

void TfrmDesign::CreateMenus() {
  // MainMenu2, menEdit and the four drop-down menus filled in here are read by CreateToolBars and
  // InitPopupMenu, so this method has to run before both.
  MainMenu2 = new TMainMenu(this);
  TMenuItem* root = MainMenu2->Items();
  menFile = AddItem(this, root, SFileMenu);
  menFileNew = AddItem(this, menFile, SFileNew, [this] { menFileNewClick(); });
  menOpen = AddItem(this, menFile, SOpenMenu, [this] { btnOpenClick(); }, scCtrl | 'O');
  menImport = AddItem(this, menFile, SImportMenu, [this] { btnImportClick(); }, scCtrl | 'I');
  AddLine(this, menFile);
  menSave = AddItem(this, menFile, SSaveMenu, [this] { btnSaveClick(); }, scCtrl | 'S');
  menSaveAS = AddItem(this, menFile, SSaveASMenu, [this] { menSaveASClick(); });
  menExport = AddItem(this, menFile, SExportMenu, [this] { btnExportClick(); }, scCtrl | 'E');
  AddLine(this, menFile);
  menPrintSetting = AddItem(this, menFile, SPrintSetting, [this] { menPrintSettingClick(); });
  menPrint = AddItem(this, menFile, SPrintMenu, [this] { menPrintClick(); });
  menPreview = AddItem(this, menFile, SPreviewMenu, [this] { btnPrintClick(); });
  menLineOK = AddLine(this, menFile);
  menOK = AddItem(this, menFile, SApplyMenu, [this] { btnOKClick(); });
  menCancel = AddItem(this, menFile, SExitMenu, [this] { btnCancelClick(); });

  menEdit = AddItem(this, root, SEditMenu);
  menCopy = AddItem(this, menEdit, SCopyMenu, [this] { btnCopyClick(); }, scCtrl | 'C');
  menCut = AddItem(this, menEdit, SCutMenu, [this] { menCutClick(); }, scCtrl | 'X');
  menPaste = AddItem(this, menEdit, SPasteMenu, [this] { btnPasteClick(); }, scCtrl | 'V');
  menDeleteOle = AddItem(this, menEdit, SDeleteOleMenu, [this] { menDeleteOleClick(); });
  AddLine(this, menEdit);
  menMerge = AddItem(this, menEdit, SMergeMenu, [this] { btnMergeClick(); }, scCtrl | 'M');
  menUnMerge = AddItem(this, menEdit, SUndoMergeMenu, [this] { menUnMergeClick(); });
  AddLine(this, menEdit);
  // No handler here: the item only carries the pair added under it. The other three insert and
  // append items below are built the same way.
  menInsertRow = AddItem(this, menEdit, SInsertRowMenu);
  AddPair(this, menInsertRow, SInsertOneRowMenu, [this] { btnInsertRowClick(); }, SInsertRowsMenu,
          [this] { menInsertRowsClick(); });
  menAppendRow = AddItem(this, menEdit, SAppendRowMenu);
  AddPair(this, menAppendRow, SAppendOneRowMenu, [this] { btnAppendRowClick(); }, SAppendRowsMenu,
          [this] { menAddRowsClick(); });
  menInsertCol = AddItem(this, menEdit, SInsertColMenu);
  AddPair(this, menInsertCol, SInsertOneColMenu, [this] { btnInsertColClick(); }, SInsertColsMenu,
          [this] { menInsertColsClick(); });
  menAppendCol = AddItem(this, menEdit, SAppendColMenu);
  AddPair(this, menAppendCol, SAppendOneColMenu, [this] { btnAppendColClick(); }, SAppendColsMenu,
          [this] { menAddColsClick(); });
  menDeleteRow = AddItem(this, menEdit, SDeleteRowMenu, [this] { btnDelRowClick(); });
  menDeleteCol = AddItem(this, menEdit, SDeleteColMenu, [this] { btnDelColClick(); });
  AddLine(this, menEdit);
  menAllFrame = AddItem(this, menEdit, SAllFrameMenu, [this] { btnAllFrameClick(); });
  menOutFrame = AddItem(this, menEdit, SOutFrameMenu, [this] { btnFrameClick(); });
  menNonFrame = AddItem(this, menEdit, SNoFrameMenu, [this] { btnNoFrameClick(); });
  AddLine(this, menEdit);
  menCellStyle = AddItem(this, menEdit, SCellStyleMenu, [this] { menCellStyleClick(); });
  menColumnStyle = AddItem(this, menEdit, SColumnStyleMenu, [this] { menColumnStyleClick(); });
  menGetSizeFromPrinter = AddItem(this, menEdit, SGetGridSizeFromPrinterMenu, [this] { menGetSizeFromPrinterClick(); });

  menView = AddItem(this, root, SViewMenu);
  menInspector = AddItem(this, menView, SViewInspectorMenu, [this] { menInspectorClick(); }, VK_F11);
  menPageLine = AddItem(this, menView, SPageLineMenu, [this] { menPageLineClick(); });
  menInsert = AddItem(this, root, SInsertMenu);
  menInsertGraphic = AddItem(this, menInsert, SInsertGraphicMenu, [this] { SelGraphic(); }, scCtrl | 'G');
  menInsertOle = AddItem(this, menInsert, SInsertOleMenu, [this] { menInsertOleClick(); });
  menHelp = AddItem(this, root, SHelpMenu);
  menAbout = AddItem(this, menHelp, SAboutMenu, [this] { menAboutClick(); });
  SetMenu(MainMenu2);

  // The drop-down menus of the row and column buttons: the one and several pair.
  const struct {
    // A reference to the form's own pointer field. That is why the loop below can assign through a
    // const entry: the const covers the reference, not the pointer it refers to.
    TPopupMenu*& Menu;
    TQelStringId One, Several;
    void (TfrmDesign::*RunOne)();
    void (TfrmDesign::*RunSeveral)();
  } drops[] = {
      {ppmInsertRow, SInsertOneRowMenu, SInsertRowsMenu, &TfrmDesign::btnInsertRowClick, &TfrmDesign::menInsertRowsClick},
      {ppmAppendRow, SAppendOneRowMenu, SAppendRowsMenu, &TfrmDesign::btnAppendRowClick, &TfrmDesign::menAddRowsClick},
      {ppmInsertCol, SInsertOneColMenu, SInsertColsMenu, &TfrmDesign::btnInsertColClick, &TfrmDesign::menInsertColsClick},
      {ppmAppendCol, SAppendOneColMenu, SAppendColsMenu, &TfrmDesign::btnAppendColClick, &TfrmDesign::menAddColsClick},
  };
  // Each menu is created before AddPair asks for its items. The handlers are the same ones the
  // Edit menu uses, so a button's menu and the Edit menu act alike.
  for (const auto& d : drops) {
    d.Menu = new TPopupMenu(this);
    // The method pointer is copied into the lambda. Capturing d by reference would dangle, because
    // the table is local and is gone by the time the menu is clicked.
    AddPair(this, d.Menu->Items(), d.One, [this, f = d.RunOne] { (this->*f)(); }, d.Several,
            [this, f = d.RunSeveral] { (this->*f)(); });
  }
}

void TfrmDesign::CreateToolBars() {
  // The images must be loaded before the buttons are made, since the buttons refer to them by
  // index alone.
  ImageList1 = new TImageList(this);
  ImageList1->SetSize(17, 17);
  for (const char* name : GlyphNames) {
    TBitmap glyph;
    LoadBitmapResource(QString::fromLatin1(name), glyph);
    // The colour of the bottom left pixel is taken as the transparent one, so a glyph has to show
    // its background in that corner.
    ImageList1->AddMasked(&glyph, glyph.Canvas()->Pixel(0, glyph.Height() - 1));
  }
  // Needs the menu from CreateMenus. InitPopupMenu later takes the image list from MainMenu2, so
  // it must run after this line to get it.
  MainMenu2->SetImages(ImageList1);

  ToolBar2 = new TToolBar(this);
  ToolBar2->SetParent(this);
  ToolBar2->SetTop(30);
  ToolBar2->SetImages(ImageList1);
  btnFileNew = AddButton(ToolBar2, glFileNew, SFileNewHint, [this] { menFileNewClick(); });
  btnOpen = AddButton(ToolBar2, glOpen, SOpenHint, [this] { btnOpenClick(); });
  btnSave = AddButton(ToolBar2, glSave, SSaveHint, [this] { btnSaveClick(); });
  btnImport = AddButton(ToolBar2, glImport, SImportHint, [this] { btnImportClick(); });
  btnExport = AddButton(ToolBar2, glExport, SExportHint, [this] { btnExportClick(); });
  ToolBar2->AddButton(tbsSeparator);
  btnCopy = AddButton(ToolBar2, glCopy, SCopyHint, [this] { btnCopyClick(); });
  btnPaste = AddButton(ToolBar2, glPaste, SPasteHint, [this] { btnPasteClick(); });
  ToolBar2->AddButton(tbsSeparator);
  // The button itself inserts one row, while its arrow opens the menu with the one and several
  // pair. The other three drop-down buttons follow the same pattern with their own menus.
  btnInsertRow = AddButton(ToolBar2, glInsertRow, SInsertRowHint, [this] { btnInsertRowClick(); }, tbsDropDown);
  btnInsertRow->SetDropdownMenu(ppmInsertRow);
  btnAppendRow = AddButton(ToolBar2, glAppendRow, SAppendRowHint, [this] { btnAppendRowClick(); }, tbsDropDown);
  btnAppendRow->SetDropdownMenu(ppmAppendRow);
  btnDelRow = AddButton(ToolBar2, glDelRow, SDeleteRowHint, [this] { btnDelRowClick(); });
  btnInsertCol = AddButton(ToolBar2, glInsertCol, SInsertColHint, [this] { btnInsertColClick(); }, tbsDropDown);
  btnInsertCol->SetDropdownMenu(ppmInsertCol);
  btnAppendCol = AddButton(ToolBar2, glAppendCol, SAppendColHint, [this] { btnAppendColClick(); }, tbsDropDown);
  btnAppendCol->SetDropdownMenu(ppmAppendCol);
  btnDelCol = AddButton(ToolBar2, glDelCol, SDeleteColHint, [this] { btnDelColClick(); });
  ToolBar2->AddButton(tbsSeparator);
  // A check button changes its own pressed state on a click, so it goes through btnPageLineClick
  // instead of calling the menu's toggle directly as other buttons do.
  btnPageLine = AddButton(ToolBar2, glPageLine, SShowPageLineHint, [this] { btnPageLineClick(); }, tbsCheck);
  btnShowPro = AddButton(ToolBar2, glInspector, SShowInspectorHint, [this] { btnShowProClick(); });
  btnPrint = AddButton(ToolBar2, glPreview, SPreviewHint, [this] { btnPrintClick(); });
  btnLineOK = ToolBar2->AddButton(tbsSeparator);
  btnOK = AddButton(ToolBar2, glOk, SOkHint, [this] { btnOKClick(); });
  btnCancel = AddButton(ToolBar2, glCancel, SCancelHint, [this] { btnCancelClick(); });

  ToolBar1 = new TToolBar(this);
  ToolBar1->SetParent(this);
  ToolBar1->SetTop(60);
  ToolBar1->SetImages(ImageList1);
  btnMerge = AddButton(ToolBar1, glMerge, SMergeHint, [this] { btnMergeClick(); });
  btnAllFrame = AddButton(ToolBar1, glAllFrame, SAllFrameHint, [this] { btnAllFrameClick(); });
  btnFrame = AddButton(ToolBar1, glFrame, SOuterFrameHint, [this] { btnFrameClick(); });
  btnNoFrame = AddButton(ToolBar1, glNoFrame, SNoFrameHint, [this] { btnNoFrameClick(); });
  ToolBar1->AddButton(tbsSeparator);
  btnCellStyle = AddButton(ToolBar1, glCellStyle, SCellStyleMenu, [this] { menCellStyleClick(); });
  btnColumnStyle = AddButton(ToolBar1, glColumnStyle, SColumnStyleMenu, [this] { menColumnStyleClick(); });
}

// The grid's popup menu: a copy of the Edit menu two levels deep, items doing what theirs do.
void TfrmDesign::InitPopupMenu() {
  // The copy is taken once: captions, enabled and visible states and handlers are those of menEdit
  // at this moment. A later change to an Edit item does not reach its copy, so the Edit menu has
  // to be complete and in its starting state beforehand.
  GridPopupMenu = new TPopupMenu(this);
  GridPopupMenu->SetBiDiMode(MainMenu2->BiDiMode());
  GridPopupMenu->SetImages(MainMenu2->Images());
  GridPopupMenu->Items()->SetHelpContext(menEdit->HelpContext());
  auto copy = [this](TMenuItem* From, TMenuItem* Under) {
    // Owned by the popup menu rather than the form, so the copies go when the popup menu does.
    auto* item = new TMenuItem(GridPopupMenu);
    item->SetEnabled(From->Enabled());
    item->SetHelpContext(From->HelpContext());
    item->SetHint(From->Hint());
    item->SetImageIndex(From->ImageIndex());
    item->SetCaption(From->Caption());
    item->SetVisible(From->Visible());
    // The handler itself is copied, and it captured the form rather than the menu item, so it
    // works the same from either menu.
    item->OnClick = From->OnClick;
    item->SetShortCut(From->ShortCut());
    Under->Add(item);
    return item;
  };
  // Only the items of menEdit and their direct children are visited. A third level added to the
  // Edit menu would be missing here without any error.
  for (int i = 0; i < menEdit->Count(); ++i) {
    // The copy is kept as the parent for the inner loop. For an item without children, separators
    // included, that loop does not run.
    TMenuItem* first = copy(menEdit->Items(i), GridPopupMenu->Items());
    for (int j = 0; j < menEdit->Items(i)->Count(); ++j) copy(menEdit->Items(i)->Items(j), first);
  }
  QelGrid1->SetPopupMenu(GridPopupMenu);
}

// ---------------------------------------------------------------------------------------------
// File commands

void TfrmDesign::menFileNewClick() {
  // Answering No goes on and gives up the edits. The question comes before the size dialog, so
  // cancelling it leaves the document untouched.
  if (Modified) {
    const int answer = MessageBox(LoadResString(SSaveWarning), LoadResString(SErrorCaption),
                                  MB_YESNOCANCEL | MB_ICONINFORMATION);
    if (answer == IDCANCEL) return;
    // A save that did not happen keeps the edits: the new table waits.
    if (answer == IDYES && !btnSaveClick()) return;
  }
  TfrmTableRC dialog(nullptr);
  if (dialog.ShowModal() != mrOk) return;
  bool rowsOk = false, colsOk = false;
  const int rows = dialog.edtRows->Text().trimmed().toInt(&rowsOk);
  const int cols = dialog.edtCols->Text().trimmed().toInt(&colsOk);
  // Counts that are no numbers leave the grid as it was.
  if (!rowsOk || !colsOk) {
    // Quotes the text that failed to parse: rows "3" and columns "x" report 'x'. When both are
    // wrong, the row text is the one shown.
    MessageBox(QStringLiteral("'%1' is not a valid integer value").arg(rowsOk ? dialog.edtCols->Text() : dialog.edtRows->Text()),
               LoadResString(SErrorCaption), MB_ICONINFORMATION);
    return;
  }
  // Groups the two size changes into one update. The catch passes the exception on but first
  // closes the update, so a failing SetRows or SetCols cannot leave BeginUpdate without its
  // EndUpdate.
  QelGrid1->BeginUpdate();
  try {
    QelGrid1->SetRows(rows);
    QelGrid1->SetCols(cols);
  } catch (...) {
    QelGrid1->EndUpdate();
    throw;
  }
  QelGrid1->EndUpdate();
  // With InternalDesign set, a new or freshly loaded table counts as modified from the start, and
  // the save methods leave the mark in place. Otherwise the mark is cleared here and again after a
  // save.
  Modified = InternalDesign;
  // Without a name, the next save is sent to menSaveASClick instead of writing over the previous
  // document.
  FileName.clear();
  QelGrid1->SetFocusCell(0, 0);
  UpdateGridProperty();
  UpdateReportProperty();
}

void TfrmDesign::btnOpenClick() {
  // Unsaved edits are asked about first, as File New does.
  if (Modified) {
    const int answer = MessageBox(LoadResString(SSaveWarning), LoadResString(SErrorCaption),
                                  MB_YESNOCANCEL | MB_ICONINFORMATION);
    // The save runs only on Yes, thanks to the short circuit. Cancel and a save that did not
    // happen both stop the open; No goes on and lets the load replace the edits.
    if (answer == IDCANCEL || (answer == IDYES && !btnSaveClick())) {
      FocusGrid();
      return;
    }
  }
  if (OpenDialog->Execute()) {
    // The load comes before the name is taken over, so if it throws, FileName still belongs to the
    // earlier document and a later save cannot go to the wrong file.
    QelGrid1->LoadFromFile(OpenDialog->FileName());
    FileName = OpenDialog->FileName();
    Modified = InternalDesign;
    UpdateGridProperty();
    UpdateReportProperty();
    QelGrid1->SetFocusCell(0, 0);
  }
  FocusGrid();
}

// Answers whether the document was written, which New and Open rely on before they replace it.
// False comes from menSaveASClick, when its dialog is cancelled or the overwrite is refused. A
// known name is written again without asking.
bool TfrmDesign::btnSaveClick() {
  if (FileName.isEmpty()) return menSaveASClick();
  QelGrid1->SaveToFile(FileName, true);
  if (!InternalDesign) Modified = false;
  return true;
}

// True means the caller may write: either no such file exists, or the person answered Yes. It must
// be given the final name, extension included, or the wrong file is checked.
bool TfrmDesign::ConfirmOverwrite(const QString& Name) {
  if (!FileExists(Name)) return true;
  return MessageBox(Format(LoadResString(SFileAlreadyExist), {Variant(Name)}), LoadResString(SErrorCaption),
                    MB_YESNO | MB_ICONWARNING) == IDYES;
}

bool TfrmDesign::menSaveASClick() {
  SaveDialog->SetFileName(FileName);
  bool saved = false;
  if (SaveDialog->Execute() && !SaveDialog->FileName().isEmpty()) {
    // The extension is added before the overwrite question: typing "report" must ask about
    // "report.qld", the file that will really be replaced.
    const QString name = DocumentFileName(SaveDialog->FileName());
    if (ConfirmOverwrite(name)) {
      QelGrid1->SaveToFile(name, true);
      // Taken over only once the file is written. A refused overwrite or an exception keeps the
      // old name and the modified mark.
      FileName = name;
      if (!InternalDesign) Modified = false;
      saved = true;
    }
  }
  FocusGrid();
  return saved;
}

// An export is not a save: FileName and Modified stay as they are, so the document still asks to
// be saved afterwards.
void TfrmDesign::btnExportClick() {
  if (ExportDialog->Execute()) {
    ProgressBar->SetPosition(0);
    ProgressBar->SetVisible(true);
    QString name = ExportDialog->FileName();
    // The extension is appended, not exchanged: "data.xls" becomes "data.xls.xlsx", while
    // "DATA.XLSX" is kept because case is ignored. The overwrite question then covers the
    // completed name.
    if (ExtensionOf(name).compare(QStringLiteral("xlsx"), Qt::CaseInsensitive) != 0) name += QStringLiteral(".xlsx");
    // The order matters: a refused overwrite skips the export and also its error message, which
    // appears only when ExportToExcel itself answers false.
    if (ConfirmOverwrite(name) &&
        !QelGrid1->ExportToExcel(name, QString(), nullptr, false, ProgressBar, true, 0, QString()))
      MessageBox(QStringLiteral("Cannot create file %1").arg(name), LoadResString(SErrorCaption), MB_ICONINFORMATION);
    ProgressBar->SetVisible(false);
  }
  FocusGrid();
}

// The import fills the current document and leaves FileName alone, so a following save goes to the
// document's own file and not to the workbook.
void TfrmDesign::btnImportClick() {
  if (ImportDialog->Execute()) {
    ProgressBar->SetPosition(0);
    ProgressBar->SetVisible(true);
    // The catch hides the progress bar before passing the exception on, otherwise it would stay on
    // the form after a failed import.
    try {
      // A workbook that cannot be read leaves the grid as it was; the person is told so.
      if (!QelGrid1->ImportFromExcel(ImportDialog->FileName(), 0, 0, -1, -1, 0, ProgressBar))
        MessageBox(QStringLiteral("Cannot import %1").arg(ImportDialog->FileName()), LoadResString(SErrorCaption),
                   MB_ICONINFORMATION);
      // Both pages are filled again, since the import can change the values they show.
      UpdateGridProperty();
      UpdateReportProperty();
    } catch (...) {
      ProgressBar->SetVisible(false);
      throw;
    }
    ProgressBar->SetVisible(false);
    Modified = true;
  }
  FocusGrid();
}

void TfrmDesign::menPrintSettingClick() {
  // A false answer ends the command here, before the scale, the page lines or the modified mark
  // are touched.
  if (!ExecutePageSetup(Handle(), DesignPrint, {DesignPrint})) return;
  // A page setup that was accepted puts both print scales back to 1.0, so a scale set earlier does
  // not carry over to the new page.
  DesignPrint->ScaleX = DesignPrint->ScaleY = 1.0;
  // Page lines shown are drawn again for the new page.
  if (QelGrid1->ShowPagesLine()) {
    QelGrid1->SetShowPagesLine(false);
    QelGrid1->SetShowPagesLine(true);
  }
  UpdateReportProperty();
  Modified = true;
}

void TfrmDesign::menPrintClick() {
  RunPrintCommand(Handle(), [this] { DesignPrint->PrintReport(); });
}

// ---------------------------------------------------------------------------------------------
// Edit commands

void TfrmDesign::btnCopyClick() { QelGrid1->CopyToClipBoard(); }
void TfrmDesign::menCutClick() { QelGrid1->CutToClipBoard(); }

void TfrmDesign::btnPasteClick() {
  QelGrid1->PasteFromClipBoard(false);
  // The selection handler is called directly for the current cell, because pasting changes the
  // contents under the focus without the person selecting another cell.
  QelGrid1AfterSelectCell(QelGrid1->GetRealRow(), QelGrid1->GetRealCol());
  SetModifiedTrue();
}

void TfrmDesign::btnMergeClick() {
  // A negative Left is how the selection area reports that no block is selected; the delete
  // commands test the same field.
  if (QelGrid1->GetSelectionArea().Left < 0) return;
  QelGrid1->MergeSelection();
  SetModifiedTrue();
}

void TfrmDesign::menUnMergeClick() {
  int row = 0, col = 0;
  // PeekCell is asked before Cells, so a position for which it returns nothing is left alone.
  if (!CurrentCell(row, col) || !QelGrid1->PeekCell(row, col)) return;
  TCellInfo* cell = QelGrid1->Cells(row, col);
  // The two directions are undone separately, and only a real change marks the document. A cell
  // spanning 1 row and 3 columns skips this branch and has just its columns reset; a cell of 1 by
  // 1 changes nothing.
  if (cell->Rows() > 1) {
    cell->SetRows(1);
    SetModifiedTrue();
  }
  if (cell->Cols() > 1) {
    cell->SetCols(1);
    SetModifiedTrue();
  }
}

void TfrmDesign::btnInsertRowClick() {
  // A negative row means there is no current one, so there is no place to insert and the command
  // ends without a change.
  const int row = QelGrid1->GetRealRow();
  if (row < 0) return;
  QelGrid1->InsertRow(row, 1, true);
  // The command changes the number of rows, so this follows it here as in the other insert, append
  // and delete commands.
  RefreshSizeRows();
  SetModifiedTrue();
}

void TfrmDesign::btnInsertColClick() {
  const int col = QelGrid1->GetRealCol();
  if (col < 0) return;
  QelGrid1->InsertCol(col, 1);
  RefreshSizeRows();
  SetModifiedTrue();
}

void TfrmDesign::btnAppendRowClick() {
  // Unlike inserting, appending needs no current row, so there is no test before it. Modified is
  // set directly for the same reason.
  QelGrid1->AppendRow(1, true);
  RefreshSizeRows();
  Modified = true;
}

void TfrmDesign::btnAppendColClick() {
  QelGrid1->AppendCol(1, true);
  RefreshSizeRows();
  Modified = true;
}

// The shared course of the four "several" commands: ask for a count, run the command's own step,
// then refresh and mark once. Label and Caption are string ids passed as int and cast back here.
// Run is not called when the dialog is cancelled.
void TfrmDesign::InsertSeveral(int Label, int Caption, const std::function<void(int Count)>& Run) {
  TdlgInsertCount dialog(this);
  dialog.Label1->SetCaption(LoadResString(TQelStringId(Label)));
  dialog.SetCaption(LoadResString(TQelStringId(Caption)));
  if (dialog.ShowModal() != mrOk) return;
  // Text that is no number counts as 1, so an empty field or "abc" handles one row or column,
  // while " 5 " handles five.
  Run(StrToIntDef(dialog.edtCount->Text().trimmed(), 1));
  RefreshSizeRows();
  SetModifiedTrue();
}

void TfrmDesign::menInsertRowsClick() {
  InsertSeveral(SInsertCountDlgLabelCaption1, SInsertCountDlgCaption1, [this](int n) {
    // The current row is read when the step runs, after the dialog has closed, and a negative one
    // is skipped. The n new rows go in with a single call.
    if (const int row = QelGrid1->GetRealRow(); row >= 0) QelGrid1->InsertRow(row, n, true);
  });
}

void TfrmDesign::menAddRowsClick() {
  InsertSeveral(SInsertCountDlgLabelCaption1, SInsertCountDlgCaption2, [this](int n) { QelGrid1->AppendRow(n, true); });
}

void TfrmDesign::menInsertColsClick() {
  InsertSeveral(SInsertCountDlgLabelCaption2, SInsertCountDlgCaption3, [this](int n) {
    if (const int col = QelGrid1->GetRealCol(); col >= 0) QelGrid1->InsertCol(col, n);
  });
}

void TfrmDesign::menAddColsClick() {
  InsertSeveral(SInsertCountDlgLabelCaption2, SInsertCountDlgCaption4, [this](int n) { QelGrid1->AppendCol(n, true); });
}

// A deletion is a change even when it leaves no current cell (every row deleted).
void TfrmDesign::btnDelRowClick() {
  // The count before the deletion is compared at the end, which notices removed rows without
  // needing a current cell.
  const int before = QelGrid1->Rows();
  const TRect block = QelGrid1->GetSelectionArea();
  int row = 0, col = 0;
  // In this rectangle Left and Right hold the first and last row, and Top and Bottom the columns.
  // Swapping them for the usual meaning would delete the wrong lines.
  if (block.Left >= 0) {
    QelGrid1->BeginUpdate();
    try {
      // The same index is deleted again and again because the rows below move up. For rows 2 to 4,
      // deleting row 2 three times removes the old rows 2, 3 and 4; using i instead would skip
      // every other row.
      for (int i = block.Left; i <= block.Right; ++i) QelGrid1->DeleteRow(block.Left);
    } catch (...) {
      QelGrid1->EndUpdate();
      throw;
    }
    QelGrid1->EndUpdate();
  } else if (CurrentCell(row, col)) {
    QelGrid1->DeleteRow(row);
  }
  RefreshSizeRows();
  if (QelGrid1->Rows() != before) Modified = true;
  SetModifiedTrue();
}

// A deletion is a change even when it leaves no current cell (every column deleted).
void TfrmDesign::btnDelColClick() {
  const int before = QelGrid1->Cols();
  const TRect block = QelGrid1->GetSelectionArea();
  int row = 0, col = 0;
  if (block.Left >= 0) {
    QelGrid1->BeginUpdate();
    try {
      // Top and Bottom are the column range here. As with rows, the columns to the right move into
      // the freed place: for columns 1 to 3, column 1 is deleted three times.
      for (int i = block.Top; i <= block.Bottom; ++i) QelGrid1->DeleteCol(block.Top);
    } catch (...) {
      QelGrid1->EndUpdate();
      throw;
    }
    QelGrid1->EndUpdate();
  } else if (CurrentCell(row, col)) {
    QelGrid1->DeleteCol(col);
  }
  RefreshSizeRows();
  if (QelGrid1->Cols() != before) Modified = true;
  SetModifiedTrue();
}

void TfrmDesign::menDeleteOleClick() {
  // An index of -1 means no object is active, and the command then does nothing.
  const int index = QelGrid1->ActivedOleObject2();
  if (index != -1) QelGrid1->DeleteOleObject(index);
}

void TfrmDesign::menCellStyleClick() {
  int row = 0, col = 0;
  if (!CurrentCell(row, col)) return;
  TfrmEntityStyle dialog(this);
  dialog.SetCell(row, col, QelGrid1);
  if (dialog.ShowModal() != mrOk) return;
  Modified = true;
  // Row and column were taken before the dialog opened, so the refresh applies to the cell that
  // was edited.
  QelGrid1AfterSelectCell(row, col);
}

void TfrmDesign::menColumnStyleClick() {
  int row = 0, col = 0;
  if (!CurrentCell(row, col)) return;
  TfrmEntityStyle dialog(this);
  // The dialog works on the whole column of the current cell, but the refresh afterwards still
  // goes to the cell, as after a cell style change.
  dialog.SetColumn(QelGrid1->Columns(col), QelGrid1);
  if (dialog.ShowModal() != mrOk) return;
  Modified = true;
  QelGrid1AfterSelectCell(row, col);
}

// ---------------------------------------------------------------------------------------------
// Fit an invoice grid to the printed page

void TfrmDesign::menGetSizeFromPrinterClick() {
  // Other grid types are turned away before anything is measured, so FitToPrinter can count on an
  // invoice grid when it is reached from here.
  if (QelGrid1->GridType() != gtInvoice) {
    MessageBox(QStringLiteral("The GridType property must be gtInvoice."), LoadResString(SErrorCaption),
               MB_ICONINFORMATION);
    return;
  }
  FitToPrinter();
}

namespace {

// Narrows the sizes from the last to the first, a pixel at a time and never below 1 pixel,
// until the total is at most Target; false, with every size as it was, when it cannot get there.
bool Narrow(std::vector<int>& Sizes, int Total, int Target) {
  // The work is done on a copy, which replaces Sizes only on success. Total is handed in by the
  // caller as the grid measures it and is not summed here.
  std::vector<int> narrowed = Sizes;
  // The index is tested before it is lowered, so the unsigned counter visits the last element down
  // to element 0 without being used after it wraps.
  for (size_t i = narrowed.size(); i-- > 0 && Total > Target;) {
    // Takes what is still needed, but leaves at least 1 pixel. Sizes 50, 30, 20 with a total of
    // 100 and a target of 60: the last gives 19, the middle one the remaining 21, and the result
    // is 50, 9, 1. The lower bound of 0 keeps a size of 0 from being widened.
    const int cut = std::max(0, std::min(narrowed[i] - 1, Total - Target));
    narrowed[i] -= cut;
    Total -= cut;
  }
  // Reached when even 1 pixel apiece is too much: sizes 5, 5, 5 with a target of 2 end at a total
  // of 3.
  if (Total > Target) return false;
  Sizes = std::move(narrowed);
  return true;
}

}  // namespace

// A page too small for the margins, or for the grid even at 1 pixel a column and row, is
// refused with its message and nothing changes; otherwise the width and then the height fit.
void TfrmDesign::FitToPrinter() {
  TQelPrint* print = DesignPrint;
  const TPageMargins& m = print->PageMargins();
  // Brings the margins into the same unit as the page size and the grid: 10 mm gives 37.8 and so
  // 38 pixels.
  const int l = ScreenPixels(m.Left), t = ScreenPixels(m.Top), r = ScreenPixels(m.Right), b = ScreenPixels(m.Bottom);
  const int w = print->GetPageScreenWidth(), h = print->GetPageScreenHeight();
  // Sizes are collected in local lists first. The grid is not written to until the checks below
  // have passed, which is what lets a refusal leave it unchanged.
  std::vector<int> widths(size_t(QelGrid1->Cols())), heights(size_t(QelGrid1->Rows()));
  for (int c = 0; c < QelGrid1->Cols(); ++c) widths[size_t(c)] = QelGrid1->GetColWidth(c);
  for (int rr = 0; rr < QelGrid1->Rows(); ++rr) heights[size_t(rr)] = QelGrid1->GetRowHeight(rr);
  const int innerWidth = QelGrid1->GetInnerWidth(), innerHeight = QelGrid1->GetInnerHeight();
  // Each direction is narrowed only when grid and margins together exceed the page; a grid that
  // fits keeps its sizes.
  const bool narrowWidth = innerWidth + l + r > w, narrowHeight = innerHeight + t + b > h;
  // The margins are tested first, so Narrow gets a target of at least 1. The widths may already be
  // narrowed when the heights turn out not to fit, but those are only the local lists.
  if (l + r >= w || t + b >= h || (narrowWidth && !Narrow(widths, innerWidth, w - l - r)) ||
      (narrowHeight && !Narrow(heights, innerHeight, h - t - b))) {
    MessageBox(LoadResString(SPrintableAreaSmall), LoadResString(SErrorCaption), MB_ICONINFORMATION);
    return;
  }
  QelGrid1->BeginUpdate();
  try {
    QelGrid1->SetLeftMargin(l);
    QelGrid1->SetTopMargin(t);
    for (int c = 0; c < QelGrid1->Cols(); ++c) QelGrid1->SetColWidth(c, widths[size_t(c)]);
    for (int rr = 0; rr < QelGrid1->Rows(); ++rr) QelGrid1->SetRowHeight(rr, heights[size_t(rr)]);
    // Read after the new widths are set. A narrowed grid fills the space between the margins
    // exactly, so it keeps the page's right margin; otherwise the margin takes up the rest. With a
    // page of 794, a left margin of 38 and a grid of 600, it becomes 156.
    QelGrid1->SetRightMargin(narrowWidth ? r : w - QelGrid1->GetInnerWidth() - l);
    QelGrid1->SetBottomMargin(narrowHeight ? b : h - QelGrid1->GetInnerHeight() - t);
  } catch (...) {
    QelGrid1->EndUpdate();
    throw;
  }
  QelGrid1->EndUpdate();
  UpdateGridProperty();
}

// ---------------------------------------------------------------------------------------------
// View, insert and help

void TfrmDesign::menInspectorClick() {
  // The check mark is switched first and then decides whether the form is hidden or shown.
  menInspector->SetChecked(!menInspector->Checked());
  if (!menInspector->Checked()) {
    frmInspForm->Hide();
    return;
  }
  frmInspForm->Show();
  frmInspForm->BringToFront();
}

// Unlike the menu item, the button only shows the inspector and does not hide it. Setting the
// check mark keeps the menu in step, so the next menu click hides the form.
void TfrmDesign::btnShowProClick() {
  if (!frmInspForm->Visible()) frmInspForm->Show();
  frmInspForm->BringToFront();
  menInspector->SetChecked(true);
}

void TfrmDesign::menPageLineClick() {
  // The menu's check mark is the leading state: the button and the grid are both set from it,
  // whatever they showed before.
  menPageLine->SetChecked(!menPageLine->Checked());
  btnPageLine->SetDown(menPageLine->Checked());
  QelGrid1->SetShowPagesLine(menPageLine->Checked());
  // Writing to the page from code must not be taken for an edit by the person. OnColumnModify, for
  // one, returns at once while this flag is set, so the flag has to cover both calls on the page.
  Updating = true;
  // The value is read back from the grid rather than from the menu, so the page shows what the
  // grid really holds.
  GridPage()->SetPropValueByName(QStringLiteral("ShowPagesLine"), Variant(QelGrid1->ShowPagesLine()));
  GridPage()->ItemsChanged();
  Updating = false;
}

// The button has toggled itself by the time its click runs: the menu's toggle follows once the
// click is over, so that both end up agreeing.
void TfrmDesign::btnPageLineClick() { PostMessage(Handle(), CM_PAGELINE, 0, 0); }

void TfrmDesign::menInsertOleClick() {
  // Without a current cell there is no place for the object, so the command ends before the grid
  // or the modified mark is touched.
  if (!NeedCurrentCell()) return;
  QelGrid1->InsertOleObject(QelGrid1->GetRealRow(), QelGrid1->GetRealCol(), QString(), true);
  SetModifiedTrue();
}

void TfrmDesign::menAboutClick() {
  TfrmAbout about(this);
  about.ShowModal();
}

}  // namespace qel
