#pragma once
// A grid on a form, with its neighbours (editing, documents, formulas, data, printing) replaced
// by a recorder.
#include <QStringList>

#include "grid/view/QelGrids.h"
#include "platform/testing/Harness.h"
#include "platform/windows/Forms.h"

namespace qel::testing {

struct RecordingNeighbours : IGridNeighbours {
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
  void ClearChart() override { Log << "ClearChart"; }
  void SetGroupedFalse() override { Log << "SetGroupedFalse"; }
  void UpdateFormulaFromCell(int Row, int Col) override {
    Log << QStringLiteral("UpdateFormulaFromCell %1,%2").arg(Row).arg(Col);
  }
  void UpdateFormula(bool All) override { Log << QStringLiteral("UpdateFormula %1").arg(All); }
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
  void ResetFormula(int Index, int Count, TFormulaShift Change, bool ClampToBody,
                    bool Recalc) override {
    ShapeCalls.push_back({Index, Count, Change, ClampToBody, Recalc});
  }
  void ShowEditor() override { Log << "ShowEditor"; }
  bool ReadOnlyCells = false;
  bool GetCellReadOnly(int, int) override { return ReadOnlyCells; }
  void ShowBlob() override { Log << "ShowBlob"; }
  void EditCellStyle(int Row, int Col) override {
    Log << QStringLiteral("EditCellStyle %1,%2").arg(Row).arg(Col);
  }
  void EditColumnStyle(TQelColumn* Column) override {
    Log << QStringLiteral("EditColumnStyle %1").arg(Column ? Column->Index() : -1);
  }
  bool HasEmbeddedObjects() const override { return Embedded; }
  bool GetPagesRect(std::vector<TRect>& List) override {
    if (PrintLinked) List = Pages;
    return PrintLinked;
  }
  void InternalDataChanged(int TitleRows, int FooterRows) override {
    Log << QStringLiteral("InternalDataChanged %1,%2").arg(TitleRows).arg(FooterRows);
  }
  int Count(const QString& prefix) const {
    int n = 0;
    for (const QString& entry : Log) n += entry.startsWith(prefix);
    return n;
  }
};

template <typename Grid>
struct BasicGridFixture {
  Driver driver;
  TForm form{nullptr};
  Grid* grid;
  RecordingNeighbours side;

  explicit BasicGridFixture(bool show = true, int width = 400, int height = 300) {
    form.SetBounds(0, 0, width + 100, height + 100);
    grid = new Grid(&form);
    grid->SetParent(&form);
    grid->SetBounds(0, 0, width, height);
    grid->SetNeighbours(&side);
    if (show) form.Show();
  }
  ~BasicGridFixture() { grid->SetNeighbours(nullptr); }
};

using GridFixture = BasicGridFixture<TQelGrid>;

// A shown grid of Rows x Cols positions, each Width x Height pixels, repainted on demand.
struct SizedGridFixture : GridFixture {
  SizedGridFixture(int rows, int cols, int width, int height) : GridFixture(true, 460, 300) {
    grid->SetRows(rows);
    grid->SetCols(cols);
    for (int c = 0; c < cols; ++c) grid->SetColWidth(c, width);
    for (int r = 0; r < rows; ++r) grid->SetRowHeight(r, height);
    driver.pump();
  }
  const QImage& Paint() {
    grid->Invalidate();
    driver.pump();
    return driver.surface(grid);
  }
  // The inside of a position's grid lines on the window.
  TRect Inside(int row, int col) {
    const TRect r = grid->GetCellRect(row, col);
    return TRect(r.Left + 1, r.Top + 1, r.Right, r.Bottom);
  }
};

}  // namespace qel::testing
