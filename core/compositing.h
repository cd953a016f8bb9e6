// Pixel work of the window kit on 32-bit premultiplied BGRA pixels (0xAARRGGBB in memory order
// B, G, R, A), with no system drawing involved:
//  - PixelView: a window onto someone else's pixels
//  - Premultiply, FillRect, ClearRect: colour fills, clipped
//  - DrawPicturePart: one part of a picture stretched onto a target, copied or blended
//  - ScalePicturePart: the stretched pixels alone, to keep and draw again at their own size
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

// Where a part being scaled is drawn at the same time: `target` (of the scaled size) on `view`,
// within `clip`, copied or blended as DrawPicturePart would.
struct PartDrawing {
  PixelView view;
  PixelRect clip;
  PixelRect target;
  bool pictureIsOpaque = false;
};

// The pixels DrawPicturePart computes for `source` stretched onto a `width` x `height` target,
// before it copies or blends them, written to the top-left of `out`. Drawn at their own size with
// the picture's opacity they give exactly what DrawPicturePart gives for any target of that size;
// with `alsoDraw` that drawing is done in the same pass. False, with nothing written, when the
// source is empty or not inside the picture, the size is not positive, `out` is smaller or
// `alsoDraw`'s target is not of that size.
bool ScalePicturePart(const ConstPixelView& picture, const PixelRect& source, int width, int height,
                      const PixelView& out, const PartDrawing* alsoDraw = nullptr);

// Stretches take the sums with the processor's SSE2 unit where it has one and the part's weights
// fit it, otherwise in plain integer arithmetic; both give the same pixels. Tests hold the two
// to each other through this switch.
enum class StretchUnit { kFastest, kPortable };
void UseStretchUnit(StretchUnit unit);

// System text drawing leaves alpha at 0 on the pixels it touches. Within `rect`, a pixel with
// alpha 0 whose colour is not black is such a drawing and becomes fully opaque; transparent
// black stays transparent.
void MakeUncoveredOpaque(const PixelView& view, const PixelRect& rect);
// Pure black text would be taken for uncovered background by the rule above; blue 1 keeps it.
std::uint32_t LayeredTextColour(std::uint32_t argb);

}  // namespace core
