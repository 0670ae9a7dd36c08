#include "platform/services/Links.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>

#include "platform/drawing/Fonts.h"

namespace qel {

namespace {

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

bool OpenWithDesktop(const QUrl& url) {
  return DrawingTestMode() || QDesktopServices::openUrl(url);
}

}  // namespace

bool TLinkService::IsAllowed(const QString& address) {
  const QUrl url = Parse(address);
  if (!url.isValid() || HasControlCharacters(address.trimmed())) return false;
  const QString scheme = url.scheme().toLower();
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
  if (file.isSymLink() || !file.isFile()) return false;
  const QString folder = QDir(LibraryTempFolder()).canonicalPath();
  return !folder.isEmpty() && file.canonicalFilePath().startsWith(folder + u'/');
}

bool TLinkService::IsRunnable(const QString& path) {
  const QFileInfo file(path);
  const QString suffix = file.suffix().toLower();
  if (file.isExecutable() ||
      std::any_of(std::begin(kRunnableSuffixes), std::end(kRunnableSuffixes),
                  [&suffix](const char* runnable) { return suffix == QLatin1String(runnable); })) {
    return true;
  }
  // By the name, and by the bytes alone: a desktop that does not know a name looks at the bytes.
  const QMimeDatabase types;
  return IsRunnableType(types.mimeTypeForFile(file)) ||
         IsRunnableType(types.mimeTypeForFile(file, QMimeDatabase::MatchContent));
}

void TLinkService::OpenTempFile(const QString& path) {
  if (!IsTempFile(path)) {
    throw ELinkError(
        QStringLiteral("Cannot open \"%1\": only files the library wrote are opened").arg(path));
  }
  OpenFile(path);
}

void TLinkService::OpenLinkedFile(const QString& path) {
  if (!QFileInfo(path).isFile())
    throw ELinkError(QStringLiteral("Cannot open \"%1\": there is no such file").arg(path));
  OpenFile(path);
}

void TLinkService::OpenFile(const QString& path) {
  if (IsRunnable(path))
    throw ELinkError(QStringLiteral("Cannot open \"%1\": the desktop would run it").arg(path));
  const QUrl url = QUrl::fromLocalFile(QFileInfo(path).canonicalFilePath());
  const bool opened = Opener ? Opener(url) : OpenWithDesktop(url);
  if (!opened) throw ELinkError(QStringLiteral("Cannot open \"%1\"").arg(path));
  opened_.push_back(url.toLocalFile());
}

void TLinkService::Reset() {
  opened_.clear();
  Opener = nullptr;
}

TLinkService& LinkService() {
  static TLinkService service;
  return service;
}

QString LibraryTempFolder() {
  static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/qellib-XXXXXX"));
  return folder.path();
}

}  // namespace qel
