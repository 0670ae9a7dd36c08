// The about box.
#include "designer/AboutForm.h"

#include "designer/SmallDialogs.h"
#include "graphics/DialogLayout.h"
#include "grid/view/QelGrids.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/SysUtils.h"
#include "platform/drawing/Picture.h"
#include "platform/services/Resources.h"
#include "platform/windows/ExtCtrls.h"

namespace qel {

// Builds the about box entirely in its constructor: a dialog centred on the screen, holding the
// logo, a version line read from the grid class and an OK button.
TfrmAbout::TfrmAbout(TComponent* AOwner) : TForm(AOwner) {
  SetUpDialog(*this, 336, 114, QStringLiteral("About QelLib"));
  SetPosition(poScreenCenter);
  CentreOnDesktopWithOneMonitor(*this);
  Image1 = AddControl<TImage>(*this, 16, 16, 32, 32);
  LoadBitmapResource(QStringLiteral("QelLibLogo"), *Image1->Picture()->Bitmap());
  // The size comes from the loaded bitmap, so this must follow LoadBitmapResource; the 32 x 32
  // given above is only a starting size.
  Image1->SetBounds(16, 16, Image1->Picture()->Width(), Image1->Picture()->Height());
  lblVersion = AddControl<TLabel>(*this, 72, 24);
  lblVersion->SetCaption(Format(QStringLiteral("QelLib V %s"), {Variant(TCustomQelGrid::Version())}));
  btnOK = AddDialogButton(*this, true, 131, 76, 25);
  btnOK->SetCaption(QStringLiteral("OK"));
}

}  // namespace qel
