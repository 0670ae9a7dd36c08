/*
 * Gives the GIF block objects their shared file handling, warning route and list storage. Loading
 * and saving by file name both end in the item's own stream methods, and a list saves itself by
 * passing one stream through its items in order. Warnings go to the owning image and are dropped
 * when there is none.
 */
#include "graphics/gif/GIFItem.h"

#include <algorithm>

#include "graphics/gif/GIFPicture.h"

namespace qel {

void TGIFItem::Warning(TGIFSeverity severity, const QString& message) {
  if (image_ != nullptr) image_->Warning(this, severity, message);
}

void TGIFItem::SaveToFile(const QString& fileName) {
  // Written in memory first, so a failure leaves any existing file whole.
  TMemoryStream stream;
  SaveToStream(stream);
  stream.SaveToFile(fileName);
}

void TGIFItem::LoadFromFile(const QString& fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(stream);
}

void TGIFList::SetImage(TGIFPicture* image) {
  image_ = image;
  for (TGIFItem* item : items_) item->SetImage(image);
}

void TGIFList::Warning(TGIFSeverity severity, const QString& message) {
  if (image_ != nullptr) image_->Warning(this, severity, message);
}

void TGIFList::SaveToStream(TStream& stream) {
  for (TGIFItem* item : items_) item->SaveToStream(stream);
}

void TGIFList::CheckIndex(int index) const {
  if (index < 0 || index >= Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

TGIFItem* TGIFList::Items(int index) const {
  CheckIndex(index);
  return items_[index];
}

void TGIFList::SetItems(int index, TGIFItem* item) {
  CheckIndex(index);
  items_[index] = item;
}

int TGIFList::Add(TGIFItem* item) {
  items_.push_back(item);
  return Count() - 1;
}

// An index equal to Count() is accepted here, unlike in CheckIndex, and appends.
void TGIFList::Insert(int index, TGIFItem* item) {
  if (index < 0 || index > Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  items_.insert(items_.begin() + index, item);
}

void TGIFList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(items_[index1], items_[index2]);
}

// newIndex is the position once the item has been taken out: Move(0, 2) turns A B C D into B C A
// D.
void TGIFList::Move(int currentIndex, int newIndex) {
  CheckIndex(currentIndex);
  CheckIndex(newIndex);
  TGIFItem* item = items_[currentIndex];
  items_.erase(items_.begin() + currentIndex);
  items_.insert(items_.begin() + newIndex, item);
}

int TGIFList::IndexOf(const TGIFItem* item) const {
  const auto found = std::find(items_.begin(), items_.end(), item);
  return found == items_.end() ? -1 : static_cast<int>(found - items_.begin());
}

int TGIFList::Remove(const TGIFItem* item) {
  const int index = IndexOf(item);
  if (index >= 0) items_.erase(items_.begin() + index);
  return index;
}

// The item leaves the vector before it is freed, so the list holds no dangling pointer while the
// destructor runs.
void TGIFList::Delete(int index) {
  TGIFItem* item = Items(index);
  items_.erase(items_.begin() + index);
  delete item;
}

void TGIFList::Clear() {
  while (Count() > 0) Delete(0);
}

}  // namespace qel
