// Watchdog: a bound on a test step that would otherwise hang the test program under Wine.
// After its time it runs the rescue once, on its own thread, and says so; the rescue only posts,
// sets events or releases waits, so that the step ends and the test reports the failure.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <thread>
#include <utility>

#include "common/handles.h"

class Watchdog {
 public:
  Watchdog(DWORD milliseconds, std::function<void()> rescue)
      : stop_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    thread_ = std::thread([this, milliseconds, rescue = std::move(rescue)] {
      if (::WaitForSingleObject(stop_.Get(), milliseconds) == WAIT_TIMEOUT) {
        fired_ = true;
        rescue();
      }
    });
  }
  ~Watchdog() { Stop(); }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  // Ends the watch; true when the rescue had to run.
  bool Stop() {
    ::SetEvent(stop_.Get());
    if (thread_.joinable()) thread_.join();
    return fired_;
  }
  bool Fired() const { return fired_; }

 private:
  common::OwnedHandle stop_;
  std::atomic<bool> fired_{false};
  std::thread thread_;
};
