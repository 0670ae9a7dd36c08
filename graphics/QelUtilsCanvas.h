#pragma once
// The shared routines that need the window system: font records, clipboard transfers, canvas
// text and drawing, and helpers for controls and rich edit windows. The rest of the shared
// routines, which need only QtCore, are in foundation/QelUtils.h (included here).
#include <cstdint>

#include "foundation/QelUtils.h"
#include "platform/drawing/Canvas.h"
#include "platform/drawing/Regions.h"
#include "platform/richtext/RichEditMessages.h"
#include "platform/windows/Controls.h"
#include "platform/windows/Messages.h"

namespace qel {

class TMemoryStream;
class TBitmap;

// ---------------------------------------------------------------------------------------------
// Font records

// Font record: int32 name length, the ANSI name, int32 size in points, one byte charset, int32
// colour, then one byte (1 or 0) each for bold, italic, underline and strike-out.
void SaveFontToStream(const TFont* Font, TStream* Stream);
// An empty name leaves the font's name as it is.
void LoadFontFromStream(TFont* Font, TStream* Stream);

// ---------------------------------------------------------------------------------------------
// Clipboard

// Puts the stream's whole content on the clipboard under Format. Inside a caller's
// Clipboard()->Open / Close it joins the formats put there; on its own it replaces the content.
void CopyToClipbrd(TMemoryStream* Stream, unsigned Format);
// Writes the clipboard data of Format at the stream's position; an absent format changes nothing.
void LoadFromClipBoard(TMemoryStream* Stream, unsigned Format);
// The clipboard's text, or empty.
WideString GetClipText();

// ---------------------------------------------------------------------------------------------
// Keys

// Mouse-message key flags (MK_SHIFT, MK_CONTROL, MK_LBUTTON, MK_RBUTTON, MK_MBUTTON and 32 for
// Alt) of a shift state.
std::uint32_t GetShift(TShiftState Shift);

// ---------------------------------------------------------------------------------------------
// Canvas text and drawing

// A font description made from Font: height scaled by Zoom percent (rounded), escapement Angle
// degrees, weight 700 or 400, "Default" (any case) replaced by the default font name.
TLogFont CreateRotatedFont(const TFont* Font, int Angle, int Zoom);
// Turns the size of a text block into the size of its bounding box when it is rotated by Angle
// degrees counter-clockwise about its top-left corner, and tells where that corner lies in the
// box (OffsetX from the left, OffsetY from the top). Nothing changes when Width is 0.
void GetRotatedFontWidthHeight(int& Width, int& Height, int Angle, int& OffsetY, int& OffsetX);
void GetRotatedFontWidthHeight2(int Width, int Height, int Angle, int& OffsetY, int& OffsetX);

// Keeps a canvas's clip as it was, whichever way the drawing in between ends.
class TClipKeeper {
 public:
  explicit TClipKeeper(TCanvas* Canvas) : canvas_(Canvas) { had_ = canvas_->GetClipRgn(saved_); }
  TClipKeeper(const TClipKeeper&) = delete;
  TClipKeeper& operator=(const TClipKeeper&) = delete;
  ~TClipKeeper() { Restore(); }
  void Restore() { canvas_->SelectClipRgn(had_ > 0 ? &saved_ : nullptr); }

 private:
  TCanvas* canvas_;
  TRegion saved_;
  int had_ = 0;
};

// Text at (X, Y); the pen position moves to (X + text width, Y).
void CanvasTextOut(TCanvas* Canvas, int X, int Y, const WideString& Text);
// Text at (X, Y) clipped to Rect, which is filled with the brush unless the brush is clear.
void CanvasTextRect(TCanvas* Canvas, const TRect& Rect, int X, int Y, const WideString& Text);
int CanvasTextWidth(TCanvas* Canvas, const WideString& Text);
int CanvasTextHeight(TCanvas* Canvas, const WideString& Text);
// Sets the text of the control behind Handle from a zero-terminated buffer.
void SetTextOfEdit(HWND Handle, const char16_t* Text);
// Shrinks the canvas font until Text fits Rect (with a margin of one pixel each side).
void PrepareScaleText(TCanvas* Canvas, const WideString& Text, const TRect& Rect);

// Sets the line spacing of the selected paragraphs of a rich edit window to at least Spacing
// twips, or single spacing for 0.
void ChangeRTFLineSpace(HWND Handle, int Spacing);

// The hint mark of a cell: a small red triangle in the top-right corner of Rect.
void DrawHintArrow(TCanvas* Canvas, const TRect& Rect);
// The selection frame with its fill handle, drawn in not-xor mode: drawing it twice removes it.
void DrawFocusRectLine(TCanvas* Canvas, const TRect& Rect);
// The frame of three dotted lines per edge, in not-xor mode.
void DrawFocusRectHotLine(TCanvas* Canvas, const TRect& Rect);
// Rect filled with Color, white along the left and top edges, grey along the right and bottom.
void Draw3DBackColor(TCanvas* Canvas, const TRect& Rect, TColor Color);
// Bitmap at (X, Y) without its pixels of TransparentColor; clDefault takes the colour of the
// bottom-left pixel, and white is transparent in a monochrome bitmap.
void DrawBitmapTransparent(TCanvas* Canvas, int X, int Y, TBitmap* Bitmap, TColor TransparentColor);
// The region of the bitmap's pixels that are not TransparentColor.
TRegion CreateRegion(TBitmap* Bitmap, TColor TransparentColor);
// Draws the part ViewRect of a plane covered by copies of Graphic (TileWidth x TileHeight
// each; only the copy at (0, 0) without Tile) into DestRect, clipped to DestRect.
void CopyTileGraph(bool Tile, TCanvas* Canvas, TGraphic* Graphic, int TileWidth, int TileHeight,
                   const TRect& ViewRect, const TRect& DestRect);
// The hit-test code (HTLEFT ... HTBOTTOMRIGHT, HTCAPTION with Ctrl held, else HTCLIENT) of the
// screen point (X, Y) over a control with a sizing border of Border pixels.
int HitTestControl(TControl* Control, int X, int Y, int Border);

}  // namespace qel
