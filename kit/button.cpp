#include "kit/button.h"

#include "kit/paint_manager.h"

namespace kit {

namespace {

constexpr core::TextAlignment kCentred{core::TextAlignment::Horizontal::Center,
                                       core::TextAlignment::Vertical::Center};

}  // namespace

// ---------------------------------------------------------------------------------------------
// CButtonUI: behaviour

CButtonUI::CButtonUI() : CLabelUI(kCentred) {}

std::wstring_view CButtonUI::GetClass() const { return L"ButtonUI"; }

void CButtonUI::SetNormalImage(std::wstring_view image) {
  normalImage_.Set(image);
  Invalidate();
}

void CButtonUI::SetHotImage(std::wstring_view image) {
  hotImage_.Set(image);
  Invalidate();
}

void CButtonUI::SetPushedImage(std::wstring_view image) {
  pushedImage_.Set(image);
  Invalidate();
}

void CButtonUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
  if (name == L"normalimage") {
    SetNormalImage(value);
  } else if (name == L"hotimage") {
    SetHotImage(value);
  } else if (name == L"pushedimage") {
    SetPushedImage(value);
  } else {
    CLabelUI::SetAttribute(name, value);
  }
}

void CButtonUI::OnMouseEnter() {
  if (!IsEnabled() || hot_) return;
  hot_ = true;
  Invalidate();
}

void CButtonUI::OnMouseLeave() {
  if (!hot_) return;
  hot_ = false;
  Invalidate();
}

void CButtonUI::OnMouseDown() {
  if (!IsEnabled()) return;
  pushed_ = true;
  Invalidate();
}

bool CButtonUI::OnMouseUp(bool over) {
  // Read before it is cleared: a release whose press began elsewhere finds false here and does not
  // count as a click.
  const bool wasPushed = pushed_;
  pushed_ = false;
  Invalidate();
  return wasPushed && over && IsEnabled();
}

void CButtonUI::Activate() {
  if (!IsEnabled() || !IsVisible() || GetManager() == nullptr) return;
  GetManager()->SendNotify(this, kNotifyClick);
}

// Without this, a button hidden or disabled while held would come back still drawn as pushed, and
// a later release over it could count as a click.
void CButtonUI::ResetPointerState() {
  hot_ = pushed_ = false;
  if (GetManager() != nullptr) GetManager()->ForgetControl(this);
}

void CButtonUI::SetVisible(bool visible) {
  if (!visible) ResetPointerState();
  CLabelUI::SetVisible(visible);
}

void CButtonUI::SetEnabled(bool enabled) {
  if (!enabled) ResetPointerState();
  CLabelUI::SetEnabled(enabled);
}

// ---------------------------------------------------------------------------------------------
// CButtonUI: painting

void CButtonUI::DrawStateImage(DrawingSurface& surface, const ImageSpec& state) {
  if (!state.IsEmpty()) {
    DrawImage(surface, state);
  } else {
    DrawImage(surface, normalImage_);
  }
}

void CButtonUI::PaintStatusImage(DrawingSurface& surface) {
  // Pushed is tested before hot, so a held button keeps its pushed picture after the pointer
  // leaves, which clears only hot_.
  if (pushed_) {
    DrawStateImage(surface, pushedImage_);
  } else if (hot_) {
    DrawStateImage(surface, hotImage_);
  } else {
    DrawStateImage(surface, normalImage_);
  }
}

// ---------------------------------------------------------------------------------------------
// COptionUI: behaviour

std::wstring_view COptionUI::GetClass() const { return L"OptionUI"; }

void COptionUI::Selected(bool selected, bool notify) {
  if (selected == selected_) return;
  selected_ = selected;
  Invalidate();
  AnnounceChange(ControlChange::kState);
  if (notify && GetManager() != nullptr) GetManager()->SendNotify(this, kNotifySelectChanged);
}

void COptionUI::SetSelectedImage(std::wstring_view image) {
  selectedImage_.Set(image);
  Invalidate();
}

void COptionUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
  if (name == L"selectedimage") {
    SetSelectedImage(value);
  } else if (name == L"selected") {
    // The layout sets the starting state; nobody is listening yet.
    Selected(core::ParseBoolean(value), false);
  } else {
    CButtonUI::SetAttribute(name, value);
  }
}

void COptionUI::Activate() {
  if (!IsEnabled() || !IsVisible() || GetManager() == nullptr) return;
  selected_ = !selected_;
  Invalidate();
  AnnounceChange(ControlChange::kState);
  GetManager()->SendNotify(this, kNotifyClick);
  GetManager()->SendNotify(this, kNotifySelectChanged);
}

// ---------------------------------------------------------------------------------------------
// COptionUI: painting

void COptionUI::PaintStatusImage(DrawingSurface& surface) {
  // A selected option without a selected picture falls through and looks like an unselected one.
  if (selected_ && !selectedImage_.IsEmpty()) {
    DrawImage(surface, selectedImage_);
  } else if (IsHot()) {
    DrawStateImage(surface, HotImage());
  } else {
    // The empty spec makes DrawStateImage() fall back to the normal picture, which is private to
    // CButtonUI.
    DrawStateImage(surface, ImageSpec{});
  }
}

}  // namespace kit
