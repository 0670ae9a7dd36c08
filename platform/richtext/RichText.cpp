/*
 * Converts text between bytes and Unicode by Windows code page, and readies a QTextDocument for
 * layout at 96 dpi. The reader takes a font's character set through CharsetCodePage and hands the
 * answer, or the document's own code page when that is 0, to DecodeCodePage. It calls
 * PrepareRichDocument before it inserts text and UpdateNumberingLists once the paragraph formats
 * are set, since the lists are built from those formats. The layout device and the set of font
 * names already seen are shared by the whole process.
 */
#include "platform/richtext/RichText.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QImage>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <cmath>

#include "platform/core/AnsiText.h"
#include "platform/drawing/Fonts.h"
#include "platform/richtext/RichEditMessages.h"

namespace qel {

namespace {

// Null sends both conversions to the library's ANSI functions; 936 goes that way too, though
// CharsetCodePage answers it.
const char* CodePageName(int codePage) {
  switch (codePage) {
    case 874: return "windows-874";
    case 932: return "Shift_JIS";
    case 949: return "windows-949";
    case 950: return "Big5";
    case 1250: return "windows-1250";
    case 1251: return "windows-1251";
    case 1252: return "windows-1252";
    case 1253: return "windows-1253";
    case 1254: return "windows-1254";
    case 1255: return "windows-1255";
    case 1256: return "windows-1256";
    case 1257: return "windows-1257";
    case 1258: return "windows-1258";
    case 10000: return "macintosh";
    default: return nullptr;
  }
}

}  // namespace

QImage& LayoutDevice() {
  static QImage device = [] {
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    // Qt keeps whole dots per metre: 96 / 0.0254 is 3779.5, rounded to 3780, which still reads
    // back as 96 dpi.
    const int dotsPerMeter = qRound(96 / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
  }();
  return device;
}

// Halves round away from zero: 1.5 pixels are 22.5 twips and give 23, -1.5 give -23.
int PixelsToTwips(double pixels) { return int(std::lround(pixels * TwipsPerPixel)); }

int CharsetCodePage(int charset) {
  switch (charset) {
    case 0: return 1252;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    default: return 0;
  }
}

QString DecodeCodePage(const QByteArray& bytes, int codePage) {
  if (const char* name = CodePageName(codePage)) {
    QStringDecoder decoder(name);
    // Which names Qt can convert depends on how it was built, so an unknown one falls through to
    // the ANSI conversion.
    if (decoder.isValid()) return decoder.decode(bytes);
  }
  return AnsiToWide(bytes);
}

QByteArray EncodeCodePage(const QString& text, int codePage) {
  if (const char* name = CodePageName(codePage)) {
    QStringEncoder encoder(name);
    if (encoder.isValid()) return encoder.encode(text);
  }
  return WideToAnsi(text);
}

void RegisterRichFontName(const QString& name) {
  static QSet<QString> known;
  if (name.isEmpty() || known.contains(name)) return;
  // A name is looked up once per process; a later change of its substitute is not picked up.
  known.insert(name);
  const QString installed = SubstituteFontName(name);
  if (installed != name) QFont::insertSubstitution(name, installed);
}

namespace {

QTextListFormat ListFormatOf(const QTextBlockFormat& block) {
  QTextListFormat format;
  format.setIndent(0);  // the paragraph's own indents place it
  switch (block.intProperty(NumberingProperty)) {
    case PFN_ARABIC: format.setStyle(QTextListFormat::ListDecimal); break;
    case PFN_LCLETTER: format.setStyle(QTextListFormat::ListLowerAlpha); break;
    case PFN_UCLETTER: format.setStyle(QTextListFormat::ListUpperAlpha); break;
    case PFN_LCROMAN: format.setStyle(QTextListFormat::ListLowerRoman); break;
    case PFN_UCROMAN: format.setStyle(QTextListFormat::ListUpperRoman); break;
    // Bullets, and any kind not listed, return here because a disc takes no prefix or suffix.
    default: format.setStyle(QTextListFormat::ListDisc); return format;
  }
  switch (block.intProperty(NumberingStyleProperty)) {
    case PFNS_PARENS: format.setNumberPrefix(QStringLiteral("(")); format.setNumberSuffix(QStringLiteral(")")); break;
    case PFNS_PERIOD: format.setNumberSuffix(QStringLiteral(".")); break;
    // Set even though empty: Qt writes a period after the number of a list without this property.
    case PFNS_PLAIN: format.setNumberSuffix(QString()); break;
    default: format.setNumberSuffix(QStringLiteral(")")); break;
  }
  return format;
}

}  // namespace

// The first paragraph of a run leaves its old list and starts a new one, which the following
// paragraphs join while their wanted format is equal.
void UpdateNumberingLists(QTextDocument& document) {
  QTextList* previous = nullptr;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    QTextList* list = block.textList();
    if (block.blockFormat().intProperty(NumberingProperty) == 0) {
      if (list) list->remove(block);
      // Ends the run, so numbering starts over: 1, 2, an unnumbered paragraph, then 1 again.
      previous = nullptr;
      continue;
    }
    const QTextListFormat wanted = ListFormatOf(block.blockFormat());
    if (list && list == previous && list->format() == wanted) continue;
    if (list) list->remove(block);
    if (previous && previous->format() == wanted) previous->add(block);
    else previous = QTextCursor(block).createList(wanted);
    previous = block.textList();
  }
}

void PrepareRichDocument(QTextDocument& document) {
  document.setDocumentMargin(0);
  // The layout keeps only a pointer, so the device must outlive the document; LayoutDevice's
  // static does.
  document.documentLayout()->setPaintDevice(&LayoutDevice());
  RegisterRichFontName(document.defaultFont().family());
}

}  // namespace qel
