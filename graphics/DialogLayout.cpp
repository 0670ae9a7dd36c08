/*
 * Helpers for dialogs built in code: some set a form's frame, position and font, the others fill
 * lists or place controls on it. They keep no state of their own, and the control makers return
 * the new control so the caller can set it up further.
 */
#include "graphics/DialogLayout.h"

#include "platform/controls/StdCtrls.h"
#include "platform/core/SysUtils.h"
#include "platform/windows/Forms.h"

namespace qel {

namespace {
constexpr int DefaultFontSize = 8;
constexpr int ButtonWidth = 75;
}  // namespace

void SetUpDialog(TForm& Form, int ClientWidth, int ClientHeight, const QString& Caption) {
  Form.SetBorderStyle(bsDialog);
  Form.SetPosition(poDesktopCenter);
  Form.SetClientWidth(ClientWidth);
  Form.SetClientHeight(ClientHeight);
  Form.SetCaption(Caption);
}

void CentreOnDesktopWithOneMonitor(TForm& Form) {
  Form.SetPosition(Screen()->MonitorCount() == 1 ? poDesktopCenter : poScreenCenter);
}

void SetDialogFont(TForm& Form, TQelStringId NameId, TQelStringId SizeId) {
  const QString name = LoadResString(NameId);
  Form.Font().SetName(name);
  Form.Font().SetSize(StrToIntDef(LoadResString(SizeId), DefaultFontSize));
  Form.Font().SetCharset(name == QStringLiteral("宋体") ? GB2312_CHARSET : DEFAULT_CHARSET);
}

void FillItems(TStrings& Items, const QString& Pieces) {
  // The split keeps empty pieces, so "a;;b" gives three items, while "a;b;" gives "a", "b" and an
  // empty last piece that is dropped. An empty text still splits into one empty piece, so last()
  // has something to read and Items ends up empty.
  QStringList pieces = Pieces.split(u';');
  if (pieces.last().isEmpty()) pieces.removeLast();
  Items.Clear();
  for (const QString& piece : pieces) Items.Add(piece);
}

TButton* AddDialogButton(TForm& Form, bool Ok, int Left, int Top, int Height) {
  auto* button = AddControl<TButton>(Form, Left, Top, ButtonWidth, Height);
  button->SetCaption(LoadResString(Ok ? SOK : SCancel));
  button->SetDefault(Ok);
  button->SetCancel(!Ok);
  button->SetModalResult(Ok ? mrOk : mrCancel);
  return button;
}

TLabel* AddLabel(TWinControl& Parent, int Left, int Top, const QString& Caption) {
  auto* label = AddControl<TLabel>(Parent, Left, Top);
  label->SetCaption(Caption);
  return label;
}

}  // namespace qel
