// The formatting panel: row height and column width, font name and size, bold, italic,
// underline, the alignments, the fill and font colours, and the print preview. Each acts on the
// selected cell and every cell of the selected block, and on the selection of an open rich-text
// editor.
#include "designer/DesignGrid.h"
#include "designer/DropDownButton.h"
#include "foundation/QelConsts.h"
#include "graphics/DialogLayout.h"
#include "graphics/QelFlatCombo.h"
#include "graphics/QelFlatEdit.h"
#include "grid/model/CellInfo.h"
#include "grid/model/CellRichText.h"
#include "grid/view/KeyFilter.h"
#include "grid/view/QelGrids.h"
#include "platform/controls/SpeedButtons.h"
#include "platform/controls/StdCtrls.h"
#include "platform/core/SysUtils.h"
#include "platform/drawing/Bitmap.h"
#include "platform/richtext/RichEdit.h"
#include "platform/services/Resources.h"
#include "platform/windows/ExtCtrls.h"
#include "print/QelPrint.h"

namespace qel {

namespace {

// Builds one flat glyph button at a fixed height in the panel. Buttons that share a group index
// release each other: bold, italic and underline pass 1, 2 and 3 and so toggle independently,
// while the three alignments all pass 4 and exclude one another.
TSpeedButton* StyleButton(TPanel* Panel, int Left, const char* Glyph, int Group) {
  auto* button = AddControl<TSpeedButton>(*Panel, Left, 2, 23, 22);
  button->SetFlat(true);
  button->SetGroupIndex(Group);
  button->SetAllowAllUp(true);
  TBitmap glyph;
  LoadBitmapResource(QString::fromLatin1(Glyph), glyph);
  glyph.SetTransparent(true);
  button->SetGlyph(&glyph);
  return button;
}

// Changes one style bit and keeps the others: bold and italic with fsBold off gives italic alone,
// and switching on a bit that is already set changes nothing.
TFontStyles WithStyle(TFontStyles Styles, TFontStyle Style, bool On) {
  return On ? TFontStyles(Styles | FontStyleBit(Style)) : TFontStyles(Styles & ~FontStyleBit(Style));
}

}  // namespace

// Each box gets its first text before its OnChange is assigned, so filling the panel never runs
// the handlers that write to cells. Keep that order when adding a control.
void TfrmDesign::CreateFormattingPanel() {
  Panel3 = AddControl<TPanel>(*this, 0, 90, 600, 27);
  Panel3->SetAlign(alTop);
  Panel3->SetBevelOuter(bvNone);
  edtFont = AddControl<TQelFlatFontComboBox>(*Panel3, 3, 2, 133, 21);
  edtFont->SetReadOnly(false);  // a name may be typed as well as picked
  edtFont->SetText(QelGrid1->Font()->Name());
  edtFont->OnChange = [this](TObject*) { edtFontChange(); };
  cbbFontSize = AddControl<TQelFlatComboBox>(*Panel3, 139, 2, 45, 21);
  FillItems(*cbbFontSize->Items(), QStringLiteral("6;8;9;10;11;12;14;16;18;20;22;24;26;28;36;48;72"));
  cbbFontSize->SetText(QString::number(QelGrid1->Font()->Size()));
  cbbFontSize->OnChange = [this](TObject*) { cbbFontSizeChange(); };
  // Enter passes untouched; every other key goes through the number filter together with the text
  // and selection of the edit part, since whether a character fits depends on where it lands.
  cbbFontSize->OnKeyPress = [this](TObject*, char16_t& Key) {
    const TCustomEdit* typed = cbbFontSize->EditPart();
    if (Key != u'\r') MxFormatKeyPress(typed->Text(), typed->SelStart(), typed->SelLength(), Key, vtWord, 2, false);
  };
  btnBold = StyleButton(Panel3, 190, "DesignBold", 1);
  btnItalic = StyleButton(Panel3, 213, "DesignItalic", 2);
  btnUnderLine = StyleButton(Panel3, 236, "DesignUnderline", 3);
  btnBold->OnClick = [this](TObject*) { btnBoldClick(); };
  btnItalic->OnClick = [this](TObject*) { btnItalicClick(); };
  btnUnderLine->OnClick = [this](TObject*) { btnUnderLineClick(); };
  btnLeftJustify = StyleButton(Panel3, 265, "DesignLeft", 4);
  btnCenter = StyleButton(Panel3, 288, "DesignCenter", 4);
  btnRightJustify = StyleButton(Panel3, 311, "DesignRight", 4);
  // The tag is the alignment's number, not the button's position: left 0, right 1, centre 2.
  // btnLeftJustifyClick casts it to TAlignment and UpdateToolBarControl compares against the same
  // numbers, so the three places must agree.
  const std::pair<TSpeedButton*, int> alignments[] = {{btnLeftJustify, 0}, {btnCenter, 2}, {btnRightJustify, 1}};
  for (const auto& [button, tag] : alignments) {
    // Takes back what StyleButton allowed: a cell has exactly one alignment, so a click on the
    // button that is down must not raise it.
    button->SetAllowAllUp(false);
    button->SetTag(tag);
    button->OnClick = [this, b = button](TObject*) { btnLeftJustifyClick(b); };
  }
  BackColorButton = AddControl<TColorButton>(*Panel3, 358, 0);
  BackColorButton->SetDefaultColor(0xFFFFFF);
  // Set before OnSetColor is assigned, because SetSelected raises that event on a change of colour
  // and would run SetBackColorChange while the panel is still being built.
  BackColorButton->SetSelected(0xFFFFFF);
  BackColorButton->SetHint(LoadResString(SBrushColorHint));
  BackColorButton->OnSetColor = [this](TObject*) { SetBackColorChange(); };
  FontColorButton = AddControl<TColorButton>(*Panel3, 394, 0);
  TBitmap fontGlyph;
  LoadBitmapResource(QStringLiteral("DesignFontColor"), fontGlyph);
  FontColorButton->SetGraphic(&fontGlyph);
  FontColorButton->SetHint(LoadResString(SFontColorHint));
  FontColorButton->OnSetColor = [this](TObject*) { SetFontColorChange(); };
  for (TColorButton* button : {BackColorButton, FontColorButton}) {
    button->SetShowHint(true);
    // The colour buttons raise this when their drop-down part is pressed and again before a click
    // on their face applies the colour. RichTextAttributes therefore describes the editor open at
    // that moment, or is null without one, which is what both colour handlers test.
    button->OnInitData = [this](TObject*) {
      TBaseRichEdit* editor = QelGrid1->GetRichEdit();
      RichTextAttributes = editor ? editor->SelAttributes() : nullptr;
    };
  }

  Panel2 = AddControl<TPanel>(*Panel3, 440, 0, 200, 27);
  Panel2->SetBevelOuter(bvNone);
  lblRowHeight = AddControl<TLabel>(*Panel2, 4, 7);
  lblRowHeight->SetCaption(LoadResString(SRowHeightLabel));
  edtRowHeight = AddControl<TQelFlatEdit>(*Panel2, 48, 4, 50, 19);
  lblColWidth = AddControl<TLabel>(*Panel2, 108, 7);
  lblColWidth->SetCaption(LoadResString(SColWidthLabel));
  edtColWidth = AddControl<TQelFlatEdit>(*Panel2, 123, 4, 50, 19);
  // The lefts given above are only provisional: the captions come from resources and their widths
  // vary, so the row is laid out again from left to right. With a row label 40 wide, its box goes
  // to 4 + 40 + 3 = 47 and the column label to 47 + 50 + 10 = 107. Each step reads the one before
  // it, so the order matters.
  edtRowHeight->SetLeft(lblRowHeight->Left() + lblRowHeight->Width() + 3);
  lblColWidth->SetLeft(edtRowHeight->Left() + edtRowHeight->Width() + 10);
  edtColWidth->SetLeft(lblColWidth->Left() + lblColWidth->Width() + 3);
  Panel2->SetWidth(edtColWidth->Left() + edtColWidth->Width());
  edtRowHeight->OnChange = [this](TObject*) { edtRowHeightChange(); };
  edtColWidth->OnChange = [this](TObject*) { edtColWidthChange(); };
  for (TQelFlatEdit* box : {edtRowHeight, edtColWidth})
    box->OnKeyPress = [this, box](TObject*, char16_t& Key) { SizeBoxKeyPress(box, Key); };
}

// ---------------------------------------------------------------------------------------------
// Refreshing from a cell

// The font controls follow the cell while no rich-text editor is open: the editor's own
// selection is what they act on then.
void TfrmDesign::UpdateToolBarControl(TCellInfo* Cell) {
  // Without a cell the controls keep what they last showed.
  if (!Cell) return;
  // The alignment buttons are set before the test for an open editor, so they follow the cell in
  // either case.
  const int alignment = int(Cell->Alignment());
  btnLeftJustify->SetDown(alignment == 0);
  btnCenter->SetDown(alignment == 2);
  btnRightJustify->SetDown(alignment == 1);
  if (QelGrid1->GetRichEdit()) return;
  // Updating makes edtFontChange and cbbFontSizeChange return at once, so showing a cell's font
  // does not write it back to the selected cells. The former value is restored rather than
  // cleared, so that a call made during an outer update does not end that update early.
  const bool wasUpdating = std::exchange(Updating, true);
  // Read without giving the cell a font of its own: a look at a cell changes no format.
  const TFont& font = Cell->PeekFont() ? *Cell->OwnFont() : *QelGrid1->Font();
  edtFont->SetText(font.Name());
  cbbFontSize->SetText(QString::number(font.Size()));
  btnBold->SetDown(font.Style() & FontStyleBit(fsBold));
  btnItalic->SetDown(font.Style() & FontStyleBit(fsItalic));
  btnUnderLine->SetDown(font.Style() & FontStyleBit(fsUnderline));
  Updating = wasUpdating;
}

// ---------------------------------------------------------------------------------------------
// Row height and column width

void TfrmDesign::edtRowHeightChange() {
  int row = 0, col = 0;
  const QString text = edtRowHeight->Text().trimmed();
  // An empty box is a number being retyped, not a size of zero, so nothing is applied until a
  // digit is there.
  if (SizeBoxUpdating || text.isEmpty() || !CurrentCell(row, col)) return;
  // The sizes this sets come back as size notifications, which must not rewrite the box
  // under the typing.
  TFlagScope sizing(SizeBoxUpdating);
  SetModifiedTrue();
  auto apply = [&](int r) {
    // Text that is no number falls back to the row's own present height, row by row, so a block of
    // rows with different heights keeps them all.
    if (QelGrid1->UnitType() == utPixel) QelGrid1->SetRowHeight(r, StrToIntDef(text, QelGrid1->GetRowHeight(r)));
    else QelGrid1->SetPhyRowHeight(r, StrToFloatDef(text, QelGrid1->GetPhyRowHeight(r)));
  };
  // In this rectangle Left to Right are rows and Top to Bottom are columns, both ends included; a
  // negative Left means that no block is selected.
  const TRect block = QelGrid1->GetSelectionArea();
  if (block.Left < 0) {
    apply(row);
    return;
  }
  QelGrid1->BeginUpdate();
  try {
    // The current row is set on its own first, so it is covered even if the block does not contain
    // it; if it does, it merely gets the same height twice.
    apply(row);
    for (int r = block.Left; r <= block.Right; ++r) apply(r);
  } catch (...) {
    // EndUpdate has to run on the failing path too, or the grid would stay in its update state;
    // the exception then goes on to the caller.
    QelGrid1->EndUpdate();
    throw;
  }
  QelGrid1->EndUpdate();
}

void TfrmDesign::edtColWidthChange() {
  int row = 0, col = 0;
  const QString text = edtColWidth->Text().trimmed();
  if (SizeBoxUpdating || text.isEmpty() || !CurrentCell(row, col)) return;
  // The sizes this sets come back as size notifications, which must not rewrite the box
  // under the typing.
  TFlagScope sizing(SizeBoxUpdating);
  SetModifiedTrue();
  // ForColumns picks the columns and this body sizes one of them. As with rows, unreadable text
  // leaves each column at its own width.
  ForColumns([&](int c) {
    if (QelGrid1->UnitType() == utPixel) QelGrid1->SetColWidth(c, StrToIntDef(text, QelGrid1->GetColWidth(c)));
    else QelGrid1->SetPhyColWidth(c, StrToFloatDef(text, QelGrid1->GetPhyColWidth(c)));
  });
}

// Enter applies at once; other keys pass the grid's number filter: whole numbers in pixels,
// positive numbers with up to three decimals in physical units.
void TfrmDesign::SizeBoxKeyPress(TQelFlatEdit* Box, char16_t& Key) {
  // Handled before the filter, which would otherwise judge Enter as a character of the number.
  if (Key == u'\r') {
    if (Box == edtRowHeight) edtRowHeightChange();
    else edtColWidthChange();
    return;
  }
  const bool pixels = QelGrid1->UnitType() == utPixel;
  MxFormatKeyPress(Box->Text(), Box->SelStart(), Box->SelLength(), Key, pixels ? vtWord : vtPosFloat, pixels ? 2 : 3,
                   false);
  // The filter takes the key by reference; one that is still non-zero afterwards has been let
  // through and will edit the text.
  if (Key != 0) SetModifiedTrue();
}

// ---------------------------------------------------------------------------------------------
// Font

void TfrmDesign::cbbFontSizeChange() {
  int row = 0, col = 0;
  const QString text = cbbFontSize->Text().trimmed();
  if (!CurrentCell(row, col) || Updating || text.isEmpty()) return;
  // Unreadable text falls back to the selected cell's size. The number is worked out once, so
  // every cell gets the same size, unlike the row heights, where each row has its own fallback.
  const int size = StrToIntDef(text, QelGrid1->GetSelCell()->Font()->Size());
  if (TBaseRichEdit* editor = QelGrid1->GetRichEdit()) editor->SelAttributes()->SetSize(size);
  ApplyToCells([size](TCellInfo& c) { c.Font()->SetSize(size); });
}

void TfrmDesign::edtFontChange() {
  int row = 0, col = 0;
  // Updating is set while UpdateToolBarControl fills the box; only a change made by the user goes
  // on to the cells.
  if (!CurrentCell(row, col) || Updating) return;
  const QString name = edtFont->Text();
  if (TBaseRichEdit* editor = QelGrid1->GetRichEdit()) editor->SelAttributes()->SetName(name);
  ApplyToCells([&name](TCellInfo& c) { c.Font()->SetName(name); });
}

namespace {

// The button's state after the click is the target for every cell, rather than each cell being
// toggled: in a block that is partly bold, pressing Bold down makes all of it bold.
void ApplyStyle(TfrmDesign& Designer, TSpeedButton* Button, TFontStyle Style) {
  int row = 0, col = 0;
  if (!Designer.CurrentCell(row, col)) return;
  const bool on = Button->Down();
  if (TBaseRichEdit* editor = Designer.QelGrid1->GetRichEdit())
    editor->SelAttributes()->SetStyle(WithStyle(editor->SelAttributes()->Style(), Style, on));
  Designer.SetModifiedTrue();
  Designer.QelGrid1->BeginUpdate();
  try {
    const TRect block = Designer.QelGrid1->GetSelectionArea();
    // Starts from each cell's own style, so an italic cell becomes bold italic while its plain
    // neighbour becomes just bold.
    auto set = [&](TCellInfo& c) { c.Font()->SetStyle(WithStyle(c.Font()->Style(), Style, on)); };
    set(*Designer.QelGrid1->GetSelCell());
    // The selected cell has already been set, so without a block (negative Left) the work is done.
    // The outer loop runs over rows, the inner one over columns.
    if (block.Left >= 0)
      for (int r = block.Left; r <= block.Right; ++r)
        for (int c = block.Top; c <= block.Bottom; ++c) set(*Designer.QelGrid1->Cells(r, c));
  } catch (...) {
    Designer.QelGrid1->EndUpdate();
    throw;
  }
  Designer.QelGrid1->EndUpdate();
}

}  // namespace

void TfrmDesign::btnBoldClick() { ApplyStyle(*this, btnBold, fsBold); }
void TfrmDesign::btnItalicClick() { ApplyStyle(*this, btnItalic, fsItalic); }
void TfrmDesign::btnUnderLineClick() { ApplyStyle(*this, btnUnderLine, fsUnderline); }

// Serves all three alignment buttons; the tag of the one clicked tells which alignment to set, in
// the open editor's paragraph as well as in the cells.
void TfrmDesign::btnLeftJustifyClick(TSpeedButton* Sender) {
  int row = 0, col = 0;
  if (!CurrentCell(row, col)) return;
  const auto alignment = TAlignment(Sender->Tag());
  if (TBaseRichEdit* editor = QelGrid1->GetRichEdit()) editor->Paragraph()->SetAlignment(alignment);
  ApplyToCells([alignment](TCellInfo& c) { c.SetAlignment(alignment); });
}

// ---------------------------------------------------------------------------------------------
// Colours

// While a rich-text editor is open the fill colour changes no cell.
void TfrmDesign::SetBackColorChange() {
  int row = 0, col = 0;
  if (!CurrentCell(row, col)) return;
  SetModifiedTrue();
  // Returning here also passes over FocusGrid, so the focus is not sent to the grid while the
  // editor is in use.
  if (RichTextAttributes) return;
  const TColor color = BackColorButton->Selected();
  ForSelectedAndBlock([color](TCellInfo& c) { c.SetBackColor(color); });
  FocusGrid();
}

// Unlike the fill colour, the font colour goes to both the editor's selection and the cells. The
// grid gets the focus back even when there is no current cell.
void TfrmDesign::SetFontColorChange() {
  int row = 0, col = 0;
  if (CurrentCell(row, col)) {
    const TColor color = FontColorButton->Selected();
    SetModifiedTrue();
    if (RichTextAttributes) RichTextAttributes->SetColor(color);
    ForSelectedAndBlock([color](TCellInfo& c) { c.Font()->SetColor(color); });
  }
  FocusGrid();
}

// The print settings may change in the preview (paper, margins, zoom): the page lines are
// recomputed afterwards.
void TfrmDesign::btnPrintClick() {
  DesignPrint->ShowReport();
  if (!QelGrid1->ShowPagesLine()) return;
  // Switching the lines off and on again is what brings the recomputation about; while they are
  // hidden there is nothing to refresh, hence the return above.
  QelGrid1->SetShowPagesLine(false);
  QelGrid1->SetShowPagesLine(true);
}

}  // namespace qel
