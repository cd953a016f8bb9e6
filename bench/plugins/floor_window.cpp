// The launch benchmark's floor, a test-only plug-in never shipped: Show puts one layered window
// of one colour, the install window's size and title, on the screen as the module puts its
// window (layered with its frame before it is shown, centred, topmost) and runs its messages
// until the window is closed. Nothing else: no skin, no layout, no text.
#include <windows.h>

#include "plugin/host.h"

namespace {

constexpr int kWidth = 520;
constexpr int kHeight = 391;
constexpr DWORD kColour = 0xFF2F6FD0;  // premultiplied BGRA, opaque

// The window's one frame: a memory device context holding a top-down 32-bit bitmap of one
// colour, released together.
class Frame {
 public:
  Frame() : dc_(::CreateCompatibleDC(nullptr)) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kWidth;
    info.bmiHeader.biHeight = -kHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bitmap_ = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dc_ == nullptr || bitmap_ == nullptr) return;
    auto* pixels = static_cast<DWORD*>(bits);
    for (int i = 0; i < kWidth * kHeight; ++i) pixels[i] = kColour;
    previous_ = ::SelectObject(dc_, bitmap_);
  }
  ~Frame() {
    if (previous_ != nullptr) ::SelectObject(dc_, previous_);
    if (bitmap_ != nullptr) ::DeleteObject(bitmap_);
    if (dc_ != nullptr) ::DeleteDC(dc_);
  }
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;
  HDC Dc() const { return previous_ != nullptr ? dc_ : nullptr; }

 private:
  HDC dc_;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) ::PostQuitMessage(0);
  return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

PLUGIN_EXPORT(Show) {
  const HINSTANCE instance = ::GetModuleHandleW(L"floor_window.dll");
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = WindowProcedure;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = L"VoVavizoBenchFloor";
  ::RegisterClassW(&windowClass);
  RECT work{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  POINT at{work.left + (work.right - work.left - kWidth) / 2,
           work.top + (work.bottom - work.top - kHeight) / 2};
  const HWND window = ::CreateWindowExW(WS_EX_LAYERED | WS_EX_TOPMOST, windowClass.lpszClassName,
                                        L"安装程序", WS_POPUP, at.x, at.y, kWidth, kHeight,
                                        nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return;
  const Frame frame;
  if (frame.Dc() != nullptr) {
    SIZE size{kWidth, kHeight};
    POINT origin{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::UpdateLayeredWindow(window, nullptr, &at, &size, frame.Dc(), &origin, 0, &blend, ULW_ALPHA);
  }
  ::ShowWindow(window, SW_SHOWNORMAL);
  MSG message{};
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}
