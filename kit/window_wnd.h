// The Win32 window wrapper of the kit and the message runs every window goes through:
//  - the module instance the kit registers its classes and reads its resources with
//  - pre-translate filters: who sees a window's messages before they are translated
//  - CWindowWnd: class registration, creation with the object bound to its window, centring,
//    showing, the modal run, closing with a code, sending messages
#pragma once

#include <windows.h>

#include <cstddef>

// The message runs (RunMessages, MessageLoop) that offer messages to the filters below.
#include "kit/message_run.h"

namespace kit {

// --- module instance

// The module whose resources and window classes the kit uses; the process image until the host
// module hands over its own.
HINSTANCE ModuleInstance();
void SetModuleInstance(HINSTANCE instance);

// --- pre-translate filters

// Sees every message taken from the queue for one window or any of its child windows, before
// the message is translated; the paint manager of each live window is one.
class IPreTranslateFilter {
 public:
  // True when the message is used up: it is then neither translated nor dispatched.
  virtual bool PreTranslateMessage(const MSG& message) = 0;

 protected:
  ~IPreTranslateFilter() = default;
};

// Live windows at once with a filter: the two main windows, a message box, and the pop-ups of
// the controls being edited, with room to spare.
inline constexpr std::size_t kMaxPreTranslateFilters = 32;

// A filter watches one window; adding it again moves it to the new window. False when all
// places are taken.
bool AddPreTranslateFilter(HWND window, IPreTranslateFilter* filter);
// Safe to call from inside a filter while a message is being offered.
void RemovePreTranslateFilter(IPreTranslateFilter* filter);
// Offers the message to the filters of its window and of that window's parents, in the order
// they were added, until one uses it up; true when one did.
bool OfferToPreTranslateFilters(const MSG& message);

// --- window wrapper

class CWindowWnd {
 public:
  CWindowWnd() = default;
  CWindowWnd(const CWindowWnd&) = delete;
  CWindowWnd& operator=(const CWindowWnd&) = delete;
  // Destroys a window that still exists, so that no message reaches a released object.
  virtual ~CWindowWnd();

  HWND GetHWND() const { return window_; }
  operator HWND() const { return window_; }

  // Registers the class of GetWindowClassName; a class of that name already there is fine.
  bool RegisterWindowClass();
  // The new window, or null when it could not be created (or destroyed itself while created).
  HWND Create(HWND owner, LPCWSTR title, DWORD style, DWORD extendedStyle,
              int x = CW_USEDEFAULT, int y = CW_USEDEFAULT, int width = CW_USEDEFAULT,
              int height = CW_USEDEFAULT, HMENU menu = nullptr);
  // Over the owner, or over the work area when there is no owner on the screen; moved back
  // inside the work area where it sticks out. For top-level windows.
  void CenterWindow();
  void ShowWindow(bool show = true, bool takeFocus = true);
  // Runs the window modally over its owner until it is gone or a quit message arrives; answers
  // the wParam of the last WM_CLOSE posted to it, else 0. A quit message is posted again for
  // the caller's own loop.
  UINT ShowModal();
  // Posts WM_CLOSE with the code, so that a modal run answers it.
  void Close(UINT code = IDOK);
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  bool PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

 protected:
  virtual LPCWSTR GetWindowClassName() const = 0;
  virtual UINT GetClassStyle() const { return CS_DBLCLKS; }
  // Every message of the bound window, WM_NCCREATE to WM_NCDESTROY.
  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // After WM_NCDESTROY, once the window is unbound; the object is not deleted.
  virtual void OnFinalMessage(HWND window);

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                          LPARAM lParam);

  HWND window_ = nullptr;
};

}  // namespace kit
