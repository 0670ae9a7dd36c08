#include "platform/services/FileWatch.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "platform/core/Component.h"

namespace qel {

namespace {

// A file as the system knows it, whatever its names: its device and inode.
using TFileKey = std::pair<dev_t, ino_t>;

std::optional<TFileKey> FileKey(const QString& Path) {
  struct stat info {};
  if (::stat(QFile::encodeName(Path).constData(), &info) != 0) return std::nullopt;
  return TFileKey{info.st_dev, info.st_ino};
}

// What the symbolic link at Path holds; empty when it cannot be read.
QString LinkText(const QString& Path) {
  std::error_code failed;
  const std::filesystem::path text = std::filesystem::read_symlink(QFile::encodeName(Path).toStdString(), failed);
  return failed ? QString() : QFile::decodeName(QByteArray::fromStdString(text.native()));
}

// The folders that hold the symbolic links met on the way from Path to its file, by their real
// paths: Path's own name, a folder on the way (current -> releases/v1), a link that a link leads
// to. A link renamed over any of them (`ln -sfn`) leads Path to another file while the file the
// system watches stays as it was; only the folder's entries tell of it.
std::set<QString> LinkFolders(const QString& Path) {
  std::set<QString> folders;
  QStringList left = QFileInfo(Path).absoluteFilePath().split(u'/', Qt::SkipEmptyParts);
  QString reached;  // the real path of the names taken so far, "" for the root
  int links = 0;
  while (!left.isEmpty()) {
    const QString name = left.takeFirst();
    if (name == u'.') continue;
    if (name == QLatin1String("..")) {
      reached.truncate(std::max<qsizetype>(reached.lastIndexOf(u'/'), 0));
      continue;
    }
    const QString next = reached + u'/' + name;
    struct stat info {};
    if (::lstat(QFile::encodeName(next).constData(), &info) != 0) break;
    if (!S_ISLNK(info.st_mode)) {
      reached = next;
      continue;
    }
    // As the system does, a way of more links than it follows leads nowhere.
    if (++links > 40) break;
    folders.insert(reached.isEmpty() ? QStringLiteral("/") : reached);
    const QString target = LinkText(next);
    if (target.startsWith(u'/')) reached.clear();
    left = target.split(u'/', Qt::SkipEmptyParts) + left;
  }
  return folders;
}

// A name followed, and the file it led to when it was last followed.
struct TWatchedFile {
  std::map<int, std::function<void()>> Holders;
  QTimer* Settle = nullptr;
  QElapsedTimer Burst;   // since the first change not yet told
  bool Missing = false;  // gone: its folder is watched until it comes back
  std::optional<TFileKey> Key;
  // The folders watched for it: a missing file's own, and those of the links on its way, since
  // the system watches the file a link leads to, which stays as it was when another link is
  // renamed over the one on the way.
  std::set<QString> Folders;
};

// The one watcher of the program. Its system watcher belongs to the application object, so that
// it ends with the event loop that serves it.
class TFileWatcher {
 public:
  static TFileWatcher& Instance() {
    static TFileWatcher watcher;
    return watcher;
  }

  int Add(const QString& Path, std::function<void()> Changed) {
    if (!system_) Start();
    const int id = ++lastId_;
    auto [it, added] = files_.try_emplace(Path);
    if (added) {
      it->second.Settle = new QTimer(system_);
      it->second.Settle->setSingleShot(true);
      QObject::connect(it->second.Settle, &QTimer::timeout, system_, [this, Path] { Tell(Path); });
      Follow(Path, it->second);
    }
    it->second.Holders.emplace(id, std::move(Changed));
    return id;
  }

  void Remove(const QString& Path, int Id) {
    const auto it = files_.find(Path);
    if (it == files_.end()) return;
    it->second.Holders.erase(Id);
    if (!it->second.Holders.empty()) return;
    // The last holder may end its watch while its file's change is being told.
    if (QTimer* settle = it->second.Settle) {
      settle->stop();
      settle->deleteLater();
    }
    if (system_) system_->removePath(Path);
    for (const QString& folder : it->second.Folders) ReleaseFolder(folder);
    files_.erase(it);
  }

 private:
  static QString Folder(const QString& Path) { return QFileInfo(Path).path(); }

  void Start() {
    system_ = new QFileSystemWatcher(QCoreApplication::instance());
    QObject::connect(system_, &QFileSystemWatcher::fileChanged, system_,
                     [this](const QString& Path) { LinksChanged(Path); });
    QObject::connect(system_, &QFileSystemWatcher::directoryChanged, system_,
                     [this](const QString& Folder) { FolderChanged(Folder); });
    // The files followed when the application ended are watched no more.
    QObject::connect(system_, &QObject::destroyed, [this] {
      for (auto& [path, file] : files_) file.Settle = nullptr;
      folders_.clear();
    });
  }

  // The system watches a file once, however many names it is followed by (a symbolic link, a
  // hard link), and tells its change under one of them: every name that led to the same file
  // changed.
  void LinksChanged(const QString& Path) {
    const auto it = files_.find(Path);
    if (it == files_.end()) return;
    const std::optional<TFileKey> key = it->second.Key;
    for (auto& [path, file] : files_)
      if (path == Path || (key && file.Key == key)) FileChanged(file);
  }

  // A change starts or prolongs the file's burst; it is told once the file is quiet, or once
  // the burst has lasted LongestDelay.
  void FileChanged(TWatchedFile& File) {
    if (!File.Settle) return;
    if (!File.Settle->isActive()) File.Burst.start();
    const qint64 left = TFileWatch::LongestDelay - File.Burst.elapsed();
    File.Settle->start(static_cast<int>(std::clamp<qint64>(left, 0, TFileWatch::SettleTime)));
  }

  // Only the folders of files that are gone, and of links, are watched: a file made there may be
  // one of them, and a link made there may now lead to another file, or to the same one by
  // other links, which are then watched instead.
  void FolderChanged(const QString& Folder) {
    for (auto& [path, file] : files_) {
      if (!file.Folders.contains(Folder)) continue;
      if (file.Missing ? QFileInfo::exists(path) : FileKey(path) != file.Key)
        FileChanged(file);
      else
        WatchFolders(path, file);
    }
  }

  // The path is watched again before the holders read the file: a file renamed over the old
  // one is a new file, whose later changes the old watch would not see, and a link may lead
  // elsewhere now.
  void Follow(const QString& Path, TWatchedFile& File) {
    system_->removePath(Path);
    File.Key = FileKey(Path);
    File.Missing = !(File.Key && system_->addPath(Path));
    WatchFolders(Path, File);
  }

  void WatchFolders(const QString& Path, TWatchedFile& File) {
    std::set<QString> folders = LinkFolders(Path);
    if (File.Missing) {
      const QString folder = QFileInfo(Folder(Path)).canonicalFilePath();
      if (!folder.isEmpty()) folders.insert(folder);
    }
    for (const QString& folder : folders)
      if (!File.Folders.contains(folder)) WatchFolder(folder);
    for (const QString& folder : File.Folders)
      if (!folders.contains(folder)) ReleaseFolder(folder);
    File.Folders = std::move(folders);
  }

  void Tell(const QString& Path) {
    auto it = files_.find(Path);
    if (it == files_.end() || !system_) return;
    Follow(Path, it->second);
    std::vector<int> ids;
    for (const auto& [id, changed] : it->second.Holders) ids.push_back(id);
    // A holder may end its own watch or another's while it is told.
    for (const int id : ids) {
      it = files_.find(Path);
      if (it == files_.end()) return;
      const auto holder = it->second.Holders.find(id);
      if (holder == it->second.Holders.end()) continue;
      const std::function<void()> changed = holder->second;
      try {
        changed();
      } catch (...) {
        ApplicationHandleException(nullptr);
      }
    }
  }

  void WatchFolder(const QString& Folder) {
    if (folders_[Folder]++ == 0 && QFileInfo(Folder).isDir()) system_->addPath(Folder);
  }

  void ReleaseFolder(const QString& Folder) {
    const auto it = folders_.find(Folder);
    if (it == folders_.end() || --it->second > 0) return;
    folders_.erase(it);
    if (system_) system_->removePath(Folder);
  }

  QPointer<QFileSystemWatcher> system_;
  std::map<QString, TWatchedFile> files_;
  std::map<QString, int> folders_;  // how many followed files each watched folder serves
  int lastId_ = 0;
};

}  // namespace

TFileWatch::TFileWatch(const QString& Path, std::function<void()> Changed)
    : path_(Path), id_(TFileWatcher::Instance().Add(Path, std::move(Changed))) {}

TFileWatch::~TFileWatch() { End(); }

TFileWatch::TFileWatch(TFileWatch&& Other) noexcept
    : path_(std::move(Other.path_)), id_(std::exchange(Other.id_, 0)) {}

TFileWatch& TFileWatch::operator=(TFileWatch&& Other) noexcept {
  if (this != &Other) {
    End();
    path_ = std::move(Other.path_);
    id_ = std::exchange(Other.id_, 0);
  }
  return *this;
}

void TFileWatch::End() {
  if (id_ == 0) return;
  TFileWatcher::Instance().Remove(path_, id_);
  id_ = 0;
}

}  // namespace qel
