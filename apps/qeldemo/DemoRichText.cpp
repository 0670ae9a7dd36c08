// Demo section: rich text read from RTF into the rich edit control and rendered with
// EM_FORMATRANGE into a framed rectangle of a bitmap, the way grid cells show rich text.
#include "DemoSection.h"

#include <QBuffer>
#include <QImage>
#include <stdexcept>

#include "platform/core/Colors.h"
#include "platform/core/Streams.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Canvas.h"
#include "platform/richtext/RichEdit.h"

namespace qeldemo {
namespace {

using namespace qel;

// A small picture for the document: a gradient square, as PNG hex digits.
QByteArray PictureHex() {
  QImage image(24, 24, QImage::Format_RGB32);
  // Red runs from 40 to 224 across and green from 90 to 228 down, so no channel passes 255.
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) image.setPixel(x, y, qRgb(40 + x * 8, 90 + y * 6, 200));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png.toHex();
}

QByteArray SampleDocument() {
  return "{\\rtf1\\ansi\\ansicpg936\\deff0"
         "{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}{\\f2\\fmodern Courier New;}}"
         "{\\colortbl ;\\red192\\green0\\blue0;\\red0\\green96\\blue160;\\red255\\green240\\blue160;}"
         "\\pard\\qc\\sa120\\f0\\fs32\\b\\cf2 Rich text in a rectangle\\b0\\cf0\\par"
         "\\pard\\sa80\\fs20 Text in {\\b bold}, {\\i italic}, {\\ul underlined}, {\\strike struck out}, "
         "{\\cf1 red}, {\\highlight3 highlighted}, x{\\super 2} and H{\\sub 2}O, in {\\f2 Courier New} "
         "and at {\\fs28 14} points.\\par"
         "\\pard\\li360\\fi-200\\sa80 An indented paragraph whose first line hangs out to the left and "
         "whose other lines wrap at the rectangle's right edge.\\par"
         "\\pard\\sa80\\tx1400\\tx2800 Tabs:\\tab one\\tab two\\line and a line break.\\par"
         "\\pard\\sa80\\f1 GBK: \\'d6\\'d0\\'ce\\'c4\\'b8\\'f1\\'ca\\'bd  Unicode: \\u25991?\\u23383?\\u25490?\\u29256?\\par"
         "\\pard\\qr\\f0 A picture {\\pict\\pngblip\\picwgoal480\\pichgoal480 " +
         PictureHex() + "} at the right.\\par}";
}

void WriteRichText(DemoContext& context) {
  TRichEdit edit(nullptr);
  TStringStream source(SampleDocument());
  edit.Lines()->LoadFromStream(&source);

  TBitmap bitmap;
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(420, 320);
  TCanvas& canvas = *bitmap.Canvas();
  canvas.Brush().SetColor(clWhite);
  canvas.FillRect(TRect{0, 0, 420, 320});
  const TRect area{20, 20, 400, 300};
  canvas.Brush().SetColor(clSilver);
  // The frame lies one pixel outside the area, from 19, 19 to 401, 301, so the text rectangle does
  // not include it.
  canvas.FrameRect(TRect{area.Left - 1, area.Top - 1, area.Right + 1, area.Bottom + 1});

  // The rectangle in twips at the canvas's resolution, rendered pass after pass.
  const int dpiX = GetDeviceCaps(&canvas, LOGPIXELSX);
  const int dpiY = GetDeviceCaps(&canvas, LOGPIXELSY);
  // There are 1440 twips to an inch: at 96 dpi the left edge 20 becomes 300 and the right edge 400
  // becomes 6000. Multiplying before dividing keeps the integer division from losing the fraction
  // early.
  const TRect twips{area.Left * 1440 / dpiX, area.Top * 1440 / dpiY, area.Right * 1440 / dpiX,
                    area.Bottom * 1440 / dpiY};
  // The canvas is both the device drawn on and the one measured for, and the area serves as the
  // page as well. The end position -1 means up to the end of the text.
  FORMATRANGE range{&canvas, &canvas, twips, twips, {0, -1}};
  const int length = int(edit.Perform(EM_GETTEXTLENGTHEX, 0, 0));
  LRESULT next = 0;
  do {
    range.chrg.cpMin = int(next);
    // The answer is the position of the first character that did not fit, where the next pass
    // starts. The loop ends once that reaches the text length, or at -1. The 1 asks for drawing
    // and not just measuring.
    next = edit.Perform(EM_FORMATRANGE, 1, reinterpret_cast<LPARAM>(&range));
  } while (next < length && next != -1);
  // A null range makes the control drop the formatting data it cached for this device, so it comes
  // after the last pass.
  edit.Perform(EM_FORMATRANGE, 0, 0);

  const QString name = QStringLiteral("richtext.png");
  // A failed save only answers false; throwing makes main count the section as failed.
  if (!bitmap.ToImage().save(context.path(name), "PNG")) throw std::runtime_error("cannot write richtext.png");
  context.wrote(name, QStringLiteral("formatted rich text read from RTF and rendered into a rectangle"));
}

const DemoSection section(60, "Rich text", WriteRichText);

}  // namespace
}  // namespace qeldemo
