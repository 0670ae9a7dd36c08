#pragma once
// A CUPS print server of the test's own: cupsd in a temporary folder, listening on a socket
// there only, with the queues the test adds. While it lives, libcups on the thread that made it
// goes to it. A test can stop it in its tracks (Freeze: SIGSTOP, the way a hung server behaves:
// connections are taken and never answered), let it go on (Thaw), or end it (Stop: a server
// that is gone).
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <map>
#include <vector>

#include "platform/printing/Printers.h"

namespace qel::testing {

// A job the server took: its name, its attributes as text and its document's bytes.
struct TPrintServerJob {
  QString Name;
  std::map<QString, QString> Attributes;
  QByteArray Document;
};

// The printer list's entry of a queue of the system's print server.
TPrinterInfo SystemQueue(const QString& Name);

class TTestPrintServer {
 public:
  // Starts the server; Running() says whether it runs, Reason() why not (a package missing).
  TTestPrintServer();
  ~TTestPrintServer();
  TTestPrintServer(const TTestPrintServer&) = delete;
  TTestPrintServer& operator=(const TTestPrintServer&) = delete;

  bool Running() const { return reason_.isEmpty(); }
  const QString& Reason() const { return reason_; }
  const QString& Socket() const { return socket_; }

  // A queue of the sample driver's colour ink-jet printer, which offers paper sources,
  // resolutions and colour modes; its jobs go nowhere. False, with Reason(), when it cannot be
  // made here.
  bool AddDriverQueue(const QString& Name);
  // A raw queue, which takes any document as it is; its jobs go nowhere.
  bool AddRawQueue(const QString& Name);
  // Every job the server took, oldest first.
  std::vector<TPrintServerJob> Jobs() const;

  void Freeze();
  void Thaw();
  void Stop();
  // A server that no longer answers: gone (Stop) or stopped in its tracks (Freeze).
  void Silence(bool Gone) { Gone ? Stop() : Freeze(); }

 private:
  bool AddQueue(const QString& Name, const QStringList& Driver);
  bool WriteFile(const QString& Name, const QString& Text);

  QTemporaryDir dir_;
  QProcess server_;
  QString socket_;
  QString reason_;
};

}  // namespace qel::testing
