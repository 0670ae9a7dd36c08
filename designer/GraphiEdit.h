#pragma once
// TPictureEditorDlg: shows a picture, loads it from a file, saves it and clears it; and
// TPictureEditor, which edits a TPicture in one call through that dialog: the picture comes back
// only when the user pressed OK.
#include <memory>
#include <typeinfo>

#include "platform/core/Geometry.h"
#include "platform/windows/Forms.h"

namespace qel {

class TButton;
class TPaintWindow;
class TPanel;
class TPicture;
class TQelOpenDialog;
class TQelSaveDialog;

// Where the preview draws a picture of Width x Height in a box of BoxWidth x BoxHeight: at its
// own size in the middle when it fits, else scaled to fit, proportions kept, from the top-left
// corner. Empty for a picture without width.
TRect PicturePreviewRect(int Width, int Height, int BoxWidth, int BoxHeight);

class TPictureEditorDlg : public TForm {
 public:
  explicit TPictureEditorDlg(TComponent* AOwner);
  ~TPictureEditorDlg() override;

  // Replaces the picture by a file's; a file that cannot be read raises and keeps the picture.
  void LoadClick();
  void SaveClick();
  void ClearClick();
  // Enables Save and Clear exactly while the picture holds a graphic that is not empty.
  void UpdateButtons();

  TPicture* Picture() const { return picture_.get(); }
  TPanel* ImagePanel;
  TPaintWindow* ImagePaintBox;
  TButton* Load;
  TButton* Save;
  TButton* Clear;
  TButton* OKButton;
  TButton* CancelButton;
  TQelOpenDialog* OpenDialog;
  TQelSaveDialog* SaveDialog;

 private:
  void ImagePaintBoxPaint();
  std::unique_ptr<TPicture> picture_;
};

class TPictureEditor : public TComponent {
 public:
  explicit TPictureEditor(TComponent* AOwner);
  ~TPictureEditor() override;

  TPicture* Picture() const { return picture_.get(); }
  // A copy of Value, not a reference to it.
  void SetPicture(const TPicture* Value);
  // Runs the dialog on a copy; true, with the result taken over, only for OK.
  bool Execute();
  TPictureEditorDlg* Dialog() const { return dialog_; }
  // The class whose formats the file dialogs offer; nullptr for every registered format.
  const std::type_info* GraphicClass = nullptr;

 private:
  std::unique_ptr<TPicture> picture_;
  TPictureEditorDlg* dialog_;
};

}  // namespace qel
