#pragma once
// The print server (CUPS), asked without hanging the application. Each errand runs on a
// connection of its own, from a thread of its own, while the caller waits: a server that stays
// silent for PrintServerSilenceMs (stopped, or gone) ends the wait with EPrinter "... the print
// server ... does not answer", and meanwhile the windows keep painting and running their timers.
// A person's input waits until the answer is in, so that nothing the wait sits in starts twice.
#include <cups/cups.h>

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/printing/Printers.h"

namespace qel {

// How long the print server may stay silent before it counts as not answering.
constexpr int PrintServerSilenceMs = 5000;

struct TPrintServerCall;

// A connection to the print server, for the thread that opened it (libcups keeps a connection
// and its settings to one thread). Every libcups call of an errand goes through Http(): the
// connection's time limit holds only there.
class TPrintServerConnection {
 public:
  explicit TPrintServerConnection(std::shared_ptr<TPrintServerCall> Call);
  ~TPrintServerConnection();
  TPrintServerConnection(const TPrintServerConnection&) = delete;
  TPrintServerConnection& operator=(const TPrintServerConnection&) = delete;

  http_t* Http() const { return http_; }
  // The server answered: its silence counts from now.
  void Answered();
  // The document went to the server whole: a server that falls silent now may still print it.
  void DocumentSent();
  // Raises EPrinter when the server stayed silent through the last call.
  void CheckAnswered() const;

 private:
  static int OnSilence(http_t* Http, void* Connection);

  std::shared_ptr<TPrintServerCall> call_;
  http_t* http_ = nullptr;
  bool silent_ = false;
};

// Runs Ask with a connection to the print server on a thread of its own and waits for it, the
// application's events handled meanwhile when HandleEvents (never while a static object is being
// made: an event could ask for that object again). Raises what Ask raises, and EPrinter
// "<Errand>: the print server <server> does not answer" when the server stays silent.
// Ask may outlive the call (when the server does not answer): it must own everything it uses.
void RunOnPrintServer(const QString& Errand, std::function<void(TPrintServerConnection&)> Ask,
                      bool HandleEvents = true);

template <class Result>
Result AskPrintServer(const QString& Errand, std::function<Result(TPrintServerConnection&)> Ask,
                      bool HandleEvents = true) {
  auto result = std::make_shared<std::optional<Result>>();
  RunOnPrintServer(
      Errand, [result, Ask = std::move(Ask)](TPrintServerConnection& Server) { *result = Ask(Server); },
      HandleEvents);
  return std::move(**result);
}

// The server's destinations (its queues and their instances, with their settings), freed with
// the list. Raises EPrinter when the server does not answer.
class TPrintDestinations {
 public:
  explicit TPrintDestinations(TPrintServerConnection& Server);

  // The queue "name" or "name/instance"; null when the server has none of that name.
  cups_dest_t* Find(const QString& Queue) const;
  QStringList Names() const;

 private:
  struct TFree {
    int Count;
    void operator()(cups_dest_t* Dests) const { cupsFreeDests(Count, Dests); }
  };
  std::unique_ptr<cups_dest_t, TFree> dests_;
};

// The print queues of the server ("name" or "name/instance"); none when the server does not
// answer.
QStringList PrintQueues();

// Sends a PDF file to a print queue as one job named Title, with the job's settings as CUPS
// options; raises EPrinter when the server refuses it or does not answer.
void SendToPrintQueue(const QString& Queue, const QString& PdfFile, const QString& Title,
                      const std::map<QString, QString>& Options);

// The standard name of the device mode's paper ("iso_a4_210x297mm"); empty for a paper without
// a size.
QString MediaName(const TDeviceMode& Mode);

}  // namespace qel
