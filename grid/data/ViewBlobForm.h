#pragma once
// TfrmViewBlob: the small floating window that shows the BLOB, memo or picture field of a
// bound grid's current cell, as a picture, a memo or a placeholder text, and loads the field
// from a file or saves it to one (converting pictures by the file's extension). One window
// serves every grid of the process; it is made by the first grid that needs it, which owns
// it, and closing it only hides it. It docks: beside a grid hosted in a main window, the user
// drags it by its title bar to a side of that window and out again.
#include <QString>
#include <array>
#include <memory>

#include "platform/windows/Forms.h"

namespace qel {

class TDataLink;
class TDataSource;
class TDBImage;
class TDBMemo;
class TField;
class TImage;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TQelOpenDialog;
class TQelSaveDialog;

class TfrmViewBlob : public TForm {
 public:
  // AOwner is the grid (a windowed control) whose window the viewer's window belongs to.
  explicit TfrmViewBlob(TComponent* AOwner);
  ~TfrmViewBlob() override;

  TImage* Image1() const { return image1_; }
  TDBMemo* DBMemo1() const { return dbMemo1_; }
  TDBImage* DBImage1() const { return dbImage1_; }
  TPanel* Panel1() const { return panel1_; }
  TPopupMenu* pmenBlob() const { return pmenBlob_; }
  TPopupMenu* pmenImage() const { return pmenImage_; }
  TMenuItem* menLoadImage() const { return menLoadImage_; }
  TMenuItem* menSaveImage() const { return menSaveImage_; }
  TMenuItem* menLImg() const { return menLImg_; }
  TMenuItem* menSImg() const { return menSImg_; }
  TQelOpenDialog* dlgOpenBlob() const { return dlgOpenBlob_; }
  TQelSaveDialog* dlgSaveImage() const { return dlgSaveImage_; }

  // The field shown; null when none. It is dropped when its data set closes or goes away.
  TField* Field() const { return field_; }
  // Shows nothing: no field, the memo and the image detached, every display control hidden,
  // no caption.
  void Clear();
  // Detaches the data-aware memo and image from their field and data source.
  void DetachDataControls();
  // Shows Field (a BLOB field) by its content: the data-aware image for a
  // picture in the old graphic-field form, the data-aware memo for a memo, a picture, else a
  // placeholder ("( Empty )" or "( Unknow )"); captioned with the field's label and shown.
  void ShowField(TField* Field);

  // The commands of the two popup menus: load the field from a file, save it to one. Each
  // needs a field whose data set is open with records; a failure is told in a message box
  // and leaves field and file as they were.
  void menLoadImageClick(TObject* Sender);
  void menSaveImageClick(TObject* Sender);
  void menLImgClick(TObject* Sender);
  void menSImgClick(TObject* Sender);
  // Writes a BLOB field to FileName, converting a picture to the kind the extension names.
  // Raises when the file cannot be written; a file already there is then left as it was.
  void SaveField(TField* Field, const QString& FileName);
  int MessageBox(const QString& Text, const QString& Caption, unsigned Flags);

 protected:
  void CreateParams(TCreateParams& Params) override;

 private:
  void BuildControls();
  void FormCreate();
  // The four controls that fill the client area, one showing at a time.
  std::array<TControl*, 4> DisplayControls() const;
  void ShowOnly(TControl* Control);
  void BindDataControl(TDBMemo* Memo, TDBImage* Image);
  bool HasRecords() const;
  void LoadFromChosenFile();
  bool GraphicFileRefused(const QString& FileName);
  void LoadField(const QString& FileName);
  void SaveToChosenFile();
  void TellFailure(const std::exception& E);

  HWND ownerWindow_ = nullptr;
  TImage* image1_ = nullptr;
  TDBMemo* dbMemo1_ = nullptr;
  TDBImage* dbImage1_ = nullptr;
  TPanel* panel1_ = nullptr;
  TPopupMenu* pmenBlob_ = nullptr;
  TMenuItem* menLoadImage_ = nullptr;
  TMenuItem* menSaveImage_ = nullptr;
  TPopupMenu* pmenImage_ = nullptr;
  TMenuItem* menLImg_ = nullptr;
  TMenuItem* menSImg_ = nullptr;
  TQelOpenDialog* dlgOpenBlob_ = nullptr;
  TQelSaveDialog* dlgSaveImage_ = nullptr;
  TField* field_ = nullptr;
  // The data set of the field shown, as the data-aware controls see it, and a link that drops
  // the field in time when that data set closes or goes away.
  TDataSource* fieldSource_ = nullptr;
  std::unique_ptr<TDataLink> fieldLink_;
};

// The one viewer of the process, null until a grid makes it and again once it is freed.
TfrmViewBlob* ViewBlobForm();
void SetViewBlobForm(TfrmViewBlob* Form);

}  // namespace qel
