// The print-settings block: exact bytes of the default block, a round trip of every field, a
// reader that refuses a cut block without changing anything, and the version rules.
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <QtEndian>
#include <cstring>
#include <gtest/gtest.h>

#include "platform/core/AnsiText.h"
#include "platform/core/Streams.h"
#include "platform/printing/Printers.h"
#include "print/QelPrint.h"

namespace qel {
namespace {

QByteArray Block(TQelPrint& Print) {
  TMemoryStream stream;
  Print.SaveToStream(&stream);
  return QByteArray(static_cast<const char*>(stream.Memory()), static_cast<int>(stream.Size()));
}

void Read(TQelPrint& Print, const QByteArray& Bytes) {
  TMemoryStream stream;
  stream.WriteBuffer(Bytes.constData(), Bytes.size());
  stream.SetPosition(0);
  Print.LoadFromStream(&stream);
}

qint32 Int32At(const QByteArray& Bytes, int Offset) {
  return qFromLittleEndian<qint32>(reinterpret_cast<const uchar*>(Bytes.constData()) + Offset);
}

class PrnDBlockTest : public ::testing::Test {
 protected:
  void SetUp() override { Printer()->SetPrinterList({}); }
  void TearDown() override { Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("QelLib PDF"))}); }
};

TEST_F(PrnDBlockTest, DefaultBlockHasItsFieldsAtTheirOffsets) {
  TQelPrint print(nullptr);
  const QByteArray bytes = Block(print);
  ASSERT_EQ(bytes.size(), 288);
  EXPECT_EQ(bytes.left(4), QByteArray("PrnD"));
  EXPECT_EQ(Int32At(bytes, 4), 9);    // A4 without a printer
  EXPECT_EQ(Int32At(bytes, 16), 15);  // left margin
  EXPECT_EQ(bytes[32], 0);            // portrait
  EXPECT_EQ(Int32At(bytes, 33), 0xFFFFFF);  // report title colour
  EXPECT_EQ(Int32At(bytes, 37), 5);         // "Arial"
  EXPECT_EQ(bytes.mid(41, 5), QByteArray("Arial"));
  EXPECT_EQ(Int32At(bytes, 46), 8);   // size
  EXPECT_EQ(bytes[55], 1);            // bold title
  EXPECT_EQ(bytes[59], 2);            // centred
  EXPECT_EQ(Int32At(bytes, 64), 0xFFFFFF);  // the page header begins
  EXPECT_EQ(Int32At(bytes, 254), 0);  // empty document name
  EXPECT_EQ(bytes[258], 1);           // ShowProgress
  EXPECT_EQ(Int32At(bytes, 261), 200);
  EXPECT_EQ(Int32At(bytes, 269), 1);  // PageColumns
  EXPECT_EQ(Int32At(bytes, 282), 100);
  EXPECT_EQ(bytes[286], 1);  // PrintGridLine
  EXPECT_EQ(bytes[287], 0);
}

TEST_F(PrnDBlockTest, EveryFieldSurvivesARoundTrip) {
  TQelPrint print(nullptr);
  print.SetPageSize(256);
  print.SetPageWidth(150);
  print.SetPageHeight(100);
  print.PageMargins().Left = 7;
  print.SetOrientation(poPrintLandscape);
  print.ReportTitle().Text = QStringLiteral("销售报表 Sales");
  print.ReportTitle().Align = taLeftJustify;
  print.PageHeader().LeftText = QStringLiteral("左");
  print.PageHeader().DetailFont().SetName(QStringLiteral("宋体"));
  print.PageFooter().MiddleText = QStringLiteral("[PAGE#]/[TOTALPAGES]");
  print.Footer().Color = 0x00FF00;
  print.Summary().RightText = QStringLiteral("合计");
  print.TitleRows = 2;
  print.FooterRows = 1;
  print.HorzAutoCenter = false;
  print.DocumentName = QStringLiteral("文档");
  print.PageColumns = 2;
  print.TitleColumns = 1;
  print.SetDirectToPrinter(true);
  print.SetPrintZoom(80);
  print.AutoFillPageFooter = true;
  const QByteArray first = Block(print);

  TQelPrint copy(nullptr);
  copy.SetVersion(15);
  Read(copy, first);
  EXPECT_EQ(Block(copy), first);
  EXPECT_EQ(copy.ReportTitle().Text, QStringLiteral("销售报表 Sales"));
  EXPECT_EQ(copy.PageHeader().DetailFont().Name(), QStringLiteral("宋体"));
  EXPECT_TRUE(copy.DirectToPrinter());
  EXPECT_EQ(copy.PrintZoom(), 80);
}

TEST_F(PrnDBlockTest, ACutBlockRaisesAndChangesNothing) {
  TQelPrint source(nullptr);
  source.ReportTitle().Text = QStringLiteral("Title");
  source.PageHeader().MiddleText = QStringLiteral("Header");
  source.TitleRows = 3;
  source.SetPrintZoom(50);
  const QByteArray bytes = Block(source);
  TQelPrint target(nullptr);
  target.DocumentName = QStringLiteral("kept");
  const QByteArray before = Block(target);
  for (int length = 4; length < bytes.size(); ++length) {
    EXPECT_THROW(Read(target, bytes.left(length)), EReadError) << length;
    ASSERT_EQ(Block(target), before) << length;
  }
  // An odd count of UTF-16 bytes or one past the end never allocates past the block.
  QByteArray damaged = bytes;
  qToLittleEndian<qint32>(0x7FFFFFFF, reinterpret_cast<uchar*>(damaged.data()) + 59 + 1);
  EXPECT_THROW(Read(target, damaged), EReadError);
  EXPECT_EQ(Block(target), before);
}

TEST_F(PrnDBlockTest, StoredValuesOutsideTheirRangesAreRefused) {
  TQelPrint source(nullptr);
  const QByteArray bytes = Block(source);
  // Offsets in the default block (empty texts, "Arial" fonts).
  const struct {
    int offset;
    qint32 value;
  } cases[] = {
      {4, 0},       {4, 40000},    // paper code
      {8, 3277},    {12, -1},      // custom paper past what 16 bits hold in tenths of a mm
      {16, -1},     {28, 3277},    // margins
      {243, -1},    {247, -1},     // title and footer rows
      {261, -1},    {265, -200},   // spaces to break
      {269, 101},   {269, -1},     // page columns
      {273, -1},    {277, -1},     // title and footer columns
      {282, 0},     {282, 20000},  // print zoom
  };
  TQelPrint target(nullptr);
  target.DocumentName = QStringLiteral("kept");
  const QByteArray before = Block(target);
  for (const auto& c : cases) {
    QByteArray damaged = bytes;
    qToLittleEndian<qint32>(c.value, reinterpret_cast<uchar*>(damaged.data()) + c.offset);
    EXPECT_THROW(target.LoadPrintSettings(damaged, 15), EReadError) << c.offset << " " << c.value;
    EXPECT_EQ(Block(target), before) << c.offset;
  }
  // The largest values the ranges hold are read and written back as they are.
  QByteArray largest = bytes;
  for (const auto& [offset, value] : {std::pair{4, 32767}, {8, 3276}, {16, 3276}, {269, 100}, {282, 10000}})
    qToLittleEndian<qint32>(value, reinterpret_cast<uchar*>(largest.data()) + offset);
  target.LoadPrintSettings(largest, 15);
  EXPECT_EQ(Block(target), largest);
}

TEST_F(PrnDBlockTest, SettersRefuseWhatTheBlockRefuses) {
  TQelPrint print(nullptr);
  const QByteArray before = Block(print);
  TPageMargins wide;
  wide.Left = 3277;
  const std::function<void()> refused[] = {
      [&] { print.SetPrintZoom(0); },     [&] { print.SetPrintZoom(20000); }, [&] { print.SetPageSize(0); },
      [&] { print.SetPageWidth(3277); },  [&] { print.SetPageHeight(-1); },   [&] { print.SetPageMargins(wide); },
  };
  for (const auto& set : refused) EXPECT_THROW(set(), EConvertError);
  EXPECT_EQ(Block(print), before);
  // The widest custom paper reaches the device mode without wrapping.
  Printer()->SetPrinterList({PdfPrinterInfo(QStringLiteral("Test PDF"))});
  print.SetPageSize(DMPAPER_USER);
  print.SetPageWidth(3276);
  print.SetPageHeight(3276);
  print.SettingPrinter();
  EXPECT_EQ(Printer()->DeviceMode()->dmPaperWidth, 32760);
  EXPECT_EQ(Printer()->DeviceMode()->dmPaperLength, 32760);
}

TEST_F(PrnDBlockTest, ABlockIsReadWholeOrRefused) {
  TQelPrint source(nullptr);
  source.ReportTitle().Text = QStringLiteral("Title");
  const QByteArray bytes = Block(source);
  TQelPrint target(nullptr);
  const QByteArray before = Block(target);
  EXPECT_THROW(target.LoadPrintSettings(bytes + QByteArray("tail"), 15), EReadError);
  EXPECT_EQ(Block(target), before);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("settings.prn"));
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(bytes + QByteArray(1, '\0'));
  out.close();
  EXPECT_THROW(target.LoadFromFile(file), EReadError);
  EXPECT_EQ(Block(target), before);
  target.LoadPrintSettings(bytes, 15);
  EXPECT_EQ(target.ReportTitle().Text, QStringLiteral("Title"));
}

TEST_F(PrnDBlockTest, AnEmptyStoredFontNameKeepsTheComponentsFont) {
  TQelPrint source(nullptr);
  QByteArray bytes = Block(source);
  ASSERT_EQ(bytes.mid(37, 9), QByteArray("\x05\0\0\0Arial", 9));
  bytes.replace(37, 9, QByteArray(4, '\0'));  // the report title's font without a name
  TQelPrint target(nullptr);
  target.ReportTitle().Font().SetName(QStringLiteral("Courier New"));
  target.LoadPrintSettings(bytes, 15);
  EXPECT_EQ(target.ReportTitle().Font().Name(), QStringLiteral("Courier New"));
  EXPECT_EQ(target.PageHeader().Font().Name(), QStringLiteral("Arial"));
}

TEST_F(PrnDBlockTest, AnotherTagChangesNoSetting) {
  TQelPrint print(nullptr);
  const QByteArray before = Block(print);
  QByteArray other = before;
  other[0] = 'X';
  other[16] = 99;
  Read(print, other);
  EXPECT_EQ(Block(print), before);
}

TEST_F(PrnDBlockTest, VersionRulesTheOldFields) {
  TQelPrint source(nullptr);
  source.SetDirectToPrinter(true);
  const QByteArray bytes = Block(source);
  TQelPrint fresh(nullptr);  // never told a version
  Read(fresh, bytes);
  EXPECT_FALSE(fresh.DirectToPrinter());
  fresh.SetVersion(14);
  Read(fresh, bytes);
  EXPECT_TRUE(fresh.DirectToPrinter());

  // A settings file reads as the current version and keeps the flag.
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("settings.prn"));
  source.SaveToFile(file);
  TQelPrint loaded(nullptr);
  loaded.LoadFromFile(file);
  EXPECT_TRUE(loaded.DirectToPrinter());
  EXPECT_EQ(loaded.DocumentVersion(), 0);
  loaded.LoadFromFile(dir.filePath(QStringLiteral("missing.prn")));  // nothing happens
}

// A folder is no settings file: loading one raises with its name and the system's reason and
// changes no setting, where a missing file is passed over.
TEST_F(PrnDBlockTest, LoadingAFolderRaisesWhy) {
  QTemporaryDir dir;
  TQelPrint target(nullptr);
  target.ReportTitle().Text = QStringLiteral("Kept");
  const QByteArray before = Block(target);
  try {
    target.LoadFromFile(dir.path());
    ADD_FAILURE() << "a folder loaded";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Cannot open file \"%1\". %2")
                               .arg(dir.path(), QString::fromLocal8Bit(std::strerror(EISDIR))));
  }
  EXPECT_EQ(Block(target), before);
}

TEST_F(PrnDBlockTest, OldDocumentsStoreAnsiTextsAndTheFormerSystemFont) {
  TQelPrint source(nullptr);
  source.ReportTitle().Text = QStringLiteral("报表");
  source.ReportTitle().Font().SetName(QStringLiteral("MS Sans Serif"));
  QByteArray bytes = Block(source);
  // Turn the title text (4 bytes of UTF-16 at 60) into its 4 GBK bytes, as version 8 stored it.
  const QByteArray gbk = WideToAnsi(QStringLiteral("报表"));
  ASSERT_EQ(gbk.size(), 4);
  const int nameLength = 13;  // "MS Sans Serif"
  const int textAt = 4 + 12 + 16 + 1 + 4 + 4 + nameLength + 13 + 1;
  ASSERT_EQ(Int32At(bytes, textAt), 4);
  bytes.replace(textAt + 4, 4, gbk);
  TQelPrint old(nullptr);
  old.SetVersion(8);
  Read(old, bytes);
  EXPECT_EQ(old.ReportTitle().Text, QStringLiteral("报表"));
  EXPECT_EQ(old.ReportTitle().Font().Name(), QStringLiteral("Arial"));
}

}  // namespace
}  // namespace qel
