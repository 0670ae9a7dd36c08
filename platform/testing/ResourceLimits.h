#pragma once
// Running a piece of work where files cannot grow past a limit, the way a full disk meets a
// writer: in a forked child whose RLIMIT_FSIZE is set and which ignores SIGXFSZ, so that a write
// past the limit fails with EFBIG ("File too large") instead of ending the process. The test's
// own process keeps its limits. Header only: any test may use it without linking the harness.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

namespace qel::testing {

// Runs Work in a child process whose files cannot grow beyond Bytes. Answers what() of the
// exception Work raised, "" when it returned normally, or "<child ended abnormally>".
inline std::string FailureUnderFileSizeLimit(std::int64_t Bytes, const std::function<void()>& Work) {
  int channel[2];
  if (::pipe(channel) != 0) return "<no pipe>";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(Bytes);
    std::string failure;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
      failure = "<no file size limit>";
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

}  // namespace qel::testing
