#pragma once
// An advisory lock (flock) on a file or folder held by another process, a forked child, for as
// long as the object lives: what any process that may open the folder (another user's, in the
// shared temporary folder) can do. Header only: any test may use it without linking the harness.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QString>

namespace qel::testing {

class TLockHeldElsewhere {
 public:
  // Operation: LOCK_EX or LOCK_SH.
  TLockHeldElsewhere(const QString& Path, int Operation) {
    const QByteArray name = QFile::encodeName(Path);
    int ready[2];
    if (::pipe(ready) != 0) return;
    child_ = ::fork();
    if (child_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // a test run that is killed takes its child along
      ::close(ready[0]);
      const int handle = ::open(name.constData(), O_RDONLY);
      const char held = 1;
      if (handle < 0 || ::flock(handle, Operation) != 0 || ::write(ready[1], &held, 1) != 1) ::_exit(1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char held = 0;
    held_ = child_ > 0 && ::read(ready[0], &held, 1) == 1;
    ::close(ready[0]);
  }
  ~TLockHeldElsewhere() { Release(); }
  TLockHeldElsewhere(const TLockHeldElsewhere&) = delete;
  TLockHeldElsewhere& operator=(const TLockHeldElsewhere&) = delete;

  bool Held() const { return held_; }
  // The child ends, and its lock with it.
  void Release() {
    if (child_ <= 0) return;
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
    child_ = -1;
    held_ = false;
  }

 private:
  pid_t child_ = -1;
  bool held_ = false;
};

}  // namespace qel::testing
