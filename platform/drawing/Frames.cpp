// The system's 3D edges and classic frame controls, drawn in the fixed system colours.
#include <algorithm>

#include "platform/drawing/Canvas.h"

namespace qel {

// ---- edges ----

namespace {
// The two colours of one ring. A light topLeft over a dark bottomRight looks raised, the reverse
// sunken.
struct EdgeColors {
  TColor topLeft;
  TColor bottomRight;
};

// Outer and inner edge colours of the system's 3D look.
EdgeColors OuterEdge(unsigned edge, unsigned flags) {
  // BF_MONO is tested first, so it wins over BF_FLAT when both are set.
  if (flags & BF_MONO) return {clWindowFrame, clWindowFrame};
  if (flags & BF_FLAT) return {clBtnShadow, clBtnShadow};
  if (edge & BDR_RAISEDOUTER) return {cl3DLight, cl3DDkShadow};
  // What remains is a sunken edge: DrawEdge calls this only when an outer bit is set, and the
  // raised bit wins if both are.
  return {clBtnShadow, clBtnHighlight};
}

EdgeColors InnerEdge(unsigned edge, unsigned flags) {
  // A mono or flat edge shows as a single line, because its inner ring takes the colour of the
  // face.
  if (flags & (BF_MONO | BF_FLAT)) return {clBtnFace, clBtnFace};
  if (edge & BDR_RAISEDINNER) return {clBtnHighlight, clBtnShadow};
  return {cl3DDkShadow, cl3DLight};
}

// Paints one-pixel strips on the sides named in flags, then shrinks r by those sides only, so that
// the next ring or the middle fits inside. The brush stays changed; DrawEdge restores it.
void DrawEdgeRing(TCanvas& dc, TRect& r, EdgeColors colors, unsigned flags) {
  TBrush& brush = dc.Brush();
  brush.SetStyle(bsSolid);
  if (flags & BF_TOP) {
    brush.SetColor(colors.topLeft);
    dc.FillRect(Rect(r.Left, r.Top, r.Right, r.Top + 1));
  }
  if (flags & BF_LEFT) {
    brush.SetColor(colors.topLeft);
    dc.FillRect(Rect(r.Left, r.Top, r.Left + 1, r.Bottom));
  }
  // Bottom and right come after top and left, so the top right and bottom left corner pixels take
  // the bottomRight colour.
  if (flags & BF_BOTTOM) {
    brush.SetColor(colors.bottomRight);
    dc.FillRect(Rect(r.Left, r.Bottom - 1, r.Right, r.Bottom));
  }
  if (flags & BF_RIGHT) {
    brush.SetColor(colors.bottomRight);
    dc.FillRect(Rect(r.Right - 1, r.Top, r.Right, r.Bottom));
  }
  if (flags & BF_LEFT) ++r.Left;
  if (flags & BF_TOP) ++r.Top;
  if (flags & BF_RIGHT) --r.Right;
  if (flags & BF_BOTTOM) --r.Bottom;
}
}  // namespace

// Draws the outer ring, then the inner ring inside it, then the middle in what is left.
// EDGE_RAISED with BF_RECT on (0, 0, 20, 20) leaves (2, 2, 18, 18). Answers false only for a null
// dc.
bool DrawEdge(TCanvas* dc, TRect& rect, unsigned edge, unsigned flags) {
  if (!dc) return false;
  TBrush saved;
  saved.Assign(&dc->Brush());
  TRect inner = rect;
  if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) {
    DrawEdgeRing(*dc, inner, OuterEdge(edge, flags), flags);
  }
  if (edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) {
    DrawEdgeRing(*dc, inner, InnerEdge(edge, flags), flags);
  }
  if (flags & BF_MIDDLE) {
    dc->Brush().SetColor(clBtnFace);
    dc->FillRect(inner);
  }
  dc->Brush().Assign(&saved);
  // The caller's rect moves inside the edge only on request; until here the work is done on a
  // copy.
  if (flags & BF_ADJUST) rect = inner;
  return true;
}

// ---- frame controls ----

namespace {

void FillWith(TCanvas& dc, const TRect& r, TColor color) {
  dc.Brush().SetStyle(bsSolid);
  dc.Brush().SetColor(color);
  dc.FillRect(r);
}

// The classic tick: three pixels thick, seven wide, centred in box.
void DrawCheckMark(TCanvas& dc, const TRect& box, TColor color) {
  // In a box 9 pixels wide and high the tick starts 1 pixel in from the left and top.
  const int x = box.Left + (box.Width() - 7) / 2, y = box.Top + (box.Height() - 7) / 2;
  // Each pass draws the same one-pixel line a row lower: two columns going down, then five going
  // up. The first pass has its low point at y + 4, the last at y + 6, so the tick is also seven
  // high.
  for (int i = 0; i < 3; ++i) {
    FillWith(dc, Rect(x, y + 2 + i, x + 1, y + 3 + i), color);
    FillWith(dc, Rect(x + 1, y + 3 + i, x + 2, y + 4 + i), color);
    for (int k = 0; k < 5; ++k) FillWith(dc, Rect(x + 2 + k, y + 4 + i - k, x + 3 + k, y + 5 + i - k), color);
  }
}

// Changes pen and brush without restoring them; DrawFrameControl does that.
void DrawRadio(TCanvas& dc, const TRect& r, unsigned state) {
  const int side = std::min(r.Width(), r.Height());
  // The largest centred square keeps the button a circle in a rectangle that is not square.
  const TRect box = Bounds(r.Left + (r.Width() - side) / 2, r.Top + (r.Height() - side) / 2, side, side);
  TPen& pen = dc.Pen();
  pen.SetStyle(psSolid);
  pen.SetWidth(1);
  pen.SetMode(pmCopy);
  pen.SetColor(clBtnShadow);
  dc.Brush().SetStyle(bsSolid);
  dc.Brush().SetColor((state & DFCS_INACTIVE) ? clBtnFace : clWindow);
  dc.Ellipse(box);
  if (state & DFCS_CHECKED) {
    const TColor mark = (state & DFCS_INACTIVE) ? clGrayText : clWindowText;
    pen.SetColor(mark);
    dc.Brush().SetColor(mark);
    TRect dot = box;
    // The dot loses a third of the side at each edge: side 13 gives an inset of 4 and a dot 5
    // wide.
    InflateRect(dot, -(side / 3), -(side / 3));
    dc.Ellipse(dot);
  }
}

}  // namespace

// Answers false and draws nothing for a null dc, a type other than DFC_BUTTON or an empty rect.
// The radio bit is tested before the push bit, and a state with neither is drawn as a check box.
bool DrawFrameControl(TCanvas* dc, const TRect& rect, unsigned type, unsigned state) {
  if (!dc || type != DFC_BUTTON || IsRectEmpty(rect)) return false;
  TPen savedPen;
  savedPen.Assign(dc->Pen());
  TBrush savedBrush;
  savedBrush.Assign(dc->Brush());
  TRect r = rect;
  if (state & DFCS_BUTTONRADIO) {
    DrawRadio(*dc, r, state);
  } else if (state & DFCS_BUTTONPUSH) {
    DrawEdge(dc, r, (state & DFCS_PUSHED) ? EDGE_SUNKEN : EDGE_RAISED,
             BF_RECT | BF_MIDDLE | (state & DFCS_FLAT ? BF_FLAT : 0));
  } else {
    // BF_ADJUST moves r inside the edge, so the fill below does not paint over it and the tick is
    // centred in the inner field.
    DrawEdge(dc, r, EDGE_SUNKEN, BF_RECT | BF_ADJUST | (state & DFCS_FLAT ? BF_FLAT : 0));
    // A check box held down gets the same grey field and grey tick as an inactive one.
    const bool inactive = (state & (DFCS_INACTIVE | DFCS_PUSHED)) != 0;
    FillWith(*dc, r, inactive ? clBtnFace : clWindow);
    if (state & DFCS_CHECKED) DrawCheckMark(*dc, r, inactive ? clGrayText : clWindowText);
  }
  dc->Pen().Assign(savedPen);
  dc->Brush().Assign(savedBrush);
  return true;
}

// ---- in-cell buttons ----

namespace {

constexpr TColor kButtonLight = 0xC0C0C0;

// Saves the pen and brush of a canvas and gives them back.
class TToolsKeeper {
 public:
  // Takes copies of the tools, so later changes to the canvas's own pen and brush do not reach
  // them. The canvas must outlive the keeper.
  explicit TToolsKeeper(TCanvas& dc) : dc_(dc) {
    pen_.Assign(dc.Pen());
    brush_.Assign(dc.Brush());
  }
  TToolsKeeper(const TToolsKeeper&) = delete;
  TToolsKeeper& operator=(const TToolsKeeper&) = delete;
  // Runs on every way out of the drawing function, early returns included.
  ~TToolsKeeper() {
    dc_.Pen().Assign(pen_);
    dc_.Brush().Assign(brush_);
  }

 private:
  TCanvas& dc_;
  TPen pen_;
  TBrush brush_;
};

// The face inside a button, filled and edged; answers the face.
TRect DrawButtonFace(TCanvas& dc, const TRect& button, bool pressed) {
  // Leaves one pixel free at the left, top and right and two at the bottom: a 16 x 16 button at
  // (0, 0) has the face (1, 1, 15, 14). A button up to 2 wide or 3 high has an empty face, and
  // nothing is drawn.
  const TRect face(button.Left + 1, button.Top + 1, button.Right - 1, button.Bottom - 2);
  if (IsRectEmpty(face)) return face;
  FillWith(dc, face, clBtnFace);
  const TColor topLeft = pressed ? clBtnShadow : kButtonLight;
  const TColor bottomRight = pressed ? kButtonLight : clBtnShadow;
  FillWith(dc, Rect(face.Left, face.Top, face.Right, face.Top + 1), topLeft);
  FillWith(dc, Rect(face.Left, face.Top, face.Left + 1, face.Bottom), topLeft);
  FillWith(dc, Rect(face.Left, face.Bottom - 1, face.Right, face.Bottom), bottomRight);
  FillWith(dc, Rect(face.Right - 1, face.Top, face.Right, face.Bottom), bottomRight);
  return face;
}

// A black triangle Size rows high, 2 x Size - 1 wide at its base, centred in face (shifted a
// pixel down and right while pressed).
void DrawArrow(TCanvas& dc, const TRect& face, int size, bool down, bool pressed) {
  const int shift = pressed ? 1 : 0;
  // Size 4 in a face 14 wide starts (14 - 7) / 2 = 3 pixels in; the odd pixel stays on the right.
  const int left = face.Left + (face.Width() - (2 * size - 1)) / 2 + shift;
  const int top = face.Top + (face.Height() - size) / 2 + shift;
  for (int i = 0; i < size; ++i) {
    // Pass 0 is the base and each pass is two pixels narrower, 7, 5, 3, 1 for size 4. The base is
    // the top row when pointing down and the bottom row when pointing up.
    const int row = down ? i : size - 1 - i;
    FillWith(dc, Rect(left + i, top + row, left + 2 * size - 1 - i, top + row + 1), clBlack);
  }
}

void DrawEllipsisDots(TCanvas& dc, const TRect& face, int side) {
  const int x = face.Left + (face.Width() - side) / 2, y = face.Top + (face.Height() - side) / 2;
  // Steps of two sides leave a gap as wide as a dot, so the three dots span five sides.
  for (int dx : {-2 * side, 0, 2 * side}) FillWith(dc, Bounds(x + dx, y, side, side), clBlack);
}

}  // namespace

// Styles other than esPickList and esEllipsis get the bare face.
void DrawCellButton(TCanvas* dc, const TRect& button, TEditStyle style, bool pressed) {
  if (!dc || IsRectEmpty(button)) return;
  const TToolsKeeper keeper(*dc);
  const TRect face = DrawButtonFace(*dc, button, pressed);
  if (IsRectEmpty(face)) return;
  if (style == esPickList) DrawArrow(*dc, face, 4, true, pressed);
  if (style == esEllipsis) {
    // Measured on the whole button: width 16 gives dots of 2 pixels, and widths below 8 still give
    // 1.
    const int side = std::max(1, button.Width() / 8);
    const int shift = pressed ? 1 : 0;
    DrawEllipsisDots(*dc, Rect(face.Left + shift, face.Top + shift, face.Right + shift, face.Bottom + shift), side);
  }
}

void DrawSpinButtons(TCanvas* dc, const TRect& button, bool upPressed, bool downPressed) {
  if (!dc || IsRectEmpty(button)) return;
  const TToolsKeeper keeper(*dc);
  // The halves overlap by two rows to make up for the margins in DrawButtonFace. At height 20 the
  // faces cover rows 1 to 8 and 10 to 17, one free row apart.
  const int middle = button.Top + button.Height() / 2;
  const TRect up(button.Left, button.Top, button.Right, middle + 1);
  const TRect down(button.Left, middle - 1, button.Right, button.Bottom);
  DrawArrow(*dc, DrawButtonFace(*dc, up, upPressed), 3, false, upPressed);
  DrawArrow(*dc, DrawButtonFace(*dc, down, downPressed), 3, true, downPressed);
}

}  // namespace qel
