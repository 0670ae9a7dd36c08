#pragma once
// Conversions between the library's drawing values and Qt's, for code inside platform/ only.
#include <QColor>
#include <QPainter>
#include <QRect>

#include "platform/core/Geometry.h"
#include "platform/drawing/Canvas.h"

namespace qel {

// The RGB value a colour stands for, with system colours resolved.
QRgb ColorToQRgb(TColor color);
inline QColor ToQColor(TColor color) { return QColor::fromRgb(ColorToQRgb(color)); }

inline QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }
inline TRect FromQRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// The raster operation that combines a pen of this mode with the destination.
QPainter::CompositionMode PenModeComposition(TPenMode mode);

}  // namespace qel
