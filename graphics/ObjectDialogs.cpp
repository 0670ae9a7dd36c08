/*
 * Builds the insert, paste special, change icon and properties dialogs in code, with controls at
 * fixed positions. Each form stores the callback its caller gave it; the OK button leads through
 * the form's OkClick to RunAction, which calls it and lets the form close with mrOk if no
 * EQelError came out. The callbacks do the work on the object, so the forms mostly gather choices.
 * The properties form opens the change icon form on top of itself, keeps the icon chosen there
 * until its own OK, and passes link changes to IOleUILinkInfo before it runs its callback.
 */
#include "graphics/ObjectDialogs.h"

#include "graphics/DialogLayout.h"
#include "graphics/OleObject.h"
#include "graphics/QelDialogs.h"
#include "platform/controls/GroupBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Picture.h"
#include "platform/services/Clipboard.h"
#include "platform/services/MessageBoxes.h"
#include "platform/windows/DesktopIcons.h"

namespace qel {

namespace {

constexpr int DialogWidth = 360;
constexpr int ButtonHeight = 23;
constexpr int RowHeight = 22;
constexpr int DesktopIconSize = 32;
constexpr int LinkPageTop = 140, LinkPageHeight = 128;
// Descriptions and patterns alternate, parted by bars, and the first description repeats its
// patterns, so a new extension has to be added in both places.
const QString SPictureFilter =
    QStringLiteral("Pictures (*.bmp;*.gif;*.jpg;*.jpeg;*.png;*.emf;*.wmf)|*.bmp;*.gif;*.jpg;*.jpeg;*.png;*.emf;*.wmf|"
                   "All files (*.*)|*.*");

// OK buttons run their dialog's action before they close it.
TButton* AddActionButton(TForm& Form, int Top, const std::function<void()>& Action) {
  TButton* button = AddDialogButton(Form, true, DialogWidth - 170, Top, ButtonHeight);
  // With mrNone the click itself does not end the modal loop; RunAction sets mrOk once the action
  // has succeeded.
  button->SetModalResult(mrNone);
  // Action is captured by value, because the reference passed in may be gone by the time the
  // button is clicked.
  button->OnClick = [Action](TObject*) { Action(); };
  return button;
}

TRadioButton* AddRadio(TWinControl& Parent, int Left, int Top, const QString& Caption) {
  // The button reaches to 8 short of the parent's right edge: at Left 16 in a parent 360 wide it
  // is 336 wide. A caller that puts something else on the same row must narrow it afterwards.
  auto* radio = AddControl<TRadioButton>(Parent, Left, Top, Parent.ClientWidth() - Left - 8, 17);
  radio->SetCaption(Caption);
  return radio;
}

// Runs the dialog's action; on success the dialog closes with OK, a failure is shown and the
// dialog stays.
void RunAction(TForm& Form, const std::function<void()>& Action) {
  // mrOk is set after Action returns, so a throw skips it and the form stays open. Exceptions not
  // derived from EQelError pass through to the caller.
  try {
    Action();
    Form.SetModalResult(mrOk);
  } catch (const EQelError& e) {
    MessageBox(Form.Handle(), e.Message(), Form.Caption(), MB_OK | MB_ICONSTOP);
  }
}

// The file named in Edit, when the open dialog, starting from it (and showing the files Filter
// names, when given), chose one.
bool BrowseForFile(TCustomEdit& Edit, const QString& Filter = {}) {
  TQelOpenDialog dialog(nullptr);
  // Without a filter the dialog keeps its own default.
  if (!Filter.isEmpty()) dialog.SetFilter(Filter);
  dialog.SetFileName(Edit.Text());
  // A cancelled dialog leaves the text of Edit alone, and the false tells callers not to switch
  // their radio button.
  if (!dialog.Execute()) return false;
  Edit.SetText(dialog.FileName());
  return true;
}

}  // namespace

// Looks at the list of formats, not at the data, and stops at the first one TPicture supports;
// true therefore does not promise that the picture will load.
bool ClipboardHasPicture() {
  for (TClipboardFormat format : Clipboard()->Formats()) {
    if (TPicture::SupportsClipboardFormat(format)) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Insert object

TfrmInsertObject::TfrmInsertObject(TComponent* AOwner, TInsertAction Insert)
    : TForm(AOwner), insert_(std::move(Insert)) {
  SetUpDialog(*this, DialogWidth, 176, QStringLiteral("Insert Object"));
  rbCreateNew_ = AddRadio(*this, 16, 10, QStringLiteral("Create new (this needs an object server)"));
  rbCreateNew_->SetEnabled(false);
  rbCreateFromFile_ = AddRadio(*this, 16, 34, QStringLiteral("Create from file:"));
  rbCreateFromFile_->SetChecked(true);
  edtFile_ = AddControl<TCustomEdit>(*this, 32, 56, DialogWidth - 130);
  btnBrowse_ = AddControl<TButton>(*this, DialogWidth - 90, 55, 82, ButtonHeight);
  btnBrowse_->SetCaption(QStringLiteral("Browse..."));
  btnBrowse_->OnClick = [this](TObject*) { BrowseClick(); };
  chkLink_ = AddControl<TCheckBox>(*this, 32, 86, DialogWidth - 40, 17);
  chkLink_->SetCaption(QStringLiteral("Link (the object shows the file as it is, not a copy)"));
  chkIcon_ = AddControl<TCheckBox>(*this, 32, 110, DialogWidth - 40, 17);
  chkIcon_->SetCaption(QStringLiteral("Display as icon"));
  btnOK_ = AddActionButton(*this, 145, [this] { OkClick(); });
  btnCancel_ = AddDialogButton(*this, false, DialogWidth - 85, 145, ButtonHeight);
}

void TfrmInsertObject::BrowseClick() {
  if (BrowseForFile(*edtFile_)) rbCreateFromFile_->SetChecked(true);
}

// The radio buttons are not consulted, since Create new is disabled and a file is the one choice
// left. The check for an empty name sits inside the action so that its exception is shown by
// RunAction like any failure of insert_.
void TfrmInsertObject::OkClick() {
  RunAction(*this, [this] {
    const QString file = edtFile_->Text().trimmed();
    if (file.isEmpty()) throw EOleError(QStringLiteral("Type or choose the file to insert"));
    insert_(file, chkLink_->Checked(), chkIcon_->Checked());
  });
}

// ---------------------------------------------------------------------------------------------
// Paste special

TfrmPasteSpecial::TfrmPasteSpecial(TComponent* AOwner, const std::vector<TPasteOffer>& Offers, TPasteAction Paste)
    : TForm(AOwner), offers_(Offers), paste_(std::move(Paste)) {
  // The form grows by one row per offer: three offers put the icon box at 32 + 66 + 6 = 104, the
  // buttons at 138, and make the height 138 + 23 + 8 = 169.
  const int count = static_cast<int>(offers_.size());
  const int iconTop = 32 + RowHeight * count + 6;
  const int buttonTop = iconTop + 34;
  SetUpDialog(*this, DialogWidth, buttonTop + ButtonHeight + 8, QStringLiteral("Paste Special"));
  AddLabel(*this, 8, 10, QStringLiteral("Paste the clipboard's content as:"));
  // rbForms_[i] must stay in step with offers_[i], because OkClick finds the chosen kind by the
  // button's index.
  for (int i = 0; i < count; ++i) rbForms_.push_back(AddRadio(*this, 16, 32 + RowHeight * i, offers_[i].Text));
  // The guard matters for an empty list, where front() would be undefined; OkClick then finds no
  // checked button and runs nothing.
  if (!rbForms_.empty()) rbForms_.front()->SetChecked(true);
  chkIcon_ = AddControl<TCheckBox>(*this, 16, iconTop, DialogWidth - 24, 17);
  chkIcon_->SetCaption(QStringLiteral("Display as icon"));
  btnOK_ = AddActionButton(*this, buttonTop, [this] { OkClick(); });
  btnCancel_ = AddDialogButton(*this, false, DialogWidth - 85, buttonTop, ButtonHeight);
}

void TfrmPasteSpecial::OkClick() {
  for (size_t i = 0; i < rbForms_.size(); ++i) {
    if (rbForms_[i]->Checked()) {
      // Capturing by reference is enough here, as RunAction calls the lambda before it returns and
      // i is still in scope.
      RunAction(*this, [&] { paste_(offers_[i].Kind, chkIcon_->Checked()); });
      return;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Change icon

TfrmChangeIcon::TfrmChangeIcon(TComponent* AOwner, const TOleObject& Object, TIconAction Apply)
    : TForm(AOwner), typeFile_(Object.IsPackage() ? Object.PackageFileName() : QString()), apply_(std::move(Apply)) {
  // Object is read during construction and not kept: the package's file name is already in
  // typeFile_, which stays empty for an object that is not a package, and the label is copied into
  // edtLabel_ below.
  SetUpDialog(*this, DialogWidth, 176, QStringLiteral("Change Icon"));
  rbDefault_ = AddRadio(*this, 16, 10, QStringLiteral("The desktop's icon for this type of object"));
  rbDefault_->SetChecked(true);
  rbFile_ = AddRadio(*this, 16, 34, QStringLiteral("A picture from a file:"));
  edtFile_ = AddControl<TCustomEdit>(*this, 32, 56, DialogWidth - 130);
  btnBrowse_ = AddControl<TButton>(*this, DialogWidth - 90, 55, 82, ButtonHeight);
  btnBrowse_->SetCaption(QStringLiteral("Browse..."));
  btnBrowse_->OnClick = [this](TObject*) { BrowseClick(); };
  AddLabel(*this, 16, 102, QStringLiteral("Label:"));
  edtLabel_ = AddControl<TCustomEdit>(*this, 70, 99, DialogWidth - 78);
  edtLabel_->SetText(Object.IconLabel());
  btnOK_ = AddActionButton(*this, 145, [this] { OkClick(); });
  btnCancel_ = AddDialogButton(*this, false, DialogWidth - 85, 145, ButtonHeight);
}

TfrmChangeIcon::~TfrmChangeIcon() = default;

void TfrmChangeIcon::BrowseClick() {
  if (BrowseForFile(*edtFile_, SPictureFilter)) rbFile_->SetChecked(true);
}

// Both choices end in ObjectIconPicture with the label as typed. A missing, unreadable or empty
// picture file is reported by throwing EOleError, so apply_ is not reached.
std::unique_ptr<TBitmap> TfrmChangeIcon::ChosenIcon() {
  if (!rbFile_->Checked()) {
    std::unique_ptr<TBitmap> glyph = DesktopFileIcon(typeFile_, DesktopIconSize);
    return ObjectIconPicture(glyph.get(), edtLabel_->Text());
  }
  const QString file = edtFile_->Text().trimmed();
  if (file.isEmpty()) throw EOleError(QStringLiteral("Choose the picture file the icon comes from"));
  TPicture picture;
  try {
    picture.LoadFromFile(file);
  } catch (const EQelError& e) {
    // The two-argument arg() fills both places in one pass, so a file name that itself contains
    // "%2" is not filled in again.
    throw EOleError(QStringLiteral("No icon can be read from \"%1\": %2").arg(file, e.Message()));
  }
  // A load that throws nothing can still leave no graphic or an empty one, so this is tested
  // before the graphic is drawn from.
  if (!picture.Graphic() || picture.Graphic()->Empty())
    throw EOleError(QStringLiteral("The picture \"%1\" is empty").arg(file));
  return ObjectIconPicture(picture.Graphic(), edtLabel_->Text());
}

void TfrmChangeIcon::OkClick() {
  RunAction(*this, [this] {
    // The bitmap lives until the end of this lambda. apply_ gets a reference to it and must copy
    // what it wants to keep, as ChangeIconClick does.
    std::unique_ptr<TBitmap> icon = ChosenIcon();
    apply_(*icon);
  });
}

// ---------------------------------------------------------------------------------------------
// Object properties

TfrmObjectProperties::TfrmObjectProperties(TComponent* AOwner, const TOleObject& Object, const QString& Name,
                                           int DataSize, bool Iconic, TPropertiesAction Apply,
                                           IOleUILinkInfo* LinkInfo)
    : TForm(AOwner), object_(Object), apply_(std::move(Apply)), linkInfo_(LinkInfo) {
  // With a link the buttons move below the link page, to 140 + 128 + 8 = 276, and the form's
  // height becomes 276 + 23 + 8 = 307. The form keeps a reference to Object and the bare LinkInfo
  // pointer, so both must outlive it.
  const int buttonTop = LinkInfo ? LinkPageTop + LinkPageHeight + 8 : 145;
  SetUpDialog(*this, DialogWidth, buttonTop + ButtonHeight + 8, QStringLiteral("Object Properties"));
  const QString type = Object.IsPackage()
                           ? QStringLiteral("%1 (%2)").arg(Object.UserType(), Object.PackageFileName())
                           : Object.UserType();
  AddLabel(*this, 8, 10, QStringLiteral("Type:"));
  lblType_ = AddLabel(*this, 80, 10, type);
  AddLabel(*this, 8, 30, QStringLiteral("Size:"));
  // The format groups the thousands and still prints a digit for zero: 12345 shows as "12,345
  // bytes" where the separator is a comma.
  lblSize_ = AddLabel(*this, 80, 30, QStringLiteral("%1 bytes").arg(FormatFloat(QStringLiteral("#,##0"), DataSize)));
  AddLabel(*this, 8, 50, QStringLiteral("Name:"));
  lblName_ = AddLabel(*this, 80, 50, Name);
  rbContent_ = AddRadio(*this, 16, 80, QStringLiteral("Display as content"));
  rbIcon_ = AddRadio(*this, 16, 104, QStringLiteral("Display as icon"));
  // AddRadio stretched both buttons to the right edge; at 170 wide they end at 186, clear of the
  // Change Icon button that starts at 232.
  rbContent_->SetWidth(170);
  rbIcon_->SetWidth(170);
  (Iconic ? rbIcon_ : rbContent_)->SetChecked(true);
  btnChangeIcon_ = AddControl<TButton>(*this, DialogWidth - 128, 100, 120, ButtonHeight);
  btnChangeIcon_->SetCaption(QStringLiteral("Change Icon..."));
  btnChangeIcon_->OnClick = [this](TObject*) { ChangeIconClick(); };
  // Without LinkInfo the page's control pointers keep the nullptr of their declarations, and
  // OkClick skips ApplyLink, which reads those controls.
  if (LinkInfo) AddLinkPage();
  btnOK_ = AddActionButton(*this, buttonTop, [this] { OkClick(); });
  btnCancel_ = AddDialogButton(*this, false, DialogWidth - 85, buttonTop, ButtonHeight);
}

// Defined here, where TBitmap is a complete type: the header only declares it, and destroying the
// unique_ptr in icon_ needs the full class.
TfrmObjectProperties::~TfrmObjectProperties() = default;

// The page of the first link: its source and type, how it follows its source, and the buttons
// that act on it at once.
void TfrmObjectProperties::AddLinkPage() {
  // One link is handled: asking for the link after 0 gives the first. source_ and updateOptions_
  // record what the link has now, and ApplyLink compares the controls with them to see what
  // changed.
  link_ = linkInfo_->GetNextLink(0);
  QString fullType, shortType;
  std::uint32_t fileLength = 0;
  bool available = false;
  linkInfo_->GetLinkSource(link_, source_, fileLength, fullType, shortType, available);
  linkInfo_->GetLinkUpdateOptions(link_, updateOptions_);
  grpLink_ = AddControl<TGroupBox>(*this, 8, LinkPageTop, DialogWidth - 16, LinkPageHeight);
  grpLink_->SetCaption(QStringLiteral("Link"));
  TGroupBox& page = *grpLink_;
  // Positions from here on are relative to the group box, 360 - 16 = 344 wide: the source field
  // spans 60 to 224 and its button 230 to 336.
  const int width = page.Width();
  AddLabel(page, 8, 23, QStringLiteral("Source:"));
  edtSource_ = AddControl<TCustomEdit>(page, 60, 20, width - 180);
  edtSource_->SetText(source_);
  btnChangeSource_ = AddControl<TButton>(page, width - 114, 19, 106, ButtonHeight);
  btnChangeSource_->SetCaption(QStringLiteral("Change Source..."));
  btnChangeSource_->OnClick = [this](TObject*) { ChangeSourceClick(); };
  AddLabel(page, 8, 50, QStringLiteral("Type:"));
  lblLinkType_ = AddLabel(page, 60, 50, available ? fullType : QStringLiteral("%1 (the file is missing)").arg(fullType));
  AddLabel(page, 8, 72, QStringLiteral("Update:"));
  rbAutomatic_ = AddRadio(page, 60, 72, QStringLiteral("Automatic"));
  rbManual_ = AddRadio(page, 170, 72, QStringLiteral("Manual"));
  // Narrowed to end at 160, because Manual starts on the same row at 170. An update option other
  // than OLEUPDATE_ONCALL shows as Automatic.
  rbAutomatic_->SetWidth(100);
  (updateOptions_ == OLEUPDATE_ONCALL ? rbManual_ : rbAutomatic_)->SetChecked(true);
  // Makes one button of the bottom row; at 100 wide, the lefts 8, 116 and 224 leave gaps of 8.
  // Click is copied into the handler, which outlives this function.
  const auto button = [&](int Left, const QString& Caption, const std::function<void()>& Click) {
    auto* made = AddControl<TButton>(page, Left, 96, 100, ButtonHeight);
    made->SetCaption(Caption);
    made->OnClick = [Click](TObject*) { Click(); };
    return made;
  };
  // These three call the holder directly, not through RunAction, so they leave the form open and
  // Cancel does not undo them. They act on the link as it stands; a source typed in edtSource_
  // reaches it in ApplyLink.
  btnOpenSource_ = button(8, QStringLiteral("Open Source"), [this] { linkInfo_->OpenLinkSource(link_); });
  btnUpdateNow_ = button(116, QStringLiteral("Update Now"), [this] { linkInfo_->UpdateLink(link_, true, false); });
  btnBreakLink_ = button(224, QStringLiteral("Break Link"), [this] { linkInfo_->CancelLink(link_); });
}

// The icon chosen waits for OK, so that Cancel still changes nothing.
void TfrmObjectProperties::ChangeIconClick() {
  TfrmChangeIcon dialog(nullptr, object_, [this](TBitmap& Icon) {
    // Icon belongs to the inner dialog and is destroyed when its action returns, hence the copy. A
    // second choice replaces the first.
    icon_ = std::make_unique<TBitmap>();
    icon_->Assign(&Icon);
  });
  // mrOk means that the callback above ran, so icon_ is set whenever this switches the object to
  // icon display.
  if (dialog.ShowModal() == mrOk) rbIcon_->SetChecked(true);
}

// Changes the text field alone; the link is bound to the new source when OK runs ApplyLink.
void TfrmObjectProperties::ChangeSourceClick() { BrowseForFile(*edtSource_); }

// The link changes first: a source it refuses leaves the whole object as it was.
void TfrmObjectProperties::OkClick() {
  // ApplyLink has already told the user why it failed, so returning without a modal result keeps
  // the form open and leaves apply_ uncalled.
  if (linkInfo_ && !ApplyLink()) return;
  // The form keeps ownership of the icon. It is passed even if the user went back to content
  // display after choosing it.
  RunAction(*this, [this] { apply_(rbIcon_->Checked(), icon_.get()); });
}

bool TfrmObjectProperties::ApplyLink() {
  const QString source = edtSource_->Text().trimmed();
  // An untouched source is not bound again, so changing just the update option does not fail over
  // a file that is missing.
  if (source != source_) {
    std::uint32_t eaten = 0;
    // The whole text counts as the file name, hence its full length. Failures are negative
    // HRESULTs; no message is shown here because SetLinkSource tells the user itself.
    if (linkInfo_->SetLinkSource(link_, source, static_cast<std::uint32_t>(source.size()), eaten, true) < 0)
      return false;
    // Recorded at once: if a later step fails and the user presses OK again, the source already
    // accepted is not bound a second time.
    source_ = source;
  }
  const std::uint32_t options = rbManual_->Checked() ? OLEUPDATE_ONCALL : OLEUPDATE_ALWAYS;
  if (options != updateOptions_) {
    if (linkInfo_->SetLinkUpdateOptions(link_, options) < 0) {
      MessageBox(Handle(), QStringLiteral("The link's updating cannot be changed"), Caption(), MB_OK | MB_ICONSTOP);
      return false;
    }
    updateOptions_ = options;
  }
  return true;
}

}  // namespace qel
