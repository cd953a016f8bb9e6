#include "kit/edit.h"

#include "kit/paint_manager.h"

namespace kit {

std::wstring_view CEditUI::GetClass() const { return L"EditUI"; }

std::wstring_view CRichEditUI::GetClass() const { return L"RichEditUI"; }

void CRichEditUI::SetText(std::wstring_view text) {
  CContainerUI::SetText(text.substr(0, kMaxCharacters));
}

void CRichEditUI::SetFont(int index) {
  style_.font = index;
  Invalidate();
}

void CRichEditUI::SetTextColor(std::uint32_t argb) {
  style_.colour = argb;
  Invalidate();
}

void CRichEditUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
  if (name == L"font") {
    SetFont(FirstInteger(value));
  } else if (name == L"textcolor") {
    SetTextColor(core::ParseColour(value));
  } else if (name == L"align") {
    // Only the horizontal words matter: wrapped text always starts at the top.
    style_.alignment = core::ApplyAlignWords(value, style_.alignment);
    style_.alignment.vertical = core::TextAlignment::Vertical::Top;
    Invalidate();
  } else {
    CContainerUI::SetAttribute(name, value);
  }
}

void CRichEditUI::PaintText(DrawingSurface& surface) {
  if (GetManager() == nullptr) return;
  PaintControlText(surface, *GetManager(), Rect(), GetText(), style_);
}

}  // namespace kit
