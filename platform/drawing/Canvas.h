#pragma once
// The drawing surface of every control, bitmap and page: a GDI-shaped canvas with a pen, a
// brush and a font, drawing with exact pixel rules (a line leaves its end point, rectangles
// exclude their right and bottom edges, XOR pens undo themselves when drawn twice).
//
// The canvas draws on a QImage that its owner supplies (a window's surface, a bitmap's pixels).
// Every drawing primitive is virtual, so that a recording canvas (metafile, printer page) can
// derive from TCanvas, capture each call and, if it wants pixels too, pass it on to the base.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Geometry.h"

class QImage;
class QRegion;
class QPainter;

namespace qel {

using TColor = std::int32_t;  // 0x00BBGGRR; system colours are 0x80000000 | index
class TCanvas;
class TRegion;
class TGraphic;

// Pen styles and modes keep the ordinals stored by documents.
enum TPenStyle : std::uint8_t {
  psSolid,
  psDash,
  psDot,
  psDashDot,
  psDashDotDot,
  psClear,
  psInsideFrame,
};

enum TPenMode : std::uint8_t {
  pmBlack,
  pmWhite,
  pmNop,
  pmNot,
  pmCopy,
  pmNotCopy,
  pmMergePenNot,
  pmMaskPenNot,
  pmMergeNotPen,
  pmMaskNotPen,
  pmMerge,
  pmNotMerge,
  pmMask,
  pmNotMask,
  pmXor,
  pmNotXor,
};

enum TBrushStyle : std::uint8_t {
  bsSolid,
  bsClear,
  bsHorizontal,
  bsVertical,
  bsFDiagonal,
  bsBDiagonal,
  bsCross,
  bsDiagCross,
};

enum TFontStyle : std::uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
// A set of TFontStyle: bit n stands for the style of ordinal n.
using TFontStyles = std::uint8_t;
constexpr TFontStyles FontStyleBit(TFontStyle style) { return TFontStyles(1u << style); }

enum TFontPitch : std::uint8_t { fpDefault, fpVariable, fpFixed };
using TFontCharset = std::uint8_t;
constexpr TFontCharset DEFAULT_CHARSET = 1;
constexpr TFontCharset GB2312_CHARSET = 134;

using TChangeEvent = std::function<void(void* sender)>;

class TPen {
 public:
  TColor Color() const { return color_; }
  void SetColor(TColor value);
  int Width() const { return width_; }
  void SetWidth(int value);
  TPenStyle Style() const { return style_; }
  void SetStyle(TPenStyle value);
  TPenMode Mode() const { return mode_; }
  void SetMode(TPenMode value);
  void Assign(const TPen& source);

  TChangeEvent OnChange;

 private:
  void Changed();
  TColor color_ = 0;
  int width_ = 1;
  TPenStyle style_ = psSolid;
  TPenMode mode_ = pmCopy;
};

class TBrush {
 public:
  TColor Color() const { return color_; }
  void SetColor(TColor value);
  TBrushStyle Style() const { return style_; }
  void SetStyle(TBrushStyle value);
  void Assign(const TBrush& source);

  TChangeEvent OnChange;

 private:
  void Changed();
  TColor color_ = 0x00FFFFFF;
  TBrushStyle style_ = bsSolid;
};

// Font height and size are two views of one value at 96 dpi: a negative Height is the
// character height in pixels, Size the point size; Height = -MulDiv(Size, 96, 72).
class TFont {
 public:
  static constexpr int PixelsPerInch = 96;

  const QString& Name() const { return name_; }
  void SetName(const QString& value);
  int Size() const;
  void SetSize(int value);
  int Height() const { return height_; }
  void SetHeight(int value);
  TColor Color() const { return color_; }
  void SetColor(TColor value);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles value);
  TFontCharset Charset() const { return charset_; }
  void SetCharset(TFontCharset value);
  TFontPitch Pitch() const { return pitch_; }
  void SetPitch(TFontPitch value);
  // Rotation of the text base line, counter-clockwise in tenths of a degree.
  int Orientation() const { return orientation_; }
  void SetOrientation(int value);
  void Assign(const TFont& source);

  TChangeEvent OnChange;

 private:
  void Changed();
  QString name_ = QStringLiteral("Tahoma");
  int height_ = -11;
  TColor color_ = 0;
  TFontStyles style_ = 0;
  TFontCharset charset_ = DEFAULT_CHARSET;
  TFontPitch pitch_ = fpDefault;
  int orientation_ = 0;
};

class TCanvas {
 public:
  TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;
  virtual ~TCanvas();

  // The pixels this canvas draws on; nullptr leaves it without a surface, and drawing then
  // does nothing. The caller keeps the image alive while it is set.
  void SetSurface(QImage* surface);
  QImage* Surface() const { return surface_; }
  // The clip the window system imposes while painting (a window's update region); the
  // canvas's own clip is intersected with it. nullptr removes it. The region is copied.
  void SetDeviceClip(const QRegion* region);

  TPen& Pen() { return pen_; }
  TBrush& Brush() { return brush_; }
  TFont& Font() { return font_; }

  TPoint PenPos() const { return penPos_; }
  void SetPenPos(TPoint value) { penPos_ = value; }
  virtual void MoveTo(int x, int y);
  // Draws from the pen position up to, but not including, (x, y).
  virtual void LineTo(int x, int y);
  virtual void FillRect(const TRect& rect);
  virtual void FrameRect(const TRect& rect);
  virtual void Rectangle(int x1, int y1, int x2, int y2);
  void Rectangle(const TRect& rect) { Rectangle(rect.Left, rect.Top, rect.Right, rect.Bottom); }

 protected:
  // A painter on the surface with the effective clip set, or nullptr without a surface.
  std::unique_ptr<QPainter> BeginPaint();
  // Calls draw with a painter set up for the pen (mode and clip), when there is a surface.
  void PaintWithPen(const std::function<void(QPainter&)>& draw);
  void PaintWithBrush(const std::function<void(QPainter&)>& draw);

 private:
  struct State;
  QImage* surface_ = nullptr;
  std::unique_ptr<State> state_;
  TPen pen_;
  TBrush brush_;
  TFont font_;
  TPoint penPos_;
};

}  // namespace qel
