#include "kit/drawing_surface.h"

namespace kit {

namespace {

// Restores a device context's state when the drawing call that changed it is done.
class SavedDcState {
 public:
  // SaveDC returns 0 on failure; the destructor then restores nothing.
  explicit SavedDcState(HDC dc) : dc_(dc), saved_(::SaveDC(dc)) {}
  ~SavedDcState() {
    if (saved_ != 0) ::RestoreDC(dc_, saved_);
  }
  SavedDcState(const SavedDcState&) = delete;
  SavedDcState& operator=(const SavedDcState&) = delete;

 private:
  HDC dc_;
  int saved_;
};

// COLORREF holds red in its low byte, so 0xFF112233 becomes 0x00332211; the alpha is dropped.
COLORREF ToColorRef(std::uint32_t argb) {
  return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

}  // namespace

DrawingSurface::~DrawingSurface() { Release(); }

void DrawingSurface::Release() {
  if (dc_ != nullptr) {
    // A bitmap still selected into a context cannot be deleted, so the original one goes back
    // first.
    if (previousBitmap_ != nullptr) ::SelectObject(dc_, previousBitmap_);
    ::DeleteDC(dc_);
  }
  if (bitmap_ != nullptr) ::DeleteObject(bitmap_);
  dc_ = nullptr;
  bitmap_ = nullptr;
  previousBitmap_ = nullptr;
  bits_ = nullptr;
  width_ = height_ = 0;
  clips_.clear();
}

bool DrawingSurface::Create(int width, int height, int dpi) {
  Release();
  scale_ = core::DisplayScale(dpi);
  if (width <= 0 || height <= 0) return false;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down, so row 0 is the top of the window
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_ = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap_ == nullptr) return false;
  dc_ = ::CreateCompatibleDC(nullptr);
  if (dc_ == nullptr) {
    Release();
    return false;
  }
  previousBitmap_ = ::SelectObject(dc_, bitmap_);
  bits_ = static_cast<std::uint32_t*>(bits);
  width_ = width;
  height_ = height;
  ::SetBkMode(dc_, TRANSPARENT);
  core::ClearRect(Pixels(), core::PixelRect{0, 0, width, height});
  return true;
}

core::PixelView DrawingSurface::Pixels() {
  ::GdiFlush();
  // The last value is the row stride in pixels; 32-bit rows need no padding, so it equals the
  // width.
  return core::PixelView{bits_, width_, height_, width_};
}

std::uint32_t DrawingSurface::PixelAt(int x, int y) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return Pixels().Row(y)[x];
}

void DrawingSurface::PushClip(const core::PixelRect& rect) {
  const core::PixelRect narrowed = core::Intersect(Clip(), ToPixels(rect));
  if (clips_.size() < kMaxClipDepth) {
    clips_.push_back(narrowed);
  } else {
    clips_.push_back(Clip());
  }
}

void DrawingSurface::PopClip() {
  if (!clips_.empty()) clips_.pop_back();
}

core::PixelRect DrawingSurface::Clip() const {
  return clips_.empty() ? core::PixelRect{0, 0, width_, height_} : clips_.back();
}

void DrawingSurface::Clear(const core::PixelRect& rect) {
  core::ClearRect(Pixels(), core::Intersect(ToPixels(rect), Clip()));
}

void DrawingSurface::Fill(const core::PixelRect& rect, std::uint32_t argb) {
  core::FillRect(Pixels(), Clip(), ToPixels(rect), argb);
}

void DrawingSurface::DrawPicturePart(const Picture& picture, const core::PixelRect& source,
                                     const core::PixelRect& target) {
  core::DrawPicturePart(Pixels(), Clip(), picture.View(), picture.opaque, source, ToPixels(target));
}

void DrawingSurface::MakeUncoveredOpaque(const core::PixelRect& rect) {
  core::MakeUncoveredOpaque(Pixels(), ToPixels(rect));
}

void DrawingSurface::DrawText(std::wstring_view text, const core::PixelRect& rect, HFONT font,
                              std::uint32_t argb, UINT format) {
  DrawTextInPixels(text, ToPixels(rect), font, argb, format);
}

void DrawingSurface::DrawTextInPixels(std::wstring_view text, const core::PixelRect& rect,
                                      HFONT font, std::uint32_t argb, UINT format) {
  const core::PixelRect visible = core::Intersect(rect, Clip());
  if (text.empty() || visible.IsEmpty() || dc_ == nullptr) return;
  SavedDcState saved(dc_);
  ::IntersectClipRect(dc_, visible.left, visible.top, visible.right, visible.bottom);
  ::SelectObject(dc_, font);
  ::SetTextColor(dc_, ToColorRef(argb));
  ::SetBkMode(dc_, TRANSPARENT);
  RECT box{rect.left, rect.top, rect.right, rect.bottom};
  // Only DT_MODIFYSTRING writes to the text, and the kit never asks for it: no copy per frame.
  ::DrawTextW(dc_, text.data(), static_cast<int>(text.size()), &box, format & ~UINT{DT_MODIFYSTRING});
}

SIZE DrawingSurface::MeasureText(std::wstring_view text, HFONT font) {
  SIZE size{};
  if (dc_ == nullptr) return size;
  SavedDcState saved(dc_);
  ::SelectObject(dc_, font);
  ::GetTextExtentPoint32W(dc_, text.data(), static_cast<int>(text.size()), &size);
  return size;
}

}  // namespace kit
