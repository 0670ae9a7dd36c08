#pragma once
// What the dialogs built in code share: a fixed dialog frame centred on the screen, the font the
// message table names, item lists from ";"-separated texts, and placing a control on the form.
#include <QString>

#include "foundation/QelConsts.h"

namespace qel {

class TButton;
class TForm;
class TLabel;
class TStrings;
class TWinControl;

// A dialog border centred on the screen, with the client size and caption given.
void SetUpDialog(TForm& Form, int ClientWidth, int ClientHeight, const QString& Caption);
// With one display only, a form centred on the desktop; else it stays centred on the screen.
void CentreOnDesktopWithOneMonitor(TForm& Form);
// The font named by NameId, its point size read from SizeId (8 when that is no whole number),
// and the GB2312 character set for "宋体", the default one for any other name.
void SetDialogFont(TForm& Form, TQelStringId NameId, TQelStringId SizeId);
// Clears Items and adds the pieces of Pieces between ";"s in order; an empty last piece is left
// out.
void FillItems(TStrings& Items, const QString& Pieces);
// The OK (default, mrOk) or the Cancel (cancel, mrCancel) button, 75 wide.
TButton* AddDialogButton(TForm& Form, bool Ok, int Left, int Top, int Height);

// A label at Left, Top showing Caption.
TLabel* AddLabel(TWinControl& Parent, int Left, int Top, const QString& Caption);

// A control of the form at Left, Top; Width and Height of -1 keep the control's own.
template <typename Control>
Control* AddControl(TWinControl& Parent, int Left, int Top, int Width = -1, int Height = -1) {
  auto* control = new Control(&Parent);
  control->SetParent(&Parent);
  control->SetBounds(Left, Top, Width < 0 ? control->Width() : Width, Height < 0 ? control->Height() : Height);
  return control;
}

}  // namespace qel
