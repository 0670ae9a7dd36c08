// Charts and embedded objects anchored to cells, kept in the grid's document. Shown in
// docs/objects.md.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "grid/documents/InnerControl.h"
#include "grid/documents/QelChart.h"
#include "grid/documents/QelOleContainer.h"
#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"

namespace qel {
namespace {

TEST(GuideObjects, ChartAndFileAtCells) {
  const QTemporaryDir folder;
  TQelGrid grid(nullptr);
  grid.SetCols(8);
  grid.SetRows(12);

  TQelChart* chart = grid.InsertChart(QStringLiteral("Sales"), 1, 3, false);  // at D2, movable
  chart->Title().SetText(QStringLiteral("Sales by region"));
  TQelSeries* bars = chart->AddSeries(stVertBar);
  bars->Add(420, QStringLiteral("North"));
  bars->Add(650, QStringLiteral("East"));
  chart->Chart()->SetBounds(chart->Left(), chart->Top(), 200, 130);   // its size at 100 %

  const QString notePath = folder.filePath(QStringLiteral("note.txt"));
  QFile note(notePath);
  ASSERT_TRUE(note.open(QIODevice::WriteOnly));
  note.write("Amounts in thousands.\n");
  note.close();
  TQelOleContainer* ole = grid.InsertOleObject(8, 0, QStringLiteral("Note"), false);  // at A9
  ole->CreateObjectFromFile(notePath, true);    // a packaged file, shown as an icon

  const QString document = folder.filePath(QStringLiteral("sales.qld"));
  grid.SaveToFile(document, true);              // the objects travel with their anchors
  TQelGrid reloaded(nullptr);
  reloaded.LoadFromFile(document);
  EXPECT_EQ(reloaded.GetQelChartCount(), 1);
  EXPECT_EQ(reloaded.GetChartHolder(0)->Col, 3);
  ASSERT_NE(reloaded.GetOleObject(QStringLiteral("Note")), nullptr);
  EXPECT_EQ(reloaded.GetOleObject(QStringLiteral("Note"))->Anchor.Row, 8);
}

}  // namespace
}  // namespace qel
