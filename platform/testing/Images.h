#pragma once
// Pixel rules for tests: read a pixel as a colour, count or bound a colour in a rectangle,
// compare images, and compare with a reviewed golden PNG (writing a diff image on failure).
#include <QImage>
#include <QString>
#include <gtest/gtest.h>

#include "platform/core/Colors.h"
#include "platform/core/Geometry.h"

namespace qel::testing {

// The pixel as a TColor (0x00BBGGRR); raises EQelError outside the image.
TColor PixelColor(const QImage& image, int x, int y);
// Pixels of Color inside Area (clipped to the image).
int CountColor(const QImage& image, const TRect& Area, TColor Color);
int CountColor(const QImage& image, TColor Color);
// The smallest rectangle holding every pixel of Color; empty when there is none.
TRect BoundingBox(const QImage& image, TColor Color);
// Same size and same colour everywhere (alpha ignored); the message names the first
// difference.
::testing::AssertionResult SameImage(const QImage& expected, const QImage& actual);

// Compares with goldenDir/name.png. On a mismatch, or when the golden is missing, the actual
// image and a diff (differing pixels red on a faded copy) go to the folder QEL_GOLDEN_OUT names
// (default: the system temporary folder), and the message says where. QEL_UPDATE_GOLDEN=1
// writes the golden instead, for a reviewed change.
::testing::AssertionResult MatchesGolden(const QImage& actual, const QString& goldenDir, const QString& name);

}  // namespace qel::testing
