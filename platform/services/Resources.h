#pragma once
// Named bitmaps and cursors that components load by the names they were designed with
// ("DownArrow", "SortUp", "CROSS", ...). Each one is drawn by our own code when loaded. Names
// compare case-insensitively. Glyph bitmaps have a key-colour background (their bottom-left
// pixel) so that they draw transparently.
#include <QImage>
#include <QString>
#include <functional>

#include "platform/core/Exceptions.h"
#include "platform/core/Geometry.h"

namespace qel {

class TBitmap;

QEL_DECLARE_EXCEPTION(EResNotFound, EQelError)

struct TCursorResource {
  QImage Image;  // Format_ARGB32, transparent around the shape
  TPoint HotSpot;
};

void RegisterBitmapResource(const QString& name, std::function<QImage()> draw);
void RegisterCursorResource(const QString& name, std::function<TCursorResource()> draw);
bool HasBitmapResource(const QString& name);
// Loads the bitmap into bitmap (24 bits per pixel); raises EResNotFound "Resource <name> not
// found" for an unknown name, leaving bitmap unchanged.
void LoadBitmapResource(const QString& name, TBitmap& bitmap);
// Raises EResNotFound for an unknown name.
TCursorResource LoadCursorResource(const QString& name);

}  // namespace qel
