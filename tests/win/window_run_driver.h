// Drives a main window of the module from a test while an export's message run is going:
//  - WindowThreadSteps: steps run on the window thread by a thread timer, each until it says
//    it is done, with a deadline that ends the window
//  - WindowThreadProbe: lets a worker (a script function of the fake host) look at the window's
//    controls on the window thread and wait until they show what it expects
//  - input posted to a window as the system would deliver it
//  - FindOwnedWindow: a message box or dialog over the window
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tests/win/test_support.h"

namespace rundriver {

// ---- steps on the window thread

class WindowThreadSteps {
 public:
  using Step = std::function<bool()>;
  static constexpr UINT kTickMilliseconds = 15;

  // `onDeadline` runs once on the window thread when the steps are not done in time; it must
  // end the run (destroy the window, say).
  WindowThreadSteps(std::vector<Step> steps, DWORD deadlineMilliseconds, std::function<void()> onDeadline)
      : steps_(std::move(steps)),
        deadline_(std::chrono::steady_clock::now() + std::chrono::milliseconds(deadlineMilliseconds)),
        onDeadline_(std::move(onDeadline)) {
    Current() = this;
    timer_ = ::SetTimer(nullptr, 0, kTickMilliseconds, &WindowThreadSteps::Tick);
  }
  ~WindowThreadSteps() {
    ::KillTimer(nullptr, timer_);
    Current() = nullptr;
  }
  WindowThreadSteps(const WindowThreadSteps&) = delete;
  WindowThreadSteps& operator=(const WindowThreadSteps&) = delete;

  bool AllDone() const { return next_ >= steps_.size(); }
  std::size_t StepsDone() const { return next_; }
  bool DeadlinePassed() const { return deadlinePassed_; }

 private:
  static WindowThreadSteps*& Current() {
    static WindowThreadSteps* current = nullptr;
    return current;
  }
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    WindowThreadSteps* self = Current();
    if (self == nullptr || self->running_) return;
    // A step may run a modal loop (a click that opens a message box) that ticks again inside.
    self->running_ = true;
    if (!self->AllDone() && self->steps_[self->next_]()) ++self->next_;
    self->running_ = false;
    if (!self->deadlinePassed_ && std::chrono::steady_clock::now() > self->deadline_) {
      self->deadlinePassed_ = true;
      ADD_FAILURE() << "the window's steps were not done in time; " << self->next_ << " of "
                    << self->steps_.size() << " done";
      if (self->onDeadline_) self->onDeadline_();
    }
  }

  std::vector<Step> steps_;
  std::size_t next_ = 0;
  std::chrono::steady_clock::time_point deadline_;
  std::function<void()> onDeadline_;
  UINT_PTR timer_ = 0;
  bool running_ = false;
  bool deadlinePassed_ = false;
};

// A step that waits until `condition` holds.
inline WindowThreadSteps::Step Until(std::function<bool()> condition) { return condition; }
// A step that acts once.
inline WindowThreadSteps::Step Do(std::function<void()> action) {
  return [action] {
    action();
    return true;
  };
}
// A step that lets `milliseconds` pass (for "nothing happens" checks).
inline WindowThreadSteps::Step Pause(DWORD milliseconds) {
  auto until = std::make_shared<std::chrono::steady_clock::time_point>();
  auto started = std::make_shared<bool>(false);
  return [=] {
    if (!*started) {
      *started = true;
      *until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    }
    return std::chrono::steady_clock::now() >= *until;
  };
}

// ---- a worker looking at the window

class WindowThreadProbe {
 public:
  static constexpr UINT kCheckMessage = WM_APP + 0x321;
  static constexpr DWORD kRetryMilliseconds = 10;

  // Made on the window thread, before the run.
  WindowThreadProbe() {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = &WindowThreadProbe::Procedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"VoVavizoTestProbe";
    ::RegisterClassW(&windowClass);
    window_ = ::CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                windowClass.hInstance, nullptr);
  }
  ~WindowThreadProbe() {
    if (window_ != nullptr) ::DestroyWindow(window_);
  }
  WindowThreadProbe(const WindowThreadProbe&) = delete;
  WindowThreadProbe& operator=(const WindowThreadProbe&) = delete;

  // From any other thread: runs `check` on the window thread, again and again, until it holds
  // or `timeoutMilliseconds` have passed. Each check is posted behind what the window's queue
  // already holds, so a change posted before the call has been carried out when it is seen.
  bool Await(std::function<bool()> check, DWORD timeoutMilliseconds = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    do {
      if (RunOnce(check, deadline)) return true;
      ::Sleep(kRetryMilliseconds);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
  }

 private:
  struct Task {
    std::mutex mutex;
    std::function<bool()> check;
    bool cancelled = false;
    bool result = false;
    HANDLE done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ~Task() { ::CloseHandle(done); }
  };

  bool RunOnce(const std::function<bool()>& check, std::chrono::steady_clock::time_point deadline) {
    auto task = std::make_shared<Task>();
    task->check = check;
    auto* held = new std::shared_ptr<Task>(task);
    if (!::PostMessageW(window_, kCheckMessage, 0, reinterpret_cast<LPARAM>(held))) {
      delete held;
      return false;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    const DWORD wait = left.count() > 0 ? static_cast<DWORD>(left.count()) : 0;
    if (::WaitForSingleObject(task->done, wait) == WAIT_OBJECT_0) return task->result;
    // The check must not run once this thread has stopped waiting for it.
    std::lock_guard<std::mutex> lock(task->mutex);
    task->cancelled = true;
    return task->result;
  }

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kCheckMessage) return ::DefWindowProcW(window, message, wParam, lParam);
    std::unique_ptr<std::shared_ptr<Task>> held(reinterpret_cast<std::shared_ptr<Task>*>(lParam));
    Task& task = **held;
    std::lock_guard<std::mutex> lock(task.mutex);
    if (!task.cancelled) {
      task.result = task.check();
      ::SetEvent(task.done);
    }
    return 0;
  }

  HWND window_ = nullptr;
};

// ---- input

inline LPARAM PointParam(POINT point) { return MAKELPARAM(point.x, point.y); }

inline void PostClick(HWND window, POINT client) {
  ::PostMessageW(window, WM_MOUSEMOVE, 0, PointParam(client));
  ::PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, PointParam(client));
  ::PostMessageW(window, WM_LBUTTONUP, 0, PointParam(client));
}

inline void PostKey(HWND window, UINT key) {
  ::PostMessageW(window, WM_KEYDOWN, key, 1);
  ::PostMessageW(window, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
}

// Key data with the context bit: Alt is held. The default handling turns it into SC_CLOSE.
inline void PostAltF4(HWND window) { ::PostMessageW(window, WM_SYSKEYDOWN, VK_F4, static_cast<LPARAM>(0x20000001u)); }

inline void PostSystemClose(HWND window) { ::PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0); }

// ---- windows over the window

using WindowVisitor = std::function<bool(HWND)>;

inline BOOL CALLBACK VisitWindow(HWND window, LPARAM visitor) {
  return (*reinterpret_cast<const WindowVisitor*>(visitor))(window) ? TRUE : FALSE;
}

// Calls `visit` for each top-level window of this thread until it answers false.
inline void ForEachThreadWindow(const WindowVisitor& visit) {
  ::EnumThreadWindows(::GetCurrentThreadId(), &VisitWindow, reinterpret_cast<LPARAM>(&visit));
}

inline void ForEachChildWindow(HWND parent, const WindowVisitor& visit) {
  ::EnumChildWindows(parent, &VisitWindow, reinterpret_cast<LPARAM>(&visit));
}

inline std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  return name;
}

// A visible top-level window of this thread of that class, owned by `owner`; null when none.
inline HWND FindOwnedWindow(HWND owner, const wchar_t* className) {
  HWND found = nullptr;
  ForEachThreadWindow([&](HWND window) {
    if (ClassOf(window) == className && ::GetWindow(window, GW_OWNER) == owner && ::IsWindowVisible(window) != FALSE) {
      found = window;
      return false;
    }
    return true;
  });
  return found;
}

}  // namespace rundriver
