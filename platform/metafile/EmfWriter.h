#pragma once
// Writes the operations it receives as EMF records and ends them with a header and an
// end-of-file record into an enhanced metafile that other programs open.
#include <map>
#include <unordered_map>

#include "platform/metafile/EmfBytes.h"
#include "platform/metafile/EnhMetafile.h"

namespace qel::emf {

// The device a metafile is recorded against: its size in pixels and in millimetres.
struct TReferenceDevice {
  TSize Pixels;
  TSize Millimeters;
};
// The screen at 96 dots per inch; its size is chosen so that the millimetres are whole.
TReferenceDevice ScreenReference();

// Narrows source to the part that lies on a bitmap of imageSize, and dest in the same
// proportion, as a painter does with a source reaching past its image; answers false when no
// part is left. Writers store only that part, never a block of the record's own size.
bool ClipSourceToImage(TSize imageSize, TRect& source, TRect& dest);

// What a font record keeps of a font: its face name up to a NUL and within 31 characters.
TLogFont RecordedFont(const TLogFont& font);

class TEmfWriter : public TEmfSink {
 public:
  TEmfWriter();

  void SetBkMode(int mode) override;
  void SetBkColor(TColor color) override;
  void SetTextColor(TColor color) override;
  void SetTextAlign(std::uint32_t align) override;
  void SetPolyFillMode(int mode) override;
  void SetRop2(int rop2) override;
  void CreatePen(std::uint32_t index, const TLogPen& pen) override;
  void CreateBrush(std::uint32_t index, const TLogBrush& brush) override;
  void CreateFont(std::uint32_t index, const TLogFont& font) override;
  void SelectObject(std::uint32_t index) override;
  void DeleteObject(std::uint32_t index) override;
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

  // The records so far under a header with frame (0.01 mm) and description, closed by an
  // end-of-file record. The writer can go on recording afterwards.
  HENHMETAFILE Finish(const TRect& frame, const TReferenceDevice& device,
                      const QString& description) const;

 private:
  void Record(std::uint32_t type);
  void EndRecord();
  void Value(std::uint32_t type, std::uint32_t value);
  void RectRecord(std::uint32_t type, const TRect& r);
  void PointsRecord(std::uint32_t type, const std::vector<TPoint>& points);
  // Grows the drawing bounds by the pixels of r (right and bottom exclusive).
  void Touch(const TRect& r);
  TRect TextBounds(TPoint p, const QString& text, std::vector<int>& advances) const;

  TByteWriter out_;
  qsizetype recordStart_ = 0;
  std::uint32_t records_ = 0;
  std::uint32_t maxHandle_ = 0;
  TRect bounds_;
  bool touched_ = false;
  TPoint position_;
  std::map<std::uint32_t, TLogFont> fonts_;
  TLogFont font_;
  // The advances of the characters of the text records, in the font they were measured in: a
  // page's texts share a few fonts and characters.
  mutable TLogFont advancesFont_;
  mutable std::unordered_map<char16_t, int> advances_;
};

}  // namespace qel::emf
