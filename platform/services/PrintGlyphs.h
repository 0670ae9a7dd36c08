#pragma once
// The pictures and cursors of the print preview and the print dialog, drawn by our own code.

namespace qel {

// Registers the bitmap resources "PreviewZoom", "PreviewMagnifier", "PreviewPrint",
// "PreviewPageSetup", "PreviewFirst", "PreviewPrior", "PreviewNext", "PreviewLast",
// "PreviewExit" (toolbar glyphs on a white key), "PrintCollate" and "PrintNonCollate" (on
// silver), "PrinterGlyph" (on olive) and the cursors "ZoomIn" and "ZoomOut"; once.
void RegisterPrintResources();

}  // namespace qel
