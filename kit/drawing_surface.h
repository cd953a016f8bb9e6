// The one place controls draw through: a 32-bit premultiplied bitmap with a clip stack, colour
// fills, picture parts and system-drawn text. Tests render into it and read its pixels.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/compositing.h"
#include "core/placement.h"
#include "kit/picture.h"

namespace kit {

class DrawingSurface {
 public:
  // Deep enough for the nesting of any layout; pushes beyond it only narrow nothing.
  static constexpr std::size_t kMaxClipDepth = 32;

  DrawingSurface() = default;
  ~DrawingSurface();
  DrawingSurface(const DrawingSurface&) = delete;
  DrawingSurface& operator=(const DrawingSurface&) = delete;

  // A top-down bitmap of this size, fully transparent; false when the system refuses one.
  bool Create(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  HDC Dc() const { return dc_; }
  HBITMAP Bitmap() const { return bitmap_; }
  // The pixels, with any pending system drawing finished first.
  core::PixelView Pixels();
  std::uint32_t PixelAt(int x, int y);

  // Every drawing below stays inside the innermost clip.
  void PushClip(const core::PixelRect& rect);
  void PopClip();
  core::PixelRect Clip() const;

  void Clear(const core::PixelRect& rect);
  void Fill(const core::PixelRect& rect, std::uint32_t argb);
  void DrawPicturePart(const Picture& picture, const core::PixelRect& source,
                       const core::PixelRect& target);
  // Text in `rect` with DrawTextW `format` flags; the colour's alpha is not used.
  void DrawText(std::wstring_view text, const core::PixelRect& rect, HFONT font,
                std::uint32_t argb, UINT format);
  // Width and height of one line of text in `font`.
  SIZE MeasureText(std::wstring_view text, HFONT font);

 private:
  void Release();

  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previousBitmap_ = nullptr;
  std::uint32_t* bits_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  std::vector<core::PixelRect> clips_;
};

}  // namespace kit
