/*
 * Runs a print job inside a modal progress window and lets the user cancel it. RunProgressWindow
 * publishes the window through PrnProgress() and stores the job in OnBeforeModal; Show_Modal then
 * posts a message to the window, and Dispatch starts the job when the modal loop delivers it.
 * Cancelling sets a flag on the composite or the report and ends the modal loop.
 */
#include "print/PrnProgressForm.h"

#include <memory>

#include "foundation/QelConsts.h"
#include "graphics/DialogLayout.h"
#include "platform/controls/StdCtrls.h"
#include "platform/windows/WinApi.h"
#include "print/QelPrint.h"

namespace qel {

namespace {

constexpr int FormWidth = 300, FormHeight = 96;

// The labels stand centred in the window, whatever their text.
void SetCentredCaption(TLabel* Label, const QString& Caption) {
  Label->SetCaption(Caption);
  Label->SetLeft((FormWidth - Label->Width()) / 2);
}

}  // namespace

TfrmPrnProgress*& PrnProgress() {
  static TfrmPrnProgress* instance = nullptr;
  return instance;
}

TfrmPrnProgress::TfrmPrnProgress(TComponent* AOwner) : TForm(AOwner) {
  SetUpDialog(*this, FormWidth, FormHeight, LoadResString(SPrepareReport));
  SetFormStyle(fsStayOnTop);
  CentreOnDesktopWithOneMonitor(*this);
  SetDialogFont(*this, SPreparFormFontName, SPreparFormFontSize);
  const auto addLabel = [this](int Top, const QString& Caption) {
    auto* label = AddControl<TLabel>(*this, 0, Top);
    SetCentredCaption(label, Caption);
    return label;
  };
  lblProgress = addLabel(12, QStringLiteral("正在收集数据"));
  Label2 = addLabel(34, QStringLiteral(" "));
  btnCancel = AddDialogButton(*this, false, (FormWidth - 75) / 2, 60, 25);
  btnCancel->OnClick = [this](TObject*) { CancelClick(); };
}

TfrmPrnProgress::~TfrmPrnProgress() {
  // Clears the shared pointer only while it names this window, so a window registered later stays
  // registered.
  if (PrnProgress() == this) PrnProgress() = nullptr;
}

int TfrmPrnProgress::Show_Modal(TQelPrint* Report, TQelCompositePrint* CompositeReport, int Total) {
  SetCentredCaption(lblProgress, QString());
  report_ = Report;
  compositeReport_ = CompositeReport;
  total_ = Total;
  // Posted before ShowModal, because that call does not return until the window closes; the
  // message waits in the queue for the loop.
  PostMessage(Handle(), CM_BEFOREMODAL, 0, 0);
  return ShowModal();
}

void TfrmPrnProgress::SetPosition(int Value) {
  // position_ starts at 0, so page 1 is the first value that changes the label.
  if (Value == position_) return;
  position_ = Value;
  SetCentredCaption(lblProgress, LoadResString(SPrintingReport) + QStringLiteral(" %1/%2").arg(position_).arg(total_));
}

void TfrmPrnProgress::CancelClick() {
  if (compositeReport_)
    compositeReport_->SetTerminated(true);
  else if (report_)
    report_->Terminated = true;
  SetModalResult(mrCancel);
}

int RunProgressWindow(TComponent* Owner, TQelCompositePrint* Composite, int PageCount, std::function<void()> Job) {
  std::unique_ptr<TfrmPrnProgress> form(new TfrmPrnProgress(Owner));
  PrnProgress() = form.get();
  form->OnBeforeModal = [Job](TObject*) { Job(); };
  // The report is passed only without a composite, and is nullptr when Owner is not a TQelPrint;
  // CancelClick allows for both being null.
  return form->Show_Modal(Composite ? nullptr : dynamic_cast<TQelPrint*>(Owner), Composite, PageCount);
}

void TfrmPrnProgress::Dispatch(TMessage& Message) {
  if (Message.Msg == CM_BEFOREMODAL) {
    if (OnBeforeModal) OnBeforeModal(this);
    return;
  }
  TForm::Dispatch(Message);
}

}  // namespace qel
