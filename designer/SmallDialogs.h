#pragma once
// The designer's small modal prompts: how many rows or columns to insert, which field to take,
// and the size of a new table. Callers set the texts they need, show the form and read it back.
#include "platform/windows/Forms.h"

namespace qel {

class TButton;
class TCustomEdit;
class TCustomListBox;
class TLabel;
class TPanel;
class TUpDown;

// "插入行": a count to type and OK; closing the window cancels.
class TdlgInsertCount : public TForm {
 public:
  explicit TdlgInsertCount(TComponent* AOwner);
  TLabel* Label1;
  TCustomEdit* edtCount;
  TButton* btnOK;
};

// A list of field names; a double click on one takes it.
class TfrmFieldNames : public TForm {
 public:
  explicit TfrmFieldNames(TComponent* AOwner);
  TLabel* Label1;
  TCustomListBox* ListBox1;
  TButton* btnOK;
  TButton* btnCancel;
};

// The rows and columns of a new table, each 1 to 32.
class TfrmTableRC : public TForm {
 public:
  explicit TfrmTableRC(TComponent* AOwner);
  TPanel* Panel1;
  TLabel* lblRows;
  TLabel* lblCols;
  TCustomEdit* edtRows;
  TCustomEdit* edtCols;
  TUpDown* udRows;
  TUpDown* udCols;
  TButton* btnOK;
  TButton* btnCancel;
};

}  // namespace qel
