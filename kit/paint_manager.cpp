#include "kit/paint_manager.h"

#include <windowsx.h>

#include <algorithm>

#include "core/compositing.h"
#include "kit/container.h"
#include "kit/control.h"
#include "kit/drawing_surface.h"
#include "kit/skin_package.h"

namespace kit {

// ---------------------------------------------------------------------------------------------
// FontHandle

FontHandle& FontHandle::operator=(FontHandle&& other) noexcept {
  if (this != &other) {
    Reset();
    font_ = other.font_;
    other.font_ = nullptr;
  }
  return *this;
}

void FontHandle::Reset() {
  if (font_ != nullptr) ::DeleteObject(font_);
  font_ = nullptr;
}

namespace {

LOGFONTW DefaultGuiFontDescription() {
  LOGFONTW description{};
  ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof description, &description);
  return description;
}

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

}  // namespace

// ---------------------------------------------------------------------------------------------
// package

CPaintManagerUI::CPaintManagerUI() {
  defaultFont_.description = DefaultGuiFontDescription();
  defaultFont_.font = FontHandle(::CreateFontIndirectW(&defaultFont_.description));
}

CPaintManagerUI::~CPaintManagerUI() {
  // A window that outlives its manager must not have its messages offered to it.
  RemovePreTranslateFilter(this);
  // Controls reach back into the manager while they go; release them while it is whole.
  hot_ = pushed_ = focus_ = nullptr;
  root_.reset();
}

bool CPaintManagerUI::SetResourceZip(std::vector<unsigned char> archive) {
  return HandOverSkinPackage(std::move(archive));
}

const SkinPackage* CPaintManagerUI::GetResourceZip() { return SharedSkinPackage(); }

void CPaintManagerUI::SetPackage(const SkinPackage* package) {
  package_ = package;
  pictures_.Clear();
}

const SkinPackage* CPaintManagerUI::GetPackage() const {
  return package_ != nullptr ? package_ : GetResourceZip();
}

// ---------------------------------------------------------------------------------------------
// tree

void CPaintManagerUI::AttachDialog(std::unique_ptr<CControlUI> root) {
  hot_ = pushed_ = focus_ = nullptr;
  root_ = std::move(root);
  if (root_) root_->SetManager(this, nullptr);
  needLayout_ = true;
  Invalidate(core::PixelRect{0, 0, clientSize_.cx, clientSize_.cy});
}

CControlUI* CPaintManagerUI::FindControl(std::wstring_view name) const {
  return root_ ? root_->FindControl(name) : nullptr;
}

CControlUI* CPaintManagerUI::FindControlAt(POINT point) const {
  return root_ ? root_->FindControlAt(point) : nullptr;
}

void CPaintManagerUI::SetClientSize(SIZE size) {
  if (size.cx == clientSize_.cx && size.cy == clientSize_.cy) return;
  clientSize_ = SIZE{std::max(size.cx, 0L), std::max(size.cy, 0L)};
  needLayout_ = true;
  Invalidate(core::PixelRect{0, 0, clientSize_.cx, clientSize_.cy});
}

void CPaintManagerUI::NeedUpdate() {
  needLayout_ = true;
  Invalidate(core::PixelRect{0, 0, clientSize_.cx, clientSize_.cy});
}

void CPaintManagerUI::DoLayout() {
  needLayout_ = false;
  if (root_) root_->PlaceAt(core::PixelRect{0, 0, clientSize_.cx, clientSize_.cy});
}

// ---------------------------------------------------------------------------------------------
// window

void CPaintManagerUI::SetInitSize(SIZE size) {
  initSize_ = size;
  if (window_ != nullptr && size.cx > 0 && size.cy > 0) {
    ::SetWindowPos(window_, nullptr, 0, 0, size.cx, size.cy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

bool CPaintManagerUI::IsInCaption(POINT point) const {
  return point.x >= caption_.left && point.x < clientSize_.cx - caption_.right &&
         point.y >= caption_.top && point.y < caption_.bottom;
}

bool CPaintManagerUI::IsDragPoint(POINT point) const {
  if (!IsInCaption(point)) return false;
  const CControlUI* under = FindControlAt(point);
  if (under == nullptr) return false;
  // Asked at every mouse move: compared in place, without a terminated copy of the name.
  const std::wstring_view className = under->GetClass();
  for (const wchar_t* pressable : {L"ButtonUI", L"OptionUI", L"FadeButtonUI", L"TextUI"}) {
    if (::CompareStringOrdinal(className.data(), static_cast<int>(className.size()), pressable, -1,
                               TRUE) == CSTR_EQUAL) {
      return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// fonts

int CPaintManagerUI::AddFont(const FontRequest& request) {
  if (fonts_.size() >= kMaxFonts) return -1;
  FontEntry entry;
  entry.description = DefaultGuiFontDescription();
  entry.description.lfHeight = -request.size;
  entry.description.lfWidth = 0;
  entry.description.lfWeight = request.bold ? FW_BOLD : FW_NORMAL;
  entry.description.lfUnderline = request.underline ? TRUE : FALSE;
  entry.description.lfItalic = request.italic ? TRUE : FALSE;
  entry.description.lfCharSet = DEFAULT_CHARSET;
  const std::size_t length = std::min<std::size_t>(request.face.size(), LF_FACESIZE - 1);
  std::fill(std::begin(entry.description.lfFaceName), std::end(entry.description.lfFaceName), L'\0');
  std::copy_n(request.face.data(), length, entry.description.lfFaceName);
  entry.font = FontHandle(::CreateFontIndirectW(&entry.description));
  if (entry.font.Get() == nullptr) return -1;
  fonts_.push_back(std::move(entry));
  return static_cast<int>(fonts_.size()) - 1;
}

HFONT CPaintManagerUI::DefaultFont() {
  if (defaultFontIndex_ >= 0 && defaultFontIndex_ < GetFontCount()) {
    return fonts_[static_cast<std::size_t>(defaultFontIndex_)].font.Get();
  }
  return defaultFont_.font.Get();
}

HFONT CPaintManagerUI::GetFont(int index) {
  if (index < 0 || index >= GetFontCount()) return DefaultFont();
  return fonts_[static_cast<std::size_t>(index)].font.Get();
}

void CPaintManagerUI::SetDefaultFont(int index) { defaultFontIndex_ = index; }

bool CPaintManagerUI::DescribeFont(int index, LOGFONTW* description) {
  if (index >= 0 && index < GetFontCount()) {
    *description = fonts_[static_cast<std::size_t>(index)].description;
    return true;
  }
  if (defaultFontIndex_ >= 0 && defaultFontIndex_ < GetFontCount()) {
    *description = fonts_[static_cast<std::size_t>(defaultFontIndex_)].description;
    return true;
  }
  *description = defaultFont_.description;
  return true;
}

HFONT CPaintManagerUI::GetFontVariant(int index, bool bold, bool underline) {
  if (index < 0 || index >= GetFontCount()) index = -1;
  const auto key = std::make_tuple(index, bold, underline);
  const auto known = fontVariants_.find(key);
  if (known != fontVariants_.end()) return known->second.Get();
  LOGFONTW description{};
  DescribeFont(index, &description);
  if (bold) description.lfWeight = FW_BOLD;
  if (underline) description.lfUnderline = TRUE;
  FontHandle variant(::CreateFontIndirectW(&description));
  // A variant the system refuses falls back to the plain font rather than to no text at all.
  if (variant.Get() == nullptr) return GetFont(index);
  const HFONT result = variant.Get();
  fontVariants_.emplace(key, std::move(variant));
  return result;
}

// ---------------------------------------------------------------------------------------------
// pictures

const Picture* CPaintManagerUI::GetPicture(std::wstring_view file) {
  return pictures_.Find(file, GetPackage());
}

void CPaintManagerUI::DrawPicturePart(DrawingSurface& surface, const Picture& picture,
                                      const core::PixelRect& source,
                                      const core::PixelRect& target) {
  pictures_.Scaled().Draw(surface.Pixels(), surface.Clip(), picture, source, target);
}

// ---------------------------------------------------------------------------------------------
// notify

void CPaintManagerUI::AddNotifier(INotifyUI* receiver) {
  if (receiver == nullptr) return;
  if (std::find(notifiers_.begin(), notifiers_.end(), receiver) == notifiers_.end()) {
    notifiers_.push_back(receiver);
  }
}

void CPaintManagerUI::RemoveNotifier(INotifyUI* receiver) {
  notifiers_.erase(std::remove(notifiers_.begin(), notifiers_.end(), receiver), notifiers_.end());
}

void CPaintManagerUI::SendNotify(CControlUI* sender, std::wstring_view type, WPARAM wParam,
                                 LPARAM lParam) {
  TNotifyUI message;
  message.sType = type;
  message.pSender = sender;
  message.dwTimestamp = ::GetTickCount();
  message.ptMouse = lastPointer_;
  message.wParam = wParam;
  message.lParam = lParam;
  // A receiver may remove itself (a window closing on a click), so walk a copy.
  const std::vector<INotifyUI*> receivers = notifiers_;
  for (INotifyUI* receiver : receivers) receiver->Notify(message);
}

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
// render

void CPaintManagerUI::Invalidate(const core::PixelRect& rect) {
  const core::PixelRect clipped =
      core::Intersect(rect, core::PixelRect{0, 0, clientSize_.cx, clientSize_.cy});
  if (clipped.IsEmpty()) return;
  dirty_ = core::Union(dirty_, clipped);
  // The system gathers invalidations into one WM_PAINT, after the input already queued.
  if (window_ != nullptr) {
    const RECT area{clipped.left, clipped.top, clipped.right, clipped.bottom};
    ::InvalidateRect(window_, &area, FALSE);
  }
}

void CPaintManagerUI::Render(DrawingSurface& surface, const core::PixelRect& area) {
  if (needLayout_) DoLayout();
  const core::PixelRect paint = core::Intersect(area, core::PixelRect{0, 0, surface.Width(),
                                                                      surface.Height()});
  dirty_ = core::PixelRect{};
  if (paint.IsEmpty()) return;
  surface.PushClip(paint);
  surface.Clear(paint);
  if (root_) root_->DoPaint(surface, paint);
  surface.PopClip();
  if (transparent_) core::MakeUncoveredOpaque(surface.Pixels(), paint);
}

std::uint32_t CPaintManagerUI::TextColourForDrawing(std::uint32_t argb) const {
  return transparent_ ? core::LayeredTextColour(argb) : argb;
}

// ---------------------------------------------------------------------------------------------
// live window

namespace {

std::wstring& ResourcePathStore() {
  static std::wstring path;
  return path;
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

class PaintScope {
 public:
  explicit PaintScope(HWND window) : window_(window) { ::BeginPaint(window_, &paint_); }
  ~PaintScope() { ::EndPaint(window_, &paint_); }
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;
  HDC Dc() const { return paint_.hdc; }
  core::PixelRect Area() const {
    return core::PixelRect{paint_.rcPaint.left, paint_.rcPaint.top, paint_.rcPaint.right,
                           paint_.rcPaint.bottom};
  }

 private:
  HWND window_;
  PAINTSTRUCT paint_{};
};

// Key-down repeats while a key is held: bit 30 of lParam.
constexpr LPARAM kKeyWasDownBit = LPARAM{1} << 30;

}  // namespace

void CPaintManagerUI::SetInstance(HINSTANCE instance) { SetModuleInstance(instance); }

HINSTANCE CPaintManagerUI::GetInstance() { return ModuleInstance(); }

void CPaintManagerUI::SetResourcePath(std::wstring_view path) { ResourcePathStore() = path; }

const std::wstring& CPaintManagerUI::GetResourcePath() { return ResourcePathStore(); }

int CPaintManagerUI::MessageLoop() { return kit::MessageLoop(); }

void CPaintManagerUI::Init(HWND window) {
  if (window_ != nullptr && window_ != window) Detach();
  window_ = window;
  layered_ = false;
  if (window_ == nullptr) return;
  AddPreTranslateFilter(window_, this);
  RECT client{};
  ::GetClientRect(window_, &client);
  if (client.right > 0 && client.bottom > 0) SetClientSize(SIZE{client.right, client.bottom});
}

void CPaintManagerUI::Detach() {
  RemovePreTranslateFilter(this);
  window_ = nullptr;
  layered_ = false;
  trackingLeave_ = false;
  hot_ = pushed_ = nullptr;
}

bool CPaintManagerUI::AddPreMessageFilter(IMessageFilterUI* filter) {
  if (filter == nullptr) return false;
  IMessageFilterUI** free = nullptr;
  for (IMessageFilterUI*& place : messageFilters_) {
    if (place == filter) return true;
    if (place == nullptr && free == nullptr) free = &place;
  }
  if (free == nullptr) return false;
  *free = filter;
  return true;
}

void CPaintManagerUI::RemovePreMessageFilter(IMessageFilterUI* filter) {
  for (IMessageFilterUI*& place : messageFilters_) {
    if (place == filter) place = nullptr;
  }
}

bool CPaintManagerUI::PreTranslateMessage(const MSG& message) {
  // A filter may remove itself or another one while it runs: walk a copy.
  IMessageFilterUI* filters[kMaxMessageFilters];
  std::copy(std::begin(messageFilters_), std::end(messageFilters_), std::begin(filters));
  for (IMessageFilterUI* filter : filters) {
    if (filter == nullptr) continue;
    bool handled = false;
    filter->MessageHandler(message.message, message.wParam, message.lParam, handled);
    if (handled) return true;
  }
  return false;
}

bool CPaintManagerUI::MessageHandler(UINT message, WPARAM wParam, LPARAM lParam,
                                     LRESULT& result) {
  if (window_ == nullptr) return false;
  result = 0;
  switch (message) {
    case WM_ERASEBKGND:
      // Every pixel comes from the frame; erasing first would only flicker.
      result = 1;
      return true;
    case WM_PAINT:
      OnPaint();
      return true;
    case WM_SIZE: {
      const SIZE size{LOWORD(lParam), HIWORD(lParam)};
      if (wParam != SIZE_MINIMIZED && size.cx > 0 && size.cy > 0) SetClientSize(size);
      return false;
    }
    case WM_MOUSEMOVE: {
      const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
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
      const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ::SetFocus(window_);
      OnPointerDown(point);
      SetFocus(pushed_ != nullptr && pushed_->IsFocusable() ? pushed_ : nullptr);
      if (pushed_ != nullptr) ::SetCapture(window_);
      return true;
    }
    case WM_LBUTTONUP: {
      const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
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
    case WM_NCDESTROY:
      Detach();
      return false;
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

void CPaintManagerUI::ActivateControl(CControlUI* control, ActivationSource source) {
  if (control == nullptr) return;
  const ActivationSource outer = activationSource_;
  activationSource_ = source;
  control->Activate();
  activationSource_ = outer;
}

void CPaintManagerUI::OnPaint() {
  core::PixelRect area;
  {
    PaintScope paint(window_);
    area = core::Union(dirty_, paint.Area());
    if (!transparent_) {
      Present(area);
      // An opaque window shows the frame through its own device context.
      if (frame_.Width() > 0) {
        ::BitBlt(paint.Dc(), area.left, area.top, area.Width(), area.Height(), frame_.Dc(),
                 area.left, area.top, SRCCOPY);
      }
      return;
    }
  }
  Present(area);
}

void CPaintManagerUI::Present(const core::PixelRect& requested) {
  const core::PixelRect whole{0, 0, clientSize_.cx, clientSize_.cy};
  if (whole.IsEmpty()) return;
  core::PixelRect area = core::Intersect(requested, whole);
  if (frame_.Width() != clientSize_.cx || frame_.Height() != clientSize_.cy) {
    if (!frame_.Create(clientSize_.cx, clientSize_.cy)) return;
    area = whole;
  }
  if (transparent_ && !layered_) {
    const LONG_PTR extended = ::GetWindowLongPtrW(window_, GWL_EXSTYLE);
    ::SetWindowLongPtrW(window_, GWL_EXSTYLE, extended | WS_EX_LAYERED);
    layered_ = true;
    // A layered window shows nothing until its first update, which must hold every pixel.
    area = whole;
  }
  if (area.IsEmpty()) return;
  Render(frame_, area);
  if (transparent_) {
    RECT placed{};
    ::GetWindowRect(window_, &placed);
    POINT destination{placed.left, placed.top};
    SIZE size{clientSize_.cx, clientSize_.cy};
    POINT source{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    const RECT changed{area.left, area.top, area.right, area.bottom};
    UPDATELAYEREDWINDOWINFO update{};
    update.cbSize = sizeof update;
    update.pptDst = &destination;
    update.psize = &size;
    update.hdcSrc = frame_.Dc();
    update.pptSrc = &source;
    update.pblend = &blend;
    update.dwFlags = ULW_ALPHA;
    update.prcDirty = &changed;
    ::UpdateLayeredWindowIndirect(window_, &update);
  }
  ++frameCount_;
  lastFrameArea_ = area;
}

}  // namespace kit
