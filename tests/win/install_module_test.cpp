// The install window's exports through the built module, as the host loads it:
//  - every export of the install window and script-callback families is there by name
//  - one-click install to ShowInstall's return, the window driven by posted input
//  - the worker holds the module while its script functions run and lets go when it ends
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "tests/win/fake_host.h"
#include "tests/win/watchdog.h"
#include "tests/win/window_run_driver.h"

namespace {

using rundriver::Do;
using rundriver::Pause;
using rundriver::Until;

constexpr wchar_t kModuleName[] = L"VoVavizo.dll";
constexpr DWORD kRunDeadlineMs = 12000;
// Points of the install window's client area (its layout places the buttons so).
constexpr POINT kInstallNow = {260, 267};
constexpr POINT kFinish = {261, 339};

HWND InstallWindow() { return ::FindWindowW(L"vantrimeInst", nullptr); }

bool Painted(HWND window) {
  return window != nullptr && ::IsWindowVisible(window) &&
         (::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
}

TEST(InstallModule, EveryExportOfTheFamiliesIsThereByName) {
  FakeHost host;
  for (const char* name : {"OnSetup", "OnSetupPost", "OnUninstall", "OnRepair", "OnInstallRecSoft", "GetCallbackWnd",
                           "GetCallbackMsg", "ShowInstall", "SetProgress", "InstallFinish", "InstallFinishNUI",
                           "GetCheckValue", "GetInstDir", "GetRecSoftUrl", "GetRecSoftFileName", "GetRecSoftMd5",
                           "GetCurrRecSoft", "GetNeedCalculateMd5", "GoToNextRecSoft", "GetSrcSoftID", "SetRecSoftUrl",
                           "SetSrcRecSoft", "CreateStartMenuLink"}) {
    EXPECT_NE(host.Find(name), nullptr) << name;
  }
  // Each test of this program balances its own load of the module.
  ::FreeLibrary(host.Module());
}

TEST(InstallModule, OneClickInstallWhileTheWorkerHoldsTheModule) {
  testsupport::DrainFindsQuit();
  FakeHost host;
  host.Init();
  host.Push(L"3");
  host.Call("OnSetup");
  host.Push(L"4");
  host.Call("OnSetupPost");

  std::atomic<bool> finished{false};
  bool loadedWithoutTheHost = false;
  std::wstring callbackWindow, installPath;
  host.OnExecute(2, [&](HWND) {
    host.Call("GetCallbackWnd");
    callbackWindow = host.PopOr();
    host.Call("GetInstDir");
    installPath = host.PopOr();
    host.Push(L"60");
    host.Call("SetProgress");
    // The host lets go of the module while script code runs: the worker's own reference keeps
    // it loaded. The host's reference is taken again before the module's code goes on.
    ::FreeLibrary(host.Module());
    loadedWithoutTheHost = ::GetModuleHandleW(kModuleName) != nullptr;
    ::LoadLibraryW(kModuleName);
  });
  host.OnExecute(3, [&](HWND) {
    host.PushMany({L"", L"", L"", L"", L""});
    host.Call("InstallFinish");
    finished = true;
  });

  HWND seen = nullptr;
  Watchdog watchdog(kRunDeadlineMs + 30000, nullptr);
  {
    rundriver::WindowThreadSteps driver(
        {Until([&] { return Painted(seen = InstallWindow()); }),
         Do([&] { rundriver::PostClick(seen, kInstallNow); }),
         Until([&] { return finished.load(); }),
         Pause(300),
         Do([&] { rundriver::PostClick(seen, kFinish); })},
        kRunDeadlineMs, [] { ::DestroyWindow(InstallWindow()); });
    host.Push(L"2.0.0.1");
    host.Call("ShowInstall");
    EXPECT_TRUE(driver.AllDone()) << driver.StepsDone() << " steps done";
    EXPECT_FALSE(driver.DeadlinePassed());
  }
  EXPECT_EQ(::IsWindow(seen), FALSE);
  EXPECT_EQ(callbackWindow, std::to_wstring(reinterpret_cast<INT_PTR>(seen)));
  EXPECT_FALSE(installPath.empty());
  EXPECT_TRUE(loadedWithoutTheHost);
  const std::vector<FakeHost::ExecuteCall> calls = host.ExecuteCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].window, seen);

  // The worker has ended and given its reference back: the host's is the only one left.
  host.Call("GetCallbackWnd");
  EXPECT_EQ(host.PopOr(), L"0");
  ::FreeLibrary(host.Module());
  EXPECT_EQ(::GetModuleHandleW(kModuleName), nullptr) << "a reference of the worker was left behind";
}

}  // namespace
