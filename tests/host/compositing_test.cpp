#include "core/compositing.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "tests/reference/picture_stretch.h"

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

// ---------------------------------------------------------------------------------------------
// The separable scaler, its kept scaled parts and the blend, held to the tap-by-tap drawing.

namespace scaling {

// A fixed sequence, so a failure names the same pixels on every run.
class Pixels {
 public:
  explicit Pixels(std::uint32_t seed) : state_(seed) {}
  std::uint32_t Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_;
  }
  // Premultiplied: colour channels never above alpha; a share fully opaque or fully clear.
  std::uint32_t NextPremultiplied() {
    const std::uint32_t value = Next();
    const std::uint32_t kind = value & 7u;
    if (kind == 0) return 0;
    const std::uint32_t alpha = kind == 1 ? 255u : (value >> 24);
    auto channel = [&](int shift) { return (((Next() >> shift) & 0xFFu) * alpha / 255u) << shift; };
    return (alpha << 24) | channel(16) | channel(8) | channel(0);
  }

 private:
  std::uint32_t state_;
};

// Runs the body with each stretch unit in turn (the SSE2 one where the processor has it, and
// the portable one), and leaves the fastest chosen afterwards.
template <typename Body>
void WithEachStretchUnit(Body body) {
  for (const core::StretchUnit unit : {core::StretchUnit::kFastest, core::StretchUnit::kPortable}) {
    SCOPED_TRACE(unit == core::StretchUnit::kFastest ? "fastest unit" : "portable unit");
    core::UseStretchUnit(unit);
    body();
  }
  core::UseStretchUnit(core::StretchUnit::kFastest);
}

std::vector<std::uint32_t> MakePicture(int width, int height, bool opaque, std::uint32_t seed) {
  Pixels random(seed);
  std::vector<std::uint32_t> picture(static_cast<std::size_t>(width) * height);
  for (std::uint32_t& pixel : picture) {
    pixel = opaque ? (0xFF000000u | (random.Next() & 0xFFFFFFu)) : random.NextPremultiplied();
  }
  return picture;
}

struct StretchCase {
  const char* what;
  int pictureWidth, pictureHeight;
  PixelRect source;
  PixelRect target;
  PixelRect clip;
};

// Shapes the layouts draw (the 522 x 393 backgrounds on 520 x 391, the button faces, the
// check marks, nine-part edges) and the awkward ones around them.
const StretchCase kStretchCases[] = {
    {"background shrunk by two pixels", 52, 39, {0, 0, 52, 39}, {0, 0, 50, 37}, {0, 0, 64, 48}},
    {"button face 190x55 on 150x42", 19, 11, {0, 0, 19, 11}, {3, 4, 18, 12}, {0, 0, 64, 48}},
    {"enlarged both ways", 5, 3, {0, 0, 5, 3}, {1, 1, 40, 30}, {0, 0, 64, 48}},
    {"enlarged across, shrunk down", 7, 20, {0, 0, 7, 20}, {0, 0, 33, 6}, {0, 0, 64, 48}},
    {"whole multiple", 4, 4, {0, 0, 4, 4}, {2, 2, 14, 18}, {0, 0, 64, 48}},
    {"same width, other height", 9, 9, {0, 0, 9, 9}, {0, 0, 9, 17}, {0, 0, 64, 48}},
    {"one row stretched", 30, 1, {1, 0, 29, 1}, {0, 5, 60, 11}, {0, 0, 64, 48}},
    {"one column squeezed", 1, 40, {0, 3, 1, 39}, {10, 0, 12, 7}, {0, 0, 64, 48}},
    {"part of a picture", 20, 20, {3, 5, 17, 9}, {0, 0, 23, 13}, {0, 0, 64, 48}},
    {"to a single pixel", 13, 7, {0, 0, 13, 7}, {8, 8, 9, 9}, {0, 0, 64, 48}},
    {"clipped inside", 17, 13, {0, 0, 17, 13}, {0, 0, 60, 44}, {7, 5, 31, 22}},
    {"reaching past the canvas", 11, 11, {0, 0, 11, 11}, {-20, -9, 90, 70}, {0, 0, 64, 48}},
    {"own size, translucent", 16, 12, {0, 0, 16, 12}, {5, 6, 21, 18}, {0, 0, 64, 48}},
};

TEST(PictureScaling, StretchesMatchTheTapByTapDrawingOnEveryGround) {
  WithEachStretchUnit([] {
    for (const StretchCase& c : kStretchCases) {
      for (const bool opaque : {true, false}) {
        for (const std::uint32_t ground : {0u, 0xFF2050A0u, 0x80402010u}) {
          SCOPED_TRACE(testing::Message() << c.what << (opaque ? ", opaque" : ", translucent")
                                          << ", ground " << std::hex << ground);
          const std::vector<std::uint32_t> picture =
              MakePicture(c.pictureWidth, c.pictureHeight, opaque, 17u + ground);
          const core::ConstPixelView view{picture.data(), c.pictureWidth, c.pictureHeight,
                                          c.pictureWidth};
          Canvas expected(64, 48, ground), drawn(64, 48, ground);
          reference::DrawPicturePart(expected.view, c.clip, view, opaque, c.source, c.target);
          core::DrawPicturePart(drawn.view, c.clip, view, opaque, c.source, c.target);
          EXPECT_EQ(drawn.pixels, expected.pixels);
        }
      }
    }
  });
}

TEST(PictureScaling, AScaledPartKeptGivesTheSamePixelsDrawnLaterOrWhileItIsMade) {
  WithEachStretchUnit([] {
    for (const StretchCase& c : kStretchCases) {
      for (const bool opaque : {true, false}) {
        SCOPED_TRACE(testing::Message() << c.what << (opaque ? ", opaque" : ", translucent"));
        const std::vector<std::uint32_t> picture =
            MakePicture(c.pictureWidth, c.pictureHeight, opaque, 5u);
        const core::ConstPixelView view{picture.data(), c.pictureWidth, c.pictureHeight,
                                        c.pictureWidth};
        const int width = c.target.Width(), height = c.target.Height();
        Canvas expected(64, 48, 0xFF336699u);
        reference::DrawPicturePart(expected.view, c.clip, view, opaque, c.source, c.target);

        Canvas scaled(width, height);
        ASSERT_TRUE(core::ScalePicturePart(view, c.source, width, height, scaled.view));
        const core::ConstPixelView kept{scaled.pixels.data(), width, height, width};
        Canvas later(64, 48, 0xFF336699u);
        core::DrawPicturePart(later.view, c.clip, kept, opaque, PixelRect{0, 0, width, height},
                              c.target);
        EXPECT_EQ(later.pixels, expected.pixels) << "drawn later";

        Canvas scaledWhileDrawn(width, height), meanwhile(64, 48, 0xFF336699u);
        const core::PartDrawing drawing{meanwhile.view, c.clip, c.target, opaque};
        ASSERT_TRUE(
            core::ScalePicturePart(view, c.source, width, height, scaledWhileDrawn.view, &drawing));
        EXPECT_EQ(meanwhile.pixels, expected.pixels) << "drawn while made";
        EXPECT_EQ(scaledWhileDrawn.pixels, scaled.pixels);
      }
    }
  });
}

TEST(PictureScaling, RefusesWhatItCannotScale) {
  const std::vector<std::uint32_t> picture(4 * 4, 0xFFFFFFFFu);
  const core::ConstPixelView view{picture.data(), 4, 4, 4};
  Canvas out(8, 8, 0x12345678u);
  struct Refusal {
    const char* what;
    PixelRect source;
    int width, height;
  };
  const Refusal refusals[] = {
      {"empty source", {2, 2, 2, 4}, 4, 4},
      {"source past the picture", {0, 0, 5, 4}, 4, 4},
      {"no width", {0, 0, 4, 4}, 0, 4},
      {"negative height", {0, 0, 4, 4}, 4, -1},
      {"larger than the output", {0, 0, 4, 4}, 9, 4},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    EXPECT_FALSE(core::ScalePicturePart(view, r.source, r.width, r.height, out.view));
    EXPECT_EQ(out.pixels, std::vector<std::uint32_t>(64, 0x12345678u));
  }
  // Drawn meanwhile only where the target has the scaled size.
  Canvas canvas(8, 8);
  const core::PartDrawing drawing{canvas.view, canvas.view.Bounds(), PixelRect{0, 0, 4, 5}, true};
  EXPECT_FALSE(core::ScalePicturePart(view, PixelRect{0, 0, 4, 4}, 4, 4, out.view, &drawing));
  EXPECT_EQ(out.pixels, std::vector<std::uint32_t>(64, 0x12345678u));
  EXPECT_EQ(canvas.pixels, std::vector<std::uint32_t>(64, 0u));
}

TEST(PictureScaling, AreasOfEverySizeDivideExactly) {
  WithEachStretchUnit([] {
    // One row of w pixels squeezed into one to three: the averages divide by every area up to 512
    // and by areas spread up to 4,100, where the reciprocal division needs its correction most.
    Pixels random(99u);
    for (int width = 1; width <= 4100; width += width < 512 ? 1 : 97) {
      std::vector<std::uint32_t> row(static_cast<std::size_t>(width));
      for (std::uint32_t& pixel : row) pixel = random.NextPremultiplied();
      const core::ConstPixelView view{row.data(), width, 1, width};
      const int targetWidth = 1 + width % 3;
      Canvas expected(3, 1), drawn(3, 1);
      reference::DrawPicturePart(expected.view, PixelRect{0, 0, 3, 1}, view, true,
                                 PixelRect{0, 0, width, 1}, PixelRect{0, 0, targetWidth, 1});
      core::DrawPicturePart(drawn.view, PixelRect{0, 0, 3, 1}, view, true,
                            PixelRect{0, 0, width, 1}, PixelRect{0, 0, targetWidth, 1});
      ASSERT_EQ(drawn.pixels, expected.pixels) << "source width " << width;
    }
  });
}

TEST(PictureScaling, ASourceJustPastThirtyTwoBitSumsKeepsItsColour) {
  // 4,101 x 4,100 opaque white: the alpha sum plus the rounding half passes 2^32, where a 32-bit
  // sum wrapped and the average came out nearly transparent.
  const int width = 4101, height = 4100;
  const std::vector<std::uint32_t> picture(static_cast<std::size_t>(width) * height, 0xFFFFFFFFu);
  const core::ConstPixelView view{picture.data(), width, height, width};
  Canvas canvas(2, 2);
  core::DrawPicturePart(canvas.view, canvas.view.Bounds(), view, true,
                        PixelRect{0, 0, width, height}, PixelRect{0, 0, 2, 2});
  EXPECT_EQ(canvas.pixels, std::vector<std::uint32_t>(4, 0xFFFFFFFFu));
}

TEST(PictureScaling, OwnSizeDrawingTreatsEveryPixelAsTheBlendDoes) {
  // Clear pixels with colour (not premultiplied), opaque, translucent and clear ones, over a
  // cleared and a coloured ground: the span loop's shortcuts answer as the blend itself.
  const std::vector<std::uint32_t> picture = {0x00FFFFFFu, 0xFF102030u, 0x80FF00FFu,
                                              0x00000000u, 0x40202020u, 0xFE010101u};
  const core::ConstPixelView view{picture.data(), 6, 1, 6};
  for (const std::uint32_t ground : {0u, 0xFF808080u, 0x40101010u}) {
    SCOPED_TRACE(testing::Message() << "ground " << std::hex << ground);
    Canvas expected(6, 1, ground), drawn(6, 1, ground);
    reference::DrawPicturePart(expected.view, expected.view.Bounds(), view, false,
                               PixelRect{0, 0, 6, 1}, PixelRect{0, 0, 6, 1});
    core::DrawPicturePart(drawn.view, drawn.view.Bounds(), view, false, PixelRect{0, 0, 6, 1},
                          PixelRect{0, 0, 6, 1});
    EXPECT_EQ(drawn.pixels, expected.pixels);
  }
}

TEST(PictureScaling, BlendOverMatchesTheChannelByChannelBlend) {
  Pixels random(7u);
  std::vector<std::uint32_t> grounds = {0u, 0xFF000000u, 0x00FFFFFFu, 0xFFFFFFFFu};
  std::vector<std::uint32_t> sources = {0u,          0x00FFFFFFu, 0x01010101u, 0xFE808080u,
                                        0xFFFFFFFFu, 0x80FF00FFu};  // the last is not premultiplied
  for (int i = 0; i < 200; ++i) {
    grounds.push_back(random.NextPremultiplied());
    sources.push_back(random.NextPremultiplied());
  }
  for (const std::uint32_t ground : grounds) {
    for (const std::uint32_t source : sources) {
      ASSERT_EQ(core::BlendOver(ground, source), reference::BlendOver(ground, source))
          << std::hex << "ground " << ground << " source " << source;
    }
  }
}

}  // namespace scaling
