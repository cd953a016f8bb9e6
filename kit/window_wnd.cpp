// CWindowWnd and the module-wide hooks it relies on:
//  - module instance and pre-translate hook
//  - class registration, creation, binding and unbinding in the window procedure
//  - centring, showing, closing, sending
//  - the modal run
#include "kit/window_wnd.h"

namespace kit {
namespace {

HINSTANCE g_moduleInstance = nullptr;
PreTranslateHook g_preTranslateHook = nullptr;

}  // namespace

HINSTANCE ModuleInstance() {
  return g_moduleInstance != nullptr ? g_moduleInstance : ::GetModuleHandleW(nullptr);
}

void SetModuleInstance(HINSTANCE instance) { g_moduleInstance = instance; }

void SetPreTranslateHook(PreTranslateHook hook) { g_preTranslateHook = hook; }

bool PreTranslate(MSG* message) {
  return g_preTranslateHook != nullptr && g_preTranslateHook(message);
}

}  // namespace kit

// ---- registration, creation, binding --------------------------------------------------------

CWindowWnd::~CWindowWnd() {
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) {
    ::DestroyWindow(m_hWnd);
  }
}

bool CWindowWnd::RegisterWindowClass() {
  WNDCLASSW windowClass = {};
  windowClass.style = GetClassStyle();
  windowClass.lpfnWndProc = &CWindowWnd::WindowProcedure;
  windowClass.hInstance = kit::ModuleInstance();
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = nullptr;
  windowClass.lpszClassName = GetWindowClassName();
  if (::RegisterClassW(&windowClass) != 0) {
    return true;
  }
  return ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND CWindowWnd::Create(HWND owner, LPCWSTR title, DWORD style, DWORD extendedStyle, int x, int y,
                        int width, int height, HMENU menu) {
  if (!RegisterWindowClass()) {
    return nullptr;
  }
  // The window procedure binds m_hWnd at WM_NCCREATE, before CreateWindowExW returns.
  ::CreateWindowExW(extendedStyle, GetWindowClassName(), title, style, x, y, width, height,
                    owner, menu, kit::ModuleInstance(), this);
  return m_hWnd;
}

LRESULT CALLBACK CWindowWnd::WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
  CWindowWnd* self = nullptr;
  if (message == WM_NCCREATE) {
    const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    self = static_cast<CWindowWnd*>(creation->lpCreateParams);
    self->m_hWnd = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  } else {
    self = reinterpret_cast<CWindowWnd*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  }
  if (self == nullptr) {
    return ::DefWindowProcW(window, message, wParam, lParam);
  }
  if (message == WM_NCDESTROY) {
    const LRESULT result = self->HandleMessage(message, wParam, lParam);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->m_hWnd = nullptr;
    self->OnFinalMessage(window);
    return result;
  }
  return self->HandleMessage(message, wParam, lParam);
}

LRESULT CWindowWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

void CWindowWnd::OnFinalMessage(HWND /*window*/) {}

// ---- placement, showing, closing ------------------------------------------------------------

void CWindowWnd::CenterWindow() {
  if (m_hWnd == nullptr) {
    return;
  }
  RECT window = {};
  ::GetWindowRect(m_hWnd, &window);
  const int width = window.right - window.left;
  const int height = window.bottom - window.top;

  const HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof(monitor);
  ::GetMonitorInfoW(::MonitorFromWindow(owner != nullptr ? owner : m_hWnd,
                                        MONITOR_DEFAULTTONEAREST),
                    &monitor);
  const RECT work = monitor.rcWork;
  RECT centreOver = work;
  if (owner != nullptr) {
    ::GetWindowRect(owner, &centreOver);
  }
  int left = (centreOver.left + centreOver.right - width) / 2;
  int top = (centreOver.top + centreOver.bottom - height) / 2;
  // Back inside the work area; the top-left edge wins for a window larger than the area.
  if (left + width > work.right) left = work.right - width;
  if (top + height > work.bottom) top = work.bottom - height;
  if (left < work.left) left = work.left;
  if (top < work.top) top = work.top;
  ::SetWindowPos(m_hWnd, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWindowWnd::ShowWindow(bool show, bool takeFocus) {
  if (m_hWnd == nullptr) {
    return;
  }
  ::ShowWindow(m_hWnd, show ? (takeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE) : SW_HIDE);
}

void CWindowWnd::Close(UINT code) {
  if (m_hWnd != nullptr) {
    ::PostMessageW(m_hWnd, WM_CLOSE, static_cast<WPARAM>(code), 0);
  }
}

LRESULT CWindowWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

LRESULT CWindowWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::PostMessageW(m_hWnd, message, wParam, lParam);
}

// ---- the modal run --------------------------------------------------------------------------

UINT CWindowWnd::ShowModal() {
  if (m_hWnd == nullptr) {
    return 0;
  }
  const HWND window = m_hWnd;
  const HWND owner = ::GetWindow(window, GW_OWNER);
  ::ShowWindow(window, SW_SHOWNORMAL);
  if (owner != nullptr) {
    ::EnableWindow(owner, FALSE);
  }
  UINT result = 0;
  bool endedOnQuit = false;
  WPARAM quitCode = 0;
  MSG message = {};
  while (::IsWindow(window)) {
    const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      endedOnQuit = true;
      quitCode = message.wParam;
      break;
    }
    if (got == -1) {
      break;
    }
    if (message.message == WM_CLOSE && message.hwnd == window) {
      result = static_cast<UINT>(message.wParam);
      // Re-enabled before the window goes, so activation returns to the owner and not to
      // another program.
      if (owner != nullptr) {
        ::EnableWindow(owner, TRUE);
        ::SetFocus(owner);
      }
    }
    if (!kit::PreTranslate(&message)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
  if (owner != nullptr) {
    ::EnableWindow(owner, TRUE);
    ::SetFocus(owner);
  }
  if (endedOnQuit) {
    ::PostQuitMessage(static_cast<int>(quitCode));
  }
  return result;
}
