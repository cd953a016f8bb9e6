// The show exports for a setup program started with the engine's /S, the command line faked
// through the module's import of GetCommandLineW:
//  - ShowInstall runs both install functions in order on the calling thread, with no window,
//    answering GetInstDir with the default folder or the checked /D= folder and 2003 with the
//    layout's choice; a folder the checks refuse runs nothing
//  - ShowUnInstall runs the uninstall function on the calling thread, 3000 as the layout has it
//  - after the run the queries give the no-window answers again
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/win/debug_capture.h"
#include "tests/win/fake_host.h"
#include "tests/win/scratch.h"

namespace {

std::wstring g_commandLine;
LPWSTR WINAPI FakeCommandLine() { return g_commandLine.data(); }

const std::wstring kProgram = L"\"C:\\dl\\vantrime_setup.exe\"";

// The classes of the module's windows, whichever the run would have made.
bool IsModuleWindowClass(const std::wstring& name) {
  return name == L"vantrimeInst" || name == L"vantrimeUninst" || name == L"OrinImeMessageBox";
}

// Every window created on this thread while it lives, by class name.
class WindowCreations {
 public:
  WindowCreations() {
    created_ = &names_;
    hook_ = ::SetWindowsHookExW(WH_CBT, &Hook, nullptr, ::GetCurrentThreadId());
  }
  ~WindowCreations() {
    if (hook_ != nullptr) ::UnhookWindowsHookEx(hook_);
    created_ = nullptr;
  }
  bool Hooked() const { return hook_ != nullptr; }
  int ModuleWindows() const {
    int count = 0;
    for (const std::wstring& name : names_) count += IsModuleWindowClass(name) ? 1 : 0;
    return count;
  }

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && created_ != nullptr) {
      const auto* create = reinterpret_cast<const CBT_CREATEWNDW*>(lParam);
      const LPCWSTR cls = create->lpcs->lpszClass;
      if (cls != nullptr && !IS_INTRESOURCE(cls)) created_->push_back(cls);
      wchar_t name[256] = {};
      if (::GetClassNameW(reinterpret_cast<HWND>(wParam), name, 256) > 0) created_->push_back(name);
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static std::vector<std::wstring>* created_;
  std::vector<std::wstring> names_;
  HHOOK hook_ = nullptr;
};
std::vector<std::wstring>* WindowCreations::created_ = nullptr;

std::wstring DefaultInstallFolder() {
  wchar_t folder[MAX_PATH] = {};
  ::SHGetSpecialFolderPathW(nullptr, folder, CSIDL_PROGRAM_FILES, TRUE);
  std::wstring path = folder;
  if (path.empty() || path.back() != L'\\') path.push_back(L'\\');
  return path + L"vantrime";
}

// What the script's functions saw, in the order they ran.
struct Seen {
  std::vector<int> order;
  std::vector<DWORD> threads;
  std::wstring installPath, defaultInput, callbackWindow, personalConfig;
  bool windowFound = false;
};

TEST(Unattended, ShowInstallRunsTheInstallFunctionsWithoutAWindow) {
  FakeHost host;
  host.Init();
  ImportHook redirect(host.Module(), "kernel32.dll", "GetCommandLineW", reinterpret_cast<void*>(&FakeCommandLine));
  ASSERT_TRUE(redirect.Hooked());
  host.Push(L"3");
  host.Call("OnSetup");
  host.Push(L"4");
  host.Call("OnSetupPost");

  const scratch::ScratchFolder scratch(L"unattended");
  const std::wstring spaced = scratch / L"my ime folder";
  std::wstring lowerDrive = scratch / L"lower";
  lowerDrive[0] = static_cast<wchar_t>(lowerDrive[0] | 0x20);
  std::wstring lowerDriveShown = lowerDrive;
  lowerDriveShown[0] = static_cast<wchar_t>(lowerDriveShown[0] & ~0x20);
  const std::wstring defaultFolder = DefaultInstallFolder();
  const bool defaultExisted = scratch::PathExists(defaultFolder);

  struct Case {
    std::wstring arguments;
    bool runs;
    std::wstring installPath;  // what GetInstDir gives the script
  };
  const Case cases[] = {
      {L" /S", true, defaultFolder},
      {L" /qudao=3 /S sxx1", true, defaultFolder},
      {L" /S /D=" + spaced, true, spaced},                    // spaces and all, no quotes
      {L" /S /D=" + lowerDrive, true, lowerDriveShown},       // the drive letter's case mended
      {L" /S /D=relative folder", false, L""},
      {L" /S /D=\\\\server\\share\\x", false, L""},
      {L" /S /D=", false, L""},
      {L" /S /D=" + std::wstring(1, L'Q') + L":\\no drive\\x", false, L""},
  };
  for (const Case& c : cases) {
    const std::string label = testing::PrintToString(c.arguments);
    g_commandLine = kProgram + c.arguments;
    Seen seen;
    host.OnExecute(2, [&](HWND window) {
      seen.order.push_back(2);
      seen.threads.push_back(::GetCurrentThreadId());
      EXPECT_EQ(window, nullptr) << label;
      seen.windowFound = ::FindWindowW(L"vantrimeInst", nullptr) != nullptr;
      host.Call("GetInstDir");
      seen.installPath = host.PopOr();
      host.Push(L"2003");
      host.Call("GetCheckValue");
      seen.defaultInput = host.PopOr();
      host.Call("GetCallbackWnd");
      seen.callbackWindow = host.PopOr();
      // Without a window these change nothing and return at once.
      host.Push(L"50");
      host.Call("SetProgress");
      host.PushMany({L"", L"", L"", L"", L""});
      host.Call("InstallFinish");
      // A nested show export finds the run going on and returns at once.
      host.Push(L"x");
      host.Call("ShowInstall");
    });
    host.OnExecute(3, [&](HWND) {
      seen.order.push_back(3);
      seen.threads.push_back(::GetCurrentThreadId());
    });
    host.PushMany({L"2.0.1.1", L"sentinel"});
    {
      WindowCreations creations;
      ASSERT_TRUE(creations.Hooked());
      host.Call("ShowInstall");
      EXPECT_EQ(creations.ModuleWindows(), 0) << label;
    }
    // ShowInstall popped its own argument only.
    EXPECT_EQ(host.Drain(), (std::vector<std::wstring>{L"sentinel"})) << label;
    if (c.runs) {
      EXPECT_EQ(seen.order, (std::vector<int>{2, 3})) << label;
      for (DWORD thread : seen.threads) EXPECT_EQ(thread, ::GetCurrentThreadId()) << label;
      EXPECT_FALSE(seen.windowFound) << label;
      EXPECT_EQ(seen.installPath, c.installPath) << label;
      EXPECT_EQ(seen.defaultInput, L"1") << label;
      EXPECT_EQ(seen.callbackWindow, L"0") << label;
      EXPECT_TRUE(scratch::PathExists(c.installPath)) << label;
    } else {
      EXPECT_TRUE(seen.order.empty()) << label;
    }
  }
  // Once the run is over nothing answers for the window.
  host.Call("GetInstDir");
  EXPECT_EQ(host.PopOr(), L"");
  host.Push(L"2003");
  host.Call("GetCheckValue");
  EXPECT_EQ(host.PopOr(), L"0");
  if (!defaultExisted) ::RemoveDirectoryW(defaultFolder.c_str());
}

TEST(Unattended, ShowUnInstallRunsTheUninstallFunctionWithoutAWindow) {
  FakeHost host;
  host.Init();
  ImportHook redirect(host.Module(), "kernel32.dll", "GetCommandLineW", reinterpret_cast<void*>(&FakeCommandLine));
  ASSERT_TRUE(redirect.Hooked());
  host.Push(L"7");
  host.Call("OnUninstall");
  // The uninstaller's copy is started with the switches and the engine's own "_?=".
  g_commandLine = L"\"C:\\temp\\~nsu.tmp\\Au_.exe\" /S _?=C:\\Program Files\\vantrime\\";
  Seen seen;
  host.OnExecute(6, [&](HWND window) {
    seen.order.push_back(6);
    seen.threads.push_back(::GetCurrentThreadId());
    EXPECT_EQ(window, nullptr);
    seen.windowFound = ::FindWindowW(L"vantrimeUninst", nullptr) != nullptr;
    host.Push(L"3000");
    host.Call("GetCheckValue");
    seen.personalConfig = host.PopOr();
    // The install window's questions have no unattended answer during an uninstall.
    host.Call("GetInstDir");
    seen.installPath = host.PopOr();
    host.Push(L"40");
    host.Call("SetUninstProgress");
  });
  {
    WindowCreations creations;
    ASSERT_TRUE(creations.Hooked());
    host.Call("ShowUnInstall");
    EXPECT_EQ(creations.ModuleWindows(), 0);
  }
  EXPECT_EQ(seen.order, (std::vector<int>{6}));
  ASSERT_EQ(seen.threads.size(), 1u);
  EXPECT_EQ(seen.threads[0], ::GetCurrentThreadId());
  EXPECT_FALSE(seen.windowFound);
  EXPECT_EQ(seen.personalConfig, L"1");
  EXPECT_EQ(seen.installPath, L"");
  host.Push(L"3000");
  host.Call("GetCheckValue");
  EXPECT_EQ(host.PopOr(), L"0");
}

}  // namespace
