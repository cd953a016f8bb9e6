// The combo: its faces, its list window's size, and activation opening the list.
#include "kit/combo.h"

#include <algorithm>

#include "kit/paint_manager.h"

namespace kit {

std::wstring_view CComboUI::GetClass() const { return L"ComboUI"; }

void CComboUI::SetNormalImage(std::wstring_view image) {
  normalImage_.Set(image);
  Invalidate();
}

void CComboUI::SetHotImage(std::wstring_view image) {
  hotImage_.Set(image);
  Invalidate();
}

// The configured width wins when positive, otherwise the list is as wide as the combo. The
// configured height is only a ceiling: items 400 high under a limit of 150 give 150, and a limit
// of zero or less leaves no positive height.
SIZE CComboUI::DropBoxSizeFor(int itemsHeight) const {
  const long width = dropBoxSize_.cx > 0 ? dropBoxSize_.cx : Rect().Width();
  const long height = std::min<long>(std::max(itemsHeight, 0) + kDropBoxBorder,
                                     std::max<long>(dropBoxSize_.cy, 0));
  return SIZE{width, height};
}

void CComboUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
  if (name == L"normalimage") {
    SetNormalImage(value);
  } else if (name == L"hotimage") {
    SetHotImage(value);
  } else if (name == L"dropboxsize") {
    // The value is parsed as a rectangle, whose first two numbers serve as width and height.
    const core::PixelRect size = RectFromList(value);
    dropBoxSize_ = SIZE{size.left, size.top};
  } else if (name == L"font" || name == L"textcolor") {
    // Not attributes of a combo; ignored rather than passed on.
  } else {
    CContainerUI::SetAttribute(name, value);
  }
}

void CComboUI::OnMouseEnter() {
  if (!IsEnabled() || hot_) return;
  hot_ = true;
  Invalidate();
}

void CComboUI::OnMouseLeave() {
  if (!hot_) return;
  hot_ = false;
  Invalidate();
}

void CComboUI::OnMouseDown() {
  // No repaint is needed, since PaintStatusImage() looks only at hot_.
  if (IsEnabled()) pushed_ = true;
}

bool CComboUI::OnMouseUp(bool over) {
  const bool wasPushed = pushed_;
  pushed_ = false;
  return wasPushed && over && IsEnabled();
}

// Hidden items take no room: three items of 20 with one hidden give 40.
int CComboUI::ItemsHeight() const {
  int height = 0;
  for (const auto& item : Children()) {
    if (item->IsVisible()) height += item->GetFixedHeight();
  }
  return height;
}

void CComboUI::Activate() {
  if (!IsEnabled() || !IsVisible() || GetManager() == nullptr) return;
  list_.Dismiss();
  if (const HWND window = GetManager()->GetPaintWindow()) {
    // The list is a real window: it lies under the scaled combo, at the scaled size.
    const SIZE size = DropBoxSizeFor(ItemsHeight());
    const core::PixelRect& rect = Rect();
    const core::PixelRect list = GetManager()->ToPixels(
        core::PixelRect{rect.left, rect.bottom, rect.left + size.cx, rect.bottom + size.cy});
    list_.Open(window, GetManager()->ToPixels(GetPos()), SIZE{list.Width(), list.Height()});
  }
  GetManager()->SendNotify(this, kNotifyDropDown);
}

void CComboUI::SetVisible(bool visible) {
  if (!visible) list_.Dismiss();
  CContainerUI::SetVisible(visible);
}

void CComboUI::PaintStatusImage(DrawingSurface& surface) {
  // A hot combo without a hot picture keeps its normal one.
  if (hot_ && !hotImage_.IsEmpty()) {
    DrawImage(surface, hotImage_);
  } else {
    DrawImage(surface, normalImage_);
  }
}

}  // namespace kit
