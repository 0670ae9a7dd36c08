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
// Cell page's editor rows), DesignBorders.cpp and DesignToolBar.cpp (the formatting panel).
#include <functional>
#include <memory>
#include <vector>

#include "grid/documents/GridDesigner.h"
#include "platform/core/AnsiText.h"
#include "platform/core/Variant.h"
#include "platform/windows/Forms.h"

namespace qel {

class TCellInfo;
class TColorButton;
class TImageList;
class TInspector;
class TLabel;
class TMainMenu;
class TMenuItem;
class TPanel;
class TPopupMenu;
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

// The private messages of the designer's window.
constexpr UINT CM_LOGIN = WM_USER + 101;
constexpr UINT CM_PAGELINE = WM_USER + 102;

// The value lists of the inspector pages' enumeration rows: names in list order with the
// values stored for them.
struct TDesignValueList {
  std::unique_ptr<TStringList> Names;
  Variant Values;
};

class TfrmDesign : public TForm, public IGridDesignerForm {
 public:
  explicit TfrmDesign(TComponent* AOwner);
  ~TfrmDesign() override;

  // ---- IGridDesignerForm ----
  // Shows the apply command (menOK, btnOK and their separators) only for internal design.
  void SetInternalDesign(bool Value) override;
  void SetFileName(const WideString& Value) override { FileName = Value; }
  TQelGrid* Grid() override { return QelGrid1; }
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
  void CreateDialogs();
  void CreateMenus();
  void CreateToolBars();
  void CreateFormattingPanel();
  void BuildValueLists();
  void InitPopupMenu();
  void FormShow();
  void CMLogin();
  // The question of the three ways out; its answer.
  int AskToKeep();
  // Runs Apply on the selected cell, then on every cell of the block inside one grid update;
  // nothing without a current cell. Modified is set first.
  void ApplyToCells(const std::function<void(TCellInfo&)>& Apply);
  // The block's cells row by row, the selected cell first, inside one update when there is a
  // block; Bracket false leaves the update out.
  void ForSelectedAndBlock(const std::function<void(TCellInfo&)>& Apply, bool Bracket = true);
  void ForColumns(const std::function<void(int Col)>& Apply);
  void InsertSeveral(int Label, int Caption, const std::function<void(int Count)>& Run);
  void FitToPrinter();
  bool ConfirmOverwrite(const QString& Name);
};

}  // namespace qel
