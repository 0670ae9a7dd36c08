#pragma once
// Writing a QTextDocument as rich text format (RTF), the counterpart of RtfReader: fonts and
// colours go into their tables, every paragraph carries its alignment, indents, spacing, line
// spacing and tab stops, every run its character attributes, and pictures are written as PNG.
// Text beyond ASCII is written as \uN with the bytes of the library's ANSI code page (GBK) as
// the fallback for readers without Unicode.
#include <QByteArray>

class QImage;
class QTextDocument;

namespace qel {

class TBitmap;

// Without objects each picture or object is written as a space. Objects read from rich text
// are written as they were read.
QByteArray WriteRichText(const QTextDocument& document, bool withObjects = true);

// A picture as a PNG picture group, Width and Height pixels large on the page.
QByteArray PictureGroup(const QImage& Image, double Width, double Height);
// An embedded object's group: its class, its data (as the object's data of rich text keeps it)
// and the picture that shows it.
QByteArray ObjectGroup(const QString& ClassName, const QByteArray& ObjectData, const QImage& Picture);
// A linked object's group, as word processors write one: \objautlink for a link that follows
// its source at once, \objlink for one updated when asked, and \objupdate when it shows its
// source's content (brought up to date before it shows); its data names its source.
QByteArray LinkedObjectGroup(const QString& ClassName, const QByteArray& ObjectData, TBitmap& Picture,
                             bool Automatic, bool ShowsContent);

}  // namespace qel
