// The horizontal progress bar, range 0 to 100.
#pragma once

#include "kit/label.h"

namespace kit {

// No input. Painting: background as every control, then the fore picture over the filled part:
// its dest is replaced by the rectangle from the control's top-left corner to (filled width,
// control height), its source stays as written, so the part is stretched into the fill. The
// value is held within 0 to 100 when drawn; 0 draws no fill.
class CProgressUI : public CLabelUI {
 public:
  std::wstring_view GetClass() const override;

  // Kept as given; only the drawing holds it within the range.
  int GetValue() const { return value_; }
  void SetValue(int value);
  void SetForeImage(std::wstring_view image);
  const std::wstring& GetForeImage() const { return foreImage_.text; }
  // The filled rectangle relative to the control's top-left corner.
  core::PixelRect FilledRect() const;
  void SetAttribute(std::wstring_view name, std::wstring_view value) override;

 protected:
  void PaintStatusImage(DrawingSurface& surface) override;

 private:
  ImageSpec foreImage_;
  int value_ = 0;
};

}  // namespace kit
