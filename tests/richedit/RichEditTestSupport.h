#pragma once
// The rich edit tests' fixture: a rich edit on a form that shows.
#include <QByteArray>

#include "platform/controls/CommonDialogs.h"
#include "platform/core/Streams.h"
#include "platform/windows/Forms.h"
#include "richedit/QelRichEdit.h"

namespace qel {

// A rich edit on a form that shows, with its selection events counted.
struct ShownEdit {
  ShownEdit() {
    CommonDialogService().Reset();
    form.SetBounds(0, 0, 400, 300);
    edit = new TQelRichEdit(&form);
    edit->SetParent(&form);
    edit->SetBounds(0, 0, 300, 200);
    edit->OnSelectionChange = [this](TObject*) { ++selectionChanges; };
    form.Show();
  }
  ~ShownEdit() { CommonDialogService().Reset(); }
  TForm form{nullptr};
  TQelRichEdit* edit = nullptr;
  int selectionChanges = 0;
};

inline QByteArray Saved(TQelRichEdit& edit) {
  TMemoryStream stream;
  edit.Lines()->SaveToStream(&stream);
  return stream.ToByteArray();
}

inline void Load(TQelRichEdit& edit, const QByteArray& bytes) {
  TStringStream stream(bytes);
  edit.Lines()->LoadFromStream(&stream);
}

}  // namespace qel
