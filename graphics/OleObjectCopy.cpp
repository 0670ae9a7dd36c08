#include "graphics/OleObjectCopy.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>

#include "graphics/OleObject.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Streams.h"
#include "platform/services/Links.h"
#include "platform/services/MessageBoxes.h"

namespace qel {

namespace {

const QString SRunnableCopy =
    QStringLiteral("The embedded file \"%1\" is a program or a script: it is not opened, since the desktop would run it");
const QString SConfirmOpen = QStringLiteral(
    "Open the embedded file \"%1\" (%2) in the desktop's application for it?\n\n"
    "The file comes from the document: open it only if you trust where the document came from.");
const QString SConfirmOpenCaption = QStringLiteral("Open embedded file");

// A folder of its own for each copy, inside the library's temporary folder.
QString NewCopyFolder() {
  static int serial = 0;
  QDir folder(LibraryTempFolder());
  QString name;
  do {
    name = QStringLiteral("object-%1").arg(++serial);
  } while (folder.exists(name));
  if (!folder.mkdir(name)) throw EOleError(QStringLiteral("Cannot make a folder in \"%1\"").arg(folder.path()));
  return folder.filePath(name);
}

}  // namespace

QString OleOpenVerbCaption() { return QStringLiteral("&Open"); }

TOleObjectCopy::TOleObjectCopy(const TOleObject& Object) {
  const QString name = Object.IsPackage() ? QFileInfo(Object.PackageFileName()).fileName() : QString();
  path_ = QDir(NewCopyFolder()).filePath(name.isEmpty() || name.startsWith(u'.') ? QStringLiteral("Object.ole") : name);
  try {
    TStringStream(Object.IsPackage() ? Object.PackageData() : Object.Storage()).SaveToFile(path_);
    if (TLinkService::IsRunnable(path_)) throw EOleError(SRunnableCopy.arg(FileName()));
  } catch (...) {
    QDir(QFileInfo(path_).path()).removeRecursively();
    throw;
  }
  const QFileInfo copy(path_);
  size_ = copy.size();
  time_ = copy.lastModified().toMSecsSinceEpoch();
}

TOleObjectCopy::~TOleObjectCopy() { QDir(QFileInfo(path_).path()).removeRecursively(); }

QString TOleObjectCopy::FileName() const { return QFileInfo(path_).fileName(); }

QString TOleObjectCopy::FileType() const { return QMimeDatabase().mimeTypeForFile(path_).comment(); }

bool TOleObjectCopy::AskToOpen(HWND Owner) const {
  return MessageBox(Owner, SConfirmOpen.arg(FileName(), FileType()), SConfirmOpenCaption,
                    MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

void TOleObjectCopy::Open() const { LinkService().OpenTempFile(path_); }

std::unique_ptr<TOleObject> TOleObjectCopy::Changed(const TOleObject& Object) {
  const QFileInfo copy(path_);
  const qint64 time = copy.lastModified().toMSecsSinceEpoch();
  if (!copy.isFile() || (copy.size() == size_ && time == time_)) return nullptr;
  size_ = copy.size();
  time_ = time;
  TMemoryStream bytes;
  bytes.LoadFromFile(path_);
  const QByteArray data = bytes.ToByteArray();
  if (Object.IsPackage()) return data == Object.PackageData() ? nullptr : TOleObject::Package(Object.PackageFileName(), data);
  return data == Object.Storage() ? nullptr : std::make_unique<TOleObject>(data);
}

}  // namespace qel
