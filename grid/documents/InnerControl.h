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

// An anchor at work: the control it places on the grid, and the placing itself. The holders of
// charts and application controls and the grid's OLE objects each keep one.
class TCellAnchor : public TAnchor {
 public:
  TCellAnchor(TCustomQelGrid& AGrid, TWinControl* AControl) : Grid(&AGrid), Control(AControl) {}

  // Anchors to the cell under a point of the grid's client area (-1, -1 over none), with the
  // point's offset from the anchor's corner.
  void AnchorAt(TPoint Point);
  // Moves the control to its anchor cell's corner plus the offsets, at the bottom of the grid's
  // children, with its stored size at the grid's zoom when Sized. An anchor that is no cell is
  // first taken from where the control stands.
  void Place(bool Sized);
  // The user moved or sized the control: it is anchored where its corner now lies, and unless
  // the grid is zooming its size becomes the stored one.
  void MovedByUser();
  // The answer to WM_NCHITTEST while the control is not fixed: its 5-pixel edges move and size
  // it. False for a fixed control, which keeps its own answer.
  bool SizingHitTest(TMessage& Message) const;
  TPoint Corner() const;
  // Takes a size at zoom 100 % and gives the control that size at the grid's zoom.
  void SetStoredSize(int AWidth, int AHeight);

  TCustomQelGrid* Grid;
  TWinControl* Control;
  // Set while the control is moved by its placing, not by the user.
  bool Updating = false;

 private:
  // Sets the control's bounds as its placing, not as a move by the user.
  void MoveControl(int ALeft, int ATop, int AWidth, int AHeight);
};

class TInnerControl : public TCellAnchor {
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
  // Places the control (nothing while the grid has no cells) and refreshes its children;
  // SetPositionAndSize also gives it its stored size at the grid's zoom.
  void SetPosition();
  void SetPositionAndSize();
  // The control's window procedure while it is held.
  void Msg(TMessage& Message);

  // Takes another holder's place: its anchor, offsets, fixed flag and size; then places.
  void TakeAnchor(const TAnchor& From);

  TControl::TWndMethod OldWindowProc;

 private:
  void Hook();
  void PlaceHeld(bool Sized);
};

// A chart on a grid and the holder of its control; the holder lets go of the control first.
struct TAnchoredChart {
  std::unique_ptr<TQelChart> Chart;
  std::unique_ptr<TInnerControl> Holder;
};

}  // namespace qel
