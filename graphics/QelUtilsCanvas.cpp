// Canvas text and drawing: rotated and zoomed fonts, text output and measuring, the small marks
// of the grid (hint triangle, selection frame, hot frame, raised background), transparent
// bitmaps, bitmap regions and tiled graphics, and the hit test of a sizing border.
#include <QtMath>
#include <algorithm>
#include <cmath>

#include "graphics/QelUtilsCanvas.h"
#include "platform/core/Colors.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Fonts.h"
#include "platform/drawing/Graphics.h"
#include "platform/windows/WinApi.h"

namespace qel {
namespace {

// Hit-test codes of a sizing border.
constexpr int HTLEFT = 10, HTRIGHT = 11, HTTOP = 12, HTTOPLEFT = 13, HTTOPRIGHT = 14,
              HTBOTTOM = 15, HTBOTTOMLEFT = 16, HTBOTTOMRIGHT = 17;
constexpr std::uint32_t MK_ALT = 0x20;

int RoundToInt(double value) { return static_cast<int>(Round(value)); }

struct TLine {
  TPoint From, To;
};

// Each line gets its own geometric pen with square ends in the canvas pen's style, width and
// colour, selected for the line and dropped after it.
void DrawGeometricLines(TCanvas* canvas, int width, std::initializer_list<TLine> lines) {
  const TPen& pen = canvas->Pen();
  // Style and colour are read from the canvas pen and the width from the argument, so SetFramePen
  // has to run before this function. Square caps lengthen a line by half its width at both ends.
  const TExtPen extPen =
      ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_SQUARE | PenStyleToPS(pen.Style()), width, pen.Color());
  for (const TLine& line : lines) {
    canvas->SelectExtPen(&extPen);
    canvas->MoveTo(line.From.X, line.From.Y);
    canvas->LineTo(line.To.X, line.To.Y);
    canvas->SelectExtPen(nullptr);
  }
}

// Black in not-xor mode inverts the pixels it covers, whatever their colour, which is why a second
// pass restores them. The canvas pen keeps these settings afterwards.
void SetFramePen(TCanvas* canvas, TPenStyle style) {
  canvas->Pen().SetColor(clBlack);
  canvas->Pen().SetStyle(style);
  canvas->Pen().SetMode(pmNotXor);
}

}  // namespace

// The flags are combined with OR, so Shift and the left button together give MK_SHIFT |
// MK_LBUTTON. A state without a flag here adds nothing.
std::uint32_t GetShift(TShiftState Shift) {
  std::uint32_t keys = 0;
  if (Shift.Contains(ssShift)) keys |= MK_SHIFT;
  if (Shift.Contains(ssCtrl)) keys |= MK_CONTROL;
  if (Shift.Contains(ssLeft)) keys |= MK_LBUTTON;
  if (Shift.Contains(ssRight)) keys |= MK_RBUTTON;
  if (Shift.Contains(ssMiddle)) keys |= MK_MBUTTON;
  if (Shift.Contains(ssAlt)) keys |= MK_ALT;
  return keys;
}

// ---------------------------------------------------------------------------------------------
// Fonts and rotated blocks

TLogFont CreateRotatedFont(const TFont* Font, int Angle, int Zoom) {
  TLogFont font;
  // The sign survives the scaling, so a negative height still measures the characters and not the
  // cell: -12 at 150 percent gives -18.
  font.Height = RoundToInt(Font->Height() * static_cast<double>(Zoom) / 100.0);
  font.Width = 0;
  // Escapement is counted in tenths of a degree, so 45 degrees is stored as 450.
  font.Escapement = Angle * 10;
  font.Orientation = 0;
  font.Weight = (Font->Style() & FontStyleBit(fsBold)) ? FW_BOLD : FW_NORMAL;
  font.Italic = Font->Style() & FontStyleBit(fsItalic);
  font.Underline = Font->Style() & FontStyleBit(fsUnderline);
  font.StrikeOut = Font->Style() & FontStyleBit(fsStrikeOut);
  font.CharSet = Font->Charset();
  font.FaceName = Font->Name().compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0
                      ? DefaultFontName()
                      : Font->Name();
  switch (Font->Pitch()) {
    case fpVariable: font.PitchAndFamily = VARIABLE_PITCH; break;
    case fpFixed: font.PitchAndFamily = FIXED_PITCH; break;
    case fpDefault: font.PitchAndFamily = DEFAULT_PITCH; break;
  }
  return font;
}

void GetRotatedFontWidthHeight(int& Width, int& Height, int Angle, int& OffsetY, int& OffsetX) {
  // The width is the divisor in the arctangent below. On this return the offsets are not written
  // either, so a caller that may pass 0 has to set them beforehand.
  if (Width == 0) return;
  const double theta = Angle;
  const double radius = std::hypot(Width, Height);
  const double beta = qRadiansToDegrees(std::atan(-static_cast<double>(Height) / Width)) + theta;
  auto corner = [](double length, double degrees) {
    return TPoint{RoundToInt(length * std::cos(qDegreesToRadians(degrees))),
                  RoundToInt(length * std::sin(qDegreesToRadians(degrees)))};
  };
  // The block's corners, turned about its top-left corner, in the order top-left, bottom-left,
  // bottom-right, top-right. Y grows upwards here, so at angle 0 the bottom-left corner is (0,
  // -Height).
  const TPoint corners[] = {{0, 0},
                            corner(Height, theta + 270),
                            corner(radius, beta),
                            corner(Width, theta)};
  int minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (const TPoint& p : corners) {
    minX = std::min(minX, p.X);
    maxX = std::max(maxX, p.X);
    minY = std::min(minY, p.Y);
    maxY = std::max(maxY, p.Y);
  }
  // A block of 100 x 20 turned by 90 degrees has corners (0,0), (20,0), (20,100) and (0,100). The
  // box becomes 20 x 100 with OffsetX 0 and OffsetY 100, so the text starts at the bottom-left of
  // the box. OffsetY is maxY because the box's top is the largest y in this upward system.
  Width = maxX - minX;
  Height = maxY - minY;
  OffsetX = -minX;
  OffsetY = maxY;
}

void GetRotatedFontWidthHeight2(int Width, int Height, int Angle, int& OffsetY, int& OffsetX) {
  // Width and Height are copies here, so the caller's size stays as it is and only the offsets
  // come back.
  GetRotatedFontWidthHeight(Width, Height, Angle, OffsetY, OffsetX);
}

// ---------------------------------------------------------------------------------------------
// Text output

void CanvasTextOut(TCanvas* Canvas, int X, int Y, const WideString& Text) {
  Canvas->TextOut(X, Y, Text);
}

void CanvasTextRect(TCanvas* Canvas, const TRect& Rect, int X, int Y, const WideString& Text) {
  Canvas->TextRect(Rect, X, Y, Text);
}

int CanvasTextWidth(TCanvas* Canvas, const WideString& Text) { return Canvas->TextExtent(Text).cx; }

int CanvasTextHeight(TCanvas* Canvas, const WideString& Text) { return Canvas->TextExtent(Text).cy; }

void SetTextOfEdit(HWND Handle, const char16_t* Text) {
  // A handle that belongs to no known control is ignored. The length -1 makes the conversion run
  // to the terminating zero.
  if (TWinControl* control = FindControl(Handle)) control->SetText(_WStr(Text, -1));
}

void PrepareScaleText(TCanvas* Canvas, const WideString& Text, const TRect& Rect) {
  int width = Canvas->TextWidth(Text);
  const int room = Rect.Width() - 2;
  // A text that already fits keeps its font, and an empty text must leave here because its width
  // is the divisor below.
  if (width <= room || width == 0) return;
  TFont& font = Canvas->Font();
  // The first step scales in proportion: 200 pixels of text in a room of 100 turn height -20 into
  // -10. Glyph widths don't scale exactly, so the result is measured again and corrected in the
  // loop.
  font.SetHeight(RoundToInt(font.Height() * static_cast<double>(room) / width));
  width = Canvas->TextWidth(Text);
  // Height 0 would mean the default size again, which is larger, so the loop stops short of it.
  while (width > Rect.Width() && font.Height() < -1) {
    // Heights are negative in this loop, so adding 1 makes the font smaller.
    font.SetHeight(font.Height() + 1);
    const int narrower = Canvas->TextWidth(Text);
    // A step that gains no width ends the search, since going on could cost legibility without
    // making the text fit.
    if (narrower == width) break;
    width = narrower;
  }
}

void ChangeRTFLineSpace(HWND Handle, int Spacing) {
  PARAFORMAT2 format;
  // The mask limits the message to line spacing, so indents, alignment and the other paragraph
  // settings stay as they are.
  format.dwMask = PFM_LINESPACING;
  format.dyLineSpacing = Spacing;
  // Rule 3 reads dyLineSpacing as twips but never goes below single spacing; rule 0 is single
  // spacing and ignores the value.
  format.bLineSpacingRule = Spacing == 0 ? 0 : 3;
  SendMessage(Handle, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format));
}

// ---------------------------------------------------------------------------------------------
// Marks

void DrawHintArrow(TCanvas* Canvas, const TRect& Rect) {
  Canvas->Pen().SetColor(clRed);
  Canvas->Brush().SetColor(clRed);
  // For a cell with Right 50 and Top 0 the corners are (45,1), (49,1) and (49,5). Pen and brush
  // stay red for whatever is drawn next.
  Canvas->Polygon({{Rect.Right - 5, Rect.Top + 1},
                   {Rect.Right - 1, Rect.Top + 1},
                   {Rect.Right - 1, Rect.Top + 5}});
}

void DrawFocusRectLine(TCanvas* Canvas, const TRect& Rect) {
  SetFramePen(Canvas, psSolid);
  const int l = Rect.Left, t = Rect.Top, r = Rect.Right, b = Rect.Bottom;
  // A pixel covered twice would be inverted back and show as a hole, so the edges leave gaps where
  // they meet. The right edge ends at b - 5 and the bottom edge starts at r - 5 to leave room for
  // the handle.
  DrawGeometricLines(Canvas, 3,
                     {{{l, t}, {r, t}},
                      {{r, t + 3}, {r, b - 5}},
                      {{r - 5, b}, {l, b}},
                      {{l, b - 3}, {l, t + 3}}});
  DrawGeometricLines(Canvas, 4, {{{r, b}, {r + 1, b}}});
  DrawGeometricLines(Canvas, 1, {{{r - 2, b + 2}, {r + 2, b + 2}}});
}

void DrawFocusRectHotLine(TCanvas* Canvas, const TRect& Rect) {
  SetFramePen(Canvas, psDot);
  Canvas->Pen().SetWidth(1);
  const int l = Rect.Left, t = Rect.Top, r = Rect.Right, b = Rect.Bottom;
  // The edges are drawn at offsets -1, 0 and +1 around the rectangle. The middle line starts one
  // pixel away from its neighbours, which staggers its dots against theirs.
  DrawGeometricLines(Canvas, 1,
                     {{{l - 1, t - 1}, {r + 2, t - 1}},
                      {{l, t}, {r + 1, t}},
                      {{l - 1, t + 1}, {r + 2, t + 1}},
                      {{r - 1, t + 3}, {r - 1, b - 2}},
                      {{r, t + 2}, {r, b - 1}},
                      {{r + 1, t + 3}, {r + 1, b - 2}},
                      {{r + 1, b - 1}, {l - 2, b - 1}},
                      {{r, b}, {l - 1, b}},
                      {{r + 1, b + 1}, {l - 2, b + 1}},
                      {{l - 1, b - 3}, {l - 1, t + 2}},
                      {{l, b - 2}, {l, t + 1}},
                      {{l + 1, b - 3}, {l + 1, t + 2}}});
}

void Draw3DBackColor(TCanvas* Canvas, const TRect& Rect, TColor Color) {
  Canvas->Brush().SetColor(Color);
  Canvas->Brush().SetStyle(bsSolid);
  Canvas->FillRect(Rect);
  if (IsRectEmpty(Rect)) return;
  // Right and Bottom lie just outside the rectangle, so the last pixels inside it are one less.
  const int l = Rect.Left, t = Rect.Top, r = Rect.Right - 1, b = Rect.Bottom - 1;
  Canvas->Pen().SetWidth(1);
  Canvas->Pen().SetStyle(psSolid);
  // The frame routines above leave the pen in not-xor mode, which would invert the edges instead
  // of painting them.
  Canvas->Pen().SetMode(pmCopy);
  Canvas->Pen().SetColor(clWhite);
  Canvas->MoveTo(l, b);
  Canvas->LineTo(l, t);
  // LineTo leaves out its end point, hence r + 1 to reach the top-right pixel. In a 10 x 10
  // rectangle at 0, white takes column 0 and row 0 completely, and grey takes column 9 from row 1
  // and row 9 from column 9 back to column 1.
  Canvas->LineTo(r + 1, t);
  Canvas->Pen().SetColor(clGray);
  Canvas->MoveTo(r, t + 1);
  Canvas->LineTo(r, b);
  Canvas->LineTo(l, b);
}

// ---------------------------------------------------------------------------------------------
// Bitmaps and graphics

void DrawBitmapTransparent(TCanvas* Canvas, int X, int Y, TBitmap* Bitmap, TColor TransparentColor) {
  // Transparency is set on a copy, so the caller's bitmap keeps its own transparent colour and
  // mode.
  TBitmap copy;
  copy.Assign(Bitmap);
  copy.SetTransparentColor(Bitmap->Monochrome() ? clWhite : TransparentColor);
  copy.SetTransparent(true);
  Canvas->Draw(X, Y, &copy);
}

TRegion CreateRegion(TBitmap* Bitmap, TColor TransparentColor) {
  TCanvas* pixels = Bitmap->Canvas();
  std::vector<std::vector<TPoint>> runs;
  for (int y = 0; y < Bitmap->Height(); ++y) {
    int x = 0;
    while (x < Bitmap->Width()) {
      while (x < Bitmap->Width() && pixels->Pixel(x, y) == TransparentColor) ++x;
      const int start = x;
      while (x < Bitmap->Width() && pixels->Pixel(x, y) != TransparentColor) ++x;
      // Each run of kept pixels becomes a rectangle one row high: pixels 2 to 4 of row 3 give
      // (2,3), (5,3), (5,4), (2,4). A row that ends in transparent pixels leaves an empty run,
      // which is dropped.
      if (x > start) runs.push_back({{start, y}, {x, y}, {x, y + 1}, {start, y + 1}});
    }
  }
  return TRegion::FromPath(runs, WINDING);
}

void CopyTileGraph(bool Tile, TCanvas* Canvas, TGraphic* Graphic, int TileWidth, int TileHeight,
                   const TRect& ViewRect, const TRect& DestRect) {
  // Both sizes are divisors below.
  if (TileWidth <= 0 || TileHeight <= 0) return;
  TRegion savedClip;
  const bool hadClip = Canvas->GetClipRgn(savedClip) == 1;
  Canvas->IntersectClipRect(DestRect);

  TRect view = ViewRect;
  // With tiles 32 wide and a view from 40 to 100, columns 1 to 3 are drawn and the first starts at
  // 32 - 40 = -8 from the left of DestRect. The clip set above cuts off what sticks out.
  int firstCol = view.Left / TileWidth, lastCol = view.Right / TileWidth;
  int firstRow = view.Top / TileHeight, lastRow = view.Bottom / TileHeight;
  bool draw = true;
  if (!Tile) {
    const TRect graphic{0, 0, TileWidth - 1, TileHeight - 1};
    draw = IntersectRect(view, ViewRect, graphic);
    const bool outside = ViewRect.Left < 0 || ViewRect.Top < 0 || ViewRect.Right > TileWidth ||
                         ViewRect.Bottom > TileHeight;
    // The brush fills the whole target first when the single copy can't cover the view.
    if (!draw || outside) Canvas->FillRect(DestRect);
    firstCol = lastCol = firstRow = lastRow = 0;
  }
  for (int row = firstRow; draw && row <= lastRow; ++row) {
    for (int col = firstCol; col <= lastCol; ++col) {
      const int x = col * TileWidth - view.Left + DestRect.Left;
      const int y = row * TileHeight - view.Top + DestRect.Top;
      Canvas->StretchDraw(TRect{x, y, x + TileWidth, y + TileHeight}, Graphic);
    }
  }
  // A null region removes the clip again when the canvas had none at the start.
  Canvas->SelectClipRgn(hadClip ? &savedClip : nullptr);
}

int HitTestControl(TControl* Control, int X, int Y, int Border) {
  const TPoint p = Control->ScreenToClient(TPoint{X, Y});
  const bool left = p.X <= Border;
  const bool right = p.X >= Control->Width() - Border;
  const bool top = p.Y <= Border;
  const bool bottom = p.Y >= Control->Height() - Border;
  // Corners come first because a corner point also passes the tests for both of its edges. In a
  // control 100 wide with a border of 4, x up to 4 counts as left and x from 96 as right.
  if (top && left) return HTTOPLEFT;
  if (top && right) return HTTOPRIGHT;
  if (bottom && left) return HTBOTTOMLEFT;
  if (bottom && right) return HTBOTTOMRIGHT;
  if (left) return HTLEFT;
  if (right) return HTRIGHT;
  if (top) return HTTOP;
  if (bottom) return HTBOTTOM;
  // A negative key state means the key is down. HTCAPTION makes the window system treat the inside
  // as a title bar, so the control can be dragged by it.
  return GetKeyState(VK_CONTROL) < 0 ? HTCAPTION : HTCLIENT;
}

}  // namespace qel
