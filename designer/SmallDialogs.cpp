// The count, field-name and table-size prompts.
#include "designer/SmallDialogs.h"

#include "foundation/QelConsts.h"
#include "graphics/DialogLayout.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/windows/ExtCtrls.h"

namespace qel {

namespace {

// An edit with its up-down from Min to Max at Position, no wrapping.
TUpDown* AddUpDown(TWinControl& Parent, TCustomEdit* Edit, int Min, int Max, int Position) {
  // The button sits flush against the edit's right edge, worked out from the edit's current
  // bounds, so the edit must be placed first: for edtRows, 88 + 57 gives a left of 145.
  auto* upDown = AddControl<TUpDown>(Parent, Edit->Left() + Edit->Width(), Edit->Top(), 16, Edit->Height());
  upDown->SetMin(Min);
  upDown->SetMax(Max);
  upDown->SetAssociate(Edit);
  // Set last, so that the starting number meets the final range and an edit that is already
  // attached.
  upDown->SetPosition(Position);
  return upDown;
}

}  // namespace

TdlgInsertCount::TdlgInsertCount(TComponent* AOwner) : TForm(AOwner) {
  SetUpDialog(*this, 302, 75, QStringLiteral("插入行"));
  SetDialogFont(*this, SInsertCountDlgFontName, SInsertCountDlgFontSize);
  Label1 = AddLabel(*this, 16, 28, QStringLiteral("输入行数："));
  // No up-down is attached here, so nothing in this form gives the count a range or a starting
  // number.
  edtCount = AddControl<TCustomEdit>(*this, 96, 24, 105, 21);
  btnOK = AddDialogButton(*this, true, 212, 22, 25);
}

TfrmFieldNames::TfrmFieldNames(TComponent* AOwner) : TForm(AOwner) {
  SetUpDialog(*this, 232, 256, QStringLiteral("Fields"));
  Label1 = AddLabel(*this, 8, 8, QStringLiteral("Fields:"));
  ListBox1 = AddControl<TCustomListBox>(*this, 8, 24, 216, 177);
  // At 13 pixels a row, the list's height of 177 has room for 13 whole rows.
  ListBox1->SetItemHeight(13);
  // The list raises no click events of its own: a double click is a press marked double.
  ListBox1->OnMouseDown = [this](TObject*, TMouseButton Button, TShiftState Shift, int, int) {
    // The modal result ends ShowModal, so the caller sees an accepted dialog without a press of
    // OK.
    if (Button == mbLeft && Shift.Contains(ssDouble)) SetModalResult(mrOk);
  };
  btnOK = AddDialogButton(*this, true, 40, 216, 25);
  btnOK->SetCaption(QStringLiteral("OK"));
  btnCancel = AddDialogButton(*this, false, 128, 216, 25);
  btnCancel->SetCaption(QStringLiteral("Cancel"));
}

TfrmTableRC::TfrmTableRC(TComponent* AOwner) : TForm(AOwner) {
  SetUpDialog(*this, 279, 98, LoadResString(STableRCCaption));
  SetPosition(poScreenCenter);
  CentreOnDesktopWithOneMonitor(*this);
  SetDialogFont(*this, STableRCFontName, STableRCFontSize);
  Panel1 = AddControl<TPanel>(*this, 8, 8, 177, 82);
  Panel1->SetBevelOuter(bvLowered);
  // Labels, edits and up-downs are the panel's children and count from its corner: edtRows at 88,
  // 16 lies at 96, 24 on the form.
  lblRows = AddLabel(*Panel1, 16, 20, LoadResString(STableRCRowsLabel));
  lblCols = AddLabel(*Panel1, 16, 52, LoadResString(STableRCColsLabel));
  edtRows = AddControl<TCustomEdit>(*Panel1, 88, 16, 57, 21);
  edtCols = AddControl<TCustomEdit>(*Panel1, 88, 48, 57, 21);
  // The prompt starts at 8 rows by 5 columns.
  udRows = AddUpDown(*Panel1, edtRows, 1, 32, 8);
  udCols = AddUpDown(*Panel1, edtCols, 1, 32, 5);
  btnOK = AddDialogButton(*this, true, 196, 12, 25);
  btnCancel = AddDialogButton(*this, false, 196, 48, 25);
}

}  // namespace qel
