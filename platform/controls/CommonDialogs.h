#pragma once
// The common dialogs (open and save a file, pick a colour or a font, find and replace) go
// through one service. Tests script the answers and read the log of every dialog asked for;
// without a script a real dialog is shown to the user, or, where nobody can answer (no widget
// application, or test mode), the dialog is cancelled.
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/core/Colors.h"
#include "platform/core/Geometry.h"
#include "platform/drawing/Canvas.h"

namespace qel {

enum TCommonDialogKind { cdkOpen, cdkSave, cdkColor, cdkFont, cdkFind, cdkPageSetup, cdkPrint };

// Page set-up flags.
constexpr std::uint32_t PSD_MARGINS = 0x00000002, PSD_INHUNDREDTHSOFMILLIMETERS = 0x00000008;

// A printer and its settings as the page set-up and print dialogs show and answer them: the
// printer's name among the installed ones, its device-mode values (paper code, length and
// width in 0.1 mm, orientation 1 portrait or 2 landscape, paper source) and, for page set-up,
// the margins in 0.01 mm.
struct TPrinterChoice {
  QString PrinterName;
  QStringList PrinterNames;
  std::int16_t PaperSize = 9;
  std::int16_t PaperLength = 2970;
  std::int16_t PaperWidth = 2100;
  std::int16_t Orientation = 1;
  std::int16_t DefaultSource = 0;
  TRect Margins;
};

// What a dialog is opened with. Flags are the Windows flags of the dialog kind.
struct TDialogRequest {
  TCommonDialogKind Kind = cdkOpen;
  std::uint32_t Flags = 0;
  std::uint32_t FlagsEx = 0;
  QString Title;
  // Files: description and pattern pairs, separated by '|'; FilterIndex counts from 1.
  QString Filter;
  int FilterIndex = 1;
  QString InitialDir;
  QString DefaultExt;
  QString FileName;
  // Colours and fonts.
  TColor Color = 0;
  std::array<TColor, 16> CustomColors{};
  TLogFont Font;
  int MinFontSize = 0;
  int MaxFontSize = 0;
  // Find and replace.
  QString FindText;
  QString ReplaceText;
  // Page set-up and print.
  TPrinterChoice Printer;
  // Where the dialog window goes (its top-left; -1, -1 for the dialog's own placement).
  TPoint Position{-1, -1};
  // Asked when the user confirms a file: false keeps the dialog open.
  std::function<bool(const QString& Buffer)> FileOk;
  // The font dialog's Apply button.
  std::function<void(const TLogFont& Font, TColor Color)> Apply;
};

// What the user did. Files come back as the Windows call leaves its buffer: one full path, or
// with multiple selection the folder followed by the file names, separated by NUL characters.
struct TDialogAnswer {
  bool Ok = false;
  QString Buffer;
  std::uint32_t Flags = 0;
  int FilterIndex = 1;
  TColor Color = 0;
  std::array<TColor, 16> CustomColors{};
  TLogFont Font;
  bool ColorChanged = false;    // the user picked a colour in the font dialog
  bool CharSetChanged = false;  // the user picked a script in the font dialog
  bool PressApply = false;      // the user pressed Apply before confirming
  TPrinterChoice Printer;       // page set-up and print
};

struct TDialogRecord {
  TDialogRequest Request;
  TDialogAnswer Answer;
};

// A user action in an open find dialog: the find-message flags and the texts typed.
struct TFindAction {
  std::uint32_t Flags = 0;
  QString FindText;
  QString ReplaceText;
};

class TCommonDialogService {
 public:
  // Runs a modal dialog and answers what the user did; the dialog goes to the log.
  TDialogAnswer Execute(const TDialogRequest& Request);

  // Modeless find dialogs: Open shows one and answers its id (0 when none could open); the
  // user's actions reach OnAction until Close.
  using TFindHandler = std::function<void(const TFindAction& Action)>;
  int OpenFind(const TDialogRequest& Request, TFindHandler OnAction);
  void CloseFind(int Id);
  bool FindOpen(int Id) const;
  void BringToFront(int Id);
  // Tests act as the user of an open find dialog.
  void FindAction(int Id, const TFindAction& Action);
  // The most recently opened find dialog that is still open, or 0.
  int LastFind() const;

  // The next modal dialogs answer these, in order, instead of asking anyone.
  void ScriptAnswers(std::initializer_list<TDialogAnswer> answers);
  int ScriptedAnswersLeft() const { return static_cast<int>(script_.size()); }
  const std::vector<TDialogRecord>& Log() const { return log_; }
  void Reset();

  // Asks the user; replaceable. The default shows Qt's dialogs when a widget application runs
  // outside test mode.
  std::function<TDialogAnswer(const TDialogRequest&)> Presenter;
  std::function<void(int Id, const TDialogRequest&)> FindPresenter;
  // Asks for page set-up and print: the printers' layer sets it (Reset keeps it); without one
  // those dialogs are cancelled.
  std::function<TDialogAnswer(const TDialogRequest&)> PrintPresenter;

 private:
  TDialogAnswer Ask(const TDialogRequest& Request);
  std::deque<TDialogAnswer> script_;
  std::vector<TDialogRecord> log_;
  struct FindEntry {
    int Id;
    TFindHandler Handler;
  };
  std::vector<FindEntry> finds_;
  int nextFind_ = 1;
};

TCommonDialogService& CommonDialogService();

}  // namespace qel
