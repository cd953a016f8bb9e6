// The icon a kit window shows in the taskbar and in Alt+Tab: an icon group of the kit's resource
// module, in the system's small and large sizes.
#pragma once

#include <windows.h>

namespace kit {

// The icon group the kit's windows take from their resource module unless they name another.
inline constexpr WORD kWindowIconResourceId = 1;

// Gives `window` both sizes of icon group `icon` of `module`; a size the module cannot supply
// leaves the window that size of the system's default. False when neither size was set.
bool SetWindowIcons(HWND window, HINSTANCE module, LPCWSTR icon);

}  // namespace kit
