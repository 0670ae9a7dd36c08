#pragma once
// A shown grid on a form with its own editing, formula and grouping sides, filled column by
// column, for sorting and grouping as a user drives them.
#include <QStringList>
#include <initializer_list>

#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/testing/Harness.h"
#include "platform/windows/Forms.h"

namespace qel::testing {

struct SortFixture {
  Driver driver;
  TForm form{nullptr};
  TQelGrid* grid;

  SortFixture(int rows, int cols) {
    form.SetBounds(0, 0, 500, 400);
    grid = new TQelGrid(&form);
    grid->SetParent(&form);
    grid->SetBounds(0, 0, 400, 300);
    grid->SetRows(rows);
    grid->SetCols(cols);
    form.Show();
    driver.pump();
  }
  // Writes Texts into column Col from row 0 down.
  void Fill(int Col, const QStringList& Texts) {
    for (int row = 0; row < Texts.size(); ++row) grid->Cells(row, Col)->SetText(Texts[row]);
  }
  // The texts of column Col from row 0 down (a position without a cell object reads empty).
  QStringList Column(int Col) {
    QStringList texts;
    for (int row = 0; row < grid->Rows(); ++row)
      texts << (grid->PeekCell(row, Col) ? grid->Cells(row, Col)->Text() : QString());
    return texts;
  }
};

}  // namespace qel::testing
