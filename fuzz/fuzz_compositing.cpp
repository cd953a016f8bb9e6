// Picture drawing reads and writes only inside the picture and the canvas, whatever the source,
// target and clip; a picture of one colour lands as exactly that colour at any scale.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/compositing.h"

namespace {

constexpr int kCanvasSide = 32;
constexpr int kMaxPictureSide = 16;

int Take(const std::uint8_t*& data, std::size_t& size) {
  std::int8_t value = 0;
  if (size >= 1) {
    std::memcpy(&value, data, 1);
    ++data;
    --size;
  }
  return value;
}

core::PixelRect TakeRect(const std::uint8_t*& data, std::size_t& size) {
  core::PixelRect rect;
  rect.left = Take(data, size);
  rect.top = Take(data, size);
  rect.right = Take(data, size);
  rect.bottom = Take(data, size);
  return rect;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int width = 1 + (Take(data, size) & 0xFF) % kMaxPictureSide;
  const int height = 1 + (Take(data, size) & 0xFF) % kMaxPictureSide;
  const bool uniform = (Take(data, size) & 1) != 0;
  const bool opaque = (Take(data, size) & 1) != 0;
  const core::PixelRect source = TakeRect(data, size);
  const core::PixelRect target = TakeRect(data, size);
  const core::PixelRect clip = TakeRect(data, size);

  // Exactly sized buffers, so that ASan sees any read or write past them.
  std::vector<std::uint32_t> picture(static_cast<std::size_t>(width) * height);
  for (std::uint32_t& pixel : picture) {
    std::uint32_t value = 0xFF00FF00u;
    if (!uniform && size >= 4) {
      std::memcpy(&value, data, 4);
      data += 4;
      size -= 4;
    }
    pixel = core::Premultiply(value);
  }
  std::vector<std::uint32_t> canvas(kCanvasSide * kCanvasSide, 0);
  const core::PixelView view{canvas.data(), kCanvasSide, kCanvasSide, kCanvasSide};
  core::DrawPicturePart(view, clip, core::ConstPixelView{picture.data(), width, height, width}, opaque,
                        source, target);
  if (uniform) {
    for (std::uint32_t pixel : canvas) {
      if (pixel != 0 && pixel != 0xFF00FF00u) __builtin_trap();
    }
  }
  return 0;
}
