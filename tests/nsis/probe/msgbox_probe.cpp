// A test-only plug-in that opens the module's message box from a real installer. It is never
// shipped and is not part of VoVavizo.dll's export table.
//  - Show: the message box, modally over the installer's own window
//  - ShowOverSkin: the same over a window built from the install window's layout (the demo)
//  - DllMain: the module instance the kit reads the skin package from
#include <windows.h>

#include <memory>

#include "kit/control.h"
#include "kit/window_wnd.h"
#include "plugin/frame.h"
#include "tests/layout_window.h"
#include "ui/comm_message_box.h"

namespace {

// The message box's text, as long as the callers' longest.
constexpr std::size_t kTextCapacity = 1024;
// The module passes this style to every window it creates.
constexpr DWORD kWindowStyle = 0x96C80000;

void RecordFrame(int stringSize, stack_t** stackTop) {
  g_stringsize = stringSize;
  g_stacktop = stackTop;
}

// Runs one box over `owner` in the module's calling order; the box window is gone on return.
UINT RunBox(HWND owner, int mode, bool okQuits, const wchar_t* text) {
  ui::CCommMessageBox box;
  if (box.Create(owner, L"", kWindowStyle, 0) == nullptr) return 0;
  box.CenterWindow();
  box.SetButtonMode(mode);
  if (mode == ui::kButtonModeOkCancel) box.m_bOkQuits = okQuits;
  if (kit::CControlUI* info = box.GetPaintManager().FindControl(L"lbTipInfo")) info->SetText(text);
  const UINT result = box.ShowModal();
  // After a quit request the window still exists; it must go before the object does.
  if (::IsWindow(box.GetHWND())) ::DestroyWindow(box.GetHWND());
  return result;
}

// Stack: mode, okQuits (0/1), text; pushes the result.
void PopBoxArguments(int* mode, bool* okQuits, wchar_t (&text)[kTextCapacity]) {
  *mode = popint();
  *okQuits = popint() != 0;
  PopStringInto(text);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_hInstance = instance;
    kit::SetModuleInstance(instance);
  }
  return TRUE;
}

PLUGIN_EXPORT(Show) {
  RecordFrame(stringSize, stackTop);
  int mode = 0;
  bool okQuits = false;
  wchar_t text[kTextCapacity] = {};
  PopBoxArguments(&mode, &okQuits, text);
  pushint(static_cast<int>(RunBox(parentWindow, mode, okQuits, text)));
}

// The install window's layout in a window of its own, hidden installer behind it, and the box
// over that; the layout window is destroyed when the box has ended.
PLUGIN_EXPORT(ShowOverSkin) {
  RecordFrame(stringSize, stackTop);
  int mode = 0;
  bool okQuits = false;
  wchar_t text[kTextCapacity] = {};
  PopBoxArguments(&mode, &okQuits, text);
  testwindows::LayoutWindow skinned(L"VoVavizoProbeSkin", L"InputSettingInst.xml");
  if (skinned.Create(nullptr, L"安装程序", kWindowStyle, 0) == nullptr) {
    pushint(0);
    return;
  }
  skinned.CenterWindow();
  skinned.ShowWindow(true, true);
  const UINT result = RunBox(skinned.GetHWND(), mode, okQuits, text);
  ::DestroyWindow(skinned.GetHWND());
  pushint(static_cast<int>(result));
}
