// The picture stretch as the kit drew it before its scaler was made separable: every target pixel
// the overlap-weighted sum of the source pixels it covers, found pixel by pixel and divided, with
// 64-bit sums throughout. Tests and the fuzzer hold the kit's scaler, its kept scaled parts and
// its blending to exactly these pixels.
#pragma once

#include <algorithm>
#include <cstdint>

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

// Overlap of target pixel `position` (counted from the target's start) with source pixel `i`
// along one axis, in units of 1/targetLength source pixels: the target pixel covers
// [position * S, (position + 1) * S) and the source pixel [i * T, (i + 1) * T).
inline std::uint64_t Overlap(long long position, long long i, long long sourceLength,
                             long long targetLength) {
  const long long begin = position * sourceLength, end = begin + sourceLength;
  const long long overlap =
      std::min(end, (i + 1) * targetLength) - std::max(begin, i * targetLength);
  return overlap > 0 ? static_cast<std::uint64_t>(overlap) : 0u;
}

inline void DrawPicturePart(const core::PixelView& view, const core::PixelRect& clip,
                            const core::ConstPixelView& picture, bool pictureIsOpaque,
                            const core::PixelRect& source, const core::PixelRect& target) {
  // A source not wholly inside the picture, or nothing to cover, draws nothing.
  if (source.left < 0 || source.top < 0 || source.right > picture.width ||
      source.bottom > picture.height || source.IsEmpty() || target.IsEmpty()) {
    return;
  }
  const core::PixelRect area = core::Intersect(core::Intersect(target, clip), view.Bounds());
  const long long targetWidth = static_cast<long long>(target.right) - target.left;
  const long long targetHeight = static_cast<long long>(target.bottom) - target.top;
  // At the picture's own size each target pixel covers one source pixel wholly, so the average
  // below is that pixel exactly: no separate copy is needed.
  const long long s = source.Width(), t = source.Height();
  const std::uint64_t total = static_cast<std::uint64_t>(s) * static_cast<std::uint64_t>(t);
  for (int y = area.top; y < area.bottom; ++y) {
    const long long row = y - static_cast<long long>(target.top);
    const long long firstRow = row * t / targetHeight;
    const long long lastRow = std::min(t - 1, ((row + 1) * t - 1) / targetHeight);
    std::uint32_t* to = view.Row(y);
    for (int x = area.left; x < area.right; ++x) {
      const long long column = x - static_cast<long long>(target.left);
      const long long firstColumn = column * s / targetWidth;
      const long long lastColumn = std::min(s - 1, ((column + 1) * s - 1) / targetWidth);
      std::uint64_t blue = 0, green = 0, red = 0, alpha = 0;
      for (long long i = firstRow; i <= lastRow; ++i) {
        const std::uint32_t* line = picture.Row(source.top + static_cast<int>(i));
        const std::uint64_t rowWeight = Overlap(row, i, t, targetHeight);
        for (long long j = firstColumn; j <= lastColumn; ++j) {
          const std::uint64_t weight = rowWeight * Overlap(column, j, s, targetWidth);
          const std::uint32_t pixel = line[source.left + j];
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
