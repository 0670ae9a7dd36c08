#pragma once
// TLine: a sample of one border line, as a border preview shows it.
#include "platform/windows/Controls.h"

namespace qel {

// lsLeftLine runs down, lsTopLine runs across.
enum TLineShape { lsLeftLine, lsTopLine };

// Fills itself with BrushColor and draws its line in Color and Style, one pixel wide, once for
// each pixel of its thickness up to three: the height of a line across, the width of a line
// down. Every setter repaints.
class TLine : public TGraphicControl {
 public:
  explicit TLine(TComponent* AOwner);

  TColor Color() const { return color_; }
  void SetColor(TColor Value);
  TPenStyle Style() const { return style_; }
  void SetStyle(TPenStyle Value);
  TLineShape LineShape() const { return lineShape_; }
  void SetLineShape(TLineShape Value);
  TColor BrushColor() const { return brushColor_; }
  void SetBrushColor(TColor Value);

 protected:
  void Paint() override;

 private:
  template <typename T>
  void Change(T& Field, T Value);
  TColor color_ = clBlack;
  TPenStyle style_ = psSolid;
  TLineShape lineShape_ = lsLeftLine;
  TColor brushColor_ = clBtnFace;
};

}  // namespace qel
