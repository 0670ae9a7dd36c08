// The link between a grid and its print component: documents carry the print settings, linked
// or not, and the grid's page-break lines are the component's pages.
#include <QtEndian>
#include <gtest/gtest.h>

#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/core/Streams.h"
#include "platform/printing/Printers.h"
#include "print/QelPrint.h"

namespace qel {
namespace {

QByteArray Document(TQelGrid& Grid) {
  TMemoryStream stream;
  Grid.SaveToStream(&stream, false, true);
  return QByteArray(static_cast<const char*>(stream.Memory()), static_cast<int>(stream.Size()));
}

void Load(TQelGrid& Grid, const QByteArray& Bytes) {
  TMemoryStream stream;
  stream.WriteBuffer(Bytes.constData(), Bytes.size());
  stream.SetPosition(0);
  Grid.LoadFromStream(&stream);
}

QByteArray Settings(TQelPrint& Print) {
  TMemoryStream stream;
  Print.SaveToStream(&stream);
  return QByteArray(static_cast<const char*>(stream.Memory()), static_cast<int>(stream.Size()));
}

class GridLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Printer()->SetPrinterList({});
    grid_.SetCols(3);
    grid_.SetRows(4);
    grid_.Cells(1, 1)->SetText(QStringLiteral("kept"));
    print_.SetQelGrid(&grid_);
    print_.ReportTitle().Text = QStringLiteral("报表");
    print_.TitleRows = 1;
    print_.SetPrintZoom(90);
  }
  void TearDown() override { Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("QelLib PDF"))}); }

  TQelGrid grid_{nullptr};
  TQelPrint print_{nullptr};
};

TEST_F(GridLinkTest, DocumentsCarryTheSettingsLinkedOrNot) {
  const QByteArray document = Document(grid_);
  const QByteArray settings = Settings(print_);
  ASSERT_TRUE(document.contains(settings));

  TQelGrid linked(nullptr);
  TQelPrint other(nullptr);
  other.SetQelGrid(&linked);
  Load(linked, document);
  EXPECT_EQ(Settings(other), settings);
  EXPECT_EQ(other.PrintZoom(), 90);
  EXPECT_EQ(Document(linked), document);

  TQelGrid plain(nullptr);  // no print component: the block stays as it came
  Load(plain, document);
  EXPECT_EQ(Document(plain), document);
}

TEST_F(GridLinkTest, ADamagedBlockLeavesGridAndSettingsAsTheyWere) {
  QByteArray document = Document(grid_);
  const int at = static_cast<int>(document.indexOf(Settings(print_)));
  ASSERT_GE(at, 0);
  // The document name's byte count (34 bytes before the block's end: 30 bytes of fields follow
  // the empty name) now runs far past the block.
  const int nameAt = at + static_cast<int>(Settings(print_).size()) - 34;
  qToLittleEndian<qint32>(0x7FFFFFF0, reinterpret_cast<uchar*>(document.data()) + nameAt);

  TQelGrid linked(nullptr);
  linked.SetCols(1);
  linked.SetRows(1);
  linked.Cells(0, 0)->SetText(QStringLiteral("mine"));
  TQelPrint other(nullptr);
  other.SetQelGrid(&linked);
  const QByteArray before = Settings(other);
  EXPECT_THROW(Load(linked, document), EReadError);
  EXPECT_EQ(Settings(other), before);
  EXPECT_EQ(linked.Cols(), 1);
  EXPECT_EQ(linked.Cells(0, 0)->Text(), QStringLiteral("mine"));
}

TEST_F(GridLinkTest, PageLinesAreTheComponentsPages) {
  grid_.SetRows(200);
  print_.SetPrintZoom(100);
  grid_.SetShowPagesLine(true);
  print_.GetPageCount();
  EXPECT_GT(grid_.PagesList().size(), 1u);
  EXPECT_EQ(grid_.PagesList(), print_.PageList());
}

TEST_F(GridLinkTest, PageLinesKeepTheRepeatedCountsWhileTheGridChanges) {
  print_.FooterColumns = 2;
  grid_.SetShowPagesLine(true);
  grid_.SetRows(0);  // for a moment the grid has no rows and no pages
  grid_.SetRows(4);
  EXPECT_EQ(print_.TitleRows, 1);
  EXPECT_EQ(print_.FooterColumns, 2);
  EXPECT_FALSE(grid_.PagesList().empty());
}

TEST_F(GridLinkTest, LinksAreDroppedFromBothSides) {
  {
    TQelPrint transient(nullptr);
    TQelGrid grid(nullptr);
    transient.SetQelGrid(&grid);
    EXPECT_EQ(grid.PrintLink(), &transient);
  }  // the grid goes first: the component hears of it
  auto print = std::make_unique<TQelPrint>(nullptr);
  TQelGrid grid(nullptr);
  print->SetQelGrid(&grid);
  print.reset();
  EXPECT_EQ(grid.PrintLink(), nullptr);
}

}  // namespace
}  // namespace qel
