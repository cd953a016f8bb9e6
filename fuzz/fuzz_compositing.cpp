// Picture drawing reads and writes only inside the picture and the canvas, whatever the source,
// target and clip; a picture of one colour lands as exactly that colour at any scale; every
// drawing gives the pixels of the tap-by-tap stretch, and so does a part scaled once and drawn
// again at its own size.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/compositing.h"
#include "tests/reference/picture_stretch.h"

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
  std::uint32_t ground = 0;
  if ((Take(data, size) & 1) != 0) {
    ground = core::Premultiply(0x80000000u | (Take(data, size) & 0xFF) * 0x010101u);
  }
  core::UseStretchUnit((Take(data, size) & 1) != 0 ? core::StretchUnit::kPortable
                                                   : core::StretchUnit::kFastest);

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
  const core::ConstPixelView pictureView{picture.data(), width, height, width};
  std::vector<std::uint32_t> canvas(kCanvasSide * kCanvasSide, ground);
  const core::PixelView view{canvas.data(), kCanvasSide, kCanvasSide, kCanvasSide};
  core::DrawPicturePart(view, clip, pictureView, opaque, source, target);
  if (uniform && ground == 0) {
    for (std::uint32_t pixel : canvas) {
      if (pixel != 0 && pixel != 0xFF00FF00u) __builtin_trap();
    }
  }

  std::vector<std::uint32_t> expected(kCanvasSide * kCanvasSide, ground);
  const core::PixelView expectedView{expected.data(), kCanvasSide, kCanvasSide, kCanvasSide};
  reference::DrawPicturePart(expectedView, clip, pictureView, opaque, source, target);
  if (canvas != expected) __builtin_trap();

  // Kept parts are made for targets of any size the fuzzer's rectangles give, drawn afterwards
  // or while they are made.
  if (!target.IsEmpty()) {
    const int keptWidth = target.Width(), keptHeight = target.Height();
    std::vector<std::uint32_t> kept(static_cast<std::size_t>(keptWidth) * keptHeight);
    const core::PixelView keptView{kept.data(), keptWidth, keptHeight, keptWidth};
    std::vector<std::uint32_t> later(kCanvasSide * kCanvasSide, ground);
    const core::PixelView laterView{later.data(), kCanvasSide, kCanvasSide, kCanvasSide};
    if (core::ScalePicturePart(pictureView, source, keptWidth, keptHeight, keptView)) {
      core::DrawPicturePart(laterView, clip,
                            core::ConstPixelView{kept.data(), keptWidth, keptHeight, keptWidth},
                            opaque, core::PixelRect{0, 0, keptWidth, keptHeight}, target);
    }
    if (later != expected) __builtin_trap();

    std::vector<std::uint32_t> keptMeanwhile(kept.size());
    const core::PixelView keptMeanwhileView{keptMeanwhile.data(), keptWidth, keptHeight, keptWidth};
    std::vector<std::uint32_t> meanwhile(kCanvasSide * kCanvasSide, ground);
    const core::PartDrawing drawing{
        core::PixelView{meanwhile.data(), kCanvasSide, kCanvasSide, kCanvasSide}, clip, target,
        opaque};
    core::ScalePicturePart(pictureView, source, keptWidth, keptHeight, keptMeanwhileView, &drawing);
    if (meanwhile != expected || keptMeanwhile != kept) __builtin_trap();
  }
  return 0;
}
