// The paint manager and its live window; the fonts, the input routing and the presentation
// are units of their own (paint_fonts.cpp, paint_input.cpp, paint_present.cpp).
//  - package: the module-wide skin package, or one set for a manager
//  - tree: the root, finding controls, layout at the client size
//  - window: size, drag strip, transparency
//  - scale: layout units to pixels and back, surfaces at the client's pixel size
//  - pictures (with their double-size copies), notify
//  - live window: module instance, resource folder, the message loop, attaching to a window,
//    the pre-translate filters, and the window's messages handed to presentation and input
#include "kit/paint_manager.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "kit/control.h"
#include "kit/skin_package.h"

namespace kit {

// ---------------------------------------------------------------------------------------------
// package

CPaintManagerUI::CPaintManagerUI() : defaultFont_(DefaultGuiFont()) {}

CPaintManagerUI::~CPaintManagerUI() {
  // A window that outlives its manager must not have its messages offered to it.
  RemovePreTranslateFilter(this);
  // Controls reach back into the manager while they go; release them while it is whole.
  hot_ = pushed_ = focus_ = nullptr;
  // The explicit reset matters because root_ is declared before the fonts, pictures and notifiers.
  // Left to implicit destruction, which runs in reverse order, the tree would go after them.
  root_.reset();
}

bool CPaintManagerUI::SetResourceZip(std::vector<unsigned char> archive) {
  return HandOverSkinPackage(std::move(archive));
}

const SkinPackage* CPaintManagerUI::GetResourceZip() { return SharedSkinPackage(); }

// The package is borrowed, not owned, so it must outlive its use here. The picture cache is keyed
// by file name and also remembers misses, so it is emptied to keep answers from the previous
// package out.
void CPaintManagerUI::SetPackage(const SkinPackage* package) {
  package_ = package;
  pictures_.Clear();
}

// Resolved at each call, so a manager without its own package picks up a module-wide one that is
// handed over later.
const SkinPackage* CPaintManagerUI::GetPackage() const {
  return package_ != nullptr ? package_ : GetResourceZip();
}

// ---------------------------------------------------------------------------------------------
// tree

void CPaintManagerUI::AttachDialog(std::unique_ptr<CControlUI> root) {
  // These may point into the old tree, which is destroyed by the assignment to root_ on the next
  // line.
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
  const SIZE layout{std::max(size.cx, 0L), std::max(size.cy, 0L)};
  ResizeClient(layout, scale_.Length(layout.cx), scale_.Length(layout.cy));
}

void CPaintManagerUI::ResizeClient(SIZE layout, LONG pixelWidth, LONG pixelHeight) {
  if (layout.cx == clientSize_.cx && layout.cy == clientSize_.cy &&
      pixelWidth == clientPixels_.cx && pixelHeight == clientPixels_.cy) {
    return;
  }
  clientSize_ = layout;
  clientPixels_ = SIZE{pixelWidth, pixelHeight};
  needLayout_ = true;
  Invalidate(core::PixelRect{0, 0, clientSize_.cx, clientSize_.cy});
}

void CPaintManagerUI::NeedUpdate() {
  needLayout_ = true;
  Invalidate(core::PixelRect{0, 0, clientSize_.cx, clientSize_.cy});
}

void CPaintManagerUI::DoLayout() {
  // Cleared before placing, so a NeedUpdate raised by a control during the layout stays set for
  // another pass.
  needLayout_ = false;
  if (root_) root_->PlaceAt(core::PixelRect{0, 0, clientSize_.cx, clientSize_.cy});
}

// ---------------------------------------------------------------------------------------------
// window

void CPaintManagerUI::SetInitSize(SIZE size) {
  initSize_ = size;
  if (window_ != nullptr && size.cx > 0 && size.cy > 0) {
    ::SetWindowPos(window_, nullptr, 0, 0, scale_.Length(size.cx), scale_.Length(size.cy),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// The right value is a margin while the other three are coordinates. With a caption of 0, 0, 10,
// 30 and a client width of 400, x from 0 to 389 and y from 0 to 29 lie inside.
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
  // Only the class of the innermost control is compared, not its ancestors. The view carries its
  // own length, while -1 tells the call that the literal is null-terminated.
  for (const wchar_t* pressable : {L"ButtonUI", L"OptionUI", L"FadeButtonUI", L"TextUI"}) {
    if (::CompareStringOrdinal(className.data(), static_cast<int>(className.size()), pressable, -1,
                               TRUE) == CSTR_EQUAL) {
      return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// scale

RECT CPaintManagerUI::ToPixels(const RECT& rect) const {
  const core::PixelRect pixels =
      scale_.Rect(core::PixelRect{rect.left, rect.top, rect.right, rect.bottom});
  return RECT{pixels.left, pixels.top, pixels.right, pixels.bottom};
}

POINT CPaintManagerUI::ToLayout(POINT pixel) const {
  return POINT{scale_.UnitAt(pixel.x), scale_.UnitAt(pixel.y)};
}

bool CPaintManagerUI::CreateSurface(DrawingSurface& surface) const {
  return surface.Create(clientPixels_.cx, clientPixels_.cy, scale_.Dpi());
}

// ---------------------------------------------------------------------------------------------
// pictures

const Picture* CPaintManagerUI::GetPicture(std::wstring_view file) {
  return pictures_.Find(file, GetPackage());
}

CPaintManagerUI::DrawnPicture CPaintManagerUI::GetPictureForDrawing(std::wstring_view file) {
  // Twice the size: a copy of another size would put every source rectangle off.
  constexpr int kFactor = 2;
  DrawnPicture result;
  result.picture = result.drawn = GetPicture(file);
  if (result.picture == nullptr || !core::UsesDoubleSizePictures(scale_.Dpi())) return result;
  const Picture* doubled = pictures_.FindDoubleSize(file, GetPackage());
  if (doubled != nullptr && doubled->width == kFactor * result.picture->width &&
      doubled->height == kFactor * result.picture->height) {
    result.drawn = doubled;
    result.sourceFactor = kFactor;
  }
  return result;
}

void CPaintManagerUI::DrawPicturePart(DrawingSurface& surface, const Picture& picture,
                                      const core::PixelRect& source,
                                      const core::PixelRect& target) {
  pictures_.Scaled().Draw(surface.Pixels(), surface.Clip(), picture, source,
                          surface.ToPixels(target));
}

// ---------------------------------------------------------------------------------------------
// notify

void CPaintManagerUI::AddNotifier(INotifyUI* receiver) {
  if (receiver == nullptr) return;
  // A receiver is listed once however often it is added, so it gets each notification once and a
  // single removal is enough. The list does not own its receivers.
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
  // This is the last position seen by OnPointerMove, so a notification caused by the keyboard
  // carries wherever the pointer was then.
  message.ptMouse = lastPointer_;
  message.wParam = wParam;
  message.lParam = lParam;
  // A receiver may remove itself (a window closing on a click), so walk a copy.
  const std::vector<INotifyUI*> receivers = notifiers_;
  for (INotifyUI* receiver : receivers) receiver->Notify(message);
}

// ---------------------------------------------------------------------------------------------
// live window

namespace {

// Shared by every manager in the module. The function-local static is built at first use, so it is
// ready even for calls made during static initialisation.
std::wstring& ResourcePathStore() {
  static std::wstring path;
  return path;
}

}  // namespace

void CPaintManagerUI::SetInstance(HINSTANCE instance) { SetModuleInstance(instance); }

HINSTANCE CPaintManagerUI::GetInstance() { return ModuleInstance(); }

void CPaintManagerUI::SetResourcePath(std::wstring_view path) { ResourcePathStore() = path; }

const std::wstring& CPaintManagerUI::GetResourcePath() { return ResourcePathStore(); }

int CPaintManagerUI::MessageLoop() { return kit::MessageLoop(); }

int CPaintManagerUI::MessageLoop(HWND watched) { return kit::MessageLoop(watched); }

namespace {

// The DPI the system gives this process for the window: GetDpiForWindow where the system has it
// (it came with Windows 10, so it is looked up rather than imported), else the screen's.
int DpiOfWindow(HWND window) {
  using DpiForWindow = UINT(WINAPI*)(HWND);
  const HMODULE user = ::GetModuleHandleW(L"user32.dll");
  const auto forWindow =
      user != nullptr ? reinterpret_cast<DpiForWindow>(
                            reinterpret_cast<void*>(::GetProcAddress(user, "GetDpiForWindow")))
                      : nullptr;
  if (forWindow != nullptr) {
    const UINT dpi = forWindow(window);
    if (dpi != 0) return static_cast<int>(dpi);
  }
  const HDC screen = ::GetDC(nullptr);
  if (screen == nullptr) return core::kLayoutDpi;
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
  ::ReleaseDC(nullptr, screen);
  return dpi;
}

}  // namespace

void CPaintManagerUI::Init(HWND window) {
  if (window_ != nullptr && window_ != window) Detach();
  window_ = window;
  layered_ = false;
  if (window_ == nullptr) return;
  AddPreTranslateFilter(window_, this);
  // Fixed for the window's life: a setup program is aware of the system DPI at most, which
  // does not change while it runs.
  SetDpi(DpiOfWindow(window_));
  RECT client{};
  ::GetClientRect(window_, &client);
  if (client.right > 0 && client.bottom > 0) SetClientPixelSize(SIZE{client.right, client.bottom});
}

void CPaintManagerUI::SetClientPixelSize(SIZE pixels) {
  ResizeClient(SIZE{scale_.EdgeCovering(pixels.cx), scale_.EdgeCovering(pixels.cy)}, pixels.cx,
               pixels.cy);
}

// Clears only what belongs to the window. The tree, fonts, frame bitmap and focus_ remain, so the
// manager can still render or be attached again. With window_ null, MessageHandler declines every
// message.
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
    // The scan goes on after the first free place is noted, since the same filter may sit further
    // along and must not be entered twice.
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
      if (wParam != SIZE_MINIMIZED && size.cx > 0 && size.cy > 0) SetClientPixelSize(size);
      return false;
    }
    case WM_SHOWWINDOW:
      // Sent before the window becomes visible, also for one created visible.
      if (wParam != FALSE) PresentBeforeShown();
      return false;
    case WM_NCDESTROY:
      Detach();
      return false;
    default:
      return RouteInput(message, wParam, lParam);
  }
}

}  // namespace kit
