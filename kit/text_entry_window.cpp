// The pop-up that takes typing for a control of a layered window:
//  - SolidBrush
//  - opening: the pop-up over the control, its EDIT with the control's font, colours and text
//  - ending: the keys that end an edit, focus loss, the owner hidden or destroyed
//  - following the owner: the owner's moves watched through a subclass
//  - painting: what the kit draws under the control, around the EDIT
#include "kit/text_entry_window.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

#include "kit/private_messages.h"

namespace kit {

namespace {

// The EDIT's control identifier inside the pop-up; the pop-up holds nothing else.
constexpr UINT_PTR kEditId = 1;
// Sent on to the EDIT once the click that began the edit has been handled by the owner, which
// takes the mouse capture for that click: only then can the EDIT take it for a drag-selection.
constexpr UINT kForwardPress = kTextEntryForwardPress;
// Posted when the EDIT loses the focus. Ending right inside the focus change would destroy the
// pop-up while the system is still moving activation, or while it destroys the pop-up itself
// along with its owner; a pop-up already gone never sees the message.
constexpr UINT kFocusLeft = kTextEntryFocusLeft;
// kFocusLeft's wParam when the owner was hidden: the edit ends wherever the focus is.
constexpr WPARAM kOwnerHidden = 1;

class ScreenDc {
 public:
  ScreenDc() : dc_(::GetDC(nullptr)) {}
  ~ScreenDc() {
    if (dc_ != nullptr) ::ReleaseDC(nullptr, dc_);
  }
  ScreenDc(const ScreenDc&) = delete;
  ScreenDc& operator=(const ScreenDc&) = delete;
  HDC Get() const { return dc_; }

 private:
  HDC dc_;
};

int LineHeightOf(HFONT font) {
  ScreenDc screen;
  if (screen.Get() == nullptr) return 0;
  const HGDIOBJ previous = ::SelectObject(screen.Get(), font != nullptr ? font : ::GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(screen.Get(), &metrics);
  ::SelectObject(screen.Get(), previous);
  return metrics.tmHeight;
}

bool IsTopmost(HWND window) {
  return (::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

}  // namespace

// ---- SolidBrush -----------------------------------------------------------------------------

void SolidBrush::Create(COLORREF colour) {
  Reset();
  brush_ = ::CreateSolidBrush(colour);
}

void SolidBrush::Reset() {
  if (brush_ != nullptr) ::DeleteObject(brush_);
  brush_ = nullptr;
}

// ---- opening --------------------------------------------------------------------------------

CTextEntryWindow::~CTextEntryWindow() { Abandon(); }

bool CTextEntryWindow::Open(HWND owner, const RECT& controlRect, std::wstring_view text,
                            const TextEntryLook& look, const Options& options,
                            ITextEntryReceiver* receiver, const POINT* caret) {
  if (IsOpen() || owner == nullptr || ::IsWindow(owner) == FALSE) return false;
  owner_ = owner;
  controlRect_ = controlRect;
  look_ = look;
  options_ = options;
  lineHeight_ = LineHeightOf(look_.font);
  backBrush_.Create(look_.backColour);

  POINT origin{controlRect.left, controlRect.top};
  ::ClientToScreen(owner_, &origin);
  // An owned window is kept above its owner, but a topmost owner would still cover it.
  const DWORD extended = WS_EX_TOOLWINDOW | (IsTopmost(owner_) ? WS_EX_TOPMOST : 0);
  if (Create(owner_, L"", WS_POPUP | WS_CLIPCHILDREN, extended, origin.x, origin.y,
             controlRect.right - controlRect.left, controlRect.bottom - controlRect.top) ==
      nullptr) {
    owner_ = nullptr;
    return false;
  }

  const DWORD editStyle =
      WS_CHILD | WS_VISIBLE | look_.horizontalStyle |
      (options_.multiLine ? ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN : ES_AUTOHSCROLL);
  const RECT editRect = EditRectInPopup();
  edit_ = ::CreateWindowExW(0, L"EDIT", L"", editStyle, editRect.left, editRect.top,
                            editRect.right - editRect.left, editRect.bottom - editRect.top,
                            GetHWND(), reinterpret_cast<HMENU>(kEditId), ModuleInstance(), nullptr);
  if (edit_ == nullptr ||
      ::SetWindowSubclass(edit_, &CTextEntryWindow::EditProcedure, kEditId,
                          reinterpret_cast<DWORD_PTR>(this)) == FALSE ||
      ::SetWindowSubclass(owner_, &CTextEntryWindow::OwnerProcedure,
                          reinterpret_cast<UINT_PTR>(this), reinterpret_cast<DWORD_PTR>(this)) ==
          FALSE) {
    Abandon();
    return false;
  }
  ::SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(look_.font), FALSE);
  // The kit draws text from the very edge of the text area; so must the EDIT.
  ::SendMessageW(edit_, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(0, 0));
  ::SendMessageW(edit_, EM_SETLIMITTEXT, options_.maxCharacters, 0);
  SetText(text);
  receiver_ = receiver;

  ::ShowWindow(GetHWND(), SW_SHOW);
  ::SetFocus(edit_);
  if (caret == nullptr) {
    ::SendMessageW(edit_, EM_SETSEL, 0, -1);
  } else if ((::GetKeyState(VK_LBUTTON) & 0x8000) != 0) {
    ::PostMessageW(GetHWND(), kForwardPress, static_cast<WPARAM>(caret->x),
                   static_cast<LPARAM>(caret->y));
  } else {
    POINT inEdit = *caret;
    ::ScreenToClient(edit_, &inEdit);
    const LRESULT found =
        ::SendMessageW(edit_, EM_CHARFROMPOS, 0, MAKELPARAM(inEdit.x, inEdit.y));
    const WPARAM at = LOWORD(found);
    ::SendMessageW(edit_, EM_SETSEL, at, static_cast<LPARAM>(at));
  }
  return true;
}

RECT CTextEntryWindow::EditRectInPopup() const {
  RECT area = look_.textArea;
  if (!options_.multiLine && look_.centreVertically && lineHeight_ > 0 &&
      lineHeight_ < area.bottom - area.top) {
    // Where DrawText puts a vertically centred single line.
    area.top += (area.bottom - area.top - lineHeight_) / 2;
    area.bottom = area.top + lineHeight_;
  }
  return area;
}

std::wstring CTextEntryWindow::GetText() const {
  if (edit_ == nullptr) return {};
  const int length = ::GetWindowTextLengthW(edit_);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = ::GetWindowTextW(edit_, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(copied, 0)));
  return text;
}

void CTextEntryWindow::SetText(std::wstring_view text) {
  if (edit_ == nullptr) return;
  const std::wstring kept(text.substr(0, options_.maxCharacters));
  ::SetWindowTextW(edit_, kept.c_str());
}

void CTextEntryWindow::MoveTo(const RECT& controlRect) {
  controlRect_ = controlRect;
  if (!IsOpen()) return;
  POINT origin{controlRect.left, controlRect.top};
  ::ClientToScreen(owner_, &origin);
  ::SetWindowPos(GetHWND(), nullptr, origin.x, origin.y, controlRect.right - controlRect.left,
                 controlRect.bottom - controlRect.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- ending ---------------------------------------------------------------------------------

void CTextEntryWindow::End(TextEntryEnd how) {
  if (!IsOpen() || ending_) return;
  ending_ = true;
  endedBy_ = how;
  ::DestroyWindow(GetHWND());
}

void CTextEntryWindow::Abandon() {
  receiver_ = nullptr;
  if (IsOpen() && !ending_) {
    ending_ = true;
    ::DestroyWindow(GetHWND());
  }
}

bool CTextEntryWindow::EndsOnKey(WPARAM key, TextEntryEnd* how) const {
  switch (key) {
    case VK_ESCAPE:
      *how = TextEntryEnd::Escape;
      return true;
    case VK_RETURN:
      *how = TextEntryEnd::Enter;
      return !options_.multiLine;
    case VK_TAB:
      *how = TextEntryEnd::Tab;
      return !options_.multiLine;
    default:
      return false;
  }
}

bool CTextEntryWindow::SwallowsCharacter(WPARAM character) const {
  if (character == 0x1B) return true;
  return !options_.multiLine && (character == L'\r' || character == L'\n' || character == L'\t');
}

LRESULT CALLBACK CTextEntryWindow::EditProcedure(HWND window, UINT message, WPARAM wParam,
                                                 LPARAM lParam, UINT_PTR id, DWORD_PTR data) {
  auto* self = reinterpret_cast<CTextEntryWindow*>(data);
  switch (message) {
    case WM_KEYDOWN: {
      TextEntryEnd how = TextEntryEnd::Closed;
      if (self->EndsOnKey(wParam, &how)) {
        self->End(how);
        return 0;
      }
      break;
    }
    case WM_CHAR:
      if (self->SwallowsCharacter(wParam)) return 0;
      break;
    case WM_KILLFOCUS:
      if (!self->ending_) ::PostMessageW(::GetParent(window), kFocusLeft, 0, 0);
      break;
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(window, &CTextEntryWindow::EditProcedure, id);
      break;
    default:
      break;
  }
  return ::DefSubclassProc(window, message, wParam, lParam);
}

LRESULT CTextEntryWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CTLCOLOREDIT: {
      const HDC dc = reinterpret_cast<HDC>(wParam);
      ::SetTextColor(dc, look_.textColour);
      ::SetBkColor(dc, look_.backColour);
      return reinterpret_cast<LRESULT>(backBrush_.Get());
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      const HDC dc = ::BeginPaint(GetHWND(), &paint);
      PaintBackdrop(dc);
      ::EndPaint(GetHWND(), &paint);
      return 0;
    }
    case WM_SETFOCUS:
    case WM_LBUTTONDOWN:
      // The pop-up's margins around the EDIT belong to the same field.
      if (edit_ != nullptr) ::SetFocus(edit_);
      return 0;
    case kForwardPress:
      if (edit_ != nullptr && (::GetKeyState(VK_LBUTTON) & 0x8000) != 0) {
        POINT inEdit{static_cast<LONG>(wParam), static_cast<LONG>(lParam)};
        ::ScreenToClient(edit_, &inEdit);
        ::SendMessageW(edit_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(inEdit.x, inEdit.y));
      }
      return 0;
    case kFocusLeft:
      if (edit_ != nullptr && (wParam == kOwnerHidden || ::GetFocus() != edit_)) {
        End(TextEntryEnd::FocusLost);
      }
      return 0;
    case WM_DESTROY:
      // The EDIT still exists here; its children go after the pop-up's WM_DESTROY.
      endText_ = GetText();
      if (!ending_) endedBy_ = TextEntryEnd::Closed;
      ending_ = true;
      break;
    default:
      break;
  }
  return CWindowWnd::HandleMessage(message, wParam, lParam);
}

void CTextEntryWindow::OnFinalMessage(HWND /*window*/) {
  if (owner_ != nullptr) {
    ::RemoveWindowSubclass(owner_, &CTextEntryWindow::OwnerProcedure,
                           reinterpret_cast<UINT_PTR>(this));
  }
  owner_ = nullptr;
  edit_ = nullptr;
  backBrush_.Reset();
  ending_ = false;
  ITextEntryReceiver* receiver = std::exchange(receiver_, nullptr);
  std::wstring text = std::move(endText_);
  endText_.clear();
  // Last, with the window unbound: the receiver may release this object.
  if (receiver != nullptr) receiver->OnTextEntryEnded(text, endedBy_);
}

// ---- following the owner --------------------------------------------------------------------

LRESULT CALLBACK CTextEntryWindow::OwnerProcedure(HWND window, UINT message, WPARAM wParam,
                                                  LPARAM lParam, UINT_PTR id, DWORD_PTR data) {
  auto* self = reinterpret_cast<CTextEntryWindow*>(data);
  if (message == WM_NCDESTROY) {
    ::RemoveWindowSubclass(window, &CTextEntryWindow::OwnerProcedure, id);
    return ::DefSubclassProc(window, message, wParam, lParam);
  }
  const LRESULT result = ::DefSubclassProc(window, message, wParam, lParam);
  if (message == WM_WINDOWPOSCHANGED) {
    const auto* position = reinterpret_cast<const WINDOWPOS*>(lParam);
    // Owned pop-ups are not hidden with their owner: the edit would float over nothing.
    // Posted: an owner being destroyed is hidden first, and then takes the pop-up along.
    if ((position->flags & SWP_HIDEWINDOW) != 0) {
      if (self->IsOpen()) ::PostMessageW(self->GetHWND(), kFocusLeft, kOwnerHidden, 0);
    } else {
      self->FollowOwner();
    }
  }
  return result;
}

void CTextEntryWindow::FollowOwner() {
  if (!IsOpen() || ending_) return;
  POINT origin{controlRect_.left, controlRect_.top};
  ::ClientToScreen(owner_, &origin);
  ::SetWindowPos(GetHWND(), nullptr, origin.x, origin.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- painting -------------------------------------------------------------------------------

void CTextEntryWindow::PaintBackdrop(HDC dc) {
  const int width = controlRect_.right - controlRect_.left;
  const int height = controlRect_.bottom - controlRect_.top;
  if (width > 0 && height > 0 &&
      look_.backdrop.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    ::StretchDIBits(dc, 0, 0, width, height, 0, 0, width, height, look_.backdrop.data(), &info,
                    DIB_RGB_COLORS, SRCCOPY);
    return;
  }
  RECT client{};
  ::GetClientRect(GetHWND(), &client);
  ::FillRect(dc, &client, backBrush_.Get());
}

}  // namespace kit
