#pragma once
// The drawing surface of every control, bitmap and page: a GDI-shaped canvas with a pen, a
// brush and a font, drawing with exact pixel rules:
//  - coordinates name pixels; a rectangle covers Left..Right-1 and Top..Bottom-1;
//  - a one-pixel line leaves out its end point, so closed figures drawn line by line touch
//    every pixel once and an XOR or NOT-XOR pen drawn twice restores the pixels;
//  - styled one-pixel pens fill their gaps with the brush colour while the brush is solid;
//  - hatch brushes draw their lines only (transparent background), aligned to the surface
//    origin in 8 x 8 cells.
//
// The canvas draws on a QImage that its owner supplies (a window's surface, a bitmap's pixels).
// Every drawing primitive is virtual: a recording canvas (metafile, printer page) derives from
// TCanvas, overrides the primitives to capture each call and, when it wants pixels as well,
// calls the base implementation.
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/Colors.h"
#include "platform/core/Component.h"
#include "platform/core/Geometry.h"

class QImage;
class QRegion;
class QPainter;

namespace qel {

class TCanvas;
class TRegion;
class TGraphic;
class TBitmap;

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
constexpr TFontCharset ANSI_CHARSET = 0;
constexpr TFontCharset DEFAULT_CHARSET = 1;
constexpr TFontCharset GB2312_CHARSET = 134;

class TPen : public TPersistent {
 public:
  TColor Color() const { return color_; }
  void SetColor(TColor value);
  int Width() const { return width_; }
  void SetWidth(int value);
  TPenStyle Style() const { return style_; }
  void SetStyle(TPenStyle value);
  TPenMode Mode() const { return mode_; }
  void SetMode(TPenMode value);
  void Assign(const TPersistent* source) override;
  void Assign(const TPen& source) { Assign(static_cast<const TPersistent*>(&source)); }

  TNotifyEvent OnChange;

 private:
  void Changed();
  TColor color_ = 0;
  int width_ = 1;
  TPenStyle style_ = psSolid;
  TPenMode mode_ = pmCopy;
};

class TBrush : public TPersistent {
 public:
  TColor Color() const { return color_; }
  void SetColor(TColor value);
  TBrushStyle Style() const { return style_; }
  void SetStyle(TBrushStyle value);
  void Assign(const TPersistent* source) override;
  void Assign(const TBrush& source) { Assign(static_cast<const TPersistent*>(&source)); }

  TNotifyEvent OnChange;

 private:
  void Changed();
  TColor color_ = 0x00FFFFFF;
  TBrushStyle style_ = bsSolid;
};

// A font described the way the system creates one: the form in which rotated and zoomed
// fonts are made and selected into a canvas.
struct TLogFont {
  int Height = 0;       // < 0: character height in pixels; > 0: cell height; 0: default
  int Width = 0;        // 0: the font's own proportions
  int Escapement = 0;   // base line angle, counter-clockwise, tenths of a degree
  int Orientation = 0;
  int Weight = 400;     // 700 and above is bold
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  TFontCharset CharSet = DEFAULT_CHARSET;
  std::uint8_t PitchAndFamily = 0;  // DEFAULT_PITCH, FIXED_PITCH or VARIABLE_PITCH
  QString FaceName;
  friend bool operator==(const TLogFont&, const TLogFont&) = default;
};
constexpr std::uint8_t DEFAULT_PITCH = 0;
constexpr std::uint8_t FIXED_PITCH = 1;
constexpr std::uint8_t VARIABLE_PITCH = 2;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;

// Font height and size are two views of one value at 96 dpi: a negative Height is the
// character height in pixels, Size the point size; Height = -MulDiv(Size, 96, 72).
class TFont : public TPersistent {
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
  void Assign(const TPersistent* source) override;
  void Assign(const TFont& source) { Assign(static_cast<const TPersistent*>(&source)); }

  // The font as a system font description, and back (the colour is not part of it).
  TLogFont LogFont() const;
  void SetLogFont(const TLogFont& value);

  TNotifyEvent OnChange;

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

// Pens made with ExtCreatePen: geometric pens of any width with their own end caps; their
// dashes grow with the width. A geometric line covers its end point and caps.
constexpr unsigned PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4,
                   PS_NULL = 5, PS_INSIDEFRAME = 6;
constexpr unsigned PS_STYLE_MASK = 0x0000000F;
constexpr unsigned PS_ENDCAP_ROUND = 0x00000000, PS_ENDCAP_SQUARE = 0x00000100,
                   PS_ENDCAP_FLAT = 0x00000200, PS_ENDCAP_MASK = 0x00000F00;
constexpr unsigned PS_COSMETIC = 0x00000000, PS_GEOMETRIC = 0x00010000;

struct TExtPen {
  unsigned Style = PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND;
  int Width = 1;
  TColor Color = 0;
};
// The pen a TPenStyle stands for, as ExtCreatePen's style bits.
unsigned PenStyleToPS(TPenStyle style);
TExtPen ExtCreatePen(unsigned style, int width, TColor color);

// Raster operations of the block transfers (BitBlt, CopyRect with CopyMode).
using TCopyMode = std::uint32_t;
constexpr TCopyMode SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6,
                    SRCINVERT = 0x00660046, NOTSRCCOPY = 0x00330008, DSTINVERT = 0x00550009,
                    BLACKNESS = 0x00000042, WHITENESS = 0x00FF0062;
constexpr TCopyMode cmSrcCopy = SRCCOPY, cmSrcPaint = SRCPAINT, cmSrcAnd = SRCAND,
                    cmSrcInvert = SRCINVERT, cmNotSrcCopy = NOTSRCCOPY, cmDstInvert = DSTINVERT,
                    cmBlackness = BLACKNESS, cmWhiteness = WHITENESS;

// Results of the clip-region calls.
constexpr int RGN_ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3;

// ExtTextOut options.
constexpr unsigned ETO_OPAQUE = 0x0002, ETO_CLIPPED = 0x0004;

class TCanvas : public TPersistent {
 public:
  TCanvas();
  ~TCanvas() override;

  // The pixels this canvas draws on; nullptr leaves it without a surface: drawing then does
  // nothing and the clip calls report an error. The caller keeps the image alive while set.
  void SetSurface(QImage* surface);
  QImage* Surface() const {
    RequireState();
    return surface_;
  }
  // The clip the window system imposes while painting (a window's update region), in surface
  // coordinates; the canvas's own clip is intersected with it. nullptr removes it. Copied.
  void SetDeviceClip(const QRegion* region);
  // The canvas stands for its device handle in the calls that take one.
  TCanvas* Handle() { return this; }
  bool HandleAllocated() const { return surface_ != nullptr; }

  TPen& Pen() { return pen_; }
  TBrush& Brush() { return brush_; }
  TFont& Font() { return font_; }
  void SetPen(const TPen& value) { pen_.Assign(value); }
  void SetBrush(const TBrush& value) { brush_.Assign(value); }
  void SetFont(const TFont& value) { font_.Assign(value); }

  // A geometric pen selected in place of Pen until cleared with nullptr (SelectObject).
  void SelectExtPen(const TExtPen* pen);
  // The geometric pen selected now, or nullptr when Pen draws.
  const TExtPen* SelectedExtPen() const;
  // A font selected in place of Font until cleared with nullptr (SelectObject).
  void SelectLogFont(const TLogFont* font);
  // The font selected now, or nullptr when Font draws.
  const TLogFont* SelectedLogFont() const;
  // What text output uses now: the selected font, else Font.
  TLogFont CurrentLogFont() const;

  TCopyMode CopyMode() const { return copyMode_; }
  void SetCopyMode(TCopyMode value) { copyMode_ = value; }

  // Serialises drawing from several threads (an animation thread and the painting one):
  // Lock waits while another thread holds the canvas; the same thread may lock again.
  void Lock();
  bool TryLock();
  void Unlock();
  int LockCount() const;

  // Options every TextOut and TextRect adds to its ExtTextOut call.
  unsigned TextFlags() const { return textFlags_; }
  void SetTextFlags(unsigned value) { textFlags_ = value; }

  // Paths: between BeginPath and EndPath, MoveTo, LineTo, Rectangle and Polygon add figures to
  // the path instead of drawing; PathToRegion turns the closed path into a region (by the
  // polygon fill mode) and discards it.
  void BeginPath();
  void CloseFigure();
  void EndPath();
  void AbortPath();
  TRegion PathToRegion();

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;
  void Changing();
  void Changed();

  // Told of each area of the surface a drawing call may have changed (a bound that can be
  // larger than what changed), so that the owner of a surface shown elsewhere copies only that;
  // not told while a device clip is set.
  std::function<void(const QRect& Area)> OnDrawn;
  // Reports Area to OnDrawn; the routines that write the surface directly call it too.
  void Drawn(const QRect& Area) const;
  // Told instead of OnDrawn when the pixels of Area moved by (Dx, Dy) inside it, so that a
  // surface shown elsewhere can be moved there too; what they uncovered is drawn afresh and
  // reported as drawn. Not told while a device clip is set.
  std::function<void(const QRect& Area, int Dx, int Dy)> OnScrolled;
  void Scrolled(const QRect& Area, int Dx, int Dy) const;

  TPoint PenPos() const { return penPos_; }
  void SetPenPos(TPoint value) { MoveTo(value.X, value.Y); }
  virtual void MoveTo(int x, int y);
  // Draws from the pen position up to, but not including, (x, y) with a cosmetic pen; a
  // selected geometric pen covers the end point and its caps.
  virtual void LineTo(int x, int y);
  void Polyline(const std::vector<TPoint>& points);
  virtual void FillRect(const TRect& rect);
  // A one-pixel frame in the brush colour along the inside of rect.
  virtual void FrameRect(const TRect& rect);
  // Outlined with the pen along Left..Right-1, Top..Bottom-1, filled with the brush.
  virtual void Rectangle(int x1, int y1, int x2, int y2);
  void Rectangle(const TRect& rect) { Rectangle(rect.Left, rect.Top, rect.Right, rect.Bottom); }
  virtual void RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
  virtual void Ellipse(int x1, int y1, int x2, int y2);
  void Ellipse(const TRect& rect) { Ellipse(rect.Left, rect.Top, rect.Right, rect.Bottom); }
  // Filled with the alternate rule (or winding, see SetPolyFillMode) and outlined.
  virtual void Polygon(const std::vector<TPoint>& points);
  // The pixel's colour; -1 (CLR_INVALID) outside the surface or the clip.
  virtual TColor Pixel(int x, int y) const;
  virtual void SetPixel(int x, int y, TColor color);

  // Pictures and blocks.
  virtual void Draw(int x, int y, TGraphic* graphic);
  virtual void StretchDraw(const TRect& rect, TGraphic* graphic);
  // Copies source's rect of canvas into dest with CopyMode (stretching as needed).
  virtual void CopyRect(const TRect& dest, TCanvas& canvas, const TRect& source);
  // Draws an image at dest's size with a raster operation; the block transfers, bitmaps and
  // pictures end here.
  virtual void DrawImage(const TRect& dest, const QImage& image, const TRect& source,
                         TCopyMode rop);
  // Draws image over the destination by its alpha channel.
  virtual void AlphaBlendImage(const TRect& dest, const QImage& image, const TRect& source);
  // Copies image where mask (same size as image) is clear and keeps the destination where
  // it is set.
  virtual void DrawMaskedImage(const TRect& dest, const QImage& image, const TRect& source,
                               const QImage& mask);

  // Text in the current font and Font.Color. With a solid brush the text cell is filled with
  // the brush colour first. The pen position moves to the end of the text.
  void TextOut(int x, int y, const QString& text);
  // Text at (x, y) clipped to rect; rect is filled with the brush unless it is clear.
  void TextRect(const TRect& rect, int x, int y, const QString& text);
  // The text primitive: options ETO_CLIPPED and ETO_OPAQUE use rect; the pen position stays.
  virtual void ExtTextOut(int x, int y, unsigned options, const TRect* rect,
                          const QString& text);
  TSize TextExtent(const QString& text) const;
  int TextWidth(const QString& text) const;
  int TextHeight(const QString& text) const { return TextExtent(text).cy; }

  // Clipping. ClipRect is the bounding box of where drawing lands now (the whole surface
  // without a clip).
  TRect ClipRect() const;
  // 1 and region = the canvas's own clip; 0 when it has none; -1 without a surface.
  int GetClipRgn(TRegion& region) const;
  // Sets the clip to a copy of region, or removes it for nullptr; answers the region type,
  // RGN_ERROR without a surface.
  virtual int SelectClipRgn(const TRegion* region);
  virtual int IntersectClipRect(const TRect& rect);
  virtual int ExcludeClipRect(const TRect& rect);
  // Polygon fill rule: ALTERNATE (1) or WINDING (2).
  int PolyFillMode() const { return polyFillMode_; }
  void SetPolyFillMode(int mode) { polyFillMode_ = mode; }

  // Device capabilities (LOGPIXELSX and friends); a printer canvas answers its page's.
  virtual int DeviceCaps(int index) const;

  // A run of drawing calls that share one painter on the surface, as a grid's paint of many
  // cells: opening a painter costs more than most small drawings. Batches nest; the painter
  // closes when the outermost ends, and whenever the surface or the device clip changes.
  // While one is open nothing but this canvas may paint on its surface.
  class TPaintBatch {
   public:
    explicit TPaintBatch(TCanvas* Canvas);
    ~TPaintBatch();
    TPaintBatch(const TPaintBatch&) = delete;
    TPaintBatch& operator=(const TPaintBatch&) = delete;

   private:
    TCanvas* canvas_;
  };

 protected:
  // Called before the surface is read or drawn on; a canvas whose owner keeps the pixels in
  // another form as well brings the surface up to date here.
  virtual void RequireState() const {}
  // A painter handed out for one drawing call: its own, or a batch's, whose state it puts
  // back when it ends if it saved it.
  class TPainter {
   public:
    TPainter() = default;
    TPainter(QPainter* Painter, bool Shared) : painter_(Painter), shared_(Shared) {}
    TPainter(TPainter&& Other) noexcept
        : painter_(std::exchange(Other.painter_, nullptr)), shared_(Other.shared_), saved_(Other.saved_) {}
    TPainter& operator=(TPainter&&) = delete;
    ~TPainter();
    QPainter* operator->() const { return painter_; }
    QPainter& operator*() const { return *painter_; }
    explicit operator bool() const { return painter_ != nullptr; }
    // Saves a batch's painter state, to be put back at the end, once.
    void Save();

   private:
    QPainter* painter_ = nullptr;
    bool shared_ = false;
    bool saved_ = false;
  };
  // A painter on the surface with the effective clip set; empty without a surface. A batch's
  // painter has its state saved, unless the call says it changes none (or saves it itself).
  TPainter BeginPaint(bool saveState = true) const;
  // The pen colour after the mode's forced colours (pmBlack, pmWhite).
  TColor EffectivePenColor() const;

 private:
  struct State;
  bool Recording() const;
  void AddToPath(const std::vector<TPoint>& figure);
  void StrokePath(const std::vector<TPoint>& points, bool closed);
  bool FilledStraightLine(TPoint from, TPoint to, unsigned style, int width);
  void CosmeticLine(TPoint from, TPoint to);
  void PaintedCosmeticLine(TPoint from, TPoint to);
  void FillShape(const QRect& bounds, const std::function<void(QPainter&)>& draw);
  // Draws with draw, clipped to area (device pixels), without a clip on the painter; false,
  // with nothing drawn, when the canvas's clip is no single rectangle.
  bool DrawOnCopy(const QRect& area, const std::function<void(QPainter&)>& draw) const;
  std::unique_ptr<QPainter> OpenPainter(const std::optional<QRegion>& clip) const;
  void CloseBatchPainter();
  void ClipChanged();
  const std::optional<QRegion>& EffectiveClipRegion() const;
  void StrokedOutline(const QRectF& box, const std::function<void(QPainter&)>& draw);

  QImage* surface_ = nullptr;
  std::unique_ptr<State> state_;
  TPen pen_;
  TBrush brush_;
  TFont font_;
  TPoint penPos_;
  TCopyMode copyMode_ = cmSrcCopy;
  unsigned textFlags_ = 0;
  int polyFillMode_ = 1;
};

constexpr TColor CLR_INVALID = -1;
constexpr int ALTERNATE = 1, WINDING = 2;

// Device capability indexes.
constexpr int HORZSIZE = 4, VERTSIZE = 6, HORZRES = 8, VERTRES = 10, BITSPIXEL = 12, PLANES = 14,
              LOGPIXELSX = 88, LOGPIXELSY = 90;
inline int GetDeviceCaps(TCanvas* dc, int index) { return dc->DeviceCaps(index); }

// DrawText formats.
constexpr unsigned DT_TOP = 0x0000, DT_LEFT = 0x0000, DT_CENTER = 0x0001, DT_RIGHT = 0x0002,
                   DT_VCENTER = 0x0004, DT_BOTTOM = 0x0008, DT_WORDBREAK = 0x0010,
                   DT_SINGLELINE = 0x0020, DT_NOCLIP = 0x0100, DT_CALCRECT = 0x0400,
                   DT_NOPREFIX = 0x0800, DT_EDITCONTROL = 0x2000;
// Writes text into rect and answers the height of the text. Line breaks: CR LF, LF and CR.
// With DT_WORDBREAK a line breaks at the last space that fits (the spaces at the break are
// dropped), a word wider than the rectangle breaks between characters, and CJK text breaks
// between any two characters. DT_EDITCONTROL leaves out a last line that would be only
// partly visible. DT_CALCRECT draws nothing and sets rect's bottom to what drawing would
// cover, and its right edge too when the text is one line or DT_WORDBREAK is not given. Without DT_NOPREFIX "&x" underlines x and
// "&&" writes "&".
int DrawText(TCanvas* dc, const QString& text, TRect& rect, unsigned format);
// The lines DrawText writes for text in a rectangle of width pixels (prefixes removed).
std::vector<QString> DrawTextLines(TCanvas* dc, const QString& text, int width, unsigned format);
// Where in text each of those lines starts, for text without prefixes.
std::vector<int> DrawTextLineStarts(TCanvas* dc, const QString& text, int width, unsigned format);

// Edges of DrawEdge.
constexpr unsigned BDR_RAISEDOUTER = 0x0001, BDR_SUNKENOUTER = 0x0002, BDR_RAISEDINNER = 0x0004,
                   BDR_SUNKENINNER = 0x0008;
constexpr unsigned EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER,
                   EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER,
                   EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER,
                   EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
constexpr unsigned BF_LEFT = 0x0001, BF_TOP = 0x0002, BF_RIGHT = 0x0004, BF_BOTTOM = 0x0008,
                   BF_TOPLEFT = BF_TOP | BF_LEFT, BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT,
                   BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM, BF_MIDDLE = 0x0800,
                   BF_ADJUST = 0x2000, BF_FLAT = 0x4000, BF_MONO = 0x8000;
// Draws the 3D edges of rect in the system button colours. With BF_ADJUST rect shrinks by
// the edges drawn; BF_MIDDLE fills the inside with the button face colour.
bool DrawEdge(TCanvas* dc, TRect& rect, unsigned edge, unsigned flags);

// Block transfers between canvases with a raster operation.
bool BitBlt(TCanvas* dest, int x, int y, int width, int height, TCanvas* source, int sx, int sy,
            TCopyMode rop);
bool StretchBlt(TCanvas* dest, int x, int y, int width, int height, TCanvas* source, int sx,
                int sy, int sw, int sh, TCopyMode rop);
// Moves the pixels of scroll by (dx, dy) within the canvas, writing only inside clip; update
// gets the part of clip that no moved pixel covers (left as it was). False without a surface.
bool ScrollDC(TCanvas* dc, int dx, int dy, const TRect& scroll, const TRect& clip, TRect* update);
// Copies source where mask is clear and keeps the destination where the mask is set (white);
// the mask bitmap is read at (mx, my) on, the same size as the block.
bool MaskBlt(TCanvas* dest, int x, int y, int width, int height, TCanvas* source, int sx, int sy,
             TBitmap* mask, int mx, int my);

// Classic frame controls (DrawFrameControl with DFC_BUTTON): check boxes, radio buttons and
// push buttons in the system button colours.
constexpr unsigned DFC_BUTTON = 4;
constexpr unsigned DFCS_BUTTONCHECK = 0x0000, DFCS_BUTTONRADIO = 0x0004, DFCS_BUTTONPUSH = 0x0010,
                   DFCS_INACTIVE = 0x0100, DFCS_PUSHED = 0x0200, DFCS_CHECKED = 0x0400,
                   DFCS_FLAT = 0x4000;
bool DrawFrameControl(TCanvas* dc, const TRect& rect, unsigned type, unsigned state);

// The buttons an editable grid cell shows at its right edge, in the classic look: a face in
// the button colour with a light top-left and a shadowed bottom-right edge (swapped while
// pressed). esPickList carries a small down arrow, esEllipsis three dots of side
// max(1, button width div 8); esSimple a plain face.
enum TEditStyle : std::uint8_t { esSimple, esEllipsis, esPickList };
// button is the whole button; the face is drawn one pixel inside it and one more above its
// bottom edge.
void DrawCellButton(TCanvas* dc, const TRect& button, TEditStyle style, bool pressed);
// An up and a down button, each half of button, with arrows pointing their way.
void DrawSpinButtons(TCanvas* dc, const TRect& button, bool upPressed, bool downPressed);

}  // namespace qel
