/*
 * Checks when themes count as in use: the library must be bound, the application themed and a
 * theme active. The setting, the binding count and the two query pointers are shared by the whole
 * process, so the fixture restores the first two after each test.
 */
#include <gtest/gtest.h>

#include "foundation/Ux_Theme.h"

namespace qel {
namespace {

// The service is bound once when the library starts; every test leaves it that way.
class Themes : public ::testing::Test {
 protected:
  void TearDown() override {
    SetThemedLook(false);
    while (ThemeLibraryRefCount() > 1) FreeThemeLibrary();
    if (ThemeLibraryRefCount() == 0) InitThemeLibrary();
  }
};

TEST_F(Themes, ClassicLookByDefaultThemedWhenTheSettingSaysSo) {
  EXPECT_TRUE(ThemeLibraryLoaded());
  EXPECT_EQ(ThemeLibraryRefCount(), 1);
  EXPECT_FALSE(UseThemes());
  SetThemedLook(true);
  EXPECT_TRUE(UseThemes());
  SetThemedLook(false);
  EXPECT_FALSE(UseThemes());  // nothing cached
}

TEST_F(Themes, BindingIsCounted) {
  SetThemedLook(true);
  EXPECT_TRUE(InitThemeLibrary());
  FreeThemeLibrary();
  EXPECT_TRUE(ThemeLibraryLoaded());
  EXPECT_TRUE(UseThemes());
  // The count went from 1 to 2 and back, so only this second release unbinds and clears the
  // pointers.
  FreeThemeLibrary();
  EXPECT_FALSE(ThemeLibraryLoaded());
  EXPECT_EQ(IsAppThemed.load(), nullptr);
  EXPECT_EQ(IsThemeActive.load(), nullptr);
  EXPECT_FALSE(UseThemes());
  FreeThemeLibrary();  // below zero it stays at zero
  EXPECT_EQ(ThemeLibraryRefCount(), 0);
}

// Kept outside the test because the replacement query captures nothing.
int themeActiveAsked = 0;

TEST_F(Themes, ThemeActiveIsAskedOnlyForAThemedApplication) {
  const TThemeQuery appThemed = IsAppThemed;
  const TThemeQuery themeActive = IsThemeActive;
  IsAppThemed = [] { return 0; };
  IsThemeActive = [] { return ++themeActiveAsked, 1; };
  EXPECT_FALSE(UseThemes());
  EXPECT_EQ(themeActiveAsked, 0);
  IsAppThemed = [] { return 1; };
  EXPECT_TRUE(UseThemes());
  EXPECT_EQ(themeActiveAsked, 1);
  IsThemeActive = nullptr;
  EXPECT_FALSE(UseThemes());
  // TearDown does not rebind while the count is 1, so the pointers must be put back here.
  IsAppThemed = appThemed;
  IsThemeActive = themeActive;
}

}  // namespace
}  // namespace qel
