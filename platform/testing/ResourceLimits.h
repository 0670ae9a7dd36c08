#pragma once
// Running a piece of work under a limit of the system's, in a forked child, the way a full disk
// or a machine out of memory meets it; the test's own process keeps its limits. Files that
// cannot grow past a limit: RLIMIT_FSIZE, with SIGXFSZ ignored, so that a write past it fails
// with EFBIG ("File too large") instead of ending the process. Memory that cannot grow past a
// limit: RLIMIT_AS, so that an allocation past it fails as it does once memory runs out (and a
// thread's stack cannot be had either). Time that cannot pass a limit: an alarm. Header only: any test may use it without linking the
// harness.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <functional>
#include <string>

namespace qel::testing {

// Runs Work in a child process once Limit (run there first) has set its limit; Limit answers
// false when it cannot. Answers what() of the exception Work raised, "" when it returned
// normally, "<no limit>" or "<child ended abnormally>".
inline std::string FailureInLimitedChild(const std::function<bool()>& Limit, const std::function<void()>& Work) {
  int channel[2];
  if (::pipe(channel) != 0) return "<no pipe>";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    std::string failure;
    if (!Limit()) {
      failure = "<no limit>";
    } else {
      try {
        Work();
      } catch (const std::exception& e) {
        failure = e.what();
      } catch (...) {
        failure = "<an exception of another kind>";
      }
    }
    const bool told = ::write(channel[1], failure.data(), failure.size()) ==
                      static_cast<ssize_t>(failure.size());
    ::_exit(told ? 0 : 1);
  }
  ::close(channel[1]);
  std::string failure;
  char piece[512];
  for (ssize_t got; (got = ::read(channel[0], piece, sizeof piece)) > 0;)
    failure.append(piece, static_cast<size_t>(got));
  ::close(channel[0]);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return "<child ended abnormally>";
  return failure;
}

// Runs Work in a child process that the system ends after Seconds: work that waits without
// limit answers "<child ended abnormally>" instead of holding the test up.
inline std::string FailureUnlessDoneWithin(unsigned Seconds, const std::function<void()>& Work) {
  return FailureInLimitedChild(
      [Seconds] {
        ::alarm(Seconds);
        return true;
      },
      Work);
}

inline bool SetSoftLimit(int Resource, std::int64_t Value) {
  rlimit limit{};
  ::getrlimit(Resource, &limit);
  limit.rlim_cur = static_cast<rlim_t>(Value);
  return ::setrlimit(Resource, &limit) == 0;
}

// Runs Work in a child process whose files cannot grow beyond Bytes.
inline std::string FailureUnderFileSizeLimit(std::int64_t Bytes, const std::function<void()>& Work) {
  return FailureInLimitedChild(
      [Bytes] {
        ::signal(SIGXFSZ, SIG_IGN);
        return SetSoftLimit(RLIMIT_FSIZE, Bytes);
      },
      Work);
}

// The address space the process takes, read without allocating: the allocator may have no
// memory left to give when it is asked.
inline std::int64_t AddressSpaceBytes() {
  char text[64] = {};
  const int file = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (file < 0) return 0;
  const ssize_t got = ::read(file, text, sizeof text - 1);
  ::close(file);
  return got > 0 ? std::strtoll(text, nullptr, 10) * ::sysconf(_SC_PAGESIZE) : 0;
}

// Runs Work in a child process that may take Bytes of memory beyond what it holds when it
// starts. The memory its allocator holds free (left by earlier work of the test's process) is
// taken from it first, and kept: what Work asks for beyond Bytes fails however the allocator
// would have served it. The address sanitizer reserves terabytes of shadow memory for itself:
// there a limit cannot be set, and the test should not ask for one.
inline std::string FailureUnderMemoryLimit(std::int64_t Bytes, const std::function<void()>& Work) {
  return FailureInLimitedChild(
      [Bytes] {
        if (!SetSoftLimit(RLIMIT_AS, AddressSpaceBytes())) return false;
        void* volatile held = nullptr;
        do held = std::malloc(64 << 10);
        while (held != nullptr);
        return SetSoftLimit(RLIMIT_AS, AddressSpaceBytes() + Bytes);
      },
      Work);
}

}  // namespace qel::testing
