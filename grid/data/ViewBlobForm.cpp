/*
 * Shows one blob field in a dockable tool window, choosing by content among four controls that
 * share the client area. ShowField points the data source at the field's data set and brings up
 * the fitting control; menu and double-click handlers then load a file into that field or save it
 * out. They all work through field_, which the data link resets by way of Clear once the data set
 * is no longer active, so the handlers test it before use.
 */
#include "grid/data/ViewBlobForm.h"

#include "foundation/QelConsts.h"
#include "graphics/QelDialogs.h"
#include "grid/data/BlobPictures.h"
#include "grid/model/PictureSniff.h"
#include "platform/controls/DBCtrls.h"
#include "platform/core/Files.h"
#include "platform/core/Streams.h"
#include "platform/drawing/Picture.h"
#include "platform/services/MessageBoxes.h"
#include "platform/windows/ExtCtrls.h"
#include "platform/windows/Menus.h"

namespace qel {
namespace {

// Not owned here. The destructor resets it when the registered form goes, so ViewBlobForm never
// hands out a destroyed viewer.
TfrmViewBlob* theViewer = nullptr;

const char kOpenFilter[] =
    "All Image File(*.jpg,*.jpeg,*.bmp,*.gif,*.emf,*.wmf)|*.jpg;*.jpeg;*.bmp;*.gif;*.emf;*.wmf|"
    "JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp|"
    "GIF Image (*.gif)|*.gif|Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf|"
    "Qel File(*.*)|*.*";
const char kSaveFilter[] =
    "JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp|"
    "CompuServe GIF Image (*.gif)|*.gif|Enhanced Metafiles (*.emf)|*.emf|"
    "Metafiles (*.wmf)|*.wmf|Qel File (*.*)|*.*";

// Tells the viewer when the data set of its field closes, is replaced or goes away: the field
// object may be freed then, and must not be touched again.
class TShownFieldLink : public TDataLink {
 public:
  explicit TShownFieldLink(TfrmViewBlob& Viewer) : viewer_(Viewer) {}

 protected:
  void ActiveChanged() override {
    if (!Active()) viewer_.Clear();
  }

 private:
  TfrmViewBlob& viewer_;
};

TMenuItem* AddItem(TPopupMenu* Menu, const TNotifyEvent& OnClick) {
  auto* item = new TMenuItem(Menu);
  item->OnClick = OnClick;
  Menu->Items()->Add(item);
  return item;
}

void AddSeparator(TPopupMenu* Menu) {
  auto* line = new TMenuItem(Menu);
  line->SetCaption(QStringLiteral("-"));
  Menu->Items()->Add(line);
}

// The file's content decides, not its extension. Other processes cannot write to the file while it
// is open here.
bool IsBitmapFile(const QString& FileName) {
  TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
  return sniff::IsBitmap(&file);
}

}  // namespace

TfrmViewBlob* ViewBlobForm() { return theViewer; }
void SetViewBlobForm(TfrmViewBlob* Form) { theViewer = Form; }

TfrmViewBlob::TfrmViewBlob(TComponent* AOwner)
    : TForm(AOwner), fieldLink_(std::make_unique<TShownFieldLink>(*this)) {
  // The cast also gives null for a null owner, so both cases throw before any control is built.
  auto* owner = dynamic_cast<TWinControl*>(AOwner);
  if (!owner) throw EInvalidOperation(QStringLiteral("The BLOB viewer needs a windowed owner"));
  ownerWindow_ = owner->Handle();
  SetBorderStyle(bsSizeToolWin);
  SetDragKind(dkDock);
  SetColor(clWhite);
  SetClientWidth(277);
  SetClientHeight(173);
  Font().SetName(QStringLiteral("MS Sans Serif"));
  BuildControls();
  FormCreate();
}

TfrmViewBlob::~TfrmViewBlob() {
  Destroying();
  // The link goes before the base class frees the owned data source and controls, so no late
  // ActiveChanged can call Clear on them.
  fieldLink_.reset();
  if (theViewer == this) theViewer = nullptr;
}

void TfrmViewBlob::CreateParams(TCreateParams& Params) {
  TForm::CreateParams(Params);
  // For a top-level window this names its owner: Windows keeps the viewer above that window and
  // hides it when that one is minimized.
  Params.WndParent = ownerWindow_;
}

void TfrmViewBlob::BuildControls() {
  fieldSource_ = new TDataSource(this);
  // The link watches the same source the data controls use, so it hears of a data set change when
  // they do.
  fieldLink_->SetDataSource(fieldSource_);
  pmenBlob_ = new TPopupMenu(this);
  menLoadImage_ = AddItem(pmenBlob_, [this](TObject* S) { menLoadImageClick(S); });
  AddSeparator(pmenBlob_);
  menSaveImage_ = AddItem(pmenBlob_, [this](TObject* S) { menSaveImageClick(S); });
  // The two menus look alike but run different handlers: pmenBlob_ serves the data-bound image,
  // pmenImage_ the plain image and the panel.
  pmenImage_ = new TPopupMenu(this);
  menLImg_ = AddItem(pmenImage_, [this](TObject* S) { menLImgClick(S); });
  AddSeparator(pmenImage_);
  menSImg_ = AddItem(pmenImage_, [this](TObject* S) { menSImgClick(S); });

  image1_ = new TImage(this);
  image1_->SetPopupMenu(pmenImage_);
  image1_->OnDblClick = [this](TObject* S) { menLImgClick(S); };
  dbMemo1_ = new TDBMemo(this);
  dbMemo1_->SetScrollBars(ssVertical);
  dbImage1_ = new TDBImage(this);
  dbImage1_->SetPopupMenu(pmenBlob_);
  dbImage1_->OnDblClick = [this](TObject* S) { menLoadImageClick(S); };
  panel1_ = new TPanel(this);
  panel1_->SetBevelOuter(bvNone);
  panel1_->SetColor(clWhite);
  panel1_->SetPopupMenu(pmenImage_);
  for (TControl* control : DisplayControls()) {
    control->SetParent(this);
    control->SetAlign(alClient);
  }

  dlgOpenBlob_ = new TQelOpenDialog(this);
  dlgOpenBlob_->SetFilter(QString::fromLatin1(kOpenFilter));
  dlgSaveImage_ = new TQelSaveDialog(this);
  dlgSaveImage_->SetFilter(QString::fromLatin1(kSaveFilter));
}

// Has to run after BuildControls, because it captions the menu items and Clear touches the display
// controls.
void TfrmViewBlob::FormCreate() {
  for (TMenuItem* load : {menLoadImage_, menLImg_})
    load->SetCaption(LoadResString(SLoadFromFileMenuCaption));
  for (TMenuItem* save : {menSaveImage_, menSImg_})
    save->SetCaption(LoadResString(SSaveToFileMenuCaption));
  Clear();
}

void TfrmViewBlob::Clear() {
  // Must come first: BindDataControl reads the field's name whenever field_ is set, even when it
  // only detaches, and the field may already be freed.
  field_ = nullptr;
  DetachDataControls();
  ShowOnly(nullptr);
  SetCaption(QString());
}

void TfrmViewBlob::DetachDataControls() { BindDataControl(nullptr, nullptr); }

// Binds Memo or Image (or neither) to the field shown; the other is detached.
void TfrmViewBlob::BindDataControl(TDBMemo* Memo, TDBImage* Image) {
  const QString name = field_ ? field_->FieldName() : QString();
  dbMemo1_->SetDataField(Memo ? name : QString());
  dbMemo1_->SetDataSource(Memo ? fieldSource_ : nullptr);
  dbImage1_->SetDataField(Image ? name : QString());
  dbImage1_->SetDataSource(Image ? fieldSource_ : nullptr);
}

std::array<TControl*, 4> TfrmViewBlob::DisplayControls() const {
  return {image1_, dbMemo1_, dbImage1_, panel1_};
}

void TfrmViewBlob::ShowOnly(TControl* Control) {
  // With a null Control no entry matches, so all four are hidden.
  for (TControl* control : DisplayControls()) control->SetVisible(control == Control);
}

void TfrmViewBlob::ShowField(TField* Field) {
  auto* blob = dynamic_cast<TBlobField*>(Field);
  // A null field, one that is no blob or one without a data set leaves the present display as it
  // is.
  if (!blob || !blob->DataSet()) return;
  // Replacing the data set can make the link run Clear, which sets field_ to null; that is why
  // field_ is assigned only afterwards.
  fieldSource_->SetDataSet(blob->DataSet());
  field_ = blob;
  TStringStream content(blob->AsBytes());
  // The order of the tests matters: a memo field whose bytes are a Paradox graphic is shown as an
  // image, and a memo's text is never tried as a picture.
  if (sniff::IsParadoxGraphic(&content)) {
    BindDataControl(nullptr, dbImage1_);
    ShowOnly(dbImage1_);
  } else if (dynamic_cast<TMemoField*>(blob)) {
    BindDataControl(dbMemo1_, nullptr);
    ShowOnly(dbMemo1_);
  } else if (std::unique_ptr<TGraphic> picture = blob::LoadPicture(content.DataString())) {
    image1_->Picture()->SetGraphic(picture.get());
    ShowOnly(image1_);
  } else {
    // Bytes that no earlier test accepted end here; a size of 0 reads as empty, anything larger as
    // unknown.
    panel1_->SetCaption(blob->BlobSize() < 1 ? QStringLiteral("( Empty )")
                                             : QStringLiteral("( Unknow )"));
    ShowOnly(panel1_);
  }
  SetCaption(blob->DisplayLabel());
  if (!Visible()) Show();
}

// ---------------------------------------------------------------------------------------------
// Commands

bool TfrmViewBlob::HasRecords() const {
  TDataSet* dataSet = field_ ? field_->DataSet() : nullptr;
  // Only a count of exactly 0 refuses. After Clear the data set is null, so the result is false
  // and callers stop before they touch field_.
  return dataSet && dataSet->Active() && dataSet->KnownRecordCount() != 0;
}

void TfrmViewBlob::menLoadImageClick(TObject*) {
  // Asks the data set whether it can be modified, where menLImgClick asks the field itself.
  if (HasRecords() && field_->DataSet()->CanModify() && dynamic_cast<TBlobField*>(field_))
    LoadFromChosenFile();
}

void TfrmViewBlob::menLImgClick(TObject*) {
  if (HasRecords() && dynamic_cast<TBlobField*>(field_) && field_->CanModify())
    LoadFromChosenFile();
}

void TfrmViewBlob::menSaveImageClick(TObject*) {
  // Stricter than menSImgClick: the field must be a graphic field, not just a blob.
  if (HasRecords() && dynamic_cast<TGraphicField*>(field_)) SaveToChosenFile();
}

void TfrmViewBlob::menSImgClick(TObject*) {
  if (HasRecords() && dynamic_cast<TBlobField*>(field_)) SaveToChosenFile();
}

void TfrmViewBlob::LoadFromChosenFile() {
  if (!dlgOpenBlob_->Execute()) return;
  const QString fileName = dlgOpenBlob_->FileName();
  // A cancelled dialog or a name without a file ends quietly, with no message.
  if (!FileExists(fileName)) return;
  try {
    // The bitmap check opens the file too, so it stands inside the try and its failures are
    // reported like those of the load.
    if (!GraphicFileRefused(fileName)) LoadField(fileName);
  } catch (const std::exception& E) {
    TellFailure(E);
  }
}

// A graphic field takes bitmaps only.
bool TfrmViewBlob::GraphicFileRefused(const QString& FileName) {
  // Fields that are not graphic accept any file. True means the user has already been told, so the
  // caller just skips the load.
  if (!dynamic_cast<TGraphicField*>(field_) || IsBitmapFile(FileName)) return false;
  MessageBox(QStringLiteral("Invalid format type for ") + Caption(), LoadResString(SErrorCaption),
             MB_ICONINFORMATION);
  return true;
}

// The file's bytes become the field's and are posted. When that fails the record is as it was
// before: an edit begun here is cancelled; one the user had begun keeps its other values and
// gets the field's former bytes back.
void TfrmViewBlob::LoadField(const QString& FileName) {
  // The unchecked cast relies on both load commands having tested for TBlobField.
  auto* blob = static_cast<TBlobField*>(field_);
  TDataSet* dataSet = blob->DataSet();
  // Has to be read before Edit, which puts a browsing data set into dsEdit and would make the two
  // cases look alike.
  const bool userEditing = dataSet->State() == dsEdit || dataSet->State() == dsInsert;
  const QByteArray before = userEditing ? blob->AsBytes() : QByteArray();
  try {
    dataSet->Edit();
    blob->LoadFromFile(FileName);
    // In an edit the user had begun, this also posts the other values changed so far.
    dataSet->Post();
  } catch (...) {
    if (userEditing)
      blob->SetAsBytes(before);
    else
      dataSet->Cancel();
    // Passed on so that LoadFromChosenFile can show the message once the record is restored.
    throw;
  }
}

void TfrmViewBlob::SaveToChosenFile() {
  if (!dlgSaveImage_->Execute()) return;
  try {
    SaveField(field_, blob::SaveFileName(dlgSaveImage_->FileName(), dlgSaveImage_->FilterIndex()));
  } catch (const std::exception& E) {
    TellFailure(E);
  }
}

void TfrmViewBlob::SaveField(TField* Field, const QString& FileName) {
  // A null Field or one that is no blob writes nothing.
  if (auto* blob = dynamic_cast<TBlobField*>(Field)) blob::SaveToFile(blob->AsBytes(), FileName);
}

// A handler that gave up on purpose (EAbort) has said all there is to say.
void TfrmViewBlob::TellFailure(const std::exception& E) {
  if (dynamic_cast<const EAbort*>(&E)) return;
  const auto* error = dynamic_cast<const EQelError*>(&E);
  // EQelError carries its text as a QString; for other exceptions what() is read as UTF-8.
  MessageBox(error ? error->Message() : QString::fromUtf8(E.what()), LoadResString(SErrorCaption),
             MB_ICONINFORMATION);
}

int TfrmViewBlob::MessageBox(const QString& Text, const QString& Caption, unsigned Flags) {
  return ControlMessageBox(this, Text, Caption, Flags);
}

}  // namespace qel
