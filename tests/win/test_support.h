// What the tests under Wine share for their own handles and for waiting on a window thread:
//  - the holders of common/ (handles, searches, modules, COM references), through one include
//  - PumpUntil: the thread's messages, run as the kit's loop runs them, until a condition holds
//  - synthetic input through the system's input queue: keys, the button, the pointer, and
//    PumpUntilPointerIn: until a given window has been told of the pointer at a point
//  - SettlePosted: until every message posted to the thread so far, and every one those posted
//    while they were handled, has been handled
//  - SettleInput: until the synthetic input sent so far has been handled, by a marker key sent
//    behind it
//  - DrainFindsQuit: the queue emptied as a bare loop would (no filters); whether a quit was in it
//  - Event: a manual-reset event one thread sets and another waits for
// Every wait is bounded, and none waits for a fixed time: a test that expects nothing to happen
// waits for a marker behind what it did, so that its verdict does not hang on the machine's load.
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
// Posted to the thread itself behind what is to settle; the kit uses no thread messages.
constexpr UINT kPostedMarker = WM_APP + 0x3E7;
// A key no control and no filter of the kit acts on, sent behind input that is to settle.
constexpr WORD kInputMarkerKey = VK_F24;

namespace detail {

inline void Dispatch(const MSG& message) {
  if (!kit::OfferToPreTranslateFilters(message)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

inline bool TimedOut(DWORD start, DWORD timeout) { return ::GetTickCount() - start > timeout; }

// What a wait does with a message it takes: handles it, takes it unhandled, ends on it taken
// unhandled, or ends once it is handled.
enum class Verdict { kHandle, kSwallow, kEnd, kHandleAndEnd };

// Runs the thread's messages, each judged by `judge` first, until it answers kEnd or
// kHandleAndEnd for one. False when `timeout` (counted from `start`) passed first. `handled`
// counts what was handled before the end.
template <typename Judge>
bool RunUntilEnd(Judge judge, DWORD start, DWORD timeout, int* handled) {
  for (;;) {
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      const Verdict verdict = judge(message);
      if (verdict == Verdict::kEnd) return true;
      if (verdict == Verdict::kSwallow) continue;
      Dispatch(message);
      if (verdict == Verdict::kHandleAndEnd) return true;
      if (handled != nullptr) ++*handled;
    }
    if (TimedOut(start, timeout)) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, kWaitSliceMilliseconds, QS_ALLINPUT);
  }
}

inline void SendPointerTo(POINT screen) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = static_cast<LONG>(screen.x * 65535 / (::GetSystemMetrics(SM_CXSCREEN) - 1));
  input.mi.dy = static_cast<LONG>(screen.y * 65535 / (::GetSystemMetrics(SM_CYSCREEN) - 1));
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  ::SendInput(1, &input, sizeof input);
}

}  // namespace detail

// --- waiting for a condition

// Runs the thread's messages as the kit's loop would (each offered to the pre-translate filters
// first) until `done` holds; false when `timeout` passed first. A quit message is not acted on:
// it is noted in `quitSeen`, when given.
inline bool PumpUntil(const std::function<bool()>& done, DWORD timeout = kSettleMilliseconds,
                      bool* quitSeen = nullptr) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        if (quitSeen != nullptr) *quitSeen = true;
        continue;
      }
      detail::Dispatch(message);
    }
    if (done()) return true;
    if (detail::TimedOut(start, timeout)) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, kWaitSliceMilliseconds, QS_ALLINPUT);
  }
}

// --- synthetic input

inline void Key(WORD key, bool down) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  ::SendInput(1, &input, sizeof input);
}

inline void Stroke(WORD key, bool shift = false) {
  if (shift) Key(VK_SHIFT, true);
  Key(key, true);
  Key(key, false);
  if (shift) Key(VK_SHIFT, false);
}

inline void PressButton(bool down) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
  ::SendInput(1, &input, sizeof input);
}

// Moves the pointer to a screen point; from beside it first when it is there already, so that
// the move is always reported.
inline void MovePointer(POINT screen) {
  POINT now{};
  if (::GetCursorPos(&now) && now.x == screen.x && now.y == screen.y) {
    detail::SendPointerTo(POINT{screen.x > 0 ? screen.x - 1 : screen.x + 1, screen.y});
  }
  detail::SendPointerTo(screen);
}

// Runs the thread's messages until `window` has handled a pointer move at `screen`. Which window
// lies under the pointer is the window system's to say: under Wine the X server says it (it
// knows a layered window's see-through pixels), and until its word is in, Wine routes pointer
// input to the window it knew before. False when `window` was not told within `timeout`.
inline bool PumpUntilPointerIn(HWND window, POINT screen, DWORD timeout = kSettleMilliseconds) {
  const auto judge = [window, screen](const MSG& message) {
    const bool move = message.message == WM_MOUSEMOVE || message.message == WM_NCMOUSEMOVE;
    return move && message.hwnd == window && message.pt.x == screen.x && message.pt.y == screen.y
               ? detail::Verdict::kHandleAndEnd
               : detail::Verdict::kHandle;
  };
  return detail::RunUntilEnd(judge, ::GetTickCount(), timeout, nullptr);
}

// --- waiting for markers

// Posted messages come out in the order they were posted and before input, paint and timers:
// a marker posted now comes out once everything posted before it has been handled. Handling
// may post more (a key-down's character, a close), so rounds repeat until one meets nothing
// but its marker. False on timeout.
inline bool SettlePosted(DWORD timeout = kSettleMilliseconds) {
  const DWORD start = ::GetTickCount();
  for (WPARAM round = 1;; ++round) {
    if (!::PostThreadMessageW(::GetCurrentThreadId(), kPostedMarker, round, 0)) return false;
    const auto judge = [round](const MSG& message) {
      if (message.hwnd != nullptr || message.message != kPostedMarker) {
        return detail::Verdict::kHandle;
      }
      // A marker of a round given up on is only swallowed.
      return message.wParam == round ? detail::Verdict::kEnd : detail::Verdict::kSwallow;
    };
    int handled = 0;
    if (!detail::RunUntilEnd(judge, start, timeout, &handled)) return false;
    if (handled == 0) return true;
  }
}

// Input reaches a thread's queue in the order it was sent: a marker key sent now comes out
// once the input sent before it has been handled; then what that handling posted settles too.
// The marker goes where keys go, so a window of this thread must have the keyboard focus.
// False on timeout.
inline bool SettleInput(DWORD timeout = kSettleMilliseconds) {
  const DWORD start = ::GetTickCount();
  Key(kInputMarkerKey, true);
  Key(kInputMarkerKey, false);
  // Both halves of the marker are taken unhandled, so that no control ever sees it.
  const auto judge = [](const MSG& message) {
    if (message.wParam != kInputMarkerKey) return detail::Verdict::kHandle;
    if (message.message == WM_KEYUP) return detail::Verdict::kEnd;
    return message.message == WM_KEYDOWN ? detail::Verdict::kSwallow : detail::Verdict::kHandle;
  };
  if (!detail::RunUntilEnd(judge, start, timeout, nullptr)) return false;
  const DWORD spent = ::GetTickCount() - start;
  return SettlePosted(spent < timeout ? timeout - spent : 0);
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

// --- between threads

// A manual-reset event, unset at first.
class Event {
 public:
  void Set() { ::SetEvent(handle_.Get()); }
  bool IsSet() const { return Wait(0); }
  bool Wait(DWORD milliseconds) const {
    return ::WaitForSingleObject(handle_.Get(), milliseconds) == WAIT_OBJECT_0;
  }

 private:
  common::OwnedHandle handle_{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

}  // namespace testsupport
