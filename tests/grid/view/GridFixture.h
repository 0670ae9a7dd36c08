/*
 * Puts a real grid on a real form and stands one recorder in for both interfaces the grid calls
 * out to. Commands from the grid become text entries in a shared log, while queries are answered
 * from plain fields that a test sets beforehand. The base fixture wires the recorder in before the
 * form is shown and detaches it on teardown. A derived fixture fixes the table's dimensions and
 * adds repainting, so that pixels can be compared with cell rectangles.
 */
#pragma once
// A grid on a form, with its neighbours (editing, documents, formulas, data, printing) replaced
// by a recorder.
#include <QStringList>

#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/testing/Harness.h"
#include "platform/windows/Forms.h"

namespace qel::testing {

// The colour of a new grid's lines.
constexpr TColor kLineColor = 0xC0C0C0;

// One object serves both interfaces, so formula calls and the other logged calls share a single
// Log in the order they arrived.
struct RecordingNeighbours : IGridNeighbours, IGridFormulas {
  QStringList Log;
  bool Bound = false;
  bool IsGrouped = false;
  bool Embedded = false;
  bool PrintLinked = false;
  std::vector<TRect> Pages;
  int FirstGrouped = -1, LastGrouped = -1;
  WideString BoundText;  // what every position without a cell object shows from its field
  void HideEditor() override { Log << "HideEditor"; }
  void HideCustomCopyPanel() override { Log << "HideCustomCopyPanel"; }
  void ClearOleObject() override { Log << "ClearOleObject"; }
  void UpdateFormulaFromCell(int Row, int Col) override {
    Log << QStringLiteral("UpdateFormulaFromCell %1,%2").arg(Row).arg(Col);
  }
  // The flag is formatted as a number: true logs "UpdateFormula 1".
  void UpdateFormula(bool All) override { Log << QStringLiteral("UpdateFormula %1").arg(All); }
  void UpdateFormulaFromLines(const std::vector<int>& Lines, bool Rows) override {
    QStringList lines;
    for (int line : Lines) lines << QString::number(line);
    Log << QStringLiteral("UpdateFormulaFromLines %1 %2").arg(Rows ? "rows" : "columns", lines.join(u','));
  }
  // Computes nothing: a formula cell holds no value.
  void EvaluateFormula(TCellInfo* Cell) override { Cell->SetFormulaValue(Variant()); }
  bool BoundToRecords() override { return Bound; }
  bool Grouped() const override { return IsGrouped; }
  int FirstGroupedRow() const override { return FirstGrouped; }
  int LastGroupedRow() const override { return LastGrouped; }
  WideString BoundCellText(int, int) override { return BoundText; }
  void SelectRow() override { Log << "SelectRow"; }
  struct ShapeCall {
    int Index, Count;
    TFormulaShift Change;
    bool ClampToBody, Recalc;
  };
  std::vector<ShapeCall> ShapeCalls;
  // Kept as structured values in ShapeCalls and not in Log, so Count never sees these calls and
  // their order relative to logged ones is not recorded.
  void ResetFormula(int Index, int Count, TFormulaShift Change, bool ClampToBody,
                    bool Recalc) override {
    ShapeCalls.push_back({Index, Count, Change, ClampToBody, Recalc});
  }
  void ShowEditor() override { Log << "ShowEditor"; }
  // One flag drives all the read-only answers together, and CellCanEdit returns its opposite.
  bool ReadOnlyCells = false;
  bool GetCellReadOnly(int, int) override { return ReadOnlyCells; }
  void ShowBlob() override { Log << "ShowBlob"; }
  void EditCellStyle(int Row, int Col) override {
    Log << QStringLiteral("EditCellStyle %1,%2").arg(Row).arg(Col);
  }
  void EditColumnStyle(TQelColumn* Column) override {
    // A null column logs -1 in place of its index.
    Log << QStringLiteral("EditColumnStyle %1").arg(Column ? Column->Index() : -1);
  }
  bool HasEmbeddedObjects() const override { return Embedded; }
  // Without PrintLinked the caller's List is left untouched and the result is false.
  bool GetPagesRect(std::vector<TRect>& List) override {
    if (PrintLinked) List = Pages;
    return PrintLinked;
  }
  void InternalDataChanged(int TitleRows, int FooterRows) override {
    Log << QStringLiteral("InternalDataChanged %1,%2").arg(TitleRows).arg(FooterRows);
  }
  // What the keyboard hands on to the editing, clipboard, find and data sides.
  void Edit() override { Log << "Edit"; }
  // Wrapped in QChar so that the log shows the character and not its numeric code.
  void ShowEditorChar(char16_t Ch) override { Log << QStringLiteral("ShowEditorChar %1").arg(QChar(Ch)); }
  void RestoreEditStart() override { Log << "RestoreEditStart"; }
  void UpdateEdit() override { Log << "UpdateEdit"; }
  void DeleteSelection() override { Log << "DeleteSelection"; }
  bool CellReadOnly(TCellInfo*) override { return ReadOnlyCells; }
  bool InternalCellReadOnly(int, int) override { return ReadOnlyCells; }
  void EditorClipboard(UINT Message) override { Log << QStringLiteral("EditorClipboard %1").arg(Message); }
  bool CellCanEdit(int, int) override { return !ReadOnlyCells; }
  // Key is a reference but is left as it came, so the recorder never swallows a key.
  void DoPopupListKeyDown(WORD& Key, TShiftState) override { Log << QStringLiteral("PopupListKeyDown %1").arg(Key); }
  void CloseUp(bool Accept) override { Log << QStringLiteral("CloseUp %1").arg(Accept); }
  HWND EditorWindow = nullptr;
  // The null check keeps a null handle from matching while EditorWindow is still null.
  bool OwnsWindow(HWND Wnd) const override { return Wnd && Wnd == EditorWindow; }
  void CopyToClipBoard() override { Log << "CopyToClipBoard"; }
  void CutToClipBoard() override { Log << "CutToClipBoard"; }
  void PasteFromClipBoard(bool Flag) override { Log << QStringLiteral("PasteFromClipBoard %1").arg(Flag); }
  void ShowFindDialog() override { Log << "ShowFindDialog"; }
  // A bound data set whose records the rows FirstBodyRow..LastBodyRow show.
  bool DataSetActive = false, CanModify = false, PendingInsert = false, KeepsInsert = false,
       AtEOF = false;
  // Both ends are inclusive, and the defaults form an empty range: with DataSetActive alone no row
  // is in the body, while 2 and 4 take in rows 2, 3 and 4.
  int FirstBodyRow = 0, LastBodyRow = -1;
  bool BoundToDataSet() override { return DataSetActive; }
  bool InDBBody(int Row) override { return DataSetActive && Row >= FirstBodyRow && Row <= LastBodyRow; }
  bool IsBodyDBCell(int Row, int) override { return InDBBody(Row); }
  bool DataSetCanModify() override { return CanModify; }
  bool UnmodifiedInsert() override { return PendingInsert; }
  bool LinkKeepsInsert() override { return KeepsInsert; }
  bool LinkEOF() override { return AtEOF; }
  bool PostDataSet() override {
    Log << "PostDataSet";
    return true;
  }
  void InsertRecord() override { Log << "InsertRecord"; }
  void AppendRecord() override { Log << "AppendRecord"; }
  void DeleteRecord() override { Log << "DeleteRecord"; }
  void CancelDataSet() override { Log << "CancelDataSet"; }
  // Logged for every row, but true is returned only for a row inside the body range.
  bool CancelCellDataSet(int Row, int) override {
    Log << "CancelCellDataSet";
    return InDBBody(Row);
  }
  void CancelDataSourceEdit() override { Log << "CancelDataSourceEdit"; }
  bool MakeRowRecordCurrent(int Row) override {
    Log << QStringLiteral("MakeRowRecordCurrent %1").arg(Row);
    return true;
  }
  // Matches by prefix, so "UpdateFormula" also counts UpdateFormulaFromCell and
  // UpdateFormulaFromLines entries; a trailing space narrows it to the plain call.
  int Count(const QString& prefix) const {
    int n = 0;
    for (const QString& entry : Log) n += entry.startsWith(prefix);
    return n;
  }
};

template <typename Grid>
struct BasicGridFixture {
  // Members are destroyed in reverse order: side goes first, then form, then driver.
  Driver driver;
  TForm form{nullptr};
  Grid* grid;
  RecordingNeighbours side;

  explicit BasicGridFixture(bool show = true, int width = 400, int height = 300) {
    form.SetBounds(0, 0, width + 100, height + 100);
    grid = new Grid(&form);
    grid->SetParent(&form);
    grid->SetBounds(0, 0, width, height);
    // Attached before Show, so that calls the grid makes while being shown already reach the
    // recorder.
    grid->SetNeighbours(&side);
    grid->SetFormulas(&side);
    if (show) form.Show();
  }
  // The grid is created with the form as its owner and side is destroyed before form, so without
  // this the grid would still point at a dead recorder during its own teardown.
  ~BasicGridFixture() {
    grid->SetNeighbours(nullptr);
    grid->SetFormulas(nullptr);
  }
};

using GridFixture = BasicGridFixture<TQelGrid>;

// A shown grid of Rows x Cols positions, each Width x Height pixels, repainted on demand.
struct SizedGridFixture : GridFixture {
  // The grid window stays 460 x 300 whatever the table's size; 4 columns of 100 and 3 rows of 30
  // take 400 x 90 and fit.
  SizedGridFixture(int rows, int cols, int width, int height) : GridFixture(true, 460, 300) {
    grid->SetRows(rows);
    grid->SetCols(cols);
    for (int c = 0; c < cols; ++c) grid->SetColWidth(c, width);
    for (int r = 0; r < rows; ++r) grid->SetRowHeight(r, height);
    driver.pump();
  }
  // The pump between invalidating and reading lets the repaint happen first, so changes made since
  // the last call show in the image.
  const QImage& Paint() {
    grid->Invalidate();
    driver.pump();
    return driver.surface(grid);
  }
  // The inside of a position's grid lines on the window.
  TRect Inside(int row, int col) {
    // The line pixels lie on the left and top edges, and Right and Bottom are exclusive: a cell
    // spanning 100 to 200 gives 101 to 200, which is 99 pixels.
    const TRect r = grid->GetCellRect(row, col);
    return TRect(r.Left + 1, r.Top + 1, r.Right, r.Bottom);
  }
};

}  // namespace qel::testing
