#pragma once
// TItemEditForm: a modal editor of a list of strings, one a line, with a live line count and
// loading and saving text files. The caller fills Memo's lines, shows the form and takes the
// lines back on OK.
#include "platform/windows/Forms.h"

namespace qel {

class TBevel;
class TButton;
class TCustomMemo;
class TLabel;
class TQelOpenDialog;
class TQelSaveDialog;

class TItemEditForm : public TForm {
 public:
  explicit TItemEditForm(TComponent* AOwner);

  // The count under the memo: "n 行".
  void UpdateStatus();
  // Replaces the lines by a text file's; a file that cannot be read raises and keeps them.
  void FileOpen();
  void FileSave();
  // The application's help on the form's topic.
  void HelpBtnClick();

  TBevel* Bevel1;
  TLabel* LineCount;
  TButton* OKBtn;
  TButton* CancelBtn;
  TButton* HelpBtn;
  TButton* LoadBtn;
  TButton* SaveBtn;
  TQelOpenDialog* OpenDialog;
  TQelSaveDialog* SaveDialog;
  TCustomMemo* Memo;
};

}  // namespace qel
