#include "platform/services/Resources.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <QTransform>

#include "platform/drawing/Bitmap.h"
#include "platform/services/ToolGlyphs.h"
#include "platform/windows/Cursors.h"

namespace qel {

namespace {

// The key colour of glyph backgrounds.
const QColor Key(255, 0, 255);
const QColor Face(212, 208, 200);  // the button face of the fixed system palette
const QColor Shadow(128, 128, 128);

QImage Blank(int width, int height, const QColor& background = Key) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(background);
  return image;
}

// A filled triangle with its three corners, drawn without smoothing.
QImage Triangle(int width, int height, QPolygon corners, const QColor& colour) {
  QImage image = Blank(width, height);
  QPainter p(&image);
  p.setPen(colour);
  p.setBrush(colour);
  p.drawPolygon(corners);
  return image;
}

// A small box with a minus, or a plus when plus is set: the expand and collapse marks.
QImage BoxMark(bool plus) {
  QImage image = Blank(9, 9, Qt::white);
  QPainter p(&image);
  p.setPen(Shadow);
  p.drawRect(0, 0, 8, 8);
  p.setPen(Qt::black);
  p.drawLine(2, 4, 6, 4);
  if (plus) p.drawLine(4, 2, 4, 6);
  return image;
}

// The auto-fill options button, as large as the button: a clipboard with a sheet, flat,
// pressed or raised.
QImage CopyButton(int state) {
  QImage image = Blank(20, 20, Face);
  QPainter p(&image);
  if (state != 0) {
    const QColor light = state == 2 ? QColor(Qt::white) : Shadow;
    const QColor dark = state == 2 ? Shadow : QColor(Qt::white);
    p.setPen(light);
    p.drawLine(0, 0, 19, 0);
    p.drawLine(0, 0, 0, 19);
    p.setPen(dark);
    p.drawLine(19, 0, 19, 19);
    p.drawLine(0, 19, 19, 19);
  }
  p.setPen(QColor(128, 64, 0));
  p.setBrush(QColor(192, 128, 64));
  p.drawRect(5, 4, 8, 10);
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  p.drawRect(8, 7, 7, 8);
  p.drawLine(10, 10, 13, 10);
  p.drawLine(10, 12, 13, 12);
  return image;
}

QImage Ellipsis() {
  QImage image = Blank(14, 14);
  for (int x : {3, 6, 9}) {
    image.setPixel(x, 9, qRgb(0, 0, 0));
    image.setPixel(x + 1, 9, qRgb(0, 0, 0));
  }
  return image;
}

QImage DottedLine() {
  QImage image = Blank(90, 1, Qt::white);
  for (int x = 0; x < 90; x += 2) image.setPixel(x, 0, QColor(Shadow).rgb());
  return image;
}

QImage Brush() {
  QImage image = Blank(16, 16);
  QPainter p(&image);
  p.setPen(QColor(128, 64, 0));
  p.setBrush(QColor(192, 128, 64));
  p.drawPolygon(QPolygon({QPoint(10, 1), QPoint(14, 5), QPoint(8, 10), QPoint(6, 8)}));
  p.setPen(Qt::black);
  p.setBrush(Qt::black);
  p.drawPolygon(QPolygon({QPoint(5, 9), QPoint(7, 11), QPoint(3, 15), QPoint(1, 13)}));
  return image;
}

QImage TrueTypeMark() {
  QImage image = Blank(12, 12);
  QPainter p(&image);
  p.setPen(QColor(128, 128, 128));
  p.drawLine(1, 1, 6, 1);
  p.drawLine(3, 1, 3, 8);
  p.setPen(Qt::black);
  p.drawLine(5, 4, 10, 4);
  p.drawLine(7, 4, 7, 11);
  return image;
}

QImage InfoMark() {
  QImage image = Blank(32, 32);
  QPainter p(&image);
  p.setPen(QColor(0, 0, 128));
  p.setBrush(QColor(0, 0, 255));
  p.drawEllipse(2, 2, 27, 27);
  p.fillRect(14, 8, 4, 4, Qt::white);
  p.fillRect(14, 14, 4, 11, Qt::white);
  return image;
}

// The filter button of a column title, 16 x 16: raised when up, sunken and its arrow moved by
// a pixel when down. A column with a filter set shows its arrow in blue with a dot beside it.
QImage FilterButton(bool down, bool filtered) {
  QImage image = Blank(16, 16, Face);
  QPainter p(&image);
  p.setPen(down ? Shadow : QColor(Qt::white));
  p.drawLine(0, 0, 14, 0);
  p.drawLine(0, 0, 0, 14);
  p.setPen(down ? QColor(Qt::white) : QColor(Qt::black));
  p.drawLine(15, 0, 15, 15);
  p.drawLine(0, 15, 15, 15);
  if (!down) {
    p.setPen(Shadow);
    p.drawLine(14, 1, 14, 14);
    p.drawLine(1, 14, 14, 14);
  }
  const int shift = down ? 1 : 0;
  const QColor arrow = filtered ? QColor(0, 0, 255) : QColor(Qt::black);
  p.setPen(arrow);
  p.setBrush(arrow);
  p.drawPolygon(QPolygon({QPoint(4 + shift, 6 + shift), QPoint(10 + shift, 6 + shift),
                          QPoint(7 + shift, 9 + shift)}));
  if (filtered) p.fillRect(11 + shift, 10 + shift, 2, 2, arrow);
  return image;
}

// The arrow that follows a dragged title, on white (the part of its window that is cut away):
// pointing down over the column titles, right beside the row titles.
QImage DragArrow(bool down) {
  QImage image = Blank(down ? 11 : 14, down ? 14 : 11, Qt::white);
  QPainter p(&image);
  p.setPen(QColor(128, 0, 0));
  p.setBrush(QColor(255, 0, 0));
  const QPolygon arrow({QPoint(3, 0), QPoint(7, 0), QPoint(7, 8), QPoint(10, 8), QPoint(5, 13),
                        QPoint(0, 8), QPoint(3, 8)});
  p.drawPolygon(down ? arrow : QTransform(0, 1, 1, 0, 0, 0).map(arrow));
  return image;
}

// A plus-shaped cursor: a thick white cross outlined in black, or a thin black one.
TPoint CrossCursor(QImage& image, bool thick) {
  QPainter p(&image);
  if (thick) {
    const QPolygon cross({QPoint(12, 4), QPoint(19, 4), QPoint(19, 12), QPoint(27, 12),
                          QPoint(27, 19), QPoint(19, 19), QPoint(19, 27), QPoint(12, 27),
                          QPoint(12, 19), QPoint(4, 19), QPoint(4, 12), QPoint(12, 12)});
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawPolygon(cross);
  } else {
    p.fillRect(15, 8, 2, 16, Qt::black);
    p.fillRect(8, 15, 16, 2, Qt::black);
  }
  return {16, 16};
}

struct Registry {
  QHash<QString, std::function<QImage()>> bitmaps;
  QHash<QString, TCursorPainter> cursors;
};

Registry& TheRegistry() {
  static Registry registry = [] {
    Registry r;
    auto down = [] { return Triangle(9, 6, QPolygon({QPoint(1, 1), QPoint(7, 1), QPoint(4, 4)}), Qt::black); };
    r.bitmaps = {
        // The drop-down buttons' arrow: 7 x 4, its point in the bottom row.
        {"downarrow", [] { return Triangle(7, 4, QPolygon({QPoint(0, 0), QPoint(6, 0), QPoint(3, 3)}), Qt::black); }},
        {"dropdownarrow", down},
        {"down", down},
        {"sortdown", [] { return Triangle(9, 8, QPolygon({QPoint(0, 2), QPoint(8, 2), QPoint(4, 6)}), Shadow); }},
        {"sortup", [] { return Triangle(9, 8, QPolygon({QPoint(0, 6), QPoint(8, 6), QPoint(4, 2)}), Shadow); }},
        {"filterup", [] { return FilterButton(false, false); }},
        {"filterdown", [] { return FilterButton(true, false); }},
        {"filteredup", [] { return FilterButton(false, true); }},
        {"filtereddown", [] { return FilterButton(true, true); }},
        {"arrowdown", [] { return DragArrow(true); }},
        {"arrowright", [] { return DragArrow(false); }},
        {"customcopy_normal", [] { return CopyButton(0); }},
        {"customcopy_down", [] { return CopyButton(1); }},
        {"customcopy_hot", [] { return CopyButton(2); }},
        // A collapsed group's header shows "GroupClose" (a plus: it opens), an expanded one's
        // "GroupExpand" (a minus: it closes); the inspector's compound rows do the same with
        // "Close" and "Expand".
        {"groupclose", [] { return BoxMark(true); }},
        {"groupexpand", [] { return BoxMark(false); }},
        {"close", [] { return BoxMark(true); }},
        {"expand", [] { return BoxMark(false); }},
        {"dot", Ellipsis},
        {"line", DottedLine},
        {"brush", Brush},
        {"truetype", TrueTypeMark},
        {"info", InfoMark},
    };
    AddToolGlyphs(r.bitmaps);
    r.cursors = {
        {"cross", [](QImage& image) { return CrossCursor(image, true); }},
        {"cur_blackcross", [](QImage& image) { return CrossCursor(image, false); }},
    };
    return r;
  }();
  return registry;
}

QString NameKey(const QString& name) { return name.trimmed().toLower(); }

[[noreturn]] void NotFound(const QString& name) {
  throw EResNotFound(QStringLiteral("Resource %1 not found").arg(name));
}

}  // namespace

void RegisterBitmapResource(const QString& name, std::function<QImage()> draw) {
  TheRegistry().bitmaps.insert(NameKey(name), std::move(draw));
}

void RegisterCursorResource(const QString& name, TCursorPainter draw) {
  TheRegistry().cursors.insert(NameKey(name), std::move(draw));
}

bool HasBitmapResource(const QString& name) { return TheRegistry().bitmaps.contains(NameKey(name)); }

void LoadBitmapResource(const QString& name, TBitmap& bitmap) {
  const auto draw = TheRegistry().bitmaps.value(NameKey(name));
  if (!draw) NotFound(name);
  bitmap.SetImage(draw(), pf24bit);
}

HCURSOR LoadCursorResource(const QString& name) {
  const auto draw = TheRegistry().cursors.value(NameKey(name));
  if (!draw) NotFound(name);
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  const TPoint hotSpot = draw(image);
  return CreateImageCursor(image, hotSpot);
}

}  // namespace qel
