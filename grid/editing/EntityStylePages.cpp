// The format dialog's pages at work: the number example, the font lists, the border previews,
// the background colour buttons and the input-format examples.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "graphics/QelDialogs.h"
#include "graphics/QelFlatCombo.h"
#include "grid/editing/EntityStyleForm.h"
#include "grid/editing/EntityStyleTables.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/FontFamilies.h"
#include "platform/controls/LineSample.h"
#include "platform/controls/PageControls.h"
#include "platform/controls/SpeedButtons.h"
#include "platform/core/SysUtils.h"
#include "platform/drawing/Bitmap.h"
#include "platform/windows/ExtCtrls.h"

namespace qel {

namespace {

// How near a click must come to a side of a preview to toggle it.
constexpr int SideReach = 10;
constexpr int ScalableSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// Pixel (2, 2) lies inside both a preset's fill and the patch that SetCustomColor paints. The
// result is a plain pixel colour, so a system colour must be resolved before it is compared with
// this.
TColor GlyphColor(const TSpeedButton& Button) { return Button.Glyph()->Canvas()->Pixel(2, 2); }

// The side of the preview whose sample lies within reach of a click at (X, Y) on the page:
// across a line down, along a line across, inside its extent; -1 for none.
int SideNear(const std::array<TLine*, 4>& Samples, int X, int Y) {
  // The sides are tried in order and the first match wins, which settles clicks near a corner. In
  // the line preview, (75, 33) is 8 pixels from the left line and 2 from the top one, yet gives
  // the left side. Visibility is not looked at, so hidden samples can be found too.
  for (int side = csLeft; side <= csBottom; ++side) {
    const TRect r = Samples[side]->BoundsRect();
    const bool down = side == csLeft || side == csRight;
    const bool near = down ? std::abs(X - r.Left) <= SideReach && Y >= r.Top && Y < r.Bottom
                           : std::abs(Y - r.Top) <= SideReach && X >= r.Left && X < r.Right;
    if (near) return side;
  }
  return -1;
}

// The side a border button sets; -1 for all and none.
int ButtonSide(int Button) {
  switch (TBorderButton(Button)) {
    case bbTop: return csTop;
    case bbBottom: return csBottom;
    case bbLeft: return csLeft;
    case bbRight: return csRight;
    default: return -1;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Number

void TfrmEntityStyle::lstClassClick() {
  const int numberClass = lstClass->ItemIndex();
  imgCurrency->SetVisible(numberClass == 1);
  nbNumber->SetVisible(numberClass >= 2);
  // Class 3 opens the integer page and class 6 the float page. Below 2 the notebook is hidden and
  // keeps its last page.
  if (numberClass >= 2) nbNumber->SetPageIndex(numberClass >= 5 ? 1 : 0);
  lblClassExample->SetCaption(GetClassExample());
}

QString TfrmEntityStyle::GetClassExample() const {
  // Relies on the notebook page to tell which separator box counts, so lstClassClick has to switch
  // the page before it asks for the example.
  const bool floatPage = nbNumber->PageIndex() == 1;
  const bool separators = floatPage ? chkFloatThousand->Checked() : chkThousandSept->Checked();
  return ClassExample(lstClass->ItemIndex(), udDigits->Position(), separators, chkTrimZero->Checked());
}

// ---------------------------------------------------------------------------------------------
// Font

// This platform prints with the screen's fonts, so each family is listed once.
void TfrmEntityStyle::FillFontList() {
  std::vector<TFontFamily> families = EnumScreenFontFamilies();
  // Sorting puts equal names next to each other, which is why comparing with the last item added
  // is enough to drop duplicates.
  std::sort(families.begin(), families.end(), [](const TFontFamily& a, const TFontFamily& b) { return a.Name < b.Name; });
  TStrings* items = lstFontName->Items();
  items->Clear();
  for (const TFontFamily& family : families) {
    if (items->Count() > 0 && items->Strings(items->Count() - 1) == family.Name) continue;
    // The item's object slot carries flag bits, the font type plus a mark for fonts outside the
    // symbol set, and not an address. It must never be dereferenced or freed.
    std::uintptr_t bits = family.FontType;
    if (family.CharSet != SYMBOL_CHARSET) bits |= NotSymbolFont;
    items->AddObject(family.Name, reinterpret_cast<void*>(bits));
  }
}

void TfrmEntityStyle::lstFontNameClick() {
  const int index = lstFontName->ItemIndex();
  // With no entry selected the typed name stays, and the sizes and scripts are still refreshed for
  // it.
  if (index >= 0) edtFontName->SetText(lstFontName->Items()->Strings(index));
  FillFontSizes(edtFontName->Text());
  FillCharsets(edtFontName->Text());
  if (cbbFontCharset->Items()->Count() > 0) cbbFontCharset->SetItemIndex(0);
  UpdateFontExample();
}

// Outline and device fonts (and fonts of no stated type) scale to the usual sizes; a raster
// font offers the sizes it has.
void TfrmEntityStyle::FillFontSizes(const QString& Family) {
  const int index = lstFontName->Items()->IndexOf(Family);
  // A family that is not in the list counts as type 0 and so gets the scalable sizes.
  const auto type = index < 0 ? 0 : reinterpret_cast<std::uintptr_t>(lstFontName->Items()->Objects(index));
  // True only when the raster bit is set and the device and TrueType bits are both clear. The mask
  // also drops the symbol mark stored alongside the type.
  const bool raster = (type & (RASTER_FONTTYPE | DEVICE_FONTTYPE | TRUETYPE_FONTTYPE)) == RASTER_FONTTYPE;
  TStrings* items = lstFontSize->Items();
  items->Clear();
  if (raster) {
    for (int size : RasterFontSizes(Family)) items->Add(IntToStr(size));
  } else {
    for (int size : ScalableSizes) items->Add(IntToStr(size));
  }
  // Clearing the list lost its selection, so the size in the edit is looked up again. If the new
  // font does not offer it, the edit keeps its text.
  SelectByText(lstFontSize, edtFontSize->Text());
}

void TfrmEntityStyle::FillCharsets(const QString& Family) {
  TStrings* items = cbbFontCharset->Items();
  items->Clear();
  for (const TFontScript& script : EnumFontFamilyScripts(Family))
    items->AddObject(script.Name, reinterpret_cast<void*>(std::uintptr_t(script.CharSet)));
}

void TfrmEntityStyle::SelectByText(TCustomListBox* List, const QString& Text) {
  const int index = List->Items()->IndexOf(Text);
  // Text without a match leaves the current selection alone, so a half-typed name does not clear
  // the list.
  if (index >= 0) List->SetItemIndex(index);
}

void TfrmEntityStyle::UpdateFontExample() {
  // Starts from the dialog's own font and lets WriteFont put the page's choices over it, working
  // on a local copy so that the form's font is not changed.
  TFont font;
  font.Assign(Font());
  WriteFont(font);
  pnlFontExample->SetFont(font);
}

// ---------------------------------------------------------------------------------------------
// Alignment

// Wrapping, vertical text and shrinking exclude each other.
void TfrmEntityStyle::TextControlClick(TCheckBox* Sender) {
  // Clearing the other boxes can fire their click handlers, and the flag turns those nested calls
  // away. Unticking a box returns at once, so all three may be off.
  if (textControlChanging_ || !Sender->Checked()) return;
  textControlChanging_ = true;
  for (TCheckBox* box : {chkWordWrap, chkVerticalText, chkScaleFont})
    if (box != Sender) box->SetChecked(false);
  textControlChanging_ = false;
}

// ---------------------------------------------------------------------------------------------
// Border

void TfrmEntityStyle::LinePreviewClick(int X, int Y) {
  // The click is relative to the image while the samples are placed on the page, so the image's
  // position is added. With the image at (57, 21), a click at (12, 40) becomes (69, 61), 2 pixels
  // from the left line at x 67, and toggles it.
  const int side = SideNear(LineSamples, imgLine->Left() + X, imgLine->Top() + Y);
  if (side >= 0) LineSamples[side]->SetVisible(!LineSamples[side]->Visible());
}

void TfrmEntityStyle::FramePreviewClick(int X, int Y) {
  const int side = SideNear(FrameSamples, imgFrame->Left() + X, imgFrame->Top() + Y);
  if (side >= 0) InvertFrameVisible(TCellSide(side));
}

// A single-side button only adds its line and leaves the others as they are; all and none set the
// four together.
void TfrmEntityStyle::LineButtonClick(int Button) {
  const int only = ButtonSide(Button);
  for (int side = csLeft; side <= csBottom; ++side) {
    if (Button == bbAll || Button == bbNone) LineSamples[side]->SetVisible(Button == bbAll);
    else if (side == only) LineSamples[side]->SetVisible(true);
  }
}

void TfrmEntityStyle::FrameButtonClick(int Button) {
  const int only = ButtonSide(Button);
  for (int side = csLeft; side <= csBottom; ++side) {
    // All and the single sides go through SetFrameVisible, so a side that is already visible is
    // drawn again with the width, style and colour chosen now.
    if (Button == bbNone) FrameSamples[side]->SetVisible(false);
    else if (Button == bbAll || side == only) SetFrameVisible(TCellSide(side));
  }
}

void TfrmEntityStyle::InvertFrameVisible(TCellSide Side) {
  if (FrameSamples[Side]->Visible()) FrameSamples[Side]->SetVisible(false);
  else SetFrameVisible(Side);
}

void TfrmEntityStyle::SetFrameVisible(TCellSide Side) {
  TLine& sample = *FrameSamples[Side];
  const int thickness = udFrameWidth->Position();
  // A vertical sample grows in width and a horizontal one in height: at thickness 3 the left
  // sample becomes 3 by 69.
  if (sample.LineShape() == lsLeftLine) sample.SetWidth(thickness);
  else sample.SetHeight(thickness);
  // No selection, index -1, falls back to the first style. The index is cast straight to
  // TPenStyle, so the names in the box must follow that enumeration.
  sample.SetStyle(TPenStyle(std::max(0, cbbFrameStyle->ItemIndex())));
  TColor color = clBlack;
  // If the selected name is not a known colour, the sample keeps the colour it had.
  if (TryNameToColor(SelectedItem(*cbbFrameColor), color)) sample.SetColor(color);
  sample.SetBrushColor(clWhite);
  sample.SetVisible(true);
}

// ---------------------------------------------------------------------------------------------
// Pattern

TSpeedButton* TfrmEntityStyle::DownColorButton() const {
  for (TSpeedButton* button : ColorButtons)
    if (button->Down()) return button;
  return btnCustom->Down() ? btnCustom : nullptr;
}

TColor TfrmEntityStyle::SelectedBackColor() const {
  const TSpeedButton* button = DownColorButton();
  return button ? GlyphColor(*button) : clNone;
}

bool TfrmEntityStyle::SetColorBtnDown(TColor Color) {
  for (TSpeedButton* button : ColorButtons) {
    // The glyph holds resolved pixel colours, so a system colour has to be turned into RGB first
    // or it would not match.
    if (GlyphColor(*button) == ColorToRGB(Color)) {
      button->SetDown(true);
      return true;
    }
  }
  return false;
}

void TfrmEntityStyle::SetCustomColor(TColor Color) {
  TBitmap patch;
  FillGlyph(patch, 10, 10, Color);
  // The 10 by 10 patch covers pixels 2 to 11 each way, including the (2, 2) that GlyphColor reads;
  // the rest of the glyph keeps its earlier drawing.
  btnCustom->Glyph()->Canvas()->Draw(2, 2, &patch);
  btnCustom->SetDown(true);
}

void TfrmEntityStyle::btnCustomClick() {
  colorDialog_->SetColor(GlyphColor(*btnCustom));
  if (colorDialog_->Execute()) {
    SetCustomColor(colorDialog_->Color());
    // Runs after the custom button is painted and pressed: a preset of the same colour takes over
    // the press, and with no match the custom button stays down.
    SetColorBtnDown(colorDialog_->Color());
  } else if (lastColorDown_) {
    lastColorDown_->SetDown(true);
  } else {
    // Nothing was pressed before the click, so releasing the custom button returns the page to
    // having no background colour.
    btnCustom->SetDown(false);
  }
}

// ---------------------------------------------------------------------------------------------
// Input format

void TfrmEntityStyle::lstCellTypeClick() {
  const int type = lstCellType->ItemIndex();
  // With nothing selected the index matches no example, so all of them are hidden.
  for (int i = 0; i < int(CellTypeExamples.size()); ++i) CellTypeExamples[i]->SetVisible(i == type);
  lblStep->SetVisible(type == ctSpinEdit);
  edtStep->SetVisible(type == ctSpinEdit);
}

}  // namespace qel
