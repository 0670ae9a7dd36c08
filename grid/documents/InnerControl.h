#pragma once
// TInnerControl: holds a window control (a chart's or an application's) on a grid, anchored to
// the cell under its top-left corner, and puts it back there whenever the grid's cells move. It
// takes the control's messages first (its window procedure) so that a move or a resize by the
// user re-anchors it and its edges size it unless it is fixed.
#include <memory>

#include "platform/core/Geometry.h"
#include "platform/windows/Controls.h"

namespace qel {

class TCustomQelGrid;
class TQelChart;

// Where an object sits: its anchor cell, its corner's offset from that cell's corner (grid
// client pixels), whether the user may move and size it, and its size at zoom 100 %.
struct TAnchor {
  int Row = -1;
  int Col = -1;
  int OffsetX = 0;
  int OffsetY = 0;
  bool Fixed = false;
  int Width = 0;
  int Height = 0;
};

class TInnerControl : public TAnchor {
 public:
  // Anchored at a cell with no offset, or at the cell under a point (client coordinates of the
  // grid) with the point's offset in it. The control moves onto the grid.
  TInnerControl(TCustomQelGrid& AGrid, TWinControl* AControl, int ARow, int ACol);
  TInnerControl(TCustomQelGrid& AGrid, TWinControl* AControl, TPoint Point);
  // The control gets its own window procedure back; it stays where it is.
  ~TInnerControl();
  TInnerControl(const TInnerControl&) = delete;
  TInnerControl& operator=(const TInnerControl&) = delete;

  // Anchors to the cell under the control's corner as it stands now, then places it.
  void UpdatePos();
  // Moves the control to its anchor cell's corner plus the offsets, at the bottom of the grid's
  // children; SetPositionAndSize also gives it its stored size at the grid's zoom.
  void SetPosition();
  void SetPositionAndSize();
  // The control's window procedure while it is held.
  void Msg(TMessage& Message);
  // Anchors to the cell under a point of the grid's client area (-1, -1 over none), with the
  // point's offset from the anchor's corner.
  void AnchorAt(TPoint Point);

  // Takes another holder's place: its anchor, offsets, fixed flag and size; then places.
  void TakeAnchor(const TAnchor& From);

  TCustomQelGrid& Grid;
  TWinControl* Control;
  TControl::TWndMethod OldWindowProc;
  // Set while the holder moves the control itself.
  bool Updating = false;

 private:
  void Hook();
  TPoint Corner() const;
  void Place(bool Sized);
  void MovedByUser();
};

// A chart on a grid and the holder of its control; the holder lets go of the control first.
struct TAnchoredChart {
  std::unique_ptr<TQelChart> Chart;
  std::unique_ptr<TInnerControl> Holder;
};

}  // namespace qel
