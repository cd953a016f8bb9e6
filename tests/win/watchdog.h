// A watchdog for window tests: under Wine a fault between two threads shows as a hang.
//
// When the time runs out the rescue runs on the watchdog's thread (it should end the window's
// run, for example by posting a close) and Fired() turns true, so the test fails instead of
// hanging. When even the rescue does not let the test reach the watchdog's end in a grace
// period, the process ends with kHungExitCode and a line naming the test.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

class Watchdog {
 public:
  static constexpr DWORD kGraceMs = 10000;
  static constexpr UINT kHungExitCode = 98;

  Watchdog(DWORD timeoutMs, std::function<void()> rescue)
      : stop_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "?";
    thread_ = std::thread([this, timeoutMs, rescue = std::move(rescue), name = std::move(name)] {
      if (::WaitForSingleObject(stop_, timeoutMs) != WAIT_TIMEOUT) return;
      fired_ = true;
      if (rescue) rescue();
      if (::WaitForSingleObject(stop_, kGraceMs) != WAIT_TIMEOUT) return;
      std::fprintf(stderr, "watchdog: %s hung and did not recover\n", name.c_str());
      std::fflush(stderr);
      ::TerminateProcess(::GetCurrentProcess(), kHungExitCode);
    });
  }
  ~Watchdog() {
    ::SetEvent(stop_);
    thread_.join();
    ::CloseHandle(stop_);
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  bool Fired() const { return fired_; }

 private:
  HANDLE stop_;
  std::atomic<bool> fired_{false};
  std::thread thread_;
};
