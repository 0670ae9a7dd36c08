#pragma once
// The named glyphs of the grid designer ("DesignSave", "DesignMerge", ...) and the library's
// logo ("QelLibLogo"), added to the named bitmaps when those are first used.
#include <QHash>
#include <QString>
#include <functional>

class QImage;

namespace qel {

void AddToolGlyphs(QHash<QString, std::function<QImage()>>& Bitmaps);

}  // namespace qel
