// Text entry over layered windows and the combo's list window, under Wine with a display:
//  - the pop-up's placement over the control, and following its owner
//  - typing (keys, characters, Chinese through WM_IME_CHAR), the keys that end an edit
//  - focus loss, the owner hidden or destroyed, the pop-up's object released while editing
//  - the character limit, copy and paste through the clipboard, the caret at the click
//  - the combo's list window: size, place, zero height, going away
//  - the controls: CEditUI, CRichEditUI and CComboUI in a live manager
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kit/combo.h"
#include "kit/combo_list_window.h"
#include "kit/edit.h"
#include "kit/text_entry_window.h"
#include "kit/window_wnd.h"
#include "tests/win/kit_fixture.h"
#include "tests/win/test_support.h"

namespace {

using kit::CComboListWindow;
using kit::CTextEntryWindow;
using kit::TextEntryEnd;

// Where the owner's corner sits on the screen. The owner has no border or caption, so a control's
// screen position is this point plus its client coordinates: a control at 119,314 is expected at
// 239,404. Neither part is zero, so client coordinates taken for screen coordinates make a
// placement check fail.
constexpr POINT kOwnerAt{120, 90};
// The same size as the window description that the control tests build, so the controls laid out
// there fit this owner.
constexpr SIZE kOwnerSize{520, 391};

// A borderless pop-up window that lives as long as its object. Several tests end a block or reset
// a pointer to have the window destroyed, and check what goes with it.
class OwnerWindow : public kit::CWindowWnd {
 public:
  explicit OwnerWindow(DWORD extendedStyle = 0) {
    Create(nullptr, L"owner", WS_POPUP | WS_VISIBLE, extendedStyle, kOwnerAt.x, kOwnerAt.y,
           kOwnerSize.cx, kOwnerSize.cy);
  }

 protected:
  // Create is called from this class's own constructor body, where a virtual call already reaches
  // this override.
  LPCWSTR GetWindowClassName() const override { return L"KitTextEntryOwner"; }
};

// The tests that leave their owner as it was share one, put back in place before each use.
OwnerWindow& SharedOwner() {
  // Made at the first call and kept until the process ends. The call below moves it back and shows
  // it again, since a test may have left it at 300,200. A test that hides or destroys its owner,
  // or needs another extended style, makes its own instead.
  static OwnerWindow owner;
  ::SetWindowPos(owner, nullptr, kOwnerAt.x, kOwnerAt.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
  return owner;
}

struct Ending {
  std::wstring text;
  TextEntryEnd how = TextEntryEnd::Closed;
};

// Keeps every ending rather than the last, so a test can tell one call from two or none. Tests
// declare it before the entry that points to it, so that it is destroyed after that entry.
struct Receiver : kit::ITextEntryReceiver {
  std::vector<Ending> endings;
  void OnTextEntryEnded(const std::wstring& text, TextEntryEnd how) override {
    endings.push_back(Ending{text, how});
  }
};

// Every message posted so far (the keys, the characters the loop makes of them, what handling
// them posts) has been handled.
void Settle() { ASSERT_TRUE(testsupport::SettlePosted()) << "the posted messages did not settle"; }

RECT ScreenRect(HWND window) {
  // Zeroed first, so that a window already gone gives an empty rectangle and not stray values.
  RECT rect{};
  ::GetWindowRect(window, &rect);
  return rect;
}

kit::TextEntryLook PlainLook(const RECT& control) {
  kit::TextEntryLook look;
  look.font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  // The text area is relative to the control, not to the owner: a control at 119,314,451,340 gives
  // 0,0,332,26. The font above is a stock object, which nobody has to delete.
  look.textArea = RECT{0, 0, control.right - control.left, control.bottom - control.top};
  return look;
}

// A key as the loop gets it from the keyboard: the key-down, and its character once translated.
void PressKey(HWND edit, WORD key) {
  // The scan code goes into bits 16 to 23 of lParam, above a repeat count of 1. The key-up also
  // sets bits 30 and 31, which say that the key was down before and is now being released.
  const UINT scan = ::MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
  ::PostMessageW(edit, WM_KEYDOWN, key, 1 | (static_cast<LPARAM>(scan) << 16));
  ::PostMessageW(edit, WM_KEYUP, key, 1 | (static_cast<LPARAM>(scan) << 16) | (3u << 30));
  // The character is posted only while the key-down is being handled, so it needs a further round
  // of settling. A timeout is recorded as a failure, but the ASSERT leaves only Settle itself: the
  // calling test runs on.
  Settle();
}

// Posts the characters with no key messages before them, one message for each UTF-16 unit. Pass
// WM_IME_CHAR to deliver them as an input method does.
void TypeCharacters(HWND edit, const std::wstring& text, UINT message = WM_CHAR) {
  for (wchar_t character : text) ::PostMessageW(edit, message, character, 1);
  Settle();
}

// An empty result also stands for a clipboard that could not be opened or holds no Unicode text.
// The data handle stays the clipboard's property, so it is unlocked here but not freed.
std::wstring ClipboardText() {
  std::wstring text;
  if (!::OpenClipboard(nullptr)) return text;
  if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(::GlobalLock(data))) {
      text = chars;
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  return text;
}

bool PutOnClipboard(const std::wstring& text) {
  if (!::OpenClipboard(nullptr)) return false;
  ::EmptyClipboard();
  // CF_UNICODETEXT ends at a null character, so that one is counted and copied too: three
  // characters take (3 + 1) * 2 = 8 bytes.
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  // Clipboard memory has to be allocated as moveable, which is why it is locked for the copy and
  // unlocked before it is handed over.
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
  bool put = false;
  if (memory != nullptr) {
    std::memcpy(::GlobalLock(memory), text.c_str(), bytes);
    ::GlobalUnlock(memory);
    put = ::SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    // Once SetClipboardData succeeds the system owns the memory, and freeing it here would pull it
    // from under the clipboard. Only a refused block is still ours to free.
    if (!put) ::GlobalFree(memory);
  }
  ::CloseClipboard();
  return put;
}

// ---- placement ------------------------------------------------------------------------------

TEST(TextEntryWindow, LiesExactlyOverTheControlAndFollowsItsOwner) {
  struct Case {
    const char* name;
    RECT control;
    bool multiLine;
  };
  const Case cases[] = {
      {"install path edit", RECT{119, 314, 451, 340}, false},
      {"uninstall remarks", RECT{40, 185, 440, 245}, true},
      {"at the origin", RECT{0, 0, 80, 20}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round moves the owner to 300,200 further down; asking for it again puts it back before
    // the next case is measured.
    OwnerWindow& owner = SharedOwner();
    ASSERT_NE(owner.GetHWND(), nullptr);
    Receiver receiver;
    CTextEntryWindow entry;
    CTextEntryWindow::Options options;
    options.multiLine = c.multiLine;
    ASSERT_TRUE(entry.Open(owner, c.control, L"text", PlainLook(c.control), options, &receiver));
    Settle();
    // For the first case the pop-up must cover 239,404 to 571,430: the owner's 120,90 added to
    // each corner of the control.
    const RECT placed = ScreenRect(entry.GetHWND());
    EXPECT_EQ(placed.left, kOwnerAt.x + c.control.left);
    EXPECT_EQ(placed.top, kOwnerAt.y + c.control.top);
    EXPECT_EQ(placed.right, kOwnerAt.x + c.control.right);
    EXPECT_EQ(placed.bottom, kOwnerAt.y + c.control.bottom);
    EXPECT_EQ(::GetWindow(entry.GetHWND(), GW_OWNER), owner.GetHWND());
    // The EDIT lies inside the pop-up, over the control.
    const RECT edit = ScreenRect(entry.GetEditWindow());
    // Only containment is checked here, because a single-line EDIT is lower than its control; its
    // exact place has a test of its own.
    EXPECT_GE(edit.left, placed.left);
    EXPECT_GE(edit.top, placed.top);
    EXPECT_LE(edit.right, placed.right);
    EXPECT_LE(edit.bottom, placed.bottom);
    EXPECT_EQ(::GetFocus(), entry.GetEditWindow());

    ::SetWindowPos(owner, nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Settle();
    const RECT moved = ScreenRect(entry.GetHWND());
    // The first case now lies at 300 + 119 = 419 and 200 + 314 = 514. The owner was moved without
    // being activated, so the focus stays in the EDIT and the move alone must not end the edit.
    EXPECT_EQ(moved.left, 300 + c.control.left);
    EXPECT_EQ(moved.top, 200 + c.control.top);
    EXPECT_TRUE(receiver.endings.empty());
  }
}

TEST(TextEntryWindow, SingleLineCentredVerticallyAsTheKitDrawsIt) {
  OwnerWindow& owner = SharedOwner();
  const RECT control{119, 314, 451, 340};
  kit::TextEntryLook look = PlainLook(control);
  CTextEntryWindow entry;
  ASSERT_TRUE(entry.Open(owner, control, L"C:\\x", look, {}, nullptr));
  RECT edit = ScreenRect(entry.GetEditWindow());
  ::MapWindowPoints(nullptr, entry.GetHWND(), reinterpret_cast<POINT*>(&edit), 2);
  // The rectangle is in the pop-up's client coordinates by now, both corners mapped as two points,
  // so top is the gap above the EDIT.
  const int height = edit.bottom - edit.top;
  EXPECT_GT(height, 0);
  EXPECT_LT(height, 26);
  // 26 is the control's height, 340 - 314. The halving rounds down: an EDIT 15 high leaves 11
  // pixels and must start at 5, one 16 high leaves 10 and starts at 5 as well.
  EXPECT_EQ(edit.top, (26 - height) / 2);
  EXPECT_EQ(edit.left, 0);
  EXPECT_EQ(edit.right, control.right - control.left);
}

// Needs an owner of its own, since the shared one is created without the topmost style.
TEST(TextEntryWindow, TopmostOwnerGivesATopmostPopup) {
  OwnerWindow owner(WS_EX_TOPMOST);
  const RECT control{10, 10, 110, 30};
  CTextEntryWindow entry;
  ASSERT_TRUE(entry.Open(owner, control, L"", PlainLook(control), {}, nullptr));
  EXPECT_NE(::GetWindowLongPtrW(entry.GetHWND(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
}

// ---- typing and the keys that end an edit ---------------------------------------------------

TEST(TextEntryWindow, KeysThatEndAnEditOrAreTyped) {
  // When `ends` is false, `how` is not looked at and `textAfter` is compared with the text of the
  // entry still open. When it is true, both are compared with what the receiver was told.
  struct Case {
    const char* name;
    bool multiLine;
    WORD key;
    bool ends;
    TextEntryEnd how;
    std::wstring textAfter;
  };
  const Case cases[] = {
      {"Enter ends a single line", false, VK_RETURN, true, TextEntryEnd::Enter, L"ab"},
      {"Escape ends a single line", false, VK_ESCAPE, true, TextEntryEnd::Escape, L"ab"},
      {"Tab leaves a single line", false, VK_TAB, true, TextEntryEnd::Tab, L"ab"},
      {"Enter is a new line in a multi-line", true, VK_RETURN, false, TextEntryEnd::Closed,
       L"ab\r\n"},
      {"Tab is typed in a multi-line", true, VK_TAB, false, TextEntryEnd::Closed, L"ab\t"},
      {"Escape ends a multi-line", true, VK_ESCAPE, true, TextEntryEnd::Escape, L"ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OwnerWindow& owner = SharedOwner();
    const RECT control{40, 185, 440, 245};
    Receiver receiver;
    CTextEntryWindow entry;
    CTextEntryWindow::Options options;
    options.multiLine = c.multiLine;
    ASSERT_TRUE(entry.Open(owner, control, L"", PlainLook(control), options, &receiver));
    // Taken while the entry is open, so that the window itself can be asked about after the edit
    // has ended.
    const HWND popup = entry.GetHWND();
    TypeCharacters(entry.GetEditWindow(), L"ab");
    PressKey(entry.GetEditWindow(), c.key);
    if (c.ends) {
      EXPECT_FALSE(entry.IsOpen());
      EXPECT_FALSE(::IsWindow(popup));
      // An ASSERT and not an EXPECT, because the lines below index the first ending, which must
      // exist.
      ASSERT_EQ(receiver.endings.size(), 1u);
      EXPECT_EQ(receiver.endings[0].how, c.how);
      EXPECT_EQ(receiver.endings[0].text, c.textAfter);
    } else {
      EXPECT_TRUE(entry.IsOpen());
      EXPECT_TRUE(receiver.endings.empty());
      EXPECT_EQ(entry.GetText(), c.textAfter);
    }
  }
}

TEST(TextEntryWindow, TypedAndImeCharactersReachTheEdit) {
  OwnerWindow& owner = SharedOwner();
  const RECT control{119, 314, 451, 340};
  Receiver receiver;
  CTextEntryWindow entry;
  ASSERT_TRUE(entry.Open(owner, control, L"D:\\", PlainLook(control), {}, &receiver));
  // Opened by keyboard: the whole text is selected, so typing replaces it.
  TypeCharacters(entry.GetEditWindow(), L"E:\\");
  TypeCharacters(entry.GetEditWindow(), L"输入法", WM_IME_CHAR);
  EXPECT_EQ(entry.GetText(), L"E:\\输入法");
  PressKey(entry.GetEditWindow(), VK_RETURN);
  ASSERT_EQ(receiver.endings.size(), 1u);
  EXPECT_EQ(receiver.endings[0].text, L"E:\\输入法");
}

// Goes through the system's input queue instead of posting to the EDIT, so the keys reach
// whichever window has the focus. That is why the foreground and the focus are set first; the
// marker key of SettleInput depends on the focus too.
TEST(TextEntryWindow, RealKeyboardInputIsTyped) {
  OwnerWindow& owner = SharedOwner();
  const RECT control{119, 314, 451, 340};
  CTextEntryWindow entry;
  ASSERT_TRUE(entry.Open(owner, control, L"", PlainLook(control), {}, nullptr));
  ::SetForegroundWindow(entry.GetHWND());
  ::SetFocus(entry.GetEditWindow());
  Settle();
  std::vector<INPUT> inputs;
  // The virtual key of a letter or digit is its upper-case ASCII code. With no Shift sent the
  // letters come out small: v, then z, which Backspace removes, then 7, leaving v7.
  for (WORD key : {WORD{'V'}, WORD{'Z'}, WORD{VK_BACK}, WORD{'7'}}) {
    INPUT down{};
    down.type = INPUT_KEYBOARD;
    down.ki.wVk = key;
    INPUT up = down;
    up.ki.dwFlags = KEYEVENTF_KEYUP;
    inputs.push_back(down);
    inputs.push_back(up);
  }
  // SendInput returns how many events it inserted; anything under the eight built here means that
  // some input was refused.
  ASSERT_EQ(::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)),
            inputs.size());
  ASSERT_TRUE(testsupport::SettleInput()) << "the keys did not arrive";
  EXPECT_EQ(entry.GetText(), L"v7");
}

// ---- other ways an edit ends ----------------------------------------------------------------

TEST(TextEntryWindow, EndsWhenFocusGoesOrTheOwnerIsHidden) {
  struct Case {
    const char* name;
    void (*act)(HWND owner);
  };
  const Case cases[] = {
      {"focus to the owner", [](HWND owner) { ::SetFocus(owner); }},
      {"owner hidden", [](HWND owner) { ::ShowWindow(owner, SW_HIDE); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh owner for each case, since one of them hides it.
    OwnerWindow owner;
    const RECT control{10, 10, 200, 30};
    Receiver receiver;
    CTextEntryWindow entry;
    ASSERT_TRUE(entry.Open(owner, control, L"kept", PlainLook(control), {}, &receiver));
    // The whole opening text is selected, so this replaces "kept". An ending with "!" therefore
    // proves that the typed text is reported and not the text given to Open.
    TypeCharacters(entry.GetEditWindow(), L"!");
    c.act(owner);
    Settle();
    EXPECT_FALSE(entry.IsOpen());
    ASSERT_EQ(receiver.endings.size(), 1u);
    // Hiding the owner counts as losing the focus too; Closed is what the receiver gets when the
    // owner is destroyed.
    EXPECT_EQ(receiver.endings[0].how, TextEntryEnd::FocusLost);
    EXPECT_EQ(receiver.endings[0].text, L"!");
  }
}

TEST(TextEntryWindow, OwnerDestroyedDuringAnEditLeavesNothingBehind) {
  Receiver receiver;
  // Declared outside the block below, so that it outlives the owner and can be questioned after
  // the owner's window is gone.
  CTextEntryWindow entry;
  HWND popup = nullptr;
  HWND edit = nullptr;
  {
    OwnerWindow owner;
    const RECT control{10, 10, 200, 30};
    ASSERT_TRUE(entry.Open(owner, control, L"last words", PlainLook(control), {}, &receiver));
    popup = entry.GetHWND();
    edit = entry.GetEditWindow();
  }
  Settle();
  EXPECT_FALSE(::IsWindow(popup));
  EXPECT_FALSE(::IsWindow(edit));
  EXPECT_FALSE(entry.IsOpen());
  EXPECT_EQ(entry.GetOwnerWindow(), nullptr);
  ASSERT_EQ(receiver.endings.size(), 1u);
  EXPECT_EQ(receiver.endings[0].how, TextEntryEnd::Closed);
  // The text has to be read before the EDIT is destroyed with its owner; afterwards there is no
  // window left to read it from.
  EXPECT_EQ(receiver.endings[0].text, L"last words");
  // Nothing of the gone window is used again.
  entry.End(TextEntryEnd::Enter);
  entry.SetText(L"x");
  // A closed entry ignores End and SetText and gives an empty text, and the receiver is not told a
  // second time.
  EXPECT_EQ(entry.GetText(), L"");
  EXPECT_EQ(receiver.endings.size(), 1u);
  // And the same object opens again over a new owner.
  OwnerWindow next;
  // The entry is still open when the test returns. `next` is destroyed first, then the entry, then
  // the receiver, so whatever is reported on the way out still finds its receiver.
  const RECT control{5, 5, 50, 25};
  EXPECT_TRUE(entry.Open(next, control, L"again", PlainLook(control), {}, &receiver));
}

TEST(TextEntryWindow, ReleasedDuringAnEditTakesItsPopupAndTellsNoOne) {
  OwnerWindow& owner = SharedOwner();
  Receiver receiver;
  HWND popup = nullptr;
  {
    CTextEntryWindow entry;
    const RECT control{10, 10, 200, 30};
    ASSERT_TRUE(entry.Open(owner, control, L"x", PlainLook(control), {}, &receiver));
    popup = entry.GetHWND();
  }
  EXPECT_FALSE(::IsWindow(popup));
  // Destroying the object is not an ending: the pop-up goes at once, without waiting for messages,
  // and the receiver hears nothing.
  EXPECT_TRUE(receiver.endings.empty());
  // The owner's subclass went with the pop-up: moving the owner touches no released object.
  ::SetWindowPos(owner, nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Settle();
  EXPECT_TRUE(::IsWindow(owner));
}

// The entry is destroyed inside its own callback, while the key-down that ended the edit is still
// being handled. This holds only as long as the entry touches none of its members after telling
// the receiver.
TEST(TextEntryWindow, ReceiverMayReleaseTheEntryWhenTold) {
  OwnerWindow& owner = SharedOwner();
  struct Releasing : kit::ITextEntryReceiver {
    std::unique_ptr<CTextEntryWindow> entry;
    std::wstring text;
    void OnTextEntryEnded(const std::wstring& t, TextEntryEnd) override {
      // Copied before the reset, because `t` is a reference and its string need not outlive the
      // entry.
      text = t;
      entry.reset();
    }
  } receiver;
  receiver.entry = std::make_unique<CTextEntryWindow>();
  const RECT control{10, 10, 200, 30};
  ASSERT_TRUE(receiver.entry->Open(owner, control, L"bye", PlainLook(control), {}, &receiver));
  PressKey(receiver.entry->GetEditWindow(), VK_RETURN);
  EXPECT_EQ(receiver.entry, nullptr);
  EXPECT_EQ(receiver.text, L"bye");
}

// ---- limit, clipboard, caret ----------------------------------------------------------------

TEST(TextEntryWindow, HoldsAtMostTheLimit) {
  OwnerWindow& owner = SharedOwner();
  const RECT control{40, 185, 440, 245};
  CTextEntryWindow entry;
  CTextEntryWindow::Options options;
  options.multiLine = true;
  options.maxCharacters = kit::CRichEditUI::kMaxCharacters;
  // Longer than the limit, so Open has to cut it: of 40000 characters 32767 remain.
  const std::wstring tooLong(40000, L'字');
  ASSERT_TRUE(entry.Open(owner, control, tooLong, PlainLook(control), options, nullptr));
  EXPECT_EQ(entry.GetText().size(), 32767u);
  ::SendMessageW(entry.GetEditWindow(), EM_SETSEL, 32767, 32767);
  TypeCharacters(entry.GetEditWindow(), L"x");
  // The caret was put at the end with nothing selected, so the x would have to be added, and a
  // full EDIT refuses it. Over a selection it would have replaced text and shown nothing about the
  // limit.
  EXPECT_EQ(entry.GetText().size(), 32767u);
  // One below the limit still takes one more.
  entry.SetText(std::wstring(32766, L'a'));
  ::SendMessageW(entry.GetEditWindow(), EM_SETSEL, 32766, 32766);
  TypeCharacters(entry.GetEditWindow(), L"yz");
  // The y makes 32767 characters and is taken; the z would be one too many and is dropped.
  EXPECT_EQ(entry.GetText(), std::wstring(32766, L'a') + L"y");
}

TEST(TextEntryWindow, CopyAndPasteThroughTheClipboard) {
  OwnerWindow& owner = SharedOwner();
  const RECT control{119, 314, 451, 340};
  CTextEntryWindow entry;
  ASSERT_TRUE(entry.Open(owner, control, L"C:\\Program Files\\vantrime", PlainLook(control), {},
                         nullptr));
  const HWND edit = entry.GetEditWindow();
  ::SendMessageW(edit, EM_SETSEL, 3, 16);
  ::SendMessageW(edit, WM_COPY, 0, 0);
  // Positions count from 0: "C:\" takes 0 to 2, so 3 to 16 is the 13 characters of "Program
  // Files". The later selection from 17 to 25 is the last folder name, without the backslash
  // before it.
  EXPECT_EQ(ClipboardText(), L"Program Files");
  ASSERT_TRUE(PutOnClipboard(L"输入法"));
  ::SendMessageW(edit, EM_SETSEL, 17, 25);
  ::SendMessageW(edit, WM_PASTE, 0, 0);
  EXPECT_EQ(entry.GetText(), L"C:\\Program Files\\输入法");
}

TEST(TextEntryWindow, CaretAtTheClickOrTheWholeTextSelected) {
  OwnerWindow& owner = SharedOwner();
  const RECT control{10, 10, 300, 36};
  struct Case {
    const char* name;
    bool click;
    int clickX;  // in the control
    DWORD selectionStart;
    DWORD selectionEnd;
  };
  const Case cases[] = {
      {"keyboard: all selected", false, 0, 0, 6},
      {"click past the end", true, 280, 6, 6},
      {"click at the start", true, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTextEntryWindow entry;
    // Open takes the click in screen coordinates. For clickX 280 that is 120 + 10 + 280 = 410, and
    // 90 + 10 + 13 = 113 lies halfway down the 26-pixel control. A null pointer instead of a click
    // means opened by keyboard.
    POINT click{kOwnerAt.x + control.left + c.clickX, kOwnerAt.y + control.top + 13};
    ASSERT_TRUE(entry.Open(owner, control, L"abcdef", PlainLook(control), {}, nullptr,
                           c.click ? &click : nullptr));
    DWORD start = 0;
    DWORD end = 0;
    ::SendMessageW(entry.GetEditWindow(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                   reinterpret_cast<LPARAM>(&end));
    // An empty selection is the caret: 6,6 is behind the last of the six letters, 0,0 before the
    // first, while 0,6 is the whole text.
    EXPECT_EQ(start, c.selectionStart);
    EXPECT_EQ(end, c.selectionEnd);
  }
}

TEST(TextEntryWindow, OpensOnceAndOverLiveOwnersOnly) {
  OwnerWindow& owner = SharedOwner();
  const RECT control{10, 10, 200, 30};
  CTextEntryWindow entry;
  EXPECT_FALSE(entry.Open(nullptr, control, L"", PlainLook(control), {}, nullptr));
  HWND gone = nullptr;
  {
    OwnerWindow shortLived;
    // The handle outlives its window here, which gives Open a value that is not null and yet names
    // no window.
    gone = shortLived.GetHWND();
  }
  EXPECT_FALSE(entry.Open(gone, control, L"", PlainLook(control), {}, nullptr));
  // The two refusals above must leave the entry fit to open.
  ASSERT_TRUE(entry.Open(owner, control, L"", PlainLook(control), {}, nullptr));
  const HWND first = entry.GetHWND();
  EXPECT_FALSE(entry.Open(owner, control, L"", PlainLook(control), {}, nullptr));
  // Refusing a second Open must leave the running edit and its window alone.
  EXPECT_EQ(entry.GetHWND(), first);
}

// ---- the combo's list window ----------------------------------------------------------------

TEST(ComboListWindow, SizedAndPlacedUnderTheCombo) {
  struct Case {
    const char* name;
    SIZE size;
  };
  const Case cases[] = {
      {"dropboxsize 0,0: height 0", SIZE{366, 0}},
      {"a real list", SIZE{366, 120}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OwnerWindow& owner = SharedOwner();
    // The same rectangle that the Combo of the control tests covers: 366 wide, from 310 to 344.
    const RECT combo{114, 310, 480, 344};
    CComboListWindow list;
    ASSERT_TRUE(list.Open(owner, combo, c.size));
    const RECT placed = ScreenRect(list.GetHWND());
    EXPECT_EQ(placed.left, kOwnerAt.x + combo.left);
    // The list hangs from the combo's bottom edge, at 90 + 344 = 434, with no gap and no overlap.
    EXPECT_EQ(placed.top, kOwnerAt.y + combo.bottom);
    EXPECT_EQ(placed.right - placed.left, c.size.cx);
    // A height of 0 must stay 0 and not be replaced by a default or a minimum. Such a window still
    // counts as visible, because IsWindowVisible looks at the style and not at the area.
    EXPECT_EQ(placed.bottom - placed.top, c.size.cy);
    EXPECT_EQ(::GetWindow(list.GetHWND(), GW_OWNER), owner.GetHWND());
    EXPECT_TRUE(::IsWindowVisible(list.GetHWND()));
  }
}

TEST(ComboListWindow, GoesOnEscapeOnDeactivationAndWithItsOwner) {
  struct Case {
    const char* name;
    // The owner is passed as the pointer that holds it, so that a case can destroy it and not only
    // send it messages.
    void (*act)(CComboListWindow& list, std::unique_ptr<OwnerWindow>& owner);
  };
  const Case cases[] = {
      {"Escape",
       [](CComboListWindow& list, std::unique_ptr<OwnerWindow>&) {
         PressKey(list.GetHWND(), VK_ESCAPE);
       }},
      {"owner activated",
       [](CComboListWindow&, std::unique_ptr<OwnerWindow>& owner) {
         ::SetActiveWindow(owner->GetHWND());
       }},
      {"owner destroyed", [](CComboListWindow&, std::unique_ptr<OwnerWindow>& owner) {
         owner.reset();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto owner = std::make_unique<OwnerWindow>();
    CComboListWindow list;
    ASSERT_TRUE(list.Open(owner->GetHWND(), RECT{10, 10, 100, 30}, SIZE{90, 60}));
    const HWND window = list.GetHWND();
    c.act(list, owner);
    Settle();
    EXPECT_FALSE(list.IsOpen());
    EXPECT_FALSE(::IsWindow(window));
  }
}

// ---- the controls in a live manager ---------------------------------------------------------

struct Notes : kit::INotifyUI {
  std::vector<std::wstring> types;
  // Runs parallel to `types`: whether the combo's list was open at the moment the note of the same
  // index arrived, which can no longer be told after the call.
  std::vector<bool> listOpenAtNote;
  const kit::CComboUI* combo = nullptr;
  void Notify(kit::TNotifyUI& msg) override {
    types.push_back(msg.sType);
    listOpenAtNote.push_back(combo != nullptr && combo->GetListWindow().IsOpen());
  }
};

// The numbers match the rectangles used directly in the tests above: the combo covers 114,310 to
// 480,344, the edit 119,314 to 451,340 within it, and the rich edit 40,185 to 440,245.
const char kControls[] =
    "<VerticalLayout><Container>"
    "<Combo name=\"com\" float=\"true\" pos=\"114,310,0,0\" width=\"366\" height=\"34\" "
    "dropboxsize=\"0,0\" />"
    "<Edit name=\"edt\" float=\"true\" pos=\"119,314,0,0\" width=\"332\" height=\"26\" "
    "font=\"0\" text=\"C:\\vantrime\" />"
    "<RichEdit name=\"rich\" float=\"true\" pos=\"40,185,0,0\" width=\"400\" height=\"60\" "
    "bkcolor=\"#FFFFFFFF\" textcolor=\"#FF808080\" text=\"请输入\" />"
    "</Container></VerticalLayout>";

TEST(TextEntryControls, EditAndRichEditOpenOverThemselvesAndTakeTheTextBack) {
  OwnerWindow& owner = SharedOwner();
  kitfixture::Built built(kitfixture::Window(520, 391, kControls));
  ASSERT_TRUE(built.ok);
  built.manager.Init(owner);
  // The cast goes by the name in the markup and is not checked at run time, so the element under
  // that name has to be of this type. A null result stays null through the cast and is caught
  // below.
  auto* edit = static_cast<kit::CEditUI*>(built.Find(L"edt"));
  auto* rich = static_cast<kit::CRichEditUI*>(built.Find(L"rich"));
  ASSERT_NE(edit, nullptr);
  ASSERT_NE(rich, nullptr);

  ASSERT_TRUE(edit->BeginEdit());
  const RECT placed = ScreenRect(edit->GetEntryWindow().GetHWND());
  EXPECT_EQ(placed.left, kOwnerAt.x + 119);
  EXPECT_EQ(placed.top, kOwnerAt.y + 314);
  EXPECT_EQ(placed.right - placed.left, 332);
  TypeCharacters(edit->GetEntryWindow().GetEditWindow(), L"D:\\输入法");
  // Read while the edit is open, as the install checks would.
  EXPECT_EQ(edit->GetText(), L"D:\\输入法");
  PressKey(edit->GetEntryWindow().GetEditWindow(), VK_RETURN);
  EXPECT_FALSE(edit->IsEditing());
  EXPECT_EQ(edit->GetText(), L"D:\\输入法");

  // The multi-line entry keeps Tab and Enter, starts from its ordinary text, and clicking the
  // single line ends it.
  ASSERT_TRUE(rich->BeginEdit());
  const HWND richEdit = rich->GetEntryWindow().GetEditWindow();
  ::SendMessageW(richEdit, EM_SETSEL, 3, 3);
  // The caret was first set behind the three characters, so the tab is appended; with the text
  // still selected it would have replaced it.
  TypeCharacters(richEdit, L"\t");
  PressKey(richEdit, VK_RETURN);
  EXPECT_TRUE(rich->IsEditing());
  EXPECT_EQ(rich->GetText(), L"请输入\t\r\n");
  // Opening the second entry takes the focus from the first, which ends by that alone and keeps
  // its text.
  ASSERT_TRUE(edit->BeginEdit());
  Settle();
  EXPECT_FALSE(rich->IsEditing());
  EXPECT_EQ(rich->GetText(), L"请输入\t\r\n");
  // Hiding the control being edited ends the edit.
  edit->SetVisible(false);
  // No messages are run in between: hiding the control has to end the edit before SetVisible
  // returns.
  EXPECT_FALSE(edit->IsEditing());
}

TEST(TextEntryControls, TextIsDrawnByTheKitExceptWhileEdited) {
  OwnerWindow& owner = SharedOwner();
  kitfixture::Built built(kitfixture::Window(520, 391, kControls));
  ASSERT_TRUE(built.ok);
  built.manager.Init(owner);
  auto* rich = static_cast<kit::CRichEditUI*>(built.Find(L"rich"));
  const core::PixelRect area{40, 185, 440, 245};
  // Counts every pixel that is not pure white, with the alpha byte masked off. The control's
  // background is white, so what is left is text, including its softened edges.
  auto grey = [](std::uint32_t pixel) { return (pixel & 0xFFFFFF) != 0xFFFFFF; };
  built.Render();
  EXPECT_GT(kitfixture::CountWhere(built.surface, area, grey), 0);
  ASSERT_TRUE(rich->BeginEdit());
  built.Render();
  // While the edit is open the pop-up shows the text. If the kit drew it as well, it would lie
  // twice over the same place, so the surface must be plain white there.
  EXPECT_EQ(kitfixture::CountWhere(built.surface, area, grey), 0);
  rich->EndEdit();
  Settle();
  built.Render();
  EXPECT_GT(kitfixture::CountWhere(built.surface, area, grey), 0);
}

TEST(TextEntryControls, ComboOpensAZeroHeightListAndSendsDropdown) {
  OwnerWindow& owner = SharedOwner();
  kitfixture::Built built(kitfixture::Window(520, 391, kControls));
  ASSERT_TRUE(built.ok);
  built.manager.Init(owner);
  auto* combo = static_cast<kit::CComboUI*>(built.Find(L"com"));
  ASSERT_NE(combo, nullptr);
  Notes notes;
  notes.combo = combo;
  built.manager.AddNotifier(&notes);
  combo->Activate();
  // Read straight after Activate with no messages run, so the note has to be sent within the call,
  // and exactly once.
  ASSERT_EQ(notes.types, std::vector<std::wstring>{L"dropdown"});
  // The list is opened before the note goes out, so a handler of "dropdown" already finds its
  // window.
  EXPECT_TRUE(notes.listOpenAtNote[0]);
  const RECT list = ScreenRect(combo->GetListWindow().GetHWND());
  EXPECT_EQ(list.bottom - list.top, 0);
  // The markup asks for a list of 0,0, so the width comes from the combo's 366 while the height
  // stays 0.
  EXPECT_EQ(list.right - list.left, 366);
  EXPECT_EQ(list.top, kOwnerAt.y + 344);
  // A second activation replaces the list and sends again.
  const HWND first = combo->GetListWindow().GetHWND();
  combo->Activate();
  EXPECT_EQ(notes.types.size(), 2u);
  EXPECT_FALSE(::IsWindow(first));
  combo->SetVisible(false);
  // As with an edit, hiding the control takes its window along at once.
  EXPECT_FALSE(combo->GetListWindow().IsOpen());
}

}  // namespace
