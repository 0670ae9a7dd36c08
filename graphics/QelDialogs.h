#pragma once
// Common dialogs as non-visual components: open and save a file, pick a colour, a font (with
// an Apply button) and the modeless find dialog. Each builds the request of its kind with the
// Windows flags its options stand for and runs it through the common-dialog service.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/controls/CommonDialogs.h"
#include "platform/core/Lists.h"
#include "platform/windows/Controls.h"

namespace qel {

// An open or save dialog with an empty InitialDir starts in "." while this is set.
extern bool ForceCurrentDirectory;

class TCustomDialog : public TComponent {
 public:
  explicit TCustomDialog(TComponent* AOwner);

  bool Ctl3D() const { return ctl3D_; }
  void SetCtl3D(bool Value) { ctl3D_ = Value; }
  int HelpContext() const { return helpContext_; }
  void SetHelpContext(int Value) { helpContext_ = Value; }
  // The resource name of a dialog template, empty for none.
  const QString& Template() const { return template_; }
  void SetTemplate(const QString& Value) { template_ = Value; }
  virtual bool Execute() = 0;

  // Where a dialog window of W x H goes: centred across the main form's monitor (the screen
  // without one), a third of the free height above it and two thirds below.
  static TRect CenteredBounds(int W, int H);

  TNotifyEvent OnShow;
  TNotifyEvent OnClose;

 protected:
  virtual void DoShow();
  virtual void DoClose();
  // Runs a modal dialog: OnShow as it opens, OnClose as it goes, whatever the answer.
  TDialogAnswer TaskModalDialog(const TDialogRequest& Request);

 private:
  bool ctl3D_ = true;
  int helpContext_ = 0;
  QString template_;
};

enum TOpenOption {
  ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp, ofNoValidate,
  ofAllowMultiSelect, ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt,
  ofShareAware, ofNoReadOnlyReturn, ofNoTestFileCreate, ofNoNetworkButton, ofNoLongNames,
  ofOldStyleDialog, ofNoDereferenceLinks, ofEnableIncludeNotify, ofEnableSizing,
  ofDontAddToRecent, ofForceShowHidden,
};
using TOpenOptions = TSmallSet<TOpenOption>;
enum TOpenOptionEx { ofExNoPlacesBar };
using TOpenOptionsEx = TSmallSet<TOpenOptionEx>;
enum TFileEditStyle { fsEdit, fsComboBox };
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

class TQelOpenDialog : public TCustomDialog {
 public:
  explicit TQelOpenDialog(TComponent* AOwner);
  ~TQelOpenDialog() override;

  TStrings* HistoryList() const { return historyList_.get(); }
  void SetHistoryList(const TStrings* Value) { historyList_->Assign(Value); }
  TOpenOptions Options() const { return options_; }
  void SetOptions(TOpenOptions Value) { options_ = Value; }
  TOpenOptionsEx OptionsEx() const { return optionsEx_; }
  void SetOptionsEx(TOpenOptionsEx Value) { optionsEx_ = Value; }
  // Description and pattern per entry, all separated by "|".
  const QString& Filter() const { return filter_; }
  void SetFilter(const QString& Value) { filter_ = Value; }
  int FilterIndex() const { return filterIndex_; }
  void SetFilterIndex(int Value) { filterIndex_ = Value; }
  const QString& InitialDir() const { return initialDir_; }
  // Stored without a trailing path delimiter, unless the folder is a root.
  void SetInitialDir(const QString& Value);
  const QString& Title() const { return title_; }
  void SetTitle(const QString& Value) { title_ = Value; }
  const QString& DefaultExt() const { return defaultExt_; }
  void SetDefaultExt(const QString& Value) { defaultExt_ = Value; }
  const QString& FileName() const { return fileName_; }
  void SetFileName(const QString& Value) { fileName_ = Value; }
  // The chosen files, full paths.
  TStrings* Files() const { return files_.get(); }

  bool Execute() override;

  TNotifyEvent OnSelectionChange;
  TNotifyEvent OnFolderChange;
  TNotifyEvent OnTypeChange;
  TCloseQueryEvent OnCanClose;

 protected:
  bool DoExecute(TCommonDialogKind Kind);
  virtual bool DoCanClose();

 private:
  std::uint32_t RequestFlags() const;
  void TakeFileNames(const QString& Buffer, std::uint32_t Flags);

  std::unique_ptr<TStringList> historyList_;
  TOpenOptions options_{ofHideReadOnly, ofEnableSizing};
  QString filter_;
  int filterIndex_ = 1;
  QString initialDir_;
  QString title_;
  QString defaultExt_;
  QString fileName_;
  std::unique_ptr<TStringList> files_;
  TOpenOptionsEx optionsEx_;
};

class TQelSaveDialog : public TQelOpenDialog {
 public:
  using TQelOpenDialog::TQelOpenDialog;
  bool Execute() override;
};

enum TQelColorDialogOption { cdFullOpen, cdPreventFullOpen, cdShowHelp, cdSolidColor, cdAnyColor };
using TQelColorDialogOptions = TSmallSet<TQelColorDialogOption>;

class TQelColorDialog : public TCustomDialog {
 public:
  explicit TQelColorDialog(TComponent* AOwner);
  ~TQelColorDialog() override;

  TColor Color() const { return color_; }
  void SetColor(TColor Value) { color_ = Value; }
  TQelColorDialogOptions Options() const { return options_; }
  void SetOptions(TQelColorDialogOptions Value) { options_ = Value; }
  // Sixteen "ColorA" ... "ColorP" = hexadecimal RGB pairs. A value that is no hexadecimal
  // number makes Execute raise EConvertError before anything opens.
  TStrings* CustomColors() const { return customColors_.get(); }
  void SetCustomColors(const TStrings* Value) { customColors_->Assign(Value); }

  bool Execute() override;

 private:
  TColor color_ = 0;
  TQelColorDialogOptions options_;
  std::unique_ptr<TStringList> customColors_;
};

enum TQelFontDialogOption {
  fdAnsiOnly, fdTrueTypeOnly, fdEffects, fdFixedPitchOnly, fdForceFontExist, fdNoFaceSel,
  fdNoOEMFonts, fdNoSimulations, fdNoSizeSel, fdNoStyleSel, fdNoVectorFonts, fdShowHelp,
  fdWysiwyg, fdLimitSize, fdScalableOnly, fdApplyButton,
};
using TQelFontDialogOptions = TSmallSet<TQelFontDialogOption>;
enum TQelFontDialogDevice { fdScreen, fdPrinter, fdBoth };
using TFDApplyEvent = std::function<void(TObject* Sender, HWND Wnd)>;

class TQelFontDialog : public TCustomDialog {
 public:
  explicit TQelFontDialog(TComponent* AOwner);
  ~TQelFontDialog() override;

  TFont* Font() const { return font_.get(); }
  void SetFont(const TFont* Value) { font_->Assign(Value); }
  TQelFontDialogDevice Device() const { return device_; }
  void SetDevice(TQelFontDialogDevice Value) { device_ = Value; }
  TQelFontDialogOptions Options() const { return options_; }
  void SetOptions(TQelFontDialogOptions Value) { options_ = Value; }
  int MinFontSize() const { return minFontSize_; }
  void SetMinFontSize(int Value) { minFontSize_ = Value; }
  int MaxFontSize() const { return maxFontSize_; }
  void SetMaxFontSize(int Value) { maxFontSize_ = Value; }

  bool Execute() override;

  TFDApplyEvent OnApply;

 protected:
  virtual void Apply(HWND Wnd);

 private:
  void TakeLogFont(const TLogFont& LogFont, bool CharSetChanged);

  std::unique_ptr<TFont> font_;
  TQelFontDialogDevice device_ = fdScreen;
  TQelFontDialogOptions options_{fdEffects};
  int minFontSize_ = 0;
  int maxFontSize_ = 0;
};

enum TFindOption {
  frDown, frFindNext, frHideMatchCase, frHideWholeWord, frHideUpDown, frMatchCase,
  frDisableMatchCase, frDisableUpDown, frDisableWholeWord, frReplace, frReplaceAll,
  frWholeWord, frShowHelp,
};
using TFindOptions = TSmallSet<TFindOption>;

// The flags of a find message that the find dialog reacts to.
constexpr std::uint32_t FR_FINDNEXT = 0x8, FR_REPLACE = 0x10, FR_REPLACEALL = 0x20, FR_DIALOGTERM = 0x40;

class TQelFindDialog : public TCustomDialog {
 public:
  explicit TQelFindDialog(TComponent* AOwner);
  ~TQelFindDialog() override;

  TFindOptions Options() const { return options_; }
  void SetOptions(TFindOptions Value) { options_ = Value; }
  // At most 255 characters are kept.
  const QString& FindText() const { return findText_; }
  void SetFindText(const QString& Value) { findText_ = Value.left(255); }
  const QString& ReplaceText() const { return replaceText_; }
  void SetReplaceText(const QString& Value) { replaceText_ = Value.left(255); }
  // The window's top-left; -1, -1 until set or until the dialog has closed once.
  TPoint Position() const { return position_; }
  void SetPosition(TPoint Value) { position_ = Value; }
  int Left() const { return position_.X; }
  void SetLeft(int Value) { position_.X = Value; }
  int Top() const { return position_.Y; }
  void SetTop(int Value) { position_.Y = Value; }
  bool IsOpen() const { return dialog_ != 0; }
  // The service's id of the open dialog, 0 when closed.
  int DialogId() const { return dialog_; }

  // Opens the dialog, or brings it to the front when it is open already.
  bool Execute() override;
  void CloseDialog();

  TNotifyEvent OnFind;
  TNotifyEvent OnReplace;

 protected:
  virtual void Find();
  virtual void Replace();

 private:
  void MessageHook(const TFindAction& Action);
  TFindOptions options_{frDown};
  QString findText_;
  QString replaceText_;
  TPoint position_{-1, -1};
  int dialog_ = 0;
};

}  // namespace qel
