#pragma once
// Controls that stack pages of controls and show one at a time: the page control, whose tabs
// along the top choose the page, and the notebook, whose page is chosen by code alone.
#include <QString>
#include <vector>

#include "platform/windows/Controls.h"

namespace qel {

class TPageControl;

// One page of a page control: it fills the control's page area, shows while it is the active
// page, and its caption is the text of its tab.
class TTabSheet : public TCustomControl {
 public:
  explicit TTabSheet(TComponent* AOwner);
  ~TTabSheet() override;

  TPageControl* PageControl() const { return pageControl_; }
  // Joins a page control as its last page, leaving the one it was in; nullptr only leaves.
  void SetPageControl(TPageControl* Value);
  // The page's place among its control's pages; -1 outside one.
  int PageIndex() const;

 protected:
  void Paint() override;
  void Dispatch(TMessage& Message) override;

 private:
  friend class TPageControl;
  TPageControl* pageControl_ = nullptr;
};

// Tabs along the top edge, one for each page, and below them a raised frame around the active
// page. A press on a tab makes its page the active one and raises OnChange; setting the page
// from code raises nothing. The first page to join becomes the active one.
class TPageControl : public TCustomControl {
 public:
  explicit TPageControl(TComponent* AOwner);
  ~TPageControl() override;

  int PageCount() const { return int(pages_.size()); }
  // An index outside the pages raises EListError.
  TTabSheet* Pages(int Index) const;
  TTabSheet* ActivePage() const { return activePage_; }
  // A page of another control changes nothing.
  void SetActivePage(TTabSheet* Page);
  int ActivePageIndex() const { return activePage_ ? activePage_->PageIndex() : -1; }
  // -1 shows no page; an index outside the pages raises EListError.
  void SetActivePageIndex(int Value);
  // The tab of a page in client coordinates; the tabs stand side by side from the left, each
  // as wide as its caption and a margin.
  TRect TabRect(int Index);
  // Where the pages stand: the client area below the tabs, inside the frame.
  TRect DisplayRect() const;
  // The page whose tab is at a client point, or -1.
  int IndexOfTabAt(int X, int Y);

  static constexpr int TabHeight = 20;

  TNotifyEvent OnChange;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Resize() override;

 private:
  friend class TTabSheet;
  void InsertPage(TTabSheet* Page);
  void RemovePage(TTabSheet* Page);
  void PaintTab(int Index);
  std::vector<TTabSheet*> pages_;
  TTabSheet* activePage_ = nullptr;
};

// One page of a notebook; its caption is the page's name.
class TPage : public TCustomControl {
 public:
  explicit TPage(TComponent* AOwner);

 protected:
  void Paint() override;
};

// A stack of pages that fill the notebook, one showing: the page PageIndex names. The notebook
// makes and frees its pages.
class TNotebook : public TCustomControl {
 public:
  explicit TNotebook(TComponent* AOwner);

  // Adds a page named Name at the end and answers it; the first page added shows.
  TPage* AddPage(const QString& Name);
  int PageCount() const { return int(pages_.size()); }
  // An index outside the pages raises EListError.
  TPage* Pages(int Index) const;
  int PageIndex() const { return pageIndex_; }
  // An index outside the pages raises EListError and changes nothing.
  void SetPageIndex(int Value);

 protected:
  void Resize() override;

 private:
  std::vector<TPage*> pages_;
  int pageIndex_ = -1;
};

}  // namespace qel
