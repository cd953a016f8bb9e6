// Faults injected into whole runs of the install and the uninstall window, the module's
// sources built into this program so that its published windows can be read after each run:
//  - the schedule: closes (the close buttons by their click, WM_CLOSE, the system close, Alt+F4),
//    Escape and minimising (button and system command), each at a seeded point of the worker's
//    work: before the start, after so many of its rounds, after its script code
//  - the worker: script functions that call the window's exports round after round and post
//    2024 and 2026 to the window, whatever the window is doing meanwhile
//  - the driver: another thread that only posts to the window, then ends the run as a user
//    would once the worker is done
//  - after each run: the export returned, the worker's script code had returned before it,
//    never two threads in script code, the stack as it was, no window published or left
// The seed is printed on every run and can be set, as can the number of runs:
//   win_fault_injection_test.exe --seed=N --runs=N
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "plugin/callbacks.h"
#include "plugin/frame.h"
#include "services/shortcuts.h"
#include "tests/win/debug_capture.h"
#include "tests/win/fake_host.h"
#include "tests/win/redirected_registry.h"
#include "tests/win/scratch.h"
#include "tests/win/test_support.h"
#include "tests/win/watchdog.h"
#include "tests/win/window_run_driver.h"
#include "ui/input_setting.h"
#include "ui/input_setting_unist.h"
#include "ui/main_window_run.h"

// The frame's export, built into this program with the rest of the module.
PLUGIN_EXPORT(Init);

namespace {

using Stack = std::vector<std::wstring>;
using testsupport::Event;

constexpr int kDefaultRuns = 20;
// Script positions as the host gives them; ExecuteCodeSegment is asked for one less.
constexpr int kSetupPosition = 3;
constexpr int kPostPosition = 4;
constexpr int kUninstallPosition = 7;
// A run takes well under a second; one that has not ended by then hangs.
constexpr DWORD kRunWatchdogMs = 20000;
constexpr DWORD kWindowWaitMs = 10000;
// How often the driver looks again at what it waits for.
constexpr DWORD kDriverSliceMs = 5;
// How often the driver repeats its ending input while the run has not ended.
constexpr DWORD kEndingSliceMs = 40;
constexpr int kMinRounds = 3;
constexpr int kMaxExtraRounds = 12;
constexpr int kMaxFaults = 3;
constexpr int kFilesPerRound = 4;

// Client points of the layouts' controls.
constexpr POINT kInstallNowPoint = {260, 267};
constexpr POINT kInstallMinPoint = {480, 12};    // btnMinPageStart and btnMinPageOn
constexpr POINT kInstallClosePoint = {503, 12};  // btnClosePageStart and btnClosePageOn
constexpr POINT kInstallFinishPoint = {261, 339};
constexpr POINT kUninstallPoint = {315, 304};
constexpr POINT kUninstallMinPoint = {458, 13};
constexpr POINT kUninstallClosePoint = {481, 13};
constexpr POINT kUninstallFinishPoint = {249, 304};

// ---- the schedule ----------------------------------------------------------------------------

enum class Fault { kCloseButton, kWmClose, kSystemClose, kAltF4, kEscape, kMinimiseButton, kSystemMinimise };
constexpr Fault kFaults[] = {Fault::kCloseButton,   Fault::kWmClose,        Fault::kSystemClose,
                             Fault::kAltF4,         Fault::kEscape,         Fault::kMinimiseButton,
                             Fault::kSystemMinimise};

const char* NameOf(Fault fault) {
  switch (fault) {
    case Fault::kCloseButton: return "close button";
    case Fault::kWmClose: return "WM_CLOSE";
    case Fault::kSystemClose: return "SC_CLOSE";
    case Fault::kAltF4: return "Alt+F4";
    case Fault::kEscape: return "Escape";
    case Fault::kMinimiseButton: return "minimise button";
    case Fault::kSystemMinimise: return "SC_MINIMIZE";
  }
  return "?";
}

struct Injection {
  Fault fault;
  // -1: before the start click; 0..rounds-1: once the worker has done that many rounds;
  // rounds: once the worker's script code has returned.
  int point;
};

struct Plan {
  bool uninstall = false;
  int rounds = 0;
  std::vector<Injection> injections;  // in the order of their points

  std::string Describe() const {
    std::string text = std::string(uninstall ? "uninstall" : "install") + ", " + std::to_string(rounds) + " rounds:";
    for (const Injection& injection : injections) {
      text += std::string(" ") + NameOf(injection.fault) + "@" + std::to_string(injection.point);
    }
    return text;
  }
};

Plan MakePlan(std::mt19937& random) {
  Plan plan;
  plan.uninstall = random() % 2 == 1;
  plan.rounds = kMinRounds + static_cast<int>(random() % (kMaxExtraRounds + 1));
  const int faults = 1 + static_cast<int>(random() % kMaxFaults);
  for (int index = 0; index < faults; ++index) {
    const Fault fault = kFaults[random() % std::size(kFaults)];
    const int point = static_cast<int>(random() % static_cast<unsigned>(plan.rounds + 2)) - 1;
    plan.injections.push_back({fault, point});
  }
  std::stable_sort(plan.injections.begin(), plan.injections.end(),
                   [](const Injection& a, const Injection& b) { return a.point < b.point; });
  return plan;
}

// ---- the command line ------------------------------------------------------------------------

// The number after `name` (L"--seed=") on the program's command line, or `fallback`.
unsigned long CommandLineNumber(const wchar_t* name, unsigned long fallback) {
  const wchar_t* found = std::wcsstr(::GetCommandLineW(), name);
  if (found == nullptr) return fallback;
  wchar_t* end = nullptr;
  const unsigned long value = std::wcstoul(found + std::wcslen(name), &end, 10);
  return end != found + std::wcslen(name) ? value : fallback;
}

// ---- one run ---------------------------------------------------------------------------------

// What the worker's script functions and the driver share; read by the test once the show
// export has returned.
struct RunState {
  std::atomic<int> rounds{0};
  std::atomic<int> bodiesEntered{0};
  std::atomic<int> bodiesReturned{0};
  std::atomic<int> bodiesDue{0};  // the script functions that will run, once the first one has started
  std::atomic<int> unanswered{0};  // queries that left the stack without an answer
  std::atomic<DWORD> workerThread{0};
  std::atomic<HWND> window{nullptr};
  std::atomic<bool> workedWithoutWindow{false};  // a round ran with the window closing or gone
  Event returned;

  bool Started() const { return bodiesEntered.load() > 0; }
  bool WorkerDone() const { return Started() && bodiesReturned.load() == bodiesDue.load(); }
};

class FaultRun {
 public:
  FaultRun(const Plan& plan, const std::wstring& label, const std::wstring& workFolder)
      : plan_(plan), label_(label), workFile_(workFolder + L"\\work.txt") {}

  void Run() {
    host_.Call(&Init);
    SetHook(&OnSetup, plan_.uninstall ? 0 : kSetupPosition);
    SetHook(&OnSetupPost, plan_.uninstall ? 0 : kPostPosition);
    SetHook(&OnUninstall, plan_.uninstall ? kUninstallPosition : 0);
    if (plan_.uninstall) {
      Script(kUninstallPosition, 1, [this](HWND window) { UninstallBody(window); });
    } else {
      Script(kSetupPosition, 2, [this](HWND window) { SetupBody(window); });
      Script(kPostPosition, 2, [this](HWND window) { PostBody(window); });
    }

    host_.Push(L"sentinel");
    if (!plan_.uninstall) host_.Push(L"2.0.0.1");
    std::thread driver([this] { Drive(); });
    {
      Watchdog watchdog(kRunWatchdogMs, [this] {
        std::fprintf(stderr, "fault injection: %s hung; closing its window\n", Narrow(label_).c_str());
        std::fflush(stderr);
        if (const HWND window = state_.window.load()) ::PostMessageW(window, WM_CLOSE, 0, 0);
      });
      host_.CallShow(plan_.uninstall ? &ShowUnInstall : &ShowInstall);
      // Read at once: the worker's script code must be over by now, not merely soon.
      bodiesEnteredAtReturn = state_.bodiesEntered.load();
      bodiesReturnedAtReturn = state_.bodiesReturned.load();
      threadsInScriptAtReturn = host_.ThreadsInScript();
      installPublishedAtReturn = g_installWindow != nullptr;
      uninstallPublishedAtReturn = g_pUninstallWindow != nullptr;
      openAtReturn = ui::OpenMainWindow(plan_.uninstall ? ui::MainWindowKind::kUninstall : ui::MainWindowKind::kInstall);
      state_.returned.Set();
      driver.join();
      hung = watchdog.Stop();
    }
    const HWND window = state_.window.load();
    windowSeen = window != nullptr;
    windowLeft = window != nullptr && ::IsWindow(window) != FALSE;
    overlaps = host_.ScriptOverlaps();
    unanswered = state_.unanswered.load();
    workerThread = state_.workerThread.load();
    workedWithoutWindow = state_.workedWithoutWindow.load();
    stackAfter = host_.Drain();
    testsupport::DrainFindsQuit();
  }

  int bodiesEnteredAtReturn = 0;
  int bodiesReturnedAtReturn = 0;
  int threadsInScriptAtReturn = 0;
  bool installPublishedAtReturn = false;
  bool uninstallPublishedAtReturn = false;
  HWND openAtReturn = nullptr;
  bool hung = false;
  bool windowSeen = false;
  bool windowLeft = false;
  int overlaps = 0;
  int unanswered = 0;
  DWORD workerThread = 0;
  bool workedWithoutWindow = false;
  Stack stackAfter;

 private:
  static std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

  void SetHook(FakeHost::ExportFunction hook, int position) {
    host_.Push(std::to_wstring(position));
    host_.Call(hook);
  }

  // A script function; `due` is how many run once the first has started.
  void Script(int position, int due, std::function<void(HWND)> body) {
    host_.OnExecute(position - 1, [this, due, body](HWND window) {
      state_.bodiesDue = due;
      state_.workerThread = ::GetCurrentThreadId();
      ++state_.bodiesEntered;
      body(window);
      ++state_.bodiesReturned;
    });
  }

  // ---- the worker's script code: the window's exports whatever the window is doing

  void Ask(FakeHost::ExportFunction function, std::initializer_list<std::wstring> arguments) {
    const std::size_t depth = host_.Depth();
    host_.PushMany(arguments);
    host_.Call(function);
    if (host_.Depth() != depth + 1) ++state_.unanswered;
    host_.Pop(nullptr);
  }
  void Tell(FakeHost::ExportFunction function, std::initializer_list<std::wstring> arguments) {
    host_.PushMany(arguments);
    host_.Call(function);
  }

  // What a script's function does between its calls of the module: files written and deleted
  // (its own instructions, not the module's), so that its rounds go on for a while after the
  // window has gone.
  void FileWork() {
    for (int file = 0; file < kFilesPerRound; ++file) {
      scratch::WriteFileAt(workFile_, "installed");
      ::DeleteFileW(workFile_.c_str());
    }
  }

  void SetupBody(HWND window) {
    for (int round = 0; round < plan_.rounds; ++round) {
      const int percent = (round * 37) % 100;
      Tell(&SetProgress, {std::to_wstring(percent)});
      Ask(&GetInstDir, {});
      Ask(&GetCheckValue, {L"2003"});
      Ask(&GetCheckValue, {L"3000"});
      Ask(&GetCallbackWnd, {});
      if (round % 3 == 0) host_.Call(&CreateStartMenuLink);
      FileWork();
      ::PostMessageW(window, 2024, static_cast<WPARAM>(percent), 0);
      ::PostMessageW(window, 2026, static_cast<WPARAM>(round), static_cast<LPARAM>(plan_.rounds));
      NoteWindow();
      ++state_.rounds;
    }
  }

  void NoteWindow() {
    const ui::MainWindowKind kind = plan_.uninstall ? ui::MainWindowKind::kUninstall : ui::MainWindowKind::kInstall;
    if (ui::OpenMainWindow(kind) == nullptr) state_.workedWithoutWindow = true;
  }

  void PostBody(HWND window) {
    ::PostMessageW(window, 2024, 100, 0);
    Tell(&SetProgress, {L"100"});
    Ask(&GetInstDir, {});
    // All five of its arguments, so that it leaves the script's own values alone.
    Tell(&InstallFinish, {L"a", L"b", L"c", L"d", L"e"});
    Ask(&GetCheckValue, {L"2003"});
  }

  void UninstallBody(HWND window) {
    for (int round = 0; round < plan_.rounds; ++round) {
      const int percent = (round * 37) % 100;
      Ask(&GetCheckValue, {L"3000"});
      Tell(&SetUninstProgress, {std::to_wstring(percent)});
      Ask(&GetInstDir, {});
      FileWork();
      ::PostMessageW(window, 2024, static_cast<WPARAM>(percent), 0);
      ::PostMessageW(window, 2026, static_cast<WPARAM>(round), static_cast<LPARAM>(plan_.rounds));
      NoteWindow();
      ++state_.rounds;
    }
    Tell(&SetUninstProgress, {L"100"});
    Tell(&UninstallFinish, {L"a", L"b", L"c"});
    Ask(&GetCheckValue, {L"3000"});
  }

  // ---- the driver: posts only, from its own thread

  // Waits in slices until `condition` holds or the run has returned; false on the latter.
  template <typename Condition>
  bool AwaitOrReturned(Condition condition) {
    while (!condition()) {
      if (state_.returned.Wait(kDriverSliceMs)) return false;
    }
    return true;
  }

  void Inject(HWND window, Fault fault) {
    const POINT close = plan_.uninstall ? kUninstallClosePoint : kInstallClosePoint;
    const POINT minimise = plan_.uninstall ? kUninstallMinPoint : kInstallMinPoint;
    switch (fault) {
      case Fault::kCloseButton: rundriver::PostClick(window, close); break;
      case Fault::kWmClose: ::PostMessageW(window, WM_CLOSE, 0, 0); break;
      case Fault::kSystemClose: rundriver::PostSystemClose(window); break;
      case Fault::kAltF4: rundriver::PostAltF4(window); break;
      case Fault::kEscape: rundriver::PostKey(window, VK_ESCAPE); break;
      case Fault::kMinimiseButton: rundriver::PostClick(window, minimise); break;
      case Fault::kSystemMinimise: ::PostMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0); break;
    }
  }

  void Drive() {
    const ui::MainWindowKind kind = plan_.uninstall ? ui::MainWindowKind::kUninstall : ui::MainWindowKind::kInstall;
    const DWORD start = ::GetTickCount();
    HWND window = nullptr;
    const bool shown = AwaitOrReturned([&] {
      window = ui::OpenMainWindow(kind);
      return (window != nullptr && ::IsWindowVisible(window)) || ::GetTickCount() - start > kWindowWaitMs;
    });
    if (!shown || window == nullptr) return;
    state_.window = window;
    const POINT startPoint = plan_.uninstall ? kUninstallPoint : kInstallNowPoint;
    bool startPosted = false;
    for (const Injection& injection : plan_.injections) {
      if (injection.point >= 0 && !startPosted) {
        rundriver::PostClick(window, startPoint);
        startPosted = true;
      }
      // A run the faults ended before the worker started never reaches a later point.
      const bool reached = AwaitOrReturned([&] {
        if (injection.point < 0) return true;
        if (state_.WorkerDone()) return true;
        if (injection.point >= plan_.rounds) return false;
        return state_.rounds.load() >= injection.point || ::IsWindow(window) == FALSE;
      });
      if (!reached) return;
      Inject(window, injection.fault);
    }
    if (!startPosted) rundriver::PostClick(window, startPoint);
    // The ending, as a user gives it: the window back from the taskbar, then the start while
    // nothing runs, then the finish and close buttons once the worker is done; again and again,
    // since input that arrives while the window is minimised or between pages is lost.
    const POINT finish = plan_.uninstall ? kUninstallFinishPoint : kInstallFinishPoint;
    const POINT close = plan_.uninstall ? kUninstallClosePoint : kInstallClosePoint;
    do {
      ::PostMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
      if (!state_.Started()) {
        rundriver::PostClick(window, startPoint);
      } else if (state_.WorkerDone()) {
        rundriver::PostClick(window, finish);
        rundriver::PostClick(window, close);
      }
    } while (!state_.returned.Wait(kEndingSliceMs));
  }

  const Plan& plan_;
  std::wstring label_;
  std::wstring workFile_;
  FakeHost host_{1024, FakeHost::kInProgram};
  RunState state_;
};

// ---- the test --------------------------------------------------------------------------------

TEST(FaultInjection, WindowRunsEndCleanlyWhateverTheUserOrTheSystemDoes) {
  const unsigned long seed = CommandLineNumber(L"--seed=", static_cast<unsigned long>(std::random_device{}()));
  const int runs = static_cast<int>(CommandLineNumber(L"--runs=", kDefaultRuns));
  std::printf("fault injection: --seed=%lu --runs=%d\n", seed, runs);
  std::fflush(stdout);
  RecordProperty("seed", std::to_string(seed));

  // Whatever the worker makes or records lands in folders and keys of the test's own: the
  // Start menu, the default install folder, the product key.
  const scratch::ScratchFolder folders(L"faults");
  const RedirectedFolderLookup lookup(::GetModuleHandleW(nullptr), folders.path());
  ASSERT_TRUE(lookup.Hooked());
  const RedirectedRegistry registry(::GetModuleHandleW(nullptr), L"Software\\VoVavizoTest\\faults");
  ASSERT_TRUE(registry.Ready());
  testsupport::DrainFindsQuit();

  std::mt19937 random(seed);
  int failedRuns = 0;
  int withWorker = 0;
  int workerOutlivedWindow = 0;
  const DWORD started = ::GetTickCount();
  for (int run = 0; run < runs && failedRuns < 3; ++run) {
    const Plan plan = MakePlan(random);
    const std::string label = "seed " + std::to_string(seed) + " run " + std::to_string(run) + " (" + plan.Describe() + ")";
    SCOPED_TRACE(label);
    FaultRun faultRun(plan, std::wstring(label.begin(), label.end()), folders.path());
    faultRun.Run();
    const int failuresBefore = testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
    EXPECT_FALSE(faultRun.hung) << "the run did not end by itself";
    EXPECT_TRUE(faultRun.windowSeen);
    EXPECT_FALSE(faultRun.windowLeft) << "the window outlived the export";
    EXPECT_EQ(faultRun.bodiesReturnedAtReturn, faultRun.bodiesEnteredAtReturn)
        << "the export returned while the worker still ran script code";
    EXPECT_EQ(faultRun.threadsInScriptAtReturn, 0) << "a worker was still in script code at the return";
    EXPECT_EQ(faultRun.overlaps, 0) << "script code ran on two threads at once";
    EXPECT_EQ(faultRun.unanswered, 0) << "a query left no answer";
    EXPECT_EQ(faultRun.stackAfter, Stack{L"sentinel"});
    EXPECT_FALSE(faultRun.installPublishedAtReturn);
    EXPECT_FALSE(faultRun.uninstallPublishedAtReturn);
    EXPECT_EQ(faultRun.openAtReturn, nullptr);
    if (faultRun.bodiesEnteredAtReturn > 0) {
      ++withWorker;
      EXPECT_NE(faultRun.workerThread, ::GetCurrentThreadId());
    }
    if (faultRun.workedWithoutWindow) ++workerOutlivedWindow;
    if (testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() != failuresBefore) {
      ++failedRuns;
    }
  }
  // What the schedule reached: runs whose worker started, and those whose worker went on
  // working after its window had closed.
  std::printf("fault injection: %d runs in %lu ms, seed %lu; %d with a worker, %d with the window gone under it\n",
              runs, ::GetTickCount() - started, seed, withWorker, workerOutlivedWindow);
}

}  // namespace
