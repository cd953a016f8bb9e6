// The install window end to end under Wine with a display. The module's sources are built into
// this program, so a test reads the window's controls on the window thread (thread-timer steps)
// while its script functions run on the worker through the fake host:
//  - the whole flow from ShowInstall to its return; the one run at a time
//  - the progress display: SetProgress, the posted and sent messages 2024/2025/2026, the
//    host's progress-bar messages, 100,000 reports, repeated values without repaints
//  - the user's choices: GetCheckValue, GetInstDir, CreateStartMenuLink
//  - the pages: custom panel, finished state, minimising, the licence page
//  - the checks of the install button: registration question, path cases, the folder browser
//  - closing: Escape, Alt+F4 and the system close on each page; a window closed or destroyed
//    while its worker still calls exports
//  - the worker routines and hooks without a window
#include <objbase.h>
#include <shlobj.h>
#include <commctrl.h>
#include <shlwapi.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kit/button.h"
#include "kit/control.h"
#include "kit/progress.h"
#include "kit/window_channel.h"
#include "plugin/callbacks.h"
#include "plugin/frame.h"
#include "services/shortcuts.h"
#include "tests/win/debug_capture.h"
#include "tests/win/fake_host.h"
#include "tests/win/shell_link_reader.h"
#include "tests/win/watchdog.h"
#include "tests/win/window_run_driver.h"
#include "ui/comm_message_box.h"
#include "ui/input_setting.h"

// The frame's export, built into this program with the rest of the module.
PLUGIN_EXPORT(Init);

namespace {

using rundriver::Do;
using rundriver::Pause;
using rundriver::Until;
using Step = rundriver::WindowThreadSteps::Step;
using Steps = std::vector<Step>;

constexpr SIZE kWindowSize = {520, 391};
// Script positions as the host gives them; ExecuteCodeSegment is asked for one less.
constexpr int kSetupPosition = 3;
constexpr int kPostPosition = 4;
constexpr DWORD kRunDeadlineMs = 12000;
// Beyond the run's own deadline: the run could not even be ended.
constexpr DWORD kWatchdogMs = 40000;
constexpr DWORD kAwaitMs = 5000;
constexpr DWORD kQuietMs = 150;

const std::wstring kInvalidPathText = L"您输入的路径不合法。";
const std::wstring kAlreadyInstalledText = L"您已安装了Vantri输入法，确认安装吗？";

// ---- the window, read on the window thread ---------------------------------------------------

ui::CInputSetting* Window() { return g_installWindow; }

HWND WindowHandle() { return g_installWindow != nullptr ? g_installWindow->GetHWND() : nullptr; }

kit::CControlUI* Control(const wchar_t* name) {
  return g_installWindow != nullptr ? g_installWindow->GetPaintManager().FindControl(name) : nullptr;
}

bool Visible(const wchar_t* name) {
  kit::CControlUI* control = Control(name);
  return control != nullptr && control->IsVisible();
}

std::wstring TextOf(const wchar_t* name) {
  kit::CControlUI* control = Control(name);
  return control != nullptr ? control->GetText() : L"<none>";
}

kit::CProgressUI* Bar() { return dynamic_cast<kit::CProgressUI*>(Control(L"prgInstall")); }

POINT CentreOf(kit::CControlUI* control) {
  const core::PixelRect& rect = control->Rect();
  return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// A control just shown has its place once the tree is laid out again, which the next paint
// would do; the click must not land where the control was before.
void LayOutNow(kit::CPaintManagerUI& manager) {
  if (manager.IsUpdateNeeded()) manager.DoLayout();
}

void Click(const wchar_t* name) {
  kit::CControlUI* control = Control(name);
  ASSERT_NE(control, nullptr) << "no control " << testing::PrintToString(std::wstring(name));
  LayOutNow(Window()->GetPaintManager());
  rundriver::PostClick(WindowHandle(), CentreOf(control));
}

int Page() { return g_installWindow != nullptr ? g_installWindow->pageState : -1; }

// Shown, painted and on the start page.
bool ReadyOnStartPage() {
  return Window() != nullptr && ::IsWindowVisible(WindowHandle()) &&
         Window()->GetPaintManager().GetFrameCount() > 0 && Page() == ui::kPageStart;
}

Step ClickStep(const wchar_t* name) {
  return Do([name] { Click(name); });
}

Step ExpandPanel() {
  return Do([] {
    if (Window()->panelCollapsed == 1) Click(L"btnCustomShow");
  });
}

Step SetPath(std::wstring path) {
  return Do([path] { Window()->SetInstallPath(path); });
}

// ---- message boxes over the window ---------------------------------------------------------

HWND BoxHandle() {
  return WindowHandle() != nullptr ? rundriver::FindOwnedWindow(WindowHandle(), L"OrinImeMessageBox") : nullptr;
}

ui::CCommMessageBox* Box() {
  const HWND handle = BoxHandle();
  if (handle == nullptr) return nullptr;
  auto* bound = reinterpret_cast<kit::CWindowWnd*>(::GetWindowLongPtrW(handle, GWLP_USERDATA));
  return static_cast<ui::CCommMessageBox*>(bound);
}

struct BoxSeen {
  std::wstring text;
  int mode = -1;
  bool okQuits = true;
  RECT logo{}, info{};
};

BoxSeen ReadBox() {
  BoxSeen seen;
  ui::CCommMessageBox* box = Box();
  if (box == nullptr) return seen;
  kit::CPaintManagerUI& manager = box->GetPaintManager();
  seen.text = manager.FindControl(L"lbTipInfo")->GetText();
  seen.mode = box->m_nButtonMode;
  seen.okQuits = box->m_bOkQuits;
  seen.logo = manager.FindControl(L"lbTipLogo")->GetPos();
  seen.info = manager.FindControl(L"lbTipInfo")->GetPos();
  return seen;
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A painted box over the window.
bool BoxShown() {
  ui::CCommMessageBox* box = Box();
  return box != nullptr && box->GetPaintManager().GetFrameCount() > 0;
}

void ClickInBox(const wchar_t* name) {
  ui::CCommMessageBox* box = Box();
  ASSERT_NE(box, nullptr);
  LayOutNow(box->GetPaintManager());
  rundriver::PostClick(box->GetHWND(), CentreOf(box->GetPaintManager().FindControl(name)));
}

// ---- files and folders ------------------------------------------------------------------------

std::wstring SpecialFolder(int csidl) {
  wchar_t buffer[MAX_PATH] = {};
  ::SHGetSpecialFolderPathW(nullptr, buffer, csidl, FALSE);
  return buffer;
}

bool FolderExists(const std::wstring& path) { return ::PathIsDirectoryW(path.c_str()) != FALSE; }

// Removes the empty folders of a chain made by a test, deepest first.
void RemoveEmptyChain(const std::wstring& deepest, const std::wstring& stopAt) {
  std::wstring path = deepest;
  while (path.size() > stopAt.size() && ::RemoveDirectoryW(path.c_str())) {
    path.erase(path.rfind(L'\\'));
  }
}

// ---- the fixture ------------------------------------------------------------------------------

class InstallWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::DrainFindsQuit();
    host_.Call(&Init);
    SetHook(&OnSetup, 0);
    SetHook(&OnSetupPost, 0);
  }
  void TearDown() override {
    EXPECT_EQ(host_.ScriptOverlaps(), 0) << "script code ran on two threads at once";
    host_.Drain();
    testsupport::DrainFindsQuit();
  }

  void SetHook(FakeHost::ExportFunction hook, int position) {
    host_.Push(std::to_wstring(position));
    host_.Call(hook);
  }

  // A script function at `position` whose body runs on the worker.
  void OnScript(int position, std::function<void(HWND)> body) {
    host_.OnExecute(position - 1, std::move(body));
  }

  // Script-side helpers for the worker: an export's answer.
  std::wstring Ask(FakeHost::ExportFunction function) {
    host_.Call(function);
    return host_.PopOr();
  }
  std::wstring AskWith(FakeHost::ExportFunction function, const std::wstring& argument) {
    host_.Push(argument);
    return Ask(function);
  }
  void Tell(FakeHost::ExportFunction function, const std::wstring& argument) {
    host_.Push(argument);
    host_.Call(function);
  }

  struct Outcome {
    bool deadlinePassed = false;
    bool allStepsDone = false;
    std::size_t stepsDone = 0;
    HWND window = nullptr;
    bool windowGoneAtReturn = false;
    bool objectGoneAtReturn = false;
    std::size_t stackDepthAfter = 0;
  };

  // ShowInstall on this thread with `steps` run on it; at the deadline the window is destroyed
  // under its run, which must end the run too.
  Outcome RunShowInstall(Steps steps, const std::wstring& releaseFolder = L"2.0.0.1", DWORD deadline = kRunDeadlineMs) {
    Outcome outcome;
    HWND seen = nullptr;
    steps.insert(steps.begin(), Until([&seen] {
                   seen = WindowHandle();
                   return ReadyOnStartPage();
                 }));
    Watchdog watchdog(deadline + kWatchdogMs, nullptr);
    {
      rundriver::WindowThreadSteps driver(std::move(steps), deadline, [] {
        if (::IsWindow(WindowHandle())) ::DestroyWindow(WindowHandle());
      });
      host_.Push(releaseFolder);
      host_.CallShow(&ShowInstall);
      outcome.deadlinePassed = driver.DeadlinePassed();
      outcome.allStepsDone = driver.AllDone();
      outcome.stepsDone = driver.StepsDone();
    }
    outcome.window = seen;
    outcome.windowGoneAtReturn = seen != nullptr && ::IsWindow(seen) == FALSE;
    outcome.objectGoneAtReturn = g_installWindow == nullptr;
    outcome.stackDepthAfter = host_.Depth();
    return outcome;
  }

  // A run whose steps must all be done and end the window.
  void ExpectCleanEnd(const Outcome& outcome) {
    EXPECT_FALSE(outcome.deadlinePassed);
    EXPECT_TRUE(outcome.allStepsDone) << outcome.stepsDone << " steps done";
    EXPECT_TRUE(outcome.windowGoneAtReturn);
    EXPECT_TRUE(outcome.objectGoneAtReturn);
  }

  FakeHost host_{1024, FakeHost::kInProgram};
  rundriver::WindowThreadProbe probe_;
};

// ---- the whole flow ---------------------------------------------------------------------------

TEST_F(InstallWindow, WholeFlowFromShowInstallToItsReturn) {
  EXPECT_EQ(Ask(&GetCallbackWnd), L"0") << "no window yet";
  SetHook(&OnSetup, kSetupPosition);
  SetHook(&OnSetupPost, kPostPosition);

  struct Seen {
    HWND parameter = nullptr;
    std::wstring callbackWindow, callbackMessage, installPath, defaultInput;
    bool label45 = false, finished = false, setupReturnedFirst = false;
    std::atomic<bool> setupDone{false};
  } seen;
  std::wstring defaultPath;

  OnScript(kSetupPosition, [&](HWND window) {
    seen.parameter = window;
    seen.callbackWindow = Ask(&GetCallbackWnd);
    seen.callbackMessage = Ask(&GetCallbackMsg);
    seen.installPath = Ask(&GetInstDir);
    seen.defaultInput = AskWith(&GetCheckValue, L"2003");
    Tell(&SetProgress, L"45");
    seen.label45 = probe_.Await([] { return TextOf(L"lbProgInstallStep") == L"45%" && Page() == ui::kPageInstalling; });
    seen.setupDone = true;
  });
  OnScript(kPostPosition, [&](HWND) {
    seen.setupReturnedFirst = seen.setupDone.load();
    host_.PushMany({L"a", L"b"});
    host_.Call(&InstallFinish);
    seen.finished = probe_.Await([] { return Page() == ui::kPageFinished && Visible(L"btnInstallFinish"); });
  });

  RECT placed{};
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  wchar_t title[32] = {}, className[32] = {};
  bool topmost = false;
  const Outcome outcome = RunShowInstall({
      Do([&] {
        ::GetWindowRect(WindowHandle(), &placed);
        ::GetMonitorInfoW(::MonitorFromWindow(WindowHandle(), MONITOR_DEFAULTTONEAREST), &monitor);
        ::GetWindowTextW(WindowHandle(), title, 32);
        ::GetClassNameW(WindowHandle(), className, 32);
        topmost = (::GetWindowLongW(WindowHandle(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
        defaultPath = TextOf(L"edtSetInstallPath");
        EXPECT_EQ(TextOf(L"btnInstallNow"), L"一键安装");
        EXPECT_EQ(Window()->releaseFolder, L"2.0.0.1");
        EXPECT_FALSE(Window()->workerThread.IsOpen());
      }),
      ClickStep(L"btnInstallNow"),
      Until([] { return Page() == ui::kPageFinished; }),
      ClickStep(L"btnInstallFinish"),
  });
  ExpectCleanEnd(outcome);

  EXPECT_STREQ(className, L"vantrimeInst");
  EXPECT_STREQ(title, L"安装程序");
  EXPECT_TRUE(topmost);
  EXPECT_EQ(placed.right - placed.left, kWindowSize.cx);
  EXPECT_EQ(placed.bottom - placed.top, kWindowSize.cy);
  const RECT& work = monitor.rcWork;
  EXPECT_EQ(placed.left, work.left + (work.right - work.left - kWindowSize.cx) / 2);
  EXPECT_EQ(placed.top, work.top + (work.bottom - work.top - kWindowSize.cy) / 2);
  // The folder the 32-bit process sees as program files, with the product folder.
  EXPECT_EQ(defaultPath, SpecialFolder(CSIDL_PROGRAM_FILES) + L"\\vantrime");
  EXPECT_TRUE(FolderExists(defaultPath)) << "the checks make the folder chain";

  EXPECT_EQ(seen.parameter, outcome.window) << "the worker gets the window's handle";
  EXPECT_EQ(seen.callbackWindow, std::to_wstring(reinterpret_cast<INT_PTR>(outcome.window)));
  EXPECT_EQ(seen.callbackMessage, L"2026");
  EXPECT_EQ(seen.installPath, defaultPath);
  EXPECT_EQ(seen.defaultInput, L"1");
  EXPECT_TRUE(seen.label45);
  EXPECT_TRUE(seen.finished);
  EXPECT_TRUE(seen.setupReturnedFirst);

  const std::vector<FakeHost::ExecuteCall> calls = host_.ExecuteCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].position, kSetupPosition - 1);
  EXPECT_EQ(calls[1].position, kPostPosition - 1);
  EXPECT_EQ(calls[0].window, outcome.window);
  EXPECT_EQ(calls[0].threadId, calls[1].threadId) << "both functions on the one worker";
  EXPECT_NE(calls[0].threadId, ::GetCurrentThreadId());
  EXPECT_EQ(outcome.stackDepthAfter, 0u) << "ShowInstall took its argument, InstallFinish both of its";
  EXPECT_EQ(Ask(&GetCallbackWnd), L"0") << "after the return";
}

TEST_F(InstallWindow, WithAnEmptyStackTheReleaseFolderIsEmpty) {
  std::wstring folder = L"<unset>";
  host_.Drain();
  Watchdog watchdog(kRunDeadlineMs + kWatchdogMs, nullptr);
  rundriver::WindowThreadSteps driver({Until(ReadyOnStartPage), Do([&] { folder = Window()->releaseFolder; }),
                                       ClickStep(L"btnClosePageStart")},
                                      kRunDeadlineMs, [] { ::DestroyWindow(WindowHandle()); });
  host_.CallShow(&ShowInstall);
  EXPECT_TRUE(driver.AllDone());
  EXPECT_EQ(folder, L"");
  EXPECT_EQ(g_installWindow, nullptr);
}

TEST_F(InstallWindow, AShowExportCalledWhileAWindowRunsReturnsAtOnce) {
  SetHook(&OnSetup, kSetupPosition);
  std::atomic<int> windows{0};
  std::size_t depthAfterSecond = 99;
  OnScript(kSetupPosition, [&](HWND) {
    host_.Push(L"sentinel");
    host_.Push(L"9.9");
    host_.CallShow(&ShowInstall);
    depthAfterSecond = host_.Depth();
    host_.Drain();
    probe_.Await([&] {
      int count = 0;
      rundriver::ForEachThreadWindow([&](HWND window) {
        if (rundriver::ClassOf(window) == L"vantrimeInst") ++count;
        return true;
      });
      windows = count;
      return true;
    });
    host_.Call(&InstallFinish);
  });
  std::wstring folderAfter;
  const Outcome outcome = RunShowInstall({ClickStep(L"btnInstallNow"), Until([] { return Page() == ui::kPageFinished; }),
                                          Do([&] { folderAfter = Window()->releaseFolder; }), ClickStep(L"btnInstallFinish")});
  ExpectCleanEnd(outcome);
  EXPECT_EQ(windows.load(), 1);
  EXPECT_EQ(depthAfterSecond, 1u) << "the refused call still took its argument";
  EXPECT_EQ(folderAfter, L"2.0.0.1");
}

// ---- progress ---------------------------------------------------------------------------------

TEST_F(InstallWindow, SetProgressShowsValueFillPictureAndLabel) {
  struct Case {
    const wchar_t* argument;  // null: the stack is empty
    int value;
    const wchar_t* foreImage;
    const wchar_t* label;
  };
  const Case cases[] = {
      {L"45", 45, L"file='prg_full.png' source='0,0,199,9' dest='0,0,199,9'", L"45%"},
      {L"100", 100, L"file='prg_full.png' source='0,0,443,9' dest='0,0,443,9'", L"100%"},
      {nullptr, 0, L"file='prg_full.png' source='0,0,0,9' dest='0,0,0,9'", L"0%"},
      {L"0x10", 16, L"file='prg_full.png' source='0,0,70,9' dest='0,0,70,9'", L"16%"},
      {L"123456789", 123456789, L"file='prg_full.png' source='0,0,31517499,9' dest='0,0,31517499,9'", L"123456789"},
      {L"-7", -7, L"file='prg_full.png' source='0,0,42949641,9' dest='0,0,42949641,9'", L"-7%"},
  };
  SetHook(&OnSetup, kSetupPosition);
  std::vector<std::string> failures;
  bool stayedInstalling = true;
  OnScript(kSetupPosition, [&](HWND) {
    for (const Case& c : cases) {
      if (c.argument != nullptr) host_.Push(c.argument);
      host_.Call(&SetProgress);
      const bool shown = probe_.Await([&] {
        return Bar()->GetValue() == c.value && Bar()->GetForeImage() == c.foreImage && TextOf(L"lbProgInstallStep") == c.label;
      });
      if (!shown) {
        std::wstring seen;
        probe_.Await([&] {
          seen = std::to_wstring(Bar()->GetValue()) + L" " + Bar()->GetForeImage() + L" " + TextOf(L"lbProgInstallStep");
          return true;
        });
        failures.push_back(testing::PrintToString(std::wstring(c.label)) + " shows " + testing::PrintToString(seen));
      }
      probe_.Await([&] {
        stayedInstalling = stayedInstalling && Page() == ui::kPageInstalling;
        return true;
      });
    }
    host_.Call(&InstallFinish);
  });
  const Outcome outcome = RunShowInstall({ClickStep(L"btnInstallNow"), Until([] { return Page() == ui::kPageFinished; }),
                                          ClickStep(L"btnInstallFinish")});
  ExpectCleanEnd(outcome);
  EXPECT_TRUE(failures.empty()) << testing::PrintToString(failures);
  EXPECT_TRUE(stayedInstalling) << "no percentage finishes by itself, not even 100";
}

TEST_F(InstallWindow, ProgressMessagesCountOnlyWhenPosted) {
  SetHook(&OnSetup, kSetupPosition);
  DebugOutputCapture debug(::GetModuleHandleW(nullptr));
  ASSERT_TRUE(debug.Hooked());
  struct Expectation {
    const char* what;
    std::function<void(HWND)> send;
    const wchar_t* label;
    int page;
  };
  const std::vector<Expectation> steps = {
      {"posted 2026 with 1 of 3", [](HWND w) { ::PostMessageW(w, 2026, 1, 3); }, L"33%", ui::kPageInstalling},
      {"posted 2026 with 3 of 3", [](HWND w) { ::PostMessageW(w, 2026, 3, 3); }, L"100%", ui::kPageInstalling},
      {"sent 2026 with 1 of 3", [](HWND w) { ::SendMessageW(w, 2026, 1, 3); }, L"100%", ui::kPageInstalling},
      {"posted 2026 with a total of 0", [](HWND w) { ::PostMessageW(w, 2026, 5, 0); }, L"100%", ui::kPageInstalling},
      {"posted 2024 with 45", [](HWND w) { ::PostMessageW(w, 2024, 45, 0); }, L"45%", ui::kPageInstalling},
      {"posted 2025", [](HWND w) { ::PostMessageW(w, 2025, 7, 7); }, L"45%", ui::kPageInstalling},
      {"sent 2024 with 100", [](HWND w) { ::SendMessageW(w, 2024, 100, 0); }, L"45%", ui::kPageInstalling},
      {"the host's progress-bar messages",
       [](HWND w) {
         ::SendMessageW(w, PBM_SETRANGE32, 0, 30000);
         ::SendMessageW(w, PBM_SETPOS, 12000, 0);
         ::SendMessageW(w, PBM_DELTAPOS, 5, 0);
         ::SendMessageW(w, PBM_STEPIT, 0, 0);
         ::SendMessageW(w, PBM_GETPOS, 0, 0);
       },
       L"45%", ui::kPageInstalling},
      {"SetProgress after a message", [this](HWND) { Tell(&SetProgress, L"33"); }, L"33%", ui::kPageInstalling},
      {"posted 2024 with 100", [](HWND w) { ::PostMessageW(w, 2024, 100, 0); }, L"100%", ui::kPageFinished},
  };
  std::vector<std::string> failures;
  OnScript(kSetupPosition, [&](HWND window) {
    for (const Expectation& step : steps) {
      step.send(window);
      if (!probe_.Await([&] { return TextOf(L"lbProgInstallStep") == step.label && Page() == step.page; })) {
        failures.push_back(step.what);
      }
    }
  });
  const Outcome outcome = RunShowInstall({ClickStep(L"btnInstallNow"), Until([] { return Page() == ui::kPageFinished; }),
                                          Until([this] { return host_.ExecuteCalls().size() == 2; }),
                                          ClickStep(L"btnInstallFinish")});
  ExpectCleanEnd(outcome);
  EXPECT_TRUE(failures.empty()) << testing::PrintToString(failures);
  std::vector<std::wstring> atLines;
  for (const std::wstring& line : debug.Lines()) {
    if (line.find(L'@') != std::wstring::npos) atLines.push_back(line);
  }
  EXPECT_EQ(atLines, (std::vector<std::wstring>{L"33@@@@@@@@", L"100@@@@@@@@"}));
}

TEST_F(InstallWindow, AHundredThousandReportsAndRepeatedOnesCostNoRepaint) {
  SetHook(&OnSetup, kSetupPosition);
  constexpr int kReports = 100000;
  double milliseconds = 0;
  std::uint64_t framesBefore = 0, framesAfter = 0, framesAtRepeat = 0, framesAfterRepeat = 0;
  bool shownLast = false, shownRepeat = false;
  OnScript(kSetupPosition, [&](HWND window) {
    probe_.Await([&] {
      framesBefore = Window()->GetPaintManager().GetFrameCount();
      return true;
    });
    const auto start = std::chrono::steady_clock::now();
    for (int report = 0; report < kReports; ++report) Tell(&SetProgress, std::to_wstring(report % 101));
    milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    Tell(&SetProgress, L"64");
    shownLast = probe_.Await([] { return TextOf(L"lbProgInstallStep") == L"64%"; });
    // The click that started the installation left the pointer over the install button; its
    // leaving repaints that button some time later. Let it go first, and wait for a quiet screen.
    ::PostMessageW(window, WM_MOUSELEAVE, 0, 0);
    std::uint64_t last = ~0ull;
    for (int round = 0; round < 50; ++round) {
      ::Sleep(kQuietMs);
      std::uint64_t now = 0;
      probe_.Await([&] {
        now = Window()->GetPaintManager().GetFrameCount();
        return true;
      });
      if (now == last) break;
      last = now;
    }
    framesAfter = framesAtRepeat = last;
    // The shown percentage again, both ways: 16 of 25 steps is 64 too.
    for (int report = 0; report < 200; ++report) {
      Tell(&SetProgress, L"64");
      if (report % 4 == 0) ::PostMessageW(window, 2026, 16, 25);
    }
    ::Sleep(kQuietMs);
    shownRepeat = probe_.Await([&] {
      framesAfterRepeat = Window()->GetPaintManager().GetFrameCount();
      return Window()->GetPaintManager().GetDirtyRect().IsEmpty();
    });
    host_.Call(&InstallFinish);
  });
  const Outcome outcome = RunShowInstall({ClickStep(L"btnInstallNow"), Until([] { return Page() == ui::kPageFinished; }),
                                          ClickStep(L"btnInstallFinish")},
                                         L"2.0.0.1", 60000);
  ExpectCleanEnd(outcome);
  EXPECT_TRUE(shownLast);
  EXPECT_TRUE(shownRepeat) << "nothing left to repaint after repeats of the shown value";
  EXPECT_EQ(framesAfterRepeat, framesAtRepeat) << "a repeated percentage presented frames";
  EXPECT_LT(framesAfter - framesBefore, 1000u) << "reports are coalesced, not painted one by one";
  ::testing::Test::RecordProperty("reports_ms", std::to_string(milliseconds));
  std::printf("    %d SetProgress calls from the worker: %.1f ms (%.2f us a call), %llu frames presented\n", kReports,
              milliseconds, milliseconds * 1000.0 / kReports, static_cast<unsigned long long>(framesAfter - framesBefore));
}

// ---- the user's choices -----------------------------------------------------------------------

TEST_F(InstallWindow, GetCheckValueAnswersByCode) {
  struct Case {
    const wchar_t* argument;  // null: empty stack
    const wchar_t* answer;
  };
  const Case withWindowTicked[] = {
      {L"2003", L"1"}, {L"0x7D3", L"1"}, {L"2004", L"2004"}, {L"12", L"12"},
      {nullptr, L"0"}, {L"-5", L"-5"}, {L"3000", L"0"},  // no uninstall window
  };
  const Case withWindowUnticked[] = {{L"2003", L"0"}, {L"2004", L"2004"}};
  const Case withoutWindow[] = {{L"2003", L"0"}, {L"3000", L"0"}, {L"2004", L"2004"}, {nullptr, L"0"}};
  // A sentinel below an argument shows the export took exactly it; an empty stack has none.
  const auto check = [this](const Case& c) {
    if (c.argument != nullptr) host_.PushMany({c.argument, L"sentinel"});
    host_.Call(&GetCheckValue);
    const std::vector<std::wstring> expected =
        c.argument != nullptr ? std::vector<std::wstring>{c.answer, L"sentinel"} : std::vector<std::wstring>{c.answer};
    EXPECT_EQ(host_.Drain(), expected) << (c.argument != nullptr ? testing::PrintToString(std::wstring(c.argument)) : "empty stack");
  };
  SetHook(&OnSetup, kSetupPosition);
  OnScript(kSetupPosition, [&](HWND) {
    for (const Case& c : withWindowTicked) check(c);
    probe_.Await([] {
      dynamic_cast<kit::COptionUI*>(Control(L"ckSetDefaultInput"))->Selected(false);
      return true;
    });
    for (const Case& c : withWindowUnticked) check(c);
    host_.Call(&InstallFinish);
  });
  ExpectCleanEnd(RunShowInstall({ClickStep(L"btnInstallNow"), Until([] { return Page() == ui::kPageFinished; }),
                                 ClickStep(L"btnInstallFinish")}));
  for (const Case& c : withoutWindow) check(c);
}

TEST_F(InstallWindow, WithoutAWindowTheExportsDoNothing) {
  const std::wstring programs = SpecialFolder(CSIDL_COMMON_PROGRAMS);
  const std::wstring inner = programs + L"\\Vantri输入法软件\\Vantri输入法";
  const std::wstring link = inner + L"\\卸载Vantri输入法.lnk";
  ::DeleteFileW(link.c_str());
  host_.Push(L"sentinel");
  host_.Call(&GetInstDir);
  EXPECT_EQ(host_.PopOr(), L"");
  Tell(&SetProgress, L"50");
  host_.PushMany({L"a", L"b", L"c", L"d", L"e", L"f"});
  host_.Call(&InstallFinish);
  EXPECT_EQ(host_.PopOr(), L"f") << "at most five arguments are taken";
  host_.Call(&CreateStartMenuLink);
  EXPECT_FALSE(::PathFileExistsW(link.c_str()));
  EXPECT_EQ(Ask(&GetCallbackWnd), L"0");
  EXPECT_EQ(host_.Drain(), std::vector<std::wstring>{L"sentinel"});
}

TEST_F(InstallWindow, CreateStartMenuLinkPointsAtTheWindowsPathAndReleaseFolder) {
  const std::wstring programs = SpecialFolder(CSIDL_COMMON_PROGRAMS);
  const std::wstring outer = programs + L"\\Vantri输入法软件";
  const std::wstring link = outer + L"\\Vantri输入法\\卸载Vantri输入法.lnk";
  struct Case {
    std::wstring releaseFolder;
    std::wstring path;
    std::wstring target;
  };
  const Case cases[] = {
      {L"2.0.0.1", L"C:\\vovavizo-link\\", L"C:\\vovavizo-link\\2.0.0.1\\Uninstall.exe"},
      {L"", L"C:\\vovavizo-link", L"C:\\vovavizo-link\\Uninstall.exe"},
  };
  for (const Case& c : cases) {
    ::DeleteFileW(link.c_str());
    SetHook(&OnSetup, kSetupPosition);
    OnScript(kSetupPosition, [&](HWND) {
      host_.Push(L"sentinel");
      host_.Call(&CreateStartMenuLink);
      EXPECT_EQ(host_.PopOr(), L"sentinel") << "it pops nothing";
      host_.Call(&InstallFinish);
    });
    ExpectCleanEnd(RunShowInstall({SetPath(c.path), ClickStep(L"btnInstallNow"),
                                   Until([] { return Page() == ui::kPageFinished; }), ClickStep(L"btnInstallFinish")},
                                  c.releaseFolder));
    const LinkContent content = ReadLink(link);
    EXPECT_TRUE(content.loaded) << testing::PrintToString(c.releaseFolder);
    EXPECT_EQ(content.target, c.target);
    EXPECT_EQ(content.workingFolder, c.target.substr(0, c.target.rfind(L'\\')));
  }
  ::DeleteFileW(link.c_str());
  ::RemoveDirectoryW((outer + L"\\Vantri输入法").c_str());
  ::RemoveDirectoryW(outer.c_str());
  ::RemoveDirectoryW(L"C:\\vovavizo-link");
}

// ---- pages ------------------------------------------------------------------------------------

struct ControlLook {
  bool visible;
  std::wstring text;
  std::wstring image;
  bool operator==(const ControlLook& other) const {
    return visible == other.visible && text == other.text && image == other.image;
  }
};

const wchar_t* const kStartPageControls[] = {
    L"pageStart", L"pageInstallOn", L"btnMinPageStart", L"btnClosePageStart", L"lbBk", L"lbImage",
    L"lbInstPath", L"btnInstallNow", L"btnCustom", L"btnCustomShow", L"comSelectPath", L"edtSetInstallPath",
    L"lbInstallNote", L"btnLicense", L"ckSetDefaultInput", L"ckSetHomePage", L"lbFinishBk", L"btnInstallFinish",
    L"ckRecSoft1", L"ckRecSoft2"};

std::map<std::wstring, ControlLook> LookOfAll() {
  std::map<std::wstring, ControlLook> looks;
  for (const wchar_t* name : kStartPageControls) {
    kit::CControlUI* control = Control(name);
    if (control != nullptr) looks[name] = ControlLook{control->IsVisible(), control->GetText(), control->GetBkImage()};
  }
  return looks;
}

TEST_F(InstallWindow, TheCustomPanelToggledTwiceRestoresEverything) {
  std::map<std::wstring, ControlLook> before, expanded, after;
  const Outcome outcome = RunShowInstall({
      Do([&] { before = LookOfAll(); }),
      ClickStep(L"btnCustomShow"),
      Until([] { return Window()->panelCollapsed == 0; }),
      Do([&] { expanded = LookOfAll(); }),
      ClickStep(L"btnCustom"),
      Until([] { return Window()->panelCollapsed == 1; }),
      Do([&] { after = LookOfAll(); }),
      ClickStep(L"btnClosePageStart"),
  });
  ExpectCleanEnd(outcome);
  EXPECT_TRUE(host_.ExecuteCalls().empty()) << "closing the start page runs no script";

  ASSERT_EQ(before.size(), std::size(kStartPageControls));
  EXPECT_EQ(before[L"btnInstallNow"].text, L"一键安装");
  EXPECT_EQ(before[L"btnCustom"].image, L"btnCustomDown.png");
  EXPECT_EQ(before[L"btnCustomShow"].text, L"自定义");
  for (const wchar_t* name : {L"lbInstPath", L"comSelectPath", L"edtSetInstallPath", L"btnLicense", L"lbInstallNote",
                              L"ckSetHomePage", L"lbFinishBk", L"btnInstallFinish", L"pageInstallOn"}) {
    EXPECT_FALSE(before[name].visible) << testing::PrintToString(std::wstring(name));
  }
  EXPECT_TRUE(before[L"ckSetDefaultInput"].visible);

  EXPECT_EQ(expanded[L"btnInstallNow"].text, L"立即安装");
  EXPECT_EQ(expanded[L"btnCustom"].image, L"btnCustomUp.png");
  EXPECT_EQ(expanded[L"btnCustomShow"].text, L"收起");
  for (const wchar_t* name : {L"lbInstPath", L"comSelectPath", L"edtSetInstallPath", L"btnLicense", L"lbInstallNote"}) {
    EXPECT_TRUE(expanded[name].visible) << testing::PrintToString(std::wstring(name));
  }
  EXPECT_FALSE(expanded[L"ckSetDefaultInput"].visible);
  EXPECT_FALSE(expanded[L"ckSetHomePage"].visible);

  EXPECT_TRUE(after == before) << "the second toggle restores the one-click form";
}

TEST_F(InstallWindow, TheFinishedStateHidesWhatItMustWhateverThePanelState) {
  for (const bool expand : {false, true}) {
    std::map<std::wstring, ControlLook> finished;
    Steps steps;
    if (expand) steps.push_back(ExpandPanel());
    steps.push_back(Do([] { ::PostMessageW(WindowHandle(), 2024, 100, 0); }));
    steps.push_back(Until([] { return Page() == ui::kPageFinished; }));
    steps.push_back(Do([&] { finished = LookOfAll(); }));
    steps.push_back(ClickStep(L"btnInstallFinish"));
    ExpectCleanEnd(RunShowInstall(std::move(steps)));
    for (const wchar_t* name : {L"lbBk", L"lbImage", L"lbInstPath", L"btnInstallNow", L"comSelectPath",
                                L"edtSetInstallPath", L"ckSetDefaultInput", L"ckSetHomePage", L"btnCustom",
                                L"btnCustomShow", L"btnLicense", L"lbInstallNote", L"ckRecSoft1", L"ckRecSoft2",
                                L"pageInstallOn"}) {
      EXPECT_FALSE(finished[name].visible) << testing::PrintToString(std::wstring(name)) << " expanded " << expand;
    }
    for (const wchar_t* name : {L"pageStart", L"lbFinishBk", L"btnInstallFinish", L"btnMinPageStart", L"btnClosePageStart"}) {
      EXPECT_TRUE(finished[name].visible) << testing::PrintToString(std::wstring(name)) << " expanded " << expand;
    }
  }
}

TEST_F(InstallWindow, MinimiseButtonsOnBothPages) {
  SetHook(&OnSetup, kSetupPosition);
  bool iconicStart = false, iconicInstalling = false;
  OnScript(kSetupPosition, [&](HWND) {
    probe_.Await([&] {
      iconicInstalling = ::IsIconic(WindowHandle()) != FALSE;
      return iconicInstalling;
    });
    host_.Call(&InstallFinish);
  });
  const Outcome outcome = RunShowInstall({
      ClickStep(L"btnMinPageStart"),
      Until([&] { return iconicStart = ::IsIconic(WindowHandle()) != FALSE; }),
      Do([] { ::ShowWindow(WindowHandle(), SW_RESTORE); }),
      Until([] { return ::IsIconic(WindowHandle()) == FALSE; }),
      ClickStep(L"btnInstallNow"),
      Until([] { return Page() == ui::kPageInstalling && Control(L"btnMinPageOn")->Rect().Width() > 0; }),
      ClickStep(L"btnMinPageOn"),
      Until([] { return Page() == ui::kPageFinished; }),
      Do([] { ::ShowWindow(WindowHandle(), SW_RESTORE); }),
      ClickStep(L"btnInstallFinish"),
  });
  ExpectCleanEnd(outcome);
  EXPECT_TRUE(iconicStart);
  EXPECT_TRUE(iconicInstalling);
}

TEST_F(InstallWindow, TheLicenceLinkOpensTheConfiguredPage) {
  // This program is built with the licence address pointing at a helper that leaves a mark.
  const std::wstring mark = ProgramFolder() + L"helpers\\licence-opened.txt";
  ::DeleteFileW(mark.c_str());
  ExpectCleanEnd(RunShowInstall({ExpandPanel(), ClickStep(L"btnLicense"),
                                 Until([&] { return ::PathFileExistsW(mark.c_str()) != FALSE; }),
                                 ClickStep(L"btnClosePageStart")}));
  EXPECT_TRUE(::PathFileExistsW(mark.c_str()));
  ::DeleteFileW(mark.c_str());
}

// Points this program's import of CreateThread (through which the module starts its workers)
// at one that fails, for the object's life.
class FailingThreadStart : public ImportHook {
 public:
  FailingThreadStart()
      : ImportHook(::GetModuleHandleW(nullptr), "kernel32.dll", "CreateThread", reinterpret_cast<void*>(&Fail)) {}

 private:
  static HANDLE WINAPI Fail(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE, LPVOID, DWORD, LPDWORD) {
    ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
};

TEST_F(InstallWindow, AWorkerThatCannotStartLeavesTheStartPage) {
  SetHook(&OnSetup, kSetupPosition);
  int pageAfter = -1;
  bool workerHeld = true, closeEnabled = false;
  {
    FailingThreadStart failing;
    ASSERT_TRUE(failing.Hooked());
    ExpectCleanEnd(RunShowInstall({ClickStep(L"btnInstallNow"), Pause(kQuietMs), Do([&] {
                                     pageAfter = Page();
                                     workerHeld = Window()->workerThread.IsOpen();
                                     closeEnabled = Control(L"btnClosePageStart")->IsEnabled() && Visible(L"pageStart");
                                   }),
                                   ClickStep(L"btnClosePageStart")}));
  }
  EXPECT_EQ(pageAfter, ui::kPageStart);
  EXPECT_FALSE(workerHeld);
  EXPECT_TRUE(closeEnabled) << "the start page can be closed again";
  EXPECT_TRUE(host_.ExecuteCalls().empty());
}

// ---- the registration question ----------------------------------------------------------------

// A keyboard layout of the Chinese IME range naming the product's IME file, for the test's
// length; whatever the key held before comes back.
class RegisteredIme {
 public:
  explicit RegisteredIme(DWORD layout) {
    wchar_t key[96] = {};
    ::swprintf(key, 96, L"System\\CurrentControlSet\\Control\\Keyboard Layouts\\%08X", layout);
    key_ = key;
    HKEY existing = nullptr;
    existed_ = ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &existing) == ERROR_SUCCESS;
    if (existed_) {
      wchar_t value[260] = {};
      DWORD bytes = sizeof(value) - sizeof(wchar_t);
      hadValue_ = ::RegQueryValueExW(existing, L"Ime File", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &bytes) ==
                  ERROR_SUCCESS;
      oldValue_ = value;
      ::RegCloseKey(existing);
    }
    HKEY created = nullptr;
    if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_WRITE, nullptr, &created, nullptr) == ERROR_SUCCESS) {
      const wchar_t name[] = L"VANTRIME.IME";
      written_ = ::RegSetValueExW(created, L"Ime File", 0, REG_SZ, reinterpret_cast<const BYTE*>(name), sizeof(name)) ==
                 ERROR_SUCCESS;
      ::RegCloseKey(created);
    }
  }
  ~RegisteredIme() {
    if (!existed_) {
      ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, key_.c_str());
      return;
    }
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, key_.c_str(), 0, KEY_WRITE, &key) != ERROR_SUCCESS) return;
    if (hadValue_) {
      ::RegSetValueExW(key, L"Ime File", 0, REG_SZ, reinterpret_cast<const BYTE*>(oldValue_.c_str()),
                       static_cast<DWORD>((oldValue_.size() + 1) * sizeof(wchar_t)));
    } else {
      ::RegDeleteValueW(key, L"Ime File");
    }
    ::RegCloseKey(key);
  }
  RegisteredIme(const RegisteredIme&) = delete;
  RegisteredIme& operator=(const RegisteredIme&) = delete;
  bool Written() const { return written_; }

 private:
  std::wstring key_;
  bool existed_ = false;
  bool hadValue_ = false;
  std::wstring oldValue_;
  bool written_ = false;
};

TEST_F(InstallWindow, TheRegistrationTestCoversTheWholeLayoutRange) {
  EXPECT_FALSE(ui::CInputSetting::IsImeRegistered()) << "the prefix starts without the product's IME";
  for (const DWORD layout : {0xE0200804u, 0xE11F0804u}) {
    RegisteredIme ime(layout);
    ASSERT_TRUE(ime.Written());
    EXPECT_TRUE(ui::CInputSetting::IsImeRegistered()) << std::hex << layout;
  }
  // Just outside the range, and another language's layout, do not count.
  for (const DWORD layout : {0xE1200804u, 0xE0200404u}) {
    RegisteredIme ime(layout);
    ASSERT_TRUE(ime.Written());
    EXPECT_FALSE(ui::CInputSetting::IsImeRegistered()) << std::hex << layout;
  }
  EXPECT_FALSE(ui::CInputSetting::IsImeRegistered()) << "the registry is as it was";
}

TEST_F(InstallWindow, TheRegistrationQuestionAndEachAnswer) {
  enum class Answer { kOk, kCancel, kCornerClose, kEscape, kSystemClose };
  struct Case {
    const char* name;
    Answer answer;
    bool installs;     // the worker starts
    bool setupEnds;    // ShowInstall returns without a click on the window
  };
  const Case cases[] = {
      {"OK", Answer::kOk, true, false},
      {"Cancel", Answer::kCancel, false, true},
      {"the box's close button", Answer::kCornerClose, false, true},
      {"Escape", Answer::kEscape, false, false},
      {"a system close", Answer::kSystemClose, false, false},
  };
  RegisteredIme ime(0xE0220804u);
  ASSERT_TRUE(ime.Written());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetHook(&OnSetup, kSetupPosition);
    host_.OnExecute(kSetupPosition - 1, [this](HWND) { host_.Call(&InstallFinish); });
    BoxSeen box;
    int pageAfter = -1;
    Steps steps = {
        ClickStep(L"btnInstallNow"),
        Until(BoxShown),
        Do([&] {
          box = ReadBox();
          switch (c.answer) {
            case Answer::kOk: ClickInBox(L"btnOk"); break;
            case Answer::kCancel: ClickInBox(L"btnCancel"); break;
            case Answer::kCornerClose: ClickInBox(L"btnClose"); break;
            case Answer::kEscape: rundriver::PostKey(BoxHandle(), VK_ESCAPE); break;
            case Answer::kSystemClose: rundriver::PostSystemClose(BoxHandle()); break;
          }
        }),
    };
    if (!c.setupEnds) {
      steps.push_back(Until([] { return BoxHandle() == nullptr; }));
      steps.push_back(Pause(kQuietMs));
      steps.push_back(Do([&] { pageAfter = Page(); }));
      if (c.installs) steps.push_back(Until([] { return Page() == ui::kPageFinished; }));
      steps.push_back(ClickStep(c.installs ? L"btnInstallFinish" : L"btnClosePageStart"));
    }
    const std::size_t callsBefore = host_.ExecuteCalls().size();
    const Outcome outcome = RunShowInstall(std::move(steps));
    ExpectCleanEnd(outcome);
    EXPECT_EQ(box.text, kAlreadyInstalledText);
    EXPECT_EQ(box.mode, ui::kButtonModeOkCancel);
    EXPECT_FALSE(box.okQuits);
    EXPECT_TRUE(SameRect(box.logo, RECT{29, 60, 64, 95}));
    EXPECT_TRUE(SameRect(box.info, RECT{64, 70, 334, 84}));
    // The setup function and the post hook left at 0.
    EXPECT_EQ(host_.ExecuteCalls().size() - callsBefore, c.installs ? 2u : 0u);
    // Once the worker runs it may already have finished the window.
    if (!c.setupEnds) EXPECT_EQ(pageAfter != ui::kPageStart, c.installs);
    testsupport::DrainFindsQuit();
  }
}

// ---- path checks ------------------------------------------------------------------------------

char FirstMissingDrive() {
  const DWORD drives = ::GetLogicalDrives();
  for (int letter = 'Q'; letter <= 'Y'; ++letter) {
    if ((drives & (1u << (letter - 'A'))) == 0) return static_cast<char>(letter);
  }
  return 0;
}

TEST_F(InstallWindow, RejectedPathsAreToldAndChangeNothing) {
  const char missing = FirstMissingDrive();
  ASSERT_NE(missing, 0);
  const std::wstring longChainRoot = L"C:\\vovavizo-long";
  std::wstring atLimit = longChainRoot + L"\\";
  atLimit.append(248 - atLimit.size(), L'x');
  ASSERT_EQ(atLimit.size(), 248u);
  const std::wstring overBuffer = longChainRoot + L"\\" + std::wstring(1100, L'y');
  const std::wstring onMissingDrive = std::wstring(1, static_cast<wchar_t>(missing)) + L":\\vovavizo\\x";
  const std::wstring rejected[] = {
      L"", L"D:foo", L"\\\\server\\share\\x", L"temp\\x", L"C:/temp", onMissingDrive, atLimit, overBuffer,
  };
  std::vector<BoxSeen> boxes;
  std::vector<std::wstring> pathsAfter;
  Steps steps = {ExpandPanel()};
  for (const std::wstring& path : rejected) {
    steps.push_back(SetPath(path));
    steps.push_back(ClickStep(L"btnInstallNow"));
    steps.push_back(Until(BoxShown));
    steps.push_back(Do([&] {
      boxes.push_back(ReadBox());
      ClickInBox(L"btnOnlyOk");
    }));
    steps.push_back(Until([] { return BoxHandle() == nullptr; }));
    steps.push_back(Do([&] { pathsAfter.push_back(TextOf(L"edtSetInstallPath")); }));
  }
  steps.push_back(Pause(kQuietMs));
  steps.push_back(ClickStep(L"btnClosePageStart"));
  SetHook(&OnSetup, kSetupPosition);
  ExpectCleanEnd(RunShowInstall(std::move(steps)));
  EXPECT_TRUE(host_.ExecuteCalls().empty()) << "no rejected path starts the installation";
  ASSERT_EQ(boxes.size(), std::size(rejected));
  for (std::size_t index = 0; index < boxes.size(); ++index) {
    SCOPED_TRACE(testing::PrintToString(rejected[index].substr(0, 40)));
    EXPECT_EQ(boxes[index].text, kInvalidPathText);
    EXPECT_EQ(boxes[index].mode, ui::kButtonModeOkOnly);
    EXPECT_TRUE(SameRect(boxes[index].logo, RECT{99, 60, 134, 95}));
    EXPECT_TRUE(SameRect(boxes[index].info, RECT{134, 70, 274, 84}));
    EXPECT_EQ(pathsAfter[index], rejected[index]) << "the path stays as the user left it";
  }
  EXPECT_FALSE(FolderExists(longChainRoot)) << "no folder of an over-long chain is made";
  EXPECT_FALSE(FolderExists(L"C:\\temp\\x"));
}

TEST_F(InstallWindow, AcceptedPathsStartTheInstallationWithTheirFolders) {
  const std::wstring games = L"C:\\vovavizo-games";
  std::wstring longest = L"C:\\vovavizo-longest\\";
  longest.append(247 - longest.size(), L'z');
  struct Case {
    std::wstring typed;
    std::wstring shown;    // GetInstDir on the worker
    std::wstring created;  // a folder the checks made
  };
  const Case cases[] = {
      {games + L"\\Input", games + L"\\Input", games + L"\\Input"},
      {L"c:\\vovavizo-lower\\x", L"C:\\vovavizo-lower\\x", L"C:\\vovavizo-lower\\x"},
      {L"C:\\", L"C:\\", L"C:\\"},
      {longest, longest, longest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.typed.substr(0, 40)));
    ASSERT_FALSE(c.created != L"C:\\" && FolderExists(c.created)) << "left over from an earlier run";
    SetHook(&OnSetup, kSetupPosition);
    std::wstring seen;
    OnScript(kSetupPosition, [&](HWND) {
      seen = Ask(&GetInstDir);
      host_.Call(&InstallFinish);
    });
    ExpectCleanEnd(RunShowInstall({ExpandPanel(), SetPath(c.typed), ClickStep(L"btnInstallNow"),
                                   Until([] { return Page() == ui::kPageFinished; }), ClickStep(L"btnInstallFinish")}));
    EXPECT_EQ(seen, c.shown);
    EXPECT_TRUE(FolderExists(c.created));
    if (c.created != L"C:\\") RemoveEmptyChain(c.created, L"C:");
  }
  EXPECT_FALSE(FolderExists(games));
}

// Selects the item named `name` among the first level of the browser's folder tree (the
// desktop's folders), as a click on it would; false while it is not there yet.
bool SelectTreeChild(HWND dialog, const wchar_t* name) {
  HWND tree = nullptr;
  rundriver::ForEachChildWindow(dialog, [&](HWND child) {
    if (rundriver::ClassOf(child) == WC_TREEVIEWW) tree = child;
    return tree == nullptr;
  });
  if (tree == nullptr) return false;
  const auto root = reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  ::SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
  for (auto item = reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(root)));
       item != nullptr;
       item = reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
    wchar_t text[MAX_PATH] = {};
    TVITEMW data = {};
    data.mask = TVIF_TEXT;
    data.hItem = item;
    data.pszText = text;
    data.cchTextMax = MAX_PATH;
    ::SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&data));
    if (std::wstring(text) == name) {
      ::SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
      return true;
    }
  }
  return false;
}

TEST_F(InstallWindow, TheFolderBrowserReplacesThePathOrChangesNothing) {
  std::wstring defaultPath;
  // A folder of the desktop, the first level of the browser's tree.
  const std::wstring chosenName = L"vovavizo-chosen";
  const std::wstring chosen = SpecialFolder(CSIDL_DESKTOPDIRECTORY) + L"\\" + chosenName;
  ::CreateDirectoryW(chosen.c_str(), nullptr);
  int dialogsSeen = 0;
  bool titleShown = false;
  std::vector<std::wstring> results;
  const auto browse = [&](const wchar_t* select) {
    Steps steps = {
        // The part of the combo right of the edit is the browse button.
        Do([] {
          const core::PixelRect combo = Control(L"comSelectPath")->Rect();
          rundriver::PostClick(WindowHandle(), POINT{combo.right - 12, (combo.top + combo.bottom) / 2});
        }),
        Until([&, select] {
          const HWND dialog = rundriver::FindOwnedWindow(WindowHandle(), L"#32770");
          if (dialog == nullptr) return false;
          ++dialogsSeen;
          rundriver::ForEachChildWindow(dialog, [&](HWND child) {
            wchar_t text[64] = {};
            ::GetWindowTextW(child, text, 64);
            if (std::wstring(text) == L"请选择路径") titleShown = true;
            return true;
          });
          if (select == nullptr) ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
          return true;
        }),
        // The browser fills its folder tree after it shows: the selection is asked for again
        // until it takes (its OK button comes on), then confirmed.
        Until([&, select] {
          if (select == nullptr) return true;
          const HWND dialog = rundriver::FindOwnedWindow(WindowHandle(), L"#32770");
          if (dialog == nullptr) return false;
          if (!SelectTreeChild(dialog, select)) return false;
          ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
          return true;
        }),
        Until([] { return rundriver::FindOwnedWindow(WindowHandle(), L"#32770") == nullptr; }),
        Pause(kQuietMs),
        Do([&] { results.push_back(TextOf(L"edtSetInstallPath")); }),
    };
    return steps;
  };
  Steps steps = {ExpandPanel(), Do([&] { defaultPath = TextOf(L"edtSetInstallPath"); })};
  for (Step& step : browse(nullptr)) steps.push_back(step);
  for (Step& step : browse(chosenName.c_str())) steps.push_back(step);
  steps.push_back(ClickStep(L"btnClosePageStart"));
  ExpectCleanEnd(RunShowInstall(std::move(steps)));
  EXPECT_EQ(dialogsSeen, 2) << "each browser is owned by the install window";
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0], defaultPath) << "a cancelled browser changes nothing";
  EXPECT_EQ(results[1], chosen) << "the chosen folder replaces the path, nothing appended";
  EXPECT_TRUE(titleShown);
  ::RemoveDirectoryW(chosen.c_str());
}

// ---- closing ----------------------------------------------------------------------------------

enum class CloseInput { kEscape, kAltF4, kSystemClose, kCloseButton };

void Post(CloseInput input) {
  switch (input) {
    case CloseInput::kEscape: rundriver::PostKey(WindowHandle(), VK_ESCAPE); break;
    case CloseInput::kAltF4: rundriver::PostAltF4(WindowHandle()); break;
    case CloseInput::kSystemClose: rundriver::PostSystemClose(WindowHandle()); break;
    case CloseInput::kCloseButton:
      Click(Page() == ui::kPageInstalling ? L"btnClosePageOn" : L"btnClosePageStart");
      break;
  }
}

const char* NameOf(CloseInput input) {
  switch (input) {
    case CloseInput::kEscape: return "Escape";
    case CloseInput::kAltF4: return "Alt+F4";
    case CloseInput::kSystemClose: return "system close";
    case CloseInput::kCloseButton: return "close button";
  }
  return "?";
}

// Sees the install window's destruction on this thread: whether it was still shown and its
// channel still open then (destroyed under the run, not by the run's own end).
class DestroyWatch {
 public:
  explicit DestroyWatch(HANDLE signal) {
    Current() = this;
    signal_ = signal;
    hook_ = ::SetWindowsHookExW(WH_CBT, &DestroyWatch::Hook, nullptr, ::GetCurrentThreadId());
  }
  ~DestroyWatch() {
    ::UnhookWindowsHookEx(hook_);
    Current() = nullptr;
  }
  DestroyWatch(const DestroyWatch&) = delete;
  DestroyWatch& operator=(const DestroyWatch&) = delete;

  bool seen = false;
  bool visibleThen = true;
  bool channelOpenThen = true;

 private:
  static DestroyWatch*& Current() {
    static DestroyWatch* current = nullptr;
    return current;
  }
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    const auto window = reinterpret_cast<HWND>(wParam);
    DestroyWatch* self = Current();
    if (code == HCBT_DESTROYWND && self != nullptr && rundriver::ClassOf(window) == L"vantrimeInst") {
      self->seen = true;
      self->visibleThen = ::IsWindowVisible(window) != FALSE;
      self->channelOpenThen = kit::WindowChannel::IsOpen(window);
      ::SetEvent(self->signal_);
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }
  HHOOK hook_ = nullptr;
  HANDLE signal_ = nullptr;
};

TEST_F(InstallWindow, EscapeAltF4AndSystemCloseOnEachPage) {
  struct Case {
    int page;
    CloseInput input;
    bool ends;
  };
  const Case cases[] = {
      {ui::kPageStart, CloseInput::kEscape, false},       {ui::kPageStart, CloseInput::kAltF4, true},
      {ui::kPageStart, CloseInput::kSystemClose, true},   {ui::kPageInstalling, CloseInput::kEscape, false},
      {ui::kPageInstalling, CloseInput::kAltF4, false},   {ui::kPageInstalling, CloseInput::kSystemClose, false},
      {ui::kPageInstalling, CloseInput::kCloseButton, false}, {ui::kPageFinished, CloseInput::kEscape, false},
      {ui::kPageFinished, CloseInput::kAltF4, true},      {ui::kPageFinished, CloseInput::kSystemClose, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(NameOf(c.input)) + " on page " + std::to_string(c.page));
    HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetHook(&OnSetup, c.page == ui::kPageStart ? 0 : kSetupPosition);
    OnScript(kSetupPosition, [&](HWND) {
      if (c.page == ui::kPageFinished) host_.Call(&InstallFinish);
      ::WaitForSingleObject(release, kRunDeadlineMs);
    });
    bool stayed = false;
    // The worker of the finished page is let go once the window goes.
    DestroyWatch destroy(release);
    Steps steps;
    if (c.page != ui::kPageStart) {
      steps.push_back(ClickStep(L"btnInstallNow"));
      steps.push_back(Until([&] { return Page() == c.page; }));
    }
    steps.push_back(Do([&] { Post(c.input); }));
    if (!c.ends) {
      steps.push_back(Pause(kQuietMs));
      steps.push_back(Do([&] {
        stayed = ::IsWindowVisible(WindowHandle()) != FALSE && Page() == c.page;
        if (c.page == ui::kPageInstalling) ::PostMessageW(WindowHandle(), 2024, 100, 0);
        ::SetEvent(release);
      }));
      steps.push_back(Until([] { return Page() != ui::kPageInstalling; }));
      steps.push_back(ClickStep(c.page == ui::kPageStart ? L"btnClosePageStart" : L"btnInstallFinish"));
    }
    const Outcome outcome = RunShowInstall(std::move(steps));
    ExpectCleanEnd(outcome);
    // Ending or not, the window goes only at the run's end: hidden, its channel closed.
    EXPECT_TRUE(destroy.seen);
    EXPECT_FALSE(destroy.visibleThen);
    EXPECT_FALSE(destroy.channelOpenThen);
    if (!c.ends) EXPECT_TRUE(stayed);
    ::CloseHandle(release);
    testsupport::DrainFindsQuit();
  }
}

TEST_F(InstallWindow, AWindowGoingWhileItsWorkerStillCallsNeitherHangsNorChanges) {
  enum class Ending { kFinishButton, kDestroyed };
  for (const Ending ending : {Ending::kFinishButton, Ending::kDestroyed}) {
    SCOPED_TRACE(ending == Ending::kFinishButton ? "finish button" : "window destroyed");
    SetHook(&OnSetup, kSetupPosition);
    std::atomic<int> callsWithWindow{0};
    std::atomic<bool> bodyReturned{false};
    std::vector<std::wstring> afterGone;
    OnScript(kSetupPosition, [&](HWND window) {
      if (ending == Ending::kFinishButton) host_.Call(&InstallFinish);
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRunDeadlineMs);
      while (Ask(&GetCallbackWnd) != L"0" && std::chrono::steady_clock::now() < until) {
        Tell(&SetProgress, std::to_wstring(callsWithWindow % 100));
        ::PostMessageW(window, 2026, 1, 2);
        Ask(&GetInstDir);
        ++callsWithWindow;
        // Room for the window thread's timers and paints, which come only on an empty queue.
        ::Sleep(1);
      }
      for (int round = 0; round < 200; ++round) {
        Tell(&SetProgress, L"5");
        host_.Call(&InstallFinish);
        afterGone.push_back(Ask(&GetInstDir));
        afterGone.push_back(AskWith(&GetCheckValue, L"2003"));
        afterGone.push_back(Ask(&GetCallbackWnd));
      }
      bodyReturned = true;
    });
    Steps steps = {ClickStep(L"btnInstallNow"), Until([&] { return callsWithWindow > 50; })};
    if (ending == Ending::kFinishButton) {
      steps.push_back(Until([] { return Page() == ui::kPageFinished; }));
      steps.push_back(ClickStep(L"btnInstallFinish"));
    } else {
      steps.push_back(Do([] { ::DestroyWindow(WindowHandle()); }));
    }
    const Outcome outcome = RunShowInstall(std::move(steps));
    ExpectCleanEnd(outcome);
    EXPECT_TRUE(bodyReturned) << "ShowInstall returned while script code still ran";
    std::size_t noWindowAnswers = 0;
    for (std::size_t index = 0; index < afterGone.size(); index += 3) {
      if (afterGone[index] == L"" && afterGone[index + 1] == L"0" && afterGone[index + 2] == L"0") ++noWindowAnswers;
    }
    EXPECT_EQ(noWindowAnswers, afterGone.size() / 3) << testing::PrintToString(afterGone);
    EXPECT_EQ(afterGone.size(), 600u);
  }
}

// ---- hooks and workers without a window -------------------------------------------------------

TEST_F(InstallWindow, HooksStoreTheirNumberAndTakeOneValue) {
  struct Case {
    FakeHost::ExportFunction hook;
    const std::atomic<int>* stored;
    const wchar_t* argument;  // null: empty stack
    int value;
  };
  const Case cases[] = {
      {&OnSetup, &g_onSetup, L"0x1F", 31},
      {&OnSetup, &g_onSetup, nullptr, 0},
      {&OnSetupPost, &g_onSetupPost, L"017", 15},
      {&OnUninstall, &g_onUninstall, L"-3", -3},
      {&OnRepair, nullptr, L"9", 0},
      {&OnInstallRecSoft, nullptr, L"9", 0},
  };
  for (const Case& c : cases) {
    if (c.argument != nullptr) host_.PushMany({c.argument, L"sentinel"});
    host_.Call(c.hook);
    EXPECT_EQ(host_.Drain(), c.argument != nullptr ? std::vector<std::wstring>{L"sentinel"} : std::vector<std::wstring>{});
    if (c.stored != nullptr) EXPECT_EQ(c.stored->load(), c.value);
  }
  EXPECT_EQ(Ask(&GetCallbackMsg), L"2026");
}

// Runs the install worker on a made-up window handle and answers the host's calls it made.
std::vector<FakeHost::ExecuteCall> RunInstallWorker(FakeHost& host, HWND window) {
  const std::size_t before = host.ExecuteCalls().size();
  const HANDLE worker = StartInstallWorker(window);
  EXPECT_NE(worker, nullptr);
  if (worker == nullptr) return {};
  EXPECT_EQ(::WaitForSingleObject(worker, kAwaitMs), WAIT_OBJECT_0);
  DWORD code = 99;
  ::GetExitCodeThread(worker, &code);
  ::CloseHandle(worker);
  EXPECT_EQ(code, 0u);
  const std::vector<FakeHost::ExecuteCall> all = host.ExecuteCalls();
  return std::vector<FakeHost::ExecuteCall>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
}

std::vector<int> PositionsOf(const std::vector<FakeHost::ExecuteCall>& calls) {
  std::vector<int> positions;
  for (const FakeHost::ExecuteCall& call : calls) positions.push_back(call.position);
  return positions;
}

TEST_F(InstallWindow, TheWorkerRunsEachHookAsItStandsAtItsTurn) {
  const HWND fakeWindow = reinterpret_cast<HWND>(0x1234);
  // A setup hook left at 0 is handed over as -1, which runs nothing; the post hook still runs.
  SetHook(&OnSetup, 0);
  SetHook(&OnSetupPost, 5);
  std::vector<FakeHost::ExecuteCall> calls = RunInstallWorker(host_, fakeWindow);
  EXPECT_EQ(PositionsOf(calls), (std::vector<int>{-1, 4}));
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0].window, fakeWindow);

  // The post hook set by the setup function, on the worker, counts at its turn.
  SetHook(&OnSetup, 2);
  SetHook(&OnSetupPost, 0);
  OnScript(2, [this](HWND) { SetHook(&OnSetupPost, 7); });
  EXPECT_EQ(PositionsOf(RunInstallWorker(host_, fakeWindow)), (std::vector<int>{1, 6}));

  SetHook(&OnUninstall, 5);
  const std::size_t before = host_.ExecuteCalls().size();
  const HANDLE uninstaller = StartUninstallWorker(fakeWindow);
  ASSERT_NE(uninstaller, nullptr);
  EXPECT_EQ(::WaitForSingleObject(uninstaller, kAwaitMs), WAIT_OBJECT_0);
  ::CloseHandle(uninstaller);
  ASSERT_EQ(host_.ExecuteCalls().size(), before + 1);
  EXPECT_EQ(host_.ExecuteCalls().back().position, 4);
}

TEST_F(InstallWindow, AWorkerStartedBeforeInitRunsNothing) {
  SetHook(&OnSetup, kSetupPosition);
  extra_parameters* const recorded = g_extra;
  g_extra = nullptr;
  const std::vector<FakeHost::ExecuteCall> calls = RunInstallWorker(host_, nullptr);
  g_extra = recorded;
  EXPECT_TRUE(calls.empty());
}

TEST_F(InstallWindow, RecommendedSoftwareAnswersWithFixedValues) {
  DebugOutputCapture debug(::GetModuleHandleW(nullptr));
  struct Case {
    FakeHost::ExportFunction function;
    const wchar_t* answer;  // null: pushes nothing
    std::vector<std::wstring> arguments;
  };
  const Case cases[] = {
      {&GetRecSoftUrl, L"", {}},     {&GetRecSoftFileName, L"", {}}, {&GetRecSoftMd5, L"", {}},
      {&GetCurrRecSoft, L"1", {}},   {&GetNeedCalculateMd5, L"1", {}}, {&GoToNextRecSoft, L"1", {}},
      {&GetSrcSoftID, L"7", {}},     {&SetRecSoftUrl, nullptr, {L"http://x"}}, {&SetSrcRecSoft, nullptr, {L"42"}},
      {&InstallFinishNUI, nullptr, {L"a", L"b", L"c", L"d", L"e"}},
  };
  for (const Case& c : cases) {
    host_.Push(L"sentinel");
    for (auto it = c.arguments.rbegin(); it != c.arguments.rend(); ++it) host_.Push(*it);
    host_.Call(c.function);
    std::vector<std::wstring> expected;
    if (c.answer != nullptr) expected.push_back(c.answer);
    expected.push_back(L"sentinel");
    EXPECT_EQ(host_.Drain(), expected);
  }
  const std::vector<std::wstring> lines = debug.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), L"42********SetSrcRecSoft**********"), lines.end());
}

}  // namespace
