#pragma once
// Readable names of window messages, for logs and test failures.
#include <QString>

#include "platform/windows/Messages.h"

namespace qel {

// "WM_PAINT", "WM_USER+111", "CM_BASE+25", or the hexadecimal number.
QString MessageName(UINT Msg);

}  // namespace qel
