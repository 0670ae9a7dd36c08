#pragma once
// An edit on a shown form, the styles a test gives it, and a driver.
#include <QString>
#include <functional>
#include <memory>
#include <ostream>

#include "platform/controls/StdCtrls.h"
#include "platform/testing/Harness.h"
#include "platform/windows/Forms.h"

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace qel::testing {

// An edit created with extra window styles and without some of its own.
class StyledEdit : public TCustomEdit {
 public:
  using TCustomEdit::TCustomEdit;
  using TCustomEdit::SetSel;
  DWORD Added = 0;
  DWORD Removed = 0;

 protected:
  void CreateParams(TCreateParams& Params) override {
    TCustomEdit::CreateParams(Params);
    Params.Style = (Params.Style & ~Removed) | Added;
  }
};

// The form at (100, 50), 300 x 200, shown; an edit at (10, 10), 120 x 21 on it, prepared by
// the test before it joins the form.
template <typename Edit>
struct EditOnForm {
  explicit EditOnForm(const std::function<void(Edit*)>& prepare = {}) {
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(100, 50, 300, 200);
    form->Show();
    edit = new Edit(form.get());
    if (prepare) prepare(edit);
    edit->SetParent(form.get());
    edit->SetBounds(10, 10, 120, 21);
    driver.pump();
  }
  // Text with the selection from start to end, and the focus in the edit.
  void start(const QString& text, int selStart, int selEnd) {
    edit->SetText(text);
    driver.focus(edit);
    edit->Perform(EM_SETSEL, WPARAM(selStart), selEnd);
  }
  Driver driver;
  std::unique_ptr<TForm> form;
  Edit* edit;
};

struct EditFixture : EditOnForm<StyledEdit> {
  explicit EditFixture(DWORD added = 0, DWORD removed = 0)
      : EditOnForm([=](StyledEdit* e) {
          e->Added = added;
          e->Removed = removed;
        }) {}
};

}  // namespace qel::testing
