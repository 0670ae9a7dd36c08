#pragma once
// The character effects that Qt's formats have no member for, as the rich edit's format
// records and the rich text reader and writer share them: the kind of underline and the way
// Qt draws it, and the link, protected, hidden and disabled bits.
#include <QFontMetricsF>
#include <QImage>
#include <QTextCharFormat>
#include <QTextFormat>
#include <cstdint>

#include "platform/drawing/Canvas.h"
#include "platform/richtext/RichEditMessages.h"
#include "platform/richtext/RichText.h"

namespace qel {

// How text with an underline of this kind (CFU_*) is drawn: dotted and wavy lines as such,
// the other kinds as one line.
inline QTextCharFormat::UnderlineStyle UnderlineStyleOf(std::uint8_t type) {
  switch (type) {
    case CFU_UNDERLINENONE: return QTextCharFormat::NoUnderline;
    case CFU_UNDERLINEDOTTED: return QTextCharFormat::DotLine;
    case CFU_UNDERLINEWAVE: return QTextCharFormat::WaveUnderline;
    default: return QTextCharFormat::SingleUnderline;
  }
}

inline bool Underlined(const QTextCharFormat& format) {
  return format.underlineStyle() != QTextCharFormat::NoUnderline || format.fontUnderline();
}

// The underline kind of a run: what it was given, else a plain line when underlined.
inline std::uint8_t UnderlineTypeOf(const QTextCharFormat& format) {
  if (!Underlined(format)) return CFU_UNDERLINENONE;
  return format.hasProperty(UnderlineTypeProperty) ? std::uint8_t(format.intProperty(UnderlineTypeProperty))
                                                   : CFU_UNDERLINE;
}

inline void SetUnderlineType(QTextCharFormat& format, std::uint8_t type) {
  format.setProperty(UnderlineTypeProperty, int(type));
  format.setUnderlineStyle(UnderlineStyleOf(type));
}

// A numbered paragraph's text starts at its left margin for all of its lines, its bullet or
// number before that; the offset from where the number stands to the text (twips) is kept here.
constexpr int NumberingOffsetProperty = QTextFormat::UserProperty + 26;

// Places a paragraph's indents: the first line at start, the others at start + offset; a
// numbered paragraph has its number at start and all of its text at start + offset.
inline void PlaceIndents(QTextBlockFormat& format, int start, int offset) {
  format.setLeftMargin(TwipsToPixels(start + offset));
  if (format.intProperty(NumberingProperty) != 0) {
    format.setTextIndent(0);
    format.setProperty(NumberingOffsetProperty, offset);
  } else {
    format.setTextIndent(TwipsToPixels(-offset));
    format.clearProperty(NumberingOffsetProperty);
  }
}

// The offset of a paragraph's other lines (or of a numbered paragraph's text) from its start, twips.
inline int IndentOffset(const QTextBlockFormat& format) {
  return format.hasProperty(NumberingOffsetProperty) ? format.intProperty(NumberingOffsetProperty)
                                                     : -PixelsToTwips(format.textIndent());
}

constexpr DWORD kExtraEffects = CFE_PROTECTED | CFE_LINK | CFE_HIDDEN | CFE_DISABLED;

inline DWORD ExtraEffectsOf(const QTextCharFormat& format) {
  return DWORD(format.intProperty(EffectsProperty)) & kExtraEffects;
}

// Sets or clears effect bits; a link is also an anchor, as Qt knows links. Hidden characters
// take no room: each one advances by the least part of its width that Qt keeps (0.02 %; it takes
// a spacing of 0 % as no spacing at all), and the window does not draw them.
inline void SetExtraEffects(QTextCharFormat& format, DWORD bits, bool on) {
  const DWORD effects = ExtraEffectsOf(format);
  format.setProperty(EffectsProperty, int(on ? effects | bits : effects & ~bits));
  if (bits & CFE_LINK) format.setAnchor(on);
  if (!(bits & CFE_HIDDEN)) return;
  if (on) {
    format.setFontLetterSpacingType(QFont::PercentageSpacing);
    format.setFontLetterSpacing(0.02);
  } else {
    format.clearProperty(QTextFormat::FontLetterSpacingType);
    format.clearProperty(QTextFormat::FontLetterSpacing);
  }
}

// The pitch of a run; a fixed pitch asks Qt for a fixed-pitch font when the face is missing.
inline void SetPitch(QTextCharFormat& format, std::uint8_t pitch) {
  format.setProperty(PitchProperty, int(pitch & 3));
  format.setFontFixedPitch((pitch & 3) == FIXED_PITCH);
}

// A run raised or lowered by its offset (twips) is drawn so: Qt takes the shift as a
// percentage of the height of the run's font.
inline void PlaceOffset(QTextCharFormat& format) {
  const int offset = format.intProperty(OffsetProperty);
  const double height = QFontMetricsF(format.font(), &LayoutDevice()).height();
  if (offset == 0 || height <= 0) format.clearProperty(QTextFormat::TextBaselineOffset);
  else format.setBaselineOffset(TwipsToPixels(offset) * 100 / height);
}

}  // namespace qel
