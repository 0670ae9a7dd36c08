#pragma once
// TQelOleContainer: an OLE container on a grid. It is anchored to the cell under its top-left
// corner as the grid's other objects are, follows that cell, is moved and sized by the user at
// its edges unless fixed, and leaves the grid's focus cell when it is clicked.
#include <memory>

#include "grid/documents/InnerControl.h"
#include "grid/documents/QelOleCtnrs.h"

namespace qel {

class TQelOleContainer;

// What an application attaches to a grid's OLE object to follow it: told when it takes a
// container and when it lets go of it (the container's end lets go too).
class IOleAdapter {
 public:
  virtual ~IOleAdapter() = default;
  virtual void Attach(TQelOleContainer* Container) = 0;
  virtual void Detach() = 0;
};

class TQelOleContainer : public TCustomOleContainer {
 public:
  // Owned by the grid; placed on it by the grid's inserts.
  explicit TQelOleContainer(TCustomQelGrid& AGrid);
  ~TQelOleContainer() override;

  // Moves the container to its anchor cell's corner plus the offsets; SetPositionAndSize also
  // gives it its stored size at the grid's zoom.
  void SetPosition() { Anchor.Place(false); }
  void SetPositionAndSize() { Anchor.Place(true); }
  // The old adapter is detached, the new one attached.
  void SetOleAdapter(std::shared_ptr<IOleAdapter> Adapter);
  const std::shared_ptr<IOleAdapter>& OleAdapter() const { return adapter_; }
  // Objects on a grid never activate in place.
  bool GetAllowInPlace() const { return false; }
  // A size given outside placing and zooming becomes the stored size at 100 %.
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

  // The anchor cell, offsets, fixed flag and size at 100 %; Anchor.Updating is set while the
  // container is placed (and from the start of its end on).
  TCellAnchor Anchor;

 protected:
  // An empty container asks for a file to embed; one with an object opens it.
  void DblClick() override;
  // A click on the object takes the grid's focus cell away.
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void WndProc(TMessage& Message) override;

 private:
  std::shared_ptr<IOleAdapter> adapter_;
};

}  // namespace qel
