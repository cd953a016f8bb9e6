// The uninstall window's exports through the fake host, the module loaded as the engine loads
// it, under Wine with a display and its real registry:
//  - without the window: the progress, the finish and the personal-data question
//  - the uninstall time: type, size, view, the key made when missing, the later call winning
//  - whole runs, driven by input posted from another thread while this thread runs
//    ShowUnInstall: the worker's answers, the farewell page, system closes, closing on the
//    uninstalling page while the worker goes on
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/win/fake_host.h"
#include "tests/win/test_support.h"
#include "tests/win/watchdog.h"
#include "tests/win/window_run_driver.h"

namespace {

using Stack = std::vector<std::wstring>;

constexpr wchar_t kVendorKey[] = L"Software\\Morvane";
constexpr wchar_t kProductKey[] = L"Software\\Morvane\\Vantrime";
constexpr wchar_t kUninstallTime[] = L"UninstallTime";
constexpr REGSAM k64 = KEY_WOW64_64KEY;

constexpr wchar_t kWindowClass[] = L"vantrimeUninst";
constexpr wchar_t kWindowTitle[] = L"卸载程序";
// The script position OnUninstall is given; the host is asked for one less.
constexpr int kUninstallPosition = 7;
constexpr DWORD kWaitMs = 10000;
constexpr DWORD kWatchdogMs = 30000;

// Points in the window, client coordinates (the layout's controls).
constexpr POINT kUninstallPoint = {315, 304};
constexpr POINT kDeletePersonalPoint = {127, 303};
constexpr POINT kFinishPoint = {249, 304};
constexpr POINT kClosePoint = {481, 13};
constexpr POINT kContinuePoint = {428, 304};

// ---- registry ------------------------------------------------------------------------------

bool KeyExists(const wchar_t* path, REGSAM view) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ | view, &key) != ERROR_SUCCESS) return false;
  ::RegCloseKey(key);
  return true;
}

struct StoredTime {
  bool present = false;
  DWORD type = REG_NONE;
  std::vector<BYTE> bytes;
  std::uint64_t Value() const {
    std::uint64_t value = 0;
    if (bytes.size() == sizeof value) std::memcpy(&value, bytes.data(), sizeof value);
    return value;
  }
};

StoredTime ReadUninstallTime(REGSAM view = k64) {
  StoredTime stored;
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS) {
    return stored;
  }
  DWORD size = 64;
  stored.bytes.resize(size);
  if (::RegQueryValueExW(key, kUninstallTime, nullptr, &stored.type, stored.bytes.data(), &size) == ERROR_SUCCESS) {
    stored.present = true;
    stored.bytes.resize(size);
  } else {
    stored.bytes.clear();
  }
  ::RegCloseKey(key);
  return stored;
}

std::uint64_t Now() {
  FILETIME time{};
  ::GetSystemTimeAsFileTime(&time);
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The recorded time comes from a SYSTEMTIME, so it is cut to whole milliseconds.
constexpr std::uint64_t kMillisecond = 10000;

// The machine's product key in both views is absent at the start (another test's key would
// not be ours to remove) and removed at the end, with the vendor key where the test made it.
class ProductKeyAbsent {
 public:
  ProductKeyAbsent() {
    for (REGSAM view : {REGSAM{KEY_WOW64_32KEY}, k64}) {
      if (KeyExists(kProductKey, view)) ADD_FAILURE() << "a product key is already present";
    }
    vendorExisted_ = KeyExists(kVendorKey, k64);
  }
  ~ProductKeyAbsent() {
    HKEY vendor = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kVendorKey, 0, KEY_ALL_ACCESS | k64, &vendor) == ERROR_SUCCESS) {
      ::RegDeleteTreeW(vendor, L"Vantrime");
      ::RegCloseKey(vendor);
    }
    if (!vendorExisted_) ::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kVendorKey, k64, 0);
    EXPECT_FALSE(KeyExists(kProductKey, k64));
    EXPECT_EQ(KeyExists(kVendorKey, k64), vendorExisted_);
  }
  ProductKeyAbsent(const ProductKeyAbsent&) = delete;
  ProductKeyAbsent& operator=(const ProductKeyAbsent&) = delete;

 private:
  bool vendorExisted_ = false;
};

// ---- without the window --------------------------------------------------------------------

TEST(UninstallExports, WithoutTheWindowChangeNothingButTheStack) {
  ProductKeyAbsent keys;
  FakeHost host;
  host.Init();
  host.PushMany({L"40", L"sentinel"});
  host.Call("SetUninstProgress");
  EXPECT_EQ(host.Drain(), Stack{L"sentinel"});
  host.Call("SetUninstProgress");  // empty stack
  EXPECT_EQ(host.Depth(), 0u);
  // The answer that keeps the personal data.
  host.PushMany({L"3000", L"sentinel"});
  host.Call("GetCheckValue");
  EXPECT_EQ(host.Drain(), (Stack{L"0", L"sentinel"}));
  EXPECT_EQ(::FindWindowW(kWindowClass, nullptr), nullptr);
}

// ---- the uninstall time --------------------------------------------------------------------

TEST(UninstallFinish, TakesUpToThreeStringsAndRecordsTheTimeInTheMachineWide64BitKey) {
  struct Case {
    Stack pushed;     // top first
    Stack remaining;  // top first
  };
  const Case cases[] = {
      {{}, {}},
      {{L"a"}, {}},
      {{L"a", L"b"}, {}},
      {{L"a", L"b", L"c"}, {}},
      {{L"a", L"b", L"c", L"sentinel"}, {L"sentinel"}},
      {{L"", L"", L"", L"", L"sentinel"}, {L"", L"sentinel"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.pushed));
    // Each case starts without the key: the export makes it.
    ProductKeyAbsent keys;
    FakeHost host(16);
    host.Init();
    for (auto it = c.pushed.rbegin(); it != c.pushed.rend(); ++it) host.Push(*it);
    const std::uint64_t before = Now();
    host.Call("UninstallFinish");
    const std::uint64_t after = Now();
    EXPECT_EQ(host.Drain(), c.remaining);
    const StoredTime stored = ReadUninstallTime();
    ASSERT_TRUE(stored.present);
    EXPECT_EQ(stored.type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(stored.bytes.size(), 8u);
    EXPECT_GE(stored.Value() + kMillisecond, before);
    EXPECT_LE(stored.Value(), after);
    // The 64-bit view only: the module's own view has no such key.
    EXPECT_FALSE(KeyExists(kProductKey, KEY_WOW64_32KEY));
  }
}

TEST(UninstallFinish, TheLaterCallWinsAndOtherValuesOfTheKeyStay) {
  ProductKeyAbsent keys;
  FakeHost host;
  host.Init();
  host.Call("UninstallFinish");
  const StoredTime first = ReadUninstallTime();
  ASSERT_TRUE(first.present);
  // The key exists now: the second call opens it, and leaves what else it holds.
  HKEY key = nullptr;
  ASSERT_EQ(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_SET_VALUE | k64, &key), ERROR_SUCCESS);
  const DWORD other = 5;
  ::RegSetValueExW(key, L"Other", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&other), sizeof other);
  ::RegCloseKey(key);
  ::Sleep(30);
  host.Call("UninstallFinish");
  const StoredTime second = ReadUninstallTime();
  ASSERT_TRUE(second.present);
  EXPECT_GT(second.Value(), first.Value());
  EXPECT_GE(second.Value() - first.Value(), 20 * kMillisecond);
  DWORD kept = 0;
  DWORD size = sizeof kept;
  ASSERT_EQ(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_QUERY_VALUE | k64, &key), ERROR_SUCCESS);
  EXPECT_EQ(::RegQueryValueExW(key, L"Other", nullptr, nullptr, reinterpret_cast<BYTE*>(&kept), &size), ERROR_SUCCESS);
  ::RegCloseKey(key);
  EXPECT_EQ(kept, other);
  // What NeedReboot reads of it: a time after the last shutdown.
  host.Call("NeedReboot");
  EXPECT_EQ(host.Drain(), Stack{L"1"});
}

// ---- whole runs ----------------------------------------------------------------------------

using rundriver::PostClick;

using testsupport::Event;

// The window ShowUnInstall made, once it is on the screen.
HWND WaitForWindow() {
  const DWORD start = ::GetTickCount();
  while (::GetTickCount() - start < kWaitMs) {
    const HWND window = ::FindWindowW(kWindowClass, kWindowTitle);
    if (window != nullptr && ::IsWindowVisible(window)) return window;
    ::Sleep(20);
  }
  return nullptr;
}

bool WaitUntilGone(HWND window) {
  const DWORD start = ::GetTickCount();
  while (::IsWindow(window)) {
    if (::GetTickCount() - start > kWaitMs) return false;
    ::Sleep(20);
  }
  return true;
}

// One ShowUnInstall on this thread with a driver on another. The script function the worker
// runs and the driver are the test's; every wait of theirs is bounded, and a watchdog closes
// the window when the run does not end.
class UninstallRun {
 public:
  UninstallRun() {
    host.Init();
    host.Push(std::to_wstring(kUninstallPosition));
    host.Call("OnUninstall");
  }

  void Run(std::function<void(HWND window)> script, std::function<void(HWND window)> driver) {
    host.OnExecute(kUninstallPosition - 1, [this, script](HWND window) {
      workerThread = ::GetCurrentThreadId();
      script(window);
      scriptReturned = true;
    });
    std::thread driving([this, driver] {
      const HWND window = WaitForWindow();
      found = window;
      if (window != nullptr) driver(window);
    });
    {
      Watchdog watchdog(kWatchdogMs, [this] {
        if (found != nullptr) ::PostMessageW(found, WM_CLOSE, 0, 0);
      });
      host.Push(L"sentinel");
      host.Call("ShowUnInstall");
      scriptReturnedAtEnd = scriptReturned.load();
      windowAtEnd = found != nullptr && ::IsWindow(found);
      driving.join();
      watchdogFired = watchdog.Fired();
    }
    stackAfter = host.Drain();
    EXPECT_EQ(host.ScriptOverlaps(), 0) << "script code ran on two threads at once";
  }

  // Calls an export from the script function, as its script code would; Ask pops its answer.
  void Call(const char* exportName, std::initializer_list<std::wstring> arguments) {
    host.PushMany(arguments);
    host.Call(exportName);
  }
  std::wstring Ask(const char* exportName, std::initializer_list<std::wstring> arguments) {
    Call(exportName, arguments);
    return host.PopOr();
  }

  FakeHost host;
  std::atomic<HWND> found{nullptr};
  std::atomic<DWORD> workerThread{0};
  std::atomic<bool> scriptReturned{false};
  bool scriptReturnedAtEnd = false;
  bool windowAtEnd = false;
  bool watchdogFired = false;
  Stack stackAfter;
};

TEST(ShowUnInstall, RunsTheUninstallFunctionOnAWorkerAndEndsOnTheFarewellPage) {
  struct Case {
    const char* name;
    bool untick;
    const wchar_t* answer;
  };
  const Case cases[] = {{"ticked", false, L"1"}, {"unticked", true, L"0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProductKeyAbsent keys;
    UninstallRun run;
    Event finished;
    std::wstring answer;
    std::wstring finishTop;
    bool stayedOnPageOne = false;
    run.Run(
        [&](HWND window) {
          answer = run.Ask("GetCheckValue", {L"3000"});
          run.Call("SetUninstProgress", {L"27"});
          // 完成 is not on the uninstalling page: a click there ends nothing.
          PostClick(window, kFinishPoint);
          ::Sleep(300);
          stayedOnPageOne = ::IsWindow(window) != FALSE;
          run.Call("SetUninstProgress", {L"100"});
          run.host.PushMany({L"0", L"", L"vantrime", L"keep"});
          run.host.Call("UninstallFinish");
          finishTop = run.host.PopOr();
          finished.Set();
        },
        [&](HWND window) {
          if (c.untick) PostClick(window, kDeletePersonalPoint);
          PostClick(window, kUninstallPoint);
          if (!finished.Wait(kWaitMs)) return;
          ::Sleep(200);
          PostClick(window, kFinishPoint);
        });
    EXPECT_FALSE(run.watchdogFired);
    ASSERT_NE(run.found.load(), nullptr);
    EXPECT_EQ(answer, c.answer);
    EXPECT_TRUE(stayedOnPageOne);
    EXPECT_EQ(finishTop, L"keep");
    EXPECT_TRUE(ReadUninstallTime().present);
    // The window is gone, the function has returned, and ShowUnInstall took nothing.
    EXPECT_FALSE(run.windowAtEnd);
    EXPECT_TRUE(run.scriptReturnedAtEnd);
    EXPECT_EQ(run.stackAfter, Stack{L"sentinel"});
    const auto calls = run.host.ExecuteCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].position, kUninstallPosition - 1);
    EXPECT_EQ(calls[0].window, run.found.load());
    EXPECT_NE(calls[0].threadId, ::GetCurrentThreadId());
  }
}

// One way of ending the window, as the user or the system does it.
struct CloseCase {
  const char* name;
  std::function<void(HWND)> close;
};

TEST(ShowUnInstall, EndsWithoutAWorkerOnEveryCloseOfTheReasonsPage) {
  const CloseCase cases[] = {
      {"取消", [](HWND window) { PostClick(window, kContinuePoint); }},
      {"close button", [](HWND window) { PostClick(window, kClosePoint); }},
      {"WM_CLOSE", [](HWND window) { ::PostMessageW(window, WM_CLOSE, 0, 0); }},
      {"system close", &rundriver::PostSystemClose},
      {"Alt+F4", &rundriver::PostAltF4},
  };
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.name);
    UninstallRun run;
    run.Run([](HWND) {}, [&](HWND window) { c.close(window); });
    EXPECT_FALSE(run.watchdogFired);
    ASSERT_NE(run.found.load(), nullptr);
    EXPECT_FALSE(run.windowAtEnd);
    EXPECT_TRUE(run.host.ExecuteCalls().empty());
    EXPECT_EQ(run.stackAfter, Stack{L"sentinel"});
    // The next window can open: the run gave everything back.
  }
}

// A window of this thread that answers what is sent to it, counting.
class AnsweringWindow {
 public:
  AnsweringWindow() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &Procedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"UninstallTestAnswering";
    ::RegisterClassW(&windowClass);
    window_ = ::CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                windowClass.hInstance, nullptr);
  }
  ~AnsweringWindow() { ::DestroyWindow(window_); }
  AnsweringWindow(const AnsweringWindow&) = delete;
  AnsweringWindow& operator=(const AnsweringWindow&) = delete;
  HWND Get() const { return window_; }
  static constexpr UINT kQuestion = WM_APP + 77;
  static constexpr LRESULT kAnswer = 4242;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kQuestion) return kAnswer;
    return ::DefWindowProcW(window, message, wParam, lParam);
  }
  HWND window_ = nullptr;
};

TEST(ShowUnInstall, ClosedOnTheUninstallingPageReturnsOnlyAfterTheWorker) {
  const CloseCase cases[] = {
      {"close button", [](HWND window) { PostClick(window, kClosePoint); }},
      {"system close", &rundriver::PostSystemClose},
  };
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProductKeyAbsent keys;
    AnsweringWindow answering;
    UninstallRun run;
    Event started;
    Event closed;
    std::wstring beforeClose, afterClose;
    std::wstring finishTop;
    LRESULT sentAnswer = 0;
    std::uint64_t closedAt = 0;
    bool timeRecorded = false;
    run.Run(
        [&](HWND window) {
          beforeClose = run.Ask("GetCheckValue", {L"3000"});
          started.Set();
          if (!closed.Wait(kWaitMs)) return;
          // The window is gone and its thread waits for this function: its later calls change
          // nothing and do not fail.
          closedAt = Now();
          afterClose = run.Ask("GetCheckValue", {L"3000"});
          run.Call("SetUninstProgress", {L"50"});
          run.host.PushMany({L"a", L"b", L"c", L"keep"});
          run.host.Call("UninstallFinish");
          finishTop = run.host.PopOr();
          const StoredTime stored = ReadUninstallTime();
          timeRecorded = stored.present && stored.Value() + kMillisecond >= closedAt;
          // What the host does while a script runs: messages sent to the script's thread are
          // answered while it waits.
          DWORD_PTR result = 0;
          if (::SendMessageTimeoutW(answering.Get(), AnsweringWindow::kQuestion, 0, 0, SMTO_NORMAL, kWaitMs, &result)) {
            sentAnswer = static_cast<LRESULT>(result);
          }
          ::SendMessageW(window, WM_USER + 1, 0, 0);  // to the gone window: fails at once
          ::Sleep(300);
        },
        [&](HWND window) {
          PostClick(window, kUninstallPoint);
          if (!started.Wait(kWaitMs)) return;
          c.close(window);
          if (WaitUntilGone(window)) closed.Set();
        });
    EXPECT_FALSE(run.watchdogFired);
    EXPECT_EQ(beforeClose, L"1");
    EXPECT_EQ(afterClose, L"0");
    EXPECT_EQ(finishTop, L"keep");
    EXPECT_TRUE(timeRecorded);
    EXPECT_EQ(sentAnswer, AnsweringWindow::kAnswer);
    EXPECT_TRUE(run.scriptReturnedAtEnd);
    EXPECT_FALSE(run.windowAtEnd);
    EXPECT_EQ(run.stackAfter, Stack{L"sentinel"});
    EXPECT_EQ(run.host.ExecuteCalls().size(), 1u);
  }
}

}  // namespace
