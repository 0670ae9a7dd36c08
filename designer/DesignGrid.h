#pragma once
// TfrmDesign: the grid designer. A modal window that edits a grid of its own, QelGrid1: a copy
// of a calling grid that goes back on OK (internal design), or a grid document file that the
// user saves. Around the grid: the main menu, two tool bars, the formatting panel, a progress
// bar and the floating inspector window with the Cell, Column, Grid and Report pages.
//
// DesignCells reaches it through the factory that RegisterGridDesigner sets. The window's work
// is split by theme over DesignGrid.cpp (the window, its closing and its messages),
// DesignCatalogue.cpp (the inspector pages' rows), DesignCommands.cpp (menus and tool bars),
// DesignCellPage.cpp (the Cell page both ways), DesignCellEditors.cpp (the dialogs behind the
// Cell page's editor rows), DesignColumnPage.cpp (the Column page's handlers and editors),
// DesignCompoundRows.cpp (opening and closing the pages' compound rows), DesignBorders.cpp and
// DesignToolBar.cpp (the formatting panel), DesignGridPage.cpp and DesignReportPage.cpp (the
// Grid and Report pages both ways), DesignCallbacks.cpp (the style samples, the object box and
// the field-name rows).
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "designer/PropertyList.h"
#include "grid/documents/GridDesigner.h"
#include "grid/model/GridTypes.h"
#include "platform/core/AnsiText.h"
#include "platform/core/Variant.h"
#include "platform/windows/Forms.h"

namespace qel {

class TCanvas;
class TCellInfo;
class TColorButton;
class TFont;
class TDataSource;
class TImageList;
class TInspector;
class TLabel;
class TMainMenu;
class TMenuItem;
class TPanel;
class TPicture;
class TPopupMenu;
class TProp;
class TProgressBar;
class TQelFlatComboBox;
class TQelFlatEdit;
class TQelFlatFontComboBox;
class TQelFontDialog;
class TQelGrid;
class TQelOpenDialog;
class TQelPrint;
class TQelSaveDialog;
class TSpeedButton;
class TStringList;
class TTextAttributes;
class TToolBar;
class TToolButton;
class TfrmInspForm;

// Lets DesignCells open the designer.
void RegisterGridDesigner();

// The file a grid document chosen in a save dialog is written to: a name typed without an
// extension gets ".qld" (one ending in a dot, "qld"); a dot in a folder's name does not count.
QString DocumentFileName(const QString& Chosen);

// The private messages of the designer's window.
constexpr UINT CM_LOGIN = WM_USER + 101;
constexpr UINT CM_PAGELINE = WM_USER + 102;

// The value lists of the inspector pages' enumeration rows: names in list order with the
// values stored for them.
struct TDesignValueList {
  std::unique_ptr<TStringList> Names;
  Variant Values;
};

// A flag set for the length of a scope and given back its former value however the scope ends,
// so that a scope opened inside another leaves the outer one's flag set.
struct TFlagScope {
  explicit TFlagScope(bool& F) : flag(F), saved(F) { flag = true; }
  ~TFlagScope() { flag = saved; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;
  bool& flag;
  bool saved;
};

// The 32 grid options with their names ("qgoShadow"...), in the order of their ordinals.
struct TGridOptionName {
  TQelGridOption Option;
  const char* Name;
};
const std::vector<TGridOptionName>& GridOptionNames();

// The papers of the current printer in the printer's order, names cut to 64 characters, then
// "[Custom]" with the custom paper code 256; at most 255 printer papers are taken. A printer
// whose paper query fails counts as one without papers. False, and both lists untouched, when
// no printer is installed or the printer has no device mode.
bool CurrentPrinterPapers(QStringList& Names, std::vector<int>& Ids);

class TfrmDesign : public TForm, public IGridDesignerForm {
 public:
  explicit TfrmDesign(TComponent* AOwner);
  ~TfrmDesign() override;

  // ---- IGridDesignerForm ----
  // Shows the apply command (menOK, btnOK and their separators) only for internal design.
  void SetInternalDesign(bool Value) override;
  void SetFileName(const WideString& Value) override { FileName = Value; }
  TQelGrid* Grid() override { return QelGrid1; }
  void SetDroppedFormulas(const WideString& Cells) override { DroppedFormulas = Cells; }
  // Builds the inspector pages, shows the window and runs its loop; 1 (mrOk) for OK.
  int ShowModal() override;

  // ---- state ----
  bool Modified = false;
  bool InternalDesign = false;
  WideString FileName;
  bool CloseConfirmed = false;
  bool Updating = false;
  bool CellPageModifying = false;
  bool SizeBoxUpdating = false;
  // The calling grid's cells whose formulas applying drops (see SetDroppedFormulas).
  WideString DroppedFormulas;

  // A message box owned by the designer, captioned as given; afterwards the grid has the focus.
  int MessageBox(const QString& Text, const QString& Caption, unsigned Flags);
  // Sets Modified, only while the grid has a current cell.
  void SetModifiedTrue();
  // The grid's current position; false when there is none.
  bool CurrentCell(int& Row, int& Col);
  // Gives the grid the focus and tells it it is the active control.
  void FocusGrid();
  // Shows "必须选择一个或多个单元格" and answers false when no cell is current.
  bool NeedCurrentCell();

  // ---- closing ----
  void btnOKClick();
  void btnCancelClick();
  // Every close: false keeps the window open (the question was cancelled or a save it asked
  // for did not happen).
  bool FormClose();

  // ---- the inspector pages ----
  void BuildPages();
  void OnTabChange();
  // Writes Cols and Rows into the Grid page.
  void RefreshSizeRows();

  // ---- file commands ----
  void menFileNewClick();
  void btnOpenClick();
  // False when nothing was saved (Save As cancelled or refused).
  bool btnSaveClick();
  bool menSaveASClick();
  void btnExportClick();
  void btnImportClick();
  // Page set-up of the designer's print component, as the preview's.
  void menPrintSettingClick();
  void menPrintClick();
  // ---- edit commands ----
  void btnCopyClick();
  void menCutClick();
  void btnPasteClick();
  void btnMergeClick();
  void menUnMergeClick();
  void btnInsertRowClick();
  void btnInsertColClick();
  void btnAppendRowClick();
  void btnAppendColClick();
  void menInsertRowsClick();
  void menAddRowsClick();
  void menInsertColsClick();
  void menAddColsClick();
  void btnDelRowClick();
  void btnDelColClick();
  void menDeleteOleClick();
  void menCellStyleClick();
  void menColumnStyleClick();
  void menGetSizeFromPrinterClick();
  // ---- view, insert, help ----
  void menInspectorClick();
  void btnShowProClick();
  void menPageLineClick();
  void btnPageLineClick();
  void menInsertOleClick();
  void menAboutClick();

  // ---- the Cell page ----
  // The push: the current cell's values into the Cell page and the size boxes.
  void QelGrid1AfterSelectCell(int Row, int Col);
  void QelGrid1UpdateData(int Row, int Col);
  // The dispatch of an edited Cell page row.
  void OnModify(int Index);
  // The Cell page's handler of a trimmed, lower-case row name; false for a name without one.
  bool DispatchCellKey(const QString& Key, const Variant& Value);
  // ---- cell editors ----
  void SelFont();
  void SelGraphic();
  void SelItems();
  void SelBarCode();
  void SelMask();
  // ---- the Column page ----
  // The dispatch of an edited Column page row.
  void OnColumnModify(int Index);
  // The Column page's handler of a trimmed, lower-case row name; false for a name without one.
  bool DispatchColumnKey(const QString& Key, const Variant& Value);
  // ---- column editors ----
  void SelColumnTitleFont();
  void SelColumnItems();
  void SelColumnGraphic();
  void SelColumnMask();
  void SelColumnBarCode();
  // ---- compound rows of the four pages ----
  // Opens a closed compound row (its sub-rows below it, with the current values) or closes an
  // open one; CurrState comes in as the row's state and goes out as its new one.
  void OnClickSetsPropEvent(TObject* Sender, int Index, const QString& Caption, TSetsState& CurrState);
  // The Grid page's "qgoShowFilter" row.
  void ShowFilterChange(const Variant& Value);
  // ---- borders ----
  void btnAllFrameClick();
  void btnFrameClick();
  void btnNoFrameClick();
  // ---- formatting panel ----
  void UpdateToolBarControl(TCellInfo* Cell);
  void edtRowHeightChange();
  void edtColWidthChange();
  void SizeBoxKeyPress(TQelFlatEdit* Box, char16_t& Key);
  void cbbFontSizeChange();
  void edtFontChange();
  void btnBoldClick();
  void btnItalicClick();
  void btnUnderLineClick();
  void btnLeftJustifyClick(TSpeedButton* Sender);
  void SetBackColorChange();
  void SetFontColorChange();
  void btnPrintClick();

  // ---- the Grid page ----
  // The dispatch of an edited Grid page row.
  void OnGridModify(int Item);
  // The Grid page's handler of a trimmed, lower-case row name; false for a name without one.
  bool DispatchGridKey(const QString& Key, const Variant& Value);
  // The push: the grid's values, all 32 options among them, into the Grid page.
  void UpdateGridProperty();
  // What an option row's edit does: includes or excludes Option in the grid's Options (which a
  // grouped grid may refuse) and sets Modified.
  void ApplyGridOption(TQelGridOption Option, bool Value);
  // The column and row counts, asked first; the unit, which pushes both pages again.
  void GridColsChange(const Variant& Value) { GridCountChange(true, Value); }
  void GridRowsChange(const Variant& Value) { GridCountChange(false, Value); }
  void UnitTypeChange(const Variant& Value);
  void SelGridFont();
  void SelBackGroundGraphic();
  void SelScroll16Bitmap();
  void SelScroll18Bitmap();
  // The grid's size, move, visibility and sort notifications.
  void OnChangeEvent(TObject* Sender, int Index);
  void OnViewScaleChange(TObject* Sender);
  // The size boxes of the formatting panel for the row and column given, in the grid's unit.
  void UpdateSizeBoxes(int Row, int Col);
  // ---- the Report page ----
  // Fills PaperNames (names, and the paper codes as its values) from the current printer.
  void GetSettings();
  // The dispatch of an edited Report page row.
  void OnReportModify(int Item);
  // The Report page's handler of a trimmed, lower-case row name; false for a name without one.
  bool DispatchReportKey(const QString& Key, const Variant& Value);
  // The push: the print component's settings into the Report page.
  void UpdateReportProperty();
  void SelReportTitleFont();
  void SelPageHeaderFont();
  void SelPageHeaderDetailFont();
  void SelPageFooterFont();
  void SelFooterFont();
  void SelSummaryFont();
  // ---- callbacks shared by the pages ----
  // The drop-down item size of the style rows (Cursor, BrushStyle, BiasDirection, the pen
  // styles); other rows keep the sizes passed in.
  void OnGetItemHeight(TObject* Sender, const QString& PropName, int& ItemHeight, int& ItemWidth);
  // Draws the sample of item Index of a style row 1 pixel from the item's left, centred, and
  // answers its width + 2 in DrawWidth; inverted when Focused. Nothing for other rows.
  void OnDrawItem(TObject* Sender, TCanvas* Canvas, const QString& PropName, TProp* P, int Index, bool Focused,
                  const TRect& Rect, int& DrawWidth);
  // The object box: "Cells(row,col)" on the Cell tab, "Columns(col)" on the Column tab, empty
  // otherwise or without a current cell.
  void UpdateObject();
  // The Column page's field name: the focused column's FieldName, Name and title caption (the
  // caption of every column of the block too).
  void FieldNameChange(const Variant& Value);
  // The Column page's check texts on the focused column and the block's columns.
  void ColumnValueCheckChange(const Variant& Value);
  void ColumnValueUnCheckChange(const Variant& Value);
  // The field-name pickers of the Column page (the DataSource's fields) and of the Cell page
  // (the MasterDataSource's fields).
  void SelFieldName();
  void SelCellFieldName();

  // ---- what the window is made of ----
  TQelGrid* QelGrid1 = nullptr;
  TQelPrint* DesignPrint = nullptr;
  TfrmInspForm* frmInspForm = nullptr;
  TQelFontDialog* FontDialog = nullptr;
  TQelSaveDialog* SaveDialog = nullptr;
  TQelOpenDialog* OpenDialog = nullptr;
  TQelSaveDialog* ExportDialog = nullptr;
  TQelOpenDialog* ImportDialog = nullptr;
  TImageList* ImageList1 = nullptr;
  TMainMenu* MainMenu2 = nullptr;
  TPopupMenu* GridPopupMenu = nullptr;
  TPopupMenu *ppmInsertRow = nullptr, *ppmAppendRow = nullptr, *ppmInsertCol = nullptr, *ppmAppendCol = nullptr;
  TToolBar* ToolBar2 = nullptr;
  TToolBar* ToolBar1 = nullptr;
  TPanel* Panel1 = nullptr;
  TPanel* Panel2 = nullptr;
  TPanel* Panel3 = nullptr;
  TProgressBar* ProgressBar = nullptr;
  TLabel* lblRowHeight = nullptr;
  TLabel* lblColWidth = nullptr;
  TQelFlatEdit* edtRowHeight = nullptr;
  TQelFlatEdit* edtColWidth = nullptr;
  TQelFlatFontComboBox* edtFont = nullptr;
  TQelFlatComboBox* cbbFontSize = nullptr;
  TSpeedButton *btnBold = nullptr, *btnItalic = nullptr, *btnUnderLine = nullptr;
  TSpeedButton *btnLeftJustify = nullptr, *btnCenter = nullptr, *btnRightJustify = nullptr;
  TColorButton* BackColorButton = nullptr;
  TColorButton* FontColorButton = nullptr;
  // The open rich-text editor's selection attributes when a colour button opened, or nullptr.
  TTextAttributes* RichTextAttributes = nullptr;

  TMenuItem *menFile = nullptr, *menFileNew = nullptr, *menOpen = nullptr, *menImport = nullptr,
            *menSave = nullptr, *menSaveAS = nullptr, *menExport = nullptr, *menPrintSetting = nullptr,
            *menPrint = nullptr, *menPreview = nullptr, *menLineOK = nullptr, *menOK = nullptr,
            *menCancel = nullptr;
  TMenuItem *menEdit = nullptr, *menCopy = nullptr, *menCut = nullptr, *menPaste = nullptr,
            *menDeleteOle = nullptr, *menMerge = nullptr, *menUnMerge = nullptr, *menInsertRow = nullptr,
            *menAppendRow = nullptr, *menInsertCol = nullptr, *menAppendCol = nullptr, *menDeleteRow = nullptr,
            *menDeleteCol = nullptr, *menAllFrame = nullptr, *menOutFrame = nullptr, *menNonFrame = nullptr,
            *menCellStyle = nullptr, *menColumnStyle = nullptr, *menGetSizeFromPrinter = nullptr;
  TMenuItem *menView = nullptr, *menInspector = nullptr, *menPageLine = nullptr, *menInsert = nullptr,
            *menInsertGraphic = nullptr, *menInsertOle = nullptr, *menHelp = nullptr, *menAbout = nullptr;
  TToolButton *btnFileNew = nullptr, *btnOpen = nullptr, *btnSave = nullptr, *btnImport = nullptr,
              *btnExport = nullptr, *btnCopy = nullptr, *btnPaste = nullptr, *btnInsertRow = nullptr,
              *btnAppendRow = nullptr, *btnDelRow = nullptr, *btnInsertCol = nullptr, *btnAppendCol = nullptr,
              *btnDelCol = nullptr, *btnPageLine = nullptr, *btnShowPro = nullptr, *btnPrint = nullptr,
              *btnLineOK = nullptr, *btnOK = nullptr, *btnCancel = nullptr;
  TToolButton *btnMerge = nullptr, *btnAllFrame = nullptr, *btnFrame = nullptr, *btnNoFrame = nullptr,
              *btnCellStyle = nullptr, *btnColumnStyle = nullptr;

  // The value lists of the enumeration rows.
  TDesignValueList AlignmentNames, VerAlignmentNames, ValueTypeNames, CellTypeNames, PenStyleNames,
      BiasDirectionNames, BrushStyleNames, BorderStyleNames, GridTypeNames, MoveDirNames, UnitTypeNames,
      CharCaseNames, FormulaTypeNames, OrientationNames, CursorNames, PaperNames;

  TInspector* CellPage() const;
  TInspector* ColumnPage() const;
  TInspector* GridPage() const;
  TInspector* ReportPage() const;

 protected:
  void Dispatch(TMessage& Message) override;

 private:
  void CreateGrid();
  // The grid's notifications that OnChangeEvent follows.
  std::vector<TChangeEvent*> SizeEvents();
  void CreateDialogs();
  void CreateMenus();
  void CreateToolBars();
  void CreateFormattingPanel();
  void BuildValueLists();
  void InitPopupMenu();
  void FormShow();
  void PlaceInspector();
  void CMLogin();
  // The question of the three ways out; its answer.
  int AskToKeep();
  // False when a record's row holds a format of its own, or a formula the design cannot give
  // back, and the user chose to stay.
  bool RecordRowsGiven();
  // Asks Text with Yes and No; true for Yes.
  bool AgreesTo(const QString& Text);
  bool RecordRowsHoldFormats();
  bool HoldsOwnFormat(TCellInfo& Cell);
  // Runs Apply on the selected cell, then on every cell of the block inside one grid update;
  // nothing without a current cell. Modified is set first.
  void ApplyToCells(const std::function<void(TCellInfo&)>& Apply);
  // The block's cells row by row, the selected cell first, inside one update when there is a
  // block; Bracket false leaves the update out.
  void ForSelectedAndBlock(const std::function<void(TCellInfo&)>& Apply, bool Bracket = true);
  // The current column, then every column of the block's column range; Bracket false leaves
  // the grid update out.
  void ForColumns(const std::function<void(int Col)>& Apply, bool Bracket = true);
  void InsertSeveral(int Label, int Caption, const std::function<void(int Count)>& Run);
  void FitToPrinter();
  bool ConfirmOverwrite(const QString& Name);
  // Asks first, as a new count clears the table; No shows the unchanged count again.
  void GridCountChange(bool Columns, const Variant& Value);
  // Opens the picture editor on Picture; confirmed, Assign takes the new picture.
  void EditGridPicture(const TPicture* Picture, const std::function<void(const TPicture*)>& Assign);
  // Opens the font dialog on Font; confirmed, the band takes the new font.
  void EditBandFont(TFont& Font);
  // Shows "必须选择一个列" and answers false when no cell is current.
  bool NeedCurrentColumn(int& Col);
  void ColumnKeyChange(const QString& Key, const Variant& Value);
  WideString PickFieldName(TDataSource* Source);
};

}  // namespace qel
