#pragma once
// File names, temporary files and the atomic replacement of a file.
#include <QString>
#include <functional>

namespace qel {

class TStream;

// The temporary folder, always ending in '/'.
QString GetTempDirectory();
// A fresh GUID as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
QString NewGuidText();
// The temporary folder + a fresh GUID text + Ext (".tmp" by default). The file is not created.
QString GetTempFileName(const QString& Ext = QStringLiteral(".tmp"));

// Replaces FileName with what Write puts into the stream it is given. The bytes go to a
// temporary file in the same folder, which is then renamed over FileName, so readers see
// either the old file or the new one. When Write raises or the file cannot be written,
// FileName is left as it was, the temporary file is removed and the error passes on.
// An existing target's permissions are kept.
void AtomicReplaceFile(const QString& FileName, const std::function<void(TStream& Stream)>& Write);

bool FileExists(const QString& FileName);
// Answers whether the file was deleted.
bool DeleteFile(const QString& FileName);

// '/' and '\' both separate folders, so names that come from Windows documents work too.
// The extension with its dot ("" when none); a dot in a folder name does not count.
QString ExtractFileExt(const QString& FileName);
QString ExtractFileName(const QString& FileName);
// Replaces (or adds) the extension; Ext includes its dot.
QString ChangeFileExt(const QString& FileName, const QString& Ext);

}  // namespace qel
