// The message box under Wine with a display, run modally over an owner window of the test:
//  - the window: class, size, placement over the owner, the button forms
//  - how a run ends: results and side effects as a table, driven by posted input
//  - the keyboard focus: Enter and Space act only on a focused button
//  - the taskbar icon from the resource module, in both sizes
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "kit/control.h"
#include "kit/window_icon.h"
#include "kit/window_wnd.h"
#include "tests/win/fake_host.h"
#include "tests/win/test_support.h"
#include "ui/comm_message_box.h"

namespace {

using testsupport::DrainFindsQuit;
using ui::CCommMessageBox;

constexpr DWORD kModuleWindowStyle = 0x96C80000;
constexpr SIZE kBoxSize = {353, 180};
// Centres of the controls, in client coordinates of the layout.
constexpr POINT kOkCentre = {158 + 42, 126 + 18};
constexpr POINT kRightButtonCentre = {254 + 42, 126 + 18};  // btnCancel and btnOnlyOk
constexpr POINT kCloseCentre = {325 + 11, 2 + 11};
// A timer message comes out of a queue only when no posted message, no input, no paint and no
// quit request is waiting: a timer of the shortest delay is a marker behind all of them. The
// driver is one, so it starts once the box has been shown and painted; a run not over by the
// deadline is ended by destroying the box, which the test reports.
constexpr UINT kDriveDelayMs = USER_TIMER_MINIMUM;
constexpr UINT kRunDeadlineMs = 5000;
// Ends the caller's loop when no quit message was passed on to it: a quit passed on comes out
// before this marker.
constexpr int kLostQuitCode = 77;
constexpr UINT kCallerLoopWaitMs = USER_TIMER_MINIMUM;

LPARAM PointParam(POINT point) { return MAKELPARAM(point.x, point.y); }

// What a run saw, kept outside the box so that it can be read after release.
struct Trace {
  HWND window = nullptr;
  bool released = false;
  bool messageAfterRelease = false;
  bool windowAliveAtRelease = false;
  bool ownerEnabledDuringRun = true;
  bool framePresentedBeforeInput = false;
  bool deadlinePassed = false;
};

class TracedBox : public CCommMessageBox {
 public:
  explicit TracedBox(Trace& trace) : trace_(trace) {}
  ~TracedBox() override {
    trace_.windowAliveAtRelease = trace_.window != nullptr && ::IsWindow(trace_.window) != FALSE;
    trace_.released = true;
  }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (trace_.released) trace_.messageAfterRelease = true;
    return CCommMessageBox::HandleMessage(message, wParam, lParam);
  }

 private:
  Trace& trace_;
};

// One step of input, posted to the box the way the system would deliver it.
enum class Input { kClickOk, kClickRightButton, kClickClose, kEscape, kEnter, kSpace, kTab, kAltF4, kSystemClose };

void PostClick(HWND box, POINT point) {
  ::PostMessageW(box, WM_MOUSEMOVE, 0, PointParam(point));
  ::PostMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, PointParam(point));
  ::PostMessageW(box, WM_LBUTTONUP, 0, PointParam(point));
}

void PostKey(HWND box, UINT key) {
  ::PostMessageW(box, WM_KEYDOWN, key, 1);
  ::PostMessageW(box, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
}

void Post(HWND box, Input input) {
  switch (input) {
    case Input::kClickOk: PostClick(box, kOkCentre); break;
    case Input::kClickRightButton: PostClick(box, kRightButtonCentre); break;
    case Input::kClickClose: PostClick(box, kCloseCentre); break;
    case Input::kEscape: PostKey(box, VK_ESCAPE); break;
    case Input::kEnter: PostKey(box, VK_RETURN); break;
    case Input::kSpace: PostKey(box, VK_SPACE); break;
    case Input::kTab: PostKey(box, VK_TAB); break;
    case Input::kAltF4:
      // Key data with the context bit: Alt is held.
      ::PostMessageW(box, WM_SYSKEYDOWN, VK_F4, static_cast<LPARAM>(0x20000001u));
      break;
    case Input::kSystemClose: ::PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0); break;
  }
}

// The thread timers of a run reach these through one pointer: the kit is single-threaded.
struct Driver {
  HWND box = nullptr;
  HWND owner = nullptr;
  std::vector<Input> inputs;
  Trace* trace = nullptr;
  kit::CPaintManagerUI* manager = nullptr;
};
Driver* g_driver = nullptr;

void CALLBACK DriveTimer(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  if (g_driver == nullptr) return;
  g_driver->trace->ownerEnabledDuringRun = ::IsWindowEnabled(g_driver->owner) != FALSE;
  g_driver->trace->framePresentedBeforeInput = g_driver->manager->GetFrameCount() > 0;
  for (Input input : g_driver->inputs) Post(g_driver->box, input);
}

void CALLBACK DeadlineTimer(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  if (g_driver == nullptr || !::IsWindow(g_driver->box)) return;
  g_driver->trace->deadlinePassed = true;
  ::DestroyWindow(g_driver->box);
}

void CALLBACK LostQuitTimer(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  ::PostQuitMessage(kLostQuitCode);
}

class OwnerWindow {
 public:
  OwnerWindow() {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = ::DefWindowProcW;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"MessageBoxTestOwner";
    ::RegisterClassW(&windowClass);
    window_ = ::CreateWindowExW(0, windowClass.lpszClassName, L"owner", WS_POPUP | WS_VISIBLE, 200,
                                150, 640, 420, nullptr, nullptr, windowClass.hInstance, nullptr);
  }
  ~OwnerWindow() {
    if (window_ != nullptr) ::DestroyWindow(window_);
  }
  OwnerWindow(const OwnerWindow&) = delete;
  OwnerWindow& operator=(const OwnerWindow&) = delete;
  HWND Get() const { return window_; }

 private:
  HWND window_ = nullptr;
};

struct RunResult {
  UINT result = 0;
  bool windowAfterRun = false;
  bool quitPassedOn = false;
  int callerLoopCode = 0;
  Trace trace;
};

// One box in the module's calling order, run modally with `inputs` posted once it is painted;
// after the run the caller's own loop runs, and the box window is destroyed before release.
RunResult RunBox(HWND owner, int mode, bool okQuits, const std::vector<Input>& inputs) {
  RunResult run;
  {
    TracedBox box(run.trace);
    run.trace.window = box.Create(owner, L"", kModuleWindowStyle, 0);
    if (run.trace.window == nullptr) return run;
    box.CenterWindow();
    box.SetButtonMode(mode);
    if (mode == ui::kButtonModeOkCancel) box.m_bOkQuits = okQuits;
    if (kit::CControlUI* info = box.GetPaintManager().FindControl(L"lbTipInfo")) info->SetText(L"安装目录无效");

    Driver driver{run.trace.window, owner, inputs, &run.trace, &box.GetPaintManager()};
    g_driver = &driver;
    const UINT_PTR drive = ::SetTimer(nullptr, 0, kDriveDelayMs, DriveTimer);
    const UINT_PTR deadline = ::SetTimer(nullptr, 0, kRunDeadlineMs, DeadlineTimer);
    run.result = box.ShowModal();
    run.windowAfterRun = ::IsWindow(run.trace.window) != FALSE;

    // The caller's loop: a passed-on quit message ends it at once, else a lost-quit timer does.
    const UINT_PTR lostQuit = ::SetTimer(nullptr, 0, kCallerLoopWaitMs, LostQuitTimer);
    run.callerLoopCode = kit::CPaintManagerUI::MessageLoop();
    run.quitPassedOn = run.callerLoopCode != kLostQuitCode;
    // No timer of this run may reach the next one.
    for (UINT_PTR timer : {drive, deadline, lostQuit}) ::KillTimer(nullptr, timer);
    g_driver = nullptr;
    if (::IsWindow(run.trace.window)) ::DestroyWindow(run.trace.window);
  }
  DrainFindsQuit();
  return run;
}

// ---- the window -----------------------------------------------------------------------------

class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(owner_.Get(), nullptr);
    DrainFindsQuit();
  }
  OwnerWindow owner_;
};

TEST_F(MessageBoxTest, TakesTheLayoutSizeCentredOverTheOwnerWithItsClassName) {
  CCommMessageBox box;
  const HWND window = box.Create(owner_.Get(), L"", kModuleWindowStyle, 0);
  ASSERT_NE(window, nullptr);
  box.CenterWindow();
  wchar_t className[64] = {};
  ::GetClassNameW(window, className, 64);
  EXPECT_STREQ(className, L"OrinImeMessageBox");
  RECT placed = {}, owner = {};
  ::GetWindowRect(window, &placed);
  ::GetWindowRect(owner_.Get(), &owner);
  EXPECT_EQ(placed.right - placed.left, kBoxSize.cx);
  EXPECT_EQ(placed.bottom - placed.top, kBoxSize.cy);
  EXPECT_EQ(placed.left, owner.left + (owner.right - owner.left - kBoxSize.cx) / 2);
  EXPECT_EQ(placed.top, owner.top + (owner.bottom - owner.top - kBoxSize.cy) / 2);
  EXPECT_EQ(::GetWindow(window, GW_OWNER), owner_.Get());
  EXPECT_EQ(::GetWindowLongW(window, GWL_STYLE) & WS_CAPTION, 0);
}

TEST_F(MessageBoxTest, ButtonFormsShowTheirButtons) {
  struct Form {
    const char* name;
    bool setMode;
    int mode;
    bool ok, cancel, onlyOk;
  };
  // Before a form is chosen all four buttons show; btnClose shows in every form.
  const Form forms[] = {
      {"as built", false, 0, true, true, true},
      {"two buttons", true, 0, true, true, false},
      {"one button", true, 1, false, false, true},
      {"any other mode", true, 2, false, false, true},
      {"back to two buttons", true, 0, true, true, false},
  };
  CCommMessageBox box;
  ASSERT_NE(box.Create(owner_.Get(), L"", kModuleWindowStyle, 0), nullptr);
  kit::CPaintManagerUI& manager = box.GetPaintManager();
  for (const Form& form : forms) {
    SCOPED_TRACE(form.name);
    if (form.setMode) {
      box.SetButtonMode(form.mode);
      EXPECT_EQ(box.m_nButtonMode, form.mode);
    }
    for (auto [name, visible] : {std::pair{L"btnOk", form.ok}, std::pair{L"btnCancel", form.cancel},
                                 std::pair{L"btnOnlyOk", form.onlyOk}, std::pair{L"btnClose", true}}) {
      kit::CControlUI* control = manager.FindControl(name);
      ASSERT_NE(control, nullptr);
      EXPECT_EQ(control->IsVisible(), visible) << std::string(name, name + wcslen(name));
    }
  }
  // The one-button form's button lies exactly where 取消 is.
  const RECT onlyOk = manager.FindControl(L"btnOnlyOk")->GetPos();
  const RECT cancel = manager.FindControl(L"btnCancel")->GetPos();
  EXPECT_TRUE(::EqualRect(&onlyOk, &cancel));
}

// ---- how a run ends -------------------------------------------------------------------------

TEST_F(MessageBoxTest, EndsAsTheClickTableAndTheKeysSay) {
  using I = Input;
  struct Case {
    const char* name;
    int mode;
    bool okQuits;
    std::vector<Input> inputs;
    UINT result;
    bool quit;  // a quit request: passed on to the caller's loop, the window still there
  };
  const Case cases[] = {
      {"确认 closes in mode 0", 0, false, {I::kClickOk}, 2, false},
      {"取消 asks to quit in mode 0", 0, false, {I::kClickRightButton}, 0, true},
      {"确认 asks to quit when it quits", 0, true, {I::kClickOk}, 0, true},
      {"取消 closes when 确认 quits", 0, true, {I::kClickRightButton}, 2, false},
      {"close button asks to quit in mode 0", 0, false, {I::kClickClose}, 0, true},
      {"close button asks to quit in mode 0 when 确认 quits", 0, true, {I::kClickClose}, 0, true},
      {"确认 closes in mode 1", 1, false, {I::kClickRightButton}, 2, false},
      {"close button closes in mode 1", 1, false, {I::kClickClose}, 2, false},
      {"the hidden 确认 of mode 1 does nothing", 1, false, {I::kClickOk, I::kEscape}, 1, false},
      {"another mode ignores its buttons", 2, false,
       {I::kClickRightButton, I::kClickClose, I::kEscape}, 1, false},
      {"Escape in mode 0", 0, false, {I::kEscape}, 1, false},
      {"Escape in mode 0 when 确认 quits", 0, true, {I::kEscape}, 1, false},
      {"Escape in mode 1", 1, false, {I::kEscape}, 1, false},
      {"Alt+F4 in mode 0", 0, false, {I::kAltF4}, 0, false},
      {"Alt+F4 in mode 1", 1, false, {I::kAltF4}, 0, false},
      {"a system close", 0, true, {I::kSystemClose}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult run = RunBox(owner_.Get(), c.mode, c.okQuits, c.inputs);
    ASSERT_NE(run.trace.window, nullptr);
    EXPECT_FALSE(run.trace.deadlinePassed) << "the box did not end by itself";
    EXPECT_TRUE(run.trace.framePresentedBeforeInput);
    EXPECT_EQ(run.result, c.result);
    EXPECT_EQ(run.quitPassedOn, c.quit);
    if (c.quit) EXPECT_EQ(run.callerLoopCode, 0);
    EXPECT_EQ(run.windowAfterRun, c.quit);
    EXPECT_FALSE(run.trace.ownerEnabledDuringRun);
    EXPECT_TRUE(::IsWindowEnabled(owner_.Get()));
    EXPECT_TRUE(run.trace.released);
    EXPECT_FALSE(run.trace.windowAliveAtRelease);
    EXPECT_FALSE(run.trace.messageAfterRelease);
  }
}

TEST_F(MessageBoxTest, AReleasedBoxLeavesNoWindowEvenWhenTheCallerForgetsIt) {
  Trace trace;
  {
    TracedBox box(trace);
    trace.window = box.Create(owner_.Get(), L"", kModuleWindowStyle, 0);
    ASSERT_NE(trace.window, nullptr);
    box.ShowWindow(true, false);
  }
  EXPECT_FALSE(::IsWindow(trace.window));
  DrainFindsQuit();
  EXPECT_FALSE(trace.messageAfterRelease);
}

// ---- the keyboard focus ---------------------------------------------------------------------

TEST_F(MessageBoxTest, EnterAndSpaceActOnlyOnTheFocusedButton) {
  using I = Input;
  struct Case {
    const char* name;
    int mode;
    bool okQuits;
    std::vector<Input> inputs;
    UINT result;
  };
  // Tab goes through the visible buttons in layout order: btnClose, then btnOk, btnCancel (mode
  // 0) or btnOnlyOk (mode 1).
  const Case cases[] = {
      {"Enter with no focus", 0, false, {I::kEnter, I::kEscape}, 1},
      {"Space with no focus", 1, false, {I::kSpace, I::kEscape}, 1},
      {"Enter on 确认", 0, false, {I::kTab, I::kTab, I::kEnter}, 2},
      {"Space on 确认", 0, false, {I::kTab, I::kTab, I::kSpace}, 2},
      {"Enter on 取消 when 确认 quits", 0, true, {I::kTab, I::kTab, I::kTab, I::kEnter}, 2},
      {"Enter on the one 确认", 1, false, {I::kTab, I::kTab, I::kEnter}, 2},
      {"Enter on the close button of mode 0", 0, false, {I::kTab, I::kEnter}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult run = RunBox(owner_.Get(), c.mode, c.okQuits, c.inputs);
    EXPECT_FALSE(run.trace.deadlinePassed);
    EXPECT_EQ(run.result, c.result);
  }
}

// ---- the taskbar icon -----------------------------------------------------------------------

// The kit's resource module for the length of a scope.
class ResourceModuleScope {
 public:
  explicit ResourceModuleScope(HINSTANCE module) : previous_(kit::ModuleInstance()) {
    kit::SetModuleInstance(module);
  }
  ~ResourceModuleScope() { kit::SetModuleInstance(previous_); }
  ResourceModuleScope(const ResourceModuleScope&) = delete;
  ResourceModuleScope& operator=(const ResourceModuleScope&) = delete;

 private:
  HINSTANCE previous_;
};

// The bitmaps GetIconInfo hands out are the caller's.
class IconBitmaps {
 public:
  explicit IconBitmaps(HICON icon) { ok_ = ::GetIconInfo(icon, &info_) != FALSE; }
  ~IconBitmaps() {
    if (info_.hbmColor != nullptr) ::DeleteObject(info_.hbmColor);
    if (info_.hbmMask != nullptr) ::DeleteObject(info_.hbmMask);
  }
  IconBitmaps(const IconBitmaps&) = delete;
  IconBitmaps& operator=(const IconBitmaps&) = delete;

  // Width and height of the icon's picture; a monochrome mask holds two pictures one above the
  // other.
  std::pair<long, long> Size() const {
    if (!ok_) return {0, 0};
    BITMAP bitmap = {};
    ::GetObjectW(info_.hbmColor != nullptr ? info_.hbmColor : info_.hbmMask, sizeof bitmap, &bitmap);
    return {bitmap.bmWidth, info_.hbmColor != nullptr ? bitmap.bmHeight : bitmap.bmHeight / 2};
  }

 private:
  ICONINFO info_ = {};
  bool ok_ = false;
};

TEST_F(MessageBoxTest, CarriesTheIconGroupOfItsResourceModuleInBothSizes) {
  static const HMODULE module = ::LoadLibraryW((ProgramFolder() + L"VoVavizo.dll").c_str());
  ASSERT_NE(module, nullptr);
  struct Case {
    const char* what;
    HINSTANCE resources;
    bool icons;
  };
  const Case cases[] = {
      {"the module's icon group", module, true},
      // This program carries the skin package but no icon.
      {"a resource module without one", ::GetModuleHandleW(nullptr), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResourceModuleScope scope(c.resources);
    CCommMessageBox box;
    const HWND window = box.Create(owner_.Get(), L"", kModuleWindowStyle, 0);
    ASSERT_NE(window, nullptr);
    const auto smallIcon = reinterpret_cast<HICON>(::SendMessageW(window, WM_GETICON, ICON_SMALL, 0));
    const auto bigIcon = reinterpret_cast<HICON>(::SendMessageW(window, WM_GETICON, ICON_BIG, 0));
    if (!c.icons) {
      EXPECT_EQ(smallIcon, nullptr);
      EXPECT_EQ(bigIcon, nullptr);
      continue;
    }
    ASSERT_NE(smallIcon, nullptr);
    ASSERT_NE(bigIcon, nullptr);
    const std::pair<long, long> smallSize{::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON)};
    const std::pair<long, long> bigSize{::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON)};
    ASSERT_NE(smallSize, bigSize);
    EXPECT_EQ(IconBitmaps(smallIcon).Size(), smallSize);
    EXPECT_EQ(IconBitmaps(bigIcon).Size(), bigSize);
    // The module's own shared icons, not copies the window would have to destroy.
    EXPECT_EQ(smallIcon, ::LoadImageW(module, MAKEINTRESOURCEW(kit::kWindowIconResourceId), IMAGE_ICON,
                                  smallSize.first, smallSize.second, LR_SHARED));
    EXPECT_EQ(bigIcon, ::LoadImageW(module, MAKEINTRESOURCEW(kit::kWindowIconResourceId), IMAGE_ICON,
                                bigSize.first, bigSize.second, LR_SHARED));
  }
}

}  // namespace
