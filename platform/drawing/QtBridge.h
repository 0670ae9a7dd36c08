#pragma once
// Conversions between the library's drawing values and Qt's, for code inside platform/ only.
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QPainter>
#include <QRect>

#include "platform/core/Geometry.h"
#include "platform/drawing/Canvas.h"

namespace qel {

// The RGB value a colour stands for, with system colours resolved.
QRgb ColorToQRgb(TColor color);
TColor QRgbToColor(QRgb rgb);
inline QColor ToQColor(TColor color) { return QColor::fromRgb(ColorToQRgb(color)); }

inline QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }
inline TRect FromQRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// A window's surface may hold more device pixels than logical ones (at a device pixel ratio
// above 1); canvases keep drawing in logical coordinates. The image's logical bounds, a logical
// rectangle in its device pixels, and a copy of the pixels under a logical rectangle (keeping
// the ratio).
QRect LogicalRect(const QImage& image);
QRect DeviceRect(const QImage& image, const QRect& logical);
QImage CopyLogical(const QImage& image, const QRect& logical);

// The system colours as a widget style's palette, so that what a style draws (scroll bars,
// themed check boxes) matches the frames and cells around it.
QPalette SystemColorPalette();

// The brush of a style: solid, or an 8 x 8 hatch cell with a transparent background.
QBrush BrushToQBrush(TBrushStyle style, TColor color);
// A hatch style and Qt's pattern of the same lines (Qt::NoBrush for a style that is no hatch);
// a Qt pattern that is no hatch answers nothing.
Qt::BrushStyle QtHatchStyle(TBrushStyle style);
std::optional<TBrushStyle> HatchStyle(Qt::BrushStyle style);

// The line style and the end caps of an extended pen's style bits (PS_...).
Qt::PenStyle QtPenStyle(unsigned style);
Qt::PenCapStyle QtCapStyle(unsigned style);

// The raster operation that combines a pen of this mode with the destination.
QPainter::CompositionMode PenModeComposition(TPenMode mode);

// The Qt font a system font description stands for: substituted family, pixel height, no
// antialiasing in test mode. The escapement is not part of it (the painter rotates).
QFont LogFontToQFont(const TLogFont& font);

}  // namespace qel
