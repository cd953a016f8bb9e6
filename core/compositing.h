// Pixel work of the window kit on 32-bit premultiplied BGRA pixels (0xAARRGGBB in memory order
// B, G, R, A), with no system drawing involved:
//  - PixelView: a window onto someone else's pixels
//  - Premultiply, FillRect, ClearRect: colour fills, clipped
//  - DrawPicturePart: one part of a picture stretched onto a target, copied or blended
//  - MakeUncoveredOpaque, LayeredTextColour: the rule that keeps system-drawn text visible in a
//    window with per-pixel alpha
#pragma once

#include <cstdint>

#include "core/placement.h"

namespace core {

struct PixelView {
  std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;  // in pixels
  PixelRect Bounds() const { return PixelRect{0, 0, width, height}; }
  std::uint32_t* Row(int y) const { return pixels + static_cast<long>(y) * stride; }
};

struct ConstPixelView {
  const std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
  const std::uint32_t* Row(int y) const { return pixels + static_cast<long>(y) * stride; }
};

std::uint32_t Premultiply(std::uint32_t argb);
// Source-over of one premultiplied pixel on another.
std::uint32_t BlendOver(std::uint32_t destination, std::uint32_t source);

// Fills `rect` (within `clip` and the view) with a straight-alpha colour: opaque colours
// replace, translucent ones blend, alpha 0 leaves the pixels as they were.
void FillRect(const PixelView& view, const PixelRect& clip, const PixelRect& rect,
              std::uint32_t argb);
// Sets `rect` to fully transparent black, within the view.
void ClearRect(const PixelView& view, const PixelRect& rect);

// Stretches `source` of the picture onto `target`, within `clip`. Each target pixel is the
// average of the source area it covers, weighted by overlap, so shrunk pictures stay smooth and
// a picture drawn at its own size (or at a whole multiple) keeps its exact pixels.
// An opaque picture is copied; one with any translucent pixel is blended over the destination.
void DrawPicturePart(const PixelView& view, const PixelRect& clip, const ConstPixelView& picture,
                     bool pictureIsOpaque, const PixelRect& source, const PixelRect& target);

// System text drawing leaves alpha at 0 on the pixels it touches. Within `rect`, a pixel with
// alpha 0 whose colour is not black is such a drawing and becomes fully opaque; transparent
// black stays transparent.
void MakeUncoveredOpaque(const PixelView& view, const PixelRect& rect);
// Pure black text would be taken for uncovered background by the rule above; blue 1 keeps it.
std::uint32_t LayeredTextColour(std::uint32_t argb);

}  // namespace core
