// The kit's message run and its waits under Wine:
//  - RunMessages ending on the quit message and when its watched window goes, however it goes,
//    with a quit message posted on the way left for the caller
//  - the tap and the filters, the message loops and the modal run built on it
//  - WaitAnsweringSentMessages: sent messages answered, posted ones left, its time limit
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/handles.h"
#include "kit/message_run.h"
#include "kit/paint_manager.h"
#include "kit/window_wnd.h"
#include "tests/win/watchdog.h"

namespace {

using common::OwnedHandle;
using kit::RunEnd;
using kit::RunResult;

// Posted to a window to run the case's action from inside the run.
constexpr UINT kRunAction = WM_APP + 1;
constexpr UINT kMark = WM_APP + 2;
// Sent from another thread; answered with kAnswer.
constexpr UINT kAsk = WM_APP + 3;
constexpr LRESULT kAnswer = 41;
// A run or a wait that should end at once has ended well before this.
constexpr DWORD kAtOnceMilliseconds = 2000;
// The bound on every step; the rescue then ends it with this quit code.
constexpr DWORD kWatchdogMilliseconds = 8000;
constexpr int kRescueCode = 99;

class TestWindow : public kit::CWindowWnd {
 public:
  std::function<void()> action;
  // Posts the quit message with this code while the window is destroyed, when not 0.
  int quitAtDestroy = 0;
  std::vector<UINT> seen;
  int asked = 0;
  DWORD askedOnThread = 0;

  HWND Open(HWND owner = nullptr) {
    return Create(owner, L"", WS_POPUP, 0, 0, 0, 40, 30);
  }

 protected:
  LPCWSTR GetWindowClassName() const override { return L"KitMessageRunTest"; }

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    seen.push_back(message);
    switch (message) {
      case kRunAction:
        if (action) action();
        return 0;
      case kAsk:
        ++asked;
        askedOnThread = ::GetCurrentThreadId();
        return kAnswer;
      case WM_DESTROY:
        if (quitAtDestroy != 0) ::PostQuitMessage(quitAtDestroy);
        break;
      default:
        break;
    }
    return CWindowWnd::HandleMessage(message, wParam, lParam);
  }
};

// What is left in the thread's queue, in order; a quit message comes last, as its code.
struct Left {
  std::vector<UINT> messages;
  bool quit = false;
  int quitCode = 0;
};

Left TakeWhatIsLeft() {
  Left left;
  MSG message = {};
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      left.quit = true;
      left.quitCode = static_cast<int>(message.wParam);
    } else {
      left.messages.push_back(message.message);
    }
  }
  return left;
}

void RescueRun(DWORD thread) { ::PostThreadMessageW(thread, WM_QUIT, kRescueCode, 0); }

// ---- RunMessages ----------------------------------------------------------------------------

TEST(RunMessages, EndsOnTheQuitMessageWithItsCodeAndTakesIt) {
  for (const bool watched : {false, true}) {
    SCOPED_TRACE(watched ? "watching a window" : "no window watched");
    TestWindow window;
    ASSERT_NE(window.Open(), nullptr);
    ::PostMessageW(window, kMark, 0, 0);
    ::PostQuitMessage(5);
    const RunResult run = kit::RunMessages(watched ? window.GetHWND() : nullptr);
    EXPECT_EQ(run.end, RunEnd::kQuit);
    EXPECT_EQ(run.quitCode, 5);
    EXPECT_EQ(std::count(window.seen.begin(), window.seen.end(), kMark), 1);
    EXPECT_TRUE(::IsWindow(window));
    EXPECT_FALSE(TakeWhatIsLeft().quit);
  }
}

struct GoneCase {
  const char* name;
  // Starts the ending; a thread it starts is joined by the caller.
  std::function<void(TestWindow&, std::thread&, HANDLE runWaits)> end;
};

// From another thread once the run is under way: the message arrives while the run waits, or
// in the peek that ends its wait; either way nothing is posted after it.
void SendFromAnotherThread(TestWindow& window, std::thread& sender, HANDLE runWaits, UINT message,
                           WPARAM wParam) {
  const HWND handle = window.GetHWND();
  sender = std::thread([handle, runWaits, message, wParam] {
    ::WaitForSingleObject(runWaits, kWatchdogMilliseconds);
    DWORD_PTR result = 0;
    ::SendMessageTimeoutW(handle, message, wParam, 0, SMTO_NORMAL, kWatchdogMilliseconds, &result);
  });
}

TEST(RunMessages, EndsWhenItsWindowGoesAndLeavesAQuitMessageForTheCaller) {
  const GoneCase cases[] = {
      {"DestroyWindow in a handler",
       [](TestWindow& w, std::thread&, HANDLE) {
         w.action = [&w] { ::DestroyWindow(w.GetHWND()); };
         w.PostMessage(kRunAction);
       }},
      {"WM_CLOSE sent from another thread",
       [](TestWindow& w, std::thread& sender, HANDLE runWaits) {
         SendFromAnotherThread(w, sender, runWaits, WM_CLOSE, 0);
       }},
      {"system close sent from another thread",
       [](TestWindow& w, std::thread& sender, HANDLE runWaits) {
         SendFromAnotherThread(w, sender, runWaits, WM_SYSCOMMAND, SC_CLOSE);
       }},
      {"system close posted",
       [](TestWindow& w, std::thread&, HANDLE) { w.PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0); }},
      {"Alt+F4",
       [](TestWindow& w, std::thread&, HANDLE) {
         w.PostMessage(WM_SYSKEYDOWN, VK_F4, static_cast<LPARAM>((1u << 29) | 1u));
       }},
  };
  for (const GoneCase& c : cases) {
    for (const int quitOnTheWay : {0, 7}) {
      SCOPED_TRACE(std::string(c.name) + (quitOnTheWay != 0 ? ", quit posted on the way" : ""));
      TestWindow window;
      ASSERT_NE(window.Open(), nullptr);
      window.quitAtDestroy = quitOnTheWay;
      OwnedHandle runWaits(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
      // The run's first message: from then on it is taking messages.
      TestWindow marker;
      ASSERT_NE(marker.Open(), nullptr);
      marker.action = [&runWaits] { ::SetEvent(runWaits.Get()); };
      marker.PostMessage(kRunAction);
      std::thread sender;
      c.end(window, sender, runWaits.Get());
      const DWORD thread = ::GetCurrentThreadId();
      Watchdog watchdog(kWatchdogMilliseconds, [thread] { RescueRun(thread); });
      const ULONGLONG start = ::GetTickCount64();
      const RunResult run = kit::RunMessages(window.GetHWND());
      const ULONGLONG took = ::GetTickCount64() - start;
      EXPECT_FALSE(watchdog.Stop()) << "the run did not end by itself";
      ::SetEvent(runWaits.Get());
      if (sender.joinable()) sender.join();
      EXPECT_EQ(run.end, RunEnd::kWindowGone);
      EXPECT_LT(took, kAtOnceMilliseconds);
      EXPECT_FALSE(::IsWindow(window.GetHWND()));
      const Left left = TakeWhatIsLeft();
      EXPECT_EQ(left.quit, quitOnTheWay != 0);
      if (left.quit) EXPECT_EQ(left.quitCode, quitOnTheWay);
    }
  }
}

TEST(RunMessages, AWindowAlreadyGoneEndsTheRunBeforeAnythingIsTaken) {
  TestWindow window;
  const HWND handle = window.Open();
  ASSERT_NE(handle, nullptr);
  ::DestroyWindow(handle);
  ::PostThreadMessageW(::GetCurrentThreadId(), kMark, 0, 0);
  ::PostQuitMessage(3);
  EXPECT_EQ(kit::RunMessages(handle).end, RunEnd::kWindowGone);
  const Left left = TakeWhatIsLeft();
  EXPECT_EQ(left.messages, std::vector<UINT>{kMark});
  EXPECT_TRUE(left.quit);
  EXPECT_EQ(left.quitCode, 3);
}

struct TapRecord : kit::IMessageTap {
  std::vector<UINT> taken;
  void OnMessageTaken(const MSG& message) override { taken.push_back(message.message); }
};

struct UsingUpFilter : kit::IPreTranslateFilter {
  std::vector<UINT> offered;
  TapRecord* tap = nullptr;
  std::size_t tapCountAtOffer = 0;
  bool PreTranslateMessage(const MSG& message) override {
    offered.push_back(message.message);
    if (message.message == kMark) tapCountAtOffer = tap->taken.size();
    return message.message == kMark;
  }
};

TEST(RunMessages, TheTapSeesEachMessageBeforeTheFiltersEvenOneTheyUseUp) {
  TestWindow window;
  ASSERT_NE(window.Open(), nullptr);
  TapRecord tap;
  UsingUpFilter filter;
  filter.tap = &tap;
  ASSERT_TRUE(kit::AddPreTranslateFilter(window, &filter));
  ::PostMessageW(window, kMark, 0, 0);
  ::PostQuitMessage(0);
  EXPECT_EQ(kit::RunMessages(window, &tap).end, RunEnd::kQuit);
  kit::RemovePreTranslateFilter(&filter);
  EXPECT_EQ(std::count(tap.taken.begin(), tap.taken.end(), kMark), 1);
  EXPECT_EQ(std::count(filter.offered.begin(), filter.offered.end(), kMark), 1);
  EXPECT_GE(filter.tapCountAtOffer, 1u) << "offered before the tap saw it";
  EXPECT_EQ(std::count(window.seen.begin(), window.seen.end(), kMark), 0) << "used up";
  EXPECT_EQ(std::count(tap.taken.begin(), tap.taken.end(), static_cast<UINT>(WM_QUIT)), 0);
}

TEST(RunMessages, MessageLoopOfAWindowEndsWhenItGoesOrOnQuit) {
  struct Case {
    const char* name;
    bool destroy;
    int expected;
  };
  const Case cases[] = {{"window destroyed", true, 0}, {"quit request", false, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWindow window;
    ASSERT_NE(window.Open(), nullptr);
    window.action = [&window, &c] {
      if (c.destroy) {
        ::DestroyWindow(window.GetHWND());
      } else {
        ::PostQuitMessage(6);
      }
    };
    window.PostMessage(kRunAction);
    const DWORD thread = ::GetCurrentThreadId();
    Watchdog watchdog(kWatchdogMilliseconds, [thread] { RescueRun(thread); });
    EXPECT_EQ(kit::CPaintManagerUI::MessageLoop(window.GetHWND()), c.expected);
    EXPECT_FALSE(watchdog.Stop());
    EXPECT_EQ(::IsWindow(window.GetHWND()) != FALSE, !c.destroy);
    EXPECT_FALSE(TakeWhatIsLeft().quit);
  }
  // A window that was never created has nothing to run for.
  ::PostThreadMessageW(::GetCurrentThreadId(), kMark, 0, 0);
  EXPECT_EQ(kit::CPaintManagerUI::MessageLoop(nullptr), 0);
  EXPECT_EQ(TakeWhatIsLeft().messages, std::vector<UINT>{kMark});
}

TEST(RunMessages, ModalRunLeavesAQuitPostedAsItsWindowWentOnceAndAnswersZero) {
  TestWindow owner;
  ASSERT_NE(owner.Open(), nullptr);
  TestWindow box;
  ASSERT_NE(box.Open(owner), nullptr);
  box.quitAtDestroy = 8;
  box.action = [&box] { ::DestroyWindow(box.GetHWND()); };
  box.PostMessage(kRunAction);
  const DWORD thread = ::GetCurrentThreadId();
  Watchdog watchdog(kWatchdogMilliseconds, [thread] { RescueRun(thread); });
  EXPECT_EQ(box.ShowModal(), 0u);
  EXPECT_FALSE(watchdog.Stop());
  EXPECT_TRUE(::IsWindowEnabled(owner));
  const Left left = TakeWhatIsLeft();
  EXPECT_TRUE(left.quit);
  EXPECT_EQ(left.quitCode, 8);
  EXPECT_FALSE(TakeWhatIsLeft().quit) << "posted twice";
}

// ---- WaitAnsweringSentMessages --------------------------------------------------------------

TEST(WaitAnsweringSentMessages, AnswersSentMessagesAndLeavesEveryPostedOneInTheQueue) {
  TestWindow window;
  ASSERT_NE(window.Open(), nullptr);
  constexpr UINT kFirst = WM_APP + 10;
  constexpr UINT kSecond = WM_APP + 11;
  constexpr UINT kThreadMark = WM_APP + 12;
  constexpr UINT kDuringTheWait = WM_APP + 13;
  ::PostMessageW(window, kFirst, 0, 0);
  ::PostMessageW(window, kSecond, 0, 0);
  ::PostThreadMessageW(::GetCurrentThreadId(), kThreadMark, 0, 0);
  ::PostQuitMessage(3);
  OwnedHandle done(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  std::vector<DWORD_PTR> answers;
  std::vector<bool> answered;
  const HWND handle = window.GetHWND();
  std::thread sender([&] {
    for (int i = 0; i < 2; ++i) {
      DWORD_PTR result = 0;
      answered.push_back(::SendMessageTimeoutW(handle, kAsk, 0, 0, SMTO_NORMAL,
                                               kWatchdogMilliseconds, &result) != 0);
      answers.push_back(result);
      // Posted between two sent messages: the second one's answer must not take it.
      if (i == 0) ::PostMessageW(handle, kDuringTheWait, 0, 0);
    }
    ::SetEvent(done.Get());
  });
  Watchdog watchdog(2 * kWatchdogMilliseconds, [&done] { ::SetEvent(done.Get()); });
  EXPECT_TRUE(kit::WaitAnsweringSentMessages(done.Get()));
  sender.join();
  EXPECT_FALSE(watchdog.Stop());
  EXPECT_EQ(answered, (std::vector<bool>{true, true}));
  EXPECT_EQ(answers, (std::vector<DWORD_PTR>{kAnswer, kAnswer}));
  EXPECT_EQ(window.asked, 2);
  EXPECT_EQ(window.askedOnThread, ::GetCurrentThreadId());
  EXPECT_EQ(std::count(window.seen.begin(), window.seen.end(), kFirst), 0) << "dispatched";
  const Left left = TakeWhatIsLeft();
  EXPECT_EQ(left.messages, (std::vector<UINT>{kFirst, kSecond, kThreadMark, kDuringTheWait}));
  EXPECT_TRUE(left.quit);
  EXPECT_EQ(left.quitCode, 3);
}

TEST(WaitAnsweringSentMessages, WithATimeLimit) {
  OwnedHandle unsignalled(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  OwnedHandle signalled(::CreateEventW(nullptr, TRUE, TRUE, nullptr));
  // A mutex whose owner ended without releasing it is owned by the waiter.
  OwnedHandle abandoned(::CreateMutexW(nullptr, FALSE, nullptr));
  std::thread([&abandoned] { ::WaitForSingleObject(abandoned.Get(), INFINITE); }).join();
  struct Case {
    const char* name;
    HANDLE handle;
    DWORD timeout;
    kit::WaitOutcome expected;
    DWORD atLeast;
  };
  const Case cases[] = {
      {"signalled", signalled.Get(), 5000, kit::WaitOutcome::kSignalled, 0},
      {"abandoned mutex", abandoned.Get(), 5000, kit::WaitOutcome::kSignalled, 0},
      {"never signalled", unsignalled.Get(), 300, kit::WaitOutcome::kTimedOut, 300},
      {"no time at all", unsignalled.Get(), 0, kit::WaitOutcome::kTimedOut, 0},
      {"no handle", nullptr, 5000, kit::WaitOutcome::kFailed, 0},
  };
  // The clock's steps: a wait may seem up to one step shorter than asked.
  constexpr DWORD kClockStep = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ULONGLONG start = ::GetTickCount64();
    EXPECT_EQ(kit::WaitAnsweringSentMessages(c.handle, c.timeout), c.expected);
    const ULONGLONG took = ::GetTickCount64() - start;
    EXPECT_GE(took + kClockStep, c.atLeast);
    EXPECT_LT(took, c.atLeast + kAtOnceMilliseconds);
  }
  EXPECT_FALSE(kit::WaitAnsweringSentMessages(nullptr));
}

TEST(WaitAnsweringSentMessages, MessagesSentDuringATimedWaitAreAnsweredAndTheTimeStillCounts) {
  TestWindow window;
  ASSERT_NE(window.Open(), nullptr);
  OwnedHandle never(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  const HWND handle = window.GetHWND();
  constexpr DWORD kWait = 600;
  bool answered = false;
  std::thread sender([&] {
    DWORD_PTR result = 0;
    answered = ::SendMessageTimeoutW(handle, kAsk, 0, 0, SMTO_NORMAL, kWatchdogMilliseconds,
                                     &result) != 0 &&
               result == static_cast<DWORD_PTR>(kAnswer);
  });
  const ULONGLONG start = ::GetTickCount64();
  EXPECT_EQ(kit::WaitAnsweringSentMessages(never.Get(), kWait), kit::WaitOutcome::kTimedOut);
  const ULONGLONG took = ::GetTickCount64() - start;
  sender.join();
  EXPECT_TRUE(answered);
  EXPECT_GE(took + 20, kWait);
  EXPECT_LT(took, kWait + kAtOnceMilliseconds);
}

}  // namespace
