#include "kit/progress.h"

namespace kit {

std::wstring_view CProgressUI::GetClass() const { return L"ProgressUI"; }

void CProgressUI::SetValue(int value) {
  if (value == value_) return;
  value_ = value;
  Invalidate();
  AnnounceChange(ControlChange::kValue);
}

void CProgressUI::SetForeImage(std::wstring_view image) {
  // A script reports the same percentage many times over; the same picture costs no repaint.
  if (image == foreImage_.text) return;
  foreImage_.Set(image);
  Invalidate();
}

core::PixelRect CProgressUI::FilledRect() const {
  return core::PixelRect{0, 0, core::ProgressFillWidth(value_, Rect().Width()), Rect().Height()};
}

void CProgressUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
  if (name == L"foreimage") {
    SetForeImage(value);
  } else if (name == L"value") {
    SetValue(FirstInteger(value));
  } else {
    CLabelUI::SetAttribute(name, value);
  }
}

void CProgressUI::PaintStatusImage(DrawingSurface& surface) {
  const core::PixelRect filled = FilledRect();
  // With nothing filled, the picture is not drawn at all.
  if (filled.IsEmpty()) return;
  DrawImage(surface, foreImage_, &filled);
}

}  // namespace kit
