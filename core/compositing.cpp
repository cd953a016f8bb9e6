// Fills, the blend and the rule for system-drawn text; picture stretching is in
// picture_stretch.cpp.
#include "core/compositing.h"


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
  if (alpha == 0u) return destination;
  // Over cleared pixels (most of a frame's first layer) the sum below is the source itself.
  if (destination == 0u) return source;
  const std::uint32_t keep = 255u - alpha;
  std::uint32_t result = 0;
  for (int shift = 0; shift <= 24; shift += 8) {
    const std::uint32_t value = Channel(source, shift) + Scale(Channel(destination, shift), keep);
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
