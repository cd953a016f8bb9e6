// The text entries:
//  - opening an edit: the pop-up's look taken from the control and what the kit draws under it,
//    all in the window's pixels (the pop-up is a real window over the scaled control)
//  - CEditUI
//  - CRichEditUI
#include "kit/edit.h"

#include <algorithm>

#include "kit/drawing_surface.h"
#include "kit/paint_manager.h"

namespace kit {

// ---- opening an edit ------------------------------------------------------------------------

namespace {

COLORREF ColourOf(std::uint32_t argb) {
  return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

// A premultiplied pixel laid over white: what the eye sees where the window is see-through.
std::uint32_t OverWhite(std::uint32_t pixel) {
  // Premultiplied channels already carry their alpha, so white only adds what is left, 255 -
  // alpha. For 0x80400000 the lift is 127: red becomes 64 + 127 = 191, green and blue 127, giving
  // 0xFFBF7F7F. The cap stops a channel larger than its alpha from spilling into the next one.
  const std::uint32_t alpha = pixel >> 24;
  const std::uint32_t lift = 255 - alpha;
  auto channel = [&](int shift) {
    return std::min<std::uint32_t>(((pixel >> shift) & 0xFF) + lift, 255) << shift;
  };
  return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

UINT HorizontalStyle(core::TextAlignment::Horizontal horizontal) {
  switch (horizontal) {
    case core::TextAlignment::Horizontal::Center: return ES_CENTER;
    case core::TextAlignment::Horizontal::Right: return ES_RIGHT;
    default: return ES_LEFT;
  }
}

// The pixels the kit draws for the control (`rect` in layout units), its text left out (the
// control is marked as being edited before this is called), so that the pop-up looks like the
// control it covers.
std::vector<std::uint32_t> Backdrop(CPaintManagerUI& manager, const core::PixelRect& rect) {
  DrawingSurface surface;
  if (rect.IsEmpty() || !manager.CreateSurface(surface)) return {};
  // Rendering here must not make the live window forget what it still has to repaint.
  const core::PixelRect pending = manager.GetDirtyRect();
  manager.Render(surface, rect);
  manager.Invalidate(pending);
  const core::PixelRect pixelRect = manager.ToPixels(rect);
  std::vector<std::uint32_t> pixels;
  pixels.reserve(static_cast<std::size_t>(pixelRect.Width()) *
                 static_cast<std::size_t>(pixelRect.Height()));
  for (int y = pixelRect.top; y < pixelRect.bottom; ++y) {
    for (int x = pixelRect.left; x < pixelRect.right; ++x) {
      // PixelAt answers transparent outside the surface.
      pixels.push_back(OverWhite(surface.PixelAt(x, y)));
    }
  }
  return pixels;
}

TextEntryLook LookOf(CControlUI& control, CPaintManagerUI& manager, const TextStyle& style) {
  const core::PixelRect rect = manager.ToPixels(control.Rect());
  const core::PixelRect text = manager.ToPixels(core::Shrink(control.Rect(), style.padding));
  TextEntryLook look;
  look.font = manager.GetFont(style.font);
  look.textColour =
      ColourOf(style.colour != 0 ? style.colour : CPaintManagerUI::kDefaultTextColour);
  look.textArea = RECT{text.left - rect.left, text.top - rect.top, text.right - rect.left,
                       text.bottom - rect.top};
  look.centreVertically = style.alignment.vertical == core::TextAlignment::Vertical::Center;
  look.horizontalStyle = HorizontalStyle(style.alignment.horizontal);
  look.backdrop = Backdrop(manager, control.Rect());
  // The EDIT's own ground: the control's colour, else what the kit draws mid-way in its text
  // area, so that the typed text stands on the same ground as the drawn one.
  if ((control.GetBkColor() >> 24) != 0) {
    look.backColour = ColourOf(control.GetBkColor());
  } else if (!look.backdrop.empty()) {
    const int x = std::clamp<int>((look.textArea.left + look.textArea.right) / 2, 0, rect.Width() - 1);
    const int y = std::clamp<int>((look.textArea.top + look.textArea.bottom) / 2, 0, rect.Height() - 1);
    look.backColour = ColourOf(look.backdrop[static_cast<std::size_t>(y) * rect.Width() + x]);
  }
  return look;
}

// The click that is being handled, in screen coordinates, when it fell on the control.
bool ClickOn(const CControlUI& control, const CPaintManagerUI& manager, POINT* click) {
  const DWORD position = ::GetMessagePos();
  POINT point{static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
  POINT inClient = point;
  ::ScreenToClient(manager.GetPaintWindow(), &inClient);
  const POINT inLayout = manager.ToLayout(inClient);
  if (!control.Rect().Contains(inLayout.x, inLayout.y)) return false;
  *click = point;
  return true;
}

// A control counts as usable only if its whole chain of parents is visible and enabled too; one
// hidden container is enough to refuse the edit.
bool IsUsable(const CControlUI& control) {
  for (const CControlUI* at = &control; at != nullptr; at = at->GetParent()) {
    if (!at->IsVisible() || !at->IsEnabled()) return false;
  }
  return true;
}

bool OpenEntry(CControlUI& control, CTextEntryWindow& entry, const TextStyle& style,
               const CTextEntryWindow::Options& options, ITextEntryReceiver* receiver,
               const POINT* caret) {
  CPaintManagerUI* manager = control.GetManager();
  if (entry.IsOpen() || manager == nullptr || manager->GetPaintWindow() == nullptr ||
      !IsUsable(control) || control.Rect().IsEmpty()) {
    return false;
  }
  const std::wstring text = control.GetText();
  const TextEntryLook look = LookOf(control, *manager, style);
  return entry.Open(manager->GetPaintWindow(), manager->ToPixels(control.GetPos()), text, look,
                    options, receiver, caret);
}

// Where the pop-up of a control lies in its window: the control's scaled rectangle.
RECT PopupRectOf(const CControlUI& control) {
  const CPaintManagerUI* manager = control.GetManager();
  return manager != nullptr ? manager->ToPixels(control.GetPos()) : control.GetPos();
}

}  // namespace

// ---- CEditUI --------------------------------------------------------------------------------

std::wstring_view CEditUI::GetClass() const { return L"EditUI"; }

// During an edit the pop-up holds the current text; the label's copy is only brought up to date
// when the edit ends.
std::wstring CEditUI::GetText() const {
  return entry_.IsOpen() ? entry_.GetText() : CLabelUI::GetText();
}

void CEditUI::SetText(std::wstring_view text) {
  // Cut to the limit before it is stored, so that the kit never holds more than the EDIT is
  // allowed to take.
  CLabelUI::SetText(text.substr(0, kMaxCharacters));
  entry_.SetText(text);
}

void CEditUI::SetVisible(bool visible) {
  // The edit ends while the control is still visible, before the base class changes its state.
  if (!visible) EndEdit();
  CLabelUI::SetVisible(visible);
}

void CEditUI::SetEnabled(bool enabled) {
  if (!enabled) EndEdit();
  CLabelUI::SetEnabled(enabled);
}

void CEditUI::PlaceAt(const core::PixelRect& rect) {
  CLabelUI::PlaceAt(rect);
  entry_.MoveTo(PopupRectOf(*this));
}

void CEditUI::OnMouseDown() {
  if (GetManager() == nullptr || GetManager()->GetPaintWindow() == nullptr) return;
  POINT click{};
  BeginEdit(ClickOn(*this, *GetManager(), &click) ? &click : nullptr);
}

void CEditUI::Activate() { BeginEdit(nullptr); }

void CEditUI::OnSetFocus() { BeginEdit(nullptr); }

void CEditUI::OnKillFocus() { EndEdit(); }

bool CEditUI::BeginEdit(const POINT* caret) {
  // Mouse press and focus both lead here; a later call leaves the open pop-up and its caret as
  // they are.
  if (entry_.IsOpen()) return true;
  CTextEntryWindow::Options options;
  options.maxCharacters = kMaxCharacters;
  // Opening renders the control for the backdrop before IsOpen() turns true. Without this flag
  // PaintText would draw the old text into the picture beneath the EDIT. It must be cleared again
  // even when opening fails, or the control would stay without text.
  backdropPending_ = true;
  const bool opened = OpenEntry(*this, entry_, Style(), options, this, caret);
  backdropPending_ = false;
  Invalidate();
  return opened;
}

void CEditUI::PaintText(DrawingSurface& surface) {
  if (entry_.IsOpen() || backdropPending_) return;
  CLabelUI::PaintText(surface);
}

void CEditUI::OnTextEntryEnded(const std::wstring& text, TextEntryEnd how) {
  // Goes to the label directly: this class's SetText would also write into the pop-up that is just
  // ending.
  CLabelUI::SetText(text);
  Invalidate();
  // The focus moves on only if this control still has it. GetKeyState sets the high bit while
  // Shift is held, so the argument is true for Tab and false for Shift+Tab.
  if (how == TextEntryEnd::Tab && GetManager() != nullptr && GetManager()->GetFocus() == this) {
    GetManager()->SetNextTabControl((::GetKeyState(VK_SHIFT) & 0x8000) == 0);
  }
}

// ---- CRichEditUI ----------------------------------------------------------------------------

std::wstring_view CRichEditUI::GetClass() const { return L"RichEditUI"; }

// As in CEditUI, the pop-up is the source of the text while it is open.
std::wstring CRichEditUI::GetText() const {
  return entry_.IsOpen() ? entry_.GetText() : CContainerUI::GetText();
}

void CRichEditUI::SetText(std::wstring_view text) {
  CContainerUI::SetText(text.substr(0, kMaxCharacters));
  entry_.SetText(text);
}

void CRichEditUI::SetVisible(bool visible) {
  if (!visible) EndEdit();
  CContainerUI::SetVisible(visible);
}

void CRichEditUI::SetEnabled(bool enabled) {
  if (!enabled) EndEdit();
  CContainerUI::SetEnabled(enabled);
}

void CRichEditUI::PlaceAt(const core::PixelRect& rect) {
  CContainerUI::PlaceAt(rect);
  entry_.MoveTo(PopupRectOf(*this));
}

void CRichEditUI::OnMouseDown() {
  if (GetManager() == nullptr || GetManager()->GetPaintWindow() == nullptr) return;
  POINT click{};
  BeginEdit(ClickOn(*this, *GetManager(), &click) ? &click : nullptr);
}

void CRichEditUI::Activate() { BeginEdit(nullptr); }

void CRichEditUI::OnSetFocus() { BeginEdit(nullptr); }

void CRichEditUI::OnKillFocus() { EndEdit(); }

bool CRichEditUI::BeginEdit(const POINT* caret) {
  if (entry_.IsOpen()) return true;
  CTextEntryWindow::Options options;
  // The one option that differs from CEditUI.
  options.multiLine = true;
  options.maxCharacters = kMaxCharacters;
  // Guards the backdrop rendering inside OpenEntry in the same way as in CEditUI.
  backdropPending_ = true;
  const bool opened = OpenEntry(*this, entry_, style_, options, this, caret);
  backdropPending_ = false;
  Invalidate();
  return opened;
}

// The reason for ending is ignored, since Tab is typed into this entry and so never has to move
// the focus.
void CRichEditUI::OnTextEntryEnded(const std::wstring& text, TextEntryEnd /*how*/) {
  CContainerUI::SetText(text);
  Invalidate();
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
    // Applied after the words are read, so that a vertical word in the value has no effect.
    style_.alignment.vertical = core::TextAlignment::Vertical::Top;
    Invalidate();
  } else {
    CContainerUI::SetAttribute(name, value);
  }
}

void CRichEditUI::PaintText(DrawingSurface& surface) {
  if (GetManager() == nullptr || entry_.IsOpen() || backdropPending_) return;
  // With the entry closed the stored text is the text.
  PaintControlText(surface, *GetManager(), Rect(), StoredText(), style_);
}

}  // namespace kit
