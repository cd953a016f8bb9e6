// The one place controls draw through: a 32-bit premultiplied bitmap with a clip stack, colour
// fills, picture parts and system-drawn text. Tests render into it and read its pixels.
//
// Controls speak in layout units; the surface maps every rectangle it is given (clips, fills,
// picture targets, text boxes) to its pixels with the display scale it was made for, so a window
// on a 150 % screen is drawn at 1.5 times the size with no control knowing. At 96 DPI the
// mapping is the identity.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/compositing.h"
#include "core/display_scale.h"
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

  // A top-down bitmap of `width` x `height` pixels, fully transparent, drawn on at `dpi`; false
  // when the system refuses one.
  bool Create(int width, int height, int dpi = core::kLayoutDpi);
  // In pixels, as everything below that reads pixels.
  int Width() const { return width_; }
  int Height() const { return height_; }
  const core::DisplayScale& Scale() const { return scale_; }
  core::PixelRect ToPixels(const core::PixelRect& rect) const { return scale_.Rect(rect); }
  HDC Dc() const { return dc_; }
  HBITMAP Bitmap() const { return bitmap_; }
  // The pixels, with any pending system drawing finished first.
  core::PixelView Pixels();
  std::uint32_t PixelAt(int x, int y);

  // Every drawing below stays inside the innermost clip. Rectangles in layout units.
  void PushClip(const core::PixelRect& rect);
  void PopClip();
  // The innermost clip in pixels.
  core::PixelRect Clip() const;

  void Clear(const core::PixelRect& rect);
  void Fill(const core::PixelRect& rect, std::uint32_t argb);
  // `source` in the picture's own pixels, `target` in layout units.
  void DrawPicturePart(const Picture& picture, const core::PixelRect& source,
                       const core::PixelRect& target);
  // Text in `rect` with DrawTextW `format` flags; the colour's alpha is not used. The font is
  // made for the surface's scale (the paint manager's fonts are), so the text is drawn sharp.
  void DrawText(std::wstring_view text, const core::PixelRect& rect, HFONT font,
                std::uint32_t argb, UINT format);
  // The same in a rectangle of pixels, for text laid out by measuring (marked-up runs).
  void DrawTextInPixels(std::wstring_view text, const core::PixelRect& pixels, HFONT font,
                        std::uint32_t argb, UINT format);
  // Width and height of one line of text in `font`, in pixels.
  SIZE MeasureText(std::wstring_view text, HFONT font);
  // Drawing without alpha (system text) within `rect` made opaque; see core::MakeUncoveredOpaque.
  void MakeUncoveredOpaque(const core::PixelRect& rect);

 private:
  void Release();

  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previousBitmap_ = nullptr;
  std::uint32_t* bits_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  core::DisplayScale scale_;
  // In pixels.
  std::vector<core::PixelRect> clips_;
};

}  // namespace kit
