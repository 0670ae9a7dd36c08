/*
 * Builds the print dialog in code and connects its controls to the current printer. Choosing a
 * printer or confirming its properties changes the shared Printer() at once, while page range,
 * copies, collation and odd or even pages stay in the controls for the caller to read. The
 * constructor notes the printer index before the user can change it, and Execute relies on that
 * note to undo a selection.
 */
#include "print/PrintSetting.h"

#include "foundation/QelConsts.h"
#include "graphics/DialogLayout.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/GroupBox.h"
#include "platform/controls/ScrollBar.h"
#include "platform/controls/StdCtrls.h"
#include "platform/drawing/Bitmap.h"
#include "platform/printing/PrinterOptions.h"
#include "platform/printing/Printers.h"
#include "platform/services/MessageBoxes.h"
#include "platform/services/PrintGlyphs.h"
#include "platform/services/Resources.h"
#include "print/PrinterProperties.h"

namespace qel {

namespace {

// The colours DrawKeyed makes transparent, one for the printer glyph and one for both collation
// pictures. Each has to match the background of its bitmaps.
constexpr TColor GlyphKey = 0x008080, CollationKey = 0xC0C0C0;

// Bounds holds edges, while AddControl takes a position and a size: TRect(8, 8, 412, 64) gives a
// group 404 wide and 56 high.
TGroupBox* AddGroup(TWinControl& Parent, const TRect& Bounds, const QString& Caption) {
  auto* group = AddControl<TGroupBox>(Parent, Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height());
  group->SetCaption(Caption);
  return group;
}

template <typename Button>
Button* AddChoice(TWinControl& Parent, int Left, int Top, int Width, const QString& Caption) {
  auto* button = AddControl<Button>(Parent, Left, Top, Width, 17);
  button->SetCaption(Caption);
  return button;
}

// The bitmap is loaded on each call and lives only until the return, so the paint handlers have no
// picture to keep or free.
void DrawKeyed(TCanvas* Canvas, const QString& Resource, const TRect& Rect, TColor Key) {
  TBitmap picture;
  LoadBitmapResource(Resource, picture);
  picture.SetTransparentColor(Key);
  picture.SetTransparent(true);
  Canvas->StretchDraw(Rect, &picture);
}

}  // namespace

TfrmPrintSetting::TfrmPrintSetting(TComponent* AOwner) : TForm(AOwner) {
  RegisterPrintResources();
  SetUpDialog(*this, 420, 284, LoadResString(SPrintCaption));
  CentreOnDesktopWithOneMonitor(*this);
  SetDialogFont(*this, SPrintFormFontName, SPrintFormFontSize);

  GroupBox1 = AddGroup(*this, TRect(8, 8, 412, 64), LoadResString(SPrinter));
  Label4 = AddLabel(*GroupBox1, 16, 26, LoadResString(SName));
  CB1 = AddControl<TComboBox>(*GroupBox1, 60, 22, 240, 22);
  CB1->SetItemHeight(16);
  for (const QString& name : Printer()->Printers()) CB1->Items()->Add(name);
  oldPrinterIndex_ = Printer()->PrinterIndex();
  // An index outside the list, such as -1 for no printer, leaves the box without a selection.
  // OnChange is attached further down, so this initial selection cannot run SelectPrinter.
  if (oldPrinterIndex_ >= 0 && oldPrinterIndex_ < CB1->Items()->Count()) CB1->SetItemIndex(oldPrinterIndex_);
  CB1->OnDrawItem = [this](TWinControl*, int Index, TRect Rect, TOwnerDrawState) {
    TCanvas* canvas = CB1->ItemCanvas();
    canvas->FillRect(Rect);
    DrawKeyed(canvas, QStringLiteral("PrinterGlyph"), Bounds(Rect.Left + 2, Rect.Top, 18, 16), GlyphKey);
    // The brush is cleared only after FillRect has painted the row, so that the text is drawn
    // without a background of its own.
    canvas->Brush().SetStyle(bsClear);
    canvas->TextOut(Rect.Left + 24, Rect.Top + 1, CB1->Items()->Strings(Index));
  };
  CB1->OnChange = [this](TObject*) { SelectPrinter(CB1->ItemIndex()); };
  PropButton = AddControl<TButton>(*GroupBox1, 316, 20, 75, 25);
  PropButton->SetCaption(LoadResString(SPrinterProperty));
  PropButton->OnClick = [this](TObject*) { PropertiesClick(); };

  GroupBox2 = AddGroup(*this, TRect(8, 72, 216, 190), LoadResString(SPages));
  RB1 = AddChoice<TRadioButton>(*GroupBox2, 16, 24, 120, LoadResString(SAllPage));
  RB1->SetChecked(true);
  RB2 = AddChoice<TRadioButton>(*GroupBox2, 16, 48, 120, LoadResString(SCurrentPage));
  RB3 = AddChoice<TRadioButton>(*GroupBox2, 16, 72, 64, LoadResString(SNumbers));
  E2 = AddControl<TCustomEdit>(*GroupBox2, 82, 70, 116, 21);
  // This handler and the next keep the range box and its radio button together: entering the box
  // selects RB3, and clicking RB3 moves the focus to the box, provided the form is showing.
  E2->OnEnter = [this](TObject*) { RB3->SetChecked(true); };
  RB3->OnClick = [this](TObject*) {
    if (Showing() && E2->CanFocus()) E2->SetFocus();
  };
  Label2 = AddLabel(*this, 8, 196, LoadResString(SNumbersExample));

  GroupBox3 = AddGroup(*this, TRect(224, 72, 412, 190), LoadResString(SCopies));
  Label1 = AddLabel(*GroupBox3, 10, 26, LoadResString(SNumberOfCopies));
  E1 = AddControl<TCustomEdit>(*GroupBox3, 84, 22, 50, 21);
  UpDown1 = AddControl<TUpDown>(*GroupBox3, 134, 22, 16, 21);
  UpDown1->SetMin(1);
  UpDown1->SetMax(9999);
  UpDown1->SetAssociate(E1);
  UpDown1->SetPosition(1);
  // The check box has no caption and is only as wide as its mark. Label3 carries the text, so it
  // needs a click handler of its own to toggle the box.
  CollateCB = AddChoice<TCheckBox>(*GroupBox3, 10, 60, 16, QString());
  CollateCB->SetChecked(true);
  CollateCB->OnClick = [this](TObject*) { PB1->Invalidate(); };
  Label3 = AddLabel(*GroupBox3, 28, 61, LoadResString(SCollate));
  Label3->OnClick = [this](TObject*) {
    CollateCB->SetChecked(!CollateCB->Checked());
    PB1->Invalidate();
  };
  // The second of two quick clicks arrives as a double click. Sharing the handler makes it toggle
  // too, so two quick clicks end where they began.
  Label3->OnDblClick = Label3->OnClick;
  PB1 = AddControl<TPaintBox>(*GroupBox3, 80, 54, 92, 56);
  PB1->OnPaint = [this](TObject*) { PaintCollation(); };

  Label5 = AddLabel(*this, 8, 226, LoadResString(SPrint));
  // Placed from the label's measured width, so a longer translated caption pushes the box right: a
  // label 40 wide puts it at 8 + 40 + 11 = 59.
  CB2 = AddControl<TComboBox>(*this, Label5->Left() + Label5->Width() + 11, 222, 100, 22);
  // The order fixes the meaning of the item index: 0 for all pages, 1 for odd, 2 for even.
  FillItems(*CB2->Items(), LoadResString(SPrintAllPages) + u';' + LoadResString(SPrintOddPages) + u';' +
                               LoadResString(SPrintEvenPages));
  CB2->SetItemIndex(0);
  Button1 = AddDialogButton(*this, true, 252, 250, 25);
  Button2 = AddDialogButton(*this, false, 336, 250, 25);
}

TfrmPrintSetting::~TfrmPrintSetting() = default;

int TfrmPrintSetting::Execute() {
  const int result = ShowModal();
  // Opened on printer 2, switched to 4 and cancelled, the dialog selects 2 again. Nothing is set
  // when the index has not changed or when no printer was current at the start.
  if (result != mrOk && oldPrinterIndex_ >= 0 && oldPrinterIndex_ != Printer()->PrinterIndex())
    Printer()->SetPrinterIndex(oldPrinterIndex_);
  return result;
}

void TfrmPrintSetting::SelectPrinter(int Index) {
  if (Index < 0) return;
  Printer()->SetPrinterIndex(Index);
  QString device, driver, port;
  TDeviceMode* mode = nullptr;
  Printer()->GetPrinter(device, driver, port, mode);
  // The mode is copied to a local, so SetPrinter does not receive a pointer it handed out itself
  // through GetPrinter. A printer without a mode gets a value-initialised one.
  const TDeviceMode copy = mode ? *mode : TDeviceMode();
  Printer()->SetPrinter(device, driver, port, &copy);
}

// The current printer's driver settings, edited in its properties dialog on a copy of its
// device mode: the copy becomes the printer's only after OK. Settings the driver cannot take
// (or a printer that cannot be asked) are told and change nothing.
void TfrmPrintSetting::PropertiesClick() {
  QString device, driver, port;
  TDeviceMode* mode = nullptr;
  Printer()->GetPrinter(device, driver, port, mode);
  if (!mode) return;
  const TPrinterInfo info = Printer()->PrinterList()[Printer()->PrinterIndex()];
  // The try covers reading the options, the dialog and writing them back, so an EPrinter from any
  // of these steps ends in the message box.
  try {
    TfrmPrinterProperties dialog(nullptr, device, PrinterOptions(info, *mode));
    if (dialog.ShowModal() != mrOk) return;
    const TDeviceMode edited = WithPrinterOptions(info, dialog.Options(), *mode);
    Printer()->SetPrinter(device, driver, port, &edited);
  } catch (const EPrinter& error) {
    MessageDlg(error.Message(), mtError, MsgDlgButton(mbOK), 0);
  }
}

void TfrmPrintSetting::PaintCollation() {
  TCanvas* canvas = PB1->Canvas();
  canvas->Brush().SetStyle(bsSolid);
  canvas->Brush().SetColor(clBtnFace);
  // The whole box is filled first because the two pictures cover different areas, 74 by 53 and 92
  // by 40. Without the fill, parts of the previous one would remain after a toggle.
  canvas->FillRect(PB1->ClientRect());
  if (CollateCB->Checked())
    DrawKeyed(canvas, QStringLiteral("PrintCollate"), TRect(8, 0, 82, 53), CollationKey);
  else
    DrawKeyed(canvas, QStringLiteral("PrintNonCollate"), TRect(0, 8, 92, 48), CollationKey);
}

}  // namespace qel
