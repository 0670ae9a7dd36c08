#include "platform/core/Files.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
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

void WriteAndSync(const QString& tempName, const std::function<void(TStream&)>& Write) {
  TFileStream stream(tempName, fmCreate);
  Write(stream);
  if (::fsync(stream.Handle()) != 0) throw EWriteError(QStringLiteral("Stream write error"));
}

}  // namespace

QString GetTempDirectory() {
  QString folder = QDir::tempPath();
  if (!folder.endsWith(u'/')) folder += u'/';
  return folder;
}

QString NewGuidText() { return QUuid::createUuid().toString(QUuid::WithBraces).toUpper(); }

QString GetTempFileName(const QString& Ext) { return GetTempDirectory() + NewGuidText() + Ext; }

void AtomicReplaceFile(const QString& FileName,
                       const std::function<void(TStream& Stream)>& Write) {
  const QString target = ResolvedTarget(FileName);
  // Same folder as the target, so the final rename never crosses file systems.
  const QString tempName = QFileInfo(target).absolutePath() + u'/' + NewGuidText() + ".tmp";
  try {
    try {
      WriteAndSync(tempName, Write);
    } catch (const EFCreateError& error) {
      // The caller asked for FileName; name that rather than our temporary file.
      const QString reason = error.Message().section(QStringLiteral("\". "), 1);
      throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, reason));
    }
    if (QFile::exists(target)) QFile::setPermissions(tempName, QFile::permissions(target));
    if (std::rename(QFile::encodeName(tempName).constData(),
                    QFile::encodeName(target).constData()) != 0) {
      throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2")
                              .arg(FileName, QString::fromLocal8Bit(std::strerror(errno))));
    }
  } catch (...) {
    QFile::remove(tempName);
    throw;
  }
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
