// The paint manager of one window: what a layout builds and everything that draws it.
//  - FontHandle: one owned GDI font
//  - CPaintManagerUI
//      package     the module-wide skin package (first hand-over wins), or one set for a manager
//      tree        the root control, FindControl, layout at the client size
//      window      size, drag strip and transparency as the layout's Window element gives them
//      fonts       the layout's fonts by number, the kit's default font, underline/bold variants
//      pictures    decoded pictures cached by file name for this manager
//      notify      receivers of control notifications
//      pointer     mouse input routed to controls (hot, pushed, activation)
//      render      a frame into a 32-bit premultiplied bitmap, clipped to a repaint area
//
// A manager works without a window: a test or the skin viewer builds a layout into one, lays it
// out at the window size and renders frames into bitmaps. The live window (attaching an HWND,
// its message handling, the layered update and the message loop) is added by the window side
// of the kit in its own file and only uses the operations below.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/placement.h"
#include "kit/picture.h"
#include "kit/ui_types.h"

namespace kit {

class CControlUI;
class DrawingSurface;
class SkinPackage;

class FontHandle {
 public:
  FontHandle() = default;
  explicit FontHandle(HFONT font) : font_(font) {}
  ~FontHandle() { Reset(); }
  FontHandle(const FontHandle&) = delete;
  FontHandle& operator=(const FontHandle&) = delete;
  FontHandle(FontHandle&& other) noexcept : font_(other.font_) { other.font_ = nullptr; }
  FontHandle& operator=(FontHandle&& other) noexcept;
  HFONT Get() const { return font_; }
  void Reset();

 private:
  HFONT font_ = nullptr;
};

// What a layout's Font element asks for.
struct FontRequest {
  std::wstring face;
  int size = 12;
  bool bold = false;
  bool underline = false;
  bool italic = false;
};

class CPaintManagerUI {
 public:
  // Far more than any layout declares; a layout with more fonts gets the default for the rest.
  static constexpr std::size_t kMaxFonts = 64;
  // The kit's default text colour: opaque black.
  static constexpr std::uint32_t kDefaultTextColour = 0xFF000000u;

  CPaintManagerUI();
  ~CPaintManagerUI();
  CPaintManagerUI(const CPaintManagerUI&) = delete;
  CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

  // --- package
  // Hands the module's skin package to the kit. Only the first hand-over that opens is kept for
  // the life of the module; later ones are ignored, so every window reads the first copy.
  // True when the kit holds a package afterwards.
  static bool SetResourceZip(std::vector<unsigned char> archive);
  static const SkinPackage* GetResourceZip();
  // A package for this manager alone (tests, the viewer); null returns to the module-wide one.
  void SetPackage(const SkinPackage* package);
  const SkinPackage* GetPackage() const;

  // --- tree
  // Takes the root of a built tree; the old tree, if any, is released.
  void AttachDialog(std::unique_ptr<CControlUI> root);
  CControlUI* GetRoot() const { return root_.get(); }
  CControlUI* FindControl(std::wstring_view name) const;
  // The innermost visible control under a client point, or null.
  CControlUI* FindControlAt(POINT point) const;
  // The client size the root is laid out in; the layout's `size` until the window says otherwise.
  void SetClientSize(SIZE size);
  SIZE GetClientSize() const { return clientSize_; }
  // A control's size, visibility or placement changed: lay out again before the next frame,
  // and repaint all of it, since any control may have moved.
  void NeedUpdate();
  bool IsUpdateNeeded() const { return needLayout_; }
  // Places the root over the whole client area (its own width does not count) and its tree.
  void DoLayout();

  // --- window
  void SetInitSize(SIZE size) { initSize_ = size; }
  SIZE GetInitSize() const { return initSize_; }
  void SetCaptionRect(const core::PixelRect& caption) { caption_ = caption; }
  // As written: l, t, r, b with r measured from the right edge.
  const core::PixelRect& GetCaptionRect() const { return caption_; }
  // Whether the client point lies in the drag strip (end values excluded).
  bool IsInCaption(POINT point) const;
  // Whether pressing there drags the window: in the drag strip, over a control that is no
  // button, option or text (class names compared without regard to case).
  bool IsDragPoint(POINT point) const;
  void SetTransparent(bool transparent) { transparent_ = transparent; }
  bool IsTransparent() const { return transparent_; }

  // --- fonts
  // Adds the next numbered font, made from the default GUI font with face and height replaced;
  // returns its number, or -1 when the list is full or the system refuses the font.
  int AddFont(const FontRequest& request);
  int GetFontCount() const { return static_cast<int>(fonts_.size()); }
  // The font of that number; -1 or any number not in the list gives the default font.
  HFONT GetFont(int index);
  // The same font with underline and/or bold added, made once and kept.
  HFONT GetFontVariant(int index, bool bold, bool underline);
  void SetDefaultFont(int index);
  // Face and pixel height of a font, for tests and the viewer.
  bool DescribeFont(int index, LOGFONTW* description);

  // --- pictures
  // Decoded picture of that file name (package first, then a file relative to the current
  // folder); null when found nowhere. Found once per manager, including a miss.
  const Picture* GetPicture(std::wstring_view file);
  std::vector<std::wstring> GetLoadedPictureNames() const { return pictures_.FoundNames(); }

  // --- notify
  void AddNotifier(INotifyUI* receiver);
  void RemoveNotifier(INotifyUI* receiver);
  void SendNotify(CControlUI* sender, std::wstring_view type, WPARAM wParam = 0, LPARAM lParam = 0);

  // --- pointer: client coordinates; the window side feeds these from its mouse messages
  void OnPointerMove(POINT point);
  void OnPointerLeave();
  void OnPointerDown(POINT point);
  void OnPointerUp(POINT point);
  CControlUI* GetHotControl() const { return hot_; }
  CControlUI* GetPushedControl() const { return pushed_; }
  // A control being released or hidden must not stay the hot or pushed one.
  void ForgetControl(const CControlUI* control);

  // --- render
  void Invalidate(const core::PixelRect& rect);
  // What has been invalidated since the last frame (empty when nothing).
  const core::PixelRect& GetDirtyRect() const { return dirty_; }
  // Lays out when needed, clears `area` to fully transparent, paints the tree into it and, for
  // a transparent window, makes drawing without alpha (text) opaque. The surface must be at
  // least the client size; the dirty area is forgotten.
  void Render(DrawingSurface& surface, const core::PixelRect& area);
  // Text colour as drawn: in a transparent window pure black would be taken for empty space.
  std::uint32_t TextColourForDrawing(std::uint32_t argb) const;

  // --- live window: the window side adds attaching an HWND, its message handling (painting
  // through Render and GetDirtyRect, the pointer and keys routed to the operations above), the
  // layered update, the pre-translate filters and MessageLoop here.

 private:
  struct FontEntry {
    FontHandle font;
    LOGFONTW description{};
  };
  HFONT DefaultFont();

  std::unique_ptr<CControlUI> root_;
  const SkinPackage* package_ = nullptr;
  SIZE initSize_{};
  SIZE clientSize_{};
  core::PixelRect caption_;
  bool transparent_ = false;
  bool needLayout_ = true;
  core::PixelRect dirty_;

  std::vector<FontEntry> fonts_;
  FontEntry defaultFont_;
  int defaultFontIndex_ = -1;
  // Key: font number (-1 the default), bold, underline.
  std::map<std::tuple<int, bool, bool>, FontHandle> fontVariants_;

  PictureCache pictures_;
  std::vector<INotifyUI*> notifiers_;
  CControlUI* hot_ = nullptr;
  CControlUI* pushed_ = nullptr;
  POINT lastPointer_{};
};

}  // namespace kit
