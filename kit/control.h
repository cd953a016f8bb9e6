// The base of every control: identity, text, visibility, placement, layout attributes, the
// behaviour entry points the window feeds with input, and painting in four layers.
//  - ImageSpec: an image string and its parsed form, parsed once when set
//  - CControlUI: the base class
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "core/image_string.h"
#include "core/placement.h"
#include "kit/control_change.h"

namespace kit {

class CPaintManagerUI;
class CContainerUI;
class DrawingSurface;

struct ImageSpec {
  std::wstring text;
  core::ImageString parsed;

  void Set(std::wstring_view imageText);
  bool IsEmpty() const { return parsed.file.empty(); }
};

class CControlUI {
 public:
  CControlUI();
  virtual ~CControlUI();
  CControlUI(const CControlUI&) = delete;
  CControlUI& operator=(const CControlUI&) = delete;

  // The class name by which the window tells kinds of control apart (hit testing, dragging).
  virtual std::wstring_view GetClass() const;
  virtual CContainerUI* AsContainer() { return nullptr; }

  // --- identity and tree
  const std::wstring& GetName() const { return name_; }
  void SetName(std::wstring_view name) { name_ = name; }
  CControlUI* GetParent() const { return parent_; }
  CPaintManagerUI* GetManager() const { return manager_; }
  virtual void SetManager(CPaintManagerUI* manager, CControlUI* parent);
  // This control or one below it with that name; names compare with letter case.
  virtual CControlUI* FindControl(std::wstring_view name);
  // The innermost visible control whose rectangle holds the point, or null.
  virtual CControlUI* FindControlAt(POINT point);

  // --- content
  virtual std::wstring GetText() const { return text_; }
  virtual void SetText(std::wstring_view text);
  std::uint32_t GetBkColor() const { return backgroundColour_; }
  void SetBkColor(std::uint32_t argb);
  const std::wstring& GetBkImage() const { return backgroundImage_.text; }
  void SetBkImage(std::wstring_view imageText);

  // --- state
  bool IsVisible() const { return visible_; }
  virtual void SetVisible(bool visible);
  bool IsEnabled() const { return enabled_; }
  virtual void SetEnabled(bool enabled);

  // --- placement
  RECT GetPos() const { return RECT{rect_.left, rect_.top, rect_.right, rect_.bottom}; }
  const core::PixelRect& Rect() const { return rect_; }
  // Moves the control to a rectangle in client coordinates. A floating control keeps the move
  // for later layouts: its offset and size are taken from the rectangle.
  virtual void SetPos(RECT rect);
  // Places the control where its parent's layout puts it (containers lay out their children).
  virtual void PlaceAt(const core::PixelRect& rect);
  bool IsFloat() const { return floating_; }
  void SetFloat(bool floating);
  POINT GetFixedXY() const { return fixedOffset_; }
  void SetFixedXY(POINT offset);
  int GetFixedWidth() const { return fixedWidth_; }
  int GetFixedHeight() const { return fixedHeight_; }
  void SetFixedWidth(int width);
  void SetFixedHeight(int height);
  const core::Margins& GetPadding() const { return padding_; }
  void SetPadding(const core::Margins& padding);

  // --- layout attributes, with the layout language's meaning; unknown names are ignored
  virtual void SetAttribute(std::wstring_view name, std::wstring_view value);

  // --- behaviour: the window's input reaches controls through these
  // Whether the control takes the mouse (hover, press, activation) at all.
  virtual bool IsInteractive() const { return false; }
  virtual void OnMouseEnter() {}
  virtual void OnMouseLeave() {}
  virtual void OnMouseDown() {}
  // The button released; `over` says whether the pointer is still on the control. True when
  // that completes an activation, which the caller then carries out with Activate.
  virtual bool OnMouseUp(bool over);
  // Does what the control does when clicked or when Space or Enter reach it with focus.
  virtual void Activate() {}
  // Whether Tab stops at the control and it can hold the keyboard focus.
  virtual bool IsFocusable() const { return IsInteractive(); }
  // Whether Space and Enter activate the control while it has the focus.
  virtual bool IsKeyActivated() const { return false; }
  // The manager's focus came to the control or left it.
  virtual void OnSetFocus() {}
  virtual void OnKillFocus() {}

  // --- painting
  void Invalidate();
  // Background colour, background picture, state picture, text; clipped to `dirty`.
  virtual void DoPaint(DrawingSurface& surface, const core::PixelRect& dirty);

 protected:
  virtual void PaintBkColor(DrawingSurface& surface);
  virtual void PaintBkImage(DrawingSurface& surface);
  virtual void PaintStatusImage(DrawingSurface& /*surface*/) {}
  virtual void PaintText(DrawingSurface& /*surface*/) {}
  // The text as set, without the copy GetText makes: painting reads it at every frame.
  const std::wstring& StoredText() const { return text_; }
  // Draws a picture on the control; `target` replaces the image string's dest when given.
  // False when there is nothing to draw (no name, or a picture found nowhere).
  bool DrawImage(DrawingSurface& surface, const ImageSpec& image,
                 const core::PixelRect* target = nullptr);
  // The parent must lay out again (size, visibility or floating changed).
  void NeedParentUpdate();
  // Tells the manager's change listener (the screen-reader side) what has just changed.
  void AnnounceChange(ControlChange change);

 private:
  CPaintManagerUI* manager_ = nullptr;
  CControlUI* parent_ = nullptr;
  std::wstring name_;
  std::wstring text_;
  std::uint32_t backgroundColour_ = 0;
  ImageSpec backgroundImage_;
  bool visible_ = true;
  bool enabled_ = true;
  bool floating_ = false;
  POINT fixedOffset_{};
  int fixedWidth_ = 0;
  int fixedHeight_ = 0;
  core::Margins padding_;
  core::PixelRect rect_;
};

// Whether the control and every control above it are visible (enabled).
bool IsShownInTree(const CControlUI& control);
bool IsEnabledInTree(const CControlUI& control);

// Integer-list attribute values as rectangles and margins; missing numbers read as 0.
core::PixelRect RectFromList(std::wstring_view value);
core::Margins MarginsFromList(std::wstring_view value);
int FirstInteger(std::wstring_view value);

}  // namespace kit
