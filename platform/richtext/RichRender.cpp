#include "platform/richtext/RichRender.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QUrl>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextCursor>
#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextList>
#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "platform/drawing/Canvas.h"
#include "platform/drawing/Fonts.h"
#include "platform/drawing/QtBridge.h"
#include "platform/richtext/CharEffects.h"
#include "platform/richtext/RichText.h"

namespace qel {

namespace {

// Lines that end this close below a rectangle's edge still count as inside (layout rounding).
constexpr double FitTolerance = 0.01;
// The most pixels one rendering draws (a page at 600 dpi is about 35 million).
constexpr qint64 MaxRenderPixels = 64 * 1024 * 1024;

// The lines of the laid-out document from the one holding start, cut where they stop fitting.
struct LineSpan {
  double top = 0;     // document y where the first line's space starts
  double bottom = 0;  // document y where the last taken line ends
  int next = 0;       // the first position not taken
};

// The top of a line; the first line of a paragraph owns the space before the paragraph.
double LineTop(const QTextBlock& block, const QTextLine& line) {
  const double y = block.layout()->position().y() + line.y();
  return line.lineNumber() == 0 ? y - block.blockFormat().topMargin() : y;
}

// The height a line takes under its paragraph's line spacing.
double LineAdvance(const QTextBlockFormat& format, const QTextLine& line) {
  switch (format.lineHeightType()) {
    case QTextBlockFormat::MinimumHeight: return std::max(format.lineHeight(), line.height());
    case QTextBlockFormat::FixedHeight: return format.lineHeight();
    case QTextBlockFormat::ProportionalHeight: return line.height() * format.lineHeight() / 100;
    case QTextBlockFormat::LineDistanceHeight: return line.height() + format.lineHeight();
    default: return line.height();
  }
}

LineSpan TakeLines(const QTextDocument& document, int start, int end, double height) {
  document.documentLayout()->documentSize();  // lays out what is not laid out yet
  LineSpan span;
  span.next = end;
  bool first = true;
  for (QTextBlock block = document.findBlock(start); block.isValid(); block = block.next()) {
    const QTextLayout* layout = block.layout();
    for (int i = 0; i < layout->lineCount(); ++i) {
      const QTextLine line = layout->lineAt(i);
      const int lineStart = block.position() + line.textStart();
      const int lineEnd = lineStart + std::max(line.textLength(), 1);
      if (lineEnd <= start) continue;
      if (lineStart >= end) return span;
      const double top = LineTop(block, line);
      const double bottom = layout->position().y() + line.y() + LineAdvance(block.blockFormat(), line);
      if (first) {
        span.top = top;
        first = false;
      } else if (bottom - span.top > height + FitTolerance) {
        span.next = std::max(lineStart, start);
        return span;
      }
      span.bottom = bottom;
    }
  }
  return span;
}

// All lines of the text, as TakeLines takes them from the start without a limit: from the first
// line to the last one that starts before the text's end (an empty last paragraph has none).
// Only the two ends are looked at, so measuring a long text costs no walk over its lines.
LineSpan WholeText(const QTextDocument& document) {
  document.documentLayout()->documentSize();  // lays out what is not laid out yet
  const int end = std::max(RichTextLength(document), 1);
  LineSpan span;
  span.next = end;
  QTextBlock first = document.begin();
  while (first.isValid() && first.layout()->lineCount() == 0) first = first.next();
  if (!first.isValid()) return span;
  span.top = LineTop(first, first.layout()->lineAt(0));
  for (QTextBlock block = document.lastBlock(); block.isValid(); block = block.previous()) {
    const QTextLayout* layout = block.layout();
    for (int i = layout->lineCount() - 1; i >= 0; --i) {
      const QTextLine line = layout->lineAt(i);
      if (block.position() + line.textStart() >= end) continue;
      span.bottom = layout->position().y() + line.y() + LineAdvance(block.blockFormat(), line);
      return span;
    }
  }
  return span;
}

// Where a document pixel lands on the device.
struct DeviceMap {
  QRect device;
  double scaleX, scaleY, top;
  int X(double x) const { return device.left() + int(std::lround(x * scaleX)); }
  int Y(double y) const { return device.top() + int(std::lround((y - top) * scaleY)); }
};

// One run of a line as text on the canvas: its font at the device's scale, its background,
// and its baseline on the line's (raised or lowered for super- and subscript).
void DrawRun(TCanvas& canvas, const DeviceMap& map, const QTextCharFormat& format, const QString& text, double x,
             double baseline, double lineTop, double lineHeight, double width) {
  const double points = format.fontPointSize() > 0 ? format.fontPointSize() : 9;
  double size = points * 96 / 72;
  if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript) {
    baseline -= size / 3;
    size = size * 2 / 3;
  } else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript) {
    baseline += size / 5;
    size = size * 2 / 3;
  }
  if (format.background().style() != Qt::NoBrush) {
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(QRgbToColor(format.background().color().rgb()));
    canvas.FillRect(TRect{map.X(x), map.Y(lineTop), map.X(x + width), map.Y(lineTop + lineHeight)});
  }
  const QStringList families = format.fontFamilies().toStringList();
  TFont& font = canvas.Font();
  font.SetName(families.isEmpty() ? QStringLiteral("Arial") : families.first());
  font.SetHeight(-std::max(1, int(std::lround(size * map.scaleY))));
  TFontStyles style = 0;
  if (format.fontWeight() >= QFont::Bold) style |= FontStyleBit(fsBold);
  if (format.fontItalic()) style |= FontStyleBit(fsItalic);
  if (format.underlineStyle() != QTextCharFormat::NoUnderline || format.fontUnderline()) style |= FontStyleBit(fsUnderline);
  if (format.fontStrikeOut()) style |= FontStyleBit(fsStrikeOut);
  font.SetStyle(style);
  font.SetColor(format.foreground().style() == Qt::NoBrush ? clBlack : QRgbToColor(format.foreground().color().rgb()));
  canvas.Brush().SetStyle(bsClear);
  QFont qfont(SubstituteFontName(font.Name()));
  qfont.setPixelSize(std::max(1, -font.Height()));
  const double ascent = QFontMetricsF(qfont).ascent();
  canvas.ExtTextOut(map.X(x), map.Y(baseline) - int(std::lround(ascent)), 0, nullptr, text);
}

// A picture standing in the text, its bottom on the base line, at the size the text gives it.
void DrawInlineImage(QTextDocument& document, TCanvas& canvas, const DeviceMap& map, const QTextImageFormat& format,
                     double x, double baseline) {
  const QVariant resource = document.resource(QTextDocument::ImageResource, QUrl(format.name()));
  const QImage image = resource.typeId() == QMetaType::QPixmap ? resource.value<QPixmap>().toImage()
                                                               : resource.value<QImage>();
  if (image.isNull()) return;
  const double width = format.width() > 0 ? format.width() : image.width();
  const double height = format.height() > 0 ? format.height() : image.height();
  canvas.AlphaBlendImage(TRect{map.X(x), map.Y(baseline - height), map.X(x + width), map.Y(baseline)},
                         image.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                         TRect{0, 0, image.width(), image.height()});
}

// Draws the lines of the document's part from y = top (document pixels) within height as text
// runs and pictures through the canvas's calls, for a canvas without pixels (a printer's page,
// a recording): what it prints stays text that can be searched and copied.
void DrawDocumentAsText(QTextDocument& document, TCanvas& canvas, const DeviceMap& map, double height) {
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const QTextLayout* layout = block.layout();
    const QPointF origin = layout->position();
    for (int i = 0; i < layout->lineCount(); ++i) {
      const QTextLine line = layout->lineAt(i);
      const double lineTop = origin.y() + line.y();
      if (lineTop + line.height() <= map.top + FitTolerance || lineTop >= map.top + height - FitTolerance) continue;
      const double baseline = lineTop + line.ascent();
      if (i == 0 && block.textList()) {
        // The bullet or number, left of the paragraph's first line.
        const QString marker = block.textList()->format().style() == QTextListFormat::ListDisc
                                   ? QStringLiteral("\u2022")
                                   : block.textList()->itemText(block);
        DrawRun(canvas, map, block.charFormat(), marker, origin.x() + line.x() - 12, baseline, lineTop, line.height(), 0);
      }
      const int lineStart = line.textStart();
      const int lineEnd = lineStart + line.textLength();
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const int from = std::max(fragment.position() - block.position(), lineStart);
        const int to = std::min(fragment.position() - block.position() + fragment.length(), lineEnd);
        const QTextCharFormat format = fragment.charFormat();
        // Hidden text is not printed; raised and lowered text stands off the base line.
        if (from >= to || (ExtraEffectsOf(format) & CFE_HIDDEN)) continue;
        const double x = origin.x() + line.cursorToX(from);
        if (format.isImageFormat()) {
          DrawInlineImage(document, canvas, map, format.toImageFormat(), x, baseline);
          continue;
        }
        QString text = block.text().mid(from, to - from);
        text.replace(QChar::LineSeparator, u' ');
        const double shifted = baseline - TwipsToPixels(format.intProperty(OffsetProperty));
        DrawRun(canvas, map, format, text, x, shifted, lineTop, line.height(), line.cursorToX(to) - line.cursorToX(from));
      }
    }
  }
}

// Draws the document's part from y = top (document pixels) clipped to height, into the device
// rectangle of canvas at scale, over what the canvas holds there. Only the part of the rectangle
// where drawing can land is rendered, so a huge rectangle costs no more than the canvas.
void DrawDocument(QTextDocument& document, TCanvas& canvas, const QRect& device, double scaleX, double scaleY,
                  double top, double height, QAbstractTextDocumentLayout::PaintContext context) {
  if (!canvas.Surface()) {
    DrawDocumentAsText(document, canvas, DeviceMap{device, scaleX, scaleY, top}, height);
    return;
  }
  const TRect clip = canvas.ClipRect();
  const QRect visible = clip.Width() > 0 && clip.Height() > 0 ? device & ToQRect(clip) : device;
  if (visible.isEmpty() || qint64(visible.width()) * visible.height() > MaxRenderPixels) return;
  QImage image(visible.size(), QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return;
  image.fill(Qt::transparent);
  const int dotsPerMeter = qRound(96 / 0.0254);
  image.setDotsPerMeterX(dotsPerMeter);
  image.setDotsPerMeterY(dotsPerMeter);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, !DrawingTestMode());
    painter.setRenderHint(QPainter::TextAntialiasing, !DrawingTestMode());
    painter.translate(device.left() - visible.left(), device.top() - visible.top());
    painter.scale(scaleX, scaleY);
    painter.translate(0, -top);
    const QRectF shown(0, top, document.textWidth(), height);
    painter.setClipRect(shown);
    context.clip = shown;
    context.palette.setColor(QPalette::Text, Qt::black);
    document.documentLayout()->draw(&painter, context);
  }
  canvas.AlphaBlendImage(FromQRect(visible), image, TRect{0, 0, visible.width(), visible.height()});
}

// A device pixel of a twips coordinate, kept where rectangle sizes cannot overflow.
int DevicePixel(int twips, int dpi) {
  constexpr qint64 limit = 1 << 28;
  return int(std::clamp<qint64>(qint64(twips) * dpi / TwipsPerInch, -limit, limit));
}

void PaintLines(QTextDocument& document, const LineSpan& span, TCanvas& canvas, const TRect& rc) {
  const int dpiX = std::max(canvas.DeviceCaps(LOGPIXELSX), 1);
  const int dpiY = std::max(canvas.DeviceCaps(LOGPIXELSY), 1);
  const int left = DevicePixel(rc.Left, dpiX);
  const int top = DevicePixel(rc.Top, dpiY);
  const QRect device(QPoint(left, top), QPoint(DevicePixel(rc.Right, dpiX) - 1, DevicePixel(rc.Bottom, dpiY) - 1));
  DrawDocument(document, canvas, device, dpiX / 96.0, dpiY / 96.0, span.top, span.bottom - span.top, {});
}

}  // namespace

FORMATRANGE CanvasFormatRange(TCanvas* Canvas, const TRect& R) {
  const int ppiX = std::max(Canvas->DeviceCaps(LOGPIXELSX), 1);
  const int ppiY = std::max(Canvas->DeviceCaps(LOGPIXELSY), 1);
  const auto twips = [](int pixels, int ppi) { return int(qint64(pixels) * TwipsPerInch / ppi); };
  FORMATRANGE range;
  range.hdc = Canvas;
  range.hdcTarget = Canvas;
  range.rc = TRect(twips(R.Left, ppiX), twips(R.Top, ppiY), twips(R.Right, ppiX), twips(R.Bottom, ppiY));
  range.rcPage = range.rc;
  return range;
}

int RichTextLength(const QTextDocument& document) { return std::max(document.characterCount() - 1, 0); }

void LayoutRichDocument(QTextDocument& document, int width, bool wrap) {
  QTextOption option = document.defaultTextOption();
  const auto mode = wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap;
  if (option.wrapMode() != mode) {
    option.setWrapMode(mode);
    document.setDefaultTextOption(option);
  }
  if (document.textWidth() != std::max(width, 1)) document.setTextWidth(std::max(width, 1));
}

int FormatRange(QTextDocument& document, const FORMATRANGE& range, bool render, bool wrap) {
  const int length = RichTextLength(document);
  const int start = std::clamp(range.chrg.cpMin, 0, length);
  const int end = range.chrg.cpMax < 0 ? length : std::clamp(range.chrg.cpMax, start, length);
  if (start >= end) return -1;
  // Twips of the rectangle are pixels of the 96 dpi layout, 15 to one.
  LayoutRichDocument(document, int((qint64(range.rc.Right) - range.rc.Left) / TwipsPerPixel), wrap);
  const LineSpan span = TakeLines(document, start, end, (double(range.rc.Bottom) - range.rc.Top) / TwipsPerPixel);
  if (render && range.hdc) PaintLines(document, span, *range.hdc, range.rc);
  return span.next;
}

int MeasureRichHeight(QTextDocument& document, int width, bool wrap) {
  LayoutRichDocument(document, width, wrap);
  const LineSpan span = WholeText(document);
  return int(std::min(std::ceil(span.bottom - span.top - FitTolerance), double(INT_MAX)));
}

}  // namespace qel

namespace qel {

void DrawRichView(QTextDocument& document, TCanvas& canvas, const TRect& client, bool wrap, const TRichView& view) {
  // Hidden text takes no room, but Qt still draws its glyphs where it stands: a copy of the
  // document with that text transparent is drawn instead.
  std::unique_ptr<QTextDocument> copy;
  if (!view.hidden.empty()) {
    copy.reset(document.clone());
    PrepareRichDocument(*copy);
    QTextCharFormat invisible;
    invisible.setForeground(Qt::transparent);
    invisible.setBackground(Qt::transparent);
    invisible.setFontUnderline(false);
    invisible.setFontStrikeOut(false);
    for (const auto& [start, end] : view.hidden) {
      QTextCursor run(copy.get());
      run.setPosition(start);
      run.setPosition(end, QTextCursor::KeepAnchor);
      run.mergeCharFormat(invisible);
    }
  }
  QTextDocument& shown = copy ? *copy : document;
  LayoutRichDocument(shown, client.Width(), wrap);
  QAbstractTextDocumentLayout::PaintContext context;
  context.cursorPosition = view.caret;
  // Later ranges are drawn over earlier ones: the selection over links.
  const auto add = [&](int start, int end, const QTextCharFormat& format) {
    QAbstractTextDocumentLayout::Selection selection;
    selection.cursor = QTextCursor(&shown);
    selection.cursor.setPosition(start);
    selection.cursor.setPosition(end, QTextCursor::KeepAnchor);
    selection.format = format;
    context.selections.append(selection);
  };
  QTextCharFormat link;
  link.setForeground(ToQColor(clBlue));
  link.setFontUnderline(true);
  for (const auto& [start, end] : view.links) add(start, end, link);
  if (view.selEnd > view.selStart) {
    QTextCharFormat selected;
    selected.setBackground(ToQColor(view.selectionColor));
    selected.setForeground(ToQColor(view.selectionTextColor));
    add(view.selStart, view.selEnd, selected);
  }
  DrawDocument(shown, canvas, ToQRect(client), 1, 1, view.scrollY, client.Height(), context);
}

}  // namespace qel
