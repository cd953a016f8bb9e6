// What the tests under Wine share for their own handles and for waiting on a window thread:
//  - the holders of common/ (handles, searches, modules, COM references), through one include
//  - PumpUntil: the thread's messages, run as the kit's loop runs them, until a condition holds
//  - DrainFindsQuit: the queue emptied as a bare loop would (no filters); whether a quit was in it
#pragma once

#include <windows.h>

#include <functional>

#include "common/com_ref.h"
#include "common/handles.h"
#include "kit/window_wnd.h"

namespace testsupport {

// How long a test waits for Wine to deliver input or paint before it gives up.
constexpr DWORD kSettleMilliseconds = 3000;
// A wait's slice: a message arriving ends it early.
constexpr DWORD kWaitSliceMilliseconds = 10;

namespace detail {

inline void Dispatch(const MSG& message) {
  if (!kit::OfferToPreTranslateFilters(message)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

inline bool TimedOut(DWORD start, DWORD timeout) { return ::GetTickCount() - start > timeout; }

}  // namespace detail

// Runs the thread's messages as the kit's loop would (each offered to the pre-translate filters
// first) until `done` holds; false when `timeout` passed first.
inline bool PumpUntil(const std::function<bool()>& done, DWORD timeout = kSettleMilliseconds) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) detail::Dispatch(message);
    if (done()) return true;
    if (detail::TimedOut(start, timeout)) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, kWaitSliceMilliseconds, QS_ALLINPUT);
  }
}

// Empties the queue, dispatching without the filters; true when a quit message was in it, its
// code in `quitCode`.
inline bool DrainFindsQuit(int* quitCode = nullptr) {
  MSG message = {};
  bool quit = false;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      quit = true;
      if (quitCode != nullptr) *quitCode = static_cast<int>(message.wParam);
    } else {
      ::DispatchMessageW(&message);
    }
  }
  return quit;
}

}  // namespace testsupport
