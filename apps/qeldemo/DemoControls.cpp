// Demo section: a form with a graphic button (its mouse-over image showing), a flat combo box
// with the mouse over it, a font combo and a flat edit with the focus, saved as the user sees it.
#include <memory>

#include "DemoSection.h"
#include "graphics/GraphBtn.h"
#include "graphics/QelFlatCombo.h"
#include "graphics/QelFlatEdit.h"
#include "platform/windows/Forms.h"

namespace qeldemo {
namespace {

using namespace qel;

// A rounded face with an arrow, in the colours of one button state.
std::unique_ptr<TBitmap> ButtonImage(TColor face, bool pressed) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetSize(90, 28);
  TCanvas* c = bitmap->Canvas();
  c->Brush().SetColor(clWhite);
  c->FillRect(Rect(0, 0, 90, 28));
  c->Brush().SetColor(face);
  c->Pen().SetColor(clGray);
  c->RoundRect(0, 0, 90, 28, 10, 10);
  myDrawButtonFace(c, Rect(3, 3, 87, 25), pressed);
  return bitmap;
}

void WriteControls(DemoContext& context) {
  auto form = std::make_unique<TForm>(nullptr);
  form->SetCaption(QStringLiteral("QelLib controls"));
  form->SetBounds(40, 40, 320, 150);

  auto* button = new TGraphButton(form.get());
  button->SetParent(form.get());
  button->SetBounds(15, 15, 90, 28);
  button->SetUpImage(ButtonImage(RGB(220, 230, 245), false).get());
  button->SetMouseOverImage(ButtonImage(RGB(255, 240, 190), false).get());
  button->SetDownImage(ButtonImage(RGB(200, 210, 230), true).get());
  button->SetTransparent(true);
  button->SetCaption(QStringLiteral("Graphic"));

  auto* combo = new TQelFlatComboBox(form.get());
  combo->SetParent(form.get());
  combo->SetBounds(120, 18, 170, 21);
  for (const char* item : {"Flat combo", "Second item", "Third item"}) combo->Items()->Add(QString::fromLatin1(item));
  combo->SetItemIndex(0);

  auto* fonts = new TQelFlatFontComboBox(form.get());
  fonts->SetParent(form.get());
  fonts->SetBounds(120, 55, 170, 21);

  auto* edit = new TQelFlatEdit(form.get());
  edit->SetParent(form.get());
  edit->SetBounds(15, 55, 90, 19);
  edit->SetText(QStringLiteral("Flat edit"));

  auto* idle = new TQelFlatEdit(form.get());
  idle->SetParent(form.get());
  idle->SetBounds(15, 90, 275, 19);
  idle->SetText(QStringLiteral("An idle flat edit, 中文"));

  form->Show();
  Application()->ProcessMessages();
  fonts->SetItemIndex(0);
  edit->SetFocus();
  button->Perform(CM_MOUSEENTER, 0, 0);
  combo->Perform(CM_MOUSEENTER, 0, 0);
  Application()->ProcessMessages();

  SaveFormPicture(*form, context, QStringLiteral("controls.png"),
                  QStringLiteral("a graphic button, flat combo boxes and flat edits"));
}

const DemoSection section(40, "Controls", WriteControls);

}  // namespace
}  // namespace qeldemo
