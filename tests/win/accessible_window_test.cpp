// The accessible object of kit windows, under Wine with a display, on live windows of the
// module's own layouts (read from the module's skin package) with the names the module's
// windows give them, read the way a screen reader reads them:
//  - the children as a table (name, role, state, place, value) read through
//    AccessibleObjectFromWindow from another thread: the install window's start and installing
//    pages, the uninstall window's reasons page, the message box; ids kept across a page switch
//  - hit testing, navigation and the focus
//  - default actions: the click carried out on the window thread, refused where a click would be
//  - direct calls on the wrong thread refused; the object cut off when the window goes
//  - WinEvents of focus, state, name, value and visibility changes
#include <oleacc.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kit/accessible_window.h"
#include "kit/button.h"
#include "kit/control.h"
#include "kit/progress.h"
#include "kit/skin_package.h"
#include "kit/window_impl_base.h"
#include "tests/win/fake_host.h"
#include "tests/win/test_support.h"
#include "tests/win/watchdog.h"
#include "ui/accessible_names.h"
#include "ui/comm_message_box.h"

namespace {

using testsupport::Event;
using testsupport::PumpUntil;
using testsupport::SettlePosted;

constexpr DWORD kModuleStyle = 0x96C80000;
// A step that takes longer than this has hung (a cross-thread call nobody answers).
constexpr DWORD kWatchdogMilliseconds = 30000;

constexpr long kFocusable = STATE_SYSTEM_FOCUSABLE;
constexpr long kInvisible = STATE_SYSTEM_INVISIBLE;
constexpr long kReadOnly = STATE_SYSTEM_READONLY;
constexpr long kChecked = STATE_SYSTEM_CHECKED;
constexpr long kUnavailable = STATE_SYSTEM_UNAVAILABLE;
constexpr long kButton = ROLE_SYSTEM_PUSHBUTTON;
constexpr long kCheckBox = ROLE_SYSTEM_CHECKBUTTON;
constexpr long kText = ROLE_SYSTEM_STATICTEXT;
constexpr long kEntry = ROLE_SYSTEM_TEXT;
constexpr long kBar = ROLE_SYSTEM_PROGRESSBAR;
constexpr long kCombo = ROLE_SYSTEM_COMBOBOX;

HMODULE Module() {
  static HMODULE module = ::LoadLibraryW((ProgramFolder() + L"VoVavizo.dll").c_str());
  return module;
}

// Names the step that does not finish; the watchdog then ends the program after its grace: a
// hung cross-thread call would otherwise hold the run until the harness gives up.
class StepWatchdog : public Watchdog {
 public:
  explicit StepWatchdog(const char* step)
      : Watchdog(kWatchdogMilliseconds, [step] {
          std::fprintf(stderr, "watchdog: %s did not finish\n", step);
          std::fflush(stderr);
        }) {}
};

// Runs `read` on a thread of its own with the window's client object as the system marshals it
// to that thread, while this thread, the window's, answers. False when no object came.
bool ReadFromOtherThread(HWND window, const std::function<void(IAccessible&)>& read) {
  StepWatchdog watchdog("a reader thread");
  std::atomic<bool> finished{false};
  HRESULT got = E_FAIL;
  std::thread reader([&] {
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    {
      common::ComRef<IAccessible> object;
      got = ::AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                         reinterpret_cast<void**>(object.Receive()));
      if (SUCCEEDED(got) && object) read(*object.Get());
    }
    if (SUCCEEDED(com)) ::CoUninitialize();
    finished = true;
  });
  PumpUntil([&] { return finished.load(); }, kWatchdogMilliseconds);
  reader.join();
  return SUCCEEDED(got);
}

VARIANT ChildVariant(long id) {
  VARIANT child;
  ::VariantInit(&child);
  child.vt = VT_I4;
  child.lVal = id;
  return child;
}

std::wstring TakeText(BSTR text) {
  std::wstring taken = text != nullptr ? std::wstring(text, ::SysStringLen(text)) : L"";
  ::SysFreeString(text);
  return taken;
}

using Place = std::vector<long>;  // left, top, right, bottom: gtest prints it

// What a screen reader reads of one child, or of the window itself (id CHILDID_SELF).
struct Row {
  long id = 0;
  std::wstring name;
  long role = 0;
  long state = 0;
  Place place;
  bool hasValue = false;
  std::wstring value;
  std::wstring action;
};

long ReadLong(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, VARIANT*), IAccessible& object,
              long id) {
  VARIANT answer;
  ::VariantInit(&answer);
  if (FAILED((object.*get)(ChildVariant(id), &answer)) || answer.vt != VT_I4) return -1;
  return answer.lVal;
}

Row ReadRow(IAccessible& object, long id) {
  Row row;
  row.id = id;
  const VARIANT child = ChildVariant(id);
  BSTR text = nullptr;
  object.get_accName(child, &text);
  row.name = TakeText(text);
  row.role = ReadLong(&IAccessible::get_accRole, object, id);
  row.state = ReadLong(&IAccessible::get_accState, object, id);
  long left = 0, top = 0, width = 0, height = 0;
  if (SUCCEEDED(object.accLocation(&left, &top, &width, &height, child))) {
    row.place = Place{left, top, left + width, top + height};
  }
  text = nullptr;
  row.hasValue = object.get_accValue(child, &text) == S_OK;
  row.value = TakeText(text);
  text = nullptr;
  object.get_accDefaultAction(child, &text);
  row.action = TakeText(text);
  return row;
}

struct Snapshot {
  Row window;
  long count = -1;
  HRESULT listed = E_FAIL;
  std::vector<Row> children;
};

// The window's own row and its children's, as AccessibleChildren lists them.
Snapshot ReadSnapshot(IAccessible& object) {
  Snapshot snapshot;
  snapshot.window = ReadRow(object, CHILDID_SELF);
  object.get_accChildCount(&snapshot.count);
  if (snapshot.count <= 0) return snapshot;
  std::vector<VARIANT> items(static_cast<std::size_t>(snapshot.count));
  LONG obtained = 0;
  snapshot.listed = ::AccessibleChildren(&object, 0, snapshot.count, items.data(), &obtained);
  for (LONG index = 0; index < obtained; ++index) {
    // Every child of a kit window is a simple element, listed by its id.
    snapshot.children.push_back(items[index].vt == VT_I4 ? ReadRow(object, items[index].lVal) : Row{});
    ::VariantClear(&items[index]);
  }
  return snapshot;
}

Snapshot SnapshotFromOtherThread(HWND window) {
  Snapshot snapshot;
  EXPECT_TRUE(ReadFromOtherThread(window, [&](IAccessible& object) { snapshot = ReadSnapshot(object); }));
  return snapshot;
}

POINT ClientOrigin(HWND window) {
  POINT origin{0, 0};
  ::ClientToScreen(window, &origin);
  return origin;
}

// x, y, width, height in client coordinates, on the screen.
Place OnScreen(HWND window, int x, int y, int width, int height) {
  const POINT origin = ClientOrigin(window);
  return Place{origin.x + x, origin.y + y, origin.x + x + width, origin.y + y + height};
}

struct Box {
  int x, y, width, height;  // client coordinates
};

struct ExpectedChild {
  const wchar_t* name;
  long role;
  long state;
  Box place;             // not looked at when the child is invisible
  const wchar_t* value;  // null: the child has no value
};

void ExpectChildren(HWND window, const Snapshot& snapshot, const std::vector<ExpectedChild>& expected) {
  EXPECT_EQ(snapshot.listed, S_OK);
  EXPECT_EQ(snapshot.count, static_cast<long>(expected.size()));
  ASSERT_EQ(snapshot.children.size(), expected.size());
  for (std::size_t index = 0; index < expected.size(); ++index) {
    const ExpectedChild& want = expected[index];
    const Row& row = snapshot.children[index];
    SCOPED_TRACE(testing::Message() << "child " << index + 1);
    EXPECT_GT(row.id, 0);
    EXPECT_EQ(row.name, want.name);
    EXPECT_EQ(row.role, want.role);
    EXPECT_EQ(row.state, want.state);
    if ((want.state & kInvisible) == 0) {
      EXPECT_EQ(row.place, OnScreen(window, want.place.x, want.place.y, want.place.width,
                                    want.place.height));
    }
    EXPECT_EQ(row.hasValue, want.value != nullptr);
    if (want.value != nullptr) EXPECT_EQ(row.value, want.value);
  }
}

void ExpectWindowRow(HWND window, const Row& row, const wchar_t* name) {
  RECT client{};
  ::GetClientRect(window, &client);
  EXPECT_EQ(row.name, name);
  EXPECT_EQ(row.role, ROLE_SYSTEM_DIALOG);
  // Whether the window has the keyboard focus is the desktop's business here.
  EXPECT_EQ(row.state & ~STATE_SYSTEM_FOCUSED, kFocusable);
  EXPECT_EQ(row.place, OnScreen(window, 0, 0, client.right, client.bottom));
  EXPECT_FALSE(row.hasValue);
}

std::vector<long> IdsOf(const Snapshot& snapshot) {
  std::vector<long> ids;
  for (const Row& row : snapshot.children) ids.push_back(row.id);
  return ids;
}

// --- the windows

struct Notice {
  std::wstring type;
  std::wstring sender;
  DWORD thread;
};

// A window over one of the module's layouts with the names the module's window gives it. It
// records the clicks and drop-downs it is told of and does nothing on them.
class LayoutWindow : public kit::WindowImplBase {
 public:
  LayoutWindow(const wchar_t* skinFile, kit::AccessibleNameTable names)
      : skinFile_(skinFile), names_(names) {}

  void Notify(kit::TNotifyUI& msg) override {
    if (msg.sType == kit::kNotifyClick || msg.sType == kit::kNotifyDropDown) {
      notices.push_back(Notice{msg.sType, msg.pSender != nullptr ? msg.pSender->GetName() : L"",
                               ::GetCurrentThreadId()});
      if (msg.sType == kit::kNotifyClick && onClick) onClick();
    }
    WindowImplBase::Notify(msg);
  }

  kit::CControlUI* Find(const wchar_t* name) { return m_PaintManager.FindControl(name); }
  long IdOf(const wchar_t* name) { return GetAccessible()->ChildIdOf(Find(name)); }

  std::vector<Notice> notices;
  std::function<void()> onClick;

 protected:
  LPCWSTR GetWindowClassName() const override { return L"KitAccessibleTest"; }
  std::wstring GetSkinFolder() const override { return L""; }
  std::wstring GetSkinFile() const override { return skinFile_; }
  kit::ResourceType GetResourceType() const override { return kit::ResourceType::kZipResource; }
  LPCWSTR GetResourceID() const override { return MAKEINTRESOURCEW(kit::kSkinResourceId); }
  kit::AccessibleNameTable GetAccessibleNames() const override { return names_; }

 private:
  std::wstring skinFile_;
  kit::AccessibleNameTable names_;
};

constexpr wchar_t kInstallLayout[] = L"InputSettingInst.xml";
constexpr wchar_t kUninstallLayout[] = L"InputSettingUninst.xml";

class AccessibleWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Module(), nullptr);
    kit::CPaintManagerUI::SetInstance(Module());
  }

  // Shown over the middle of the screen, painted once, in front.
  template <typename Window>
  static bool Show(Window& window, const wchar_t* title) {
    if (window.Create(nullptr, title, kModuleStyle, 0) == nullptr) return false;
    window.CenterWindow();
    window.ShowWindow(true, true);
    ::SetForegroundWindow(window.GetHWND());
    return PumpUntil([&] { return window.GetPaintManager().GetFrameCount() > 0; });
  }

  static std::unique_ptr<LayoutWindow> OpenInstall() {
    auto window = std::make_unique<LayoutWindow>(kInstallLayout, ui::InstallWindowNames());
    return Show(*window, L"安装程序") ? std::move(window) : nullptr;
  }

  static std::unique_ptr<LayoutWindow> OpenUninstall() {
    auto window = std::make_unique<LayoutWindow>(kUninstallLayout, ui::UninstallWindowNames());
    return Show(*window, L"卸载程序") ? std::move(window) : nullptr;
  }

  // As the install window shows its installing page and reports progress.
  static void ShowInstallingPage(LayoutWindow& window, int percent) {
    window.Find(L"btnClosePageOn")->SetEnabled(false);
    window.Find(L"pageStart")->SetVisible(false);
    window.Find(L"pageInstallOn")->SetVisible(true);
    static_cast<kit::CProgressUI*>(window.Find(L"prgInstall"))->SetValue(percent);
    window.Find(L"lbProgInstallStep")->SetText(std::to_wstring(percent) + L"%");
  }

  // As the install window opens its custom panel.
  static void OpenCustomPanel(LayoutWindow& window) {
    for (const wchar_t* name : {L"lbInstPath", L"comSelectPath", L"edtSetInstallPath", L"btnLicense",
                                L"lbInstallNote"}) {
      window.Find(name)->SetVisible(true);
    }
    window.Find(L"ckSetDefaultInput")->SetVisible(false);
  }
};

// ---- the children as a screen reader reads them ---------------------------------------------

TEST_F(AccessibleWindowTest, InstallWindowStartAndInstallingPages) {
  auto window = OpenInstall();
  ASSERT_NE(window, nullptr);
  const HWND handle = window->GetHWND();

  const Snapshot start = SnapshotFromOtherThread(handle);
  ExpectWindowRow(handle, start.window, L"安装程序");
  // The pictures (lbBk, lbImage, lbFinishBk, the progress picture) and the empty percentage are
  // left out; the installing page's controls are there, invisible.
  // The start page's controls, then the installing page's.
  const std::vector<ExpectedChild> startPage = {
      {L"最小化", kButton, kFocusable, {469, 1, 23, 23}, nullptr},
      {L"关闭", kButton, kFocusable, {492, 1, 23, 23}, nullptr},
      {L"安装路径：", kText, kInvisible | kReadOnly, {}, nullptr},
      {L"一键安装", kButton, kFocusable, {185, 246, 150, 42}, nullptr},
      {L"自定义选项", kButton, kFocusable, {442, 279, 11, 7}, nullptr},
      {L"自定义", kButton, kFocusable, {400, 270, 40, 21}, nullptr},
      {L"浏览", kCombo, kInvisible, {}, nullptr},
      {L"安装路径", kEntry, kInvisible, {}, L""},
      {L"继续安装视同您已了解并接受", kText, kInvisible | kReadOnly, {}, nullptr},
      {L"最终用户许可协议", kButton, kInvisible, {}, nullptr},
      {L"设置为默认输入法", kCheckBox, kFocusable | kChecked, {200, 320, 120, 15}, nullptr},
      {L"设置导航为首页", kCheckBox, kInvisible | kChecked, {}, nullptr},
      {L"安装完成", kButton, kInvisible, {}, nullptr},
      {L"", kCheckBox, kInvisible | kChecked, {}, nullptr},
      {L"", kCheckBox, kInvisible | kChecked, {}, nullptr},
  };
  std::vector<ExpectedChild> expected = startPage;
  for (const ExpectedChild& hidden : {
           ExpectedChild{L"正在安装......", kText, kInvisible | kReadOnly, {}, nullptr},
           ExpectedChild{L"最小化", kButton, kInvisible, {}, nullptr},
           ExpectedChild{L"关闭", kButton, kInvisible, {}, nullptr},
           ExpectedChild{L"安装进度", kBar, kInvisible | kReadOnly, {}, L"0%"},
       }) {
    expected.push_back(hidden);
  }
  ExpectChildren(handle, start, expected);

  ShowInstallingPage(*window, 27);
  const Snapshot installing = SnapshotFromOtherThread(handle);
  ExpectWindowRow(handle, installing.window, L"安装程序");
  // The start page's controls stay, none of them on show or focusable any more.
  expected.clear();
  for (ExpectedChild child : startPage) {
    child.state = (child.state & ~kFocusable) | kInvisible;
    expected.push_back(child);
  }
  for (const ExpectedChild& shown : {
           ExpectedChild{L"正在安装......", kText, kReadOnly, {40, 316, 120, 14}, nullptr},
           ExpectedChild{L"27%", kText, kReadOnly, {460, 316, 40, 14}, nullptr},
           ExpectedChild{L"最小化", kButton, kFocusable, {469, 1, 23, 23}, nullptr},
           ExpectedChild{L"关闭", kButton, kUnavailable, {492, 1, 23, 23}, nullptr},
           ExpectedChild{L"安装进度", kBar, kReadOnly, {35, 336, 440, 8}, L"27%"},
       }) {
    expected.push_back(shown);
  }
  ExpectChildren(handle, installing, expected);

  // Every child keeps its id; the percentage, which now has text, joins with one of its own.
  std::vector<long> kept = IdsOf(installing);
  ASSERT_EQ(kept.size(), 20u);
  const long percentId = kept[16];
  kept.erase(kept.begin() + 16);
  EXPECT_EQ(kept, IdsOf(start));
  EXPECT_EQ(percentId, window->IdOf(L"lbProgInstallStep"));
  for (long id : IdsOf(start)) EXPECT_NE(id, percentId);
}

TEST_F(AccessibleWindowTest, UninstallWindowReasonsPage) {
  auto window = OpenUninstall();
  ASSERT_NE(window, nullptr);
  const HWND handle = window->GetHWND();
  const Snapshot page = SnapshotFromOtherThread(handle);
  ExpectWindowRow(handle, page.window, L"卸载程序");
  ExpectChildren(handle, page, {
      {L"请选择卸载原因帮助我们改进产品（多选）:", kText, kReadOnly, {45, 60, 400, 36}, nullptr},
      {L"输入法打不出字", kCheckBox, kFocusable, {45, 90, 200, 16}, nullptr},
      {L"与其他软件或游戏冲突", kCheckBox, kFocusable, {230, 90, 200, 16}, nullptr},
      {L"打字卡、反应慢", kCheckBox, kFocusable, {45, 120, 200, 16}, nullptr},
      {L"界面太挫", kCheckBox, kFocusable, {230, 120, 200, 16}, nullptr},
      {L"经常打错字", kCheckBox, kFocusable, {45, 150, 200, 16}, nullptr},
      {L"其他原因", kCheckBox, kFocusable, {230, 150, 200, 16}, nullptr},
      {L"最小化", kButton, kFocusable, {447, 2, 23, 23}, nullptr},
      {L"关闭", kButton, kFocusable, {470, 2, 23, 23}, nullptr},
      {L"开始卸载", kButton, kFocusable, {265, 287, 100, 34}, nullptr},
      {L"取消", kButton, kFocusable, {378, 287, 100, 34}, nullptr},
      {L"完成", kButton, kInvisible, {}, nullptr},
      {L"正在卸载......", kText, kInvisible | kReadOnly, {}, nullptr},
      {L"卸载进度", kBar, kInvisible | kReadOnly, {}, L"0%"},
      {L"删除个人配置和个人词库（不建议）", kCheckBox, kFocusable | kChecked, {20, 296, 215, 15}, nullptr},
      {L"您的宝贵意见", kEntry, kFocusable, {40, 185, 400, 60},
       L"请输入您的宝贵意见，留下联系方式就有机会获得我们赠送神秘礼品哦!"},
  });
}

TEST_F(AccessibleWindowTest, MessageBoxWithTwoButtons) {
  ui::CCommMessageBox box;
  ASSERT_TRUE(Show(box, L""));
  box.SetButtonMode(ui::kButtonModeOkCancel);
  box.GetPaintManager().FindControl(L"lbTipInfo")->SetText(L"安装目录无效");
  const HWND handle = box.GetHWND();
  const Snapshot snapshot = SnapshotFromOtherThread(handle);
  // The box has no title: it is named by the text of its title strip. The icon is a picture.
  ExpectWindowRow(handle, snapshot.window, L"Vantri输入法");
  ExpectChildren(handle, snapshot, {
      {L"Vantri输入法", kText, kReadOnly, {10, 8, 130, 14}, nullptr},
      {L"安装目录无效", kText, kReadOnly, {80, 75, 240, 14}, nullptr},
      {L"关闭", kButton, kFocusable, {325, 2, 23, 23}, nullptr},
      {L"确认", kButton, kFocusable, {158, 126, 84, 36}, nullptr},
      {L"取消", kButton, kFocusable, {254, 126, 84, 36}, nullptr},
      {L"确认", kButton, kInvisible, {}, nullptr},
  });
}

// ---- hit testing, navigation, focus ---------------------------------------------------------

TEST_F(AccessibleWindowTest, HitTestingAndNavigationOnTheStartPage) {
  auto window = OpenInstall();
  ASSERT_NE(window, nullptr);
  const HWND handle = window->GetHWND();

  struct Hit {
    POINT client;
    HRESULT result;
    const wchar_t* control;  // null: the window itself (or nothing, with S_FALSE)
  };
  const Hit hits[] = {
      {{260, 267}, S_OK, L"btnInstallNow"},
      {{447, 282}, S_OK, L"btnCustom"},
      {{205, 327}, S_OK, L"ckSetDefaultInput"},
      {{60, 200}, S_OK, nullptr},
      // Where the hidden path label lies only the background shows.
      {{50, 325}, S_OK, nullptr},
      {{-5, -5}, S_FALSE, nullptr},
      {{600, 100}, S_FALSE, nullptr},
  };
  struct Move {
    const wchar_t* start;  // null: the window itself
    long direction;
    HRESULT result;
    const wchar_t* end;    // null: no end
  };
  const Move moves[] = {
      {nullptr, NAVDIR_FIRSTCHILD, S_OK, L"btnMinPageStart"},
      {nullptr, NAVDIR_LASTCHILD, S_OK, L"ckSetDefaultInput"},
      // Hidden children are passed over.
      {L"btnClosePageStart", NAVDIR_NEXT, S_OK, L"btnInstallNow"},
      {L"btnCustomShow", NAVDIR_NEXT, S_OK, L"ckSetDefaultInput"},
      {L"ckSetDefaultInput", NAVDIR_PREVIOUS, S_OK, L"btnCustomShow"},
      {L"lbInstPath", NAVDIR_NEXT, S_OK, L"btnInstallNow"},
      {L"btnMinPageStart", NAVDIR_PREVIOUS, S_FALSE, nullptr},
      {L"ckSetDefaultInput", NAVDIR_NEXT, S_FALSE, nullptr},
      {L"btnInstallNow", NAVDIR_FIRSTCHILD, S_FALSE, nullptr},
      {nullptr, NAVDIR_NEXT, S_FALSE, nullptr},
      {L"btnInstallNow", NAVDIR_DOWN, DISP_E_MEMBERNOTFOUND, nullptr},
      {L"btnInstallNow", 99, E_INVALIDARG, nullptr},
  };
  struct Answer {
    HRESULT result;
    VARTYPE type;
    long id;
  };
  std::vector<Answer> hitAnswers, moveAnswers;
  std::vector<long> hitStarts;
  std::vector<long> moveStarts;
  for (const Move& move : moves) moveStarts.push_back(move.start ? window->IdOf(move.start) : CHILDID_SELF);
  std::vector<POINT> screenPoints;
  for (const Hit& hit : hits) {
    POINT screen = hit.client;
    ::ClientToScreen(handle, &screen);
    screenPoints.push_back(screen);
  }
  ASSERT_TRUE(ReadFromOtherThread(handle, [&](IAccessible& object) {
    for (const POINT& point : screenPoints) {
      VARIANT answer;
      ::VariantInit(&answer);
      const HRESULT result = object.accHitTest(point.x, point.y, &answer);
      hitAnswers.push_back(Answer{result, answer.vt, answer.vt == VT_I4 ? answer.lVal : -1});
    }
    for (std::size_t index = 0; index < std::size(moves); ++index) {
      VARIANT answer;
      ::VariantInit(&answer);
      const HRESULT result =
          object.accNavigate(moves[index].direction, ChildVariant(moveStarts[index]), &answer);
      moveAnswers.push_back(Answer{result, answer.vt, answer.vt == VT_I4 ? answer.lVal : -1});
    }
  }));
  ASSERT_EQ(hitAnswers.size(), std::size(hits));
  for (std::size_t index = 0; index < std::size(hits); ++index) {
    const Hit& hit = hits[index];
    SCOPED_TRACE(testing::Message() << "hit at " << hit.client.x << "," << hit.client.y);
    EXPECT_EQ(hitAnswers[index].result, hit.result);
    if (hit.result != S_OK) {
      EXPECT_EQ(hitAnswers[index].type, VT_EMPTY);
      continue;
    }
    EXPECT_EQ(hitAnswers[index].type, VT_I4);
    EXPECT_EQ(hitAnswers[index].id, hit.control ? window->IdOf(hit.control) : CHILDID_SELF);
  }
  ASSERT_EQ(moveAnswers.size(), std::size(moves));
  for (std::size_t index = 0; index < std::size(moves); ++index) {
    const Move& move = moves[index];
    SCOPED_TRACE(testing::Message() << "move " << index + 1);
    EXPECT_EQ(moveAnswers[index].result, move.result);
    if (move.end == nullptr) {
      EXPECT_EQ(moveAnswers[index].type, VT_EMPTY);
    } else {
      EXPECT_EQ(moveAnswers[index].type, VT_I4);
      EXPECT_EQ(moveAnswers[index].id, window->IdOf(move.end));
    }
  }
}

// What a WinEvent hook of this thread saw of the window's client.
struct SeenEvent {
  DWORD event;
  long child;
};
std::vector<SeenEvent>* g_seen = nullptr;
HWND g_watched = nullptr;

void CALLBACK RecordEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD,
                          DWORD) {
  if (g_seen != nullptr && window == g_watched && object == OBJID_CLIENT) {
    g_seen->push_back(SeenEvent{event, child});
  }
}

// A hook on this thread. Wine 8 hands out-of-context events only to hooks of the thread that
// raises them, so the listener runs on the window's thread here.
class EventListener {
 public:
  EventListener(HWND window, DWORD first, DWORD last)
      : hook_(::SetWinEventHook(first, last, nullptr, &RecordEvent, ::GetCurrentProcessId(),
                                ::GetCurrentThreadId(), WINEVENT_OUTOFCONTEXT)) {
    g_watched = window;
    g_seen = &seen;
  }
  ~EventListener() {
    if (hook_ != nullptr) ::UnhookWinEvent(hook_);
    g_seen = nullptr;
    g_watched = nullptr;
  }
  EventListener(const EventListener&) = delete;
  EventListener& operator=(const EventListener&) = delete;
  bool Installed() const { return hook_ != nullptr; }

  std::vector<SeenEvent> seen;

 private:
  HWINEVENTHOOK hook_;
};

TEST_F(AccessibleWindowTest, TheFocusFollowsTheKitsFocus) {
  auto window = OpenInstall();
  ASSERT_NE(window, nullptr);
  const HWND handle = window->GetHWND();
  ::SetFocus(handle);
  ASSERT_TRUE(PumpUntil([&] { return ::GetFocus() == handle; }));
  EventListener listener(handle, EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS);
  ASSERT_TRUE(listener.Installed());
  kit::CPaintManagerUI& manager = window->GetPaintManager();
  const long install = window->IdOf(L"btnInstallNow");
  const long option = window->IdOf(L"ckSetDefaultInput");

  struct Step {
    const char* what;
    std::function<void()> act;
    long focusEvent;  // the child of the last focus event afterwards
    long focus;       // what get_accFocus answers
  };
  const Step steps[] = {
      {"a button takes the focus", [&] { manager.SetFocus(window->Find(L"btnInstallNow")); }, install,
       install},
      {"Tab moves it on", [&] { manager.SetNextTabControl(true); }, window->IdOf(L"btnCustom"),
       window->IdOf(L"btnCustom")},
      {"an option takes it", [&] { manager.SetFocus(window->Find(L"ckSetDefaultInput")); }, option,
       option},
      {"no control keeps it", [&] { manager.SetFocus(nullptr); }, CHILDID_SELF, CHILDID_SELF},
      {"the window gets it back with a control focused",
       [&] {
         ::SetFocus(nullptr);
         // Not announced: the window does not have the keyboard focus.
         manager.SetFocus(window->Find(L"btnInstallNow"));
         EXPECT_TRUE(SettlePosted());
         EXPECT_TRUE(listener.seen.empty() || listener.seen.back().child != install);
         ::SetFocus(handle);
       },
       install, install},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    listener.seen.clear();
    step.act();
    EXPECT_TRUE(PumpUntil([&] {
      return !listener.seen.empty() && listener.seen.back().child == step.focusEvent;
    }, 1000));
    long focus = -1;
    long state = 0;
    ASSERT_TRUE(ReadFromOtherThread(handle, [&](IAccessible& object) {
      VARIANT answer;
      ::VariantInit(&answer);
      if (object.get_accFocus(&answer) == S_OK && answer.vt == VT_I4) focus = answer.lVal;
      state = ReadLong(&IAccessible::get_accState, object, focus);
    }));
    EXPECT_EQ(focus, step.focus);
    EXPECT_NE(state & STATE_SYSTEM_FOCUSED, 0);
  }
  // The button that had the focus no longer says so.
  ASSERT_TRUE(ReadFromOtherThread(handle, [&](IAccessible& object) {
    EXPECT_EQ(ReadLong(&IAccessible::get_accState, object, option) & STATE_SYSTEM_FOCUSED, 0);
  }));
}

TEST_F(AccessibleWindowTest, AScreenReaderMovesTheFocusWhereTabCould) {
  auto window = OpenInstall();
  ASSERT_NE(window, nullptr);
  kit::CPaintManagerUI& manager = window->GetPaintManager();
  struct Case {
    const wchar_t* control;  // null: the window itself
    long flags;
    HRESULT result;
    const wchar_t* focus;    // the kit's focus afterwards; null: none
  };
  const Case cases[] = {
      {L"btnInstallNow", SELFLAG_TAKEFOCUS, S_OK, L"btnInstallNow"},
      {L"ckSetDefaultInput", SELFLAG_TAKEFOCUS, S_OK, L"ckSetDefaultInput"},
      // Hidden, or no control at all: the focus stays where it is.
      {L"btnInstallFinish", SELFLAG_TAKEFOCUS, S_FALSE, L"ckSetDefaultInput"},
      {L"lbInstPath", SELFLAG_TAKEFOCUS, S_FALSE, L"ckSetDefaultInput"},
      {L"btnCustom", SELFLAG_TAKESELECTION, DISP_E_MEMBERNOTFOUND, L"ckSetDefaultInput"},
      {nullptr, SELFLAG_TAKEFOCUS, S_OK, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.control ? "a control" : "the window") << " with flags "
                                    << c.flags);
    const long id = c.control != nullptr ? window->IdOf(c.control) : CHILDID_SELF;
    HRESULT result = E_UNEXPECTED;
    ASSERT_TRUE(ReadFromOtherThread(window->GetHWND(), [&](IAccessible& object) {
      result = object.accSelect(c.flags, ChildVariant(id));
    }));
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(manager.GetFocus(), c.focus != nullptr ? window->Find(c.focus) : nullptr);
  }
}

// ---- WinEvents of changes -------------------------------------------------------------------

TEST_F(AccessibleWindowTest, ChangesRaiseTheirWinEvents) {
  auto window = OpenInstall();
  ASSERT_NE(window, nullptr);
  EventListener listener(window->GetHWND(), EVENT_OBJECT_SHOW, EVENT_OBJECT_VALUECHANGE);
  ASSERT_TRUE(listener.Installed());
  auto control = [&](const wchar_t* name) { return window->Find(name); };
  struct Step {
    const char* what;
    std::function<void()> act;
    std::vector<std::pair<DWORD, const wchar_t*>> events;  // event, control
  };
  const Step steps[] = {
      {"a progress value",
       [&] { static_cast<kit::CProgressUI*>(control(L"prgInstall"))->SetValue(27); },
       {{EVENT_OBJECT_VALUECHANGE, L"prgInstall"}}},
      {"the same value again",
       [&] { static_cast<kit::CProgressUI*>(control(L"prgInstall"))->SetValue(27); }, {}},
      {"an option unticked",
       [&] { static_cast<kit::COptionUI*>(control(L"ckSetDefaultInput"))->Selected(false); },
       {{EVENT_OBJECT_STATECHANGE, L"ckSetDefaultInput"}}},
      {"a button's text", [&] { control(L"btnInstallNow")->SetText(L"立即安装"); },
       {{EVENT_OBJECT_NAMECHANGE, L"btnInstallNow"}}},
      {"the text of a button named by the table", [&] { control(L"btnCustom")->SetText(L"x"); }, {}},
      {"an entry's text", [&] { control(L"edtSetInstallPath")->SetText(L"D:\\vantrime"); },
       {{EVENT_OBJECT_VALUECHANGE, L"edtSetInstallPath"}}},
      {"a button disabled", [&] { control(L"btnClosePageOn")->SetEnabled(false); },
       {{EVENT_OBJECT_STATECHANGE, L"btnClosePageOn"}}},
      {"the start page hidden", [&] { control(L"pageStart")->SetVisible(false); },
       {{EVENT_OBJECT_HIDE, L"btnMinPageStart"},
        {EVENT_OBJECT_HIDE, L"btnClosePageStart"},
        {EVENT_OBJECT_HIDE, L"btnInstallNow"},
        {EVENT_OBJECT_HIDE, L"btnCustom"},
        {EVENT_OBJECT_HIDE, L"btnCustomShow"},
        {EVENT_OBJECT_HIDE, L"ckSetDefaultInput"}}},
      {"a button of the hidden page hidden", [&] { control(L"btnInstallNow")->SetVisible(false); },
       {}},
      {"the installing page shown", [&] { control(L"pageInstallOn")->SetVisible(true); },
       {{EVENT_OBJECT_SHOW, L"lbStat"},
        {EVENT_OBJECT_SHOW, L"btnMinPageOn"},
        {EVENT_OBJECT_SHOW, L"btnClosePageOn"},
        {EVENT_OBJECT_SHOW, L"prgInstall"}}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    listener.seen.clear();
    step.act();
    PumpUntil([&] { return listener.seen.size() >= step.events.size(); }, 1000);
    // Anything more would come before what was posted after it has been handled.
    EXPECT_TRUE(SettlePosted());
    std::vector<std::pair<DWORD, long>> expected;
    for (const auto& [event, name] : step.events) expected.emplace_back(event, window->IdOf(name));
    std::vector<std::pair<DWORD, long>> seen;
    for (const SeenEvent& event : listener.seen) {
      // The system's own events for the window as a whole are not this object's.
      if (event.child != CHILDID_SELF) seen.emplace_back(event.event, event.child);
    }
    EXPECT_EQ(seen, expected);
  }
}

// ---- default actions ------------------------------------------------------------------------

TEST_F(AccessibleWindowTest, DefaultActionsDoWhatAClickDoesAndOnlyWhereAClickWould) {
  auto window = OpenUninstall();
  ASSERT_NE(window, nullptr);
  const HWND handle = window->GetHWND();
  const DWORD windowThread = ::GetCurrentThreadId();
  auto option = [&](const wchar_t* name) {
    return static_cast<kit::COptionUI*>(window->Find(name))->IsSelected();
  };
  struct Case {
    const char* what;
    const wchar_t* control;  // null: the window itself
    std::function<void()> before;
    const wchar_t* action;   // as read before the action; null: none
    HRESULT result;
    bool clicks;
    std::function<bool()> after;
  };
  const Case cases[] = {
      {"a push button", L"btnUninstall", [] {}, L"按下", S_OK, true, [] { return true; }},
      {"an option ticks", L"WordDisappear", [] {}, L"选中", S_OK, true,
       [&] { return option(L"WordDisappear"); }},
      {"the option unticks", L"WordDisappear", [] {}, L"取消选中", S_OK, true,
       [&] { return !option(L"WordDisappear"); }},
      {"a hidden button", L"btnUnnstallFinish", [] {}, L"按下", E_FAIL, false, [] { return true; }},
      {"a disabled button", L"btnUseContinue", [&] { window->Find(L"btnUseContinue")->SetEnabled(false); },
       L"按下", E_FAIL, false, [] { return true; }},
      {"an option under a hidden page", L"Slow", [&] { window->Find(L"pageStart")->SetVisible(false); },
       L"选中", E_FAIL, false, [&] { return !option(L"Slow"); }},
      {"a button of a window that takes no input", L"btnMin",
       [&] {
         window->Find(L"pageStart")->SetVisible(true);
         ::EnableWindow(handle, FALSE);
       },
       L"按下", E_FAIL, false, [] { return true; }},
      {"a static text", L"lbImageText", [&] { ::EnableWindow(handle, TRUE); }, nullptr,
       DISP_E_MEMBERNOTFOUND, false, [] { return true; }},
      {"an entry", L"reasonEdit", [] {}, nullptr, DISP_E_MEMBERNOTFOUND, false, [] { return true; }},
      {"the window itself", nullptr, [] {}, nullptr, DISP_E_MEMBERNOTFOUND, false, [] { return true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.before();
    window->notices.clear();
    const long id = c.control != nullptr ? window->IdOf(c.control) : CHILDID_SELF;
    std::wstring action;
    HRESULT result = E_UNEXPECTED;
    ASSERT_TRUE(ReadFromOtherThread(handle, [&](IAccessible& object) {
      BSTR text = nullptr;
      object.get_accDefaultAction(ChildVariant(id), &text);
      action = TakeText(text);
      result = object.accDoDefaultAction(ChildVariant(id));
    }));
    EXPECT_EQ(action, c.action != nullptr ? c.action : L"");
    EXPECT_EQ(result, c.result);
    if (c.clicks) {
      ASSERT_TRUE(PumpUntil([&] { return !window->notices.empty(); }));
      ASSERT_EQ(window->notices.size(), 1u);
      EXPECT_EQ(window->notices[0].type, kit::kNotifyClick);
      EXPECT_EQ(window->notices[0].sender, c.control);
      EXPECT_EQ(window->notices[0].thread, windowThread);
    } else {
      // An action is carried out through a message posted to the window: once a marker posted
      // behind it has come out, a refused action has shown that it did nothing.
      ASSERT_TRUE(SettlePosted());
      EXPECT_TRUE(window->notices.empty());
    }
    EXPECT_TRUE(c.after());
  }
  // An id the window never gave.
  ASSERT_TRUE(ReadFromOtherThread(handle, [&](IAccessible& object) {
    EXPECT_EQ(object.accDoDefaultAction(ChildVariant(9999)), E_INVALIDARG);
  }));
}

TEST_F(AccessibleWindowTest, TheComboOpensAsAClickOpensIt) {
  auto window = OpenInstall();
  ASSERT_NE(window, nullptr);
  OpenCustomPanel(*window);
  const long id = window->IdOf(L"comSelectPath");
  std::wstring action;
  HRESULT result = E_UNEXPECTED;
  ASSERT_TRUE(ReadFromOtherThread(window->GetHWND(), [&](IAccessible& object) {
    BSTR text = nullptr;
    object.get_accDefaultAction(ChildVariant(id), &text);
    action = TakeText(text);
    result = object.accDoDefaultAction(ChildVariant(id));
  }));
  EXPECT_EQ(action, L"打开");
  EXPECT_EQ(result, S_OK);
  ASSERT_TRUE(PumpUntil([&] { return !window->notices.empty(); }));
  EXPECT_EQ(window->notices[0].type, kit::kNotifyDropDown);
  EXPECT_EQ(window->notices[0].sender, L"comSelectPath");
}

TEST_F(AccessibleWindowTest, AnActionIsCheckedAgainWhenItIsCarriedOut) {
  struct Case {
    const char* what;
    std::function<void(LayoutWindow&)> meanwhile;
  };
  const Case cases[] = {
      {"hidden meanwhile", [](LayoutWindow& w) { w.Find(L"btnUninstall")->SetVisible(false); }},
      {"disabled meanwhile", [](LayoutWindow& w) { w.Find(L"btnUninstall")->SetEnabled(false); }},
      {"its window disabled meanwhile", [](LayoutWindow& w) { ::EnableWindow(w.GetHWND(), FALSE); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto window = OpenUninstall();
    ASSERT_NE(window, nullptr);
    kit::AccessibleWindow* object = window->GetAccessible();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->accDoDefaultAction(ChildVariant(window->IdOf(L"btnUninstall"))), S_OK);
    c.meanwhile(*window);
    ASSERT_TRUE(SettlePosted());
    EXPECT_TRUE(window->notices.empty());
  }
  // The window gone before the action arrives: nothing is carried out, nothing breaks.
  auto window = OpenUninstall();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->GetAccessible()->accDoDefaultAction(ChildVariant(window->IdOf(L"btnClose"))), S_OK);
  window.reset();
  EXPECT_TRUE(SettlePosted());
}

TEST_F(AccessibleWindowTest, AClickThatDestroysTheWindowLeavesTheObjectCutOff) {
  auto window = OpenUninstall();
  ASSERT_NE(window, nullptr);
  const HWND handle = window->GetHWND();
  // The window goes while the kit is still handing the click round and the object is still
  // carrying out its action.
  window->onClick = [handle] { ::DestroyWindow(handle); };
  common::ComRef<kit::AccessibleWindow> direct;
  *direct.Receive() = window->GetAccessible();
  direct->AddRef();
  EXPECT_EQ(direct->accDoDefaultAction(ChildVariant(window->IdOf(L"btnClose"))), S_OK);
  EXPECT_TRUE(PumpUntil([&] { return ::IsWindow(handle) == FALSE; }));
  EXPECT_EQ(window->notices.size(), 1u);
  EXPECT_FALSE(direct->IsConnected());
  EXPECT_EQ(window->GetAccessible(), nullptr);
}

// ---- threads and the end of the window ------------------------------------------------------

TEST_F(AccessibleWindowTest, DirectCallsFromAnotherThreadAreRefused) {
  auto window = OpenUninstall();
  ASSERT_NE(window, nullptr);
  common::ComRef<kit::AccessibleWindow> object;
  *object.Receive() = window->GetAccessible();
  object->AddRef();
  const long button = window->IdOf(L"btnUninstall");
  POINT centre{300, 300};
  ::ClientToScreen(window->GetHWND(), &centre);

  struct Call {
    const char* what;
    std::function<HRESULT(kit::AccessibleWindow&)> call;
  };
  const Call calls[] = {
      {"name", [&](kit::AccessibleWindow& o) {
         BSTR text = nullptr;
         const HRESULT result = o.get_accName(ChildVariant(button), &text);
         ::SysFreeString(text);
         return result;
       }},
      {"child count", [](kit::AccessibleWindow& o) {
         long count = 0;
         return o.get_accChildCount(&count);
       }},
      {"state", [&](kit::AccessibleWindow& o) {
         VARIANT state;
         return o.get_accState(ChildVariant(button), &state);
       }},
      {"location", [&](kit::AccessibleWindow& o) {
         long left, top, width, height;
         return o.accLocation(&left, &top, &width, &height, ChildVariant(button));
       }},
      {"hit test", [&](kit::AccessibleWindow& o) {
         VARIANT child;
         return o.accHitTest(centre.x, centre.y, &child);
       }},
      {"default action", [&](kit::AccessibleWindow& o) { return o.accDoDefaultAction(ChildVariant(button)); }},
      {"children", [](kit::AccessibleWindow& o) {
         o.Reset();
         VARIANT child;
         ULONG fetched = 0;
         return o.Next(1, &child, &fetched);
       }},
  };
  std::vector<HRESULT> elsewhere;
  {
    StepWatchdog watchdog("direct calls from another thread");
    std::thread other([&] {
      for (const Call& call : calls) elsewhere.push_back(call.call(*object.Get()));
    });
    other.join();
  }
  ASSERT_EQ(elsewhere.size(), std::size(calls));
  for (std::size_t index = 0; index < std::size(calls); ++index) {
    EXPECT_EQ(elsewhere[index], RPC_E_WRONG_THREAD) << calls[index].what;
  }
  ASSERT_TRUE(SettlePosted());
  EXPECT_TRUE(window->notices.empty()) << "the refused action was not carried out";
  // The same calls on the window's thread are answered.
  for (const Call& call : calls) EXPECT_EQ(call.call(*object.Get()), S_OK) << call.what;
  EXPECT_TRUE(PumpUntil([&] { return !window->notices.empty(); }));
}

TEST_F(AccessibleWindowTest, TheObjectIsCutOffWhenTheWindowGoes) {
  struct Case {
    const char* what;
    std::function<void(std::unique_ptr<LayoutWindow>&)> end;
  };
  const Case cases[] = {
      {"the window destroyed", [](std::unique_ptr<LayoutWindow>& w) { ::DestroyWindow(w->GetHWND()); }},
      {"the window object released", [](std::unique_ptr<LayoutWindow>& w) { w.reset(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto window = OpenUninstall();
    ASSERT_NE(window, nullptr);
    const HWND handle = window->GetHWND();
    common::ComRef<kit::AccessibleWindow> direct;
    *direct.Receive() = window->GetAccessible();
    direct->AddRef();

    Event ready, gone;
    std::atomic<bool> finished{false};
    HRESULT gotObject = E_FAIL, before = E_FAIL, afterName = S_OK, afterCount = S_OK;
    StepWatchdog watchdog("the reader of a window that goes");
    std::thread reader([&] {
      const HRESULT com = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
      {
        common::ComRef<IAccessible> object;
        gotObject = ::AccessibleObjectFromWindow(handle, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                                 reinterpret_cast<void**>(object.Receive()));
        if (object) {
          long count = 0;
          before = object->get_accChildCount(&count);
        }
        ready.Set();
        gone.Wait(kWatchdogMilliseconds);
        if (object) {
          BSTR name = nullptr;
          afterName = object->get_accName(ChildVariant(CHILDID_SELF), &name);
          ::SysFreeString(name);
          long count = 0;
          afterCount = object->get_accChildCount(&count);
        }
      }
      if (SUCCEEDED(com)) ::CoUninitialize();
      finished = true;
    });
    PumpUntil([&] { return ready.IsSet(); }, kWatchdogMilliseconds);
    c.end(window);
    if (window) EXPECT_EQ(window->GetAccessible(), nullptr);
    gone.Set();
    PumpUntil([&] { return finished.load(); }, kWatchdogMilliseconds);
    reader.join();

    EXPECT_EQ(gotObject, S_OK);
    EXPECT_EQ(before, S_OK);
    EXPECT_TRUE(FAILED(afterName)) << std::hex << afterName;
    EXPECT_TRUE(FAILED(afterCount)) << std::hex << afterCount;
    // The system cut the proxy off: the call never reached the object for its own answer.
    EXPECT_NE(afterName, CO_E_OBJNOTCONNECTED);
    EXPECT_FALSE(direct->IsConnected());
    BSTR name = nullptr;
    EXPECT_EQ(direct->get_accName(ChildVariant(CHILDID_SELF), &name), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(direct->accDoDefaultAction(ChildVariant(1)), CO_E_OBJNOTCONNECTED);
    long count = 0;
    EXPECT_EQ(direct->get_accChildCount(&count), CO_E_OBJNOTCONNECTED);
  }
}

}  // namespace
