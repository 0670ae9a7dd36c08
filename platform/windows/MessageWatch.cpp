/*
 * Passes watcher registration and removal to the window system, whose ids come back unchanged.
 */
#include "platform/windows/MessageWatch.h"

#include "platform/windows/WindowSystem.h"

namespace qel {

int AddMessageWatcher(TMessageWatcher Watcher) { return WindowSystem().AddWatcher(std::move(Watcher)); }

void RemoveMessageWatcher(int Id) { WindowSystem().RemoveWatcher(Id); }

}  // namespace qel
