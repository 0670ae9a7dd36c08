#pragma once
// Reading back the PDF files that printing writes, with poppler's tools: the page count and
// sizes (pdfinfo), the words of a page with their boxes (pdftotext -bbox), a page as pixels
// without antialiasing (pdftoppm -aa no), the fonts used (pdffonts) and the number of images
// (pdfimages). Each raises EQelError when its tool fails, or the file cannot be read.
#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

namespace qel::testing {

struct TPdfInfo {
  int Pages = 0;
  QSizeF PageSize;  // of the first page, in points
  QString Title;    // the document's title
};
TPdfInfo PdfInfo(const QString& FileName);

struct TPdfWord {
  int Page = 0;  // from 1
  QString Text;
  QRectF Box;  // in points from the page's top-left
};
// Every word of the document, page by page.
std::vector<TPdfWord> PdfWords(const QString& FileName);
// The texts of one page's words joined by blanks.
QString PdfPageText(const QString& FileName, int Page);
// Page (from 1) rendered at Dpi.
QImage PdfPageImage(const QString& FileName, int Page, int Dpi);
// The names of the fonts embedded or referenced.
QStringList PdfFonts(const QString& FileName);
// The number of images the document holds (pdfimages -list).
int PdfImageCount(const QString& FileName);
// The number of image objects in the file, those that fill a pattern too (pdfimages lists only
// the images that pages draw themselves). Read from the file's bytes: for a file that keeps its
// objects' dictionaries uncompressed, as Qt writes them.
int PdfImageObjectCount(const QString& FileName);
// The drawing operators of page Page (from 1), inflated: for a file written as Qt writes it, one
// compressed content stream a page.
QByteArray PdfPageContent(const QString& FileName, int Page);

}  // namespace qel::testing
