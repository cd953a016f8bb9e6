// The picture stretch as the kit drew it before its scaler was made separable: every target pixel
// summed tap by tap and divided, with 64-bit sums throughout. Tests and the fuzzer hold the kit's
// scaler, its kept scaled parts and its blending to exactly these pixels.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/compositing.h"

namespace reference {

inline std::uint32_t Scale(std::uint32_t x, std::uint32_t a) {
  const std::uint32_t product = x * a + 128u;
  return (product + (product >> 8)) >> 8;
}

inline std::uint32_t BlendOver(std::uint32_t destination, std::uint32_t source) {
  const std::uint32_t alpha = source >> 24;
  if (alpha == 255u) return source;
  if (alpha == 0u) return destination;
  const std::uint32_t keep = 255u - alpha;
  std::uint32_t result = 0;
  for (int shift = 0; shift <= 24; shift += 8) {
    const std::uint32_t value =
        ((source >> shift) & 0xFFu) + Scale((destination >> shift) & 0xFFu, keep);
    result |= (value > 255u ? 255u : value) << shift;
  }
  return result;
}

struct Taps {
  std::vector<int> first;
  std::vector<int> index;
  std::vector<std::uint64_t> weight;
};

inline Taps AxisTaps(int sourceStart, int sourceLength, long long targetStart, int from, int to,
                     long long targetLength) {
  Taps taps;
  const long long s = sourceLength, t = targetLength;
  for (int position = from; position < to; ++position) {
    taps.first.push_back(static_cast<int>(taps.index.size()));
    const long long begin = (position - targetStart) * s;
    const long long end = begin + s;
    for (long long i = begin / t; i * t < end && i < s; ++i) {
      const long long overlap = std::min(end, (i + 1) * t) - std::max(begin, i * t);
      if (overlap <= 0) continue;
      taps.index.push_back(sourceStart + static_cast<int>(i));
      taps.weight.push_back(static_cast<std::uint64_t>(overlap));
    }
  }
  taps.first.push_back(static_cast<int>(taps.index.size()));
  return taps;
}

inline void DrawPicturePart(const core::PixelView& view, const core::PixelRect& clip,
                            const core::ConstPixelView& picture, bool pictureIsOpaque,
                            const core::PixelRect& source, const core::PixelRect& target) {
  const core::PixelRect pictureBounds{0, 0, picture.width, picture.height};
  if (source.IsEmpty() || target.IsEmpty() || core::Intersect(source, pictureBounds) != source)
    return;
  const core::PixelRect area = core::Intersect(core::Intersect(target, clip), view.Bounds());
  if (area.IsEmpty()) return;
  const long long targetWidth = static_cast<long long>(target.right) - target.left;
  const long long targetHeight = static_cast<long long>(target.bottom) - target.top;
  if (source.Width() == targetWidth && source.Height() == targetHeight) {
    for (int y = area.top; y < area.bottom; ++y) {
      const std::uint32_t* from =
          picture.Row(source.top + y - target.top) + source.left - target.left;
      std::uint32_t* to = view.Row(y);
      for (int x = area.left; x < area.right; ++x) {
        to[x] = pictureIsOpaque ? from[x] : BlendOver(to[x], from[x]);
      }
    }
    return;
  }
  const Taps columns =
      AxisTaps(source.left, source.Width(), target.left, area.left, area.right, targetWidth);
  const Taps rows =
      AxisTaps(source.top, source.Height(), target.top, area.top, area.bottom, targetHeight);
  const std::uint64_t total = static_cast<std::uint64_t>(source.Width()) * source.Height();
  for (int y = area.top; y < area.bottom; ++y) {
    const int row = y - area.top;
    std::uint32_t* to = view.Row(y);
    for (int x = area.left; x < area.right; ++x) {
      const int column = x - area.left;
      std::uint64_t blue = 0, green = 0, red = 0, alpha = 0;
      for (int r = rows.first[row]; r < rows.first[row + 1]; ++r) {
        const std::uint32_t* line = picture.Row(rows.index[r]);
        for (int c = columns.first[column]; c < columns.first[column + 1]; ++c) {
          const std::uint64_t weight = rows.weight[r] * columns.weight[c];
          const std::uint32_t pixel = line[columns.index[c]];
          blue += weight * (pixel & 0xFFu);
          green += weight * ((pixel >> 8) & 0xFFu);
          red += weight * ((pixel >> 16) & 0xFFu);
          alpha += weight * (pixel >> 24);
        }
      }
      const std::uint64_t half = total / 2;
      const std::uint32_t pixel = static_cast<std::uint32_t>((alpha + half) / total) << 24 |
                                  static_cast<std::uint32_t>((red + half) / total) << 16 |
                                  static_cast<std::uint32_t>((green + half) / total) << 8 |
                                  static_cast<std::uint32_t>((blue + half) / total);
      to[x] = pictureIsOpaque ? pixel : BlendOver(to[x], pixel);
    }
  }
}

}  // namespace reference
