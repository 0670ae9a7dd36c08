/*
 * Checks half-open rectangles and how they intersect and unite.
 */
#include "platform/core/Geometry.h"

#include <gtest/gtest.h>

using namespace qel;

TEST(Geometry, RectanglesExcludeTheirRightAndBottomEdges) {
  // Left 10 plus width 5 gives right 15, so x = 14 is the last column inside.
  const TRect r = Bounds(10, 20, 5, 4);
  EXPECT_EQ(r, Rect(10, 20, 15, 24));
  EXPECT_TRUE(PtInRect(r, Point(10, 20)));
  EXPECT_TRUE(PtInRect(r, Point(14, 23)));
  EXPECT_FALSE(PtInRect(r, Point(15, 23)));
  EXPECT_FALSE(PtInRect(r, Point(14, 24)));
}

TEST(Geometry, IntersectAndUnion) {
  TRect d;
  EXPECT_TRUE(IntersectRect(d, Rect(0, 0, 10, 10), Rect(5, 5, 20, 20)));
  EXPECT_EQ(d, Rect(5, 5, 10, 10));
  // Sharing only the edge x = 10 is no overlap, and d is reset.
  EXPECT_FALSE(IntersectRect(d, Rect(0, 0, 10, 10), Rect(10, 0, 20, 10)));
  EXPECT_EQ(d, TRect{});
  EXPECT_TRUE(UnionRect(d, Rect(0, 0, 1, 1), Rect(5, 5, 6, 6)));
  EXPECT_EQ(d, Rect(0, 0, 6, 6));
  // An empty rectangle adds nothing to the union.
  EXPECT_TRUE(UnionRect(d, TRect{}, Rect(5, 5, 6, 6)));
  EXPECT_EQ(d, Rect(5, 5, 6, 6));
}
