// Text entry controls, as the layout builds and paints them. Typing into them needs a live
// window: the window side gives them their native edit window and copies its text back.
//  - CEditUI: single-line entry
//  - CRichEditUI: multi-line entry, text wrapped within its rectangle
#pragma once

#include <cstddef>

#include "kit/container.h"
#include "kit/label.h"

namespace kit {

// Behaviour: takes the mouse (a press gives it the keyboard focus once a window is live);
// sends no notification of its own here. Painting: as a label, text left-aligned and centred
// vertically unless `align` says otherwise.
class CEditUI : public CLabelUI {
 public:
  std::wstring_view GetClass() const override;
  bool IsInteractive() const override { return true; }
};

// Behaviour: as the edit, multi-line, Tab and Enter are typed into it. Painting: background
// colour and picture as every control, then the text wrapped at the rectangle's width from its
// top; font, text colour and align words as a label's.
class CRichEditUI : public CContainerUI {
 public:
  // What the entry holds at most.
  static constexpr std::size_t kMaxCharacters = 32767;

  std::wstring_view GetClass() const override;
  bool IsInteractive() const override { return true; }
  void SetText(std::wstring_view text) override;
  void SetFont(int index);
  int GetFont() const { return style_.font; }
  void SetTextColor(std::uint32_t argb);
  std::uint32_t GetTextColor() const { return style_.colour; }
  void SetAttribute(std::wstring_view name, std::wstring_view value) override;

 protected:
  void PaintText(DrawingSurface& surface) override;

 private:
  TextStyle style_{-1, 0,
                   core::TextAlignment{core::TextAlignment::Horizontal::Left,
                                       core::TextAlignment::Vertical::Top},
                   core::Margins{}, false, true};
};

}  // namespace kit
