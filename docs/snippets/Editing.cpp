// Editing in place and the events that report it: cell types choose the editor, handlers see
// each stored text. Shown in docs/editing.md. The test types as a person would, through the
// platform's test harness.
#include <QStringList>
#include <gtest/gtest.h>

#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/testing/Harness.h"
#include "platform/windows/Forms.h"
#include "platform/windows/WinApi.h"

namespace qel {
namespace {

// Editors by cell type, and handlers that log what they hear.
void SetUpEditing(TQelGrid& grid, QStringList& heard) {
  TCellInfo* unit = grid.Cells(0, 1);
  unit->SetCellType(ctCombo);                 // a pick list
  unit->Items()->Add(QStringLiteral("piece"));
  unit->Items()->Add(QStringLiteral("box"));
  grid.Cells(0, 2)->SetCellType(ctDate);      // a month calendar
  grid.Cells(0, 3)->SetCellType(ctCheckBox);  // toggled by a click or the space bar
  grid.Cells(1, 0)->SetReadOnly(true);        // never opens an editor

  grid.OnSetTextEvent = [&heard](TObject*, int Row, int Col, WideString& Text) {
    heard << QStringLiteral("set %1,%2 %3").arg(Row).arg(Col).arg(Text);  // may change Text
  };
  grid.OnAfterEdit = [&heard](TObject*, int Row, int Col) {
    heard << QStringLiteral("edited %1,%2").arg(Row).arg(Col);
  };
}

TEST(GuideEditing, TypedTextIsStoredAndReported) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 400, 200);
  auto* grid = new TQelGrid(&form);
  grid->SetParent(&form);
  grid->SetAlign(alClient);
  grid->SetCols(4);
  grid->SetRows(4);
  QStringList heard;
  SetUpEditing(*grid, heard);
  form.Show();

  testing::Driver driver;
  driver.focus(grid);
  grid->SetFocusCell(0, 0);
  driver.pump();
  driver.type(QStringLiteral("7"));           // a typed character opens the line editor
  driver.pump();
  driver.key(VK_RETURN);                      // Enter stores the text
  driver.pump();
  EXPECT_EQ(grid->Cells(0, 0)->Text(), QStringLiteral("7"));
  EXPECT_EQ(heard, (QStringList{QStringLiteral("set 0,0 7"), QStringLiteral("edited 0,0")}));
}

}  // namespace
}  // namespace qel
