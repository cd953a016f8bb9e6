// The drop-down box.
#pragma once

#include "kit/combo_list_window.h"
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
// Activation opens the list window under the combo (kit/combo_list_window.h; dropboxsize: width
// cx, 0 the combo's width; height the items' height plus 4, at most cy) when the manager has a
// live window, then sends "dropdown" whatever the list's size, a height of 0 included. A list
// still open from an earlier activation goes first.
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
  // Width and height of the list window for items this tall in all, in layout units.
  SIZE DropBoxSizeFor(int itemsHeight) const;
  // The fixed heights of the visible items, the list's content.
  int ItemsHeight() const;
  const CComboListWindow& GetListWindow() const { return list_; }
  bool IsHot() const { return hot_; }
  void SetAttribute(std::wstring_view name, std::wstring_view value) override;

  // --- behaviour
  bool IsInteractive() const override { return true; }
  void OnMouseEnter() override;
  void OnMouseLeave() override;
  void OnMouseDown() override;
  bool OnMouseUp(bool over) override;
  bool IsKeyActivated() const override { return true; }
  void Activate() override;
  void SetVisible(bool visible) override;

 protected:
  void PaintStatusImage(DrawingSurface& surface) override;

 private:
  ImageSpec normalImage_;
  ImageSpec hotImage_;
  SIZE dropBoxSize_{};
  bool hot_ = false;
  bool pushed_ = false;
  CComboListWindow list_;
};

}  // namespace kit
