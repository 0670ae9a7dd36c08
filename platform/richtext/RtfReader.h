#pragma once
// Reading rich text format (RTF) into a QTextDocument.
//
// What documents carry in practice is read: the font and colour tables, font, size, bold,
// italic, underline, strike-out, colours, super- and subscript, paragraph alignment, indents,
// spacing, line spacing and tab stops, bullets and numbering (of the list table's lists and of
// the older \pn groups), line and paragraph breaks, Unicode text (\uN, with its
// fallback skipped) and bytes (\'hh and plain 8-bit text) in the code page of the run's font
// or the document, and PNG, JPEG and EMF pictures. Groups and destinations the reader does
// not know are skipped. An object that shows a picture, and a field that puts in a picture
// from a file (INCLUDEPICTURE), keep their group with the picture (ObjectProperty), to be
// written back as they came.
//
// The input may come from anywhere (documents, the clipboard), so the reader keeps to fixed
// limits: group nesting, control word and number lengths, picture bytes.
#include <QByteArray>
#include <QString>

class QTextDocument;

namespace qel {

struct TRtfReadLimits {
  // Groups nested deeper than this make the input unreadable.
  int MaxDepth = 200;
  // A picture with more data than this is left out; the text around it is kept.
  qsizetype MaxPictureBytes = 32 * 1024 * 1024;
  // Pictures are shown at most this many pixels wide or high.
  int MaxPictureSide = 8192;
  // Pixels of all pictures of a document together; pictures beyond are left out.
  qint64 MaxPicturePixels = 64 * 1024 * 1024;
  // An object group longer than this shows its picture but is not kept for writing back.
  qsizetype MaxObjectBytes = 64 * 1024 * 1024;
};

// Whether the bytes start as rich text does: "{\rtf" after optional white space.
bool IsRichText(const QByteArray& bytes);

// Replaces the document's content with the rich text in bytes. Raises ERichTextError when the
// bytes are no rich text or nest groups beyond the limit; the document is then unchanged. Input
// that ends early, or closes more groups than it opened, gives what was read up to there.
void ReadRichText(const QByteArray& bytes, QTextDocument& document, const TRtfReadLimits& limits = {});

// The instruction of the field whose rich text group Group is (its \fldinst), as text; empty
// when Group holds none.
QString FieldInstruction(const QByteArray& Group);

}  // namespace qel
