// The paint manager's input routing:
//  - pointer: the hot and pushed controls under client points, activation on release
//  - the live window's mouse, capture and key messages turned into pointer and focus steps; the
//    pixels they carry are read as layout units here, where they arrive
//  - keyboard focus: setting it, Tab order, Space and Enter
//  - activation with its source
#include <windowsx.h>

#include <algorithm>
#include <vector>

#include "kit/container.h"
#include "kit/control.h"
#include "kit/paint_manager.h"

namespace kit {

namespace {

// The interactive control a pointer at `point` acts on: the innermost control there, or the
// nearest ancestor that takes the mouse (a label drawn on a button does not swallow it).
CControlUI* InteractiveAt(CControlUI* root, POINT point) {
  if (root == nullptr) return nullptr;
  for (CControlUI* control = root->FindControlAt(point); control != nullptr;
       control = control->GetParent()) {
    if (control->IsInteractive()) return control->IsEnabled() ? control : nullptr;
  }
  return nullptr;
}

// Hidden or disabled anywhere up the tree: the control takes no input.
bool IsUsable(const CControlUI* control) {
  for (; control != nullptr; control = control->GetParent()) {
    if (!control->IsVisible() || !control->IsEnabled()) return false;
  }
  return true;
}

void CollectFocusable(CControlUI* control, std::vector<CControlUI*>* found) {
  if (control == nullptr || !control->IsVisible() || !control->IsEnabled()) return;
  if (control->IsFocusable()) found->push_back(control);
  if (CContainerUI* container = control->AsContainer()) {
    for (int index = 0; index < container->GetCount(); ++index) {
      CollectFocusable(container->GetItemAt(index), found);
    }
  }
}

// Key-down repeats while a key is held: bit 30 of lParam.
constexpr LPARAM kKeyWasDownBit = LPARAM{1} << 30;

}  // namespace

// ---------------------------------------------------------------------------------------------
// pointer

void CPaintManagerUI::OnPointerMove(POINT point) {
  // Controls have no place until laid out, and input can come before the first frame.
  if (needLayout_) DoLayout();
  lastPointer_ = point;
  CControlUI* under = InteractiveAt(root_.get(), point);
  if (under == hot_) return;
  if (hot_ != nullptr) hot_->OnMouseLeave();
  hot_ = under;
  if (hot_ != nullptr) hot_->OnMouseEnter();
}

void CPaintManagerUI::OnPointerLeave() {
  if (hot_ != nullptr) hot_->OnMouseLeave();
  hot_ = nullptr;
}

void CPaintManagerUI::OnPointerDown(POINT point) {
  OnPointerMove(point);
  pushed_ = hot_;
  if (pushed_ != nullptr) pushed_->OnMouseDown();
}

void CPaintManagerUI::OnPointerUp(POINT point) {
  OnPointerMove(point);
  CControlUI* released = pushed_;
  pushed_ = nullptr;
  if (released == nullptr) return;
  if (released->OnMouseUp(hot_ == released)) ActivateControl(released, ActivationSource::kMouse);
}

void CPaintManagerUI::CancelPointerPress() {
  CControlUI* released = pushed_;
  pushed_ = nullptr;
  if (released != nullptr) released->OnMouseUp(false);
}

void CPaintManagerUI::ForgetControl(const CControlUI* control) {
  if (hot_ == control) hot_ = nullptr;
  if (pushed_ == control) pushed_ = nullptr;
  if (focus_ == control) focus_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// the live window's input messages

bool CPaintManagerUI::RouteInput(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE: {
      const POINT point = ToLayout(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      TrackPointerLeave();
      OnPointerMove(point);
      return true;
    }
    case WM_MOUSELEAVE:
      trackingLeave_ = false;
      // While a press holds the capture the pressed control stays as it is.
      if (::GetCapture() != window_) OnPointerLeave();
      return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const POINT point = ToLayout(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      ::SetFocus(window_);
      OnPointerDown(point);
      SetFocus(pushed_ != nullptr && pushed_->IsFocusable() ? pushed_ : nullptr);
      if (pushed_ != nullptr) ::SetCapture(window_);
      return true;
    }
    case WM_LBUTTONUP: {
      const POINT point = ToLayout(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      const HWND window = window_;
      // Released before the capture goes: losing the capture cancels a press.
      OnPointerUp(point);
      if (::GetCapture() == window) ::ReleaseCapture();
      return true;
    }
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lParam) != window_) CancelPointerPress();
      return false;
    case WM_KEYDOWN:
      return OnKeyDown(static_cast<UINT>(wParam), (lParam & kKeyWasDownBit) != 0);
    default:
      return false;
  }
}

void CPaintManagerUI::TrackPointerLeave() {
  if (trackingLeave_) return;
  TRACKMOUSEEVENT track{};
  track.cbSize = sizeof track;
  track.dwFlags = TME_LEAVE;
  track.hwndTrack = window_;
  trackingLeave_ = ::TrackMouseEvent(&track) != FALSE;
}

bool CPaintManagerUI::OnKeyDown(UINT key, bool repeated) {
  switch (key) {
    case VK_TAB:
      SetNextTabControl((::GetKeyState(VK_SHIFT) & 0x8000) == 0);
      return true;
    case VK_SPACE:
    case VK_RETURN:
      // A held key repeats: one press is one activation.
      if (repeated || focus_ == nullptr || !focus_->IsKeyActivated() || !IsUsable(focus_)) {
        return false;
      }
      ActivateControl(focus_, ActivationSource::kKeyboard);
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------------------------
// keyboard focus

void CPaintManagerUI::SetFocus(CControlUI* control) {
  if (control != nullptr &&
      (control->GetManager() != this || !control->IsFocusable() || !IsUsable(control))) {
    return;
  }
  if (control == focus_) return;
  CControlUI* previous = focus_;
  focus_ = control;
  if (previous != nullptr) {
    previous->OnKillFocus();
    SendNotify(previous, kNotifyKillFocus);
  }
  // A receiver of "killfocus" may already have moved the focus elsewhere.
  if (focus_ != nullptr && focus_ == control) {
    focus_->OnSetFocus();
    SendNotify(focus_, kNotifySetFocus);
  }
}

bool CPaintManagerUI::SetNextTabControl(bool forward) {
  std::vector<CControlUI*> focusable;
  CollectFocusable(root_.get(), &focusable);
  if (focusable.empty()) return false;
  const auto current = std::find(focusable.begin(), focusable.end(), focus_);
  std::size_t next = 0;
  if (current == focusable.end()) {
    next = forward ? 0 : focusable.size() - 1;
  } else {
    const std::size_t at = static_cast<std::size_t>(current - focusable.begin());
    next = forward ? (at + 1) % focusable.size() : (at + focusable.size() - 1) % focusable.size();
  }
  SetFocus(focusable[next]);
  return true;
}

// ---------------------------------------------------------------------------------------------
// activation

void CPaintManagerUI::ActivateControl(CControlUI* control, ActivationSource source) {
  if (control == nullptr) return;
  const ActivationSource outer = activationSource_;
  activationSource_ = source;
  control->Activate();
  activationSource_ = outer;
}

}  // namespace kit
