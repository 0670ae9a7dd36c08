#pragma once
// Work done by another process, a forked child, which then waits until it is killed: what it
// holds meanwhile (a lock, a document half written) stays held as by a process still at work, and
// what it leaves when killed is what a process the system killed leaves. Header only: any test
// may use it without linking the harness.
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <functional>

namespace qel::testing {

class TPausedChild {
 public:
  // Work answers whether it did what it was to do; the object is Started once it did.
  explicit TPausedChild(const std::function<bool()>& Work) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    child_ = ::fork();
    if (child_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // a test run that is killed takes its children along
      ::close(ready[0]);
      bool done = false;
      try {
        done = Work();
      } catch (...) {
      }
      const char started = 1;
      if (!done || ::write(ready[1], &started, 1) != 1) ::_exit(1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char started = 0;
    started_ = child_ > 0 && ::read(ready[0], &started, 1) == 1;
    ::close(ready[0]);
  }
  ~TPausedChild() { Kill(); }
  TPausedChild(const TPausedChild&) = delete;
  TPausedChild& operator=(const TPausedChild&) = delete;

  bool Started() const { return started_; }
  void Kill() {
    if (child_ <= 0) return;
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
    child_ = -1;
  }

 private:
  pid_t child_ = -1;
  bool started_ = false;
};

// Work for a TPausedChild: takes an advisory lock (flock, Operation LOCK_EX or LOCK_SH) on the
// file or folder at Path, as any process that may open it can, and holds it until killed.
inline std::function<bool()> HoldingLock(const QString& Path, int Operation) {
  return [Name = QFile::encodeName(Path), Operation] {
    const int handle = ::open(Name.constData(), O_RDONLY);
    return handle >= 0 && ::flock(handle, Operation) == 0;
  };
}

}  // namespace qel::testing
