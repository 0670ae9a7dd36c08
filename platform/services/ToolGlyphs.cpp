// The glyphs of the grid designer's tool bars and menus (17 x 17 on the key colour) and the
// library's logo, drawn by our own code like the other named bitmaps.
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include "platform/services/ToolGlyphs.h"

namespace qel {

namespace {

// Glyph and Logo fill the whole image with this colour first, so whatever a painting leaves
// untouched keeps it exactly. The paintings draw in other colours.
const QColor Key(255, 0, 255);
const QColor Ink(0, 0, 0);
const QColor Paper(255, 255, 255);
const QColor Grey(128, 128, 128);
const QColor Blue(0, 0, 192);
const QColor Red(192, 0, 0);
const QColor Green(0, 128, 0);
const QColor Yellow(255, 224, 96);

using TPainting = void (*)(QPainter& p);

// Each painting gets a fresh painter in Qt's default state: black pen, no brush, no anti-aliasing.
// Anti-aliased edges would blend with the key and leave pixels that are neither key nor ink.
// Coordinates run from 0 to 16; whatever falls outside is cut off.
QImage Glyph(TPainting paint) {
  QImage image(17, 17, QImage::Format_RGB32);
  image.fill(Key);
  QPainter p(&image);
  paint(p);
  return image;
}

// A sheet of paper with a folded corner.
void Sheet(QPainter& p) {
  p.setPen(Ink);
  p.setBrush(Paper);
  // The outline's slanted edge from (10, 1) to (13, 4) and the two lines below it enclose the
  // small triangle of the fold.
  p.drawPolygon(QPolygon({QPoint(3, 1), QPoint(10, 1), QPoint(13, 4), QPoint(13, 15), QPoint(3, 15)}));
  p.drawLine(10, 1, 10, 4);
  p.drawLine(10, 4, 13, 4);
}

// A small table of 3 x 3 cells at (x, y), each cell w x h.
void Table(QPainter& p, int x, int y, int w, int h) {
  // An outlined rectangle covers one pixel more than its size each way: Table(p, 4, 1, 4, 4) spans
  // x 4 to 16 and y 1 to 13, with horizontal lines at y 1, 5, 9 and 13. Callers place their bands
  // by these numbers. The grey pen and paper brush stay set afterwards.
  p.setPen(Grey);
  p.setBrush(Paper);
  p.drawRect(x, y, 3 * w, 3 * h);
  for (int i = 1; i < 3; ++i) {
    p.drawLine(x + i * w, y, x + i * w, y + 3 * h);
    p.drawLine(x, y + i * h, x + 3 * w, y + i * h);
  }
}

// The corners alone decide the shape, so it also draws triangles and squares. Pen and brush share
// the colour, which makes the outline part of the filled area.
void Arrow(QPainter& p, const QColor& colour, QPolygon corners) {
  p.setPen(colour);
  p.setBrush(colour);
  p.drawPolygon(corners);
}

// Covers exactly w x h pixels, without the extra pixel of an outlined rectangle, and ignores the
// current pen and brush.
void Band(QPainter& p, const QColor& colour, int x, int y, int w, int h) { p.fillRect(x, y, w, h, colour); }

void FileNew(QPainter& p) { Sheet(p); }
void Open(QPainter& p) {
  p.setPen(Ink);
  p.setBrush(Yellow);
  p.drawRect(1, 5, 13, 9);
  p.drawPolygon(QPolygon({QPoint(1, 14), QPoint(4, 8), QPoint(16, 8), QPoint(14, 14)}));
}
void Save(QPainter& p) {
  p.setPen(Ink);
  p.setBrush(Blue);
  p.drawRect(1, 1, 14, 14);
  p.fillRect(4, 2, 9, 6, Paper);
  p.fillRect(5, 11, 7, 4, Grey);
}
void Import(QPainter& p) {
  Table(p, 6, 4, 3, 3);
  Arrow(p, Green, QPolygon({QPoint(0, 6), QPoint(4, 6), QPoint(4, 4), QPoint(7, 8), QPoint(4, 12), QPoint(4, 10), QPoint(0, 10)}));
}
void Export(QPainter& p) {
  Table(p, 0, 4, 3, 3);
  Arrow(p, Green, QPolygon({QPoint(9, 6), QPoint(13, 6), QPoint(13, 4), QPoint(16, 8), QPoint(13, 12), QPoint(13, 10), QPoint(9, 10)}));
}
void Copy(QPainter& p) {
  p.setPen(Ink);
  p.setBrush(Paper);
  p.drawRect(1, 1, 8, 10);
  // Drawn second, so its paper hides the corner of the sheet behind it.
  p.drawRect(6, 5, 8, 10);
}
void Paste(QPainter& p) {
  p.setPen(Ink);
  p.setBrush(QColor(192, 128, 64));
  p.drawRect(1, 2, 10, 13);
  p.setBrush(Paper);
  p.drawRect(6, 6, 9, 10);
}
void InsertRow(QPainter& p) {
  Table(p, 4, 1, 4, 4);
  // Covers y 6 to 9: the inside of the middle row and the line at 9 below it.
  Band(p, Blue, 4, 6, 13, 4);
}
void AppendRow(QPainter& p) {
  Table(p, 4, 0, 4, 4);
  // The table starts at y 0 here, so its last line is at 12 and the band fits below it at 13 to
  // 15.
  Band(p, Blue, 4, 13, 13, 3);
}
void DeleteRow(QPainter& p) {
  Table(p, 4, 1, 4, 4);
  // Four corners give a square marker in the free margin, level with the red row.
  Arrow(p, Red, QPolygon({QPoint(0, 6), QPoint(3, 6), QPoint(3, 9), QPoint(0, 9)}));
  Band(p, Red, 4, 6, 13, 4);
}
void InsertCol(QPainter& p) {
  Table(p, 1, 4, 4, 4);
  // The row glyph turned on its side: the table's vertical lines are at x 1, 5, 9 and 13, and the
  // band takes x 6 to 9.
  Band(p, Blue, 6, 4, 4, 13);
}
void AppendCol(QPainter& p) {
  Table(p, 0, 4, 4, 4);
  Band(p, Blue, 13, 4, 3, 13);
}
void DeleteCol(QPainter& p) {
  Table(p, 1, 4, 4, 4);
  Band(p, Red, 6, 4, 4, 13);
}
void Merge(QPainter& p) {
  Table(p, 1, 1, 5, 5);
  // The table's lines are at 1, 6, 11 and 16. This band wipes the middle row from x 2 to 15,
  // removing the dividers at x 6 and 11 but keeping the outer edges, so three cells become one.
  Band(p, Paper, 2, 7, 14, 4);
  Arrow(p, Blue, QPolygon({QPoint(3, 9), QPoint(6, 7), QPoint(6, 11)}));
  Arrow(p, Blue, QPolygon({QPoint(14, 9), QPoint(11, 7), QPoint(11, 11)}));
}
void AllFrame(QPainter& p) {
  p.setPen(Ink);
  p.setBrush(Qt::NoBrush);
  p.drawRect(1, 1, 14, 14);
  p.drawLine(8, 1, 8, 15);
  p.drawLine(1, 8, 15, 8);
}
void OuterFrame(QPainter& p) {
  Table(p, 1, 1, 5, 5);
  p.setPen(Ink);
  // Table leaves the paper brush set; without this the two rectangles would paint over the cells.
  // Together they form a frame two pixels thick.
  p.setBrush(Qt::NoBrush);
  p.drawRect(1, 1, 15, 15);
  p.drawRect(2, 2, 13, 13);
}
// Sets no brush and relies on the fresh painter having none, so the key shows between the dots.
void NoFrame(QPainter& p) {
  p.setPen(QPen(Grey, 1, Qt::DotLine));
  p.drawRect(1, 1, 14, 14);
  p.drawLine(8, 1, 8, 15);
  p.drawLine(1, 8, 15, 8);
}
void CellStyle(QPainter& p) {
  Table(p, 1, 1, 5, 5);
  // Fills x and y 7 to 10, the inside of the centre cell between the lines at 6 and 11.
  Band(p, Yellow, 7, 7, 4, 4);
}
void ColumnStyle(QPainter& p) {
  Table(p, 1, 1, 5, 5);
  // Runs from y 2 to 15 across the row lines, so the column reads as one strip inside the outer
  // edge.
  Band(p, Yellow, 7, 2, 4, 14);
}
void PageLine(QPainter& p) {
  Sheet(p);
  p.setPen(QPen(Blue, 1, Qt::DashLine));
  // Goes past the sheet, whose edges are at x 3 and 13, on both sides.
  p.drawLine(0, 10, 16, 10);
}
void Inspector(QPainter& p) {
  p.setPen(Ink);
  p.setBrush(Paper);
  p.drawRect(1, 1, 14, 14);
  for (int y = 4; y < 15; y += 3) p.drawLine(2, y, 14, y);
  p.drawLine(7, 1, 7, 15);
}
void Preview(QPainter& p) {
  Sheet(p);
  p.setPen(QPen(Ink, 2));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(6, 6, 6, 6);
  p.drawLine(12, 12, 15, 15);
}
void Ok(QPainter& p) {
  p.setPen(QPen(Green, 3));
  p.drawLine(2, 9, 6, 13);
  p.drawLine(6, 13, 14, 3);
}
void Cancel(QPainter& p) {
  p.setPen(QPen(Red, 3));
  p.drawLine(3, 3, 13, 13);
  p.drawLine(13, 3, 3, 13);
}
void Bold(QPainter& p) {
  p.fillRect(4, 2, 3, 13, Ink);
  p.setPen(QPen(Ink, 3));
  p.setBrush(Qt::NoBrush);
  // The two boxes share the edge at y 8 and stay unfilled, which leaves the holes of the letter B.
  p.drawRect(5, 3, 6, 5);
  p.drawRect(5, 8, 7, 6);
}
void Italic(QPainter& p) {
  p.setPen(QPen(Ink, 2));
  p.drawLine(11, 2, 6, 15);
  p.drawLine(8, 2, 14, 2);
  p.drawLine(3, 15, 9, 15);
}
void Underline(QPainter& p) {
  p.setPen(QPen(Ink, 2));
  p.drawLine(5, 2, 5, 11);
  p.drawLine(12, 2, 12, 11);
  p.drawLine(5, 11, 12, 11);
  p.drawLine(3, 15, 14, 15);
}
// Draws four lines at y 3, 6, 9 and 12, the even ones 12 long and the odd ones 8. The second start
// sets the alignment: with long lines from 2 to 14, short ones start at 2 for left, 4 for centre
// (4 to 12) or 6 for right (6 to 14).
void Lines(QPainter& p, int left0, int left1) {
  p.setPen(Ink);
  for (int i = 0; i < 4; ++i) {
    const int left = i % 2 == 0 ? left0 : left1;
    p.drawLine(left, 3 + 3 * i, left + (i % 2 == 0 ? 12 : 8), 3 + 3 * i);
  }
}
void LeftJustify(QPainter& p) { Lines(p, 2, 2); }
void Center(QPainter& p) { Lines(p, 2, 4); }
void RightJustify(QPainter& p) { Lines(p, 2, 6); }
void FontColor(QPainter& p) {
  p.setPen(QPen(Ink, 2));
  p.drawLine(3, 13, 8, 1);
  p.drawLine(8, 1, 13, 13);
  p.drawLine(5, 8, 11, 8);
}

// The logo: a small grid with a highlighted cell and the letter Q over it.
QImage Logo() {
  QImage image(32, 32, QImage::Format_RGB32);
  image.fill(Key);
  QPainter p(&image);
  p.setPen(Grey);
  p.setBrush(Paper);
  p.drawRect(1, 1, 29, 29);
  // Lines fall at 8, 15 and 22 inside a frame from 1 to 30, so the last column and row are one
  // pixel wider than the others.
  for (int i = 1; i < 4; ++i) {
    p.drawLine(1 + i * 7, 1, 1 + i * 7, 30);
    p.drawLine(1, 1 + i * 7, 30, 1 + i * 7);
  }
  p.fillRect(2, 2, 7, 7, Blue);
  p.setPen(QPen(Red, 3));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(9, 9, 13, 13);
  p.drawLine(19, 19, 25, 25);
  return image;
}

}  // namespace

// Stores functions, not pictures: nothing is painted until an entry is called, and each call
// paints anew. Keys are lower case and QHash compares them exactly, so look-ups must use lower
// case too. An entry already under the same key is replaced.
void AddToolGlyphs(QHash<QString, std::function<QImage()>>& Bitmaps) {
  const std::pair<const char*, TPainting> glyphs[] = {
      {"designfilenew", FileNew},   {"designopen", Open},           {"designsave", Save},
      {"designimport", Import},     {"designexport", Export},       {"designcopy", Copy},
      {"designpaste", Paste},       {"designinsertrow", InsertRow}, {"designappendrow", AppendRow},
      {"designdelrow", DeleteRow},  {"designinsertcol", InsertCol}, {"designappendcol", AppendCol},
      {"designdelcol", DeleteCol},  {"designmerge", Merge},         {"designallframe", AllFrame},
      {"designframe", OuterFrame},  {"designnoframe", NoFrame},     {"designcellstyle", CellStyle},
      {"designcolumnstyle", ColumnStyle}, {"designpageline", PageLine}, {"designinspector", Inspector},
      {"designpreview", Preview},   {"designok", Ok},               {"designcancel", Cancel},
      {"designbold", Bold},         {"designitalic", Italic},       {"designunderline", Underline},
      {"designleft", LeftJustify},  {"designcenter", Center},       {"designright", RightJustify},
      {"designfontcolor", FontColor},
  };
  for (const auto& glyph : glyphs) {
    const TPainting paint = glyph.second;
    // Captures the function pointer by value, because the local table is gone when the entry is
    // called.
    Bitmaps.insert(QString::fromLatin1(glyph.first), [paint] { return Glyph(paint); });
  }
  Bitmaps.insert(QStringLiteral("qelliblogo"), Logo);
}

}  // namespace qel
