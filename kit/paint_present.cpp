// The paint manager's presentation:
//  - invalidation: the dirty area, and the window's own repaint request
//  - Render: a frame of the tree into any 32-bit premultiplied surface
//  - the live window's frames: painting into the kept frame, shown through the window's device
//    context (opaque) or handed to the layered update (transparent); a layered window's first
//    frame is presented before the window is first shown
// Areas are kept in layout units; the window's repaint requests and the frame are in pixels.
#include "core/compositing.h"
#include "kit/control.h"
#include "kit/drawing_surface.h"
#include "kit/paint_manager.h"

namespace kit {

// ---------------------------------------------------------------------------------------------
// render

void CPaintManagerUI::Invalidate(const core::PixelRect& rect) {
  const core::PixelRect clipped =
      core::Intersect(rect, core::PixelRect{0, 0, clientSize_.cx, clientSize_.cy});
  if (clipped.IsEmpty()) return;
  dirty_ = core::Union(dirty_, clipped);
  // The system gathers invalidations into one WM_PAINT, after the input already queued.
  if (window_ != nullptr) {
    const core::PixelRect pixels = scale_.Rect(clipped);
    const RECT area{pixels.left, pixels.top, pixels.right, pixels.bottom};
    ::InvalidateRect(window_, &area, FALSE);
  }
}

void CPaintManagerUI::Render(DrawingSurface& surface, const core::PixelRect& area) {
  if (needLayout_) DoLayout();
  const core::PixelRect paint = core::Intersect(
      area, surface.Scale().Covering(core::PixelRect{0, 0, surface.Width(), surface.Height()}));
  dirty_ = core::PixelRect{};
  if (paint.IsEmpty()) return;
  surface.PushClip(paint);
  surface.Clear(paint);
  if (root_) root_->DoPaint(surface, paint);
  surface.PopClip();
  if (transparent_) surface.MakeUncoveredOpaque(paint);
}

std::uint32_t CPaintManagerUI::TextColourForDrawing(std::uint32_t argb) const {
  return transparent_ ? core::LayeredTextColour(argb) : argb;
}

// ---------------------------------------------------------------------------------------------
// frames of the live window

namespace {

class PaintScope {
 public:
  explicit PaintScope(HWND window) : window_(window) { ::BeginPaint(window_, &paint_); }
  ~PaintScope() { ::EndPaint(window_, &paint_); }
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;
  HDC Dc() const { return paint_.hdc; }
  // In pixels.
  core::PixelRect Area() const {
    return core::PixelRect{paint_.rcPaint.left, paint_.rcPaint.top, paint_.rcPaint.right,
                           paint_.rcPaint.bottom};
  }

 private:
  HWND window_;
  PAINTSTRUCT paint_{};
};

}  // namespace

void CPaintManagerUI::OnPaint() {
  core::PixelRect area;
  {
    PaintScope paint(window_);
    area = core::Union(dirty_, scale_.Covering(paint.Area()));
    if (!transparent_) {
      Present(area);
      // An opaque window shows the frame through its own device context.
      if (frame_.Width() > 0) {
        const core::PixelRect pixels = core::Intersect(
            scale_.Rect(area), core::PixelRect{0, 0, frame_.Width(), frame_.Height()});
        ::BitBlt(paint.Dc(), pixels.left, pixels.top, pixels.Width(), pixels.Height(),
                 frame_.Dc(), pixels.left, pixels.top, SRCCOPY);
      }
      return;
    }
  }
  Present(area);
}

void CPaintManagerUI::PresentBeforeShown() {
  // A window shown before it is layered is first put on the screen empty, and under Wine
  // turning it layered then replaces it with another window: the first one the user sees must
  // be the layered one, already holding its picture.
  if (!transparent_ || layered_) return;
  Present(core::PixelRect{0, 0, clientSize_.cx, clientSize_.cy});
  // The frame holds every pixel: the paint already asked for would only draw it all again.
  if (layered_) ::ValidateRect(window_, nullptr);
}

void CPaintManagerUI::Present(const core::PixelRect& requested) {
  const core::PixelRect whole{0, 0, clientSize_.cx, clientSize_.cy};
  if (whole.IsEmpty()) return;
  core::PixelRect area = core::Intersect(requested, whole);
  if (frame_.Width() != clientPixels_.cx || frame_.Height() != clientPixels_.cy ||
      frame_.Scale().Dpi() != scale_.Dpi()) {
    if (!CreateSurface(frame_)) return;
    area = whole;
  }
  if (transparent_ && !layered_) {
    const LONG_PTR extended = ::GetWindowLongPtrW(window_, GWL_EXSTYLE);
    ::SetWindowLongPtrW(window_, GWL_EXSTYLE, extended | WS_EX_LAYERED);
    layered_ = true;
    // A layered window shows nothing until its first update, which must hold every pixel.
    area = whole;
  }
  if (area.IsEmpty()) return;
  Render(frame_, area);
  if (transparent_) {
    RECT placed{};
    ::GetWindowRect(window_, &placed);
    POINT destination{placed.left, placed.top};
    // The frame's own size: the layered update sizes the window to it.
    SIZE size{frame_.Width(), frame_.Height()};
    POINT source{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    const core::PixelRect pixels =
        core::Intersect(scale_.Rect(area), core::PixelRect{0, 0, size.cx, size.cy});
    const RECT changed{pixels.left, pixels.top, pixels.right, pixels.bottom};
    UPDATELAYEREDWINDOWINFO update{};
    update.cbSize = sizeof update;
    update.pptDst = &destination;
    update.psize = &size;
    update.hdcSrc = frame_.Dc();
    update.pptSrc = &source;
    update.pblend = &blend;
    update.dwFlags = ULW_ALPHA;
    update.prcDirty = &changed;
    ::UpdateLayeredWindowIndirect(window_, &update);
  }
  ++frameCount_;
  lastFrameArea_ = area;
}

}  // namespace kit
