/*
 * Runs each errand to the CUPS server on a detached thread while the caller waits in short steps.
 * RunOnPrintServer fills a shared TPrintServerCall, the thread opens a connection from it and runs
 * the errand, and WaitForAnswer rethrows the errand's error or gives up when the last answer is
 * too old. Errands call Answered as the exchange moves on, which restarts that clock, and
 * CheckAnswered after libcups calls, which turns a timeout into EPrinter. Listing the queues and
 * sending a PDF are such errands.
 */
#include "platform/printing/PrintServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace qel {

namespace {

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A queue as libcups names it: "name" or "name/instance".
struct TQueueName {
  // "office/draft" gives Name "office" and Instance "draft". Without a slash indexOf returns -1,
  // for which left() returns the whole text, and Instance stays empty.
  explicit TQueueName(const QString& Queue) {
    const qsizetype slash = Queue.indexOf(u'/');
    Name = Queue.left(slash).toUtf8();
    if (slash >= 0) Instance = Queue.mid(slash + 1).toUtf8();
  }
  const char* InstanceOrNull() const { return Instance.isEmpty() ? nullptr : Instance.constData(); }
  QByteArray Name, Instance;
};

struct TIppDeleter {
  void operator()(ipp_t* Message) const { ippDelete(Message); }
};
using TIppMessage = std::unique_ptr<ipp_t, TIppDeleter>;

}  // namespace

// What the asking thread and the waiting caller share; either may be the last to let go of it.
struct TPrintServerCall {
  QString Errand;
  QByteArray Server;  // a host name or the path of a local socket
  int Port = 0;
  http_encryption_t Encryption = HTTP_ENCRYPTION_IF_REQUESTED;
  // Atomic because the asking thread writes these two while the waiting caller reads them without
  // a common lock; Finished and Error go under Mutex instead.
  std::atomic<std::int64_t> LastAnswer{0};
  std::atomic<bool> DocumentSent{false};

  std::mutex Mutex;
  std::condition_variable Finishing;
  bool Finished = false;
  std::exception_ptr Error;

  QString Silence() const {
    QString text = QStringLiteral("%1: the print server %2 does not answer").arg(Errand, QString::fromUtf8(Server));
    if (DocumentSent) text += QStringLiteral("; it has the document and may still print it once it answers again");
    return text;
  }
};

TPrintServerConnection::TPrintServerConnection(std::shared_ptr<TPrintServerCall> Call) : call_(std::move(Call)) {
  // Whatever libcups asks on this thread by itself goes to the caller's server too.
  cupsSetServer(call_->Server.constData());
  // libcups keeps port and encryption per thread, and this thread is new, so the values read on
  // the caller's thread are set again here.
  ippSetPort(call_->Port);
  cupsSetEncryption(call_->Encryption);
  http_ = httpConnect2(call_->Server.constData(), call_->Port, nullptr, AF_UNSPEC, call_->Encryption, 1,
                       PrintServerSilenceMs, nullptr);
  if (!http_) throw EPrinter(call_->Silence());
  // The limit is in seconds here (5000 / 1000.0 = 5.0), in milliseconds above. The callback keeps
  // this object's address, which holds because the class cannot be copied.
  httpSetTimeout(http_, PrintServerSilenceMs / 1000.0, &OnSilence, this);
  Answered();
}

TPrintServerConnection::~TPrintServerConnection() { httpClose(http_); }

int TPrintServerConnection::OnSilence(http_t*, void* Connection) {
  // Runs on the thread that sits in the libcups call, so the flag needs no lock. It is not
  // cleared: after one timeout, later calls of CheckAnswered raise too.
  static_cast<TPrintServerConnection*>(Connection)->silent_ = true;
  return 0;  // stop waiting: the call fails
}

void TPrintServerConnection::Answered() { call_->LastAnswer = NowMs(); }

void TPrintServerConnection::DocumentSent() { call_->DocumentSent = true; }

void TPrintServerConnection::CheckAnswered() const {
  if (silent_) throw EPrinter(call_->Silence());
}

namespace {

// Waits for the asking thread to finish; the caller's events run meanwhile, its person's input
// waits.
void WaitForAnswer(TPrintServerCall& Call, bool HandleEvents) {
  const QCoreApplication* application = QCoreApplication::instance();
  const bool events = HandleEvents && application && QThread::currentThread() == application->thread();
  std::unique_lock lock(Call.Mutex);
  while (!Call.Finished) {
    if (NowMs() - Call.LastAnswer > PrintServerSilenceMs) throw EPrinter(Call.Silence());
    if (events) {
      // Event handlers may take long, and the asking thread needs the mutex to report that it is
      // done.
      lock.unlock();
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      lock.lock();
    }
    // The 10 ms bound brings the loop back to the events and the silence test; the predicate
    // catches a finish that was notified while the lock was open.
    Call.Finishing.wait_for(lock, std::chrono::milliseconds(10), [&] { return Call.Finished; });
  }
  if (Call.Error) std::rethrow_exception(Call.Error);
}

}  // namespace

void RunOnPrintServer(const QString& Errand, std::function<void(TPrintServerConnection&)> Ask, bool HandleEvents) {
  auto call = std::make_shared<TPrintServerCall>();
  call->Errand = Errand;
  call->Server = cupsServer();
  call->Port = ippPort();
  call->Encryption = cupsEncryption();
  // Set before the thread starts: with the initial 0 the first test in WaitForAnswer could already
  // count as silence.
  call->LastAnswer = NowMs();
  std::thread([call, Ask = std::move(Ask)] {
    std::exception_ptr error;
    // An exception that left the thread's function would end the process, so each is carried to
    // the caller. The connection is closed inside the block, before Finished is set.
    try {
      TPrintServerConnection server(call);
      Ask(server);
    } catch (...) {
      error = std::current_exception();
    }
    const std::lock_guard lock(call->Mutex);
    call->Error = error;
    call->Finished = true;
    call->Finishing.notify_all();
  }).detach();
  WaitForAnswer(*call, HandleEvents);
}

TPrintDestinations::TPrintDestinations(TPrintServerConnection& Server) {
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(Server.Http(), &dests);
  // Owned before the check below, so the list is freed when that raises.
  dests_ = std::unique_ptr<cups_dest_t, TFree>(dests, TFree{count});
  Server.CheckAnswered();
  Server.Answered();
}

cups_dest_t* TPrintDestinations::Find(const QString& Queue) const {
  const TQueueName name(Queue);
  return cupsGetDest(name.Name.constData(), name.InstanceOrNull(), dests_.get_deleter().Count, dests_.get());
}

QStringList TPrintDestinations::Names() const {
  QStringList names;
  for (int i = 0; i < dests_.get_deleter().Count; ++i) {
    const cups_dest_t& dest = dests_.get()[i];
    QString name = QString::fromUtf8(dest.name);
    if (dest.instance) name += u'/' + QString::fromUtf8(dest.instance);
    names << name;
  }
  return names;
}

QStringList PrintQueues() {
  try {
    // Asked while the printer object is made: no events meanwhile.
    return AskPrintServer<QStringList>(
        QStringLiteral("Cannot list the print queues"),
        [](TPrintServerConnection& Server) { return TPrintDestinations(Server).Names(); }, false);
  } catch (const EPrinter&) {
    // As on a machine without a print server: the PDF printer alone.
    return {};
  }
}

void SendToPrintQueue(const QString& Queue, const QString& PdfFile, const QString& Title,
                      const std::map<QString, QString>& Options) {
  const QString errand = QStringLiteral("Cannot print on %1").arg(Queue);
  // Everything is captured by copy, since the errand may still run after this function has raised
  // for silence.
  RunOnPrintServer(errand, [=](TPrintServerConnection& Server) {
    QFile file(PdfFile);
    if (!file.open(QIODevice::ReadOnly)) throw EPrinter(QStringLiteral("%1: %2").arg(errand, file.errorString()));
    // A job goes to the queue itself; an instance only names settings.
    const TQueueName name(Queue);
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     name.Name.constData());
    const QByteArray resource = "/printers/" + name.Name;
    const TIppMessage request(ippNewRequest(IPP_OP_PRINT_JOB));
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, Title.toUtf8().constData());
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, "application/pdf");
    cups_option_t* options = nullptr;
    int count = 0;
    for (const auto& [option, value] : Options)
      count = cupsAddOption(option.toUtf8().constData(), value.toUtf8().constData(), count, &options);
    // Each call adds the options that belong to its group, so the same list goes through twice,
    // with the operation group first as IPP orders them.
    cupsEncodeOptions2(request.get(), count, options, IPP_TAG_OPERATION);
    cupsEncodeOptions2(request.get(), count, options, IPP_TAG_JOB);
    cupsFreeOptions(count, options);

    // The length is the whole request's: the IPP message and the document after it.
    http_status_t status = cupsSendRequest(Server.Http(), request.get(), resource.constData(),
                                           ippLength(request.get()) + static_cast<size_t>(file.size()));
    char buffer[65536];
    qint64 read = 0;
    // CONTINUE means the server takes more data. The loop ends at the file's end (0), at a read
    // error (-1) or at another status. A file of 150000 bytes goes as 65536, 65536 and 18928, and
    // each piece restarts the silence clock, so a long document may take more than five seconds in
    // all.
    while (status == HTTP_STATUS_CONTINUE && (read = file.read(buffer, sizeof(buffer))) > 0) {
      status = cupsWriteRequestData(Server.Http(), buffer, static_cast<size_t>(read));
      Server.Answered();
    }
    // Silence is tested first, because a timeout also spoils the status and would otherwise be
    // reported as a refusal.
    Server.CheckAnswered();
    if (read < 0) throw EPrinter(QStringLiteral("%1: %2").arg(errand, file.errorString()));
    const auto refused = [&](const char* Reason) {
      return EPrinter(QStringLiteral("%1: %2").arg(errand, QString::fromUtf8(Reason)));
    };
    if (status != HTTP_STATUS_CONTINUE)
      throw refused(cupsLastError() > IPP_STATUS_OK_CONFLICTING ? cupsLastErrorString() : httpStatus(status));
    // Set before the wait for the response, so that a silence from here on tells the user the job
    // may still print.
    Server.DocumentSent();
    // The response can go at once: libcups keeps its status and text for cupsLastError and
    // cupsLastErrorString, read below. Codes up to IPP_STATUS_OK_CONFLICTING are successes.
    ippDelete(cupsGetResponse(Server.Http(), resource.constData()));
    Server.CheckAnswered();
    if (cupsLastError() > IPP_STATUS_OK_CONFLICTING) throw refused(cupsLastErrorString());
  });
}

QString MediaName(const TDeviceMode& Mode) {
  double width = 0, height = 0;
  if (!PaperCodeSize(Mode.dmPaperSize, width, height)) {
    // The mode holds tenths of a millimetre and pwgMediaForSize takes hundredths: a dmPaperWidth
    // of 2100 becomes 210.0 mm here and 21000 in the call.
    width = Mode.dmPaperWidth / 10.0;
    height = Mode.dmPaperLength / 10.0;
  }
  if (!(width > 0 && height > 0)) return {};
  const pwg_media_t* media = pwgMediaForSize(static_cast<int>(width * 100), static_cast<int>(height * 100));
  return media && media->pwg ? QString::fromLatin1(media->pwg) : QString();
}

}  // namespace qel
