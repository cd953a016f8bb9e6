#include "core/compositing.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

using core::PixelRect;

struct Canvas {
  Canvas(int width, int height, std::uint32_t fill = 0)
      : pixels(static_cast<std::size_t>(width) * height, fill), view{pixels.data(), width, height, width} {}
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * view.stride + x]; }
  std::vector<std::uint32_t> pixels;
  core::PixelView view;
};

TEST(Compositing, FillsReplaceBlendOrLeaveByAlphaAndStayInsideTheClip) {
  Canvas canvas(8, 8, 0xFF0000FFu);
  core::FillRect(canvas.view, PixelRect{0, 0, 4, 8}, PixelRect{2, 2, 6, 6}, 0xFFFFFFFFu);
  EXPECT_EQ(canvas.At(3, 3), 0xFFFFFFFFu);
  EXPECT_EQ(canvas.At(4, 3), 0xFF0000FFu);  // outside the clip
  EXPECT_EQ(canvas.At(1, 3), 0xFF0000FFu);  // outside the rectangle

  core::FillRect(canvas.view, canvas.view.Bounds(), PixelRect{0, 0, 8, 8}, 0x005d9efcu);
  EXPECT_EQ(canvas.At(6, 6), 0xFF0000FFu);  // alpha 0 draws nothing

  core::FillRect(canvas.view, canvas.view.Bounds(), PixelRect{6, 6, 7, 7}, 0x80FF0000u);
  const std::uint32_t blended = canvas.At(6, 6);
  EXPECT_EQ(blended >> 24, 0xFFu);
  EXPECT_NEAR(static_cast<int>((blended >> 16) & 0xFF), 128, 1);
  EXPECT_NEAR(static_cast<int>(blended & 0xFF), 127, 1);
}

TEST(Compositing, PicturePartsStretchCopyOrBlendAndRespectTheClip) {
  // A 2x1 picture: opaque red, then fully transparent.
  const std::uint32_t picture[] = {0xFFFF0000u, 0x00000000u};
  const core::ConstPixelView view{picture, 2, 1, 2};
  Canvas canvas(8, 4, 0xFF00FF00u);
  core::DrawPicturePart(canvas.view, PixelRect{0, 0, 6, 4}, view, false, PixelRect{0, 0, 2, 1},
                        PixelRect{0, 0, 8, 4});
  EXPECT_EQ(canvas.At(0, 0), 0xFFFF0000u);
  EXPECT_EQ(canvas.At(3, 3), 0xFFFF0000u);
  EXPECT_EQ(canvas.At(4, 0), 0xFF00FF00u);  // transparent half blended: ground kept
  EXPECT_EQ(canvas.At(7, 0), 0xFF00FF00u);

  // Copied when opaque: the transparent texel replaces the ground (the caller only says
  // "opaque" for pictures without translucent pixels).
  core::DrawPicturePart(canvas.view, canvas.view.Bounds(), view, true, PixelRect{1, 0, 2, 1},
                        PixelRect{7, 0, 8, 1});
  EXPECT_EQ(canvas.At(7, 0), 0u);
  // A source outside the picture draws nothing.
  core::DrawPicturePart(canvas.view, canvas.view.Bounds(), view, true, PixelRect{0, 0, 3, 1},
                        PixelRect{0, 0, 8, 4});
  EXPECT_EQ(canvas.At(0, 0), 0xFFFF0000u);
}

TEST(Compositing, ShrunkPicturesAverageWhatEachPixelCovers) {
  // Red, blue, red, then half-transparent premultiplied white.
  const std::uint32_t picture[] = {0xFFFF0000u, 0xFF0000FFu, 0xFFFF0000u, 0x80808080u};
  const core::ConstPixelView view{picture, 4, 1, 4};
  struct Case {
    const char* what;
    PixelRect source;
    PixelRect target;
    std::vector<std::uint32_t> expected;  // the canvas row after drawing
  };
  const Case cases[] = {
      {"two into one: equal shares", {0, 0, 2, 1}, {0, 0, 1, 1}, {0xFF800080u, 0, 0}},
      // 3 into 2: the first pixel holds 2/3 red and 1/3 blue, the second the reverse.
      {"three into two: overlaps weigh", {0, 0, 3, 1}, {0, 0, 2, 1}, {0xFFAA0055u, 0xFFAA0055u, 0}},
      {"own size: exact copy", {1, 0, 4, 1}, {0, 0, 3, 1}, {0xFF0000FFu, 0xFFFF0000u, 0x80808080u}},
      // Premultiplied averaging keeps colour within alpha: half of red and half of nothing.
      {"translucent half", {2, 0, 4, 1}, {1, 0, 2, 1}, {0, 0xC0C04040u, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Canvas canvas(3, 1);
    core::DrawPicturePart(canvas.view, canvas.view.Bounds(), view, true, c.source, c.target);
    EXPECT_EQ(canvas.pixels, c.expected);
  }
  // A layout with absurd negative insets gives a target wider than the int range; the part of
  // it on the canvas maps to one source pixel and is drawn at once.
  {
    SCOPED_TRACE("target wider than the int range");
    Canvas canvas(3, 1);
    core::DrawPicturePart(canvas.view, canvas.view.Bounds(), view, true, PixelRect{0, 0, 4, 1},
                          PixelRect{INT_MIN, 0, INT_MAX - 100, 1});
    EXPECT_EQ(canvas.pixels, std::vector<std::uint32_t>(3, 0xFFFF0000u));
  }
  // A uniform picture stays exactly its colour at any scale.
  const std::vector<std::uint32_t> green(7 * 3, 0xFF00FF00u);
  const core::ConstPixelView greenView{green.data(), 7, 3, 7};
  Canvas canvas(5, 5);
  core::DrawPicturePart(canvas.view, canvas.view.Bounds(), greenView, true, PixelRect{0, 0, 7, 3},
                        PixelRect{0, 0, 5, 5});
  EXPECT_EQ(canvas.pixels, std::vector<std::uint32_t>(25, 0xFF00FF00u));
}

TEST(Compositing, UncoveredColouredPixelsBecomeOpaqueAndBlackStaysTransparent) {
  Canvas canvas(4, 1);
  canvas.pixels = {0x00000000u, 0x00FFFFFFu, 0x00000001u, 0x80402010u};
  core::MakeUncoveredOpaque(canvas.view, PixelRect{0, 0, 3, 1});
  EXPECT_EQ(canvas.At(0, 0), 0x00000000u);
  EXPECT_EQ(canvas.At(1, 0), 0xFFFFFFFFu);
  EXPECT_EQ(canvas.At(2, 0), 0xFF000001u);
  EXPECT_EQ(canvas.At(3, 0), 0x80402010u);

  Canvas outside(2, 1);
  outside.pixels = {0x00FFFFFFu, 0x00FFFFFFu};
  core::MakeUncoveredOpaque(outside.view, PixelRect{1, 0, 2, 1});
  EXPECT_EQ(outside.At(0, 0), 0x00FFFFFFu);  // only the repaint area is touched

  EXPECT_EQ(core::LayeredTextColour(0xFF000000u), 0xFF000001u);
  EXPECT_EQ(core::LayeredTextColour(0x00000000u), 0x00000001u);
  EXPECT_EQ(core::LayeredTextColour(0xFF383838u), 0xFF383838u);
}

}  // namespace
