#pragma once
// Watching every message the window system sends or delivers, before the window it goes to
// sees it. A hint that hides at the user's next action watches this way. Code outside the
// platform uses this instead of the window system itself, whose header needs QtGui.
#include <functional>

#include "platform/windows/Messages.h"

namespace qel {

using TMessageWatcher = std::function<void(HWND Wnd, const TMessage& Message)>;

// Answers the id that RemoveMessageWatcher takes.
int AddMessageWatcher(TMessageWatcher Watcher);
void RemoveMessageWatcher(int Id);

}  // namespace qel
