#pragma once
// TCustomQelGrid: the spreadsheet-like grid control. It owns the table (row records, column
// objects, the cell store), lays it out on a page (sizes at 100 %, displayed at ViewScale,
// physical in UnitType), answers rectangles and hits, and is the host the cells and columns
// talk to through IGridServices. TQelGrid is its published face.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "foundation/QelExpr.h"
#include "foundation/QelNameList.h"
#include "foundation/QelObjList.h"
#include "graphics/barcode/BarcodeEncoder.h"
#include "grid/model/CellList.h"
#include "grid/model/GridServices.h"
#include "grid/model/QelColumn.h"
#include "grid/view/FormulaCellList.h"
#include "grid/view/GridNeighbours.h"
#include "grid/view/MergeAreaIndex.h"
#include "grid/view/RowRecords.h"
#include "platform/core/AnsiText.h"
#include "platform/drawing/Icons.h"
#include "platform/controls/StdCtrls.h"
#include "platform/drawing/Picture.h"
#include "platform/windows/Controls.h"

class QTextDocument;

namespace qel {

class TBitmap;
class TCanvas;
class TCellData;
class TGridDocument;
class TPlainDocumentStream;
struct TCellBlock;
struct TCellBlockPlace;
class TReadCellRecord;
struct TGridSettings;
class TRegion;
class TRichDocumentCache;
class TStream;
class IGridPrintLink;
struct TCellLook;
class TTimer;
class TProgressBar;
class THintPanel;
class TPanel;
class TGraphButton;
class TPopupMenu;
class TDataSource;
class TGridDataBinding;
class THintWindow;
class TInnerControl;
class TQelChart;
class TQelOleContainer;
struct TAnchoredChart;
struct TGridAxis;
struct TSortData;
class TColumnSort;
struct TSortValue;
struct TGroupKey;
class TQelFindDialog;
enum TCellSide : std::uint8_t;
struct TGraphicAttrs;

// Where a column layout is kept.
enum TLocation { slRegistry, slIniFile };

// Sender the grid, Canvas its canvas, Rect the client (background) or the page (foreground).
using TDrawGridRectEvent = std::function<void(TObject* Sender, TCanvas* Canvas, const TRect& Rect)>;

// Sender the grid; HorzAlign and VertAlign come preset with the position's own alignments.
using TGetAlignmentEvent = std::function<void(TObject* Sender, int Row, int Col,
                                              TAlignment& HorzAlign, TVerAlignment& VertAlign)>;

// Sender the grid; Row and Col the sheet cell's (from 0); Value arrives holding the sheet cell's
// formula or value, and is taken as it is when the handler sets Handled.
using TImportCellEvent =
    std::function<void(TObject* Sender, int Row, int Col, WideString& Value, bool& Handled)>;

// Sender the grid; BKColor the colour a cell is about to be painted in.
using TDrawCellColorEvent =
    std::function<void(TObject* Sender, int Row, int Col, TColor& BKColor)>;

// Sender the grid; IsString, false when asked, set true keeps a number or formula as text.
using TExportCellEvent = std::function<void(TObject* Sender, int Row, int Col, bool& IsString)>;
// Sender the grid; Pos steps of Count are done.
using TSaveProgressEvent = std::function<void(TObject* Sender, int Count, int Pos)>;

// Sender the grid; Rect the inside of the position's grid lines. A handler that sets Handled
// leaves the grid to draw only the background, the borders, the hint mark and the buttons.
using TDrawCellEvent = std::function<void(TObject* Sender, int Row, int Col, TCanvas* Canvas,
                                          const TRect& Rect, bool& Handled)>;

// One arm of a line crossing: a side of one position ending at the crossing. A position
// outside the table has no line, no frame and width -2.
struct TCrossArm {
  bool Line = false;
  bool Frame = false;
  int Width = -2;
};

// Where line crossings are judged: the positions whose sides count (a neighbour's arm outside
// Range weighs as outside the table) and the factors that turn screen line widths into device
// line widths, for the widths across (X) and down (Y).
struct TCrossScope {
  TGridRect Range;
  double LineScaleX = 1.0;
  double LineScaleY = 1.0;
};

// Sender the grid; a handler that clears CanFilter stops the filter from running.
using TFilterEvent = std::function<void(TObject* Sender, bool& CanFilter)>;

// What a group footer totals for one column: the rows of its group and the sum of their values.
struct TFooterFormulaData {
  int Count = 0;
  double Sum = 0;
};

// Sender the grid; Col the sorted column. Result comes preset with the grid's own order of the
// two texts in the ascending sense (negative when Data1 sorts first) and may be changed.
using TOnCompareFunc = std::function<void(TObject* Sender, int Col, const WideString& Data1,
                                          const WideString& Data2, int& Result)>;

// Sender the grid; clearing CanSelect keeps the focus where it is.
using TSelectCellEvent = std::function<void(TObject* Sender, int Row, int Col, bool& CanSelect)>;

// Sender the grid; clearing CanChange keeps the row or column at its size.
using TSizeChangeEvent = std::function<void(TObject* Sender, int Index, bool& CanChange)>;

// Sender the grid; ReadOnly comes preset with the grid's own answer and may be changed either way.
using TGetReadOnlyEvent = std::function<void(TObject* Sender, int Row, int Col, bool& ReadOnly)>;

// The last drag auto-fill: its areas and direction (0 down, 1 right, 2 up, 3 left), and the
// destination cells as they were before its first fill, so that another mode starts from them.
struct TAutoFillState {
  TGridRect Source, Dest;
  int Direction = -1;
  std::vector<std::pair<TPoint, QByteArray>> Saved;  // (column, row) and the cell's record
  TPoint Target{-1, -1};     // the cell under the pointer at the last update of the area
  TPoint LastPoint{-1, -1};  // the pointer then
  bool HoldOptionsButton = false;
  bool FillCopying = false;  // records loaded now bring their format only
  TPoint ButtonCell{-1, -1};  // the cell under the options button's corner
  TPoint ButtonOffset;        // the corner's distance from that cell's top-left corner
};

// Sender the grid; Rect the cell's rectangle, X and Y the pointer; Cursor comes preset.
using TSetCursorEvent = std::function<void(TObject* Sender, int Row, int Col, const TRect& Rect,
                                           int X, int Y, TCursor& Cursor)>;

// What a drag is doing.
enum TState : std::uint8_t { gsNormal, gsRowSizing, gsColSizing, gsSelecting, gsSelection };

// Where a press, its drag and its release stand. Cells are given as (column, row) points;
// (-1, -1) is none.
struct TGridMouseState {
  int SizingCol = -1, SizingRow = -1;         // the line a sizing drag moves
  TPoint SizeStartPoint{-1, -1};              // the press of a sizing drag
  TPoint MovingLinePoint{-1, -1};             // where the guide line was last drawn
  TPoint SelAnchor{-1, -1};                   // the cell a selecting drag began in
  TPoint DragCell{-1, -1};                    // the cell the selecting drag has reached
  TPoint DragPoint{-1, -1};                   // the pointer at the last auto-scroll step
  TPoint TimerStartPoint{-1, -1};             // the press, until the auto-scroll first acts
  TPoint MouseDownPoint{-1, -1};
  int SavedHorzPos = 0, SavedVertPos = 0;     // scroll positions at the press
  bool ClickPending = false;                  // the release raises OnClick
  bool PanArmed = false;                      // a left drag may pan the view
  bool FillDragArmed = false;                 // the press took the fill handle
  TPoint FillDragStart{-1, -1};
  bool PressedOnCurrent = false;              // the press hit the cell already current
  int PressedCellIndex = -1;
  TPoint LastPressedCell{-1, -1};             // the cell the last press entered
  TPoint PendingToggle{-1, -1};               // the check box or radio cell the release sets
  bool PendingChecked = false;
  int PendingRadioIndex = -1;
  bool ButtonPressed = false;                 // an in-cell button is drawn pressed
  TPoint ButtonCell{-1, -1};
  bool SpinUpPressed = false, SpinDownPressed = false;
  bool AutoScrollBusy = false;                // an auto-scroll or fill-area step is running
};

class TCustomQelGrid;

class TDragControl;
struct TTitleBitmaps;

// A strip of row or column titles beside the cells of the spreadsheet looks: letters or
// captions with the sort mark and the filter buttons along the top, row numbers down the left.
// A press selects whole rows or columns, a title line dragged sizes its line, a title dragged
// moves its line, a click sorts, a column's filter button opens the filter menu. The grid
// chooses the cursor over it as over its own cells, so that title lines show the sizing arrows.
// The painting and the mouse live in grid/editing.
class TInnerPanel : public TCustomControl {
 public:
  // Kind 1 the row titles, 0 the column titles.
  TInnerPanel(TCustomQelGrid* Grid, int Kind);
  ~TInnerPanel() override;
  int Kind() const { return kind_; }
  bool IsRowPanel() const { return kind_ != 0; }

  // Moves the sort mark to Col, repainting the titles it leaves and reaches; nothing for a
  // column outside the table.
  void SortCol(int Col, bool Asc);
  // With qgoAutoSelectCol (qgoAutoSelectRow), whether the selection holds all of Col (Row):
  // its title is then drawn pressed.
  bool WholeColSelected(int Col) const;
  bool WholeRowSelected(int Row) const;
  // Whether a title lies in the current cell's span or in the selection: Kind 1 asks of Row on
  // the row panel, Kind 2 of Col on the column panel.
  bool BoldText(int Row, int Col, int Kind);
  // The filter menu of the last filter button pressed (its Tag the column); rebuilt each time.
  TPopupMenu* FilterMenu() const { return filterMenu_; }
  void CreateMenus();
  // A filter menu item chosen: its Tag is the filter kind, the menu's Tag the column.
  void ClickMenu(TObject* Sender);
  // The arrow that follows a dragged title; made on the first drag.
  TDragControl* DragControl() const { return dragControl_; }
  // Opens the filter dialog of Kind (1 top 10, 2 custom, 5 by text) for Column, filled from the
  // column's filter, and on OK writes the dialog's values into the column (not its FilterType).
  // Answers whether the user confirmed; any other Kind opens nothing and answers false.
  bool GetCustomFilter(TQelColumn* Column, int Kind);

 protected:
  void WndProc(TMessage& Message) override;
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Click() override;
  void DblClick() override;

 private:
  friend class TDragControl;
  struct TTitleCell;
  // ---- painting ----
  void DrawTitleCell(const TTitleCell& Cell);
  void DrawTitleBackground(const TRect& Rect);
  void FillBeyond(const TRect& Rect);
  void DrawTopCell(int Col);
  void DrawColumnTitle(int Col, bool Excel);
  void DrawLeftCell(int Row);
  void DrawRowTitle(int Row);
  void DrawLastCol(bool IsExcel);
  void DrawLastRow();
  void DrawLeftTopCorner();
  void DrawSmallText(const TRect& Rect, int Col);
  int GetTextTopOff() const;
  TBitmap* GetSortBmp(int Col) const;
  TBitmap* FilterBitmap(int Col) const;
  TRect FilterButtonRect(int Col);
  void PaintColumns();
  void PaintRows();
  void DrawTopButtonDown();
  void DrawLeftButtonDown();
  void DrawSunken(const TRect& Rect, bool Current);
  bool WholeGridSelected() const;
  // ---- the mouse ----
  void TitleFromPoint(const TPoint& GridPoint, int& Row, int& Col);
  bool SelectsWholeLines() const;
  bool PressFilterButton(const TPoint& P, int Col);
  void PressTitle(TShiftState Shift);
  int PressedLine() const;
  int CurrentLine() const;
  void SelectLines(int From, int To, bool Everything);
  void TakeGridFocus();
  void ExtendByDrag(const TPoint& P);
  void CheckDragControl();
  void DrawMoveLine();
  void DropLine();
  void SortByPressedColumn();
  void FinishSizing(const TPoint& P);
  void OpenFilterMenu();
  TRect TitleRect(int Line);
  TPoint ToGrid(const TPoint& P) const;
  int TitleWidth() const;
  int TitleHeight() const;

  TCustomQelGrid* grid_;
  int kind_;
  std::unique_ptr<TTitleBitmaps> bitmaps_;
  TPoint downPoint_{-1, -1};      // the press, in the panel
  int pressedRow_ = -1, pressedCol_ = -1;
  int filterCol_ = -1;
  bool pressed_ = false;
  bool filterPressed_ = false;
  bool skipDoublePress_ = false;  // a double click fitted a column: its press does nothing more
  TPoint dragStart_{-1, -1};      // the dragged title's corner at the press
  TPoint dragLine_{-1, -1};       // where it stands now
  bool dragging_ = false;
  TDragControl* dragControl_ = nullptr;
  TPopupMenu* filterMenu_ = nullptr;
};

// The start-up settings of the grid unit: the library-wide number and date formats.
void InitGridUnit();

// The ten capital digits and the seven weekday numerals, Monday first.
extern const WideString CapitalDigits[10];
extern const WideString WeekDays[7];

// Column letters: 0 "A", 25 "Z", 26 "AA"; empty for a negative column.
WideString ColToText(int Col);
// The reverse of ColToText: "A" 0, "ab" 27; -1 for the empty text, for any character other
// than a letter and for a column beyond the int range.
int TextToCol(const WideString& Text);
// "A1" for (0, 0); empty when either index is negative.
WideString GetCellLabel(int Row, int Col);
// A Width x Height box placed in Rect by the two alignments.
TRect GetDrawRect(const TRect& Rect, int Width, int Height, TAlignment Align, TVerAlignment VAlign);
// The box of a text's lines (each turned by Angle degrees) placed in Rect by the alignments.
TRect GetTextRect(TCanvas* Canvas, const WideString& Text, const TRect& Rect, TAlignment Align,
                  TVerAlignment VAlign, int Angle);

// The screen rectangle of a window's scroll bar: Bar 0 the horizontal one, 1 the vertical one,
// 3 the size box between them; empty when the window has no such bar.
TRect GetScrollBarRect(HWND Wnd, int Bar);

class TGraphic;

// The grid's own formula side, made by its constructor.
std::unique_ptr<IGridFormulas> CreateGridFormulas(TCustomQelGrid& Grid);
// The grid's own editing side (the in-place editors), made by its constructor.
std::unique_ptr<IGridNeighbours> CreateGridEditing(TCustomQelGrid& Grid);
// The grid's own data side (the data binding), made by its constructor.
std::unique_ptr<IGridNeighbours> CreateGridDataBinding(TCustomQelGrid& Grid);

// The barcode settings a cell or column hands to the barcode drawing routines. Width and
// Height are the target area in pixels.
struct TBarCodeInfo {
  AnsiString Text;
  int Modul = 1;
  double Ratio = 2.0;
  TzvbBarcodeType Typ = bcCodeEAN13;
  bool Checksum = false;
  TzvbCheckSumMethod CheckSumMethod = csmModulo10;
  double Angle = 0;
  TColor Color = clWhite;
  TColor ColorBar = clBlack;
  bool ShowText = false;
  int Width = 0;
  int Height = 0;
};

// Draws Info's barcode with Font onto Canvas, sizing Graphic to the target area (turned for
// angles other than 0 and 180). A nil Canvas records into Graphic, which must then be a
// TMetafileEn. Data the symbology refuses answers false and draws nothing.
bool DrawBarCodeEx(const TFont* Font, TGraphic* Graphic, TCanvas* Canvas, const TBarCodeInfo& Info);
// The same in the font of the cell at Row, Col when it has one of its own, else the grid's.
bool DrawBarCode(TCustomQelGrid* Grid, int Row, int Col, TGraphic* Graphic, TCanvas* Canvas,
                 const TBarCodeInfo& Info);
// Writes the first Count characters of Text (all of it for a negative Count) into Rect with
// the DrawText formats; answers the height of the text.
int QelDrawText(TCanvas* DC, const WideString& Text, int Count, TRect& Rect, unsigned Format);

// TCustomQelGrid: the spreadsheet-like grid control; applications use TQelGrid.
//
// In an application: create the grid without an owner and hand it to a TQelHostWidget (or give
// it a form as owner and parent), then fill it: SetCols and SetRows shape the table,
// SetColWidth and SetRowHeight size it, Cells(row, col) gives the cell to format and fill.
// Hook events (OnClick, OnMouseMove, OnLeftTopChange, OnViewScaleChange, OnDrawCellColor, ...)
// whenever it suits; they fire on the thread that runs Qt's event loop. Wrap many changes in
// BeginUpdate/EndUpdate to paint once.
//
// The members listed under IGridServices and IColumnLayout are what the cells, columns and the
// parts of the grid built beside the view call; an application may read them but should change
// the grid through the properties above.
class TCustomQelGrid : public TCustomControl, public IGridServices, public IColumnLayout {
 public:
  explicit TCustomQelGrid(TComponent* AOwner);
  ~TCustomQelGrid() override;

  static constexpr TQelGridOptions DefaultOptions = 0x35FFC1FCu;
  static constexpr TQelGridOptions StoredDefaultOptions = 0x15FFC1FCu;
  static WideString Version() { return QStringLiteral("7.19"); }
  // Scroll code (WM_HSCROLL, WM_VSCROLL) that re-applies the current position.
  static constexpr int ReapplyScrollPosition = 255;

  // The neighbours (editing, documents, data, printing) once they attach; null gives the grid's
  // own editing side back.
  void SetNeighbours(IGridNeighbours* Value) { neighbours_ = Value; }
  // Another formula side in place of the grid's own; null gives the grid's own back.
  void SetFormulas(IGridFormulas* Value) { formulas_ = Value ? Value : ownFormulas_.get(); }

  // ---- changes ----
  // Counts the changes of what the grid shows and prints: its cells (texts, values, formats,
  // merges), its rows and columns (their number, sizes and looks), its own look and the objects
  // placed on it. Whoever keeps a drawing made from the grid keeps this count with it, and draws
  // afresh once it moved.
  std::uint64_t ChangeCount() const { return changeCount_; }
  // Counts a change made past the grid's own setters: a formula's new value, an object moved.
  void NoteChange() { ++changeCount_; }

  // ---- reset ----
  void Init();
  void Clear();
  void ClearItem();
  void ClearColumnObj();

  // ---- the table changed ----
  // Whoever remembers positions of this grid's cells listens here: the handlers run as each
  // operation changes the table's shape or replaces its cells (rows or columns inserted,
  // deleted or moved, a sort, a group or its removal, a load, a clear, an import, a new row or
  // column count) and when the grid goes. Appending lines moves no cell and tells nobody. A
  // handler may remove itself; it must neither raise nor change the grid. Answers the key that
  // RemoveTableChangedHandler takes.
  int AddTableChangedHandler(std::function<void()> Handler);
  void RemoveTableChangedHandler(int Key);

  // ---- table shape ----
  // The most cells (Rows x Cols) a table holds; a larger shape raises EListError and leaves
  // the table as it was.
  static constexpr int MaxCells = MaxListSize;
  void SetRows(int Value);
  void SetCols(int Value);
  void InterSetRows(int Value);
  // Count empty rows of the default height before Row, for the data side growing its body: the
  // cells from Row on move down as they are, their formulas unchanged, and every other cell
  // stays. Raises EListError, changing nothing, when the table would grow too large.
  void OpenBlankRows(int Row, int Count);
  void InternalSetRows(int Value);
  void InternalSetCols(int Value);
  bool PeekCell(int Row, int Col) const;
  bool PeekCell(const TPoint& P);
  // The cell object at a position, null where none is made or outside the table.
  TCellInfo* PeekedCell(int Row, int Col) const {
    const bool inTable = unsigned(Row) < unsigned(rows_) && unsigned(Col) < unsigned(cols_);
    return inTable ? cellStore_.Get(Row * cols_ + Col) : nullptr;
  }
  bool ErrorRow(int Row) const;
  bool ErrorCol(int Col) const;
  int ColumnCount() const { return columnList_.Count(); }
  // Raises std::out_of_range for a row outside the table.
  TRowRecord RowRecord(int Row) const;
  // The record of a row without its bottom edge, which only RowRecord works out; raises
  // std::out_of_range for a row outside the table.
  const TRowRecord& RowLook(int Row) const {
    if (Row < 0 || Row >= rowRecords_.Count()) throw std::out_of_range("row record");
    return rowRecords_.Peek(Row);
  }
  int RowRecordCount() const { return rowRecords_.Count(); }
  bool RowVisible(int Row) const;
  void SetRowVisible(int Row, bool Value);
  bool ColVisible(int Col) const;
  void SetColVisible(int Col, bool Value);
  int RealRow() { return GetRealRow(); }
  int RealCol() { return GetRealCol(); }
  int FocusRow() const { return focusRow_; }
  int FocusCol() const { return focusCol_; }
  int CurrentIndex() const { return currentIndex_; }
  TState DragState() const { return dragState_; }
  void ClearRow();
  void ClearCol();
  void CopyStructure(int FromRow, int FromCol, int RowCount, int ColCount, int ToRow, int ToCol,
                     bool CopyText);
  int TitleRows() const { return titleRows_; }
  void SetTitleRows(int Value);
  int FooterRows() const { return footerRows_; }
  void SetFooterRows(int Value);
  // The columns' captions, one a line (none when every caption is empty), made afresh from the
  // columns' titles at every read. A caption is set on its column's title
  // (Columns(c)->Title()->SetCaption); lines added to this list, or given to SetColumnTitles,
  // stay in the list until the next read and change no caption.
  TQelStrings* ColumnTitles();
  void SetColumnTitles(const TStrings& Value);
  TAlignment ColumnTitleAlign() const { return columnTitleAlign_; }
  void SetColumnTitleAlign(TAlignment Value) { columnTitleAlign_ = Value; }
  bool DesignedLayout() const { return designedLayout_; }
  // The column sorted last (-1 when none) and its direction.
  int SortColumn() const { return sortColumn_; }
  void SetSortColumn(int Value) { sortColumn_ = Value; }
  bool SortingColASC() const { return sortDirection_ > 0; }
  // The rows sorting and grouping work on; -1 as the end means the last row.
  int SortBeginRow() const { return sortBeginRow_; }
  void SetSortBeginRow(int Value);
  int SortEndRow() const { return sortEndRow_; }
  void SetSortEndRow(int Value);

  // ---- sorting and grouping (grid/data) ----
  // Orders the rows SortBeginRow .. SortEndRow by the texts of Col: as numbers when every text
  // is a number or empty (as 0), else in Chinese collation. Rows with equal texts keep their
  // order; the rows of merged areas move as blocks; heights, visibility and frames travel with
  // their rows; formula texts are not rewritten. A grouped grid is grouped again with Col as
  // the innermost order. False, changing nothing, for a bad column, while a sort runs, or when
  // merged areas of unequal size lie in the range (after a message box).
  bool Sort(int Col, bool Asc);
  TOnCompareFunc OnSortCompareFunc;
  TChangeEvent OnSorted;  // Index is the sorted column
  // Groups the rows SortBeginRow .. SortEndRow by the key columns of Keys ("0:ASC:True;2:DESC"
  // : column, direction, whether the level has footer rows), moved to the front in that order:
  // a header row before each run of equal keys (its key text after the "GroupClose" picture,
  // across the row), a footer row after it with the column's FormulaType total, and with
  // ShowGroupFooter a grand-total row at the end. SortCol, when no key, orders the rows within
  // the innermost groups. False, changing nothing, for a malformed Keys or unfit merged areas.
  bool Group(const WideString& Keys, int SortCol, bool SortAsc);
  // Removes the group rows and shows every row; the rows keep their grouped order.
  void CancelGroup();
  void SetGroupedFalse();
  // Whether the rows are grouped, and the rows grouping covers (-1 when not grouped).
  bool Grouped() const { return groupedSetting_; }
  int GroupFirstRow() const { return groupedSetting_ ? groupBeginRow_ : -1; }
  int GroupLastRow() const { return groupedSetting_ ? groupEndRow_ : -1; }
  // Writes a footer's total of Col over FirstRow .. LastRow into the cell at Row, Col by the
  // column's FormulaType: a Sum, Min or Max formula (computed by the next full recalculation),
  // or the count or average as a number.
  void SetFooterFormula(int Row, int Col, int FirstRow, int LastRow, const TFooterFormulaData& Data);
  // A header shows or hides the rows of its group; a fresh header counts as collapsed.
  void ExpandNode(int Row);
  void CloseNode(int Row);
  void ExpandAllNode();
  void CloseAllNode();
  void SetRowState(int Row, bool Value);
  // Toggles the group of the focus row when it is a header.
  void ClickGroupHeader();
  // The row's kind (0 data, 1 header, 2 footer, 3 grand total); Flags a header's flags,
  // GroupIndex its level - 1 (-1 for none).
  int RowType(int Row, int& Flags, int& GroupIndex);
  // Group rows, and the grouped columns of the grouped rows, are never edited.
  bool CellIsReadOnly(int Row, int Col);
  // Whether hidden rows may be shown: the grid is neither grouped nor filtered.
  bool CanShowHidden();
  // With qgoRowSelect, selects the focus row across all columns.
  void SelectRow();
  // Binds each column to the field of the bound data set that its FieldName names (none when
  // the data set has no such field).
  void UpdateFields();

  // ---- filtering and find (grid/data) ----
  // The rows filtering works on; -1 as the end means the last row. A changed value is kept
  // within the rows: a begin below 0 gives 0, an end below 0 gives -1, either beyond the last
  // row gives the last row.
  int FilterBeginRow() const { return filterBeginRow_; }
  void SetFilterBeginRow(int Value);
  int FilterEndRow() const { return filterEndRow_; }
  void SetFilterEndRow(int Value);
  // The rows of the filter range as they lie now within the table (First > Last when none); on a
  // grid bound to records, only the records' rows, as for sorting.
  void FilterRange(int& First, int& Last) const;
  // Hides each data row of the filter range whose text fails the filter of a column (height
  // 0) and shows each that passes them all with its own height again; group rows and rows
  // outside the range stay as they are. Nothing on a grouped grid or when OnBeforeFilter
  // refuses. OnFiltered follows a run.
  void DoFilter();
  // Sets every column's filter to ftAll; true when one had a filter. The rows stay as they
  // are until DoFilter runs.
  bool ResetFilter();
  // One sort record per row of the filter range for Col, ordered by the sort engine; true when
  // every text was a number (or empty).
  bool GetSortData(int Col, bool Asc, std::vector<TSortData>& List);
  // The text a filter tests at a position: its cell's, else its bound field's or OnGetText's;
  // empty for a cell covered by a merged area.
  WideString FilterText(int Row, int Col);
  TFilterEvent OnBeforeFilter;
  TNotifyEvent OnFiltered;
  // Opens the grid's modeless find dialog, or brings it to the front.
  void ShowFindDialog();
  // The find dialog's handler: moves the current row to the next row of the current column,
  // down or up, whose text holds (or with whole-word matching is) the text sought; hidden rows
  // are searched too; no wrap-around.
  void DoFind(TObject* Sender);
  TQelFindDialog* FindDialog() const { return findDialog_; }

  // ---- data binding (grid/data) ----
  // DataSource: every record of its data set is one body row between the TitleRows and the
  // FooterRows, each column showing the field its FieldName names (the records its data set
  // has found: more as the view nears the end of the body, all of them on a scroll to the end
  // and before the whole table is sorted, filtered, grouped, searched, printed or exported;
  // ShowAllRecords at any time). MasterDataSource: a cell
  // whose own FieldName names a field of its data set shows that field of the current record.
  // A data source whose data set is unidirectional raises EDatabaseError and changes nothing.
  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* Value);
  TDataSource* MasterDataSource() const;
  void SetMasterDataSource(TDataSource* Value);
  void ShowAllRecords();
  // Before the rows are laid out anew (sorted, filtered, grouped): what is typed is stored, a
  // record being edited or inserted is posted (an insert nobody changed is dropped), and every
  // record is shown. False when the post failed: the user has been told, and the record keeps
  // what was typed.
  bool SettleAllRecords();
  // The links, the row-to-record mapping and the rest of the binding; what the view, the cells
  // and the editing side ask of it goes through DataSide.
  TGridDataBinding& DataBinding() const;
  IGridNeighbours& DataSide() const { return *dataSide_; }
  // Stores a text; a bound position writes it through to its field at once, and a record that
  // is not the current one is posted at once.
  void SetCellText(int Row, int Col, const WideString& Text);
  // Posts the body data set's pending edit or insert; database failures pass on.
  void PostDataSet();
  // The last row and column scrolled into view; SetTopRow and SetLeftCol scroll a row (column)
  // to the edge of the frozen ones.
  int BottomRow() const { return lastVisibleRow_; }
  int RightCol() const { return lastVisibleCol_; }
  void SetTopRow(int Row);
  void SetLeftCol(int Col);
  // Keeps, and goes back to, both scroll positions.
  void SaveBookmark();
  void RestoreBookmark();

  // ---- formulas ----
  // Whether formula ranges and references read hidden rows and columns too.
  bool IncludeHiddenData() const { return includeHiddenData_; }
  void SetIncludeHiddenData(bool Value);
  // The value of an expression (no leading "=") over this grid's cells; 0 when its
  // references cannot be read. Nothing is stored.
  Variant Evaluate(const WideString& Text);
  // Names the evaluator cannot compute go to OnEvaluate; Done starts false.
  void DoEvaluate(TObject* Sender, const WideString& Eval, std::span<const Variant> Args,
                  int ArgCount, Variant& Value, bool& Done);
  TOnEvaluate OnEvaluate;
  // Recalculates every formula, whatever qgoAutoCalFormula says.
  void RefreshFormula() { UpdateFormula(true); }
  // Rewrites the references of every formula after Count rows or columns from Index on were
  // inserted or deleted.
  void ResetFormula(int Index, int Count, TFormulaShift Change, bool ClampToBody, bool Recalc) {
    Formulas().ResetFormula(Index, Count, Change, ClampToBody, Recalc);
  }
  // The cell or column given that name (letter case ignored); null when none.
  TCellInfo* CellByName(const WideString& Name);
  TQelColumn* ColumnByName(const WideString& Name);
  // The text of a position: its cell's, else what its bound field or OnGetText gives.
  WideString GetCellText(int Row, int Col);
  // The cells holding a formula, in the order they became formulas; AddFormulaCell and
  // DeleteFormulaCell change it.
  const TFormulaCellList& FormulaCells() const { return formulaCells_; }
  // Rewrites the text of every formula cell (rich text cells keep theirs) and stores it as it
  // stands: no events fire and no registration changes. True when a text changed.
  bool RewriteFormulaTexts(const std::function<WideString(const WideString&)>& Rewrite);

  // ---- growing and shrinking a filled table ----
  // Cells keep their contents, formats, merged areas and names; the formula neighbour
  // rewrites the references; the focus stays on its cell. A count below 1 does nothing.
  void AppendRow() { AppendRow(1, false); }
  void AppendRow(int Count, bool CopyFormat);
  void AppendCol() { AppendCol(1, false); }
  void AppendCol(int Count, bool CopyFormat);
  // Inserts before Row; a row past the last inserts before the last row. With CopyFormat the
  // new rows take the formats of the row above (of the first row when inserting at 0).
  void InsertRow(int Row, int Count, bool CopyFormat);
  // Inserts before Col, always with the formats of the column on the left.
  void InsertCol(int Col, int Count);
  // A row or column outside the table is left alone.
  void DeleteRow(int Row);
  void DeleteCol(int Col);
  // Frees the cell at a store index and removes its slot (DeleteItem) or empties it
  // (DeleteItem2).
  void DeleteItem(int Index);
  void DeleteItem2(int Index);
  // Fired for the new focus cell when a delete moved the focus.
  TGridEvent OnAfterEnterCell;

  // ---- merged areas ----
  // Merges the rectangle and every area it meets (and every area their union then meets) into
  // one area owned by the union's top-left cell; a reversed, single-cell or out-of-table
  // rectangle does nothing.
  void MergeCells(int Row1, int Col1, int Row2, int Col2);
  void MergeSelection();
  // The owners of the merged areas in the order they were registered.
  int MergeCellCount() const { return mergeList_.Count(); }
  TCellInfo* MergeCellAt(int Index) const;
  // Split the areas crossing a block of Count rows (columns) from Row (Col) on, so that the
  // block can be deleted or moved away without taking an owner with it.
  void DelRowOfMergeCell(int Row, int Count);
  void DelColOfMergeCell(int Col, int Count);
  // Split the areas crossing the boundary before Row (Col), where Count rows (columns) are
  // about to be moved in.
  void ResetRowOfMergeCell(int Row, int Count);
  void ResetColOfMergeCell(int Col, int Count);
  // True when the merged areas in the sort range are not the same in every row, so that
  // sorting or grouping would tear them.
  bool FindErrorMerge();

  // ---- moving rows and columns ----
  // Moves the rows From .. From + Count - 1 with their cells, row records, merged areas and the
  // formula references to them: moving up the block starts at row To, moving down it ends
  // there. False, changing nothing, for a count below 1, a destination inside the block or a
  // row outside the table; true without change when From = To. OnRowMoved follows a move.
  bool MoveRow(int From, int Count, int To);
  bool MoveCol(int From, int Count, int To);
  // Where row (column) Index stands after such a move.
  void GetToNewRow(int From, int Count, int To, int& Index) const;
  void GetToNewCol(int From, int Count, int To, int& Index) const;
  TChangeEvent OnRowMoved;  // Index is From
  TChangeEvent OnColMoved;

  // ---- focus cell and navigation ----
  // Whether the cell at a store index can take the focus: inside the table and not hidden
  // (wider and higher than one pixel). With FireEvent, OnBeforeEnterCell may refuse it.
  bool CellCanSetFocus(int Index, bool FireEvent);
  // A fixed cell, or a cell covered by the merged area of a fixed owner; the finders skip them.
  bool CellFixed(TCellInfo* Cell);
  // Whether two store indexes lie in the same merged area (have the same rectangle).
  bool EqualCellRect(int Index1, int Index2);
  // The next cell to enter from StartRow, StartCol in one direction, past hidden, fixed and
  // covered cells; with qgoAutoNextRowCol the search goes on through the following rows
  // (columns). True when one was found, which then stands in StartRow, StartCol.
  bool FindLeftEnterCell(int& StartRow, int& StartCol);
  bool FindRightEnterCell(int& StartRow, int& StartCol);
  bool FindTopEnterCell(int& StartRow, int& StartCol);
  bool FindBottomEnterCell(int& StartRow, int& StartCol);
  // Moves the focus to a cell: OnLeaveCell for the old one, OnBeforeEnterCell (which may
  // refuse), the move and its repaint, then OnAfterEnterCell. A bad cell does nothing.
  void SetFocusCell(int NewRow, int NewCol);
  // Moves the focus to the next cell on the right (Tab).
  void SelectNext();
  // The Row and Col properties: -1 removes the focus; other values outside the table are
  // ignored.
  void SetRow(int Value);
  void SetCol(int Value);
  // Takes the focus from the current index again and redraws the focus mark.
  void InternalSetRow(bool Redraw);
  // Moves the focus off a hidden row (downward) or column (rightward).
  void GetNearSelectCell(bool SetIndex);
  // A covered cell becomes its merged area's owner; other cells stay.
  void GetRealRowCol(int& Row, int& Col);
  // The focus cell's object (created when missing), or its merged area's owner; nullptr
  // without a focus cell.
  TCellInfo* GetSelCell();
  bool Navigating() const { return navigating_; }
  // While on (from construction), the events that report an edit, a move or a click are
  // posted to the grid's window and run after the input that caused them has been handled,
  // in the order they were raised; a handler removed meanwhile is not called. Off, they run at
  // once.
  bool DeferEvents() const { return deferEvents_; }
  void SetDeferEvents(bool Value) { deferEvents_ = Value; }
  TGridEvent OnAfterEdit;
  TColumnTitleEvent OnClickColumnTitle;
  TRowTitleEvent OnClickRowTitle;
  // Repaints the cell at a position (the owner of its merged area) at once, with the
  // neighbours its frames of two pixels or more reach over.
  void UpdateRoundCell(int Row, int Col);
  TGridEvent OnLeaveCell;
  TSelectCellEvent OnBeforeEnterCell;

  // ---- keyboard ----
  // The key table: arrows (Shift+Tab as Left, Shift+arrow extends the selection), Tab, the
  // page and end keys, Down past the last row appending one when the grid may, Esc, Insert,
  // Delete, Ctrl+Delete, Ctrl+A/C/X/V/F and F2. A modifier set must match exactly (Ctrl+Shift+C
  // copies nothing). ByEnter: the key replays Enter.
  void DoKeyDown(WORD& Key, TShiftState Shift, bool ByEnter);
  // Whether Tab leaves the grid from this cell: nothing can take the focus after it.
  bool IsLastTabCell(int Row, int Col);
  // What Enter does: mdNone opens or closes the editor in place, the others move the focus. A
  // value outside the enumeration is ignored.
  TMoveDirectory MoveDirEnter() const { return moveDirEnter_; }
  void SetMoveDirEnter(TMoveDirectory Value) {
    if (Value <= mdBottom) moveDirEnter_ = Value;
  }
  // Asks before Ctrl+Delete removes the focus row (with qgoConfirmDelete); true when it may.
  bool ConfirmRowDelete();
  bool KeyHandling() const { return keyHandling_; }
  bool KillingFocus() const { return killingFocus_; }
  // What the editing side reports: its editor shows; its pick list is dropped down (keys then
  // go to it); a key closed a drop-down, so the next arrow or key press is swallowed once.
  void SetEditing(bool Value) { editing_ = Value; }
  // Editing began with a typed character: the line editor then hands Left, Right, Up and Down
  // back to the grid; a click into the editor clears it.
  bool TypedEntry() const { return typedEntry_; }
  void SetTypedEntry(bool Value) { typedEntry_ = Value; }
  bool PopupListOpen() const { return popupListOpen_; }
  void SetPopupListOpen(bool Value) { popupListOpen_ = Value; }
  void SetSkipNextArrow(bool Value) { skipNextArrow_ = Value; }
  void SetSkipNextKeyPress(bool Value) { skipNextKeyPress_ = Value; }
  // The designer's working copy of a grid: its fixed cells may be typed into.
  bool DesignerCopy() const { return designerCopy_; }
  void SetDesignerCopy(bool Value) { designerCopy_ = Value; }

  // ---- editing (grid/editing) ----
  // Opens the editor on the focus cell (the owner of its merged area) when none is open and the
  // cell may be edited, giving the grid the focus first.
  void Edit() { Side().Edit(); }
  // The same without the focus; while a key is handled the editor opens after it.
  void ShowEditor() { Side().ShowEditor(); }
  // The read-only rule: the cell's (else its column's) ReadOnly, qgoEditing, a read-only field
  // and group rows, then OnGetReadOnly. InternalCellReadOnly asks it of a position.
  bool CellReadOnly(TCellInfo* Cell) { return Side().CellReadOnly(Cell); }
  bool InternalCellReadOnly(int Row, int Col) { return Side().InternalCellReadOnly(Row, Col); }
  // Whether the position may be edited; one that may gets its cell object.
  bool CellCanEdit(int Row, int Col) { return Side().CellCanEdit(Row, Col); }
  // The text an editor shows for Cell's Text: OnGetText, the thousands separators taken out,
  // then OnEditText.
  WideString GetEditText(TCellInfo* Cell, WideString Text);
  // The editor's button by cell type (an editable lookup field drops its list down);
  // esSimple outside the table.
  TEditStyle GetEditStyle(int Col, int Row);
  TGetReadOnlyEvent OnGetReadOnly;
  TGridEvent OnShowEditor;
  TTextEvent OnEditText;
  // A combo cell's pick list draws its items through OnDrawComboItem when it is assigned, each
  // item as high as OnMeasureComboItem says when that is assigned too.
  TDrawItemEvent OnDrawComboItem;
  TMeasureItemEvent OnMeasureComboItem;

  // ---- bringing a cell into view ----
  // Scrolls so that the cell lies beside the frozen rows and columns; true when it scrolled.
  // A bad row scrolls sideways only, a bad column up or down only.
  bool ShowCell(int Row, int Col);
  bool ShowingCell() const { return showingCell_; }
  // The column (IsCol) or row whose span holds Pos, searched between First and Last (below 0:
  // the first and the last); a position on the far edge belongs to the next one. -1 when
  // none. InternalFirstCell measures in page coordinates, GetFirstCell in the client.
  int InternalFirstCell(int Pos, bool IsCol, int First, int Last);
  int GetFirstCell(int Pos, bool IsCol, int First, int Last);

  // ---- geometry ----
  int GetColsW(int Col) override;
  int GetRowsH(int Row);
  int GetColWidth(int Col) override;
  void SetColWidth(int Col, int Value) override;
  int GetRowHeight(int Row) override;
  void SetRowHeight(int Row, int Value) override;
  void SetRowHeight2(int Row, int Value);
  // Set the widths (heights) of the columns (rows) from First on, one after the other, as
  // SetColWidth (SetRowHeight) does, and lay the edges out once at the end: a sheet of
  // thousands of columns is sized in one pass.
  void SetColWidths(int First, const std::vector<int>& Widths);
  void SetRowHeights(int First, const std::vector<int>& Heights);
  double GetPhyColWidth(int Col) override;
  double GetPhyRowHeight(int Row) override;
  void SetPhyColWidth(int Col, double Value) override;
  void SetPhyRowHeight(int Row, double Value) override;
  int GetShadowWidth() override;
  int GetGridWidth();
  int GetGridHeight();
  int GetInnerWidth();
  int GetInnerHeight();
  int GetInnerPrintWidth();
  int GetInnerPrintHeight();
  int GetPrintTitleWidth() const;
  int GetPrintTitleHeight() const;
  int PageWidth() const { return pageWidth_; }
  int PageHeight() const { return pageHeight_; }
  int PageOriginX() const { return pageOriginX_; }
  int PageOriginY() const { return pageOriginY_; }
  void CalTotalWH(int Which, int From) override;
  void SetWidthHeight();

  int LeftMargin() const override { return leftMargin_; }
  int TopMargin() const override { return topMargin_; }
  int RightMargin() const { return rightMargin_; }
  int BottomMargin() const { return bottomMargin_; }
  double PhyLeftMargin() const { return phyLeftMargin_; }
  double PhyTopMargin() const { return phyTopMargin_; }
  double PhyRightMargin() const { return phyRightMargin_; }
  double PhyBottomMargin() const { return phyBottomMargin_; }
  void SetLeftMargin(int Value);
  void SetTopMargin(int Value);
  void SetRightMargin(int Value);
  void SetBottomMargin(int Value);
  void SetPhyLeftMargin(double Value);
  void SetPhyTopMargin(double Value);
  void SetPhyRightMargin(double Value);
  void SetPhyBottomMargin(double Value);
  int LeftSpace() const { return leftSpace_; }
  int TopSpace() const { return topSpace_; }
  int RightSpace() const { return rightSpace_; }
  int BottomSpace() const { return bottomSpace_; }
  void SetLeftSpace(int Value);
  void SetTopSpace(int Value);
  void SetRightSpace(int Value);
  void SetBottomSpace(int Value);

  TUnitType UnitType() const override { return unitType_; }
  void SetUnitType(TUnitType Value);
  int DefaultColWidth() const { return defaultColWidth_; }
  void SetDefaultColWidth(int Value);
  int DefaultRowHeight() const { return defaultRowHeight_; }
  void SetDefaultRowHeight(int Value);
  int ViewScale() const override { return viewScale_; }
  void SetViewScale(int Value);
  int Zoom() const { return zoom_; }
  // The print zoom in percent. The print geometry (GetCellPrintRect, GetInnerPrintWidth,
  // GetInnerPrintHeight) is the grid's at that scale, each shown row and column at least one
  // pixel. A grid larger at that scale than the print's coordinates reach takes the zoom, and
  // its print geometry then raises EQelError.
  void SetZoom(int Value);
  void SetPrintZoom(int Value) { SetZoom(Value); }
  bool SilentSizing() const { return silentSizing_; }
  void SetSilentSizing(bool Value) { silentSizing_ = Value; }

  int XmmToPixel(double Value) const override;
  int YmmToPixel(double Value) const;
  int XInchToPixel(double Value) const override;
  int YInchToPixel(double Value) const;
  static double PixelToXmm(int Pixels);
  static double PixelToYmm(int Pixels);
  static double PixelToXInch(int Pixels);
  static double PixelToYInch(int Pixels);

  // ---- looks and title strips ----
  TGridType GridType() const override { return gridType_; }
  void SetGridType(TGridType Value);
  TQelGridOptions Options() const override { return options_; }
  void SetOptions(TQelGridOptions Value);
  TColor BackColor() const { return backColor_; }
  int TitleWidth() const { return titleWidth_; }
  int TitleHeight() const { return titleHeight_; }
  void SetTitleWidth(int Value);
  void SetTitleHeight(int Value);
  void ChangeTitleWH();
  void UpdateTitlePanelSize() override;
  void UpdatePanel(int Kind);
  void UpdatePanelRect(int Panel, const TRect& Rect) override;
  TInnerPanel* RowTitlePanel() const { return rowTitlePanel_; }
  TInnerPanel* ColTitlePanel() const { return colTitlePanel_; }
  // Paints the background of the titles: Canvas is a bitmap as large as the grid, Rect the
  // part wanted, in the grid's coordinates, so that one picture runs behind all titles.
  TDrawGridRectEvent OnDrawTitle;

  // ---- view regions and hit testing ----
  TRect GetCellRect(int Row, int Col) override;
  TRect InternalCellRect(int Row, int Col);
  TRect RegionRect(int Row1, int Col1, int Row2, int Col2);
  TRect GetCellPrintRect(int Row, int Col) override;
  TRect GetRectInClient(const TRect& Rect);
  // The pixel rectangle of the selection, else of the current cell; empty when there is neither.
  TRect GetSelRect();
  int GetLSpace();
  int GetTSpace();
  int GetLeftFixSpace();
  int GetTopFixSpace();
  bool CheckFixRowCount() override;
  bool CheckFixColCount() override;
  int FixRowCount() const override { return fixRowCount_; }
  int FixColCount() const override { return fixColCount_; }
  void SetFixRowCount(int Value);
  void SetFixColCount(int Value);
  void CalViewRegion() override;
  void CalFixViewRegion();
  TRect CalPrintViewRegion(int Width, int Height, int OffsetX, int OffsetY);
  int FirstVisibleRow() const { return firstVisibleRow_; }
  int FirstVisibleCol() const { return firstVisibleCol_; }
  int LastVisibleRow() const override { return lastVisibleRow_; }
  int LastVisibleCol() const override { return lastVisibleCol_; }
  int FirstFrozenRow() const { return firstFrozenRow_; }
  int FirstFrozenCol() const { return firstFrozenCol_; }
  int LastFrozenRow() const { return lastFrozenRow_; }
  int LastFrozenCol() const { return lastFrozenCol_; }
  int TopRow() const override { return firstVisibleRow_; }
  int LeftCol() const override { return firstVisibleCol_; }
  int GetFirstNoHeightRow(int Row);
  int GetFirstNoWidthCol(int Col);
  int GetLastNoHeightRow(int Row);
  int GetLastNoWidthCol(int Col);
  int GetNextVisibleRow(int Row);
  int GetNextVisibleCol(int Col);
  int GetPriorVisibleRow(int Row);
  int GetPriorVisibleCol(int Col);
  TCellInfo* CellFromPoint(const TPoint& P);
  TCellInfo* InternalCellFromPoint(const TPoint& P, int& Row, int& Col);
  void RealCellFromPoint(const TPoint& P, int& Row, int& Col);
  // The row (Columns: column) at a client y (x), whatever the cells beside it hold.
  int LineAt(int Pos, bool Columns);

  // ---- scrolling (positions only; the bars follow the page) ----
  int Position(int Bar);
  int GetRang(int Bar);
  int RealRange(int Bar);
  void SetPosition(int Pos, int Bar);
  void UpdateScrollRange() override;
  TScrollStyle ScrollBars() const { return scrollBars_; }
  // With tracking on, a spreadsheet look follows a dragged thumb live.
  bool HorzScrollTracking() const { return horzScrollTracking_; }
  void SetHorzScrollTracking(bool Value) { horzScrollTracking_ = Value; }
  bool VertScrollTracking() const { return vertScrollTracking_; }
  void SetVertScrollTracking(bool Value) { vertScrollTracking_ = Value; }
  bool FirstShowPending() const { return firstShowPending_; }

  // ---- update locking ----
  void BeginUpdate() override;
  void EndUpdate() override;
  void AbandonUpdate() noexcept override;
  // Ends an update and repaints only Rect (everything when it is empty). It runs no pending
  // input: what was queued meanwhile is handled by the message loop as usual.
  void EndUpdate(const TRect& Rect);
  void InternalEndUpdate();
  int UpdateCount() const override { return updateCount_; }
  void IncUpdateCount() override { ++updateCount_; }
  void DecUpdateCount() override;
  void LowerUpdateCount() override { --updateCount_; }

  // ---- appearance ----
  void SetBackColor(TColor Value);
  TColor LineColor() const { return lineColor_; }
  void SetLineColor(TColor Value);
  TColor ShadowColor() const { return shadowColor_; }
  void SetShadowColor(TColor Value);
  void SetTitleColor(TColor Value);
  TColor TitleLineColor() const { return titleLineColor_; }
  void SetTitleLineColor(TColor Value);
  TColor FocusColor() const { return focusColor_; }
  // Always acts, even for the same value.
  void SetFocusColor(TColor Value);
  // The red, green and blue bytes that selected cells are blended toward.
  const std::array<std::uint8_t, 3>& FocusColorRGB() const { return focusColorRGB_; }
  // Tints a 24-bit bitmap toward the focus colour: 40 % of each pixel, 60 % of the colour.
  void AlphaBlendColor(TBitmap* Bitmap) const;

  // The picture behind the cells: copied in, drawn once into a buffer (and a copy tinted
  // toward the focus colour for selected cells).
  TPicture* BackGround() const { return backGround_.get(); }
  void SetBackGround(const TPicture* Value);
  bool TileBackGround() const { return tileBackGround_; }
  void SetTileBackGround(bool Value);
  // Spreadsheet looks only: the picture stays fixed to the window rather than scrolling.
  bool LockBackGround() const { return lockBackGround_; }
  void SetLockBackGround(bool Value);
  void BackGroundChange(TObject* Sender);
  const TBitmap* BackGroundBuffer() const { return backGroundBuffer_.get(); }
  const TBitmap* BlendedBackGround() const { return blendedBackGround_.get(); }
  bool HasBackGround() const;
  // Paints the part of the background picture that lies behind CellRect into Dest.
  void CopyBackGround(TCanvas* Canvas, const TRect& CellRect, const TRect& Dest, bool Selected);

  // The pictures cells show by image index. The grid does not own the list; it lets go of it
  // when the list is destroyed.
  TImageList* Images() const { return images_; }
  void SetImages(TImageList* Value);
  void ImageListChange(TObject* Sender);

  // Two pictures the grid keeps and stores for its users; the view does not draw them.
  TPicture* Scroll16Bitmap() const { return scroll16Bitmap_.get(); }
  void SetScroll16Bitmap(const TPicture* Value) { scroll16Bitmap_->Assign(Value); }
  TPicture* Scroll18Bitmap() const { return scroll18Bitmap_.get(); }
  void SetScroll18Bitmap(const TPicture* Value) { scroll18Bitmap_->Assign(Value); }

  // ---- painting ----
  bool Painting() const { return painting_; }
  // Draws every visible cell in four passes: the frozen corner, the frozen rows, then the
  // scrolled rows with their frozen columns on top.
  void DrawTo(TCanvas* Canvas, int X, int Y, bool BlackWhite);
  // Fills Outer minus Inner with the canvas brush.
  static void FillExcludeRect(TCanvas* Canvas, const TRect& Outer, const TRect& Inner);
  // Draws the Width x Height part of the page whose corner lies (X, Y) from the margin
  // origin onto Canvas at (0, 0).
  void DrawPrn(TCanvas* Canvas, int Width, int Height, int X, int Y, bool BlackWhite);
  // The graphic part of a position (check box, radio items or picture) as it paints at the view
  // scale, cut to what was drawn, into Bitmap; XRatio and YRatio get where it starts in the
  // cell as fractions of the cell's width and height. A position without a graphic (or outside
  // the table) answers false and leaves Bitmap and the ratios as they are.
  bool GetDrawBmpOfCell(int RowNo, int ColNo, TBitmap* Bitmap, double& XRatio, double& YRatio);
  // Paint one position; true when painting changed a row height (the walk then stops).
  virtual bool DrawCell(TCanvas* Canvas, TCellInfo* Cell, int X, int Y, bool BlackWhite,
                        bool Further);
  virtual bool DrawEmptyCell(TCanvas* Canvas, int Row, int Col, int X, int Y, bool Selected,
                             bool BlackWhite);
  // Repaints a cell object at once in the state Selected while the selection changes, as the
  // window shows it (the rectangle moved by X, Y alone). While a range is selected the current
  // cell stays untinted; without one it is tinted when Selected. Nothing before the window
  // exists. True when a row height changed.
  virtual bool DrawFocusSelectCell(TCanvas* Canvas, TCellInfo* Cell, bool Selected, int X,
                                   int Y);
  // ---- the graphic part of a position: check box, radio items or picture ----
  // Draws the graphic part of Cell into R less the graphic margins and ButtonWidth (the room of
  // an in-cell button) at the right, or at the left for a negative ButtonWidth: a check box,
  // radio items, or a picture (the cell's or the column's, else a bound field's, else the image
  // list's). GraphicRect gets what was drawn, relative to R's top-left corner. True when a bound
  // field's picture was drawn. Nothing is drawn when R is empty.
  bool DrawGraphic(TCanvas* Canvas, TCellInfo* Cell, const TRect& R, TRect& GraphicRect,
                   int ButtonWidth);
  // The same for a position without a cell object, from its column and bound field; answers
  // the position's cell kind and sets FieldPicture when a bound field's picture
  // was drawn.
  TCellType DrawEmptyCellGraphic(TCanvas* Canvas, int Row, int Col, const TRect& R,
                                 bool& FieldPicture, TRect& GraphicRect, int ButtonWidth);
  // Radio items in the canvas's font, in one row when they fit R's width, else in columns from
  // the top; ItemIndex is drawn chosen. Answers the width used.
  int DrawRadioButton(TCanvas* Canvas, const TRect& R, int ItemIndex, const TStrings& Items);
  // The radio item under a client point as painted (merged areas, overrides of OnGetCellData
  // and the view scale taken into account); -1 for none.
  int GetRadioButton(int Row, int Col, const TPoint& P);
  // A check box in the largest square centred in R: themed, or flat with a grey border.
  static void DrawCellCheckBox(HWND Window, TCanvas* DC, const TRect& R, bool Checked);
  // The classic check box in Box: the frame control's face with a single grey border.
  static void DrawFlatCheckBox(TCanvas* DC, const TRect& Box, bool Checked);
  // Covers R with copies of Graphic, each stretched to TileWidth x TileHeight.
  static void DrawTiledGraphic(TCanvas* Canvas, TGraphic* Graphic, const TRect& R, int TileWidth,
                               int TileHeight);
  // The picture of position (Row, Col) in Area of R: Picture when it is not empty, else the
  // bound field's while AutoShowBlobField is on, else image ImageIndex of Images; nothing when
  // none applies. A picture's natural size counts ScaleX by ScaleY canvas pixels per pixel.
  // GraphicRect gets what was drawn, relative to R's top-left corner. True when a bound
  // field's picture was drawn.
  bool DrawPicturePart(TCanvas* Canvas, int Row, int Col, const TRect& R, const TRect& Area,
                       const TGraphicAttrs& Attrs, const TPicture* Picture, int ImageIndex,
                       TRect& GraphicRect, double ScaleX = 1.0, double ScaleY = 1.0);
  // What a position without a cell object shows: its cell kind (a bound Boolean field is a
  // check box, a bound date a date cell), its check box's state and its chosen radio item.
  TCellType EmptyCellKind(int Row, int Col);
  bool EmptyCellChecked(int Row, int Col);
  int EmptyCellItemIndex(int Row, int Col);
  // The text a position without a cell object shows, formatted by its column's value type
  // with what CellData set (a nil CellData is asked of OnGetCellData); a Ledger position's
  // text stays as it reads. Painted adds the currency symbol.
  WideString EmptyCellText(int Row, int Col, bool Ledger, bool Painted, TCellData* CellData = nullptr);
  // The side of a check box or radio button at the view scale: 17 pixels at 100 % in the
  // themed look, 11 in the classic one.
  int ButtonSize() const;
  // Whether positions without a picture of their own show the picture of a bound graphic field.
  bool AutoShowBlobField() const { return autoShowBlobField_; }
  // On: the viewer shows the current cell's BLOB field; off: the viewer hides.
  void SetAutoShowBlobField(bool Value);
  // ---- BLOB fields and their viewer (grid/data) ----
  // Reads the picture a BLOB field holds into Graphic; false when it holds none.
  bool IsGraphiField(TField* Field, std::unique_ptr<TGraphic>& Graphic);
  // The picture of the BLOB field a position shows while AutoShowBlobField is on; null when
  // none. The active record is back where it was afterwards.
  std::unique_ptr<TGraphic> GetDBCellGraphic(int Row, int Col);
  // Empties the viewer, then, while AutoShowBlobField is on, shows the current cell's BLOB
  // field there (making the viewer on first use).
  void ShowBlob();
  // The viewer's data-aware memo and image let go of their field (the data changed under it).
  void DetachBlobViewer();

  TDrawGridRectEvent OnDrawGridBackground;
  TDrawGridRectEvent OnDrawGridForeground;
  // Asked for the background of cells in ordinary data rows; BKColor comes preset.
  TDrawCellColorEvent OnDrawCellColor;
  // Fired for every painted position before its content; see TDrawCellEvent.
  TDrawCellEvent OnDrawCell;
  // The background a painter gives a cell: mixed toward FocusColor while it lies in a
  // selected range (a current cell alone is not tinted), untouched while another nested grid
  // has the focus.
  TColor BrushColor(TColor Color, bool Selected) const;
  // Base mixed half-way toward Tint, lifted toward a light grey and, with Darken, pushed away
  // from the middle grey.
  static TColor LightenColor(TColor Base, TColor Tint, bool Darken);
  // The width of the in-cell buttons: the system's vertical scroll-bar width.
  int VertScrollBarWidth() const { return vertScrollBarWidth_; }
  // The in-cell button at R's right edge (its left edge when the grid lays itself out right
  // to left), and the pair of spin buttons there.
  void PaintButton(TCanvas* Canvas, const TRect& R, TEditStyle Style, bool Pressed);
  void PaintSpinButton(TCanvas* Canvas, const TRect& R, bool UpPressed, bool DownPressed);
  // Whether P lies on the in-cell button of the cell rectangle R; for the spin buttons also
  // on which of them: the upper one holds the middle row.
  bool OverCellButton(const TRect& R, const TPoint& P) const;
  bool OverCellSpinButton(const TRect& R, const TPoint& P, bool& InLower, bool& InUpper) const;

  // ---- borders as painting sees them ----
  // Whether a side of a position shows a grid line, a frame, and the frame's width: merged
  // areas, OnGetCellData and positions without a cell object taken into account. CD, when
  // given, is the position's record already filled by OnGetCellData; without it the queries
  // fire OnGetCellData themselves.
  bool CellTopLine(int RowNo, int ColNo, TCellData* CD);
  bool CellLeftLine(int RowNo, int ColNo, TCellData* CD);
  bool CellRightLine(int RowNo, int ColNo, TCellData* CD);
  bool CellBottomLine(int RowNo, int ColNo, TCellData* CD);
  bool CellTopFrame(int RowNo, int ColNo, TCellData* CD);
  bool CellLeftFrame(int RowNo, int ColNo, TCellData* CD);
  bool CellRightFrame(int RowNo, int ColNo, TCellData* CD);
  bool CellBottomFrame(int RowNo, int ColNo, TCellData* CD);
  int CellTopFrameWidth(int RowNo, int ColNo, TCellData* CD);
  int CellLeftFrameWidth(int RowNo, int ColNo, TCellData* CD);
  int CellRightFrameWidth(int RowNo, int ColNo, TCellData* CD);
  int CellBottomFrameWidth(int RowNo, int ColNo, TCellData* CD);
  // How far one end of one side's line moves so that the widest line runs through the
  // crossing and the others stop at it (a y for vertical lines, an x for horizontal ones), in
  // pixels of the canvas the Scope's widths are for (the screen without one).
  int LeftLine_TopOff(int RowNo, int ColNo, TCellData* CD, const TCrossScope* Scope = nullptr);
  int LeftLine_BottomOff(int RowNo, int ColNo, TCellData* CD, const TCrossScope* Scope = nullptr);
  int RightLine_TopOff(int RowNo, int ColNo, TCellData* CD, const TCrossScope* Scope = nullptr);
  int RightLine_BottomOff(int RowNo, int ColNo, TCellData* CD, const TCrossScope* Scope = nullptr);
  int TopLine_LeftOff(int RowNo, int ColNo, TCellData* CD, const TCrossScope* Scope = nullptr);
  int TopLine_RightOff(int RowNo, int ColNo, TCellData* CD, const TCrossScope* Scope = nullptr);
  int BottomLine_LeftOff(int RowNo, int ColNo, TCellData* CD, const TCrossScope* Scope = nullptr);
  int BottomLine_RightOff(int RowNo, int ColNo, TCellData* CD, const TCrossScope* Scope = nullptr);
  // The crossing rules over the four arms of one crossing: Cross_BottomOff moves the top end
  // of the vertical line (its own arm South), Cross_TopOff its bottom end (North),
  // Cross_RightOff the left end of the horizontal line (East), Cross_LeftOff its right end
  // (West). The crossing line's width counts at LineScale device pixels per screen pixel.
  static int Cross_TopOff(const TCrossArm& West, const TCrossArm& North, const TCrossArm& East,
                          const TCrossArm& South, double LineScale = 1.0);
  static int Cross_BottomOff(const TCrossArm& West, const TCrossArm& North,
                             const TCrossArm& East, const TCrossArm& South, double LineScale = 1.0);
  static int Cross_LeftOff(const TCrossArm& West, const TCrossArm& North, const TCrossArm& East,
                           const TCrossArm& South, double LineScale = 1.0);
  static int Cross_RightOff(const TCrossArm& West, const TCrossArm& North, const TCrossArm& East,
                            const TCrossArm& South, double LineScale = 1.0);
  // 1 to 4: the first of the widest values.
  static int IndexOfWidest(int A, int B, int C, int D);
  // Inside a merged area a side has a line only on the area's outer edge: whether the
  // position lies there on Side (true for a position of no area or outside the table).
  bool OnAreaEdge(TCellSide Side, int Row, int Col) const;
  // Whether a position shows the 3D look: its cell's (the merge owner's), unless OnGetCellData
  // says otherwise; false outside the table.
  bool Preceding3D(int Row, int Col);
  // The top and bottom lines as printing sees them: grouped rows hide some; a bad position
  // answers true. Merged areas are not looked at.
  bool GetCellTopLine(int RowNo, int ColNo);
  bool GetCellBottomLine(int RowNo, int ColNo);

  // ---- border drawing ----
  // One side segment (Side 1 left, 2 top, 3 right, 4 bottom) in the canvas pen's width,
  // colour and style, with square ends pulled in by half the width. A styled pen first lays
  // a white line under its gaps and leaves the canvas pen white.
  void LineTo(TCanvas* Canvas, TPoint P1, TPoint P2, int Side);
  // The four sides of the cell object at store index CellIndex (a single cell or the owner of
  // a merged area) inside R: frames, grid lines in the canvas pen, or the background where a
  // side has no line. X, Y are the painter's origin offsets.
  void Rectangle(TCanvas* Canvas, const TRect& R, int CellIndex, int X, int Y, bool Spare,
                 bool BlackWhite, bool Selected, bool Focused, TColor BackColor);
  // The same for a position without a cell object; R is in the canvas's coordinates.
  // BottomShown and TopShown false hide those lines (grouping).
  void RectangleEmptyCell(TCanvas* Canvas, const TRect& R, int RowNo, int ColNo,
                          bool BottomShown, bool TopShown, int X, int Y, bool Spare,
                          bool BlackWhite, bool Selected, bool Focused, TColor BackColor);
  // Whether the position left of (above) RowNo, ColNo shows the 3D look; beside the first
  // column (row) that is the title strip, when shown.
  bool PrecedingCol3D(int RowNo, int ColNo);
  bool PrecedingRow3D(int RowNo, int ColNo);
  // Writes the cell's switched-off lines and switched-on frames again, so that neighbours
  // that moved beside it carry the same sides.
  void ResetCellFrame(TCellInfo* Cell);
  // The background of a position: the grid's Color for a bad one, the cell's, else the
  // column's.
  TColor GetCellBackColor(int RowNo, int ColNo);
  // The colour a cell is painted in: its own, then OnDrawCellColor on data rows, then
  // OnGetCellData; the grid canvas's brush colour for nil.
  TColor GetCellDrawColor(TCellInfo* Cell);

  // ---- page-break lines ----
  bool ShowPagesLine() const { return showPagesLine_; }
  void SetShowPagesLine(bool Value);
  // Page rectangles measured from the page's margin origin.
  const std::vector<TRect>& PagesList() const { return pagesList_; }
  void ClearPagesList() { pagesList_.clear(); }
  void DrawPagesLine(TCanvas* Canvas);

  // ---- immediate repaint of one position ----
  void UpdateCell(TCanvas* Canvas, TCellInfo* Cell, int X, int Y, bool BlackWhite, bool Further);
  void UpdateEmptyCell(TCanvas* Canvas, int Row, int Col, int X, int Y, bool Selected,
                       bool BlackWhite);
  void RefreshCell(int Row, int Col);
  void RefreshCell(TCellInfo* Cell);
  // Narrows the canvas clip so that a scrolled position repainted on its own stays off the
  // frozen rows and columns; false when nothing needed saving.
  bool SaveUpdateRegion(int Row, int Col, TRegion& Rgn, int& ClipResult);
  void RestoreUpdateRegion(const TRegion& Rgn, int ClipResult);
  // Whether a merged area reaches past the frozen rows (columns); a scroll then repaints all.
  void UpdateCrossFlag() override;
  bool MergeCrossesFrozenRows() const { return mergeCrossesFrozenRows_; }
  bool MergeCrossesFrozenCols() const { return mergeCrossesFrozenCols_; }

  // ---- cell text: the text a position shows and the ledger layout of money cells ----
  // Ledger cells: the symbol written before the digits, the decimals counted before the first
  // coloured rule, the width of one digit column at scale 100, and the colours of the rules.
  const WideString& CurrencySymbol() const { return currencySymbol_; }
  // Raises EInvalidOperation for a symbol longer than kMostCurrencySymbol, as a cell's own.
  void SetCurrencySymbol(const WideString& Value);
  int CurrencyDigits() const { return currencyDigits_; }
  void SetCurrencyDigits(int Value);
  int CurrencyCellWidth() const { return currencyCellWidth_; }
  void SetCurrencyCellWidth(int Value);
  TColor CurrencySeparatorColor() const { return currencySeparatorColor_; }
  void SetCurrencySeparatorColor(TColor Value);
  TColor CurrencyDecimalSeparatorColor() const { return currencyDecimalSeparatorColor_; }
  void SetCurrencyDecimalSeparatorColor(TColor Value);
  TColor CurrencyThousandSeparatorColor() const { return currencyThousandSeparatorColor_; }
  void SetCurrencyThousandSeparatorColor(TColor Value);
  // Whether a position's text is shown: grouping leaves the grouped columns of data rows and
  // the leading columns of group footers blank.
  bool CellTextCanDraw(int Row, int Col);
  // Where a cell's display text goes: the measurers, the plain text painter, the wrapped text
  // painter. The painters read the overrides in PaintCellData, filled for the cell beforehand.
  enum TCellTextUse : std::uint8_t { ctuMeasure, ctuPaint, ctuAutoText };
  WideString PrepareCellText(TCellInfo* Cell, TCellTextUse Use);
  // The same with the overrides of CellData, filled for the cell beforehand (printing keeps
  // its own records).
  WideString PrepareCellText(TCellInfo* Cell, TCellTextUse Use, TCellData* CellData);
  // Reformats Text by the cell's (the column's) value type, digits, thousand separators and
  // zero trimming; the set attributes of CellData win. A nil CellData is asked of
  // OnGetCellData first. Text that is no value of its type is left as entered.
  void AddThousandSept(TCellInfo* Cell, WideString& Text, TCellData* CellData);
  void AddEmptyCellThousandSept(int Row, int Col, const TQelColumn* Column, WideString& Text,
                                TCellData* CellData);
  // The text going back into an editor: a numeric cell with thousand separators loses its ",".
  void DeleteThousandSept(TCellInfo* Cell, WideString& Text);
  // One PasswordChar per character (a surrogate pair is one character); nothing for #0.
  static void AddPassWord(char PasswordChar, WideString& Text);
  static void AddEmptyCellPassWord(const TQelColumn* Column, WideString& Text);
  // A money cell as a ledger: one character of Text per digit column from TextRect's right
  // edge leftward, a rule between the columns (over RuleRect's height), the rule after the
  // decimals in DecimalSeparatorColor and every third further left in ThousandSeparatorColor.
  // Value 0 draws the rules only; Chinese writes the capital digits. Digits that do not all
  // fit are shown as "#" in every column, never cut to their low end.
  void DrawCurrenyCell(TCanvas* Canvas, const TRect& RuleRect, const TRect& TextRect, int TextTop,
                       TColor DecimalSeparatorColor, TColor ThousandSeparatorColor,
                       const WideString& Symbol, const WideString& Text, double Value,
                       char PasswordChar, bool Chinese);

  // ---- wrapped and vertical text, automatic row height ----
  // The alignments a position's text is drawn with: Align and VAlign come preset from the cell
  // or column, OnGetAlignment may change them, and what PaintCellData set wins.
  void ResolveAlignment(int Row, int Col, TAlignment& Align, TVerAlignment& VAlign);
  // Word-wrapped text of a cell in R less its text margins and ButtonWidth (at the left when
  // negative). On the grid's own canvas a cell with AutoHeight whose text needs a height other
  // than its row's resizes the row instead of drawing and answers true: the caller stops
  // painting, the layout changed.
  bool DrawAutoText(TCanvas* Canvas, TCellInfo* Cell, const TRect& R, int ButtonWidth);
  // The same for a position without a cell object, from Column's defaults; Alignment is the
  // position's own. The offsets are the painter's and do not move R.
  bool DrawEmptyCellAutoText(TCanvas* Canvas, int Row, int Col, const TQelColumn* Column,
                             const WideString& Text, const TRect& R, TAlignment Alignment,
                             int ButtonWidth, int OffsetX, int OffsetY);
  // Characters stacked top to bottom in columns 2 pixels apart, Space pixels between two
  // characters, the block placed in R by the alignments and clipped to R. Brackets and colons
  // are turned to stand along the column. On a device ScaleX by ScaleY times finer than the
  // screen (a printer) the gaps and a space's height grow with it; the font is the canvas's.
  void DrawVerticalText(int Space, TCanvas* Canvas, const TRect& R, const WideString& Text,
                        TAlignment Alignment, TVerAlignment VerAlignment, double ScaleX = 1.0,
                        double ScaleY = 1.0);
  // Word-wrapped Text in TR placed by the alignments and clipped to TR. On the grid's own
  // canvas a row whose auto-height text needs more than 2 pixels more or less than TR gives
  // gets its fitted height instead, when this position decides the row's height: then it
  // answers true and draws nothing.
  bool WrappedText(TCanvas* Canvas, int Row, int Col, const WideString& Text, TRect TR,
                   TAlignment Align, TVerAlignment VAlign, bool AutoHeight);
  // The height in displayed pixels the position needs for Text, never below the default row
  // height at the view scale.
  int GetRowAutoHeight(int Row, int Col, const WideString& Text);
  // Fits one row to its auto-height positions, once until its height is set again; true when
  // the height changed. Hidden rows are left alone.
  bool CalAutoHeight_Row(int Row);
  // Fits every shown row to its auto-height position in Col, the other columns unasked; true
  // when a height changed. The caller repaints.
  bool CalAutoHeight_Col(int Col) override;
  bool DeferColumnWidth(int Col) override;
  // Fits every shown row and repaints.
  void CalAutoHeight();
  // The column of Row whose position needs the greatest height, the leftmost of equals; -1
  // when no position of the row is fitted automatically.
  int GetMaxRowAutoHeightIndex(int Row);
  // The size read-outs shown while a line is dragged, in the grid's unit and in pixels.
  WideString WidthInfo(int Width) const;
  WideString HeightInfo(int Height) const;
  // Open the style dialog of a cell or of a column; nothing for a bad position.
  void CellSetting(int Row, int Col);
  void ColumnSetting(int Col);
  // Whether Text is a formula: "=" and more, but not "==".
  static bool IsFormulaText(const WideString& Text);
  TGetAlignmentEvent OnGetAlignment;

  // ---- rich text in cells ----
  // The grid keeps hidden rich edits in two pools: one for painting (at most RichPaintMax
  // members) and one for conversions and measuring (at most RichMeasureMax). Each pool starts
  // with one member and never shrinks while the grid lives.
  static constexpr int RichPaintMax = 5;
  static constexpr int RichMeasureMax = 3;
  TObjList& RichPaintList() { return richPaintList_; }
  TObjList& RichMeasureList() { return richMeasureList_; }
  // Hands out the first free control of List; while List holds fewer than MaxCount a new pooled
  // one, else a temporary one that ReleaseRichEdt frees. A control is never handed out twice
  // at once; each comes with WordWrap off.
  TBaseRichEdit* GetRichEdt(TObjList& List, int MaxCount);
  // Frees every control of List and empties it.
  void ClearRichList(TObjList& List);
  // Loads the rich text a position shows into RichEdit: the uncommitted content of the rich
  // editor open on it, else its bound BLOB field, else its cell's rich text. Missing or
  // unreadable content leaves RichEdit empty. Nothing for a nil RichEdit.
  void AssignToRich(int Row, int Col, TBaseRichEdit* RichEdit);
  // Renders the rich text a position shows into TextRect of Canvas, clipped to it, laid out
  // at TextRect's width and wrapped when WordWrap is set; the background is left as it is.
  // Content that is missing or cannot be read draws nothing. Unchanged content is read once:
  // later paints reuse what was read.
  void DrawCellRichText(TCanvas* Canvas, int Row, int Col, const TRect& TextRect, bool WordWrap);
  // The rich editor while it is open and showing, else nil.
  TBaseRichEdit* GetRichEdit();
  // Handler of the rich editor's OnSelectionChange: passes it on while that editor is open.
  void RichEditSelectionChange(TObject* Sender);
  TNotifyEvent OnRichEditSelectionChange;
  // The bytes of Stream from its start, read as ANSI text; empty for nil.
  static WideString GetRichString(TStream* Stream);
  // The height in pixels that RichEdit's loaded rich text needs at its width, wrapped (the
  // control's font size added as a margin); DefaultRowHeight when it cannot be measured.
  int GetRTFHeight(TBaseRichEdit* RichEdit);
  // The height the rich text a position shows needs at Width pixels, wrapped, by GetRTFHeight.
  int RichTextHeight(int Row, int Col, int Width);
  // Line spacing of every rich-text cell in millimetres, with the at-least rule; 0 single.
  double RTFLineSpace() const { return rtfLineSpace_; }
  int RTFLineSpaceTwips() const { return rtfLineSpaceTwips_; }
  void SetRTFLineSpace(double Value);

  // ---- scrolling ----
  void SetScrollBars(TScrollStyle Value);

  // ---- selection ----
  // The rectangle two corners span, grown until it cuts no merged area; with qgoRowSelect it
  // reaches across all columns (InternalGetSelection2 only when RowSelect is honoured).
  TGridRect InternalGetSelection(int Row1, int Col1, int Row2, int Col2);
  // Makes that rectangle the selection; nothing when a corner lies outside the table. A focus
  // outside the new selection moves to its top-left cell without any enter or leave event.
  void SelectCells(int Row1, int Col1, int Row2, int Col2);
  // Removes the selection and repaints where it was; the corners last given are kept.
  void ClearSelection();
  void InternalClearSelection() { ClearSelection(); }
  // The selection as a rectangle whose Left, Top, Right and Bottom carry the top row, the left
  // column, the bottom row and the right column.
  TRect GetSelectionArea() const;
  // Repaints the selection's pixels, the background left as it is.
  void UpdateSelection();
  TPoint SelectionAnchor() const { return selectionAnchor_; }  // X the column, Y the row
  TPoint SelectionEnd() const { return selectionEnd_; }
  // Whether the keyboard focus is on the grid or one of its editors.
  bool IsSelectionActive();
  // Whether another grid nested with this one (its parent or a child) has the keyboard focus.
  bool IsOtherGridActive() const;
  // A selecting drag begins at (Row, Col): the anchor, the end and the range on screen are
  // that one cell.
  void StartSelection(int Row, int Col);
  // The drag reached (RowNo, ColNo) (Cell, when given, is the cell object there): the
  // selection spans from the anchor to there, and only the positions whose state changed are
  // repainted, with the current cell; with Ctrl held every selected position in the scrolled
  // part. Nothing for a bad position or without an anchor.
  void DrawSelection(TCellInfo* Cell, int RowNo, int ColNo);
  // Records the focus mark at the current cell and draws the page-break lines again.
  void DrawFocusRect(TCanvas* Canvas);
  // The store index of the cell the focus mark was last recorded at; -1 for none.
  int FocusMarkIndex() const { return focusMarkIndex_; }
  // Ends a drag: a sizing line shown is taken off again.
  void CancelMode();
  // The dotted frame around the cells a fill drag will cover, drawn inverted (once; a second
  // call only records the area) and taken off again by RestoreSelectionHotRect.
  void DrawSelectionHotRect(int Top, int Left, int Bottom, int Right);
  TGridRect AutoFillArea() const { return autoFillArea_; }
  // Where the selection frame was last drawn; its bottom-right corner is the fill handle.
  TRect SelectionFrameRect() const { return selectionFrameRect_; }
  bool SelectionFrameHidden() const { return selectionFrameHidden_; }
  bool AutoFillFrameHidden() const { return autoFillFrameHidden_; }
  // The dotted guide line of a dragged row or column line; drawing it again erases it.
  void DrawMovingLine(const TPoint& P1, const TPoint& P2);

  // ---- drag auto-fill ----
  // The mode chosen in the auto-fill options menu: -1 none yet, 0 copy cells, 1 fill series,
  // 2 fill formats only, 3 fill without formatting.
  int CustomCopyMode() const { return customCopyMode_; }
  void SetCustomCopyMode(int Value) { customCopyMode_ = Value; }
  // The texts of the new cells of one dragged line, in this grid's mode (see AutoFillSeries.h).
  bool GetAutoCellValueList(TStrings* List, int Count);
  // Fills the last fill's destination from its source in CustomCopyMode: the first fill keeps
  // the destination cells as they were, later fills start from them again. Then the options
  // button shows beside the destination.
  void DoCustomCopy();
  void ClearCustomOldCellStream();
  const TAutoFillState& AutoFill() const { return autoFill_; }
  // The options button and its menu of fill modes (each item's Tag is its mode); nil until the
  // first fill.
  TPanel* CustomCopyPanel() const { return customCopyPanel_; }
  TGraphButton* CustomCopyButton() const { return customCopyButton_; }
  TPopupMenu* CustomCopyMenu() const { return customCopyMenu_; }
  // A menu item's OnClick: redoes the fill in the item's mode.
  void CustomCopyClickMenu(TObject* Sender);

  // ---- the mouse: presses and releases ----
  // Whether P lies in the cell's rectangle (its whole merged area) or in a title band.
  bool CheckMouseDown(int Row, int Col, const TPoint& P);
  // Whether P lies in the column or the row title band of the spreadsheet looks.
  bool MouseInTitle(int Row, int Col, const TPoint& P);
  const TGridMouseState& MouseState() const { return mouse_; }
  // The kind of cell a position is for its in-cell button (a bound check box or date field
  // included), with its rectangle.
  TCellType TestCellType(int Row, int Col, TRect& R);
  // Raised when an in-cell ellipsis button is clicked, or the drop-down arrow of a combo cell
  // without items of its own.
  TGridEvent OnButtonClick;
  // The panel that reads out the size of a dragged line, on the grid's top-level window;
  // CheckHintPanel makes it on first use.
  THintPanel* SizeHintPanel() const { return sizeHintPanel_; }
  void CheckHintPanel();
  // The timer of a selecting drag: one auto-scroll step every 60 ms while the button is held.
  static constexpr std::uintptr_t SelectTimerId = 1;
  static constexpr UINT SelectTimerInterval = 60;

  // One step of a selecting drag, run by the drag's window timer.
  void Timer(TObject* Sender);

  // ---- the mouse: hints and cursors ----
  // The cell whose hint a client point shows, with its row and column (the owner's for a
  // merged area); nil without a cell object there, -1 and -1 outside the table.
  TCellInfo* HintCellFromPoint(const TPoint& P, int& Row, int& Col);
  // The balloon that shows cell hints; made on first use.
  THintWindow* CellHint();
  // The cell whose hint shows, as (column, row); (-1, -1) for none.
  TPoint HintCell() const { return hintCell_; }
  // Asked for the cursor over a cell, after the cell's own choice.
  TSetCursorEvent OnSetCursor;
  // The grid's two crosses: the white one stands for the screen's crCross (every grid
  // registers it), the black one shows over the fill handle. Made once and kept for the life
  // of the program, since the screen's table may still name the first after a grid is gone.
  static HCURSOR CrossCursor();
  static HCURSOR BlackCrossCursor();
  // The screen point of the last hit test the grid or one of its title panels answered; the
  // cursor is chosen for that point.
  TPoint HitTestPoint() const { return hitTestPoint_; }
  void SetHitTestPoint(const TPoint& Value) { hitTestPoint_ = Value; }

  // ---- the mouse: grabbing row and column lines ----
  // The row in whose band column lines can be grabbed, and the column in whose band row lines
  // can; a negative value is taken as 0.
  int ResizeColOnRow() const { return resizeColOnRow_; }
  void SetResizeColOnRow(int Value);
  int ResizeRowOnCol() const { return resizeRowOnCol_; }
  void SetResizeRowOnCol(int Value);
  // Whether a client point lies within 2 pixels of a column's right line (a row's bottom line)
  // that may be dragged; Col (Row) gets the column (row) the drag sizes, -1 when none.
  // OnBeforeColumnWidthChange (OnBeforeRowHeightChange) may refuse; the index is still given.
  bool ToMoveCol(const TPoint& P, int& Col);
  bool ToMoveRow(const TPoint& P, int& Row);
  // Which column a grab at X near the right edge of (Row, Col) sizes: past the edge the last
  // of the zero-width columns behind it, so that collapsed columns can be pulled open again.
  int MoveColIndex(int X, int Col, int Row);
  int MoveRowIndex(int Y, int Row, int Col);
  TSizeChangeEvent OnBeforeColumnWidthChange;
  TSizeChangeEvent OnBeforeRowHeightChange;

  // ---- events ----
  TChangeEvent OnRowVisibleChanged;
  TChangeEvent OnRowHeightChanged;
  TNotifyEvent OnViewScaleChange;
  TNotifyEvent OnLeftTopChange;
  TGridEvent OnChangeEvent;
  TGridEvent OnUpdateDataEvent;
  TTextEvent OnSetTextEvent;
  TTextEvent OnGetTextEvent;
  TGetCellDataEvent OnGetCellDataEvent;
  TChangeEvent OnColWidthChangedEvent;
  TChangeEvent OnColVisibleChangedEvent;

  // ---- documents (grid/documents) ----
  // Writes the whole grid as a document from the start of Stream, which then holds exactly
  // the document. Without SaveData the body rows and their cells are left out: on a grid bound
  // to records, a formula a program wrote into every record's row of a column in one pattern
  // becomes the column's design, and any other formula there refuses the save (EQelError
  // naming its cells, nothing written).
  void SaveToStream(TStream* Stream, bool Compress, bool SaveData);
  // Replaces the grid's content by the document in Stream, read whole from its start. A
  // damaged document raises EReadError and leaves the grid as it was; bytes of some other
  // kind show a message and change nothing.
  void LoadFromStream(TStream* Stream);
  // Saves compressed; the file is replaced only once the new document is written whole. The
  // records' rows are left out as by SaveToStream.
  void SaveToFile(const WideString& FileName, bool SaveData);
  // A missing file loads nothing.
  void LoadFromFile(const WideString& FileName);
  // ---- charts and controls anchored to cells (grid/documents) ----
  // Each sits over the grid with its top-left corner at an offset from its anchor cell's corner
  // and follows that cell on scrolling, sizing and zooming; a move by the user anchors it to
  // the cell under its new corner (-1, -1 over none). Names compare without letter case; an
  // index or name that matches nothing gives nil, -1 or no action.
  // A new chart; a name already given to a component of the grid's owners shows a message and
  // gives nil. By a point: anchored at the cell under it (client coordinates).
  TQelChart* InsertChart(const WideString& Name, int Row, int Col, bool Fixed);
  TQelChart* InsertChartByPos(const WideString& Name, int X, int Y, bool Fixed);
  TQelChart* GetChart(int Index) const;
  TQelChart* GetChart(const WideString& Name) const;
  int GetQelChartCount() const;
  int FindChart(const TQelChart* Chart) const;
  int FindChart(const WideString& Name) const;
  int FindQelChart(const TControl* Control) const;
  // The holder that anchors a chart, nil for an index out of range.
  TInnerControl* GetChartHolder(int Index) const;
  // Moves a chart's control to a point of the client area and anchors it there.
  void SetChartPos(TQelChart* Chart, int X, int Y) { SetChartPos(FindChart(Chart), X, Y); }
  void SetChartPos(const WideString& Name, int X, int Y) { SetChartPos(FindChart(Name), X, Y); }
  void SetChartPos(int Index, int X, int Y);
  void FixChart(TQelChart* Chart, bool Fixed) { FixChart(FindChart(Chart), Fixed); }
  void FixChart(const WideString& Name, bool Fixed) { FixChart(FindChart(Name), Fixed); }
  void FixChart(int Index, bool Fixed);
  void DeleteChart(TQelChart* Chart) { DeleteChart(FindChart(Chart)); }
  void DeleteChart(const WideString& Name) { DeleteChart(FindChart(Name)); }
  void DeleteChart(int Index);
  void ClearChart();
  // The first chart whose control has the focus, and its index.
  TQelChart* ActivedChart() const { return GetChart(ActivedChart2()); }
  int ActivedChart2() const;
  // Repaints the charts over the focus cell (a closed editor may have painted over them).
  void UpdateChart();
  void EndUpdateChart();
  // OLE objects, containers owned by the grid. A new one is anchored at a cell, or at the cell
  // under a point; with ShowDialog the user picks a file to embed. A name in use shows a
  // message and gives nil; so does cancelling the dialog.
  TQelOleContainer* InsertOleObject(int Row, int Col, const WideString& Name, bool ShowDialog);
  TQelOleContainer* InsertOleObjectByPos(int X, int Y, const WideString& Name, bool ShowDialog);
  TQelOleContainer* GetOleObject(int Index) const;
  TQelOleContainer* GetOleObject(const WideString& Name) const;
  int GetOleObjectCount() const { return static_cast<int>(oleObjects_.size()); }
  int FindOleObject(const TControl* Control) const;
  // Frees the container; the grid takes the focus it had.
  void DeleteOleObject(int Index);
  void DeleteOleObject(const WideString& Name);
  void ClearOleObject();
  // The first container that has the focus, and its index.
  TQelOleContainer* ActivedOleObject() const { return GetOleObject(ActivedOleObject2()); }
  int ActivedOleObject2() const;
  // Repaints the containers over the focus cell; EndUpdateOle lets them draw again.
  void UpdateOle();
  void EndUpdateOle();
  // An application's control held over a cell; a control held already moves there instead.
  void InsertUserControl(TWinControl* Control, int Row, int Col, bool Fixed);
  void InsertUserControlByPos(TWinControl* Control, int X, int Y, bool Fixed);
  // Holds a control where it stands: movable at design time, fixed at run time. A window
  // control an application puts on the grid at run time is held this way as it arrives.
  void AddControl(TWinControl* Control);
  void SetUserControlPos(TWinControl* Control, int X, int Y);
  // Lets go of the control (it keeps its place and its own window procedure).
  void RemoveUserControl(TWinControl* Control);
  int FindUserControl(const TControl* Control) const;
  TInnerControl* GetUserControl(int Index) const;
  int GetUserControlCount() const { return static_cast<int>(userControls_.size()); }
  void FixUserControl(TWinControl* Control, bool Fixed) { FixUserControl(FindUserControl(Control), Fixed); }
  void FixUserControl(int Index, bool Fixed);
  void ClearUserControl();
  TWinControl* ActivedUserControl() const;
  int ActivedUserControl2() const;
  void UpdateUserControl();
  void EndUpdateUserControl();
  // Places every object again, and gives each its stored size at the current zoom.
  void UpdateControlPosAndSize();
  // Keeps the title strips above the objects.
  void ControlChange();
  // Whether Owner, or an owner above it, has a component of that name.
  static bool ValidateName(const TComponent* Owner, const WideString& Name);
  // ---- cell blocks: a rectangle of cell records as one stream (grid/documents) ----
  // Replaces Stream's content by the block of the rectangle, giving each of its positions a
  // cell; a rectangle not wholly inside the table writes nothing and leaves Stream alone.
  void SaveCellsToStream(int Row, int Col, int RowCount, int ColCount, TStream* Stream);
  // The block of the selection, or of the current cell when nothing is selected.
  void SaveSelectionToStream(TStream* Stream);
  // Lays the block at Stream's position into the grid from (Row, Col): whole records, or only
  // their texts. Stream holding no block changes nothing; a damaged block raises EReadError
  // and changes nothing either.
  void LoadCellsFromStream(TStream* Stream, int Row, int Col, bool VisibleOnly, bool ApplySizes);
  void LoadCellsFromStream_OnlyText(TStream* Stream, int Row, int Col);
  // ---- the clipboard (grid/documents) ----
  // The selection (else the focus cell) as the private cell block, CSV and Unicode text; with an
  // editor open and nothing selected, the editor's own selection. A cut changes nothing until
  // its block is pasted: then the cut cells return to their columns' defaults, once.
  void CopyToClipBoard();
  void CutToClipBoard();
  // At the focus cell: the private block (TextOnly: its texts), else the editor's own paste,
  // else the text spread over cells at TAB and CR LF, else one text.
  void PasteFromClipBoard(bool TextOnly);

  // ---- the Excel exchange (grid/documents) ----
  // Replaces the grid's content by a rectangle of sheet SheetIndex (from 0; below 0 the first)
  // of the .xlsx workbook FileName: sheet rows FirstRow..LastRow and columns FirstCol..LastCol
  // (from 0; a first below 0 is the sheet's first, a last below 0 its last used one, and both
  // stay inside the used range). The whole workbook is read before the grid changes: a file
  // that cannot be read, a sheet index beyond its sheets or an empty rectangle answer false and
  // leave the grid as it was. Progress, when given, and OnImportExportProgress follow the steps.
  bool ImportFromExcel(const WideString& FileName, int FirstRow, int FirstCol, int LastRow,
                       int LastCol, int SheetIndex, TProgressBar* Progress);
  // The used range of the first sheet.
  bool ImportFromExcel(const WideString& FileName, TProgressBar* Progress);
  TImportCellEvent OnImportCell;

  // ---- column layouts and cell files (grid/documents) ----
  // The column widths as "Col0", "Col1"... in Section of the INI file Name (slIniFile) or of
  // the user's settings key Name (slRegistry). Saving replaces the whole section; loading keeps
  // the width of a column without an entry.
  void SaveLayout(const WideString& Name, const WideString& Section, TLocation Location);
  void LoadLayout(const WideString& Name, const WideString& Section, TLocation Location);
  // Cell files hold one cell block. A save replaces the file only once the block is written
  // whole; a rectangle outside the table raises and leaves the file alone.
  void SaveCellsToFile(int Row, int Col, int RowCount, int ColCount, const WideString& FileName);
  void SaveSelectionToFile(const WideString& FileName);
  // Lays the file's block from (Row, Col) without its sizes; a file holding no block raises.
  void LoadCellsFromFile(const WideString& FileName, int Row, int Col, bool VisibleOnly);
  // The whole grid travels in a form as the binary property "GridCells": written compressed,
  // without the body rows while the grid is bound to records; read into a held copy that
  // Loaded applies once the form is read (a document that cannot be read is then ignored).
  void DefineProperties(TFiler* Filer) override;
  void Loaded() override;
  // Opens the grid designer on a copy of this grid (Internal, or a file name that does not
  // exist) or on the file; true when it was closed with OK, an internal design then replacing
  // this grid's content. False, changing nothing, while no designer is registered.
  bool DesignCells(bool Internal, const WideString& FileName);
  // The print component linked to this grid (TQelPrint::SetQelGrid sets it), or null.
  IGridPrintLink* PrintLink() const { return printLink_; }
  void SetPrintLink(IGridPrintLink* Value) { printLink_ = Value; }
  // Asked by pagination for each row after the first: ToBreak (False on entry) set to True
  // starts a new page with that row.
  std::function<void(TObject* Sender, int Row, bool& ToBreak)> OnGetPageBreak;
  // Whether the position must be saved: a cell that carries more than the defaults, or a
  // position whose text comes from elsewhere. Cell may be nil.
  bool CellChanged(TCellInfo* Cell, int Row, int Col);
  // Writes the cell record of a position into Stream and rewinds it: the cell's own record, or
  // for a position without a cell object one that shows what the position shows.
  void SaveCellToStream(int Row, int Col, TStream* Stream);
  // Stored pictures recognised by their first bytes (grid/model/PictureSniff.h): the first four
  // from the stream's start, EMF and WMF from its position.
  static bool IsBitmap(TStream* Stream);
  static bool IsJpegImage(TStream* Stream);
  static bool IsGifImage(TStream* Stream);
  static bool IsIconImage(TStream* Stream);
  static bool IsEmfImage(TStream* Stream);
  static bool IsWmfImage(TStream* Stream);
  // Whether a BLOB field holds a picture behind an 8-byte header: the 16-bit values 1 and
  // 0x0100, then the length of what follows.
  bool IsParadoxGraphic(TField* Field);
  // Writes the cells as a picture of the kind the extension names (".bmp", ".jpg", ".jpeg",
  // ".png", ".gif", ".emf", ".wmf", in any case); any other raises EInvalidGraphic and writes
  // nothing. The file is replaced only once the picture is written whole.
  void SaveToImageFile(const WideString& FileName);
  // Fired for every cell position the saving examines: Count is the highest store index.
  std::function<void(TObject* Sender, int Count, int Pos)> OnSaveProgress;
  // Writes the grid into sheet SheetIndex (0 or less: the first) of the .xlsx workbook
  // FileName, with an optional title row and, for gtGrid, a row of column captions. A workbook
  // that exists keeps its other sheets. True when the file was written whole; false, leaving
  // FileName as it was, on any failure. The short form exports pictures, nothing more.
  bool ExportToExcel(const WideString& FileName, const WideString& Title, TFont* TitleFont,
                     bool GridLines, TProgressBar* Progress, bool ExportPictures, int SheetIndex,
                     const WideString& SheetName);
  bool ExportToExcel(const WideString& FileName, TProgressBar* Progress);
  // Whether hidden rows (columns) are exported, with no height (width).
  bool ExportHiddenRow() const { return exportHiddenRow_; }
  void SetExportHiddenRow(bool Value) { exportHiddenRow_ = Value; }
  bool ExportHiddenCol() const { return exportHiddenCol_; }
  void SetExportHiddenCol(bool Value) { exportHiddenCol_ = Value; }
  TExportCellEvent OnExportCell;
  // Fired by the Excel export and import after each step, last with Pos = Count.
  TSaveProgressEvent OnImportExportProgress;
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle Value);
  TFont* ColumnTitleFont() { return &columnTitleFont_; }
  // Settings kept for grouping and data binding.
  bool KeepColumnCaptions() const { return keepColumnCaptions_; }
  void SetKeepColumnCaptions(bool Value) { keepColumnCaptions_ = Value; }
  bool ShowGroupFooter() const { return showGroupFooter_; }
  // Groups again when the value changes.
  void SetShowGroupFooter(bool Value);

  // ================= IGridServices =================
  TObject* Sender() override { return this; }
  // Final, so that the grid's own code reads them without a virtual call.
  int Rows() const final { return rows_; }
  int Cols() const final { return cols_; }
  TCellList* CellList() override { return &cellStore_; }
  // The cell at (Row, Col), created on first use; nullptr outside the table.
  TCellInfo* Cells(int Row, int Col) override;
  TQelColumn* Columns(int Index) override;
  TNameList* CellNames() override { return &cellNames_; }
  TNameList* ColumnNames() override { return &columnNames_; }
  bool ErrorRowCol(int Row, int Col) const override;
  int GetRowByIndex(int Index) const override;
  int GetColByIndex(int Index) const override;
  int Row() const override;
  int Col() const override;
  int GetRealRow() override;
  int GetRealCol() override;
  WideString CellDisplayText(int Row, int Col) override;
  TFont* Font() override { return &TControl::Font(); }
  TColor Color() const override { return TControl::Color(); }
  TColor TitleColor() const override { return titleColor_; }
  bool HasImages() const override { return images_ != nullptr; }
  int SortedCol() const override { return sortColumn_; }
  void SetSortedCol(int Col) override { sortColumn_ = Col; }
  TRect ClientRect() const override { return TWinControl::ClientRect(); }
  TPoint PageOrigin() const override { return Point(pageOriginX_, pageOriginY_); }
  int GetMinColsW(int Col) override;
  int GetMinRowsH(int Row) override;
  void GetPages() override;
  void UpdateControlPos() override;
  void ClearRowMeasured(int Row) override;
  void UpdateCell(TCellInfo* Cell) override;
  void UpdateEmptyCell(int Row, int Col, bool Selected) override;
  bool Selected(int Row, int Col) override;
  TGridRect Selection() const override { return selection_; }
  void LineTo(TPoint, TPoint, int, TColor, int) override {}
  void RestoreSelectionHotRect() override;
  void RestoreSelectionFocusRect() override;
  void DrawSelectionFocusRect() override;
  void RestoreFocus() override;
  void DrawFocusRect() override;
  void InvalidateRect(const TRect& Rect, bool Erase) override;
  // The whole grid drawn again: a change of its look, its columns or a batch of changes. The
  // title strips are windows of their own, which the cells' repaint does not reach.
  void Invalidate() override {
    NoteChange();
    TWinControl::Invalidate();
    UpdatePanel(1);
    UpdatePanel(2);
  }
  bool HasColumnTitlePanel() const override { return colTitlePanel_ != nullptr; }
  void InvalidateColumnTitlePanel() override { UpdatePanel(2); }
  void HideCustomCopyPanel() override;
  void AddMergeCell(TCellInfo* Cell) override;
  void DeleteMergeCell(TCellInfo* Cell) override;
  void CalMergeCell() override;
  void MergeAreaChanged(TCellInfo* Cell) override;
  TGridRect InternalGetSelection2(int Row1, int Col1, int Row2, int Col2, bool Flag) override;
  bool IsLoading() const override {
    return documentLoading_ || cellBlockLoading_ || ComponentState().Contains(csLoading);
  }
  bool CellBlockLoading() const override { return cellBlockLoading_; }
  bool Destroying() const override { return destroying_; }
  bool HoldOff() const override { return autoFill_.HoldOptionsButton; }
  bool KeepTexts() const override { return autoFill_.FillCopying; }
  bool LayingRecordRows() const override { return layingRecordRows_; }
  bool PostEvents() const override;
  void PostGridMessage(UINT Msg, WPARAM WParam, LPARAM LParam) override;
  int DocumentVersion() const override { return documentVersion_; }
  const TGridEvent& OnChange() const override { return OnChangeEvent; }
  const TGridEvent& OnUpdateData() const override { return OnUpdateDataEvent; }
  const TTextEvent& OnSetText() const override { return OnSetTextEvent; }
  const TTextEvent& OnGetText() const override { return OnGetTextEvent; }
  const TGetCellDataEvent& OnGetCellData() const override { return OnGetCellDataEvent; }
  const TChangeEvent& OnColWidthChanged() const override { return OnColWidthChangedEvent; }
  const TChangeEvent& OnColVisibleChanged() const override { return OnColVisibleChangedEvent; }
  int MessageBox(const QString& Text, const QString& Caption, int Flags) override;
  bool Editing() const override { return editing_; }
  bool EditorLoading() const override { return editorLoading_; }
  bool EditorOn(TGridEditorKind Kind, int Row, int Col, bool MustBeVisible) override {
    return Side().EditorOn(Kind, Row, Col, MustBeVisible);
  }
  WideString EditorText(TGridEditorKind Kind) override { return Side().EditorText(Kind); }
  void SetEditorText(TGridEditorKind Kind, const WideString& Text) override {
    Side().SetEditorText(Kind, Text);
  }
  void SetEditorColor(TGridEditorKind Kind, TColor C) override { Side().SetEditorColor(Kind, C); }
  void SetEditorFont(TGridEditorKind Kind, const TFont& F) override { Side().SetEditorFont(Kind, F); }
  void SetEditorMaxLength(TGridEditorKind Kind, int N) override {
    Side().SetEditorMaxLength(Kind, N);
  }
  void SetEditorWordWrap(TGridEditorKind Kind, bool W) override {
    Side().SetEditorWordWrap(Kind, W);
  }
  void SetEditorMask(const WideString& Mask) override { Side().SetEditorMask(Mask); }
  void SetEditorPasswordChar(char C) override { Side().SetEditorPasswordChar(C); }
  void UpdateEditorPos(TGridEditorKind Kind, const TRect& R) override {
    Side().UpdateEditorPos(Kind, R);
  }
  void SetSavedEditText(const WideString& Text) override { Side().SetSavedEditText(Text); }
  TMemoryStream* EditStartRichText() override { return Side().EditStartRichText(); }
  TBaseRichEdit* RichEditor() override { return Side().RichEditor(); }
  void SetEditorPickList(const TQelStrings& Items) override { Side().SetEditorPickList(Items); }
  void HideEditor() override;
  // CellRect with Left and Top kept inside the window, then one pixel in from both.
  TRect CellEditRect(int Row, int Col) override;
  TRect CellRect(int Row, int Col) override;
  TBaseRichEdit* GetRichEdt(int Limit) override { return GetRichEdt(richMeasureList_, Limit); }
  void ReleaseRichEdt(TBaseRichEdit* RichEdit) override;
  WideString RichEditText(TBaseRichEdit* RichEdit) override;
  void SaveRichEditorStart() override { Side().SaveRichEditorStart(); }
  void AddFormulaCell(TCellInfo* Cell) override;
  void DeleteFormulaCell(TCellInfo* Cell) override;
  void AddFormulaCellList(int Row, int Col, const WideString& Text) override {
    Formulas().AddFormulaCellList(Row, Col, Text);
  }
  void DeleteFormulaCellList(int Row, int Col, const WideString& Text) override {
    Formulas().DeleteFormulaCellList(Row, Col, Text);
  }
  void EvaluateFormula(TCellInfo* Cell) override { Formulas().EvaluateFormula(Cell); }
  void UpdateFormula(bool All) override { Formulas().UpdateFormula(All); }
  void UpdateFormulaFromCell(int Row, int Col) override { Formulas().UpdateFormulaFromCell(Row, Col); }
  void RecalculateLine(int Index, bool Rows) override { Formulas().UpdateFormulaFromLines({Index}, Rows); }
  void ClearVisitedCells() override { Formulas().ClearVisitedCells(); }
  TAlignment GetDefaultAlignment(int Row, int Col) override;
  TCellType GetDefaultCellType(int Row, int Col) override;
  TField* MasterDBField(int Row, int Col) override { return Side().MasterDBField(Row, Col); }
  bool IsBodyDBCell(int Row, int Col) override { return Side().IsBodyDBCell(Row, Col); }
  int GetDBNo(int Row, int Col) override { return Side().GetDBNo(Row, Col); }
  TField* ColumnField(int Col) override { return Side().ColumnField(Col); }
  TFieldKind FieldKind(TField* F) override { return Side().FieldKind(F); }
  bool FieldCanModify(TField* F) override { return Side().FieldCanModify(F); }
  bool FieldIsBlob(TField* F) override { return Side().FieldIsBlob(F); }
  WideString GetFieldText(TField* F) override { return Side().GetFieldText(F); }
  void SetFieldText(TField* F, const WideString& T) override { Side().SetFieldText(F, T); }
  bool FieldAsBoolean(TField* F) override { return Side().FieldAsBoolean(F); }
  void SetFieldAsBoolean(TField* F, bool V) override { Side().SetFieldAsBoolean(F, V); }
  int FieldAsInteger(TField* F) override { return Side().FieldAsInteger(F); }
  void SetFieldAsInteger(TField* F, int V) override { Side().SetFieldAsInteger(F, V); }
  WideString FieldEditMask(TField* F) override { return Side().FieldEditMask(F); }
  void SetFieldEditMask(TField* F, const WideString& M) override { Side().SetFieldEditMask(F, M); }
  void LoadFieldFromStream(TField* F, TMemoryStream* S) override {
    Side().LoadFieldFromStream(F, S);
  }
  void SaveFieldToStream(TField* F, TMemoryStream* S) override { Side().SaveFieldToStream(F, S); }
  void EditField(TField* F) override { Side().EditField(F); }
  void PostField(TField* F) override { Side().PostField(F); }
  int ActiveRecord() override { return Side().ActiveRecord(); }
  void SetActiveRecord(int Record) override { Side().SetActiveRecord(Record); }
  int FirstGroupedRow() const override { return Side().FirstGroupedRow(); }
  int LastGroupedRow() const override { return Side().LastGroupedRow(); }
  TRowGroup RowGroup(int Row) override;
  bool Expanded(int Row) override;
  // Groups again by the grouped columns, with the sort column and direction of the last sort.
  void ReGroup() override;

  // ================= IColumnLayout =================
  // Sizes need no window of their own, but a grid placed on a form makes its window here so
  // that a table filled before it is shown loses nothing.
  bool HandleAllocated() const override;
  void CalWidth(int Col) override;
  bool Showing() const override { return TWinControl::Showing(); }
  void SetRedraw(bool On) override;
  void UpdatePageWidth() override;
  TField* BindColumnField(const WideString& FieldName) override {
    return Side().BindColumnField(FieldName);
  }
  TCellData* CellData2() override { return paintCellData_.get(); }

  // Recomputes the total height from a row on, and what follows from it.
  void CalHeight(int Row);

 private:
  // The line editor hands keys, wheel turns and double clicks to the grid's own handlers.
  template <typename Base>
  friend class TInplaceControl;
  friend class TInplaceEditor;
  friend class TGridEditing;
  friend class TGridDataBinding;
  // So do the list, spin, memo and rich-text editors and the drop-down calendar, which also
  // fill the shared cell record and raise the deferred events.
  friend class TInplaceEditorList;
  friend class TInplaceSpinEditor;
  friend class TPopupMonthCalendar;
  friend class TInplaceMemo;
  friend class TInplaceRichEdit;
  // The title panels paint from the view's state and drive its sizing, selection and moves.
  friend class TInnerPanel;
  // The objects over the cells are placed by the grid's cell rectangles.
  friend class TCellAnchor;
  friend class TInnerControl;
  friend class TQelOleContainer;

 protected:
  // The grid's own operations carry the focus and the selection with the cells they move;
  // these place them without events or repaints.
  void PlaceFocus(int Row, int Col);
  void PlaceSelection(const TGridRect& Rect);

  // The merged areas filed by position, which searches of the selection's growth read.
  const TMergeAreaIndex& MergeAreaFiling() const { return mergeIndex_; }
  void CreateParams(TCreateParams& Params) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void WndProc(TMessage& Message) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyUp(WORD& Key, TShiftState Shift) override;
  void KeyPress(char16_t& Key) override;
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void BeginAutoDrag() override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
  // A click on a group header's picture, or a double click anywhere in its cell, toggles the
  // group; with qgoColSizing a double click on a column's edge fits the column to its texts.
  void Click() override;
  void DblClick() override;

 private:
  void ClearAxis(bool Rows);
  bool LeaveUpdateLevel();

  // While it lives, every row and column lies where the page puts it, none pinned under the
  // titles: the layout of off-screen drawing, the same however the window is scrolled.
  class TPageLayout {
   public:
    explicit TPageLayout(TCustomQelGrid& Grid)
        : grid_(Grid), fixRows_(Grid.fixRowCount_), fixCols_(Grid.fixColCount_) {
      grid_.fixRowCount_ = grid_.fixColCount_ = 0;
    }
    TPageLayout(const TPageLayout&) = delete;
    TPageLayout& operator=(const TPageLayout&) = delete;
    ~TPageLayout() {
      grid_.fixRowCount_ = fixRows_;
      grid_.fixColCount_ = fixCols_;
    }

   private:
    TCustomQelGrid& grid_;
    int fixRows_, fixCols_;
  };

  // Holds a flag of the grid set while it lives, and clears it however the scope is left.
  class TFlagScope {
   public:
    explicit TFlagScope(bool& Flag) : flag_(Flag) { flag_ = true; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;
    ~TFlagScope() { flag_ = false; }

   private:
    bool& flag_;
  };

  // ---- documents ----
  void PutCellsOnClipboard(char Mark);
  bool PasteCellBlock(bool TextOnly);
  // Empties the cells of the cut rectangle R whose entries Pasted lists; where Target is this
  // grid, a position that the paste filled keeps what it received.
  void ResetCutCells(const TGridRect& R, const std::vector<TCellBlockPlace>& Pasted,
                     const TCustomQelGrid& Target);
  void MovePastedFormulas(const TCellBlock& Block, const std::vector<TCellBlockPlace>& Places);
  void TellNothingPasted(int Row, int Col);
  void PasteTextTable(const WideString& Text);
  // Whether the position is covered by another cell's merged area.
  bool PasteTargetCovered(int Row, int Col) const;
  int NextPasteRow(int Row, int Col, bool SingleField);
  int NextPasteCol(int Row, int Col, bool SingleLine);
  std::optional<TCellBlock> ReadCellBlock(TStream* Stream, int Row, int Col);
  void LayCells(const std::function<void()>& Lay);
  void LayCellBlock(const TCellBlock& Block, int Row, int Col, bool VisibleOnly, bool ApplySizes);
  // The entries laid, in the order they were laid.
  std::vector<TCellBlockPlace> LayCellRows(const TCellBlock& Block, int Row, int Col, bool VisibleOnly,
                                           bool ApplySizes);
  void LayCellBlockTexts(const TCellBlock& Block, int Row, int Col);
  std::vector<TCellBlockPlace> LayCellTexts(const TCellBlock& Block, int Row, int Col);
  // Whether a block's cell may be laid at the position: inside the table, and not read-only
  // while a clipboard block is pasted.
  bool CellBlockTarget(int Row, int Col);
  void LayCellRecord(const TCellBlock& Block, const TCellBlockPlace& Place, std::vector<TCellBlockPlace>& Places,
                     const std::function<void(TCellInfo&, const TReadCellRecord&)>& Load);
  // SaveToStream without the check of the records' rows: the designer's copies, whose lost
  // formulas the designer names itself.
  void WriteDocument(TStream* Stream, bool Compress, bool SaveData);
  // Before a document is saved: without the records' rows, KeepRecordRowCells; with them,
  // a pending record is ended (EAbort when its post is refused).
  void PrepareSave(bool SaveData);
  // Raises EQelError naming the formulas and values of records' rows that a document without
  // them loses.
  void KeepRecordRowCells();
  // Runs Write, which writes the grid out (a document, a workbook), while every formula that
  // reads a hidden row or column holds the value it computes with nothing hidden; they are
  // computed again as the grid shows them afterwards, also when Write raises.
  void WriteWithHiddenLinesRead(const std::function<void()>& Write);
  // The rows (Rows) or columns that formulas read as empty while hidden data is left out.
  std::vector<int> LinesReadAsEmpty(bool Rows);
  void CaptureDocument(TGridDocument& Doc, bool SaveData);
  void CaptureRows(TGridDocument& Doc, bool SaveData);
  void WriteBlocks(TStream* Out, bool SaveData);
  void WriteCellBlocks(TStream* Out, bool SaveData);
  void WriteObjectBlocks(TStream* Out);
  void LoadChartBlock(QByteArrayView Payload);
  void LoadOleBlock(QByteArrayView Payload);
  void TakeCharts(TCustomQelGrid& Loaded);
  void TakeOleObjects(TCustomQelGrid& Loaded);
  // The anchored objects: placed, repainted over the focus cell, redrawn, forgotten.
  void PlaceAnchoredObjects(bool Sized);
  bool HasAnchoredObjects() const {
    return GetQelChartCount() > 0 || GetUserControlCount() > 0 || GetOleObjectCount() > 0;
  }
  void RefreshOverFocusCell(const std::vector<TWinControl*>& Controls);
  std::vector<TWinControl*> ChartControls() const;
  std::vector<TWinControl*> UserControls() const;
  std::vector<TWinControl*> OleControls() const;
  // Whether a name is in use by a component of the grid's owners; shows the message if so.
  bool NameTaken(const WideString& Name);
  TQelChart* NewChart(const WideString& Name);
  std::unique_ptr<TQelOleContainer> NewOleObject(const WideString& Name);
  TQelOleContainer* AddOleObject(std::unique_ptr<TQelOleContainer> Ole, bool ShowDialog);
  int OleObjectIndex(const WideString& Name) const;
  // Gives a control the grid puts somewhere itself (one of its own, or one it holds) its parent
  // with the adoption guard raised, so that landing on the grid does not make it an
  // application's control.
  void HostControl(TWinControl* Control, TWinControl* Parent);
  TQelChart* AddChart(std::unique_ptr<TQelChart> Chart, std::unique_ptr<TInnerControl> Holder);
  void MoveHeld(TInnerControl& Holder, int X, int Y);
  void ForgetControl(const TComponent* Component);
  void FocusGridFrom(const TWinControl* Control);
  void CMControlChange(TMessage& Message);
  void CaptureSettings(TGridSettings& S);
  template <typename Settings, typename Visit>
  void VisitStoredSettings(Settings& S, Visit&& V);
  void LoadDocument(TStream* Stream);
  void TakeDocument(TStream* Stream);
  bool SavesDataRows();
  void ReadBinaryData(TStream* Stream);
  void WriteBinaryData(TStream* Stream);
  // Loaded: a grid that read the same document whole; its cells are taken over instead of
  // being read again.
  void ApplyDocument(QByteArrayView Stored, TCustomQelGrid* Loaded);
  void TakeCells(TCustomQelGrid& Loaded);
  void TakeImport(TCustomQelGrid& Staging, const std::vector<int>& Widths,
                  const std::vector<int>& Heights, const WideString& Currency);
  void CountDocumentCell();
  void ApplyRows(const TGridDocument& Doc);
  std::int64_t ApplyBlocks(const TGridDocument& Doc, TPlainDocumentStream& In);
  // An embedded object, a chart or print settings read from a document.
  void ApplyOtherBlock(const QByteArray& Payload);
  void ApplySettings(const TGridSettings& S);
  void ApplyFinish();
  // What documents of older versions store otherwise (GridDocumentOlder.cpp).
  void ApplyColumnSizes(const TGridDocument& Doc);
  void ApplyColumnTitleList(const TGridSettings& S);
  static void RenameOldCellFont(TCellInfo& Cell);
  void PhyMarginsFromPixels();

  IGridNeighbours& Side() const;
  // A component going away: a data source clears its binding, a field the columns bound to it.
  void DataComponentRemoved(TComponent* Component);
  IGridFormulas& Formulas() const { return *formulas_; }
  int Scaled(int Value) const;
  int Unscaled(int Value) const;
  double ToUnitX(int Pixels) const;
  double ToUnitY(int Pixels) const;
  int FromUnitX(double Value) const;
  int FromUnitY(double Value) const;
  void EnsureHandle();
  void FinishUpdate();
  void LayOutAfterUpdate();
  void ResetInteraction();
  bool InternalUpdate(const TRect* Rect);
  bool FocusedInside(const TWinControl* Control, HWND Focus) const;
  TGridRect DragSelection(TCellInfo* Cell, int RowNo, int ColNo) const;
  bool RepaintSelectionRange(const TGridRect& Range, bool IsSelected,
                             const std::function<bool(int, int, bool)>& Wanted);
  bool RepaintSelected(int Row, int Col, bool IsSelected);
  void UpdateWholeLineTitles(const TGridRect& Before, const TGridRect& Now);
  bool FocusAreaHidden(bool ColsToo);
  bool FramePrevented();
  void ScrolledCorner(int& Top, int& Left) const;
  void FreeCells();
  void CheckTableShape(qint64 Rows, qint64 Cols) const;
  void SizeCellStore();
  TRowRecord NewRow(int BaseHeight) const;
  std::unique_ptr<TQelColumn> NewColumn(int Index, int BaseWidth);
  void UpdatePageHeight();
  void AfterShapeChange();
  void ApplyRowHeight(int Row, int Height, int BaseHeight);
  void InternalSetRowHeight(int Row, int Height);
  void InternalSetRowHeight2(int Row, int Height);
  void RowHeightApplied(int Row, bool WasHidden);
  void LayRowsFrom(int Row);
  void LayColumnsOf(const std::vector<int>& Changed, bool Report);
  void SetMargin(int& Margin, double& Phy, int Value, bool Horizontal, bool PlaceTitles);
  void SetPhyMargin(int& Margin, double& Phy, double Value, bool Horizontal, bool PlaceTitles);
  void InternalSetMargin(int& Margin, int Value, bool PlaceTitles);
  void SetSpace(int& Space, int Value, int Bar);
  void ResetPageOrigin();
  void PlaceTitlePanels(int RowPanelHeightExtra, int ColPanelWidthExtra, bool ZeroWhenNoTitle);
  int SearchRow(int Lo, int Hi, int Y, int Col);
  int SearchCol(int Lo, int Hi, int X, int Row);
  void FindLastVisible(int ClientWidth, int ClientHeight);
  bool FindCell(TPoint P, int& Row, int& Col, bool Create);
  TRect PositionRect(int Row, int Col);
  void FreeColumns();
  bool DrawPosition(TCanvas* Canvas, int Row, int Col, const TGridRect& Range, const TRect& ClipBox,
                    bool OwnCanvas, int X, int Y, bool BlackWhite);
  // Draws rows FromRow..ToRow over Range's columns; Range decides which positions of a merged
  // area were reached already.
  bool DrawPass(TCanvas* Canvas, const TGridRect& Range, int FromRow, int ToRow,
                const TRect& ClipBox, bool OwnCanvas, int X, int Y, bool BlackWhite);
  TCellData* OverrideRecord(int Row, int Col, TCellData* CD);
  bool CellLine(TCellSide Side, int Row, int Col, TCellData* CD);
  bool CellFrame(TCellSide Side, int Row, int Col, TCellData* CD);
  int CellFrameWidth(TCellSide Side, int Row, int Col, TCellData* CD);
  // Whether a cell's side, as it has it or as CD overrides it, has a line with a frame of two
  // pixels or more: such a frame is drawn over the neighbour's edge.
  bool FrameOverlaps(TCellSide Side, const TCellInfo& Cell, const TCellData* CD);
  TCrossArm CrossArm(TCellSide Side, int Row, int Col, TCellData* CD);
  std::array<TCrossArm, 4> CornerArms(int Corner, int Row, int Col, TCellData* CD,
                                      const TGridRect& Range);
  int EndOffset(int Corner, bool Horizontal, int RowNo, int ColNo, TCellData* CD,
                const TCrossScope* Scope,
                int (*Rule)(const TCrossArm&, const TCrossArm&, const TCrossArm&, const TCrossArm&, double));
  bool RowSuppressesLine(bool Top, int Row, int Col);
  bool PrintedLine(TCellSide Side, int Row, int Col);
  TColor NeighbourColor(int Row, int Col);
  TPoint PaintShift(TCanvas* Canvas, int X, int Y);
  void PrepareCellPens(TCanvas* Canvas, TColor Back, bool BlackWhite);
  void FetchPaintCellData(int Row, int Col);
  // ---- the layers both cell painters draw, in this order ----
  void PlaceLook(TCellLook& Look, TCanvas* Canvas, const TRect& Rect, int X, int Y,
                 bool BlackWhite);
  void ResolveCellLook(TCellLook& Look, TCellInfo* Cell);
  TCellInfo* PaintingCell(TCellInfo* Cell);
  void PlaceCellLook(TCellLook& Look, TCanvas* Canvas, TCellInfo* Cell, int X, int Y,
                     bool BlackWhite);
  bool SpansFocus(const TCellInfo& Cell) const;
  void ResolveEmptyLook(TCellLook& Look);
  int CellButtonWidth(TCellType Type) const;
  void FollowEditor(int Row, int Col);
  bool PaintLayers(TCanvas* Canvas, const TCellLook& Look);
  void SetCellFont(TCanvas* Canvas, const TCellLook& Look);
  void PaintBackgroundLayer(TCanvas* Canvas, const TCellLook& Look, bool TintFocused);
  bool PaintOwnerDrawn(TCanvas* Canvas, const TCellLook& Look);
  void Paint3DLook(TCanvas* Canvas, const TCellLook& Look);
  bool PaintGraphicLayer(TCanvas* Canvas, const TCellLook& Look);
  void PaintBordersLayer(TCanvas* Canvas, const TCellLook& Look);
  void PaintHintLayer(TCanvas* Canvas, const TCellLook& Look);
  void PaintDiagonalLayer(TCanvas* Canvas, const TCellLook& Look);
  bool PaintTextLayer(TCanvas* Canvas, const TCellLook& Look);
  bool PaintWrappedText(TCanvas* Canvas, const TCellLook& Look, const WideString& Text);
  void PaintBarCodeLayer(TCanvas* Canvas, const TCellLook& Look, const WideString& Text);
  void PaintHorizontalText(TCanvas* Canvas, const TCellLook& Look, WideString Text, TRect RT,
                           TAlignment Align, TVerAlignment VAlign);
  TRect LedgerRuleRect(const TCellLook& Look);
  void PaintButtonsLayer(TCanvas* Canvas, const TCellLook& Look);
  bool CheckBoxBodyPosition(int Row, int Col);
  bool CheckBoxDataCell(const TCellInfo& Cell);
  HWND ThemeWindow();
  TRect DrawCheckBoxPart(TCanvas* Canvas, const TRect& R, const TRect& Area,
                         const TGraphicAttrs& Attrs, bool Checked);
  TRect DrawRadioPart(TCanvas* Canvas, const TRect& R, const TRect& Area, const TFont& Font,
                      int ItemIndex, const TQelStrings* Items);
  std::unique_ptr<TGraphic> FieldGraphic(int Row, int Col);
  TRect PlacePicture(TCanvas* Canvas, TGraphic* Graphic, const TRect& R, const TRect& Area,
                     const TGraphicAttrs& Attrs, TSize Drawn);
  bool WheelStep(TShiftState Shift, TPoint MousePos, bool Down);
  bool ScrollMessage(int Bar, int Code, int TrackPos);
  void HandleScroll(TMessage& Message, int Bar);
  // The view follows the scroll bar's new position; Before is the page origin before it moved.
  void FollowScrollPosition(int Bar, int Before);
  int LineStep(int Bar, bool Forward);
  int PageStep(int Bar, bool Forward);
  bool TableEndInside(int Bar);
  int SnapPosition(int Bar, int Pos);
  void GrowScrollRange(int Pos, int Bar);
  void SetPositionWithGrowth(int Pos, int Bar);
  bool PartialScrollAllowed(int Bar);
  void InvalidateAfterScroll(int Bar, int Moved);
  bool MoveScrolledPixels(bool Vert, int Moved, const TRect& Band);
  void RebuildBlendedBackGround();
  TCanvas* MeasureCanvas();
  int MeasuredTextHeight(int Row, int Col, const TCellInfo* Cell, const WideString& Text, int Width);
  void BaseArea(int Row, int Col, int& Width, int& OtherRows);
  int LargestAutoHeight(int Row, const std::function<bool(int Col)>& Measured, int& Column);
  bool FitsAutoHeight(int Row, int Col);
  bool FitRows(int Col);
  QByteArray PositionRichText(int Row, int Col);
  QTextDocument* RichDocument(int Row, int Col);

  // ---- table operations: one body for rows and columns (TGridAxis) ----
  TCellInfo* CellOn(const TGridAxis& Axis, int Line, int Across);
  TCellInfo* PeekOn(const TGridAxis& Axis, int Line, int Across) const;
  void ClearMergeCells();
  void CalMergeCellAround(const TGridAxis& Axis, int Line);
  void ReapplyMerges(const std::function<bool(const TCellInfo*)>& Affected);
  void SplitMergesForRemoval(const TGridAxis& Axis, int First, int Count);
  void HandOverMergeArea(const TGridAxis& Axis, TCellInfo* Owner, int At, int Span);
  void SplitMergesAtBoundary(const TGridAxis& Axis, int Line, int Count);
  bool IsGroupHeader(int Row) const;
  bool GroupHeaderCell(int Row, int Col) const;
  bool BreaksArea(int Row, int Col, int Height, int Width) const;
  int LineCount(const TGridAxis& Axis) const;
  bool StartGrowing(const TGridAxis& Axis, int Count);
  void AppendLines(const TGridAxis& Axis, int Count, bool CopyFormat,
                   const std::function<void()>& AddLines);
  void InsertLines(const TGridAxis& Axis, int Line, int Count, bool CopyFormat,
                   const std::function<void()>& AddLines);
  bool ReleaseBoundRow(int Row);
  void RemoveLine(const TGridAxis& Axis, int Line);
  void FreeLineCells(const TGridAxis& Axis, int Line);
  bool FollowFocusAfterRemoval(const TGridAxis& Axis, int Line);
  void AfterFocusFollowed();
  bool RefusedOnGroupedGrid(const QString& Text);
  void NumberRowMap();
  TRowRecord AppendedRow(const TRowRecord& Last) const;
  int TemplateWidth(int Col);
  void RebuildEmptyLines(const TGridAxis& Axis, int Count);
  void InsertColumnObjects(int Col, int Count, int Width);
  void OpenLines(const TGridAxis& Axis, int Line, int Count);
  void ShiftCellLines(const TGridAxis& Axis, int First, int Delta);
  void WidenMergesAcross(const TGridAxis& Axis, int Line, int Count);
  void FormatNewLines(const TGridAxis& Axis, int First, int Count, int Template, bool CopyFormat);
  void CopyFormatInto(const TGridAxis& Axis, int Line, int Template);
  void RelayOut(const TGridAxis& Axis);
  void RepaintFromLine(const TGridAxis& Axis, int Line);
  void ReopenEditor();

  // ---- focus cell and navigation ----
  TCellInfo* AreaOwner(int Row, int Col) const;
  TRect AreaRect(int Index);
  bool BeforeEnterCell(int Row, int Col);
  bool CanEnter(int StartIndex, int Row, int Col);
  bool FindEnterCell(int& StartRow, int& StartCol, bool AlongRow, bool Forward);
  bool WrapFindEnterCell(int& StartRow, int& StartCol, bool AlongRow, bool Forward);
  // NewRow may move with the rows (see RecordFollowsFocus).
  bool EnterCell(int& NewRow, int NewCol, WORD ArrowKey = 0);
  bool RecordRowCell(int Row, int Col);
  bool RecordFollowsFocus(int& NewRow, int NewCol);
  bool LeaveRecords(int& NewRow);
  // Where Row stands once the rows changed from RowsBefore, records' rows added or dropped
  // before the footer: a footer row moves with the footer, any other row stays (within the
  // table).
  int FollowRowCount(int Row, int RowsBefore) const;
  void LeaveForSetter();
  void ArrowMove(WORD Key, bool ByEnter);
  void LineScrollAfterMove(WORD Key);
  bool JumpByTab();
  // ---- keyboard ----
  void ControlKey(WORD Key, bool Valid);
  TCellInfo* FocusObject() const;
  bool StepRadioItem(WORD Key);
  bool DownPastTheEnd();
  void CancelUnmodifiedInsert(WORD Key);
  void ExtendSelection(WORD Key);
  void EnterByDirection(char16_t& Key);
  void CancelKey();
  void CancelEditor();
  void NewRowKey();
  void DeleteRowKey();
  bool BodyRow(int Row) const;
  bool MayChangeCells();
  void WMChar(TMessage& Message);
  TCellInfo* TypingCell();
  void WMSetFocus(HWND Previous);
  void WMKillFocus(HWND Next);
  void HideEditorForNestedGrid();
  void HideOtherGridEditors(TWinControl* Container);
  void RemoveSelectionMarks();
  bool EditorShowsFocus(TQelGridOptions Options);
  void ScrollFocusFromRightEdge();
  void EnteredCell();
  void UpdateNow();
  void FireAfterEnterCell();
  void RepaintPosition(int Row, int Col);
  // Fires Event for (Row, Col), posted as Msg while events are deferred; nothing when no
  // handler is assigned.
  void FireGridEvent(const TGridEvent& Event, UINT Msg, int Row, int Col);
  // Turns a message the grid posted to itself (an event, a title click, the editor's opening,
  // the auto-fill options button) back into its work; other messages pass untouched.
  void DeliverGridMessage(const TMessage& Message);
  bool ShowCellAlong(bool Vertical, int Index, const TRect& R);
  void ScrollToPosition(int Bar, int Pos);
  int FirstCellAt(int Pos, bool IsCol, int First, int Last, bool InClient);

  // ---- the mouse ----
  void ArmPress(TShiftState Shift, int X, int Y);
  bool OnFillHandle(int X, int Y) const;
  bool FormulaPress();
  bool OnDisabledEditor(const TPoint& P);
  bool TakeFocusForPress();
  bool InSelection(int Row, int Col) const;
  bool ShiftClick(TMouseButton Button, TShiftState Shift, int Row, int Col, bool Formula);
  void PressCell(TMouseButton Button, TShiftState Shift, const TPoint& P, bool Formula);
  bool PressCurrentCell(TMouseButton Button, TShiftState Shift, const TPoint& P);
  void MouseDownInCell(TMouseButton Button, TShiftState Shift, const TPoint& P, int Row, int Col,
                       bool Formula);
  void EnterPressedCell(TMouseButton Button, TShiftState Shift, const TPoint& P, int Row,
                        int Col);
  bool PressNoEdit(int Row, int Col, TCellInfo* Cell);
  void EditDecision(TMouseButton Button, TShiftState Shift, const TPoint& P, int Row, int Col);
  void StartSelecting(int Row, int Col, const TPoint& P);
  void StartSelectTimer(TMouseButton Button, TShiftState Shift);
  void EndSelecting(const TPoint& P, TMouseButton Button);
  bool IsFixedPress(TCellInfo* Cell) const;
  static bool IsEditorType(TCellType Type);
  bool ReleaseOnPressedCell(TMouseButton Button, TShiftState Shift, const TPoint& P);
  void CurrentCellAction(TShiftState Shift, const TPoint& P, int Row, int Col);
  void ReleaseOnEnteredCell(TMouseButton Button, TShiftState Shift, const TPoint& P);
  void OpenCellLink(int Row, int Col, WideString Text);
  TRect CellButtonRect(const TRect& R) const;
  void PaintCellButton(TCellType Type, const TRect& R, bool Pressed);
  void PressCellButton(const TPoint& P);
  bool ReleaseCellButton(const TPoint& P);
  void RaiseButtonClick(int Row, int Col);
  // Invalidates Area and the few pixels around it that the selection frame reaches.
  void InvalidateFramed(TRect Area, bool Erase = false);
  void WMSetCursor(TMessage& Message);
  bool CursorOverGrid(HWND Wnd);
  bool TrackHint(const TPoint& P, int Row, int Col, TCellInfo* Cell, WideString& Text);
  void CancelCellHint();
  TRect HintSymbolRect(int Row, int Col);
  TCursor CellCursor(const TPoint& P, int Row, int Col, TCellInfo* Cell);
  int DragStep(const TPoint& P);
  TCellInfo* DragTargetCell(const TPoint& P, int& Row, int& Col);
  bool LeaveFrozenLines(const TPoint& P, const TPoint& Last);
  bool ScrollLineToward(const TGridAxis& Axis, const TRect& Target);
  int ScrollTowardCell(TCellInfo* Cell, int Row, int Col);
  void SetCopyArea();
  void AnchorCustomCopyPanel(const TPoint& P);
  void PlaceCustomCopyPanel();
  TGridRect FillSource() const;
  TGridRect DraggedFillArea(const TGridRect& Source, const TPoint& P, int Row, int Col);
  void EndFillDrag();
  void FillLine(int Line, int Direction, bool FirstRun);
  void CreateCustomCopyPanel(int Row, int Col);
  void PopUpCustomCopyMenu();
  bool StartSizing(const TPoint& P);
  const TGridAxis& SizingAxis() const;
  int SizingLine() const;
  int DraggedSize(const TPoint& P);
  void DrawGuideLine(const TPoint& P);
  void FollowSizingDrag(const TPoint& P);
  void CommitSizing(const TPoint& P);
  void ShowSizeReadOut(const TPoint& P);
  void HideSizeReadOut();
  void Pan(const TPoint& P);
  bool ToMoveLine(const TGridAxis& Axis, const TPoint& P, int& Line);
  bool ScanLineEdges(const TGridAxis& Axis, const TPoint& P, int Start, int Stop, int& Line);
  bool InGrabBand(const TGridAxis& Axis, const TPoint& P);
  int MoveLineIndex(const TGridAxis& Axis, int Pos, int Line, int Across);
  bool LineShown(const TGridAxis& Axis, int Line) const;
  int LineSize(const TGridAxis& Axis, int Line);
  bool LineSizable(const TGridAxis& Axis, int Line);

  // ---- sorting (grid/data) ----
  // The rows sorting and grouping work on: the sort range, narrowed to the body on a bound grid.
  void SortRange(int& First, int& Last) const;
  // Narrows a range of rows to the body between the title and footer rows on a grid bound to
  // records: those rows are the records' caption and totals, no data to order or filter.
  void KeepToRecords(int& First, int& Last) const;
  // The text a position is sorted by.
  WideString SortText(int Row, int Col);
  bool StoredTextsRead(int Col);
  void TakeColumnKeys(TColumnSort& Keys, int First, int Last, int Col);
  void TakeSortKey(TSortValue& Key, int Row, int Col, bool Asc, bool& Numeric);
  // Puts at each place the row Origin names for it, a permutation of the rows; the rows from
  // KeptFirst to KeptLast that keep their place carry their frames over as the moved ones do.
  void PlaceRows(const std::vector<int>& Origin, int KeptFirst, int KeptLast);
  void AfterRowsReordered();
  // Records the sorted column and moves the sort mark to it.
  void ShowSortMark(int Col, bool Asc);

  // ---- grouping (grid/data) ----
  WideString GroupKeyList(int SortCol, bool SortAsc);
  int LayOutGroups(const std::vector<TGroupKey>& Keys, int SortCol, bool SortAsc, int First,
                   int Last);
  std::unique_ptr<bool[]> MakeGroupItems(std::vector<TSortData>& Items,
                                         const std::vector<TGroupKey>& Keys, int First, int Last);
  void MakeGroupRow(int Row, int Kind, int Level, const WideString& Text);
  void RemoveGroupRows(int First, int& Last);
  void RemoveGroupRow(int Row);
  void FillFooters(int First, int Last);
  void HideGroupRow(int Row);
  // filtering
  void PrepareTop10(TQelColumn& Column, int RangeRows);
  struct TFilterPass;  // one column of a filter run
  bool RowPassesFilters(int Row, const std::vector<TFilterPass>& Passes);
  bool PassesFilter(int Row, const TFilterPass& Pass);
  void EndFilterRun(const std::vector<TQelColumn*>& Active);
  void ShowGroupRow(int Row);
  void SetGroupPicture(int Row, bool Expand);
  int GroupNodeLast(int Header) const;
  int OuterGroupHeader(int Row) const;
  void SetExpandNode(int Header);
  void MarkNodeEnds(int OuterHeader);
  int InternalExpandNode(int Header);
  void SetNodeExpanded(int Row, bool Expand);
  void ToggleGroup(int Row);
  void ToggleGroupByMouse(bool Anywhere);

  // ---- moving rows and columns ----
  bool CanMoveLines(const TGridAxis& Axis, int From, int Count, int To) const;
  void MoveLines(const TGridAxis& Axis, int From, int Count, int To);
  void RotateLines(const TGridAxis& Axis, int From, int Count, int To);
  void RenumberMovedCells(const TGridAxis& Axis, int First, int Last);
  void RemergeMovedArea(const TGridAxis& Axis, TCellInfo* Owner, int Line, int Span, int From,
                        int Count, int To);
  void ReapplyMovedFrames(const TGridAxis& Axis, int First, int Last, int Boundary);

  void TableChanged();

  IGridNeighbours* neighbours_ = nullptr;
  std::unique_ptr<IGridNeighbours> ownSide_;
  std::unique_ptr<IGridNeighbours> dataSide_;
  TPoint scrollBookmark_;  // SaveBookmark's horizontal and vertical positions
  std::unique_ptr<IGridFormulas> ownFormulas_;
  IGridFormulas* formulas_ = nullptr;
  bool destroying_ = false;
  std::uint64_t changeCount_ = 0;
  std::vector<std::pair<int, std::function<void()>>> tableChangedHandlers_;
  int lastTableChangedKey_ = 0;

  // table shape
  int rows_ = 0;
  int cols_ = 0;
  TRowRecords rowRecords_;
  TObjList columnList_;
  TCellList cellStore_;
  TObjList mergeList_;
  TFormulaCellList formulaCells_;
  TNameList cellNames_;
  TNameList columnNames_;
  std::unique_ptr<TQelStrings> columnTitleList_;
  TAlignment columnTitleAlign_ = taCenter;
  int titleRows_ = 0;
  int footerRows_ = 0;
  bool designedLayout_ = false;
  bool rowMapped_ = false;
  bool layingRecordRows_ = false;
  TMergeAreaIndex mergeIndex_;  // the owners in mergeList_, by where their areas lie
  int sortColumn_ = -1;
  int sortDirection_ = 1;
  int sortBeginRow_ = 0;
  int sortEndRow_ = -1;
  bool sorting_ = false;
  int filterBeginRow_ = 0;
  int filterEndRow_ = -1;
  TQelFindDialog* findDialog_ = nullptr;  // owned by the grid as a component
  bool grouping_ = false;

  // documents
  int documentVersion_ = 719;
  bool documentLoading_ = false;
  // How many more times the document being loaded may reach for a cell (CountDocumentCell).
  std::int64_t documentCellBudget_ = 0;
  bool cellBlockLoading_ = false;
  // Up only while a private clipboard block is pasted: then read-only cells keep their
  // content, while cell files and printing lay every cell.
  bool pastingBlock_ = false;
  TFont columnTitleFont_;
  bool keepColumnCaptions_ = false;
  bool includeHiddenData_ = false;
  bool showGroupFooter_ = true;
  bool groupedSetting_ = false;
  int groupBeginRow_ = 0, groupEndRow_ = 0;
  // The print settings of a loaded document, written back as they came while no print
  // component is linked.
  std::vector<QByteArray> keptBlocks_;
  IGridPrintLink* printLink_ = nullptr;
  // The grid's OLE containers, which it owns as their component owner.
  std::vector<TQelOleContainer*> oleObjects_;
  // Charts and application controls over the cells.
  std::vector<TAnchoredChart> charts_;
  std::vector<std::unique_ptr<TInnerControl>> userControls_;
  // The adoption guard: raised while the grid parents a control itself (HostControl).
  bool adopting_ = false;
  bool zooming_ = false;
  // The form's "GridCells" until Loaded applies it.
  std::optional<QByteArray> heldDocument_;

  // geometry
  int defaultRowHeight_ = 18;
  int defaultColWidth_ = 60;
  int titleWidth_ = 40;
  int titleHeight_ = 20;
  int viewScale_ = 100;
  int zoom_ = 100;
  TUnitType unitType_ = utPixel;
  int leftMargin_ = 30, topMargin_ = 30, rightMargin_ = 30, bottomMargin_ = 30;
  double phyLeftMargin_ = 30, phyTopMargin_ = 30, phyRightMargin_ = 30, phyBottomMargin_ = 30;
  int leftSpace_ = 10, topSpace_ = 10, rightSpace_ = 10, bottomSpace_ = 10;
  int pageOriginX_ = 10, pageOriginY_ = 10;
  int pageWidth_ = 0, pageHeight_ = 0;
  // The print geometry at zoom_, taken by SetZoom of the table as it then was: the bottom edge
  // of each row that the row records hold, the height that the rows after them share (as their
  // records do), and the right edge of each column. Edges are 0 outside the table.
  struct TPrintEdges {
    int Rows = -1, Cols = -1;
    std::vector<int> HeldBottoms;
    int CommonHeight = 0;
    std::vector<int> ColRights;
    bool Fits = true;  // false when an edge lies past what an int holds: no edges are kept
    int RowBottom(int Row) const;
    int ColRight(int Col) const {
      return Col >= 0 && Col < Cols ? ColRights[static_cast<std::size_t>(Col)] : 0;
    }
  };
  TPrintEdges printEdges_;
  // printEdges_ for the table as it is; EQelError when the grid is too large to print at zoom_.
  const TPrintEdges& PrintEdges();
  bool layoutChanging_ = false;
  bool rowHeightsChanged_ = false;
  // The columns (rows) sized during SetColWidths (the first row sized during SetRowHeights),
  // laid out at its end; none outside them.
  std::optional<std::vector<int>> widthBatch_;
  std::optional<int> heightBatchFrom_;
  bool inAutoHeight_ = false;
  bool silentSizing_ = false;
  bool inScrollRangeUpdate_ = false;
  bool scrolling_ = false;
  bool horzScrollTracking_ = false;
  bool vertScrollTracking_ = false;
  bool firstShowPending_ = true;
  bool mergeCrossesFrozenRows_ = false;
  bool mergeCrossesFrozenCols_ = false;
  int vertScrollBarWidth_ = 0;

  // view region
  int fixRowCount_ = 0, fixColCount_ = 0;
  int firstVisibleRow_ = 0, firstVisibleCol_ = 0, lastVisibleRow_ = 0, lastVisibleCol_ = 0;
  int firstFrozenRow_ = 0, firstFrozenCol_ = 0, lastFrozenRow_ = 0, lastFrozenCol_ = 0;

  // interaction
  int focusRow_ = -1, focusCol_ = -1, currentIndex_ = -1;
  int focusMarkIndex_ = -1;
  bool restoringFocus_ = false;
  bool navigating_ = false;
  bool showingCell_ = false;
  bool keyHandling_ = false;
  bool killingFocus_ = false;
  bool popupListOpen_ = false;
  bool skipNextArrow_ = false;
  bool skipNextKeyPress_ = false;
  bool designerCopy_ = false;
  TMoveDirectory moveDirEnter_ = mdBottom;
  TGridRect selection_;
  TGridRect paintedSelection_;  // the range as DrawSelection last painted it
  TPoint selectionAnchor_{-1, -1};
  TPoint selectionEnd_{-1, -1};
  TState dragState_ = gsNormal;
  bool noFocusRect_ = false;
  TRect selectionFrameRect_;
  bool selectionFrameHidden_ = true;
  TGridRect autoFillArea_;
  TRect autoFillFrameRect_;
  bool autoFillFrameHidden_ = true;
  bool editing_ = false;
  bool typedEntry_ = false;
  // Up while an editor is being filled: the cell's text then reads what it stores, and the
  // editor's changes are not the user's.
  bool editorLoading_ = false;
  int updateCount_ = 0;
  bool deferEvents_ = true;
  int customCopyMode_ = -1;

  // the mouse
  int resizeColOnRow_ = 0;
  int resizeRowOnCol_ = 0;
  TGridMouseState mouse_;
  THintPanel* sizeHintPanel_ = nullptr;
  THintWindow* cellHint_ = nullptr;
  TPoint hintCell_{-1, -1};
  TPoint hitTestPoint_{-1, -1};
  TAutoFillState autoFill_;
  TPanel* customCopyPanel_ = nullptr;
  TGraphButton* customCopyButton_ = nullptr;
  TPopupMenu* customCopyMenu_ = nullptr;

  // ledger cells
  WideString currencySymbol_;
  int currencyDigits_ = 2;
  int currencyCellWidth_ = 12;
  TColor currencySeparatorColor_ = 0xC0C0C0;
  TColor currencyDecimalSeparatorColor_ = 0x0000FF;
  TColor currencyThousandSeparatorColor_ = 0x008000;

  // appearance
  TGridType gridType_ = gtInvoice;
  TQelGridOptions options_ = DefaultOptions;
  TColor backColor_ = clAppWorkSpace;
  TColor titleColor_ = clBtnFace;
  TScrollStyle scrollBars_ = ssBoth;
  TBorderStyle borderStyle_ = bsSingle;
  TColor lineColor_ = 0xC0C0C0;
  TColor shadowColor_ = clBlack;
  TColor titleLineColor_ = clBtnShadow;
  TColor focusColor_ = clHighlight;
  std::array<std::uint8_t, 3> focusColorRGB_{};
  bool painting_ = false;
  // Whether another grid has the focus, found once while the cells are drawn: the focus stays
  // where it is meanwhile, and each selected cell asks.
  std::optional<bool> drawingOtherGridActive_;
  std::unique_ptr<TPicture> backGround_;
  std::unique_ptr<TBitmap> backGroundBuffer_;
  std::unique_ptr<TBitmap> blendedBackGround_;
  bool tileBackGround_ = false;
  bool lockBackGround_ = true;
  TImageList* images_ = nullptr;
  bool autoShowBlobField_ = false;
  TChangeLink imageChangeLink_;
  std::unique_ptr<TPicture> scroll16Bitmap_ = std::make_unique<TPicture>();
  std::unique_ptr<TPicture> scroll18Bitmap_ = std::make_unique<TPicture>();
  bool showPagesLine_ = false;
  std::vector<TRect> pagesList_;

  // rich text
  TObjList richPaintList_;
  TObjList richMeasureList_;
  std::unique_ptr<TRichDocumentCache> richDocuments_;
  double rtfLineSpace_ = 0;
  int rtfLineSpaceTwips_ = 0;

  // owned objects
  TTimer* spinTimer_ = nullptr;
  TInnerPanel* rowTitlePanel_ = nullptr;
  TInnerPanel* colTitlePanel_ = nullptr;
  std::unique_ptr<TBitmap> titleBackground_;  // what OnDrawTitle paints into
  bool exportHiddenRow_ = true;
  bool exportHiddenCol_ = true;
  std::unique_ptr<TCellData> cellData_;
  std::unique_ptr<TCellData> paintCellData_;
  std::unique_ptr<TCellData> lookupCellData_;
  std::unique_ptr<TBitmap> measureBitmap_;
};

// The grid component applications create; see TCustomQelGrid for how to use it.
class TQelGrid : public TCustomQelGrid {
 public:
  explicit TQelGrid(TComponent* AOwner) : TCustomQelGrid(AOwner) {}
};

}  // namespace qel
