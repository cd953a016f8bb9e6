// CWindowWnd under Wine: binding, the modal run's results and its owner, centring.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "kit/window_wnd.h"

namespace {

// Posted to a window to run the test's action from inside its modal run.
constexpr UINT kRunAction = WM_APP + 1;

class PlainWindow : public CWindowWnd {
 public:
  std::function<void(PlainWindow&)> action;
  std::vector<HWND> finalMessages;
  bool ownerEnabledDuringRun = true;

 protected:
  LPCWSTR GetWindowClassName() const override { return L"KitTestPlainWindow"; }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kRunAction) {
      ownerEnabledDuringRun = ::IsWindowEnabled(::GetWindow(m_hWnd, GW_OWNER)) != FALSE;
      if (action) action(*this);
      return 0;
    }
    return CWindowWnd::HandleMessage(message, wParam, lParam);
  }
  void OnFinalMessage(HWND window) override { finalMessages.push_back(window); }
};

HWND MakeOwner(PlainWindow& owner) {
  return owner.Create(nullptr, L"owner", WS_POPUP | WS_VISIBLE, 0, 100, 100, 300, 200);
}

// Takes what is left in the queue and says whether a quit message was among it.
bool DrainFindsQuit() {
  MSG message = {};
  bool quit = false;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) quit = true;
    else ::DispatchMessageW(&message);
  }
  return quit;
}

TEST(WindowWnd, CreateBindsAndDestroyUnbinds) {
  PlainWindow window;
  const HWND handle = window.Create(nullptr, L"", WS_POPUP, 0, 0, 0, 50, 40);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(window.GetHWND(), handle);
  wchar_t className[64] = {};
  ::GetClassNameW(handle, className, 64);
  EXPECT_STREQ(className, L"KitTestPlainWindow");
  EXPECT_EQ(::GetClassLongW(handle, GCL_STYLE) & CS_DBLCLKS, static_cast<DWORD>(CS_DBLCLKS));
  // A second window of the same class registers nothing new and still works.
  PlainWindow second;
  EXPECT_NE(second.Create(nullptr, L"", WS_POPUP, 0, 0, 0, 10, 10), nullptr);
  ::DestroyWindow(handle);
  EXPECT_EQ(window.GetHWND(), nullptr);
  EXPECT_EQ(window.finalMessages, std::vector<HWND>{handle});
}

TEST(WindowWnd, DestroyedWithItsObject) {
  HWND handle = nullptr;
  {
    PlainWindow window;
    handle = window.Create(nullptr, L"", WS_POPUP, 0, 0, 0, 10, 10);
    ASSERT_TRUE(::IsWindow(handle));
  }
  EXPECT_FALSE(::IsWindow(handle));
}

struct ModalCase {
  const char* name;
  std::function<void(PlainWindow&)> action;
  UINT result;
  bool quitPassedOn;
};

TEST(WindowWnd, ShowModalResults) {
  const std::vector<ModalCase> cases = {
      {"Close with a code", [](PlainWindow& w) { w.Close(2); }, 2, false},
      {"Close with code 1", [](PlainWindow& w) { w.Close(1); }, 1, false},
      {"system close (Alt+F4)",
       [](PlainWindow& w) { w.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0); }, 0, false},
      {"destroyed directly", [](PlainWindow& w) { ::DestroyWindow(w.GetHWND()); }, 0, false},
      {"quit request", [](PlainWindow&) { ::PostQuitMessage(0); }, 0, true},
  };
  for (const ModalCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlainWindow owner;
    ASSERT_NE(MakeOwner(owner), nullptr);
    PlainWindow box;
    ASSERT_NE(box.Create(owner, L"", WS_POPUP, 0, 0, 0, 80, 60), nullptr);
    box.action = c.action;
    box.PostMessage(kRunAction);
    EXPECT_EQ(box.ShowModal(), c.result);
    EXPECT_FALSE(box.ownerEnabledDuringRun);
    EXPECT_TRUE(::IsWindowEnabled(owner));
    EXPECT_EQ(DrainFindsQuit(), c.quitPassedOn);
    // After a quit request the box is still there; its caller destroys it first.
    EXPECT_EQ(::IsWindow(box.GetHWND()) != FALSE, c.quitPassedOn);
  }
}

TEST(WindowWnd, ShowModalShowsTheWindowAndDispatchesOtherWindows) {
  PlainWindow owner;
  ASSERT_NE(MakeOwner(owner), nullptr);
  bool ownerRan = false;
  owner.action = [&ownerRan](PlainWindow&) { ownerRan = true; };
  PlainWindow box;
  ASSERT_NE(box.Create(owner, L"", WS_POPUP, 0, 0, 0, 80, 60), nullptr);
  bool visible = false;
  box.action = [&visible](PlainWindow& w) {
    visible = ::IsWindowVisible(w.GetHWND()) != FALSE;
    w.Close(7);
  };
  owner.PostMessage(kRunAction);
  box.PostMessage(kRunAction);
  EXPECT_EQ(box.ShowModal(), 7u);
  EXPECT_TRUE(visible);
  EXPECT_TRUE(ownerRan);
}

TEST(WindowWnd, CenterWindow) {
  PlainWindow owner;
  ASSERT_NE(MakeOwner(owner), nullptr);  // 300x200 at 100,100
  PlainWindow box;
  ASSERT_NE(box.Create(owner, L"", WS_POPUP, 0, 0, 0, 100, 50), nullptr);
  box.CenterWindow();
  RECT placed = {};
  ::GetWindowRect(box, &placed);
  EXPECT_EQ(placed.left, 200);
  EXPECT_EQ(placed.top, 175);

  // Over an owner far off the screen's edge the box is moved back into the work area.
  ::SetWindowPos(owner, nullptr, -400, -300, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  box.CenterWindow();
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof(monitor);
  ::GetMonitorInfoW(::MonitorFromWindow(box, MONITOR_DEFAULTTONEAREST), &monitor);
  ::GetWindowRect(box, &placed);
  EXPECT_EQ(placed.left, monitor.rcWork.left);
  EXPECT_EQ(placed.top, monitor.rcWork.top);

  // Without an owner: the middle of the work area.
  PlainWindow alone;
  ASSERT_NE(alone.Create(nullptr, L"", WS_POPUP, 0, 0, 0, 100, 50), nullptr);
  alone.CenterWindow();
  ::GetWindowRect(alone, &placed);
  EXPECT_EQ(placed.left, (monitor.rcWork.left + monitor.rcWork.right - 100) / 2);
  EXPECT_EQ(placed.top, (monitor.rcWork.top + monitor.rcWork.bottom - 50) / 2);
}

}  // namespace
