// WindowImplBase and the notification map:
//  - CNotifyPump: the map chain and its matching rules
//  - creation: the six steps of OnCreate, the package hand-over, the layout read, the icon
//  - the accessible object: made at creation, given to screen readers, cut off when the window
//    goes
//  - message dispatch to the handler slots, then the paint manager, then the default
//  - the frameless handlers, dragging, system close, maximised size
//  - the Escape filter, notifications, the base OnClick
#include "kit/window_impl_base.h"

#include <windowsx.h>

#include <new>
#include <vector>

#include "kit/control.h"
#include "kit/dialog_builder.h"
#include "kit/skin_package.h"

namespace kit {

// ---- notification map -----------------------------------------------------------------------

namespace {

bool IsUnnamed(const NotifyMapEntry& entry) {
  return entry.controlName == nullptr || entry.controlName[0] == L'\0';
}

}  // namespace

const NotifyMap* CNotifyPump::PumpMessageMap() {
  static constexpr NotifyMap kMap{nullptr, nullptr, 0};
  return &kMap;
}

const NotifyMap* CNotifyPump::GetMessageMap() const { return PumpMessageMap(); }

bool CNotifyPump::LoopDispatch(TNotifyUI& msg) {
  for (const NotifyMap* map = GetMessageMap(); map != nullptr; map = map->base) {
    const NotifyMapEntry* unnamed = nullptr;
    for (std::size_t index = 0; index < map->count; ++index) {
      const NotifyMapEntry& entry = map->entries[index];
      if (entry.type == nullptr || msg.sType != entry.type) continue;
      if (IsUnnamed(entry)) {
        if (unnamed == nullptr) unnamed = &entry;
      } else if (msg.pSender != nullptr && msg.pSender->GetName() == entry.controlName) {
        entry.handler(*this, msg);
        return true;
      }
    }
    if (unnamed != nullptr) {
      unnamed->handler(*this, msg);
      return true;
    }
  }
  return false;
}

// ---- creation -------------------------------------------------------------------------------

namespace {

// Long enough for a module path with the \\?\ prefix.
constexpr DWORD kModulePathCapacity = 32768;
// A package file is read whole into memory; the module's own is well under a megabyte.
constexpr std::size_t kMaxPackageFileBytes = 64 * 1024 * 1024;

std::wstring ModuleFolder() {
  std::wstring path(kModulePathCapacity, L'\0');
  const DWORD length = ::GetModuleFileNameW(ModuleInstance(), path.data(), kModulePathCapacity);
  path.resize(length < kModulePathCapacity ? length : 0);
  path.erase(path.rfind(L'\\') == std::wstring::npos ? 0 : path.rfind(L'\\') + 1);
  return path;
}

}  // namespace

// A window destroyed by the wrapper's destructor sends this object no WM_DESTROY.
WindowImplBase::~WindowImplBase() {
  if (accessible_) accessible_->Disconnect();
}

bool WindowImplBase::HandOverPackage() {
  std::vector<unsigned char> archive;
  switch (GetResourceType()) {
    case ResourceType::kFile:
      return true;
    case ResourceType::kZip:
      if (!ReadWholeFile(CPaintManagerUI::GetResourcePath() + GetZIPFileName(),
                         kMaxPackageFileBytes, &archive)) {
        return false;
      }
      break;
    case ResourceType::kResource:
    case ResourceType::kZipResource:
      if (!LoadSkinPackageResource(ModuleInstance(), &archive, GetResourceID())) return false;
      break;
  }
  // A package that does not open is not reported here: the layout read that follows fails.
  CPaintManagerUI::SetResourceZip(std::move(archive));
  return true;
}

std::unique_ptr<CControlUI> WindowImplBase::BuildLayout() {
  CDialogBuilder builder;
  if (GetResourceType() != ResourceType::kFile) {
    return builder.Create(GetSkinFile(), this, &m_PaintManager);
  }
  std::vector<unsigned char> layout;
  if (!ReadWholeFile(CPaintManagerUI::GetResourcePath() + GetSkinFile(),
                     CDialogBuilder::kMaxLayoutBytes, &layout)) {
    return nullptr;
  }
  return builder.CreateFromBytes(layout.data(), layout.size(), this, &m_PaintManager);
}

LRESULT WindowImplBase::OnCreate(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/,
                                 bool& /*handled*/) {
  const HWND window = GetHWND();
  // 1. The whole window becomes client area.
  ::SetWindowLongW(window, GWL_STYLE, GetStyle() | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  RECT client{};
  ::GetClientRect(window, &client);
  ::SetWindowPos(window, nullptr, client.left, client.top, client.right - client.left,
                 client.bottom - client.top, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowIcons(window, ModuleInstance(), GetIconResourceID());
  // 2.
  m_PaintManager.Init(window);
  m_PaintManager.AddPreMessageFilter(this);
  // From here on screen readers can read the window, its content once it is built.
  *accessible_.Receive() =
      new (std::nothrow) AccessibleWindow(window, m_PaintManager, GetAccessibleNames());
  // 3.
  CPaintManagerUI::SetResourcePath(ModuleFolder() + GetSkinFolder());
  // 4. Without its package the window stays empty, unreported.
  if (!HandOverPackage()) return 0;
  // 5. A window without its layout cannot be shown in any useful form.
  std::unique_ptr<CControlUI> root = BuildLayout();
  if (!root) {
    ::MessageBoxW(nullptr, kLoadFailedText, kLoadFailedCaption, MB_OK | MB_ICONERROR);
    ::ExitProcess(kLoadFailedExitCode);
  }
  // 6.
  m_PaintManager.AttachDialog(std::move(root));
  m_PaintManager.AddNotifier(this);
  InitWindow();
  return 0;
}

// ---- dispatch -------------------------------------------------------------------------------

LRESULT WindowImplBase::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (message == WM_DESTROY && accessible_) accessible_->Disconnect();
  if (accessible_ && accessible_->HandleWindowMessage(message, wParam, lParam, &result)) {
    return result;
  }
  bool handled = true;
  switch (message) {
    case WM_CREATE: result = OnCreate(message, wParam, lParam, handled); break;
    case WM_CLOSE: result = OnClose(message, wParam, lParam, handled); break;
    case WM_DESTROY: result = OnDestroy(message, wParam, lParam, handled); break;
    case WM_NCACTIVATE: result = OnNcActivate(message, wParam, lParam, handled); break;
    case WM_NCCALCSIZE: result = OnNcCalcSize(message, wParam, lParam, handled); break;
    case WM_NCPAINT: result = OnNcPaint(message, wParam, lParam, handled); break;
    case WM_NCHITTEST: result = OnNcHitTest(message, wParam, lParam, handled); break;
    case WM_GETMINMAXINFO: result = OnGetMinMaxInfo(message, wParam, lParam, handled); break;
    case WM_MOUSEWHEEL: result = OnMouseWheel(message, wParam, lParam, handled); break;
    case WM_MOUSEHOVER: result = OnMouseHover(message, wParam, lParam, handled); break;
    case WM_SIZE: result = OnSize(message, wParam, lParam, handled); break;
    case WM_CHAR: result = OnChar(message, wParam, lParam, handled); break;
    case WM_SYSCOMMAND: result = OnSysCommand(message, wParam, lParam, handled); break;
    case WM_KEYDOWN: result = OnKeyDown(message, wParam, lParam, handled); break;
    case WM_KILLFOCUS: result = OnKillFocus(message, wParam, lParam, handled); break;
    case WM_SETFOCUS: result = OnSetFocus(message, wParam, lParam, handled); break;
    case WM_LBUTTONDOWN: result = OnLButtonDown(message, wParam, lParam, handled); break;
    case WM_LBUTTONUP: result = OnLButtonUp(message, wParam, lParam, handled); break;
    case WM_MOUSEMOVE: result = OnMouseMove(message, wParam, lParam, handled); break;
    default: result = HandleCustomMessage(message, wParam, lParam, handled); break;
  }
  if (handled) return result;
  if (m_PaintManager.MessageHandler(message, wParam, lParam, result)) return result;
  return CWindowWnd::HandleMessage(message, wParam, lParam);
}

void WindowImplBase::OnFinalMessage(HWND /*window*/) {
  m_PaintManager.RemovePreMessageFilter(this);
  m_PaintManager.RemoveNotifier(this);
}

LONG WindowImplBase::GetStyle() const {
  return ::GetWindowLongW(GetHWND(), GWL_STYLE) & ~static_cast<LONG>(WS_CAPTION);
}

// ---- frameless handling ---------------------------------------------------------------------

LRESULT WindowImplBase::OnNcActivate(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/,
                                     bool& handled) {
  // A minimised window's caption button still needs the default drawing.
  if (::IsIconic(GetHWND()) != FALSE) handled = false;
  // Answering for the frame it does not have: deactivation goes ahead, nothing is repainted.
  return wParam == 0 ? TRUE : FALSE;
}

LRESULT WindowImplBase::OnNcCalcSize(UINT, WPARAM, LPARAM, bool&) { return 0; }

LRESULT WindowImplBase::OnNcPaint(UINT, WPARAM, LPARAM, bool&) { return 0; }

LRESULT WindowImplBase::OnNcHitTest(UINT /*message*/, WPARAM /*wParam*/, LPARAM lParam,
                                    bool& /*handled*/) {
  POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ::ScreenToClient(GetHWND(), &point);
  // The pointer can arrive before the first paint has laid the tree out.
  if (m_PaintManager.IsUpdateNeeded()) m_PaintManager.DoLayout();
  return m_PaintManager.IsDragPoint(m_PaintManager.ToLayout(point)) ? HTCAPTION : HTCLIENT;
}

LRESULT WindowImplBase::OnGetMinMaxInfo(UINT /*message*/, WPARAM /*wParam*/, LPARAM lParam,
                                        bool& /*handled*/) {
  auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ::GetMonitorInfoW(::MonitorFromWindow(GetHWND(), MONITOR_DEFAULTTONEAREST), &monitor);
  // Relative to the monitor, as the system reads the maximised position.
  limits->ptMaxPosition = POINT{monitor.rcWork.left - monitor.rcMonitor.left,
                                monitor.rcWork.top - monitor.rcMonitor.top};
  limits->ptMaxSize = POINT{monitor.rcWork.right - monitor.rcWork.left,
                            monitor.rcWork.bottom - monitor.rcWork.top};
  return 0;
}

LRESULT WindowImplBase::OnSysCommand(UINT /*message*/, WPARAM wParam, LPARAM /*lParam*/,
                                     bool& handled) {
  // The low four bits are the system's own.
  if ((wParam & 0xFFF0) == SC_CLOSE) {
    SendMessage(WM_CLOSE);
    return 0;
  }
  handled = false;
  return 0;
}

// The slots a window may take over; the base leaves them to the paint manager and the default.
#define KIT_UNHANDLED_SLOT(name)                                          \
  LRESULT WindowImplBase::name(UINT, WPARAM, LPARAM, bool& handled) {     \
    handled = false;                                                      \
    return 0;                                                             \
  }
KIT_UNHANDLED_SLOT(OnClose)
KIT_UNHANDLED_SLOT(OnDestroy)
KIT_UNHANDLED_SLOT(OnMouseWheel)
KIT_UNHANDLED_SLOT(OnMouseHover)
KIT_UNHANDLED_SLOT(OnSize)
KIT_UNHANDLED_SLOT(OnChar)
KIT_UNHANDLED_SLOT(OnKeyDown)
KIT_UNHANDLED_SLOT(OnKillFocus)
KIT_UNHANDLED_SLOT(OnSetFocus)
KIT_UNHANDLED_SLOT(OnLButtonDown)
KIT_UNHANDLED_SLOT(OnLButtonUp)
KIT_UNHANDLED_SLOT(OnMouseMove)
KIT_UNHANDLED_SLOT(HandleCustomMessage)
#undef KIT_UNHANDLED_SLOT

// ---- filter, notifications, clicks ----------------------------------------------------------

LRESULT WindowImplBase::MessageHandler(UINT message, WPARAM wParam, LPARAM /*lParam*/,
                                       bool& /*handled*/) {
  if (message == WM_KEYDOWN && wParam == VK_ESCAPE) Close(kEscapeCloseCode);
  return 0;
}

std::unique_ptr<CControlUI> WindowImplBase::CreateControl(std::wstring_view /*className*/) {
  return nullptr;
}

const NotifyMap* WindowImplBase::BaseMessageMap() {
  static constexpr NotifyMapEntry kEntries[] = {
      {kNotifyClick, L"", &NotifyThunk<WindowImplBase, &WindowImplBase::OnClick>}};
  static const NotifyMap kMap{PumpMessageMap(), kEntries, 1};
  return &kMap;
}

const NotifyMap* WindowImplBase::GetMessageMap() const { return BaseMessageMap(); }

void WindowImplBase::Notify(TNotifyUI& msg) { LoopDispatch(msg); }

void WindowImplBase::OnClick(TNotifyUI& msg) {
  if (msg.pSender == nullptr) return;
  const std::wstring& name = msg.pSender->GetName();
  if (name == L"closebtn") {
    Close();
  } else if (name == L"minbtn") {
    SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
  } else if (name == L"maxbtn") {
    SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
  } else if (name == L"restorebtn") {
    SendMessage(WM_SYSCOMMAND, SC_RESTORE);
  }
}

}  // namespace kit
