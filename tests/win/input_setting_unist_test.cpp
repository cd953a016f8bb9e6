// The uninstall window class under Wine with a display, over the module's package carried by
// the test program:
//  - the window: class, size, topmost, the reasons page as built
//  - the page table for every page and for unknown page numbers
//  - the progress bar: value, fill picture text, the pixels it draws
//  - the personal-data answer the worker gets through the channel
//  - 开始卸载: one worker per window, back to the reasons page when none starts
//  - input: the click table, Escape on every page, Enter in the feedback box, several reasons
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kit/button.h"
#include "kit/control.h"
#include "kit/drawing_surface.h"
#include "kit/edit.h"
#include "kit/label.h"
#include "kit/paint_manager.h"
#include "kit/progress.h"
#include "kit/window_channel.h"
#include "tests/win/debug_capture.h"
#include "tests/win/kit_fixture.h"
#include "tests/win/watchdog.h"
#include "tests/win/window_run_driver.h"
#include "ui/input_setting_unist.h"

namespace {

using ui::CInputSettingUnist;

constexpr DWORD kModuleWindowStyle = 0x96C80000;
constexpr SIZE kWindowSize = {498, 342};
constexpr DWORD kSettleMs = 3000;
constexpr DWORD kWatchdogMs = 20000;

// Centres of the controls in client coordinates, from the layout.
constexpr POINT kMinCentre = {447 + 11, 2 + 11};
constexpr POINT kCloseCentre = {470 + 11, 2 + 11};
constexpr POINT kUninstallCentre = {265 + 50, 287 + 17};
constexpr POINT kContinueCentre = {378 + 50, 287 + 17};
constexpr POINT kFinishCentre = {199 + 50, 287 + 17};
constexpr POINT kDeletePersonalCentre = {20 + 107, 296 + 7};
constexpr POINT kReasonEditCentre = {40 + 200, 185 + 30};
// Below the drag strip, over no control on any page.
constexpr POINT kEmptyPoint = {470, 250};

struct Reason {
  const wchar_t* name;
  POINT centre;
};
constexpr Reason kReasons[] = {
    {L"WordDisappear", {45 + 100, 90 + 8}}, {L"Conflict", {230 + 100, 90 + 8}},
    {L"Slow", {45 + 100, 120 + 8}},         {L"NotFriendly", {230 + 100, 120 + 8}},
    {L"WordWrong", {45 + 100, 150 + 8}},    {L"otherReason", {230 + 100, 150 + 8}},
};

bool PumpUntil(const std::function<bool()>& done, bool* quitSeen = nullptr, DWORD timeout = kSettleMs) {
  return testsupport::PumpUntil(done, timeout, quitSeen);
}

void Pump(DWORD milliseconds, bool* quitSeen = nullptr) {
  PumpUntil([] { return false; }, quitSeen, milliseconds);
}

using rundriver::PostClick;
using rundriver::PostKey;

// The window as ShowUnInstall makes it: no owner, its title, centred, shown; painted once.
class LiveWindow {
 public:
  LiveWindow() {
    handle_ = window_.Create(nullptr, L"卸载程序", kModuleWindowStyle, 0);
    if (handle_ == nullptr) return;
    window_.CenterWindow();
    window_.ShowWindow(true, true);
    PumpUntil([&] { return window_.GetPaintManager().GetFrameCount() > 0; });
  }
  ~LiveWindow() {
    if (::IsWindow(handle_)) ::DestroyWindow(handle_);
    bool quit = false;
    Pump(0, &quit);
  }
  LiveWindow(const LiveWindow&) = delete;
  LiveWindow& operator=(const LiveWindow&) = delete;

  CInputSettingUnist& Window() { return window_; }
  HWND Handle() const { return handle_; }
  kit::CControlUI* Find(const wchar_t* name) { return window_.GetPaintManager().FindControl(name); }
  template <class Control>
  Control* FindAs(const wchar_t* name) {
    return dynamic_cast<Control*>(Find(name));
  }
  bool Visible(const wchar_t* name) {
    kit::CControlUI* control = Find(name);
    return control != nullptr && control->IsVisible();
  }
  bool Selected(const wchar_t* name) {
    auto* option = FindAs<kit::COptionUI>(name);
    return option != nullptr && option->IsSelected();
  }

 private:
  CInputSettingUnist window_;
  HWND handle_ = nullptr;
};

class UninstallWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    bool quit = false;
    Pump(0, &quit);
  }
};

// ---- the window ----------------------------------------------------------------------------

TEST_F(UninstallWindow, IsTheLayoutSizeTopmostAndCentredWithItsClassName) {
  LiveWindow live;
  ASSERT_NE(live.Handle(), nullptr);
  wchar_t className[64] = {};
  ::GetClassNameW(live.Handle(), className, 64);
  EXPECT_STREQ(className, L"vantrimeUninst");
  RECT placed = {};
  ::GetWindowRect(live.Handle(), &placed);
  EXPECT_EQ(placed.right - placed.left, kWindowSize.cx);
  EXPECT_EQ(placed.bottom - placed.top, kWindowSize.cy);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ::GetMonitorInfoW(::MonitorFromWindow(live.Handle(), MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& work = monitor.rcWork;
  EXPECT_EQ(placed.left, work.left + (work.right - work.left - kWindowSize.cx) / 2);
  EXPECT_EQ(placed.top, work.top + (work.bottom - work.top - kWindowSize.cy) / 2);
  EXPECT_NE(::GetWindowLongW(live.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  // The reasons page as built: personal data ticked, no reason ticked.
  EXPECT_TRUE(live.Selected(L"ckDeletePersonalConfig"));
  for (const Reason& reason : kReasons) EXPECT_FALSE(live.Selected(reason.name)) << reason.name;
}

// ---- the page table ------------------------------------------------------------------------

struct PageLook {
  std::map<std::wstring, bool> visible;
  RECT imageRect{};
  std::wstring image;
  std::wstring labelText;
  // Offset and size as the label keeps them: a hidden label is not laid out, so its rectangle
  // shows only where it will be drawn once shown.
  RECT labelPlace{};
  core::TextAlignment::Horizontal labelAlign{};
  int labelFont = -1;
  bool editEnabled = false;
};

const wchar_t* const kPageControls[] = {
    L"lbImage",        L"lbImageText",   L"WordDisappear",     L"Conflict",
    L"Slow",           L"NotFriendly",   L"WordWrong",         L"otherReason",
    L"reasonEdit",     L"ckDeletePersonalConfig", L"btnUninstall", L"btnUseContinue",
    L"btnUnnstallFinish", L"lbInstallOn", L"prgInstall",       L"btnMin",
    L"btnClose"};

PageLook LookOf(LiveWindow& live) {
  kit::CPaintManagerUI& manager = live.Window().GetPaintManager();
  if (manager.IsUpdateNeeded()) manager.DoLayout();
  PageLook look;
  for (const wchar_t* name : kPageControls) look.visible[name] = live.Visible(name);
  if (kit::CControlUI* image = live.Find(L"lbImage")) {
    look.imageRect = image->GetPos();
    look.image = image->GetBkImage();
  }
  if (auto* label = live.FindAs<kit::CLabelUI>(L"lbImageText")) {
    look.labelText = label->GetText();
    const POINT offset = label->GetFixedXY();
    look.labelPlace = {offset.x, offset.y, offset.x + label->GetFixedWidth(), offset.y + label->GetFixedHeight()};
    look.labelAlign = label->GetTextAlignment().horizontal;
    look.labelFont = label->GetFont();
  }
  if (kit::CControlUI* edit = live.Find(L"reasonEdit")) look.editEnabled = edit->IsEnabled();
  return look;
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Describe(const RECT& rect) {
  return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.right) +
         "," + std::to_string(rect.bottom);
}

void ExpectLook(const PageLook& got, const PageLook& want) {
  for (const auto& [name, visible] : want.visible) {
    EXPECT_EQ(got.visible.at(name), visible) << testing::PrintToString(name);
  }
  EXPECT_TRUE(SameRect(got.imageRect, want.imageRect)) << Describe(got.imageRect);
  EXPECT_EQ(got.image, want.image);
  EXPECT_EQ(got.labelText, want.labelText);
  EXPECT_TRUE(SameRect(got.labelPlace, want.labelPlace)) << Describe(got.labelPlace);
  EXPECT_EQ(got.labelAlign, want.labelAlign);
  EXPECT_EQ(got.labelFont, want.labelFont);
  EXPECT_EQ(got.editEnabled, want.editEnabled);
}

PageLook Expected(int page) {
  using Align = core::TextAlignment::Horizontal;
  // Controls shown on pages 0, 1, 2.
  const std::map<std::wstring, std::vector<bool>> shown = {
      {L"lbImage", {true, true, true}},         {L"lbImageText", {true, false, false}},
      {L"WordDisappear", {true, false, false}}, {L"Conflict", {true, false, false}},
      {L"Slow", {true, false, false}},          {L"NotFriendly", {true, false, false}},
      {L"WordWrong", {true, false, false}},     {L"otherReason", {true, false, false}},
      {L"reasonEdit", {true, false, false}},    {L"ckDeletePersonalConfig", {true, false, false}},
      {L"btnUninstall", {true, false, false}},  {L"btnUseContinue", {true, false, false}},
      {L"btnUnnstallFinish", {false, false, true}}, {L"lbInstallOn", {false, true, false}},
      {L"prgInstall", {false, true, false}},    {L"btnMin", {true, true, true}},
      {L"btnClose", {true, true, true}}};
  // lbImage and lbImageText on pages 0, 1, 2 (the label's place as offset and size).
  struct Picture {
    RECT imageRect;
    const wchar_t* image;
    const wchar_t* labelText;
    RECT labelPlace;
    Align labelAlign;
    int labelFont;
  };
  const Picture pictures[] = {
      {{213, 90, 285, 162}, L"", L"请选择卸载原因帮助我们改进产品（多选）:", {45, 60, 445, 96}, Align::Left, 1},
      {{41, 7, 406, 271}, L"lb_cry.png", L"轻松快捷，智能的输入体验正在离你远去！", {49, 192, 449, 228}, Align::Center, 2},
      {{129, 38, 445, 263}, L"lb_finish.png", L"卸载完成，期待与你再次相见！", {49, 192, 449, 228}, Align::Center, 2},
  };
  PageLook look;
  for (const auto& [name, pages] : shown) look.visible[name] = pages[page];
  const Picture& picture = pictures[page];
  look.imageRect = picture.imageRect;
  look.image = picture.image;
  look.labelText = picture.labelText;
  look.labelPlace = picture.labelPlace;
  look.labelAlign = picture.labelAlign;
  look.labelFont = picture.labelFont;
  // Only the reasons page enables the feedback box; hidden, it stays as it was.
  look.editEnabled = true;
  return look;
}

TEST_F(UninstallWindow, EachPageShowsItsControlsPictureAndLabel) {
  LiveWindow live;
  ASSERT_NE(live.Handle(), nullptr);
  // As built (InitWindow showed page 0), then every page from every other one.
  {
    SCOPED_TRACE("as built");
    ExpectLook(LookOf(live), Expected(0));
  }
  const int order[] = {1, 2, 0, 2, 1, 0};
  for (int page : order) {
    SCOPED_TRACE(page);
    live.Window().SetUninstallPage(page);
    ExpectLook(LookOf(live), Expected(page));
  }
}

TEST_F(UninstallWindow, UnknownPageNumbersChangeNothing) {
  LiveWindow live;
  ASSERT_NE(live.Handle(), nullptr);
  for (int shown : {0, 1, 2}) {
    live.Window().SetUninstallPage(shown);
    for (int unknown : {-1, 3, 7, 2026, INT_MIN, INT_MAX}) {
      SCOPED_TRACE(std::to_string(shown) + " then " + std::to_string(unknown));
      live.Window().SetUninstallPage(unknown);
      ExpectLook(LookOf(live), Expected(shown));
    }
  }
}

TEST_F(UninstallWindow, PageChangesArriveThroughTheChannel) {
  LiveWindow live;
  ASSERT_NE(live.Handle(), nullptr);
  ASSERT_TRUE(kit::WindowChannel::Open(live.Handle(), &live.Window()));
  EXPECT_TRUE(kit::WindowChannel::Post(live.Handle(), ui::kChangeUninstallPage, 2));
  ASSERT_TRUE(PumpUntil([&] { return live.Visible(L"btnUnnstallFinish"); }));
  ExpectLook(LookOf(live), Expected(2));
  // Another change number is not a page change.
  EXPECT_TRUE(kit::WindowChannel::Post(live.Handle(), ui::kChangeUninstallPage + 1, 0));
  Pump(200);
  ExpectLook(LookOf(live), Expected(2));
  kit::WindowChannel::Close(live.Handle());
}

// ---- the progress bar ----------------------------------------------------------------------

// The bar drawn over a fill picture whose every column has its own colour; the window's other
// pictures stay as they were found before.
struct BarDrawing {
  core::PixelRect fill;     // what differs from the empty bar
  int firstColumn = -1;     // picture columns at the left and right edges of the fill
  int lastColumn = -1;
  // Never going back from left to right; told only where every column's colour differs in
  // red alone (below 256), since a stretch blends neighbouring columns.
  bool columnsRise = true;
};

BarDrawing DrawBar(CInputSettingUnist& window, kit::DrawingSurface& baseline) {
  kit::CPaintManagerUI& manager = window.GetPaintManager();
  kit::DrawingSurface surface;
  surface.Create(kWindowSize.cx, kWindowSize.cy);
  manager.Render(surface, core::PixelRect{0, 0, kWindowSize.cx, kWindowSize.cy});
  BarDrawing bar;
  bool any = false;
  for (int y = 0; y < kWindowSize.cy; ++y) {
    for (int x = 0; x < kWindowSize.cx; ++x) {
      if (surface.PixelAt(x, y) == baseline.PixelAt(x, y)) continue;
      const core::PixelRect pixel{x, y, x + 1, y + 1};
      bar.fill = any ? core::Union(bar.fill, pixel) : pixel;
      any = true;
    }
  }
  if (!any) return bar;
  const int row = bar.fill.top + (bar.fill.bottom - bar.fill.top) / 2;
  bar.firstColumn = kitfixture::ColumnOf(surface.PixelAt(bar.fill.left, row));
  bar.lastColumn = kitfixture::ColumnOf(surface.PixelAt(bar.fill.right - 1, row));
  for (int x = bar.fill.left + 1; x < bar.fill.right; ++x) {
    if (kitfixture::ColumnOf(surface.PixelAt(x, row)) < kitfixture::ColumnOf(surface.PixelAt(x - 1, row))) {
      bar.columnsRise = false;
    }
  }
  return bar;
}

TEST_F(UninstallWindow, ProgressCutsThePictureAndFillsTheBar) {
  struct Case {
    int value;
    const wchar_t* foreImage;
    core::PixelRect fill;  // window coordinates; empty: no fill
    int lastColumn;
  };
  // The bar is 440 x 8 at 22,301; the picture 443 x 9. The fill is value x 440 / 100 wide and
  // shows the left value x 443 / 100 columns (unsigned: -1 wraps to a huge cut, held at 0 fill).
  const Case cases[] = {
      {27, L"file='prg_full.png' source='0,0,119,9' dest='0,0,119,9'", {22, 301, 140, 309}, 118},
      {0, L"file='prg_full.png' source='0,0,0,9' dest='0,0,0,9'", {}, -1},
      {150, L"file='prg_full.png' source='0,0,664,9' dest='0,0,664,9'", {22, 301, 462, 309}, 442},
      {100, L"file='prg_full.png' source='0,0,443,9' dest='0,0,443,9'", {22, 301, 462, 309}, 442},
      {-1, L"file='prg_full.png' source='0,0,42949668,9' dest='0,0,42949668,9'", {}, -1},
  };
  LiveWindow live;
  ASSERT_NE(live.Handle(), nullptr);
  // The layout's bar was never drawn (hidden on page 0), so the fill picture is first looked
  // for now, in this package.
  auto columns = kitfixture::Package({{"prg_full.png", kitfixture::EncodePng(kitfixture::Columns(443, 9))}});
  kit::CPaintManagerUI& manager = live.Window().GetPaintManager();
  manager.SetPackage(columns.get());
  live.Window().SetUninstallPage(1);
  live.Window().SetProgress(0);
  kit::DrawingSurface empty;
  ASSERT_TRUE(empty.Create(kWindowSize.cx, kWindowSize.cy));
  manager.Render(empty, core::PixelRect{0, 0, kWindowSize.cx, kWindowSize.cy});
  auto* bar = live.FindAs<kit::CProgressUI>(L"prgInstall");
  ASSERT_NE(bar, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    live.Window().SetProgress(c.value);
    EXPECT_EQ(bar->GetValue(), c.value);
    EXPECT_EQ(bar->GetForeImage(), c.foreImage);
    const BarDrawing drawn = DrawBar(live.Window(), empty);
    EXPECT_EQ(drawn.fill, c.fill);
    if (c.lastColumn >= 0) {
      EXPECT_EQ(drawn.firstColumn, 0);
      EXPECT_EQ(drawn.lastColumn, c.lastColumn);
      if (c.lastColumn < 256) EXPECT_TRUE(drawn.columnsRise);
    }
  }
  manager.SetPackage(nullptr);
}

TEST_F(UninstallWindow, ProgressArrivesThroughTheChannelNewestFirst) {
  LiveWindow live;
  ASSERT_NE(live.Handle(), nullptr);
  live.Window().SetUninstallPage(1);
  ASSERT_TRUE(kit::WindowChannel::Open(live.Handle(), &live.Window()));
  for (int value : {5, 60, 27}) EXPECT_TRUE(kit::WindowChannel::Progress(live.Handle(), value));
  auto* bar = live.FindAs<kit::CProgressUI>(L"prgInstall");
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return bar->GetValue() == 27; }));
  EXPECT_EQ(bar->GetForeImage(), L"file='prg_full.png' source='0,0,119,9' dest='0,0,119,9'");
  kit::WindowChannel::Close(live.Handle());
}

// ---- the personal-data answer --------------------------------------------------------------

// Asks from another thread, as the worker does, while this thread runs the window.
std::wstring AskFromWorker(HWND window) {
  std::wstring answer;
  bool returned = false;
  std::thread worker([&] {
    wchar_t text[16] = {};
    kit::WindowChannel::Query(window, ui::kQueryDeletePersonalConfig, text, 16);
    answer = text;
    returned = true;
  });
  PumpUntil([&] { return returned; });
  worker.join();
  return answer;
}

TEST_F(UninstallWindow, PersonalDataAnswerFollowsTheTickBox) {
  LiveWindow live;
  ASSERT_NE(live.Handle(), nullptr);
  Watchdog watchdog(kWatchdogMs, [&] { kit::WindowChannel::Close(live.Handle()); });
  ASSERT_TRUE(kit::WindowChannel::Open(live.Handle(), &live.Window()));
  EXPECT_EQ(AskFromWorker(live.Handle()), L"1");
  // Unticked by a click, as the user does it; the page then changes before the worker asks.
  PostClick(live.Handle(), kDeletePersonalCentre);
  ASSERT_TRUE(PumpUntil([&] { return !live.Selected(L"ckDeletePersonalConfig"); }));
  live.Window().SetUninstallPage(1);
  EXPECT_EQ(AskFromWorker(live.Handle()), L"0");
  EXPECT_FALSE(live.Window().IsDeletePersonalConfigSelected());
  live.Window().SetUninstallPage(0);
  PostClick(live.Handle(), kDeletePersonalCentre);
  ASSERT_TRUE(PumpUntil([&] { return live.Selected(L"ckDeletePersonalConfig"); }));
  EXPECT_EQ(AskFromWorker(live.Handle()), L"1");
  // Another question, or no room for the answer, gets nothing.
  wchar_t small[1] = {L'x'};
  live.Window().OnChannelQuery(ui::kQueryDeletePersonalConfig, small, 1);
  EXPECT_EQ(small[0], L'x');
  wchar_t other[8] = {};
  live.Window().OnChannelQuery(ui::kQueryDefaultInput, other, 8);
  EXPECT_STREQ(other, L"");
  kit::WindowChannel::Close(live.Handle());
  EXPECT_FALSE(watchdog.Fired());
}

// ---- 开始卸载 ------------------------------------------------------------------------------

// Thread starts of this program, counted, and refused while g_refuseThreads holds.
std::atomic<int> g_threadStarts{0};
std::atomic<bool> g_refuseThreads{false};
void* g_systemCreateThread = nullptr;

HANDLE WINAPI CountingCreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stack, LPTHREAD_START_ROUTINE routine,
                                   LPVOID parameter, DWORD flags, LPDWORD id) {
  ++g_threadStarts;
  if (g_refuseThreads) {
    ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return reinterpret_cast<decltype(&::CreateThread)>(g_systemCreateThread)(security, stack, routine, parameter,
                                                                           flags, id);
}

void ClickFromCode(LiveWindow& live, const wchar_t* name) {
  kit::TNotifyUI msg;
  msg.sType = kit::kNotifyClick;
  msg.pSender = live.Find(name);
  live.Window().Notify(msg);
}

TEST_F(UninstallWindow, StartsOneWorkerPerWindowAndGoesBackWhenNoneStarts) {
  LiveWindow live;
  ASSERT_NE(live.Handle(), nullptr);
  Watchdog watchdog(kWatchdogMs, nullptr);
  ImportHook redirect(::GetModuleHandleW(nullptr), "kernel32.dll", "CreateThread", reinterpret_cast<void*>(&CountingCreateThread));
  ASSERT_TRUE(redirect.Hooked());
  g_systemCreateThread = redirect.Original();
  g_threadStarts = 0;

  // No thread: the reasons page comes back and the button may be used again.
  g_refuseThreads = true;
  PostClick(live.Handle(), kUninstallCentre);
  ASSERT_TRUE(PumpUntil([] { return g_threadStarts == 1; }));
  Pump(100);
  ExpectLook(LookOf(live), Expected(0));
  EXPECT_FALSE(live.Window().workerThread.IsOpen());

  g_refuseThreads = false;
  PostClick(live.Handle(), kUninstallCentre);
  ASSERT_TRUE(PumpUntil([] { return g_threadStarts == 2; }));
  ExpectLook(LookOf(live), Expected(1));
  ASSERT_TRUE(live.Window().workerThread.IsOpen());
  // Clicks that still reach the button (queued, from code) and a return to the reasons page
  // start nothing more.
  ClickFromCode(live, L"btnUninstall");
  ClickFromCode(live, L"btnUninstall");
  live.Window().SetUninstallPage(0);
  PostClick(live.Handle(), kUninstallCentre);
  Pump(200);
  EXPECT_EQ(g_threadStarts, 2);
  // The handle kept for the run's wait can be waited on: the worker (no host here, so it runs
  // nothing) ends.
  EXPECT_EQ(::WaitForSingleObject(live.Window().workerThread.Get(), kSettleMs), WAIT_OBJECT_0);
  EXPECT_FALSE(watchdog.Fired());
}

// ---- input ---------------------------------------------------------------------------------

TEST_F(UninstallWindow, ClickTable) {
  enum class Effect { kQuit, kMinimised, kNothing };
  struct Case {
    const char* name;
    int page;
    POINT point;
    Effect effect;
  };
  const Case cases[] = {
      {"btnClose on page 0", 0, kCloseCentre, Effect::kQuit},
      {"btnClose on page 1", 1, kCloseCentre, Effect::kQuit},
      {"btnClose on page 2", 2, kCloseCentre, Effect::kQuit},
      {"btnUseContinue", 0, kContinueCentre, Effect::kQuit},
      {"btnUnnstallFinish", 2, kFinishCentre, Effect::kQuit},
      {"btnMin", 0, kMinCentre, Effect::kMinimised},
      {"btnMin on page 1", 1, kMinCentre, Effect::kMinimised},
      {"a reason", 0, kReasons[0].centre, Effect::kNothing},
      {"the feedback box", 0, kReasonEditCentre, Effect::kNothing},
      {"the background", 0, kEmptyPoint, Effect::kNothing},
      // Hidden controls take no clicks.
      {"btnUnnstallFinish's place on page 0", 0, {220, 292}, Effect::kNothing},
      {"btnUseContinue's place on page 1", 1, kContinueCentre, Effect::kNothing},
      {"btnUseContinue's place on page 2", 2, kContinueCentre, Effect::kNothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LiveWindow live;
    ASSERT_NE(live.Handle(), nullptr);
    Watchdog watchdog(kWatchdogMs, nullptr);
    live.Window().SetUninstallPage(c.page);
    PumpUntil([] { return false; }, nullptr, 50);
    bool quit = false;
    PostClick(live.Handle(), c.point);
    Pump(300, &quit);
    EXPECT_EQ(quit, c.effect == Effect::kQuit);
    EXPECT_EQ(::IsIconic(live.Handle()) != FALSE, c.effect == Effect::kMinimised);
    EXPECT_TRUE(::IsWindow(live.Handle()));
    EXPECT_EQ(LookOf(live).visible, Expected(c.page).visible);
    EXPECT_FALSE(watchdog.Fired());
  }
}

TEST_F(UninstallWindow, EscapeLeavesTheWindowOpenOnEveryPage) {
  for (int page : {0, 1, 2}) {
    SCOPED_TRACE(page);
    LiveWindow live;
    ASSERT_NE(live.Handle(), nullptr);
    Watchdog watchdog(kWatchdogMs, nullptr);
    live.Window().SetUninstallPage(page);
    bool quit = false;
    PostKey(live.Handle(), VK_ESCAPE);
    ::PostMessageW(live.Handle(), WM_CHAR, VK_ESCAPE, 1);
    Pump(300, &quit);
    EXPECT_TRUE(::IsWindow(live.Handle()));
    EXPECT_FALSE(quit);
    ExpectLook(LookOf(live), Expected(page));
    EXPECT_FALSE(watchdog.Fired());
  }
}

TEST_F(UninstallWindow, EnterInTheFeedbackBoxMakesANewLineAndEscapeThereKeepsTheWindow) {
  LiveWindow live;
  ASSERT_NE(live.Handle(), nullptr);
  Watchdog watchdog(kWatchdogMs, nullptr);
  auto* edit = live.FindAs<kit::CRichEditUI>(L"reasonEdit");
  ASSERT_NE(edit, nullptr);
  const std::wstring initial = L"请输入您的宝贵意见，留下联系方式就有机会获得我们赠送神秘礼品哦!";
  EXPECT_EQ(edit->GetText(), initial);
  PostClick(live.Handle(), kReasonEditCentre);
  ASSERT_TRUE(PumpUntil([&] { return edit->IsEditing(); }));
  const HWND entry = edit->GetEntryWindow().GetEditWindow();
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(::SendMessageW(entry, EM_GETLIMITTEXT, 0, 0), 32767);
  ::SendMessageW(entry, EM_SETSEL, initial.size(), initial.size());
  bool quit = false;
  PostKey(entry, VK_RETURN);
  Pump(150, &quit);
  ::PostMessageW(entry, WM_CHAR, L'x', 1);
  Pump(150, &quit);
  EXPECT_TRUE(edit->IsEditing());
  EXPECT_EQ(edit->GetText(), initial + L"\r\nx");
  // Enter started nothing: still the reasons page, no quit.
  EXPECT_FALSE(quit);
  ExpectLook(LookOf(live), Expected(0));
  // Escape ends the typing, not the window; the text stays.
  PostKey(entry, VK_ESCAPE);
  Pump(300, &quit);
  EXPECT_FALSE(quit);
  EXPECT_TRUE(::IsWindow(live.Handle()));
  EXPECT_FALSE(edit->IsEditing());
  EXPECT_EQ(edit->GetText(), initial + L"\r\nx");
  EXPECT_FALSE(watchdog.Fired());
}

TEST_F(UninstallWindow, SeveralReasonsCanBeTickedAtOnce) {
  LiveWindow live;
  ASSERT_NE(live.Handle(), nullptr);
  Watchdog watchdog(kWatchdogMs, nullptr);
  for (const Reason& reason : kReasons) PostClick(live.Handle(), reason.centre);
  PumpUntil([&] {
    for (const Reason& reason : kReasons) {
      if (!live.Selected(reason.name)) return false;
    }
    return true;
  });
  for (const Reason& reason : kReasons) EXPECT_TRUE(live.Selected(reason.name)) << reason.name;
  // Each toggles by itself: unticking one leaves the others.
  PostClick(live.Handle(), kReasons[2].centre);
  PumpUntil([&] { return !live.Selected(kReasons[2].name); });
  for (const Reason& reason : kReasons) {
    EXPECT_EQ(live.Selected(reason.name), reason.name != kReasons[2].name) << reason.name;
  }
  // The reasons are the user's alone: the personal-data box is not one of them.
  EXPECT_TRUE(live.Selected(L"ckDeletePersonalConfig"));
  EXPECT_FALSE(watchdog.Fired());
}

}  // namespace
