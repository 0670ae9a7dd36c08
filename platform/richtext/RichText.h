#pragma once
// Shared ground of the rich text engine: its error class, the units rich text is measured in,
// the code pages behind font character sets, and the way a document is prepared for layout.
//
// A rich text document is a QTextDocument laid out in pixels of a 96 dpi device: one pixel is
// 15 twips. Character formats keep what rich text files say (face names as written, point
// sizes); the character set of a run travels in a format property of its own.
#include <QByteArray>
#include <QString>
#include <QTextFormat>

#include "platform/core/Exceptions.h"

class QImage;
class QTextDocument;

namespace qel {

// Raised for bytes that are no rich text at all or that break the reader's limits.
QEL_DECLARE_EXCEPTION(ERichTextError, EQelError)

constexpr int TwipsPerInch = 1440;
constexpr int TwipsPerPixel = TwipsPerInch / 96;
inline double TwipsToPixels(int twips) { return double(twips) / TwipsPerPixel; }
int PixelsToTwips(double pixels);

// Format property holding the character set (a TFontCharset) of a run.
constexpr int CharsetProperty = QTextFormat::UserProperty + 1;
// Character format properties of what Qt's formats have no member for: the vertical offset in
// twips, the kind of underline (CFU_*), the protected, link, hidden and disabled effect bits
// (CFE_*) and the revision author.
constexpr int OffsetProperty = QTextFormat::UserProperty + 2;
constexpr int UnderlineTypeProperty = QTextFormat::UserProperty + 3;
constexpr int EffectsProperty = QTextFormat::UserProperty + 4;
constexpr int RevAuthorProperty = QTextFormat::UserProperty + 5;
// The pitch of the run's font (DEFAULT_PITCH, FIXED_PITCH, VARIABLE_PITCH).
constexpr int PitchProperty = QTextFormat::UserProperty + 6;
// The rich text group (\object ...) of an embedded object, kept byte for byte with the picture
// that shows it.
constexpr int ObjectProperty = QTextFormat::UserProperty + 7;
// Paragraph format properties: numbering kind (PFN_*), its style (PFNS_*), tab (twips) and first
// number, the heading level and the table effects (PFE_*). A numbered paragraph also belongs to
// a QTextList, which draws its bullet or number.
constexpr int NumberingProperty = QTextFormat::UserProperty + 20;
constexpr int NumberingStyleProperty = QTextFormat::UserProperty + 21;
constexpr int NumberingTabProperty = QTextFormat::UserProperty + 22;
constexpr int NumberingStartProperty = QTextFormat::UserProperty + 23;
constexpr int HeadingStyleProperty = QTextFormat::UserProperty + 24;
constexpr int TableEffectsProperty = QTextFormat::UserProperty + 25;

// The Windows code page that text in a font of this character set is written in; 0 for the
// sets without one (symbol fonts), which then read as the document's code page.
int CharsetCodePage(int charset);
// Bytes of a code page as text; unknown code pages read as the library's ANSI code page.
QString DecodeCodePage(const QByteArray& bytes, int codePage);
// Text as bytes of a code page, as DecodeCodePage reads them; what the code page lacks becomes
// "?".
QByteArray EncodeCodePage(const QString& text, int codePage);

// A device of 96 dots per inch that layouts measure fonts against, whatever the screen is.
QImage& LayoutDevice();

// Gives the document a 96 dpi layout device, no margin, and makes the face names it uses
// resolve through the platform's font substitution table.
void PrepareRichDocument(QTextDocument& document);
// Puts every numbered paragraph into a list that draws its bullet or number (neighbours with
// the same numbering share one list, so their numbers count on) and takes the others out.
void UpdateNumberingLists(QTextDocument& document);

// Makes a face name that documents use resolve to the font the platform substitutes for it.
void RegisterRichFontName(const QString& name);

}  // namespace qel
