// Page controls and notebooks.
#include "platform/controls/PageControls.h"

#include <algorithm>

#include "platform/core/Exceptions.h"
#include "platform/drawing/Canvas.h"

namespace qel {

namespace {

// Pixels left free on each side of a tab's caption.
constexpr int TabMargin = 6;
constexpr int FrameInset = 4;

template <typename Page>
Page* PageAt(const std::vector<Page*>& Pages, int Index) {
  // Negative indexes throw as well; callers for whom -1 means no page must sort it out first.
  if (Index < 0 || Index >= int(Pages.size()))
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  return Pages[Index];
}

// One page of the stack shows, the others hide.
template <typename Page>
void ShowOnly(const std::vector<Page*>& Pages, const Page* Shown) {
  // A null Shown matches no page and hides them all.
  for (Page* page : Pages) page->SetVisible(page == Shown);
}

void FillWithColor(TCustomControl& Control, TCanvas* Canvas) {
  // Set each time because PaintTab leaves the brush at bsClear.
  Canvas->Brush().SetStyle(bsSolid);
  Canvas->Brush().SetColor(Control.Color());
  Canvas->FillRect(Control.ClientRect());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TTabSheet

TTabSheet::TTabSheet(TComponent* AOwner) : TCustomControl(AOwner) { SetVisible(false); }

// Leaves the page control first, so that its pages_ keeps no pointer to a destroyed sheet.
TTabSheet::~TTabSheet() { SetPageControl(nullptr); }

void TTabSheet::SetPageControl(TPageControl* Value) {
  // Runs even when Value is the present control, which moves the sheet to the end of its pages. A
  // null Value leaves the parent as it is.
  if (pageControl_) pageControl_->RemovePage(this);
  pageControl_ = Value;
  if (!Value) return;
  SetParent(Value);
  Value->InsertPage(this);
}

int TTabSheet::PageIndex() const {
  if (!pageControl_) return -1;
  const auto& pages = pageControl_->pages_;
  return int(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::Paint() { FillWithColor(*this, Canvas()); }

void TTabSheet::Dispatch(TMessage& Message) {
  TCustomControl::Dispatch(Message);
  // The page control draws the caption, and its width shifts the tabs after it, so the whole
  // control is repainted.
  if (Message.Msg == CM_TEXTCHANGED && pageControl_) pageControl_->Invalidate();
}

// ---------------------------------------------------------------------------------------------
// TPageControl

TPageControl::TPageControl(TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(Left(), Top(), 289, 193);
  SetTabStop(true);
}

TPageControl::~TPageControl() {
  // The pages go with the control's children; they must not reach back into it then.
  for (TTabSheet* page : pages_) page->pageControl_ = nullptr;
}

TTabSheet* TPageControl::Pages(int Index) const { return PageAt(pages_, Index); }

void TPageControl::SetActivePage(TTabSheet* Page) {
  // A page of another control is ignored, while null is accepted and shows no page. OnChange is
  // not called from here, only from a click.
  if (Page && Page->pageControl_ != this) return;
  activePage_ = Page;
  ShowOnly(pages_, Page);
  Invalidate();
}

// Any negative value means no page; one past the end throws in Pages.
void TPageControl::SetActivePageIndex(int Value) { SetActivePage(Value < 0 ? nullptr : Pages(Value)); }

TRect TPageControl::TabRect(int Index) {
  // Called for its range check: the loop below has no bound of its own and ends only on reaching
  // Index.
  PageAt(pages_, Index);
  TCanvas* canvas = Canvas();
  canvas->SetFont(Font());
  int left = 2;
  for (int i = 0;; ++i) {
    // Captions 30 and 40 pixels wide give tabs of 42 and 52, so the first spans 2 to 44 and the
    // second 44 to 96.
    const int width = canvas->TextWidth(pages_[i]->Caption()) + 2 * TabMargin;
    if (i == Index) return Rect(left, 2, left + width, TabHeight);
    left += width;
  }
}

TRect TPageControl::DisplayRect() const {
  // The limits keep the rectangle from turning inside out in a tiny control: at width 5, right
  // would be 1 but is held at 4, giving zero width.
  return Rect(FrameInset, TabHeight + FrameInset, std::max(FrameInset, Width() - FrameInset),
              std::max(TabHeight + FrameInset, Height() - FrameInset));
}

int TPageControl::IndexOfTabAt(int X, int Y) {
  for (int i = 0; i < PageCount(); ++i) {
    if (PtInRect(TabRect(i), TPoint{X, Y})) return i;
  }
  return -1;
}

void TPageControl::Paint() {
  TCanvas* canvas = Canvas();
  FillWithColor(*this, canvas);
  TRect frame = Rect(0, TabHeight, Width(), Height());
  DrawEdge(canvas, frame, EDGE_RAISED, BF_RECT);
  // The tabs come after the frame, because the active one must cover part of the frame's top edge.
  for (int i = 0; i < PageCount(); ++i) PaintTab(i);
}

// The active tab stands out: two pixels taller and wider, and open towards its page.
void TPageControl::PaintTab(int Index) {
  TCanvas* canvas = Canvas();
  TRect tab = TabRect(Index);
  const bool active = pages_[Index] == activePage_;
  // The extra row at the bottom reaches over the frame's top line. A tab from 44 to 96 grows to 42
  // to 98.
  if (active) tab = Rect(tab.Left - 2, tab.Top - 2, tab.Right + 2, tab.Bottom + 1);
  canvas->Brush().SetColor(Color());
  canvas->FillRect(tab);
  TRect edge = tab;
  DrawEdge(canvas, edge, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
  canvas->Brush().SetStyle(bsClear);
  canvas->SetFont(Font());
  const QString& caption = pages_[Index]->Caption();
  canvas->TextOut(tab.Left + (tab.Width() - canvas->TextWidth(caption)) / 2,
                  tab.Top + (tab.Height() - canvas->TextHeight(caption)) / 2, caption);
}

void TPageControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  const int index = IndexOfTabAt(X, Y);
  // A click on the active tab stops here, so OnChange runs only for a real change, with the new
  // page already active.
  if (index < 0 || pages_[index] == activePage_) return;
  SetActivePage(pages_[index]);
  if (OnChange) OnChange(this);
}

void TPageControl::Resize() {
  TCustomControl::Resize();
  // Hidden pages are sized too, so SetActivePage only has to switch visibility.
  for (TTabSheet* page : pages_) page->SetBoundsRect(DisplayRect());
}

void TPageControl::InsertPage(TTabSheet* Page) {
  pages_.push_back(Page);
  Page->SetBoundsRect(DisplayRect());
  // The first page becomes active by itself; later ones start hidden.
  if (!activePage_) SetActivePage(Page);
  else Page->SetVisible(false);
  Invalidate();
}

void TPageControl::RemovePage(TTabSheet* Page) {
  // Erased before a successor is chosen, so front() cannot be the page that leaves. The page's own
  // pageControl_ is left to SetPageControl.
  pages_.erase(std::remove(pages_.begin(), pages_.end(), Page), pages_.end());
  if (activePage_ == Page) SetActivePage(pages_.empty() ? nullptr : pages_.front());
  Invalidate();
}

// ---------------------------------------------------------------------------------------------
// TNotebook

TPage::TPage(TComponent* AOwner) : TCustomControl(AOwner) {}

void TPage::Paint() { FillWithColor(*this, Canvas()); }

TNotebook::TNotebook(TComponent* AOwner) : TCustomControl(AOwner) { SetBounds(Left(), Top(), 150, 150); }

TPage* TNotebook::AddPage(const QString& Name) {
  auto* page = new TPage(this);
  page->SetCaption(Name);
  page->SetParent(this);
  page->SetBoundsRect(ClientRect());
  pages_.push_back(page);
  if (pageIndex_ < 0) pageIndex_ = 0;
  // The new page is already counted, so PageCount() - 1 is its index: the first page shows, and
  // one added behind it stays hidden.
  page->SetVisible(pageIndex_ == PageCount() - 1);
  return page;
}

TPage* TNotebook::Pages(int Index) const { return PageAt(pages_, Index); }

void TNotebook::SetPageIndex(int Value) {
  // Pages throws on a bad index, negative ones included, before any page is switched or pageIndex_
  // changes.
  ShowOnly(pages_, Pages(Value));
  pageIndex_ = Value;
}

void TNotebook::Resize() {
  TCustomControl::Resize();
  for (TPage* page : pages_) page->SetBoundsRect(ClientRect());
}

}  // namespace qel
