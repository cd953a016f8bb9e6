// Controls that hold controls.
//  - CContainerUI: non-floating children fill its rectangle less its inset; floating children
//    sit at their offset from its top-left corner
//  - CVerticalLayoutUI: non-floating children stacked from the top
#pragma once

#include <memory>
#include <vector>

#include "kit/control.h"

namespace kit {

class CContainerUI : public CControlUI {
 public:
  std::wstring_view GetClass() const override;
  CContainerUI* AsContainer() override { return this; }

  // Takes ownership; the child joins this container's paint manager.
  bool Add(std::unique_ptr<CControlUI> child);
  int GetCount() const { return static_cast<int>(children_.size()); }
  CControlUI* GetItemAt(int index) const;

  const core::Margins& GetInset() const { return inset_; }
  void SetInset(const core::Margins& inset);

  void SetManager(CPaintManagerUI* manager, CControlUI* parent) override;
  CControlUI* FindControl(std::wstring_view name) override;
  CControlUI* FindControlAt(POINT point) override;
  void PlaceAt(const core::PixelRect& rect) override;
  void SetAttribute(std::wstring_view name, std::wstring_view value) override;
  void DoPaint(DrawingSurface& surface, const core::PixelRect& dirty) override;

 protected:
  // Places floating children; non-floating ones are left to LayOutStacked.
  void LayOutFloating();
  virtual void LayOutStacked();
  const std::vector<std::unique_ptr<CControlUI>>& Children() const { return children_; }

 private:
  std::vector<std::unique_ptr<CControlUI>> children_;
  core::Margins inset_;
};

class CVerticalLayoutUI : public CContainerUI {
 public:
  std::wstring_view GetClass() const override;

 protected:
  void LayOutStacked() override;
};

}  // namespace kit
