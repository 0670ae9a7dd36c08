#pragma once
// The small window shown while a report prints: it runs the job inside its own modal loop, so
// that the job can let messages through and the user can cancel, and shows the page being
// printed out of the total. One exists at a time; the print component creates it for a job.
#include <functional>

#include "platform/windows/Forms.h"

namespace qel {

class TButton;
class TLabel;
class TQelPrint;
class TQelCompositePrint;

// The message the window posts to itself to start the job once its modal loop runs.
constexpr UINT CM_BEFOREMODAL = WM_USER + 1;

class TfrmPrnProgress : public TForm {
 public:
  explicit TfrmPrnProgress(TComponent* AOwner);
  ~TfrmPrnProgress() override;

  // Shows the window modally for the job of Report or CompositeReport over Total pages and
  // answers its modal result.
  int Show_Modal(TQelPrint* Report, TQelCompositePrint* CompositeReport, int Total);
  // The page being printed; the label changes only when the page does.
  int Position() const { return position_; }
  void SetPosition(int Value);
  TQelPrint* Report() const { return report_; }
  TQelCompositePrint* CompositeReport() const { return compositeReport_; }

  // The job, run once the modal loop delivers the posted message.
  TNotifyEvent OnBeforeModal;

  TLabel* lblProgress = nullptr;
  TLabel* Label2 = nullptr;
  TButton* btnCancel = nullptr;

 protected:
  void Dispatch(TMessage& Message) override;

 private:
  void CancelClick();
  TQelPrint* report_ = nullptr;
  TQelCompositePrint* compositeReport_ = nullptr;
  int total_ = 0;
  int position_ = 0;
};

// The progress window of the running job, or nullptr.
TfrmPrnProgress*& PrnProgress();

// Runs Job inside a new progress window owned by Owner (the report, or the composite given as
// Composite) over PageCount pages; frees the window afterwards and answers its modal result.
int RunProgressWindow(TComponent* Owner, TQelCompositePrint* Composite, int PageCount, std::function<void()> Job);

}  // namespace qel
