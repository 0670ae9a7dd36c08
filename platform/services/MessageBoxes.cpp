/*
 * Puts message boxes up and settles what each one answers. The two MessageBox overloads and
 * MessageDlg end in TMessageBoxService::Show on one shared service, which uses the next scripted
 * answer if there is one, else Presenter if it is set, else AskUser. AskUser turns the flags into
 * a QMessageBox and the chosen button back into an ID value, and gives DefaultAnswer where no box
 * can be shown. Queued answers outlive the test or caller that queued them: they wait for later
 * boxes until used up or dropped by Reset.
 */
#include "platform/services/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/core/Exceptions.h"
#include "platform/drawing/Fonts.h"
#include "platform/windows/Host.h"

namespace qel {

namespace {

// The answers of each button set, left to right.
std::vector<int> Buttons(unsigned flags) {
  // The list is never empty, because an unknown type counts as a lone OK; DefaultAnswer relies on
  // this when it falls back to entry 0.
  switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
  }
}

// AskUser finds the answer by comparing these values, so two answers of one set must not share a
// Qt button.
QMessageBox::StandardButton QtButton(int answer) {
  switch (answer) {
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    case IDNO: return QMessageBox::No;
    default: return QMessageBox::Ok;
  }
}

QMessageBox::Icon QtIcon(unsigned flags) {
  switch (flags & MB_ICONMASK) {
    // MB_ICONERROR and MB_ICONHAND have this same value and need no case of their own; a second
    // label would not compile.
    case MB_ICONSTOP: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

int AskUser(const QString& text, const QString& caption, unsigned flags, HWND owner) {
  // The cast also gives null when there is no application object at all. A QMessageBox is a widget
  // and cannot be created without a QApplication.
  if (DrawingTestMode() || !qobject_cast<QApplication*>(QCoreApplication::instance())) {
    return DefaultAnswer(flags);
  }
  // Parented, the box centres itself over its owner's window, so it shows on that screen.
  QMessageBox box(QtIcon(flags), caption, text, QMessageBox::NoButton, HostWidgetOf(owner));
  const std::vector<int> answers = Buttons(flags);
  for (int answer : answers) box.addButton(QtButton(answer));
  // Qt accepts a standard button as default only once the box has it, so this follows the loop
  // that adds them.
  box.setDefaultButton(QtButton(DefaultAnswer(flags)));
  if (flags & MB_RTLREADING) box.setLayoutDirection(Qt::RightToLeft);
  const int chosen = box.exec();
  for (int answer : answers) {
    if (QtButton(answer) == chosen) return answer;
  }
  // Closing the box counts as Cancel where there is one, else as the only button.
  return (flags & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
}

}  // namespace

int DefaultAnswer(unsigned flags) {
  const std::vector<int> answers = Buttons(flags);
  const size_t index = (flags & MB_DEFMASK) >> 8;
  // With flags 0x104 (Yes/No, second button) the index is 1 and the answer IDNO. With 0x204 the
  // index 2 is past the two answers, so the first one, IDYES, is taken.
  return answers[index < answers.size() ? index : 0];
}

int TMessageBoxService::Show(const QString& text, const QString& caption, unsigned flags, HWND owner) {
  int answer;
  if (!script_.empty()) {
    answer = script_.front();
    script_.pop_front();
  } else {
    answer = Presenter ? Presenter(text, caption, flags) : AskUser(text, caption, flags, owner);
  }
  // Logged only after the answer is known: a box opened while this one is still up comes before it
  // in the log, and a Presenter that throws leaves no entry.
  log_.push_back({text, caption, flags, answer, owner});
  return answer;
}

void TMessageBoxService::ScriptAnswers(std::initializer_list<int> answers) {
  script_.insert(script_.end(), answers.begin(), answers.end());
}

void TMessageBoxService::Reset() {
  script_.clear();
  log_.clear();
  // Without a Presenter the next unscripted box goes to AskUser again.
  Presenter = nullptr;
}

TMessageBoxService& MessageBoxService() {
  static TMessageBoxService service;
  return service;
}

int MessageBox(const QString& text, const QString& caption, unsigned flags) {
  return MessageBoxService().Show(text, caption, flags);
}

int MessageBox(HWND Owner, const QString& text, const QString& caption, unsigned flags) {
  return MessageBoxService().Show(text, caption, flags, Owner);
}

namespace {

QString DialogCaption(TMsgDlgType type) {
  switch (type) {
    case mtWarning: return QStringLiteral("Warning");
    case mtError: return QStringLiteral("Error");
    case mtInformation: return QStringLiteral("Information");
    case mtConfirmation: return QStringLiteral("Confirm");
    default: return {};
  }
}

unsigned DialogIcon(TMsgDlgType type) {
  switch (type) {
    case mtWarning: return MB_ICONWARNING;
    case mtError: return MB_ICONERROR;
    case mtInformation: return MB_ICONINFORMATION;
    case mtConfirmation: return MB_ICONQUESTION;
    default: return 0;
  }
}

// The message-box button set that offers exactly the buttons asked for (Help aside).
unsigned ButtonSet(TMsgDlgButtons buttons) {
  // Help is dropped before matching: OK with Help is 0x404, which becomes 0x004 and matches MB_OK.
  const TMsgDlgButtons wanted = buttons & ~MsgDlgButton(mbHelp);
  struct Set {
    TMsgDlgButtons buttons;
    unsigned flags;
  };
  const Set sets[] = {
      {MsgDlgButton(mbOK), MB_OK},
      {TMsgDlgButtons(MsgDlgButton(mbOK) | MsgDlgButton(mbCancel)), MB_OKCANCEL},
      {TMsgDlgButtons(MsgDlgButton(mbAbort) | MsgDlgButton(mbRetry) | MsgDlgButton(mbIgnore)),
       MB_ABORTRETRYIGNORE},
      {TMsgDlgButtons(MsgDlgButton(mbYes) | MsgDlgButton(mbNo) | MsgDlgButton(mbCancel)),
       MB_YESNOCANCEL},
      {TMsgDlgButtons(MsgDlgButton(mbYes) | MsgDlgButton(mbNo)), MB_YESNO},
      {TMsgDlgButtons(MsgDlgButton(mbRetry) | MsgDlgButton(mbCancel)), MB_RETRYCANCEL},
  };
  for (const Set& set : sets) {
    // The match is exact, so a lone Yes or an empty set finds nothing and throws.
    if (set.buttons == wanted) return set.flags;
  }
  throw EInvalidOperation(QStringLiteral("Unsupported message dialog buttons $%1").arg(buttons, 0, 16));
}

}  // namespace

int MessageDlg(const QString& message, TMsgDlgType type, TMsgDlgButtons buttons, int) {
  // No default-button bits are set, so the first button of the set is the default, Yes for Yes/No.
  // ButtonSet throws before anything is shown or logged.
  return MessageBox(message, DialogCaption(type), ButtonSet(buttons) | DialogIcon(type));
}

}  // namespace qel
