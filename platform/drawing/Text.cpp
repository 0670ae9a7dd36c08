// Text on the canvas: fonts made from their system description, text output and measuring,
// and DrawText with our word-break rule.
#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QTextLayout>
#include <QImage>
#include <QPainterPath>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>

#include "platform/drawing/Canvas.h"
#include "platform/drawing/Fonts.h"
#include "platform/drawing/QtBridge.h"

namespace qel {

namespace {
// A positive height is the cell height (ascent + descent); Qt sizes fonts by the character
// height, so the cell height is scaled by the family's own ratio.
int PixelSizeForCellHeight(const QString& family, int cellHeight) {
  QFont probe(family);
  probe.setPixelSize(100);
  const int probeHeight = QFontMetrics(probe).height();
  return std::max(1, int(std::lround(cellHeight * 100.0 / std::max(probeHeight, 1))));
}

constexpr int DefaultCharacterHeight = 13;
constexpr int MaxCachedGlyphPixels = 1024;
}  // namespace

namespace {
QFont MakeQFont(const TLogFont& f) {
  const QString family =
      SubstituteFontName(f.FaceName.trimmed().isEmpty() ? DefaultFontName() : f.FaceName);
  QFont font(family);
  int pixels = DefaultCharacterHeight;
  if (f.Height < 0) pixels = -f.Height;
  if (f.Height > 0) pixels = PixelSizeForCellHeight(family, f.Height);
  font.setPixelSize(pixels);
  font.setWeight(QFont::Weight(std::clamp(f.Weight == 0 ? FW_NORMAL : f.Weight, 100, 900)));
  font.setItalic(f.Italic);
  font.setUnderline(f.Underline);
  font.setStrikeOut(f.StrikeOut);
  if ((f.PitchAndFamily & 3) == FIXED_PITCH) {
    font.setFixedPitch(true);
    font.setStyleHint(QFont::Monospace);
  }
  font.setHintingPreference(QFont::PreferFullHinting);
  if (DrawingTestMode()) font.setStyleStrategy(QFont::NoAntialias);
  if (f.Width > 0) {
    const int natural = std::max(QFontMetrics(font).averageCharWidth(), 1);
    font.setStretch(std::clamp(int(std::lround(f.Width * 100.0 / natural)), 1, 4000));
  }
  return font;
}
}  // namespace

QFont LogFontToQFont(const TLogFont& f) {
  // Painting asks for the same few fonts over and over; finding a family is not cheap.
  thread_local TLogFont lastFont;
  thread_local bool lastTestMode = false;
  thread_local std::optional<QFont> lastQFont;
  const bool testMode = DrawingTestMode();
  if (!lastQFont || !(lastFont == f) || lastTestMode != testMode) {
    lastQFont = MakeQFont(f);
    lastFont = f;
    lastTestMode = testMode;
  }
  return *lastQFont;
}

namespace {

// A text shaped in a font: its glyph runs with the base line at 0, and the box their ink
// covers.
struct ShapedText {
  QList<QGlyphRun> runs;
  QRectF ink;
};

// Whether text output may draw a text from its shaped glyphs and be sure to set the same
// pixels as drawing the text itself: one plain line (no control characters or separators
// that drawing the text treats apart), no surrogates (a colour emoji font may render apart),
// and no underline or strike-out, which each way places by its own rule.
bool ShapeKeepsPixels(const QFont& font, const QString& text) {
  if (font.underline() || font.strikeOut() || font.overline()) return false;
  return std::none_of(text.begin(), text.end(), [](QChar c) {
    return c.unicode() < 0x20 || c.unicode() == 0x7F || c.isSurrogate() ||
           c.unicode() == 0x2028 || c.unicode() == 0x2029;
  });
}

ShapedText Shape(const QFont& font, const QString& text) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setNumColumns(int(text.size()) + 1);
  line.setPosition(QPointF(0, 0));
  // The runs are taken while the line holds the glyphs it was laid out with: once the layout
  // ends it lets them go, and taking the runs then shapes the text a second time.
  const QList<QGlyphRun> runs = layout.glyphRuns();
  layout.endLayout();
  ShapedText shaped;
  for (QGlyphRun run : runs) {
    QList<QPointF> positions = run.positions();
    const QList<quint32> glyphs = run.glyphIndexes();
    const QRawFont raw = run.rawFont();
    for (qsizetype i = 0; i < positions.size(); ++i) {
      positions[i].ry() -= line.ascent();
      shaped.ink |= raw.boundingRect(glyphs[i]).translated(positions[i]);
    }
    run.setPositions(positions);
    shaped.runs.push_back(run);
  }
  return shaped;
}

// The widths of texts, remembered per font: painting measures the same texts on every
// repaint, wrapping tries the same pieces of text on every fitting pass, and shaping a text is
// what measuring costs. The shaped glyphs of the texts drawn are remembered too, for drawing
// them again.
class TextWidths {
 public:
  explicit TextWidths(const QFont& font) : metrics_(font), memo_(MemoOf(font)) {}
  TextWidths(const TextWidths&) = delete;
  TextWidths& operator=(const TextWidths&) = delete;
  const QFontMetrics& Metrics() const { return metrics_; }
  const ShapedText& Shaped(const QFont& font, const QString& text) {
    if (const auto it = memo_->shapes.constFind(text); it != memo_->shapes.cend()) return *it;
    if (memo_->shapes.size() >= kMostShapes) memo_->shapes.clear();
    return *memo_->shapes.insert(text, Shape(font, text));
  }
  int Width(const QString& text) {
    if (const auto it = memo_->texts.constFind(text); it != memo_->texts.cend()) return *it;
    if (memo_->texts.size() >= kMostTexts) memo_->texts.clear();
    const int width = metrics_.horizontalAdvance(text);
    memo_->texts.insert(text, width);
    return width;
  }
  // A character's own advance, which is what a line of it costs but for kerning.
  int CharWidth(QChar c) {
    if (c.unicode() >= memo_->chars.size()) return metrics_.horizontalAdvance(c);
    int& width = memo_->chars[c.unicode()];
    if (width < 0) width = metrics_.horizontalAdvance(c);
    return width;
  }

 private:
  static constexpr qsizetype kMostTexts = 20000;
  // A shaped text holds its glyphs and their places: fewer are kept than widths, still more
  // than the texts of a full screen of cells.
  static constexpr qsizetype kMostShapes = 4000;
  static constexpr qsizetype kMostFonts = 64;
  struct Memo {
    QHash<QString, int> texts;
    QHash<QString, ShapedText> shapes;
    std::array<int, 256> chars;
    Memo() { chars.fill(-1); }
  };
  // Text output asks for the font it asked for last, mostly: that one is known without
  // building the font's key.
  static std::shared_ptr<Memo> MemoOf(const QFont& font) {
    thread_local QFont lastFont;
    thread_local std::shared_ptr<Memo> lastMemo;
    if (!lastMemo || !(font == lastFont)) {
      lastMemo = MemoOf(font.key());
      lastFont = font;
    }
    return lastMemo;
  }
  static std::shared_ptr<Memo> MemoOf(const QString& fontKey) {
    static QHash<QString, std::shared_ptr<Memo>> memos;
    std::shared_ptr<Memo>& memo = memos[fontKey];
    if (!memo) {
      if (memos.size() > kMostFonts) {
        memos.clear();
        return MemoOf(fontKey);
      }
      memo = std::make_shared<Memo>();
    }
    return memo;
  }

  QFontMetrics metrics_;
  std::shared_ptr<Memo> memo_;
};

}  // namespace

TSize TCanvas::TextExtent(const QString& text) const {
  TextWidths widths(LogFontToQFont(CurrentLogFont()));
  return {widths.Width(text), widths.Metrics().height()};
}

int TCanvas::TextWidth(const QString& text) const {
  return TextWidths(LogFontToQFont(CurrentLogFont())).Width(text);
}

namespace {
// Where text placed by the painter's transformation can draw: the clipping rectangle, else its
// line with a margin of a line height around it for overhanging glyphs, and the opaque box.
QRect TextOutBounds(const QTransform& placed, TextWidths& widths, unsigned options, const TRect* rect,
                    const QString& text) {
  if (rect && (options & ETO_CLIPPED)) return ToQRect(*rect);
  const int h = widths.Metrics().height();
  QRect bounds = placed.mapRect(QRect(-h, -h, widths.Width(text) + 2 * h, 3 * h));
  if (rect && (options & ETO_OPAQUE)) bounds |= ToQRect(*rect);
  return bounds;
}
}  // namespace

namespace {
// Whether a text drawn from its shaped glyphs at (x, y), and the background filled under it,
// stay inside area: the clip to area then changes no pixel and is left out. The ink box is
// widened by a pixel, as far as smoothed and emboldened glyphs were seen to reach past it.
bool StaysInside(const ShapedText& shaped, const QRect& background, int x, int baseline,
                 const QRect& area) {
  const QRect ink = shaped.ink.translated(x, baseline).toAlignedRect().adjusted(-1, -1, 1, 1);
  return area.contains(ink) && (background.isEmpty() || area.contains(background));
}
}  // namespace

void TCanvas::ExtTextOut(int x, int y, unsigned options, const TRect* rect, const QString& text) {
  Changing();
  if (auto painter = BeginPaint(false)) {
    const TLogFont logFont = CurrentLogFont();
    const QFont font = LogFontToQFont(logFont);
    TextWidths widths(font);
    const QFontMetrics& metrics = widths.Metrics();
    // Upright text on logical pixels is drawn from its shaped glyphs, which are kept: shaping
    // is most of what drawing a short text costs, and a grid draws the same texts each paint.
    const bool upright = logFont.Escapement == 0 && surface_->devicePixelRatio() == 1;
    const ShapedText* shaped = upright && font.pixelSize() <= MaxCachedGlyphPixels &&
                                       ShapeKeepsPixels(font, text)
                                   ? &widths.Shaped(font, text)
                                   : nullptr;
    // With a solid brush the background is opaque: the text cell takes the brush colour.
    const bool fillsBackground =
        Brush().Style() == bsSolid && !(options & ETO_OPAQUE) && !text.isEmpty();
    const QRect background =
        fillsBackground ? QRect(x, y, widths.Width(text), metrics.height()) : QRect();
    const bool clipped = rect && (options & ETO_CLIPPED) &&
                         !(shaped && StaysInside(*shaped, background, x, y + metrics.ascent(), ToQRect(*rect)));
    // Shaped text drawn unclipped changes nothing of the painter but its pen, which it puts
    // back: the state of a batch's painter is saved for anything else.
    const bool plain = shaped && !clipped;
    if (!plain) painter.Save();
    const QPen penBefore = painter->pen();
    if (rect && (options & ETO_OPAQUE)) painter->fillRect(ToQRect(*rect), ToQColor(Brush().Color()));
    const QTransform placed = QTransform::fromTranslate(x, y).rotate(-logFont.Escapement / 10.0);
    const auto draw = [&](QPainter& p) {
      // Shaped text is upright and placed by its offset: a change of the painter's
      // transformation would make the engine prepare its pen again for every text.
      const QPoint at = shaped ? QPoint(x, y) : QPoint(0, 0);
      if (!shaped) p.setTransform(placed, true);
      if (fillsBackground) p.fillRect(QRect(at, background.size()), ToQColor(Brush().Color()));
      // The painter may hold a plain pen of the text's colour already: setting it again would
      // make the engine prepare the pen once more.
      const QColor colour = ToQColor(Font().Color());
      const QPen& pen = p.pen();
      if (pen.style() != Qt::SolidLine || pen.brush().style() != Qt::SolidPattern || pen.color() != colour)
        p.setPen(colour);
      if (shaped) {
        for (const QGlyphRun& run : shaped->runs) p.drawGlyphRun(QPointF(at.x(), at.y() + metrics.ascent()), run);
      } else if (font.pixelSize() > MaxCachedGlyphPixels) {
        // Qt keeps every glyph it draws as an image in a cache; a glyph far taller than any
        // surface would take gigabytes there, so such text is filled from its outlines.
        QPainterPath outlines;
        outlines.addText(0, metrics.ascent(), font, text);
        p.fillPath(outlines, ToQColor(Font().Color()));
      } else {
        p.setFont(font);
        p.drawText(0, metrics.ascent(), text);
      }
    };
    // Shaped text is upright on logical pixels: clipped, it is drawn on a copy of its rectangle.
    if (OnDrawn) Drawn(TextOutBounds(placed, widths, options, rect, text));
    if (!(clipped && shaped && DrawOnCopy(ToQRect(*rect), draw))) {
      if (clipped)
        painter->setClipRect(ToQRect(*rect), painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
      draw(*painter);
    }
    if (plain) painter->setPen(penBefore);
  }
  Changed();
}

void TCanvas::TextOut(int x, int y, const QString& text) {
  ExtTextOut(x, y, TextFlags(), nullptr, text);
  MoveTo(x + TextWidth(text), y);
}

void TCanvas::TextRect(const TRect& rect, int x, int y, const QString& text) {
  const unsigned options =
      TextFlags() | ETO_CLIPPED | (Brush().Style() != bsClear ? ETO_OPAQUE : 0);
  ExtTextOut(x, y, options, &rect, text);
}

// ---- DrawText ----

namespace {

struct TextLine {
  int start = 0;
  int length = 0;
};

// Ideographs, kana, Hangul and full-width forms break between any two characters.
bool IsCjk(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xAC00 && u <= 0xD7AF) ||
         (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) ||
         (u >= 0xFF00 && u <= 0xFFEF) || c.isSurrogate();
}

bool CanBreakBefore(const QString& text, int i) {
  const QChar before = text[i - 1], after = text[i];
  if (after.isLowSurrogate()) return false;  // never inside a surrogate pair
  return before == u' ' || after == u' ' || IsCjk(before) || IsCjk(after);
}

int TrimmedEnd(const QString& text, int start, int end) {
  while (end > start && text[end - 1] == u' ') --end;
  return end;
}

// The end of the longest start of text[pos, end) no wider than width. A longer start is never
// narrower, so the search tries where the characters' own advances end the line and its
// neighbour, and halves what is left between them only when kerning moved the end further.
int LongestFit(const QString& text, int pos, int end, int width, TextWidths& widths) {
  int guess = pos;
  for (int run = 0; guess < end && run + widths.CharWidth(text[guess]) <= width; ++guess)
    run += widths.CharWidth(text[guess]);
  int fitEnd = pos, last = end;
  const auto probe = [&](int i) {
    if (i <= fitEnd || i > last) return;
    if (widths.Width(text.mid(pos, TrimmedEnd(text, pos, i) - pos)) <= width) {
      fitEnd = i;
    } else {
      last = i - 1;
    }
  };
  probe(guess);
  probe(fitEnd == guess ? guess + 1 : guess - 1);
  while (fitEnd < last) probe(fitEnd + (last - fitEnd + 1) / 2);
  return fitEnd;
}

// Breaks text[start, end) into lines no wider than width: at spaces, between CJK characters,
// and inside a word only when the word alone is wider than the line.
void WrapParagraph(const QString& text, int start, int end, int width, TextWidths& widths,
                   std::vector<TextLine>& lines) {
  int pos = start;
  do {
    const int fitEnd = LongestFit(text, pos, end, width, widths);
    int lastBreak = fitEnd;
    while (lastBreak > pos && lastBreak != end && !CanBreakBefore(text, lastBreak)) --lastBreak;
    int next;
    if (fitEnd == end) {
      next = end;
    } else if (lastBreak > pos) {
      next = lastBreak;
    } else {
      next = std::max(fitEnd, pos + 1);  // a word wider than the line breaks by character
      if (text[next - 1].isHighSurrogate() && next < end) ++next;
    }
    lines.push_back({pos, TrimmedEnd(text, pos, next) - pos});
    pos = next;
    if (pos < end) {
      while (pos < end && text[pos] == u' ') ++pos;
    }
  } while (pos < end);
}

std::vector<TextLine> LayoutLines(const QString& text, int width, unsigned format,
                                  TextWidths& widths) {
  std::vector<TextLine> lines;
  if (format & DT_SINGLELINE) {
    lines.push_back({0, int(text.size())});
    return lines;
  }
  int start = 0;
  while (true) {
    int end = start;
    while (end < text.size() && text[end] != u'\n' && text[end] != u'\r') ++end;
    if ((format & DT_WORDBREAK) && end > start) {
      WrapParagraph(text, start, end, width, widths, lines);
    } else {
      lines.push_back({start, end - start});
    }
    if (end >= text.size()) break;
    start = end + ((text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ? 2 : 1);
  }
  return lines;
}

// Removes the "&" prefixes: "&&" is a literal "&", "&x" underlines x (the last one counts).
QString StripPrefixes(const QString& text, int& underlined) {
  QString plain;
  underlined = -1;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != u'&') underlined = int(plain.size());
    }
    plain += text[i];
  }
  return plain;
}

void UnderlineCharacter(TCanvas& dc, int x, int y, const QString& c, unsigned options,
                        const TRect& rect) {
  const std::optional<TLogFont> selected =
      dc.SelectedLogFont() ? std::optional<TLogFont>(*dc.SelectedLogFont()) : std::nullopt;
  TLogFont underlined = dc.CurrentLogFont();
  underlined.Underline = true;
  const TBrushStyle brushStyle = dc.Brush().Style();
  dc.Brush().SetStyle(bsClear);
  dc.SelectLogFont(&underlined);
  dc.ExtTextOut(x, y, options, &rect, c);
  dc.SelectLogFont(selected ? &*selected : nullptr);
  dc.Brush().SetStyle(brushStyle);
}

}  // namespace

std::vector<QString> DrawTextLines(TCanvas* dc, const QString& text, int width, unsigned format) {
  std::vector<QString> result;
  if (!dc) return result;
  int underlined = -1;
  const QString plain = (format & DT_NOPREFIX) ? text : StripPrefixes(text, underlined);
  TextWidths widths(LogFontToQFont(dc->CurrentLogFont()));
  for (const TextLine& line : LayoutLines(plain, width, format, widths)) {
    result.push_back(plain.mid(line.start, line.length));
  }
  return result;
}

std::vector<int> DrawTextLineStarts(TCanvas* dc, const QString& text, int width, unsigned format) {
  std::vector<int> starts;
  if (!dc) return starts;
  TextWidths widths(LogFontToQFont(dc->CurrentLogFont()));
  for (const TextLine& line : LayoutLines(text, width, format, widths)) starts.push_back(line.start);
  return starts;
}

int DrawText(TCanvas* dc, const QString& text, TRect& rect, unsigned format) {
  if (!dc) return 0;
  int underlined = -1;
  const QString plain = (format & DT_NOPREFIX) ? text : StripPrefixes(text, underlined);
  TextWidths widths(LogFontToQFont(dc->CurrentLogFont()));
  const QFontMetrics& metrics = widths.Metrics();
  const int lineHeight = metrics.height();
  const auto lines = LayoutLines(plain, rect.Width(), format, widths);
  const int textHeight = int(lines.size()) * lineHeight;

  if (format & DT_CALCRECT) {
    if (!(format & DT_WORDBREAK) || lines.size() == 1) {
      int widest = 0;
      for (const TextLine& line : lines) {
        widest = std::max(widest, widths.Width(plain.mid(line.start, line.length)));
      }
      rect.Right = rect.Left + widest;
    }
    rect.Bottom = rect.Top + textHeight;
    return textHeight;
  }

  int y = rect.Top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) y = rect.Top + (rect.Height() - lineHeight) / 2;
    if (format & DT_BOTTOM) y = rect.Bottom - lineHeight;
  }
  const unsigned options = (format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
  int drawn = 0;
  for (const TextLine& line : lines) {
    // An edit control shows no partly visible line below the first.
    if ((format & DT_EDITCONTROL) && drawn > 0 && y + lineHeight > rect.Bottom) break;
    const QString part = plain.mid(line.start, line.length);
    const int width = widths.Width(part);
    int x = rect.Left;
    if (format & DT_CENTER) x = rect.Left + (rect.Width() - width) / 2;
    if (format & DT_RIGHT) x = rect.Right - width;
    dc->ExtTextOut(x, y, options, &rect, part);
    if (underlined >= line.start && underlined < line.start + line.length) {
      const int offset = metrics.horizontalAdvance(part.left(underlined - line.start));
      UnderlineCharacter(*dc, x + offset, y, plain.mid(underlined, 1), options, rect);
    }
    y += lineHeight;
    ++drawn;
  }
  return drawn * lineHeight;
}

}  // namespace qel
