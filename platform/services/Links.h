#pragma once
// Opening links (hyperlink cells, about boxes) goes through one service. It opens http, https
// and mailto addresses only: anything else (a path, a file: URL, a program name) could start
// a program or open a local file, and is refused with ELinkError. Its second entry opens a file
// in the desktop's application for its kind, and only a file the library wrote itself into its
// own temporary folder (a copy of an embedded object), never one a document names, and never
// one that the desktop would run; its third entry opens a linked object's source file once the
// user agreed, never one that the desktop would run.
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Exceptions.h"

class QUrl;

namespace qel {

QEL_DECLARE_EXCEPTION(ELinkError, EQelError)

class TLinkService {
 public:
  // Raises ELinkError "Cannot open "<address>": only http, https and mailto links are opened"
  // for anything else, and ELinkError "Cannot open "<address>"" when the desktop fails to.
  void Open(const QString& address);
  static bool IsAllowed(const QString& address);
  // Raises ELinkError "Cannot open "<path>": only files the library wrote are opened" for a
  // path outside LibraryTempFolder(), a link, a folder or a missing file, ELinkError "Cannot
  // open "<path>": the desktop would run it" for a runnable file, and ELinkError "Cannot open
  // "<path>"" when the desktop fails to open it.
  void OpenTempFile(const QString& path);
  static bool IsTempFile(const QString& path);
  // The third entry, in two steps. A linked file is judged before the user is asked about it,
  // and the file judged is the one named in the question and the one opened: the path is
  // resolved once, every symbolic link in it followed, and judged by the name and the kind of
  // the file it leads to, reading nothing of it (a pipe or a device named by a document must
  // not hold the program up before anyone answered). Raises ELinkError "Cannot open "<path>":
  // there is no such file", "...: it is not a plain file" for a folder, a device, a pipe or a
  // socket, and "...: the desktop would run it" for a runnable file by its name or its
  // executable bit.
  struct TJudgedFile {
    QString Path;  // the file itself: absolute, with no symbolic link in it
    QString Name;  // its name, without folders
    QString Type;  // the desktop's name for its kind, told by its name
    std::uint64_t Device = 0, Inode = 0;
  };
  static TJudgedFile JudgeLinkedFile(const QString& path);
  // Opens the file judged, once the user agreed. It is opened without following links and
  // without waiting on a pipe, and must still be the plain file judged (the same device and
  // inode at that path), else ELinkError "Cannot open "<path>": it changed since it was
  // judged"; its first bytes, read from that same opening, must not be a program's or a
  // script's. The desktop is then handed that path: between this check and the desktop's own
  // opening the system leaves a moment that no program can close.
  void OpenLinkedFile(const TJudgedFile& file);
  // Whether the desktop would run the file rather than open it: a program, a script or a
  // launcher by its name or by its first bytes, or a file with an executable bit.
  static bool IsRunnable(const QString& path);

  // Every address and file opened, in order.
  const std::vector<QString>& Opened() const { return opened_; }
  void Reset();

  // Hands the address to the desktop; replaceable. The default opens it with the desktop's
  // handler, except in test mode, where nothing is started.
  std::function<bool(const QUrl& url)> Opener;

 private:
  void OpenFile(const QString& path);
  // Hands the desktop a file's address; path names it in the error.
  void Hand(const QString& path, const QUrl& url);
  std::vector<QString> opened_;
};

TLinkService& LinkService();

// The library's own temporary folder, made on first use and removed with its content when the
// program ends.
QString LibraryTempFolder();
inline void OpenLink(const QString& address) { LinkService().Open(address); }

}  // namespace qel
