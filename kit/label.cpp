#include "kit/label.h"

#include <utility>
#include <vector>

#include "core/markup.h"
#include "kit/drawing_surface.h"
#include "kit/paint_manager.h"

namespace kit {

namespace {

UINT HorizontalFlag(core::TextAlignment::Horizontal horizontal) {
  switch (horizontal) {
    case core::TextAlignment::Horizontal::Center: return DT_CENTER;
    case core::TextAlignment::Horizontal::Right: return DT_RIGHT;
    default: return DT_LEFT;
  }
}

// DrawTextW honours DT_VCENTER and DT_BOTTOM only together with DT_SINGLELINE; both callers pass
// it, and the wrapped route does not call this.
UINT VerticalFlag(core::TextAlignment::Vertical vertical) {
  switch (vertical) {
    case core::TextAlignment::Vertical::Center: return DT_VCENTER;
    case core::TextAlignment::Vertical::Bottom: return DT_BOTTOM;
    default: return DT_TOP;
  }
}

// Marked-up text: one run per style, laid side by side on one line and aligned as a whole.
// The runs and their widths are made again only when the text, the font or the manager changed.
void PaintMarkedUpText(DrawingSurface& surface, CPaintManagerUI& manager,
                       const core::PixelRect& box, std::wstring_view text, const TextStyle& style,
                       std::uint32_t colour, MeasuredMarkup& measured) {
  if (measured.manager != &manager || measured.font != style.font || measured.text != text) {
    measured.runs.clear();
    measured.total = 0;
    for (core::TextRun& run : core::ParseMarkup(text)) {
      const HFONT font = manager.GetFontVariant(style.font, run.bold, run.underline);
      const int width = surface.MeasureText(run.text, font).cx;
      measured.total += width;
      measured.runs.push_back(MeasuredMarkup::Run{std::move(run.text), font, width});
    }
    measured.text = text;
    measured.font = style.font;
    measured.manager = &manager;
  }
  // Runs are measured in pixels, so they are laid side by side in pixels too: in layout units
  // the rounding of each run's edges would open gaps or overlaps between them.
  const core::PixelRect pixels = surface.ToPixels(box);
  int x = pixels.left;
  if (style.alignment.horizontal == core::TextAlignment::Horizontal::Center) {
    x = pixels.left + (pixels.Width() - measured.total) / 2;
  } else if (style.alignment.horizontal == core::TextAlignment::Horizontal::Right) {
    x = pixels.right - measured.total;
  }
  const UINT format = DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | VerticalFlag(style.alignment.vertical);
  for (const MeasuredMarkup::Run& run : measured.runs) {
    surface.DrawTextInPixels(run.text, core::PixelRect{x, pixels.top, x + run.width, pixels.bottom},
                             run.font, colour, format);
    x += run.width;
  }
}

}  // namespace

void PaintControlText(DrawingSurface& surface, CPaintManagerUI& manager,
                      const core::PixelRect& controlRect, std::wstring_view text,
                      const TextStyle& style, MeasuredMarkup* measured) {
  if (text.empty()) return;
  const core::PixelRect box = core::Shrink(controlRect, style.padding);
  if (box.IsEmpty()) return;
  const std::uint32_t colour = manager.TextColourForDrawing(
      style.colour != 0 ? style.colour : CPaintManagerUI::kDefaultTextColour);
  surface.PushClip(box);
  if (style.html) {
    MeasuredMarkup once;
    PaintMarkedUpText(surface, manager, box, text, style, colour, measured ? *measured : once);
  } else if (style.wrap) {
    surface.DrawText(text, box, manager.GetFont(style.font), colour,
                     DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | DT_TOP |
                         HorizontalFlag(style.alignment.horizontal));
  } else {
    // One line, cut at the text rectangle; an ampersand is an ordinary character.
    surface.DrawText(text, box, manager.GetFont(style.font), colour,
                     DT_SINGLELINE | DT_NOPREFIX | HorizontalFlag(style.alignment.horizontal) |
                         VerticalFlag(style.alignment.vertical));
  }
  surface.PopClip();
}

CLabelUI::CLabelUI()
    : CLabelUI(core::TextAlignment{core::TextAlignment::Horizontal::Left,
                                   core::TextAlignment::Vertical::Center}) {}

// Sets only the starting alignment; an `align` attribute can still change it later.
CLabelUI::CLabelUI(core::TextAlignment defaultAlignment) { style_.alignment = defaultAlignment; }

std::wstring_view CLabelUI::GetClass() const { return L"LabelUI"; }

void CLabelUI::SetFont(int index) {
  style_.font = index;
  Invalidate();
}

void CLabelUI::SetTextColor(std::uint32_t argb) {
  style_.colour = argb;
  Invalidate();
}

void CLabelUI::SetTextPadding(const core::Margins& padding) {
  style_.padding = padding;
  Invalidate();
}

void CLabelUI::SetShowHtml(bool html) {
  style_.html = html;
  Invalidate();
}

// Names not handled here go on to CControlUI, so a derived class can chain to this method in the
// same way.
void CLabelUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
  if (name == L"font") {
    SetFont(FirstInteger(value));
  } else if (name == L"textcolor") {
    SetTextColor(core::ParseColour(value));
  } else if (name == L"align") {
    style_.alignment = core::ApplyAlignWords(value, style_.alignment);
    Invalidate();
  } else if (name == L"textpadding") {
    SetTextPadding(MarginsFromList(value));
  } else if (name == L"showhtml") {
    SetShowHtml(core::ParseBoolean(value));
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

void CLabelUI::PaintText(DrawingSurface& surface) {
  if (GetManager() == nullptr) return;
  PaintControlText(surface, *GetManager(), Rect(), StoredText(), style_, &measured_);
}

std::wstring_view CTextUI::GetClass() const { return L"TextUI"; }

}  // namespace kit
