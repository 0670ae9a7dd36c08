#pragma once
// The canvas of a printer page: every drawing call goes to a painter on the print device (a
// PDF writer or a system printer) as vector drawing, text as text. Coordinates are printer
// pixels. Without a painter (outside a document, or a document the user cancelled) it draws
// nothing and measures as any canvas.
#include <QFont>
#include <QHash>
#include <QLineF>
#include <QPen>
#include <QRegion>
#include <functional>
#include <optional>
#include <vector>

#include "platform/drawing/Canvas.h"

class QFontMetrics;
class QGradient;
class QPainter;

namespace qel {

class TPrinterCanvas : public TCanvas {
 public:
  // The page's geometry: its size in printer pixels and the printer's resolution.
  void SetPage(TSize Pixels, int Dpi);
  // The painter that draws the current page, or nullptr.
  void SetPainter(QPainter* Painter);
  // Monochrome: every colour, picture and gradient goes to the page in its shade of grey.
  void SetMonochrome(bool Value) { monochrome_ = Value; }
  // Draws the lines that wait to go to the page together (see LineTo); before a page ends.
  void FlushLines();

  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void FillRect(const TRect& rect) override;
  void FrameRect(const TRect& rect) override;
  void Rectangle(int x1, int y1, int x2, int y2) override;
  void RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) override;
  void Ellipse(int x1, int y1, int x2, int y2) override;
  void Polygon(const std::vector<TPoint>& points) override;
  TColor Pixel(int x, int y) const override;
  void SetPixel(int x, int y, TColor color) override;
  void DrawImage(const TRect& dest, const QImage& image, const TRect& source,
                 TCopyMode rop) override;
  void AlphaBlendImage(const TRect& dest, const QImage& image, const TRect& source) override;
  // Fills rect with a gradient given in printer pixels: drawn as a gradient (in a PDF, a
  // shading), not as a picture of one.
  void FillGradient(const TRect& rect, const QGradient& gradient);
  void DrawMaskedImage(const TRect& dest, const QImage& image, const TRect& source,
                       const QImage& mask) override;
  void ExtTextOut(int x, int y, unsigned options, const TRect* rect, const QString& text) override;
  int SelectClipRgn(const TRegion* region) override;
  int IntersectClipRect(const TRect& rect) override;
  int ExcludeClipRect(const TRect& rect) override;
  int DeviceCaps(int index) const override;

 private:
  // Runs Draw on the painter, its drawing held within the canvas's clip and, when given, Also.
  // Bounds is all that Draw may touch, in page pixels: a clip that holds it changes nothing, so
  // the painter's clip is replaced only when Bounds reaches outside the clip it has or the one it
  // should have. The painter keeps pen, brush and font from one drawing to the next, so the
  // page states each once where it changes: a PDF writes out every state a painter takes anew.
  // Lines drawn one after another in one pen wait and go to the page as one path (JoinsLines):
  // whatever else is drawn, or a change of the painter's clip, draws them first.
  void Paint(const QRect& Bounds, const std::function<void(QPainter&)>& Draw, const QRect* Also = nullptr,
             bool JoinsLines = false);
  void UsePen(const QPen& Pen);
  void UseBrush(const QBrush& Brush);
  QPen CurrentQPen() const;
  QBrush CurrentQBrush() const;
  // The pen's width beyond a line's path, rounded up, for the bounds of what it draws.
  int PenReach() const;
  int ClipKind() const;
  QRegion PageRegion() const;
  QColor Ink(TColor Color) const;
  QImage Inked(const QImage& Image) const;
  // The box of a text's glyphs in Font from its origin, measured once a text: a page repeats
  // its texts (the digits of ledgers, the words of a column).
  QRect InkOf(const QFont& Font, const QFontMetrics& Metrics, const QString& Text);

  bool monochrome_ = false;

  QPainter* painter_ = nullptr;
  TSize pixels_{0, 0};
  int dpi_ = 600;
  std::optional<QRegion> clip_;
  // The clip the painter holds; none for the whole page.
  std::optional<QRegion> painterClip_;
  // The font last put on the painter.
  std::optional<QFont> painterFont_;
  // The lines waiting to be drawn, and their pen.
  std::vector<QLineF> lines_;
  QPen linesPen_;
  // The boxes of the glyphs of texts in inkFont_, at most MostInks.
  static constexpr qsizetype MostInks = 4096;
  std::optional<QFont> inkFont_;
  QHash<QString, QRect> inks_;
};

}  // namespace qel
