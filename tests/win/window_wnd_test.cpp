// CWindowWnd and the message runs under Wine with a display:
//  - class registration, binding at WM_NCCREATE, unbinding at WM_NCDESTROY, release
//  - the modal run: results, the owner, the quit message passed on
//  - pre-translate filters in both runs
//  - centring, showing, closing, sending
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/window_wnd.h"
#include "tests/win/test_support.h"

namespace {

using kit::CWindowWnd;
using testsupport::DrainFindsQuit;

// Posted to a window to run the test's action from inside a message run.
constexpr UINT kRunAction = WM_APP + 1;
// A marker the filters look for.
constexpr UINT kMark = WM_APP + 2;
// Posted to a window to have it destroy itself.
constexpr UINT kDestroySelf = WM_APP + 3;

// What a window saw, kept outside the window object so that it can be read after release.
struct Trace {
  // Holds the ids in order of arrival, written before each message is handled, so a message that
  // destroys the window is listed too.
  std::vector<UINT> messages;
  std::vector<HWND> finalMessages;
  HWND handleAtCreation = nullptr;
  bool released = false;
  bool messageAfterRelease = false;
  // The two owner flags start at the value their checks reject: an action or a WM_CLOSE that never
  // arrived makes ShowModalResults fail instead of passing unnoticed.
  bool ownerEnabledInAction = true;
  bool ownerEnabledAtClose = false;
  int closesSeen = 0;
};

// Records what reaches the window and lets a test run code from inside a message run: the test
// sets action, posts or sends kRunAction, and HandleMessage calls it. The trace is held by
// reference and written by the destructor, so it must outlive the window; the tests declare it
// first for that reason.
class TestWindow : public CWindowWnd {
 public:
  explicit TestWindow(Trace& trace) : trace_(trace) {}
  // This body runs before the base class destructor, so the flag is already set when the base part
  // of the object is released. The tests read it from the trace, as the object is gone by then.
  ~TestWindow() override { trace_.released = true; }

  std::function<void(TestWindow&)> action;
  bool refuseClose = false;
  bool failCreate = false;

 protected:
  LPCWSTR GetWindowClassName() const override { return L"KitTestWindow"; }

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (trace_.released) trace_.messageAfterRelease = true;
    trace_.messages.push_back(message);
    // Read before the switch, because the cases below may destroy the window, and it has no owner
    // to ask for afterwards.
    const HWND owner = ::GetWindow(GetHWND(), GW_OWNER);
    switch (message) {
      case WM_NCCREATE:
        trace_.handleAtCreation = GetHWND();
        break;
      case WM_CREATE:
        // Windows takes -1 from WM_CREATE as a refusal: it destroys the half-made window, and the
        // creation call returns null.
        if (failCreate) return -1;
        break;
      case WM_CLOSE:
        ++trace_.closesSeen;
        // Without an owner this gives false, whereas the flag in the kRunAction case gives true.
        // Each falls on the side that its check would report as a failure.
        trace_.ownerEnabledAtClose = owner != nullptr && ::IsWindowEnabled(owner) != FALSE;
        // Returning here keeps the message from the base class, so its default handling does not
        // destroy the window and the window stays up after a close.
        if (refuseClose) return 0;
        break;
      case kRunAction:
        trace_.ownerEnabledInAction = owner == nullptr || ::IsWindowEnabled(owner) != FALSE;
        // The action may destroy this window, so nothing after it touches the handle, and the
        // message is not handed on to the base class.
        if (action) action(*this);
        return 0;
      case kDestroySelf:
        ::DestroyWindow(GetHWND());
        return 0;
      default:
        break;
    }
    return CWindowWnd::HandleMessage(message, wParam, lParam);
  }

  void OnFinalMessage(HWND window) override { trace_.finalMessages.push_back(window); }

 private:
  Trace& trace_;
};

// A popup without caption or frame keeps small sizes such as 10 by 10 as asked for, which the
// centring test relies on.
constexpr DWORD kPopup = WS_POPUP;
constexpr DWORD kVisiblePopup = WS_POPUP | WS_VISIBLE;

RECT WorkArea(HWND window) {
  MONITORINFO monitor = {};
  // GetMonitorInfoW checks this size and fails without it, which would leave the returned
  // rectangle all zero.
  monitor.cbSize = sizeof(monitor);
  ::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
  return monitor.rcWork;
}

RECT WindowRect(HWND window) {
  RECT rect = {};
  ::GetWindowRect(window, &rect);
  return rect;
}

// ---- registration, binding, release ---------------------------------------------------------

TEST(WindowWnd, RegistersItsClassOnceWithTheKitsInstance) {
  Trace trace;
  TestWindow first(trace);
  const HWND handle = first.Create(nullptr, L"", kPopup, 0, 0, 0, 50, 40);
  ASSERT_NE(handle, nullptr);
  wchar_t className[64] = {};
  ::GetClassNameW(handle, className, 64);
  EXPECT_STREQ(className, L"KitTestWindow");
  EXPECT_EQ(::GetClassLongPtrW(handle, GCL_STYLE), static_cast<ULONG_PTR>(CS_DBLCLKS));
  // LoadCursorW returns a shared handle for a system cursor, so a second load gives the same value
  // and the two can be compared.
  EXPECT_EQ(reinterpret_cast<HCURSOR>(::GetClassLongPtrW(handle, GCLP_HCURSOR)),
            ::LoadCursorW(nullptr, IDC_ARROW));
  // With a null background brush Windows does not erase the client area by itself.
  EXPECT_EQ(::GetClassLongPtrW(handle, GCLP_HBRBACKGROUND), 0u);
  EXPECT_EQ(reinterpret_cast<HINSTANCE>(::GetClassLongPtrW(handle, GCLP_HMODULE)),
            kit::ModuleInstance());
  // The class is there now; registering again and a second window both succeed.
  EXPECT_TRUE(first.RegisterWindowClass());
  Trace secondTrace;
  TestWindow second(secondTrace);
  EXPECT_NE(second.Create(nullptr, L"", kPopup, 0, 0, 0, 10, 10), nullptr);
}

TEST(WindowWnd, BoundFromNcCreateToNcDestroy) {
  Trace trace;
  TestWindow window(trace);
  const HWND handle = window.Create(nullptr, L"title", kPopup, 0, 0, 0, 50, 40);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(window.GetHWND(), handle);
  ASSERT_FALSE(trace.messages.empty());
  // Windows can send some messages, such as WM_GETMINMAXINFO, ahead of WM_NCCREATE. None of them
  // may reach the object, which is bound to its handle only from WM_NCCREATE on.
  EXPECT_EQ(trace.messages.front(), static_cast<UINT>(WM_NCCREATE));
  EXPECT_EQ(trace.handleAtCreation, handle);
  wchar_t title[16] = {};
  ::GetWindowTextW(handle, title, 16);
  EXPECT_STREQ(title, L"title");
  EXPECT_TRUE(trace.finalMessages.empty());

  ::DestroyWindow(handle);
  // DestroyWindow sends its messages directly and returns after the last one, so the trace is
  // complete here without running a message loop.
  EXPECT_EQ(trace.messages.back(), static_cast<UINT>(WM_NCDESTROY));
  EXPECT_EQ(window.GetHWND(), nullptr);
  // Exactly one call, carrying the old handle, although the object itself no longer has one.
  EXPECT_EQ(trace.finalMessages, std::vector<HWND>{handle});
}

TEST(WindowWnd, CreationRefusedAtCreateLeavesNoWindow) {
  Trace trace;
  TestWindow window(trace);
  window.failCreate = true;
  EXPECT_EQ(window.Create(nullptr, L"", kPopup, 0, 0, 0, 10, 10), nullptr);
  EXPECT_EQ(window.GetHWND(), nullptr);
  // The refused window still goes through WM_NCDESTROY, so the final step runs once before Create
  // returns null.
  ASSERT_EQ(trace.finalMessages.size(), 1u);
  EXPECT_FALSE(::IsWindow(trace.finalMessages.front()));
}

TEST(WindowWnd, ReleasedObjectTakesItsWindowAlongAndHearsNothingAfter) {
  Trace trace;
  // Declared outside the inner scope so that the handle value can still be tested after the object
  // is gone.
  HWND handle = nullptr;
  {
    TestWindow window(trace);
    handle = window.Create(nullptr, L"", kVisiblePopup, 0, 0, 0, 10, 10);
    ASSERT_TRUE(::IsWindow(handle));
  }
  EXPECT_TRUE(trace.released);
  EXPECT_FALSE(::IsWindow(handle));
  EXPECT_FALSE(trace.messageAfterRelease);
  // The object's own final step ran on no destroyed object.
  EXPECT_TRUE(trace.finalMessages.empty());
}

// ---- the modal run --------------------------------------------------------------------------

struct ModalCase {
  const char* name;
  std::function<void(TestWindow&)> action;
  bool refuseClose;
  // What ShowModal returns: the wParam of the WM_CLOSE that ended the run, or 0 when the window
  // went without a code or the run ended on a quit request.
  UINT result;
  // Also tells whether the box outlives the run: a quit request ends the run without destroying
  // the window.
  bool quitPassedOn;
  int quitCode;
  // A WM_CLOSE taken from the queue gives the owner back before the window goes.
  bool closePosted;
};

// Each row posts kRunAction before the run starts, so its action executes inside ShowModal, with
// the owner already disabled. The checks then cover the result, the owner's state, a quit message
// left in the queue and whether the box's window still exists.
TEST(WindowWnd, ShowModalResults) {
  const std::vector<ModalCase> cases = {
      {"Close(1)", [](TestWindow& w) { w.Close(1); }, false, 1, false, 0, true},
      {"Close(2)", [](TestWindow& w) { w.Close(2); }, false, 2, false, 0, true},
      {"posted WM_CLOSE with 0", [](TestWindow& w) { w.PostMessage(WM_CLOSE, 0, 0); }, false, 0,
       false, 0, true},
      {"SC_CLOSE sends WM_CLOSE with 0",
       [](TestWindow& w) { w.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0); }, false, 0, false, 0,
       false},
      {"Alt+F4",
       [](TestWindow& w) {
         // Bit 29 says that Alt is held and the low word is a repeat count of 1, giving
         // 0x20000001. Default handling turns this key into SC_CLOSE, so the WM_CLOSE that follows
         // is sent, not taken from the queue, and the row has closePosted false.
         w.PostMessage(WM_SYSKEYDOWN, VK_F4, static_cast<LPARAM>((1u << 29) | 1u));
       },
       false, 0, false, 0, false},
      {"destroyed directly", [](TestWindow& w) { ::DestroyWindow(w.GetHWND()); }, false, 0,
       false, 0, false},
      {"quit request", [](TestWindow&) { ::PostQuitMessage(5); }, false, 0, true, 5, false},
      {"close refused, then destroyed",
       [](TestWindow& w) {
         // Both messages are posted and arrive in this order. The WM_CLOSE carrying 3 is refused,
         // yet its code stays the result when kDestroySelf then ends the run.
         w.Close(3);
         w.PostMessage(kDestroySelf);
       },
       true, 3, false, 0, true},
  };
  for (const ModalCase& c : cases) {
    SCOPED_TRACE(c.name);
    Trace ownerTrace;
    TestWindow owner(ownerTrace);
    // Hidden: under Xvfb without a window manager, Wine takes seconds to take a shown window
    // down, and the owner's visibility plays no part here.
    ASSERT_NE(owner.Create(nullptr, L"owner", kPopup, 0, 100, 100, 300, 200), nullptr);
    Trace trace;
    TestWindow box(trace);
    ASSERT_NE(box.Create(owner, L"", kPopup, 0, 0, 0, 80, 60), nullptr);
    // Kept apart because GetHWND() gives null once the window is destroyed, and the last checks
    // still need the old value.
    const HWND boxHandle = box.GetHWND();
    box.refuseClose = c.refuseClose;
    box.action = c.action;
    box.PostMessage(kRunAction);
    EXPECT_EQ(box.ShowModal(), c.result);
    EXPECT_FALSE(trace.ownerEnabledInAction) << "owner enabled during the run";
    // Holds for the quit row too, where the box still exists: the owner comes back because the run
    // ended, not because the box went.
    EXPECT_TRUE(::IsWindowEnabled(owner));
    // The owner must be enabled before the box is destroyed, or Windows would pass activation to
    // some other window. The other rows make no claim about the owner at the time of the close.
    if (c.closePosted) {
      EXPECT_EQ(trace.closesSeen, 1);
      EXPECT_TRUE(trace.ownerEnabledAtClose) << "owner still disabled when the close arrived";
    }
    // No row expects -1, so a code that was never filled in cannot pass for a real one.
    int quitCode = -1;
    EXPECT_EQ(DrainFindsQuit(&quitCode), c.quitPassedOn);
    if (c.quitPassedOn) EXPECT_EQ(quitCode, c.quitCode);
    // After a quit request the box is still there: its caller destroys it.
    EXPECT_EQ(::IsWindow(boxHandle) != FALSE, c.quitPassedOn);
    EXPECT_EQ(trace.finalMessages.size(), c.quitPassedOn ? 0u : 1u);
  }
}

TEST(WindowWnd, ShowModalShowsTheWindowAndKeepsOtherWindowsRunning) {
  Trace ownerTrace;
  TestWindow owner(ownerTrace);
  ASSERT_NE(owner.Create(nullptr, L"owner", kVisiblePopup, 0, 100, 100, 300, 200), nullptr);
  bool ownerRan = false;
  owner.action = [&ownerRan](TestWindow&) { ownerRan = true; };
  Trace trace;
  TestWindow box(trace);
  ASSERT_NE(box.Create(owner, L"", kPopup, 0, 0, 0, 80, 60), nullptr);
  ASSERT_FALSE(::IsWindowVisible(box));
  bool visible = false;
  // Visibility has to be read inside the run and before Close, since the window is gone when
  // ShowModal returns.
  box.action = [&visible](TestWindow& w) {
    visible = ::IsWindowVisible(w.GetHWND()) != FALSE;
    w.Close(7);
  };
  // Posted ahead of the box's message, so it is dispatched before the box closes. The owner is
  // disabled by then, but that blocks only mouse and keyboard input, not posted messages.
  owner.PostMessage(kRunAction);
  box.PostMessage(kRunAction);
  EXPECT_EQ(box.ShowModal(), 7u);
  EXPECT_TRUE(visible);
  EXPECT_TRUE(ownerRan);
  EXPECT_FALSE(DrainFindsQuit());
}

// Differs from the 4 that the test posts, so a loop ended by the timer fails the check on its exit
// code.
constexpr int kGaveUp = 99;

void CALLBACK PostQuitOnTimer(HWND, UINT, UINT_PTR, DWORD) { ::PostQuitMessage(kGaveUp); }

TEST(WindowWnd, QuitDuringAModalRunEndsTheEnclosingLoopToo) {
  Trace ownerTrace;
  TestWindow owner(ownerTrace);
  ASSERT_NE(owner.Create(nullptr, L"owner", kVisiblePopup, 0, 100, 100, 300, 200), nullptr);
  Trace trace;
  UINT modalResult = 99;
  bool modalReturned = false;
  // The runs are nested: MessageLoop dispatches kRunAction to the owner, whose action runs
  // ShowModal. The quit message taken by the inner run must be posted again, or the outer loop
  // would never see it.
  owner.action = [&](TestWindow& o) {
    TestWindow box(trace);
    // A failed ASSERT leaves just this lambda. The loop then ends on the timer, and modalReturned,
    // still false, shows up in the checks below.
    ASSERT_NE(box.Create(o, L"", kPopup, 0, 0, 0, 80, 60), nullptr);
    box.action = [](TestWindow&) { ::PostQuitMessage(4); };
    box.PostMessage(kRunAction);
    modalResult = box.ShowModal();
    modalReturned = true;
  };
  owner.PostMessage(kRunAction);
  // Should the quit message be lost, the loop ends on another one instead of hanging the test.
  constexpr UINT kGiveUpAfterMs = 10000;
  // Without a window the id passed in is ignored; the returned one is what KillTimer needs. The
  // callback runs when a loop on this thread dispatches WM_TIMER.
  const UINT_PTR giveUp = ::SetTimer(nullptr, 0, kGiveUpAfterMs, &PostQuitOnTimer);
  ASSERT_NE(giveUp, 0u);
  EXPECT_EQ(kit::MessageLoop(), 4);
  ::KillTimer(nullptr, giveUp);
  EXPECT_TRUE(modalReturned);
  EXPECT_EQ(modalResult, 0u);
  EXPECT_TRUE(::IsWindowEnabled(owner));
  // The box's object went with the action's scope and took its window along.
  EXPECT_TRUE(trace.released);
  EXPECT_FALSE(trace.messageAfterRelease);
  EXPECT_FALSE(DrainFindsQuit());
}

// ---- pre-translate filters ------------------------------------------------------------------

struct RecordingFilter : kit::IPreTranslateFilter {
  std::vector<MSG> seen;
  UINT consume = 0;  // a message this filter uses up
  std::function<void()> onMark;
  bool PreTranslateMessage(const MSG& message) override {
    seen.push_back(message);
    // The message is recorded first, so this filter's own record is complete whatever onMark does
    // to the list of filters.
    if (message.message == kMark && onMark) onMark();
    // The test for 0 is needed because WM_NULL has the id 0 and would otherwise be used up by a
    // filter that should let everything pass.
    return consume != 0 && message.message == consume;
  }
  // Lists the windows in order of arrival, with repeats kept, so a test can check order and count
  // in one comparison.
  std::vector<HWND> MarkedWindows() const {
    std::vector<HWND> windows;
    for (const MSG& m : seen) {
      if (m.message == kMark) windows.push_back(m.hwnd);
    }
    return windows;
  }
  bool Saw(UINT id) const {
    for (const MSG& m : seen) {
      if (m.message == id) return true;
    }
    return false;
  }
};

// Ends a run: the modal one by closing its window, the loop with the quit message.
enum class Run { kModal, kLoop };

struct RunCase {
  const char* name;
  Run run;
};

const RunCase kRuns[] = {{"ShowModal", Run::kModal}, {"MessageLoop", Run::kLoop}};

// Runs the window in the chosen run until the queue is empty: the quit message comes out of
// the queue only then, so what translation adds is handled too.
void RunUntilQueueEmpty(TestWindow& window, Run run) {
  ::PostQuitMessage(0);
  // A quit request does not close the window, so it survives ShowModal. The modal run posts the
  // quit message again, and it has to be drained, or the next run would end at once; MessageLoop
  // uses it up itself.
  if (run == Run::kModal) {
    window.ShowModal();
    DrainFindsQuit();
  } else {
    kit::MessageLoop();
  }
}

TEST(WindowWnd, FiltersSeeTheWindowAndItsChildWindowsOnly) {
  for (const RunCase& r : kRuns) {
    SCOPED_TRACE(r.name);
    Trace trace;
    TestWindow window(trace);
    const HWND handle = window.Create(nullptr, L"", kPopup, 0, 0, 0, 200, 100);
    ASSERT_NE(handle, nullptr);
    const HWND child = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20,
                                         window, nullptr, nullptr, nullptr);
    // A child of the child, and not visible: being watched depends on the chain of parents, not on
    // direct parenthood or on being shown.
    const HWND grandchild = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, child,
                                              nullptr, nullptr, nullptr);
    // A second top-level window on the same thread. Its messages pass through the same run but are
    // no business of a filter set on the first window.
    Trace otherTrace;
    TestWindow other(otherTrace);
    ASSERT_NE(other.Create(nullptr, L"", kPopup, 0, 0, 0, 10, 10), nullptr);
    ASSERT_NE(child, nullptr);
    ASSERT_NE(grandchild, nullptr);
    RecordingFilter filter;
    ASSERT_TRUE(kit::AddPreTranslateFilter(window, &filter));
    ::PostMessageW(window, kMark, 0, 0);
    ::PostMessageW(child, kMark, 0, 0);
    ::PostMessageW(grandchild, kMark, 0, 0);
    ::PostMessageW(other, kMark, 0, 0);
    ::PostThreadMessageW(::GetCurrentThreadId(), kMark, 0, 0);
    RunUntilQueueEmpty(window, r.run);
    // The filter is registered by address, so it is removed before it goes out of scope at the end
    // of each round.
    kit::RemovePreTranslateFilter(&filter);
    // The marks come in posting order. Missing are the one for the other window and the one posted
    // to the thread, which has no window at all.
    EXPECT_EQ(filter.MarkedWindows(), (std::vector<HWND>{handle, child, grandchild}));
    EXPECT_EQ(std::count(otherTrace.messages.begin(), otherTrace.messages.end(), kMark), 1);
    DrainFindsQuit();
  }
}

TEST(WindowWnd, FiltersComeBeforeTranslationAndCanUseUpAMessage) {
  // A key-down of 'A' becomes a WM_CHAR only through translation.
  const LPARAM keyA = static_cast<LPARAM>((0x1Eu << 16) | 1u);
  struct Case {
    const char* name;
    bool consume;
  };
  const Case cases[] = {{"passed on", false}, {"used up", true}};
  for (const RunCase& r : kRuns) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(r.name) + ", " + c.name);
      Trace trace;
      TestWindow window(trace);
      ASSERT_NE(window.Create(nullptr, L"", kPopup, 0, 0, 0, 200, 100), nullptr);
      RecordingFilter filter;
      filter.consume = c.consume ? WM_KEYDOWN : 0;
      ASSERT_TRUE(kit::AddPreTranslateFilter(window, &filter));
      ::PostMessageW(window, WM_KEYDOWN, 'A', keyA);
      ::PostMessageW(window, kMark, 0, 0);
      RunUntilQueueEmpty(window, r.run);
      kit::RemovePreTranslateFilter(&filter);
      const auto& seen = trace.messages;
      const bool gotKey = std::find(seen.begin(), seen.end(), WM_KEYDOWN) != seen.end();
      const bool gotChar = std::find(seen.begin(), seen.end(), WM_CHAR) != seen.end();
      EXPECT_TRUE(filter.Saw(WM_KEYDOWN));
      // A used-up message is neither translated nor dispatched, so the window gets no key-down and
      // no character follows from it.
      EXPECT_EQ(gotKey, !c.consume);
      EXPECT_EQ(gotChar, !c.consume);
      // The character made by translation is offered to the filters in its turn.
      EXPECT_EQ(filter.Saw(WM_CHAR), !c.consume);
      DrainFindsQuit();
    }
  }
}

TEST(WindowWnd, FilterRemovedWhileAMessageIsOfferedIsNotCalled) {
  Trace trace;
  TestWindow window(trace);
  ASSERT_NE(window.Create(nullptr, L"", kPopup, 0, 0, 0, 200, 100), nullptr);
  RecordingFilter first;
  RecordingFilter second;
  // Runs while the mark is being offered and relies on filters being asked in the order they were
  // added: second is removed after first was asked and before its own turn.
  first.onMark = [&second] { kit::RemovePreTranslateFilter(&second); };
  ASSERT_TRUE(kit::AddPreTranslateFilter(window, &first));
  ASSERT_TRUE(kit::AddPreTranslateFilter(window, &second));
  ::PostMessageW(window, kMark, 0, 0);
  RunUntilQueueEmpty(window, Run::kLoop);
  kit::RemovePreTranslateFilter(&first);
  EXPECT_EQ(first.MarkedWindows().size(), 1u);
  EXPECT_TRUE(second.MarkedWindows().empty());
  // Removing a filter in the middle of the offer must not cost the window its message.
  EXPECT_EQ(std::count(trace.messages.begin(), trace.messages.end(), kMark), 1);
}

TEST(WindowWnd, FilterPlacesAreLimitedAndAFilterWatchesOneWindow) {
  Trace traceA;
  TestWindow a(traceA);
  Trace traceB;
  TestWindow b(traceB);
  ASSERT_NE(a.Create(nullptr, L"", kPopup, 0, 0, 0, 10, 10), nullptr);
  ASSERT_NE(b.Create(nullptr, L"", kPopup, 0, 0, 0, 10, 10), nullptr);
  // One filter more than there are places. The vector keeps its size from here on, so the
  // registered addresses stay valid.
  std::vector<RecordingFilter> filters(kit::kMaxPreTranslateFilters + 1);
  for (std::size_t i = 0; i < kit::kMaxPreTranslateFilters; ++i) {
    EXPECT_TRUE(kit::AddPreTranslateFilter(a, &filters[i])) << i;
  }
  EXPECT_FALSE(kit::AddPreTranslateFilter(a, &filters.back()));
  // Moving a filter to another window takes no new place.
  EXPECT_TRUE(kit::AddPreTranslateFilter(b, &filters[0]));
  // Frees one place, which the filter refused above then takes.
  kit::RemovePreTranslateFilter(&filters[1]);
  EXPECT_TRUE(kit::AddPreTranslateFilter(a, &filters.back()));
  EXPECT_FALSE(kit::AddPreTranslateFilter(nullptr, &filters[1]));

  ::PostMessageW(a, kMark, 0, 0);
  ::PostMessageW(b, kMark, 0, 0);
  RunUntilQueueEmpty(a, Run::kLoop);
  // filters[1] holds no place by now, so this also removes a filter that is not registered. All
  // have to be out before the vector is destroyed.
  for (RecordingFilter& f : filters) kit::RemovePreTranslateFilter(&f);
  // The move replaced the old window: this filter sees the mark for b and no longer the one for a.
  EXPECT_EQ(filters[0].MarkedWindows(), std::vector<HWND>{b.GetHWND()});
  EXPECT_TRUE(filters[1].MarkedWindows().empty());
  EXPECT_EQ(filters[2].MarkedWindows(), std::vector<HWND>{a.GetHWND()});
  EXPECT_EQ(filters.back().MarkedWindows(), std::vector<HWND>{a.GetHWND()});
}

// ---- centring -------------------------------------------------------------------------------

struct CentreCase {
  const char* name;
  bool owner;
  bool ownerMinimised;
  // The owner's top-left corner relative to the work area's.
  POINT ownerOffset;
  SIZE ownerSize;
  SIZE box;
  // Expected top-left, as a function of the work area and the owner's rectangle.
  std::function<POINT(const RECT& work, const RECT& owner, SIZE box)> expected;
};

TEST(WindowWnd, CenterWindow) {
  // Half of the space left over on each axis is added to the top-left corner. A 100 by 50 box over
  // a 300 by 200 rectangle lands 100 to the right and 75 down. For a box larger than the rectangle
  // the offset turns negative.
  const auto middleOf = [](const RECT& r, SIZE box) {
    return POINT{r.left + (r.right - r.left - box.cx) / 2,
                 r.top + (r.bottom - r.top - box.cy) / 2};
  };
  const auto onWork = [middleOf](const RECT& work, const RECT&, SIZE box) {
    return middleOf(work, box);
  };
  const RECT work = WorkArea(::GetDesktopWindow());
  // The rows where the owner sticks out need the result moved back inside the work area. At offset
  // (-400, -300) the middle would be (-300, -225) from its corner, so the corner is expected. At
  // the right and bottom the middle would start at the right edge and 25 below the bottom one, so
  // the box is set flush with both. A box 200 wider and 100 higher than the work area would start
  // at (-100, -50); there the top-left corner wins, keeping the start of the box in view.
  const std::vector<CentreCase> cases = {
      {"over the owner", true, false, {100, 100}, {300, 200}, {100, 50},
       [](const RECT&, const RECT& o, SIZE) { return POINT{o.left + 100, o.top + 75}; }},
      {"owner sticking out left and top", true, false, {-400, -300}, {300, 200}, {100, 50},
       [](const RECT& w, const RECT&, SIZE) { return POINT{w.left, w.top}; }},
      {"owner sticking out right and bottom", true, false,
       {work.right - work.left - 100, work.bottom - work.top - 50}, {300, 200}, {100, 50},
       [](const RECT& w, const RECT&, SIZE b) { return POINT{w.right - b.cx, w.bottom - b.cy}; }},
      {"no owner", false, false, {}, {}, {100, 50}, onWork},
      {"minimised owner", true, true, {100, 100}, {300, 200}, {100, 50}, onWork},
      {"larger than the work area", false, false, {}, {},
       {work.right - work.left + 200, work.bottom - work.top + 100},
       [](const RECT& w, const RECT&, SIZE) { return POINT{w.left, w.top}; }},
  };
  for (const CentreCase& c : cases) {
    SCOPED_TRACE(c.name);
    Trace ownerTrace;
    TestWindow owner(ownerTrace);
    if (c.owner) {
      ASSERT_NE(owner.Create(nullptr, L"owner", kVisiblePopup, 0, work.left + c.ownerOffset.x,
                             work.top + c.ownerOffset.y, c.ownerSize.cx, c.ownerSize.cy),
                nullptr);
      if (c.ownerMinimised) {
        ::ShowWindow(owner, SW_MINIMIZE);
        ASSERT_TRUE(::IsIconic(owner));
      }
    }
    // Taken after any minimising, straight from the system. The row with a minimised owner does
    // not use it, as its expectation depends on the work area alone.
    const RECT ownerRect = c.owner ? WindowRect(owner) : RECT{};
    Trace trace;
    TestWindow box(trace);
    // An owner that was not created has no handle, so the box gets none either. The start at (7,
    // 9) lets a box that was never moved be told from a centred one.
    ASSERT_NE(box.Create(owner, L"", kPopup, 0, 7, 9, c.box.cx, c.box.cy), nullptr);
    const RECT before = WindowRect(box);
    // The expected positions are worked out from the size asked for, so a size changed by the
    // system would make the comparisons below meaningless.
    ASSERT_EQ(before.right - before.left, c.box.cx);
    ASSERT_EQ(before.bottom - before.top, c.box.cy);
    box.CenterWindow();
    const RECT placed = WindowRect(box);
    const POINT expected = c.expected(work, ownerRect, c.box);
    EXPECT_EQ(placed.left, expected.x);
    EXPECT_EQ(placed.top, expected.y);
    EXPECT_EQ(placed.right - placed.left, c.box.cx) << "size kept";
  }
}

// ---- showing, closing, sending --------------------------------------------------------------

TEST(WindowWnd, ShowWindowShowsHidesAndTakesFocusOnRequest) {
  Trace traceA;
  TestWindow a(traceA);
  ASSERT_NE(a.Create(nullptr, L"", kPopup, 0, 0, 0, 50, 50), nullptr);
  a.ShowWindow(true, true);
  EXPECT_TRUE(::IsWindowVisible(a));
  // GetActiveWindow answers for the calling thread's own windows, so other programs on the display
  // do not affect it.
  EXPECT_EQ(::GetActiveWindow(), a.GetHWND());

  Trace traceB;
  TestWindow b(traceB);
  ASSERT_NE(b.Create(nullptr, L"", kPopup, 0, 60, 0, 50, 50), nullptr);
  b.ShowWindow(true, false);
  EXPECT_TRUE(::IsWindowVisible(b));
  EXPECT_EQ(::GetActiveWindow(), a.GetHWND()) << "shown without taking focus";
  b.ShowWindow(false);
  EXPECT_FALSE(::IsWindowVisible(b));
  b.ShowWindow(true, true);
  EXPECT_TRUE(::IsWindowVisible(b));
  EXPECT_EQ(::GetActiveWindow(), b.GetHWND());
}

TEST(WindowWnd, ClosePostsWmCloseWithTheCode) {
  Trace trace;
  TestWindow window(trace);
  const HWND handle = window.Create(nullptr, L"", kPopup, 0, 0, 0, 50, 50);
  ASSERT_NE(handle, nullptr);
  window.Close(3);
  EXPECT_EQ(trace.closesSeen, 0) << "sent rather than posted";
  EXPECT_TRUE(::IsWindow(handle));
  MSG message = {};
  // The filter range takes just WM_CLOSE from the queue, so the code it carries can be read before
  // the window handles it.
  ASSERT_TRUE(::PeekMessageW(&message, handle, WM_CLOSE, WM_CLOSE, PM_REMOVE));
  EXPECT_EQ(message.wParam, 3u);
  ::DispatchMessageW(&message);
  EXPECT_EQ(trace.closesSeen, 1);
  // The default handling of WM_CLOSE destroys the window within the dispatch, so it is gone as
  // soon as that returns.
  EXPECT_FALSE(::IsWindow(handle));
  EXPECT_EQ(window.GetHWND(), nullptr);
}

TEST(WindowWnd, SendMessageAnswersAtOnce) {
  Trace trace;
  TestWindow window(trace);
  ASSERT_NE(window.Create(nullptr, L"", kPopup, 0, 0, 0, 50, 50), nullptr);
  int calls = 0;
  window.action = [&calls](TestWindow&) { ++calls; };
  EXPECT_EQ(window.SendMessage(kRunAction), 0);
  // The call went straight to HandleMessage on this thread, with no message loop running in the
  // test.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(window.SendMessage(WM_GETTEXTLENGTH), 0);
  ::SetWindowTextW(window, L"abc");
  // Counts characters without the terminator. The message is not one the test window handles
  // itself, so this also covers the way through the base class to the default handling.
  EXPECT_EQ(window.SendMessage(WM_GETTEXTLENGTH), 3);
}

}  // namespace
