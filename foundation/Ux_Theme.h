#pragma once
// The themed look. The grid and the print component ask UseThemes before they draw check
// boxes, radio buttons, buttons and graphic cells, to choose between the themed look (and its
// sizes, such as a 17-pixel instead of an 11-pixel box) and the classic look.
//
// The platform's theme service is bound once at start (InitThemeLibrary) and released at exit;
// binding and releasing are counted and run under one lock. Whether the look is themed is a
// process-wide setting, off by default (the classic look). UseThemes asks the bound service
// each time and caches nothing, so a change of the setting is seen at the next drawing.
#include <atomic>

namespace qel {

// Binds the theme service (counted; the count rises even when binding fails). True when bound.
bool InitThemeLibrary();
// Drops one count; at 0 the service is released and its entry points cleared.
void FreeThemeLibrary();
// True when the service is bound and both IsAppThemed and IsThemeActive answer non-zero
// (IsThemeActive is asked only after IsAppThemed said yes).
bool UseThemes();

// The service's entry points, null while it is not bound. Atomic, because UseThemes reads them
// without the lock while another thread may bind or release the service.
using TThemeQuery = int (*)();
extern std::atomic<TThemeQuery> IsAppThemed;
extern std::atomic<TThemeQuery> IsThemeActive;

// The platform setting behind the service's answers.
void SetThemedLook(bool themed);
bool ThemedLook();

// For diagnostics: the binding count and whether the service is bound.
int ThemeLibraryRefCount();
bool ThemeLibraryLoaded();

}  // namespace qel
