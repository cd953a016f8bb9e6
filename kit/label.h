// Controls that show text.
//  - TextStyle, MeasuredMarkup, PaintControlText: how every text-bearing control draws its text
//    (font by number, colour, alignment, text padding, markup measured once, one line or wrapped)
//  - CLabelUI: text and background picture, no input
//  - CTextUI: a label the window treats like a button when telling the drag strip apart
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/layout_values.h"
#include "core/placement.h"
#include "kit/control.h"

namespace kit {

struct TextStyle {
  int font = -1;
  std::uint32_t colour = 0;  // 0: the kit's default text colour
  core::TextAlignment alignment;
  core::Margins padding;
  bool html = false;
  bool wrap = false;
};

// Marked-up text cut into runs of one style and measured, for the text, font and manager it
// was made for: a control with markup would otherwise parse and measure it at every frame.
struct MeasuredMarkup {
  struct Run {
    std::wstring text;
    HFONT font = nullptr;
    int width = 0;
  };
  std::wstring text;
  int font = -1;
  const CPaintManagerUI* manager = nullptr;
  std::vector<Run> runs;
  int total = 0;
};

// Draws `text` in `controlRect` shrunk by the style's padding, clipped to that rectangle.
// Marked-up text is measured into `measured` when given, and reused from it while it fits.
void PaintControlText(DrawingSurface& surface, CPaintManagerUI& manager,
                      const core::PixelRect& controlRect, std::wstring_view text,
                      const TextStyle& style, MeasuredMarkup* measured = nullptr);

class CLabelUI : public CControlUI {
 public:
  CLabelUI();
  std::wstring_view GetClass() const override;

  void SetFont(int index);
  int GetFont() const { return style_.font; }
  void SetTextColor(std::uint32_t argb);
  std::uint32_t GetTextColor() const { return style_.colour; }
  void SetTextPadding(const core::Margins& padding);
  const core::Margins& GetTextPadding() const { return style_.padding; }
  void SetShowHtml(bool html);
  bool IsShowHtml() const { return style_.html; }
  const core::TextAlignment& GetTextAlignment() const { return style_.alignment; }
  void SetAttribute(std::wstring_view name, std::wstring_view value) override;

 protected:
  // Buttons and options centre their text both ways unless told otherwise.
  explicit CLabelUI(core::TextAlignment defaultAlignment);
  void PaintText(DrawingSurface& surface) override;
  const TextStyle& Style() const { return style_; }

 private:
  TextStyle style_;
  MeasuredMarkup measured_;
};

class CTextUI : public CLabelUI {
 public:
  std::wstring_view GetClass() const override;
};

}  // namespace kit
