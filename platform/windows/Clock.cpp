#include "platform/windows/Clock.h"

#include <QElapsedTimer>
#include <QString>
#include <mutex>

#include "platform/core/Exceptions.h"

namespace qel {
namespace {

// Animation painters read the clock on their own threads while the main thread moves it.
struct ClockState {
  std::mutex mutex;
  bool testMode = qEnvironmentVariableIntValue("QEL_TEST_MODE") == 1;
  QElapsedTimer realTime;
  std::int64_t advanced = 0;
  ClockState() { realTime.start(); }
};

ClockState& State() {
  static ClockState state;
  return state;
}

}  // namespace

bool IsTestMode() {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.testMode;
}

void SetTestMode(bool on) {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (on == s.testMode) return;
  // Keep the reading continuous across the switch: freeze at the real time reached, or start
  // following real time from the frozen reading.
  if (on) s.advanced += s.realTime.elapsed();
  else s.realTime.restart();
  s.testMode = on;
}

namespace VirtualClock {

std::int64_t Now() {
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.advanced + (s.testMode ? 0 : s.realTime.elapsed());
}

void Advance(std::int64_t ms) {
  if (ms < 0) throw EInvalidOperation(QStringLiteral("The clock cannot run backwards (%1 ms)").arg(ms));
  ClockState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.advanced += ms;
}

}  // namespace VirtualClock

DWORD GetTickCount() { return DWORD(VirtualClock::Now() & 0xFFFFFFFF); }

}  // namespace qel
