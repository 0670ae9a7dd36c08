#pragma once
// TQelPrint prints one grid as a paginated report: it sets up the printer's paper, cuts the
// grid into pages (natural cell edges, forced breaks, cuts through cells that would leave too
// much blank), repeats title and footer rows and columns, composes each sheet with its bands
// (report title, page header, footer, summary, page footer, with page macros) and runs the
// print job with copies, collation, page ranges and odd or even pages. Its settings travel in
// the grid's documents as the "PrnD" block.
//
// Grid regions are drawn by a region renderer: a replaceable function that draws one region of
// the grid, in grid print units, at a place of the canvas and a scale.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "grid/documents/GridPrintLink.h"
#include "grid/model/CellData.h"
#include "platform/core/AnsiText.h"
#include "platform/core/Component.h"
#include "platform/core/Geometry.h"
#include "platform/windows/Messages.h"
#include "print/PrintResolvers.h"
#include "print/ReportObj.h"

namespace qel {

class TBitmap;
class TCanvas;
class TControl;
class TCustomQelGrid;
class TQelGrid;
class TStream;

enum TPrintPages : std::uint8_t { pgAll, pgOdd, pgEven };
enum TBandType : std::uint8_t {
  btReportTitle,
  btPageHeader,
  btPageHeaderLeft,
  btPageHeaderMiddle,
  btPageHeaderRight,
  btFooterLeft,
  btFooterMiddle,
  btFooterRight,
  btSummaryLeft,
  btSummaryMiddle,
  btSummaryRight,
  btPageFooterLeft,
  btPageFooterMiddle,
  btPageFooterRight,
};
// Same ordinals as the printer's orientation.
enum TPrintOrientation : std::uint8_t { poPrintPortrait, poPrintLandscape };

class TQelPrint;
class TQelCompositePrint;

// One grid region to draw: Size (grid print units) from Origin of the grid lands at Dest of the
// canvas, each grid unit ScaleX by ScaleY canvas pixels; Monochrome leaves out colours.
struct TPrintRegion {
  TSize Size;
  TPoint Origin;
  TPoint Dest;
  double ScaleX = 1.0;
  double ScaleY = 1.0;
  bool Monochrome = false;
};
using TPrintRegionRenderer = std::function<void(TQelPrint& Report, TCanvas* Canvas, const TPrintRegion& Region)>;
// The renderer every print component uses; an empty one restores the library's own.
void SetPrintRegionRenderer(TPrintRegionRenderer Renderer);

// Runs a print command a person gave (a button, a menu item, a deferred job): a job that
// fails shows its error in a message box over Owner rather than raising.
void RunPrintCommand(HWND Owner, const std::function<void()>& Command);

// The current printer's page in its pixels, and its pixels per screen pixel; fixed values
// (793 x 1122, 1.0) without a printer.
int PrinterWidth();
int PrinterHeight();
double ScalX();
double ScalY();

// The values a whole-number print setting may hold. The settings block refuses a stored value
// outside its range, and the setters and the designer's rows refuse what it would refuse.
struct TSettingRange {
  int First, Last;
  constexpr bool Contains(int Value) const { return Value >= First && Value <= Last; }
  // Value itself; EConvertError naming the setting (What) when it lies outside.
  int Checked(int Value, const char* What) const;
};

// The record and page a job page belongs to.
struct TPageMapEntry {
  int Record = 0;
  int Page = 1;   // within the record
  int Pages = 1;  // of the record
};

class TQelPrint : public TComponent, public IGridPrintLink, public TPrintResolvers {
 public:
  using TPrintTextEvent = std::function<void(TObject* Sender, int PageNo, WideString& Text)>;
  using TPrintPageEvent = std::function<void(TObject* Sender, int PageNo, int PageCount)>;
  using TGetRecordCountEvent = std::function<void(TObject* Sender, int& RecordCount)>;
  using TPrintRecordEvent = std::function<void(TObject* Sender, int RecordIndex)>;
  using TDrawTextBandEvent = std::function<void(TObject* Sender, TBandType BandType, TCanvas* Canvas,
                                                const WideString& Text, const TRect& Rect, bool& Handled)>;
  // CellArea: Rect(first column, first row, last column, last row) of the region drawn.
  using TPrintCellEvent = std::function<void(TObject* Sender, const TRect& CellArea)>;
  // NeedPrint comes preset to true; false leaves the control off the page.
  using TPrintUserControlEvent = std::function<void(TObject* Sender, TControl* AControl, bool& NeedPrint)>;

  explicit TQelPrint(TComponent* AOwner);
  ~TQelPrint() override;

  // ---- the grid ----
  TCustomQelGrid* QelGrid() const { return grid_; }
  void SetQelGrid(TCustomQelGrid* Value);

  // ---- paper ----
  int PageSize() const { return pageSize_; }  // paper code; 256: PageWidth x PageHeight
  void SetPageSize(int Value);
  int PageWidth() const { return pageWidth_; }  // millimetres
  int PageHeight() const { return pageHeight_; }
  void SetPageWidth(int Value);
  void SetPageHeight(int Value);
  TPrintOrientation Orientation() const { return orientation_; }
  void SetOrientation(TPrintOrientation Value) { orientation_ = Value; Changed = true; }
  int PaperBin() const { return paperBin_; }  // 65535 leaves the printer's source
  void SetPaperBin(int Value) { paperBin_ = Value; }
  TPageMargins& PageMargins() { return margins_; }
  void SetPageMargins(const TPageMargins& Value);

  // ---- bands ----
  TTitleParams& ReportTitle() { return title_; }
  TPageHeaderParams& PageHeader() { return pageHeader_; }
  TFooterParams& PageFooter() { return pageFooter_; }
  TFooterParams& Footer() { return footer_; }
  TFooterParams& Summary() { return summary_; }
  void SetTitle(const TTitleParams& Value);
  void SetPageHeader(const TPageHeaderParams& Value);
  void SetPageFooter(const TFooterParams& Value);
  void SetFooter(const TFooterParams& Value);
  void SetSummary(const TFooterParams& Value);

  // ---- layout (plain settings: set Changed, or call Init, after changing them) ----
  int TitleRows = 0, FooterRows = 0, TitleColumns = 0, FooterColumns = 0;
  bool HorzAutoCenter = true, VertAutoCenter = false;
  bool ColorPrinter = true;
  WideString DocumentName;
  bool ShowProgress = true, ModalPreview = true;
  int HorzSpaceToBreak = 200, VertSpaceToBreak = 200;
  int PageColumns = 1;
  bool PrintGridLine = true, AutoFillPageFooter = false;
  bool DisablePrint() const { return disablePrint_; }
  void SetDisablePrint(bool Value) { disablePrint_ = Value; }
  bool DirectToPrinter() const { return directToPrinter_; }
  void SetDirectToPrinter(bool Value) { directToPrinter_ = Value; }
  int PrintZoom() const { return printZoom_; }
  void SetPrintZoom(int Value);

  // ---- the ranges of the settings ----
  // The zoom sizes every row and column of the linked grid: one that would make them vanish or
  // overflow is refused.
  static constexpr TSettingRange PrintZoomRange{1, 10000};
  // A paper code and a paper's width or height in millimetres: a device mode holds both in 16
  // bits, the sizes in tenths of a millimetre (up to 3,276.7 mm).
  static constexpr TSettingRange PaperCodeRange{1, 32767};
  static constexpr TSettingRange PaperExtentRange{0, 3276};
  // A margin in millimetres, no wider than the widest paper.
  static constexpr TSettingRange MarginRange{0, 3276};
  // HorzSpaceToBreak and VertSpaceToBreak, in grid print units.
  static constexpr TSettingRange SpaceToBreakRange{0, 2147483647};
  // PageColumns (below 1 pages as 1).
  static constexpr TSettingRange PageColumnsRange{0, 100};
  // TitleRows, FooterRows, TitleColumns and FooterColumns (cut to the grid's size).
  static constexpr TSettingRange RepeatedLinesRange{0, 2147483647};
  // The most sheets a job makes: pagination beyond it raises rather than running out of memory.
  static constexpr int MaxPrintPages = 100000;

  // ---- the job's own settings ----
  int Copies = 1;
  bool Collate = true;
  WideString PageRange;
  TPrintPages PrintPages = pgAll;

  // ---- run-time state ----
  bool Terminated = false;
  bool Printing = false;
  bool Changed = true;
  double ScaleX = 1.0, ScaleY = 1.0;
  // The message of the last job that failed; empty after a job that printed.
  const WideString& LastError() const { return lastError_; }
  int PagesAcross() const { return pagesAcross_; }
  int PagesDown() const { return pagesDown_; }
  const std::vector<TRect>& PageList() const { return pageList_; }
  int CurrentRecord() const { return currentRecord_; }
  // Counts the paginations. A drawing of a page stays true while this count and the grid's
  // ChangeCount stay as they were and Changed is not set; a change of the grid paginates anew.
  std::uint64_t Paginations() const { return paginations_; }
  int DocumentVersion() const { return documentVersion_; }
  // The grid's background picture at the print zoom, prepared for each sheet; of width 0 when
  // the grid has none. The region renderer paints it under the cells.
  TBitmap* BackgroundBitmap() const { return backgroundBitmap_.get(); }

  // ---- events ----
  TPrintTextEvent OnPrintText;
  TPrintPageEvent OnBeforePrintPage, OnAfterPrintPage;
  TGetRecordCountEvent OnGetRecordCount;
  TPrintRecordEvent OnPrintRecord;
  TNotifyEvent OnPrintFinish, OnPrintReport;
  TDrawTextBandEvent OnDrawTextBand;
  TPrintCellEvent OnPrintCell;
  TPrintUserControlEvent OnPrintUserControl;

  // ---- operations ----
  // Prints at once: with ShowProgress inside the progress window's modal loop. Refused while a
  // job runs. A job that fails (a page range that is no range, a pagination error, a PDF that
  // cannot be written) is aborted, keeps its message in LastError and raises EPrinter with it.
  virtual void PrintReport();
  // Prints once the current input has been handled (through the hidden window's queue).
  virtual void AsyncPrintReport();
  // Opens the preview, modally when ModalPreview is set.
  virtual void ShowReport();
  // Kept for callers written against it: it does nothing.
  void PrintPdf(const WideString& FileName);
  void Init() { Changed = true; }
  // The sheets of the job; paginates first when Changed is set or the grid changed since.
  int GetPageCount();
  // The grid pages of the current grid content for an area in grid print units; answers the
  // number of column bands. Raises on a too small area or too many title or footer rows.
  int GetQelGridPages(std::vector<TRect>& List, const TRect& Area);
  void InitRecord(int& Page, int& PageCount);
  // The rows and columns a region of Width x Height grid print units at (OffsetX, OffsetY)
  // touches: Left the first row, Top the first column, Right the last row, Bottom the last
  // column; the grid's last row or column where the region reaches past it.
  TRect CalPrintViewRegion(int Width, int Height, int OffsetX, int OffsetY);
  bool GetPagesRect(std::vector<TRect>& Pages) override;
  // The sheet's width and height in screen pixels, the paper written into the printer first.
  int GetPageScreenWidth();
  int GetPageScreenHeight();
  // Composes sheet PageNo into Rect (the printable area) of Canvas.
  void DrawPage(int PageNo, TCanvas* Canvas, const TRect& Rect);
  static WideString ReplaceText(const WideString& Text, int Page, int Pages, int RecordPage, int RecordPages);
  // The page numbers a range text names ("1,3,5-7", "4-"); raises EConvertError on a piece
  // that is no number.
  static std::vector<int> PageRangeParser(const WideString& Range, int PageCount);
  // Band heights in screen units (0 for a band without text).
  int ReportTitleHeight();
  int PageHeaderHeight();
  int FooterHeight();
  int SummaryHeight();
  int PageFooterHeight();
  // Every line, empty ones too, counts its height + 2; 0 without a grid or for no text.
  int GetTextHeight(const WideString& Text, TFont& Font);
  // Line widths while printing straight to the printer are a quarter above 4.
  double Line_Scale(double Scale) const;
  // Puts Font (overridden by what CellData sets) on Canvas at the grid's print zoom.
  void AssignFont(TCanvas* Canvas, TFont& Font, TCellData* CellData);
  // Writes the paper into the printer's device mode.
  void SettingPrinter();
  void PrepareReport();
  void SetPrinter(int Index);
  void GetSettings();

  // ---- the "PrnD" block ----
  void SaveToStream(TStream* Stream) override;
  // Reads a block into a scratch component first: a malformed block, or one holding a value
  // outside its setting's range, raises EReadError and changes nothing.
  void LoadFromStream(TStream* Stream);
  void SaveToFile(const WideString& FileName);
  // Reads as the current document version, so a file keeps DirectToPrinter; nothing when the
  // file is missing. The file holds the block alone: bytes after it are refused.
  void LoadFromFile(const WideString& FileName);
  void SetVersion(int Version) { documentVersion_ = Version; }
  void LoadPrintSettings(QByteArrayView Block, int Version) override;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  TCustomQelGrid* ResolvedGrid() const override { return grid_; }

 private:
  // A component that asks no printer: the scratch that reads a block.
  TQelPrint(TComponent* AOwner, bool FromPrinter);
  void ReadBlock(TStream* Stream);
  // Reads a block from Stream; Whole refuses bytes after it (the stream holds the block alone).
  void ReadSettings(TStream* Stream, bool Whole);
  void AssignSettings(const TQelPrint& Source);
  // Title and footer counts within the grid's rows and columns.
  void ClampCounts();
  TRect PageArea();
  void Paginate();
  // Notes the grid as the pagination was taken from it.
  void NotePaginatedGrid();
  void BuildRepeatedRects();
  friend class TQelCompositePrint;
  void WndProc(TMessage& Message);
  void BeforeModal();
  // The empty rows that fill FreeHeight (canvas pixels) of the last sheet, as a grid of the
  // linked grid's columns; nullptr when not even one fits.
  std::unique_ptr<TQelGrid> MakeFiller(int FreeHeight);
  void DrawFiller(TCanvas* Canvas, TQelGrid& Filler, const TRect& Src, const TPoint& Dest, int PageIndex);
  void PrepareBackground();
  void PrintInProgressWindow();
  // Moves the progress window on by a page and lets it answer the user.
  void AdvanceProgress();
  bool InternalPrint(bool Recalc);
  // Ends the document when the page loop Printed it whole, else aborts it.
  void EndDocument(bool Printed);
  void PrintPage(int PageNo, bool NewPage);
  void CopyRect(TCanvas* Canvas, const TRect& Dest, const TRect& Src, int PageIndex, bool ExtendBottom);
  int DrawBandText(TCanvas* Canvas, TBandType Type, WideString Text, TFont& Font, TRect Rect,
                   unsigned Format, int PageNo, int Page, int Pages);
  void DrawFooterBand(TCanvas* Canvas, TFooterParams& Band, TBandType First, const TRect& Rect,
                      unsigned FirstFormat, int PageNo, int Page, int Pages);
  void FillBand(TCanvas* Canvas, TColor Color, const TRect& Rect);
  int BandHeight(int Height) const;
  int MaxTextHeight(const WideString& A, const WideString& B, const WideString& C, TFont& Font);

  TCustomQelGrid* grid_ = nullptr;
  int pageSize_ = 9, pageWidth_ = 0, pageHeight_ = 0;
  TPrintOrientation orientation_ = poPrintPortrait;
  int paperBin_ = 0;
  TPageMargins margins_;
  TTitleParams title_;
  TPageHeaderParams pageHeader_;
  TFooterParams pageFooter_, footer_, summary_;
  bool disablePrint_ = false;
  bool directToPrinter_ = false;
  int printZoom_ = 100;
  WideString lastError_;
  int documentVersion_ = 0;
  bool printerPage_ = false;  // DrawPage draws on the printer's canvas
  HWND window_ = nullptr;     // the hidden window that runs deferred jobs
  std::unique_ptr<TBitmap> backgroundBitmap_;

  // Pagination.
  // Its working lists: kept from one pagination to the next, so that paginating again takes no
  // memory anew.
  struct TPageSplit {
    std::vector<int> ColEdges, RowEdges;
    std::vector<int> RowBreaks;  // indexes of the row edges whose row starts a page
    std::vector<int> Across, Down;
  };
  TPageSplit split_;
  std::vector<TRect> pageList_;
  std::vector<TRect> titleRowRects_, footerRowRects_, titleColumnRects_, footerColumnRects_;
  std::vector<TPageMapEntry> pageMap_;  // by job page - 1
  int pagesAcross_ = 0, pagesDown_ = 0;
  int pageCount_ = 0;
  int currentRecord_ = -1;
  std::uint64_t paginations_ = 0;
  std::uint64_t paginatedGrid_ = 0;  // the grid's ChangeCount when it was paginated
};

// Several reports printed or previewed as one job. Consecutive reports share a printer
// document while their paper equals that of the document that is open; a report with other
// paper ends it and begins one of its own. Each report keeps its pagination and page macros.
// The reports are not owned; one freed leaves the list.
class TQelCompositePrint : public TComponent {
 public:
  explicit TQelCompositePrint(TComponent* AOwner);
  ~TQelCompositePrint() override;

  int AddReport(TQelPrint* Report);
  void RemoveReport(TQelPrint* Report);
  void ClearReport();
  int GetReportCount() const { return static_cast<int>(reports_.size()); }
  TQelPrint* GetPrint(int Index) const;
  int GetPageCount();
  // The report that holds composite page Page, and the page within it; nullptr beyond the last.
  TQelPrint* GetQelPrints(int Page, int* ReportPage = nullptr);
  void DrawPage(int Page, TCanvas* Canvas, const TRect& Rect, double Scale);

  bool Terminated() const { return terminated_; }
  void SetTerminated(bool Value);
  TQelPrint* CurrentReport() const { return currentReport_; }

  // Refused while a job runs. A job that fails is aborted and raises EPrinter with the
  // failing report's message.
  void PrintReport();
  void ShowReport();

  WideString DocumentName;
  bool ShowProgress = true, ModalPreview = true, DisablePrint = false;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void WndProc(TMessage& Message);
  // Runs the reports in order, each in the open document or a new one; false when one failed.
  bool PrintReports(bool Recalc);
  // Prints the reports and closes the document; answers what failed, empty when all printed.
  WideString RunReports(bool Recalc);
  // Ends (or, when terminated, aborts) the open document.
  void CloseDocument();
  std::vector<TQelPrint*> reports_;
  TQelPrint* currentReport_ = nullptr;
  bool terminated_ = false;
  HWND window_ = nullptr;
};

}  // namespace qel
