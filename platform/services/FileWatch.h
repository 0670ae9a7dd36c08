#pragma once
// Following files on disk. Every holder that follows a file (a linked object) shares one watcher
// of the system's: the program holds one inotify instance, however many files it follows, and
// one watch per file, however many holders follow it; a user's few instances stay free for
// other programs. The file itself is watched, not its folder, so that writing other files
// beside it costs nothing. A burst of changes (a program writing the file in pieces) is told
// once, when the file has been quiet for a moment. An editor that saves by writing a new file
// and renaming it over the old one is followed on to the new file, and a file that is gone is
// followed again once it comes back. A file followed under several names (its own, symbolic
// links, hard links) is told of under every one of them. Every symbolic link on the way to the
// file (the name itself, a linked folder such as current -> releases/v1, a link a link leads
// to) is watched as a name too (its folder's entries, not the writes beside it): a new link
// renamed over it (`ln -sfn`) is told, and followed on to the file the way now leads to.
#include <QString>
#include <functional>

namespace qel {

class TFileWatch {
 public:
  // How long a file must stay quiet before its change is told, and how long a burst that does
  // not end may put the telling off, in milliseconds.
  static constexpr int SettleTime = 200;
  static constexpr int LongestDelay = 1000;

  TFileWatch() = default;
  // Follows the file at Path (an absolute path; a symbolic link is followed to its file) until
  // this watch ends: Changed runs on the thread of the program's event loop after each burst
  // of changes, and when the file is made again after it was gone. Whatever Changed raises goes
  // to the application's exception handler.
  TFileWatch(const QString& Path, std::function<void()> Changed);
  ~TFileWatch();
  TFileWatch(TFileWatch&& Other) noexcept;
  TFileWatch& operator=(TFileWatch&& Other) noexcept;
  TFileWatch(const TFileWatch&) = delete;
  TFileWatch& operator=(const TFileWatch&) = delete;

  bool Active() const { return id_ != 0; }
  const QString& Path() const { return path_; }

 private:
  void End();
  QString path_;
  int id_ = 0;
};

}  // namespace qel
