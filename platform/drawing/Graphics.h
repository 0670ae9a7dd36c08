#pragma once
// Graphics: the base of every picture format (bitmaps, icons, JPEG, PNG and the formats other
// parts of the library add), and palettes.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Colors.h"
#include "platform/core/Component.h"
#include "platform/core/Geometry.h"

namespace qel {

class TCanvas;
class TStream;

// ---- palettes ----

struct TPaletteEntry {
  std::uint8_t peRed = 0;
  std::uint8_t peGreen = 0;
  std::uint8_t peBlue = 0;
  std::uint8_t peFlags = 0;
  friend bool operator==(const TPaletteEntry&, const TPaletteEntry&) = default;
};
constexpr std::uint8_t PC_NOCOLLAPSE = 0x04;

// A logical palette; an empty one stands for "no palette" (a zero handle).
class TPalette {
 public:
  TPalette() = default;
  explicit TPalette(std::vector<TPaletteEntry> entries) : entries_(std::move(entries)) {}

  bool Empty() const { return entries_.empty(); }
  int Count() const { return static_cast<int>(entries_.size()); }
  const std::vector<TPaletteEntry>& Entries() const { return entries_; }
  std::vector<TPaletteEntry>& Entries() { return entries_; }
  TColor ColorAt(int index) const;
  // The index of the entry nearest to color (squared RGB distance, the first of equals);
  // -1 (CLR_INVALID) for an empty palette.
  int NearestIndex(TColor color) const;
  friend bool operator==(const TPalette&, const TPalette&) = default;

 private:
  std::vector<TPaletteEntry> entries_;
};

// The 20 static colours every screen palette starts with.
const TPalette& DefaultPalette();
// The 256-entry halftone palette: the 20 static colours around a 6 x 6 x 6 colour cube and
// grey steps.
const TPalette& HalftonePalette();
inline int GetNearestPaletteIndex(const TPalette& palette, TColor color) {
  return palette.NearestIndex(color);
}

// ---- graphics ----

enum TProgressStage : std::uint8_t { psStarting, psRunning, psEnding };
using TProgressEvent = std::function<void(TObject* Sender, TProgressStage Stage,
                                          std::uint8_t PercentDone, bool RedrawNow,
                                          const TRect& R, const QString& Msg)>;

// Clipboard format numbers; the standard ones keep their system values.
using TClipboardFormat = unsigned;
constexpr TClipboardFormat CF_TEXT = 1, CF_BITMAP = 2, CF_DIB = 8, CF_UNICODETEXT = 13;

class TGraphic : public TPersistent {
 public:
  // Draws the graphic into rect of canvas, stretched to fit.
  virtual void Draw(TCanvas& canvas, const TRect& rect) = 0;

  virtual bool Empty() const = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual void SetWidth(int value) = 0;
  virtual void SetHeight(int value) = 0;
  virtual TPalette Palette() const { return {}; }
  virtual void SetPalette(const TPalette&) {}
  virtual bool Transparent() const { return transparent_; }
  virtual void SetTransparent(bool value);

  // Streams hold the file form of the graphic. Loading raises EInvalidGraphic for data this
  // class cannot read and leaves the graphic as it was.
  virtual void LoadFromStream(TStream* stream) = 0;
  virtual void SaveToStream(TStream* stream) = 0;
  void LoadFromFile(const QString& fileName);
  virtual void SaveToFile(const QString& fileName);
  // The clipboard form: the format the graphic offers and its bytes.
  virtual void SaveToClipboardFormat(TClipboardFormat& format, QByteArray& data);
  virtual void LoadFromClipboardFormat(TClipboardFormat format, const QByteArray& data);

  TNotifyEvent OnChange;
  TProgressEvent OnProgress;

 protected:
  virtual void Changed();
  void Progress(TProgressStage stage, std::uint8_t percentDone, bool redrawNow, const TRect& r,
                const QString& msg);

 private:
  bool transparent_ = false;
};

}  // namespace qel
