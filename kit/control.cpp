#include "kit/control.h"

#include <vector>

#include "core/layout_values.h"
#include "kit/drawing_surface.h"
#include "kit/paint_manager.h"

namespace kit {

void ImageSpec::Set(std::wstring_view imageText) {
  text = imageText;
  parsed = core::ParseImageString(imageText);
}

core::PixelRect RectFromList(std::wstring_view value) {
  const std::vector<int> numbers = core::ParseIntegerList(value);
  // Numbers missing at the end read as 0: a list of 4 and 8 gives left 4, top 8, right 0, bottom
  // 0.
  auto at = [&](std::size_t i) { return i < numbers.size() ? numbers[i] : 0; };
  return core::PixelRect{at(0), at(1), at(2), at(3)};
}

int FirstInteger(std::wstring_view value) {
  const std::vector<int> numbers = core::ParseIntegerList(value);
  return numbers.empty() ? 0 : numbers[0];
}

core::Margins MarginsFromList(std::wstring_view value) {
  const core::PixelRect rect = RectFromList(value);
  return core::Margins{rect.left, rect.top, rect.right, rect.bottom};
}

CControlUI::CControlUI() = default;
CControlUI::~CControlUI() = default;

std::wstring_view CControlUI::GetClass() const { return L"ControlUI"; }

void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI* parent) {
  manager_ = manager;
  parent_ = parent;
}

CControlUI* CControlUI::FindControl(std::wstring_view name) {
  // An empty name matches nothing, or a search for it would return the first unnamed control.
  return !name.empty() && name == name_ ? this : nullptr;
}

CControlUI* CControlUI::FindControlAt(POINT point) {
  return visible_ && rect_.Contains(point.x, point.y) ? this : nullptr;
}

void CControlUI::SetText(std::wstring_view text) {
  if (text == text_) return;
  text_ = text;
  Invalidate();
  AnnounceChange(ControlChange::kText);
}

void CControlUI::SetBkColor(std::uint32_t argb) {
  backgroundColour_ = argb;
  Invalidate();
}

void CControlUI::SetBkImage(std::wstring_view imageText) {
  if (imageText == backgroundImage_.text) return;
  backgroundImage_.Set(imageText);
  Invalidate();
}

void CControlUI::SetVisible(bool visible) {
  if (visible == visible_) return;
  Invalidate();
  visible_ = visible;
  NeedParentUpdate();
  AnnounceChange(ControlChange::kVisibility);
}

void CControlUI::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Invalidate();
  AnnounceChange(ControlChange::kState);
}

void CControlUI::SetPos(RECT rect) {
  const core::PixelRect target{rect.left, rect.top, rect.right, rect.bottom};
  // The offset is measured from the parent's rectangle, which a pending layout (none yet, or a
  // parent just moved) has not put in place.
  if (manager_ != nullptr && manager_->IsUpdateNeeded()) manager_->DoLayout();
  // Without this a floating control would jump back at the next layout, which places it from
  // offset and size. With the parent's left at 100 and a target from 130 to 180, the offset
  // becomes 30 and the width 50.
  if (floating_ && parent_ != nullptr) {
    const core::PixelRect& parentRect = parent_->Rect();
    fixedOffset_ = POINT{target.left - parentRect.left, target.top - parentRect.top};
    fixedWidth_ = target.Width();
    fixedHeight_ = target.Height();
  }
  // The first call marks the old rectangle and the second the new one, so both the vacated and the
  // covered area are repainted.
  Invalidate();
  PlaceAt(target);
  Invalidate();
}

void CControlUI::PlaceAt(const core::PixelRect& rect) { rect_ = rect; }

void CControlUI::SetFloat(bool floating) {
  if (floating == floating_) return;
  floating_ = floating;
  NeedParentUpdate();
}

void CControlUI::SetFixedXY(POINT offset) {
  fixedOffset_ = offset;
  NeedParentUpdate();
}

void CControlUI::SetFixedWidth(int width) {
  if (width < 0) return;
  fixedWidth_ = width;
  NeedParentUpdate();
}

void CControlUI::SetFixedHeight(int height) {
  if (height < 0) return;
  fixedHeight_ = height;
  NeedParentUpdate();
}

void CControlUI::SetPadding(const core::Margins& padding) {
  padding_ = padding;
  NeedParentUpdate();
}

void CControlUI::SetAttribute(std::wstring_view name, std::wstring_view value) {
  if (name == L"name") {
    SetName(value);
  } else if (name == L"float") {
    SetFloat(core::ParseBoolean(value));
  } else if (name == L"pos") {
    // With 10, 20, 110, 50 the offset is 10, 20 and the size 100 by 30. With just 10, 20 the
    // missing edges read as 0, both differences are negative, and the size stays as it was.
    const core::PixelRect pos = RectFromList(value);
    SetFixedXY(POINT{pos.left, pos.top});
    // r and b give the size only where they do not lie before x and y.
    if (pos.right - pos.left >= 0) SetFixedWidth(pos.right - pos.left);
    if (pos.bottom - pos.top >= 0) SetFixedHeight(pos.bottom - pos.top);
  } else if (name == L"width") {
    SetFixedWidth(FirstInteger(value));
  } else if (name == L"height") {
    SetFixedHeight(FirstInteger(value));
  } else if (name == L"visible") {
    SetVisible(core::ParseBoolean(value));
  } else if (name == L"text") {
    SetText(value);
  } else if (name == L"bkcolor") {
    SetBkColor(core::ParseColour(value));
  } else if (name == L"bkimage") {
    SetBkImage(value);
  } else if (name == L"padding") {
    SetPadding(MarginsFromList(value));
  }
}

bool CControlUI::OnMouseUp(bool /*over*/) { return false; }

void CControlUI::Invalidate() {
  // Without a manager there is nothing to repaint, so setters also work on a control not yet
  // attached.
  if (manager_ != nullptr) manager_->Invalidate(rect_);
}

void CControlUI::NeedParentUpdate() {
  if (manager_ != nullptr) manager_->NeedUpdate();
}

void CControlUI::AnnounceChange(ControlChange change) {
  if (manager_ != nullptr) manager_->NotifyControlChange(*this, change);
}

bool IsShownInTree(const CControlUI& control) {
  for (const CControlUI* at = &control; at != nullptr; at = at->GetParent()) {
    if (!at->IsVisible()) return false;
  }
  return true;
}

bool IsEnabledInTree(const CControlUI& control) {
  for (const CControlUI* at = &control; at != nullptr; at = at->GetParent()) {
    if (!at->IsEnabled()) return false;
  }
  return true;
}

void CControlUI::DoPaint(DrawingSurface& surface, const core::PixelRect& dirty) {
  if (!visible_) return;
  const core::PixelRect area = core::Intersect(rect_, dirty);
  if (area.IsEmpty()) return;
  // Later layers cover earlier ones. The clip must be popped on the way out, or it would still
  // bind what is painted next.
  surface.PushClip(area);
  PaintBkColor(surface);
  PaintBkImage(surface);
  PaintStatusImage(surface);
  PaintText(surface);
  surface.PopClip();
}

void CControlUI::PaintBkColor(DrawingSurface& surface) {
  // The value 0 means no background colour, so what lies beneath stays visible.
  if (backgroundColour_ != 0) surface.Fill(rect_, backgroundColour_);
}

void CControlUI::PaintBkImage(DrawingSurface& surface) { DrawImage(surface, backgroundImage_); }

bool CControlUI::DrawImage(DrawingSurface& surface, const ImageSpec& image,
                           const core::PixelRect* target) {
  if (image.IsEmpty() || manager_ == nullptr) return false;
  const CPaintManagerUI::DrawnPicture found = manager_->GetPictureForDrawing(image.parsed.file);
  if (found.picture == nullptr) return false;
  const Picture& picture = *found.picture;
  const core::ImageString& parsed = image.parsed;
  auto toRect = [](const core::Box& box) {
    return core::PixelRect{box.left, box.top, box.right, box.bottom};
  };
  // Sources and corners are written for the picture; a double-size copy is addressed at twice
  // each of them.
  const auto inDrawn = [&found](const core::PixelRect& rect) {
    const int factor = found.sourceFactor;
    return core::PixelRect{rect.left * factor, rect.top * factor, rect.right * factor,
                           rect.bottom * factor};
  };
  const core::PixelRect source =
      core::PictureSource(parsed.hasSource, toRect(parsed.source), picture.width, picture.height);
  const core::PixelRect placed =
      target != nullptr ? core::PictureTarget(rect_, true, *target)
                        : core::PictureTarget(rect_, parsed.hasDest, toRect(parsed.dest));
  if (placed.IsEmpty() || source.IsEmpty()) return true;
  if (!parsed.hasCorner) {
    manager_->DrawPicturePart(surface, *found.drawn, inDrawn(source), placed);
    return true;
  }
  const core::Margins corner{parsed.corner.left, parsed.corner.top, parsed.corner.right,
                             parsed.corner.bottom};
  const core::NinePieceSet pieces = core::NinePieces(source, placed, corner);
  for (std::size_t i = 0; i < pieces.count; ++i) {
    manager_->DrawPicturePart(surface, *found.drawn, inDrawn(pieces.pieces[i].source),
                              pieces.pieces[i].target);
  }
  return true;
}

}  // namespace kit
