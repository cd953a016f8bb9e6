// Text entry controls. The kit draws their text; while one is being edited, a pop-up with a
// real EDIT lies over it (kit/text_entry_window.h) and hands the text back when the edit ends.
//  - CEditUI: single-line entry
//  - CRichEditUI: multi-line entry, text wrapped within its rectangle, Tab and Enter typed
#pragma once

#include <cstddef>

#include "kit/container.h"
#include "kit/label.h"
#include "kit/text_entry_window.h"

namespace kit {

// Behaviour of both entries (they send no notification):
//
//   event                                  | afterwards
//   ---------------------------------------+-------------------------------------------------
//   button pressed on it                   | editing, caret at the pointer
//   focus comes to it (Tab), Space, Enter  | editing, whole text selected
//   Enter (single line), Escape, focus     | not editing; the typed text is the control's
//   elsewhere, owner hidden or destroyed   |
//   Tab (single line)                      | not editing; the focus moves on
//   made hidden or disabled                | not editing
//
// Editing needs the manager's live window; without one nothing opens.
//
// Painting of the single line: as a label, text left-aligned and centred vertically unless
// `align` says otherwise; no text while being edited, the pop-up shows it.
class CEditUI : public CLabelUI, private ITextEntryReceiver {
 public:
  // Far above any path the checks read; the EDIT's own limit.
  static constexpr std::size_t kMaxCharacters = 32767;

  std::wstring_view GetClass() const override;
  std::wstring GetText() const override;
  void SetText(std::wstring_view text) override;
  void SetVisible(bool visible) override;
  void SetEnabled(bool enabled) override;
  void PlaceAt(const core::PixelRect& rect) override;

  // --- behaviour
  bool IsInteractive() const override { return true; }
  bool IsKeyActivated() const override { return true; }
  void OnMouseDown() override;
  void Activate() override;
  void OnSetFocus() override;
  void OnKillFocus() override;
  // Opens the pop-up; `caret` is the screen point of a click, null selects the whole text.
  bool BeginEdit(const POINT* caret = nullptr);
  void EndEdit() { entry_.End(TextEntryEnd::FocusLost); }
  bool IsEditing() const { return entry_.IsOpen(); }
  const CTextEntryWindow& GetEntryWindow() const { return entry_; }

 protected:
  void PaintText(DrawingSurface& surface) override;

 private:
  void OnTextEntryEnded(const std::wstring& text, TextEntryEnd how) override;

  CTextEntryWindow entry_;
  // While the pop-up's backdrop is drawn: the text is left out of it.
  bool backdropPending_ = false;
};

// Behaviour: as the edit, multi-line; Tab and Enter are typed into it. Painting: background
// colour and picture as every control, then the text wrapped at the rectangle's width from its
// top; font, text colour and align words as a label's; no text while being edited.
class CRichEditUI : public CContainerUI, private ITextEntryReceiver {
 public:
  // What the entry holds at most.
  static constexpr std::size_t kMaxCharacters = 32767;

  std::wstring_view GetClass() const override;
  std::wstring GetText() const override;
  void SetText(std::wstring_view text) override;
  void SetVisible(bool visible) override;
  void SetEnabled(bool enabled) override;
  void PlaceAt(const core::PixelRect& rect) override;

  // --- behaviour
  bool IsInteractive() const override { return true; }
  bool IsKeyActivated() const override { return true; }
  void OnMouseDown() override;
  void Activate() override;
  void OnSetFocus() override;
  void OnKillFocus() override;
  bool BeginEdit(const POINT* caret = nullptr);
  void EndEdit() { entry_.End(TextEntryEnd::FocusLost); }
  bool IsEditing() const { return entry_.IsOpen(); }
  const CTextEntryWindow& GetEntryWindow() const { return entry_; }

  void SetFont(int index);
  int GetFont() const { return style_.font; }
  void SetTextColor(std::uint32_t argb);
  std::uint32_t GetTextColor() const { return style_.colour; }
  void SetAttribute(std::wstring_view name, std::wstring_view value) override;

 protected:
  void PaintText(DrawingSurface& surface) override;

 private:
  void OnTextEntryEnded(const std::wstring& text, TextEntryEnd how) override;

  CTextEntryWindow entry_;
  bool backdropPending_ = false;
  TextStyle style_{-1, 0,
                   core::TextAlignment{core::TextAlignment::Horizontal::Left,
                                       core::TextAlignment::Vertical::Top},
                   core::Margins{}, false, true};
};

}  // namespace kit
