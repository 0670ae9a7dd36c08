#pragma once
// Message boxes go through one service. Tests script the answers and read the log of every box
// shown; without a script a box is shown to the user, or, where nobody can answer (no widget
// application, or test mode), it answers with its default button.
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/windows/Messages.h"

namespace qel {

// Buttons, icons and default button of MessageBox.
constexpr unsigned MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3,
                   MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5, MB_TYPEMASK = 0xF;
constexpr unsigned MB_ICONHAND = 0x10, MB_ICONSTOP = 0x10, MB_ICONERROR = 0x10,
                   MB_ICONQUESTION = 0x20, MB_ICONEXCLAMATION = 0x30, MB_ICONWARNING = 0x30,
                   MB_ICONASTERISK = 0x40, MB_ICONINFORMATION = 0x40, MB_ICONMASK = 0xF0;
constexpr unsigned MB_DEFBUTTON1 = 0x000, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200,
                   MB_DEFMASK = 0xF00;
// The text reads right to left.
constexpr unsigned MB_RTLREADING = 0x100000;
// Answers. They equal the modal results of the same names (mrOk = IDOK, ...).
constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7,
              IDALL = 8, IDNOTOALL = 9, IDYESTOALL = 10;

struct TMessageBoxRecord {
  QString Text;
  QString Caption;
  unsigned Flags = 0;
  int Answer = 0;
  HWND Owner = nullptr;  // the window the box belonged to, if any
};

class TMessageBoxService {
 public:
  // Shows a box and answers the button chosen; the box and its answer go to the log. A box
  // with an owner window shows over that window's top-level window, on its screen.
  int Show(const QString& text, const QString& caption, unsigned flags, HWND owner = nullptr);

  // The next boxes answer these, in order, instead of asking anyone.
  void ScriptAnswers(std::initializer_list<int> answers);
  int ScriptedAnswersLeft() const { return static_cast<int>(script_.size()); }
  const std::vector<TMessageBoxRecord>& Log() const { return log_; }
  void Reset();

  // Asks the user; replaceable. The default shows a modal box when a widget application runs
  // outside test mode, and answers the default button otherwise.
  std::function<int(const QString& text, const QString& caption, unsigned flags)> Presenter;

 private:
  std::deque<int> script_;
  std::vector<TMessageBoxRecord> log_;
};

TMessageBoxService& MessageBoxService();

// The answer of the default button (MB_DEFBUTTONn) of a button set.
int DefaultAnswer(unsigned flags);

int MessageBox(const QString& text, const QString& caption, unsigned flags);
// A box that belongs to the window Owner.
int MessageBox(HWND Owner, const QString& text, const QString& caption, unsigned flags);

enum TMsgDlgType : std::uint8_t { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn : std::uint8_t {
  mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp,
};
// A set of TMsgDlgBtn: bit n stands for the button of ordinal n.
using TMsgDlgButtons = std::uint16_t;
constexpr TMsgDlgButtons MsgDlgButton(TMsgDlgBtn button) { return TMsgDlgButtons(1u << button); }

// A message dialog with the buttons asked for; answers the ID value (= modal result) of the
// button chosen. The caption is the dialog type's ("Warning", "Error", "Information",
// "Confirm", or empty for mtCustom). Buttons that a message box cannot offer together are
// rejected with EInvalidOperation.
int MessageDlg(const QString& message, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext);

}  // namespace qel
