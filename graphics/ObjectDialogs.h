#pragma once
// The dialogs of embedded objects, built on the platform's forms: insert object (a file,
// embedded or linked), paste special (which form of the clipboard's content to put in), object
// properties (type, size, name and how the object shows, and for a linked object its link) and
// change icon (the desktop's icon for the object's type, or a picture from a file, with a
// label). Each is shown modally; OK runs the dialog's action, and a failing action is told in a
// message box while the dialog stays open, so that nothing has changed. Cancel changes nothing.
// The containers of objects (the grid's OLE container, the rich text memo) say what is offered
// and what each action does.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/windows/Forms.h"
#include "platform/windows/Messages.h"

namespace qel {

class TBitmap;
class TButton;
class TCheckBox;
class TCustomEdit;
class TGroupBox;
class TLabel;
class TOleObject;
class TRadioButton;

// The forms of the clipboard's content a container can take: an embedded object, a file as a
// package, a picture, rich text (with its objects, or each of them a space), plain text, a link
// to a file.
enum TPasteKind { pkEmbeddedObject, pkPackage, pkPicture, pkRichText, pkPlainText, pkLinkSource, pkRichTextWithoutObjects };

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

class TfrmInsertObject : public TForm {
 public:
  // Insert takes the file named, whether to link to it rather than embed a copy, and whether
  // to show the object as an icon.
  using TInsertAction = std::function<void(const QString& FileName, bool Link, bool Iconic)>;
  // New objects of a class need an object server: their choice shows, unavailable, and the
  // dialog opens on a file.
  TfrmInsertObject(TComponent* AOwner, TInsertAction Insert);

  TRadioButton* rbCreateNew() const { return rbCreateNew_; }
  TRadioButton* rbCreateFromFile() const { return rbCreateFromFile_; }
  TCustomEdit* edtFile() const { return edtFile_; }
  TButton* btnBrowse() const { return btnBrowse_; }
  TCheckBox* chkLink() const { return chkLink_; }
  TCheckBox* chkIcon() const { return chkIcon_; }
  TButton* btnOK() const { return btnOK_; }
  TButton* btnCancel() const { return btnCancel_; }

 private:
  void BrowseClick();
  void OkClick();
  TInsertAction insert_;
  TRadioButton* rbCreateNew_;
  TRadioButton* rbCreateFromFile_;
  TCustomEdit* edtFile_;
  TButton* btnBrowse_;
  TCheckBox* chkLink_;
  TCheckBox* chkIcon_;
  TButton* btnOK_;
  TButton* btnCancel_;
};

// What the link page of the object-properties dialog asks of the holder of a linked object.
// Links are named by numbers the holder gives, 0 naming none.
class IOleUILinkInfo {
 public:
  virtual ~IOleUILinkInfo() = default;
  // The link after Link, the first for 0; 0 after the last.
  virtual std::uintptr_t GetNextLink(std::uintptr_t Link) = 0;
  // OLEUPDATE_ALWAYS or OLEUPDATE_ONCALL.
  virtual HRESULT SetLinkUpdateOptions(std::uintptr_t Link, std::uint32_t Options) = 0;
  virtual HRESULT GetLinkUpdateOptions(std::uintptr_t Link, std::uint32_t& Options) = 0;
  // Binds the link to the source DisplayName, whose first LenFileName characters name its file;
  // Eaten answers how many characters were taken. A source that cannot be bound is told to the
  // user here and answered with a failure.
  virtual HRESULT SetLinkSource(std::uintptr_t Link, const QString& DisplayName, std::uint32_t LenFileName,
                                std::uint32_t& Eaten, bool ValidateSource) = 0;
  virtual HRESULT GetLinkSource(std::uintptr_t Link, QString& DisplayName, std::uint32_t& LenFileName,
                                QString& FullLinkType, QString& ShortLinkType, bool& SourceAvailable) = 0;
  virtual HRESULT OpenLinkSource(std::uintptr_t Link) = 0;
  virtual HRESULT UpdateLink(std::uintptr_t Link, bool ErrorMessage, bool ErrorReconnect) = 0;
  // Turning the link into an embedded copy of its source.
  virtual HRESULT CancelLink(std::uintptr_t Link) = 0;
  // The time of the last update, as a count of 100-nanosecond steps since 1601.
  virtual HRESULT GetLastUpdate(std::uintptr_t Link, std::int64_t& LastUpdate) = 0;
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
  // With LinkInfo the dialog has a link page for its first link: its source, which a new one
  // typed or chosen through Change Source replaces on OK, its type, whether it follows its
  // source at once or on Update Now (set on OK too), and Open Source, Update Now and Break Link,
  // which act at once.
  TfrmObjectProperties(TComponent* AOwner, const TOleObject& Object, const QString& Name, int DataSize,
                       bool Iconic, TPropertiesAction Apply, IOleUILinkInfo* LinkInfo = nullptr);
  ~TfrmObjectProperties() override;

  TLabel* lblType() const { return lblType_; }
  TLabel* lblSize() const { return lblSize_; }
  TLabel* lblName() const { return lblName_; }
  TRadioButton* rbContent() const { return rbContent_; }
  TRadioButton* rbIcon() const { return rbIcon_; }
  TButton* btnChangeIcon() const { return btnChangeIcon_; }
  TButton* btnOK() const { return btnOK_; }
  TButton* btnCancel() const { return btnCancel_; }
  // The link page; nullptr without a link.
  TGroupBox* grpLink() const { return grpLink_; }
  TCustomEdit* edtSource() const { return edtSource_; }
  TButton* btnChangeSource() const { return btnChangeSource_; }
  TLabel* lblLinkType() const { return lblLinkType_; }
  TRadioButton* rbAutomatic() const { return rbAutomatic_; }
  TRadioButton* rbManual() const { return rbManual_; }
  TButton* btnOpenSource() const { return btnOpenSource_; }
  TButton* btnUpdateNow() const { return btnUpdateNow_; }
  TButton* btnBreakLink() const { return btnBreakLink_; }

 private:
  void AddLinkPage();
  void ChangeIconClick();
  void ChangeSourceClick();
  void OkClick();
  // Gives the link the source and update option chosen; false, the user told why, when it
  // refuses one.
  bool ApplyLink();
  const TOleObject& object_;
  TPropertiesAction apply_;
  IOleUILinkInfo* linkInfo_;
  std::uintptr_t link_ = 0;
  QString source_;
  std::uint32_t updateOptions_ = 0;
  std::unique_ptr<TBitmap> icon_;
  TLabel* lblType_;
  TLabel* lblSize_;
  TLabel* lblName_;
  TRadioButton* rbContent_;
  TRadioButton* rbIcon_;
  TButton* btnChangeIcon_;
  TButton* btnOK_;
  TButton* btnCancel_;
  TGroupBox* grpLink_ = nullptr;
  TCustomEdit* edtSource_ = nullptr;
  TButton* btnChangeSource_ = nullptr;
  TLabel* lblLinkType_ = nullptr;
  TRadioButton* rbAutomatic_ = nullptr;
  TRadioButton* rbManual_ = nullptr;
  TButton* btnOpenSource_ = nullptr;
  TButton* btnUpdateNow_ = nullptr;
  TButton* btnBreakLink_ = nullptr;
};

}  // namespace qel
