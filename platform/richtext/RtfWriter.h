#pragma once
// Writing a QTextDocument as rich text format (RTF), the counterpart of RtfReader: fonts and
// colours go into their tables, every paragraph carries its alignment, indents, spacing, line
// spacing and tab stops, every run its character attributes, and pictures are written as PNG.
// Text beyond ASCII is written as \uN with the bytes of the library's ANSI code page (GBK) as
// the fallback for readers without Unicode.
#include <QByteArray>

class QTextDocument;

namespace qel {

QByteArray WriteRichText(const QTextDocument& document);

}  // namespace qel
