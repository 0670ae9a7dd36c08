// Attribute setters of a cell: store the value (creating the record on the first write), bring
// an editor open on the cell up to date and repaint. A setter given the current value does
// nothing at all, so setting cells to their column's look allocates no record.
#include <algorithm>

#include "foundation/QelUtils.h"
#include "foundation/Ux_Theme.h"
#include "grid/model/CellInfo.h"
#include "grid/model/QelColumn.h"
#include "platform/core/Exceptions.h"
#include "platform/core/SysUtils.h"
#include "platform/drawing/Picture.h"

namespace qel {

namespace {

// The widest value a 16-bit or 8-bit record field holds.
template <typename Field>
Field ClampTo(int value) {
  // For an 8-bit field 300 becomes 255 and -5 becomes 0; a bare cast would turn 300 into 44.
  return static_cast<Field>(std::clamp<int>(value, 0, std::numeric_limits<Field>::max()));
}

// True only while the grid is editing and an editor of this kind is on this position.
bool EditorShowing(IGridServices& grid, TGridEditorKind kind, int row, int col) {
  return grid.Editing() && grid.EditorOn(kind, row, col);
}

}  // namespace

// The caller compares through the getter before the call, so a cell without a record can be
// compared too. Only a real change reaches CheckNil, which has to run before rec_ is dereferenced
// for the store. The result tells the caller whether follow-up work such as a repaint is due.
template <typename Store>
bool TCellInfo::StoreIfChanged(bool Changed, Store store) {
  if (!Changed) return false;
  CheckNil();
  store(*rec_);
  return true;
}

// DrawSelf also marks the row for a new automatic-height measurement.
void TCellInfo::AfterLookChange() {
  DrawSelf();
  HideCopyPanel();
}

// ---------------------------------------------------------------------------------------------
// Setters with repaint and editor work

void TCellInfo::SetAlignment(TAlignment Value) {
  if (StoreIfChanged(Value != Alignment(), [&](TCellRec& r) { r.SetKind(kbAlignment, Value); })) {
    AfterLookChange();
  }
}

void TCellInfo::SetAutoHeight(bool Value) {
  if (Value == AutoHeight()) return;
  HideCopyPanel();
  CheckNil();
  // On a covered cell the flag is kept for later, without moving the focus, marking the row or
  // repainting.
  if (!NeedDraw()) {
    // A covered cell is painted by its merge owner.
    rec_->SetFlag(cfAutoHeight, Value);
    return;
  }
  grid_->RestoreFocus();
  rec_->SetFlag(cfAutoHeight, Value);
  MarkRow();
  DrawSelf();
}

void TCellInfo::SetBackColor(TColor Value) {
  if (!StoreIfChanged(Value != BackColor(), [&](TCellRec& r) { r.BackColor = Value; })) return;
  // An open editor has its own background, so it is given the colour as well. The search ends at
  // the first kind found.
  for (TGridEditorKind kind : {gekMask, gekMemo, gekRich}) {
    if (EditorShowing(*grid_, kind, row_, col_)) {
      grid_->SetEditorColor(kind, Value);
      break;
    }
  }
  AfterLookChange();
}

void TCellInfo::SetBiasColor(TColor Value) {
  // The bias setters repaint but, unlike AfterLookChange, do not hide the copy panel.
  if (StoreIfChanged(Value != BiasColor(), [&](TCellRec& r) { r.BiasColor = Value; })) DrawSelf();
}

void TCellInfo::SetBiasDirection(TBiasDirection Value) {
  if (StoreIfChanged(Value != BiasDirection(),
                     [&](TCellRec& r) { r.SetStyle(sbBiasDirection, Value); })) {
    DrawSelf();
  }
}

void TCellInfo::SetBiasStyle(TPenStyle Value) {
  if (StoreIfChanged(Value != BiasStyle(), [&](TCellRec& r) { r.SetStyle(sbBiasStyle, Value); })) {
    DrawSelf();
  }
}

void TCellInfo::SetBiasWidth(int Value) {
  // The width stays within 0 to 3: a negative value is ignored, and 7 is stored as 3. The cut
  // comes before the comparison, so setting 7 on a cell that already has 3 changes nothing.
  if (Value < 0) return;
  Value = std::min(Value, 3);
  if (StoreIfChanged(Value != BiasWidth(),
                     [&](TCellRec& r) { r.BiasWidth = static_cast<std::uint8_t>(Value); })) {
    DrawSelf();
  }
}

void TCellInfo::SetCellType(TCellType Value) {
  // Kept from before the store, because ChangeRichType needs both the old and the new type.
  const TCellType oldType = CellType();
  if (Value == oldType) return;
  CheckNil();
  // The editor is closed while the record still holds the old type.
  HideEditor();
  rec_->SetKind(kbCellType, Value);
  // During loading only the type is stored; the rich-text change and the margin presets are left
  // out, so margins already read are not overwritten.
  if (!grid_->IsLoading()) {
    ChangeRichType(oldType, Value);
    // These presets replace the margin set before. Code that wants its own margin for such a cell
    // has to set it after the type.
    if (Value == ctCheckBox) SetTextLMargin(UseThemes() ? 21 : 15);
    if (Value == ctRadioButton) SetGraphicTMargin(5);
  }
  DrawSelf();
}

void TCellInfo::SetDigits(int Value) {
  CheckNil();
  // Out-of-range counts are cut first, so the comparison sees what would be stored: -1 counts as 0
  // and 400 as 255.
  const auto digits = ClampTo<std::uint8_t>(Value);
  if (digits == rec_->Digits) return;
  // Stored before the text is rewritten, since ReformatNumber reads the count back through
  // Digits().
  rec_->Digits = digits;
  // A stored record being read holds its text as it was written.
  if (!loading_) ReformatNumber();
  DrawSelf();
}

// A numeric text is written again with the new number of decimals.
void TCellInfo::ReformatNumber() {
  switch (ValueType()) {
    case vtFloat:
    case vtNegInt:
    case vtPosFloat:
    case vtNegFloat:
    case vtCurrency:
      break;
    default:
      return;
  }
  // A formula keeps its text; formatting it would put a number in the formula's place.
  if (IsFormulaText(text_.Text())) return;
  // When there is no stored number, 0 is formatted instead, which gives 0.00 with two decimals.
  const double value = StoredNumber().value_or(0);
  const int digits = Digits();
  // Two decimals build the format %.2f, which writes 3.14159 as 3.14. For zero decimals the
  // precision is left out.
  const QString format =
      digits == 0 ? QStringLiteral("%.f") : QStringLiteral("%.") + QString::number(digits) + u'f';
  SetText(qel::Format(format, {value}));
}

void TCellInfo::SetDirectInput(bool Value) {
  if (Value == DirectInput()) return;
  CheckNil();
  // An editor opened under the old setting is closed. No repaint is requested, as only the way of
  // input changes.
  HideEditor();
  rec_->SetFlag(cfDirectInput, Value);
}

void TCellInfo::SetFixCell(bool Value) {
  if (Value == FixCell()) return;
  CheckNil();
  HideEditor();
  rec_->SetFlag(cfFixCell, Value);
  AfterLookChange();
}

void TCellInfo::SetLeftText(const WideString& Value) {
  if (Value == LeftText()) return;
  CheckNil();
  // The editor is closed before the side text is stored and the main text emptied.
  HideEditor();
  rec_->LeftText = Value;
  // A side text replaces the main text.
  if (!Value.isEmpty()) SetText(WideString());
  AfterLookChange();
}

void TCellInfo::SetRightText(const WideString& Value) {
  if (Value == RightText()) return;
  CheckNil();
  HideEditor();
  rec_->RightText = Value;
  // Only a non-empty side text empties the main text; clearing the side text later does not bring
  // the main text back.
  if (!Value.isEmpty()) SetText(WideString());
  AfterLookChange();
}

void TCellInfo::SetMask(const WideString& Value) {
  if (Value == Mask()) return;
  // A bound cell edits with its field's mask.
  if (TField* field = grid_->MasterDBField(row_, col_)) {
    // The mask goes to the field and the cell's record stays untouched, so other cells that use
    // this field's mask get it too.
    grid_->SetFieldEditMask(field, Value);
    return;
  }
  if (grid_->IsBodyDBCell(row_, col_)) {
    // When the column has no field, the mask is dropped; a body cell of bound data does not store
    // one of its own.
    if (TField* field = grid_->ColumnField(col_)) grid_->SetFieldEditMask(field, Value);
    return;
  }
  CheckNil();
  rec_->Mask = Value;
  // Of the editor kinds, only the mask editor is told of the new mask.
  if (EditorShowing(*grid_, gekMask, row_, col_)) grid_->SetEditorMask(Value);
}

void TCellInfo::SetCurrencyFormat(const TCurrencyFormat& Value) {
  // The forms are checked before the first write, so a refused pair leaves the cell as it was.
  if (!ValidCurrencyForms(Value.PositiveForm, Value.NegativeForm))
    throw EInvalidOperation(QStringLiteral("There is no currency form %1, %2")
                                .arg(Value.PositiveForm)
                                .arg(Value.NegativeForm));
  CheckCurrencySymbol(Value.Symbol);
  // Forms without a symbol say nothing: they are not kept.
  const TCurrencyFormat value = Value.Symbol.isEmpty() ? TCurrencyFormat() : Value;
  // The comparison uses the reduced value: an empty symbol with any valid forms equals the default
  // format, so on a cell that already has that format nothing is stored.
  if (StoreIfChanged(value != CurrencyFormat(), [&](TCellRec& r) {
        r.CurrencySymbol = value.Symbol;
        r.CurrencyPositiveForm = value.PositiveForm;
        r.CurrencyNegativeForm = value.NegativeForm;
      }))
    AfterLookChange();
}

void TCellInfo::SetMaxLength(int Value) {
  // A negative length is ignored; 0 is the plain default. A shorter limit does not cut the text
  // already in the cell, it is only passed to an open editor.
  if (Value < 0) return;
  if (!StoreIfChanged(Value != MaxLength(), [&](TCellRec& r) { r.MaxLength = Value; })) return;
  for (TGridEditorKind kind : {gekMask, gekMemo, gekRich}) {
    if (EditorShowing(*grid_, kind, row_, col_)) {
      grid_->SetEditorMaxLength(kind, Value);
      break;
    }
  }
}

void TCellInfo::SetPasswordChar(char Value) {
  if (!StoreIfChanged(Value != PasswordChar(), [&](TCellRec& r) { r.PasswordChar = Value; })) {
    return;
  }
  // An open mask editor takes the character itself; without one the cell is painted again.
  if (EditorShowing(*grid_, gekMask, row_, col_)) {
    grid_->SetEditorPasswordChar(Value);
  } else {
    DrawSelf();
  }
}

void TCellInfo::SetReadOnly(bool Value) {
  if (Value == ReadOnly()) return;
  CheckNil();
  // The open editor would still accept input under the old setting, so it is closed before the
  // flag changes.
  HideEditor();
  rec_->SetFlag(cfReadOnly, Value);
}

void TCellInfo::SetStretch(bool Value) {
  if (StoreIfChanged(Value != Stretch(), [&](TCellRec& r) { r.SetFlag(cfStretch, Value); })) {
    DrawSelf();
  }
}

void TCellInfo::SetStretchFine(bool Value) {
  if (StoreIfChanged(Value != StretchFine(),
                     [&](TCellRec& r) { r.SetFlag(cfStretchFine, Value); })) {
    DrawSelf();
  }
}

void TCellInfo::SetThousandSeparators(bool Value) {
  // This affects the painting only: the stored text is not rewritten, as it is after SetDigits.
  if (StoreIfChanged(Value != ThousandSeparators(),
                     [&](TCellRec& r) { r.SetFlag(cfThousandSeparators, Value); })) {
    DrawSelf();
  }
}

void TCellInfo::SetTileGraphic(bool Value) {
  if (StoreIfChanged(Value != TileGraphic(),
                     [&](TCellRec& r) { r.SetFlag(cfTileGraphic, Value); })) {
    DrawSelf();
  }
}

void TCellInfo::SetVerticalText(bool Value) {
  if (StoreIfChanged(Value != VerticalText(),
                     [&](TCellRec& r) { r.SetFlag(cfVerticalText, Value); })) {
    DrawSelf();
  }
}

namespace {

// Transparency shows only on a picture of the cell's own that has a size.
bool HasVisiblePicture(TCellInfo& cell) {
  // This test comes first so that asking for the picture does not make the cell create one.
  if (!cell.PeekGraphic()) return false;
  const TPicture* picture = cell.Graphic();
  return picture->Graphic() && picture->Width() != 0 && picture->Height() != 0;
}

}  // namespace

void TCellInfo::SetTransparent(bool Value) {
  // The store is the left operand and runs in any case; the picture test decides only about the
  // repaint. The order must stay, or a cell without a picture would lose the new value.
  if (StoreIfChanged(Value != Transparent(),
                     [&](TCellRec& r) { r.SetFlag(cfTransparent, Value); }) &&
      HasVisiblePicture(*this)) {
    DrawSelf();
  }
}

void TCellInfo::SetTransparentColor(TColor Value) {
  if (StoreIfChanged(Value != TransparentColor(),
                     [&](TCellRec& r) { r.TransparentColor = Value; }) &&
      HasVisiblePicture(*this)) {
    DrawSelf();
  }
}

void TCellInfo::SetValueType(TValueType Value) {
  if (!StoreIfChanged(Value != ValueType(), [&](TCellRec& r) { r.SetKind(kbValueType, Value); })) {
    return;
  }
  // Empty text stays empty; the conversion would turn it into 0 for vtInteger. Formulas are kept,
  // and during loading the text stays as read.
  if (text_.Text().isEmpty() || grid_->IsLoading() || IsFormulaText(text_.Text())) return;
  // The new type must be in the record by now, because the conversion asks ValueType() for it.
  ConvertTextToValueType();
  DrawSelf();
}

// The text is brought into the form of the cell's value type.
void TCellInfo::ConvertTextToValueType() {
  // Text that does not parse as a whole number counts as 0 for the integer types. The real types
  // use the stored number, or 0 when there is none.
  int integer = 0;
  if (!TryStrToInt(text_.Text(), integer)) integer = 0;
  const double real = StoredNumber().value_or(0);
  switch (ValueType()) {
    // A negative number gives empty text here, not 0: -5 is removed, while 5 stays.
    case vtWord: {
      const QString text = IntToStr(integer);
      SetText(integer < 0 ? QString() : text);
      break;
    }
    case vtInteger:
      SetText(IntToStr(integer));
      break;
    case vtFloat:
    case vtCurrency:
      SetText(FloatToStr(real));
      break;
    case vtNegInt:
      // Positive numbers are cut to 0: 7 becomes 0, -7 stays.
      SetText(IntToStr(integer >= 1 ? 0 : integer));
      break;
    case vtPosFloat:
      // The mirror case: -2.5 becomes 0, 2.5 stays.
      SetText(FloatToStr(real < 0 ? 0 : real));
      break;
    case vtNegFloat:
      SetText(FloatToStr(real > 0 ? 0 : real));
      break;
    // Other types, strings among them, leave the text as it is.
    default:
      break;
  }
}

void TCellInfo::SetVerAlignment(TVerAlignment Value) {
  if (StoreIfChanged(Value != VerAlignment(),
                     [&](TCellRec& r) { r.SetKind(kbVerAlignment, Value); })) {
    DrawSelf();
  }
}

void TCellInfo::SetWordWrap(bool Value) {
  if (!StoreIfChanged(Value != WordWrap(), [&](TCellRec& r) { r.SetFlag(cfWordWrap, Value); })) {
    return;
  }
  // Only the rich and memo editors are told about wrapping; a mask editor is not looked for.
  for (TGridEditorKind kind : {gekRich, gekMemo}) {
    if (EditorShowing(*grid_, kind, row_, col_)) {
      grid_->SetEditorWordWrap(kind, Value);
      break;
    }
  }
  AfterLookChange();
}

// ---------------------------------------------------------------------------------------------
// Owned objects

void TCellInfo::SetFont(const TFont* Value) {
  // Null is ignored here, whereas SetGraphic and SetItems take null as a request to empty the
  // object.
  if (!Value) return;
  // The values are copied into the cell's own font, so the caller keeps its object.
  Font()->Assign(*Value);
  for (TGridEditorKind kind : {gekMask, gekMemo}) {
    if (EditorShowing(*grid_, kind, row_, col_)) {
      grid_->SetEditorFont(kind, *Value);
      break;
    }
  }
  MarkRow();
  AfterLookChange();
}

void TCellInfo::SetGraphic(const TPicture* Value) {
  if (Value) {
    Graphic()->Assign(Value);
  } else {
    Graphic()->SetGraphic(nullptr);
  }
  DrawSelf();
}

void TCellInfo::SetItems(const TQelStrings* Value) {
  if (Value) {
    Items()->Assign(Value);
  } else {
    Items()->Clear();
  }
}

void TCellInfo::FontChanged() {
  // A cell with the parent-font flag does not react to changes of its own font. A cell without a
  // record has no such flag to read and does react.
  if ((rec_ && rec_->Flag(cfParentFont)) || grid_->IsLoading()) return;
  MarkRow();
  DrawSelf();
  if (!grid_->Editing()) return;
  for (TGridEditorKind kind : {gekMask, gekMemo}) {
    if (grid_->EditorOn(kind, row_, col_)) {
      grid_->SetEditorFont(kind, *Font());
      break;
    }
  }
}

void TCellInfo::bmpChange() {
  // No repaint is requested for pictures that change while the grid loads.
  if (!grid_->IsLoading()) DrawSelf();
}

void TCellInfo::ItemsChange() {
  const TCellType type = CellType();
  if (type == ctCombo) {
    // The index pointed into the old list, so it goes back to -1, no selection. A cell without a
    // record gets none for this.
    if (rec_) rec_->ItemIndex = -1;
    // The pick list goes to the editor only when this is the grid's current cell, because the call
    // itself names no cell.
    if (grid_->Editing() && grid_->Row() == row_ && grid_->Col() == col_) {
      grid_->SetEditorPickList(*Items());
    }
  }
  // The row is marked for every cell type, but only combo boxes and radio buttons are repainted.
  MarkRow();
  if (type == ctCombo || type == ctRadioButton) DrawSelf();
}

// ---------------------------------------------------------------------------------------------
// Plain setters

void TCellInfo::SetTabNextRow(int Value) {
  // The result is not used: these setters only store, with no repaint and no editor work.
  StoreIfChanged(Value != TabNextRow(), [&](TCellRec& r) { r.TabNextRow = Value; });
}

void TCellInfo::SetTabNextCol(int Value) {
  StoreIfChanged(Value != TabNextCol(), [&](TCellRec& r) { r.TabNextCol = Value; });
}

void TCellInfo::SetComboItemHeight(int Value) {
  // Cut to 16 bits before the comparison: 70000 counts as 65535 and -1 as 0.
  const auto height = ClampTo<std::uint16_t>(Value);
  StoreIfChanged(height != ComboItemHeight(), [&](TCellRec& r) { r.ComboItemHeight = height; });
}

void TCellInfo::SetCursor(TCursor Value) {
  // Converted first, so that the comparison is made on the form the record keeps.
  const auto cursor = static_cast<TCellCursor>(Value);
  StoreIfChanged(cursor != Cursor(), [&](TCellRec& r) { r.Cursor = cursor; });
}

void TCellInfo::SetDropDownCount(int Value) {
  StoreIfChanged(Value != DropDownCount(), [&](TCellRec& r) { r.DropDownCount = Value; });
}

void TCellInfo::SetPrintable(bool Value) {
  StoreIfChanged(Value != Printable(), [&](TCellRec& r) { r.SetStyle(sbPrintable, Value); });
}

void TCellInfo::SetPrintCurrencyLine(bool Value) {
  StoreIfChanged(Value != PrintCurrencyLine(),
                 [&](TCellRec& r) { r.SetStyle(sbPrintCurrencyLine, Value); });
}

void TCellInfo::SetTag(const WideString& Value) {
  StoreIfChanged(Value != Tag(), [&](TCellRec& r) { r.Tag = Value; });
}

void TCellInfo::SetAdded(bool Value) {
  StoreIfChanged(Value != Added(), [&](TCellRec& r) { r.SetFlag(cfAdded, Value); });
}

void TCellInfo::SetParent_Font(bool Value) {
  // The flag decides whether FontChanged reacts for this cell; changing it repaints nothing by
  // itself.
  StoreIfChanged(Value != ParentFont(), [&](TCellRec& r) { r.SetFlag(cfParentFont, Value); });
}

void TCellInfo::SetHint(const WideString& Value) {
  // The hint is stored in any case; it needs a repaint only when the grid shows a symbol for
  // hints.
  if (StoreIfChanged(Value != Hint(), [&](TCellRec& r) { r.Hint = Value; }) &&
      (grid_->Options() & GridOptionBit(qgoShowHintSymbol))) {
    DrawSelf();
  }
}

void TCellInfo::SetImageIndex(int Value) {
  if (!StoreIfChanged(Value != ImageIndex(), [&](TCellRec& r) { r.ImageIndex = Value; })) return;
  // The index is kept even while the grid has no images, but there is nothing new to paint then.
  if (grid_->HasImages()) DrawSelf();
  HideCopyPanel();
}

void TCellInfo::SetCharCase(TEditCharCase Value) {
  // An open editor is closed because it works with the old case rule; the text in the cell is not
  // converted here.
  if (StoreIfChanged(Value != CharCase(), [&](TCellRec& r) { r.SetStyle(sbCharCase, Value); })) {
    HideEditor();
  }
}

// The setters below change what the cell shows: repaint and hide the auto-fill button.
#define QEL_LOOK_SETTER(Name, Type, Store)                                     \
  void TCellInfo::Set##Name(Type Value) {                                      \
    if (StoreIfChanged(Value != Name(), [&](TCellRec& r) { Store; })) {        \
      AfterLookChange();                                                       \
    }                                                                          \
  }

// Each line expands to a setter that compares with the getter of the same name, so that getter has
// to exist. The third argument is pasted into the lambda and relies on the names r and Value.
QEL_LOOK_SETTER(GraphicHorAlignment, TAlignment, r.SetKind(kbGraphicHorAlignment, Value))
QEL_LOOK_SETTER(GraphicVerAlignment, TVerAlignment, r.SetKind(kbGraphicVerAlignment, Value))
QEL_LOOK_SETTER(GraphicLMargin, std::uint16_t, r.GraphicLMargin = Value)
QEL_LOOK_SETTER(GraphicTMargin, std::uint16_t, r.GraphicTMargin = Value)
QEL_LOOK_SETTER(GraphicRMargin, std::uint16_t, r.GraphicRMargin = Value)
QEL_LOOK_SETTER(GraphicBMargin, std::uint16_t, r.GraphicBMargin = Value)
QEL_LOOK_SETTER(TextLMargin, std::uint16_t, r.TextLMargin = Value)
QEL_LOOK_SETTER(TextTMargin, std::uint16_t, r.TextTMargin = Value)
QEL_LOOK_SETTER(TextRMargin, std::uint16_t, r.TextRMargin = Value)
QEL_LOOK_SETTER(TextBMargin, std::uint16_t, r.TextBMargin = Value)
QEL_LOOK_SETTER(FontAngle, int, r.FontAngle = Value)
QEL_LOOK_SETTER(BrushStyle, TBrushStyle, r.SetStyle(sbBrushStyle, Value))
QEL_LOOK_SETTER(ValueChecked, const WideString&, r.ValueChecked = Value)
QEL_LOOK_SETTER(ValueUnChecked, const WideString&, r.ValueUnChecked = Value)
QEL_LOOK_SETTER(FieldName, const WideString&, r.FieldName = Value)
QEL_LOOK_SETTER(TrimZero, bool, r.SetStyle(sbTrimZero, Value))
QEL_LOOK_SETTER(ShowCurrencyLine, bool, r.SetStyle(sbShowCurrencyLine, Value))
QEL_LOOK_SETTER(ShrinkToFit, bool, r.SetStyle(sbShrinkToFit, Value))
QEL_LOOK_SETTER(VerticalTextSpace, int, r.VerticalTextSpace = Value)
QEL_LOOK_SETTER(BarCode_Modul, int, r.BarCode_Modul = Value)
QEL_LOOK_SETTER(BarCode_Ratio, double, r.BarCode_Ratio = Value)
QEL_LOOK_SETTER(BarCode_Typ, TzvbBarcodeType, r.BarCode_Typ = static_cast<std::uint8_t>(Value))
QEL_LOOK_SETTER(BarCode_Checksum, bool, r.BarCode_Checksum = Value)
QEL_LOOK_SETTER(BarCode_CheckSumMethod, TzvbCheckSumMethod,
                r.BarCode_CheckSumMethod = static_cast<std::uint8_t>(Value))
QEL_LOOK_SETTER(BarCode_Angle, double, r.BarCode_Angle = Value)
QEL_LOOK_SETTER(BarCode_Color, TColor, r.BarCode_Color = Value)
QEL_LOOK_SETTER(BarCode_ColorBar, TColor, r.BarCode_ColorBar = Value)
QEL_LOOK_SETTER(BarCode_ShowText, bool, r.BarCode_ShowText = Value)

#undef QEL_LOOK_SETTER

void TCellInfo::SetCtl3D(bool Value) {
  if (Value == Ctl3D()) return;
  HideCopyPanel();
  CheckNil();
  rec_->SetFlag(cfCtl3D, Value);
  // Switching off does not restore the earlier look: in both directions the brush becomes solid,
  // the four lines are on, and frame widths and colours are overwritten.
  rec_->SetStyle(sbBrushStyle, bsSolid);
  for (TCellSide side : {csLeft, csTop, csRight, csBottom}) {
    SetLine(side, true);
    SetFrame(side, Value);
    SetFrameWidth(side, 1);
    // White at the left and top with grey at the right and bottom makes the cell look raised.
    SetFrameColor(side, side == csLeft || side == csTop ? clWhite : clGray);
  }
  // Switching off sets white, not the colour the cell had before.
  SetBackColor(Value ? clBtnFace : clWhite);
  // SetBackColor repaints only when the colour changes, so this call covers a cell that already
  // had it.
  DrawSelf();
}

}  // namespace qel
