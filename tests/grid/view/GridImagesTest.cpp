// The grid's image list: shared, never owned, let go of when the list is destroyed.
#include <gtest/gtest.h>

#include <memory>

#include "GridFixture.h"
#include "platform/drawing/Icons.h"

namespace qel::testing {
namespace {

TEST(GridImages, SettingAListRepaintsAndSwitchesBatching) {
  GridFixture f;
  f.driver.pump();
  int paints = 0;
  f.grid->OnDrawGridBackground = [&](TObject*, TCanvas*, const TRect&) { ++paints; };
  TImageList list;
  EXPECT_FALSE(f.grid->HasImages());
  f.grid->SetImages(&list);
  f.driver.pump();
  EXPECT_EQ(f.grid->Images(), &list);
  EXPECT_TRUE(f.grid->HasImages());
  EXPECT_EQ(paints, 1);
  f.grid->SetImages(nullptr);
  EXPECT_FALSE(f.grid->HasImages());
}

TEST(GridImages, ADestroyedListIsForgottenAndAReplacedOneNoLongerWatched) {
  GridFixture f;
  auto first = std::make_unique<TImageList>();
  auto second = std::make_unique<TImageList>();
  f.grid->SetImages(first.get());
  f.grid->SetImages(second.get());
  first.reset();  // no longer the grid's list: nothing changes
  EXPECT_EQ(f.grid->Images(), second.get());
  second.reset();
  EXPECT_EQ(f.grid->Images(), nullptr);
  EXPECT_FALSE(f.grid->HasImages());
}

// A list that outlived its grid must neither report changes to nor announce its end to the freed
// grid; a stale entry shows as a crash here (and as a use-after-free in sanitizer builds).
TEST(GridImages, AGridDestroyedBeforeItsListIsNoLongerToldAnything) {
  auto list = std::make_unique<TImageList>();
  int userChanges = 0;
  list->OnChange = [&](TObject*) { ++userChanges; };
  {
    GridFixture f;
    f.grid->SetImages(list.get());
  }
  TBitmap image;
  image.SetSize(16, 16);
  list->Add(&image, nullptr);
  EXPECT_EQ(userChanges, 1);
  EXPECT_EQ(list->Count(), 1);
  list.reset();
}

TEST(GridImages, AChangeInTheListRepaintsWithoutTakingTheUsersHandler) {
  GridFixture f;
  f.driver.pump();
  int paints = 0;
  f.grid->OnDrawGridBackground = [&](TObject*, TCanvas*, const TRect&) { ++paints; };
  TImageList list;
  TImageList other;
  int userChanges = 0;
  list.OnChange = [&](TObject*) { ++userChanges; };
  TBitmap image;
  image.SetSize(16, 16);
  f.grid->SetImages(&list);
  f.driver.pump();
  paints = 0;
  list.Add(&image, nullptr);
  f.driver.pump();
  EXPECT_EQ(paints, 1);
  EXPECT_EQ(userChanges, 1);
  f.grid->SetImages(&other);
  f.driver.pump();
  paints = 0;
  list.Add(&image, nullptr);  // no longer the grid's list
  f.driver.pump();
  EXPECT_EQ(paints, 0);
  EXPECT_EQ(userChanges, 2);
}

}  // namespace
}  // namespace qel::testing
