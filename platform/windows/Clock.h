#pragma once
// The one clock that timers, double-click detection and hint delays read, and the test-mode
// switch. In an application the clock follows real time; in test mode it stands still until a
// test advances it, so everything that depends on time happens exactly when the test says.
#include <cstdint>

#include "platform/windows/Messages.h"

namespace qel {

// Test mode is on when the process starts with QEL_TEST_MODE=1 in its environment, or after
// SetTestMode(true). It also fixes screen metrics to known values.
bool IsTestMode();
void SetTestMode(bool on);

namespace VirtualClock {
// Milliseconds since the clock started.
std::int64_t Now();
// Moves the clock forward; a negative step is refused with EInvalidOperation, since timers and
// double-click detection rely on time never running backwards.
void Advance(std::int64_t ms);
}  // namespace VirtualClock

// The clock in the 32-bit shape the Win32 call has (it wraps after 49.7 days).
DWORD GetTickCount();

}  // namespace qel
