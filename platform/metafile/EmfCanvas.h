#pragma once
// A canvas that records: every drawing call becomes EMF records (with the pen, brush, font and
// modes it needs selected first) instead of pixels. It has no surface, so reading pixels
// answers CLR_INVALID; text is measured in the fonts the records select. The records either
// go into a metafile of its own or straight to another sink, such as a player.
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/drawing/Regions.h"
#include "platform/metafile/EmfWriter.h"

namespace qel::emf {

class TEmfCanvas : public TCanvas {
 public:
  explicit TEmfCanvas(const TReferenceDevice& device = ScreenReference());
  // Passes each record to sink as it is made; such a canvas keeps no metafile.
  explicit TEmfCanvas(TEmfSink& sink, const TReferenceDevice& device = ScreenReference());

  // The drawing so far as a metafile with frame (0.01 mm) and description (author, NUL, title,
  // NUL, NUL; empty for none). Only a canvas that keeps its metafile has one.
  HENHMETAFILE Finish(const TRect& frame, const QString& description) const;
  const TReferenceDevice& Device() const { return device_; }

  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  void FillRect(const TRect& rect) override;
  void FrameRect(const TRect& rect) override;
  void Rectangle(int x1, int y1, int x2, int y2) override;
  void RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) override;
  void Ellipse(int x1, int y1, int x2, int y2) override;
  void Polygon(const std::vector<TPoint>& points) override;
  TColor Pixel(int x, int y) const override;
  void SetPixel(int x, int y, TColor color) override;
  void DrawImage(const TRect& dest, const QImage& image, const TRect& source,
                 TCopyMode rop) override;
  void AlphaBlendImage(const TRect& dest, const QImage& image, const TRect& source) override;
  void ExtTextOut(int x, int y, unsigned options, const TRect* rect, const QString& text) override;
  int SelectClipRgn(const TRegion* region) override;
  int IntersectClipRect(const TRect& rect) override;
  int ExcludeClipRect(const TRect& rect) override;
  int DeviceCaps(int index) const override;

 private:
  // The objects of one kind that the recording keeps alive, most recently used last, so that
  // going back to one of them costs a selection only.
  template <typename T>
  struct ObjectCache {
    std::uint32_t firstIndex;
    std::vector<std::pair<std::uint32_t, T>> objects;
    std::uint32_t selected = 0;  // 0: none selected yet
  };
  static constexpr size_t CachedObjects = 4;
  void SyncPen();
  void SyncBrush();
  void SyncFigure();
  void SyncText();
  template <typename T, typename Create>
  void Use(ObjectCache<T>& cache, const T& wanted, Create create);
  int ClipKind() const;

  TReferenceDevice device_;
  std::unique_ptr<TEmfWriter> writer_;  // none when the records go to another sink
  TEmfSink& sink_;
  ObjectCache<TLogPen> pens_{1, {}};
  ObjectCache<TLogBrush> brushes_{1 + CachedObjects, {}};
  ObjectCache<TLogFont> fonts_{1 + 2 * CachedObjects, {}};
  std::optional<int> rop2_;
  std::optional<int> polyFillMode_;
  std::optional<TColor> textColor_;
  std::optional<int> bkMode_;
  std::optional<TColor> bkColor_;
  std::optional<TRegion> clip_;
};

}  // namespace qel::emf
