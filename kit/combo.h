// The drop-down box.
#pragma once

#include "kit/container.h"

namespace kit {

// Behaviour:
//
//   event                          | state afterwards | sends
//   -------------------------------+------------------+-------------
//   pointer enters / leaves        | hot / not hot    |
//   button released over it        | (list opened)    | "dropdown"
//   Space or Enter with focus      | (list opened)    | "dropdown"
//
// The list window under the combo (dropboxsize: width cx, 0 the combo's width; height the
// items' height plus 4, at most cy) needs a live window and is opened by the window side;
// "dropdown" is sent whatever its size, a height of 0 included.
//
// Painting: background as every control, then the hot face while hot, else the normal face.
// `font` and `textcolor` are not attributes of this class and are ignored.
class CComboUI : public CContainerUI {
 public:
  // Added to the items' height for the list window's border.
  static constexpr int kDropBoxBorder = 4;

  std::wstring_view GetClass() const override;
  void SetNormalImage(std::wstring_view image);
  void SetHotImage(std::wstring_view image);
  SIZE GetDropBoxSize() const { return dropBoxSize_; }
  // Width and height of the list window for items this tall in all.
  SIZE DropBoxSizeFor(int itemsHeight) const;
  bool IsHot() const { return hot_; }
  void SetAttribute(std::wstring_view name, std::wstring_view value) override;

  // --- behaviour
  bool IsInteractive() const override { return true; }
  void OnMouseEnter() override;
  void OnMouseLeave() override;
  void OnMouseDown() override;
  bool OnMouseUp(bool over) override;
  void Activate() override;

 protected:
  void PaintStatusImage(DrawingSurface& surface) override;

 private:
  ImageSpec normalImage_;
  ImageSpec hotImage_;
  SIZE dropBoxSize_{};
  bool hot_ = false;
  bool pushed_ = false;
};

}  // namespace kit
