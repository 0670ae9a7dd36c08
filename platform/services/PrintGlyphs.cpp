// The pictures of the print preview and the print dialog, drawn by our own code: toolbar
// glyphs on a white key background, the collation pictures on silver (their key colour), the
// printer glyph on teal, and the magnifier cursors.
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include "platform/services/PrintGlyphs.h"
#include "platform/services/Resources.h"

namespace qel {

namespace {

// Written as 0xRRGGBB; the RGB32 images they fill ignore the top byte.
constexpr QRgb Olive = 0x808000, Silver = 0xC0C0C0;

QImage Blank(int W, int H, QRgb Key) {
  QImage image(W, H, QImage::Format_RGB32);
  // A new QImage holds undefined pixels, so the fill is needed even where drawing covers much of
  // the picture.
  image.fill(Key);
  return image;
}

// A 20 x 18 glyph drawn by Draw on white.
QImage Glyph(const std::function<void(QPainter&)>& Draw) {
  QImage image = Blank(20, 18, 0xFFFFFF);
  QPainter p(&image);
  Draw(p);
  return image;
}

// Draws a lens with its top left at (X, Y) and a handle down to (X + 13, Y + 13). In a 20 x 18
// glyph (6, 4) is therefore the furthest it can go: the handle then ends at (19, 17), the last
// pixel.
void Magnifier(QPainter& p, int X, int Y, int Sign) {
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(QColor(0xE0, 0xF0, 0xFF));
  p.drawEllipse(X, Y, 9, 9);
  p.fillRect(X + 3, Y + 4, 4, 1, Qt::black);
  // The horizontal bar is there for every Sign; a positive one adds the upright that makes it a
  // plus.
  if (Sign > 0) p.fillRect(X + 4, Y + 3, 1, 4, Qt::black);
  p.setPen(QPen(Qt::black, 2));
  p.drawLine(X + 9, Y + 9, X + 13, Y + 13);
}

// Arrows of the page buttons: Count triangles pointing Dir (-1 back, 1 forth), with a bar at
// the end when Bar.
QImage PageArrow(int Dir, bool Bar) {
  // Back, the triangle has its base at x = 13 and its point at x = 8; forth, its base is at 7 and
  // its point at 12.
  return Glyph([=](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    const int cx = 10;
    if (Dir < 0)
      p.drawPolygon(QPolygon({QPoint(cx + 3, 4), QPoint(cx + 3, 14), QPoint(cx - 2, 9)}));
    else
      p.drawPolygon(QPolygon({QPoint(cx - 3, 4), QPoint(cx - 3, 14), QPoint(cx + 2, 9)}));
    // The bar stands beyond the point, at x = 5 and 6 for back or 13 and 14 for forth, and spans
    // the triangle's height, rows 4 to 14.
    if (Bar) p.fillRect(Dir < 0 ? cx - 5 : cx + 3, 4, 2, 11, Qt::black);
  });
}

// The white fill hides whatever lies behind, which is what makes overlapping sheets look stacked.
// The one-pixel outline makes the sheet cover W + 1 by H + 1 pixels.
void Sheet(QPainter& p, int X, int Y, int W, int H, const QString& Number) {
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  p.drawRect(X, Y, W, H);
  p.setFont(QFont(QStringLiteral("Arial"), 9, QFont::Bold));
  p.drawText(QRect(X, Y, W, H), Qt::AlignCenter, Number);
}

// Two copies of three pages: in order per copy (collated), or each page twice.
QImage Collation(bool Collate) {
  QImage image = Collate ? Blank(74, 53, Silver) : Blank(92, 40, Silver);
  QPainter p(&image);
  const QString pages = Collate ? QStringLiteral("123123") : QStringLiteral("112233");
  for (int i = 0; i < 6; ++i) {
    // For i = 4, collated gives group 1, place 1 and so the "2" at (46, 20); uncollated gives
    // group 2, place 0 and the "3" at (64, 16).
    const int group = Collate ? i / 3 : i / 2, inGroup = Collate ? i % 3 : i % 2;
    const int x = Collate ? group * 38 + inGroup * 8 : group * 32 + inGroup * 8;
    // Each further sheet of a group sits 8 pixels right of and above the one before and is painted
    // over it, so the last page of a group lies on top.
    const int y = Collate ? 20 - inGroup * 8 + 8 : 16 - inGroup * 8;
    Sheet(p, x, y, 20, 24, pages.mid(i, 1));
  }
  return image;
}

QImage PrinterGlyph() {
  QImage image = Blank(18, 16, Olive);
  QPainter p(&image);
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  p.drawRect(4, 1, 9, 6);
  p.setBrush(QColor(0xC0, 0xC0, 0xC0));
  // Drawn after the paper, so that the body covers the paper's lower edge and the sheet seems to
  // stick out of the printer.
  p.drawRect(1, 6, 15, 7);
  p.fillRect(12, 8, 2, 1, Qt::green);
  return image;
}

// Draws into the caller's image instead of making one, and returns the hot spot.
TPoint MagnifierCursor(QImage& Image, int Sign) {
  QPainter p(&Image);
  p.setRenderHint(QPainter::Antialiasing, false);
  // A wide white ring and handle go down first. What the thinner black strokes leave of them forms
  // a light rim, which keeps the cursor visible on dark ground.
  p.setPen(QPen(Qt::white, 3));
  p.drawEllipse(2, 2, 14, 14);
  p.drawLine(15, 15, 22, 22);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::white);
  p.drawEllipse(2, 2, 14, 14);
  p.fillRect(6, 9, 7, 1, Qt::black);
  if (Sign > 0) p.fillRect(9, 6, 1, 7, Qt::black);
  p.setPen(QPen(Qt::black, 2));
  p.drawLine(15, 15, 22, 22);
  // The centre of the lens, whose circle runs from 2 to 16 both ways.
  return {9, 9};
}

}  // namespace

void RegisterPrintResources() {
  // This one name stands for the whole group: once it is registered, under whatever picture, none
  // of the others are added. What is registered below are functions, so nothing is drawn until a
  // picture is loaded.
  if (HasBitmapResource(QStringLiteral("PreviewZoom"))) return;
  RegisterBitmapResource(QStringLiteral("PreviewZoom"), [] { return Glyph([](QPainter& p) { Magnifier(p, 2, 1, 1); }); });
  RegisterBitmapResource(QStringLiteral("PreviewMagnifier"), [] {
    return Glyph([](QPainter& p) {
      p.setPen(Qt::black);
      p.setBrush(Qt::white);
      p.drawRect(1, 1, 11, 15);
      // Drawn after the sheet, so that the lens lies over it; Sign 0 leaves out the upright.
      Magnifier(p, 6, 4, 0);
    });
  });
  RegisterBitmapResource(QStringLiteral("PreviewPrint"), [] {
    return Glyph([](QPainter& p) {
      p.setPen(Qt::black);
      p.setBrush(Qt::white);
      p.drawRect(5, 1, 9, 7);
      p.setBrush(QColor(0xC0, 0xC0, 0xC0));
      p.drawRect(1, 7, 17, 8);
      p.fillRect(14, 9, 2, 2, Qt::green);
    });
  });
  RegisterBitmapResource(QStringLiteral("PreviewPageSetup"), [] {
    return Glyph([](QPainter& p) {
      p.setPen(Qt::black);
      p.setBrush(Qt::white);
      p.drawRect(3, 1, 12, 15);
      // The dotted frame runs two pixels inside the sheet's outline on each side: 5 to 13 within 3
      // to 15 across, 3 to 14 within 1 to 16 down.
      p.setPen(QPen(Qt::gray, 1, Qt::DotLine));
      p.drawRect(5, 3, 8, 11);
    });
  });
  RegisterBitmapResource(QStringLiteral("PreviewFirst"), [] { return PageArrow(-1, true); });
  RegisterBitmapResource(QStringLiteral("PreviewPrior"), [] { return PageArrow(-1, false); });
  RegisterBitmapResource(QStringLiteral("PreviewNext"), [] { return PageArrow(1, false); });
  RegisterBitmapResource(QStringLiteral("PreviewLast"), [] { return PageArrow(1, true); });
  RegisterBitmapResource(QStringLiteral("PreviewExit"), [] {
    return Glyph([](QPainter& p) {
      p.setPen(Qt::black);
      p.setBrush(QColor(0x80, 0x40, 0x00));
      p.drawRect(4, 1, 10, 15);
      p.fillRect(11, 8, 2, 2, Qt::yellow);
    });
  });
  RegisterBitmapResource(QStringLiteral("PrintCollate"), [] { return Collation(true); });
  RegisterBitmapResource(QStringLiteral("PrintNonCollate"), [] { return Collation(false); });
  RegisterBitmapResource(QStringLiteral("PrinterGlyph"), PrinterGlyph);
  RegisterCursorResource(QStringLiteral("ZoomIn"), [](QImage& Image) { return MagnifierCursor(Image, 1); });
  RegisterCursorResource(QStringLiteral("ZoomOut"), [](QImage& Image) { return MagnifierCursor(Image, -1); });
}

}  // namespace qel
