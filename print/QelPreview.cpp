/*
 * Shows the pages of one report, or of a composite of several, in a window with scaling,
 * scrolling, page setup and printing. The form holds the reports, page count and scale; its
 * SetPageNo works out paper size and scroll ranges, then hands the page to the panel, which
 * records it in a metafile and plays that back when painting. Recordings are reused while view and
 * report state stay the same. ShowPreview attaches the reports, calls FormShow and shows the form;
 * a modal form is freed there, a modeless one through a message posted by Close.
 */
#include "print/QelPreview.h"

#include <algorithm>

#include "foundation/QelConsts.h"
#include "graphics/DialogLayout.h"
#include "graphics/QelFlatEdit.h"
#include "graphics/QelMetafile.h"
#include "grid/view/KeyFilter.h"
#include "grid/view/QelGrids.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ScrollBar.h"
#include "platform/controls/SpeedButtons.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Types.h"
#include "platform/drawing/Bitmap.h"
#include "platform/printing/Printers.h"
#include "platform/services/PrintGlyphs.h"
#include "platform/services/Resources.h"
#include "platform/windows/Cursors.h"
#include "platform/windows/Menus.h"
#include "platform/windows/WinApi.h"
#include "print/PageSetup.h"
#include "print/PrintSetting.h"
#include "print/QelPrint.h"

namespace qel {

namespace {

constexpr TColor DeskColor = 0x808080;
constexpr int SmallChange = 10;
constexpr int MaxLargeChange = 32767;
// How long downward wheel steps are ignored after the wheel has turned to the next page, so that
// one spin does not run through several pages.
constexpr unsigned WheelLockMs = 300;
// The page's rim of grey on the desk.
constexpr int Rim = 10;
// The drawings of pages kept, at most; the next page is drawn ahead once a page has shown this
// long.
constexpr size_t MostKeptPages = 64;
// 64 << 20 is 67,108,864 bytes, counted over all kept drawings together. The newest drawing stays
// even when it alone is larger.
constexpr qsizetype MostKeptBytes = 64 << 20;
constexpr unsigned DrawAheadMs = 150;
// A modeless preview closing frees itself through this message once the current one is handled.
constexpr UINT CM_RELEASE = WM_USER + 100;



// Counts the living previews: the first one loads the two magnifier cursors and the last one
// destroys them.
int& MagnifierUsers() {
  static int users = 0;
  return users;
}

// Previews that were closed and wait for deletion. The destructor takes a form out of this list,
// so one freed earlier by its owner is not deleted a second time.
std::vector<TfrmQelPreview*>& PendingReleases() {
  static std::vector<TfrmQelPreview*> list;
  return list;
}

// Frees the modeless previews that closed, once the message that closed them is handled.
HWND ReleaseWindow() {
  static HWND window = AllocateHWnd([](TMessage& Message) {
    if (Message.Msg != CM_RELEASE) return;
    // The list is moved out before the loop because each deleted form erases itself from
    // PendingReleases(), which would otherwise change the vector being walked. A preview that
    // closes meanwhile is queued for its own message.
    const std::vector<TfrmQelPreview*> list = std::move(PendingReleases());
    PendingReleases().clear();
    for (TfrmQelPreview* form : list) {
      RunGuarded([form] { form->EndPreview(); });
      delete form;
    }
  });
  return window;
}

TSpeedButton* AddButton(TWinControl& Parent, int Left, int Width, const QString& Glyph, const QString& Hint,
                        std::function<void()> Action) {
  auto* button = AddControl<TSpeedButton>(Parent, Left, 3, Width, 24);
  button->SetFlat(true);
  if (!Glyph.isEmpty()) {
    TBitmap glyph;
    LoadBitmapResource(Glyph, glyph);
    button->SetGlyph(&glyph);
  }
  button->SetHint(Hint);
  button->SetShowHint(true);
  button->OnClick = [Action = std::move(Action)](TObject*) { Action(); };
  return button;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The page panel

TPagePaint::TPagePaint(TComponent* AOwner) : TPanel(AOwner) {
  SetBevelOuter(bvNone);
  SetColor(DeskColor);
  SetTabStop(true);
  // An A4 sheet, 210 by 297 mm, at 96 pixels to the inch: 794 by 1123 pixels. It stands in until
  // the form's SetPageNo stores the size of the real page.
  PaperWidth = RoundHalfAwayToInt(96 * 210 / 25.4);
  PaperHeight = RoundHalfAwayToInt(96 * 297 / 25.4);
  drawAhead_ = new TTimer(this);
  drawAhead_->SetEnabled(false);
  drawAhead_->SetInterval(DrawAheadMs);
  drawAhead_->OnTimer = [this](TObject*) { DrawNextAhead(); };
}

TPagePaint::~TPagePaint() = default;

void TPagePaint::SetOffX(int Value) {
  if (Value == offX_) return;
  offX_ = Value;
  Invalidate();
}

void TPagePaint::SetOffY(int Value) {
  if (Value == offY_) return;
  offY_ = Value;
  Invalidate();
}

// There is no early return for an unchanged number: the form calls this again for the same page
// after a scale change and relies on the repaint. Repaint draws at once, which matters because the
// form turns CanPaint off again straight afterwards.
void TPagePaint::SetPageNo(int Value) {
  pageNo_ = Value;
  if (!Deferred) Repaint();
}

TRect TPagePaint::PageRect() const { return PageRectIn(For(pageNo_)); }

// Centres a page smaller than the panel and otherwise starts it one rim from the edge, then shifts
// it by the scroll offset. In a panel 1000 wide, paper 794 wide starts at (980 - 794) / 2 + 10 =
// 103. Paper 1200 wide starts at 10, and at its largest offset, 220, ends at 990, which leaves the
// rim visible.
TRect TPagePaint::PageRectIn(const TKeptPage& View) {
  const int w = View.Width, h = View.Height;
  const int x0 = w - 2 * Rim > View.PaperWidth ? (w - 2 * Rim - View.PaperWidth) / 2 + Rim : Rim;
  const int y0 = h - 2 * Rim > View.PaperHeight ? (h - 2 * Rim - View.PaperHeight) / 2 + Rim : Rim;
  return Bounds(x0 - View.OffX, y0 - View.OffY, View.PaperWidth, View.PaperHeight);
}

// Collects the report state that a drawing depends on. Drawing compares it with the state stored
// beside each kept page to find those that are out of date. Without a report for the page the
// result is a default source.
TPagePaint::TSource TPagePaint::SourceOf(int Page) const {
  TSource source;
  const TQelPrint* report = Form ? Form->GetPrint(Page) : nullptr;
  if (!report) return source;
  source.Report = report;
  source.Paginations = report->Paginations();
  source.Changed = report->Changed;
  if (const TCustomQelGrid* grid = report->QelGrid()) source.GridChanges = grid->ChangeCount();
  return source;
}

// Takes a snapshot of everything that decides how a page looks now, including the current scroll
// offsets. The result serves both as the key for finding a kept drawing and as the input for
// recording a new one.
TPagePaint::TKeptPage TPagePaint::For(int Page) const {
  TKeptPage view;
  view.Source = SourceOf(Page);
  view.PageNo = Page;
  view.Width = Width();
  view.Height = Height();
  view.OffX = offX_;
  view.OffY = offY_;
  view.PaperWidth = PaperWidth;
  view.PaperHeight = PaperHeight;
  view.Scale = Form ? Form->Scale() : 1.0;
  return view;
}

// Compares every part of the key, the offsets included, so each scroll position has a drawing of
// its own. The scale is compared exactly, which works because the values are copies of the form's
// scale and not computed again.
bool TPagePaint::SameView(const TKeptPage& A, const TKeptPage& B) {
  return A.PageNo == B.PageNo && A.Width == B.Width && A.Height == B.Height && A.OffX == B.OffX &&
         A.OffY == B.OffY && A.PaperWidth == B.PaperWidth && A.PaperHeight == B.PaperHeight && A.Scale == B.Scale &&
         A.Source == B.Source;
}

// Stopping the timer as well keeps a pending draw-ahead from filling the list again before the
// next Paint restarts it.
void TPagePaint::ForgetPages() {
  kept_.clear();
  drawAhead_->SetEnabled(false);
}

// Asks about the page at offset zero, the position at which DrawNextAhead records it and at which
// a page shows when turned to.
bool TPagePaint::Keeps(int Page) const {
  TKeptPage view = For(Page);
  view.OffX = view.OffY = 0;
  return Kept(view);
}

bool TPagePaint::Kept(const TKeptPage& View) const {
  return std::any_of(kept_.begin(), kept_.end(), [&](const TKeptPage& k) { return SameView(k, View); });
}

// Returns the drawing for a view, recording it when none is kept. The list runs from the most
// recently used to the oldest. Drawings whose report or grid has changed since they were recorded
// are dropped first, so the search cannot find an outdated one.
HENHMETAFILE TPagePaint::Drawing(const TKeptPage& View) {
  std::erase_if(kept_, [this](const TKeptPage& k) { return !(k.Source == SourceOf(k.PageNo)); });
  const auto found = std::find_if(kept_.begin(), kept_.end(), [&](const TKeptPage& k) { return SameView(k, View); });
  if (found != kept_.end()) {
    // Moves the hit to the front and keeps the others in order: asking for C in A, B, C gives C,
    // A, B.
    std::rotate(kept_.begin(), found, found + 1);
    return kept_.front().Drawing;
  }
  TKeptPage kept = View;
  kept.Drawing = Record(View);
  // Drawing paginates a report that waited for it, and a report of records puts its record in
  // the grid: the drawing is of the report and grid as they are now.
  kept.Source = SourceOf(View.PageNo);
  kept_.insert(kept_.begin(), std::move(kept));
  // A page of a long report shown at a large scale takes megabytes: the oldest go first.
  qsizetype bytes = 0;
  // Counts how many drawings from the front fit both limits. With sizes of 40, 20 and 10 MiB the
  // first two make 60 and stay; the third would make 70 and goes, with everything behind it.
  size_t keep = 0;
  while (keep < kept_.size() && keep < MostKeptPages && bytes + kept_[keep].Drawing->Bytes().size() <= MostKeptBytes)
    bytes += kept_[keep++].Drawing->Bytes().size();
  // At least one drawing stays whatever its size, because the line below returns the handle of the
  // front one.
  kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(std::max<size_t>(keep, 1)), kept_.end());
  return kept_.front().Drawing;
}

// Records the desk, the sheet and the report's page into a new metafile of the panel's size. It
// works from View and not from the panel's current offsets, so DrawNextAhead can record a page
// that is not on show.
HENHMETAFILE TPagePaint::Record(const TKeptPage& View) {
  const int w = View.Width, h = View.Height;
  TMetafileEn metafile;
  metafile.SetWidth(w);
  metafile.SetHeight(h);
  {
    // The inner block ends the recorder's life before the metafile's handle is taken below.
    TMetafileCanvasEn recorder(metafile, nullptr);
    TCanvas& canvas = recorder;
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(DeskColor);
    canvas.FillRect(TRect(0, 0, w, h));
    TQelPrint* report = Form ? Form->GetPrint(View.PageNo) : nullptr;
    // A report that cannot be paginated leaves the desk empty.
    if (report) {
      const TRect page = PageRectIn(View);
      canvas.Pen().SetColor(clBlack);
      canvas.Brush().SetColor(clWhite);
      canvas.Rectangle(page);
      canvas.MoveTo(page.Left + 1, page.Bottom);
      canvas.LineTo(page.Right, page.Bottom);
      canvas.LineTo(page.Right, page.Top);
      const double scale = View.Scale;
      // Converts millimetres to screen pixels at the preview scale: 10 mm at scale 1.5 gives 10 *
      // 1.5 * 96 / 25.4 = 56.7, rounded to 57.
      const auto mm = [scale](int Mm) { return RoundHalfAwayToInt(Mm * scale * 96 / 25.4); };
      const TPageMargins& m = report->PageMargins();
      const TRect printable(page.Left + mm(m.Left), page.Top + mm(m.Top), page.Right - mm(m.Right),
                            page.Bottom - mm(m.Bottom));
      // A composite takes the scale as an argument and the page number within the whole preview;
      // the report found above then supplies only the margins.
      if (TQelCompositePrint* composite = Form->CompositeReport()) {
        composite->DrawPage(View.PageNo, &canvas, printable, scale);
      } else {
        // A single report takes its scale from its own fields, so they are set for this one call
        // and put back afterwards, also when DrawPage throws.
        const double sx = report->ScaleX, sy = report->ScaleY;
        report->ScaleX = report->ScaleY = scale;
        try {
          report->DrawPage(View.PageNo, &canvas, printable);
        } catch (...) {
          report->ScaleX = sx;
          report->ScaleY = sy;
          throw;
        }
        report->ScaleX = sx;
        report->ScaleY = sy;
      }
    }
  }
  return metafile.Handle();
}

void TPagePaint::Paint() {
  // CanPaint is false while the form changes page, paper size and offsets; a paint at that moment
  // would record a half-updated view.
  if (!CanPaint || Width() <= 0 || Height() <= 0) return;
  const int w = Width(), h = Height();
  TMetafileEn metafile;
  metafile.SetHandle(Drawing(For(pageNo_)));
  metafile.Draw(*Canvas(), TRect(0, 0, w, h));
  // Turning the timer off and on starts its interval afresh, so the next page is drawn only after
  // 150 ms without another paint.
  drawAhead_->SetEnabled(false);
  drawAhead_->SetEnabled(true);
}

// The next page, once the page shown has stayed a moment, when it belongs to the same report and
// the report does not fill its grid record by record (that would put the next record in the
// grid while this one shows). A page that cannot be drawn now is drawn, and says why, when it
// shows.
void TPagePaint::DrawNextAhead() {
  // The timer fires once for each paint; Paint starts it again.
  drawAhead_->SetEnabled(false);
  const int next = pageNo_ + 1;
  if (!Form || !CanPaint || Width() <= 0 || Height() <= 0 || next > Form->PageCount()) return;
  TQelPrint* report = Form->GetPrint(next);
  if (!report || report != Form->GetPrint(pageNo_) || (report->OnGetRecordCount && report->OnPrintRecord)) return;
  // Turned to, the next page shows from the top.
  TKeptPage view = For(next);
  view.OffX = view.OffY = 0;
  // Nothing to do when the page was drawn ahead before, for instance by the timer after an earlier
  // paint of the same page.
  if (Kept(view)) return;
  try {
    Drawing(view);
  } catch (...) {
  }
}

void TPagePaint::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_GETDLGCODE) {
    // Asks for the arrow keys, which a dialog would otherwise use to move the focus, so that they
    // reach KeyDown.
    Message.Result = DLGC_WANTARROWS;
    return;
  }
  TPanel::Dispatch(Message);
}

void TPagePaint::KeyDown(WORD& Key, TShiftState Shift) {
  TPanel::KeyDown(Key, Shift);
  if (!Form) return;
  // Keys move only the scroll bars and never turn the page. With a small change of 10, Page Up and
  // Page Down move 160 pixels and the arrows 30. The bars' OnChange passes the new position on to
  // the panel.
  TScrollBar* v = Form->VScrollBar;
  TScrollBar* h = Form->HScrollBar;
  switch (Key) {
    case VK_PRIOR: Form->ScrollBy(v, -16 * v->SmallChange()); break;
    case VK_NEXT: Form->ScrollBy(v, 16 * v->SmallChange()); break;
    case VK_HOME: v->SetPosition(0); break;
    case VK_END: v->SetPosition(v->Max()); break;
    case VK_UP: Form->ScrollBy(v, -3 * v->SmallChange()); break;
    case VK_DOWN: Form->ScrollBy(v, 3 * v->SmallChange()); break;
    case VK_LEFT: Form->ScrollBy(h, -3 * h->SmallChange()); break;
    case VK_RIGHT: Form->ScrollBy(h, 3 * h->SmallChange()); break;
    default: break;
  }
}

void TPagePaint::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TPanel::MouseDown(Button, Shift, X, Y);
  if (CanFocus()) SetFocus();
  if (!Form) return;
  // The cursor holds the magnifier's state: zooming in goes to 100%, zooming out to the whole page
  // height (tag 2). ApplyScale then sets the cursor again from the checked menu item. With the
  // magnifier off, or with another button, the press starts a drag.
  if (Button == mbLeft && Cursor() == crZoomIn) {
    SetCursor(crZoomOut);
    Form->ApplyScale(Form->ScaleItem(100));
  } else if (Button == mbLeft && Cursor() == crZoomOut) {
    SetCursor(crZoomIn);
    Form->ApplyScale(Form->ScaleItem(2));
  } else {
    Dragging = true;
    DragStart = TPoint(X, Y);
    ScrollStart = TPoint(Form->HScrollBar->Position(), Form->VScrollBar->Position());
  }
}

void TPagePaint::MouseMove(TShiftState Shift, int X, int Y) {
  TPanel::MouseMove(Shift, X, Y);
  if (!Dragging || !Form) return;
  // The page follows the pointer, so the bars move the opposite way. Started at scroll 100 and Y
  // 300, a drag to Y 250 gives 100 + 300 - 250 = 150. Working from the start values keeps rounding
  // or a bar's limits from adding up over many moves.
  Form->VScrollBar->SetPosition(ScrollStart.Y + DragStart.Y - Y);
  Form->HScrollBar->SetPosition(ScrollStart.X + DragStart.X - X);
}

void TPagePaint::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TPanel::MouseUp(Button, Shift, X, Y);
  Dragging = false;
}

// ---------------------------------------------------------------------------------------------
// The form

TfrmQelPreview::TfrmQelPreview(TComponent* AOwner) : TForm(AOwner) {
  RegisterPrintResources();
  SetCaption(LoadResString(SPreviewFormCaption));
  SetDialogFont(*this, SPreviewFormFontName, SPreviewFormFontSize);
  SetBounds(0, 0, 800, 600);
  // The magnifier cursors live while a preview does.
  if (MagnifierUsers()++ == 0) {
    Screen()->SetCursors(crZoomIn, LoadCursorResource(QStringLiteral("ZoomIn")));
    Screen()->SetCursors(crZoomOut, LoadCursorResource(QStringLiteral("ZoomOut")));
  }
  // The order matters: InitFont reaches only controls that already exist, and SetMagnifierCursor
  // needs the scale menu, the magnifier button and the page panel, one from each of these three
  // steps.
  BuildScaleMenu();
  BuildToolbar();
  BuildDesk();
  WheelTimer = new TTimer(this);
  WheelTimer->SetEnabled(false);
  WheelTimer->SetInterval(WheelLockMs);
  WheelTimer->OnTimer = [this](TObject*) {
    // Ends the wheel lock and stops the timer, so each page turned by the wheel starts one single
    // wait.
    wheelLock_ = false;
    WheelTimer->SetEnabled(false);
  };
  InitFont(this);
  SetMagnifierCursor();
}

TfrmQelPreview::~TfrmQelPreview() {
  // Comes first so that FormResize and Notification see csDestroying: the one then leaves the
  // controls alone, the other does not call Close.
  Destroying();
  // A preview freed while its release message still waits must leave the list, or the handler
  // would delete it again.
  std::erase(PendingReleases(), this);
  if (--MagnifierUsers() == 0)
    for (TCursor id : {crZoomIn, crZoomOut}) {
      DestroyCursor(Screen()->Cursors(id));
      Screen()->SetCursors(id, nullptr);
    }
  // Every report gets its print zoom back; a report being freed is not touched.
  for (const Saved& saved : savedZooms_)
    if (!saved.Report->ComponentState().Contains(csDestroying)) saved.Report->SetPrintZoom(saved.Zoom);
  // Detach empties savedZooms_, so it has to follow the loop that puts the zooms back.
  Detach();
}

// Calls OnPrintFinish for the attached reports that have one. It must run before the form is
// deleted, because the destructor ends by emptying savedZooms_.
void TfrmQelPreview::EndPreview() {
  // A report freed meanwhile has left the list.
  for (const Saved& saved : std::vector<Saved>(savedZooms_)) {
    TQelPrint* report = saved.Report;
    if (report->OnPrintFinish) report->OnPrintFinish(report);
  }
}

void TfrmQelPreview::BuildScaleMenu() {
  ScaleMenu = new TPopupMenu(this);
  // Tags from 10 upwards are percentages; 1 and 2 stand for fitting the page's width and height.
  // ApplyScale tells them apart by these values, so a percentage of 1 or 2 could not be added
  // here.
  const std::pair<QString, int> items[] = {
      {QStringLiteral("200%"), 200}, {QStringLiteral("150%"), 150}, {QStringLiteral("100%"), 100},
      {QStringLiteral("50%"), 50},   {QStringLiteral("10%"), 10},   {LoadResString(SPageWidth), 1},
      {LoadResString(SPageHeight), 2}};
  for (const auto& [caption, tag] : items) {
    auto* item = new TMenuItem(ScaleMenu);
    item->SetCaption(caption);
    item->SetTag(tag);
    item->SetRadioItem(true);
    // All items share one radio group, so checking one clears the others and ApplyScale has to
    // check only the new item.
    item->SetGroupIndex(1);
    item->SetChecked(tag == 100);
    item->OnClick = [this, item](TObject*) { ApplyScale(item); };
    ScaleMenu->Items()->Add(item);
  }
}

// Returns nullptr for a tag that is not in the menu. Callers use the result unchecked, so the
// items with tags 1, 2 and 100 have to stay.
TMenuItem* TfrmQelPreview::ScaleItem(int Tag) const {
  for (int i = 0; i < ScaleMenu->Items()->Count(); ++i)
    if (ScaleMenu->Items()->Items(i)->Tag() == Tag) return ScaleMenu->Items()->Items(i);
  return nullptr;
}

void TfrmQelPreview::BuildToolbar() {
  TopPanel = AddControl<TPanel>(*this, 0, 0, Width(), 30);
  TopPanel->SetAlign(alTop);
  btnZoom = AddButton(*TopPanel, 4, 56, QStringLiteral("PreviewZoom"), LoadResString(SZoomHint), [this] {
    const TPoint p = btnZoom->ClientToScreen(TPoint(0, btnZoom->Height()));
    ScaleMenu->Popup(p.X, p.Y);
  });
  btnZoom->SetCaption(LoadResString(SZoomCaption));
  btnZoomFlag = AddButton(*TopPanel, 62, 25, QStringLiteral("PreviewMagnifier"), LoadResString(SZoomFlagHint),
                          [this] { SetMagnifierCursor(); });
  // A group of its own together with AllowAllUp makes the button a toggle. It starts down, so the
  // magnifier is on when the preview opens.
  btnZoomFlag->SetGroupIndex(1);
  btnZoomFlag->SetAllowAllUp(true);
  btnZoomFlag->SetDown(true);
  btnPrint = AddButton(*TopPanel, 94, 25, QStringLiteral("PreviewPrint"), LoadResString(SPrintHint), [this] { PrintClick(); });
  btnPageSetup = AddButton(*TopPanel, 120, 25, QStringLiteral("PreviewPageSetup"), LoadResString(SPageSetupHint),
                           [this] { PageSetupClick(); });
  auto* separator = AddControl<TBevel>(*TopPanel, 148, 3, 2, 24);
  separator->SetShape(bsLeftLine);
  ZoomBox = AddControl<TQelFlatComboBox>(*TopPanel, separator->Left() + separator->Width() + 4, 5, 64, 20);
  ZoomBox->SetHint(LoadResString(SPrintZoomHint));
  ZoomBox->SetShowHint(true);
  FillItems(*ZoomBox->Items(), QStringLiteral("500%;200%;150%;100%;90%;80%;70%;60%;50%;25%;10%"));
  // A zoom picked from the list or typed and confirmed with Enter.
  ZoomBox->OnClick = [this](TObject*) { ApplyPrintZoom(); };
  ZoomBox->OnKeyDown = [this](TObject*, WORD& Key, TShiftState) {
    if (Key == VK_RETURN) ApplyPrintZoom();
  };
  // Here 148 + 2 + 4 + 64 + 4 = 222. The navigation buttons are placed relative to it, so they
  // move along when the zoom box changes its place or width.
  const int nav = ZoomBox->Left() + ZoomBox->Width() + 4;
  btnFirst = AddButton(*TopPanel, nav, 25, QStringLiteral("PreviewFirst"), LoadResString(SFirstPageHint),
                       [this] { Navigate(1, btnFirst); });
  btnPrior = AddButton(*TopPanel, nav + 26, 25, QStringLiteral("PreviewPrior"), LoadResString(SPriorPageHint),
                       [this] { Navigate(PagePaint->PageNo() - 1, btnPrior); });
  btnNext = AddButton(*TopPanel, nav + 52, 25, QStringLiteral("PreviewNext"), LoadResString(SNextPageHint),
                      [this] { Navigate(PagePaint->PageNo() + 1, btnNext); });
  btnLast = AddButton(*TopPanel, nav + 78, 25, QStringLiteral("PreviewLast"), LoadResString(SLastPageHint),
                      [this] { Navigate(pageCount_, btnLast); });
  PageBox = AddControl<TQelFlatEdit>(*TopPanel, nav + 106, 5, 27, 20);
  PageBox->SetText(QStringLiteral("1"));
  PageBox->OnKeyPress = [this](TObject*, char16_t& Key) {
    if (Key == VK_RETURN) {
      // Clearing the key consumes Enter, so the edit box does not handle it as a typed character.
      Key = 0;
      GoToTypedPage();
      return;
    }
    MxFormatKeyPress(PageBox->Text(), PageBox->SelStart(), PageBox->SelLength(), Key, vtWord, 0, false);
  };
  btnGo = AddButton(*TopPanel, nav + 136, 30, QString(), QString(), [this] { GoToTypedPage(); });
  btnGo->SetCaption(QStringLiteral("GO"));
  btnExit = AddButton(*TopPanel, nav + 170, 25, QStringLiteral("PreviewExit"), LoadResString(SExitHint), [this] { Close(); });
}

void TfrmQelPreview::BuildDesk() {
  BottomPanel = AddControl<TPanel>(*this, 0, Height() - 20, Width(), 20);
  BottomPanel->SetAlign(alBottom);
  BottomPanel->SetBevelOuter(bvNone);
  lblPage = AddControl<TLabel>(*BottomPanel, 4, 3);
  HScrollBar = AddControl<TScrollBar>(*BottomPanel, 100, 2, 100, 17);
  RightPanel = AddControl<TPanel>(*this, Width() - 17, 30, 17, 100);
  RightPanel->SetAlign(alRight);
  RightPanel->SetBevelOuter(bvNone);
  VScrollBar = AddControl<TScrollBar>(*RightPanel, 0, 0, 17, 50);
  // Turning a bar swaps its width and height: the vertical one gets its size back, or it would
  // reach past the panel with its arrows out of sight.
  VScrollBar->SetKind(sbVertical);
  VScrollBar->SetBounds(0, 0, 17, 50);
  for (TScrollBar* bar : {HScrollBar, VScrollBar}) {
    // Both bars start with an empty range and disabled; UpdateScrollRanges opens them once the
    // paper is larger than the panel.
    bar->SetParams(0, 0, 0);
    bar->SetSmallChange(SmallChange);
    bar->SetEnabled(false);
    bar->OnChange = [this](TObject*) { ScrollBarChanged(); };
  }
  // The two page buttons get only their width here; FormResize sets their tops and heights from
  // the panel's height.
  PgUp = AddButton(*RightPanel, 0, 17, QStringLiteral("PreviewPrior"), LoadResString(SPriorPageHint),
                   [this] { Navigate(PagePaint->PageNo() - 1, PgUp); });
  PgDown = AddButton(*RightPanel, 0, 17, QStringLiteral("PreviewNext"), LoadResString(SNextPageHint),
                     [this] { Navigate(PagePaint->PageNo() + 1, PgDown); });
  ScrollBox = AddControl<TPanel>(*this, 0, 30, 100, 100);
  ScrollBox->SetAlign(alClient);
  ScrollBox->SetBevelOuter(bvNone);
  ScrollBox->OnResize = [this](TObject*) { FormResize(); };
  PagePaint = AddControl<TPagePaint>(*ScrollBox, 0, 0, 100, 100);
  PagePaint->SetAlign(alClient);
}

// Gives every control below Control the form's font, going down into each child that can hold
// controls itself.
void TfrmQelPreview::InitFont(TWinControl* Control) {
  for (int i = 0; i < Control->ControlCount(); ++i) {
    TControl* child = Control->Controls(i);
    child->SetFont(Font());
    if (auto* win = dynamic_cast<TWinControl*>(child)) InitFont(win);
  }
}

// ---- reports ----

std::vector<TQelPrint*> TfrmQelPreview::Reports() const {
  // At most one of the two sources adds to the list, because SetReport and SetCompositeReport call
  // Detach, which clears both pointers, before they set their own.
  std::vector<TQelPrint*> list;
  if (report_) list.push_back(report_);
  if (composite_)
    for (int i = 0; i < composite_->GetReportCount(); ++i) list.push_back(composite_->GetPrint(i));
  return list;
}

void TfrmQelPreview::Attach(TQelPrint* Report) {
  Report->Terminated = false;
  // The zoom is saved before the preview can change it; the destructor puts it back. The free
  // notification below makes a report's deletion arrive in Notification.
  savedZooms_.push_back({Report, Report->PrintZoom()});
  Report->FreeNotification(this);
}

void TfrmQelPreview::Detach() {
  for (const Saved& saved : savedZooms_) saved.Report->RemoveFreeNotification(this);
  savedZooms_.clear();
  if (composite_) composite_->RemoveFreeNotification(this);
  report_ = nullptr;
  composite_ = nullptr;
}

void TfrmQelPreview::SetReport(TQelPrint* Report) {
  // Setting the same report again changes nothing, so its saved zoom is not overwritten by one
  // chosen in the preview.
  if (Report == report_) return;
  Detach();
  PagePaint->ForgetPages();
  report_ = Report;
  if (Report) {
    Attach(Report);
    ZoomBox->SetText(QString::number(Report->PrintZoom()) + QStringLiteral("%"));
  }
  PagePaint->SetOffX(0);
  PagePaint->SetOffY(0);
  // This sets only the panel's page number. The page count, paper size and scroll ranges follow
  // when FormShow calls the form's own SetPageNo.
  PagePaint->SetPageNo(1);
}

void TfrmQelPreview::SetCompositeReport(TQelCompositePrint* Report) {
  if (Report == composite_) return;
  Detach();
  PagePaint->ForgetPages();
  composite_ = Report;
  if (Report) {
    // The composite and each of its reports are registered separately, since any of them may be
    // freed on its own while the preview is open.
    Report->FreeNotification(this);
    for (TQelPrint* report : Reports()) Attach(report);
  }
  PagePaint->SetOffX(0);
  PagePaint->SetOffY(0);
  PagePaint->SetPageNo(1);
}

// A report or composite freed under an open preview: it is forgotten and the preview closes.
void TfrmQelPreview::Notification(TComponent* AComponent, TOperation Operation) {
  TForm::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  const bool ours = AComponent == report_ || AComponent == composite_ ||
                    std::any_of(savedZooms_.begin(), savedZooms_.end(), [&](const Saved& s) { return s.Report == AComponent; });
  if (!ours) return;
  // The freed report leaves the list before Close, so neither EndPreview nor the destructor uses
  // its pointer afterwards.
  std::erase_if(savedZooms_, [&](const Saved& s) { return s.Report == AComponent; });
  if (AComponent == report_) report_ = nullptr;
  if (AComponent == composite_) composite_ = nullptr;
  // With a count of zero GetPrint answers nullptr for every page, so a paint that still arrives
  // draws the empty desk.
  pageCount_ = 0;
  PagePaint->ForgetPages();
  if (!ComponentState().Contains(csDestroying)) Close();
}

int TfrmQelPreview::GetPageCount() {
  // A report that cannot be paginated (title rows higher than the page, too small a printable
  // area) says why and shows no pages; page setup and the zoom stay usable.
  try {
    // Only EQelError is turned into a count of zero; other exceptions go on to the caller.
    if (composite_) return composite_->GetPageCount();
    return report_ ? report_->GetPageCount() : 0;
  } catch (const EQelError& e) {
    Application()->MessageBox(Handle(), e.Message(), LoadResString(SErrorCaption), MB_OK | MB_ICONINFORMATION);
    for (TQelPrint* report : Reports()) report->Init();
    return 0;
  }
}

TQelPrint* TfrmQelPreview::GetPrint(int Page) {
  // Pages count from 1. The check uses the stored pageCount_, so that has to be refreshed after
  // anything that paginates the reports anew.
  if (Page < 1 || Page > pageCount_) return nullptr;
  if (report_) return report_;
  return composite_ ? composite_->GetQelPrints(Page) : nullptr;
}

// ---- showing a page ----

void TfrmQelPreview::FormShow() {
  TScreenCursor wait(crHourGlass);
  // Until the panel knows its form it finds no report, and FormResize stops before the scaling.
  PagePaint->Form = this;
  PagePaint->ForgetPages();
  pageCount_ = GetPageCount();
  SetWindowState(wsMaximized);
  for (TQelPrint* report : Reports()) report->Terminated = false;
  SetPageNo(1);
  // While Deferred is set, the panel's SetPageNo does not repaint; the first page is painted
  // through this Invalidate once its layout is complete.
  PagePaint->Deferred = false;
  PagePaint->Invalidate();
}

bool TfrmQelPreview::ScreenPageSize(int Page, int& Width, int& Height) {
  // Works out the page's size in screen pixels before the preview scale is applied; callers
  // multiply by scale_ or derive it from this size. Without a report Width and Height stay
  // untouched, so the result has to be tested.
  TQelPrint* report = GetPrint(Page);
  if (!report) return false;
  report->SettingPrinter();
  Width = RoundHalfAwayToInt(PrinterWidth() / ScalX());
  Height = RoundHalfAwayToInt(PrinterHeight() / ScalY());
  return true;
}

void TfrmQelPreview::UpdateScrollRanges() {
  // The range is what the paper and its two rims exceed the panel by: paper 1123 high in a panel
  // of 600 gives 1123 + 20 - 600 = 543. A page that fits gives 0, which disables the bar.
  const int h = std::max(0, PagePaint->PaperWidth + 2 * Rim - PagePaint->Width());
  const int v = std::max(0, PagePaint->PaperHeight + 2 * Rim - PagePaint->Height());
  // When the range has shrunk, the position is pulled back to its new end; otherwise it stays
  // where it was.
  HScrollBar->SetParams(std::min(HScrollBar->Position(), h), 0, h);
  VScrollBar->SetParams(std::min(VScrollBar->Position(), v), 0, v);
  HScrollBar->SetEnabled(h != 0);
  VScrollBar->SetEnabled(v != 0);
}

void TfrmQelPreview::SetPageNo(int Page) {
  // A grid changed under the open preview may have other pages now.
  pageCount_ = GetPageCount();
  // A page out of range leaves the present one on show, so callers may pass the current number
  // plus or minus one unchecked. Only when there are no pages at all is the label cleared and the
  // desk repainted.
  if (Page < 1 || Page > pageCount_) {
    if (pageCount_ < 1) {
      lblPage->SetCaption(QString());
      PagePaint->Invalidate();
    }
    return;
  }
  TScreenCursor wait(crHourGlass);
  // Moving the bars below runs ScrollBarChanged, which invalidates the panel; nothing may be
  // recorded until the offsets and paper size belong to the new page.
  PagePaint->CanPaint = false;
  HScrollBar->SetPosition(0);
  VScrollBar->SetPosition(0);
  PagePaint->SetOffX(0);
  PagePaint->SetOffY(0);
  int width = 0, height = 0;
  if (!ScreenPageSize(Page, width, height)) {
    lblPage->SetCaption(QString());
    PagePaint->CanPaint = true;
    return;
  }
  // While this is set, Navigate ignores requests, so a click handled during the drawing cannot
  // start a second page change inside this one.
  busy_ = true;
  PagePaint->PaperWidth = RoundHalfAwayToInt(width * scale_);
  PagePaint->PaperHeight = RoundHalfAwayToInt(height * scale_);
  UpdateScrollRanges();
  // Painting is allowed just for this call, which draws the page at once unless Deferred is set.
  // The paper size and ranges must be final by now, since they are part of the recorded view.
  PagePaint->CanPaint = true;
  PagePaint->SetPageNo(Page);
  PagePaint->CanPaint = false;
  lblPage->SetCaption(pageCount_ < 1 ? QString() : Format(LoadResString(SPageNo), {Page, pageCount_}));
  // A large step is the panel's height less 10 pixels, so a strip of the old view stays visible:
  // 590 for a height of 600. The clamp keeps the step positive in a very low window.
  VScrollBar->SetLargeChange(std::clamp(PagePaint->ClientHeight() - SmallChange, SmallChange, MaxLargeChange));
  btnFirst->SetEnabled(pageCount_ >= 1 && Page != 1);
  btnPrior->SetEnabled(pageCount_ >= 1 && Page != 1);
  btnLast->SetEnabled(pageCount_ >= 1 && Page != pageCount_);
  btnNext->SetEnabled(pageCount_ >= 1 && Page != pageCount_);
  PgUp->SetEnabled(btnPrior->Enabled());
  PgDown->SetEnabled(btnNext->Enabled());
  PageBox->SetText(QString::number(Page));
  PagePaint->CanPaint = true;
  busy_ = false;
  // A shown preview painted the page above already.
  if (PagePaint->Deferred) PagePaint->Invalidate();
}

void TfrmQelPreview::Navigate(int Page, TSpeedButton* Button) {
  // Requests during a page change, or without pages, are dropped. Naming the page already shown
  // does not redraw it or move it back to its top.
  if (busy_ || pageCount_ < 1) return;
  if (Page != PagePaint->PageNo()) SetPageNo(Page);
  Button->Invalidate();
}

void TfrmQelPreview::GoToTypedPage() {
  const QString text = PageBox->Text().trimmed();
  if (text.isEmpty()) return;
  bool ok = false;
  const int page = text.toInt(&ok);
  // Text that is not a number counts as the current page and so changes nothing; a number out of
  // range is turned away in SetPageNo.
  Navigate(ok ? page : PagePaint->PageNo(), btnGo);
}

// ---- scale and zoom ----

void TfrmQelPreview::ApplyScale(TMenuItem* Item) {
  int width = 0, height = 0;
  if (!ScreenPageSize(PagePaint->PageNo(), width, height)) {
    lblPage->SetCaption(QString());
    return;
  }
  // Tags 1 and 2 fit the page between the rims: a panel 1000 wide and a page 794 wide give 980 /
  // 794, about 1.23. Other tags are percentages, so 150 gives 1.5.
  const int tag = static_cast<int>(Item->Tag());
  if (tag == 1)
    scale_ = double(PagePaint->Width() - 2 * Rim) / width;
  else if (tag == 2)
    scale_ = double(PagePaint->Height() - 2 * Rim) / height;
  else
    scale_ = tag / 100.0;
  // Has to come before SetMagnifierCursor, which chooses the cursor by whether the 100% item is
  // checked.
  Item->SetChecked(true);
  PagePaint->ForgetPages();
  // Shows the same page again, which recomputes the paper size and scroll ranges from the new
  // scale and returns to the top of the page.
  SetPageNo(PagePaint->PageNo());
  SetMagnifierCursor();
}

void TfrmQelPreview::ApplyPrintZoom() {
  QString text = ZoomBox->Text().trimmed();
  TQelPrint* current = GetPrint(PagePaint->PageNo());
  // The percent sign may be left out: 75 becomes 75%. Other text without the sign is replaced by
  // the zoom of the current page's report, if there is one.
  if (!text.endsWith(u'%')) {
    bool ok = false;
    const int value = text.toInt(&ok);
    text = ok && value >= 1 ? text + QStringLiteral("%")
                            : (current ? QString::number(current->PrintZoom()) + QStringLiteral("%") : text);
  }
  // Only a whole number from 1 to 1000 is a zoom: anything else puts back the current one.
  bool ok = false;
  const int zoom = text.left(text.size() - 1).toInt(&ok);
  if (!text.endsWith(u'%') || !ok || zoom < 1 || zoom > 1000) {
    if (current) text = QString::number(current->PrintZoom()) + QStringLiteral("%");
    ZoomBox->SetText(text);
    return;
  }
  ZoomBox->SetText(text);
  bool changed = false;
  // The zoom goes to every report of a composite, and only those whose zoom differs are
  // initialised again.
  for (TQelPrint* report : Reports()) {
    if (report->PrintZoom() == zoom) continue;
    report->SetPrintZoom(zoom);
    report->Init();
    changed = true;
  }
  // Another zoom can divide the report into other pages, so the old drawings and page number no
  // longer apply and the preview starts again at page 1.
  if (changed) {
    PagePaint->ForgetPages();
    pageCount_ = GetPageCount();
    SetPageNo(1);
  }
  if (PagePaint->CanFocus()) PagePaint->SetFocus();
  PagePaint->Invalidate();
}

void TfrmQelPreview::SetMagnifierCursor() {
  // The cursor announces what the next click does: at 100% it zooms out, at any other scale it
  // zooms in to 100%. MouseDown decides by this cursor.
  if (!btnZoomFlag->Down())
    PagePaint->SetCursor(crDefault);
  else
    PagePaint->SetCursor(ScaleItem(100)->Checked() ? crZoomOut : crZoomIn);
}

// ---- scrolling ----

void TfrmQelPreview::ScrollBy(TScrollBar* Bar, int Delta) { Bar->SetPosition(Bar->Position() + Delta); }

void TfrmQelPreview::ScrollBarChanged() {
  // Both bars report here. The panel's setters ignore an unchanged offset, so only the bar that
  // moved causes a repaint.
  PagePaint->SetOffX(HScrollBar->Position());
  PagePaint->SetOffY(VScrollBar->Position());
}

bool TfrmQelPreview::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  TForm::DoMouseWheel(Shift, WheelDelta, MousePos);
  const TPoint p = PagePaint->ScreenToClient(MousePos);
  // With the pointer outside the page the wheel moves nothing, yet the message still counts as
  // handled.
  if (!PtInRect(PagePaint->ClientRect(), p)) return true;
  const int step = 3 * VScrollBar->SmallChange();
  if (WheelDelta > 0) {
    // Upwards the wheel scrolls 30 pixels at a time and turns back a page only at the top. The
    // earlier page then also shows from its top, because SetPageNo resets the bars.
    if (VScrollBar->Position() > 0)
      ScrollBy(VScrollBar, -step);
    else if (btnPrior->Enabled())
      Navigate(PagePaint->PageNo() - 1, btnPrior);
  } else if (!wheelLock_) {
    if (VScrollBar->Position() < VScrollBar->Max()) {
      ScrollBy(VScrollBar, step);
    } else if (btnNext->Enabled()) {
      Navigate(PagePaint->PageNo() + 1, btnNext);
      // Further downward steps, scrolling included, are ignored until the timer fires; upward
      // steps stay free.
      wheelLock_ = true;
      WheelTimer->SetEnabled(true);
    }
  }
  return true;
}

void TfrmQelPreview::Resize() {
  TForm::Resize();
  FormResize();
}

void TfrmQelPreview::FormResize() {
  // Resizing can call this while the controls are still being created and again while the form is
  // destroyed.
  if (!PgDown || ComponentState().Contains(csDestroying)) return;
  // The buttons are stacked from the bottom and the bar takes what is left: a panel 500 high puts
  // PgDown at 484 and PgUp at 468, and the bar becomes 467 high.
  PgDown->SetTop(RightPanel->Height() - 16);
  PgUp->SetTop(PgDown->Top() - 16);
  PgDown->SetHeight(16);
  PgUp->SetHeight(16);
  VScrollBar->SetHeight(std::max(0, PgUp->Top() - 1));
  HScrollBar->SetBounds(HScrollBar->Left(), 2,
                        std::max(0, BottomPanel->Width() - HScrollBar->Left() - (RightPanel->Visible() ? VScrollBar->Width() : 0)),
                        17);
  if (!PagePaint || !PagePaint->Form) return;
  PagePaint->ForgetPages();
  // Fitting to width or height depends on the panel's size, so that scale is computed anew, which
  // also returns the page to its top. A fixed percentage needs only new scroll ranges.
  for (int tag : {1, 2}) {
    if (!ScaleItem(tag)->Checked()) continue;
    PagePaint->CanPaint = false;
    ApplyScale(ScaleItem(tag));
    // ApplyScale returns early when the page has no report, so painting is turned on again here in
    // either case.
    PagePaint->CanPaint = true;
    return;
  }
  UpdateScrollRanges();
}

// ---- printing and page set-up ----

void TfrmQelPreview::SetReportScales(double Scale) {
  for (TQelPrint* report : Reports()) report->ScaleX = report->ScaleY = Scale;
}

void TfrmQelPreview::PrintClick() {
  if (!HasPrinter()) {
    Application()->MessageBox(Handle(), LoadResString(SNoPrinter), LoadResString(SErrorCaption), MB_OK | MB_ICONINFORMATION);
    return;
  }
  TQelPrint* current = GetPrint(PagePaint->PageNo());
  if (!current) return;
  TfrmPrintSetting dialog(nullptr);
  dialog.UpDown1->SetPosition(current->Copies);
  dialog.CollateCB->SetChecked(current->Collate);
  dialog.CB2->SetItemIndex(current->PrintPages);
  dialog.E2->SetText(current->PageRange);
  // The three buttons mean all pages (RB1), the current page (RB2) and the range typed in E2
  // (RB3). A range already set on the report selects the third.
  if (!current->PageRange.isEmpty()) dialog.RB3->SetChecked(true);
  if (dialog.Execute() != mrOk) return;
  bool ok = false;
  const int copies = dialog.E1->Text().trimmed().toInt(&ok);
  for (TQelPrint* report : Reports()) {
    report->Collate = dialog.CollateCB->Checked();
    // Text that is not a number means one copy. In the next line a list without a selection, index
    // -1, is taken as its first entry.
    report->Copies = ok ? copies : 1;
    report->PrintPages = static_cast<TPrintPages>(std::max(0, dialog.CB2->ItemIndex()));
    // For the current page the other reports keep their ranges; only the report that prints gets a
    // new one below.
    if (!dialog.RB2->Checked()) report->PageRange = dialog.RB1->Checked() ? QString() : dialog.E2->Text();
  }
  // The current page is a page of one report: that report prints it, as its own page number.
  const bool currentPage = dialog.RB2->Checked();
  int reportPage = PagePaint->PageNo();
  // If the first report of a composite has 3 pages, page 5 of the preview becomes page 2 of the
  // second report.
  if (composite_) composite_->GetQelPrints(PagePaint->PageNo(), &reportPage);
  if (currentPage) current->PageRange = QString::number(reportPage);
  RunPrintCommand(Handle(), [this, current, currentPage] {
    if (composite_ && !currentPage)
      composite_->PrintReport();
    else
      current->PrintReport();
  });
  // The reports get the preview's scale back after the print command, and the pages are counted
  // and drawn anew because the dialog has changed their settings.
  SetReportScales(scale_);
  PagePaint->ForgetPages();
  pageCount_ = GetPageCount();
}

void TfrmQelPreview::PageSetupClick() {
  // When the setup does not report success, scale, drawings and page stay as they are.
  if (!ExecutePageSetup(Handle(), GetPrint(PagePaint->PageNo()), Reports())) return;
  SetReportScales(scale_);
  PagePaint->ForgetPages();
  pageCount_ = GetPageCount();
  SetPageNo(1);
}

// ---- closing ----

void TfrmQelPreview::Close() {
  if (composite_)
    composite_->SetTerminated(true);
  else if (report_)
    report_->Terminated = true;
  // A modal preview only ends its loop here; ShowPreview, which is waiting in ShowModal, then
  // frees the form.
  if (Modal()) {
    SetModalResult(mrCancel);
    return;
  }
  Hide();
  // Close can be called again before the release message arrives; the flag keeps the form from
  // being queued and deleted twice.
  if (releasing_) return;
  releasing_ = true;
  PendingReleases().push_back(this);
  // The form cannot be deleted here, since the call may come from one of its own buttons whose
  // handler is still running.
  PostMessage(ReleaseWindow(), CM_RELEASE, 0, 0);
}

// ---------------------------------------------------------------------------------------------

void ShowPreview(TQelPrint* Report, TQelCompositePrint* Composite) {
  // One of the two arguments must be given: without a report the composite is used unchecked. The
  // report or composite becomes the form's owner, so freeing it also frees a modeless preview
  // still open.
  TComponent* owner = Report ? static_cast<TComponent*>(Report) : Composite;
  auto* form = new TfrmQelPreview(owner);
  form->btnPrint->SetEnabled(Report ? !Report->DisablePrint() : !Composite->DisablePrint);
  if (Report) {
    if (Report->QelGrid()) Report->QelGrid()->SetPrintZoom(Report->PrintZoom());
    Report->Terminated = false;
    Report->Changed = true;
    Report->Printing = false;
    Report->ScaleX = Report->ScaleY = 1.0;
    form->SetReport(Report);
  } else {
    Composite->SetTerminated(false);
    form->SetCompositeReport(Composite);
    for (int i = 0; i < Composite->GetReportCount(); ++i) {
      TQelPrint* report = Composite->GetPrint(i);
      report->Changed = true;
      report->Printing = false;
      report->ScaleX = report->ScaleY = 1.0;
    }
  }
  // Counts the pages and prepares the first one before the window appears, so it must follow the
  // attaching and the resetting of the scales above.
  form->FormShow();
  const bool modal = Report ? Report->ModalPreview : Composite->ModalPreview;
  if (!modal) {
    // From here on nobody holds the form: Close queues its deletion, and EndPreview runs from the
    // release message.
    form->Show();
    return;
  }
  // Frees the modal form when the function ends, also when ShowModal throws.
  std::unique_ptr<TfrmQelPreview> owned(form);
  form->ShowModal();
  // Close has set this flag on the composite; clearing it keeps the closed preview from marking a
  // later job as cancelled.
  if (Composite) Composite->SetTerminated(false);
  form->EndPreview();
}

}  // namespace qel
