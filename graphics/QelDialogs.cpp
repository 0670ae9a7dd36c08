/*
 * Turns the properties of the open, save, colour, font and find dialogs into a TDialogRequest,
 * hands it to CommonDialogService and copies the result back. Option sets become Windows flags
 * through tables indexed by an option's position in its enum. The file, colour and font dialogs
 * are modal: they run through TaskModalDialog and take over the answer if it was confirmed. The
 * find dialog is modeless: Execute returns once it is open, and MessageHook then receives its
 * actions until a termination message resets dialog_. The callbacks capture this, so a component
 * has to outlive its open dialog.
 */
#include "graphics/QelDialogs.h"

#include <QFileInfo>

#include "platform/core/Exceptions.h"
#include "platform/windows/Forms.h"

namespace qel {

bool ForceCurrentDirectory = false;

namespace {

// The Windows flag each option sets, in the options' order.
constexpr std::uint32_t OpenOptionFlags[] = {
    0x1, 0x2, 0x4, 0x8, 0x10, 0x100, 0x200, 0x400, 0x800, 0x1000, 0x2000, 0x4000, 0x8000,
    0x10000, 0x20000, 0x40000, 0x80000, 0x100000, 0x400000, 0x800000, 0x2000000, 0x10000000};
constexpr std::uint32_t ColorOptionFlags[] = {0x2, 0x4, 0x8, 0x80, 0x100};
// fdNoOEMFonts and fdNoVectorFonts both map to 0x800, so this table cannot be turned back into
// options unambiguously.
constexpr std::uint32_t FontOptionFlags[] = {0x400, 0x40000, 0x100, 0x4000, 0x10000, 0x80000, 0x800, 0x1000,
                                             0x200000, 0x100000, 0x800, 0x4, 0x8000, 0x2000, 0x20000, 0x200};
constexpr std::uint32_t FindOptionFlags[] = {0x1, 0x8, 0x8000, 0x10000, 0x4000, 0x4, 0x800, 0x400, 0x1000,
                                             0x10, 0x20, 0x2, 0x80};

// Item(i) makes the table index the enum value, so a new option must be inserted at the same place
// in both enum and table. For example, fdLimitSize has value 13 and picks entry 13 of
// FontOptionFlags, 0x2000.
template <typename Item, std::size_t N>
std::uint32_t FlagsOf(TSmallSet<Item> Options, const std::uint32_t (&Table)[N]) {
  std::uint32_t flags = 0;
  for (std::size_t i = 0; i < N; ++i)
    if (Options.Contains(Item(i))) flags |= Table[i];
  return flags;
}

// Reverses FlagsOf. Bits without a table entry are dropped, and a bit listed twice would include
// both options, so the table needs distinct bits, as FindOptionFlags has.
template <typename Item, std::size_t N>
TSmallSet<Item> OptionsOf(std::uint32_t Flags, const std::uint32_t (&Table)[N]) {
  TSmallSet<Item> options;
  for (std::size_t i = 0; i < N; ++i)
    if (Flags & Table[i]) options.Include(Item(i));
  return options;
}

constexpr std::uint32_t OFN_READONLY = 0x1, OFN_ENABLEHOOK = 0x20, OFN_ENABLETEMPLATE = 0x40,
                        OFN_EXTENSIONDIFFERENT = 0x400, OFN_EXPLORER = 0x80000;
constexpr std::uint32_t CC_RGBINIT = 0x1, CC_ENABLEHOOK = 0x10, CC_ENABLETEMPLATE = 0x20;
constexpr std::uint32_t CF_INITTOLOGFONTSTRUCT = 0x40, CF_ENABLEHOOK = 0x8, CF_ENABLETEMPLATE = 0x10,
                        CF_APPLY = 0x200, CF_LIMITSIZE = 0x2000;
constexpr std::uint32_t FR_ENABLEHOOK = 0x100, FR_ENABLETEMPLATE = 0x200;
// These lengths cap the file name passed into a request, for single and multiple selection.
constexpr int SingleFileBuffer = 260;
constexpr int MultiFileBuffer = 65519;

// Names of the custom colour entries: "ColorA" to "ColorP".
QString CustomColorName(int Index) { return QStringLiteral("Color") + QChar(u'A' + Index); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// TCustomDialog

TCustomDialog::TCustomDialog(TComponent* AOwner) : TComponent(AOwner) {}

void TCustomDialog::DoShow() {
  if (OnShow) OnShow(this);
}

void TCustomDialog::DoClose() {
  if (OnClose) OnClose(this);
}

TRect TCustomDialog::CenteredBounds(int W, int H) {
  // One monitor: the screen the main form is on.
  const TRect monitor = Rect(0, 0, Screen()->Width(), Screen()->Height());
  // On a 1920 x 1080 screen a 600 x 480 window gets left (1920 - 600) / 2 = 660 and top (1080 -
  // 480) / 3 = 200. A window larger than the screen gets negative coordinates.
  const int left = monitor.Left + (monitor.Width() - W) / 2;
  const int top = monitor.Top + (monitor.Height() - H) / 3;
  return Bounds(left, top, W, H);
}

// The destructor of the local closer fires OnClose on every way out of Execute, exceptions
// included. It runs before the caller sees the answer, so an OnClose handler still finds the
// colour, font or filter index from before the confirmation.
TDialogAnswer TCustomDialog::TaskModalDialog(const TDialogRequest& Request) {
  DoShow();
  struct CloseOnExit {
    TCustomDialog* dialog;
    ~CloseOnExit() { dialog->DoClose(); }
  } closer{this};
  return CommonDialogService().Execute(Request);
}

// ---------------------------------------------------------------------------------------------
// File dialogs

TQelOpenDialog::TQelOpenDialog(TComponent* AOwner)
    : TCustomDialog(AOwner), historyList_(std::make_unique<TStringList>()), files_(std::make_unique<TStringList>()) {}

TQelOpenDialog::~TQelOpenDialog() = default;

void TQelOpenDialog::SetInitialDir(const QString& Value) {
  QString dir = Value;
  // A single character such as "/" or a path whose last delimiter follows a colon, such as "C:\",
  // is a root. Without its delimiter "C:" would mean the current folder of that drive. "C:\Temp\"
  // is stored as "C:\Temp".
  const bool root = dir.size() == 1 || (dir.size() >= 2 && dir[dir.size() - 2] == QLatin1Char(':'));
  if (!root && (dir.endsWith(QLatin1Char('/')) || dir.endsWith(QLatin1Char('\\')))) dir.chop(1);
  initialDir_ = dir;
}

std::uint32_t TQelOpenDialog::RequestFlags() const {
  // ofOldStyleDialog carries the OFN_EXPLORER bit in the table, so the toggle below inverts its
  // meaning: the option sets the bit and the toggle clears it, while without the option the toggle
  // sets it.
  std::uint32_t flags = OFN_ENABLEHOOK | FlagsOf(options_, OpenOptionFlags);
  // New-style controls: the explorer look unless an old-style dialog is asked for.
  flags ^= OFN_EXPLORER;
  if (!Template().isEmpty()) flags |= OFN_ENABLETEMPLATE;
  return flags;
}

bool TQelOpenDialog::DoCanClose() {
  bool canClose = true;
  if (OnCanClose) OnCanClose(this, canClose);
  return canClose;
}

// The buffer holds one path, or with multiple selection the folder and then the file names.
// Names that are already absolute stay as they are.
void TQelOpenDialog::TakeFileNames(const QString& Buffer, std::uint32_t Flags) {
  files_->Clear();
  // Explorer-style buffers separate names with null characters, old-style multiple selection with
  // spaces. Single selection splits at nulls in either style, so a path containing spaces stays
  // whole.
  const bool oldStyle = !(Flags & OFN_EXPLORER);
  const QChar separator = (options_.Contains(ofAllowMultiSelect) && oldStyle) ? QLatin1Char(' ') : QChar(0);
  const QStringList items = Buffer.split(separator, Qt::SkipEmptyParts);
  // An empty buffer leaves Files empty and FileName as it was; Strings(0) below relies on at least
  // one entry.
  if (items.isEmpty()) return;
  if (!options_.Contains(ofAllowMultiSelect) || items.size() == 1) {
    files_->Add(items.first());
  } else {
    // With multiple selection, the items "C:/a", "x.txt" and "y.txt" give "C:/a/x.txt" and
    // "C:/a/y.txt", and FileName becomes the first of them.
    QString dir = items.first();
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    for (int i = 1; i < items.size(); ++i)
      files_->Add(QFileInfo(items[i]).isAbsolute() ? items[i] : dir + items[i]);
  }
  fileName_ = files_->Strings(0);
}

bool TQelOpenDialog::DoExecute(TCommonDialogKind Kind) {
  // Files starts empty and is filled for good only after confirmation, so a cancelled dialog
  // leaves no earlier selection in it.
  files_->Clear();
  TDialogRequest request;
  request.Kind = Kind;
  request.Filter = filter_;
  request.FilterIndex = filterIndex_;
  const int bufferLength = options_.Contains(ofAllowMultiSelect) ? MultiFileBuffer : SingleFileBuffer;
  request.FileName = fileName_.left(bufferLength);
  request.InitialDir = (initialDir_.isEmpty() && ForceCurrentDirectory) ? QStringLiteral(".") : initialDir_;
  request.Title = title_;
  request.Flags = RequestFlags();
  request.FlagsEx = FlagsOf(optionsEx_, {0x1u});
  request.DefaultExt = defaultExt_;
  // An old-style dialog without a default extension borrows that of the current file name:
  // "report.txt" gives "txt".
  if (request.DefaultExt.isEmpty() && !(request.Flags & OFN_EXPLORER)) request.DefaultExt = QFileInfo(fileName_).suffix();
  if (request.Flags & OFN_EXPLORER) {
    const std::uint32_t flags = request.Flags;
    // Files and FileName are filled before OnCanClose is asked, so its handler can inspect the
    // pending choice. Files is emptied again because the dialog may stay open or be cancelled; the
    // confirmed answer fills it anew. Old-style dialogs get no such callback.
    request.FileOk = [this, flags](const QString& Buffer) {
      TakeFileNames(Buffer, flags);
      const bool canClose = DoCanClose();
      files_->Clear();
      return canClose;
    };
  }
  const TDialogAnswer answer = TaskModalDialog(request);
  if (!answer.Ok) return false;
  TakeFileNames(answer.Buffer, request.Flags);
  // These two options also report results: after confirmation they show what the dialog returned,
  // replacing what the caller had set.
  if (answer.Flags & OFN_EXTENSIONDIFFERENT) options_.Include(ofExtensionDifferent);
  else options_.Exclude(ofExtensionDifferent);
  if (answer.Flags & OFN_READONLY) options_.Include(ofReadOnly);
  else options_.Exclude(ofReadOnly);
  filterIndex_ = answer.FilterIndex;
  return true;
}

bool TQelOpenDialog::Execute() { return DoExecute(cdkOpen); }
bool TQelSaveDialog::Execute() { return DoExecute(cdkSave); }

// ---------------------------------------------------------------------------------------------
// Colour dialog

TQelColorDialog::TQelColorDialog(TComponent* AOwner)
    : TCustomDialog(AOwner), customColors_(std::make_unique<TStringList>()) {}

TQelColorDialog::~TQelColorDialog() = default;

bool TQelColorDialog::Execute() {
  TDialogRequest request;
  request.Kind = cdkColor;
  request.Color = ColorToRGB(color_);
  request.Flags = CC_RGBINIT | CC_ENABLEHOOK | FlagsOf(options_, ColorOptionFlags);
  if (!Template().isEmpty()) request.Flags |= CC_ENABLETEMPLATE;
  // The entries are parsed before TaskModalDialog runs, so a bad value raises without OnShow or
  // OnClose being fired. A missing or empty entry is sent as 0xFFFFFFFF.
  for (int i = 0; i < 16; ++i) {
    const QString value = customColors_->Values(CustomColorName(i));
    if (value.isEmpty()) {
      request.CustomColors[i] = TColor(0xFFFFFFFF);
      continue;
    }
    bool ok = false;
    request.CustomColors[i] = TColor(value.toUInt(&ok, 16));
    if (!ok) throw EConvertError(QStringLiteral("'$%1' is not a valid integer value").arg(value));
  }
  const TDialogAnswer answer = TaskModalDialog(request);
  if (!answer.Ok) return false;
  color_ = answer.Color;
  // Values are written as at least six hexadecimal digits, the form the loop above reads: 0xFF
  // becomes "0000ff".
  for (int i = 0; i < 16; ++i)
    customColors_->SetValues(CustomColorName(i), QString::asprintf("%.6x", unsigned(answer.CustomColors[i])));
  return true;
}

// ---------------------------------------------------------------------------------------------
// Font dialog

TQelFontDialog::TQelFontDialog(TComponent* AOwner) : TCustomDialog(AOwner), font_(std::make_unique<TFont>()) {}

TQelFontDialog::~TQelFontDialog() = default;

void TQelFontDialog::Apply(HWND Wnd) {
  if (OnApply) OnApply(this, Wnd);
}

// Weight is reduced to bold or not: anything above FW_NORMAL (400) counts as bold, so 500 does
// too. The style is rebuilt from nothing, which also clears styles that were switched off in the
// dialog.
void TQelFontDialog::TakeLogFont(const TLogFont& LogFont, bool CharSetChanged) {
  font_->SetName(LogFont.FaceName);
  font_->SetHeight(LogFont.Height);
  if (CharSetChanged) font_->SetCharset(LogFont.CharSet);
  TFontStyles style = 0;
  if (LogFont.Weight > FW_NORMAL) style |= FontStyleBit(fsBold);
  if (LogFont.Italic) style |= FontStyleBit(fsItalic);
  if (LogFont.Underline) style |= FontStyleBit(fsUnderline);
  if (LogFont.StrikeOut) style |= FontStyleBit(fsStrikeOut);
  font_->SetStyle(style);
}

bool TQelFontDialog::Execute() {
  static constexpr std::uint32_t DeviceFlags[] = {0x1, 0x2, 0x3};
  TDialogRequest request;
  request.Kind = cdkFont;
  request.Font = font_->LogFont();
  request.Color = font_->Color();
  request.Flags = DeviceFlags[device_] | CF_INITTOLOGFONTSTRUCT | CF_ENABLEHOOK | FlagsOf(options_, FontOptionFlags);
  // A handler is enough to show the Apply button, even without fdApplyButton in the options.
  if (OnApply) request.Flags |= CF_APPLY;
  if (!Template().isEmpty()) request.Flags |= CF_ENABLETEMPLATE;
  request.MinFontSize = minFontSize_;
  request.MaxFontSize = maxFontSize_;
  // A maximum below the minimum is no usable range, so the size limit is dropped even when
  // fdLimitSize is set.
  if (maxFontSize_ < minFontSize_) request.Flags &= ~CF_LIMITSIZE;
  // Apply writes straight into Font before the event fires, so its handler sees the new values;
  // they stay there even if the dialog is cancelled afterwards.
  request.Apply = [this](const TLogFont& LogFont, TColor Colour) {
    TakeLogFont(LogFont, true);
    font_->SetColor(Colour);
    Apply(nullptr);
  };
  // Taken before the dialog opens, because Apply may rename the font meanwhile. On confirmation
  // the character set is taken over if the service reports a change or the face differs from this
  // name, ignoring case; otherwise the font keeps its own.
  const QString faceBefore = font_->Name();
  const TDialogAnswer answer = TaskModalDialog(request);
  if (!answer.Ok) return false;
  const bool charSetChanged = answer.CharSetChanged || answer.Font.FaceName.compare(faceBefore, Qt::CaseInsensitive) != 0;
  TakeLogFont(answer.Font, charSetChanged);
  if (answer.ColorChanged) font_->SetColor(answer.Color);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Find dialog

TQelFindDialog::TQelFindDialog(TComponent* AOwner) : TCustomDialog(AOwner) {}

// The callback given to OpenFind holds this, so a dialog still open is closed before the object
// goes.
TQelFindDialog::~TQelFindDialog() {
  if (dialog_) CommonDialogService().CloseFind(dialog_);
}

bool TQelFindDialog::Execute() {
  // An open dialog is only raised; options and texts changed since it opened are not sent to it
  // here.
  if (dialog_) {
    CommonDialogService().BringToFront(dialog_);
    return true;
  }
  TDialogRequest request;
  request.Kind = cdkFind;
  request.Flags = FR_ENABLEHOOK | FlagsOf(options_, FindOptionFlags);
  if (!Template().isEmpty()) request.Flags |= FR_ENABLETEMPLATE;
  request.FindText = findText_;
  request.ReplaceText = replaceText_;
  request.Position = position_;
  dialog_ = CommonDialogService().OpenFind(request, [this](const TFindAction& Action) { MessageHook(Action); });
  if (dialog_) DoShow();
  return dialog_ != 0;
}

void TQelFindDialog::CloseDialog() {
  if (!dialog_) return;
  // Closing reports the end of the dialog only, not the last command given in it.
  const std::uint32_t settings = FlagsOf(options_, FindOptionFlags) & ~(FR_FINDNEXT | FR_REPLACE | FR_REPLACEALL);
  // MessageHook tests the find and replace bits before FR_DIALOGTERM, so a leftover command would
  // hide the termination. After a search, options of 0x9 (frDown and frFindNext) are masked to 0x1
  // and sent as 0x41. dialog_ is not reset here but in MessageHook.
  CommonDialogService().FindAction(dialog_, {settings | FR_DIALOGTERM, findText_, replaceText_});
}

void TQelFindDialog::MessageHook(const TFindAction& Action) {
  // Options and texts are refreshed before any event, so handlers read the current state. Replace
  // and replace-all share OnReplace; its handler can tell them apart by frReplaceAll in Options.
  options_ = OptionsOf<TFindOption>(Action.Flags, FindOptionFlags);
  SetFindText(Action.FindText);
  SetReplaceText(Action.ReplaceText);
  if (Action.Flags & FR_FINDNEXT) {
    Find();
  } else if (Action.Flags & (FR_REPLACE | FR_REPLACEALL)) {
    Replace();
  } else if (Action.Flags & FR_DIALOGTERM) {
    CommonDialogService().CloseFind(dialog_);
    // Reset before DoClose, so that an OnClose handler finds IsOpen false and may call Execute to
    // open a new dialog.
    dialog_ = 0;
    DoClose();
  }
}

void TQelFindDialog::Find() {
  if (OnFind) OnFind(this);
}

void TQelFindDialog::Replace() {
  if (OnReplace) OnReplace(this);
}

}  // namespace qel
