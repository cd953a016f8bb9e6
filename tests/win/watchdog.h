// Watchdog: a bound on a test step that would otherwise hang the test program under Wine.
// After its time it runs the rescue once, on its own thread, and says so; the rescue only posts,
// sets events or releases waits, so that the step ends and the test reports the failure. When
// even the rescue does not let the step reach the watchdog's end within a grace period, the
// process ends with kHungExitCode and a line naming the test.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "common/handles.h"

class Watchdog {
 public:
  static constexpr DWORD kGraceMs = 10000;
  static constexpr UINT kHungExitCode = 98;

  // A null rescue only marks the watchdog fired and keeps the grace period.
  Watchdog(DWORD milliseconds, std::function<void()> rescue)
      : stop_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "?";
    thread_ = std::thread([this, milliseconds, rescue = std::move(rescue), name = std::move(name)] {
      if (::WaitForSingleObject(stop_.Get(), milliseconds) != WAIT_TIMEOUT) return;
      fired_ = true;
      if (rescue) rescue();
      if (::WaitForSingleObject(stop_.Get(), kGraceMs) != WAIT_TIMEOUT) return;
      std::fprintf(stderr, "watchdog: %s hung and did not recover\n", name.c_str());
      std::fflush(stderr);
      ::TerminateProcess(::GetCurrentProcess(), kHungExitCode);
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
