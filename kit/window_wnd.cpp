// CWindowWnd and the module-wide state it relies on:
//  - module instance
//  - pre-translate filters
//  - class registration, creation, binding and unbinding in the window procedure
//  - centring, showing, closing, sending
//  - the modal run
#include "kit/window_wnd.h"

#include <array>

namespace kit {

// ---- module instance ------------------------------------------------------------------------

namespace {

HINSTANCE g_moduleInstance = nullptr;

}  // namespace

HINSTANCE ModuleInstance() {
  return g_moduleInstance != nullptr ? g_moduleInstance : ::GetModuleHandleW(nullptr);
}

void SetModuleInstance(HINSTANCE instance) { g_moduleInstance = instance; }

// ---- pre-translate filters -----------------------------------------------

namespace {

struct FilterPlace {
  HWND window = nullptr;
  IPreTranslateFilter* filter = nullptr;
};

// The kit is single-threaded; a fixed table keeps the per-message offer free of allocation and
// lets a filter remove itself (or another) while a message is offered: a removed place is only
// emptied, never moved.
std::array<FilterPlace, kMaxPreTranslateFilters> g_filters;

bool WatchesWindow(HWND watched, HWND target) {
  return target == watched || ::IsChild(watched, target) != FALSE;
}

}  // namespace

bool AddPreTranslateFilter(HWND window, IPreTranslateFilter* filter) {
  if (window == nullptr || filter == nullptr) {
    return false;
  }
  FilterPlace* free = nullptr;
  for (FilterPlace& place : g_filters) {
    if (place.filter == filter) {
      place.window = window;
      return true;
    }
    if (place.filter == nullptr && free == nullptr) {
      free = &place;
    }
  }
  if (free == nullptr) {
    return false;
  }
  free->window = window;
  free->filter = filter;
  return true;
}

void RemovePreTranslateFilter(IPreTranslateFilter* filter) {
  for (FilterPlace& place : g_filters) {
    if (place.filter == filter) {
      place = FilterPlace{};
    }
  }
}

bool OfferToPreTranslateFilters(const MSG& message) {
  if (message.hwnd == nullptr) {
    return false;
  }
  for (const FilterPlace& place : g_filters) {
    // Read each place afresh: an earlier filter may have removed this one.
    if (place.filter != nullptr && WatchesWindow(place.window, message.hwnd) &&
        place.filter->PreTranslateMessage(message)) {
      return true;
    }
  }
  return false;
}

// ---- registration, creation, binding --------------------------------------------------------

CWindowWnd::~CWindowWnd() {
  if (window_ != nullptr && ::IsWindow(window_)) {
    // The derived parts are already gone: unbind first so that the destruction's messages take
    // the default path instead of reaching them.
    const HWND window = window_;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    window_ = nullptr;
    ::DestroyWindow(window);
  }
}

bool CWindowWnd::RegisterWindowClass() {
  WNDCLASSW windowClass = {};
  windowClass.style = GetClassStyle();
  windowClass.lpfnWndProc = &CWindowWnd::WindowProcedure;
  windowClass.hInstance = ModuleInstance();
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
  // The window procedure binds window_ at WM_NCCREATE and unbinds it again if creation fails
  // later on, so window_ is the answer either way.
  ::CreateWindowExW(extendedStyle, GetWindowClassName(), title, style, x, y, width, height,
                    owner, menu, ModuleInstance(), this);
  return window_;
}

LRESULT CALLBACK CWindowWnd::WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
  CWindowWnd* self = nullptr;
  if (message == WM_NCCREATE) {
    const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    self = static_cast<CWindowWnd*>(creation->lpCreateParams);
    if (self != nullptr) {
      self->window_ = window;
      ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
  } else {
    self = reinterpret_cast<CWindowWnd*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  }
  // Messages before WM_NCCREATE (WM_GETMINMAXINFO among them) and after unbinding.
  if (self == nullptr) {
    return ::DefWindowProcW(window, message, wParam, lParam);
  }
  if (message == WM_NCDESTROY) {
    const LRESULT result = self->HandleMessage(message, wParam, lParam);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->window_ = nullptr;
    self->OnFinalMessage(window);
    return result;
  }
  return self->HandleMessage(message, wParam, lParam);
}

LRESULT CWindowWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::DefWindowProcW(window_, message, wParam, lParam);
}

void CWindowWnd::OnFinalMessage(HWND /*window*/) {}

// ---- placement, showing, closing ------------------------------------------------------------

namespace {

RECT WindowRect(HWND window) {
  RECT rect = {};
  ::GetWindowRect(window, &rect);
  return rect;
}

RECT WorkAreaNearest(HWND window) {
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof(monitor);
  ::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
  return monitor.rcWork;
}

// Over a minimised or hidden owner there is nothing to centre on: its rectangle lies off the
// screen or means nothing to the user.
bool IsOwnerOnScreen(HWND owner) {
  return owner != nullptr && ::IsWindowVisible(owner) != FALSE && ::IsIconic(owner) == FALSE;
}

}  // namespace

void CWindowWnd::CenterWindow() {
  if (window_ == nullptr) {
    return;
  }
  const RECT placed = WindowRect(window_);
  const int width = placed.right - placed.left;
  const int height = placed.bottom - placed.top;

  HWND owner = ::GetWindow(window_, GW_OWNER);
  if (!IsOwnerOnScreen(owner)) {
    owner = nullptr;
  }
  // The owner's monitor, so that a window is not pulled onto another screen than its owner's.
  const RECT work = WorkAreaNearest(owner != nullptr ? owner : window_);
  const RECT over = owner != nullptr ? WindowRect(owner) : work;
  int left = over.left + (over.right - over.left - width) / 2;
  int top = over.top + (over.bottom - over.top - height) / 2;
  // The top-left edges are applied last: a window larger than the work area keeps its title
  // strip and close button on the screen.
  if (left + width > work.right) left = work.right - width;
  if (top + height > work.bottom) top = work.bottom - height;
  if (left < work.left) left = work.left;
  if (top < work.top) top = work.top;
  ::SetWindowPos(window_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWindowWnd::ShowWindow(bool show, bool takeFocus) {
  if (window_ == nullptr) {
    return;
  }
  ::ShowWindow(window_, show ? (takeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE) : SW_HIDE);
}

void CWindowWnd::Close(UINT code) {
  if (window_ != nullptr) {
    ::PostMessageW(window_, WM_CLOSE, static_cast<WPARAM>(code), 0);
  }
}

LRESULT CWindowWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::SendMessageW(window_, message, wParam, lParam);
}

bool CWindowWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::PostMessageW(window_, message, wParam, lParam) != FALSE;
}

// ---- the modal run --------------------------------------------------------------------------

namespace {

void GiveBackToOwner(HWND owner) {
  if (owner != nullptr) {
    ::EnableWindow(owner, TRUE);
    ::SetFocus(owner);
  }
}

// Takes the run's result from the WM_CLOSE posted to its window.
class ModalCloseTap final : public IMessageTap {
 public:
  ModalCloseTap(HWND window, HWND owner) : window_(window), owner_(owner) {}

  void OnMessageTaken(const MSG& message) override {
    if (message.message == WM_CLOSE && message.hwnd == window_) {
      result_ = static_cast<UINT>(message.wParam);
      // Enabled before the window goes, so that activation passes to the owner and not to
      // another program's window.
      GiveBackToOwner(owner_);
    }
  }

  UINT Result() const { return result_; }

 private:
  HWND window_;
  HWND owner_;
  UINT result_ = 0;
};

}  // namespace

UINT CWindowWnd::ShowModal() {
  if (window_ == nullptr) {
    return 0;
  }
  // Kept in locals: the object is not looked at again once its window may be gone.
  const HWND window = window_;
  const HWND owner = ::GetWindow(window, GW_OWNER);
  ::ShowWindow(window, SW_SHOWNORMAL);
  if (owner != nullptr) {
    ::EnableWindow(owner, FALSE);
  }
  ModalCloseTap tap(window, owner);
  const RunResult run = RunMessages(window, &tap);
  GiveBackToOwner(owner);
  if (run.end == RunEnd::kQuit) {
    ::PostQuitMessage(run.quitCode);
  }
  return tap.Result();
}

}  // namespace kit
