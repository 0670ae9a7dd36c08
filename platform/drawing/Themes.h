#pragma once
// Visual styles: parts of standard controls drawn in the platform's themed look. A theme is
// opened for a window class list, draws the parts of that class and is closed after use. The
// look of each part and state is the platform's own (the application's widget style).
#include <QString>

#include "platform/core/Geometry.h"
#include "platform/windows/Messages.h"

namespace qel {

class TCanvas;

struct HTHEME__;
using HTHEME = HTHEME__*;

// Parts and states of the class "BUTTON".
constexpr int BP_PUSHBUTTON = 1, BP_RADIOBUTTON = 2, BP_CHECKBOX = 3;
constexpr int RBS_UNCHECKEDNORMAL = 1, RBS_CHECKEDNORMAL = 5;
constexpr int CBS_UNCHECKEDNORMAL = 1, CBS_CHECKEDNORMAL = 5;

// The theme of a class list for a window (which may be null); null when the platform draws no
// themed parts of that class or has no widget style to draw them with.
HTHEME OpenThemeData(HWND Wnd, const QString& ClassList);
// Draws a part in a state into Rect of DC, stretched to the rectangle; false for a null theme,
// a part the class does not have, or an empty rectangle.
bool DrawThemeBackground(HTHEME Theme, TCanvas* DC, int PartId, int StateId, const TRect& Rect);
void CloseThemeData(HTHEME Theme);

}  // namespace qel
