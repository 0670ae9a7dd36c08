// The style samples: each picture shows what its value draws, black on the white key colour.
#include "platform/services/StyleSamples.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <functional>

#include "platform/drawing/QtBridge.h"
#include "platform/services/Resources.h"

namespace qel {

namespace {

using TPainting = std::function<void(QPainter&)>;

// Each picture gets a fresh painter with a thin black pen and no brush, so paintings that only
// draw lines need no setup, and pen or brush changes in one picture never reach another.
QImage Sample(int W, int H, const TPainting& Paint) {
  QImage image(W, H, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setPen(Qt::black);
  Paint(p);
  return image;
}

void Register(const char* Name, int W, int H, TPainting Paint) {
  // The name is copied into a QString at once, while the lambda keeps its own copy of Paint and
  // the size. Callers may therefore pass entries of local tables, which are gone by the time the
  // picture is loaded and drawn.
  RegisterBitmapResource(QString::fromLatin1(Name), [=] { return Sample(W, H, Paint); });
}

// A line across the pen sample; psClear draws nothing, psInsideFrame a solid line.
void PenSamples() {
  const struct {
    const char* Name;
    Qt::PenStyle Style;
  } pens[] = {{"psSolid", Qt::SolidLine},     {"psDash", Qt::DashLine},
              {"psDot", Qt::DotLine},         {"psDashDot", Qt::DashDotLine},
              {"psDashDotDot", Qt::DashDotDotLine}, {"psClear", Qt::NoPen},
              {"psInsideFrame", Qt::SolidLine}};
  for (const auto& pen : pens)
    Register(pen.Name, 44, 12, [style = pen.Style](QPainter& p) {
      // Flat caps end each dash where the pattern ends it; Qt's default square caps would reach
      // into the gaps.
      p.setPen(QPen(Qt::black, 1, style, Qt::FlatCap));
      p.drawLine(2, 6, 41, 6);
    });
}

// A box with its diagonal; the pixel (3, 2) stays the key colour.
void DirectionSamples() {
  auto box = [](bool Down) {
    // Down is captured by value because the painting runs long after box has returned.
    return [Down](QPainter& p) {
      // The outline runs from 4 to 16 both ways, so the diagonals below go exactly from corner to
      // corner.
      p.drawRect(4, 4, 12, 12);
      if (Down)
        p.drawLine(4, 4, 16, 16);
      else
        p.drawLine(4, 16, 16, 4);
    };
  };
  Register("bdDown", 18, 18, box(true));
  Register("bdUp", 18, 18, box(false));
}

// A framed square filled with the pattern; the pixel (1, 0) stays the key colour.
void BrushSamples() {
  // The hatches come from the canvas's own table, so that a sample shows what the canvas draws.
  const struct {
    const char* Name;
    Qt::BrushStyle Style;
  } brushes[] = {{"bsSolid", Qt::SolidPattern},
                 {"bsClear", Qt::NoBrush},
                 {"bsHorizontal", QtHatchStyle(bsHorizontal)},
                 {"bsVertical", QtHatchStyle(bsVertical)},
                 {"bsFDiagonal", QtHatchStyle(bsFDiagonal)},
                 {"bsBDiagonal", QtHatchStyle(bsBDiagonal)},
                 {"bsCross", QtHatchStyle(bsCross)},
                 {"bsDiagCross", QtHatchStyle(bsDiagCross)}};
  // The hatch styles are looked up when the samples are registered, not when they are loaded.
  for (const auto& brush : brushes)
    Register(brush.Name, 24, 24, [style = brush.Style](QPainter& p) {
      // The fill covers pixels 3 to 20 and the frame lies at 2 and 21, so they meet without
      // overlapping. A hatch paints only its lines and leaves the key colour between them; bsClear
      // leaves just the frame.
      p.fillRect(3, 3, 18, 18, QBrush(Qt::black, style));
      p.drawRect(2, 2, 19, 19);
    });
}

// The tip is at (X, Y) and the shape reaches to X + 10 and Y + 16, which callers must fit into the
// 24 x 24 picture. The brush stays white afterwards.
void Arrow(QPainter& p, int X, int Y) {
  p.setBrush(Qt::white);
  p.drawPolygon(QPolygon({QPoint(X, Y), QPoint(X, Y + 14), QPoint(X + 4, Y + 10), QPoint(X + 7, Y + 16),
                          QPoint(X + 9, Y + 15), QPoint(X + 6, Y + 9), QPoint(X + 10, Y + 9)}));
}

// Draws a thick line with a round dot at each end. It sets its own pen and brush and leaves both
// black, with the pen thin again.
void DoubleArrow(QPainter& p, int X1, int Y1, int X2, int Y2) {
  p.setPen(QPen(Qt::black, 2));
  p.drawLine(X1, Y1, X2, Y2);
  p.setPen(Qt::black);
  p.setBrush(Qt::black);
  // A step of 3 from the first end towards the second on each axis, or 0 where the ends agree.
  // From (5, 19) to (19, 5) it is 3 and -3, so the last line runs from (8, 16) to (16, 8).
  const int dx = X2 > X1 ? 3 : (X2 < X1 ? -3 : 0), dy = Y2 > Y1 ? 3 : (Y2 < Y1 ? -3 : 0);
  p.drawEllipse(QPoint(X1, Y1), 2, 2);
  p.drawEllipse(QPoint(X2, Y2), 2, 2);
  p.drawLine(X1 + dx, Y1 + dy, X2 - dx, Y2 - dy);
}

void HourGlass(QPainter& p, int X, int Y) {
  p.setBrush(Qt::white);
  p.drawPolygon(QPolygon({QPoint(X, Y), QPoint(X + 10, Y), QPoint(X + 6, Y + 7), QPoint(X + 10, Y + 14),
                          QPoint(X, Y + 14), QPoint(X + 4, Y + 7)}));
  // The sand is a small triangle inside the lower half. The brush stays black afterwards, so a
  // caller that wants a white shape next must set it again.
  p.setBrush(Qt::black);
  p.drawPolygon(QPolygon({QPoint(X + 3, Y + 13), QPoint(X + 7, Y + 13), QPoint(X + 5, Y + 10)}));
}

void NoEntry(QPainter& p, int X, int Y, int D) {
  p.setPen(QPen(Qt::black, 2));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(X, Y, D, D);
  // The inset keeps the ends of the slash just within the ring. For D = 16 the whole-number
  // division gives 3, so at (4, 4) the slash runs from (7, 7) to (17, 17).
  p.drawLine(X + D / 5, Y + D / 5, X + D - D / 5, Y + D - D / 5);
}

// Horizontal names the direction of the movement: it gives two upright bars crossed by a sideways
// arrow, and otherwise two level bars crossed by an upright one.
void Splitter(QPainter& p, bool Horizontal) {
  p.setPen(QPen(Qt::black, 2));
  if (Horizontal) {
    p.drawLine(10, 3, 10, 20);
    p.drawLine(14, 3, 14, 20);
    DoubleArrow(p, 3, 12, 21, 12);
  } else {
    p.drawLine(3, 10, 20, 10);
    p.drawLine(3, 14, 20, 14);
    DoubleArrow(p, 12, 3, 12, 21);
  }
}

void CursorSamples() {
  // The paintings named here serve two cursors each, so that such pairs always look alike.
  const TPainting arrow = [](QPainter& p) { Arrow(p, 4, 3); };
  const TPainting fourWays = [](QPainter& p) {
    // The two strokes cross at (12, 12), the middle of the picture.
    DoubleArrow(p, 3, 12, 21, 12);
    DoubleArrow(p, 12, 3, 12, 21);
  };
  const TPainting hourGlass = [](QPainter& p) { HourGlass(p, 7, 4); };
  const TPainting noEntry = [](QPainter& p) { NoEntry(p, 4, 4, 16); };
  const std::pair<const char*, TPainting> cursors[] = {
      {"crDefault", arrow},
      {"crNone", [](QPainter&) {}},
      {"crArrow", arrow},
      {"crCross", [](QPainter& p) {
         p.drawLine(12, 3, 12, 21);
         p.drawLine(3, 12, 21, 12);
       }},
      {"crIBeam",
       [](QPainter& p) {
         p.drawLine(12, 4, 12, 19);
         p.drawLine(9, 3, 15, 3);
         p.drawLine(9, 20, 15, 20);
       }},
      {"crSize", fourWays},
      {"crSizeNESW", [](QPainter& p) { DoubleArrow(p, 5, 19, 19, 5); }},
      {"crSizeNS", [](QPainter& p) { DoubleArrow(p, 12, 3, 12, 21); }},
      {"crSizeNWSE", [](QPainter& p) { DoubleArrow(p, 5, 5, 19, 19); }},
      {"crSizeWE", [](QPainter& p) { DoubleArrow(p, 3, 12, 21, 12); }},
      {"crUpArrow",
       [](QPainter& p) {
         p.setBrush(Qt::white);
         p.drawPolygon(QPolygon({QPoint(12, 2), QPoint(18, 10), QPoint(14, 10), QPoint(14, 21), QPoint(10, 21),
                                 QPoint(10, 10), QPoint(6, 10)}));
       }},
      {"crHourGlass", hourGlass},
      {"crDrag",
       [](QPainter& p) {
         Arrow(p, 3, 2);
         p.setBrush(Qt::white);
         // Painted over the arrow's tail; the white fill hides the part behind it.
         p.drawRect(11, 14, 9, 7);
       }},
      {"crNoDrop", noEntry},
      {"crHSplit", [](QPainter& p) { Splitter(p, true); }},
      {"crVSplit", [](QPainter& p) { Splitter(p, false); }},
      {"crMultiDrag",
       [](QPainter& p) {
         Arrow(p, 3, 2);
         p.setBrush(Qt::white);
         p.drawRect(13, 12, 8, 6);
         // The second box overlaps the first and is painted later, so it appears in front, to the
         // lower left.
         p.drawRect(11, 15, 8, 6);
       }},
      {"crSQLWait",
       [](QPainter& p) {
         HourGlass(p, 3, 4);
         // HourGlass left the brush black, which would fill the ellipse below.
         p.setBrush(Qt::white);
         p.drawEllipse(14, 12, 8, 9);
       }},
      {"crNo", noEntry},
      {"crAppStart",
       [](QPainter& p) {
         Arrow(p, 2, 2);
         // At (12, 8) the hourglass reaches to (22, 22), which still fits the picture beside the
         // arrow.
         HourGlass(p, 12, 8);
       }},
      {"crHelp",
       [](QPainter& p) {
         Arrow(p, 2, 2);
         p.setFont(QFont(QStringLiteral("Arial"), 9, QFont::Bold));
         // The text takes the pen that Sample set, since Arrow changes only the brush.
         p.drawText(QRect(12, 8, 10, 14), Qt::AlignCenter, QStringLiteral("?"));
       }},
      {"crHandPoint",
       [](QPainter& p) {
         p.setBrush(Qt::white);
         p.drawPolygon(QPolygon({QPoint(8, 3), QPoint(11, 3), QPoint(11, 10), QPoint(18, 11), QPoint(19, 20),
                                 QPoint(9, 21), QPoint(4, 14), QPoint(5, 12), QPoint(8, 14)}));
       }},
      {"crSizeAll", fourWays},
  };
  for (const auto& [name, paint] : cursors) Register(name, 24, 24, paint);
}

}  // namespace

void RegisterStyleSamples() {
  // PenSamples registers this name first, and it stands for all the samples: later calls return
  // here instead of registering everything again.
  if (HasBitmapResource(QStringLiteral("psSolid"))) return;
  PenSamples();
  DirectionSamples();
  BrushSamples();
  CursorSamples();
}

}  // namespace qel
