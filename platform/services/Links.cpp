/*
 * Checks web addresses, mail addresses and files, hands those that pass to a replaceable Opener or
 * the desktop, and records what was opened. Open takes addresses, while OpenTempFile and
 * OpenLinkedFile take files and both end in Hand. A linked file needs two calls in order:
 * JudgeLinkedFile returns a path with its device and inode, and OpenLinkedFile compares the file
 * it opens with them. Refusals are thrown as ELinkError before anything is handed over, so
 * Opened() lists successes only.
 */
#include "platform/services/Links.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/drawing/Fonts.h"

namespace qel {

namespace {

// IsAllowed and Open both parse through here, so the address checked is read the same way as the
// address opened.
QUrl Parse(const QString& address) { return QUrl(address.trimmed(), QUrl::TolerantMode); }

bool HasControlCharacters(const QString& address) {
  return std::any_of(address.begin(), address.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// The kinds of file that a desktop runs when it is asked to open one (those of other kinds that
// belong here, like Python or Perl scripts, are kinds of these).
const char* const kRunnableTypes[] = {
    "application/x-executable", "application/x-sharedlib", "application/x-pie-executable", "application/x-shellscript",
    "application/x-desktop", "application/x-ms-dos-executable", "application/x-msdownload",
    "application/x-msi", "application/vnd.microsoft.portable-executable", "application/java-archive",
    "application/x-java-archive", "application/x-java-jnlp-file", "application/javascript",
    "text/javascript", "application/x-perl", "text/x-python", "text/x-python3", "application/x-ruby",
    "application/x-php", "application/x-ms-shortcut", "application/x-appimage", "application/vnd.appimage",
    "application/x-flatpak-ref", "application/vnd.flatpak.ref", "application/x-deb", "application/vnd.debian.binary-package",
    "application/x-rpm", "application/x-msdos-program", "text/x-tcl", "text/x-lua",
};

// Names whose extensions a desktop, or a Windows program layer on it, runs whatever the bytes.
const char* const kRunnableSuffixes[] = {
    "exe", "com", "bat", "cmd", "msi", "scr", "pif", "lnk", "vbs", "vbe", "js", "jse", "wsf", "wsh", "ps1",
    "reg", "cpl", "hta", "jar", "jnlp", "sh", "bash", "zsh", "csh", "ksh", "fish", "py", "pyw", "pl", "rb",
    "php", "lua", "tcl", "desktop", "appimage", "run", "bin", "elf", "out", "deb", "rpm", "flatpakref", "command",
};

bool IsRunnableType(const QMimeType& type) {
  return std::any_of(std::begin(kRunnableTypes), std::end(kRunnableTypes),
                     [&type](const char* name) { return type.inherits(QString::fromLatin1(name)); });
}

// By the name and the executable bit alone: nothing of the file is read.
bool IsRunnableByName(const QFileInfo& file) {
  // suffix() is what follows the last dot, so "report.pdf.EXE" gives "exe" once lowered to match
  // the table.
  const QString suffix = file.suffix().toLower();
  return file.isExecutable() ||
         std::any_of(std::begin(kRunnableSuffixes), std::end(kRunnableSuffixes),
                     [&suffix](const char* runnable) { return suffix == QLatin1String(runnable); }) ||
         IsRunnableType(QMimeDatabase().mimeTypeForFile(file, QMimeDatabase::MatchExtension));
}

// As much of a file's beginning as tells its kind by content.
constexpr qint64 ContentHeadSize = 16384;

// Throws on every call; callers rely on this and go on without an else.
[[noreturn]] void Refuse(const QString& path, const QString& reason) {
  throw ELinkError(QStringLiteral("Cannot open \"%1\": %2").arg(path, reason));
}

bool OpenWithDesktop(const QUrl& url) {
  // In test mode this reports success without starting anything, so the address still lands in
  // Opened().
  return DrawingTestMode() || QDesktopServices::openUrl(url);
}

}  // namespace

bool TLinkService::IsAllowed(const QString& address) {
  const QUrl url = Parse(address);
  // The trimmed text is checked because Parse trims too: a newline at the end is dropped, one in
  // the middle refuses the address.
  if (!url.isValid() || HasControlCharacters(address.trimmed())) return false;
  const QString scheme = url.scheme().toLower();
  // A mailto address has no host; its recipient is the path, so "mailto:?subject=x" is refused.
  if (scheme == QStringLiteral("mailto")) return !url.path().isEmpty();
  return (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) &&
         !url.host().isEmpty();
}

void TLinkService::Open(const QString& address) {
  if (!IsAllowed(address)) {
    throw ELinkError(
        QStringLiteral("Cannot open \"%1\": only http, https and mailto links are opened")
            .arg(address));
  }
  const QUrl url = Parse(address);
  const bool opened = Opener ? Opener(url) : OpenWithDesktop(url);
  if (!opened) throw ELinkError(QStringLiteral("Cannot open \"%1\"").arg(address));
  opened_.push_back(address.trimmed());
}

bool TLinkService::IsTempFile(const QString& path) {
  const QFileInfo file(path);
  // isFile() follows a symbolic link to its target, so links are ruled out by a test of their own.
  if (file.isSymLink() || !file.isFile()) return false;
  // Both sides are compared as canonical paths, since the temporary folder may itself be reached
  // through a link.
  const QString folder = QDir(LibraryTempFolder()).canonicalPath();
  // The added slash keeps out a sibling whose name merely starts the same: /tmp/qellib-Ab12Cd does
  // not match /tmp/qellib-Ab12Cd2/x.
  return !folder.isEmpty() && file.canonicalFilePath().startsWith(folder + u'/');
}

// By the name, and by the bytes alone: a desktop that does not know a name looks at the bytes.
bool TLinkService::IsRunnable(const QString& path) {
  const QFileInfo file(path);
  // The content match reads the file, which is why JudgeLinkedFile uses only IsRunnableByName.
  return IsRunnableByName(file) ||
         IsRunnableType(QMimeDatabase().mimeTypeForFile(file, QMimeDatabase::MatchContent));
}

void TLinkService::OpenTempFile(const QString& path) {
  if (!IsTempFile(path)) {
    throw ELinkError(
        QStringLiteral("Cannot open \"%1\": only files the library wrote are opened").arg(path));
  }
  OpenFile(path);
}

TLinkService::TJudgedFile TLinkService::JudgeLinkedFile(const QString& path) {
  const QString canonical = QFileInfo(path).canonicalFilePath();
  struct stat status {};
  if (canonical.isEmpty() || ::stat(QFile::encodeName(canonical).constData(), &status) != 0)
    Refuse(path, QStringLiteral("there is no such file"));
  if (!S_ISREG(status.st_mode)) Refuse(canonical, QStringLiteral("it is not a plain file"));
  const QFileInfo file(canonical);
  // isExecutable() asks about the current user; the mode bits also catch execution granted to
  // others, such as mode 0645 on the user's own file.
  if (IsRunnableByName(file) || (status.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0)
    Refuse(canonical, QStringLiteral("the desktop would run it"));
  return {canonical, file.fileName(),
          QMimeDatabase().mimeTypeForFile(file, QMimeDatabase::MatchExtension).comment(),
          static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

void TLinkService::OpenLinkedFile(const TJudgedFile& file) {
  // O_NOFOLLOW makes the open fail if the last name has become a link, O_NONBLOCK keeps it from
  // waiting on a pipe, and O_CLOEXEC keeps the handle out of programs started later.
  const int handle = ::open(QFile::encodeName(file.Path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (handle < 0) Refuse(file.Path, QString::fromLocal8Bit(std::strerror(errno)));
  QFile opened;
  // The QFile now owns the handle and closes it on each way out, including the throws below.
  opened.open(handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
  struct stat status {};
  // fstat asks about the opened handle, not the path. A file renamed over the judged one has
  // another inode, say 101 instead of 100, and is refused.
  if (::fstat(handle, &status) != 0 || !S_ISREG(status.st_mode) ||
      static_cast<std::uint64_t>(status.st_dev) != file.Device || static_cast<std::uint64_t>(status.st_ino) != file.Inode)
    Refuse(file.Path, QStringLiteral("it changed since it was judged"));
  // The bytes come from the handle just compared, so they belong to the judged file; a file
  // shorter than ContentHeadSize is read whole.
  if (IsRunnableType(QMimeDatabase().mimeTypeForData(opened.read(ContentHeadSize))))
    Refuse(file.Path, QStringLiteral("the desktop would run it"));
  Hand(file.Path, QUrl::fromLocalFile(file.Path));
}

void TLinkService::OpenFile(const QString& path) {
  if (IsRunnable(path)) Refuse(path, QStringLiteral("the desktop would run it"));
  Hand(path, QUrl::fromLocalFile(QFileInfo(path).canonicalFilePath()));
}

void TLinkService::Hand(const QString& path, const QUrl& url) {
  const bool opened = Opener ? Opener(url) : OpenWithDesktop(url);
  if (!opened) throw ELinkError(QStringLiteral("Cannot open \"%1\"").arg(path));
  // Files are recorded as plain paths, not file: URLs, beside the addresses that Open records.
  opened_.push_back(url.toLocalFile());
}

void TLinkService::Reset() {
  opened_.clear();
  // An empty Opener brings back the default, OpenWithDesktop.
  Opener = nullptr;
}

TLinkService& LinkService() {
  static TLinkService service;
  return service;
}

QString LibraryTempFolder() {
  // QTemporaryDir replaces the XXXXXX with characters that make the name unique. Being static, the
  // folder stays the same for all callers and goes when statics are destroyed.
  static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/qellib-XXXXXX"));
  return folder.path();
}

}  // namespace qel
