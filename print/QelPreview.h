#pragma once
// The print preview: the pages of one report, or of a composite report, as they will print,
// one at a time on a grey desk. The user pages through them, changes the view scale and the
// print zoom (which repaginates), drags the page, sets up the page and prints.
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/QelFlatCombo.h"
#include "platform/metafile/EnhMetafile.h"
#include "platform/windows/ExtCtrls.h"
#include "platform/windows/Forms.h"

namespace qel {

class TLabel;
class TMenuItem;
class TPopupMenu;
class TQelCompositePrint;
class TQelFlatEdit;
class TQelPrint;
class TScrollBar;
class TSpeedButton;
class TfrmQelPreview;

// Cursors of the magnifier: zoom in and zoom out.
constexpr TCursor crZoomIn = 100, crZoomOut = 101;

// The page panel: draws the page through the report's DrawPage into a metafile of its size at
// the view scale and plays it onto itself. The drawings of the pages shown are kept, so that
// turning back to a page plays its drawing again, and once a page has shown for a moment the
// next one is drawn ahead.
class TPagePaint : public TPanel {
 public:
  explicit TPagePaint(TComponent* AOwner);
  ~TPagePaint() override;

  int OffX() const { return offX_; }
  int OffY() const { return offY_; }
  // Scroll the content by the difference and keep the offset.
  void SetOffX(int Value);
  void SetOffY(int Value);
  int PageNo() const { return pageNo_; }
  void SetPageNo(int Value);

  TfrmQelPreview* Form = nullptr;
  int PaperWidth, PaperHeight;  // the page in screen pixels at the view scale
  bool Dragging = false;
  TPoint DragStart, ScrollStart;
  bool CanPaint = true;
  bool Deferred = true;  // SetPageNo stores without repainting until the form has shown

  // The page's rectangle on the panel (the desk's grey around it).
  TRect PageRect() const;
  // Forgets the kept drawings: the pages are drawn afresh when they show. The form calls it
  // whenever what a page shows may change: another report, page count, view scale or size. A
  // drawing whose report or grid changed since is dropped when the next page shows.
  void ForgetPages();
  // Whether turning to Page now would play a kept drawing of it.
  bool Keeps(int Page) const;

 protected:
  void Paint() override;
  void Dispatch(TMessage& Message) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  // What a drawing of a page is drawn from: the report that draws it, its pagination, whether it
  // waits for a new one, and the changes of its grid.
  struct TSource {
    const TQelPrint* Report = nullptr;
    std::uint64_t Paginations = 0, GridChanges = 0;
    bool Changed = false;
    bool operator==(const TSource&) const = default;
  };
  // A drawing of the panel showing a page, and what it was drawn for and from.
  struct TKeptPage {
    int PageNo = 0;
    int Width = 0, Height = 0, OffX = 0, OffY = 0, PaperWidth = 0, PaperHeight = 0;
    double Scale = 0;
    TSource Source;
    HENHMETAFILE Drawing;
  };
  TSource SourceOf(int Page) const;
  TKeptPage For(int Page) const;
  static TRect PageRectIn(const TKeptPage& View);
  bool Kept(const TKeptPage& View) const;
  static bool SameView(const TKeptPage& A, const TKeptPage& B);
  // The kept drawing for View, recorded now when there is none; nullptr when Page has no report.
  HENHMETAFILE Drawing(const TKeptPage& View);
  HENHMETAFILE Record(const TKeptPage& View);
  void DrawNextAhead();

  // The drawings kept, the latest used first, within a count and a size in bytes.
  std::vector<TKeptPage> kept_;
  TTimer* drawAhead_ = nullptr;
  int offX_ = 0, offY_ = 0;
  int pageNo_ = 1;
};

class TfrmQelPreview : public TForm {
 public:
  explicit TfrmQelPreview(TComponent* AOwner);
  ~TfrmQelPreview() override;

  void SetReport(TQelPrint* Report);
  void SetCompositeReport(TQelCompositePrint* Report);
  TQelPrint* Report() const { return report_; }
  TQelCompositePrint* CompositeReport() const { return composite_; }
  void SetPageNo(int Page);
  int GetPageCount();
  // The report that draws Page: the single report, the composite's report for it, else nullptr.
  TQelPrint* GetPrint(int Page);
  int PageCount() const { return pageCount_; }
  double Scale() const { return scale_; }
  bool Busy() const { return busy_; }
  bool WheelLock() const { return wheelLock_; }

  // Shows the form: modally (answers when it closed) or not.
  void FormShow();
  // Closes: the reports are told to stop; a modal form ends its loop, a modeless one is freed
  // once the current message is handled.
  void Close();
  // Tells every report that its preview ended (also when nothing printed): OnPrintFinish.
  // Called once the preview has closed, before it is freed.
  void EndPreview();
  // Gives every child control, recursively, the form's font.
  void InitFont(TWinControl* Control);

  // Toolbar and controls, as designed.
  TPanel *TopPanel = nullptr, *BottomPanel = nullptr, *RightPanel = nullptr, *ScrollBox = nullptr;
  TSpeedButton *btnZoom = nullptr, *btnZoomFlag = nullptr, *btnPrint = nullptr, *btnPageSetup = nullptr,
               *btnFirst = nullptr, *btnPrior = nullptr, *btnNext = nullptr, *btnLast = nullptr, *btnGo = nullptr,
               *btnExit = nullptr, *PgUp = nullptr, *PgDown = nullptr;
  TQelFlatComboBox* ZoomBox = nullptr;
  TQelFlatEdit* PageBox = nullptr;
  TLabel* lblPage = nullptr;
  TScrollBar *VScrollBar = nullptr, *HScrollBar = nullptr;
  TPopupMenu* ScaleMenu = nullptr;
  TTimer* WheelTimer = nullptr;
  TPagePaint* PagePaint = nullptr;

  // The view-scale menu's items by tag (200, 150, 100, 50, 10, 1 page width, 2 whole page).
  TMenuItem* ScaleItem(int Tag) const;
  void ApplyScale(TMenuItem* Item);
  // The zoom box's text taken as the new print zoom.
  void ApplyPrintZoom();
  void PrintClick();
  void PageSetupClick();
  void FormResize();

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  void Resize() override;

 private:
  friend class TPagePaint;
  void BuildToolbar();
  void BuildDesk();
  void BuildScaleMenu();
  std::vector<TQelPrint*> Reports() const;
  void Attach(TQelPrint* Report);
  void Detach();
  void Navigate(int Page, TSpeedButton* Button);
  void GoToTypedPage();
  // The size of Page in screen pixels (at 100 %), from the report that draws it.
  bool ScreenPageSize(int Page, int& Width, int& Height);
  void UpdateScrollRanges();
  void ScrollBy(TScrollBar* Bar, int Delta);
  void ScrollBarChanged();
  void SetMagnifierCursor();
  void SetReportScales(double Scale);

  TQelPrint* report_ = nullptr;
  TQelCompositePrint* composite_ = nullptr;
  struct Saved {
    TQelPrint* Report;
    int Zoom;
  };
  std::vector<Saved> savedZooms_;
  double scale_ = 1.0;
  int pageCount_ = 0;
  bool busy_ = false;
  bool wheelLock_ = false;
  bool releasing_ = false;
};

// Opens the preview of Report or Composite as its print component does it: owned by it, the
// print command enabled unless printing is disabled, modal when asked.
void ShowPreview(TQelPrint* Report, TQelCompositePrint* Composite);

}  // namespace qel
