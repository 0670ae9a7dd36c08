#pragma once
// Cursor handles: the standard cursors by id, and cursors made from an image.
class QImage;

#include "platform/core/Geometry.h"
#include "platform/windows/Controls.h"

namespace qel {

// The handle of a standard cursor (crDefault, crArrow, crCross, ...), nullptr for an id that
// names no standard cursor.
HCURSOR LoadStandardCursor(TCursor Id);
// A cursor drawn by Image with its hot spot at HotSpot; freed by DestroyCursor.
HCURSOR CreateImageCursor(const QImage& Image, TPoint HotSpot);
void DestroyCursor(HCURSOR Cursor);
// The standard id behind a handle; crNone for image cursors and unknown handles.
TCursor StandardCursorId(HCURSOR Cursor);
// The image and hot spot of an image cursor; false for other handles.
bool CursorImage(HCURSOR Cursor, QImage& Image, TPoint& HotSpot);

}  // namespace qel
