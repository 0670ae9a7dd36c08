// Printing once per record: the application counts its records and fills the grid with each
// one before it is paginated. Each record starts on a sheet of its own and numbers its own
// sheets; a record without rows makes none; a cancel in the middle drops the document.
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "grid/model/CellInfo.h"
#include "grid/view/QelGrids.h"
#include "platform/printing/Printers.h"
#include "platform/testing/Pdf.h"
#include "print/QelPrint.h"

namespace qel {
namespace {

class RecordModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("Test PDF"), 96)});
    Printer()->SetOutputFileName(file_);
    grid_.SetCols(2);
    print_.SetQelGrid(&grid_);
    print_.ShowProgress = false;
    print_.PageFooter().MiddleText = QStringLiteral("[OWNERPAGE#]/[OWNERTOTALPAGES] [PAGE#]/[TOTALPAGES]");
    print_.OnGetRecordCount = [this](TObject*, int& Count) { Count = static_cast<int>(sheets_.size()); };
    print_.OnPrintRecord = [this](TObject*, int Record) { Fill(Record); };
  }
  void TearDown() override { Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("QelLib PDF"))}); }
  // Record r fills the grid with sheets_[r] rows of a sheet each, named after the record.
  void Fill(int Record) {
    grid_.SetRows(sheets_[Record]);
    for (int r = 0; r < sheets_[Record]; ++r) {
      grid_.SetRowHeight(r, 900);
      grid_.Cells(r, 0)->SetText(QStringLiteral("R%1S%2").arg(Record).arg(r + 1));
    }
  }

  QTemporaryDir dir_;
  QString file_ = dir_.filePath(QStringLiteral("records.pdf"));
  TQelGrid grid_{nullptr};
  TQelPrint print_{nullptr};
  std::vector<int> sheets_;
};

TEST_F(RecordModeTest, SheetsMapToTheirRecordsAndNumberThemselves) {
  sheets_ = {1, 2, 3};
  ASSERT_EQ(print_.GetPageCount(), 6);
  const std::uint64_t paginations = print_.Paginations();
  const struct {
    int record, page, pages;
  } expected[] = {{0, 1, 1}, {1, 1, 2}, {1, 2, 2}, {2, 1, 3}, {2, 2, 3}, {2, 3, 3}};
  for (int sheet = 1; sheet <= 6; ++sheet) {
    int page = sheet, pages = 6;
    print_.InitRecord(page, pages);
    const auto& e = expected[sheet - 1];
    EXPECT_EQ(print_.CurrentRecord(), e.record) << sheet;
    EXPECT_EQ(page, e.page) << sheet;
    EXPECT_EQ(pages, e.pages) << sheet;
    ASSERT_EQ(print_.GetPageCount(), 6);
  }
  EXPECT_EQ(print_.Paginations(), paginations) << "a record put in the grid paginates nothing again";
  print_.PrintReport();
  ASSERT_EQ(testing::PdfInfo(file_).Pages, 6);
  for (int sheet = 1; sheet <= 6; ++sheet) {
    const auto& e = expected[sheet - 1];
    EXPECT_EQ(testing::PdfPageText(file_, sheet),
              QStringLiteral("R%1S%2 %2/%3 %4/6").arg(e.record).arg(e.page).arg(e.pages).arg(sheet));
  }
}

TEST_F(RecordModeTest, ARecordWithoutRowsMakesNoSheet) {
  sheets_ = {2, 0, 1};
  ASSERT_EQ(print_.GetPageCount(), 3);
  int page = 3, pages = 3;
  print_.InitRecord(page, pages);
  EXPECT_EQ(print_.CurrentRecord(), 2);
  EXPECT_EQ(page, 1);
  print_.PrintReport();
  ASSERT_EQ(testing::PdfInfo(file_).Pages, 3);
  EXPECT_EQ(testing::PdfPageText(file_, 3), QStringLiteral("R2S1 1/1 3/3"));
}

TEST_F(RecordModeTest, ACancelInTheMiddleDropsTheDocument) {
  sheets_ = {1, 2, 3};
  std::vector<int> printed;
  print_.OnBeforePrintPage = [&](TObject*, int Page, int) {
    printed.push_back(Page);
    if (Page == 3) print_.Terminated = true;
  };
  print_.PrintReport();  // a cancel is no failure
  EXPECT_EQ(printed, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(print_.LastError().isEmpty());
  EXPECT_EQ(Printer()->JobLog().back().Event, pjAbort);
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
  // The next job starts over with every record.
  printed.clear();
  print_.OnBeforePrintPage = [&](TObject*, int Page, int) { printed.push_back(Page); };
  print_.PrintReport();
  EXPECT_EQ(printed, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(testing::PdfPageText(Printer()->LastFileName(), 4), QStringLiteral("R2S1 1/3 4/6"));
}

}  // namespace
}  // namespace qel
