#pragma once
// File names, temporary files and the atomic replacement of a file.
#include <QString>
#include <functional>
#include <memory>

class QIODevice;

namespace qel {

class TStream;

// The temporary folder, always ending in '/'.
QString GetTempDirectory();
// A fresh GUID as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
QString NewGuidText();
// The temporary folder + a fresh GUID text + Ext (".tmp" by default). The file is not created.
QString GetTempFileName(const QString& Ext = QStringLiteral(".tmp"));

// A name for a temporary file beside Target (in Target's folder, so that renaming it over
// Target never crosses file systems), recognisable as ours: ".<Target's name>.<12 random hex
// digits>.tmp", for instance ".report.qld.3f09a1c2b7de.tmp". The file is not created.
// Temporary files of Target that a process ended before this one started left behind (a save
// the system killed) are removed first; fresh ones, of saves running now, are kept.
QString TempFileBeside(const QString& Target);

// Replaces FileName with what Write puts into the stream it is given. The bytes go to a
// temporary file beside the target (TempFileBeside), which is then renamed over FileName, so
// readers see either the old file or the new one. When Write raises or the file cannot be
// written, FileName is left as it was, the temporary file is removed and the error passes on;
// a write the system refuses (a full disk) raises EWriteError
// "Cannot write file "<FileName>". <the system's reason>".
// An existing target's permissions are kept; a symbolic link's target is replaced.
void AtomicReplaceFile(const QString& FileName, const std::function<void(TStream& Stream)>& Write);

// The same replacement for a writer that produces the content piece by piece (a print job
// writing its pages): the bytes go to a temporary file beside FileName (TempFileBeside), and
// Commit puts it in FileName's place. Opening raises EFCreateError and a failed write
// EWriteError, each naming FileName and the system's reason. A replacement never committed
// (also one whose Flush or Commit raised) removes its temporary file when it is freed and
// leaves FileName as it was.
class TFileReplacement {
 public:
  explicit TFileReplacement(const QString& FileName);
  ~TFileReplacement();
  TFileReplacement(const TFileReplacement&) = delete;
  TFileReplacement& operator=(const TFileReplacement&) = delete;

  // Where the content is written.
  QIODevice* Device() const;
  // Hands the buffered bytes to the system; raises when they, or any earlier write, failed.
  void Flush();
  // Flushes, syncs to the disk, closes and renames over FileName with its permissions.
  void Commit();

 private:
  class Output;
  QString fileName_;
  QString target_;
  QString tempName_;
  std::unique_ptr<Output> file_;
  bool committed_ = false;
};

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
