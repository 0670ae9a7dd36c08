// Grid documents (*.qld) and pictures of the grid. Shown in docs/documents.md.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/core/Exceptions.h"
#include "platform/windows/Forms.h"

namespace qel {
namespace {

TEST(GuideDocuments, SaveLoadAndPicture) {
  const QTemporaryDir folder;
  const QString file = folder.filePath(QStringLiteral("order.qld"));
  TForm form(nullptr);                // a picture of the grid needs it on a window
  TQelGrid grid(nullptr);
  grid.SetParent(&form);
  grid.SetCols(3);
  grid.SetRows(2);
  grid.Cells(0, 0)->SetText(QStringLiteral("Pen"));
  grid.Cells(0, 1)->SetText(QStringLiteral("=2*3"));

  grid.SaveToFile(file, true);        // compressed; the old file stays until the new one is whole
  TQelGrid copy(nullptr);
  copy.LoadFromFile(file);            // checked whole before the grid changes
  EXPECT_EQ(copy.Cells(0, 0)->Text(), QStringLiteral("Pen"));
  EXPECT_EQ(copy.Cells(0, 1)->Text(), QStringLiteral("=2*3"));

  QFile damaged(file);
  ASSERT_TRUE(damaged.resize(damaged.size() / 2));
  EXPECT_THROW(copy.LoadFromFile(file), EReadError);   // and copy keeps what it had
  EXPECT_EQ(copy.Cells(0, 0)->Text(), QStringLiteral("Pen"));

  grid.SaveToImageFile(folder.filePath(QStringLiteral("order.png")));  // also .gif, .emf, ...
  EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("order.png"))));
}

}  // namespace
}  // namespace qel
