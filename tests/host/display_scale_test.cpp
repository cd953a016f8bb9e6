#include "core/display_scale.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using core::DisplayScale;
using core::PixelRect;

TEST(DisplayScale, DpiIsHeldToTheRangeWindowsOffers) {
  struct Case {
    int given, taken;
  } cases[] = {{0, 96}, {-144, 96}, {72, 96}, {96, 96}, {120, 120}, {144, 144},
               {192, 192}, {480, 480}, {481, 480}, {INT_MAX, 480}};
  for (const Case& c : cases) EXPECT_EQ(DisplayScale(c.given).Dpi(), c.taken) << c.given;
  EXPECT_TRUE(DisplayScale().IsIdentity());
  EXPECT_TRUE(DisplayScale(0).IsIdentity());
  EXPECT_FALSE(DisplayScale(144).IsIdentity());
}

TEST(DisplayScale, EdgesRoundHalvesUp) {
  struct Case {
    int dpi, value, edge;
  } cases[] = {
      {96, 0, 0},       {96, 353, 353},  {96, -7, -7},     {144, 1, 2},     {144, 2, 3},
      {144, 3, 5},      {144, 12, 18},   {144, 353, 530},  {144, 391, 587}, {144, -1, -1},
      {144, -3, -4},    {120, 1, 1},     {120, 2, 3},      {120, 23, 29},   {192, 23, 46},
      {192, -5, -10},   {168, 31, 54},   {480, 520, 2600},
      // Far beyond any window: held to the int range instead of wrapping.
      {480, INT_MAX, INT_MAX},           {480, INT_MIN, INT_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DisplayScale(c.dpi).Edge(c.value), c.edge) << c.dpi << " " << c.value;
  }
}

TEST(DisplayScale, RectanglesThatTouchKeepTouching) {
  // Buttons side by side in the install layout: 469..492 and 492..515.
  for (int dpi : {96, 120, 144, 168, 192, 240}) {
    const DisplayScale scale(dpi);
    const PixelRect minimise = scale.Rect(PixelRect{469, 1, 492, 24});
    const PixelRect close = scale.Rect(PixelRect{492, 1, 515, 24});
    EXPECT_EQ(minimise.right, close.left) << dpi;
    EXPECT_EQ(minimise.top, close.top) << dpi;
    EXPECT_TRUE(core::Intersect(minimise, close).IsEmpty()) << dpi;
  }
  EXPECT_EQ(DisplayScale(144).Rect(PixelRect{158, 126, 242, 162}), (PixelRect{237, 189, 363, 243}));
}

TEST(DisplayScale, APixelIsReadBackAsTheUnitItLiesIn) {
  // Every pixel of a scaled unit reads back as that unit, at every DPI, negative ones included.
  for (int dpi : {96, 120, 144, 168, 192, 288, 480}) {
    const DisplayScale scale(dpi);
    for (int unit = -40; unit < 400; ++unit) {
      for (int pixel = scale.Edge(unit); pixel < scale.Edge(unit + 1); ++pixel) {
        ASSERT_EQ(scale.UnitAt(pixel), unit) << dpi << " pixel " << pixel;
      }
    }
  }
  // The 1.5 px a 144-DPI unit spans fall 2 px, 1 px, 2 px, ...
  const DisplayScale scale(144);
  struct Case {
    int pixel, unit;
  } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {529, 352}, {530, 353}, {-1, -1}, {-2, -2}};
  for (const Case& c : cases) EXPECT_EQ(scale.UnitAt(c.pixel), c.unit) << c.pixel;
}

TEST(DisplayScale, CoveringRectanglesHoldThePixelsTheyCameFrom) {
  struct Case {
    int dpi;
    PixelRect pixels, covering;
  } cases[] = {
      {96, {3, 4, 50, 60}, {3, 4, 50, 60}},
      {144, {0, 0, 530, 270}, {0, 0, 353, 180}},
      {144, {1, 1, 2, 2}, {0, 0, 1, 1}},
      {144, {2, 2, 4, 4}, {1, 1, 3, 3}},
      {192, {1, 3, 7, 9}, {0, 1, 4, 5}},
      {144, {5, 5, 5, 9}, {}},
  };
  for (const Case& c : cases) {
    const DisplayScale scale(c.dpi);
    const PixelRect covering = scale.Covering(c.pixels);
    EXPECT_EQ(covering, c.covering) << c.dpi;
    if (c.pixels.IsEmpty()) continue;
    const PixelRect back = scale.Rect(covering);
    EXPECT_EQ(core::Intersect(back, c.pixels), c.pixels) << c.dpi;
  }
  // A window's pixel size reads back as the layout size it was made from.
  for (int dpi : {96, 120, 144, 168, 192, 480}) {
    const DisplayScale scale(dpi);
    for (int size : {1, 180, 342, 353, 391, 498, 520}) {
      EXPECT_EQ(scale.EdgeCovering(scale.Length(size)), size) << dpi << " " << size;
    }
  }
}

TEST(DisplayScale, DoubleSizePicturesFrom150PercentUp) {
  struct Case {
    int dpi;
    bool doubled;
  } cases[] = {{0, false}, {96, false}, {120, false}, {143, false}, {144, true}, {192, true}, {999, true}};
  for (const Case& c : cases) EXPECT_EQ(core::UsesDoubleSizePictures(c.dpi), c.doubled) << c.dpi;
}

TEST(DisplayScale, DoubleSizeNamesGoBeforeTheExtension) {
  struct Case {
    const wchar_t* file;
    const wchar_t* doubled;
  } cases[] = {
      {L"logo.png", L"logo@2x.png"},
      {L"btn_close_norm.png", L"btn_close_norm@2x.png"},
      {L"a.b.png", L"a.b@2x.png"},
      {L"noext", L"noext@2x"},
      {L"skin.v2\\logo", L"skin.v2\\logo@2x"},
      {L"skin/logo.PNG", L"skin/logo@2x.PNG"},
      {L".png", L".png@2x"},
      {L"", L"@2x"},
  };
  for (const Case& c : cases) EXPECT_EQ(core::DoubleSizePictureName(c.file), c.doubled) << c.file;
}

}  // namespace
