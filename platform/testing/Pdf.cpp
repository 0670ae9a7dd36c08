/*
 * Turns a PDF on disk into values that a test can compare, in two ways. One group of functions
 * runs a poppler program through RunTool, which blocks until the program ends, and parses what it
 * printed or wrote. The other searches the file's raw bytes with patterns and needs no program. No
 * result is kept between calls, so asking for page texts one at a time extracts the whole document
 * each time.
 */
#include "platform/testing/Pdf.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>

#include "platform/core/Exceptions.h"

namespace qel::testing {

namespace {

QByteArray RunTool(const QString& Program, const QStringList& Arguments) {
  QProcess process;
  process.start(Program, Arguments);
  // The wait also answers false when the program could not be started. After a minute without an
  // end the error is raised, and destroying process on the way out kills the tool.
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0)
    throw EQelError(Program + QStringLiteral(" failed: ") +
                    QString::fromUtf8(process.readAllStandardError()));
  return process.readAllStandardOutput();
}

}  // namespace

TPdfInfo PdfInfo(const QString& FileName) {
  const QString out = QString::fromUtf8(RunTool(QStringLiteral("pdfinfo"), {FileName}));
  TPdfInfo info;
  // A field that the output lacks keeps its default, so Pages 0 means that no count was found.
  const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
  if (pages.hasMatch()) info.Pages = pages.captured(1).toInt();
  // "Page size: 595 x 842 pts" gives QSizeF(595, 842); fractions are kept.
  const QRegularExpressionMatch size =
      QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(out);
  if (size.hasMatch()) info.PageSize = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
  const QRegularExpressionMatch title =
      QRegularExpression(QStringLiteral("^Title:\\s+(.*)$"), QRegularExpression::MultilineOption).match(out);
  if (title.hasMatch()) info.Title = title.captured(1).trimmed();
  return info;
}

std::vector<TPdfWord> PdfWords(const QString& FileName) {
  const QByteArray html = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), FileName, QStringLiteral("-")});
  std::vector<TPdfWord> words;
  QXmlStreamReader xml(html);
  int page = 0;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    // Pages carry no number here, so their start tags are counted; the first word found on the
    // first page gets 1.
    if (xml.name() == QLatin1String("page")) ++page;
    if (xml.name() != QLatin1String("word")) continue;
    // Taken before readElementText below, which moves the reader on to the word's end tag.
    const QXmlStreamAttributes a = xml.attributes();
    const double x1 = a.value(QLatin1String("xMin")).toDouble(), y1 = a.value(QLatin1String("yMin")).toDouble();
    const double x2 = a.value(QLatin1String("xMax")).toDouble(), y2 = a.value(QLatin1String("yMax")).toDouble();
    // The tool gives two corners, QRectF wants a size: xMin 72 and xMax 100 make a width of 28.
    words.push_back({page, xml.readElementText(), QRectF(x1, y1, x2 - x1, y2 - y1)});
  }
  return words;
}

QString PdfPageText(const QString& FileName, int Page) {
  QStringList texts;
  // A page without words, or a number past the last page, gives an empty string.
  for (const TPdfWord& word : PdfWords(FileName))
    if (word.Page == Page) texts << word.Text;
  return texts.join(QLatin1Char(' '));
}

QImage PdfPageImage(const QString& FileName, int Page, int Dpi) {
  QTemporaryDir dir;
  const QString prefix = dir.filePath(QStringLiteral("page"));
  RunTool(QStringLiteral("pdftoppm"),
          {QStringLiteral("-aa"), QStringLiteral("no"), QStringLiteral("-aaVector"), QStringLiteral("no"),
           QStringLiteral("-r"), QString::number(Dpi), QStringLiteral("-f"), QString::number(Page),
           QStringLiteral("-l"), QString::number(Page), QStringLiteral("-singlefile"),
           QStringLiteral("-png"), FileName, prefix});
  // With -singlefile the tool adds only the extension to the prefix, no page number. The pixels
  // are in memory before dir removes the file on return.
  QImage image(prefix + QStringLiteral(".png"));
  if (image.isNull()) throw EQelError(QStringLiteral("pdftoppm wrote no page"));
  return image;
}

QStringList PdfFonts(const QString& FileName) {
  const QStringList lines = QString::fromUtf8(RunTool(QStringLiteral("pdffonts"), {FileName}))
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  QStringList names;
  // The first two lines are the table's headings. A name ends at the first blank, and the prefix
  // of a subset font stays part of it.
  for (int i = 2; i < lines.size(); ++i) names << lines[i].section(QLatin1Char(' '), 0, 0);
  return names;
}

int PdfImageCount(const QString& FileName) {
  // Two heading lines, then one line an image.
  const QString out = QString::fromUtf8(RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), FileName}));
  return static_cast<int>(out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size()) - 2;
}

int PdfImageObjectCount(const QString& FileName) {
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly)) throw EQelError(QStringLiteral("cannot read ") + FileName);
  // The closing \b keeps out longer names that merely begin with Image.
  static const QRegularExpression image(QStringLiteral("/Subtype\\s*/Image\\b"));
  int count = 0;
  for (auto match = image.globalMatch(QString::fromLatin1(file.readAll())); match.hasNext(); match.next())
    ++count;
  return count;
}

QByteArray PdfPageContent(const QString& FileName, int Page) {
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly)) throw EQelError(QStringLiteral("cannot read ") + FileName);
  const QByteArray bytes = file.readAll();
  // The \b keeps /Pages nodes out. [^>] keeps the match inside one dictionary, so /Contents must
  // follow /Type with no nested dictionary between them, and must be a single reference of
  // generation 0.
  static const QRegularExpression page(QStringLiteral("/Type\\s*/Page\\b[^>]*?/Contents\\s+(\\d+)\\s+0\\s+R"),
                                       QRegularExpression::DotMatchesEverythingOption);
  // Latin-1 maps each byte to one character, so a position found in text is the same position in
  // bytes, which the cut below relies on.
  const QString text = QString::fromLatin1(bytes);
  auto match = page.globalMatch(text);
  // Pages are counted in the order their objects stand in the file. For page 3 two matches are
  // passed over, and the third is read below.
  for (int i = 1; i < Page && match.hasNext(); ++i) match.next();
  if (!match.hasNext()) throw EQelError(QStringLiteral("%1 has no page %2").arg(FileName).arg(Page));
  // The leading line break keeps object 5 from being found inside "15 0 obj".
  const QString object = QStringLiteral("\n%1 0 obj").arg(match.next().captured(1));
  const qsizetype at = text.indexOf(object);
  // 7 is the length of "stream\n". A failed search gives -1 + 7 = 6, which the test start < 7
  // catches.
  const qsizetype start = text.indexOf(QStringLiteral("stream\n"), at) + 7;
  const qsizetype end = text.indexOf(QStringLiteral("endstream"), start);
  if (at < 0 || start < 7 || end < 0) throw EQelError(QStringLiteral("%1: no content for page %2").arg(FileName).arg(Page));
  // qUncompress takes zlib's bytes after the length they inflate to, a first guess for it.
  const quint32 guess = quint32(std::min<qsizetype>((end - start) * 16, 1 << 28));
  QByteArray packed;
  // The length goes first, highest byte first. 1000 packed bytes give a guess of 16000, written as
  // 00 00 3E 80.
  for (int shift : {24, 16, 8, 0}) packed += char((guess >> shift) & 0xFF);
  packed += bytes.mid(start, end - start);
  const QByteArray content = qUncompress(packed);
  // An empty answer is how qUncompress reports failure, so a stream that inflates to nothing
  // raises as well.
  if (content.isEmpty()) throw EQelError(QStringLiteral("%1: page %2 does not inflate").arg(FileName).arg(Page));
  return content;
}

}  // namespace qel::testing
