#pragma once
// Opening links (hyperlink cells, about boxes) goes through one service. It opens http, https
// and mailto addresses only: anything else (a path, a file: URL, a program name) could start
// a program or open a local file, and is refused with ELinkError. Its second entry opens a file
// in the desktop's application for its kind, and only a file the library wrote itself into its
// own temporary folder (a copy of an embedded object), never one a document names, and never
// one that the desktop would run; its third entry opens a linked object's source file once the
// user agreed, never one that the desktop would run.
#include <QString>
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
  // The third entry opens the source file of a linked object, which the user has agreed to
  // open. Raises ELinkError "Cannot open "<path>": there is no such file" for a missing file or
  // a folder, the runnable and the failed-open errors of OpenTempFile otherwise.
  void OpenLinkedFile(const QString& path);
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
  std::vector<QString> opened_;
};

TLinkService& LinkService();

// The library's own temporary folder, made on first use and removed with its content when the
// program ends.
QString LibraryTempFolder();
inline void OpenLink(const QString& address) { LinkService().Open(address); }

}  // namespace qel
