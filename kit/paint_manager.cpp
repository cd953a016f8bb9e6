#include "kit/paint_manager.h"

#include <algorithm>

#include "core/compositing.h"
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
  // Controls reach back into the manager while they go; release them while it is whole.
  hot_ = pushed_ = nullptr;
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
  hot_ = pushed_ = nullptr;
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

bool CPaintManagerUI::IsInCaption(POINT point) const {
  return point.x >= caption_.left && point.x < clientSize_.cx - caption_.right &&
         point.y >= caption_.top && point.y < caption_.bottom;
}

bool CPaintManagerUI::IsDragPoint(POINT point) const {
  if (!IsInCaption(point)) return false;
  const CControlUI* under = FindControlAt(point);
  if (under == nullptr) return false;
  const std::wstring className(under->GetClass());
  for (const wchar_t* pressable : {L"ButtonUI", L"OptionUI", L"FadeButtonUI", L"TextUI"}) {
    if (::lstrcmpiW(className.c_str(), pressable) == 0) return false;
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
  if (released->OnMouseUp(hot_ == released)) released->Activate();
}

void CPaintManagerUI::ForgetControl(const CControlUI* control) {
  if (hot_ == control) hot_ = nullptr;
  if (pushed_ == control) pushed_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// render

void CPaintManagerUI::Invalidate(const core::PixelRect& rect) {
  dirty_ = core::Union(dirty_, core::Intersect(rect, core::PixelRect{0, 0, clientSize_.cx,
                                                                     clientSize_.cy}));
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

}  // namespace kit
