#include "foundation/Ux_Theme.h"

#include <mutex>

namespace qel {

std::atomic<TThemeQuery> IsAppThemed{nullptr};
std::atomic<TThemeQuery> IsThemeActive{nullptr};

namespace {

std::mutex themeLock;
// Cleared when the module shuts down; the lock must not be used after that.
std::atomic<bool> lockAlive{true};
std::atomic<bool> loaded{false};
int refCount = 0;
std::atomic<bool> themedLook{false};

int PlatformThemed() { return themedLook.load() ? 1 : 0; }

void BindEntryPoints() {
  IsAppThemed = PlatformThemed;
  IsThemeActive = PlatformThemed;
}

void ClearEntryPoints() {
  IsAppThemed = nullptr;
  IsThemeActive = nullptr;
}

// Binds the service when the library starts and releases it, however often it was bound,
// when the library ends.
struct TThemeModule {
  TThemeModule() { InitThemeLibrary(); }
  ~TThemeModule() {
    while (ThemeLibraryRefCount() > 0) FreeThemeLibrary();
    lockAlive = false;
  }
} themeModule;

}  // namespace

bool InitThemeLibrary() {
  if (!lockAlive) return false;
  std::lock_guard<std::mutex> guard(themeLock);
  ++refCount;
  if (!loaded) {
    BindEntryPoints();
    loaded = true;
  }
  return loaded;
}

void FreeThemeLibrary() {
  if (!lockAlive) return;
  std::lock_guard<std::mutex> guard(themeLock);
  if (refCount > 0) --refCount;
  if (loaded && refCount == 0) {
    loaded = false;
    ClearEntryPoints();
  }
}

bool UseThemes() {
  if (!loaded || !lockAlive) return false;
  const TThemeQuery appThemed = IsAppThemed;
  const TThemeQuery themeActive = IsThemeActive;
  if (appThemed == nullptr || themeActive == nullptr) return false;
  return appThemed() != 0 && themeActive() != 0;
}

void SetThemedLook(bool themed) { themedLook = themed; }

bool ThemedLook() { return themedLook; }

int ThemeLibraryRefCount() {
  std::lock_guard<std::mutex> guard(themeLock);
  return refCount;
}

bool ThemeLibraryLoaded() { return loaded; }

}  // namespace qel
