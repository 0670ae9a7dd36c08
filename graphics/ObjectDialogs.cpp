#include "graphics/ObjectDialogs.h"

#include "graphics/DialogLayout.h"
#include "graphics/OleObject.h"
#include "graphics/QelDialogs.h"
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
const QString SPictureFilter =
    QStringLiteral("Pictures (*.bmp;*.gif;*.jpg;*.jpeg;*.png;*.emf;*.wmf)|*.bmp;*.gif;*.jpg;*.jpeg;*.png;*.emf;*.wmf|"
                   "All files (*.*)|*.*");

// OK buttons run their dialog's action before they close it.
TButton* AddActionButton(TForm& Form, int Top, const std::function<void()>& Action) {
  TButton* button = AddDialogButton(Form, true, DialogWidth - 170, Top, ButtonHeight);
  button->SetModalResult(mrNone);
  button->OnClick = [Action](TObject*) { Action(); };
  return button;
}

TRadioButton* AddRadio(TForm& Form, int Left, int Top, const QString& Caption) {
  auto* radio = AddControl<TRadioButton>(Form, Left, Top, DialogWidth - Left - 8, 17);
  radio->SetCaption(Caption);
  return radio;
}

// Runs the dialog's action; on success the dialog closes with OK, a failure is shown and the
// dialog stays.
void RunAction(TForm& Form, const std::function<void()>& Action) {
  try {
    Action();
    Form.SetModalResult(mrOk);
  } catch (const EQelError& e) {
    MessageBox(Form.Handle(), e.Message(), Form.Caption(), MB_OK | MB_ICONSTOP);
  }
}

}  // namespace

bool ClipboardHasPicture() {
  for (TClipboardFormat format : Clipboard()->Formats()) {
    if (TPicture::SupportsClipboardFormat(format)) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Paste special

TfrmPasteSpecial::TfrmPasteSpecial(TComponent* AOwner, const std::vector<TPasteOffer>& Offers, TPasteAction Paste)
    : TForm(AOwner), offers_(Offers), paste_(std::move(Paste)) {
  const int count = static_cast<int>(offers_.size());
  const int iconTop = 32 + RowHeight * count + 6;
  const int buttonTop = iconTop + 34;
  SetUpDialog(*this, DialogWidth, buttonTop + ButtonHeight + 8, QStringLiteral("Paste Special"));
  AddLabel(*this, 8, 10, QStringLiteral("Paste the clipboard's content as:"));
  for (int i = 0; i < count; ++i) rbForms_.push_back(AddRadio(*this, 16, 32 + RowHeight * i, offers_[i].Text));
  if (!rbForms_.empty()) rbForms_.front()->SetChecked(true);
  chkIcon_ = AddControl<TCheckBox>(*this, 16, iconTop, DialogWidth - 24, 17);
  chkIcon_->SetCaption(QStringLiteral("Display as icon"));
  btnOK_ = AddActionButton(*this, buttonTop, [this] { OkClick(); });
  btnCancel_ = AddDialogButton(*this, false, DialogWidth - 85, buttonTop, ButtonHeight);
}

void TfrmPasteSpecial::OkClick() {
  for (size_t i = 0; i < rbForms_.size(); ++i) {
    if (rbForms_[i]->Checked()) {
      RunAction(*this, [&] { paste_(offers_[i].Kind, chkIcon_->Checked()); });
      return;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Change icon

TfrmChangeIcon::TfrmChangeIcon(TComponent* AOwner, const TOleObject& Object, TIconAction Apply)
    : TForm(AOwner), typeFile_(Object.IsPackage() ? Object.PackageFileName() : QString()), apply_(std::move(Apply)) {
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
  TQelOpenDialog dialog(nullptr);
  dialog.SetFilter(SPictureFilter);
  dialog.SetFileName(edtFile_->Text());
  if (!dialog.Execute()) return;
  edtFile_->SetText(dialog.FileName());
  rbFile_->SetChecked(true);
}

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
    throw EOleError(QStringLiteral("No icon can be read from \"%1\": %2").arg(file, e.Message()));
  }
  if (!picture.Graphic() || picture.Graphic()->Empty())
    throw EOleError(QStringLiteral("The picture \"%1\" is empty").arg(file));
  return ObjectIconPicture(picture.Graphic(), edtLabel_->Text());
}

void TfrmChangeIcon::OkClick() {
  RunAction(*this, [this] {
    std::unique_ptr<TBitmap> icon = ChosenIcon();
    apply_(*icon);
  });
}

// ---------------------------------------------------------------------------------------------
// Object properties

TfrmObjectProperties::TfrmObjectProperties(TComponent* AOwner, const TOleObject& Object, const QString& Name,
                                           int DataSize, bool Iconic, TPropertiesAction Apply)
    : TForm(AOwner), object_(Object), apply_(std::move(Apply)) {
  SetUpDialog(*this, DialogWidth, 176, QStringLiteral("Object Properties"));
  const QString type = Object.IsPackage()
                           ? QStringLiteral("%1 (%2)").arg(Object.UserType(), Object.PackageFileName())
                           : Object.UserType();
  AddLabel(*this, 8, 10, QStringLiteral("Type:"));
  lblType_ = AddLabel(*this, 80, 10, type);
  AddLabel(*this, 8, 30, QStringLiteral("Size:"));
  lblSize_ = AddLabel(*this, 80, 30, QStringLiteral("%1 bytes").arg(FormatFloat(QStringLiteral("#,##0"), DataSize)));
  AddLabel(*this, 8, 50, QStringLiteral("Name:"));
  lblName_ = AddLabel(*this, 80, 50, Name);
  rbContent_ = AddRadio(*this, 16, 80, QStringLiteral("Display as content"));
  rbIcon_ = AddRadio(*this, 16, 104, QStringLiteral("Display as icon"));
  rbContent_->SetWidth(170);
  rbIcon_->SetWidth(170);
  (Iconic ? rbIcon_ : rbContent_)->SetChecked(true);
  btnChangeIcon_ = AddControl<TButton>(*this, DialogWidth - 128, 100, 120, ButtonHeight);
  btnChangeIcon_->SetCaption(QStringLiteral("Change Icon..."));
  btnChangeIcon_->OnClick = [this](TObject*) { ChangeIconClick(); };
  btnOK_ = AddActionButton(*this, 145, [this] { OkClick(); });
  btnCancel_ = AddDialogButton(*this, false, DialogWidth - 85, 145, ButtonHeight);
}

TfrmObjectProperties::~TfrmObjectProperties() = default;

// The icon chosen waits for OK, so that Cancel still changes nothing.
void TfrmObjectProperties::ChangeIconClick() {
  TfrmChangeIcon dialog(nullptr, object_, [this](TBitmap& Icon) {
    icon_ = std::make_unique<TBitmap>();
    icon_->Assign(&Icon);
  });
  if (dialog.ShowModal() == mrOk) rbIcon_->SetChecked(true);
}

void TfrmObjectProperties::OkClick() {
  RunAction(*this, [this] { apply_(rbIcon_->Checked(), icon_.get()); });
}

}  // namespace qel
