// The string list editor.
#include "designer/ItemsEdit.h"

#include "foundation/QelConsts.h"
#include "graphics/DialogLayout.h"
#include "graphics/QelDialogs.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/Lists.h"
#include "platform/core/SysUtils.h"
#include "platform/windows/ExtCtrls.h"

namespace qel {

namespace {

// Edits a list of strings as the lines of a memo, with a count that follows each change. The memo
// holds the only copy of the text: opening a file replaces its lines, saving writes them out, and
// the form's caller fills and reads them directly. The open dialog's file name also serves as the
// proposal when saving.
const QString TextFilter = QStringLiteral(
    "Text files (*.TXT)|*.TXT|Config files (*.SYS;*.INI)|*.SYS;*.INI|Batch files (*.BAT)|*.BAT|All files (*.*)|*.*");

TButton* AddButton(TForm& Form, int Left, int Top, const QString& Caption) {
  auto* button = AddControl<TButton>(Form, Left, Top, 75, 25);
  button->SetCaption(Caption);
  return button;
}

}  // namespace

TItemEditForm::TItemEditForm(TComponent* AOwner) : TForm(AOwner) {
  SetUpDialog(*this, 430, 278, QStringLiteral("String list editor"));
  SetPosition(poScreenCenter);
  Bevel1 = AddControl<TBevel>(*this, 8, 8, 414, 231);
  LineCount = AddControl<TLabel>(*this, 16, 12);
  LineCount->SetCaption(QStringLiteral("0 lines"));
  LoadBtn = AddButton(*this, 8, 246, LoadResString(SStringsLoad));
  SaveBtn = AddButton(*this, 88, 246, LoadResString(SStringSave));
  OKBtn = AddDialogButton(*this, true, 188, 246, 25);
  CancelBtn = AddDialogButton(*this, false, 268, 246, 25);
  HelpBtn = AddButton(*this, 348, 246, LoadResString(SHelp));
  OpenDialog = new TQelOpenDialog(this);
  OpenDialog->SetDefaultExt(QStringLiteral("TXT"));
  OpenDialog->SetFilter(TextFilter);
  // The dialogs borrow their titles from the buttons, so the buttons must have their captions by
  // now.
  OpenDialog->SetTitle(LoadBtn->Caption());
  SaveDialog = new TQelSaveDialog(this);
  SaveDialog->SetFilter(TextFilter);
  SaveDialog->SetTitle(SaveBtn->Caption());
  LoadBtn->OnClick = [this](TObject*) { FileOpen(); };
  SaveBtn->OnClick = [this](TObject*) { FileSave(); };
  HelpBtn->OnClick = [this](TObject*) { HelpBtnClick(); };
  Memo = AddControl<TCustomMemo>(*this, 16, 28, 397, 201);
  Memo->OnChange = [this](TObject*) { UpdateStatus(); };
  // Escape pressed while the memo has the focus acts like a click on Cancel.
  Memo->OnKeyDown = [this](TObject*, WORD& Key, TShiftState) {
    if (Key == VK_ESCAPE) CancelBtn->Click();
  };
  // Replaces the fixed caption given above by the real count; it reads Memo, so it cannot run
  // before the memo exists.
  UpdateStatus();
  SetDialogFont(*this, SStringsFormFontName, SStringsFormFontSize);
}

void TItemEditForm::UpdateStatus() {
  const int lines = Memo->Lines()->Count();
  // Only exactly one line takes the singular, so an empty memo shows 0 with the plural word. The
  // word is cut to 15 characters.
  const QString word = LoadResString(lines == 1 ? SSingleLine : SMultipleLines).left(15);
  LineCount->SetCaption(QStringLiteral("%1 %2").arg(lines).arg(word));
}

void TItemEditForm::FileOpen() {
  if (!OpenDialog->Execute()) return;
  // The file is read into a local list, so an error while reading leaves the memo's lines alone.
  TStringList lines;
  lines.LoadFromFile(OpenDialog->FileName());
  Memo->Lines()->Assign(&lines);
  UpdateStatus();
}

void TItemEditForm::HelpBtnClick() { Application()->HelpContext(HelpContext()); }

void TItemEditForm::FileSave() {
  // Set before each run, so the last opened file is proposed again even if an earlier save went to
  // another name.
  SaveDialog->SetFileName(OpenDialog->FileName());
  if (SaveDialog->Execute()) Memo->Lines()->SaveToFile(SaveDialog->FileName());
}

}  // namespace qel
