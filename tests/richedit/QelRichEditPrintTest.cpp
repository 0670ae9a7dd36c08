// Printing a rich edit's text on the PDF printer, read back with poppler's tools.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "foundation/QelConsts.h"
#include "platform/printing/Printers.h"
#include "platform/testing/Pdf.h"
#include "richedit/QelRichEdit.h"
#include "tests/platform/richtext/RichTestSupport.h"

namespace qel {
namespace {

// Gives each test its own temporary directory, a printer list holding the PDF printer alone and an
// empty job log. Printer() is shared by the tests, so what one leaves there would reach the next.
class QelRichEditPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("QelLib PDF"))});
    Printer()->ClearJobLog();
  }
  // One test empties the printer list, so the PDF printer is put back here for whatever runs next
  // in the process.
  void TearDown() override { Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("QelLib PDF"))}); }
  QString Path(const QString& Name) const { return dir_.filePath(Name); }

  QTemporaryDir dir_;
  TQelRichEdit edit_{nullptr};
};

TEST_F(QelRichEditPrint, PagesFollowTheTextAndShowItsWords) {
  QStringList lines;
  for (int i = 1; i <= 120; ++i) lines << QStringLiteral("Line %1 第%1行").arg(i);
  edit_.SetText(lines.join(QStringLiteral("\r\n")));
  edit_.SetSelStart(0);
  edit_.SetSelLength(edit_.GetTextLen());
  edit_.SelAttributes()->SetSize(12);
  edit_.SetSelLength(20);
  edit_.Paragraph()->SetNumbering(nsBullet);
  Printer()->SetOutputFileName(Path(QStringLiteral("text.pdf")));
  edit_.Print(QStringLiteral("Notes"));
  const QString file = Printer()->LastFileName();
  const testing::TPdfInfo info = testing::PdfInfo(file);
  EXPECT_EQ(info.Pages, 3);
  QStringList printed;
  for (int page = 1; page <= info.Pages; ++page) printed << testing::PdfPageText(file, page);
  // The two bulleted paragraphs print their bullets.
  QStringList shown = lines;
  shown[0].prepend(QStringLiteral("\u2022 "));
  shown[1].prepend(QStringLiteral("\u2022 "));
  EXPECT_EQ(printed.join(' '), shown.join(' '));
  ASSERT_FALSE(Printer()->JobLog().empty());
  EXPECT_EQ(Printer()->JobLog().front().Title, QStringLiteral("Notes"));
}

TEST_F(QelRichEditPrint, AnEmptyTextIsOneJobOfOnePage) {
  Printer()->SetOutputFileName(Path(QStringLiteral("empty.pdf")));
  edit_.Print(QStringLiteral("Empty"));
  int begins = 0, ends = 0;
  for (const TPrintJobRecord& record : Printer()->JobLog()) {
    // A comparison adds 1 or 0, so each sum counts the records of one event.
    begins += record.Event == pjBeginDoc;
    ends += record.Event == pjEndDoc;
  }
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(testing::PdfInfo(Printer()->LastFileName()).Pages, 1);
}

TEST_F(QelRichEditPrint, PageRectPlacesTheText) {
  edit_.SetText(QStringLiteral("Margin"));
  edit_.SetPageRect(TRect{96, 192, 700, 1000});  // one inch from the left, two from the top
  Printer()->SetOutputFileName(Path(QStringLiteral("margins.pdf")));
  edit_.Print(QStringLiteral("Margins"));
  const std::vector<testing::TPdfWord> words = testing::PdfWords(Printer()->LastFileName());
  ASSERT_EQ(words.size(), 1u);
  // At 96 units and 72 points to the inch, 96 becomes 72 points and 192 becomes 144.
  EXPECT_NEAR(words[0].Box.left(), 72, 2);   // points
  EXPECT_NEAR(words[0].Box.top(), 144, 4);
}

TEST_F(QelRichEditPrint, WithoutAPrinterItIsAnError) {
  // SetUp has just installed a printer, so the list must be emptied inside the test.
  Printer()->SetPrinterList({});
  edit_.SetText(QStringLiteral("text"));
  try {
    edit_.Print(QStringLiteral("Nowhere"));
    // FAIL() leaves the test at once, so the log check below runs only after the exception was
    // caught.
    FAIL() << "printed without a printer";
  } catch (const EPrinter& e) {
    EXPECT_EQ(e.Message(), LoadResString(SNoPrinter));
  }
  EXPECT_TRUE(Printer()->JobLog().empty());
}

}  // namespace
}  // namespace qel
