#pragma once
// Named bitmaps and cursors that components load by the names they were designed with
// ("DownArrow", "SortUp", "CROSS", ...). Each one is drawn by our own code when loaded. Names
// compare case-insensitively. Glyph bitmaps have a key-colour background (their bottom-left
// pixel) so that they draw transparently.
#include <QString>
#include <functional>

#include "platform/core/Exceptions.h"
#include "platform/core/Geometry.h"
#include "platform/windows/Messages.h"

class QImage;

namespace qel {

class TBitmap;

QEL_DECLARE_EXCEPTION(EResNotFound, EQelError)

// A cursor is drawn into image (Format_ARGB32, transparent around the shape) and answers its
// hot spot.
using TCursorPainter = std::function<TPoint(QImage& image)>;

void RegisterBitmapResource(const QString& name, std::function<QImage()> draw);
void RegisterCursorResource(const QString& name, TCursorPainter draw);
bool HasBitmapResource(const QString& name);
// Loads the bitmap into bitmap (24 bits per pixel); raises EResNotFound "Resource <name> not
// found" for an unknown name, leaving bitmap unchanged.
void LoadBitmapResource(const QString& name, TBitmap& bitmap);
// A new cursor handle (free it with DestroyCursor); raises EResNotFound for an unknown name.
HCURSOR LoadCursorResource(const QString& name);

}  // namespace qel
