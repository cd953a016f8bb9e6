// The message run of the window tests: the thread's messages handled as the kit's loop handles
// them (pre-translate filters first) until a condition holds or time runs out.
#pragma once

#include <windows.h>

#include <functional>

#include "kit/window_wnd.h"

namespace windowtest {

// How long a test waits for Wine to deliver input or paint before it gives up.
inline constexpr DWORD kSettleMilliseconds = 3000;

inline bool PumpUntil(const std::function<bool()>& done, DWORD timeout = kSettleMilliseconds) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (!kit::OfferToPreTranslateFilters(message)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
      }
    }
    if (done()) return true;
    if (::GetTickCount() - start > timeout) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

inline void Pump(DWORD milliseconds) {
  PumpUntil([] { return false; }, milliseconds);
}

}  // namespace windowtest
