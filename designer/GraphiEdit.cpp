// The picture editor dialog and its one-call wrapper.
#include "designer/GraphiEdit.h"

#include "designer/PropertyList.h"
#include "foundation/QelConsts.h"
#include "graphics/DialogLayout.h"
#include "graphics/QelDialogs.h"
#include "platform/controls/StdCtrls.h"
#include "platform/drawing/Picture.h"
#include "platform/windows/ExtCtrls.h"

namespace qel {

namespace {

// Shows one picture in a modal dialog where it can be loaded, saved and cleared, and wraps that
// dialog in a single call. The dialog works on a picture of its own; loading and clearing change
// it, then repaint the box and refresh the buttons, because both follow from what it holds. The
// wrapper copies its picture in, sets the file formats, shows the form and copies the result back
// after OK, so a cancelled edit leaves its picture untouched.
TButton* AddButton(TWinControl& Parent, int Left, int Top, TQelStringId Caption) {
  auto* button = AddControl<TButton>(Parent, Left, Top, 75, 25);
  button->SetCaption(LoadResString(Caption));
  return button;
}

bool HoldsGraphic(const TPicture& Picture) { return Picture.Graphic() && !Picture.Graphic()->Empty(); }

}  // namespace

TRect PicturePreviewRect(int Width, int Height, int BoxWidth, int BoxHeight) {
  // A side below 1 gives the empty rectangle and also keeps a zero divisor out of the MulDiv calls
  // below.
  if (Width < 1 || Height < 1) return TRect();
  if (Width <= BoxWidth && Height <= BoxHeight) {
    // A 100 x 50 picture in a 231 x 264 box gets left 65 and top 107; the odd pixel goes to the
    // right.
    const int left = (BoxWidth - Width) / 2;
    const int top = (BoxHeight - Height) / 2;
    return TRect(left, top, left + Width, top + Height);
  }
  // The side that meets the box first sets the scale, so the picture never leaves the box.
  if (qint64(Width) * BoxHeight <= qint64(Height) * BoxWidth)
    return TRect(0, 0, MulDiv(Width, BoxHeight, Height), BoxHeight);
  // For 400 x 100 in a 200 x 200 box, 400 * 200 exceeds 100 * 200, so the width fills the box and
  // the height becomes 100 * 200 / 400 = 50.
  return TRect(0, 0, BoxWidth, MulDiv(Height, BoxWidth, Width));
}

TPictureEditorDlg::TPictureEditorDlg(TComponent* AOwner) : TForm(AOwner), picture_(std::make_unique<TPicture>()) {
  SetUpDialog(*this, 357, 306, LoadResString(SPicEditor));
  SetPosition(poScreenCenter);
  SetDialogFont(*this, SPicFormFontName, SPicFormFontSize);
  ImagePanel = AddControl<TPanel>(*this, 16, 16, 241, 274);
  ImagePanel->SetBevelOuter(bvNone);
  ImagePanel->SetColor(clWindow);
  ImagePanel->SetBorderWidth(5);
  ImagePaintBox = AddControl<TPaintWindow>(*ImagePanel, 5, 5, 231, 264);
  ImagePaintBox->SetColor(clWindow);
  ImagePaintBox->OnPaint = [this](TObject*) { ImagePaintBoxPaint(); };
  Load = AddButton(*this, 272, 16, SPicLoad);
  Save = AddButton(*this, 272, 48, SPicSave);
  Clear = AddButton(*this, 272, 80, SPicClear);
  OKButton = AddDialogButton(*this, true, 272, 232, 25);
  CancelButton = AddDialogButton(*this, false, 272, 264, 25);
  OpenDialog = new TQelOpenDialog(this);
  SaveDialog = new TQelSaveDialog(this);
  // The cast gives both list elements one type, which the braced list needs to be deduced.
  for (TQelOpenDialog* dialog : {OpenDialog, static_cast<TQelOpenDialog*>(SaveDialog)})
    dialog->SetOptions({ofHideReadOnly, ofShowHelp, ofFileMustExist});
  Load->OnClick = [this](TObject*) { LoadClick(); };
  Save->OnClick = [this](TObject*) { SaveClick(); };
  Clear->OnClick = [this](TObject*) { ClearClick(); };
  Save->SetEnabled(false);
}

// Defined here because the header only declares TPicture, and unique_ptr needs the complete type
// to delete it.
TPictureEditorDlg::~TPictureEditorDlg() = default;

void TPictureEditorDlg::UpdateButtons() {
  const bool holds = HoldsGraphic(*picture_);
  Save->SetEnabled(holds);
  Clear->SetEnabled(holds);
}

void TPictureEditorDlg::LoadClick() {
  OpenDialog->SetTitle(LoadResString(SLoadPictureTitle));
  if (!OpenDialog->Execute()) return;
  // Loading goes into a local picture first: if it raises, the Assign below is not reached and
  // picture_ keeps its content.
  TPicture loaded;
  loaded.LoadFromFile(OpenDialog->FileName());
  picture_->Assign(&loaded);
  ImagePaintBox->Invalidate();
  UpdateButtons();
}

void TPictureEditorDlg::SaveClick() {
  if (!picture_->Graphic()) return;
  SaveDialog->SetTitle(LoadResString(SSavePictureTitle));
  // The format follows the graphic held now, not the wrapper's GraphicClass, so this replaces the
  // extension and filter that Execute gave the save dialog.
  const std::type_info* held = GraphicClassOf(picture_->Graphic());
  SaveDialog->SetDefaultExt(GraphicExtension(held));
  SaveDialog->SetFilter(GraphicFilter(held));
  if (SaveDialog->Execute()) picture_->SaveToFile(SaveDialog->FileName());
}

void TPictureEditorDlg::ClearClick() {
  picture_->SetGraphic(nullptr);
  ImagePaintBox->Invalidate();
  UpdateButtons();
}

void TPictureEditorDlg::ImagePaintBoxPaint() {
  TCanvas* canvas = ImagePaintBox->Canvas();
  canvas->Brush().SetStyle(bsSolid);
  canvas->Brush().SetColor(ImagePaintBox->Color());
  // The whole box is filled first, since the picture may cover just a part of it and a cleared one
  // covers nothing.
  canvas->FillRect(ImagePaintBox->ClientRect());
  const TRect place = PicturePreviewRect(picture_->Width(), picture_->Height(), ImagePaintBox->ClientWidth(),
                                         ImagePaintBox->ClientHeight());
  if (place.Width() > 0 && picture_->Graphic()) canvas->StretchDraw(place, picture_->Graphic());
}

// The dialog is created with this component as its owner, hence the plain pointer and no delete
// here.
TPictureEditor::TPictureEditor(TComponent* AOwner)
    : TComponent(AOwner), picture_(std::make_unique<TPicture>()), dialog_(new TPictureEditorDlg(this)) {}

TPictureEditor::~TPictureEditor() = default;

void TPictureEditor::SetPicture(const TPicture* Value) { picture_->Assign(Value); }

bool TPictureEditor::Execute() {
  dialog_->Picture()->Assign(picture_.get());
  // Set on each call, because GraphicClass may have changed since the last one and SaveClick
  // leaves its own format in the save dialog.
  for (TQelOpenDialog* dialog : {dialog_->OpenDialog, static_cast<TQelOpenDialog*>(dialog_->SaveDialog)}) {
    dialog->SetDefaultExt(GraphicExtension(GraphicClass));
    dialog->SetFilter(GraphicFilter(GraphicClass));
  }
  // Must follow the Assign above, which changes the picture without going through the click
  // handlers that refresh the buttons.
  dialog_->UpdateButtons();
  if (dialog_->ShowModal() != mrOk) return false;
  picture_->Assign(dialog_->Picture());
  return true;
}

}  // namespace qel
