#pragma once
// Icons and image lists: small pictures with transparency, drawn by their alpha channel.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/drawing/Bitmap.h"
#include "platform/drawing/Graphics.h"
#include "platform/drawing/ImageGraphic.h"

class QImage;

namespace qel {

// An icon (.ico): the largest image of the file, with its transparency.
class TIcon : public TImageGraphic {
 public:
  void Assign(const TPersistent* source) override;
  // An icon keeps the size it was made with; raises EInvalidGraphicOperation.
  void SetWidth(int value) override;
  // Reads an icon file from the stream's position to its end; EInvalidGraphic "Icon image is
  // not valid" when it does not decode.
  void LoadFromStream(TStream* stream) override;
  void SaveToStream(TStream* stream) override;
  void SetImage(const QImage& image);
};

class TImageList;

// Lets several objects hear of an image list's changes without taking over its OnChange, which
// belongs to the list's user. A link unregisters itself when destroyed; a list that goes first
// clears the Sender of its links.
class TChangeLink {
 public:
  TChangeLink() = default;
  TChangeLink(const TChangeLink&) = delete;
  TChangeLink& operator=(const TChangeLink&) = delete;
  ~TChangeLink();

  TImageList* Sender() const { return sender_; }
  TNotifyEvent OnChange;

 private:
  friend class TImageList;
  TImageList* sender_ = nullptr;
};

// A list of images of one size, drawn transparently.
class TImageList : public TComponent {
 public:
  explicit TImageList(TComponent* owner = nullptr);
  ~TImageList() override;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Changing the size clears the list; sizes below 1 raise EInvalidOperation.
  void SetSize(int width, int height);
  int Count() const;

  // Adds image, cut into Width-wide pieces; mask (may be null) is white where the image is
  // transparent. Answers the index of the first image added.
  int Add(TBitmap* image, TBitmap* mask);
  // The same, with every pixel of maskColor transparent.
  int AddMasked(TBitmap* image, TColor maskColor);
  void Delete(int index);
  void Clear();
  // Draws image index at (x, y); a disabled image is drawn greyed. An index outside the list
  // draws nothing.
  void Draw(TCanvas* canvas, int x, int y, int index, bool enabled = true);

  // Links hear of every change after OnChange.
  void RegisterChanges(TChangeLink* link);
  void UnRegisterChanges(TChangeLink* link);

  TNotifyEvent OnChange;

 private:
  int AddPieces(const QImage& image);
  void Changed();

  int width_ = 16;
  int height_ = 16;
  struct Images;
  std::unique_ptr<Images> images_;  // Format_ARGB32, width_ x height_ each
  std::vector<TChangeLink*> links_;
};

}  // namespace qel
