// The window channel under Wine, a worker thread against the test's window thread:
//  - changes in order on the window thread, progress coalesced, repeated values, shown values
//  - queries answered wherever the window thread sits: its run, a message box, a modal run,
//    a wait answering sent messages; on the window thread itself at once
//  - the no-window answer at once: never opened, refused, closed, destroyed; opening refused
//  - a waiting query released by the close, the refusal, the window's end, its thread's end
//  - a stalled window thread under a flood of the script's own messages, posts refused too
//  - the host's progress-bar messages sent to a live install-window layout change nothing
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cwchar>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/handles.h"
#include "kit/control.h"
#include "kit/message_run.h"
#include "kit/paint_manager.h"
#include "kit/private_messages.h"
#include "kit/progress.h"
#include "kit/window_channel.h"
#include "kit/window_channel_testing.h"
#include "kit/window_impl_base.h"
#include "kit/window_wnd.h"
#include "tests/win/test_support.h"
#include "tests/win/watchdog.h"

namespace {

using common::OwnedHandle;
using kit::WindowChannel;

// The bound on every step that waits for another thread; the rescue then ends the step.
constexpr DWORD kWatchdogMilliseconds = 10000;
// What answers "at once" has answered well before this.
constexpr DWORD kAtOnceMilliseconds = 1000;
constexpr int kRescueCode = 99;
// The change that tells the window thread a worker is through; its handler ends the run.
constexpr int kDone = 1000000;
constexpr std::size_t kAnswerCapacity = 32;

class PlainWindow : public kit::CWindowWnd {
 public:
  std::function<void(UINT message, WPARAM wParam, LPARAM lParam)> onMessage;
  HWND Open() { return Create(nullptr, L"", WS_POPUP, 0, 0, 0, 40, 30); }

 protected:
  LPCWSTR GetWindowClassName() const override { return L"KitWindowChannelTest"; }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (onMessage) onMessage(message, wParam, lParam);
    return CWindowWnd::HandleMessage(message, wParam, lParam);
  }
};

struct Delivered {
  enum Kind { kChange, kProgress, kQuery } kind;
  int what;
  std::intptr_t value;
  DWORD thread;
  bool operator==(const Delivered& other) const {
    return kind == other.kind && what == other.what && value == other.value;
  }
};

Delivered Change(int change, std::intptr_t value) { return {Delivered::kChange, change, value, 0}; }
Delivered Shown(int value) { return {Delivered::kProgress, 0, value, 0}; }

void PrintTo(const Delivered& d, std::ostream* out) {
  static const char* const kKinds[] = {"change", "progress", "query"};
  *out << kKinds[d.kind] << "(" << d.what << ", " << d.value << ")";
}

// Touched on the window thread only; the test reads it there once the workers are joined.
class RecordingHandler : public kit::ChannelHandler {
 public:
  std::vector<Delivered> delivered;
  std::function<void(int change, std::intptr_t value)> onChange;
  // Writes the answer; the default writes "answer-<query>".
  std::function<void(int query, wchar_t* answer, std::size_t capacity)> onQuery;
  // Ends the run when kDone arrives.
  bool quitOnDone = true;

  void OnChannelChange(int change, std::intptr_t value) override {
    delivered.push_back({Delivered::kChange, change, value, ::GetCurrentThreadId()});
    if (onChange) onChange(change, value);
    if (change == kDone && quitOnDone) ::PostQuitMessage(0);
  }
  void OnChannelProgress(int value) override {
    delivered.push_back({Delivered::kProgress, 0, value, ::GetCurrentThreadId()});
  }
  void OnChannelQuery(int query, wchar_t* answer, std::size_t capacity) override {
    delivered.push_back({Delivered::kQuery, query, 0, ::GetCurrentThreadId()});
    if (onQuery) {
      onQuery(query, answer, capacity);
    } else {
      std::swprintf(answer, capacity, L"answer-%d", query);
    }
  }

  std::vector<Delivered> Of(Delivered::Kind kind) const {
    std::vector<Delivered> found;
    for (const Delivered& d : delivered) {
      if (d.kind == kind) found.push_back(d);
    }
    return found;
  }
  bool AllOnThread(DWORD thread) const {
    return std::all_of(delivered.begin(), delivered.end(),
                       [thread](const Delivered& d) { return d.thread == thread; });
  }
};

// A window of this thread with an open channel, closed again at the end of the scope.
struct ChannelWindow {
  PlainWindow window;
  RecordingHandler handler;
  HWND handle = nullptr;
  bool open = false;

  explicit ChannelWindow(bool openChannel = true) {
    handle = window.Open();
    open = handle != nullptr && (!openChannel || WindowChannel::Open(handle, &handler));
  }
  ~ChannelWindow() { WindowChannel::Close(handle); }
};

// Runs this thread's messages until the quit message, under a watchdog; false when the
// watchdog had to end the run.
bool RunUntilQuit() {
  const DWORD thread = ::GetCurrentThreadId();
  Watchdog watchdog(kWatchdogMilliseconds,
                    [thread] { ::PostThreadMessageW(thread, WM_QUIT, kRescueCode, 0); });
  const kit::RunResult run = kit::RunMessages();
  return !watchdog.Stop() && run.end == kit::RunEnd::kQuit && run.quitCode == 0;
}

// Carries out what is already in this thread's queue.
void RunWhatIsQueued() {
  MSG message = {};
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

ULONGLONG Now() { return ::GetTickCount64(); }

// Joins a worker while serving the channel of `window`: a worker may be waiting for room or
// for an answer. One that does not end in time is released by refusing the channel and, should
// that not do, by destroying the window (on its own thread); false then.
bool JoinWorker(std::thread& worker, HWND window) {
  OwnedHandle ended(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  std::thread joiner([&worker, &ended] {
    worker.join();
    ::SetEvent(ended.Get());
  });
  const bool inTime = kit::WaitAnsweringSentMessages(ended.Get(), kWatchdogMilliseconds) ==
                      kit::WaitOutcome::kSignalled;
  if (!inTime) {
    WindowChannel::Refuse(window);
    if (kit::WaitAnsweringSentMessages(ended.Get(), kWatchdogMilliseconds) !=
            kit::WaitOutcome::kSignalled &&
        ::GetWindowThreadProcessId(window, nullptr) == ::GetCurrentThreadId()) {
      ::DestroyWindow(window);
    }
    kit::WaitAnsweringSentMessages(ended.Get(), kWatchdogMilliseconds);
  }
  joiner.join();
  return inTime;
}

// Waits until a message sent to this thread is waiting, without answering it: what the worker
// asked for is then in the channel.
bool QueryIsWaiting() {
  return ::MsgWaitForMultipleObjectsEx(0, nullptr, kWatchdogMilliseconds, QS_SENDMESSAGE,
                                       MWMO_INPUTAVAILABLE) == WAIT_OBJECT_0;
}


// ---- changes and progress -------------------------------------------------------------------

TEST(WindowChannel, ChangesArriveInOrderOnTheWindowThreadWithProgressInItsPlace) {
  ChannelWindow w;
  ASSERT_TRUE(w.open);
  constexpr int kChanges = 1000;
  std::vector<bool> accepted;
  std::thread worker([&] {
    for (int i = 1; i <= kChanges; ++i) {
      accepted.push_back(WindowChannel::Post(w.handle, 7, i));
      if (i % 100 == 0) accepted.push_back(WindowChannel::Progress(w.handle, i));
    }
    accepted.push_back(WindowChannel::Post(w.handle, kDone, 0));
  });
  const bool ended = RunUntilQuit();
  EXPECT_TRUE(JoinWorker(worker, w.handle));
  ASSERT_TRUE(ended);
  EXPECT_TRUE(std::all_of(accepted.begin(), accepted.end(), [](bool b) { return b; }));
  std::vector<Delivered> expected;
  for (int i = 1; i <= kChanges; ++i) {
    expected.push_back(Change(7, i));
    // Reported after change i, so shown after it and before change i + 1.
    if (i % 100 == 0) expected.push_back(Shown(i));
  }
  expected.push_back(Change(kDone, 0));
  EXPECT_EQ(w.handler.delivered, expected);
  EXPECT_TRUE(w.handler.AllOnThread(::GetCurrentThreadId()));
}

TEST(WindowChannel, HundredThousandProgressReportsCoalesceToTheNewest) {
  constexpr int kReports = 100000;
  struct Case {
    const char* name;
    // The window thread waits for the worker before it takes a message.
    bool stalled;
  };
  for (const Case c : {Case{"window thread running", false}, Case{"window thread stalled", true}}) {
    SCOPED_TRACE(c.name);
    ChannelWindow w;
    ASSERT_TRUE(w.open);
    std::atomic<int> refused{0};
    OwnedHandle reported(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::thread worker([&] {
      for (int value = 1; value <= kReports; ++value) {
        if (!WindowChannel::Progress(w.handle, value)) ++refused;
      }
      WindowChannel::Post(w.handle, kDone, 0);
      ::SetEvent(reported.Get());
    });
    // Stalled on purpose: a bare wait, bounded, so that a worker that waits for this thread
    // (values not coalesced) still ends once the thread runs again.
    if (c.stalled) ::WaitForSingleObject(reported.Get(), kWatchdogMilliseconds);
    const bool ended = RunUntilQuit();
    EXPECT_TRUE(JoinWorker(worker, w.handle));
    ASSERT_TRUE(ended);
    EXPECT_EQ(refused.load(), 0);
    const std::vector<Delivered> shown = w.handler.Of(Delivered::kProgress);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().value, kReports) << "the last value always arrives";
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end(), [](const Delivered& a, const Delivered& b) {
      return a.value <= b.value;
    })) << "values strictly rising";
    EXPECT_EQ(w.handler.delivered.back(), Change(kDone, 0));
    if (c.stalled) {
      EXPECT_EQ(shown.size(), 1u);
    } else {
      EXPECT_LT(shown.size(), static_cast<std::size_t>(kReports / 10));
    }
    std::printf("[ measure  ] %s: %d reports, %u handler calls\n", c.name, kReports,
                static_cast<unsigned>(shown.size()));
  }
}

TEST(WindowChannel, ARepeatedValueCausesNoWorkUnlessTheWindowShowedAnotherMeanwhile) {
  constexpr int kReset = 5;
  struct Step {
    enum Kind { kProgress, kNoteShown, kChange } kind;
    int value;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<Delivered> expected;
  };
  const Case cases[] = {
      {"same value twice",
       {{Step::kProgress, 50}, {Step::kProgress, 50}},
       {Shown(50)}},
      {"same value after the window showed another",
       {{Step::kProgress, 50}, {Step::kNoteShown, 70}, {Step::kProgress, 50}},
       {Shown(50), Shown(50)}},
      {"the value the window showed by other means",
       {{Step::kProgress, 50}, {Step::kNoteShown, 70}, {Step::kProgress, 70}},
       {Shown(50)}},
      {"same value behind a change that shows no value", {{Step::kProgress, 50}, {Step::kChange, 1}, {Step::kProgress, 50}},
       {Shown(50), Change(1, 0)}},
      // The change's handler resets the bar and tells the channel so, before the value behind
      // it is looked at.
      {"same value behind a change that resets the bar",
       {{Step::kProgress, 50}, {Step::kChange, kReset}, {Step::kProgress, 50}},
       {Shown(50), Change(kReset, 0), Shown(50)}},
      {"first report of 0", {{Step::kProgress, 0}}, {Shown(0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChannelWindow w;
    ASSERT_TRUE(w.open);
    w.handler.onChange = [&w](int change, std::intptr_t) {
      if (change == kReset) WindowChannel::NoteShownProgress(w.handle, 0);
    };
    for (const Step& step : c.steps) {
      switch (step.kind) {
        case Step::kProgress:
          EXPECT_TRUE(WindowChannel::Progress(w.handle, step.value));
          break;
        case Step::kNoteShown:
          WindowChannel::NoteShownProgress(w.handle, step.value);
          break;
        case Step::kChange:
          EXPECT_TRUE(WindowChannel::Post(w.handle, step.value, 0));
          break;
      }
      // Each step is carried out before the next: a change posted while a value waits would
      // otherwise be what decides, and that is another case.
      if (step.kind != Step::kChange) RunWhatIsQueued();
    }
    RunWhatIsQueued();
    EXPECT_EQ(w.handler.delivered, c.expected);
  }
}

TEST(WindowChannel, PendingChangesAreLimitedAndNoneIsLostBeforeTheLimit) {
  ChannelWindow w;
  ASSERT_TRUE(w.open);
  int accepted = 0;
  while (accepted < 100000 && WindowChannel::Post(w.handle, 3, accepted)) ++accepted;
  EXPECT_GT(accepted, 100);
  EXPECT_LT(accepted, 100000) << "no limit";
  EXPECT_FALSE(WindowChannel::Progress(w.handle, 1)) << "no place left for a value either";
  RunWhatIsQueued();
  ASSERT_EQ(w.handler.delivered.size(), static_cast<std::size_t>(accepted));
  for (int i = 0; i < accepted; ++i) EXPECT_EQ(w.handler.delivered[i], Change(3, i));
  EXPECT_TRUE(WindowChannel::Post(w.handle, 4, 0)) << "room again once carried out";
}

TEST(WindowChannel, AWorkerFindingNoPlaceWaitsForTheWindowThreadWhereverItWaits) {
  // Far more than the places there are, posted faster than the window thread takes them.
  constexpr int kChanges = 5000;
  struct Case {
    const char* name;
    // The window thread waits for the worker's end answering sent messages, as a window that
    // must not let script code run on two threads does before it returns.
    bool waitsForTheWorker;
  };
  for (const Case c : {Case{"window thread in its run", false},
                       Case{"window thread waiting for the worker", true}}) {
    SCOPED_TRACE(c.name);
    ChannelWindow w;
    ASSERT_TRUE(w.open);
    w.handler.quitOnDone = !c.waitsForTheWorker;
    std::atomic<int> notTaken{0};
    std::thread worker([&] {
      for (int i = 0; i < kChanges; ++i) {
        if (!WindowChannel::Post(w.handle, 9, i)) ++notTaken;
      }
      if (!WindowChannel::Post(w.handle, kDone, 0)) ++notTaken;
    });
    const HWND handle = w.handle;
    Watchdog watchdog(kWatchdogMilliseconds, [handle] { WindowChannel::Refuse(handle); });
    if (c.waitsForTheWorker) {
      OwnedHandle workerEnded(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
      std::thread joiner([&] {
        worker.join();
        ::SetEvent(workerEnded.Get());
      });
      EXPECT_TRUE(kit::WaitAnsweringSentMessages(workerEnded.Get()));
      joiner.join();
      RunWhatIsQueued();
    } else {
      EXPECT_TRUE(RunUntilQuit());
      EXPECT_TRUE(JoinWorker(worker, w.handle));
    }
    EXPECT_FALSE(watchdog.Stop());
    EXPECT_EQ(notTaken.load(), 0);
    ASSERT_EQ(w.handler.delivered.size(), static_cast<std::size_t>(kChanges + 1));
    for (int i = 0; i < kChanges; ++i) ASSERT_EQ(w.handler.delivered[i], Change(9, i)) << i;
  }
}

TEST(WindowChannel, AWorkerWaitingForAPlaceIsReleasedByTheRefusal) {
  ChannelWindow w;
  ASSERT_TRUE(w.open);
  int accepted = 0;
  while (WindowChannel::Post(w.handle, 3, accepted)) ++accepted;
  bool taken = true;
  std::thread worker([&] { taken = WindowChannel::Post(w.handle, 4, 0); });
  // The worker found no place and woke this thread for room: it waits now.
  EXPECT_TRUE(QueryIsWaiting());
  WindowChannel::Refuse(w.handle);
  EXPECT_TRUE(JoinWorker(worker, w.handle));
  EXPECT_FALSE(taken);
  // What was accepted before the refusal is still carried out.
  RunWhatIsQueued();
  EXPECT_EQ(w.handler.delivered.size(), static_cast<std::size_t>(accepted));
}

// ---- queries --------------------------------------------------------------------------------

// Where the window thread sits while the worker asks.
struct SitCase {
  const char* name;
  // Sits until `release` ends it; `ready` is set once the thread is about to sit.
  std::function<void(HWND window, HANDLE ready, HANDLE release)> sit;
  // Ends the sitting from the worker.
  std::function<void(HWND window, HANDLE release)> release;
};

BOOL CALLBACK KeepDialog(HWND window, LPARAM found) {
  wchar_t name[16] = {};
  ::GetClassNameW(window, name, 16);
  if (std::wcscmp(name, L"#32770") != 0) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

// The system message box of `thread`, waited for until it is there.
HWND FindDialogOfThread(DWORD thread) {
  HWND found = nullptr;
  const ULONGLONG start = Now();
  while (found == nullptr && Now() - start < kWatchdogMilliseconds) {
    ::EnumThreadWindows(thread, &KeepDialog, reinterpret_cast<LPARAM>(&found));
    if (found == nullptr) ::Sleep(10);
  }
  return found;
}

TEST(WindowChannel, QueriesAreAnsweredWhereverTheWindowThreadSits) {
  const DWORD windowThread = ::GetCurrentThreadId();
  PlainWindow box;
  const SitCase cases[] = {
      {"its message run",
       [](HWND, HANDLE ready, HANDLE) {
         ::SetEvent(ready);
         kit::RunMessages();
       },
       [windowThread](HWND, HANDLE) { ::PostThreadMessageW(windowThread, WM_QUIT, 0, 0); }},
      {"a system message box",
       [](HWND window, HANDLE ready, HANDLE) {
         ::SetEvent(ready);
         ::MessageBoxW(window, L"channel", L"channel", MB_OK);
       },
       [windowThread](HWND, HANDLE) {
         ::PostMessageW(FindDialogOfThread(windowThread), WM_CLOSE, 0, 0);
       }},
      {"the kit's modal run",
       [&box](HWND window, HANDLE ready, HANDLE) {
         ASSERT_NE(box.Create(window, L"", WS_POPUP, 0, 0, 0, 20, 20), nullptr);
         ::SetEvent(ready);
         box.ShowModal();
       },
       [&box](HWND, HANDLE) { ::PostMessageW(box.GetHWND(), WM_CLOSE, 2, 0); }},
      {"a wait answering sent messages",
       [](HWND, HANDLE ready, HANDLE release) {
         ::SetEvent(ready);
         kit::WaitAnsweringSentMessages(release);
       },
       [](HWND, HANDLE release) { ::SetEvent(release); }},
  };
  for (const SitCase& c : cases) {
    SCOPED_TRACE(c.name);
    ChannelWindow w;
    ASSERT_TRUE(w.open);
    OwnedHandle ready(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    OwnedHandle release(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    wchar_t answer[kAnswerCapacity];
    std::wmemset(answer, L'?', kAnswerCapacity);
    bool answered = false;
    ULONGLONG took = 0;
    std::thread worker([&] {
      ::WaitForSingleObject(ready.Get(), kWatchdogMilliseconds);
      const ULONGLONG start = Now();
      answered = WindowChannel::Query(w.handle, 12, answer, kAnswerCapacity);
      took = Now() - start;
      c.release(w.handle, release.Get());
    });
    const HWND handle = w.handle;
    // Releases the worker and ends the sitting when the query hangs.
    Watchdog watchdog(kWatchdogMilliseconds, [&, handle] {
      WindowChannel::Refuse(handle);
      ::SetEvent(release.Get());
      ::PostThreadMessageW(windowThread, WM_QUIT, kRescueCode, 0);
    });
    c.sit(w.handle, ready.Get(), release.Get());
    EXPECT_TRUE(JoinWorker(worker, w.handle));
    EXPECT_FALSE(watchdog.Stop());
    EXPECT_TRUE(answered);
    EXPECT_STREQ(answer, L"answer-12");
    EXPECT_LT(took, kAtOnceMilliseconds);
    ASSERT_EQ(w.handler.Of(Delivered::kQuery).size(), 1u);
    EXPECT_TRUE(w.handler.AllOnThread(windowThread));
    MSG quit = {};
    ::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
  }
}

TEST(WindowChannel, AQueryOnTheWindowThreadIsAnsweredDirectlyAndCutToItsBuffer) {
  ChannelWindow w;
  ASSERT_TRUE(w.open);
  // A handler that fills every character it is given, the last one included.
  w.handler.onQuery = [](int, wchar_t* answer, std::size_t capacity) {
    std::wmemset(answer, L'a', capacity);
  };
  struct Case {
    const char* name;
    bool fromWorker;
  };
  for (const Case c : {Case{"window thread", false}, Case{"worker", true}}) {
    SCOPED_TRACE(c.name);
    wchar_t answer[8];
    bool answered = false;
    if (c.fromWorker) {
      OwnedHandle asked(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
      std::thread worker([&] {
        answered = WindowChannel::Query(w.handle, 1, answer, 8);
        ::SetEvent(asked.Get());
      });
      // The worker's query arrives as a sent message: answered in this wait.
      EXPECT_EQ(kit::WaitAnsweringSentMessages(asked.Get(), kWatchdogMilliseconds),
                kit::WaitOutcome::kSignalled);
      EXPECT_TRUE(JoinWorker(worker, w.handle));
    } else {
      answered = WindowChannel::Query(w.handle, 1, answer, 8);
      // Answered inside the call: nothing was queued for it.
      EXPECT_EQ(w.handler.Of(Delivered::kQuery).size(), 1u);
    }
    EXPECT_TRUE(answered);
    EXPECT_EQ(std::wstring(answer), L"aaaaaaa");
  }
  EXPECT_TRUE(WindowChannel::Query(w.handle, 1, nullptr, 0)) << "no buffer: asked all the same";
}

// ---- the no-window answer -------------------------------------------------------------------

TEST(WindowChannel, NoWindowAnswerAtOnceWhenThereIsNoChannelThatAccepts) {
  struct Case {
    const char* name;
    bool open;
    std::function<void(ChannelWindow&)> prepare;
  };
  const Case cases[] = {
      {"never opened", false, [](ChannelWindow&) {}},
      {"refused", true, [](ChannelWindow& w) { WindowChannel::Refuse(w.handle); }},
      {"closed", true, [](ChannelWindow& w) { WindowChannel::Close(w.handle); }},
      {"closed twice", true,
       [](ChannelWindow& w) {
         WindowChannel::Close(w.handle);
         WindowChannel::Close(w.handle);
       }},
      {"window destroyed, channel left open", true,
       [](ChannelWindow& w) { ::DestroyWindow(w.handle); }},
      {"no window at all", true, [](ChannelWindow& w) { w.handle = nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChannelWindow w(c.open);
    ASSERT_TRUE(w.open);
    const HWND original = w.handle;
    c.prepare(w);
    const auto askAll = [&w](const char* from) {
      SCOPED_TRACE(from);
      const ULONGLONG start = Now();
      wchar_t answer[kAnswerCapacity];
      std::wmemset(answer, L'?', kAnswerCapacity);
      EXPECT_FALSE(WindowChannel::IsOpen(w.handle));
      EXPECT_FALSE(WindowChannel::Post(w.handle, 1, 2));
      EXPECT_FALSE(WindowChannel::Progress(w.handle, 3));
      EXPECT_FALSE(WindowChannel::Query(w.handle, 4, answer, kAnswerCapacity));
      EXPECT_TRUE(std::all_of(answer, answer + kAnswerCapacity, [](wchar_t ch) { return ch == 0; }))
          << "answer left zero-filled";
      EXPECT_LT(Now() - start, kAtOnceMilliseconds);
    };
    askAll("window thread");
    std::thread worker([&] { askAll("worker"); });
    Watchdog watchdog(kWatchdogMilliseconds, [original] { WindowChannel::Close(original); });
    worker.join();
    EXPECT_FALSE(watchdog.Stop());
    RunWhatIsQueued();
    EXPECT_TRUE(w.handler.delivered.empty());
    WindowChannel::Close(original);
  }
}

TEST(WindowChannel, OpeningIsRefusedForNoWindowAWindowOfAnotherThreadOrASecondTime) {
  PlainWindow window;
  ASSERT_NE(window.Open(), nullptr);
  RecordingHandler handler;
  EXPECT_FALSE(WindowChannel::Open(nullptr, &handler));
  EXPECT_FALSE(WindowChannel::Open(window, nullptr));

  HWND foreign = nullptr;
  OwnedHandle created(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  OwnedHandle finished(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  std::thread other([&] {
    PlainWindow theirs;
    foreign = theirs.Open();
    ::SetEvent(created.Get());
    ::WaitForSingleObject(finished.Get(), kWatchdogMilliseconds);
  });
  ::WaitForSingleObject(created.Get(), kWatchdogMilliseconds);
  EXPECT_NE(foreign, nullptr);
  EXPECT_FALSE(WindowChannel::Open(foreign, &handler)) << "the calling thread is not its thread";
  ::SetEvent(finished.Get());
  other.join();

  ASSERT_TRUE(WindowChannel::Open(window, &handler));
  EXPECT_FALSE(WindowChannel::Open(window, &handler)) << "already open";
  // The table holds kMaxWindows channels.
  std::vector<std::unique_ptr<PlainWindow>> more;
  std::size_t opened = 1;
  for (std::size_t i = 0; i < WindowChannel::kMaxWindows; ++i) {
    more.push_back(std::make_unique<PlainWindow>());
    ASSERT_NE(more.back()->Open(), nullptr);
    if (WindowChannel::Open(*more.back(), &handler)) ++opened;
  }
  EXPECT_EQ(opened, WindowChannel::kMaxWindows);
  EXPECT_FALSE(WindowChannel::IsOpen(*more.back())) << "the one past the limit";
  WindowChannel::Close(*more.front());
  EXPECT_TRUE(WindowChannel::Open(*more.back(), &handler)) << "a closed place is free again";
  for (const auto& each : more) WindowChannel::Close(*each);
  WindowChannel::Close(window);
  EXPECT_TRUE(WindowChannel::Open(window, &handler)) << "reopened after its close";
  EXPECT_TRUE(WindowChannel::IsOpen(window));
  WindowChannel::Close(window);
}

// ---- a waiting query released ---------------------------------------------------------------

TEST(WindowChannel, AWaitingQueryIsReleasedByTheCloseTheRefusalOrTheWindowsEnd) {
  struct Case {
    const char* name;
    std::function<void(ChannelWindow&)> end;
  };
  const Case cases[] = {
      {"closed", [](ChannelWindow& w) { WindowChannel::Close(w.handle); }},
      {"refused", [](ChannelWindow& w) { WindowChannel::Refuse(w.handle); }},
      {"window destroyed, then messages run",
       [](ChannelWindow& w) {
         ::DestroyWindow(w.handle);
         RunWhatIsQueued();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChannelWindow w;
    ASSERT_TRUE(w.open);
    wchar_t answer[kAnswerCapacity];
    std::wmemset(answer, L'?', kAnswerCapacity);
    bool answered = true;
    const HWND handle = w.handle;
    std::thread worker([&] { answered = WindowChannel::Query(handle, 5, answer, kAnswerCapacity); });
    EXPECT_TRUE(QueryIsWaiting());
    c.end(w);
    EXPECT_TRUE(JoinWorker(worker, handle));
    EXPECT_FALSE(answered);
    EXPECT_STREQ(answer, L"");
    RunWhatIsQueued();
    EXPECT_TRUE(w.handler.delivered.empty()) << "the released query was not answered after all";
  }
}

TEST(WindowChannel, AWaitingQueryIsReleasedWhenTheWindowThreadEndsWithoutClosing) {
  RecordingHandler handler;
  HWND window = nullptr;
  OwnedHandle opened(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  std::thread windowThread([&] {
    PlainWindow mine;
    if (mine.Open() != nullptr && WindowChannel::Open(mine, &handler)) window = mine.GetHWND();
    ::SetEvent(opened.Get());
    // The channel is left open on purpose and the query never answered: the thread ends with
    // it waiting in its queue, and nobody is left to answer.
    if (window != nullptr) QueryIsWaiting();
  });
  ::WaitForSingleObject(opened.Get(), kWatchdogMilliseconds);
  if (window == nullptr) {
    windowThread.join();
    FAIL() << "no window with a channel on the other thread";
  }
  wchar_t answer[kAnswerCapacity];
  Watchdog watchdog(kWatchdogMilliseconds, [window] { WindowChannel::Close(window); });
  const bool answered = WindowChannel::Query(window, 5, answer, kAnswerCapacity);
  windowThread.join();
  EXPECT_FALSE(watchdog.Stop());
  EXPECT_FALSE(answered);
  EXPECT_TRUE(handler.delivered.empty());
  WindowChannel::Close(window);
}

// ---- a stalled window thread ----------------------------------------------------------------

std::atomic<int> g_refusedPosts{0};

BOOL WINAPI RefusePost(HWND, UINT, WPARAM, LPARAM) {
  ++g_refusedPosts;
  ::SetLastError(ERROR_NOT_ENOUGH_QUOTA);
  return FALSE;
}

TEST(WindowChannel, AStalledWindowThreadUnderAFloodOfScriptMessagesStillGetsTheLastValueAndTheFinish) {
  constexpr int kScriptMessages = 50000;
  constexpr DWORD kStallMilliseconds = 2000;
  constexpr int kFinish = 77;
  struct Case {
    const char* name;
    // Plays the system's limit of posted messages, which Wine does not have.
    bool postsRefused;
  };
  for (const Case c : {Case{"posts taken", false}, Case{"posts refused", true}}) {
    SCOPED_TRACE(c.name);
    ChannelWindow w;
    ASSERT_TRUE(w.open);
    int scriptMessagesSeen = 0;
    w.window.onMessage = [&scriptMessagesSeen](UINT message, WPARAM, LPARAM) {
      if (message == kit::kInstallStepsMessage) ++scriptMessagesSeen;
    };
    g_refusedPosts = 0;
    kit::channel_testing::SetWakePoster(c.postsRefused ? &RefusePost : nullptr);
    std::atomic<int> notTaken{0};
    std::thread worker([&] {
      for (int i = 1; i <= kScriptMessages; ++i) {
        ::PostMessageW(w.handle, kit::kInstallStepsMessage, i, kScriptMessages);
        if (!WindowChannel::Progress(w.handle, i)) ++notTaken;
      }
      if (!WindowChannel::Post(w.handle, kFinish, 1)) ++notTaken;
      if (!WindowChannel::Post(w.handle, kDone, 0)) ++notTaken;
    });
    // Busy, taking no message, as a window thread stuck in a long paint would be.
    const ULONGLONG stallStart = Now();
    while (Now() - stallStart < kStallMilliseconds) {
    }
    const bool ended = RunUntilQuit();
    EXPECT_TRUE(JoinWorker(worker, w.handle));
    kit::channel_testing::SetWakePoster(nullptr);
    RunWhatIsQueued();
    ASSERT_TRUE(ended);
    EXPECT_EQ(notTaken.load(), 0);
    const std::vector<Delivered> shown = w.handler.Of(Delivered::kProgress);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().value, kScriptMessages);
    const std::vector<Delivered> changes = w.handler.Of(Delivered::kChange);
    EXPECT_EQ(changes, (std::vector<Delivered>{Change(kFinish, 1), Change(kDone, 0)}));
    const auto finish = std::find(w.handler.delivered.begin(), w.handler.delivered.end(),
                                  Change(kFinish, 1));
    ASSERT_NE(finish, w.handler.delivered.begin());
    EXPECT_EQ(*std::prev(finish), Shown(kScriptMessages)) << "the last value comes before the finish";
    EXPECT_TRUE(w.handler.AllOnThread(::GetCurrentThreadId()));
    if (c.postsRefused) EXPECT_GT(g_refusedPosts.load(), 0) << "the refused path was not taken";
    std::printf("[ measure  ] %s: %d script messages seen, %u values shown\n", c.name,
                scriptMessagesSeen, static_cast<unsigned>(shown.size()));
  }
}

// ---- the host's progress-bar messages -------------------------------------------------------

class InstallLayoutWindow : public kit::WindowImplBase {
 protected:
  LPCWSTR GetWindowClassName() const override { return L"KitChannelInstallLayout"; }
  std::wstring GetSkinFolder() const override { return L""; }
  std::wstring GetSkinFile() const override { return L"InputSettingInst.xml"; }
  kit::ResourceType GetResourceType() const override { return kit::ResourceType::kZipResource; }
  LPCWSTR GetResourceID() const override { return MAKEINTRESOURCEW(105); }
};

// What the window shows that a stray message could change.
struct Look {
  bool exists = false;
  bool visible = false;
  bool startPage = false;
  bool installPage = false;
  int progress = -1;
  std::wstring stepText;
  RECT placed{};
  std::uint64_t frames = 0;
  bool operator==(const Look& o) const {
    return exists == o.exists && visible == o.visible && startPage == o.startPage &&
           installPage == o.installPage && progress == o.progress && stepText == o.stepText &&
           ::EqualRect(&placed, &o.placed) != FALSE && frames == o.frames;
  }
};

Look LookOf(InstallLayoutWindow& window, HWND handle) {
  Look look;
  look.exists = ::IsWindow(handle) != FALSE;
  if (!look.exists) return look;
  look.visible = ::IsWindowVisible(handle) != FALSE;
  kit::CPaintManagerUI& manager = window.GetPaintManager();
  const kit::CControlUI* start = manager.FindControl(L"pageStart");
  const kit::CControlUI* install = manager.FindControl(L"pageInstallOn");
  const auto* bar = static_cast<const kit::CProgressUI*>(manager.FindControl(L"prgInstall"));
  const kit::CControlUI* step = manager.FindControl(L"lbProgInstallStep");
  look.startPage = start != nullptr && start->IsVisible();
  look.installPage = install != nullptr && install->IsVisible();
  look.progress = bar != nullptr ? bar->GetValue() : -1;
  look.stepText = step != nullptr ? step->GetText() : L"<none>";
  ::GetWindowRect(handle, &look.placed);
  look.frames = manager.GetFrameCount();
  return look;
}

TEST(PrivateMessages, TheHostsProgressBarMessagesAreAnsweredAtOnceAndChangeNothing) {
  struct Sent {
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  const Sent sent[] = {
      {"PBM_SETRANGE", PBM_SETRANGE, 0, MAKELPARAM(0, 30000)},
      {"PBM_SETPOS", PBM_SETPOS, 15000, 0},
      {"PBM_DELTAPOS", PBM_DELTAPOS, 100, 0},
      {"PBM_SETSTEP", PBM_SETSTEP, 10, 0},
      {"PBM_STEPIT", PBM_STEPIT, 0, 0},
      {"PBM_SETRANGE32", PBM_SETRANGE32, 0, 100},
      {"PBM_GETRANGE", PBM_GETRANGE, TRUE, 0},
      {"PBM_GETPOS", PBM_GETPOS, 0, 0},
      {"PBM_SETBARCOLOR", PBM_SETBARCOLOR, 0, RGB(255, 0, 0)},
      {"PBM_SETBKCOLOR", PBM_SETBKCOLOR, 0, RGB(0, 0, 255)},
      {"PBM_SETMARQUEE", PBM_SETMARQUEE, TRUE, 30},
      {"PBM_GETSTEP", PBM_GETSTEP, 0, 0},
      {"PBM_GETBKCOLOR", PBM_GETBKCOLOR, 0, 0},
      {"PBM_GETBARCOLOR", PBM_GETBARCOLOR, 0, 0},
      {"PBM_SETSTATE", PBM_SETSTATE, PBST_ERROR, 0},
      {"PBM_GETSTATE", PBM_GETSTATE, 0, 0},
      {"unnamed WM_USER + 11", WM_USER + 11, 0, 0},
  };
  for (const Sent& s : sent) EXPECT_TRUE(kit::IsProgressBarMessage(s.message)) << s.name;

  InstallLayoutWindow window;
  const HWND handle = window.Create(nullptr, L"", 0x96C80000, 0);
  ASSERT_NE(handle, nullptr);
  window.CenterWindow();
  window.ShowWindow(true, false);
  ASSERT_NE(window.GetPaintManager().FindControl(L"prgInstall"), nullptr);
  RecordingHandler handler;
  ASSERT_TRUE(WindowChannel::Open(handle, &handler));
  // Settled: the first frame presented and nothing more waiting.
  const DWORD thread = ::GetCurrentThreadId();
  ASSERT_TRUE(testsupport::PumpUntil([&] { return window.GetPaintManager().GetFrameCount() > 0; },
                                      kWatchdogMilliseconds));
  RunWhatIsQueued();
  const Look before = LookOf(window, handle);
  ASSERT_GT(before.frames, 0u);

  struct Answer {
    bool answered = false;
    DWORD_PTR result = 1;
    ULONGLONG took = 0;
  };
  // Twice: while the thread runs its messages and while it waits answering sent ones.
  for (const bool inWait : {false, true}) {
    SCOPED_TRACE(inWait ? "window thread in a wait" : "window thread in its run");
    std::vector<Answer> answers(std::size(sent));
    OwnedHandle done(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::thread host([&] {
      for (std::size_t i = 0; i < std::size(sent); ++i) {
        const ULONGLONG start = Now();
        answers[i].answered = ::SendMessageTimeoutW(handle, sent[i].message, sent[i].wParam,
                                                    sent[i].lParam, SMTO_NORMAL,
                                                    kWatchdogMilliseconds, &answers[i].result) != 0;
        answers[i].took = Now() - start;
      }
      ::SetEvent(done.Get());
      ::PostThreadMessageW(thread, WM_QUIT, 0, 0);
    });
    Watchdog watchdog(kWatchdogMilliseconds, [thread, &done] {
      ::SetEvent(done.Get());
      ::PostThreadMessageW(thread, WM_QUIT, kRescueCode, 0);
    });
    if (inWait) {
      EXPECT_TRUE(kit::WaitAnsweringSentMessages(done.Get()));
    } else {
      kit::RunMessages(handle);
    }
    host.join();
    EXPECT_FALSE(watchdog.Stop());
    MSG quit = {};
    ::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    RunWhatIsQueued();
    for (std::size_t i = 0; i < std::size(sent); ++i) {
      EXPECT_TRUE(answers[i].answered) << sent[i].name;
      EXPECT_EQ(answers[i].result, 0u) << sent[i].name;
      EXPECT_LT(answers[i].took, kAtOnceMilliseconds) << sent[i].name;
    }
    EXPECT_TRUE(LookOf(window, handle) == before);
    EXPECT_TRUE(handler.delivered.empty());
    EXPECT_TRUE(WindowChannel::IsOpen(handle));
  }
  WindowChannel::Close(handle);
}

}  // namespace
