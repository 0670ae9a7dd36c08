#pragma once
// The desktop's icons for kinds of files, from its icon theme.
#include <QString>
#include <memory>

namespace qel {

class TBitmap;

// The desktop's icon for files named like FileName (their type is told by the name), Size
// pixels square on white; nullptr when the icon theme has none for that type.
std::unique_ptr<TBitmap> DesktopFileIcon(const QString& FileName, int Size);

}  // namespace qel
