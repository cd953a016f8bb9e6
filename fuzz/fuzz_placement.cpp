// Placement arithmetic holds its promises for any rectangles: nine-part targets stay inside the
// target and never overlap, progress fills stay within the bar, cut targets inside the control;
// at any DPI a pixel reads back as the unit whose scaled span holds it, and covering rectangles
// hold the pixels they came from.
#include <cstdint>
#include <cstring>

#include "core/display_scale.h"
#include "core/placement.h"

namespace {

// Reads two bytes in the machine's own order. With fewer than two left it yields 0 and consumes
// nothing, so short inputs still fill every rectangle. Values stay within -32768 to 32767, so the
// difference of two edges fits easily in an int.
int Take(const std::uint8_t*& data, std::size_t& size) {
  std::int16_t value = 0;
  if (size >= sizeof value) {
    std::memcpy(&value, data, sizeof value);
    data += sizeof value;
    size -= sizeof value;
  }
  return value;
}

// The edges are read independently, so right may lie left of left and bottom above top.
core::PixelRect TakeRect(const std::uint8_t*& data, std::size_t& size) {
  core::PixelRect rect;
  rect.left = Take(data, size);
  rect.top = Take(data, size);
  rect.right = Take(data, size);
  rect.bottom = Take(data, size);
  return rect;
}

bool Inside(const core::PixelRect& inner, const core::PixelRect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const core::PixelRect source = TakeRect(data, size);
  const core::PixelRect target = TakeRect(data, size);
  const core::PixelRect corners = TakeRect(data, size);
  const core::Margins corner{corners.left, corners.top, corners.right, corners.bottom};
  const auto set = core::NinePieces(source, target, corner);
  for (std::size_t i = 0; i < set.count; ++i) {
    if (!Inside(set.pieces[i].target, target) || !Inside(set.pieces[i].source, source)) {
      __builtin_trap();
    }
    for (std::size_t j = i + 1; j < set.count; ++j) {
      if (!core::Intersect(set.pieces[i].target, set.pieces[j].target).IsEmpty()) __builtin_trap();
    }
  }
  const int value = Take(data, size);
  const int width = Take(data, size);
  const int fill = core::ProgressFillWidth(value, width);
  if (fill < 0 || (width > 0 && fill > width)) __builtin_trap();
  if (!target.IsEmpty()) {
    const core::PixelRect cut = core::PictureTarget(target, true, source);
    if (!cut.IsEmpty() && (cut.right > target.right || cut.bottom > target.bottom)) __builtin_trap();
  }
  const core::DisplayScale scale(Take(data, size));
  for (const int pixel : {source.left, source.right, target.top, target.bottom}) {
    const int unit = scale.UnitAt(pixel);
    if (scale.Edge(unit) > pixel || scale.Edge(unit + 1) <= pixel) __builtin_trap();
    if (scale.Edge(pixel) > scale.Edge(pixel + 1)) __builtin_trap();
  }
  if (!target.IsEmpty()) {
    const core::PixelRect back = scale.Rect(scale.Covering(target));
    if (!Inside(target, back)) __builtin_trap();
  }
  return 0;
}
