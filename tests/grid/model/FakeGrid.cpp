/*
 * Stands in for the real grid in model tests: it keeps cells, columns and settable answers in
 * memory and writes the calls it receives to a log that tests read back. Cells are created on
 * first access in a flat row-by-row store, while columns exist from the start. Geometry comes from
 * fixed cell sizes, so width and height setters are logged without moving anything. Merged areas
 * and formula cells are kept as lists of pointers to cells the store owns. Fields, records and row
 * groups come from maps that a test fills before it calls the model.
 */
#include "FakeGrid.h"

#include <algorithm>
#include <cmath>

namespace qel::testing {

FakeGrid::FakeGrid(int Rows, int Cols)
    : rows_(Rows),
      cols_(Cols),
      cellNames_(64, HashKey, DisposeCellNameBlock),
      columnNames_(64, HashKey, nullptr) {
  // The store gets its full size at once but holds no cells until Cells asks for them. Columns are
  // told their index separately because their constructor takes only the grid.
  store_.SetCount(Rows * Cols);
  for (int col = 0; col < Cols; ++col) {
    columns_.push_back(std::make_unique<TQelColumn>(this));
    columns_.back()->SetIndex(col);
  }
}

// The flag goes up first, so cells and columns can tell during their own destruction that the grid
// is going. Clearing the columns here, after the cells, lets both go while the grid's other
// members still exist. Slots never filled are null, and deleting null does nothing.
FakeGrid::~FakeGrid() {
  DestroyingFlag = true;
  for (int i = 0; i < store_.Count(); ++i) delete store_.Get(i);
  columns_.clear();
}

// Puts the grid into the state of editing this cell: the cell becomes the current one and the
// editor of this kind is open and visible with the given text.
void FakeGrid::OpenEditor(TGridEditorKind Kind, int Row, int Col, const WideString& Text) {
  EditingFlag = true;
  CurrentRow = Row;
  CurrentCol = Col;
  Editors[Kind] = Editor{true, true, Row, Col, Text};
}

// Counts only the cells created so far, which lets a test check that an operation did not create
// cells needlessly.
int FakeGrid::CellCount() const {
  int count = 0;
  for (int i = 0; i < store_.Count(); ++i) count += store_.Get(i) != nullptr;
  return count;
}

// Creates the cell on first access and returns the same object afterwards; the store owns it until
// the grid is destroyed. With two columns, row 1 and column 1 use slot 1 * 2 + 1 = 3. A position
// outside the grid gives null and creates nothing.
TCellInfo* FakeGrid::Cells(int Row, int Col) {
  if (ErrorRowCol(Row, Col)) return nullptr;
  const int index = Row * cols_ + Col;
  TCellInfo* cell = store_.Get(index);
  if (!cell) {
    cell = new TCellInfo(this, Row, Col);
    store_.Put(index, cell);
  }
  return cell;
}

TQelColumn* FakeGrid::Columns(int Index) {
  if (Index < 0 || Index >= static_cast<int>(columns_.size())) return nullptr;
  return columns_[Index].get();
}

bool FakeGrid::ErrorRowCol(int Row, int Col) const {
  return Row < 0 || Row >= rows_ || Col < 0 || Col >= cols_;
}

// Reverses the slot formula: with two columns, index 3 is row 1, column 1. A negative index gives
// -1, and so does a grid without columns, which would otherwise divide by zero. There is no upper
// limit, so a large index gives a row past the end.
int FakeGrid::GetRowByIndex(int Index) const {
  return Index < 0 || cols_ == 0 ? -1 : Index / cols_;
}

int FakeGrid::GetColByIndex(int Index) const {
  return Index < 0 || cols_ == 0 ? -1 : Index % cols_;
}

// A current cell covered by a merged area answers with the row of the area's owner. A cell that is
// absent or has a negative merge row stands for itself.
int FakeGrid::GetRealRow() {
  TCellInfo* cell = Peek(CurrentRow, CurrentCol);
  return cell && cell->MergeRow() >= 0 ? cell->MergeRow() : CurrentRow;
}

int FakeGrid::GetRealCol() {
  TCellInfo* cell = Peek(CurrentRow, CurrentCol);
  return cell && cell->MergeCol() >= 0 ? cell->MergeCol() : CurrentCol;
}

WideString FakeGrid::CellDisplayText(int Row, int Col) {
  TCellInfo* cell = Peek(Row, Col);
  return cell ? cell->Text() : WideString();
}

void FakeGrid::SetSortedCol(int Col) {
  SortedColValue = Col;
  Note(QStringLiteral("SetSortedCol %1").arg(Col));
}

// Edges are multiples of the fixed cell size, so the right edge of one cell is the left edge of
// the next. Positions outside the grid are not rejected and simply extend the raster.
TRect FakeGrid::GetCellRect(int Row, int Col) {
  return {Col * CellWidth, Row * CellHeight, (Col + 1) * CellWidth, (Row + 1) * CellHeight};
}

// Print coordinates: the same raster at twice the scale.
TRect FakeGrid::GetCellPrintRect(int Row, int Col) {
  const TRect r = GetCellRect(Row, Col);
  return {r.Left * 2, r.Top * 2, r.Right * 2, r.Bottom * 2};
}

// This is the right edge of the column, its own width included, and 0 outside the grid.
// GetMinColsW below gives the left edge: for column 1 the two answers are two cell widths and one.
int FakeGrid::GetColsW(int Col) { return ErrorRowCol(0, Col) ? 0 : (Col + 1) * CellWidth; }
int FakeGrid::GetMinColsW(int Col) { return std::max(Col, 0) * CellWidth; }
int FakeGrid::GetMinRowsH(int Row) { return std::max(Row, 0) * CellHeight; }

void FakeGrid::SetColWidth(int Col, int Value) {
  Note(QStringLiteral("SetColWidth %1 %2").arg(Col).arg(Value));
}

void FakeGrid::SetRowHeight(int Row, int Value) {
  Note(QStringLiteral("SetRowHeight %1 %2").arg(Row).arg(Value));
}

void FakeGrid::SetPhyColWidth(int Col, double Value) {
  Note(QStringLiteral("SetPhyColWidth %1 %2").arg(Col).arg(Value));
}

void FakeGrid::SetPhyRowHeight(int Row, double Value) {
  Note(QStringLiteral("SetPhyRowHeight %1 %2").arg(Row).arg(Value));
}

// Uses 96 pixels to the inch and 25.4 mm to the inch, rounded to the nearest pixel: 20 mm are
// 75.59 and become 76. Column width tests rely on these figures.
int FakeGrid::XmmToPixel(double Value) const { return static_cast<int>(std::lround(Value * 96 / 25.4)); }
int FakeGrid::XInchToPixel(double Value) const { return static_cast<int>(std::lround(Value * 96)); }

void FakeGrid::CalTotalWH(int Which, int From) {
  Note(QStringLiteral("CalTotalWH %1 %2").arg(Which).arg(From));
}

bool FakeGrid::CalAutoHeight_Col(int Col) {
  Note(QStringLiteral("CalAutoHeight_Col %1").arg(Col));
  return false;
}

// Acts as a view 640 wide and 400 high. The integer division drops a partly visible row, and the
// smaller value wins when the grid ends earlier; a grid without rows gives -1.
int FakeGrid::LastVisibleRow() const { return std::min(rows_ - 1, 400 / CellHeight - 1); }
int FakeGrid::LastVisibleCol() const { return std::min(cols_ - 1, 640 / CellWidth - 1); }

void FakeGrid::ClearRowMeasured(int Row) {
  if (Recording) Note(QStringLiteral("ClearRowMeasured %1").arg(Row));
}

void FakeGrid::UpdateCell(TCellInfo* Cell) {
  if (!Recording) return;
  Note(QStringLiteral("UpdateCell ") + Pos(Cell->Row(), Cell->Col()));
}

void FakeGrid::UpdateEmptyCell(int Row, int Col, bool Selected) {
  Note(QStringLiteral("UpdateEmptyCell ") + Pos(Row, Col) + (Selected ? " selected" : ""));
}

// A top of -1 marks an empty selection and is tested first. Both ends are inclusive, so a
// selection from row 1 to row 2 holds two rows.
bool FakeGrid::Selected(int Row, int Col) {
  return SelectionRect.Top != -1 && SelectionRect.Top <= Row && Row <= SelectionRect.Bottom &&
         SelectionRect.Left <= Col && Col <= SelectionRect.Right;
}

void FakeGrid::LineTo(TPoint P1, TPoint P2, int Side, TColor PenColor, int PenWidth) {
  Note(QStringLiteral("LineTo %1,%2 %3,%4 side %5 colour %6 width %7")
           .arg(P1.X)
           .arg(P1.Y)
           .arg(P2.X)
           .arg(P2.Y)
           .arg(Side)
           .arg(PenColor)
           .arg(PenWidth));
}

void FakeGrid::InvalidateRect(const TRect& Rect, bool Erase) {
  Note(QStringLiteral("InvalidateRect %1,%2,%3,%4%5")
           .arg(Rect.Left)
           .arg(Rect.Top)
           .arg(Rect.Right)
           .arg(Rect.Bottom)
           .arg(Erase ? " erase" : ""));
}

void FakeGrid::BeginUpdate() {
  ++UpdateCountValue;
  Note("BeginUpdate");
}

void FakeGrid::EndUpdate() {
  --UpdateCountValue;
  Note("EndUpdate");
}

void FakeGrid::AbandonUpdate() noexcept {
  --UpdateCountValue;
  Note("AbandonUpdate");
}

void FakeGrid::UpdatePanelRect(int Panel, const TRect&) {
  Note(QStringLiteral("UpdatePanelRect %1").arg(Panel));
}

void FakeGrid::AddMergeCell(TCellInfo* Cell) {
  // An owner is listed once however often it is added, so the passes over the list handle each
  // merged area a single time.
  if (std::find(MergeCells.begin(), MergeCells.end(), Cell) == MergeCells.end()) {
    MergeCells.push_back(Cell);
  }
}

void FakeGrid::DeleteMergeCell(TCellInfo* Cell) { std::erase(MergeCells, Cell); }

void FakeGrid::CalMergeCell() {
  // The setters run on a copy of the list, so the loop stays valid even if they add or remove
  // owners. Setting each span to its present value makes the cell apply it again.
  const std::vector<TCellInfo*> owners = MergeCells;
  for (TCellInfo* cell : owners) {
    cell->SetCols(cell->Cols());
    cell->SetRows(cell->Rows());
  }
  // Cells that ended up spanning only themselves no longer own a merged area and leave the list.
  std::erase_if(MergeCells, [](TCellInfo* cell) { return cell->Rows() == 1 && cell->Cols() == 1; });
}

// Grows the block until every listed merged area it touches lies wholly inside.
TGridRect FakeGrid::InternalGetSelection2(int Row1, int Col1, int Row2, int Col2, bool) {
  // The corners may come in any order. TGridRect is filled as top, left, bottom, right, unlike
  // TRect, which starts with left.
  TGridRect r{std::min(Row1, Row2), std::min(Col1, Col2), std::max(Row1, Row2),
              std::max(Col1, Col2)};
  // One pass is not enough, since growth can reach an area already passed over. Take row 0,
  // columns 0 to 1, with areas listed as rows 1 to 2 of column 0, then rows 0 to 1 of column 1.
  // The first pass grows to row 1, the second to row 2, and the third changes nothing and ends the
  // loop.
  for (bool grown = true; grown;) {
    grown = false;
    for (TCellInfo* owner : MergeCells) {
      const int top = owner->Row();
      const int left = owner->Col();
      const int bottom = top + owner->Rows() - 1;
      const int right = left + owner->Cols() - 1;
      // All bounds are inclusive, so sharing a single cell is enough to pull the whole area in.
      const bool overlaps = top <= r.Bottom && bottom >= r.Top && left <= r.Right && right >= r.Left;
      if (!overlaps) continue;
      const TGridRect grownRect{std::min(r.Top, top), std::min(r.Left, left),
                                std::max(r.Bottom, bottom), std::max(r.Right, right)};
      if (grownRect != r) {
        r = grownRect;
        grown = true;
      }
    }
  }
  return r;
}

// Logs the formula update only when the count arrives at exactly 0: from 2, the first call is
// silent and the second logs. EndUpdate lowers the same count without this entry.
void FakeGrid::DecUpdateCount() {
  if (--UpdateCountValue == 0) Note("UpdateFormula");
}

// Messages are only collected, never delivered, so a test can inspect what was posted.
void FakeGrid::PostGridMessage(UINT Msg, WPARAM WParam, LPARAM LParam) {
  Posted.push_back({Msg, WParam, LParam});
}

// Records the text and caption and answers 1 at once, so no dialog holds up a test run.
int FakeGrid::MessageBox(const QString& Text, const QString& Caption, int Flags) {
  MessageBoxes.emplace_back(Text, Caption);
  Note(QStringLiteral("MessageBox %1").arg(Flags));
  return 1;
}

// The editor must be open at exactly this cell. One that is open but hidden counts unless the
// caller asks for a visible one.
bool FakeGrid::EditorOn(TGridEditorKind Kind, int Row, int Col, bool MustBeVisible) {
  const Editor& e = Editors[Kind];
  return e.Open && e.Row == Row && e.Col == Col && (!MustBeVisible || e.Visible);
}

void FakeGrid::SetEditorText(TGridEditorKind Kind, const WideString& Text) {
  Editors[Kind].Text = Text;
}

void FakeGrid::SetEditorColor(TGridEditorKind Kind, TColor Color) {
  Note(QStringLiteral("SetEditorColor %1 %2").arg(Kind).arg(Color));
}

void FakeGrid::SetEditorFont(TGridEditorKind Kind, const TFont& Font) {
  Note(QStringLiteral("SetEditorFont %1 %2").arg(Kind).arg(Font.Size()));
}

void FakeGrid::SetEditorMaxLength(TGridEditorKind Kind, int MaxLength) {
  Note(QStringLiteral("SetEditorMaxLength %1 %2").arg(Kind).arg(MaxLength));
}

void FakeGrid::SetEditorWordWrap(TGridEditorKind Kind, bool WordWrap) {
  Note(QStringLiteral("SetEditorWordWrap %1 %2").arg(Kind).arg(WordWrap));
}

void FakeGrid::SetEditorMask(const WideString& Mask) { Note("SetEditorMask " + Mask); }

void FakeGrid::SetEditorPasswordChar(char PasswordChar) {
  Note(QStringLiteral("SetEditorPasswordChar %1").arg(QChar(PasswordChar)));
}

void FakeGrid::UpdateEditorPos(TGridEditorKind Kind, const TRect& Rect) {
  Note(QStringLiteral("UpdateEditorPos %1 %2,%3").arg(Kind).arg(Rect.Left).arg(Rect.Top));
}

void FakeGrid::SetEditorPickList(const TQelStrings& Items) {
  Note(QStringLiteral("SetEditorPickList %1").arg(Items.Count()));
}

// Only the editing flag is cleared. The entries in Editors stay as they were, so EditorOn goes on
// answering from them.
void FakeGrid::HideEditor() {
  Note("HideEditor");
  EditingFlag = false;
}

// Moves the left and top edges in by one pixel and leaves the right and bottom edges, so the cell
// at 0, 0 is edited from 1, 1.
TRect FakeGrid::CellEditRect(int Row, int Col) {
  TRect r = GetCellRect(Row, Col);
  r.Left = std::max(r.Left, 0) + 1;
  r.Top = std::max(r.Top, 0) + 1;
  return r;
}

// Lends no control, so a caller gets null here. ColumnTestGrid overrides this method and the two
// after it to lend real ones.
TBaseRichEdit* FakeGrid::GetRichEdt(int Limit) {
  Note(QStringLiteral("GetRichEdt %1").arg(Limit));
  return nullptr;
}

void FakeGrid::ReleaseRichEdt(TBaseRichEdit*) { Note("ReleaseRichEdt"); }

WideString FakeGrid::RichEditText(TBaseRichEdit*) { return WideString(); }

void FakeGrid::AddFormulaCell(TCellInfo* Cell) {
  if (std::find(FormulaCells.begin(), FormulaCells.end(), Cell) == FormulaCells.end()) {
    FormulaCells.push_back(Cell);
  }
}

void FakeGrid::DeleteFormulaCell(TCellInfo* Cell) { std::erase(FormulaCells, Cell); }

void FakeGrid::AddFormulaCellList(int Row, int Col, const WideString& Text) {
  Note(QStringLiteral("AddFormulaCellList %1 ").arg(Pos(Row, Col)) + Text);
}

void FakeGrid::DeleteFormulaCellList(int Row, int Col, const WideString& Text) {
  Note(QStringLiteral("DeleteFormulaCellList %1 ").arg(Pos(Row, Col)) + Text);
}

// The formula is not worked out: the cell receives whatever FormulaResult the test has set. The
// stored text is logged first, as it stood when the call came.
void FakeGrid::EvaluateFormula(TCellInfo* Cell) {
  Note(QStringLiteral("EvaluateFormula %1 ").arg(Pos(Cell->Row(), Cell->Col())) + Cell->StoredText());
  Cell->SetFormulaValue(FormulaResult);
}

void FakeGrid::UpdateFormula(bool All) { Note(QStringLiteral("UpdateFormula %1").arg(All)); }

void FakeGrid::UpdateFormulaFromCell(int Row, int Col) {
  if (!Recording) return;
  Note("UpdateFormulaFromCell " + Pos(Row, Col));
}

void FakeGrid::RecalculateLine(int Index, bool Rows) {
  Note(QStringLiteral("RecalculateLine %1 %2").arg(Rows ? "row" : "column").arg(Index));
}

// A cell listed by the test wins over its column. Without an entry the column is read directly, so
// Col must then be a valid index.
TAlignment FakeGrid::GetDefaultAlignment(int Row, int Col) {
  const auto it = DefaultAlignments.find({Row, Col});
  return it != DefaultAlignments.end() ? it->second : Columns(Col)->Alignment();
}

// A master field comes before the column's own field, which counts only in a body record cell.
// Differing checked and unchecked values are tested before the date kind, so a date field in a
// column with "Y" and "N" gives a check box. Without a field those values are ignored and the
// column's type decides. Col must be valid in either case.
TCellType FakeGrid::GetDefaultCellType(int Row, int Col) {
  TField* field = MasterDBField(Row, Col);
  if (!field && IsBodyDBCell(Row, Col)) field = ColumnField(Col);
  TQelColumn* column = Columns(Col);
  if (field) {
    if (FieldKind(field) == fkBoolean || column->ValueChecked() != column->ValueUnChecked()) {
      return ctCheckBox;
    }
    if (FieldKind(field) == fkDate) return ctDate;
  }
  return column->CellType();
}

TField* FakeGrid::MasterDBField(int Row, int Col) {
  const auto it = MasterFields.find({Row, Col});
  return it != MasterFields.end() ? AsField(it->second) : nullptr;
}

bool FakeGrid::IsBodyDBCell(int Row, int Col) { return GetDBNo(Row, Col) != -1; }

// A cell belongs to a record only if the test gave it a record number and its column a field. With
// either one absent the answer is -1, which IsBodyDBCell reads as no record.
int FakeGrid::GetDBNo(int Row, int Col) {
  const auto it = BodyRecords.find({Row, Col});
  return it != BodyRecords.end() && ColumnFields.count(Col) ? it->second : -1;
}

TField* FakeGrid::ColumnField(int Col) {
  const auto it = ColumnFields.find(Col);
  return it != ColumnFields.end() ? AsField(it->second) : nullptr;
}

// The log names the record that was active at the time of the write, so a test can tell where the
// text went. The fake field itself holds one text, whatever the record.
void FakeGrid::SetFieldText(TField* Field, const WideString& Text) {
  Fake(Field)->Text = Text;
  Note(QStringLiteral("SetFieldText record %1 ").arg(ActiveRecordValue) + Text);
}

void FakeGrid::SetFieldAsBoolean(TField* Field, bool Value) {
  Fake(Field)->Boolean = Value;
  Note(QStringLiteral("SetFieldAsBoolean %1").arg(Value));
}

void FakeGrid::SetFieldAsInteger(TField* Field, int Value) {
  Fake(Field)->Integer = Value;
  Note(QStringLiteral("SetFieldAsInteger %1").arg(Value));
}

void FakeGrid::SetFieldEditMask(TField* Field, const WideString& Mask) {
  Fake(Field)->EditMask = Mask;
}

TRowGroup FakeGrid::RowGroup(int Row) {
  const auto it = RowGroups.find(Row);
  return it != RowGroups.end() ? it->second : TRowGroup{};
}

// A row without an entry counts as expanded, so tests list only the rows they collapse. The end
// check has to come first, as the end iterator must not be read.
bool FakeGrid::Expanded(int Row) {
  const auto it = ExpandedRows.find(Row);
  return it == ExpandedRows.end() || it->second;
}

}  // namespace qel::testing
