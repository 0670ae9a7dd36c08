#include "platform/services/Links.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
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

void TLinkService::OpenTempFile(const QString& path) {
  if (!IsTempFile(path)) {
    throw ELinkError(
        QStringLiteral("Cannot open \"%1\": only files the library wrote are opened").arg(path));
  }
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
