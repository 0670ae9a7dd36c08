// The input-mask editor and the rules of a mask's tail.
#include "designer/MaskEdt.h"

#include "graphics/DialogLayout.h"
#include "graphics/QelUtilsCanvas.h"
#include "platform/controls/Mask.h"
#include "platform/controls/StdCtrls.h"

namespace qel {

namespace MaskText {

namespace {
// Edits an input mask whose tail carries a save-literals flag and a blank character, and keeps the
// mask box, check box, blank box and test field in step. The MaskText functions read the tail by
// 1-based positions. The form uses them in both directions: a new mask sets the flag and the
// blank, and a change of either rewrites the tail. Since writing to one control can set off the
// handler of another, those handlers return at once while updating_ is set.
constexpr QChar Separator = u';';
constexpr QChar Escape = u'\\';
// Positions outside the string give a null character, so callers may look before the start or past
// the end without a check.
QChar At(const QString& S, int I) { return I >= 1 && I <= S.size() ? S[I - 1] : QChar(); }
}  // namespace

// Accepts only the last four positions, where a tail such as ";1;_" lies. In "0000;1;_", 8
// characters long, the semicolons at 5 and 7 count; one at 4 or earlier would belong to the mask
// itself.
bool IsSeparator(const QString& S, int I) {
  if (S.size() < 4 || I < 1 || I > S.size() || At(S, I) != Separator || I <= S.size() - 4) return false;
  // "\;" is a literal semicolon, "\\;" an escaped backslash before a separator.
  return At(S, I - 1) != Escape || At(S, I - 2) == Escape;
}

// Scans from the end and returns the second separator it meets, or the only one. "0000;1;_" meets
// 7, then returns 5; "0000;1" also returns 5.
int SaveFieldPosition(const QString& S) {
  if (S.size() < 4) return 0;
  int first = 0;
  for (int i = int(S.size()); i >= S.size() - 4 && i > 0; --i) {
    if (!IsSeparator(S, i)) continue;
    if (first) return i;
    first = i;
  }
  return first;
}

// The second separator tells a blank from a flag: "0000;1;_" and "0000;;_" end with a blank, while
// in "0000;1" the last character is the flag.
bool EndsWithBlankField(const QString& S) {
  const int n = int(S.size());
  return n >= 4 && IsSeparator(S, n - 1) && (IsSeparator(S, n - 2) || IsSeparator(S, n - 3));
}

bool SavesLiterals(const QString& S) {
  const int at = SaveFieldPosition(S);
  // Anything but "0" saves the literals, including a missing tail and a tail that ends right after
  // its separator.
  return at == 0 || At(S, at + 1) != u'0';
}

QChar Blank(const QString& S) {
  return EndsWithBlankField(S) ? S.back() : QChar(u'_');
}

}  // namespace MaskText

namespace {

// SplitSample takes these apart at the bars. "Number" is the one entry with flag 0, so choosing it
// unticks the check box.
const QStringList Samples = {
    "Phone | 075512345678 | !\\(9999\\)000-00000;1;_",
    "Mobile Phone | 13512345678 | 00000000000;1;_",
    "Extension | 15450 | !99999;1;_",
    "Social Security | 555555555 | 000\\-00\\-0000;1;_",
    "Short Zip Code | 90504 | 00000;1;_",
    "Long Zip Code | 905040000 | 00000\\-9999;1;_",
    "Date | 20050526 | !9999/99/00;1;_",
    "Long Time | 090515PM | !90:00:00>LL;1;_",
    "Number | 1345 | 9999;0;_"};

// "name | sample | mask" in its three trimmed parts; false for fewer parts.
bool SplitSample(const QString& S, QString& Name, QString& Sample, QString& Mask) {
  // Only the first two bars divide; later ones stay in the mask. With fewer than two, the outputs
  // are left as they were, which makes DrawSample show empty text.
  const int first = S.indexOf(u'|');
  const int second = first < 0 ? -1 : S.indexOf(u'|', first + 1);
  if (second < 0) return false;
  Name = S.left(first).trimmed();
  Sample = S.mid(first + 1, second - first - 1).trimmed();
  Mask = S.mid(second + 1).trimmed();
  return true;
}

}  // namespace

TfrmMasks::TfrmMasks(TComponent* AOwner) : TForm(AOwner) {
  SetUpDialog(*this, 488, 210, QStringLiteral("Input Mask Editor"));
  AddLabel(*this, 8, 8, QStringLiteral("Input Mask:"));
  edtInput = AddControl<TCustomEdit>(*this, 8, 24, 193, 21);
  AddLabel(*this, 8, 56, QStringLiteral("Character for Blanks:"));
  edtChrBlank = AddControl<TCustomEdit>(*this, 128, 52, 21, 21);
  edtChrBlank->SetMaxLength(1);
  edtChrBlank->SetText(QStringLiteral("_"));
  chkSave = AddControl<TCheckBox>(*this, 8, 84, 193, 17);
  chkSave->SetCaption(QStringLiteral("Save &Literal Characters"));
  AddLabel(*this, 8, 118, QStringLiteral("&Test Input:"));
  edtTest = AddControl<TCustomMaskEdit>(*this, 8, 134, 193, 21);
  AddLabel(*this, 216, 8, QStringLiteral("&Sample Masks:"));
  lsbSample = AddControl<TCustomListBox>(*this, 216, 24, 264, 145);
  lsbSample->SetStyle(lbOwnerDrawFixed);
  lsbSample->SetItemHeight(16);
  btnOK = AddDialogButton(*this, true, 316, 178, 25);
  btnCancel = AddDialogButton(*this, false, 400, 178, 25);
  btnOK->SetCaption(QStringLiteral("OK"));
  btnCancel->SetCaption(QStringLiteral("Cancel"));
  for (const QString& sample : Samples) lsbSample->Items()->Add(sample);
  // The handlers are attached last, so the starting values set above do not run them.
  lsbSample->OnClick = [this](TObject*) { lsbSampleClick(); };
  lsbSample->OnDrawItem = [this](TWinControl*, int Index, TRect Rect, TOwnerDrawState) { DrawSample(Index, Rect); };
  edtInput->OnChange = [this](TObject*) { edtInputChange(); };
  edtChrBlank->OnChange = [this](TObject*) { edtChrBlankChange(); };
  chkSave->OnClick = [this](TObject* Sender) { chkSaveClick(Sender); };
}

void TfrmMasks::SelMask(const QString& S) {
  QString name, sample, mask;
  if (!SplitSample(S, name, sample, mask)) return;
  updating_ = true;
  // The old test input is cleared before the mask changes, so it is not carried over into the new
  // mask.
  edtTest->SetText(QString());
  edtTest->SetEditMask(mask);
  edtInput->SetText(mask);
  chkSave->SetChecked(MaskText::SavesLiterals(mask));
  edtChrBlank->SetText(QString(MaskText::Blank(mask)));
  updating_ = false;
}

void TfrmMasks::lsbSampleClick() {
  if (lsbSample->ItemIndex() >= 0) SelMask(lsbSample->Items()->Strings(lsbSample->ItemIndex()));
}

void TfrmMasks::DrawSample(int Index, const TRect& Rect) {
  QString name, sample, mask;
  SplitSample(lsbSample->Items()->Strings(Index), name, sample, mask);
  TCanvas* canvas = lsbSample->Canvas();
  canvas->FillRect(Rect);
  // A clear brush keeps the text from painting over the row's background; the solid style is put
  // back at the end for later fills.
  canvas->Brush().SetStyle(bsClear);
  const int y = Rect.Top + (Rect.Height() - canvas->TextHeight(name)) / 2;
  CanvasTextRect(canvas, Rect, Rect.Left + 2, y, name);
  canvas->Pen().SetColor(clBlack);
  // The dividing line stands at a fixed 150 on the list's canvas, and the sample text starts 2
  // pixels after it.
  canvas->MoveTo(150, Rect.Top);
  canvas->LineTo(150, Rect.Bottom);
  CanvasTextRect(canvas, Rect, 152, y, sample);
  canvas->Brush().SetStyle(bsSolid);
}

void TfrmMasks::edtInputChange() {
  if (updating_) return;
  updating_ = true;
  const QString mask = edtInput->Text();
  chkSave->SetChecked(MaskText::SavesLiterals(mask));
  edtChrBlank->SetText(QString(MaskText::Blank(mask)));
  edtTest->SetEditMask(mask);
  updating_ = false;
}

void TfrmMasks::edtChrBlankChange() {
  if (updating_) return;
  if (edtChrBlank->Text().isEmpty()) {
    // The box holds one character, so it may be emptied on the way to a new one. While the mask
    // still has a blank field, the box stays empty and the mask unchanged; otherwise "_" is filled
    // in.
    if (MaskText::EndsWithBlankField(edtInput->Text())) return;
    edtChrBlank->SetText(QStringLiteral("_"));
  }
  chkSaveClick(edtChrBlank);
}

void TfrmMasks::chkSaveClick(TObject* Sender) {
  if (updating_) return;
  const QString text = edtInput->Text();
  const int at = MaskText::SaveFieldPosition(text);
  const QString flag = chkSave->Checked() ? QStringLiteral("1") : QStringLiteral("0");
  QString blank = edtChrBlank->Text().left(1);
  if (blank.isEmpty()) {
    blank = QStringLiteral("_");
    // Only a click on the check box fills the empty blank box; a call from edtChrBlankChange
    // leaves that box to the user's typing.
    if (Sender == chkSave) edtChrBlank->SetText(blank);
  }
  updating_ = true;
  // Everything after the flag's separator is replaced. With the box unticked and "#" as blank,
  // "0000;1;_" keeps "0000;" and becomes "0000;0;#"; a bare "0000" gets the same tail appended.
  edtInput->SetText(at ? text.left(at) + flag + u';' + blank : text + u';' + flag + u';' + blank);
  // The mask box's own handler is held off by updating_, so the test field has to be given the new
  // mask here.
  edtTest->SetEditMask(edtInput->Text());
  updating_ = false;
}

}  // namespace qel
