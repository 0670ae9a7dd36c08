// Copying one cell into another: Assign (paste, auto-fill, the designer) and InternalAssign
// (the grid's row and column insertion), and the test whether a cell differs from the plain
// defaults.
#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "platform/core/Streams.h"
#include "platform/drawing/Picture.h"

namespace qel {

// The rich text: this cell's stream (created only for a non-empty source) becomes a copy.
void TCellInfo::CopyRichText(const TCellInfo* Source) {
  // A source without a stream changes nothing here: this cell keeps the stream it may already
  // have.
  TMemoryStream* source = Source->RichTextStream();
  if (!source) return;
  // An empty source stream matters only when this cell has a stream to empty; otherwise none is
  // created just to hold nothing.
  if (source->Size() == 0 && !RichTextStream()) return;
  // The bytes are taken out before the target is cleared, so the copy does not depend on the read
  // position of the source stream.
  const QByteArray bytes = source->ToByteArray();
  TMemoryStream* target = NeedRichTextStream();
  target->Clear();
  target->WriteBuffer(bytes.constData(), bytes.size());
  // Writing leaves the position behind the last byte; it goes back to 0 so that the next reader
  // starts at the beginning.
  target->SetPosition(0);
}

// Own font, items and picture: copies of the source's own, else this cell's own are reset.
void TCellInfo::CopyOwnedObjects(const TCellInfo* Source) {
  // In each of the three pairs below, nothing runs when neither cell has an object of its own, so
  // copying plain cells does not call Font(), Items() or Graphic().
  if (Source->PeekFont()) {
    Font()->Assign(*Source->OwnFont());
  } else if (PeekFont()) {
    // The reset writes the grid font's values into this cell's font object; the object itself
    // stays.
    Font()->Assign(*grid_->Font());
  }
  if (Source->PeekItems()) {
    Items()->Assign(Source->OwnItems());
  } else if (PeekItems()) {
    Items()->Clear();
  }
  if (Source->PeekGraphic()) {
    SetGraphic(Source->OwnGraphic());
  } else if (PeekGraphic()) {
    Graphic()->SetGraphic(nullptr);
  }
}

// The attributes both copies store straight into the record, read through the source's
// getters so that a source without record passes its column defaults on.
void TCellInfo::CopyPlainAttributes(const TCellInfo* Source) {
  // The record must exist already: the callers run CheckNil first, since rec_ is dereferenced here
  // without a test. Storing straight into the record skips what the setters do besides storing,
  // such as closing the editor, repainting or rewriting the text.
  TCellRec& r = *rec_;
  r.SetFlag(cfReadOnly, Source->ReadOnly());
  r.SetFlag(cfFixCell, Source->FixCell());
  r.SetFlag(cfWordWrap, Source->WordWrap());
  r.SetFlag(cfAutoHeight, Source->AutoHeight());
  r.SetFlag(cfParentFont, Source->ParentFont());
  r.SetFlag(cfChecked, Source->Checked());
  r.SetFlag(cfThousandSeparators, Source->ThousandSeparators());
  r.SetFlag(cfDirectInput, Source->DirectInput());
  r.SetFlag(cfTileGraphic, Source->TileGraphic());
  r.SetFlag(cfStretchFine, Source->StretchFine());
  r.SetFlag(cfStretch, Source->Stretch());
  r.SetFlag(cfVerticalText, Source->VerticalText());
  r.SetFlag(cfTransparent, Source->Transparent());
  r.SetFlag(cfCtl3D, Source->Ctl3D());
  r.PasswordChar = Source->PasswordChar();
  r.SetKind(kbAlignment, Source->Alignment());
  // SetCellType would preset a margin for a check box or radio button; stored directly, the type
  // leaves the margins to the source's values copied below.
  r.SetKind(kbCellType, Source->CellType());
  r.SetKind(kbGraphicHorAlignment, Source->GraphicHorAlignment());
  r.SetKind(kbGraphicVerAlignment, Source->GraphicVerAlignment());
  r.TextLMargin = Source->TextLMargin();
  r.TextTMargin = Source->TextTMargin();
  r.TextRMargin = Source->TextRMargin();
  r.TextBMargin = Source->TextBMargin();
  r.GraphicLMargin = Source->GraphicLMargin();
  r.GraphicTMargin = Source->GraphicTMargin();
  r.GraphicRMargin = Source->GraphicRMargin();
  r.GraphicBMargin = Source->GraphicBMargin();
  // SetValueType would convert the text this cell still holds from before the copy; the source's
  // text arrives later through SetText.
  r.SetKind(kbValueType, Source->ValueType());
  r.SetStyle(sbBiasDirection, Source->BiasDirection());
  r.SetStyle(sbBiasStyle, Source->BiasStyle());
  r.SetKind(kbVerAlignment, Source->VerAlignment());
  r.BackColor = Source->BackColor();
  r.BiasColor = Source->BiasColor();
  r.TransparentColor = Source->TransparentColor();
  r.Digits = static_cast<std::uint8_t>(Source->Digits());
  r.MaxLength = Source->MaxLength();
  r.BiasWidth = static_cast<std::uint8_t>(Source->BiasWidth());
  r.ComboItemHeight = static_cast<std::uint16_t>(Source->ComboItemHeight());
  r.ImageIndex = Source->ImageIndex();
  r.Cursor = static_cast<TCellCursor>(Source->Cursor());
  r.Hint = Source->Hint();
  r.ItemIndex = Source->ItemIndex();
  r.Increment.SetValue(Source->Increment());
  r.FormulaValue = Source->FormulaValue();
  r.SetStyle(sbBrushStyle, Source->BrushStyle());
  r.ValueChecked = Source->ValueChecked();
  r.ValueUnChecked = Source->ValueUnChecked();
  r.SetStyle(sbTrimZero, Source->TrimZero());
  r.FontAngle = Source->FontAngle();
  r.SetStyle(sbShrinkToFit, Source->ShrinkToFit());
  r.SetStyle(sbPrintable, Source->Printable());
  r.SetStyle(sbPrintCurrencyLine, Source->PrintCurrencyLine());
  r.VerticalTextSpace = Source->VerticalTextSpace();
  r.TabNextRow = Source->TabNextRow();
  r.TabNextCol = Source->TabNextCol();
  r.SetStyle(sbShowCurrencyLine, Source->ShowCurrencyLine());
  r.DropDownCount = Source->DropDownCount();
  r.SetStyle(sbCharCase, Source->CharCase());
  r.LeftText = Source->LeftText();
  r.RightText = Source->RightText();
  r.Mask = Source->Mask();
  r.Tag = Source->Tag();
  // The getter is asked once, and symbol and both forms go over together, so the three fields come
  // from the same format.
  const TCurrencyFormat currency = Source->CurrencyFormat();
  r.CurrencySymbol = currency.Symbol;
  r.CurrencyPositiveForm = currency.PositiveForm;
  r.CurrencyNegativeForm = currency.NegativeForm;
}

// Borders through the shared-border setters, so the neighbours agree; then the barcode.
void TCellInfo::CopyBordersAndBarcode(const TCellInfo* Source) {
  SetBottomLine(Source->InternalBottomLine());
  SetLeftLine(Source->LeftLine());
  SetTopLine(Source->InternalTopLine());
  SetRightLine(Source->RightLine());
  for (TCellSide side : {csTop, csBottom, csRight, csLeft}) SetFrame(side, Source->Frame(side));
  for (TCellSide side : {csTop, csLeft, csRight, csBottom}) {
    SetFrameStyle(side, Source->FrameStyle(side));
  }
  for (TCellSide side : {csRight, csLeft, csTop, csBottom}) {
    SetFrameColor(side, Source->FrameColor(side));
  }
  for (TCellSide side : {csLeft, csBottom, csRight, csTop}) {
    SetFrameWidth(side, Source->FrameWidth(side));
  }
  SetBarCode_Modul(Source->BarCode_Modul());
  SetBarCode_Ratio(Source->BarCode_Ratio());
  SetBarCode_Typ(Source->BarCode_Typ());
  SetBarCode_Checksum(Source->BarCode_Checksum());
  SetBarCode_CheckSumMethod(Source->BarCode_CheckSumMethod());
  SetBarCode_Angle(Source->BarCode_Angle());
  SetBarCode_Color(Source->BarCode_Color());
  SetBarCode_ColorBar(Source->BarCode_ColorBar());
  SetBarCode_ShowText(Source->BarCode_ShowText());
}

// Copying a cell onto itself would empty its rich text before reading it: it changes nothing.
void TCellInfo::Assign(const TCellInfo* Source) {
  // A null source is ignored as well.
  if (!Source || Source == this) return;
  HideCopyPanel();
  // With no record on either side and a source that reads as plain defaults, only text, rich text
  // and owned objects are left to copy, and this cell gets no record for attributes. A source
  // without a record can still fail the test through its column: three decimals there instead of 2
  // lead to the full copy.
  if (!Source->rec_ && !notDefaultCell(Source) && !rec_) {
    SetText(Source->Text());
    CopyRichText(Source);
    CopyOwnedObjects(Source);
    return;
  }
  // This has to precede CopyPlainAttributes, which writes through rec_.
  CheckNil();
  // The count is lowered again after the last setter, and the cell is then drawn once more as a
  // whole. A return added in between would leave the count raised.
  grid_->IncUpdateCount();
  CopyPlainAttributes(Source);
  rec_->SetStyle(sbIsNumber, Source->IsNumber());
  // The span goes through the merge setters, which cut it to the grid: three rows copied to row 8
  // of a 10-row grid become min(3, 10 - 8) = 2.
  SetRows(Source->Rows());
  SetCols(Source->Cols());
  SetText(Source->Text());
  CopyRichText(Source);
  SetFieldName(Source->FieldName());
  SetUserData(Source->UserData());
  CopyOwnedObjects(Source);
  CopyBordersAndBarcode(Source);
  grid_->DecUpdateCount();
  DrawSelf();
}

// Unlike Assign, this leaves the cell's merge span alone, and the path depends on the records. A
// source with one is copied in full; a source without one resets this cell's record, if any, to
// the defaults; with no record on either side only text, rich text and owned objects move.
void TCellInfo::InternalAssign(const TCellInfo* Source) {
  if (!Source || Source == this) return;
  if (Source->rec_) {
    CheckNil();
    grid_->IncUpdateCount();
    CopyPlainAttributes(Source);
    SetText(Source->Text());
    CopyRichText(Source);
    SetNumber(Source->IsNumber());
    SetFieldName(Source->FieldName());
    SetUserData(Source->UserData());
    CopyOwnedObjects(Source);
    CopyBordersAndBarcode(Source);
    MarkRow();
    grid_->DecUpdateCount();
    DrawSelf();
  } else if (rec_) {
    grid_->IncUpdateCount();
    // The merge span and the name stay this cell's.
    const TCellRec kept = *rec_;
    // The record was copied by value beforehand because the reset overwrites it. The lines below
    // go on writing through rec_, so a record must still be there after SetDefault.
    SetDefault();
    // The span goes back straight into the record: SetRows and SetCols would lay out the block
    // again and could absorb neighbouring areas.
    rec_->Rows = kept.Rows;
    rec_->Cols = kept.Cols;
    rec_->MergeRow = kept.MergeRow;
    rec_->MergeCol = kept.MergeCol;
    rec_->Name = kept.Name;
    // A covered cell must stay unpainted. In a 2 x 2 block owned by (2, 3), cell (3, 4) holds
    // MergeRow 2, MergeCol 3 and a cleared cfNeedDraw; a flag reset to true would let it paint
    // over its owner.
    rec_->SetFlag(cfNeedDraw, kept.Flag(cfNeedDraw));
    rec_->SetFlag(cfAdded, kept.Flag(cfAdded));
    SetUserData(0);
    SetText(Source->Text());
    CopyRichText(Source);
    CopyOwnedObjects(Source);
    grid_->DecUpdateCount();
    DrawSelf();
  } else {
    // There is no record to reset here, and none is made for the attributes.
    SetText(Source->Text());
    CopyRichText(Source);
    CopyOwnedObjects(Source);
  }
}

// True as soon as one attribute listed here differs from its literal; a null cell counts as
// default. The values come through the getters, so what a column passes on counts too. Assign
// relies on this test for its short path, so the literals have to stay in step with the real
// defaults.
bool TCellInfo::notDefaultCell(const TCellInfo* Cell) {
  if (!Cell) return false;
  const TCellInfo& c = *Cell;
  const IGridServices& grid = *c.grid_;
  // Plain does not mean everything off: the four border lines, thousand separators and direct
  // input are expected to be on.
  bool same = !c.ReadOnly() && c.Alignment() == taLeftJustify && c.BackColor() == grid.Color() &&
              c.Rows() == 1 && c.Cols() == 1 && !c.FixCell() && c.LeftText().isEmpty() &&
              c.RightText().isEmpty() && !c.WordWrap() && c.Name().isEmpty() &&
              c.Mask().isEmpty() && !c.AutoHeight() && c.CellType() == ctEdit &&
              c.BiasColor() == 0 && !c.Checked() && c.InternalBottomLine() &&
              c.InternalTopLine() && c.LeftLine() && c.RightLine() && c.ValueType() == vtString &&
              c.Digits() == 2 && c.ThousandSeparators() && c.PasswordChar() == 0 &&
              c.MaxLength() == 0 && c.DirectInput();
  // Once same is false, the && chain stops and no further getter is called.
  for (TCellSide side : {csLeft, csTop, csRight, csBottom}) {
    same = same && !c.Frame(side) && c.FrameWidth(side) == 1 && c.FrameColor(side) == 0 &&
           c.FrameStyle(side) == psSolid;
  }
  // The real numbers are compared exactly; 1.0, 2.0 and 0.0 have exact binary forms, so an
  // untouched default matches.
  same = same && !c.TileGraphic() && !c.Stretch() && !c.StretchFine() && c.Tag().isEmpty() &&
         !c.VerticalText() && c.BiasDirection() == bdDown && c.BiasWidth() == 1 &&
         c.BiasStyle() == psSolid && c.VerAlignment() == vtaCenter &&
         c.TransparentColor() == 0 && !c.Transparent() && c.ComboItemHeight() == 13 &&
         c.GraphicHorAlignment() == taCenter && c.GraphicVerAlignment() == vtaCenter &&
         c.TextLMargin() == 3 && c.TextTMargin() == 2 && c.TextRMargin() == 4 &&
         c.TextBMargin() == 2 && c.GraphicLMargin() == 4 && c.GraphicTMargin() == 4 &&
         c.GraphicRMargin() == 4 && c.GraphicBMargin() == 4 && c.ImageIndex() == -1 &&
         !c.Ctl3D() && c.Cursor() == 0 && c.Hint().isEmpty() && c.ItemIndex() == -1 &&
         c.Increment() == 1.0 && c.BrushStyle() == bsSolid && c.ValueChecked().isEmpty() &&
         c.ValueUnChecked().isEmpty() && c.FontAngle() == 0 && !c.TrimZero() &&
         c.BarCode_Modul() == 1 && c.BarCode_Ratio() == 2.0 &&
         c.BarCode_Typ() == bcCodeEAN13 && !c.BarCode_Checksum() &&
         c.BarCode_CheckSumMethod() == csmModulo10 && c.BarCode_Angle() == 0.0 &&
         c.BarCode_Color() == clWhite && c.BarCode_ColorBar() == 0 && c.BarCode_ShowText();
  return !same;
}

}  // namespace qel
