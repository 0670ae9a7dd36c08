// Demo section: the canvas that every component paints with, on a bitmap saved as PNG.
#include "DemoSection.h"

#include <QImage>
#include <stdexcept>

#include "platform/core/Colors.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Canvas.h"

namespace qeldemo {
namespace {

using namespace qel;

// Draws one string in bold and then drops back to the plain style. The brush is left at bsClear,
// so a caller that wants filled shapes afterwards must set a brush style itself.
void Caption(TCanvas& canvas, int x, int y, const QString& text) {
  canvas.Brush().SetStyle(bsClear);
  canvas.Font().SetStyle(FontStyleBit(fsBold));
  canvas.TextOut(x, y, text);
  canvas.Font().SetStyle(0);
}

// The running y carries the layout: five styles from 36 in steps of 18, widths at 126 and 144, the
// geometric pen at 162, the block at 180. Pen style, width, colour and mode are put back along the
// way because the later sections draw with the same pen.
void DrawPens(TCanvas& canvas) {
  Caption(canvas, 10, 10, QStringLiteral("Pens"));
  const struct {
    TPenStyle style;
    const char* name;
  } styles[] = {{psSolid, "psSolid"}, {psDash, "psDash"}, {psDot, "psDot"},
                {psDashDot, "psDashDot"}, {psDashDotDot, "psDashDotDot"}};
  int y = 36;
  for (const auto& s : styles) {
    canvas.Pen().SetStyle(s.style);
    canvas.Brush().SetStyle(bsClear);
    canvas.MoveTo(10, y);
    canvas.LineTo(150, y);
    canvas.TextOut(160, y - 7, QString::fromLatin1(s.name));
    y += 18;
  }
  canvas.Pen().SetStyle(psSolid);
  for (int width : {2, 4}) {
    canvas.Pen().SetWidth(width);
    canvas.Pen().SetColor(clNavy);
    canvas.MoveTo(10, y);
    canvas.LineTo(150, y);
    canvas.TextOut(160, y - 7, QStringLiteral("width %1").arg(width));
    y += 18;
  }
  canvas.Pen().SetWidth(1);
  canvas.Pen().SetColor(clBlack);
  // End caps apply only to geometric pens, hence PS_GEOMETRIC. The pen stays selected just for
  // this one line; selecting nullptr hands drawing back to canvas.Pen().
  const TExtPen square = ExtCreatePen(PS_GEOMETRIC | PS_DOT | PS_ENDCAP_SQUARE, 3, clMaroon);
  canvas.SelectExtPen(&square);
  canvas.MoveTo(10, y);
  canvas.LineTo(150, y);
  canvas.SelectExtPen(nullptr);
  canvas.TextOut(160, y - 7, QStringLiteral("geometric, square caps"));
  y += 18;
  // A not-xor frame over a coloured block: drawing it again would remove it.
  canvas.Brush().SetStyle(bsSolid);
  canvas.Brush().SetColor(clTeal);
  canvas.FillRect(Rect(10, y, 150, y + 20));
  canvas.Pen().SetMode(pmNotXor);
  // A clear brush keeps the rectangle to its outline, so the teal block stays visible inside it.
  canvas.Brush().SetStyle(bsClear);
  canvas.Rectangle(4, y - 4, 156, y + 24);
  // Without the return to pmCopy, later outlines would combine with the pixels beneath them.
  canvas.Pen().SetMode(pmCopy);
  canvas.TextOut(160, y + 3, QStringLiteral("pmNotXor frame"));
}

void DrawBrushes(TCanvas& canvas) {
  Caption(canvas, 330, 10, QStringLiteral("Brushes and hatches"));
  const struct {
    TBrushStyle style;
    const char* name;
  } brushes[] = {{bsSolid, "bsSolid"},           {bsHorizontal, "bsHorizontal"},
                 {bsVertical, "bsVertical"},     {bsFDiagonal, "bsFDiagonal"},
                 {bsBDiagonal, "bsBDiagonal"},   {bsCross, "bsCross"},
                 {bsDiagCross, "bsDiagCross"},   {bsClear, "bsClear"}};
  int i = 0;
  for (const auto& b : brushes) {
    // Four samples to a row, 85 apart, with rows 60 apart: bsCross has i = 5, so it lands at x =
    // 330 + 85 = 415, y = 36 + 60 = 96.
    const int x = 330 + (i % 4) * 85, y = 36 + (i / 4) * 60;
    canvas.Brush().SetStyle(b.style);
    canvas.Brush().SetColor(b.style == bsSolid ? clSkyBlue : clBlue);
    canvas.Rectangle(x, y, x + 60, y + 36);
    // Cleared so that the label is not backed by the sample's own brush.
    canvas.Brush().SetStyle(bsClear);
    canvas.TextOut(x, y + 38, QString::fromLatin1(b.name));
    ++i;
  }
  canvas.Brush().SetStyle(bsSolid);
  canvas.Brush().SetColor(clCream);
  canvas.RoundRect(330, 160, 400, 200, 16, 16);
  canvas.Brush().SetColor(clMoneyGreen);
  canvas.Ellipse(425, 160, 495, 200);
  canvas.Brush().SetColor(clYellow);
  canvas.SetPolyFillMode(WINDING);
  // The five points are joined in star order, so the outline crosses itself. WINDING fills the
  // middle as well; alternate filling would leave it empty.
  canvas.Polygon({{555, 155}, {573, 203}, {528, 173}, {582, 173}, {537, 203}});
  TRect edge = Rect(615, 160, 655, 200);
  DrawEdge(&canvas, edge, EDGE_RAISED, BF_RECT | BF_MIDDLE);
}

void DrawWrappedText(TCanvas& canvas) {
  Caption(canvas, 10, 230, QStringLiteral("Text wrapping"));
  const QString latin = QStringLiteral(
      "A grid cell wraps its text at spaces; a word too long for the cell, such as "
      "Donaudampfschifffahrtsgesellschaft, breaks between its letters.\nA line feed starts a "
      "new line.");
  const QString chinese = QStringLiteral(
      "表格单元格中的中文文本可以在任意两个汉字之间换行，"
      "英文单词 mixed with 中文 也能正确处理。");
  canvas.Brush().SetStyle(bsSolid);
  canvas.Brush().SetColor(clWhite);
  TRect left = Rect(10, 255, 200, 395);
  // The frame is drawn one pixel outside the text rectangle. Right and bottom get + 1 because
  // Rectangle excludes those edges, which puts the lines at 200 and 395 here.
  canvas.Rectangle(left.Left - 1, left.Top - 1, left.Right + 1, left.Bottom + 1);
  canvas.Font().SetName(QStringLiteral("Arial"));
  // DT_WORDBREAK wraps at spaces, and DT_EDITCONTROL adds the breaking of a word wider than the
  // rectangle, as a multi-line edit control does.
  DrawText(&canvas, latin, left, DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
  TRect right = Rect(250, 255, 430, 395);
  canvas.Rectangle(right.Left - 1, right.Top - 1, right.Right + 1, right.Bottom + 1);
  canvas.Font().SetName(QStringLiteral("宋体"));
  canvas.Font().SetSize(11);
  DrawText(&canvas, chinese, right, DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | DT_CENTER);
  // Back to the size and face WriteCanvasSampler chose, which the next section's caption relies
  // on.
  canvas.Font().SetSize(9);
  canvas.Font().SetName(QStringLiteral("Tahoma"));
}

void DrawRotatedText(TCanvas& canvas) {
  Caption(canvas, 450, 230, QStringLiteral("Rotated text"));
  canvas.Brush().SetStyle(bsClear);
  canvas.Font().SetSize(12);
  const struct {
    int angle;
    TPoint origin;
  } samples[] = {{90, {455, 395}}, {30, {500, 395}}, {0, {520, 260}}, {-20, {520, 290}}};
  for (const auto& sample : samples) {
    TLogFont turned = canvas.Font().LogFont();
    // Escapement counts tenths of a degree, counterclockwise: 30 becomes 300 and climbs, -20
    // becomes -200 and descends. That is why the climbing samples start near the bottom edge at y
    // = 395.
    turned.Escapement = sample.angle * 10;
    canvas.SelectLogFont(&turned);
    canvas.Font().SetColor(sample.angle == 90 ? clRed : clNavy);
    canvas.TextOut(sample.origin.X, sample.origin.Y, QStringLiteral("%1 degrees").arg(sample.angle));
    // Deselected before the next pass, which starts again from a fresh copy of the canvas font.
    canvas.SelectLogFont(nullptr);
  }
  canvas.Font().SetColor(clBlack);
  canvas.Font().SetSize(9);
}

// Sets the base font, then runs the four sections on one canvas, each in its own area of the 680
// by 410 bitmap. They share pen, brush and font, so a setting left changed in one shows up in the
// next. The picture is reported through context only after it has been saved.
void WriteCanvasSampler(DemoContext& context) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(680, 410);
  TCanvas& canvas = *bitmap.Canvas();
  canvas.Font().SetName(QStringLiteral("Tahoma"));
  canvas.Font().SetSize(9);
  DrawPens(canvas);
  DrawBrushes(canvas);
  DrawWrappedText(canvas);
  DrawRotatedText(canvas);
  const QString name = QStringLiteral("canvas.png");
  if (!bitmap.ToImage().save(context.path(name), "PNG")) {
    throw std::runtime_error("cannot write canvas.png");
  }
  context.wrote(name, QStringLiteral("canvas sampler: pens, brushes, hatches, wrapped and rotated text"));
}

const DemoSection section(30, "Drawing", WriteCanvasSampler);

}  // namespace
}  // namespace qeldemo
