#pragma once
// Base classes of the GIF block objects: an item that reads and writes itself, and an owning
// list of items.
#include <QString>
#include <vector>

#include "graphics/gif/GIFTypes.h"
#include "platform/core/Component.h"

namespace qel {

class TGIFPicture;

class TGIFItem : public TPersistent {
 public:
  explicit TGIFItem(TGIFPicture* image) : image_(image) {}

  TGIFPicture* Image() const { return image_; }
  virtual TGIFVersion GetVersion() const { return gv87a; }
  virtual void Warning(TGIFSeverity severity, const QString& message);
  virtual void SaveToStream(TStream& stream) = 0;
  virtual void LoadFromStream(TStream& stream) = 0;
  void SaveToFile(const QString& fileName);
  void LoadFromFile(const QString& fileName);
  void SetImage(TGIFPicture* image) { image_ = image; }

 private:
  TGIFPicture* image_;
};

// Owns its items: Delete and Clear free them, Remove only takes one out.
class TGIFList : public TPersistent {
 public:
  explicit TGIFList(TGIFPicture* image) : image_(image) {}
  ~TGIFList() override { Clear(); }

  TGIFPicture* Image() const { return image_; }
  // Moves the list and its items to another image.
  void SetImage(TGIFPicture* image);
  virtual void Warning(TGIFSeverity severity, const QString& message);
  virtual void SaveToStream(TStream& stream);

  int Count() const { return static_cast<int>(items_.size()); }
  TGIFItem* Items(int index) const;
  void SetItems(int index, TGIFItem* item);
  int Add(TGIFItem* item);
  void Insert(int index, TGIFItem* item);
  void Exchange(int index1, int index2);
  void Move(int currentIndex, int newIndex);
  int IndexOf(const TGIFItem* item) const;
  TGIFItem* First() const { return Items(0); }
  TGIFItem* Last() const { return Items(Count() - 1); }
  int Remove(const TGIFItem* item);
  void Delete(int index);
  void Clear();

 private:
  void CheckIndex(int index) const;

  TGIFPicture* image_;
  std::vector<TGIFItem*> items_;
};

}  // namespace qel
