// WindowImplBase and the paint manager of a live window, under Wine with a display, on the
// module's own message-box layout read through the module's skin package:
//  - the notification map's matching rules and the base OnClick
//  - creation: frameless, the layout size, per-pixel alpha, layered with its first frame before
//    it is first shown (created visible, shown, run modally)
//  - the caption hit test as a table of points, the maximised size
//  - hot and pushed pictures under synthetic mouse input, repaints limited and coalesced
//  - keyboard focus: Tab and Shift+Tab, Space and Enter with and without focus
//  - how a modal run ends: Escape, system close, quit request
//  - the key filter in the message loop and for child windows
//  - a click on a fully transparent corner reaching the window below
//  - a second window reading the first one's package copy
//  - the window gone before the object is released
//  - the missing-layout failure, in a child process
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kit/button.h"
#include "kit/control.h"
#include "kit/dialog_builder.h"
#include "kit/drawing_surface.h"
#include "kit/paint_manager.h"
#include "kit/skin_package.h"
#include "kit/window_impl_base.h"
#include "tests/win/test_support.h"
#include "tests/zip_fixture.h"

namespace {

using common::OwnedHandle;
using kit::ActivationSource;
using kit::TNotifyUI;
using testsupport::kSettleMilliseconds;
using testsupport::MovePointer;
using testsupport::PressButton;
using testsupport::PumpUntil;
using testsupport::PumpUntilPointerIn;
using testsupport::SettleInput;
using testsupport::SettlePosted;
using testsupport::Stroke;

// The style includes WS_VISIBLE (0x10000000), so Create alone shows the window, and WS_CAPTION
// (0x00C00000), which the creation test expects to find removed afterwards.
constexpr DWORD kModuleStyle = 0x96C80000;
constexpr wchar_t kBoxLayout[] = L"ComboxInputSettingInst.xml";
// Must equal the size given in kBoxLayout. The last pixel of the box is therefore (352, 179), a
// point that the hit-test and click-through tables count on.
constexpr SIZE kBoxSize{353, 180};

// Returns the folder with its trailing backslash, so callers append a file name directly:
// C:\t\a.exe gives C:\t\. The buffer is first cut to the length the call returns, which drops the
// unused zero characters behind the path.
std::wstring ProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  path.resize(::GetModuleFileNameW(nullptr, path.data(), MAX_PATH));
  return path.substr(0, path.rfind(L'\\') + 1);
}

// True only when the file was opened and every byte was written. CREATE_ALWAYS replaces an older
// file of the same name. The handle is opened without sharing and closes on return, so a window
// can read the file only after this function has ended.
bool WriteWholeFile(const std::wstring& path, const std::string& bytes) {
  OwnedHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  return file.IsOpen() &&
         ::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                     nullptr) != FALSE &&
         written == bytes.size();
}

// The built module, loaded once: the windows read its skin package resource.
HMODULE Module() {
  // The static keeps the first result, a null one included: after a failed load each later test
  // stops in SetUp as well, without another attempt. The module stays loaded until the process
  // ends.
  static HMODULE module = ::LoadLibraryW((ProgramFolder() + L"VoVavizo.dll").c_str());
  return module;
}

// Whether the window still has an area waiting for WM_PAINT.
bool HasPendingPaint(HWND window) { return ::GetUpdateRect(window, nullptr, FALSE) != FALSE; }

// --- the test windows

// What a window saw, kept apart from the window object so that it can be read after release.
// The window at the moment it first became visible, as the system tells it.
struct FirstShown {
  // Set by the first showing and tested before recording, so that a later hide and show cannot
  // overwrite the values of the first one.
  bool seen = false;
  bool visible = false;
  bool layered = false;
  std::uint64_t frames = 0;
  // Stays 0 when there is no frame surface, which on its own looks just like a transparent corner.
  // The background pixel, whose alpha must be 0xFF, tells a missing frame from a good one.
  std::uint32_t cornerPixel = 0;
  std::uint32_t backgroundPixel = 0;
};

struct Trace {
  // clicks and sources grow together in SkinWindow::OnClick, so the same index in both describes
  // the same click.
  std::vector<std::wstring> clicks;
  std::vector<ActivationSource> sources;
  int messagesAfterRelease = 0;
  // Set in the body of ~SkinWindow, that is before the base class is torn down. It is not cleared
  // again, so a Trace reused for another window keeps the value true.
  bool released = false;
  int initWindowCalls = 0;
  bool initSawTree = false;
  FirstShown shown;
};

class SkinWindow : public kit::WindowImplBase {
 public:
  // The Trace is held by reference and written even by the destructor, so it must outlive the
  // window: declare it first. The defaults give the box layout from the module's package; a test
  // passes another file or resource number to get a different or a failing source.
  explicit SkinWindow(Trace& trace, std::wstring skinFile = kBoxLayout, WORD resource = 105)
      : trace_(trace), skinFile_(std::move(skinFile)), resource_(resource) {}
  ~SkinWindow() override { trace_.released = true; }

  void InitWindow() override {
    ++trace_.initWindowCalls;
    // Checks both ways to the tree at the moment of the call, the root and a lookup by name, since
    // an InitWindow override would normally fetch its controls by name here.
    trace_.initSawTree = Find(L"btnOk") != nullptr && m_PaintManager.GetRoot() != nullptr;
  }

  // The records are made before the base acts, because the base may end the window, as it does for
  // a sender named closebtn. The activation source is read while the click is being handled, so
  // that it belongs to this click.
  void OnClick(TNotifyUI& msg) override {
    trace_.clicks.push_back(msg.pSender != nullptr ? msg.pSender->GetName() : L"");
    trace_.sources.push_back(m_PaintManager.GetActivationSource());
    WindowImplBase::OnClick(msg);
  }

  const kit::NotifyMap* GetMessageMap() const override {
    // One unnamed click entry takes clicks from senders of any name to this class's OnClick; other
    // types go on to the base map. The tables are static because the caller gets a pointer that
    // must stay valid after the return.
    static constexpr kit::NotifyMapEntry kEntries[] = {
        {kit::kNotifyClick, L"", &kit::NotifyThunk<SkinWindow, &SkinWindow::OnClick>}};
    static const kit::NotifyMap kMap{BaseMessageMap(), kEntries, 1};
    return &kMap;
  }

  kit::CControlUI* Find(const wchar_t* name) { return m_PaintManager.FindControl(name); }
  // The point comes by value and is converted in place, so the caller's client coordinates stay
  // unchanged.
  POINT ScreenPoint(POINT client) const {
    ::ClientToScreen(GetHWND(), &client);
    return client;
  }
  // The name must exist in the loaded layout, since the control is used without a null test. The
  // result is in screen coordinates, ready for MovePointer.
  POINT CentreOf(const wchar_t* name) {
    const RECT rect = Find(name)->GetPos();
    return ScreenPoint(POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
  }

 protected:
  LPCWSTR GetWindowClassName() const override { return L"KitWindowBaseTest"; }
  std::wstring GetSkinFolder() const override { return L""; }
  std::wstring GetSkinFile() const override { return skinFile_; }
  kit::ResourceType GetResourceType() const override { return kit::ResourceType::kZipResource; }
  LPCWSTR GetResourceID() const override { return MAKEINTRESOURCEW(resource_); }

  // The showing is recorded before the base sees the message, so the values are those at the
  // moment of showing and not the result of anything the base does in answer. lParam is read as a
  // WINDOWPOS only after the message has been checked, as other messages put something else there.
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (trace_.released) ++trace_.messagesAfterRelease;
    if (message == WM_WINDOWPOSCHANGED && !trace_.shown.seen &&
        (reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_SHOWWINDOW) != 0) {
      RecordFirstShown();
    }
    return WindowImplBase::HandleMessage(message, wParam, lParam);
  }

 private:
  void RecordFirstShown() {
    FirstShown& shown = trace_.shown;
    shown.seen = true;
    shown.visible = ::IsWindowVisible(GetHWND()) != FALSE;
    shown.layered = (::GetWindowLongW(GetHWND(), GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
    shown.frames = m_PaintManager.GetFrameCount();
    // With no frame drawn yet there may be no surface; the two pixels then keep their 0. The
    // background sample is taken at (176, 50), the middle of the width.
    if (kit::DrawingSurface* frame = m_PaintManager.GetFrameSurface()) {
      shown.cornerPixel = frame->PixelAt(0, 0);
      shown.backgroundPixel = frame->PixelAt(kBoxSize.cx / 2, 50);
    }
  }

  Trace& trace_;
  std::wstring skinFile_;
  WORD resource_;
};

// GoogleTest builds a new fixture for each test, so trace_ starts empty in every test. Within one
// test it is shared by all windows opened through OpenBox, and a test that loops over cases must
// allow for what earlier cases left in it.
class WindowBase : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so the tests need not check the
    // module themselves.
    ASSERT_NE(Module(), nullptr);
    kit::CPaintManagerUI::SetInstance(Module());
  }

  // A box window over the middle of the screen, shown, painted once and taking the keys.
  std::unique_ptr<SkinWindow> OpenBox(HWND owner = nullptr) {
    auto window = std::make_unique<SkinWindow>(trace_);
    // ASSERT macros need a function returning void, so a failed creation is handed back as null
    // and each caller asserts on the result.
    if (window->Create(owner, L"", kModuleStyle, 0) == nullptr) return nullptr;
    window->CenterWindow();
    window->ShowWindow(true, true);
    ::SetForegroundWindow(window->GetHWND());
    kit::CPaintManagerUI& manager = window->GetPaintManager();
    // Callers read the frame surface straight after opening, which needs at least one finished
    // frame.
    PumpUntil([&] { return manager.GetFrameCount() > 0; });
    return window;
  }

  Trace trace_;
};

// ---- the notification map -------------------------------------------------------------------

class MapWindow : public kit::WindowImplBase {
 public:
  // Filled by the handlers in the order they run. Notify can be called without creating the
  // window, since matching needs only the map, the type and the sender's name.
  std::vector<std::string> calls;
  void OnNamed(TNotifyUI&) { calls.push_back("named"); }
  void OnAny(TNotifyUI&) { calls.push_back("any"); }
  // Not listed in this class's own map. It is reached through the base map's click entry, which
  // shows that the base map calls the overridden function.
  void OnClick(TNotifyUI&) override { calls.push_back("base-click"); }

  const kit::NotifyMap* GetMessageMap() const override {
    // The unnamed entry comes first: a named match must still win.
    static constexpr kit::NotifyMapEntry kEntries[] = {
        {kit::kNotifyDropDown, L"", &kit::NotifyThunk<MapWindow, &MapWindow::OnAny>},
        {kit::kNotifyDropDown, L"cmbPath", &kit::NotifyThunk<MapWindow, &MapWindow::OnNamed>},
        {kit::kNotifySelectChanged, L"ckOnly", &kit::NotifyThunk<MapWindow, &MapWindow::OnNamed>}};
    // The number must match the length of kEntries. The base map comes into play for what these
    // three entries do not match.
    static const kit::NotifyMap kMap{BaseMessageMap(), kEntries, 3};
    return &kMap;
  }

 protected:
  LPCWSTR GetWindowClassName() const override { return L"KitMapTest"; }
  std::wstring GetSkinFolder() const override { return L""; }
  std::wstring GetSkinFile() const override { return L""; }
};

// Each row sends one notification to a new window. A dropdown from cmbPath fits both the unnamed
// and the named entry and must reach only the named one; a dropdown from another sender falls to
// the unnamed one. The type is compared with regard to case, so "Click" finds nothing.
TEST(NotifyMap, EntriesMatchByTypeAndNameWithNamedPreferred) {
  struct Case {
    const wchar_t* type;
    const wchar_t* sender;
    const char* expected;  // null: dropped
  };
  const Case cases[] = {
      {L"dropdown", L"cmbPath", "named"},
      {L"dropdown", L"other", "any"},
      {L"selectchanged", L"ckOnly", "named"},
      {L"selectchanged", L"ckOther", nullptr},
      // Not in the window's map: the base map's entry sends it to the (overridden) OnClick.
      {L"click", L"btnOk", "base-click"},
      {L"windowinit", L"", nullptr},
      {L"Click", L"btnOk", nullptr},
  };
  for (const Case& c : cases) {
    MapWindow window;
    kit::CButtonUI sender;
    sender.SetName(c.sender);
    TNotifyUI msg;
    msg.sType = c.type;
    msg.pSender = &sender;
    window.Notify(msg);
    if (c.expected == nullptr) {
      EXPECT_TRUE(window.calls.empty()) << c.type << " " << c.sender;
    } else {
      // The whole list is compared, so a notification that ran two handlers fails as well as one
      // that ran the wrong one.
      EXPECT_EQ(window.calls, std::vector<std::string>{c.expected}) << c.type << " " << c.sender;
    }
  }
}

TEST_F(WindowBase, BaseOnClickActsOnItsFourNames) {
  struct Case {
    const wchar_t* name;
    // Takes the handle and not the window object, because the system can still be asked about a
    // handle after the window has been destroyed.
    std::function<bool(HWND)> effect;
  };
  const Case cases[] = {
      {L"closebtn", [](HWND window) { return ::IsWindow(window) == FALSE; }},
      {L"minbtn", [](HWND window) { return ::IsIconic(window) != FALSE; }},
      {L"anything", [](HWND window) { return ::IsWindow(window) && !::IsIconic(window); }},
  };
  for (const Case& c : cases) {
    auto window = OpenBox();
    ASSERT_NE(window, nullptr);
    // Kept before the notification is sent, as the closebtn case destroys the window.
    const HWND handle = window->GetHWND();
    kit::CButtonUI sender;
    sender.SetName(c.name);
    TNotifyUI msg;
    msg.sType = kit::kNotifyClick;
    msg.pSender = &sender;
    // The notification goes through SkinWindow's map to its OnClick, which records it and passes
    // it to the base. The effect is then awaited with messages being pumped, so the base may act
    // at once or by a posted message.
    window->Notify(msg);
    EXPECT_TRUE(PumpUntil([&] { return c.effect(handle); }, 1000)) << c.name;
  }
}

// ---- creation and presentation --------------------------------------------------------------

TEST_F(WindowBase, CreatedFramelessAtLayoutSizeAndLayered) {
  auto window = std::make_unique<SkinWindow>(trace_);
  const HWND handle = window->Create(nullptr, L"", kModuleStyle, 0);
  ASSERT_NE(handle, nullptr);
  const LONG style = ::GetWindowLongW(handle, GWL_STYLE);
  // kModuleStyle asked for a caption, so this shows that creation took it away. The clip styles
  // next to it must have survived.
  EXPECT_EQ(style & WS_CAPTION, 0);
  EXPECT_EQ(style & (WS_CLIPSIBLINGS | WS_CLIPCHILDREN),
            static_cast<LONG>(WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
  RECT placed{};
  RECT client{};
  ::GetWindowRect(handle, &placed);
  ::GetClientRect(handle, &client);
  EXPECT_EQ(placed.right - placed.left, kBoxSize.cx);
  EXPECT_EQ(placed.bottom - placed.top, kBoxSize.cy);
  // A client area as large as the whole window means that no border or title bar is left, so
  // client and window coordinates differ only by the window's position.
  EXPECT_EQ(client.right, kBoxSize.cx);
  EXPECT_EQ(client.bottom, kBoxSize.cy);
  // Checked before any message is pumped: the window must already be layered when Create returns,
  // not only after a later paint.
  EXPECT_NE(::GetWindowLongW(handle, GWL_EXSTYLE) & WS_EX_LAYERED, 0) << "created visible";
  EXPECT_NE(window->Find(L"btnOnlyOk"), nullptr);
  EXPECT_EQ(trace_.initWindowCalls, 1);
  EXPECT_TRUE(trace_.initSawTree) << "InitWindow comes after the tree is in place";
  EXPECT_EQ(kit::CPaintManagerUI::GetResourcePath(), ProgramFolder()) << "the module's folder";

  kit::CPaintManagerUI& manager = window->GetPaintManager();
  ASSERT_TRUE(PumpUntil([&] { return manager.GetFrameCount() > 0; }));
  EXPECT_NE(::GetWindowLongW(handle, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
  EXPECT_EQ(manager.GetPaintWindow(), handle);
  kit::DrawingSurface* frame = manager.GetFrameSurface();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->Width(), kBoxSize.cx);
  EXPECT_EQ(frame->Height(), kBoxSize.cy);
  // The shift leaves the alpha byte, the highest of the four: 0xFF00C000 becomes 0xFF. Only the
  // opacity is checked here, not the colour.
  EXPECT_EQ(frame->PixelAt(0, 0) >> 24, 0u) << "round corner";
  EXPECT_EQ(frame->PixelAt(kBoxSize.cx / 2, 50) >> 24, 0xFFu) << "background";

  // Releasing the object must destroy the window too, so the handle kept above has to be dead
  // afterwards.
  window.reset();
  EXPECT_FALSE(::IsWindow(handle));
}

// The first window the user sees must be the finished one: a window shown before it is layered
// is put on the screen empty, and turning it layered then replaces it with another.
TEST_F(WindowBase, FirstShownAlreadyLayeredWithItsFrameHowEverItIsShown) {
  // Takes only the visible bit away: 0x96C80000 becomes 0x86C80000. Create then leaves the window
  // hidden and the case's show function decides how it appears.
  constexpr DWORD kHiddenStyle = kModuleStyle & ~static_cast<DWORD>(WS_VISIBLE);
  struct Case {
    const char* how;
    DWORD style;
    // A plain function pointer is enough, because the lambdas in the table capture nothing.
    void (*show)(SkinWindow& window);
  };
  const Case cases[] = {
      {"created visible, as the module creates its windows", kModuleStyle, [](SkinWindow&) {}},
      {"created hidden, then shown", kHiddenStyle,
       [](SkinWindow& window) {
         window.CenterWindow();
         window.ShowWindow(true, true);
       }},
      {"created hidden, then run modally", kHiddenStyle,
       [](SkinWindow& window) {
         ::PostMessageW(window.GetHWND(), WM_KEYDOWN, VK_ESCAPE, 0);
         // The Escape posted before this call is already waiting when the run starts and ends it.
         // Without it ShowModal would wait for a user and the test would not go on.
         window.ShowModal();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // Each case has its own Trace, because FirstShown keeps only the first showing it is given. It
    // is declared before the window so that it is still there when the window's destructor writes
    // to it.
    Trace trace;
    SkinWindow window(trace);
    const HWND handle = window.Create(nullptr, L"", c.style, 0);
    ASSERT_NE(handle, nullptr);
    c.show(window);
    const FirstShown& shown = trace.shown;
    ASSERT_TRUE(shown.seen);
    EXPECT_TRUE(shown.visible);
    EXPECT_TRUE(shown.layered);
    // Exactly one frame: none would mean an empty window was shown, and more would mean it was
    // drawn again before it could be seen.
    EXPECT_EQ(shown.frames, 1u);
    EXPECT_EQ(shown.cornerPixel >> 24, 0u) << "round corner";
    EXPECT_EQ(shown.backgroundPixel >> 24, 0xFFu) << "background";
    // The modal case has closed its window by now, so there is no later paint to look at.
    if (!::IsWindow(handle)) continue;
    // The first paint asked for while the window was hidden does not draw it all again.
    ASSERT_TRUE(PumpUntil([&] { return !HasPendingPaint(handle); }));
    ASSERT_TRUE(SettlePosted());
    EXPECT_EQ(window.GetPaintManager().GetFrameCount(), 1u);
  }
}

TEST_F(WindowBase, MissingPackageResourceLeavesTheWindowEmptyAndUnreported) {
  // No package is expected under 999. Creation must still succeed, with no control tree, and
  // InitWindow must not be called, since it would look for controls that are not there.
  SkinWindow window(trace_, kBoxLayout, 999);
  const HWND handle = window.Create(nullptr, L"", kModuleStyle, 0);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(window.GetPaintManager().GetRoot(), nullptr);
  EXPECT_EQ(window.Find(L"btnOk"), nullptr);
  EXPECT_EQ(trace_.initWindowCalls, 0);
  EXPECT_EQ(window.GetPaintManager().GetPaintWindow(), handle);
}

// The points are client coordinates and sit on both sides of each edge. In the box the strip ends
// with row 30: (352, 30) is caption and (100, 31) is not. In the install window row 299 is the
// last one and row 300 is outside. A button inside the strip must answer HTCLIENT, or a press on
// it would drag the window.
TEST_F(WindowBase, CaptionHitTestTable) {
  struct Case {
    POINT client;
    LRESULT expected;
    const char* what;
  };
  struct Layout {
    const wchar_t* file;
    std::vector<Case> cases;
  };
  const Layout layouts[] = {
      {kBoxLayout,
       {
           {{100, 15}, HTCAPTION, "background of the title strip"},
           {{0, 0}, HTCAPTION, "top-left corner of the strip"},
           {{352, 30}, HTCAPTION, "last pixel of the strip"},
           {{20, 12}, HTCAPTION, "the title label"},
           {{336, 13}, HTCLIENT, "the close button in the strip"},
           {{325, 2}, HTCLIENT, "the close button's first pixel"},
           {{100, 31}, HTCLIENT, "just below the strip"},
           {{200, 144}, HTCLIENT, "the ok button below the strip"},
           {{100, 100}, HTCLIENT, "background below the strip"},
       }},
      {L"InputSettingInst.xml",
       {
           {{100, 299}, HTCAPTION, "install window: background at the strip's last row"},
           {{250, 100}, HTCAPTION, "install window: a label in the strip"},
           {{480, 10}, HTCLIENT, "install window: the minimise button"},
           {{260, 266}, HTCLIENT, "install window: the install button in the strip"},
           {{100, 300}, HTCLIENT, "install window: below the strip"},
       }},
  };
  for (const Layout& layout : layouts) {
    SkinWindow window(trace_, layout.file);
    ASSERT_NE(window.Create(nullptr, L"", kModuleStyle, 0), nullptr);
    for (const Case& c : layout.cases) {
      // WM_NCHITTEST carries screen coordinates, so the client point of the table is converted for
      // the window's actual position.
      const POINT screen = window.ScreenPoint(c.client);
      EXPECT_EQ(window.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)), c.expected)
          << c.what;
    }
  }
}

TEST_F(WindowBase, MaximisedSizeIsTheWorkArea) {
  auto window = OpenBox();
  ASSERT_NE(window, nullptr);
  // Zeroed first, so that the values checked below come from handling the message and not from
  // leftovers on the stack.
  MINMAXINFO limits{};
  window->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ::GetMonitorInfoW(::MonitorFromWindow(window->GetHWND(), MONITOR_DEFAULTTONEAREST), &monitor);
  EXPECT_EQ(limits.ptMaxSize.x, monitor.rcWork.right - monitor.rcWork.left);
  EXPECT_EQ(limits.ptMaxSize.y, monitor.rcWork.bottom - monitor.rcWork.top);
  // The maximised position counts from the monitor's own corner, not from that of the desktop.
  // With a monitor starting at x = 1920 and a work area starting at 1960, the expected value is
  // 40.
  EXPECT_EQ(limits.ptMaxPosition.x, monitor.rcWork.left - monitor.rcMonitor.left);
  EXPECT_EQ(limits.ptMaxPosition.y, monitor.rcWork.top - monitor.rcMonitor.top);
}

// ---- mouse ----------------------------------------------------------------------------------

// The pixel a picture state shows at a point of the button, from an offline rendering of the
// same layout with the button put in that state.
std::uint32_t ReferencePixel(const wchar_t* button, POINT client, bool hot, bool pushed) {
  // A manager of its own, without a window, keeps the rendering apart from the live box: the
  // states set here cannot change what the box shows.
  kit::CPaintManagerUI manager;
  kit::CDialogBuilder builder;
  manager.AttachDialog(builder.Create(kBoxLayout, nullptr, &manager));
  kit::DrawingSurface surface;
  surface.Create(kBoxSize.cx, kBoxSize.cy);
  // The layout must run before the button's rectangle is read, since the pointer position below is
  // worked out from it.
  manager.DoLayout();
  const RECT rect = manager.FindControl(button)->GetPos();
  const POINT inside{rect.left + 1, rect.top + 1};
  // The states are reached through the same pointer calls a user's input leads to. For a pushed
  // button the caller passes hot as well, so that the move comes before the press as with a real
  // mouse.
  if (hot) manager.OnPointerMove(inside);
  if (pushed) manager.OnPointerDown(inside);
  manager.Render(surface, core::PixelRect{0, 0, kBoxSize.cx, kBoxSize.cy});
  return surface.PixelAt(client.x, client.y);
}

TEST_F(WindowBase, HotAndPushedPicturesUnderMouseInputAndClickOnRelease) {
  auto window = OpenBox();
  ASSERT_NE(window, nullptr);
  kit::CPaintManagerUI& manager = window->GetPaintManager();
  auto* ok = static_cast<kit::CButtonUI*>(window->Find(L"btnOk"));
  const RECT rect = ok->GetPos();
  // Left of the text, where only the picture shows.
  const POINT probe{rect.left + 6, (rect.top + rect.bottom) / 2};
  const std::uint32_t normal = ReferencePixel(L"btnOk", probe, false, false);
  const std::uint32_t hot = ReferencePixel(L"btnOk", probe, true, false);
  const std::uint32_t pushed = ReferencePixel(L"btnOk", probe, true, true);
  // If two states showed the same colour at the probe, the waits below would succeed without any
  // change of picture, so the test stops here.
  ASSERT_NE(normal, hot);
  ASSERT_NE(hot, pushed);
  // The pointer is kept over several frames. The waits below rely on the manager drawing each new
  // frame into this same surface object.
  kit::DrawingSurface* frame = manager.GetFrameSurface();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->PixelAt(probe.x, probe.y), normal);

  const POINT away = window->ScreenPoint(POINT{100, 100});
  // Starts the pointer away from the button, so that the next move really enters it, wherever an
  // earlier test left the pointer.
  MovePointer(away);
  ASSERT_TRUE(PumpUntilPointerIn(window->GetHWND(), away));
  MovePointer(window->CentreOf(L"btnOk"));
  ASSERT_TRUE(PumpUntil([&] { return frame->PixelAt(probe.x, probe.y) == hot; }));
  EXPECT_TRUE(ok->IsHot());
  // Only the button changed, so only the button was drawn again.
  const core::PixelRect area = manager.GetLastFrameArea();
  EXPECT_EQ(area.left, rect.left);
  EXPECT_EQ(area.top, rect.top);
  EXPECT_EQ(area.right, rect.right);
  EXPECT_EQ(area.bottom, rect.bottom);

  PressButton(true);
  ASSERT_TRUE(PumpUntil([&] { return frame->PixelAt(probe.x, probe.y) == pushed; }));
  // The capture is what brings the release to this window even when the pointer has left it
  // meanwhile. It must be gone again after the release.
  EXPECT_EQ(::GetCapture(), window->GetHWND());
  EXPECT_TRUE(trace_.clicks.empty()) << "no click before the release";
  PressButton(false);
  ASSERT_TRUE(PumpUntil([&] { return !trace_.clicks.empty(); }));
  // Comparing the whole list also proves that one press and release gives one click, not two.
  EXPECT_EQ(trace_.clicks, std::vector<std::wstring>{L"btnOk"});
  EXPECT_EQ(trace_.sources, std::vector<ActivationSource>{ActivationSource::kMouse});
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_TRUE(PumpUntil([&] { return frame->PixelAt(probe.x, probe.y) == hot; }));
  EXPECT_EQ(manager.GetFocus(), ok) << "a pressed button takes the focus";
}

TEST_F(WindowBase, PressReleasedAwayFromTheButtonDoesNotClick) {
  auto window = OpenBox();
  ASSERT_NE(window, nullptr);
  // btnOnlyOk lies over btnCancel and takes the pointer there while both are shown.
  MovePointer(window->CentreOf(L"btnOk"));
  ASSERT_TRUE(PumpUntilPointerIn(window->GetHWND(), window->CentreOf(L"btnOk")));
  PressButton(true);
  // Proves that the press was taken. Otherwise the empty click list at the end could just as well
  // come from a press that never arrived.
  ASSERT_TRUE(PumpUntil([&] {
    return static_cast<kit::CButtonUI*>(window->Find(L"btnOk"))->IsPushed();
  }));
  const POINT released = window->ScreenPoint(POINT{60, 140});
  MovePointer(released);
  // The press holds the capture: the window is told of the pointer wherever it is.
  ASSERT_TRUE(PumpUntilPointerIn(window->GetHWND(), released));
  PressButton(false);
  // A click would have come while the release was handled, before the marker behind it.
  ASSERT_TRUE(SettleInput());
  EXPECT_TRUE(trace_.clicks.empty());
  EXPECT_FALSE(static_cast<kit::CButtonUI*>(window->Find(L"btnOk"))->IsPushed());
}

TEST_F(WindowBase, RepaintsAreCoalescedIntoOneFrameOfWhatChanged) {
  auto window = OpenBox();
  ASSERT_NE(window, nullptr);
  kit::CPaintManagerUI& manager = window->GetPaintManager();
  const HWND handle = window->GetHWND();
  // Opening the box may leave a paint request behind. It has to be used up before the count is
  // taken, or its frame would be added to the one measured here.
  ASSERT_TRUE(PumpUntil([&] { return !HasPendingPaint(handle); }));
  ASSERT_TRUE(SettlePosted());
  const std::uint64_t before = manager.GetFrameCount();
  kit::CControlUI* info = window->Find(L"lbTipInfo");
  kit::CControlUI* logo = window->Find(L"lbTipLogo");
  // Three changes to two controls without pumping in between: they must end in one frame, whose
  // area is the union of the two rectangles and not the whole window.
  info->SetText(L"one");
  info->SetText(L"two");
  logo->SetBkImage(L"btn_close_norm.png");
  ASSERT_TRUE(PumpUntil([&] { return manager.GetFrameCount() > before; }));
  // Nothing is left to paint and nothing posted is still to come: no further frame can follow.
  ASSERT_TRUE(PumpUntil([&] { return !HasPendingPaint(handle); }));
  ASSERT_TRUE(SettlePosted());
  EXPECT_EQ(manager.GetFrameCount(), before + 1);
  const core::PixelRect expected = core::Union(info->Rect(), logo->Rect());
  const core::PixelRect area = manager.GetLastFrameArea();
  EXPECT_EQ(area.left, expected.left);
  EXPECT_EQ(area.top, expected.top);
  EXPECT_EQ(area.right, expected.right);
  EXPECT_EQ(area.bottom, expected.bottom);
}

// ---- keyboard -------------------------------------------------------------------------------

TEST_F(WindowBase, TabAndShiftTabMoveTheFocusInLayoutOrder) {
  struct Case {
    std::vector<std::pair<WORD, bool>> strokes;  // key, with Shift
    bool hideOnlyOk;
    const wchar_t* expected;
  };
  // Together the rows fix a ring of four: btnClose, btnOk, btnCancel, btnOnlyOk. Without a focus
  // Tab takes the first and Shift+Tab the last; five Tabs go once round and end on btnClose again.
  // With btnOnlyOk hidden the ring is one shorter, so Shift+Tab starts at btnCancel.
  const Case cases[] = {
      {{}, false, nullptr},
      {{{VK_TAB, false}}, false, L"btnClose"},
      {{{VK_TAB, false}, {VK_TAB, false}}, false, L"btnOk"},
      {{{VK_TAB, true}}, false, L"btnOnlyOk"},
      {{{VK_TAB, false}, {VK_TAB, false}, {VK_TAB, false}, {VK_TAB, false}, {VK_TAB, false}},
       false, L"btnClose"},
      {{{VK_TAB, false}, {VK_TAB, true}}, false, L"btnOnlyOk"},
      {{{VK_TAB, true}}, true, L"btnCancel"},
  };
  for (const Case& c : cases) {
    auto window = OpenBox();
    ASSERT_NE(window, nullptr);
    if (c.hideOnlyOk) window->Find(L"btnOnlyOk")->SetVisible(false);
    for (const auto& [key, shift] : c.strokes) Stroke(key, shift);
    kit::CPaintManagerUI& manager = window->GetPaintManager();
    kit::CControlUI* expected = c.expected != nullptr ? window->Find(c.expected) : nullptr;
    // The strokes are handled only as messages are pumped, so the focus must not be read before
    // the input has settled.
    ASSERT_TRUE(SettleInput());
    EXPECT_EQ(manager.GetFocus(), expected) << (c.expected != nullptr ? "to a button" : "none");
    EXPECT_TRUE(trace_.clicks.empty());
  }
}

TEST_F(WindowBase, SpaceAndEnterActivateOnlyAFocusedButton) {
  struct Case {
    WORD key;
    const wchar_t* focus;  // null: none
    std::vector<std::wstring> clicks;
  };
  const Case cases[] = {
      {VK_SPACE, nullptr, {}},
      {VK_RETURN, nullptr, {}},
      {VK_SPACE, L"btnOk", {L"btnOk"}},
      {VK_RETURN, L"btnOk", {L"btnOk"}},
      {VK_RETURN, L"btnCancel", {L"btnCancel"}},
  };
  for (const Case& c : cases) {
    // Clears the clicks of the case before. The assignment is made in place, so windows opened
    // afterwards refer to the same object, and the earlier window has already been released at the
    // end of its loop pass.
    trace_ = Trace{};
    auto window = OpenBox();
    ASSERT_NE(window, nullptr);
    kit::CPaintManagerUI& manager = window->GetPaintManager();
    EXPECT_EQ(manager.GetFocus(), nullptr) << "none has the focus when a window opens";
    if (c.focus != nullptr) manager.SetFocus(window->Find(c.focus));
    Stroke(c.key);
    ASSERT_TRUE(SettleInput());
    EXPECT_EQ(trace_.clicks, c.clicks) << c.key;
    // Without a click there is no source to compare; the empty list was already checked above.
    if (!c.clicks.empty()) {
      EXPECT_EQ(trace_.sources, std::vector<ActivationSource>{ActivationSource::kKeyboard});
    }
  }
}

struct NotifyRecorder : kit::INotifyUI {
  std::vector<std::wstring> seen;  // type and sender name
  void Notify(TNotifyUI& msg) override {
    seen.push_back(msg.sType + L" " + (msg.pSender != nullptr ? msg.pSender->GetName() : L""));
  }
};

TEST_F(WindowBase, FocusRefusesControlsThatCannotTakeItAndAnnouncesChanges) {
  auto window = OpenBox();
  ASSERT_NE(window, nullptr);
  kit::CPaintManagerUI& manager = window->GetPaintManager();
  NotifyRecorder recorder;
  // The recorder is a local declared after the window and so is destroyed first; it must be taken
  // off the manager before the test returns. The checks in between are EXPECT, not ASSERT, so that
  // a failure does not skip the removal.
  manager.AddNotifier(&recorder);
  manager.SetFocus(window->Find(L"lbTipInfo"));
  EXPECT_EQ(manager.GetFocus(), nullptr) << "a label";
  window->Find(L"btnOk")->SetVisible(false);
  manager.SetFocus(window->Find(L"btnOk"));
  EXPECT_EQ(manager.GetFocus(), nullptr) << "a hidden button";
  manager.SetFocus(window->Find(L"btnCancel"));
  EXPECT_EQ(manager.GetFocus(), window->Find(L"btnCancel"));
  manager.SetFocus(window->Find(L"btnClose"));
  // Three entries for four requests and more: the two refused ones announce nothing, and on a
  // change the old control is told before the new one.
  EXPECT_EQ(recorder.seen, (std::vector<std::wstring>{L"setfocus btnCancel", L"killfocus btnCancel",
                                                      L"setfocus btnClose"}));
  window->Find(L"btnClose")->SetEnabled(false);
  EXPECT_EQ(manager.GetFocus(), nullptr) << "disabled while focused";
  manager.RemoveNotifier(&recorder);
}

// ---- how a modal run ends -------------------------------------------------------------------

TEST_F(WindowBase, ModalRunEndsWithTheCodeOfItsEnding) {
  struct Case {
    const char* what;
    std::function<void(SkinWindow&)> end;
    UINT expected;
    // True when the run ends because of a quit request: WM_QUIT must then be back in the queue for
    // the outer loop, and the window must still exist. The other endings close the window and
    // leave no quit behind.
    bool quitPassedOn;
  };
  // A close sent from another thread (the shell's, for one) is handled while the run waits for
  // its next message, and nothing need be posted after it: the run must still end at once. The
  // waker only rescues a run that did not, so that a failure does not hang the test program.
  std::thread sender;
  OwnedHandle runEnded(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  const DWORD runThread = ::GetCurrentThreadId();
  const auto sendCloseFromAnotherThread = [&](SkinWindow& window) {
    const HWND handle = window.GetHWND();
    // The thread works with the handle and not with the window object, which belongs to the test's
    // thread. runEnded is taken by reference, so the thread has to be joined before the event goes
    // away. The short sleep gives the run time to begin waiting for messages.
    sender = std::thread([handle, runThread, &runEnded] {
      ::Sleep(200);
      ::SendMessageW(handle, WM_SYSCOMMAND, SC_CLOSE, 0);
      // A run that needed this rescue still fails: the wait lasts twice kSettleMilliseconds, while
      // the check on the run's duration allows only one.
      if (::WaitForSingleObject(runEnded.Get(), 2 * kSettleMilliseconds) == WAIT_TIMEOUT) {
        ::PostThreadMessageW(runThread, WM_NULL, 0, 0);
      }
    });
  };
  const Case cases[] = {
      {"Escape", [](SkinWindow&) { Stroke(VK_ESCAPE); }, kit::WindowImplBase::kEscapeCloseCode,
       false},
      {"system close (Alt+F4)",
       [](SkinWindow& window) { ::PostMessageW(window.GetHWND(), WM_SYSCOMMAND, SC_CLOSE, 0); },
       0, false},
      {"system close sent from another thread", sendCloseFromAnotherThread, 0, false},
      {"quit request", [](SkinWindow&) { ::PostQuitMessage(0); }, 0, true},
  };
  for (const Case& c : cases) {
    auto window = OpenBox();
    ASSERT_NE(window, nullptr);
    ::ResetEvent(runEnded.Get());
    // The ending is set in motion first, because ShowModal does not return until something ends
    // it. It is either waiting in the queue by then or comes from the other thread.
    c.end(*window);
    const DWORD start = ::GetTickCount();
    EXPECT_EQ(window->ShowModal(), c.expected) << c.what;
    // The unsigned difference stays right even when the tick count wraps to zero during the run.
    EXPECT_LT(::GetTickCount() - start, kSettleMilliseconds) << c.what;
    ::SetEvent(runEnded.Get());
    // Assigning a new thread to one that has not been joined ends the process, so each case leaves
    // sender joined.
    if (sender.joinable()) sender.join();
    MSG quit{};
    // The quit message is taken out as it is checked. Left in the queue, it would end the next
    // case's run before its own ending came.
    EXPECT_EQ(::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE, c.quitPassedOn)
        << c.what;
    EXPECT_EQ(::IsWindow(window->GetHWND()) != FALSE, c.quitPassedOn) << c.what;
  }
}

TEST_F(WindowBase, EnterWithoutFocusDoesNotEndTheRun) {
  auto window = OpenBox();
  ASSERT_NE(window, nullptr);
  Stroke(VK_RETURN);
  ASSERT_TRUE(SettleInput());
  // Both checks are needed: Enter must neither close the window nor activate some button while
  // none has the focus.
  EXPECT_TRUE(::IsWindow(window->GetHWND()));
  EXPECT_TRUE(trace_.clicks.empty());
}

TEST_F(WindowBase, MessageLoopOffersKeysToTheWindowsFilterFirst) {
  auto window = OpenBox();
  ASSERT_NE(window, nullptr);
  const HWND handle = window->GetHWND();
  ::PostMessageW(handle, WM_KEYDOWN, VK_ESCAPE, 0);
  // Delivered only once the queue holds nothing else, so after the close the filter posts.
  ::PostQuitMessage(7);
  // The loop returns the code of the quit request, and 7 cannot be mistaken for a default of 0.
  // That the window is gone afterwards shows that the Escape before it was offered to the filter.
  EXPECT_EQ(kit::CPaintManagerUI::MessageLoop(), 7);
  EXPECT_FALSE(::IsWindow(handle));
}

TEST_F(WindowBase, KeyFilterSeesTheMessagesOfChildWindows) {
  struct Case {
    bool child;
    // Chooses which of the two windows the key is posted to; the child exists in both cases, so
    // only the target differs.
    HWND (*target)(HWND box, HWND child);
  };
  const Case cases[] = {
      {true, [](HWND, HWND child) { return child; }},
      {false, [](HWND box, HWND) { return box; }},
  };
  for (const Case& c : cases) {
    auto window = OpenBox();
    ASSERT_NE(window, nullptr);
    const HWND box = window->GetHWND();
    // A system control with a window procedure of its own: a key posted to it does not pass
    // through the box's HandleMessage, so only the filter in the message loop can turn it into a
    // close. As a child it is destroyed together with the box.
    const HWND child = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 40, 20,
                                         20, box, nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    ::PostMessageW(c.target(box, child), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(window->ShowModal(), kit::WindowImplBase::kEscapeCloseCode)
        << (c.child ? "child" : "window");
  }
}

// ---- transparency passes clicks through -----------------------------------------------------

class BelowWindow : public kit::CWindowWnd {
 public:
  int presses = 0;

 protected:
  LPCWSTR GetWindowClassName() const override { return L"KitBelowWindow"; }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_LBUTTONDOWN) ++presses;
    // BeginPaint marks the area as painted, which the test waits for before it opens the box above
    // this window.
    if (message == WM_PAINT) {
      PAINTSTRUCT paint{};
      ::BeginPaint(GetHWND(), &paint);
      ::FillRect(paint.hdc, &paint.rcPaint, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
      ::EndPaint(GetHWND(), &paint);
      return 0;
    }
    return CWindowWnd::HandleMessage(message, wParam, lParam);
  }
};

TEST_F(WindowBase, ClickOnATransparentCornerReachesTheWindowBelow) {
  BelowWindow below;
  // Covers the primary screen and is created before the box, so that any point where the box lets
  // the pointer through has this window beneath it.
  ASSERT_NE(below.Create(nullptr, L"below", WS_POPUP | WS_VISIBLE, 0, 0, 0,
                         ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)),
            nullptr);
  ASSERT_TRUE(PumpUntil([&] { return !HasPendingPaint(below.GetHWND()); }));
  auto window = OpenBox();
  ASSERT_NE(window, nullptr);
  // The whole test rests on the corner being fully transparent, so that is made certain before any
  // click.
  ASSERT_EQ(window->GetPaintManager().GetFrameSurface()->PixelAt(0, 0) >> 24, 0u);
  struct Case {
    POINT client;
    bool reachesBelow;
  };
  // An opaque point and two opposite corners. (352, 179) is the last pixel of a box of 353 by 180,
  // still inside its rectangle, so only its transparency can let the click through.
  const Case cases[] = {{{100, 100}, false}, {{0, 0}, true}, {{352, 179}, true}};
  const POINT opaque = window->ScreenPoint(POINT{100, 100});
  for (const Case& c : cases) {
    // A press that reached the window below has brought it to the top.
    ::SetWindowPos(window->GetHWND(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // Each case starts over the box, so that only the window system's own word about the point
    // can tell the window below of the pointer there.
    MovePointer(opaque);
    ASSERT_TRUE(PumpUntilPointerIn(window->GetHWND(), opaque));
    // Cleared for each case, since presses counts up over the life of the window.
    below.presses = 0;
    const POINT point = window->ScreenPoint(c.client);
    MovePointer(point);
    // Waits for the pointer at the window that is expected to get it, so a wrong target already
    // shows here, before a button is pressed.
    ASSERT_TRUE(PumpUntilPointerIn(c.reachesBelow ? below.GetHWND() : window->GetHWND(), point));
    PressButton(true);
    PressButton(false);
    // An expected press is waited for. One that must not come cannot be waited for, so there all
    // input is settled first and the count is read after that.
    if (c.reachesBelow) {
      PumpUntil([&] { return below.presses > 0; });
    } else {
      ASSERT_TRUE(SettleInput());
    }
    EXPECT_EQ(below.presses > 0, c.reachesBelow) << c.client.x << "," << c.client.y;
  }
}

// ---- the package copy -----------------------------------------------------------------------

// Reads its package from a ZIP file beside the module, whose layout has another size.
class ZipFileWindow : public SkinWindow {
 public:
  using SkinWindow::SkinWindow;
  // The test writes its file under this name in the program folder and deletes it again, so the
  // name must not clash with a file that belongs there.
  static constexpr wchar_t kZipName[] = L"window_base_test_other_skin.zip";

 protected:
  kit::ResourceType GetResourceType() const override { return kit::ResourceType::kZip; }
  std::wstring GetZIPFileName() const override { return kZipName; }
};

TEST_F(WindowBase, SecondWindowReadsTheFirstWindowsPackageCopy) {
  auto first = OpenBox();
  ASSERT_NE(first, nullptr);
  const kit::SkinPackage* shared = kit::CPaintManagerUI::GetResourceZip();
  ASSERT_NE(shared, nullptr);

  // Has the same file name as the box layout but another size and no btnOk. If the second window
  // read its own ZIP it would be 100 by 50; 353 by 180 shows that it used the copy already loaded.
  const std::string otherLayout =
      "<Window size=\"100,50\" bktrans=\"true\"><VerticalLayout bkcolor=\"#FF00FF00\" />"
      "</Window>";
  const std::wstring zipPath = ProgramFolder() + ZipFileWindow::kZipName;
  const std::vector<unsigned char> zip =
      BuildZip({FixtureMember{"ComboxInputSettingInst.xml", otherLayout}}).bytes;
  ASSERT_TRUE(WriteWholeFile(zipPath, std::string(zip.begin(), zip.end())));
  // Separate from trace_, which the first window is still using. It stands before the window so
  // that it outlives it.
  Trace secondTrace;
  ZipFileWindow second(secondTrace);
  // The file has to exist only during Create. It is deleted directly afterwards and before the
  // assertion, so that a failed creation does not leave it in the folder.
  const HWND handle = second.Create(nullptr, L"", kModuleStyle, 0);
  ::DeleteFileW(zipPath.c_str());
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(kit::CPaintManagerUI::GetResourceZip(), shared);
  RECT placed{};
  ::GetWindowRect(handle, &placed);
  EXPECT_EQ(placed.right - placed.left, kBoxSize.cx) << "the first window's layout";
  EXPECT_EQ(placed.bottom - placed.top, kBoxSize.cy);
  EXPECT_NE(second.Find(L"btnOk"), nullptr);
}

// A layout read as a plain file from the module's folder.
class FileWindow : public SkinWindow {
 public:
  using SkinWindow::SkinWindow;

 protected:
  kit::ResourceType GetResourceType() const override { return kit::ResourceType::kFile; }
};


TEST_F(WindowBase, OpaqueLayoutFromAFileIsPaintedWithoutLayering) {
  // The layout has no bktrans attribute, unlike the one in the ZIP test. That is the difference
  // that should keep the window from being layered.
  const wchar_t name[] = L"window_base_test_opaque.xml";
  WriteWholeFile(ProgramFolder() + name,
            "<Window size=\"120,60\"><VerticalLayout bkcolor=\"#FF00C000\" /></Window>");
  FileWindow window(trace_, name);
  const HWND handle = window.Create(nullptr, L"", kModuleStyle, 0);
  ::DeleteFileW((ProgramFolder() + name).c_str());
  ASSERT_NE(handle, nullptr);
  RECT placed{};
  ::GetWindowRect(handle, &placed);
  EXPECT_EQ(placed.right - placed.left, 120);
  EXPECT_EQ(placed.bottom - placed.top, 60);
  kit::CPaintManagerUI& manager = window.GetPaintManager();
  // The style is looked at only after the first frame, so that layering turned on by painting
  // would be noticed too.
  ASSERT_TRUE(PumpUntil([&] { return manager.GetFrameCount() > 0; }));
  EXPECT_EQ(::GetWindowLongW(handle, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
  // The bkcolor #FF00C000 must come back unchanged, alpha included.
  EXPECT_EQ(manager.GetFrameSurface()->PixelAt(5, 5), 0xFF00C000u);
}

// ---- release --------------------------------------------------------------------------------

TEST_F(WindowBase, WindowIsGoneBeforeTheObjectIsReleased) {
  auto window = OpenBox();
  ASSERT_NE(window, nullptr);
  const HWND handle = window->GetHWND();
  // A quit request leaves the window standing after the run.
  ::PostQuitMessage(0);
  EXPECT_EQ(window->ShowModal(), 0u);
  // Takes the passed-on quit out of the queue. Otherwise it would end the second modal run below
  // before its Escape is handled.
  MSG quit{};
  ::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
  ASSERT_TRUE(::IsWindow(handle));
  ::PostMessageW(handle, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
  window.reset();
  EXPECT_FALSE(::IsWindow(handle));
  ASSERT_TRUE(SettlePosted());
  // Must be checked before the next window opens: that one shares trace_, where released is still
  // true, so its ordinary messages would be counted here.
  EXPECT_EQ(trace_.messagesAfterRelease, 0);

  // The released manager is no filter any more: a new window's messages run as usual.
  auto next = OpenBox();
  ASSERT_NE(next, nullptr);
  Stroke(VK_ESCAPE);
  // The escape code proves that the key went through the new window's filter, and that nothing
  // left from the released window ended the run or swallowed the key.
  EXPECT_EQ(next->ShowModal(), kit::WindowImplBase::kEscapeCloseCode);
}

// ---- the missing-layout failure -------------------------------------------------------------

// Longer than any caption or text of the failure box.
constexpr int kTextCapacity = 128;

// Carries data both ways through the enumeration: the caller sets process, and FindProcessBox
// fills in box, which stays null while nothing matches.
struct BoxFound {
  DWORD process = 0;
  HWND box = nullptr;
};

// Process, visibility and caption must all fit, so that a box of the same caption from another
// process is not taken. Returning FALSE stops the enumeration at the first match.
BOOL CALLBACK FindProcessBox(HWND window, LPARAM context) {
  auto* found = reinterpret_cast<BoxFound*>(context);
  DWORD process = 0;
  ::GetWindowThreadProcessId(window, &process);
  wchar_t caption[kTextCapacity] = {};
  ::GetWindowTextW(window, caption, kTextCapacity);
  if (process == found->process && ::IsWindowVisible(window) &&
      std::wstring(caption) == kit::WindowImplBase::kLoadFailedCaption) {
    found->box = window;
    return FALSE;
  }
  return TRUE;
}

// Gathers the text of each child in the order of enumeration. The caller searches the whole list,
// so it does not matter which child holds the message.
BOOL CALLBACK CollectTexts(HWND window, LPARAM context) {
  wchar_t text[kTextCapacity] = {};
  ::GetWindowTextW(window, text, kTextCapacity);
  reinterpret_cast<std::vector<std::wstring>*>(context)->push_back(text);
  return TRUE;
}

TEST_F(WindowBase, MissingLayoutShowsTheFailureAndEndsTheProcessWithOne) {
  struct Case {
    const wchar_t* layout;
    bool failure;
    DWORD exitCode;
  };
  // Two names must bring up the failure box and exit code 1. The last is the box layout's name in
  // different letter case, which must load normally: names in the package are found regardless of
  // case.
  const Case cases[] = {
      {L"NoSuchLayout.xml", true, 1},
      {L"box_bk.png", true, 1},
      {L"comboxinputsettinginst.XML", false, 0},
  };
  for (const Case& c : cases) {
    // The two paths are quoted because the folder may contain spaces. The layout name is not, so
    // names in the table must have none. The string is not const, since CreateProcessW may write
    // to the command line it is given.
    std::wstring command = L"\"" + ProgramFolder() + L"helpers\\helper_window_layout.exe\" \"" +
                           ProgramFolder() + L"VoVavizo.dll\" " + c.layout;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                 nullptr, &startup, &process));
    const OwnedHandle processHandle(process.hProcess);
    const OwnedHandle threadHandle(process.hThread);
    BoxFound found{process.dwProcessId, nullptr};
    const DWORD start = ::GetTickCount();
    // Ends when the box is found, after 15 seconds, or as soon as the process exits, which is how
    // the case without a failure leaves the loop. The wait of 50 ms on the process is also the
    // pause between two searches.
    while (found.box == nullptr && ::GetTickCount() - start < 15000 &&
           ::WaitForSingleObject(process.hProcess, 50) == WAIT_TIMEOUT) {
      ::EnumWindows(&FindProcessBox, reinterpret_cast<LPARAM>(&found));
    }
    EXPECT_EQ(found.box != nullptr, c.failure) << c.layout;
    if (found.box != nullptr) {
      std::vector<std::wstring> texts;
      ::EnumChildWindows(found.box, &CollectTexts, reinterpret_cast<LPARAM>(&texts));
      EXPECT_NE(std::find(texts.begin(), texts.end(), kit::WindowImplBase::kLoadFailedText),
                texts.end());
      EXPECT_EQ(::GetWindow(found.box, GW_OWNER), nullptr) << "no owner";
      ::PostMessageW(found.box, WM_COMMAND, IDOK, 0);
    }
    // In the failure cases the posted IDOK dismisses the box, and only then can the process
    // finish.
    EXPECT_EQ(::WaitForSingleObject(process.hProcess, 15000), WAIT_OBJECT_0);
    // Starts with a value that no case expects, so a failed query cannot pass for a real exit
    // code.
    DWORD exitCode = 0xFFFF;
    ::GetExitCodeProcess(process.hProcess, &exitCode);
    EXPECT_EQ(exitCode, c.exitCode) << c.layout;
    // A process that is still running reports STILL_ACTIVE. It is ended here so that it does not
    // stay behind with its box on the screen and disturb later tests.
    if (exitCode == STILL_ACTIVE) ::TerminateProcess(process.hProcess, 99);
  }
}

}  // namespace
