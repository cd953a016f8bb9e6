/*
 * Checks the layout arithmetic on pixel rectangles whose right and bottom edges are exclusive:
 * placing children, stacking, shrinking, progress widths and cutting pictures into pieces.
 * Expected values are worked out by hand, mostly from uneven sizes so that rounding and edge
 * mistakes show. A rule shared by many cases is that sizes stop at zero instead of turning
 * negative.
 */
#include "core/placement.h"

#include <gtest/gtest.h>

namespace {

using core::Margins;
using core::PixelRect;

// A negative offset is added to the far edge and the child's size is not subtracted: -30 puts the
// left edge at 620 - 30 = 590. A negative size counts as 0, so width -4 gives left and right both
// 105.
TEST(Placement, FloatingChildrenIgnoreInsetAndMeasureNegativeOffsetsFromTheFarEdge) {
  const PixelRect parent{100, 50, 620, 441};
  struct Case {
    int x, y, width, height;
    PixelRect expected;
  } cases[] = {
      {469, 1, 23, 23, {569, 51, 592, 74}},
      {0, 0, 520, 391, {100, 50, 620, 441}},
      {-30, -20, 10, 10, {590, 421, 600, 431}},
      {5, 5, 0, 0, {105, 55, 105, 55}},
      {5, 5, -4, 7, {105, 55, 105, 62}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(core::PlaceFloating(parent, c.x, c.y, c.width, c.height), c.expected)
        << c.x << "," << c.y;
  }
}

TEST(Placement, VerticalStackGivesFixedHeightsAndSharesTheRest) {
  const PixelRect inner{5, 2, 515, 383};  // 510 x 381
  std::vector<core::StackItem> items(4);
  items[0].fixedHeight = 100;
  items[1].padding = Margins{2, 3, 4, 5};  // shares the rest
  items[2].fixedHeight = 50;
  items[2].fixedWidth = 60;
  // items[3] shares too
  const auto placed = core::StackVertically(inner, items);
  ASSERT_EQ(placed.size(), 4u);
  // 381 - 100 - 50 - 8 of padding = 223, shared by two: 111 each.
  EXPECT_EQ(placed[0], (PixelRect{5, 2, 515, 102}));
  // Margins run left, top, right, bottom. The top is 102 + 3 = 105 and the bottom 105 + 111 = 216;
  // the bottom padding of 5 then starts the next item at 221.
  EXPECT_EQ(placed[1], (PixelRect{7, 105, 511, 216}));
  EXPECT_EQ(placed[2], (PixelRect{5, 221, 65, 271}));
  // Halving 223 leaves one pixel over, which no item receives: the stack ends at 382, not 383.
  EXPECT_EQ(placed[3], (PixelRect{5, 271, 515, 382}));
}

// The fixed item keeps its 500 although only 100 are available. The remainder of -400 counts as 0,
// and the sharing item lands below the inner area.
TEST(Placement, VerticalStackNeverGivesNegativeHeights) {
  std::vector<core::StackItem> items(2);
  items[0].fixedHeight = 500;
  const auto placed = core::StackVertically(PixelRect{0, 0, 100, 100}, items);
  EXPECT_EQ(placed[1].Height(), 0);
  EXPECT_EQ(placed[1].top, 500);
}

// Insets of 8 + 8 exceed the size of 10, so the result must be empty with a width that is not
// negative.
TEST(Placement, ShrinkNeverInverts) {
  EXPECT_EQ(core::Shrink(PixelRect{0, 0, 353, 180}, Margins{5, 2, 5, 8}),
            (PixelRect{5, 2, 348, 172}));
  EXPECT_TRUE(core::Shrink(PixelRect{0, 0, 10, 10}, Margins{8, 8, 8, 8}).IsEmpty());
  EXPECT_GE(core::Shrink(PixelRect{0, 0, 10, 10}, Margins{8, 8, 8, 8}).Width(), 0);
}

// 27% of 440 is 118.8 and gives 118. In the last case 99 * 2000000000 exceeds 32 bits, so the
// product needs a wider type before the division by 100.
TEST(Placement, ProgressFillIsClampedAndRoundsDown) {
  struct Case {
    int value, width, expected;
  } cases[] = {
      {0, 440, 0},    {45, 440, 198}, {100, 440, 440}, {150, 440, 440}, {-5, 440, 0},
      {27, 440, 118}, {1, 99, 0},     {50, 0, 0},      {50, -3, 0},     {99, 2000000000, 1980000000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(core::ProgressFillWidth(c.value, c.width), c.expected) << c.value << " of " << c.width;
  }
}

TEST(Placement, PictureSourceAndTargetAreCutAtTheirEdges) {
  // No source, or all zeros: the whole picture.
  EXPECT_EQ(core::PictureSource(false, PixelRect{1, 1, 2, 2}, 443, 9), (PixelRect{0, 0, 443, 9}));
  // An all-zero source counts as not given, even with the flag set.
  EXPECT_EQ(core::PictureSource(true, PixelRect{}, 443, 9), (PixelRect{0, 0, 443, 9}));
  EXPECT_EQ(core::PictureSource(true, PixelRect{0, 0, 119, 9}, 443, 9), (PixelRect{0, 0, 119, 9}));
  EXPECT_EQ(core::PictureSource(true, PixelRect{0, 0, 600, 20}, 443, 9), (PixelRect{0, 0, 443, 9}));

  // A dest is relative to the option's top left corner: 190 to 230 becomes 235 to 275, and the
  // right edge is then cut to 245.
  const PixelRect option{45, 90, 245, 106};
  EXPECT_EQ(core::PictureTarget(option, false, PixelRect{}), option);
  EXPECT_EQ(core::PictureTarget(option, true, PixelRect{0, 0, 15, 15}), (PixelRect{45, 90, 60, 105}));
  // A dest past the right and bottom edges is cut there.
  EXPECT_EQ(core::PictureTarget(option, true, PixelRect{190, 0, 230, 40}),
            (PixelRect{235, 90, 245, 106}));
  EXPECT_TRUE(core::PictureTarget(option, true, PixelRect{300, 0, 310, 5}).IsEmpty());
}

// Pieces are ordered row by row: 0 is the top left corner, 4 the centre and 8 the bottom right
// corner.
TEST(Placement, NinePiecesKeepCornersUnscaledAndStretchTheRest) {
  const auto set = core::NinePieces(PixelRect{0, 0, 443, 9}, PixelRect{35, 336, 475, 344},
                                    Margins{1, 1, 1, 1});
  ASSERT_EQ(set.count, 9u);
  EXPECT_EQ(set.pieces[0].source, (PixelRect{0, 0, 1, 1}));
  EXPECT_EQ(set.pieces[0].target, (PixelRect{35, 336, 36, 337}));
  EXPECT_EQ(set.pieces[4].source, (PixelRect{1, 1, 442, 8}));
  EXPECT_EQ(set.pieces[4].target, (PixelRect{36, 337, 474, 343}));
  EXPECT_EQ(set.pieces[8].target, (PixelRect{474, 343, 475, 344}));

  // Corners wider than a narrow target are reduced, never overlapping or inverted.
  const auto narrow = core::NinePieces(PixelRect{0, 0, 443, 9}, PixelRect{0, 0, 6, 8},
                                       Margins{4, 4, 4, 4});
  // Two corners of 4 do not fit in a width of 6. The loop goes by count, so each piece reported
  // must have an area and stay within the target.
  for (std::size_t i = 0; i < narrow.count; ++i) {
    EXPECT_FALSE(narrow.pieces[i].target.IsEmpty());
    EXPECT_LE(narrow.pieces[i].target.right, 6);
  }
  // No corner: one piece, the whole source onto the whole target.
  const auto plain = core::NinePieces(PixelRect{0, 0, 10, 10}, PixelRect{0, 0, 20, 20}, Margins{});
  ASSERT_EQ(plain.count, 1u);
  EXPECT_EQ(plain.pieces[0].target, (PixelRect{0, 0, 20, 20}));
}

// An empty rectangle must not pull a union towards the origin: the first result starts at 1,2
// rather than 0,0.
TEST(Placement, UnionAndIntersectTreatEmptyRectanglesAsNothing) {
  EXPECT_EQ(core::Union(PixelRect{}, PixelRect{1, 2, 3, 4}), (PixelRect{1, 2, 3, 4}));
  EXPECT_EQ(core::Union(PixelRect{0, 0, 2, 2}, PixelRect{5, 5, 6, 7}), (PixelRect{0, 0, 6, 7}));
  EXPECT_EQ(core::Intersect(PixelRect{0, 0, 2, 2}, PixelRect{5, 5, 6, 7}), PixelRect{});
}

}  // namespace
