#pragma once
// Fonts on this platform: the table that maps the font names documents use to installed
// fonts, and the test-mode switch that turns off antialiasing so that pixels are exact.
#include <QString>

namespace qel {

// The installed family that stands for Name ("宋体", "Tahoma", "Arial", "MS Sans Serif" and
// "Default", in any case); other names are answered unchanged.
QString SubstituteFontName(const QString& name);

// The name that "Default" stands for in fonts that documents store.
QString DefaultFontName();

// Test mode draws text without antialiasing. It is on when the environment variable
// QEL_TEST_MODE is 1 when first asked, or after SetDrawingTestMode(true).
bool DrawingTestMode();
void SetDrawingTestMode(bool on);

}  // namespace qel
