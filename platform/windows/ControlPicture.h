#pragma once
// A window as the user sees it (frame, client surface, child windows), drawn onto a canvas as
// a picture of its pixels: what printing and exporting put where a control stands.
namespace qel {

class TCanvas;
class TWinControl;

// Draws Control at X, Y of Canvas; nothing for a control without a window or size.
void PaintControlTo(TWinControl& Control, TCanvas& Canvas, int X, int Y);

}  // namespace qel
