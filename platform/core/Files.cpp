#include "platform/core/Files.h"

#include <unistd.h>

#include <QDateTime>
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

// A temporary file older than this was left by a process that has ended.
const QDateTime kProcessStart = QDateTime::currentDateTimeUtc();

constexpr qsizetype kTempTokenLength = 12;
constexpr QLatin1StringView kTempSuffix(".tmp");

QString TempFilePrefix(const QFileInfo& Target) {
  return QStringLiteral(".") + Target.fileName() + QStringLiteral(".");
}

bool IsTempFileName(const QString& Name, const QString& Prefix) {
  if (Name.size() != Prefix.size() + kTempTokenLength + kTempSuffix.size() ||
      !Name.startsWith(Prefix) || !Name.endsWith(kTempSuffix))
    return false;
  const QStringView token = QStringView(Name).mid(Prefix.size(), kTempTokenLength);
  return std::all_of(token.begin(), token.end(), [](QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
  });
}

// Best effort: a leftover that cannot be removed does not stop the save.
void RemoveStaleTempFiles(const QFileInfo& Target) {
  const QString prefix = TempFilePrefix(Target);
  QDirIterator entries(Target.absolutePath(), QDir::Files | QDir::Hidden | QDir::System |
                                                   QDir::NoSymLinks);
  while (entries.hasNext()) {
    const QFileInfo entry = entries.nextFileInfo();
    if (IsTempFileName(entry.fileName(), prefix) &&
        entry.lastModified() < kProcessStart)
      QFile::remove(entry.absoluteFilePath());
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

void WriteAndSync(const QString& FileName, const QString& tempName,
                  const std::function<void(TStream&)>& Write) {
  TReplacementFile stream(tempName);
  try {
    Write(stream);
  } catch (const EWriteError&) {
    if (stream.Failure().isEmpty()) throw;
    RaiseWriteFailure(FileName, stream.Failure());
  }
  if (::fsync(stream.Handle()) != 0) RaiseWriteFailure(FileName, SystemReason());
}

}  // namespace

QString GetTempDirectory() {
  QString folder = QDir::tempPath();
  if (!folder.endsWith(u'/')) folder += u'/';
  return folder;
}

QString NewGuidText() { return QUuid::createUuid().toString(QUuid::WithBraces).toUpper(); }

QString GetTempFileName(const QString& Ext) { return GetTempDirectory() + NewGuidText() + Ext; }

QString TempFileBeside(const QString& Target) {
  const QFileInfo target(Target);
  RemoveStaleTempFiles(target);
  const quint64 token = QRandomGenerator::system()->generate64() >> (64 - 4 * kTempTokenLength);
  return target.absolutePath() + u'/' + TempFilePrefix(target) +
         QStringLiteral("%1").arg(token, kTempTokenLength, 16, QChar(u'0')) + kTempSuffix;
}

void AtomicReplaceFile(const QString& FileName,
                       const std::function<void(TStream& Stream)>& Write) {
  const QString target = ResolvedTarget(FileName);
  const QString tempName = TempFileBeside(target);
  try {
    try {
      WriteAndSync(FileName, tempName, Write);
    } catch (const EFCreateError& error) {
      const QString reason = error.Message().section(QStringLiteral("\". "), 1);
      throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, reason));
    }
    PutInPlace(tempName, target, FileName);
  } catch (...) {
    QFile::remove(tempName);
    throw;
  }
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
    : fileName_(FileName),
      target_(ResolvedTarget(FileName)),
      tempName_(TempFileBeside(target_)),
      file_(std::make_unique<Output>(tempName_)) {
  if (!file_->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
    throw EFCreateError(
        QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, file_->errorString()));
  }
}

TFileReplacement::~TFileReplacement() {
  if (committed_) return;
  file_->close();
  QFile::remove(tempName_);
}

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
  if (::fsync(file_->handle()) != 0) RaiseWriteFailure(fileName_, SystemReason());
  file_->close();
  PutInPlace(tempName_, target_, fileName_);
  committed_ = true;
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
