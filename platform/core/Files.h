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

// A temporary file beside the file FileName names (in the folder of what it resolves to, so
// that renaming it there never crosses file systems), recognisable as ours: ".<target's
// name>.<12 random hex digits>.tmp", for instance ".report.qld.3f09a1c2b7de.tmp". It is made
// empty, and this process holds an advisory lock (flock) on it for as long as the object lives:
// the lock, not the file's age, tells another process that a save is still running, however
// long it takes. Making one first removes the temporary files of the same target whose lock
// can be taken, which the processes that made them (a save the system killed) left behind. No
// lock is ever waited for: while another process holds the folder's, that sweep is skipped.
// Raises EFCreateError "Cannot create file "<FileName>". <reason>".
class TTempFileBeside {
 public:
  explicit TTempFileBeside(const QString& FileName);
  // Removes the file unless Commit put it in the target's place.
  ~TTempFileBeside();
  TTempFileBeside(const TTempFileBeside&) = delete;
  TTempFileBeside& operator=(const TTempFileBeside&) = delete;

  // The temporary file's path, for writers that open it by name.
  const QString& Name() const { return name_; }
  // Syncs what was written into the file to the disk and renames it over the target, with the
  // target's permissions. Raises EWriteError or EFCreateError naming FileName.
  void Commit();

 private:
  QString fileName_;
  QString target_;
  QString name_;
  int handle_ = -1;  // holds the lock
  bool committed_ = false;
};

// A folder of its own in the temporary folder, for files that go together (a print queue's
// document): "<Prefix><12 random hex digits>", open to its user only. This process holds an
// advisory lock (flock) on it for as long as the object lives, and the object removes it with
// its files when it ends. Making one first removes the folders of the same prefix whose lock can
// be taken, which the processes that made them (killed) left behind: the rule of the temporary
// files beside a target, which never waits for a lock either. The lock is shared, so that
// temporary files may be made in the folder.
// Raises EFCreateError "Cannot create folder "<name>". <reason>".
class TTempFolder {
 public:
  explicit TTempFolder(const QString& Prefix);
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  const QString& Path() const { return path_; }
  // The path of Name inside the folder.
  QString FilePath(const QString& Name) const;

 private:
  QString path_;
  int handle_ = -1;  // holds the lock
};

// Replaces FileName with what Write puts into the stream it is given. The bytes go to a
// temporary file beside the target (TTempFileBeside), which is then renamed over FileName, so
// readers see either the old file or the new one. When Write raises or the file cannot be
// written, FileName is left as it was, the temporary file is removed and the error passes on;
// a write the system refuses (a full disk) raises EWriteError
// "Cannot write file "<FileName>". <the system's reason>", and memory that runs out while Write
// makes the content (std::bad_alloc) "Cannot write file "<FileName>". Out of memory".
// An existing target's permissions are kept; a symbolic link's target is replaced.
void AtomicReplaceFile(const QString& FileName, const std::function<void(TStream& Stream)>& Write);

// The same replacement for a writer that produces the content piece by piece (a print job
// writing its pages): the bytes go to a temporary file beside FileName (TTempFileBeside), and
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
  TTempFileBeside temp_;
  std::unique_ptr<Output> file_;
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
