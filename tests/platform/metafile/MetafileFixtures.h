#pragma once
// Test side: a scene that uses every recorded operation, and ways to draw it directly, record
// it and play it back.
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/metafile/EnhMetafile.h"

namespace qel::testing {

using DrawFunction = std::function<void(TCanvas&)>;

// Lines, pen modes and styles, figures with solid, clear and hatch brushes, both fill rules,
// text (opaque, transparent, rotated, clipped), frames, pixels, clipping and a bitmap.
void Scene(TCanvas& canvas);
// The same without what a Windows metafile cannot carry (alpha).
void OpaqueScene(TCanvas& canvas);
constexpr int SceneWidth = 160;
constexpr int SceneHeight = 100;

QImage Render(const DrawFunction& draw, int width, int height);
// Records draw into a metafile whose frame is width x height pixels.
HENHMETAFILE Record(const DrawFunction& draw, int width, int height,
                    const QString& description = {});
QImage Play(const TEnhMetafile& metafile, int width, int height, const TRect& rect);

// Empty when every pixel of a has its colour in b at the same place or one pixel away (and
// the other way round); otherwise where the first difference is.
QString DifferenceBeyondOnePixel(const QImage& a, const QImage& b);

// Hands bytes, saved as a file called inputName, to a program that converts it to SVG; args
// makes its arguments of the input and output paths. The SVG text, or empty with a test
// failure when the program does not run through.
QByteArray ConvertedToSvg(const QString& tool, const QByteArray& bytes, const QString& inputName,
                          const std::function<QStringList(const QString& input, const QString& output)>& args);

}  // namespace qel::testing
