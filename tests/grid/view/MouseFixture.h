/*
 * Builds a grid whose event handlers and neighbour object append to one shared list of strings, so
 * that a test can check the order of events and calls across both. A test presses, releases or
 * clicks at the centre of a cell through the inherited driver, then reads the list with Take(),
 * which also empties it for the next step. The neighbour object also answers the grid's questions
 * about the open editor from fields the test sets. The grid holds a pointer to that object, which
 * the destructor clears.
 */
#pragma once
// A shown grid driven with the mouse, logging its events and what it hands to its neighbours
// in one list, in order.
#include <algorithm>
#include <string>

#include "GridFixture.h"

namespace qel::testing {

struct MouseNeighbours : RecordingNeighbours {
  WideString Editor;  // what the open editor holds
  WideString EditorText(TGridEditorKind) override { return Editor; }
  void InsertFormulaReference(const WideString& Reference) override {
    Log << QStringLiteral("reference ") + Reference;
  }
  void DropDownPickList(int Row, int Col) override {
    Log << QStringLiteral("pick list %1,%2").arg(Row).arg(Col);
  }
  // Of the rectangle just the left and bottom are logged, so a wrong top or right goes unnoticed.
  void DropDownCalendar(int Row, int Col, const TRect& R) override {
    Log << QStringLiteral("calendar %1,%2 at %3,%4").arg(Row).arg(Col).arg(R.Left).arg(R.Bottom);
  }
  TWinControl* Control = nullptr;  // the open editor's window
  TWinControl* EditorControl() override { return Control; }
  void PressListButton(bool Down) override { Log << (Down ? "list button down" : "list button up"); }
  void SpinStep(int Row, int Col, bool Up) override {
    Log << QStringLiteral("spin %1,%2 %3").arg(Row).arg(Col).arg(Up ? "up" : "down");
  }
};

struct MouseFixture : GridFixture {
  MouseNeighbours mouseSide;

  // Rows x Cols cells of Width x Height pixels on an invoice page.
  MouseFixture(int rows = 12, int cols = 6, int width = 60, int height = 20)
      : GridFixture(true, 460, 300) {
    grid->SetNeighbours(&mouseSide);
    grid->SetDeferEvents(false);
    grid->SetRows(rows);
    grid->SetCols(cols);
    for (int c = 0; c < cols; ++c) grid->SetColWidth(c, width);
    for (int r = 0; r < rows; ++r) grid->SetRowHeight(r, height);
    // The handlers capture this name by reference and so write to the member list itself, which
    // outlives the constructor. The helper below is a true local and has to be captured by copy.
    QStringList& log = mouseSide.Log;
    const auto cell = [](const char* name, int r, int c) {
      return QStringLiteral("%1 %2,%3").arg(QLatin1String(name)).arg(r).arg(c);
    };
    grid->OnLeaveCell = [&log, cell](TObject*, int r, int c) { log << cell("leave", r, c); };
    grid->OnBeforeEnterCell = [this, &log, cell](TObject*, int r, int c, bool& can) {
      // Logged before the answer is worked out, so a refused entry leaves its line too.
      log << cell("before", r, c);
      can = !(r == RefuseRow && c == RefuseCol);
    };
    grid->OnAfterEnterCell = [&log, cell](TObject*, int r, int c) { log << cell("after", r, c); };
    grid->OnMouseDown = [&log](TObject*, TMouseButton, TShiftState, int, int) { log << "down"; };
    grid->OnMouseUp = [&log](TObject*, TMouseButton, TShiftState, int, int) { log << "up"; };
    grid->OnClick = [&log](TObject*) { log << "click"; };
    grid->OnDblClick = [&log](TObject*) { log << "dblclick"; };
    // The list is not emptied here: what the set-up logged stays until the first Take().
    driver.pump();
  }
  // mouseSide is destroyed before the GridFixture base, so the grid must drop its pointer first.
  ~MouseFixture() { grid->SetNeighbours(nullptr); }

  TPoint Center(int row, int col) {
    // Read anew at each call, so the point follows scrolling and resizing: a cell from 40 to 100
    // is hit at 70.
    const TRect r = grid->GetCellRect(row, col);
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  }
  void Click(int row, int col, TMouseButton button = mbLeft, TShiftState shift = {}) {
    const TPoint p = Center(row, col);
    driver.click(grid, p.X, p.Y, button, shift);
  }
  // Press and Release each work out their own point, so different cells make a drag, but neither
  // sends a move in between.
  void Press(int row, int col, TMouseButton button = mbLeft, TShiftState shift = {}) {
    const TPoint p = Center(row, col);
    driver.press(grid, p.X, p.Y, button, shift);
  }
  void Release(int row, int col, TMouseButton button = mbLeft, TShiftState shift = {}) {
    const TPoint p = Center(row, col);
    driver.release(grid, p.X, p.Y, button, shift);
  }
  // The log without the calls every move or change makes (row selection, BLOB viewer, closing
  // an editor or the fill options that may not be open, formulas); emptied.
  std::string Take() {
    // Matched as prefixes, so entries with arguments after the name are dropped as well.
    static const QStringList noise{"SelectRow", "ShowBlob", "HideEditor", "HideCustomCopyPanel",
                                   "UpdateFormula"};
    QStringList kept;
    for (const QString& entry : mouseSide.Log)
      if (std::none_of(noise.begin(), noise.end(), [&](const QString& n) { return entry.startsWith(n); }))
        kept << entry;
    mouseSide.Log.clear();
    return kept.join(u'|').toStdString();
  }
  std::string Focus() const { return std::to_string(grid->FocusRow()) + "," + std::to_string(grid->FocusCol()); }
  bool SelectTimerRuns() const {
    for (const TTimerInfo& t : driver.timers())
      if (t.Wnd == grid->Handle() && t.Id == TCustomQelGrid::SelectTimerId) return true;
    return false;
  }

  // Entry is refused just where both match. The default -2 is no position, and differs from the -1
  // that stands for no row.
  int RefuseRow = -2, RefuseCol = -2;
};

}  // namespace qel::testing
