// Controls the user activates.
//  - CButtonUI: push button with normal, hot and pushed pictures; sends "click"
//  - COptionUI: check box; toggles on activation, sends "click" and "selectchanged"
#pragma once

#include "kit/label.h"

namespace kit {

// Behaviour of a button (pointer events arrive from the paint manager, keys from the window):
//
//   event                          | enabled: state afterwards          | sends
//   -------------------------------+------------------------------------+---------
//   pointer enters                 | hot                                |
//   pointer leaves                 | not hot (pushed stays while held)  |
//   button pressed on it           | pushed                             |
//   button released over it        | not pushed, then activated         | "click"
//   button released elsewhere      | not pushed                         |
//   Space or Enter with focus      | activated                          | "click"
//   made hidden or disabled        | neither hot nor pushed             |
//
// A disabled button ignores every event.
class CButtonUI : public CLabelUI {
 public:
  CButtonUI();
  std::wstring_view GetClass() const override;

  void SetNormalImage(std::wstring_view image);
  void SetHotImage(std::wstring_view image);
  void SetPushedImage(std::wstring_view image);
  const std::wstring& GetNormalImage() const { return normalImage_.text; }
  void SetAttribute(std::wstring_view name, std::wstring_view value) override;

  bool IsHot() const { return hot_; }
  bool IsPushed() const { return pushed_; }

  // --- behaviour
  bool IsInteractive() const override { return true; }
  bool IsKeyActivated() const override { return true; }
  void OnMouseEnter() override;
  void OnMouseLeave() override;
  void OnMouseDown() override;
  bool OnMouseUp(bool over) override;
  void Activate() override;
  void SetVisible(bool visible) override;
  void SetEnabled(bool enabled) override;

 protected:
  // --- painting: the state picture for the current state (pushed, hot, normal)
  void PaintStatusImage(DrawingSurface& surface) override;
  // Draws the picture of the state, or the normal picture when the state has none.
  void DrawStateImage(DrawingSurface& surface, const ImageSpec& state);
  const ImageSpec& HotImage() const { return hotImage_; }
  const ImageSpec& PushedImage() const { return pushedImage_; }

 private:
  void ResetPointerState();

  ImageSpec normalImage_;
  ImageSpec hotImage_;
  ImageSpec pushedImage_;
  bool hot_ = false;
  bool pushed_ = false;
};

// Behaviour of an option: as a button, except that activation first toggles the selection
// (so a receiver of "click" already sees the new state) and then sends "click" and
// "selectchanged". Options have no group: each toggles by itself.
//
// Painting: while selected, the selected picture in place of the state picture; otherwise the
// hot picture while hot, else the normal one (an option never shows its pushed picture).
class COptionUI : public CButtonUI {
 public:
  std::wstring_view GetClass() const override;

  bool IsSelected() const { return selected_; }
  // Changes the selection; `notify` sends "selectchanged" when it did change.
  void Selected(bool selected, bool notify = true);
  void SetSelectedImage(std::wstring_view image);
  void SetAttribute(std::wstring_view name, std::wstring_view value) override;
  void Activate() override;

 protected:
  void PaintStatusImage(DrawingSurface& surface) override;

 private:
  ImageSpec selectedImage_;
  bool selected_ = false;
};

}  // namespace kit
