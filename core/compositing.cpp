/*
 * Fills, clears, blends and stretches pixels directly in the caller's memory, after cutting each
 * rectangle to the view. Straight-alpha colours go through Premultiply once, and translucent
 * pixels are then combined by BlendOver. DrawPicturePart takes a direct path when source and
 * target sizes match; otherwise it builds one table of overlaps per axis and lets AverageInto
 * combine them. For system-drawn text, LayeredTextColour has to choose the colour before drawing,
 * and MakeUncoveredOpaque has to run afterwards.
 */
#include "core/compositing.h"

#include <algorithm>
#include <vector>

namespace core {

namespace {

constexpr std::uint32_t kAlphaMask = 0xFF000000u;
constexpr std::uint32_t kColourMask = 0x00FFFFFFu;

std::uint32_t Channel(std::uint32_t pixel, int shift) { return (pixel >> shift) & 0xFFu; }

// x * a / 255, rounded, for x and a in 0..255.
std::uint32_t Scale(std::uint32_t x, std::uint32_t a) {
  // Adding 128 and folding the high byte back in replaces a division by 255: for 255 and 128 the
  // product is 32768, and (32768 + 128) >> 8 is 128.
  const std::uint32_t product = x * a + 128u;
  return (product + (product >> 8)) >> 8;
}

}  // namespace

std::uint32_t Premultiply(std::uint32_t argb) {
  const std::uint32_t alpha = argb >> 24;
  if (alpha == 255u) return argb;
  // Half-transparent red 0x80FF0000 becomes 0x80800000: alpha stays 128 and red is scaled from 255
  // to 128.
  return (alpha << 24) | (Scale(Channel(argb, 16), alpha) << 16) |
         (Scale(Channel(argb, 8), alpha) << 8) | Scale(Channel(argb, 0), alpha);
}

std::uint32_t BlendOver(std::uint32_t destination, std::uint32_t source) {
  const std::uint32_t alpha = source >> 24;
  if (alpha == 255u) return source;
  // Colour bits in a source pixel with alpha 0 are ignored here, not added to the destination.
  if (alpha == 0u) return destination;
  const std::uint32_t keep = 255u - alpha;
  std::uint32_t result = 0;
  // Alpha takes the same formula as the colours, so 0x80800000 over opaque blue 0xFF0000FF gives
  // 0xFF80007F.
  for (int shift = 0; shift <= 24; shift += 8) {
    const std::uint32_t value = Channel(source, shift) + Scale(Channel(destination, shift), keep);
    // Properly premultiplied input sums to at most 255; the cap keeps a colour larger than its own
    // alpha from carrying into the next channel.
    result |= (value > 255u ? 255u : value) << shift;
  }
  return result;
}

void FillRect(const PixelView& view, const PixelRect& clip, const PixelRect& rect,
              std::uint32_t argb) {
  if ((argb & kAlphaMask) == 0) return;
  const PixelRect area = Intersect(Intersect(rect, clip), view.Bounds());
  const std::uint32_t pixel = Premultiply(argb);
  const bool opaque = (argb >> 24) == 255u;
  for (int y = area.top; y < area.bottom; ++y) {
    std::uint32_t* row = view.Row(y);
    for (int x = area.left; x < area.right; ++x) row[x] = opaque ? pixel : BlendOver(row[x], pixel);
  }
}

// Stores zeros directly, since FillRect returns early for alpha 0 and so cannot erase anything.
void ClearRect(const PixelView& view, const PixelRect& rect) {
  const PixelRect area = Intersect(rect, view.Bounds());
  for (int y = area.top; y < area.bottom; ++y) {
    std::uint32_t* row = view.Row(y);
    for (int x = area.left; x < area.right; ++x) row[x] = 0;
  }
}

namespace {

// The source pixels one target pixel covers along one axis, with their overlaps. Measured in
// units of 1/targetLength source pixels, target pixel t covers [t * S, (t + 1) * S) and source
// pixel i covers [i * T, (i + 1) * T), so overlaps are whole numbers summing to S.
struct Taps {
  std::vector<int> first;          // per target pixel: index of its first entry below
  std::vector<int> index;          // source pixel
  std::vector<std::uint32_t> weight;
};

// Target start and length are 64-bit: a hostile layout's rectangle may reach across more than
// the int range, whose wrapped width would make the walk below run for billions of steps.
Taps AxisTaps(int sourceStart, int sourceLength, long long targetStart, int from, int to,
              long long targetLength) {
  Taps taps;
  const long long s = sourceLength, t = targetLength;
  for (int position = from; position < to; ++position) {
    taps.first.push_back(static_cast<int>(taps.index.size()));
    // With 3 source pixels on 2 target pixels, target 0 covers [0, 3) and takes weights 2 and 1
    // from sources 0 and 1; target 1 covers [3, 6) and takes 1 and 2 from sources 1 and 2.
    const long long begin = (position - targetStart) * s;
    const long long end = begin + s;
    for (long long i = begin / t; i * t < end && i < s; ++i) {
      const long long overlap = std::min(end, (i + 1) * t) - std::max(begin, i * t);
      if (overlap <= 0) continue;
      taps.index.push_back(sourceStart + static_cast<int>(i));
      // An overlap is never longer than the source length, which is an int, so the narrowing loses
      // nothing.
      taps.weight.push_back(static_cast<std::uint32_t>(overlap));
    }
  }
  // This closing entry gives the last target pixel an end, so that pixel k owns the entries from
  // first[k] up to first[k + 1].
  taps.first.push_back(static_cast<int>(taps.index.size()));
  return taps;
}

template <typename Sum>
void AverageInto(const PixelView& view, const PixelRect& area, const ConstPixelView& picture,
                 bool pictureIsOpaque, const Taps& columns, const Taps& rows, Sum total) {
  for (int y = area.top; y < area.bottom; ++y) {
    // The tables start at the clipped area's edge, not the target's, so rows and columns are
    // counted from there.
    const int row = y - area.top;
    std::uint32_t* to = view.Row(y);
    for (int x = area.left; x < area.right; ++x) {
      const int column = x - area.left;
      Sum blue = 0, green = 0, red = 0, alpha = 0;
      for (int r = rows.first[row]; r < rows.first[row + 1]; ++r) {
        const std::uint32_t* line = picture.Row(rows.index[r]);
        for (int c = columns.first[column]; c < columns.first[column + 1]; ++c) {
          // The product of both overlaps is the shared area of the two pixels; over one target
          // pixel these products add up to the whole source area, the divisor used below.
          const Sum weight = static_cast<Sum>(rows.weight[r]) * columns.weight[c];
          const std::uint32_t pixel = line[columns.index[c]];
          blue += weight * (pixel & 0xFFu);
          green += weight * ((pixel >> 8) & 0xFFu);
          red += weight * ((pixel >> 16) & 0xFFu);
          alpha += weight * (pixel >> 24);
        }
      }
      const Sum half = total / 2;
      const std::uint32_t pixel = static_cast<std::uint32_t>((alpha + half) / total) << 24 |
                                  static_cast<std::uint32_t>((red + half) / total) << 16 |
                                  static_cast<std::uint32_t>((green + half) / total) << 8 |
                                  static_cast<std::uint32_t>((blue + half) / total);
      // Averaging premultiplied channels gives a premultiplied pixel again, so it can go to
      // BlendOver without conversion.
      to[x] = pictureIsOpaque ? pixel : BlendOver(to[x], pixel);
    }
  }
}

}  // namespace

void DrawPicturePart(const PixelView& view, const PixelRect& clip, const ConstPixelView& picture,
                     bool pictureIsOpaque, const PixelRect& source, const PixelRect& target) {
  const PixelRect pictureBounds{0, 0, picture.width, picture.height};
  // A source part reaching outside the picture draws nothing at all instead of being trimmed; the
  // row reads below rely on this.
  if (source.IsEmpty() || target.IsEmpty() || Intersect(source, pictureBounds) != source) return;
  const PixelRect area = Intersect(Intersect(target, clip), view.Bounds());
  if (area.IsEmpty()) return;

  const long long targetWidth = static_cast<long long>(target.right) - target.left;
  const long long targetHeight = static_cast<long long>(target.bottom) - target.top;
  if (source.Width() == targetWidth && source.Height() == targetHeight) {
    for (int y = area.top; y < area.bottom; ++y) {
      // Shifted so that one x indexes both rows: with source.left 10 and target.left 50, from[50]
      // reads picture column 10.
      const std::uint32_t* from = picture.Row(source.top + y - target.top) + source.left - target.left;
      std::uint32_t* to = view.Row(y);
      for (int x = area.left; x < area.right; ++x) {
        to[x] = pictureIsOpaque ? from[x] : BlendOver(to[x], from[x]);
      }
    }
    return;
  }

  // The clipped range limits which pixels are computed, but positions are still measured against
  // the full target. Redrawing a small area therefore gives the same pixels as drawing the whole
  // picture.
  const Taps columns = AxisTaps(source.left, source.Width(), target.left, area.left, area.right,
                                targetWidth);
  const Taps rows = AxisTaps(source.top, source.Height(), target.top, area.top, area.bottom,
                             targetHeight);
  // Every pixel's weights sum to the source area, so its channel sums stay below area x 255:
  // 32-bit sums are enough for any source part the kit draws, 64-bit ones for the rest.
  const std::uint64_t area64 = static_cast<std::uint64_t>(source.Width()) * source.Height();
  if (area64 * 255u <= 0xFFFFFFFFu) {
    AverageInto<std::uint32_t>(view, area, picture, pictureIsOpaque, columns, rows,
                               static_cast<std::uint32_t>(area64));
  } else {
    AverageInto<std::uint64_t>(view, area, picture, pictureIsOpaque, columns, rows, area64);
  }
}

void MakeUncoveredOpaque(const PixelView& view, const PixelRect& rect) {
  const PixelRect area = Intersect(rect, view.Bounds());
  for (int y = area.top; y < area.bottom; ++y) {
    std::uint32_t* row = view.Row(y);
    for (int x = area.left; x < area.right; ++x) {
      // A premultiplied pixel with alpha 0 has no colour, so any colour there marks foreign
      // drawing: 0x00202020 becomes 0xFF202020.
      if ((row[x] & kAlphaMask) == 0 && (row[x] & kColourMask) != 0) row[x] |= kAlphaMask;
    }
  }
}

std::uint32_t LayeredTextColour(std::uint32_t argb) {
  // Only the colour bits are tested and alpha is kept: 0xFF000000 becomes 0xFF000001, while
  // 0xFF000100 passes unchanged.
  return (argb & kColourMask) == 0 ? ((argb & kAlphaMask) | 0x000001u) : argb;
}

}  // namespace core
