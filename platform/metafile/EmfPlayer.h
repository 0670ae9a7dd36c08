#pragma once
// Plays an enhanced metafile onto any canvas at any scale: the frame of the metafile is mapped
// onto the target rectangle and every record becomes the matching canvas call.
#include <functional>
#include <map>
#include <optional>
#include <variant>

#include "platform/drawing/Regions.h"
#include "platform/metafile/EnhMetafile.h"

namespace qel {

// Plays metafile into rect of canvas. The canvas's pen, brush, font, fill mode and clip are
// as before afterwards.
void PlayEnhMetaFile(TCanvas& canvas, const TEnhMetafile& metafile, const TRect& rect);

namespace emf {

// Plays what play sends to the sink it is given onto rect of canvas, as a metafile whose frame
// is source (in its logical units) plays there. The canvas's pen, brush, font, fill mode and
// clip are as before afterwards.
void PlayOnto(TCanvas& canvas, const TRect& source, const TRect& rect,
              const std::function<void(TEmfSink&)>& play);

// Where playing puts a point of a metafile: the frame (in the metafile's logical units) stretched
// onto the destination rectangle, kept within the 16-bit range of device coordinates.
class TFrameMapping {
 public:
  TFrameMapping(const TRect& source, const TRect& dest);
  TPoint Map(TPoint p) const { return {MapX(p.X), MapY(p.Y)}; }
  // Each axis maps alone.
  int MapX(int x) const;
  int MapY(int y) const;
  double ScaleX() const { return scaleX_; }
  double ScaleY() const { return scaleY_; }

 private:
  TRect source_;
  TRect dest_;
  double scaleX_;
  double scaleY_;
};

class TEmfPlayer : public TEmfSink {
 public:
  // Logical rectangle source lands on dest of canvas.
  TEmfPlayer(TCanvas& canvas, const TRect& source, const TRect& dest);

  void SetBkMode(int mode) override { dc_.bkMode = mode; }
  void SetBkColor(TColor color) override { dc_.bkColor = color; }
  void SetTextColor(TColor color) override { dc_.textColor = color; }
  void SetTextAlign(std::uint32_t align) override { dc_.textAlign = align; }
  void SetPolyFillMode(int mode) override;
  void SetRop2(int rop2) override;
  void CreatePen(std::uint32_t index, const TLogPen& pen) override { objects_[index] = pen; }
  void CreateBrush(std::uint32_t index, const TLogBrush& brush) override { objects_[index] = brush; }
  void CreateFont(std::uint32_t index, const TLogFont& font) override { objects_[index] = font; }
  void SelectObject(std::uint32_t index) override;
  void DeleteObject(std::uint32_t index) override { objects_.erase(index); }
  void MoveTo(TPoint p) override;
  void LineTo(TPoint p) override;
  void SetPixel(TPoint p, TColor color) override;
  void Rectangle(const TRect& r) override;
  void Ellipse(const TRect& r) override;
  void RoundRect(const TRect& r, TSize corner) override;
  void Polygon(const std::vector<TPoint>& points) override;
  void Polyline(const std::vector<TPoint>& points) override;
  void ExtTextOut(TPoint p, std::uint32_t options, const TRect* rect, const QString& text) override;
  void PatBlt(const TRect& r, TCopyMode rop) override;
  void StretchDIBits(const TRect& dest, const TRect& source, const QImage& image,
                     TCopyMode rop) override;
  void AlphaBlend(const TRect& dest, const TRect& source, const QImage& image) override;
  void IntersectClipRect(const TRect& r) override;
  void ExcludeClipRect(const TRect& r) override;
  void SelectClipRects(const std::vector<TRect>* rects) override;
  void SaveDC() override;
  void RestoreDC(int relative) override;

 private:
  // What the metafile has selected and set: the device context state of its recording.
  struct DcState {
    TLogPen pen;
    TLogBrush brush;
    TLogFont font;
    TColor textColor = 0;
    TColor bkColor = 0x00FFFFFF;
    int bkMode = OPAQUE;
    std::uint32_t textAlign = 0;
    int rop2 = R2_COPYPEN;
    int polyFillMode = ALTERNATE;
    std::optional<TRegion> clip;
  };

  TPoint Map(TPoint p) const;
  TRect Map(const TRect& r) const;
  std::vector<TPoint> Map(const std::vector<TPoint>& points) const;
  void DrawImage(const TRect& dest, const QImage& image, const TRect& source, TCopyMode rop);
  void ApplyPen();
  void ApplyBrush();
  void ApplyClip();
  TPoint AlignedTextOrigin(TPoint p, const TLogFont& font, const QString& text) const;

  TCanvas& canvas_;
  TFrameMapping mapping_;
  std::optional<TRegion> baseClip_;  // the canvas's clip before playing
  DcState dc_;
  std::vector<DcState> saved_;
  std::map<std::uint32_t, std::variant<TLogPen, TLogBrush, TLogFont>> objects_;
  TLogFont selectedFont_;  // kept alive while selected into the canvas
};

}  // namespace emf
}  // namespace qel
