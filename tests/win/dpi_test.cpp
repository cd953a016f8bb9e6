// The windows on screens of 100 %, 150 % and 200 % (96, 144 and 192 DPI), under Wine with a
// display, in a program that declares itself DPI-aware as a setup program does:
//  - the parent: this program run again once per DPI with the Wine prefix's LogPixels set to it
//    (Wine reads it when a program starts), the setting put back afterwards. CTest runs it in a
//    prefix of its own, so no other test ever sees a changed DPI
//  - in each child, over the module's own layouts (install, uninstall, message box):
//      the windows at the scaled size
//      a table of control rectangles on the screen: each control drawn inside its scaled
//      rectangle, and the pointer finding it exactly there
//      the drag strip and a button in the hit test
//      SetPos in layout units
//      the text entry over the scaled edit with the scaled font, the combo's list under the
//      scaled combo
//      text drawn by the system at the scaled size, not a stretched bitmap of the small one;
//      the layout's fonts scaled, the system's default font taken as the system made it
//      the double-size pictures from 150 % up, and not at 100 %
#include <objbase.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/compositing.h"
#include "kit/combo.h"
#include "kit/control.h"
#include "kit/drawing_surface.h"
#include "kit/edit.h"
#include "kit/paint_manager.h"
#include "kit/skin_package.h"
#include "kit/window_impl_base.h"
#include "tests/layout_window.h"
#include "tests/win/kit_fixture.h"
#include "tests/win/test_support.h"
#include "tests/win/watchdog.h"
#include "ui/comm_message_box.h"

namespace {

using core::PixelRect;
using testsupport::PumpUntil;

constexpr int kDpis[] = {96, 144, 192};
// Set in a child's environment: the DPI its prefix was set to.
constexpr wchar_t kChildDpiVariable[] = L"VOVAVIZO_TEST_DPI";
constexpr DWORD kChildMilliseconds = 120000;
// A window step that has not ended by then is ended by closing the window.
constexpr DWORD kWindowWatchMilliseconds = 30000;
constexpr DWORD kModuleStyle = 0x96C80000;

int ChildDpi() {
  wchar_t value[16] = {};
  const DWORD length = ::GetEnvironmentVariableW(kChildDpiVariable, value, 16);
  return length > 0 && length < 16 ? _wtoi(value) : 0;
}

#define RUN_IN_CHILD_ONLY()                                             \
  if (ChildDpi() == 0) GTEST_SKIP() << "runs in a child at a set DPI"

// The value per DPI of a table row: 96, 144, 192 in that order.
template <typename T>
const T& AtDpi(const T (&values)[3]) {
  const int dpi = ChildDpi();
  return values[dpi == 144 ? 1 : dpi == 192 ? 2 : 0];
}

std::wstring ProgramPath() {
  std::wstring path(MAX_PATH, L'\0');
  path.resize(::GetModuleFileNameW(nullptr, path.data(), MAX_PATH));
  return path;
}

// ---- the parent -----------------------------------------------------------------------------

// HKCU\Control Panel\Desktop "LogPixels", the DPI Wine gives every program it starts (before
// HKEY_CURRENT_CONFIG\Software\Fonts), as it was before the test, put back when the test ends.
class LogPixelsSetting {
 public:
  LogPixelsSetting() {
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0,
                          KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key_, nullptr) != ERROR_SUCCESS) {
      key_ = nullptr;
      return;
    }
    DWORD type = 0, size = sizeof saved_;
    had_ = ::RegQueryValueExW(key_, kValue, nullptr, &type, reinterpret_cast<BYTE*>(&saved_),
                              &size) == ERROR_SUCCESS &&
           type == REG_DWORD;
  }
  ~LogPixelsSetting() {
    if (key_ == nullptr) return;
    if (had_) {
      ::RegSetValueExW(key_, kValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&saved_), sizeof saved_);
    } else {
      ::RegDeleteValueW(key_, kValue);
    }
    ::RegCloseKey(key_);
  }
  LogPixelsSetting(const LogPixelsSetting&) = delete;
  LogPixelsSetting& operator=(const LogPixelsSetting&) = delete;

  bool Set(DWORD dpi) {
    return key_ != nullptr && ::RegSetValueExW(key_, kValue, 0, REG_DWORD,
                                               reinterpret_cast<const BYTE*>(&dpi), sizeof dpi) ==
                                  ERROR_SUCCESS;
  }

 private:
  static constexpr wchar_t kValue[] = L"LogPixels";
  HKEY key_ = nullptr;
  DWORD saved_ = 0;
  bool had_ = false;
};

// Runs this program's child tests with the DPI in its environment; its output goes to ours.
DWORD RunChild(int dpi) {
  ::SetEnvironmentVariableW(kChildDpiVariable, std::to_wstring(dpi).c_str());
  std::wstring command = L"\"" + ProgramPath() + L"\" --gtest_filter=AtDpi.*";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  const BOOL started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
  ::SetEnvironmentVariableW(kChildDpiVariable, nullptr);
  if (!started) return ~DWORD{0};
  const common::OwnedHandle processHandle(process.hProcess);
  const common::OwnedHandle threadHandle(process.hThread);
  DWORD exitCode = STILL_ACTIVE;
  if (::WaitForSingleObject(process.hProcess, kChildMilliseconds) != WAIT_OBJECT_0) {
    ::TerminateProcess(process.hProcess, 124);
    ::WaitForSingleObject(process.hProcess, kChildMilliseconds);
  }
  ::GetExitCodeProcess(process.hProcess, &exitCode);
  return exitCode;
}

TEST(ScaledWindows, PassAtEachDpi) {
  if (ChildDpi() != 0) GTEST_SKIP() << "the child runs the checks";
  LogPixelsSetting setting;
  for (int dpi : kDpis) {
    SCOPED_TRACE(dpi);
    ASSERT_TRUE(setting.Set(static_cast<DWORD>(dpi)));
    EXPECT_EQ(RunChild(dpi), 0u) << "the checks at " << dpi << " DPI failed (output above)";
  }
}

// ---- windows of the module's layouts --------------------------------------------------------

enum class Layout { kInstall, kUninstall, kMessageBox };

const wchar_t* LayoutName(Layout layout) {
  switch (layout) {
    case Layout::kInstall: return L"InputSettingInst.xml";
    case Layout::kUninstall: return L"InputSettingUninst.xml";
    default: return L"ComboxInputSettingInst.xml";
  }
}

// One window, created and shown as the module creates its windows, its first frame presented.
struct LiveWindow {
  std::unique_ptr<kit::WindowImplBase> window;
  std::unique_ptr<Watchdog> watch;

  explicit LiveWindow(Layout layout) {
    if (layout == Layout::kMessageBox) {
      window = std::make_unique<ui::CCommMessageBox>();
    } else {
      window = std::make_unique<testwindows::LayoutWindow>(L"KitDpiTestWindow", LayoutName(layout));
    }
    window->Create(nullptr, L"", kModuleStyle, 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                   CW_USEDEFAULT);
    const HWND handle = window->GetHWND();
    watch = std::make_unique<Watchdog>(kWindowWatchMilliseconds,
                                       [handle] { ::PostMessageW(handle, WM_CLOSE, 0, 0); });
    window->CenterWindow();
    PumpUntil([this] { return Manager().GetFrameCount() > 0; });
  }
  ~LiveWindow() {
    if (watch && watch->Stop()) ADD_FAILURE() << "the window step ran out of time";
    if (window && window->GetHWND() != nullptr) ::DestroyWindow(window->GetHWND());
  }

  HWND Handle() const { return window->GetHWND(); }
  kit::CPaintManagerUI& Manager() { return window->GetPaintManager(); }
  kit::CControlUI* Find(const wchar_t* name) { return Manager().FindControl(name); }
  POINT Origin() const {
    RECT placed{};
    ::GetWindowRect(Handle(), &placed);
    return POINT{placed.left, placed.top};
  }
  std::vector<std::uint32_t> Frame() {
    std::vector<std::uint32_t> pixels;
    if (kit::DrawingSurface* frame = Manager().GetFrameSurface()) {
      const core::PixelView view = frame->Pixels();
      for (int y = 0; y < view.height; ++y) {
        pixels.insert(pixels.end(), view.Row(y), view.Row(y) + view.width);
      }
    }
    return pixels;
  }
  bool NextFrame() {
    const std::uint64_t before = Manager().GetFrameCount();
    return PumpUntil([&] { return Manager().GetFrameCount() > before; });
  }
  // Where the window's frame shows the control: the pixels that change when it is hidden.
  PixelRect DrawnExtent(kit::CControlUI& control) {
    const std::vector<std::uint32_t> shown = Frame();
    control.SetVisible(false);
    const bool hidden = NextFrame();
    const std::vector<std::uint32_t> without = Frame();
    control.SetVisible(true);
    NextFrame();
    if (!hidden || shown.size() != without.size()) return PixelRect{};
    const int width = Manager().GetFrameSurface()->Width();
    PixelRect extent;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      if (shown[i] == without[i]) continue;
      const int x = static_cast<int>(i % width), y = static_cast<int>(i / width);
      extent = core::Union(extent, PixelRect{x, y, x + 1, y + 1});
    }
    return extent;
  }
  kit::CControlUI* HotAt(POINT client) {
    ::SendMessageW(Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
    return Manager().GetHotControl();
  }
  LRESULT HitTest(POINT client) {
    const POINT origin = Origin();
    return ::SendMessageW(Handle(), WM_NCHITTEST, 0,
                          MAKELPARAM(origin.x + client.x, origin.y + client.y));
  }
};

bool Inside(const PixelRect& inner, const PixelRect& outer) {
  return core::Intersect(inner, outer) == inner;
}

std::string Describe(const PixelRect& rect) {
  return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
         std::to_string(rect.right) + "," + std::to_string(rect.bottom);
}

TEST(AtDpi, TheProgramIsToldTheDpiItsPrefixWasSetTo) {
  RUN_IN_CHILD_ONLY();
  LiveWindow box(Layout::kMessageBox);
  ASSERT_NE(box.Handle(), nullptr);
  EXPECT_EQ(box.Manager().GetDpi(), ChildDpi());
}

TEST(AtDpi, WindowsTakeTheScaledLayoutSize) {
  RUN_IN_CHILD_ONLY();
  struct Case {
    Layout layout;
    SIZE layoutSize;
    SIZE pixels[3];
  } cases[] = {
      {Layout::kInstall, {520, 391}, {{520, 391}, {780, 587}, {1040, 782}}},
      {Layout::kUninstall, {498, 342}, {{498, 342}, {747, 513}, {996, 684}}},
      {Layout::kMessageBox, {353, 180}, {{353, 180}, {530, 270}, {706, 360}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.layout));
    LiveWindow live(c.layout);
    ASSERT_NE(live.Handle(), nullptr);
    const SIZE expected = AtDpi(c.pixels);
    RECT placed{};
    ::GetWindowRect(live.Handle(), &placed);
    EXPECT_EQ(placed.right - placed.left, expected.cx);
    EXPECT_EQ(placed.bottom - placed.top, expected.cy);
    kit::DrawingSurface* frame = live.Manager().GetFrameSurface();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Width(), expected.cx);
    EXPECT_EQ(frame->Height(), expected.cy);
    // The exports and the layout go on in layout units.
    EXPECT_EQ(live.Manager().GetClientSize().cx, c.layoutSize.cx);
    EXPECT_EQ(live.Manager().GetClientSize().cy, c.layoutSize.cy);
  }
}

// Controls of the three layouts with their rectangles in client pixels at 96, 144 and 192 DPI
// (layout edges times 1.5 or 2, halves rounded up), and the part of each that its drawing is
// sure to reach, in layout units.
struct ControlRow {
  Layout layout;
  const wchar_t* name;
  PixelRect pixels[3];
  PixelRect surelyDrawn;
  bool pointerFindsIt;
};

const ControlRow kControlRows[] = {
    {Layout::kMessageBox, L"btnClose", {{325, 2, 348, 25}, {488, 3, 522, 38}, {650, 4, 696, 50}},
     {333, 10, 340, 17}, true},
    {Layout::kMessageBox, L"btnOk", {{158, 126, 242, 162}, {237, 189, 363, 243}, {316, 252, 484, 324}},
     {160, 128, 240, 160}, true},
    {Layout::kMessageBox, L"lbTipLogo", {{30, 65, 65, 100}, {45, 98, 98, 150}, {60, 130, 130, 200}},
     {33, 68, 62, 97}, false},
    {Layout::kInstall, L"btnInstallNow",
     {{185, 246, 335, 288}, {278, 369, 503, 432}, {370, 492, 670, 576}}, {195, 252, 325, 280}, true},
    {Layout::kInstall, L"btnClosePageStart",
     {{492, 1, 515, 24}, {738, 2, 773, 36}, {984, 2, 1030, 48}}, {500, 9, 507, 16}, true},
    {Layout::kInstall, L"ckSetDefaultInput",
     {{200, 320, 320, 335}, {300, 480, 480, 503}, {400, 640, 640, 670}}, {201, 321, 214, 334}, true},
    {Layout::kUninstall, L"btnUninstall",
     {{265, 287, 365, 321}, {398, 431, 548, 482}, {530, 574, 730, 642}}, {267, 289, 363, 319}, true},
};

TEST(AtDpi, ControlsLieAtTheirScaledRectanglesOnTheScreen) {
  RUN_IN_CHILD_ONLY();
  for (const ControlRow& row : kControlRows) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(row.layout) << " "
                                    << std::string(row.name, row.name + wcslen(row.name)));
    LiveWindow live(row.layout);
    kit::CControlUI* control = live.Find(row.name);
    ASSERT_NE(control, nullptr);
    const PixelRect expected = AtDpi(row.pixels);
    const PixelRect drawn = live.DrawnExtent(*control);
    EXPECT_TRUE(Inside(drawn, expected)) << Describe(drawn) << " outside " << Describe(expected);
    const PixelRect sure = live.Manager().ToPixels(row.surelyDrawn);
    EXPECT_TRUE(Inside(sure, drawn)) << Describe(drawn) << " does not reach " << Describe(sure);
    if (!row.pointerFindsIt) continue;
    // The pointer finds the control on its first and last pixels, and not one pixel beyond.
    const int middleY = (expected.top + expected.bottom) / 2;
    EXPECT_EQ(live.HotAt(POINT{expected.left, expected.top}), control);
    EXPECT_EQ(live.HotAt(POINT{expected.right - 1, expected.bottom - 1}), control);
    EXPECT_NE(live.HotAt(POINT{expected.left - 1, middleY}), control);
    EXPECT_NE(live.HotAt(POINT{expected.right, middleY}), control);
    EXPECT_NE(live.HotAt(POINT{(expected.left + expected.right) / 2, expected.bottom}), control);
  }
}

TEST(AtDpi, TheDragStripAndItsButtonsInTheHitTest) {
  RUN_IN_CHILD_ONLY();
  struct Case {
    Layout layout;
    int x;  // client pixels at each DPI below
    int y[3];
    LRESULT expected;
  } cases[] = {
      // The message box drags by its top 31 units, its title label included.
      {Layout::kMessageBox, 100, {30, 46, 61}, HTCAPTION},
      {Layout::kMessageBox, 100, {31, 47, 62}, HTCLIENT},
      {Layout::kMessageBox, 20, {10, 15, 20}, HTCAPTION},
      {Layout::kMessageBox, 20, {100, 150, 200}, HTCLIENT},
      // The install window by its top 300.
      {Layout::kInstall, 60, {299, 449, 599}, HTCAPTION},
      {Layout::kInstall, 60, {300, 450, 600}, HTCLIENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.layout) << " y " << AtDpi(c.y));
    LiveWindow live(c.layout);
    EXPECT_EQ(live.HitTest(POINT{c.x, AtDpi(c.y)}), c.expected);
  }
  // A button in the strip does not drag, on any of its scaled pixels.
  struct Button {
    Layout layout;
    const wchar_t* name;
  } buttons[] = {{Layout::kMessageBox, L"btnClose"}, {Layout::kInstall, L"btnMinPageStart"},
                 {Layout::kUninstall, L"btnMin"}};
  for (const Button& button : buttons) {
    LiveWindow live(button.layout);
    kit::CControlUI* control = live.Find(button.name);
    ASSERT_NE(control, nullptr);
    const PixelRect pixels = live.Manager().ToPixels(control->Rect());
    EXPECT_EQ(live.HitTest(POINT{pixels.left, pixels.top}), HTCLIENT);
    EXPECT_EQ(live.HitTest(POINT{pixels.right - 1, pixels.bottom - 1}), HTCLIENT);
    EXPECT_EQ(live.HitTest(POINT{pixels.left - 1, pixels.top}), HTCAPTION);
  }
}

TEST(AtDpi, TheMessageBoxPlacesItsTextInLayoutUnits) {
  RUN_IN_CHILD_ONLY();
  LiveWindow box(Layout::kMessageBox);
  kit::CControlUI* logo = box.Find(L"lbTipLogo");
  kit::CControlUI* info = box.Find(L"lbTipInfo");
  ASSERT_NE(logo, nullptr);
  ASSERT_NE(info, nullptr);
  // The quit question's rectangles, as the install window gives them.
  logo->SetPos(RECT{49, 60, 84, 95});
  info->SetPos(RECT{84, 70, 334, 84});
  info->SetText(L"您确认要退出Vantri输入法安装程序？");
  box.NextFrame();
  const RECT pos = logo->GetPos();
  EXPECT_EQ(pos.left, 49);
  EXPECT_EQ(pos.bottom, 95);
  const PixelRect logoPixels[] = {{49, 60, 84, 95}, {74, 90, 126, 143}, {98, 120, 168, 190}};
  const PixelRect infoPixels[] = {{84, 70, 334, 84}, {126, 105, 501, 126}, {168, 140, 668, 168}};
  const PixelRect logoDrawn = box.DrawnExtent(*logo);
  const PixelRect infoDrawn = box.DrawnExtent(*info);
  EXPECT_TRUE(Inside(logoDrawn, AtDpi(logoPixels))) << Describe(logoDrawn);
  EXPECT_TRUE(Inside(infoDrawn, AtDpi(infoPixels))) << Describe(infoDrawn);
  // The centred text reaches well across its 250 units: drawn at the scaled size.
  EXPECT_GT(infoDrawn.Width() * 10, AtDpi(infoPixels).Width() * 6) << Describe(infoDrawn);
}

TEST(AtDpi, TheTextEntryAndTheListLieOverTheScaledControls) {
  RUN_IN_CHILD_ONLY();
  LiveWindow install(Layout::kInstall);
  auto* edit = static_cast<kit::CEditUI*>(install.Find(L"edtSetInstallPath"));
  auto* combo = static_cast<kit::CComboUI*>(install.Find(L"comSelectPath"));
  ASSERT_NE(edit, nullptr);
  ASSERT_NE(combo, nullptr);
  combo->SetVisible(true);
  edit->SetVisible(true);
  install.NextFrame();
  const POINT origin = install.Origin();

  ASSERT_TRUE(edit->BeginEdit());
  const PixelRect popups[] = {{119, 314, 451, 340}, {179, 471, 677, 510}, {238, 628, 902, 680}};
  const PixelRect expected = AtDpi(popups);
  RECT placed{};
  ::GetWindowRect(edit->GetEntryWindow().GetHWND(), &placed);
  EXPECT_EQ(placed.left - origin.x, expected.left);
  EXPECT_EQ(placed.top - origin.y, expected.top);
  EXPECT_EQ(placed.right - origin.x, expected.right);
  EXPECT_EQ(placed.bottom - origin.y, expected.bottom);
  // The EDIT types in the layout's font 0 (size 12) at the scaled height.
  const HWND editWindow = edit->GetEntryWindow().GetEditWindow();
  LOGFONTW font{};
  ASSERT_NE(::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(editWindow, WM_GETFONT, 0, 0)),
                         sizeof font, &font), 0);
  const int heights[] = {-12, -18, -24};
  EXPECT_EQ(font.lfHeight, AtDpi(heights));
  RECT typed{};
  ::GetWindowRect(editWindow, &typed);
  EXPECT_GE(typed.top, placed.top);
  EXPECT_LE(typed.bottom, placed.bottom);
  edit->EndEdit();
  testsupport::SettlePosted();

  // dropboxsize "0,0": a list as wide as the combo and of no height, under it.
  combo->Activate();
  const HWND list = combo->GetListWindow().GetHWND();
  ASSERT_NE(list, nullptr);
  RECT listRect{};
  ::GetWindowRect(list, &listRect);
  const PixelRect lists[] = {{114, 344, 480, 344}, {171, 516, 720, 516}, {228, 688, 960, 688}};
  EXPECT_EQ(listRect.left - origin.x, AtDpi(lists).left);
  EXPECT_EQ(listRect.top - origin.y, AtDpi(lists).top);
  EXPECT_EQ(listRect.right - origin.x, AtDpi(lists).right);
  EXPECT_EQ(listRect.bottom - origin.y, AtDpi(lists).bottom);
  combo->SetVisible(false);
}

// ---- text and pictures, rendered without a window -------------------------------------------

constexpr wchar_t kFace[] = L"微软雅黑";
constexpr std::uint32_t kInk = 0xFF203040;

std::string TextLayout() {
  return kitfixture::Window(
      240, 40,
      "<VerticalLayout><Label name=\"text\" float=\"true\" pos=\"10,8,0,0\" width=\"220\" "
      "height=\"24\" text=\"Vantri输入法 安装程序\" textcolor=\"#FF203040\" font=\"0\" />"
      "</VerticalLayout>",
      "<Font name=\"微软雅黑\" size=\"12\" />");
}

// The layout's text as GDI draws it itself into a bitmap of `width` x `height` pixels: a font
// of `height` pixels in the layout's face, in the label's rectangle given in pixels.
std::vector<std::uint32_t> TextByGdi(int width, int height, int fontPixels, const RECT& box) {
  kit::DrawingSurface surface;
  if (!surface.Create(width, height)) return {};
  LOGFONTW description{};
  ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof description, &description);
  description.lfHeight = -fontPixels;
  description.lfWidth = 0;
  description.lfWeight = FW_NORMAL;
  description.lfCharSet = DEFAULT_CHARSET;
  std::fill(std::begin(description.lfFaceName), std::end(description.lfFaceName), L'\0');
  std::copy(std::begin(kFace), std::end(kFace) - 1, description.lfFaceName);
  const HFONT font = ::CreateFontIndirectW(&description);
  const HGDIOBJ previous = ::SelectObject(surface.Dc(), font);
  ::SetBkMode(surface.Dc(), TRANSPARENT);
  ::SetTextColor(surface.Dc(), RGB((kInk >> 16) & 0xFF, (kInk >> 8) & 0xFF, kInk & 0xFF));
  RECT rect = box;
  std::wstring text = L"Vantri输入法 安装程序";
  ::DrawTextW(surface.Dc(), text.data(), static_cast<int>(text.size()), &rect,
              DT_SINGLELINE | DT_LEFT | DT_VCENTER | DT_NOPREFIX);
  ::SelectObject(surface.Dc(), previous);
  ::DeleteObject(font);
  const core::PixelView view = surface.Pixels();
  return std::vector<std::uint32_t>(view.pixels, view.pixels + width * height);
}

// Pixels whose colour differs, the alpha left out (the kit makes drawn text opaque).
int ColourDifferences(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  if (a.size() != b.size()) return -1;
  int count = 0;
  for (std::size_t i = 0; i < a.size(); ++i) count += (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF);
  return count;
}

TEST(AtDpi, TextIsDrawnByTheSystemAtTheScaledSize) {
  RUN_IN_CHILD_ONLY();
  const int dpi = ChildDpi();
  kitfixture::Built built(TextLayout(), {}, dpi);
  ASSERT_TRUE(built.ok);
  const int widths[] = {240, 360, 480}, heights[] = {40, 60, 80}, fonts[] = {12, 18, 24};
  const RECT boxes[] = {{10, 8, 230, 32}, {15, 12, 345, 48}, {20, 16, 460, 64}};
  const int width = AtDpi(widths), height = AtDpi(heights);
  ASSERT_EQ(built.surface.Width(), width);
  ASSERT_EQ(built.surface.Height(), height);
  const core::PixelView view = built.surface.Pixels();
  const std::vector<std::uint32_t> kit(view.pixels, view.pixels + width * height);
  const std::vector<std::uint32_t> gdi = TextByGdi(width, height, AtDpi(fonts), AtDpi(boxes));
  int inked = 0;
  for (std::uint32_t pixel : gdi) inked += (pixel & 0xFFFFFF) != 0;
  ASSERT_GT(inked, 100) << "no text drawn";
  EXPECT_EQ(ColourDifferences(kit, gdi), 0);
  if (dpi == 96) return;

  // What a stretched 100 % rendering would show instead: this test tells the two apart.
  kitfixture::Built small(TextLayout());
  ASSERT_TRUE(small.ok);
  const core::PixelView smallView = small.surface.Pixels();
  std::vector<std::uint32_t> stretched(static_cast<std::size_t>(width) * height, 0);
  core::DrawPicturePart(core::PixelView{stretched.data(), width, height, width},
                        PixelRect{0, 0, width, height},
                        core::ConstPixelView{smallView.pixels, smallView.width, smallView.height,
                                             smallView.stride},
                        false, PixelRect{0, 0, smallView.width, smallView.height},
                        PixelRect{0, 0, width, height});
  EXPECT_GT(ColourDifferences(stretched, gdi), inked / 4);
}

TEST(AtDpi, LayoutFontsAreScaledAndTheSystemsDefaultFontIsTakenAsItIs) {
  RUN_IN_CHILD_ONLY();
  kitfixture::Built built(TextLayout(), {}, ChildDpi());
  ASSERT_TRUE(built.ok);
  LOGFONTW font{};
  ASSERT_TRUE(built.manager.DescribeFont(0, &font));
  EXPECT_EQ(font.lfHeight, AtDpi({-12, -18, -24}));
  // The system makes its default GUI font for the DPI it reports; scaled again it would be
  // twice too large.
  LOGFONTW system{};
  ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof system, &system);
  ASSERT_TRUE(built.manager.DescribeFont(-1, &font));
  EXPECT_EQ(font.lfHeight, system.lfHeight);
}

std::string Encoded(const kitfixture::Pixels& pixels) { return kitfixture::EncodePng(pixels); }

TEST(AtDpi, DoubleSizePicturesFrom150PercentUp) {
  RUN_IN_CHILD_ONLY();
  const int dpi = ChildDpi();
  const bool doubled = dpi >= 144;
  constexpr std::uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u;
  // A copy beside the picture, as a loose file only, is not taken: it is no part of the skin.
  wchar_t folder[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, folder);
  const std::wstring looseFolder = std::wstring(folder) + L"vovavizo_dpi_" +
                                   std::to_wstring(::GetCurrentProcessId());
  ASSERT_TRUE(::CreateDirectoryW(looseFolder.c_str(), nullptr));
  const std::string greenCopy = Encoded(kitfixture::Solid(20, 20, kGreen));
  {
    const common::OwnedHandle file(::CreateFileW((looseFolder + L"\\loose@2x.png").c_str(),
                                                 GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(file.Get(), greenCopy.data(), static_cast<DWORD>(greenCopy.size()),
                            &written, nullptr));
  }
  wchar_t previousFolder[MAX_PATH] = {};
  ::GetCurrentDirectoryW(MAX_PATH, previousFolder);
  ::SetCurrentDirectoryW(looseFolder.c_str());

  const std::string layout = kitfixture::Window(
      60, 40,
      "<VerticalLayout>"
      "<Label name=\"mark\" float=\"true\" pos=\"0,0,10,10\" bkimage=\"mark.png\" />"
      "<Label name=\"odd\" float=\"true\" pos=\"20,0,30,10\" bkimage=\"odd.png\" />"
      "<Label name=\"loose\" float=\"true\" pos=\"40,0,50,10\" bkimage=\"loose.png\" />"
      "<Label name=\"strip\" float=\"true\" pos=\"0,20,10,30\" "
      "bkimage=\"file='strip.png' source='10,0,20,10'\" />"
      "</VerticalLayout>");
  kitfixture::Built built(layout,
                          {{"mark.png", Encoded(kitfixture::Solid(10, 10, kRed))},
                           {"mark@2x.png", greenCopy},
                           {"odd.png", Encoded(kitfixture::Solid(10, 10, kRed))},
                           // One pixel too wide: no copy of the picture.
                           {"odd@2x.png", Encoded(kitfixture::Solid(21, 20, kGreen))},
                           {"loose.png", Encoded(kitfixture::Solid(10, 10, kRed))},
                           {"strip.png", Encoded(kitfixture::Columns(20, 10))},
                           {"strip@2x.png", Encoded(kitfixture::Columns(40, 20))}},
                          dpi);
  ::SetCurrentDirectoryW(previousFolder);
  ::DeleteFileW((looseFolder + L"\\loose@2x.png").c_str());
  ::RemoveDirectoryW(looseFolder.c_str());
  ASSERT_TRUE(built.ok);

  struct Case {
    const wchar_t* name;
    std::uint32_t colour;
  } cases[] = {{L"mark", doubled ? kGreen : kRed}, {L"odd", kRed}, {L"loose", kRed}};
  for (const Case& c : cases) {
    const PixelRect pixels = built.manager.ToPixels(built.Find(c.name)->Rect());
    EXPECT_EQ(kitfixture::CountWhere(built.surface, pixels,
                                     [&](std::uint32_t pixel) { return pixel != c.colour; }),
              0)
        << std::string(c.name, c.name + wcslen(c.name));
    EXPECT_EQ(pixels.Width(), AtDpi({10, 15, 20}));
  }
  // The source written for the picture, columns 10 to 19, addresses columns 20 to 39 of the
  // copy; at exactly twice the size they are copied one to one.
  const PixelRect strip = built.manager.ToPixels(built.Find(L"strip")->Rect());
  for (int y = strip.top; y < strip.bottom; ++y) {
    for (int x = strip.left; x < strip.right; ++x) {
      const int column = kitfixture::ColumnOf(built.At(x, y));
      if (dpi == 192) {
        ASSERT_EQ(column, 20 + x) << x << "," << y;
      } else if (doubled) {
        ASSERT_TRUE(column >= 20 && column < 40) << column;
      } else {
        ASSERT_EQ(column, 10 + x) << x << "," << y;
      }
    }
  }
}

TEST(AtDpi, TheSkinCarriesItsDoubleSizePictures) {
  RUN_IN_CHILD_ONLY();
  std::vector<unsigned char> archive;
  ASSERT_TRUE(kit::LoadSkinPackageResource(::GetModuleHandleW(nullptr), &archive));
  kit::SkinPackage package;
  ASSERT_TRUE(package.Open(std::move(archive)));
  kit::CPaintManagerUI manager;
  manager.SetPackage(&package);
  manager.SetDpi(ChildDpi());
  const int factor = ChildDpi() >= 144 ? 2 : 1;
  const struct {
    const wchar_t* name;
    int factor;
  } cases[] = {
      {L"lb_box_tip.png", factor},     {L"ck_norm.png", factor},        {L"ck_hove.png", factor},
      {L"ck_down.png", factor},        {L"uninstall_norm.png", factor}, {L"uninstall_hove.png", factor},
      {L"uninstall_down.png", factor}, {L"btn_min_norm.png", factor},   {L"btn_min_hove.png", factor},
      {L"btn_min_down.png", factor},   {L"btn_close_norm.png", factor}, {L"btn_close_hove.png", factor},
      {L"btn_close_down.png", factor},
      // The rest is stretched.
      {L"box_bk.png", 1},              {L"btn_box_norm.png", 1},
  };
  for (const auto& c : cases) {
    const kit::CPaintManagerUI::DrawnPicture found = manager.GetPictureForDrawing(c.name);
    ASSERT_NE(found.picture, nullptr) << std::string(c.name, c.name + wcslen(c.name));
    EXPECT_EQ(found.sourceFactor, c.factor) << std::string(c.name, c.name + wcslen(c.name));
    EXPECT_EQ(found.drawn->width, found.picture->width * c.factor);
  }
}

}  // namespace
