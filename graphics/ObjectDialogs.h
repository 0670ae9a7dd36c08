#pragma once
// The dialogs of embedded objects, built on the platform's forms: paste special (which form of
// the clipboard's content to put in), object properties (type, size, name and how the object
// shows) and change icon (the desktop's icon for the object's type, or a picture from a file,
// with a label). Each is shown modally; OK runs the dialog's action, and a failing action is
// told in a message box while the dialog stays open, so that nothing has changed. Cancel
// changes nothing. The containers of objects (the grid's OLE container, the rich text memo)
// say what is offered and what each action does.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/windows/Forms.h"

namespace qel {

class TBitmap;
class TButton;
class TCheckBox;
class TCustomEdit;
class TLabel;
class TOleObject;
class TRadioButton;

// The forms of the clipboard's content a container can take: an embedded object, a file as a
// package, a picture, rich text, plain text.
enum TPasteKind { pkEmbeddedObject, pkPackage, pkPicture, pkRichText, pkPlainText };

struct TPasteOffer {
  TPasteKind Kind;
  QString Text;  // as the dialog lists it
};

// Whether the clipboard holds a picture a picture class reads.
bool ClipboardHasPicture();

class TfrmPasteSpecial : public TForm {
 public:
  // Paste embeds the chosen form, as an icon when asked.
  using TPasteAction = std::function<void(TPasteKind Kind, bool Iconic)>;
  TfrmPasteSpecial(TComponent* AOwner, const std::vector<TPasteOffer>& Offers, TPasteAction Paste);

  // One radio button per offer, the first checked.
  const std::vector<TRadioButton*>& rbForms() const { return rbForms_; }
  TCheckBox* chkIcon() const { return chkIcon_; }
  TButton* btnOK() const { return btnOK_; }
  TButton* btnCancel() const { return btnCancel_; }

 private:
  void OkClick();
  std::vector<TPasteOffer> offers_;
  TPasteAction paste_;
  std::vector<TRadioButton*> rbForms_;
  TCheckBox* chkIcon_;
  TButton* btnOK_;
  TButton* btnCancel_;
};

// The icon an OK of the change-icon dialog chose, on white, of the icon's size.
using TIconAction = std::function<void(TBitmap& Icon)>;

class TfrmChangeIcon : public TForm {
 public:
  // Starts from the desktop's icon for Object's type (a page when the desktop has none) and
  // the object's label.
  TfrmChangeIcon(TComponent* AOwner, const TOleObject& Object, TIconAction Apply);
  ~TfrmChangeIcon() override;

  TRadioButton* rbDefault() const { return rbDefault_; }
  TRadioButton* rbFile() const { return rbFile_; }
  TCustomEdit* edtFile() const { return edtFile_; }
  TButton* btnBrowse() const { return btnBrowse_; }
  TCustomEdit* edtLabel() const { return edtLabel_; }
  TButton* btnOK() const { return btnOK_; }
  TButton* btnCancel() const { return btnCancel_; }

 private:
  void BrowseClick();
  void OkClick();
  std::unique_ptr<TBitmap> ChosenIcon();
  QString typeFile_;
  TIconAction apply_;
  TRadioButton* rbDefault_;
  TRadioButton* rbFile_;
  TCustomEdit* edtFile_;
  TButton* btnBrowse_;
  TCustomEdit* edtLabel_;
  TButton* btnOK_;
  TButton* btnCancel_;
};

class TfrmObjectProperties : public TForm {
 public:
  // Apply takes the aspect chosen and the icon chosen through Change Icon (nullptr when none).
  using TPropertiesAction = std::function<void(bool Iconic, TBitmap* Icon)>;
  TfrmObjectProperties(TComponent* AOwner, const TOleObject& Object, const QString& Name, int DataSize,
                       bool Iconic, TPropertiesAction Apply);
  ~TfrmObjectProperties() override;

  TLabel* lblType() const { return lblType_; }
  TLabel* lblSize() const { return lblSize_; }
  TLabel* lblName() const { return lblName_; }
  TRadioButton* rbContent() const { return rbContent_; }
  TRadioButton* rbIcon() const { return rbIcon_; }
  TButton* btnChangeIcon() const { return btnChangeIcon_; }
  TButton* btnOK() const { return btnOK_; }
  TButton* btnCancel() const { return btnCancel_; }

 private:
  void ChangeIconClick();
  void OkClick();
  const TOleObject& object_;
  TPropertiesAction apply_;
  std::unique_ptr<TBitmap> icon_;
  TLabel* lblType_;
  TLabel* lblSize_;
  TLabel* lblName_;
  TRadioButton* rbContent_;
  TRadioButton* rbIcon_;
  TButton* btnChangeIcon_;
  TButton* btnOK_;
  TButton* btnCancel_;
};

}  // namespace qel
