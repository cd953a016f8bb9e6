#include "kit/window_icon.h"

namespace kit {

namespace {

// Shared icons belong to the system: they are never destroyed, so the window may keep them for
// as long as it lives and several windows may hold the same one.
HICON LoadSharedIcon(HINSTANCE module, LPCWSTR icon, int widthMetric, int heightMetric) {
  return static_cast<HICON>(::LoadImageW(module, icon, IMAGE_ICON, ::GetSystemMetrics(widthMetric),
                                         ::GetSystemMetrics(heightMetric), LR_SHARED));
}

}  // namespace

bool SetWindowIcons(HWND window, HINSTANCE module, LPCWSTR icon) {
  if (window == nullptr || module == nullptr || icon == nullptr) return false;
  bool set = false;
  if (const HICON smallIcon = LoadSharedIcon(module, icon, SM_CXSMICON, SM_CYSMICON)) {
    ::SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
    set = true;
  }
  if (const HICON bigIcon = LoadSharedIcon(module, icon, SM_CXICON, SM_CYICON)) {
    ::SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon));
    set = true;
  }
  return set;
}

}  // namespace kit
