/*
 * Keeps a list of owned child controls, places them, and passes lookups, manager changes and
 * painting down to them. PlaceAt stores the container's own rectangle, then places the floating
 * children and the stacked ones; since a child may itself be a container, one call settles the
 * whole subtree. Adding a child or changing the inset moves nothing by itself but asks the manager
 * for a later layout. The vertical variant replaces the stacked step and inherits the rest.
 */
#include "kit/container.h"

#include "kit/drawing_surface.h"

namespace kit {

std::wstring_view CContainerUI::GetClass() const { return L"ContainerUI"; }

bool CContainerUI::Add(std::unique_ptr<CControlUI> child) {
  if (!child) return false;
  child->SetManager(GetManager(), this);
  children_.push_back(std::move(child));
  NeedParentUpdate();
  return true;
}

CControlUI* CContainerUI::GetItemAt(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return children_[static_cast<std::size_t>(index)].get();
}

void CContainerUI::SetInset(const core::Margins& inset) {
  inset_ = inset;
  NeedParentUpdate();
}

void CContainerUI::SetManager(CPaintManagerUI* manager, CControlUI* parent) {
  CControlUI::SetManager(manager, parent);
  for (const auto& child : children_) child->SetManager(manager, this);
}

CControlUI* CContainerUI::FindControl(std::wstring_view name) {
  // The container's own name is tried first, then the subtrees in order of adding, so with
  // duplicate names the earliest one wins.
  if (CControlUI* self = CControlUI::FindControl(name)) return self;
  for (const auto& child : children_) {
    if (CControlUI* found = child->FindControl(name)) return found;
  }
  return nullptr;
}

CControlUI* CContainerUI::FindControlAt(POINT point) {
  // A hidden container or a point outside its rectangle ends the search, so a child that sticks
  // out cannot be hit there, just as it is not painted there.
  if (CControlUI::FindControlAt(point) == nullptr) return nullptr;
  // Later children are drawn over earlier ones, so they are asked first.
  for (auto child = children_.rbegin(); child != children_.rend(); ++child) {
    if (CControlUI* found = (*child)->FindControlAt(point)) return found;
  }
  return this;
}

void CContainerUI::PlaceAt(const core::PixelRect& rect) {
  // Both layout steps read Rect(), so the new rectangle has to be stored first.
  CControlUI::PlaceAt(rect);
  LayOutFloating();
  LayOutStacked();
}

void CContainerUI::LayOutFloating() {
  for (const auto& child : children_) {
    if (!child->IsVisible() || !child->IsFloat()) continue;
    const POINT offset = child->GetFixedXY();
    child->PlaceAt(core::PlaceFloating(Rect(), offset.x, offset.y, child->GetFixedWidth(),
                                       child->GetFixedHeight()));
  }
}

void CContainerUI::LayOutStacked() {
  // The stacked children all get this same rectangle, so several of them lie on top of one
  // another.
  const core::PixelRect inner = core::Shrink(Rect(), inset_);
  for (const auto& child : children_) {
    if (child->IsVisible() && !child->IsFloat()) child->PlaceAt(inner);
  }
}

void CContainerUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
  if (name == L"inset") {
    SetInset(MarginsFromList(value));
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

void CContainerUI::DoPaint(DrawingSurface& surface, const core::PixelRect& dirty) {
  if (!IsVisible()) return;
  const core::PixelRect area = core::Intersect(Rect(), dirty);
  if (area.IsEmpty()) return;
  CControlUI::DoPaint(surface, area);
  // Children are cut at the container's edge, as a reader of the layout expects.
  for (const auto& child : children_) child->DoPaint(surface, area);
}

std::wstring_view CVerticalLayoutUI::GetClass() const { return L"VerticalLayoutUI"; }

void CVerticalLayoutUI::LayOutStacked() {
  std::vector<core::StackItem> items;
  std::vector<CControlUI*> stacked;
  for (const auto& child : Children()) {
    // Hidden children take no room.
    if (!child->IsVisible() || child->IsFloat()) continue;
    // The two lists grow together, so placed[i] belongs to stacked[i] even when children are
    // skipped.
    items.push_back(core::StackItem{child->GetFixedWidth(), child->GetFixedHeight(),
                                    child->GetPadding()});
    stacked.push_back(child.get());
  }
  const std::vector<core::PixelRect> placed =
      core::StackVertically(core::Shrink(Rect(), GetInset()), items);
  for (std::size_t i = 0; i < stacked.size(); ++i) stacked[i]->PlaceAt(placed[i]);
}

}  // namespace kit
