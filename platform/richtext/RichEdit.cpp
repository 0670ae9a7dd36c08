/*
 * Runs a rich text edit control on a QTextDocument and answers the Windows edit and rich edit
 * messages for it. Dispatch turns a message into a method call, and the attribute objects reach
 * the control through the same messages. Changes of the content go through Edit, which records
 * them in the undo history and then lets ContentChanged mark the text modified, measure it and
 * tell the listeners; text that may be protected is asked about with AllowChange before that.
 * Questions about places in the window first call LayoutForWindow, because a print run can leave
 * the document laid out at another width. The layout of a loaded text is deferred: its visible
 * part comes first, and a timer or a scroll finishes the rest.
 */
#include "platform/richtext/RichEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QRegularExpression>
#include <QTextList>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/AnsiText.h"
#include "platform/core/Streams.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Fonts.h"
#include "platform/drawing/Picture.h"
#include "platform/drawing/QtBridge.h"
#include "platform/richtext/CharEffects.h"
#include "platform/richtext/RichLineStarts.h"
#include "platform/richtext/RichText.h"
#include "platform/richtext/RichUndoHistory.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"
#include "platform/services/Clipboard.h"
#include "platform/windows/FormatRect.h"
#include "platform/windows/WinApi.h"

namespace qel {

namespace {

const QString RichTextClipboardName = QStringLiteral("Rich Text Format");
// The same rich text with a space in place of each picture or object.
const QString RichTextWithoutObjectsClipboardName = QStringLiteral("Rich Text Format Without Objects");

// The rich text format on the clipboard, the one with objects first; 0 when there is none.
TClipboardFormat ClipboardRichFormat() {
  // The order of the names decides: when both forms are on the clipboard, the one with objects is
  // answered.
  for (const QString& name : {RichTextClipboardName, RichTextWithoutObjectsClipboardName}) {
    const TClipboardFormat format = RegisterClipboardFormat(name);
    if (Clipboard()->HasFormat(format)) return format;
  }
  return 0;
}

QString FaceOf(const QTextCharFormat& format, const QTextDocument& document) {
  // A run need not name a family; it is then shown in the document's default font, so that font's
  // family is its face.
  const QStringList families = format.fontFamilies().toStringList();
  return families.isEmpty() ? document.defaultFont().family() : families.first();
}

// A font size in points as the character format holds it, in twips. The control's sizes end at
// 1638 points; larger sizes (a stored size can be anything) are that size, not an overflow.
int SizeInTwips(int points) {
  constexpr int kLargestPoints = 1638;
  // The limit gives 1638 * 20 = 32760 twips, so 2000 points become 32760 and -2000 become -32760.
  // ApplyCharFormat2 later passes over a height that is zero or negative.
  return std::clamp(points, -kLargestPoints, kLargestPoints) * 20;
}

CHARFORMAT2 ToCharFormat2(const QTextCharFormat& format, const QTextDocument& document) {
  CHARFORMAT2 result;
  // The mask starts out naming the members filled below. GetCharFormat relies on this: it begins
  // with the first run's mask and takes bits away where later runs differ.
  result.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_SUPERSCRIPT | CFM_BACKCOLOR |
                  CFM_CHARSET | CFM_FACE | CFM_COLOR | CFM_SIZE | CFM_PROTECTED | CFM_LINK | CFM_HIDDEN |
                  CFM_DISABLED | CFM_REVAUTHOR | CFM_WEIGHT | CFM_UNDERLINETYPE | CFM_OFFSET | CFM_PITCH;
  result.szFaceName = FaceOf(format, document);
  // A run without a point size of its own is drawn at the document's default size, which is
  // therefore reported. Rounding keeps half points: 10.5 points are 210 twips.
  const double points = format.fontPointSize() > 0 ? format.fontPointSize() : document.defaultFont().pointSizeF();
  result.yHeight = int(std::lround(points * 20));
  result.wWeight = std::uint16_t(format.hasProperty(QTextFormat::FontWeight) ? format.fontWeight() : QFont::Normal);
  // The bold effect follows the weight: a run at Qt's DemiBold reports its weight but no CFE_BOLD,
  // while Bold and anything heavier report both.
  if (result.wWeight >= QFont::Bold) result.dwEffects |= CFE_BOLD;
  if (format.fontItalic()) result.dwEffects |= CFE_ITALIC;
  result.bUnderlineType = UnderlineTypeOf(format);
  if (result.bUnderlineType != CFU_UNDERLINENONE) result.dwEffects |= CFE_UNDERLINE;
  if (format.fontStrikeOut()) result.dwEffects |= CFE_STRIKEOUT;
  if (format.verticalAlignment() == QTextCharFormat::AlignSubScript) result.dwEffects |= CFE_SUBSCRIPT;
  if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript) result.dwEffects |= CFE_SUPERSCRIPT;
  // A run without a brush of its own has the automatic colour. The colour member then keeps its
  // initial value, so readers must look at the effect bit before they use it.
  if (format.foreground().style() == Qt::NoBrush) result.dwEffects |= CFE_AUTOCOLOR;
  else result.crTextColor = QRgbToColor(format.foreground().color().rgb());
  if (format.background().style() == Qt::NoBrush) result.dwEffects |= CFE_AUTOBACKCOLOR;
  else result.crBackColor = QRgbToColor(format.background().color().rgb());
  // intProperty would answer 0 both for a missing charset and for charset 0, so the property
  // itself is asked whether it is there; a missing one is DEFAULT_CHARSET.
  const QVariant charset = format.property(CharsetProperty);
  result.bCharSet = std::uint8_t(charset.isValid() ? charset.toInt() : DEFAULT_CHARSET);
  result.dwEffects |= ExtraEffectsOf(format);
  result.yOffset = format.intProperty(OffsetProperty);
  result.bRevAuthor = std::uint8_t(format.intProperty(RevAuthorProperty));
  result.bPitchAndFamily = std::uint8_t(format.intProperty(PitchProperty));
  return result;
}

// The mask bits whose members differ between two formats: what is not the same over a range.
DWORD DifferingMask(const CHARFORMAT2& a, const CHARFORMAT2& b) {
  // Example: a bold run against a plain one that is otherwise alike gives CFM_BOLD and CFM_WEIGHT,
  // because the weight differs along with the effect.
  DWORD mask = 0;
  // Subscript and superscript are two effect bits under one mask bit, so a change in either makes
  // that one bit differ. The remaining pairs are one to one.
  constexpr std::pair<DWORD, DWORD> kEffectMasks[] = {
      {CFM_BOLD, CFE_BOLD},           {CFM_ITALIC, CFE_ITALIC},   {CFM_UNDERLINE, CFE_UNDERLINE},
      {CFM_STRIKEOUT, CFE_STRIKEOUT}, {CFM_PROTECTED, CFE_PROTECTED}, {CFM_LINK, CFE_LINK},
      {CFM_HIDDEN, CFE_HIDDEN},       {CFM_DISABLED, CFE_DISABLED},
      {CFM_SUPERSCRIPT, CFE_SUBSCRIPT | CFE_SUPERSCRIPT}};
  for (const auto& [maskBit, effect] : kEffectMasks)
    if ((a.dwEffects & effect) != (b.dwEffects & effect)) mask |= maskBit;
  // Two automatic colours count as equal whatever their colour members hold, and an automatic
  // colour differs from a run's own black, although both may look the same on the screen.
  const auto colour = [](TColor c, DWORD effects, DWORD automatic) { return effects & automatic ? clDefault : c; };
  if (colour(a.crTextColor, a.dwEffects, CFE_AUTOCOLOR) != colour(b.crTextColor, b.dwEffects, CFE_AUTOCOLOR))
    mask |= CFM_COLOR;
  if (colour(a.crBackColor, a.dwEffects, CFE_AUTOBACKCOLOR) != colour(b.crBackColor, b.dwEffects, CFE_AUTOBACKCOLOR))
    mask |= CFM_BACKCOLOR;
  if (a.szFaceName != b.szFaceName) mask |= CFM_FACE;
  if (a.yHeight != b.yHeight) mask |= CFM_SIZE;
  if (a.bCharSet != b.bCharSet) mask |= CFM_CHARSET;
  if (a.wWeight != b.wWeight) mask |= CFM_WEIGHT;
  if (a.bUnderlineType != b.bUnderlineType) mask |= CFM_UNDERLINETYPE;
  if (a.yOffset != b.yOffset) mask |= CFM_OFFSET;
  if (a.bRevAuthor != b.bRevAuthor) mask |= CFM_REVAUTHOR;
  if (a.bPitchAndFamily != b.bPitchAndFamily) mask |= CFM_PITCH;
  return mask;
}

// Applies the members the mask names; the automatic colours remove the run's own colour.
void ApplyCharFormat2(QTextCharFormat& format, const CHARFORMAT2& change) {
  // The order of the steps matters where two mask bits touch one property: the weight comes after
  // bold and the underline kind after plain underlining, so the more exact member wins. The
  // baseline shift comes after face and size, since it is computed from the run's font.
  const DWORD mask = change.dwMask;
  const DWORD effects = change.dwEffects;
  if (mask & CFM_FACE) {
    // A face name in the Windows record has room for 32 characters with its end mark, so 31 are
    // kept.
    const QString face = change.szFaceName.left(31);
    format.setFontFamilies({face});
    RegisterRichFontName(face);
  }
  // A height of zero or less leaves the run's size as it is.
  if ((mask & CFM_SIZE) && change.yHeight > 0) format.setFontPointSize(change.yHeight / 20.0);
  if (mask & CFM_BOLD) format.setFontWeight(effects & CFE_BOLD ? QFont::Bold : QFont::Normal);
  // A weight of 0 means none was given and leaves what the bold effect has just set; others are
  // held to the range 1 to 1000 that Qt takes.
  if ((mask & CFM_WEIGHT) && change.wWeight > 0) format.setFontWeight(std::clamp<int>(change.wWeight, 1, 1000));
  if (mask & CFM_ITALIC) format.setFontItalic(effects & CFE_ITALIC);
  if (mask & CFM_UNDERLINE) {
    // Underlining on keeps a kind of underline the text has and else underlines plainly; an
    // earlier "no underline" kind must not hide it.
    format.setFontUnderline(effects & CFE_UNDERLINE);
    if (!(effects & CFE_UNDERLINE) || UnderlineTypeOf(format) == CFU_UNDERLINENONE)
      format.clearProperty(UnderlineTypeProperty);
  }
  if (mask & CFM_UNDERLINETYPE) SetUnderlineType(format, change.bUnderlineType);
  for (const DWORD bit : {CFE_PROTECTED, CFE_LINK, CFE_HIDDEN, CFE_DISABLED})
    if (mask & bit) SetExtraEffects(format, bit, effects & bit);  // these masks equal their effects
  if (mask & CFM_OFFSET) format.setProperty(OffsetProperty, change.yOffset);
  // A new size needs the offset placed again even when the offset stays: Qt keeps the shift as a
  // percentage of the font's height, so twice the height needs half the percentage for the same
  // distance.
  if (mask & (CFM_OFFSET | CFM_SIZE)) PlaceOffset(format);
  if (mask & CFM_REVAUTHOR) format.setProperty(RevAuthorProperty, int(change.bRevAuthor));
  if (mask & CFM_STRIKEOUT) format.setFontStrikeOut(effects & CFE_STRIKEOUT);
  if (mask & CFM_SUPERSCRIPT) {
    // When a change carries both bits, subscript wins; with neither bit the run goes back to the
    // normal baseline.
    format.setVerticalAlignment(effects & CFE_SUBSCRIPT     ? QTextCharFormat::AlignSubScript
                                : effects & CFE_SUPERSCRIPT ? QTextCharFormat::AlignSuperScript
                                                            : QTextCharFormat::AlignNormal);
  }
  if (mask & CFM_COLOR) {
    if (effects & CFE_AUTOCOLOR) format.clearForeground();
    else format.setForeground(ToQColor(change.crTextColor));
  }
  if (mask & CFM_BACKCOLOR) {
    if (effects & CFE_AUTOBACKCOLOR) format.clearBackground();
    else format.setBackground(ToQColor(change.crBackColor));
  }
  if (mask & CFM_CHARSET) format.setProperty(CharsetProperty, int(change.bCharSet));
  if (mask & CFM_PITCH) SetPitch(format, change.bPitchAndFamily);
}

PARAFORMAT2 ToParaFormat2(const QTextBlockFormat& format) {
  PARAFORMAT2 result;
  result.dwMask = PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET | PFM_ALIGNMENT | PFM_TABSTOPS | PFM_SPACEBEFORE |
                  PFM_SPACEAFTER | PFM_LINESPACING | PFM_NUMBERING | PFM_NUMBERINGSTYLE | PFM_NUMBERINGTAB |
                  PFM_NUMBERINGSTART | PFM_STYLE | PFM_TABLE;
  result.wNumbering = std::uint16_t(format.intProperty(NumberingProperty));
  result.wNumberingStyle = std::uint16_t(format.intProperty(NumberingStyleProperty));
  result.wNumberingTab = std::uint16_t(format.intProperty(NumberingTabProperty));
  // Without the property the record keeps its own initial start number, which is not the same as a
  // start number of 0 that was set.
  if (format.hasProperty(NumberingStartProperty))
    result.wNumberingStart = std::uint16_t(format.intProperty(NumberingStartProperty));
  result.sStyle = short(format.intProperty(HeadingStyleProperty));
  // Of the table effects only the table row bit is reported, and ApplyParaFormat2 stores only that
  // bit, so the two stay in step.
  result.wEffects = std::uint16_t(format.intProperty(TableEffectsProperty)) & PFE_TABLEROW;
  result.dxOffset = IndentOffset(format);
  // This undoes PlaceIndents. With start 200 and offset 400 twips the left margin stands for 600.
  // An ordinary paragraph has a text indent of -400, and 600 - 400 is the start; a numbered one
  // has no text indent, so the kept offset is taken off instead.
  result.dxStartIndent = format.hasProperty(NumberingOffsetProperty)
                             ? PixelsToTwips(format.leftMargin()) - result.dxOffset
                             : PixelsToTwips(format.leftMargin() + format.textIndent());
  result.dxRightIndent = PixelsToTwips(format.rightMargin());
  // The vertical bits are masked out first; an alignment without any of the three tested bits is
  // reported as left.
  const Qt::Alignment alignment = format.alignment() & Qt::AlignHorizontal_Mask;
  result.wAlignment = alignment & Qt::AlignJustify   ? PFA_JUSTIFY
                      : alignment & Qt::AlignHCenter ? PFA_CENTER
                      : alignment & Qt::AlignRight   ? PFA_RIGHT
                                                     : PFA_LEFT;
  const QList<QTextOption::Tab> tabs = format.tabPositions();
  // The record has room for MAX_TAB_STOPS stops; a paragraph with more reports the first ones.
  result.cTabCount = short(std::min<qsizetype>(tabs.size(), MAX_TAB_STOPS));
  for (int i = 0; i < result.cTabCount; ++i) result.rgxTabs[i] = PixelsToTwips(tabs[i].position);
  result.dySpaceBefore = PixelsToTwips(format.topMargin());
  result.dySpaceAfter = PixelsToTwips(format.bottomMargin());
  // Rules 3 and 4 carry a height in twips, rule 5 a proportion in twentieths of a line. Any other
  // height type leaves the record's initial spacing members.
  switch (format.lineHeightType()) {
    case QTextBlockFormat::MinimumHeight:
      result.bLineSpacingRule = 3;
      result.dyLineSpacing = PixelsToTwips(format.lineHeight());
      break;
    case QTextBlockFormat::FixedHeight:
      result.bLineSpacingRule = 4;
      result.dyLineSpacing = PixelsToTwips(format.lineHeight());
      break;
    case QTextBlockFormat::ProportionalHeight:
      // One and a half and double lines are kept as proportions too.
      result.bLineSpacingRule = format.lineHeight() == 150 ? 1 : format.lineHeight() == 200 ? 2 : 5;
      // Example: 120 % gives 120 * 20 / 100 = 24 twentieths, and ApplyParaFormat2 turns 24 back
      // into 24 * 100 / 20 = 120 %.
      result.dyLineSpacing = int(std::lround(format.lineHeight() * 20 / 100));
      break;
    default:
      break;
  }
  return result;
}

void ApplyParaFormat2(QTextBlockFormat& format, const PARAFORMAT2& change) {
  const DWORD mask = change.dwMask;
  // Qt keeps the start and the offset mixed in the left margin and text indent, so a change to one
  // of them needs the other's present value. Both are read here, before anything is altered.
  PARAFORMAT2 current = ToParaFormat2(format);
  if (mask & PFM_STARTINDENT) current.dxStartIndent = change.dxStartIndent;
  if (mask & PFM_OFFSET) current.dxOffset = change.dxOffset;
  if (mask & PFM_RIGHTINDENT) format.setRightMargin(TwipsToPixels(change.dxRightIndent));
  if (mask & PFM_ALIGNMENT) {
    switch (change.wAlignment) {
      case PFA_RIGHT: format.setAlignment(Qt::AlignRight); break;
      case PFA_CENTER: format.setAlignment(Qt::AlignHCenter); break;
      case PFA_JUSTIFY: format.setAlignment(Qt::AlignJustify); break;
      default: format.setAlignment(Qt::AlignLeft); break;
    }
  }
  if (mask & PFM_TABSTOPS) {
    QList<QTextOption::Tab> tabs;
    // The count comes from the caller's record, so it is held to the array's size, and a negative
    // one counts as no stops. The given stops replace the paragraph's whole list.
    for (int i = 0; i < std::clamp<int>(change.cTabCount, 0, MAX_TAB_STOPS); ++i)
      tabs.append(QTextOption::Tab(TwipsToPixels(change.rgxTabs[i]), QTextOption::LeftTab));
    format.setTabPositions(tabs);
  }
  // The two arrays run in parallel: an entry of kProperties takes the value at the same index of
  // values, so an addition goes into both at the same place.
  constexpr std::pair<DWORD, int> kProperties[] = {
      {PFM_NUMBERING, NumberingProperty},         {PFM_NUMBERINGSTYLE, NumberingStyleProperty},
      {PFM_NUMBERINGTAB, NumberingTabProperty},   {PFM_NUMBERINGSTART, NumberingStartProperty},
      {PFM_STYLE, HeadingStyleProperty},          {PFM_TABLE, TableEffectsProperty}};
  const int values[] = {change.wNumbering, change.wNumberingStyle, change.wNumberingTab, change.wNumberingStart,
                        change.sStyle, change.wEffects & PFE_TABLEROW};
  for (std::size_t i = 0; i < std::size(kProperties); ++i)
    if (mask & kProperties[i].first) format.setProperty(kProperties[i].second, values[i]);
  // This has to follow the loop above, because PlaceIndents asks the numbering property which way
  // to place the text. Turning numbering on or off therefore moves the margins too, even when
  // neither indent is in the mask.
  if (mask & (PFM_STARTINDENT | PFM_OFFSET | PFM_NUMBERING)) PlaceIndents(format, current.dxStartIndent, current.dxOffset);
  if (mask & PFM_SPACEBEFORE) format.setTopMargin(TwipsToPixels(change.dySpaceBefore));
  if (mask & PFM_SPACEAFTER) format.setBottomMargin(TwipsToPixels(change.dySpaceAfter));
  if (mask & PFM_LINESPACING) {
    // A negative spacing counts as 0, so no paragraph gets a negative line height.
    const int spacing = std::max(change.dyLineSpacing, 0);
    switch (change.bLineSpacingRule) {
      case 1: format.setLineHeight(150, QTextBlockFormat::ProportionalHeight); break;
      case 2: format.setLineHeight(200, QTextBlockFormat::ProportionalHeight); break;
      case 3: format.setLineHeight(TwipsToPixels(spacing), QTextBlockFormat::MinimumHeight); break;
      case 4: format.setLineHeight(TwipsToPixels(spacing), QTextBlockFormat::FixedHeight); break;
      case 5: format.setLineHeight(spacing * 100.0 / 20, QTextBlockFormat::ProportionalHeight); break;
      default: format.setLineHeight(0, QTextBlockFormat::SingleHeight); break;
    }
  }
}

// Plain text as the control's streams carry it: ANSI bytes unless a byte order mark says
// otherwise.
QString DecodePlain(const QByteArray& bytes) {
  if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
  // The mark's two bytes are skipped and the rest is counted in two-byte units, so an odd last
  // byte is left out: 7 bytes give (7 - 2) / 2 = 2 units.
  if (bytes.startsWith("\xFF\xFE"))
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
  return AnsiToWide(bytes);
}

// UTF-16LE text, after a byte order mark or without one.
QString DecodeUnicode(const QByteArray& bytes) {
  const qsizetype skip = bytes.startsWith("\xFF\xFE") ? 2 : 0;
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + skip), (bytes.size() - skip) / 2);
}

// Pictures live in their document: those of From's text are put into To as well.
void CopyPictures(const QTextDocument& From, QTextDocument& To) {
  // The name in the image format is the key to the picture in both documents, so a picture To
  // already has under that name is replaced.
  for (QTextBlock block = From.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat format = it.fragment().charFormat();
      if (!format.isImageFormat()) continue;
      const QUrl name(format.toImageFormat().name());
      To.addResource(QTextDocument::ImageResource, name, From.resource(QTextDocument::ImageResource, name));
    }
  }
}

int GetTextLenOf(const QTextDocument& document) { return RichTextLength(document); }

// The paragraphs joined by Separator.
QString JoinParagraphs(const QTextDocument& document, const QString& separator) {
  // A separator of one character keeps indexes and document positions equal, as a paragraph end
  // takes one position: "ab" and "cd" joined by CR have the c at index 3, where its paragraph
  // starts. FindTextMessage and GetTextRange rely on it; with CR LF the indexes drift by one per
  // paragraph.
  QStringList paragraphs;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) paragraphs << block.text();
  return paragraphs.join(separator);
}

QString TextOfDocument(const QTextDocument& document) { return JoinParagraphs(document, QStringLiteral("\r\n")); }

// The paragraphs of a text broken at CR LF, CR or LF.
QStringList Paragraphs(const QString& text) {
  QString normal = text;
  // CR LF is folded first, or it would count as two breaks. "a\r\nb\rc" gives three paragraphs, a
  // text that ends in a break gets an empty last one, and an empty text is one empty paragraph.
  normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  return normal.split(u'\n');
}

// The effect bits that carry the font styles.
constexpr std::pair<TFontStyle, DWORD> kStyleEffects[] = {
    {fsBold, CFE_BOLD}, {fsItalic, CFE_ITALIC}, {fsUnderline, CFE_UNDERLINE}, {fsStrikeOut, CFE_STRIKEOUT}};

DWORD EffectsOfStyle(TFontStyles style) {
  DWORD effects = 0;
  for (const auto& [fontStyle, effect] : kStyleEffects)
    if (style & FontStyleBit(fontStyle)) effects |= effect;
  return effects;
}

// The window text colour, and the default, are the automatic colour of a character format.
void PutColor(CHARFORMAT2& format, TColor color) {
  if (color == clWindowText || color == clDefault) format.dwEffects |= CFE_AUTOCOLOR;
  else format.crTextColor = color;
}

std::uint8_t PitchBits(TFontPitch pitch) {
  return pitch == fpFixed ? FIXED_PITCH : pitch == fpVariable ? VARIABLE_PITCH : DEFAULT_PITCH;
}

TColor ColorOf(const CHARFORMAT2& format) {
  // This reverses PutColor, except that clDefault comes back as clWindowText, since both were
  // stored as the automatic colour.
  return format.dwEffects & CFE_AUTOCOLOR ? clWindowText : format.crTextColor;
}

}  // namespace

// ---- TTextAttributes ------------------------------------------------------------------------

namespace {
WPARAM FormatTarget(TAttributeType type) {
  // The default format's target carries no selection bit, which is how the format messages tell it
  // from a range. The word bit goes with the selection bit, so that a selection is used when there
  // is one and the word at the caret otherwise.
  switch (type) {
    case atDefaultText: return SCF_DEFAULT;
    case atWord: return SCF_SELECTION | SCF_WORD;
    default: return SCF_SELECTION;
  }
}
}  // namespace

CHARFORMAT2 TTextAttributes::Get() const {
  CHARFORMAT2 format;
  // Dispatch fills the local record through its address before Perform returns. Over a mixed
  // selection the members are those of its first character, and just the mask tells which ones
  // hold for the whole range.
  owner_.Perform(EM_GETCHARFORMAT, FormatTarget(type_), reinterpret_cast<LPARAM>(&format));
  return format;
}

void TTextAttributes::Set(const CHARFORMAT2& format) {
  // The receiving side applies the members that the mask names, so a setter fills its mask bit and
  // that member and leaves the rest of the record alone.
  owner_.Perform(EM_SETCHARFORMAT, FormatTarget(type_), reinterpret_cast<LPARAM>(&format));
}

QString TTextAttributes::Name() const { return Get().szFaceName; }
void TTextAttributes::SetName(const QString& value) {
  CHARFORMAT2 format;
  format.dwMask = CFM_FACE;
  format.szFaceName = value;
  Set(format);
}

// Whole points are answered: a run of 10.5 points is 210 twips and reads as 10.
int TTextAttributes::Size() const { return Get().yHeight / 20; }
void TTextAttributes::SetSize(int value) {
  CHARFORMAT2 format;
  format.dwMask = CFM_SIZE;
  format.yHeight = SizeInTwips(value);
  Set(format);
}

// The height is worked out from the whole points, and the division drops the fraction: at 96
// pixels per inch 12 points are 16 pixels, and 10 points are 960 / 72 = 13.
int TTextAttributes::Height() const { return Size() * TFont::PixelsPerInch / 72; }
void TTextAttributes::SetHeight(int value) { SetSize(value * 72 / TFont::PixelsPerInch); }

TColor TTextAttributes::Color() const { return ColorOf(Get()); }
void TTextAttributes::SetColor(TColor value) {
  CHARFORMAT2 format;
  format.dwMask = CFM_COLOR;
  PutColor(format, value);
  Set(format);
}

TFontStyles TTextAttributes::Style() const {
  const DWORD effects = Get().dwEffects;
  TFontStyles style = 0;
  for (const auto& [fontStyle, effect] : kStyleEffects)
    if (effects & effect) style |= FontStyleBit(fontStyle);
  return style;
}
void TTextAttributes::SetStyle(TFontStyles value) {
  CHARFORMAT2 format;
  // The mask names the four styles whatever the value holds, so a style missing from it is turned
  // off and not left as it was.
  format.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
  format.dwEffects = EffectsOfStyle(value);
  Set(format);
}

TFontPitch TTextAttributes::Pitch() const {
  // The low two bits of the Windows member hold the pitch; the higher ones hold the font family.
  switch (Get().bPitchAndFamily & 3) {
    case FIXED_PITCH: return fpFixed;
    case VARIABLE_PITCH: return fpVariable;
    default: return fpDefault;
  }
}
void TTextAttributes::SetPitch(TFontPitch value) {
  CHARFORMAT2 format;
  format.dwMask = CFM_PITCH;
  format.bPitchAndFamily = PitchBits(value);
  Set(format);
}

TFontCharset TTextAttributes::Charset() const { return Get().bCharSet; }
void TTextAttributes::SetCharset(TFontCharset value) {
  CHARFORMAT2 format;
  format.dwMask = CFM_CHARSET;
  format.bCharSet = value;
  Set(format);
}

void TTextAttributes::Assign(const TPersistent* source) {
  CHARFORMAT2 format;
  if (const auto* font = dynamic_cast<const TFont*>(source)) {
    // The mask is limited to what a font describes, so protection, links, offsets and the
    // background of the target text stay as they are.
    format.dwMask =
        CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_COLOR | CFM_CHARSET | CFM_PITCH;
    format.szFaceName = font->Name();
    format.yHeight = SizeInTwips(font->Size());
    format.dwEffects = EffectsOfStyle(font->Style());
    PutColor(format, font->Color());
    format.bCharSet = font->Charset();
    format.bPitchAndFamily = PitchBits(font->Pitch());
  } else if (const auto* attributes = dynamic_cast<const TTextAttributes*>(source)) {
    // The mask comes along from Get, so what differs within a mixed source selection is not
    // applied to the target.
    format = attributes->Get();
  } else {
    TPersistent::Assign(source);
    return;
  }
  Set(format);
}

void TTextAttributes::AssignTo(TPersistent* dest) const {
  auto* font = dynamic_cast<TFont*>(dest);
  if (!font) {
    TPersistent::AssignTo(dest);
    return;
  }
  const CHARFORMAT2 format = Get();
  // The sizes meet in whole points here, and an automatic colour reaches the font as clWindowText.
  font->SetName(format.szFaceName);
  font->SetSize(format.yHeight / 20);
  font->SetStyle(Style());
  font->SetColor(ColorOf(format));
  font->SetCharset(format.bCharSet);
  font->SetPitch(Pitch());
}

// ---- TParaAttributes ------------------------------------------------------------------------

PARAFORMAT2 TParaAttributes::Get() const {
  PARAFORMAT2 format;
  owner_.Perform(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format));
  return format;
}

void TParaAttributes::Set(const PARAFORMAT2& format) {
  owner_.Perform(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format));
}

TAlignment TParaAttributes::Alignment() const {
  // A justified paragraph is answered as left aligned, as it has no case of its own here.
  switch (Get().wAlignment) {
    case PFA_RIGHT: return taRightJustify;
    case PFA_CENTER: return taCenter;
    default: return taLeftJustify;
  }
}
void TParaAttributes::SetAlignment(TAlignment value) {
  PARAFORMAT2 format;
  format.dwMask = PFM_ALIGNMENT;
  format.wAlignment = value == taRightJustify ? PFA_RIGHT : value == taCenter ? PFA_CENTER : PFA_LEFT;
  Set(format);
}

// The properties count in points and the record in twips, 20 to a point.
int TParaAttributes::FirstIndent() const { return Get().dxStartIndent / 20; }
void TParaAttributes::SetFirstIndent(int value) {
  PARAFORMAT2 format;
  format.dwMask = PFM_STARTINDENT;
  format.dxStartIndent = value * 20;
  Set(format);
}

// This is the distance of the other lines from the first line, not from the margin: with a first
// indent of 10 and a left indent of 20 the first line starts at 10 points and the others at 30.
int TParaAttributes::LeftIndent() const { return Get().dxOffset / 20; }
void TParaAttributes::SetLeftIndent(int value) {
  PARAFORMAT2 format;
  format.dwMask = PFM_OFFSET;
  format.dxOffset = value * 20;
  Set(format);
}

int TParaAttributes::RightIndent() const { return Get().dxRightIndent / 20; }
void TParaAttributes::SetRightIndent(int value) {
  PARAFORMAT2 format;
  format.dwMask = PFM_RIGHTINDENT;
  format.dxRightIndent = value * 20;
  Set(format);
}

int TParaAttributes::TabCount() const { return Get().cTabCount; }
void TParaAttributes::SetTabCount(int value) {
  // The present stops are read first, because the message replaces the whole list. Narrowing the
  // mask afterwards keeps the other paragraph members out of the change.
  PARAFORMAT2 format = Get();
  format.dwMask = PFM_TABSTOPS;
  format.cTabCount = short(std::clamp(value, 0, MAX_TAB_STOPS));
  Set(format);
}

int TParaAttributes::Tab(int index) const {
  const PARAFORMAT2 format = Get();
  // The index is checked against the record's capacity, not against the number of stops set: an
  // index between the two is allowed and answers 0.
  if (index < 0 || index >= MAX_TAB_STOPS)
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  return index < format.cTabCount ? format.rgxTabs[index] / 20 : 0;
}
void TParaAttributes::SetTab(int index, int value) {
  if (index < 0 || index >= MAX_TAB_STOPS)
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  PARAFORMAT2 format = Get();
  format.dwMask = PFM_TABSTOPS;
  format.rgxTabs[index] = value * 20;
  // Setting a stop past the count makes the list longer: with one stop set, setting index 3 raises
  // the count to 4, and the stops between hold what the record has there.
  format.cTabCount = short(std::max<int>(format.cTabCount, index + 1));
  Set(format);
}

void TParaAttributes::Assign(const TPersistent* source) {
  if (const auto* other = dynamic_cast<const TParaAttributes*>(source)) {
    Set(other->Get());
    return;
  }
  TPersistent::Assign(source);
}

// ---- TRichEditStrings -----------------------------------------------------------------------

int TRichEditStrings::Count() const {
  const QTextDocument& document = *owner_.document_;
  // A paragraph's length includes its end, so 1 means empty. The empty paragraph after a final
  // line break is no line: "a" with a break after it has two paragraphs and counts 1, and an empty
  // text counts 0.
  const bool lastEmpty = document.lastBlock().length() <= 1;
  return document.blockCount() - (lastEmpty ? 1 : 0);
}

QString TRichEditStrings::Get(int Index) const {
  CheckIndex(Index);
  return owner_.document_->findBlockByNumber(Index).text();
}

void TRichEditStrings::Put(int Index, const QString& S) {
  CheckIndex(Index);
  const QTextBlock block = owner_.document_->findBlockByNumber(Index);
  // The range leaves out the paragraph's end, since the replacement below keeps it.
  if (!owner_.AllowChange(EM_REPLACESEL, block.position(), block.position() + block.length() - 1)) return;
  owner_.Edit([&] {
    QTextCursor cursor(block);
    // The old text is selected and insertText replaces it in the paragraph's place. A line break
    // inside S makes further paragraphs, as insertText does with breaks.
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(S);
  });
}

void TRichEditStrings::Insert(int Index, const QString& S) {
  const int count = Count();
  // A negative index raises, while one past the count is passed over without a word; an index
  // equal to the count appends.
  if (Index < 0) throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  if (Index > count) return;
  QTextDocument& document = *owner_.document_;
  // The insertion point is worked out ahead of the edit so that protected text can refuse it; it
  // is the same place the edit below uses.
  const int at = Index < document.blockCount() ? document.findBlockByNumber(Index).position() : GetTextLenOf(document);
  if (!owner_.AllowChange(EM_REPLACESEL, at, at)) return;
  owner_.Edit([&] {
    // Count leaves out an empty last paragraph, so appending can still find a paragraph at Index.
    // For "a" and an empty paragraph, Insert(1) puts the text before the empty one, which stays
    // last. For "a" alone there is no paragraph 1, and a new one is made after it.
    if (Index < document.blockCount()) {
      QTextCursor cursor(document.findBlockByNumber(Index));
      cursor.insertText(S);
      cursor.insertBlock();
    } else {
      QTextCursor cursor(&document);
      cursor.movePosition(QTextCursor::End);
      cursor.insertBlock();
      cursor.insertText(S);
    }
  });
}

void TRichEditStrings::Delete(int Index) {
  CheckIndex(Index);
  const QTextBlock block = owner_.document_->findBlockByNumber(Index);
  // A line goes together with its paragraph end. The last paragraph has no end to give, so just
  // its text is removed, and the empty paragraph left over is one that Count does not count.
  const int end = block.next().isValid() ? block.next().position() : block.position() + block.length() - 1;
  if (!owner_.AllowChange(EM_REPLACESEL, block.position(), end)) return;
  owner_.Edit([&] {
    QTextCursor cursor(block);
    if (block.next().isValid()) cursor.setPosition(block.next().position(), QTextCursor::KeepAnchor);
    else cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
  });
}

void TRichEditStrings::Clear() { owner_.Clear(); }

void TRichEditStrings::SetText(const QString& Value) { owner_.LoadPlain(Value); }

void TRichEditStrings::Assign(const TPersistent* Source) {
  if (const auto* other = dynamic_cast<const TRichEditStrings*>(Source)) {
    // The other control's content travels as rich text, so its formats come along. It is a load
    // and not an edit of the user's: the history is emptied afterwards and the text counts as
    // unmodified.
    const QByteArray content = other->owner_.SaveContent(false);
    owner_.Edit([&] { ReadRichText(content, *owner_.document_); });
    owner_.ResetHistory();
    owner_.SetSelection(0, 0);
    return;
  }
  TStrings::Assign(Source);
}

void TRichEditStrings::LoadFromStream(TStream* Stream) {
  // Without a converter of its own the object makes a default one for this call; temporary owns it
  // and has to live until the reading is over.
  std::unique_ptr<TConversion> temporary = converter_ ? nullptr : defaultConverter_();
  TConversion* conversion = converter_ ? converter_.get() : temporary.get();
  QByteArray bytes;
  char buffer[4096];
  // The bytes are gathered in full before they are looked at, in pieces of up to 4096; a count of
  // 0, or a negative one, ends the reading.
  for (int read; (read = conversion->ConvertReadStream(Stream, buffer, int(sizeof buffer))) > 0;) bytes.append(buffer, read);
  // Plain text takes any bytes, rich text as written too. Rich text refuses bytes that are no
  // rich text, which are then read again as plain text; rich text the reader cannot take is an
  // error. The reader reads all of it before it changes the document.
  // With smSelection what is read takes the selection's place, as an edit that can be undone.
  const bool selection = mode_.Contains(smSelection);
  if (Plain() || !IsRichText(bytes)) {
    const QString text = Plain() && mode_.Contains(smUnicode) ? DecodeUnicode(bytes) : DecodePlain(bytes);
    if (selection) owner_.ReplaceSelection(text);
    else owner_.LoadPlain(text);
  } else {
    QTextDocument loaded;
    try {
      // Rich text goes straight into the control's document only when it replaces the whole
      // content of a rich control. For a selection, or for a plain text control, it is read into a
      // document of its own and taken over from there.
      ReadRichText(bytes, selection || owner_.plainText_ ? loaded : *owner_.document_);
    } catch (const ERichTextError& e) {
      throw EOutOfResources(QStringLiteral("Failed to Load Stream: %1").arg(e.Message()));
    }
    if (owner_.plainText_ && selection) owner_.ReplaceSelection(TextOfDocument(loaded));
    else if (owner_.plainText_) owner_.LoadPlain(TextOfDocument(loaded));
    else if (selection) owner_.InsertDocument(loaded, UID_UNKNOWN);
    else {
      // The flag has to be set before ContentChanged, which measures the text: with it, the
      // measuring stops at the visible part and estimates the rest.
      owner_.DeferLayout();
      owner_.ContentChanged();
    }
  }
  // Objects put in for a selection have been reported by InsertDocument already, so just a full
  // load reports here, with the groups of the whole document.
  if (!selection) owner_.ObjectsArrived(owner_.ObjectGroups(), true);
  if (!selection) owner_.ResetHistory();
  owner_.SetSelection(0, 0);
  owner_.ScrollCaret();
}

// The form a file's extension asks for wins while WithFileFormat runs; otherwise the control's own
// setting decides.
bool TRichEditStrings::Plain() const { return plainForm_.value_or(owner_.plainText_); }

void TRichEditStrings::SaveToStream(TStream* Stream) const {
  const QByteArray bytes = owner_.SaveContent(Plain(), mode_);
  std::unique_ptr<TConversion> temporary = converter_ ? nullptr : defaultConverter_();
  TConversion* conversion = converter_ ? converter_.get() : temporary.get();
  // A conversion that reports fewer bytes than it was given has not written the whole text, which
  // is raised rather than passed over.
  if (conversion->ConvertWriteStream(Stream, bytes.constData(), int(bytes.size())) != bytes.size())
    throw EOutOfResources(QStringLiteral("Failed to Save Stream"));
}

void TRichEditStrings::WithFileFormat(const QString& FileName, const std::function<void()>& Action) const {
  // A file whose extension is not registered is read or written with whatever converter and form
  // are set already.
  const TConversionFormat* format = FindConversionFormat(FileName);
  if (!format) {
    Action();
    return;
  }
  // A converter that was set before is kept whatever the extension. One made here stays in
  // converter_ after the call, while the plain or rich form is put back.
  if (!converter_) converter_ = format->ConversionClass();
  const std::optional<bool> saved = plainForm_;
  plainForm_ = format->PlainText;
  try {
    Action();
  } catch (...) {
    // The form is put back when Action throws as well, or a failed load would leave later streams
    // reading in the wrong form.
    plainForm_ = saved;
    throw;
  }
  plainForm_ = saved;
}

void TRichEditStrings::LoadFromFile(const QString& FileName) {
  WithFileFormat(FileName, [&] { TStrings::LoadFromFile(FileName); });
}

void TRichEditStrings::SaveToFile(const QString& FileName) const {
  WithFileFormat(FileName, [&] { TStrings::SaveToFile(FileName); });
}

// ---- TCustomRichEdit ------------------------------------------------------------------------

TCustomRichEdit::TCustomRichEdit(TComponent* AOwner)
    : TCustomControl(AOwner),
      document_(std::make_unique<QTextDocument>()),
      defaultFormat_(std::make_unique<QTextCharFormat>()),
      lines_(std::make_unique<TRichEditStrings>(*this)),
      selAttributes_(std::make_unique<TTextAttributes>(*this, atSelected)),
      defAttributes_(std::make_unique<TTextAttributes>(*this, atDefaultText)),
      paragraph_(std::make_unique<TParaAttributes>(*this)),
      history_(std::make_unique<TRichUndoHistory>(*document_)),
      lineStarts_(std::make_unique<TRichLineStarts>(*document_)) {
  // The document is prepared before the cursor is put on it; the history and the line starts were
  // built on the same document in the initialiser list and refer to it.
  PrepareRichDocument(*document_);
  cursor_ = std::make_unique<QTextCursor>(document_.get());
  // The caption is no part of the content.
  SetControlStyle(ControlStyle() - TControlStyle{csSetCaption});
  SetBounds(Left(), Top(), 185, 89);
  SetTabStop(true);
  SetColor(clWindow);
  SetCursor(crIBeam);
  // This goes through EM_SETCHARFORMAT back into the control, so the document must exist by now:
  // it is empty, and SetCharFormat therefore gives it the new default format at once.
  defAttributes_->Assign(&Font());
  ResetHistory();  // a new control has nothing to undo
}

TCustomRichEdit::~TCustomRichEdit() = default;

void TCustomRichEdit::Edit(const std::function<void()>& change, int Action) {
  // The history runs the change itself, so that it can record it together with the action's name
  // and the cursor. Callers ask AllowChange first, because nothing on this path looks at
  // protection.
  ChangeContent([&] { history_->Record(change, Action, *cursor_); });
  ContentChanged();
}

void TCustomRichEdit::ChangeContent(const std::function<void()>& Change) {
  // Asking for the document's size makes Qt finish a layout it had done in part, so the change
  // meets a text that is laid out to its end.
  if (!LaidOutToEnd()) document_->documentLayout()->documentSize();  // lays out the rest
  Change();
}

bool TCustomRichEdit::LaidOutToEnd() const {
  // The paragraphs are laid out from the first to the last, so lines in the last one mean that the
  // whole text has them.
  const QTextLayout* last = document_->lastBlock().layout();
  return last && last->lineCount() > 0;
}

void TCustomRichEdit::ResetHistory() {
  history_->Clear();
  // Emptying the history also makes the present content the unmodified one. ClearUndo, which must
  // not do that, saves the flag around this call.
  modified_ = false;
}

bool TCustomRichEdit::CanUndo() const { return history_->CanUndo(); }
bool TCustomRichEdit::CanRedo() const { return history_->CanRedo(); }

void TCustomRichEdit::Undo() {
  if (!CanUndo()) return;
  // The history moves the cursor as well, hence the selection notice below. Closing the typing
  // group keeps the next character typed from joining the step that was just taken back.
  ChangeContent([&] { history_->Undo(*cursor_); });
  StopGroupTyping();
  ContentChanged();
  SelectionChange();
}

void TCustomRichEdit::Redo() {
  if (!CanRedo()) return;
  ChangeContent([&] { history_->Redo(*cursor_); });
  StopGroupTyping();
  ContentChanged();
  SelectionChange();
}

void TCustomRichEdit::ClearUndo() {
  const bool modified = modified_;
  ResetHistory();
  modified_ = modified;
}

// The document joins an insertion to the step before only while it counts as modified:
// clearing its own flag (not the control's) closes the step.
void TCustomRichEdit::StopGroupTyping() { document_->setModified(false); }

int TCustomRichEdit::UndoName() const { return history_->UndoName(UID_UNKNOWN); }
int TCustomRichEdit::RedoName() const { return history_->RedoName(UID_UNKNOWN); }

int TCustomRichEdit::SetUndoLimit(int Value) {
  // A negative limit counts as 0, and the answer is the limit really set, which EM_SETUNDOLIMIT
  // passes on to its sender.
  undoLimit_ = std::max(Value, 0);
  history_->SetLimit(undoLimit_);
  return undoLimit_;
}

void TCustomRichEdit::ContentChanged() {
  // The flag and the scroll range are brought up to date before the listeners hear of the change,
  // so a handler that asks the control gets the new state. The event handler comes before the
  // parent's notice.
  modified_ = true;
  UpdateScrollRange();
  Invalidate();
  Change();
  NotifyParent(EN_CHANGE);
}

// The parent hears of every change of the content, as of an edit's (WM_COMMAND).
void TCustomRichEdit::NotifyParent(WORD Code) {
  // The code stands in the high word and the window handle in LParam, as with an edit's
  // WM_COMMAND. Without a window or a parent there is nobody to tell.
  if (HandleAllocated() && Parent())
    Parent()->Perform(WM_COMMAND, MAKEWPARAM(0, Code), reinterpret_cast<LPARAM>(Handle()));
}

void TCustomRichEdit::Change() {
  if (OnChange) OnChange(this);
}

void TCustomRichEdit::SelectionChange() {
  if (OnSelectionChange) OnSelectionChange(this);
}

void TCustomRichEdit::SetPlainText(bool Value) {
  if (plainText_ == Value) return;
  plainText_ = Value;
  // Turning plain text on drops the formats by loading the control's own text again, and the undo
  // history goes with it. Turning it off changes nothing in the text.
  if (Value) LoadPlain(Text());
}

void TCustomRichEdit::SetWordWrap(bool Value) {
  if (wordWrap_ == Value) return;
  wordWrap_ = Value;
  // CreateParams leaves out the horizontal scroll bar while text wraps, so the window is made
  // again; without a window the value waits for the first one.
  if (HandleAllocated()) RecreateWnd();
}

void TCustomRichEdit::SetScrollBars(TScrollStyle Value) {
  if (scrollBars_ == Value) return;
  scrollBars_ = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomRichEdit::SetHideSelection(bool Value) {
  hideSelection_ = Value;
  Invalidate();
}

void TCustomRichEdit::SetBorderStyle(TBorderStyle Value) {
  if (borderStyle_ == Value) return;
  borderStyle_ = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomRichEdit::SetHideScrollBars(bool Value) {
  if (hideScrollBars_ == Value) return;
  hideScrollBars_ = Value;
  if (HandleAllocated()) RecreateWnd();
}

QString TCustomRichEdit::Text() const { return TextOfDocument(*document_); }

void TCustomRichEdit::SetText(const QString& Value) { LoadPlain(Value); }

int TCustomRichEdit::GetTextLen() const { return RichTextLength(*document_); }

void TCustomRichEdit::Clear() { LoadPlain(QString()); }

QString TCustomRichEdit::GetTextRange(int Start, int End) const {
  // The positions are the document's, because the CR between paragraphs takes one place as a
  // paragraph end does. A negative End means the end of the text, and an End before Start gives an
  // empty string.
  const QString all = JoinParagraphs(*document_, QStringLiteral("\r"));
  const int from = std::clamp(Start, 0, int(all.size()));
  const int to = End < 0 ? int(all.size()) : std::clamp(End, from, int(all.size()));
  return all.mid(from, to - from);
}

namespace {

bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

bool WholeWordAt(const QString& text, int at, int length) {
  // The start and end of the text count as word borders. An underscore belongs to a word, so "cat"
  // in "cat_s" is no whole word, while in "cat-s" it is.
  return (at == 0 || !IsWordChar(text[at - 1])) && (at + length >= text.size() || !IsWordChar(text[at + length]));
}

const QRegularExpression& AddressPattern() {
  // The look-behind wants the start of the paragraph or a blank before the address, which then
  // runs to the next blank; punctuation that touches its end belongs to it. The pattern is built
  // once, at the first use.
  static const QRegularExpression pattern(QStringLiteral("(?<!\\S)(https?://|ftp://|mailto:|www\\.)\\S+"),
                                          QRegularExpression::CaseInsensitiveOption);
  return pattern;
}

// The runs of fragments of a paragraph whose format has Effect, joined where they touch.
std::vector<std::pair<int, int>> EffectRuns(const QTextBlock& block, DWORD Effect) {
  std::vector<std::pair<int, int>> runs;
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment fragment = it.fragment();
    if (!(ExtraEffectsOf(fragment.charFormat()) & Effect)) continue;
    const int end = fragment.position() + fragment.length();
    // Fragments split wherever any part of the format changes, so a link that is bold in the
    // middle comes in three pieces. Pieces 3 to 5 and 5 to 9 are joined into 3 to 9.
    if (!runs.empty() && runs.back().second == fragment.position()) runs.back().second = end;
    else runs.emplace_back(fragment.position(), end);
  }
  return runs;
}

// Calls Action for each paragraph from the one holding From to the one holding To.
void ForBlocks(const QTextDocument& document, int From, int To, const std::function<void(const QTextBlock&)>& Action) {
  // A paragraph that starts exactly at To is included, so From and To may be equal to reach the
  // one paragraph holding a position. A negative From counts as 0, and one past the end calls
  // nothing.
  for (QTextBlock block = document.findBlock(std::max(From, 0)); block.isValid() && block.position() <= To;
       block = block.next())
    Action(block);
}

// The pictures and objects from Start to End.
int ObjectCount(const QTextDocument& document, int Start, int End) {
  int objects = 0;
  ForBlocks(document, Start, End, [&](const QTextBlock& block) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.charFormat().isImageFormat()) continue;
      // Pictures of equal format can share a fragment, so the overlap with the range is counted
      // and not the fragment: a fragment from 4 to 7 and a range from 5 to 10 share min(7, 10) -
      // max(4, 5) = 2 pictures.
      objects += std::max(0, std::min(fragment.position() + fragment.length(), End) - std::max(fragment.position(), Start));
    }
  });
  return objects;
}

// Runs Action with the position and the rich text group of every object of the document, in
// order; Action answers false to stop.
void ForObjects(const QTextDocument& document, const std::function<bool(int Position, const QByteArray& Group)>& Action) {
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const QTextCharFormat format = fragment.charFormat();
      if (!format.isImageFormat() || !format.hasProperty(ObjectProperty)) continue;
      const QByteArray group = format.property(ObjectProperty).toByteArray();
      // A fragment can hold several neighbouring objects of equal format, one per character, and
      // each of them is passed on with its own position.
      for (int i = 0; i < fragment.length(); ++i)
        if (!Action(fragment.position() + i, group)) return;
    }
  }
}

// The format an object read as Object takes in a run of Run's format: the run's font, size and
// effects, with the object's picture and rich text group.
QTextCharFormat ObjectInRun(const QTextCharFormat& Object, const QTextCharFormat& Run) {
  QTextCharFormat format = Run;
  for (const int property :
       {int(QTextFormat::ObjectType), int(QTextFormat::ImageName), int(QTextFormat::ImageTitle),
        int(QTextFormat::ImageAltText), int(QTextFormat::ImageWidth), int(QTextFormat::ImageHeight),
        int(QTextFormat::ImageQuality), ObjectProperty}) {
    // A property the object lacks is cleared, so that nothing of the object that stood in the run
    // before, such as its size, stays with the new one.
    if (Object.hasProperty(property)) format.setProperty(property, Object.property(property));
    else format.clearProperty(property);
  }
  return format;
}

std::vector<QByteArray> ObjectGroupsOf(const QTextDocument& document) {
  std::vector<QByteArray> groups;
  ForObjects(document, [&](int, const QByteArray& Group) {
    groups.push_back(Group);
    return true;
  });
  return groups;
}

}  // namespace

// Words end at paragraph ends: only the position's paragraph is looked at.
int TCustomRichEdit::FindWordBreak(WPARAM Code, int Position) const {
  // Positions outside the text are clamped, and codes other than the two breaks answer the clamped
  // position. In "one two", position 5 has its left break at 4 and its right break at 7.
  const QTextBlock block = document_->findBlock(std::clamp(Position, 0, GetTextLen()));
  const QString text = block.text();
  int at = std::clamp(Position - block.position(), 0, int(text.size()));
  switch (Code) {
    case WB_LEFTBREAK:
      while (at > 0 && IsWordChar(text[at - 1])) --at;
      break;
    case WB_RIGHTBREAK:
      while (at < text.size() && IsWordChar(text[at])) ++at;
      break;
    default: break;
  }
  return block.position() + at;
}

// Pictures and objects are one character each; the rest of the selection is text.
int TCustomRichEdit::SelectionTypeOf() const {
  const int start = cursor_->selectionStart(), end = cursor_->selectionEnd();
  const int objects = ObjectCount(*document_, start, end);
  // Example: a selection of 5 positions with 2 pictures has 3 characters, which sets all four
  // bits. An empty selection answers 0.
  const int characters = end - start - objects;
  return (characters > 0 ? SEL_TEXT : 0) | (characters > 1 ? SEL_MULTICHAR : 0) | (objects > 0 ? SEL_OBJECT : 0) |
         (objects > 1 ? SEL_MULTIOBJECT : 0);
}

LRESULT TCustomRichEdit::SetOptions(WPARAM Operation, LPARAM Options) {
  // The AND operation keeps just the bits that Options names and the XOR operation flips them. An
  // unknown operation leaves the options alone, and the answer is the options after the call in
  // any case.
  switch (Operation) {
    case ECOOP_SET: options_ = Options; break;
    case ECOOP_OR: options_ |= Options; break;
    case ECOOP_AND: options_ &= Options; break;
    case ECOOP_XOR: options_ ^= Options; break;
    default: break;
  }
  UpdateScrollRange();  // the selection bar narrows the text
  Invalidate();
  return options_;
}

std::pair<int, int> TCustomRichEdit::WordSelection(int Anchor, int Position) const {
  if (!(options_ & ECO_AUTOWORDSELECTION)) return {Anchor, Position};
  // While the pointer stays in the word where the drag began, the selection goes by characters;
  // beyond it, both ends snap to words. In "one two three" with the anchor at 5, dragging to 9
  // gives 4 to 13, and dragging to 1 gives 7 to 0, so the word "two" stays wholly selected either
  // way.
  const int wordStart = FindWordBreak(WB_LEFTBREAK, Anchor), wordEnd = FindWordBreak(WB_RIGHTBREAK, Anchor);
  if (Position >= wordStart && Position <= wordEnd) return {Anchor, Position};
  if (Position > Anchor) return {wordStart, FindWordBreak(WB_RIGHTBREAK, Position)};
  return {wordEnd, FindWordBreak(WB_LEFTBREAK, Position)};
}

// The range [cpMin, cpMax] (cpMax -1: the end) is searched forwards for the first hit or, without
// FR_DOWN, backwards for the last one.
int TCustomRichEdit::FindTextMessage(WPARAM Flags, FINDTEXTEX& Find) const {
  // The answer is cleared first, so that the record shows -1 on every way out that found nothing.
  Find.foundMin = Find.foundMax = -1;
  const QString text = JoinParagraphs(*document_, QStringLiteral("\r"));
  const QString& needle = Find.lpstrText;
  const int length = int(text.size());
  int from = std::clamp(Find.cpMin, 0, length);
  int to = Find.cpMax < 0 ? length : std::clamp(Find.cpMax, 0, length);
  // A range given backwards is turned round; the direction of the search comes from FR_DOWN and
  // not from the order of the ends.
  if (from > to) std::swap(from, to);
  if (needle.isEmpty()) return -1;
  const Qt::CaseSensitivity sensitivity = Flags & FR_MATCHCASE ? Qt::CaseSensitive : Qt::CaseInsensitive;
  const int size = int(needle.size());
  const auto fits = [&](int at) { return !(Flags & FR_WHOLEWORD) || WholeWordAt(text, at, size); };
  int at = -1;
  if (Flags & FR_DOWN) {
    // A hit that is no whole word moves the search on by one character. Looking for "cat" in
    // "concat cat" with FR_WHOLEWORD refuses the hit at 3, because a letter stands before it, and
    // takes the one at 7, which answers 7 to 10.
    for (at = int(text.indexOf(needle, from, sensitivity)); at >= 0 && at + size <= to && !fits(at);)
      at = int(text.indexOf(needle, at + 1, sensitivity));
    // The last hit may reach beyond the range, as indexOf knows no end; it then counts as none.
    if (at + size > to) at = -1;
  } else if (to - size >= from) {
    // The search starts at to - size, the last place where a hit still ends inside the range, and
    // goes towards from.
    for (at = int(text.lastIndexOf(needle, to - size, sensitivity)); at >= from && !fits(at);)
      at = at > 0 ? int(text.lastIndexOf(needle, at - 1, sensitivity)) : -1;
    if (at < from) at = -1;
  }
  if (at < 0) return -1;
  Find.foundMin = at;
  Find.foundMax = at + size;
  return at;
}

std::vector<std::pair<int, int>> TCustomRichEdit::LinkRanges(int From, int To) const {
  std::vector<std::pair<int, int>> links;
  ForBlocks(*document_, From, To, [&](const QTextBlock& block) {
    // The ranges are those of whole paragraphs, so they can lie outside From and To. Text marked
    // as a link comes before the detected addresses of the same paragraph, and the two can
    // overlap.
    const std::vector<std::pair<int, int>> runs = EffectRuns(block, CFE_LINK);
    links.insert(links.end(), runs.begin(), runs.end());
    if (!autoURLDetect_) return;
    // A detected address is a run of non-blank characters that starts as one does.
    for (auto match = AddressPattern().globalMatch(block.text()); match.hasNext();) {
      const QRegularExpressionMatch found = match.next();
      links.emplace_back(block.position() + int(found.capturedStart()), block.position() + int(found.capturedEnd()));
    }
  });
  return links;
}

std::vector<std::pair<int, int>> TCustomRichEdit::HiddenRanges(int From, int To) const {
  std::vector<std::pair<int, int>> hidden;
  ForBlocks(*document_, From, To, [&](const QTextBlock& block) {
    const std::vector<std::pair<int, int>> runs = EffectRuns(block, CFE_HIDDEN);
    hidden.insert(hidden.end(), runs.begin(), runs.end());
  });
  return hidden;
}

CHARRANGE TCustomRichEdit::LinkAt(int Position) const {
  // The end of a link is exclusive, so the position right after its last character is no longer in
  // it. An empty range at Position stands for no link.
  for (const auto& [from, to] : LinkRanges(Position, Position))
    if (from <= Position && Position < to) return {from, to};
  return {Position, Position};
}

void TCustomRichEdit::NotifyLink(UINT Msg, int X, int Y) {
  LayoutForWindow();
  const TRect area = TextArea();
  // Half a pixel is added to reach the pixel's centre, and the scroll position turns the window's
  // Y into the document's. The exact hit test answers -1 away from the text, so a click in empty
  // space sends no notice.
  const int position = document_->documentLayout()->hitTest(
      QPointF(X - area.Left + 0.5, Y - area.Top + ScrollBarValues(SB_VERT).Pos() + 0.5), Qt::ExactHit);
  if (position < 0) return;
  // The hit answers the caret place nearest to the point: the character under it is the one
  // after, or the one before when the point is on that one's right half.
  CHARRANGE link = LinkAt(position);
  if (link.cpMin == link.cpMax && position > 0) link = LinkAt(position - 1);
  if (link.cpMin == link.cpMax) return;
  // EN_LINK travels in the same record type as EN_PROTECTED: the mouse message, its point packed
  // in lParam, and the link's range.
  ENPROTECTED record;
  record.msg = Msg;
  record.lParam = MAKELPARAM(X, Y);
  record.cpMin = link.cpMin;
  record.cpMax = link.cpMax;
  Perform(CN_NOTIFY, EN_LINK, reinterpret_cast<LPARAM>(&record));
}

bool TCustomRichEdit::IsProtected(int Start, int End) const {
  // A position that no fragment covers, such as a paragraph end, is not protected.
  const auto protectedAt = [this](int position) {
    const QTextBlock block = document_->findBlock(position);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (fragment.contains(position)) return bool(ExtraEffectsOf(fragment.charFormat()) & CFE_PROTECTED);
    }
    return false;
  };
  // An insertion point is protected inside protected text; a range when any of it is.
  if (Start == End) return Start > 0 && protectedAt(Start - 1) && protectedAt(Start);
  for (QTextBlock block = document_->findBlock(Start); block.isValid() && block.position() < End; block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      // A fragment that just touches the range at one of its ends shares no character with it and
      // is passed over.
      if (fragment.position() + fragment.length() <= Start || fragment.position() >= End) continue;
      if (ExtraEffectsOf(fragment.charFormat()) & CFE_PROTECTED) return true;
    }
  }
  return false;
}

// A change that meets protected text happens only when the control allows it (CN_NOTIFY with
// EN_PROTECTED answering 0).
bool TCustomRichEdit::AllowChange(UINT Msg, int Start, int End) {
  if (!IsProtected(Start, End)) return true;
  ENPROTECTED record;
  record.msg = Msg;
  record.cpMin = Start;
  record.cpMax = End;
  // When no handler steps in, Dispatch answers 1 for this code, so a change to protected text is
  // refused unless somebody allows it.
  return Perform(CN_NOTIFY, EN_PROTECTED, reinterpret_cast<LPARAM>(&record)) == 0;
}

void TCustomRichEdit::LoadPlain(const QString& Text) {
  Edit([&] {
    document_->clear();
    // The new document state is prepared again after clear, and the first paragraph gets the
    // default format even when the text is empty, so that what is typed into it looks right.
    PrepareRichDocument(*document_);
    QTextCursor cursor(document_.get());
    cursor.setBlockCharFormat(*defaultFormat_);
    const QStringList paragraphs = Paragraphs(Text);
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
      // The first paragraph is there already after clear; inserting one for it too would leave an
      // empty line on top.
      if (i > 0) cursor.insertBlock(QTextBlockFormat(), *defaultFormat_);
      cursor.insertText(paragraphs[i], *defaultFormat_);
    }
  });
  // The edit has marked the text modified and recorded a step; a loaded text starts unmodified and
  // with nothing to undo.
  ResetHistory();
  SetSelection(0, 0);
}

QByteArray TCustomRichEdit::SaveContent(bool plain, TRichStreamModes mode) const {
  QTextDocument selected;
  // With smSelection a document of the selected part is built and written in place of the whole
  // one, so the selected text passes through the same writer.
  if (mode.Contains(smSelection)) CopySelection(selected);
  const QTextDocument& source = mode.Contains(smSelection) ? selected : *document_;
  if (!plain) return WriteRichText(source, !mode.Contains(smNoObjects));
  const QString text = TextOfDocument(source);
  if (!mode.Contains(smUnicode)) return WideToAnsi(text);
  // The length is in UTF-16 units of two bytes each, and no byte order mark is written.
  return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);  // UTF-16LE, as the text is
}

int TCustomRichEdit::SelStart() const { return cursor_->selectionStart(); }

void TCustomRichEdit::SetSelStart(int Value) { SetSelection(Value, Value); }

int TCustomRichEdit::SelLength() const { return cursor_->selectionEnd() - cursor_->selectionStart(); }

void TCustomRichEdit::SetSelLength(int Value) { SetSelection(SelStart(), SelStart() + std::max(Value, 0)); }

QString TCustomRichEdit::SelText() const {
  QString text = cursor_->selectedText();
  // Qt puts a paragraph separator character between selected paragraphs. One CR takes its place,
  // so the text stays as long as SelLength says.
  text.replace(QChar::ParagraphSeparator, u'\r');
  return text;
}

// WParam is 0 here, which by EM_REPLACESEL's rule also drops the undo history once the text has
// been replaced.
void TCustomRichEdit::SetSelText(const QString& Value) { Perform(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(&Value)); }

void TCustomRichEdit::SelectAll() { SetSelection(0, GetTextLen()); }

TPoint TCustomRichEdit::CaretPos() { return PosFromChar(cursor_->position()); }

TPoint TCustomRichEdit::PosFromChar(int Position) {
  LayoutForWindow();
  const int position = std::clamp(Position, 0, GetTextLen());
  const QTextBlock block = document_->findBlock(position);
  const QTextLayout* layout = block.layout();
  const TRect area = TextArea();
  const QRectF blockRect = document_->documentLayout()->blockBoundingRect(block);
  const QTextLine line = layout->lineForTextPosition(position - block.position());
  if (!line.isValid()) return {area.Left + int(blockRect.left()), area.Top + int(blockRect.top())};
  // The layout's line is relative to its paragraph and the paragraph to the document; the scroll
  // position is then taken off, so a character scrolled out above the window gets a Y over the
  // text area.
  const int x = int(std::lround(blockRect.left() + line.cursorToX(position - block.position())));
  const int y = int(std::lround(blockRect.top() + line.y()));
  return {area.Left + x, area.Top + y - ScrollBarValues(SB_VERT).Pos()};
}

void TCustomRichEdit::SetSelection(int Start, int End) {
  const int length = GetTextLen();
  // Start becomes the anchor and End the caret, so an End before Start is a backward selection and
  // is kept as one. Both are held to the text.
  cursor_->setPosition(std::clamp(Start, 0, length));
  cursor_->setPosition(std::clamp(End, 0, length), QTextCursor::KeepAnchor);
  // Typing after the caret has been moved starts an undo step of its own.
  StopGroupTyping();
  Invalidate();
  SelectionChange();
}

bool TCustomRichEdit::ReplaceSelection(const QString& Text, UINT Msg, int Action) {
  // A refusal changes nothing and answers false, which callers such as EM_REPLACESEL use to leave
  // the history alone.
  if (!AllowChange(Msg, cursor_->selectionStart(), cursor_->selectionEnd())) return false;
  const QStringList paragraphs = Paragraphs(Text);
  if (Action == UID_TYPING && !cursor_->hasSelection() && paragraphs.size() == 1) {
    // Outside an edit block the document joins typed characters into one undo step.
    LeaveLinkEnd();
    Edit([&] { cursor_->insertText(Text); }, Action);
    SelectionChange();
    return true;
  }
  Edit([&] {
    // The edit block makes one undo step of the removal and the insertion, however many paragraphs
    // the text has.
    cursor_->beginEditBlock();
    cursor_->removeSelectedText();
    LeaveLinkEnd();
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
      if (i > 0) cursor_->insertBlock();
      cursor_->insertText(paragraphs[i]);
    }
    cursor_->endEditBlock();
  }, Action);
  SelectionChange();
  return true;
}

// A link ends at its last character: text put right after it takes the format of the text the
// link stands in (before the link in its paragraph, or the control's default format).
void TCustomRichEdit::LeaveLinkEnd() {
  if (!(ExtraEffectsOf(cursor_->charFormat()) & CFE_LINK)) return;
  const int at = cursor_->position();
  const QTextBlock block = document_->findBlock(at);
  // Just a link run that ends exactly at the caret is left; with the caret inside a link no run
  // matches, and the typed text becomes part of the link.
  for (const auto& [from, to] : EffectRuns(block, CFE_LINK)) {
    if (to != at) continue;
    if (from == block.position()) {
      cursor_->setCharFormat(*defaultFormat_);
      return;
    }
    QTextCursor before(document_.get());
    // A cursor answers the format of the character before it, so at the link's start it answers
    // that of the text in front of the link.
    before.setPosition(from);
    cursor_->setCharFormat(before.charFormat());
    return;
  }
}

void TCustomRichEdit::InsertDocument(const QTextDocument& Inserted, int Action) {
  // The pictures go in before the text that names them, so that they can be found when the text is
  // laid out and drawn.
  CopyPictures(Inserted, *document_);
  Edit([&] { cursor_->insertFragment(QTextDocumentFragment(&Inserted)); }, Action);
  SelectionChange();
  // The groups are taken from the inserted document and not from the whole one, so a paste does
  // not report the objects that were there already.
  if (const std::vector<QByteArray> groups = ObjectGroupsOf(Inserted); !groups.empty()) ObjectsArrived(groups, false);
}

void TCustomRichEdit::CopySelection(QTextDocument& Into) const {
  QTextCursor(&Into).insertFragment(cursor_->selection());
  CopyPictures(*document_, Into);
}

void TCustomRichEdit::InsertObject(const QString& ClassName, const QByteArray& ObjectData, TBitmap& Picture) {
  InsertObjectGroup(ObjectGroup(ClassName, ObjectData, Picture.ToImage()));
}

void TCustomRichEdit::InsertObjectGroup(const QByteArray& Group) { PutObjectGroup(Group, nullptr); }

// The object goes in as the reader takes objects in, so that it is kept and written alike.
void TCustomRichEdit::PutObjectGroup(const QByteArray& Group, const QTextCharFormat* Run) {
  // The start is kept because the insertion moves the cursor; the new object is selected from it
  // at the end, which is where ReplaceObjectGroup reads it.
  const int start = cursor_->selectionStart();
  if (!AllowChange(EM_REPLACESEL, start, cursor_->selectionEnd())) return;
  QTextDocument object;
  ReadRichText("{\\rtf1" + Group + "}", object);
  // The reader keeps objects up to a size; a larger one would be lost when written.
  QTextCursor shown(&object);
  // The object is the document's first character, and the cursor answers the format of the
  // character before it, hence position 1.
  shown.setPosition(1);
  const QTextCharFormat read = shown.charFormat();
  if (!read.hasProperty(ObjectProperty))
    throw EOleError(QStringLiteral("The object is too large to be kept in the text"));
  // A replacement passes the run it stands in, so that the new object keeps the font, size and
  // effects of the old one.
  if (Run) {
    shown.setPosition(0, QTextCursor::KeepAnchor);
    shown.setCharFormat(ObjectInRun(read, *Run));
  }
  InsertDocument(object, UID_UNKNOWN);
  SetSelection(start, start + 1);
}

int TCustomRichEdit::FindObject(const QByteArray& Group) const {
  int found = -1;
  ForObjects(*document_, [&](int Position, const QByteArray& Object) {
    // Objects are told apart by their bytes alone; of several equal ones the first is found, as
    // answering false stops the walk.
    if (Object == Group) found = Position;
    return found < 0;
  });
  return found;
}

std::vector<QByteArray> TCustomRichEdit::ObjectGroups() const { return ObjectGroupsOf(*document_); }

QImage TCustomRichEdit::ShownPicture(int Position) const {
  QTextCursor object(document_.get());
  // One past the object, because the cursor reports the format of the character before it.
  object.setPosition(Position + 1);
  return document_->resource(QTextDocument::ImageResource, QUrl(object.charFormat().toImageFormat().name())).value<QImage>();
}

bool TCustomRichEdit::ObjectPicture(const QByteArray& Group, TBitmap& Picture) const {
  // An unknown group answers false and leaves Picture as the caller gave it.
  const int at = FindObject(Group);
  if (at < 0) return false;
  Picture.SetImage(ShownPicture(at));
  return true;
}

QByteArray TCustomRichEdit::ReplaceObject(const QByteArray& Group, const QString& ClassName, const QByteArray& ObjectData) {
  const int at = FindObject(Group);
  if (at < 0) return {};
  // The picture shown now is carried over into the new group, so replacing the data alone does not
  // change what the reader sees.
  return ReplaceObjectGroup(Group, ObjectGroup(ClassName, ObjectData, ShownPicture(at)));
}

QByteArray TCustomRichEdit::ReplaceObjectGroup(const QByteArray& Group, const QByteArray& NewGroup) {
  const int at = FindObject(Group);
  if (at < 0) return {};
  // An object is one character and is replaced by one, so the saved anchor and caret still point
  // to the same text afterwards.
  const int anchor = cursor_->anchor(), position = cursor_->position();
  SetSelection(at, at + 1);
  QTextCursor object(document_.get());
  object.setPosition(at + 1);
  const QTextCharFormat run = object.charFormat();
  PutObjectGroup(NewGroup, &run);
  // PutObjectGroup leaves the new object selected, and its group is read back as the document
  // keeps it. When protected text refused the change, the old object is still the selected one and
  // its group is the answer.
  const QByteArray replaced = SelectedObject();
  SetSelection(anchor, position);
  return replaced;
}

QByteArray TCustomRichEdit::SelectedObject() const {
  // An object is exactly one character. For a selected ordinary character the property is missing,
  // so the answer is empty as well.
  if (SelLength() != 1) return {};
  QTextCursor next(*cursor_);
  next.setPosition(cursor_->selectionEnd());
  return next.charFormat().property(ObjectProperty).toByteArray();
}

void TCustomRichEdit::PasteFromClipboard() {
  if (!AllowChange(WM_PASTE, cursor_->selectionStart(), cursor_->selectionEnd())) return;
  // Rich text is tried first; when it cannot be read or holds nothing, the plain text on the
  // clipboard is pasted instead.
  if (const TClipboardFormat richFormat = ClipboardRichFormat(); richFormat && PasteAs(richFormat)) return;
  if (Clipboard()->HasFormat(CF_UNICODETEXT) || Clipboard()->HasFormat(CF_TEXT)) PasteAs(CF_UNICODETEXT);
}

// Rich text that cannot be read, or that holds nothing, pastes nothing.
bool TCustomRichEdit::PasteAs(TClipboardFormat Format) {
  TClipboard* clipboard = Clipboard();
  if (Format == CF_TEXT || Format == CF_UNICODETEXT) return ReplaceSelection(clipboard->AsText(), WM_PASTE, UID_PASTE);
  QTextDocument pasted;
  if (Format == RegisterClipboardFormat(RichTextClipboardName) ||
      Format == RegisterClipboardFormat(RichTextWithoutObjectsClipboardName)) {
    try {
      // When the wanted rich format is not on the clipboard, whichever of the two rich formats is
      // there is read.
      ReadRichText(clipboard->GetBuffer(clipboard->HasFormat(Format) ? Format : ClipboardRichFormat()), pasted);
    } catch (const ERichTextError&) {
      return false;
    }
  } else {
    TPicture picture;
    if (!TPicture::SupportsClipboardFormat(Format) || !clipboard->GetPicture(picture) || !picture.Graphic()) return false;
    TBitmap bitmap;
    bitmap.Assign(picture.Graphic());
    const QImage image = bitmap.ToImage();
    // A picture is wrapped into a small rich text document and read, so it is kept in the same
    // form as a picture that came with a text.
    ReadRichText("{\\rtf1" + PictureGroup(image, image.width(), image.height()) + "}", pasted);
  }
  if (pasted.isEmpty()) return false;
  InsertDocument(pasted, UID_PASTE);
  return true;
}

// The characters a selection format message works on: the selection, or with SCF_WORD and no
// selection the word at the caret.
std::pair<int, int> TCustomRichEdit::FormatRangeOf(WPARAM Which) const {
  if ((Which & SCF_WORD) && !cursor_->hasSelection()) {
    QTextCursor word(*cursor_);
    // A caret that touches no word selects nothing here and falls through to the empty range.
    word.select(QTextCursor::WordUnderCursor);
    if (word.hasSelection()) return {word.selectionStart(), word.selectionEnd()};
  }
  return {cursor_->selectionStart(), cursor_->selectionEnd()};
}

// A range answers the format of its first character, with the mask naming only what all of
// its characters share.
void TCustomRichEdit::GetCharFormat(WPARAM Which, CHARFORMAT2& Format) const {
  if (!(Which & SCF_SELECTION)) {
    Format = ToCharFormat2(*defaultFormat_, *document_);
    return;
  }
  const auto [start, end] = FormatRangeOf(Which);
  // With nothing selected the cursor's own format is answered, which includes a format set for the
  // next typing that no character carries yet.
  if (start == end) {
    Format = ToCharFormat2(cursor_->charFormat(), *document_);
    return;
  }
  QTextCursor first(document_.get());
  // A cursor answers the format of the character before it, so the first character of the range is
  // read from one position further on.
  first.setPosition(start + 1);
  Format = ToCharFormat2(first.charFormat(), *document_);
  for (QTextBlock block = document_->findBlock(start); block.isValid() && block.position() < end; block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (fragment.position() + fragment.length() <= start || fragment.position() >= end) continue;
      // Each run is compared with the first one and can just take bits away. With a bold "ab" and
      // a plain "cd" selected, the effects say bold, but CFM_BOLD and CFM_WEIGHT are missing from
      // the mask.
      Format.dwMask &= ~DifferingMask(Format, ToCharFormat2(fragment.charFormat(), *document_));
    }
  }
}

void TCustomRichEdit::SetCharFormat(WPARAM Which, const CHARFORMAT2& Format) {
  if (!(Which & (SCF_SELECTION | SCF_ALL))) {
    // Text that is already there keeps its format, and the change is no edit: nothing is recorded
    // for undo.
    ApplyCharFormat2(*defaultFormat_, Format);
    // The default format is what new and plain text gets; an empty control shows it at once.
    if (document_->isEmpty()) QTextCursor(document_.get()).setBlockCharFormat(*defaultFormat_);
    return;
  }
  // SCF_ALL goes before the other bits and takes the whole text, whatever is selected.
  const std::pair<int, int> range = Which & SCF_ALL ? std::pair(0, GetTextLen()) : FormatRangeOf(Which);
  const int start = range.first, end = range.second;
  if (start == end) {
    // An empty selection: what is typed next gets the format.
    QTextCharFormat typing = cursor_->charFormat();
    ApplyCharFormat2(typing, Format);
    // The format is kept in the cursor alone, so no undo step is made and no change is reported
    // until something is typed.
    cursor_->setCharFormat(typing);
    return;
  }
  Edit([&] {
    QTextCursor run(document_.get());
    run.beginEditBlock();
    for (QTextBlock block = document_->findBlock(start); block.isValid() && block.position() < end; block = block.next()) {
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        // The run is cut to the range, so a run that is selected in part is formatted in that part
        // alone. Each run starts from its own format, and members outside the mask therefore stay
        // different between runs.
        const int from = std::max(fragment.position(), start);
        const int to = std::min(fragment.position() + fragment.length(), end);
        if (from >= to) continue;
        QTextCharFormat format = fragment.charFormat();
        ApplyCharFormat2(format, Format);
        run.setPosition(from);
        run.setPosition(to, QTextCursor::KeepAnchor);
        run.setCharFormat(format);
      }
      // A paragraph end is a character too: its format is what the next paragraph starts with
      // (what is typed into it when empty, how its number is drawn).
      const int paragraphEnd = block.position() + block.length() - 1;
      if (paragraphEnd < start || paragraphEnd >= end || !block.next().isValid()) continue;
      QTextCharFormat format = block.next().charFormat();
      ApplyCharFormat2(format, Format);
      // Example: paragraphs "ab" and "cd" with the range 0 to 3. The end of "ab" is position 2 and
      // lies in the range, so the second paragraph's starting format changes too; with the range 0
      // to 2 it would not.
      run.setPosition(paragraphEnd);
      run.setPosition(paragraphEnd + 1, QTextCursor::KeepAnchor);
      run.setCharFormat(format);
    }
    run.endEditBlock();
  });
}

void TCustomRichEdit::GetParaFormat(PARAFORMAT2& Format) const {
  // The answer is the format of the first selected paragraph. The mask is not narrowed for the
  // paragraphs after it, unlike that of a character format.
  Format = ToParaFormat2(document_->findBlock(cursor_->selectionStart()).blockFormat());
}

void TCustomRichEdit::SetParaFormat(const PARAFORMAT2& Format) {
  // The last paragraph is looked up once, before the edit; paragraphs the selection touches in any
  // place are changed whole, and without a selection it is the caret's paragraph.
  const QTextBlock last = document_->findBlock(cursor_->selectionEnd());
  Edit([&] {
    for (QTextBlock block = document_->findBlock(cursor_->selectionStart()); block.isValid(); block = block.next()) {
      QTextBlockFormat format = block.blockFormat();
      ApplyParaFormat2(format, Format);
      QTextCursor(block).setBlockFormat(format);
      if (block == last) break;
    }
    // The lists are brought up to date inside the same edit, after the paragraphs have their
    // numbering, so that undo takes both back together.
    if (Format.dwMask & (PFM_NUMBERING | PFM_NUMBERINGSTYLE)) UpdateNumberingLists(*document_);
  });
}

LRESULT TCustomRichEdit::FormatRangeMessage(WPARAM Render, LPARAM Range) {
  // Without a record the call only drops cached formatting; layouts here are made afresh.
  if (Range == 0) return 0;
  const auto* range = reinterpret_cast<const FORMATRANGE*>(Range);
  const int next = FormatRange(*document_, *range, Render != 0, wordWrap_);
  Invalidate();  // the window lays its text out at its own width again when it paints
  return next;
}

// The selection bar is a strip left of the text where a click selects a line.
constexpr int kSelectionBarWidth = 8;

TRect TCustomRichEdit::TextArea() const {
  TRect area = formatRect_.value_or(ClientRect());
  // The strip stops at the right edge: in an area from 0 to 5 the left side becomes 5 and the
  // width 0, not a negative one.
  if (options_ & ECO_SELECTIONBAR) area.Left = std::min(area.Left + kSelectionBarWidth, area.Right);
  return area;
}

// Printing lays out the same document for its own width, so methods that ask for places in the
// window call this first.
void TCustomRichEdit::LayoutForWindow() { LayoutRichDocument(*document_, TextArea().Width(), wordWrap_); }

const std::vector<int>& TCustomRichEdit::LineStarts() {
  // The line starts are those of the present layout, so the layout has to be right for the window
  // before they are read.
  LayoutForWindow();
  return lineStarts_->Starts();
}

int TCustomRichEdit::LineFromChar(int Position) {
  LayoutForWindow();
  return lineStarts_->LineOf(Position);
}

// The length of the line holding Position, its paragraph end left out.
namespace {
int LineLength(const QTextDocument& document, const std::vector<int>& starts, int line) {
  const int start = starts[std::size_t(line)];
  const QTextBlock block = document.findBlock(start);
  const int paragraphEnd = block.position() + block.length() - 1;
  const int next = std::size_t(line + 1) < starts.size() ? starts[std::size_t(line + 1)] : paragraphEnd;
  // Example: "hello world" at position 0 wraps after the blank, and the next paragraph starts at
  // 12. The first line is min(6, 11) - 0 = 6 characters long and the second min(12, 11) - 6 = 5,
  // the paragraph end left out.
  return std::min(next, paragraphEnd) - start;
}
}  // namespace

namespace {
constexpr std::uintptr_t kLayoutTimer = 1;
// A read text's layout goes on this long after its first part was shown.
constexpr UINT kLayoutDelay = 10;
}  // namespace

// This just sets a flag; the next MeasureScrollRange acts on it and starts the timer.
void TCustomRichEdit::DeferLayout() { layoutDeferred_ = true; }

void TCustomRichEdit::FinishLayout() {
  if (!layoutDeferred_) return;
  // The flag goes down before the measuring, which then lays out the whole text rather than
  // estimating again. A second call returns at once, so scrolling and the timer can both come
  // here.
  layoutDeferred_ = false;
  if (HandleAllocated()) KillTimer(Handle(), kLayoutTimer);
  UpdateScrollRange();
}

int TCustomRichEdit::EstimatedHeight() const {
  // The paragraphs are laid out from the first: the last laid out is found by halving.
  int laid = 0, unlaid = document_->blockCount();
  // Paragraph laid is taken as laid out and unlaid as not; each step halves the distance between
  // them until they are neighbours.
  while (unlaid - laid > 1) {
    const int middle = laid + (unlaid - laid) / 2;
    (document_->findBlockByNumber(middle).layout()->lineCount() > 0 ? laid : unlaid) = middle;
  }
  const QTextBlock last = document_->findBlockByNumber(laid);
  const double bottom = document_->documentLayout()->blockBoundingRect(last).bottom();
  const double laidShare = double(last.position() + last.length()) / std::max(document_->characterCount(), 1);
  // Example: 2000 of 10000 characters reach down to 500 pixels, a share of 0.2, so the whole is
  // taken as 2500 pixels high. The lower bound on the share keeps a very small one from giving an
  // enormous height.
  return int(std::ceil(bottom / std::max(laidShare, 0.001)));
}

void TCustomRichEdit::UpdateScrollRange() {
  if (!HandleAllocated() || updatingScroll_) return;
  // A bar that the range makes appear or vanish changes the width the text wraps at, and so its
  // height; the size message it sends comes while the range is set, so the text is measured
  // again here. Once is enough: a narrower text is no shorter, so the bar stays as it is.
  const int width = TextArea().Width();
  // The guard above returns at once when setting the range sends a size message back here.
  MeasureScrollRange();
  if (TextArea().Width() != width) MeasureScrollRange();
}

void TCustomRichEdit::MeasureScrollRange() {
  LayoutForWindow();
  // A parent that wants resize requests needs the true height, so for it the text is laid out in
  // full at once and no estimate is used.
  if (layoutDeferred_ && !LaidOutToEnd() && !WantsResizeRequests()) {
    // What shows is laid out (painting lays out as far as it draws): at least as far as the
    // text is scrolled, so that the estimate keeps the position.
    const int shown = ScrollBarValues(SB_VERT).Pos() + ClientHeight();
    document_->documentLayout()->hitTest(QPointF(0, shown), Qt::FuzzyHit);
    SetScrollRange(EstimatedHeight());
    // The rest of the layout is left to this timer, whose message ends in FinishLayout, so the
    // first part can be painted before it.
    SetTimer(Handle(), kLayoutTimer, kLayoutDelay, nullptr);
    return;
  }
  // The layout may have reached the end before the timer (a change, a caller that needed all of
  // the text): the timer has nothing left to do.
  if (std::exchange(layoutDeferred_, false)) KillTimer(Handle(), kLayoutTimer);
  const int height = MeasureRichHeight(*document_, TextArea().Width(), wordWrap_);
  // The range also holds an empty last line, which the text's height leaves out: the caret may
  // stand there.
  SetScrollRange(std::max(height, int(std::ceil(document_->documentLayout()->documentSize().height()))));
  // The parent is asked when the height differs from the one it was last asked for, not after each
  // change of the text.
  if (height != requestedHeight_) RequestResize(height);
}

void TCustomRichEdit::SetScrollRange(int Height) {
  // Telling the bars can send WM_SIZE, whose handler measures again; the flag stops that from
  // running inside this call.
  updatingScroll_ = true;
  SCROLLINFO info;
  info.fMask = SIF_RANGE | SIF_PAGE;
  info.nMin = 0;
  info.nMax = Height;
  info.nPage = UINT(std::max(ClientHeight(), 0));
  ScrollBarValues(SB_VERT).Set(info);
  ScrollBarsChanged();
  updatingScroll_ = false;
}

void TCustomRichEdit::ScrollTo(int Position) {
  FinishLayout();  // the range is the whole text's
  TScrollBarValues& bar = ScrollBarValues(SB_VERT);
  if (bar.SetPos(Position) == bar.Pos()) return;
  ScrollBarsChanged();
  Invalidate();
}

void TCustomRichEdit::ScrollCaret() {
  if (!HandleAllocated()) return;
  // The line of the caret is known once the text is laid out at the window's width. Without a
  // window there is nothing to scroll.
  LayoutForWindow();
  const int position = cursor_->position();
  const QTextBlock block = document_->findBlock(position);
  // Asking for the paragraph's place lays it out, which a new paragraph is not yet.
  const double blockTop = document_->documentLayout()->blockBoundingRect(block).top();
  const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
  if (!line.isValid()) return;
  const int top = int(std::floor(blockTop + line.y()));
  const int bottom = int(std::ceil(blockTop + line.y() + line.height()));
  const int scroll = ScrollBarValues(SB_VERT).Pos();
  const int shown = TextArea().Height();
  if (top < scroll) ScrollTo(top);
  else if (bottom > scroll + shown) ScrollTo(std::min(top, bottom - shown));
}

void TCustomRichEdit::Scrolled(int Code) {
  FinishLayout();  // the bar's range and page are the whole text's
  const int line = int(std::ceil(QFontMetricsF(defaultFormat_->font()).lineSpacing()));
  // A page is one line less than the area, so the last line seen stays in view: an area of 100
  // with lines of 16 scrolls by 84. In a very low window a page is at least one line.
  const int page = std::max(TextArea().Height() - line, line);
  TScrollBarValues& bar = ScrollBarValues(SB_VERT);
  switch (Code) {
    case SB_LINEUP: ScrollTo(bar.Pos() - line); break;
    case SB_LINEDOWN: ScrollTo(bar.Pos() + line); break;
    case SB_PAGEUP: ScrollTo(bar.Pos() - page); break;
    case SB_PAGEDOWN: ScrollTo(bar.Pos() + page); break;
    case SB_THUMBTRACK:
    // Dragging scrolls to the thumb's present place, both while it moves and when it is let go.
    case SB_THUMBPOSITION: ScrollTo(bar.TrackPos()); break;
    case SB_TOP: ScrollTo(0); break;
    case SB_BOTTOM: ScrollTo(bar.Max()); break;
    default: break;
  }
}

// The wheel scrolls three lines a notch.
bool TCustomRichEdit::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  // A handler that has taken the wheel stops the control's own scrolling.
  if (TCustomControl::DoMouseWheelDown(Shift, MousePos)) return true;
  for (int i = 0; i < 3; ++i) Scrolled(SB_LINEDOWN);
  return true;
}

bool TCustomRichEdit::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  if (TCustomControl::DoMouseWheelUp(Shift, MousePos)) return true;
  for (int i = 0; i < 3; ++i) Scrolled(SB_LINEUP);
  return true;
}

void TCustomRichEdit::RequestResize(int Height) {
  // The height is noted before the parent is told: a parent that resizes the control from here
  // causes a new measuring, which must not ask for the same height again.
  requestedHeight_ = Height;
  REQRESIZE request;
  request.rc = TextArea();
  request.rc.Bottom = request.rc.Top + Height;
  Perform(CN_NOTIFY, EN_REQUESTRESIZE, reinterpret_cast<LPARAM>(&request));
}

int TCustomRichEdit::CharFromPoint(int X, int Y) {
  LayoutForWindow();
  // The pixel's centre: a pixel at the top of a line belongs to that line.
  const TRect area = TextArea();
  const int position = document_->documentLayout()->hitTest(
      QPointF(X - area.Left + 0.5, Y - area.Top + ScrollBarValues(SB_VERT).Pos() + 0.5), Qt::FuzzyHit);
  // Without a hit the end of the text is answered, so callers get a position they can use in any
  // case.
  return position < 0 ? GetTextLen() : position;
}

// The last paragraph whose top lies at or above Y. Found by the layout's hit test, which lays
// the text out only down to Y: painting the top of a text just loaded does not wait for the
// layout of its end. The test may answer the paragraph below a point that lies between two;
// the walk back mends that.
QTextBlock TCustomRichEdit::BlockAtHeight(double Y) const {
  QAbstractTextDocumentLayout* layout = document_->documentLayout();
  QTextBlock block = document_->findBlock(std::max(layout->hitTest(QPointF(0, Y), Qt::FuzzyHit), 0));
  if (!block.isValid()) block = document_->lastBlock();
  while (block.previous().isValid() && layout->blockBoundingRect(block).top() > Y) block = block.previous();
  return block;
}

void TCustomRichEdit::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // The scroll bar styles are cleared and then added by the properties alone. Wrapped text never
  // needs a horizontal bar, so that one goes in just when wrapping is off.
  Params.Style &= ~(WS_VSCROLL | WS_HSCROLL);
  if (borderStyle_ == bsSingle) {
    if (Ctl3D()) Params.ExStyle |= WS_EX_CLIENTEDGE;
    else Params.Style |= WS_BORDER;
  }
  if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) Params.Style |= WS_VSCROLL;
  if ((scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) && !wordWrap_) Params.Style |= WS_HSCROLL;
}

void TCustomRichEdit::CreateWnd() {
  TCustomControl::CreateWnd();
  // A text loaded before the window existed could not set a scroll range, as UpdateScrollRange
  // does nothing without a window; it is measured now.
  UpdateScrollRange();
}

void TCustomRichEdit::Paint() {
  TCanvas* canvas = Canvas();
  canvas->Brush().SetColor(Color());
  canvas->Brush().SetStyle(bsSolid);
  canvas->FillRect(ClientRect());
  TRichView view;
  view.scrollY = ScrollBarValues(SB_VERT).Pos();
  view.selStart = cursor_->selectionStart();
  view.selEnd = cursor_->selectionEnd();
  // A caret place of -1 means none is drawn, as the control does not have the focus.
  view.caret = Focused() ? cursor_->position() : -1;
  view.selectionColor = clHighlight;
  view.selectionTextColor = clHighlightText;
  if (!Focused() && hideSelection_) view.selEnd = view.selStart;
  const TRect area = TextArea();
  LayoutForWindow();
  // Links and hidden text are looked for between the first and the last paragraph in view, so
  // painting a long text does not search all of it. The layout above has to be in place for these
  // heights.
  const QTextBlock top = BlockAtHeight(view.scrollY), bottom = BlockAtHeight(view.scrollY + area.Height());
  const int first = top.position(), last = bottom.position() + bottom.length() - 1;
  view.links = LinkRanges(first, last);
  view.hidden = HiddenRanges(first, last);
  DrawRichView(*document_, *canvas, area, wordWrap_, view);
}

void TCustomRichEdit::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  swallowTab_ = false;
  // Ctrl with Alt is left out, because AltGr arrives as that pair and types characters on many
  // keyboards.
  if (Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt) && FormatKey(Key)) {
    // Ctrl+I comes as a tab character too; that one is no tab.
    swallowTab_ = Key == 'I';
    // A key of 0 tells the caller that it has been dealt with.
    Key = 0;
    return;
  }
  const auto mode = Shift.Contains(ssShift) ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
  auto move = [&](QTextCursor::MoveOperation operation) {
    // Up, down and the ends of a line depend on where the text wraps, so it has to be laid out for
    // the window before the cursor moves.
    LayoutForWindow();
    StopGroupTyping();
    cursor_->movePosition(operation, mode);
    Invalidate();
    ScrollCaret();
    SelectionChange();
  };
  switch (Key) {
    case VK_LEFT: move(QTextCursor::Left); break;
    case VK_RIGHT: move(QTextCursor::Right); break;
    case VK_UP: move(QTextCursor::Up); break;
    case VK_DOWN: move(QTextCursor::Down); break;
    case VK_HOME: move(Shift.Contains(ssCtrl) ? QTextCursor::Start : QTextCursor::StartOfLine); break;
    case VK_END: move(Shift.Contains(ssCtrl) ? QTextCursor::End : QTextCursor::EndOfLine); break;
    case VK_BACK:
    case VK_DELETE:
      if (Key == VK_DELETE && Shift.Contains(ssShift)) {
        Perform(WM_CUT, 0, 0);
        return;
      }
      if (readOnly_) return;
      if (!cursor_->hasSelection()) {
        const int position = cursor_->position();
        // At the very start or end there is nothing to remove. Otherwise the selection is
        // stretched over one character and removed like any other, so the protection check sees
        // that character.
        if (Key == VK_BACK ? position == 0 : position >= GetTextLen()) return;
        cursor_->movePosition(Key == VK_BACK ? QTextCursor::PreviousCharacter : QTextCursor::NextCharacter,
                              QTextCursor::KeepAnchor);
      }
      ReplaceSelection(QString(), WM_KEYDOWN, UID_DELETE);
      ScrollCaret();
      break;
    case VK_INSERT:
      if (Shift.Contains(ssShift)) Perform(WM_PASTE, 0, 0);
      else if (Shift.Contains(ssCtrl)) Perform(WM_COPY, 0, 0);
      break;
    default:
      return;
  }
}

// Ctrl+B, I and U turn bold, italic and underline on for the selection, or off where all of it
// has them already; Ctrl+L, E and R align the selected paragraphs left, centred and right.
bool TCustomRichEdit::FormatKey(WORD Key) {
  static constexpr std::pair<WORD, DWORD> effects[] = {{'B', CFE_BOLD}, {'I', CFE_ITALIC}, {'U', CFE_UNDERLINE}};
  static constexpr std::pair<WORD, std::uint16_t> alignments[] = {{'L', PFA_LEFT}, {'E', PFA_CENTER}, {'R', PFA_RIGHT}};
  for (const auto& [key, effect] : effects) {
    if (Key != key) continue;
    // A read-only control takes the key without acting on it, so that it is not passed on as
    // something else.
    if (readOnly_) return true;
    CHARFORMAT2 format;
    GetCharFormat(SCF_SELECTION, format);
    // GetCharFormat leaves a bit out of the mask where the selection is mixed, so a half bold
    // selection becomes bold all over at the first Ctrl+B and plain at the second.
    const bool allHaveIt = (format.dwMask & effect) && (format.dwEffects & effect);  // the masks equal the effects
    CHARFORMAT2 change;
    change.dwMask = effect;
    change.dwEffects = allHaveIt ? 0 : effect;
    SetCharFormat(SCF_SELECTION, change);
    return true;
  }
  for (const auto& [key, alignment] : alignments) {
    if (Key != key) continue;
    if (readOnly_) return true;
    PARAFORMAT2 change;
    change.dwMask = PFM_ALIGNMENT;
    change.wAlignment = alignment;
    SetParaFormat(change);
    return true;
  }
  return false;
}

void TCustomRichEdit::KeyPress(char16_t& Key) {
  TCustomControl::KeyPress(Key);
  if (Key == u'\t' && std::exchange(swallowTab_, false)) return;
  switch (Key) {
    case 0x03: Perform(WM_COPY, 0, 0); return;   // Ctrl+C
    case 0x16: Perform(WM_PASTE, 0, 0); return;  // Ctrl+V
    case 0x18: Perform(WM_CUT, 0, 0); return;    // Ctrl+X
    case 0x1A: if (!readOnly_) Undo(); return;   // Ctrl+Z
    case 0x19: if (!readOnly_) Redo(); return;   // Ctrl+Y
    default: break;
  }
  // Enter and tab pass; the other control characters have no text to put in, and Backspace was
  // handled as a key.
  if (readOnly_ || (Key != u'\r' && Key != u'\t' && Key < 0x20)) return;
  // Selected characters do not count, as the new one takes their place: with a limit of 10, a text
  // of 10 and 3 selected, 10 - 3 = 7 still leaves room.
  if (maxLength_ > 0 && GetTextLen() - SelLength() >= maxLength_) return;
  ReplaceSelection(QString(QChar(Key)), WM_CHAR, UID_TYPING);
  ScrollCaret();
}

bool TCustomRichEdit::ClipboardHoldsCopy(int& Objects, int& Chars) const {
  // The control's last copy is known by its bytes: once something else has been put on the
  // clipboard they no longer match, and the two counts are left unset.
  if (clipboardCopy_.isEmpty() || Clipboard()->GetBuffer(RegisterClipboardFormat(RichTextClipboardName)) != clipboardCopy_)
    return false;
  Objects = clipboardObjects_;
  Chars = clipboardChars_;
  return true;
}

// The selection goes to the clipboard as rich text and as text; what is read-only stays.
void TCustomRichEdit::ClipboardMessage(UINT Msg) {
  if ((Msg == WM_COPY || Msg == WM_CUT) && cursor_->hasSelection()) {
    QTextDocument selected;
    CopySelection(selected);
    TClipboard* clipboard = Clipboard();
    // Opening the clipboard once around the calls puts the three forms there as one content.
    clipboard->Open();
    clipboard->SetAsText(SelText());
    const QByteArray rich = WriteRichText(selected);
    clipboard->SetBuffer(RegisterClipboardFormat(RichTextClipboardName), rich);
    clipboard->SetBuffer(RegisterClipboardFormat(RichTextWithoutObjectsClipboardName), WriteRichText(selected, false));
    clipboard->Close();
    // The bytes and counts are kept for ClipboardHoldsCopy; they are taken before a cut removes
    // the selection.
    clipboardCopy_ = rich;
    clipboardChars_ = SelLength();
    clipboardObjects_ = ObjectCount(*document_, SelStart(), SelStart() + SelLength());
  }
  // The copy is done by now, so cutting from a read-only control still copies and then leaves the
  // text alone.
  if (readOnly_ || Msg == WM_COPY) return;
  if (Msg == WM_PASTE) PasteFromClipboard();
  else if (cursor_->hasSelection()) ReplaceSelection(QString(), Msg, Msg == WM_CUT ? UID_CUT : UID_DELETE);
}

void TCustomRichEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  // The link's notice goes out before the focus and the selection change, for the left and the
  // right button.
  if (Button == mbLeft || Button == mbRight) NotifyLink(Button == mbLeft ? WM_LBUTTONDOWN : WM_RBUTTONDOWN, X, Y);
  if (Button != mbLeft) return;
  if (CanFocus()) SetFocus();
  // A point in the selection bar is moved to the text's left edge, so that it hits the start of
  // the line beside it.
  const int position = CharFromPoint(std::max(X, TextArea().Left), Y);
  if (X < TextArea().Left && (options_ & ECO_SELECTIONBAR)) {
    // A click in the selection bar selects the line beside it.
    const std::vector<int>& starts = LineStarts();
    const int line = LineFromChar(position);
    const int start = starts[std::size_t(line)];
    pressPosition_ = start;
    SetSelection(start, start + LineLength(*document_, starts, line));
    return;
  }
  // With Shift the old anchor stays and the click moves just the other end. The place is also what
  // a following drag starts from.
  pressPosition_ = Shift.Contains(ssShift) ? cursor_->anchor() : position;
  if (Shift.Contains(ssDouble)) {
    // A double click selects the word under the pointer.
    const int start = FindWordBreak(WB_LEFTBREAK, position), end = FindWordBreak(WB_RIGHTBREAK, position);
    // Between two characters that belong to no word the breaks fall together, and the click then
    // places the caret like a single one.
    if (start < end) {
      SetSelection(start, end);
      return;
    }
  }
  SetSelection(pressPosition_, position);
}

// Dragging with the left button down moves the selection's end to the pointer, by whole words
// with automatic word selection.
void TCustomRichEdit::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  if (!Shift.Contains(ssLeft)) return;
  // The place of the press is kept and not the snapped anchor, so a drag that comes back into its
  // first word goes by characters again.
  const auto [anchor, position] = WordSelection(pressPosition_, CharFromPoint(X, Y));
  // A move within the same character changes nothing, so it neither repaints nor reports a new
  // selection.
  if (anchor != cursor_->anchor() || position != cursor_->position()) SetSelection(anchor, position);
}


void TCustomRichEdit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (Button == mbLeft || Button == mbRight) NotifyLink(Button == mbLeft ? WM_LBUTTONUP : WM_RBUTTONUP, X, Y);
}

void TCustomRichEdit::Dispatch(TMessage& Message) {
  // A message handled here does not reach the base class unless its case passes it on; the rest go
  // there at the end.
  switch (Message.Msg) {
    case CN_NOTIFY:
      // Protected text stays unless a handler of the notification allows the change.
      Message.Result = Message.WParam == EN_PROTECTED ? 1 : 0;
      return;
    case EM_UNDO:
    case WM_UNDO:
      // The answer is taken before the step is undone, as afterwards it would tell about the next
      // step.
      Message.Result = CanUndo();
      Undo();
      return;
    case EM_REDO:
      Message.Result = CanRedo();
      Redo();
      return;
    case EM_CANUNDO:
      Message.Result = CanUndo();
      return;
    case EM_CANREDO:
      Message.Result = CanRedo();
      return;
    case EM_EMPTYUNDOBUFFER:
      ClearUndo();
      return;
    case EM_STOPGROUPTYPING:
      StopGroupTyping();
      return;
    case EM_GETUNDONAME:
      Message.Result = UndoName();
      return;
    case EM_GETREDONAME:
      Message.Result = RedoName();
      return;
    case EM_SETUNDOLIMIT:
      Message.Result = SetUndoLimit(int(Message.WParam));
      return;
    case EM_GETMODIFY:
      Message.Result = modified_;
      return;
    case EM_SETMODIFY:
      modified_ = Message.WParam != 0;
      return;
    case EM_AUTOURLDETECT:
      autoURLDetect_ = Message.WParam != 0;
      return;
    case EM_GETAUTOURLDETECT:
      Message.Result = autoURLDetect_;
      return;
    case EM_PASTESPECIAL:
      if (!readOnly_ && AllowChange(WM_PASTE, cursor_->selectionStart(), cursor_->selectionEnd()))
        Message.Result = PasteAs(TClipboardFormat(Message.WParam));
      return;
    case EM_CANPASTE:
      Message.Result = ClipboardRichFormat() != 0 ||
                       Clipboard()->HasFormat(CF_UNICODETEXT) || Clipboard()->HasFormat(CF_TEXT);
      return;
    case EM_FINDTEXTEX:
      Message.Result = FindTextMessage(Message.WParam, *reinterpret_cast<FINDTEXTEX*>(Message.LParam));
      return;
    case EM_FORMATRANGE:
      Message.Result = FormatRangeMessage(Message.WParam, Message.LParam);
      return;
    case EM_GETCHARFORMAT:
      GetCharFormat(Message.WParam, *reinterpret_cast<CHARFORMAT2*>(Message.LParam));
      // The answer is the mask, which tells the sender the members that hold for the whole range.
      Message.Result = LRESULT(reinterpret_cast<CHARFORMAT2*>(Message.LParam)->dwMask);
      return;
    case EM_SETCHARFORMAT:
      SetCharFormat(Message.WParam, *reinterpret_cast<const CHARFORMAT2*>(Message.LParam));
      Message.Result = 1;
      return;
    case EM_GETPARAFORMAT:
      GetParaFormat(*reinterpret_cast<PARAFORMAT2*>(Message.LParam));
      Message.Result = LRESULT(reinterpret_cast<PARAFORMAT2*>(Message.LParam)->dwMask);
      return;
    case EM_SETPARAFORMAT:
      SetParaFormat(*reinterpret_cast<const PARAFORMAT2*>(Message.LParam));
      Message.Result = 1;
      return;
    case EM_GETLINECOUNT:
      Message.Result = LRESULT(LineStarts().size());
      return;
    case EM_EXLINEFROMCHAR:
    case EM_LINEFROMCHAR:
      // The plain message carries the position in WParam, the extended one in LParam.
      Message.Result = LineFromChar(int(Message.Msg == EM_LINEFROMCHAR ? Message.WParam : Message.LParam));
      return;
    case EM_LINEINDEX: {
      const std::vector<int>& starts = LineStarts();
      // A negative line number asks for the line of the caret, and a line past the last one
      // answers -1.
      const int line = int(std::intptr_t(Message.WParam)) < 0 ? LineFromChar(cursor_->position()) : int(Message.WParam);
      Message.Result = std::size_t(line) < starts.size() ? starts[std::size_t(line)] : -1;
      return;
    }
    case EM_LINELENGTH:
      Message.Result = LineLength(*document_, LineStarts(), LineFromChar(int(Message.WParam)));
      return;
    case EM_POSFROMCHAR:
      *reinterpret_cast<TPoint*>(Message.WParam) = PosFromChar(int(Message.LParam));
      return;
    case EM_FINDWORDBREAK:
      Message.Result = FindWordBreak(Message.WParam, int(Message.LParam));
      return;
    case EM_SELECTIONTYPE:
      Message.Result = SelectionTypeOf();
      return;
    case EM_SETOPTIONS:
      Message.Result = SetOptions(Message.WParam, Message.LParam);
      return;
    case EM_GETOPTIONS:
      Message.Result = options_;
      return;
    case EM_SETLANGOPTIONS:
      langOptions_ = Message.LParam;
      Message.Result = 1;
      return;
    case EM_GETLANGOPTIONS:
      Message.Result = langOptions_;
      return;
    case EM_REQUESTRESIZE:
      // The sender asks for the notice itself, so it goes out even when the height has not changed
      // since the last one.
      if (HandleAllocated()) RequestResize(MeasureRichHeight(*document_, TextArea().Width(), wordWrap_));
      return;
    case EM_GETTEXTLENGTHEX:
      Message.Result = GetTextLen();
      return;
    case EM_SCROLLCARET:
      ScrollCaret();
      return;
    case WM_VSCROLL:
      Scrolled(LOWORD(Message.WParam));
      return;
    case EM_EXGETSEL: {
      auto* range = reinterpret_cast<CHARRANGE*>(Message.LParam);
      range->cpMin = cursor_->selectionStart();
      range->cpMax = cursor_->selectionEnd();
      return;
    }
    case EM_EXSETSEL: {
      const auto* range = reinterpret_cast<const CHARRANGE*>(Message.LParam);
      // A negative end stands for the end of the text, so 0 and -1 select everything. The answer
      // is the end after clamping.
      SetSelection(range->cpMin, range->cpMax < 0 ? GetTextLen() : range->cpMax);
      Message.Result = cursor_->selectionEnd();
      return;
    }
    case EM_GETSEL:
      AnswerGetSel(Message, DWORD(cursor_->selectionStart()), DWORD(cursor_->selectionEnd()));
      return;
    case EM_CHARFROMPOS: {
      const int index = CharFromPoint(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
      Message.Result = MAKELPARAM(index, document_->findBlock(index).blockNumber());
      return;
    }
    case EM_GETRECT:
    case EM_SETRECT:
    case EM_SETRECTNP:
      if (!AnswerFormatRect(Message, formatRect_, [this] { return TextArea(); })) return;
      UpdateScrollRange();
      // The two ways of setting the rectangle differ just in this: EM_SETRECTNP leaves the
      // repainting to the sender.
      if (Message.Msg == EM_SETRECT) Invalidate();
      return;
    case WM_COPY:
    case WM_CUT:
    case WM_PASTE:
    case WM_CLEAR:
      ClipboardMessage(Message.Msg);
      return;
    case EM_SETSEL: {
      const int start = int(std::intptr_t(Message.WParam));
      const int end = int(Message.LParam);
      // A negative start removes the selection and leaves the caret where it is.
      if (start < 0) SetSelection(cursor_->position(), cursor_->position());
      else SetSelection(start, end < 0 ? GetTextLen() : end);
      return;
    }
    case EM_REPLACESEL:
      // Without WParam the replacement cannot be undone, nor can what came before it.
      if (ReplaceSelection(*reinterpret_cast<const QString*>(Message.LParam)) && Message.WParam == 0) ClearUndo();
      return;
    case CM_FONTCHANGED:
      TCustomControl::Dispatch(Message);
      // The control's font is the default character format as well; text that is already there
      // keeps its own formats.
      defAttributes_->Assign(&Font());
      return;
    case CM_TEXTCHANGED:
      TCustomControl::Dispatch(Message);
      // The base class has taken the new text by now, and it becomes the content as a plain load,
      // without undo.
      LoadPlain(TControl::Text());
      return;
    case WM_SIZE:
      TCustomControl::Dispatch(Message);
      // A new width wraps the text anew and a new height changes the page, so the range is
      // measured after the base class has taken the size.
      UpdateScrollRange();
      return;
    case WM_TIMER:
      // Timers with other numbers belong to the base class or to the application and are passed
      // on.
      if (Message.WParam == kLayoutTimer) FinishLayout();
      else TCustomControl::Dispatch(Message);
      return;
    case WM_GETDLGCODE:
      Message.Result = DLGC_WANTARROWS;  // arrows move the caret; Tab still moves the focus
      return;
    default:
      TCustomControl::Dispatch(Message);
  }
}

}  // namespace qel
