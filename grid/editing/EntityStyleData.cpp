// The format dialog's data: loading it from a cell or a column, checking what was entered, and
// writing it to the cells or columns on OK.
#include <cstdint>
#include <memory>

#include "foundation/QelConsts.h"
#include "grid/editing/EntityStyleForm.h"
#include "grid/editing/EntityStyleTables.h"
#include "grid/editing/GridEditing.h"
#include "grid/view/QelGrids.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/LineSample.h"
#include "platform/controls/PageControls.h"
#include "platform/controls/SpeedButtons.h"
#include "platform/core/SysUtils.h"

namespace qel {

namespace {

// The sample's thickness: the width of a line down, the height of a line across.
int Thickness(const TLine& Sample) { return Sample.LineShape() == lsLeftLine ? Sample.Width() : Sample.Height(); }

// Sets the dimension Thickness reads and leaves the line's length alone: for a sample shaped
// lsLeftLine, 3 makes it 3 wide with its height unchanged; for another shape, 3 high.
void SetThickness(TLine& Sample, int Value) {
  if (Sample.LineShape() == lsLeftLine) Sample.SetWidth(Value);
  else Sample.SetHeight(Value);
}

}  // namespace

// Makes the dialog edit a cell. The position stored here is what later sends btnOKClick down its
// cell branch. With a row or column of -1, or no grid, the fields are still set but the controls
// keep what they showed.
void TfrmEntityStyle::SetCell(int Row, int Col, TCustomQelGrid* Grid) {
  row_ = Row;
  col_ = Col;
  column_ = nullptr;
  grid_ = Grid;
  SetCaption(LoadResString(SCellStyleCaption));
  if (Row == -1 || Col == -1 || !Grid) return;
  // A position without a cell object shows its column's defaults through a stand-in.
  std::unique_ptr<TCellInfo> standIn;
  TCellInfo* cell = nullptr;
  if (Grid->PeekCell(Row, Col)) {
    cell = Grid->Cells(Row, Col);
  } else {
    standIn = std::make_unique<TCellInfo>(Grid, Row, Col);
    cell = standIn.get();
  }
  // A cell without a font of its own shows the grid's. On OK SetDataToCell calls SetFont either
  // way, even when the font was not touched.
  LoadAttributes(*cell, cell->OwnFont() ? *cell->OwnFont() : *Grid->Font());
  LoadLines(*cell);
}

// Makes the dialog edit a column. The -1 position sends btnOKClick to its column branch and lets
// InputsValid skip the font size. The grid's font is loaded only for show, as SetDataToColumn
// writes no font or lines.
void TfrmEntityStyle::SetColumn(TQelColumn* Column, TCustomQelGrid* Grid) {
  row_ = -1;
  col_ = -1;
  column_ = Column;
  grid_ = Grid;
  SetCaption(LoadResString(SColumnStyleCaption));
  if (Column && Grid) LoadAttributes(*Column, *Grid->Font());
}

// Fills the controls from a cell or a column, which offer the same getters. WriteAttributes is its
// counterpart, so a property added here needs its line there too.
template <typename Source>
void TfrmEntityStyle::LoadAttributes(const Source& S, const TFont& Font) {
  lstClass->SetItemIndex(ValueTypeClass(S.ValueType()));
  // Runs before nbNumber's visibility is tested, so that the test follows the value class just
  // selected.
  lstClassClick();
  if (nbNumber->Visible()) {
    // One flag fills both boxes, because WriteAttributes reads one or the other depending on the
    // number page in front.
    chkThousandSept->SetChecked(S.ThousandSeparators());
    chkFloatThousand->SetChecked(S.ThousandSeparators());
    udDigits->SetPosition(S.Digits());
    chkTrimZero->SetChecked(S.TrimZero());
    lstClassClick();
  }
  cbbTextHorzAlign->SetItemIndex(S.Alignment());
  cbbGraphHorzAlign->SetItemIndex(S.GraphicHorAlignment());
  cbbTextVertAlign->SetItemIndex(S.VerAlignment());
  cbbGraphVertAlign->SetItemIndex(S.GraphicVerAlignment());
  // Margins are kept in 16 bits; the dialog shows them signed.
  const std::uint16_t text[] = {S.TextLMargin(), S.TextRMargin(), S.TextTMargin(), S.TextBMargin()};
  const std::uint16_t graphic[] = {S.GraphicLMargin(), S.GraphicRMargin(), S.GraphicTMargin(), S.GraphicBMargin()};
  for (int i = 0; i < 4; ++i) {
    // A stored 65533 shows as -3; WriteAttributes casts -3 back to 65533, so a negative margin
    // survives the round trip.
    udTextMargins[i]->SetPosition(std::int16_t(text[i]));
    udGraphMargins[i]->SetPosition(std::int16_t(graphic[i]));
  }
  chkWordWrap->SetChecked(S.WordWrap());
  chkVerticalText->SetChecked(S.VerticalText());
  chkScaleFont->SetChecked(S.ShrinkToFit());
  LoadFont(Font);
  // Kept unresolved, because WriteAttributes compares the button's colour with it on OK.
  loadedBackColor_ = S.BackColor();
  // A colour that none of the buttons takes goes to the custom colour instead.
  if (!SetColorBtnDown(S.BackColor())) SetCustomColor(S.BackColor());
  cbbBrushStyle->SetItemIndex(S.BrushStyle());
  // A memo cell selects nothing in the list. WriteAttributes skips an index of -1, so the cell
  // stays a memo unless a type is picked.
  lstCellType->SetItemIndex(S.CellType() == ctMemo ? -1 : int(S.CellType()));
  edtStep->SetText(FloatToStr(S.Increment()));
  lstCellTypeClick();
  chkFixCell->SetChecked(S.FixCell());
  chkReadOnly->SetChecked(S.ReadOnly());
  chkDirectInput->SetChecked(S.DirectInput());
  chkPrintable->SetChecked(S.Printable());
}

void TfrmEntityStyle::LoadFont(const TFont& Font) {
  edtFontName->SetText(Font.Name());
  const bool bold = Font.Style() & FontStyleBit(fsBold);
  const bool italic = Font.Style() & FontStyleBit(fsItalic);
  // Bold counts 2 and italic 1: 0 is plain, 1 italic, 2 bold, 3 both. WriteFont decodes the index
  // by the same numbers, so the list's order must not change.
  lstFontStyle->SetItemIndex((bold ? 2 : 0) + (italic ? 1 : 0));
  edtFontStyle->SetText(lstFontStyle->Items()->Strings(lstFontStyle->ItemIndex()));
  chkStrikeOut->SetChecked(Font.Style() & FontStyleBit(fsStrikeOut));
  chkUnderline->SetChecked(Font.Style() & FontStyleBit(fsUnderline));
  const QString color = ColorToString(Font.Color());
  // A colour missing from the list is added first, so the search below finds it and WriteFont can
  // turn the name back into a colour.
  if (cbbFontColor->Items()->IndexOf(color) < 0) cbbFontColor->Items()->Add(color);
  cbbFontColor->SetItemIndex(cbbFontColor->Items()->IndexOf(color));
  lstFontNameClick();
  for (int i = 0; i < cbbFontCharset->Items()->Count(); ++i) {
    // The items' object pointers are no addresses but charset numbers stored in pointer form.
    // Without a match the selection stays as it was.
    if (reinterpret_cast<std::uintptr_t>(cbbFontCharset->Items()->Objects(i)) == Font.Charset()) {
      cbbFontCharset->SetItemIndex(i);
      break;
    }
  }
  edtFontSize->SetText(IntToStr(Font.Size()));
}

// Whether a sample is visible is the dialog's record of whether that line or frame exists;
// WriteLines reads it back from there.
void TfrmEntityStyle::LoadLines(TCellInfo& Cell) {
  LineSamples[csLeft]->SetVisible(Cell.LeftLine());
  LineSamples[csTop]->SetVisible(Cell.TopLine());
  LineSamples[csRight]->SetVisible(Cell.RightLine());
  LineSamples[csBottom]->SetVisible(Cell.BottomLine());
  for (int side = csLeft; side <= csBottom; ++side) FrameSamples[side]->SetVisible(Cell.Frame(TCellSide(side)));
  SetCellFrame(&Cell);
}

// Copies width, style and colour for hidden frames as well, so a frame without a line still
// carries the cell's values.
void TfrmEntityStyle::SetCellFrame(TCellInfo* Cell) {
  if (!Cell) return;
  for (int side = csLeft; side <= csBottom; ++side) {
    TLine& sample = *FrameSamples[side];
    SetThickness(sample, Cell->FrameWidth(TCellSide(side)));
    sample.SetStyle(Cell->FrameStyle(TCellSide(side)));
    sample.SetColor(Cell->FrameColor(TCellSide(side)));
    sample.SetBrushColor(clWhite);
  }
}

// ---------------------------------------------------------------------------------------------
// OK

bool TfrmEntityStyle::InputsValid() {
  // Columns carry no font, so only cells need a font size.
  if (row_ == -1 || col_ == -1 || FontSizeValue() > 0) return true;
  // The parse only chooses the message: "abc" or an empty text is no integer, while "0" or "-4" is
  // an integer but no font size.
  int size = 0;
  const QString text = edtFontSize->Text();
  const QString message = TryStrToInt(text, size) ? QStringLiteral("'%1' is not a valid font size").arg(text)
                                                  : QStringLiteral("'%1' is not a valid integer value").arg(text);
  grid_->MessageBox(message, LoadResString(SErrorCaption), MB_OK | MB_ICONERROR);
  // The page comes to the front before the focus moves, as a control on a hidden page cannot take
  // it.
  PageControl1->SetActivePage(Sheets[2]);
  FocusControl(edtFontSize);
  return false;
}

// Gives 0 for a size that cannot be used, which callers test with > 0: "12" gives 12, while "0",
// "-4" and "abc" give 0.
int TfrmEntityStyle::FontSizeValue() const {
  int size = 0;
  return TryStrToInt(edtFontSize->Text(), size) && size > 0 ? size : 0;
}

// Writes the controls to the selection, or to the loaded cell or column when there is none (Top is
// -1). Selected rows 2 to 3 and columns 1 to 2 make four cells take the same values, whatever they
// held before. Invalid input returns before the modal result is set, so the dialog stays open.
void TfrmEntityStyle::btnOKClick() {
  if (!grid_ || !InputsValid()) return;
  const TGridRect selection = grid_->Selection();
  const bool selected = selection.Top != -1;
  if (row_ != -1 && col_ != -1) {
    if (!selected) SetDataToCell(grid_->Cells(row_, col_));
    for (int row = selection.Top; selected && row <= selection.Bottom; ++row)
      for (int col = selection.Left; col <= selection.Right; ++col) SetDataToCell(grid_->Cells(row, col));
  } else if (column_) {
    if (!selected) SetDataToColumn(column_);
    // Only the selection's columns count here; its rows play no part.
    for (int col = selection.Left; selected && col <= selection.Right; ++col) SetDataToColumn(grid_->Columns(col));
  }
  SetModalResult(mrOk);
}

void TfrmEntityStyle::SetDataToCell(TCellInfo* Cell) {
  if (!Cell) return;
  WriteAttributes(*Cell);
  TFont font;
  // Starting from the cell's current font keeps the parts WriteFont may skip: colour, charset and
  // size.
  font.Assign(*Cell->Font());
  WriteFont(font);
  Cell->SetFont(&font);
  WriteLines(*Cell);
}

void TfrmEntityStyle::SetDataToColumn(TQelColumn* Column) {
  if (Column) WriteAttributes(*Column);
}

template <typename Target>
void TfrmEntityStyle::WriteAttributes(Target& D) {
  // An index of -1 means nothing is chosen, so here and in the lists below the target keeps its
  // own value.
  if (lstClass->ItemIndex() >= 0) D.SetValueType(ClassValueType(lstClass->ItemIndex()));
  // Page 1 has its own separator box plus digits and zero trimming. Other pages write the
  // separator alone, and a hidden notebook leaves all three untouched.
  if (nbNumber->Visible() && nbNumber->PageIndex() == 1) {
    D.SetThousandSeparators(chkFloatThousand->Checked());
    D.SetDigits(udDigits->Position());
    D.SetTrimZero(chkTrimZero->Checked());
  } else if (nbNumber->Visible()) {
    D.SetThousandSeparators(chkThousandSept->Checked());
  }
  if (cbbTextHorzAlign->ItemIndex() >= 0) D.SetAlignment(TAlignment(cbbTextHorzAlign->ItemIndex()));
  if (cbbGraphHorzAlign->ItemIndex() >= 0) D.SetGraphicHorAlignment(TAlignment(cbbGraphHorzAlign->ItemIndex()));
  if (cbbTextVertAlign->ItemIndex() >= 0) D.SetVerAlignment(TVerAlignment(cbbTextVertAlign->ItemIndex()));
  if (cbbGraphVertAlign->ItemIndex() >= 0) D.SetGraphicVerAlignment(TVerAlignment(cbbGraphVertAlign->ItemIndex()));
  auto margin = [](TUpDown* UpDown) { return std::uint16_t(UpDown->Position()); };
  D.SetTextLMargin(margin(udTextMargins[0]));
  D.SetTextRMargin(margin(udTextMargins[1]));
  D.SetTextTMargin(margin(udTextMargins[2]));
  D.SetTextBMargin(margin(udTextMargins[3]));
  D.SetGraphicLMargin(margin(udGraphMargins[0]));
  D.SetGraphicRMargin(margin(udGraphMargins[1]));
  D.SetGraphicTMargin(margin(udGraphMargins[2]));
  D.SetGraphicBMargin(margin(udGraphMargins[3]));
  D.SetWordWrap(chkWordWrap->Checked());
  D.SetVerticalText(chkVerticalText->Checked());
  D.SetShrinkToFit(chkScaleFont->Checked());
  // A button shows a colour as plain red, green and blue; while it still shows the colour the
  // dialog loaded, that colour stays as it was (a system colour keeps following the system).
  if (DownColorButton()) {
    // Picking a button whose colour equals the loaded one also keeps the loaded value. With
    // several targets, that value goes to each of them; with no button down, their colours stay.
    const TColor shown = SelectedBackColor();
    D.SetBackColor(shown == ColorToRGB(loadedBackColor_) ? loadedBackColor_ : shown);
  }
  if (cbbBrushStyle->ItemIndex() >= 0) D.SetBrushStyle(TBrushStyle(cbbBrushStyle->ItemIndex()));
  if (lstCellType->ItemIndex() >= 0) D.SetCellType(TCellType(lstCellType->ItemIndex()));
  double step = 0;
  // Text that is no number leaves the increment unchanged, without a message.
  if (TryStrToFloat(edtStep->Text(), step)) D.SetIncrement(step);
  D.SetFixCell(chkFixCell->Checked());
  D.SetReadOnly(chkReadOnly->Checked());
  D.SetDirectInput(chkDirectInput->Checked());
  D.SetPrintable(chkPrintable->Checked());
}

// Name, style, colour (a name that is no colour keeps it), script and size (a size that is
// no positive number keeps it).
void TfrmEntityStyle::WriteFont(TFont& Font) {
  Font.SetName(edtFontName->Text());
  // Built from zero, so the result replaces the font's whole style set; a list index of -1 gives
  // neither bold nor italic.
  TFontStyles style = 0;
  const int styleIndex = lstFontStyle->ItemIndex();
  if (styleIndex == 1 || styleIndex == 3) style |= FontStyleBit(fsItalic);
  if (styleIndex == 2 || styleIndex == 3) style |= FontStyleBit(fsBold);
  if (chkUnderline->Checked()) style |= FontStyleBit(fsUnderline);
  if (chkStrikeOut->Checked()) style |= FontStyleBit(fsStrikeOut);
  Font.SetStyle(style);
  TColor color = clNone;
  if (TryNameToColor(SelectedItem(*cbbFontColor), color)) Font.SetColor(color);
  const int charset = cbbFontCharset->ItemIndex();
  if (charset >= 0)
    Font.SetCharset(TFontCharset(reinterpret_cast<std::uintptr_t>(cbbFontCharset->Items()->Objects(charset))));
  if (FontSizeValue() > 0) Font.SetSize(FontSizeValue());
}

void TfrmEntityStyle::WriteLines(TCellInfo& Cell) {
  for (int side = csLeft; side <= csBottom; ++side) {
    Cell.SetLine(TCellSide(side), LineSamples[side]->Visible());
    Cell.SetFrame(TCellSide(side), FrameSamples[side]->Visible());
  }
  SetFrameToCell(&Cell);
}

// The reverse of SetCellFrame, except for the brush colour, which belongs to the sample alone.
void TfrmEntityStyle::SetFrameToCell(TCellInfo* Cell) {
  if (!Cell) return;
  for (int side = csLeft; side <= csBottom; ++side) {
    const TLine& sample = *FrameSamples[side];
    Cell->SetFrameWidth(TCellSide(side), Thickness(sample));
    Cell->SetFrameStyle(TCellSide(side), sample.Style());
    Cell->SetFrameColor(TCellSide(side), sample.Color());
  }
}

// ---------------------------------------------------------------------------------------------
// The grid's side

void TGridEditing::EditCellStyle(int Row, int Col) {
  // The form has no owner and lives on the stack. ShowModal returns only after it closes, and
  // btnOKClick has by then written any changes, so the result is not needed.
  TfrmEntityStyle form(nullptr);
  form.SetCell(Row, Col, &grid_);
  form.ShowModal();
}

void TGridEditing::EditColumnStyle(TQelColumn* Column) {
  TfrmEntityStyle form(nullptr);
  form.SetColumn(Column, &grid_);
  form.ShowModal();
}

}  // namespace qel
