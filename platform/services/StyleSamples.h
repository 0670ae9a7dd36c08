#pragma once
// The sample pictures of the designer's style drop-downs, drawn by our own code on a white key:
// the pen styles ("psSolid" ... "psInsideFrame", 44 x 12), the diagonal directions ("bdDown",
// "bdUp", 18 x 18), the brush styles ("bsSolid" ... "bsDiagCross", 24 x 24) and the cursors
// ("crDefault" ... "crSizeAll", 24 x 24).

namespace qel {

// Registers the bitmap resources above; once.
void RegisterStyleSamples();

}  // namespace qel
