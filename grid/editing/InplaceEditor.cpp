#include "grid/editing/InplaceEditor.h"

#include <algorithm>

#include "grid/model/CellInfo.h"
#include "grid/view/KeyFilter.h"
#include "platform/drawing/Bitmap.h"
#include "platform/services/Clipboard.h"
#include "platform/windows/Forms.h"
#include "platform/windows/WinApi.h"

namespace qel {

namespace {

// The editor stands one pixel inside its cell and starts its text two pixels further down.
constexpr int EditorTextTop = 3;

// How far below the editor's own first line the cell's painter puts the top of its text: the
// cell's top margin, and its lines (one line height each) placed in the room between the top
// and bottom margins by the vertical alignment. The editor's first line goes there, so that
// the text stays where it was when editing starts.
int PaintedLineShift(TCustomQelGrid& Grid, int Row, int Col, const QString& Text, const TFont& Font) {
  if (!Grid.PeekCell(Row, Col)) return 0;
  const TCellInfo* cell = Grid.Cells(Row, Col);
  TBitmap measure;
  measure.Canvas()->SetFont(Font);
  // Lines end at CR, LF or both; empty ones take no room, as when the cell is painted.
  QString lines = Text;
  lines.replace(u'\r', u'\n');
  const int count = std::max<int>(1, lines.split(u'\n', Qt::SkipEmptyParts).size());
  const int block = count * measure.Canvas()->TextHeight(QStringLiteral("Wg"));
  const int height = Grid.CellRect(Row, Col).Height();
  const int room = height - cell->TextTMargin() - cell->TextBMargin();
  int top = cell->TextTMargin();
  if (cell->VerAlignment() == vtaBottom) top = height - cell->TextBMargin() - block;
  if (cell->VerAlignment() == vtaCenter) top += std::max((room - block) / 2, 0);
  return top - EditorTextTop;
}

}  // namespace

void TInplaceEditor::SetWordWrap(bool Value) {
  if (wordWrap_ == Value) return;
  wordWrap_ = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TInplaceEditor::SetAlignment(TAlignment Value) {
  if (alignment_ == Value) return;
  alignment_ = Value;
  if (HandleAllocated()) RecreateWnd();
}

// Without a password the editor is a multi-line edit, whose formatting rectangle can be set;
// word wrap means no horizontal scrolling.
void TInplaceEditor::CreateParams(TCreateParams& Params) {
  TCustomMaskEdit::CreateParams(Params);
  if (PasswordChar().isNull()) Params.Style |= ES_MULTILINE;
  Params.Style |= WS_CLIPCHILDREN;
  if (wordWrap_) Params.Style &= ~ES_AUTOHSCROLL;
  static constexpr DWORD aligns[2][3] = {{ES_LEFT, ES_RIGHT, ES_CENTER},
                                         {ES_RIGHT, ES_LEFT, ES_CENTER}};
  Params.Style |= aligns[UseRightToLeftAlignment()][alignment_];
}

// The alignment lives in the window style, and the buttons and the text rectangle follow the
// grid's layout: the window is rebuilt and put back where it stood.
void TInplaceEditor::BiDiModeChanged() {
  if (!HandleAllocated() || !Grid()) return;
  const bool shown = IsWindowVisible(Handle());
  TRect r;
  GetWindowRect(Handle(), &r);
  const TPoint at = Grid()->ScreenToClient({r.Left, r.Top});
  RecreateWnd();
  if (!shown) return;
  TCustomQelGrid::TFlagScope loading(Grid()->editorLoading_);
  Move(Bounds(at.X, at.Y, r.Width(), r.Height()));
}

void TInplaceEditor::BoundsChanged() { SetFormatRect(TRect(2, 2, Width() - 2, Height())); }

void TInplaceEditor::SetFormatRect(const TRect& R) {
  const int shift = Grid() ? PaintedLineShift(*Grid(), Row(), Col(), Text(), Font()) : 0;
  const TRect r(R.Left + leftMargin_, R.Top + shift, R.Right - rightMargin_, R.Bottom);
  Perform(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
}

// The cell's text reads what the cell stores while the grid's loading flag is up, not what this
// editor shows.
void TInplaceEditor::UpdateContents() {
  TCellInfo* cell = Cell();
  TCustomQelGrid::TFlagScope loading(Grid()->editorLoading_);
  SetText(Grid()->GetEditText(cell, cell->Text()));
  SetMaxLength(cell->MaxLength());
}

// A password editor's window is rebuilt as its style asks, keeping the caret.
void TInplaceEditor::PrepareMove() {
  if (PasswordChar().isNull() || !HandleAllocated()) return;
  const int selStart = SelStart();
  RecreateWnd();
  SetSelStart(selStart);
}

// ---------------------------------------------------------------------------------------------
// Keys

bool TInplaceEditor::CellWordWrap() {
  if (Grid()->PeekCell(Row(), Col())) return Cell()->WordWrap();
  const TQelColumn* column = Grid()->Columns(Col());
  return column && column->WordWrap();
}

// Up and Down stay in a wrapped text of several lines, unless the editing began by typing.
bool TInplaceEditor::VerticalToGrid(WORD Key, bool Forward, bool Typed) {
  if (Forward && (!CellWordWrap() || !EditText().contains(QStringLiteral("\r\n")))) return true;
  if (Typed) return true;
  if (Key == VK_UP) SetSel(0, 0);
  else if (Key == VK_DOWN) SetSel(int(EditText().size()), int(EditText().size()));
  return false;
}

void TInplaceEditor::KeyDown(WORD& Key, TShiftState Shift) {
  if (Grid()->EditorLoading()) TCustomMaskEdit::KeyDown(Key, Shift);
  else GridKeyDown(Key, Shift);
}

// A cell bound to a field takes what the field's type takes.
TValueType TInplaceEditor::InputValueType(TCellInfo* Cell) {
  IGridNeighbours& side = Grid()->Side();
  TField* field = side.MasterDBField(Row(), Col());
  if (!field) {
    if (!side.IsBodyDBCell(Row(), Col())) return Cell->ValueType();
    field = side.ColumnField(Col());
  }
  switch (side.FieldKind(field)) {
    case fkInteger:
      return vtInteger;
    case fkFloat:
      return vtFloat;
    case fkCurrency:
      return vtCurrency;
    default:
      return vtString;
  }
}

bool TInplaceEditor::FilterAccepts(TCellInfo* Cell, char16_t& Key, bool Pasting) {
  MxFormatKeyPress(EditText(), SelStart(), SelLength(), Key, InputValueType(Cell), Cell->Digits(), Pasting);
  return Key != 0;
}

void TInplaceEditor::KeyPress(char16_t& Key) {
  if (Grid()->ErrorRowCol(Row(), Col())) return;
  TCellInfo* cell = Cell();
  Grid()->KeyPress(Key);
  if (Key == VK_RETURN) {
    // Enter selects the whole text, or takes back a whole selection; it types nothing.
    const bool all = SelStart() == 0 && SelLength() == EditText().size();
    if (all) Deselect();
    else SelectAll();
    Key = 0;
  }
  RefuseChar(Key);
  if (Key != 0) {
    if (!DirectInput()) Key = 0;
    else FilterAccepts(cell, Key, false);
  }
  TCustomMaskEdit::KeyPress(Key);
}

// ---------------------------------------------------------------------------------------------
// Messages

// All or nothing: one character the cell refuses keeps the whole clipboard text out.
void TInplaceEditor::PasteChecked(TMessage& Message) {
  if (!MayChange() || Grid()->Side().CellReadOnly(Cell())) return;
  TCellInfo* cell = Cell();
  for (QChar c : Clipboard()->AsText()) {
    char16_t key = c.unicode();
    if (!FilterAccepts(cell, key, true)) return;
  }
  TCustomMaskEdit::Dispatch(Message);
}

void TInplaceEditor::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_PASTE:
      PasteChecked(Message);
      return;
    case WM_CUT:
    case WM_CLEAR:
      if (MayChange()) TCustomMaskEdit::Dispatch(Message);
      return;
    case CM_BIDIMODECHANGED:
      TInplaceControl<TCustomMaskEdit>::Dispatch(Message);
      BiDiModeChanged();
      return;
    case WM_GETDLGCODE:
      TCustomMaskEdit::Dispatch(Message);
      // On the last tab cell Tab is left to the dialog, so the focus can leave the grid.
      if (!(GetKeyState(VK_TAB) < 0 && Grid()->IsLastTabCell(Row(), Col()))) Message.Result |= DLGC_WANTTAB;
      return;
    default:
      TInplaceControl<TCustomMaskEdit>::Dispatch(Message);
  }
}

}  // namespace qel
