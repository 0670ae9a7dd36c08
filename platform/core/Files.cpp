#include "platform/core/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"

namespace qel {

namespace {

// The index of the last '.', '/' or '\' in FileName, -1 when none.
qsizetype LastNamePartDelimiter(const QString& FileName) {
  for (qsizetype i = FileName.size() - 1; i >= 0; --i) {
    const QChar c = FileName[i];
    if (c == u'.' || c == u'/' || c == u'\\') return i;
  }
  return -1;
}

qsizetype ExtensionStart(const QString& FileName) {
  const qsizetype i = LastNamePartDelimiter(FileName);
  return i >= 0 && FileName[i] == u'.' ? i : FileName.size();
}

// Writing through a symbolic link replaces the file it points to, not the link.
QString ResolvedTarget(const QString& FileName) {
  const QFileInfo info(FileName);
  return info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
}

constexpr qsizetype kTempTokenLength = 12;
constexpr QLatin1StringView kTempSuffix(".tmp");

QString TempFilePrefix(const QFileInfo& Target) {
  return QStringLiteral(".") + Target.fileName() + QStringLiteral(".");
}

// The random part of a temporary name: kTempTokenLength lower-case hex digits.
QString NewTempToken() {
  const quint64 token = QRandomGenerator::system()->generate64() >> (64 - 4 * kTempTokenLength);
  return QStringLiteral("%1").arg(token, kTempTokenLength, 16, QChar(u'0'));
}

// Prefix, a token and Suffix: a name we make.
bool IsTempName(const QString& Name, const QString& Prefix, QLatin1StringView Suffix) {
  if (Name.size() != Prefix.size() + kTempTokenLength + Suffix.size() || !Name.startsWith(Prefix) ||
      !Name.endsWith(Suffix))
    return false;
  const QStringView token = QStringView(Name).mid(Prefix.size(), kTempTokenLength);
  return std::all_of(token.begin(), token.end(), [](QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
  });
}

// Descriptors that a program started from this one must not inherit: a lock it kept would
// keep a finished save looking alive.
int OpenHandle(const QString& Path, int Flags, mode_t Mode = 0) {
  int handle;
  do handle = ::open(QFile::encodeName(Path).constData(), Flags | O_CLOEXEC, Mode);
  while (handle < 0 && errno == EINTR);
  return handle;
}

bool Lock(int Handle, int Operation) {
  int result;
  do result = ::flock(Handle, Operation);
  while (result != 0 && errno == EINTR);
  return result == 0;
}

// The folder's lock orders the making of temporary files (and folders) against their removal: a
// file is made and locked under the shared lock and swept under the exclusive one, so that a
// sweep never meets a file between its making and its lock. The lock is only ever tried, never
// waited for: any process that may read the folder (another user's, in the shared temporary
// folder) may hold it as long as it likes. A file made without it is checked once it is locked
// (MadeAndLocked). A folder that cannot be opened for it (no read permission) gets no sweep.
class TFolderLock {
 public:
  explicit TFolderLock(const QString& Folder) : handle_(OpenHandle(Folder, O_RDONLY | O_DIRECTORY)) {
    // The sweep is left to a later maker while another process makes a file there or holds the
    // lock for any other reason.
    sweep_ = handle_ >= 0 && Lock(handle_, LOCK_EX | LOCK_NB);
    if (!sweep_ && handle_ >= 0) Lock(handle_, LOCK_SH | LOCK_NB);
  }
  ~TFolderLock() {
    if (handle_ >= 0) ::close(handle_);
  }
  TFolderLock(const TFolderLock&) = delete;
  TFolderLock& operator=(const TFolderLock&) = delete;
  bool MaySweep() const { return sweep_; }

 private:
  int handle_;
  bool sweep_ = false;
};

// Whether Path still names what Handle is open on.
bool NamesOpenFile(const QString& Path, int Handle) {
  struct stat opened {}, named {};
  return ::fstat(Handle, &opened) == 0 && ::lstat(QFile::encodeName(Path).constData(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Takes Operation's lock on the file or folder just made at Path and open on Handle, without
// waiting, and answers whether it is still there to be used. Made without the folder's lock, it
// may have been swept by another process before it was locked, or be locked by another: it is
// then given up (removed, when Path still names it), and the caller makes another.
bool MadeAndLocked(const QString& Path, int Handle, int Operation, bool Folder) {
  if (Lock(Handle, Operation | LOCK_NB) && NamesOpenFile(Path, Handle)) return true;
  const int reason = errno;
  if (NamesOpenFile(Path, Handle)) {
    const QByteArray name = QFile::encodeName(Path);
    if (Folder)
      ::rmdir(name.constData());
    else
      ::unlink(name.constData());
  }
  ::close(Handle);
  errno = reason;
  return false;
}

// Removes the files of the folder Handle is open on; anything else it holds (a folder) stays,
// and keeps the folder.
void RemoveFilesIn(int Handle) {
  const int listing = ::dup(Handle);  // the listing takes its descriptor over
  DIR* entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
  if (!entries) {
    if (listing >= 0) ::close(listing);
    return;
  }
  while (const dirent* entry = ::readdir(entries)) ::unlinkat(Handle, entry->d_name, 0);
  ::closedir(entries);
}

// A temporary file or folder whose lock this process can take has no owner any more. It is
// removed (a folder with its files) only while that lock is held and the name still leads to
// what was locked.
void RemoveIfAbandoned(const QString& Path, bool Folder) {
  const QByteArray name = QFile::encodeName(Path);
  const int handle = OpenHandle(Path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | (Folder ? O_DIRECTORY : 0));
  if (handle < 0) return;
  if (Lock(handle, LOCK_EX | LOCK_NB) && NamesOpenFile(Path, handle)) {
    if (Folder) {
      RemoveFilesIn(handle);
      ::rmdir(name.constData());
    } else {
      ::unlink(name.constData());
    }
  }
  ::close(handle);
}

// Best effort: a leftover that cannot be removed does not stop the save, or the print.
void RemoveAbandoned(const QString& Folder, const QString& Prefix, QLatin1StringView Suffix, bool Folders) {
  QDirIterator entries(Folder, (Folders ? QDir::Dirs : QDir::Files) | QDir::Hidden | QDir::System |
                                   QDir::NoSymLinks | QDir::NoDotAndDotDot);
  while (entries.hasNext()) {
    const QFileInfo entry = entries.nextFileInfo();
    if (IsTempName(entry.fileName(), Prefix, Suffix)) RemoveIfAbandoned(entry.absoluteFilePath(), Folders);
  }
}

QString SystemReason() { return QString::fromLocal8Bit(std::strerror(errno)); }

// The caller asked for FileName: the error names that rather than our temporary file.
[[noreturn]] void RaiseWriteFailure(const QString& FileName, const QString& Reason) {
  throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(FileName, Reason));
}

// The temporary file of a replacement, which keeps the system's reason for a write that failed
// (a full disk, a file too large), so that the error can say why.
class TReplacementFile : public TFileStream {
 public:
  explicit TReplacementFile(const QString& FileName) : TFileStream(FileName, fmCreate) {}
  std::int64_t Write(const void* Buffer, std::int64_t Count) override {
    errno = 0;
    const std::int64_t written = TFileStream::Write(Buffer, Count);
    if (written < Count && errno != 0) failure_ = SystemReason();
    return written;
  }
  const QString& Failure() const { return failure_; }

 private:
  QString failure_;
};

// Puts the finished temporary file in the place of Target (what FileName resolves to), with
// the permissions Target has.
void PutInPlace(const QString& TempName, const QString& Target, const QString& FileName) {
  if (QFile::exists(Target)) QFile::setPermissions(TempName, QFile::permissions(Target));
  if (std::rename(QFile::encodeName(TempName).constData(), QFile::encodeName(Target).constData()) != 0)
    throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, SystemReason()));
}

// The content is often made in memory first (a document packed whole): memory that runs out
// there is why the file could not be written, and is said so, as a full disk is.
void WriteReplacement(const QString& FileName, const QString& TempName,
                      const std::function<void(TStream&)>& Write) {
  TReplacementFile stream(TempName);
  try {
    Write(stream);
  } catch (const EWriteError&) {
    if (stream.Failure().isEmpty()) throw;
    RaiseWriteFailure(FileName, stream.Failure());
  } catch (const std::bad_alloc&) {
    RaiseWriteFailure(FileName, QStringLiteral("Out of memory"));
  }
}

}  // namespace

QString GetTempDirectory() {
  QString folder = QDir::tempPath();
  if (!folder.endsWith(u'/')) folder += u'/';
  return folder;
}

QString NewGuidText() { return QUuid::createUuid().toString(QUuid::WithBraces).toUpper(); }

QString GetTempFileName(const QString& Ext) { return GetTempDirectory() + NewGuidText() + Ext; }

TTempFileBeside::TTempFileBeside(const QString& FileName)
    : fileName_(FileName), target_(ResolvedTarget(FileName)) {
  const QFileInfo target(target_);
  const TFolderLock folder(target.absolutePath());
  if (folder.MaySweep()) RemoveAbandoned(target.absolutePath(), TempFilePrefix(target), kTempSuffix, false);
  const QString stem = target.absolutePath() + u'/' + TempFilePrefix(target);
  // A name that another save took meanwhile is drawn again.
  for (int attempt = 0; handle_ < 0 && attempt < 8; ++attempt) {
    name_ = stem + NewTempToken() + kTempSuffix;
    handle_ = OpenHandle(name_, O_RDWR | O_CREAT | O_EXCL, 0666);
    if (handle_ < 0 && errno != EEXIST) break;
    if (handle_ >= 0 && !MadeAndLocked(name_, handle_, LOCK_EX, false)) handle_ = -1;
  }
  if (handle_ < 0)
    throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, SystemReason()));
}

// Removed while still locked, so that no sweep of another process meets it half gone.
TTempFileBeside::~TTempFileBeside() {
  if (!committed_) ::unlink(QFile::encodeName(name_).constData());
  ::close(handle_);
}

TTempFolder::TTempFolder(const QString& Prefix) {
  const QString parent = GetTempDirectory();
  const TFolderLock folder(parent);
  if (folder.MaySweep()) RemoveAbandoned(parent, Prefix, QLatin1StringView(), true);
  // A name that another folder took meanwhile is drawn again.
  for (int attempt = 0; handle_ < 0 && attempt < 8; ++attempt) {
    path_ = parent + Prefix + NewTempToken();
    if (::mkdir(QFile::encodeName(path_).constData(), 0700) != 0) {
      if (errno != EEXIST) break;
      continue;
    }
    handle_ = OpenHandle(path_, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (handle_ < 0) {
      const int reason = errno;
      ::rmdir(QFile::encodeName(path_).constData());
      errno = reason;
      break;
    }
    // Shared: the temporary files made in it take the folder's lock in their turn.
    if (!MadeAndLocked(path_, handle_, LOCK_SH, true)) handle_ = -1;
  }
  if (handle_ < 0)
    throw EFCreateError(QStringLiteral("Cannot create folder \"%1\". %2").arg(path_, SystemReason()));
}

// Emptied and removed while still locked, so that no sweep of another process meets it half gone.
TTempFolder::~TTempFolder() {
  RemoveFilesIn(handle_);
  ::rmdir(QFile::encodeName(path_).constData());
  ::close(handle_);
}

QString TTempFolder::FilePath(const QString& Name) const { return path_ + u'/' + Name; }

void TTempFileBeside::Commit() {
  if (::fsync(handle_) != 0) RaiseWriteFailure(fileName_, SystemReason());
  PutInPlace(name_, target_, fileName_);
  committed_ = true;
}

void AtomicReplaceFile(const QString& FileName,
                       const std::function<void(TStream& Stream)>& Write) {
  TTempFileBeside temp(FileName);
  try {
    WriteReplacement(FileName, temp.Name(), Write);
  } catch (const EFCreateError& error) {
    const QString reason = error.Message().section(QStringLiteral("\". "), 1);
    throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, reason));
  }
  temp.Commit();
}

// The temporary file, which remembers the system's reason for the first write that failed: a
// later write that succeeds would clear the device's own error, while the bytes lost before it
// stay lost.
class TFileReplacement::Output : public QFile {
 public:
  using QFile::QFile;
  const QString& Failure() const { return failure_; }

 protected:
  qint64 writeData(const char* Data, qint64 Length) override {
    errno = 0;
    const qint64 written = QFile::writeData(Data, Length);
    if (written != Length && failure_.isEmpty()) failure_ = errno != 0 ? SystemReason() : errorString();
    return written;
  }

 private:
  QString failure_;
};

TFileReplacement::TFileReplacement(const QString& FileName)
    : fileName_(FileName), temp_(FileName), file_(std::make_unique<Output>(temp_.Name())) {
  if (!file_->open(QIODevice::WriteOnly)) {
    throw EFCreateError(
        QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, file_->errorString()));
  }
}

// The temporary file goes with temp_, after the device that writes it is closed.
TFileReplacement::~TFileReplacement() = default;

QIODevice* TFileReplacement::Device() const { return file_.get(); }

void TFileReplacement::Flush() {
  errno = 0;
  const bool flushed = file_->flush();
  // The device reports a short write without the system's reason: errno has it.
  const QString reason = errno != 0 ? SystemReason() : file_->errorString();
  if (!file_->Failure().isEmpty()) RaiseWriteFailure(fileName_, file_->Failure());
  if (!flushed) RaiseWriteFailure(fileName_, reason);
}

void TFileReplacement::Commit() {
  Flush();
  file_->close();
  temp_.Commit();
}

bool FileExists(const QString& FileName) {
  const QFileInfo info(FileName);
  return info.exists() && !info.isDir();
}

bool DeleteFile(const QString& FileName) { return QFile::remove(FileName); }

QString ExtractFileExt(const QString& FileName) {
  return FileName.mid(ExtensionStart(FileName));
}

QString ExtractFileName(const QString& FileName) {
  const qsizetype slash = std::max(FileName.lastIndexOf(u'/'), FileName.lastIndexOf(u'\\'));
  return FileName.mid(slash + 1);
}

QString ChangeFileExt(const QString& FileName, const QString& Ext) {
  return FileName.left(ExtensionStart(FileName)) + Ext;
}

}  // namespace qel
