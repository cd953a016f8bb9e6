// The Win32 window wrapper of the kit:
//  - CWindowWnd: class registration, creation with the object bound to its window, centring,
//    showing, the modal run, closing with a code, sending messages
//  - the module instance the kit registers its classes and reads its resources with
//  - the pre-translate hook the modal run and the message loop give every message to
#pragma once

#include <windows.h>

namespace kit {

// The module whose resources and window classes the kit uses; the process image until the host
// module hands over its own.
HINSTANCE ModuleInstance();
void SetModuleInstance(HINSTANCE instance);

// Offers a message to the pre-translate filters of the kit's live windows; true when one of them
// consumed it (then it is neither translated nor dispatched).
using PreTranslateHook = bool (*)(MSG* message);
void SetPreTranslateHook(PreTranslateHook hook);
bool PreTranslate(MSG* message);

}  // namespace kit

class CWindowWnd {
 public:
  CWindowWnd() = default;
  CWindowWnd(const CWindowWnd&) = delete;
  CWindowWnd& operator=(const CWindowWnd&) = delete;
  // Destroys a window that still exists, so that no message reaches a released object.
  virtual ~CWindowWnd();

  HWND GetHWND() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }

  bool RegisterWindowClass();
  HWND Create(HWND owner, LPCWSTR title, DWORD style, DWORD extendedStyle,
              int x = CW_USEDEFAULT, int y = CW_USEDEFAULT, int width = CW_USEDEFAULT,
              int height = CW_USEDEFAULT, HMENU menu = nullptr);
  void CenterWindow();
  void ShowWindow(bool show = true, bool takeFocus = true);
  // Runs the window modally over its owner; the wParam of the WM_CLOSE that ended it, else 0.
  UINT ShowModal();
  void Close(UINT code = IDOK);
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  LRESULT PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

 protected:
  virtual LPCWSTR GetWindowClassName() const = 0;
  virtual UINT GetClassStyle() const { return CS_DBLCLKS; }
  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  virtual void OnFinalMessage(HWND window);

  HWND m_hWnd = nullptr;

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                          LPARAM lParam);
};
