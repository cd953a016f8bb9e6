// The combo's list window: opening under the combo, painting its empty list face, going away.
#include "kit/combo_list_window.h"

namespace kit {

namespace {

// The list's face: the plain ground and frame of a system list.
constexpr COLORREF kListGround = RGB(255, 255, 255);
constexpr COLORREF kListFrame = RGB(0x99, 0x99, 0x99);

class Brush {
 public:
  explicit Brush(COLORREF colour) : brush_(::CreateSolidBrush(colour)) {}
  ~Brush() {
    if (brush_ != nullptr) ::DeleteObject(brush_);
  }
  Brush(const Brush&) = delete;
  Brush& operator=(const Brush&) = delete;
  HBRUSH Get() const { return brush_; }

 private:
  HBRUSH brush_;
};

}  // namespace

CComboListWindow::~CComboListWindow() { Dismiss(); }

bool CComboListWindow::Open(HWND owner, const RECT& comboRect, SIZE size) {
  if (IsOpen() || owner == nullptr || ::IsWindow(owner) == FALSE) return false;
  POINT origin{comboRect.left, comboRect.bottom};
  ::ClientToScreen(owner, &origin);
  // An owned window is kept above its owner, but a topmost owner would still cover it.
  const bool ownerTopmost = (::GetWindowLongPtrW(owner, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  const DWORD extended = WS_EX_TOOLWINDOW | (ownerTopmost ? WS_EX_TOPMOST : 0);
  if (Create(owner, L"", WS_POPUP, extended, origin.x, origin.y, size.cx > 0 ? size.cx : 0,
             size.cy > 0 ? size.cy : 0) == nullptr) {
    return false;
  }
  // A list with room to show takes the activation, so that a click anywhere else closes it.
  // One of no area shows nothing and takes nothing: it keeps the keys with the owner, and
  // goes at the next activation or with its owner.
  const bool hasArea = size.cx > 0 && size.cy > 0;
  ::ShowWindow(GetHWND(), hasArea ? SW_SHOW : SW_SHOWNOACTIVATE);
  return true;
}

void CComboListWindow::Dismiss() {
  // Going takes the activation away, which would ask for the same again.
  if (!IsOpen() || closing_) return;
  closing_ = true;
  ::DestroyWindow(GetHWND());
}

void CComboListWindow::OnFinalMessage(HWND /*window*/) { closing_ = false; }

LRESULT CComboListWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        Dismiss();
        return 0;
      }
      break;
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) {
        Dismiss();
        return 0;
      }
      break;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      const HDC dc = ::BeginPaint(GetHWND(), &paint);
      RECT client{};
      ::GetClientRect(GetHWND(), &client);
      const Brush ground(kListGround);
      const Brush frame(kListFrame);
      ::FillRect(dc, &client, ground.Get());
      ::FrameRect(dc, &client, frame.Get());
      ::EndPaint(GetHWND(), &paint);
      return 0;
    }
    default:
      break;
  }
  return CWindowWnd::HandleMessage(message, wParam, lParam);
}

}  // namespace kit
