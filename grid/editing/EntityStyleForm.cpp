// The format dialog's form: its pages and their controls, built in code.
#include "grid/editing/EntityStyleForm.h"

#include <tuple>
#include <utility>

#include "graphics/DialogLayout.h"
#include "graphics/QelDialogs.h"
#include "grid/editing/EntityStyleTables.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/LineSample.h"
#include "platform/controls/PageControls.h"
#include "platform/controls/SpeedButtons.h"
#include "platform/core/SysUtils.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Picture.h"
#include "platform/windows/ExtCtrls.h"

namespace qel {

namespace {

// Creates the tabbed format dialog in code: the constructor makes the page control, seven sheets
// and the OK and Cancel buttons, then hands each sheet to its own Build method. Those methods
// place controls through the small Add helpers and keep the ones needed later in the form's public
// pointers. User actions reach the form's page methods through lambdas set here, so the builders
// mostly wire and the handlers do the work. Order matters: a handler called at the end of a
// builder reads controls that builder has just made, and the link example is styled only after its
// page and the dialog font exist.
constexpr int FormClientWidth = 474;
constexpr int FormClientHeight = 352;
constexpr int CheckHeight = 17;
constexpr int EditHeight = 21;
// Used on both sides of zero, so a margin may be negative, from -10000 to 10000.
constexpr int MarginRange = 10000;

TLabel* AddLabel(TWinControl& Parent, TQelStringId Caption, int Left, int Top) {
  auto* label = AddControl<TLabel>(Parent, Left, Top);
  label->SetCaption(LoadResString(Caption));
  return label;
}

TCheckBox* AddCheck(TWinControl& Parent, TQelStringId Caption, int Left, int Top, int Width) {
  auto* check = AddControl<TCheckBox>(Parent, Left, Top, Width, CheckHeight);
  check->SetCaption(LoadResString(Caption));
  return check;
}

TComboBox* AddCombo(TWinControl& Parent, int Left, int Top, int Width, const QStringList& Items) {
  auto* combo = AddControl<TComboBox>(Parent, Left, Top, Width);
  for (const QString& item : Items) combo->Items()->Add(item);
  return combo;
}

TCustomListBox* AddList(TWinControl& Parent, int Left, int Top, int Width, int Height, const QStringList& Items) {
  auto* list = AddControl<TCustomListBox>(Parent, Left, Top, Width, Height);
  for (const QString& item : Items) list->Items()->Add(item);
  return list;
}

// An edit with an up-down at its right that keeps its number between Min and Max.
TUpDown* AddNumberEdit(TWinControl& Parent, int Left, int Top, int Width, int Min, int Max, TCustomEdit** Edit = nullptr) {
  auto* edit = AddControl<TCustomEdit>(Parent, Left, Top, Width, EditHeight);
  // The up-down starts at Left + Width, touching the edit's right edge, so the pair takes more
  // room than Width. With Left 70 and Width 50 it begins at 120.
  auto* upDown = AddControl<TUpDown>(Parent, Left + Width, Top);
  upDown->SetMin(Min);
  upDown->SetMax(Max);
  upDown->SetAssociate(edit);
  // Callers that only need the number leave Edit null and work through the returned up-down; the
  // digits and frame width fields ask for the edit as well.
  if (Edit) *Edit = edit;
  return upDown;
}

// Four margins, left and right on the first row, top and bottom on the second.
std::array<TUpDown*, 4> AddMargins(TWinControl& Parent, int Left, int Top) {
  const TQelStringId captions[] = {SLeftMargin, SRightMargin, STopMargin, SBottomMargin};
  std::array<TUpDown*, 4> margins{};
  // The remainder picks the column and the quotient the row: i = 3 gives Left + 110 and Top + 26,
  // the bottom margin. The result is in the order left, right, top, bottom, which differs from the
  // left, top, right, bottom order of the border samples.
  for (int i = 0; i < 4; ++i) {
    const int left = Left + (i % 2) * 110;
    const int top = Top + (i / 2) * 26;
    // The label sits 4 pixels lower than the edit so that its text lines up with the text inside
    // the taller box.
    AddLabel(Parent, captions[i], left, top + 4);
    margins[i] = AddNumberEdit(Parent, left + 50, top, 40, -MarginRange, MarginRange);
  }
  return margins;
}

QStringList Captions(std::initializer_list<TQelStringId> Ids) {
  QStringList captions;
  for (TQelStringId id : Ids) captions << LoadResString(id);
  return captions;
}

// A titled group of the horizontal and the vertical alignment boxes, at Left on the page.
std::pair<TComboBox*, TComboBox*> AddAlignment(TWinControl& Parent, TQelStringId Title, int Left) {
  AddLabel(Parent, Title, Left, 8);
  AddLabel(Parent, SHorzAlign, Left + 8, 30);
  // The order of the captions fixes the item indexes: 0 left, 1 right, 2 centre. The vertical box
  // below follows the same pattern with top, bottom, centre, so code that works with ItemIndex
  // depends on both lists keeping their order.
  auto* horizontal = AddCombo(Parent, Left + 72, 26, 100, Captions({SLeftAlign, SRightAlign, SCenterAlign}));
  AddLabel(Parent, SVertAlign, Left + 8, 56);
  auto* vertical = AddCombo(Parent, Left + 72, 52, 100, Captions({STopAlign, SBottomAlign, SCenterAlign}));
  return {horizontal, vertical};
}

// A white bitmap with a drawing on it, for the examples that show a picture of a control.
void DrawExample(TImage& Image, const std::function<void(TCanvas&, const TRect&)>& Draw) {
  TBitmap bitmap;
  // The bitmap takes its size from the control, so the image must already have its final width and
  // height. A later resize does not redraw the example.
  bitmap.SetSize(Image.Width(), Image.Height());
  TCanvas* canvas = bitmap.Canvas();
  const TRect all = Rect(0, 0, Image.Width(), Image.Height());
  canvas->Brush().SetColor(clWhite);
  canvas->FillRect(all);
  Draw(*canvas, all);
  Image.Picture()->SetGraphic(&bitmap);
}

// A white preview with small grey marks at the corners of its samples' square.
void DrawPreviewMarks(TCanvas& Canvas, const TRect&) {
  Canvas.Pen().SetColor(clGray);
  // These corners are the ends of the lines that AddSamples lays out, relative to the same
  // top-left point: 10 and 140 across, 10 and 80 down. Changing one set without the other leaves
  // the marks beside the lines.
  for (const TPoint corner : {TPoint{10, 10}, TPoint{140, 10}, TPoint{10, 80}, TPoint{140, 80}}) {
    Canvas.MoveTo(corner.X - 5, corner.Y);
    Canvas.LineTo(corner.X + 5, corner.Y);
    Canvas.MoveTo(corner.X, corner.Y - 5);
    Canvas.LineTo(corner.X, corner.Y + 5);
  }
}

// The fixed 150 by 90 size leaves a border of about 10 pixels around the samples' square, which
// gives clicks just outside a line somewhere to land.
TImage* AddPreview(TWinControl& Parent, int Left, int Top) {
  auto* image = AddControl<TImage>(Parent, Left, Top, 150, 90);
  DrawExample(*image, DrawPreviewMarks);
  return image;
}

// The four samples of a preview whose top-left corner is at (Left, Top), by TCellSide.
std::array<TLine*, 4> AddSamples(TWinControl& Parent, int Left, int Top, TColor Brush) {
  // The entries must stand in TCellSide order, because the loop indexes them by side. The vertical
  // lines start at Top + 11 and are 69 high, so they fill the rows between the horizontal ones at
  // Top + 10 and Top + 80 without overlapping them.
  const TRect bounds[] = {Bounds(Left + 10, Top + 11, 1, 69), Bounds(Left + 10, Top + 10, 130, 1),
                          Bounds(Left + 140, Top + 11, 1, 69), Bounds(Left + 10, Top + 80, 130, 1)};
  std::array<TLine*, 4> samples{};
  for (int side = csLeft; side <= csBottom; ++side) {
    const TRect& r = bounds[side];
    samples[side] = AddControl<TLine>(Parent, r.Left, r.Top, r.Width(), r.Height());
    // The shape does more than draw: SetFrameVisible reads it to decide whether a thickness goes
    // into the sample's width or its height.
    samples[side]->SetLineShape(side == csLeft || side == csRight ? lsLeftLine : lsTopLine);
    samples[side]->SetBrushColor(Brush);
  }
  return samples;
}

// The six buttons beside a preview: all, top, bottom at the left; left, right, none at the
// right. Each glyph shows the lines its button sets.
std::array<TSpeedButton*, 6> AddBorderButtons(TWinControl& Parent, int Top) {
  std::array<TSpeedButton*, 6> buttons{};
  for (int i = 0; i < 6; ++i) {
    // Buttons 0 to 2 stack in the left column and 3 to 5 in the right, 32 pixels apart. Button 4
    // lands at x 210, Top + 32.
    buttons[i] = AddControl<TSpeedButton>(Parent, i < 3 ? 24 : 210, Top + 32 * (i % 3), 28, 28);
    // The array position doubles as the TBorderButton value, here for the glyph and later in the
    // click handlers, so the buttons cannot be reordered without the enumeration.
    DrawBorderGlyph(*buttons[i]->Glyph(), TBorderButton(i));
  }
  return buttons;
}

}  // namespace

TfrmEntityStyle::TfrmEntityStyle(TComponent* AOwner) : TForm(AOwner) {
  SetUpDialog(*this, FormClientWidth, FormClientHeight, LoadResString(SCellStyleCaption));
  PageControl1 = AddControl<TPageControl>(*this, 4, 4, 466, 312);
  const TQelStringId captions[] = {SNumberTabSheet, SAlignTabSheet,    SFontTabSheet,   SFrameTabSheet,
                                   SPatternTabSheet, SCellTypeTabSheet, SProtectTabSheet};
  // A sheet's position ties its caption to the Build call below that fills it: index 3 is
  // captioned as the frame page and goes to BuildBorderPage. A new page must be added in both
  // places and in the size of Sheets.
  for (int i = 0; i < 7; ++i) {
    Sheets[i] = new TTabSheet(this);
    Sheets[i]->SetCaption(LoadResString(captions[i]));
    Sheets[i]->SetPageControl(PageControl1);
  }
  btnOK = AddDialogButton(*this, true, 314, 323, 23);
  // With no modal result the button does not close the dialog by itself. btnOKClick decides, so
  // input that fails its checks can keep the dialog open.
  btnOK->SetModalResult(mrNone);
  btnOK->OnClick = [this](TObject*) { btnOKClick(); };
  btnCancel = AddDialogButton(*this, false, 395, 323, 23);
  BuildNumberPage(Sheets[0]);
  BuildAlignPage(Sheets[1]);
  BuildFontPage(Sheets[2]);
  BuildBorderPage(Sheets[3]);
  BuildPatternPage(Sheets[4]);
  BuildCellTypePage(Sheets[5]);
  BuildProtectPage(Sheets[6]);
  colorDialog_ = new TQelColorDialog(this);
  SetDialogFont(*this, SEntityStyleFormFontName, SEntityStyleFormFontSize);
  // Needs lnkExample, made by BuildCellTypePage, and the form font set on the line before, so it
  // must stay after both.
  StyleHyperLink(*lnkExample, Font());
}

TfrmEntityStyle::~TfrmEntityStyle() = default;

void TfrmEntityStyle::BuildNumberPage(TTabSheet* Page) {
  AddLabel(*Page, SClassTypeLabel, 8, 8);
  // The item order is relied on by number in lstClassClick: 0 normal, 1 currency, 2 to 4 the
  // integer classes, 5 to 7 the float classes. Inserting a class shifts those limits.
  lstClass = AddList(*Page, 8, 24, 120, 220,
                     Captions({SClass_Normal, SClass_Currency, SClass_Integer, SClass_PosInteger, SClass_NegInteger,
                               SClass_Float, SClass_PosFloat, SClass_NegFloat}));
  lstClass->OnClick = [this](TObject*) { lstClassClick(); };
  AddLabel(*Page, SClassExampleLabel, 140, 8);
  AddControl<TBevel>(*Page, 140, 24, 300, 50);
  lblClassExample = AddControl<TLabel>(*Page, 150, 42);
  // Shares the framed area with lblClassExample; lstClassClick shows the picture for the currency
  // class only.
  imgCurrency = AddControl<TImage>(*Page, 150, 30, 64, 38);
  DrawExample(*imgCurrency, DrawCurrencyExample);
  nbNumber = AddControl<TNotebook>(*Page, 140, 84, 300, 150);
  // The order of the two pages matters: lstClassClick chooses them by index, 0 for integers and 1
  // for floats.
  TPage* integers = nbNumber->AddPage(QStringLiteral("Integer"));
  TPage* floats = nbNumber->AddPage(QStringLiteral("Float"));
  chkThousandSept = AddCheck(*integers, SUseThousandSept, 0, 8, 280);
  AddLabel(*floats, SDigitsLabel, 0, 10);
  udDigits = AddNumberEdit(*floats, 70, 6, 50, 0, 255, &edtDigits);
  chkFloatThousand = AddCheck(*floats, SUseThousandSept, 0, 36, 280);
  chkTrimZero = AddCheck(*floats, STrimZero, 0, 60, 280);
  for (TCheckBox* box : {chkThousandSept, chkFloatThousand}) box->OnClick = [this](TObject*) { lstClassClick(); };
  // Brings the page into a consistent first state. It must come last, since it reads the list, the
  // notebook, the digits and all three check boxes.
  lstClassClick();
}

void TfrmEntityStyle::BuildAlignPage(TTabSheet* Page) {
  std::tie(cbbTextHorzAlign, cbbTextVertAlign) = AddAlignment(*Page, STextAlignLabel, 8);
  AddLabel(*Page, STextControlLabel, 8, 84);
  chkWordWrap = AddCheck(*Page, SWordWrap, 16, 102, 180);
  chkVerticalText = AddCheck(*Page, SVerticalText, 16, 122, 180);
  chkScaleFont = AddCheck(*Page, SScaleFont, 16, 142, 180);
  // Each lambda keeps its own box by value, so TextControlClick knows which one was clicked and
  // can clear the other two.
  for (TCheckBox* box : {chkWordWrap, chkVerticalText, chkScaleFont})
    box->OnClick = [this, box](TObject*) { TextControlClick(box); };
  udTextMargins = AddMargins(*Page, 16, 166);
  std::tie(cbbGraphHorzAlign, cbbGraphVertAlign) = AddAlignment(*Page, SGraphAlignLabel, 240);
  AddLabel(*Page, SGraphControlLabel, 240, 84);
  udGraphMargins = AddMargins(*Page, 232, 102);
}

void TfrmEntityStyle::BuildFontPage(TTabSheet* Page) {
  AddLabel(*Page, SFontName, 8, 8);
  edtFontName = AddControl<TCustomEdit>(*Page, 8, 24, 160, EditHeight);
  // Left empty here and filled by FillFontList at the end of this method; the size and script
  // lists wait until a font name is clicked.
  lstFontName = AddList(*Page, 8, 48, 160, 110, {});
  lstFontName->SetStyle(lbOwnerDrawFixed);
  lstFontName->OnDrawItem = DrawFontItem;
  lstFontName->OnClick = [this](TObject*) { lstFontNameClick(); };
  AddLabel(*Page, SFontStyle, 176, 8);
  edtFontStyle = AddControl<TCustomEdit>(*Page, 176, 24, 110, EditHeight);
  lstFontStyle = AddList(*Page, 176, 48, 110, 110,
                         Captions({SFontNormalStyle, SFontItalicStyle, SFontBoldStyle, SFontBoldItalicStyle}));
  AddLabel(*Page, SFontSize, 294, 8);
  edtFontSize = AddControl<TCustomEdit>(*Page, 294, 24, 60, EditHeight);
  lstFontSize = AddList(*Page, 294, 48, 60, 110, {});
  AddLabel(*Page, SFontCharset, 362, 8);
  cbbFontCharset = AddCombo(*Page, 362, 24, 88, {});
  AddLabel(*Page, SFontEffect, 8, 166);
  chkStrikeOut = AddCheck(*Page, SFontStrikeOut, 16, 184, 100);
  chkUnderline = AddCheck(*Page, SFontUnderLine, 16, 204, 100);
  AddLabel(*Page, SFontColor, 16, 232);
  cbbFontColor = AddCombo(*Page, 60, 228, 120, ColorNames());
  cbbFontColor->SetItemHeight(18);
  cbbFontColor->OnDrawItem = DrawColorItem;
  AddLabel(*Page, SFontExample, 200, 166);
  pnlFontExample = AddControl<TPanel>(*Page, 200, 184, 250, 80);
  pnlFontExample->SetBevelOuter(bvLowered);
  pnlFontExample->SetCaption(QStringLiteral("AaBbYyZz"));
  // Stops the example from following its parent's font, so the dialog font applied at the end of
  // construction does not replace the one being previewed.
  pnlFontExample->SetParentFont(false);
  // Each edit finds its entry in the list beside it; every choice shows in the example.
  const std::pair<TCustomEdit*, TCustomListBox*> pairs[] = {
      {edtFontName, lstFontName}, {edtFontStyle, lstFontStyle}, {edtFontSize, lstFontSize}};
  // Choosing a style or size puts its text into the edit, whose OnChange then selects the list
  // entry and redraws the example; typing enters the same path at the edit. The captures are
  // written edit = edit because C++17 does not let a lambda capture a structured binding directly.
  for (const auto& [edit, list] : pairs) {
    edit->OnChange = [this, edit = edit, list = list](TObject*) {
      SelectByText(list, edit->Text());
      UpdateFontExample();
    };
    // The name list keeps the handler set above, because a new family must also refill the sizes
    // and scripts. Giving it the plain handler would leave those of the previous font.
    if (list != lstFontName) {
      list->OnClick = [this, edit = edit, list = list](TObject*) {
        edit->SetText(list->Items()->Strings(list->ItemIndex()));
      };
    }
  }
  for (TCheckBox* box : {chkStrikeOut, chkUnderline}) box->OnClick = [this](TObject*) { UpdateFontExample(); };
  for (TComboBox* combo : {cbbFontCharset, cbbFontColor}) combo->OnChange = [this](TObject*) { UpdateFontExample(); };
  FillFontList();
  cbbFontColor->SetItemIndex(1);
}

void TfrmEntityStyle::BuildBorderPage(TTabSheet* Page) {
  AddLabel(*Page, SLineLabel, 8, 4);
  // The preview is added before its samples so that they lie on top of its white picture; the
  // frame preview below follows the same order.
  imgLine = AddPreview(*Page, 57, 21);
  LineSamples = AddSamples(*Page, 57, 21, clBtnFace);
  LineButtons = AddBorderButtons(*Page, 20);
  AddLabel(*Page, SFrameLabel, 8, 118);
  imgFrame = AddPreview(*Page, 57, 135);
  FrameSamples = AddSamples(*Page, 57, 135, clWhite);
  FrameButtons = AddBorderButtons(*Page, 134);
  // A visible sample covers part of the preview and takes the click itself, so its handler only
  // has to hide it. Clicks beside a line, or where a hidden one would be, reach the image and go
  // through the preview handlers, which can show it again.
  for (int side = csLeft; side <= csBottom; ++side) {
    LineSamples[side]->OnClick = [this, side](TObject*) { LineSamples[side]->SetVisible(false); };
    FrameSamples[side]->OnClick = [this, side](TObject*) { FrameSamples[side]->SetVisible(false); };
  }
  imgLine->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int X, int Y) { LinePreviewClick(X, Y); };
  imgFrame->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int X, int Y) { FramePreviewClick(X, Y); };
  for (int i = 0; i < 6; ++i) {
    LineButtons[i]->OnClick = [this, i](TObject*) { LineButtonClick(i); };
    FrameButtons[i]->OnClick = [this, i](TObject*) { FrameButtonClick(i); };
  }
  AddLabel(*Page, SFrameColor, 250, 24);
  cbbFrameColor = AddCombo(*Page, 290, 20, 150, ColorNames());
  cbbFrameColor->SetItemIndex(1);
  AddLabel(*Page, SFrameWidth, 250, 56);
  // The frame width is kept from 1 to 3 pixels; SetFrameVisible uses the position directly as the
  // sample's thickness.
  udFrameWidth = AddNumberEdit(*Page, 290, 52, 40, 1, 3, &edtFrameWidth);
  udFrameWidth->SetPosition(1);
  AddLabel(*Page, SFrameStyle, 250, 88);
  cbbFrameStyle = AddCombo(*Page, 290, 84, 150, PenStyleNames());
  cbbFrameStyle->SetItemIndex(0);
  cbbFrameColor->OnDrawItem = DrawColorItem;
  cbbFrameStyle->OnDrawItem = DrawPenStyleItem;
}

void TfrmEntityStyle::BuildPatternPage(TTabSheet* Page) {
  AddLabel(*Page, SCellBackColorLabel, 8, 8);
  AddLabel(*Page, SFrameColor, 16, 28);
  // Eight buttons to a row, five rows. Button 13 is in column 5 of row 1, at x 16 + 90 = 106 and y
  // 46 + 18 = 64.
  for (int i = 0; i < 40; ++i) {
    ColorButtons[i] = AddControl<TSpeedButton>(*Page, 16 + 18 * (i % 8), 46 + 18 * (i / 8), 18, 18);
    // The glyph is also where the button's colour is stored: it is read back from the pixel at (2,
    // 2), so whatever is drawn here must cover that pixel with the plain colour.
    FillGlyph(*ColorButtons[i]->Glyph(), 14, 14, PresetColors()[i]);
  }
  // Placed 4 pixels under the fifth row of presets, at y 46 + 90 + 4 = 140.
  btnCustom = AddControl<TSpeedButton>(*Page, 16, 46 + 18 * 5 + 4, 36, 18);
  FillGlyph(*btnCustom->Glyph(), 32, 14, clWhite);
  btnCustom->SetHint(LoadResString(SCustomColorHint));
  btnCustom->SetShowHint(true);
  // The mouse press comes before the click that pushes this button down, so this is the last
  // moment at which the previously pressed button can be noted. btnCustomClick goes back to it
  // when the colour dialog is cancelled.
  btnCustom->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { lastColorDown_ = DownColorButton(); };
  btnCustom->OnClick = [this](TObject*) { btnCustomClick(); };
  // One shared group makes the presets and the custom button exclude each other, so pressing one
  // releases the one that was down.
  for (TSpeedButton* button : ColorButtons) button->SetGroupIndex(1);
  btnCustom->SetGroupIndex(1);
  for (TSpeedButton* button : ColorButtons) button->SetFlat(true);
  btnCustom->SetFlat(true);
  AddLabel(*Page, SCellBackStyle, 200, 28);
  cbbBrushStyle = AddCombo(*Page, 200, 46, 120, BrushStyleNames());
  cbbBrushStyle->OnDrawItem = DrawBrushStyleItem;
  cbbBrushStyle->SetItemIndex(0);
}

void TfrmEntityStyle::BuildCellTypePage(TTabSheet* Page) {
  AddLabel(*Page, SCellTypeLabel, 8, 8);
  // The captions must stand in the order of the ct values, because lstCellTypeClick compares the
  // list index with the index into CellTypeExamples.
  lstCellType = AddList(*Page, 8, 24, 150, 220,
                        Captions({SCellType_Normal, SCellType_Combo, SCellType_Botton, SCellType_CheckBox, SCellType_Date,
                                  SCellType_RichEdit, SCellType_RadioButton, SCellType_SpinButton,
                                  SCellType_HyperLink}));
  lstCellType->OnClick = [this](TObject*) { lstCellTypeClick(); };
  AddLabel(*Page, SCellType_Example, 180, 8);
  AddControl<TBevel>(*Page, 180, 24, 260, 100);
  // The examples share one position inside the bevel, and lstCellTypeClick shows at most one at a
  // time.
  constexpr int left = 190, top = 40;
  CellTypeExamples[ctEdit] = AddControl<TCustomEdit>(*Page, left, top, 120, EditHeight);
  CellTypeExamples[ctCombo] = AddCombo(*Page, left, top, 120, {});
  auto* button = AddControl<TImage>(*Page, left, top, 75, 23);
  DrawExample(*button, DrawButtonExample);
  CellTypeExamples[ctButton] = button;
  CellTypeExamples[ctCheckBox] = AddControl<TCheckBox>(*Page, left, top, 120, CheckHeight);
  CellTypeExamples[ctCheckBox]->SetCaption(QStringLiteral("Check Box"));
  // Holds a single entry, today's date as text, and selects it so that the box does not look
  // empty.
  auto* date = AddCombo(*Page, left, top, 120, {DateToStr(Now())});
  date->SetItemIndex(0);
  CellTypeExamples[ctDate] = date;
  auto* rich = AddControl<TImage>(*Page, left, top, 160, 60);
  DrawExample(*rich, DrawRichEditExample);
  CellTypeExamples[ctRichEdit] = rich;
  CellTypeExamples[ctRadioButton] = AddControl<TRadioButton>(*Page, left, top, 120, CheckHeight);
  CellTypeExamples[ctRadioButton]->SetCaption(QStringLiteral("Radio Button"));
  // The panel serves as a container, so the edit and its up-down are shown and hidden as one
  // control. The edit takes 100 of the 120 pixels and the up-down starts right after it.
  auto* spin = AddControl<TPanel>(*Page, left, top, 120, EditHeight);
  spin->SetBevelOuter(bvNone);
  AddNumberEdit(*spin, 0, 0, 100, 0, 100);
  CellTypeExamples[ctSpinEdit] = spin;
  lnkExample = AddControl<THyperLinkLabel>(*Page, left, top);
  lnkExample->SetCaption(QString::fromLatin1(SampleLinkAddress));
  CellTypeExamples[ctHyperLink] = lnkExample;
  lblStep = AddLabel(*Page, SSpinButton_Increment, left, 84);
  edtStep = AddControl<TCustomEdit>(*Page, left + 40, 80, 80, EditHeight);
  // Must stay last: it sets the visibility of all nine examples and of the step label and edit, so
  // each of those pointers has to be assigned by now.
  lstCellTypeClick();
}

// The four boxes are independent of one another and get no handlers here, so ticking one changes
// nothing else on the page.
void TfrmEntityStyle::BuildProtectPage(TTabSheet* Page) {
  chkFixCell = AddCheck(*Page, SLockCell, 16, 16, 320);
  chkReadOnly = AddCheck(*Page, SReadOnlyCell, 16, 44, 320);
  chkDirectInput = AddCheck(*Page, SDirectInput, 16, 72, 320);
  chkPrintable = AddCheck(*Page, SPrintable, 16, 100, 320);
}

}  // namespace qel
