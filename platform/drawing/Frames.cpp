// The system's 3D edges and classic frame controls, drawn in the fixed system colours.
#include <algorithm>

#include "platform/drawing/Canvas.h"

namespace qel {

// ---- edges ----

namespace {
struct EdgeColors {
  TColor topLeft;
  TColor bottomRight;
};

// Outer and inner edge colours of the system's 3D look.
EdgeColors OuterEdge(unsigned edge, unsigned flags) {
  if (flags & BF_MONO) return {clWindowFrame, clWindowFrame};
  if (flags & BF_FLAT) return {clBtnShadow, clBtnShadow};
  if (edge & BDR_RAISEDOUTER) return {cl3DLight, cl3DDkShadow};
  return {clBtnShadow, clBtnHighlight};
}

EdgeColors InnerEdge(unsigned edge, unsigned flags) {
  if (flags & (BF_MONO | BF_FLAT)) return {clBtnFace, clBtnFace};
  if (edge & BDR_RAISEDINNER) return {clBtnHighlight, clBtnShadow};
  return {cl3DDkShadow, cl3DLight};
}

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
  const int x = box.Left + (box.Width() - 7) / 2, y = box.Top + (box.Height() - 7) / 2;
  for (int i = 0; i < 3; ++i) {
    FillWith(dc, Rect(x, y + 2 + i, x + 1, y + 3 + i), color);
    FillWith(dc, Rect(x + 1, y + 3 + i, x + 2, y + 4 + i), color);
    for (int k = 0; k < 5; ++k) FillWith(dc, Rect(x + 2 + k, y + 4 + i - k, x + 3 + k, y + 5 + i - k), color);
  }
}

void DrawRadio(TCanvas& dc, const TRect& r, unsigned state) {
  const int side = std::min(r.Width(), r.Height());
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
    InflateRect(dot, -(side / 3), -(side / 3));
    dc.Ellipse(dot);
  }
}

}  // namespace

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
    DrawEdge(dc, r, EDGE_SUNKEN, BF_RECT | BF_ADJUST | (state & DFCS_FLAT ? BF_FLAT : 0));
    const bool inactive = (state & (DFCS_INACTIVE | DFCS_PUSHED)) != 0;
    FillWith(*dc, r, inactive ? clBtnFace : clWindow);
    if (state & DFCS_CHECKED) DrawCheckMark(*dc, r, inactive ? clGrayText : clWindowText);
  }
  dc->Pen().Assign(savedPen);
  dc->Brush().Assign(savedBrush);
  return true;
}

}  // namespace qel
