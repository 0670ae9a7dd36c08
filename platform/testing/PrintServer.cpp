/*
 * Runs a private cupsd in a temporary folder and reads back what it was sent. The constructor
 * writes the settings, starts the process, waits for its socket and only then points libcups at
 * it; a step that fails leaves its cause in reason_ and ends the set-up. Queues are added by
 * running lpadmin against that socket. Jobs are read half over IPP, for their attributes, and half
 * from the spool folder, for their documents. Freezing and thawing are signals to the process, so
 * they work on the id that server_ holds.
 */
#include "platform/testing/PrintServer.h"

#include <cups/cups.h>
#include <signal.h>
#include <sys/prctl.h>

#include <cstring>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

namespace qel::testing {

// Fills in only the name and the kind; the other fields keep their defaults.
TPrinterInfo SystemQueue(const QString& Name) {
  TPrinterInfo queue;
  queue.Name = Name;
  queue.Kind = pkSystem;
  return queue;
}

namespace {

QString Tool(const char* Name) {
  // Only these two folders are searched, not PATH, which for an ordinary user often lacks
  // /usr/sbin. The answer is empty when the tool is in neither.
  return QStandardPaths::findExecutable(QString::fromLatin1(Name), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
}

}  // namespace

// Under /tmp whatever TMPDIR says: a socket's path must stay within the 107 bytes it may have.
TTestPrintServer::TTestPrintServer() : dir_(QStringLiteral("/tmp/qel-cups-XXXXXX")) {
  const QString cupsd = Tool("cupsd");
  if (cupsd.isEmpty() || Tool("lpadmin").isEmpty()) {
    reason_ = QStringLiteral("cupsd or lpadmin is not installed (Debian packages cups-daemon, cups-client): no CUPS "
                             "server can run for this test");
    return;
  }
  const QString root = dir_.path();
  // The settings below name spool, cache and log; ppd receives the printer description that
  // AddDriverQueue makes.
  for (const char* folder : {"spool", "cache", "log", "ppd"}) QDir(root).mkpath(QString::fromLatin1(folder));
  socket_ = root + QStringLiteral("/cups.sock");
  // Job files are kept, so that a test can read what a job printed.
  if (!WriteFile(QStringLiteral("cupsd.conf"),
                 QStringLiteral("Listen %1\nDefaultAuthType None\nPreserveJobFiles Yes\n<Location />\nOrder allow,deny\n"
                                "Allow all\n</Location>\n<Location /admin>\nOrder allow,deny\nAllow all\n</Location>\n")
                     .arg(socket_)) ||
      !WriteFile(QStringLiteral("cups-files.conf"),
                 QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1\n"
                                "ErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                                "PageLog %1/log/page_log\nFileDevice Yes\n")
                     .arg(root))) {
    reason_ = QStringLiteral("the CUPS server's settings cannot be written into %1").arg(root);
    return;
  }
  // A test run that is killed takes its server along, stopped or not.
  server_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
  // -f keeps cupsd in the foreground. Were it to detach, server_ would hold the id of a process
  // that has ended, and its state and the signals sent to it would miss the real server.
  server_.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/cupsd.conf"),
                        QStringLiteral("-s"), root + QStringLiteral("/cups-files.conf")});
  if (!server_.waitForStarted(5000)) {
    reason_ = QStringLiteral("cupsd does not start here: ") + server_.errorString();
    return;
  }
  // A started process does not listen yet; the socket's file shows that it does. The wait is used
  // as a pause of 100 ms that ends early if cupsd exits, so 50 rounds take at most about five
  // seconds.
  for (int waited = 0; waited < 50 && !QFile::exists(socket_) && server_.state() == QProcess::Running; ++waited)
    server_.waitForFinished(100);
  if (!QFile::exists(socket_)) {
    reason_ = QStringLiteral("cupsd cannot run here: ") + QString::fromLocal8Bit(server_.readAllStandardError());
    return;
  }
  // libcups keeps this setting per thread, so requests from another thread do not go to this
  // server.
  cupsSetServer(socket_.toUtf8().constData());
}

TTestPrintServer::~TTestPrintServer() {
  cupsSetServer(nullptr);
  if (server_.state() == QProcess::NotRunning) return;
  // A process stopped by SIGSTOP does not act on SIGTERM until it is continued.
  Thaw();
  server_.terminate();
  if (!server_.waitForFinished(5000)) server_.kill();
  // Waits for the end after a kill too, so that the server is gone before dir_ removes the folder
  // it writes into.
  server_.waitForFinished(5000);
}

bool TTestPrintServer::WriteFile(const QString& Name, const QString& Text) {
  QFile file(dir_.filePath(Name));
  const QByteArray bytes = Text.toUtf8();
  // The flush brings a failed write to light here, for instance on a full disk, instead of
  // unnoticed when the file closes.
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

bool TTestPrintServer::AddQueue(const QString& Name, const QStringList& Driver) {
  // lpadmin is a process of its own and does not see cupsSetServer, hence -h. After -p, -E enables
  // the queue and lets it accept jobs. The file: device is taken because the settings say
  // FileDevice Yes.
  if (QProcess::execute(Tool("lpadmin"), QStringList{QStringLiteral("-h"), socket_, QStringLiteral("-p"), Name,
                                                     QStringLiteral("-E"), QStringLiteral("-v"),
                                                     QStringLiteral("file:///dev/null")} +
                                             Driver) == 0)
    return true;
  reason_ = QStringLiteral("the test's CUPS server takes no queue %1 here (lpadmin failed)").arg(Name);
  return false;
}

bool TTestPrintServer::AddDriverQueue(const QString& Name) {
  const QString ppdc = Tool("ppdc"), ppd = dir_.filePath(QStringLiteral("ppd/deskjet.ppd"));
  if (ppdc.isEmpty()) {
    reason_ = QStringLiteral("ppdc is not installed (Debian package cups-ppdc)");
    return false;
  }
  // The description is made once and shared by later queues. The file is looked for even after
  // ppdc succeeds, since the sample driver may not yield one of this name.
  if (!QFile::exists(ppd) &&
      (QProcess::execute(ppdc, {QStringLiteral("-d"), dir_.filePath(QStringLiteral("ppd")),
                                QStringLiteral("/usr/share/cups/drv/sample.drv")}) != 0 ||
       !QFile::exists(ppd))) {
    reason_ = QStringLiteral("ppdc makes no printer description from the sample driver here");
    return false;
  }
  return AddQueue(Name, {QStringLiteral("-P"), ppd});
}

// Without -P no printer description is set, which leaves the queue raw.
bool TTestPrintServer::AddRawQueue(const QString& Name) { return AddQueue(Name, {}); }

std::vector<TPrintServerJob> TTestPrintServer::Jobs() const {
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/");
  // Asked as the jobs' owner, who may see their names.
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "all");
  // cupsDoRequest frees the request. When it fails there is no response, the loop below finds no
  // attributes and the list comes out empty.
  ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
  // Each job's attributes form a group of their own.
  std::map<int, TPrintServerJob> jobs;
  std::map<QString, QString> group;
  int id = 0;
  // Stores the attributes gathered so far as one job, then starts afresh. Without a job-id it
  // stores nothing, so calling it on several separators in a row does no harm.
  const auto endGroup = [&] {
    if (id > 0) {
      TPrintServerJob& job = jobs[id];
      job.Attributes = group;
      job.Name = group[QStringLiteral("job-name")];
      // The spool names a job's first document by its number in five digits: job 12 is d00012-001.
      // If it cannot be read, Document stays empty.
      QFile document(dir_.filePath(QStringLiteral("spool/d%1-001").arg(id, 5, 10, QChar(u'0'))));
      if (document.open(QIODevice::ReadOnly)) job.Document = document.readAll();
    }
    group.clear();
    id = 0;
  };
  for (ipp_attribute_t* attribute = ippFirstAttribute(response); attribute; attribute = ippNextAttribute(response)) {
    // An attribute without a name separates two groups; those outside the job groups, such as the
    // operation's, are passed over.
    if (!ippGetName(attribute) || ippGetGroupTag(attribute) != IPP_TAG_JOB) {
      endGroup();
      continue;
    }
    char text[2048];
    // Text longer than the buffer is cut short.
    ippAttributeString(attribute, text, sizeof(text));
    group[QString::fromUtf8(ippGetName(attribute))] = QString::fromUtf8(text);
    if (!std::strcmp(ippGetName(attribute), "job-id")) id = ippGetInteger(attribute, 0);
  }
  // The last group may have no separator after it, so it is closed here.
  endGroup();
  ippDelete(response);
  std::vector<TPrintServerJob> list;
  // The map is sorted by job number, and numbers rise as jobs arrive, which gives the order from
  // oldest to newest.
  for (auto& [number, job] : jobs) list.push_back(std::move(job));
  return list;
}

void TTestPrintServer::Freeze() { ::kill(static_cast<pid_t>(server_.processId()), SIGSTOP); }
// A server let go works off what came while it stood still, and may turn requests away
// meanwhile: it has gone on once it answers a request again.
void TTestPrintServer::Thaw() {
  ::kill(static_cast<pid_t>(server_.processId()), SIGCONT);
  // The pauses add up to five seconds at most; time spent in the requests comes on top.
  for (int tried = 0; tried < 100 && server_.state() == QProcess::Running; ++tried) {
    ippDelete(cupsDoRequest(CUPS_HTTP_DEFAULT, ippNewRequest(IPP_OP_CUPS_GET_PRINTERS), "/"));
    // This is the highest of the success codes, so the comparison accepts them all.
    if (cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE) return;
    QThread::msleep(50);
  }
}

void TTestPrintServer::Stop() {
  // Needed before terminate, as a frozen server would leave the signal pending.
  Thaw();
  server_.terminate();
  // A server that has not ended by now is left to the destructor, which can kill it. libcups still
  // points at the socket, so later requests meet a server that is gone.
  server_.waitForFinished(5000);
}

}  // namespace qel::testing
