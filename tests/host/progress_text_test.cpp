// Percentages of step reports and what the installing page shows for a percentage.
#include "core/progress_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

struct StepsCase {
  std::uint32_t done, total;
  bool known;
  std::uint32_t percent;
};

TEST(StepsPercent, UnsignedTruncatingAndNothingForNoTotal) {
  const StepsCase cases[] = {
      {1, 3, true, 33},
      {2, 3, true, 66},
      {3, 3, true, 100},
      {0, 3, true, 0},
      {5, 4, true, 125},                         // more done than in all: not clamped
      {0, 0, false, 0},
      {7, 0, false, 0},
      {0xFFFFFFFFu, 0xFFFFFFFFu, true, 0},        // done x 100 wraps modulo 2^32 first
      {42949673u, 100, true, 0},                 // 4294967300 wraps to 4
      {1, 0xFFFFFFFFu, true, 0},
  };
  for (const auto& c : cases) {
    std::uint32_t percent = 12345;
    EXPECT_EQ(core::StepsPercent(c.done, c.total, &percent), c.known) << c.done << "/" << c.total;
    if (c.known) {
      EXPECT_EQ(percent, c.percent) << c.done << "/" << c.total;
    } else {
      EXPECT_EQ(percent, 12345u) << "left alone";
    }
  }
}

struct PercentCase {
  std::int32_t percent;
  const wchar_t* foreImage;
  const wchar_t* label;
};

TEST(ProgressText, ForeImageAndLabel) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  const PercentCase cases[] = {
      {0, L"file='prg_full.png' source='0,0,0,9' dest='0,0,0,9'", L"0%"},
      {45, L"file='prg_full.png' source='0,0,199,9' dest='0,0,199,9'", L"45%"},
      {100, L"file='prg_full.png' source='0,0,443,9' dest='0,0,443,9'", L"100%"},
      {1, L"file='prg_full.png' source='0,0,4,9' dest='0,0,4,9'", L"1%"},
      {250, L"file='prg_full.png' source='0,0,1107,9' dest='0,0,1107,9'", L"250%"},
      // -1 is 4294967295 unsigned: times 443 wraps to 4294966853, over 100 is 42949668.
      {-1, L"file='prg_full.png' source='0,0,42949668,9' dest='0,0,42949668,9'", L"-1%"},
      {99999999, L"file='prg_full.png' source='0,0,13503265,9' dest='0,0,13503265,9'", L"99999999%"},
      // Nine characters fit; the rest is cut, never written past the buffer.
      {123456789, L"file='prg_full.png' source='0,0,31517499,9' dest='0,0,31517499,9'", L"123456789"},
      {kMin, L"file='prg_full.png' source='0,0,21474836,9' dest='0,0,21474836,9'", L"-21474836"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(core::ProgressForeImage(c.percent), c.foreImage) << c.percent;
    EXPECT_EQ(core::PercentLabel(c.percent), c.label) << c.percent;
    EXPECT_LE(core::PercentLabel(c.percent).size(), core::kPercentLabelCapacity - 1);
  }
}

TEST(ProgressText, PictureWidthIsTheShareOfThePicture) {
  EXPECT_EQ(core::ProgressPictureWidth(45), 199u);
  EXPECT_EQ(core::ProgressPictureWidth(100), core::kProgressPictureWidth);
  EXPECT_EQ(core::ProgressPictureWidth(33), 146u);
}

}  // namespace
