// The paint manager of one window: what a layout builds and everything that draws it.
//  - FontHandle: one owned GDI font
//  - CPaintManagerUI
//      package     the module-wide skin package (first hand-over wins), or one set for a manager
//      tree        the root control, FindControl, layout at the client size
//      window      size, drag strip and transparency as the layout's Window element gives them
//      scale       the display's DPI, fixed when the window is attached: the tree, the layout
//                  and every caller speak in layout units, the window and its frame in pixels
//      fonts       the layout's fonts by number (made at the scaled height), the kit's default
//                  font, underline/bold variants
//      pictures    decoded pictures cached by file name for this manager, and their stretched
//                  parts kept at the pixel sizes they are drawn at
//      notify      receivers of control notifications
//      pointer     mouse input routed to controls (hot, pushed, activation)
//      render      a frame into a 32-bit premultiplied bitmap, clipped to a repaint area
//      live        the window it manages: pre-translate filters, the message loop, painting
//                  and the layered update (a transparent window's first frame before it is
//                  shown), mouse and keys routed to controls, keyboard focus
//      access      the receiver of control changes a screen reader announces
// Defined in paint_manager.cpp (package, tree, window, pictures, notify, the live window's
// filters, loop and dispatch), paint_fonts.cpp (fonts), paint_input.cpp (pointer, the live
// window's mouse and keys, focus, activation) and paint_present.cpp (render, the live window's
// painting and layered update); the access block is inline here.
//
// A manager works without a window: a test or the skin viewer builds a layout into one, lays it
// out at the window size and renders frames into bitmaps. Attached to a window (Init), it also
// handles the window's messages that the window leaves to it (MessageHandler).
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

#include "core/display_scale.h"
#include "core/placement.h"
#include "kit/control_change.h"
#include "kit/drawing_surface.h"
#include "kit/picture.h"
#include "kit/ui_types.h"
#include "kit/window_wnd.h"

namespace kit {

class CControlUI;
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

// How the activation under way was asked for, for controls that act differently (a text field
// opened by a click places its caret at the pointer).
enum class ActivationSource { kCode, kMouse, kKeyboard };

class CPaintManagerUI : public IPreTranslateFilter {
 public:
  // Far more than any layout declares; a layout with more fonts gets the default for the rest.
  static constexpr std::size_t kMaxFonts = 64;
  // The kit's default text colour: opaque black.
  static constexpr std::uint32_t kDefaultTextColour = 0xFF000000u;
  // Windows one manager lets look at its messages first: its own window and a pop-up or two.
  static constexpr std::size_t kMaxMessageFilters = 8;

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
  // The innermost visible control under a point in layout units, or null.
  CControlUI* FindControlAt(POINT point) const;
  // The client size the root is laid out in, in layout units; the layout's `size` until the
  // window says otherwise.
  void SetClientSize(SIZE size);
  SIZE GetClientSize() const { return clientSize_; }
  // The same in pixels: the size of the window's client area and of its frame.
  SIZE GetClientPixelSize() const { return clientPixels_; }
  // A control's size, visibility or placement changed: lay out again before the next frame,
  // and repaint all of it, since any control may have moved.
  void NeedUpdate();
  bool IsUpdateNeeded() const { return needLayout_; }
  // Places the root over the whole client area (its own width does not count) and its tree.
  void DoLayout();

  // --- window
  // With a window attached, the window takes that size (scaled) at once.
  void SetInitSize(SIZE size);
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

  // --- scale: layout units to pixels. Init takes the window's DPI (GetDpiForWindow where the
  // system has it, else the screen's LOGPIXELSX); a manager without a window is at 96 unless
  // told otherwise. A new DPI makes the fonts again and lays out again; it does not resize a
  // window already attached.
  void SetDpi(int dpi);
  int GetDpi() const { return scale_.Dpi(); }
  const core::DisplayScale& GetScale() const { return scale_; }
  core::PixelRect ToPixels(const core::PixelRect& rect) const { return scale_.Rect(rect); }
  RECT ToPixels(const RECT& rect) const;
  // A client pixel of the window as the layout unit it lies in: where input is read.
  POINT ToLayout(POINT pixel) const;
  // A surface for this manager's frames: the client's pixel size at its DPI.
  bool CreateSurface(DrawingSurface& surface) const;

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
  // Face and pixel height of a font as made at the manager's scale, for tests and the viewer.
  bool DescribeFont(int index, LOGFONTW* description);

  // --- pictures
  // Decoded picture of that file name (package first, then a file relative to the current
  // folder); null when found nowhere. Found once per manager, including a miss.
  const Picture* GetPicture(std::wstring_view file);
  // What a control draws for `file`: the picture, and the picture its pixels come from. From
  // 150 % up that is the package's copy under the double-size name ("logo@2x.png") when it is
  // exactly twice the picture's size; source rectangles, written for the picture, are then
  // multiplied by `sourceFactor`. The copy is looked for in the package only: it is part of a
  // skin, never a loose file of the current folder.
  struct DrawnPicture {
    const Picture* picture = nullptr;
    const Picture* drawn = nullptr;
    int sourceFactor = 1;
  };
  DrawnPicture GetPictureForDrawing(std::wstring_view file);
  std::vector<std::wstring> GetLoadedPictureNames() const { return pictures_.FoundNames(); }
  // Draws `source` of a picture this manager found onto `target` (layout units, as the
  // surface's DrawPicturePart); a stretched part drawn again is scaled once at its size in
  // pixels and kept for later frames (ScaledPartCache).
  void DrawPicturePart(DrawingSurface& surface, const Picture& picture,
                       const core::PixelRect& source, const core::PixelRect& target);
  const ScaledPartCache& GetScaledParts() const { return pictures_.Scaled(); }

  // --- notify
  void AddNotifier(INotifyUI* receiver);
  void RemoveNotifier(INotifyUI* receiver);
  void SendNotify(CControlUI* sender, std::wstring_view type, WPARAM wParam = 0, LPARAM lParam = 0);

  // --- pointer: points in layout units; the window side feeds these from its mouse messages
  void OnPointerMove(POINT point);
  void OnPointerLeave();
  void OnPointerDown(POINT point);
  void OnPointerUp(POINT point);
  CControlUI* GetHotControl() const { return hot_; }
  CControlUI* GetPushedControl() const { return pushed_; }
  // The pushed control is let go without activation (capture lost, window disabled).
  void CancelPointerPress();
  // A control being released or hidden must not stay the hot, pushed or focused one.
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

  // --- live window
  // The module the kit registers classes and reads resources with (kit::SetModuleInstance).
  static void SetInstance(HINSTANCE instance);
  static HINSTANCE GetInstance();
  // The folder layouts and packages of resource types 1 and 2 are read from, with a trailing
  // backslash.
  static void SetResourcePath(std::wstring_view path);
  static const std::wstring& GetResourcePath();
  // Runs the thread's messages, each offered first to the pre-translate filters of its window,
  // until the quit message; answers its exit code.
  static int MessageLoop();
  // The same, ending also when `watched` is gone (the system close destroys a window without a
  // quit message); answers 0 then and leaves a waiting quit message for the caller's loop.
  static int MessageLoop(HWND watched);

  // Manages `window` from now on and watches its messages (and those of its child windows)
  // before they are translated. The window's own messages reach MessageHandler.
  void Init(HWND window);
  // The managed window; null when none is attached (before Init, after the window is gone).
  HWND GetPaintWindow() const { return window_; }
  // Handles a message of the managed window that the window left unhandled: painting, size,
  // mouse, keys, focus. True, with `result`, when it used the message up.
  bool MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

  // Receivers of every message to the window or its child windows before translation, in the
  // order added; one setting `handled` uses the message up. False when all places are taken.
  bool AddPreMessageFilter(IMessageFilterUI* filter);
  void RemovePreMessageFilter(IMessageFilterUI* filter);
  bool PreTranslateMessage(const MSG& message) override;

  // --- keyboard focus: none when a window opens; Tab and Shift+Tab move it among the visible,
  // enabled, focusable controls in layout order; Space and Enter activate a focused button
  CControlUI* GetFocus() const { return focus_; }
  // Null takes the focus from every control. A control that cannot take it is refused.
  void SetFocus(CControlUI* control);
  // Moves the focus to the next (or previous) focusable control, wrapping; false when none.
  bool SetNextTabControl(bool forward = true);
  // Valid while a control is being activated (inside Activate and the "click" it sends).
  ActivationSource GetActivationSource() const { return activationSource_; }
  // Activates a control as Space or Enter, or a mouse release over it, would.
  void ActivateControl(CControlUI* control, ActivationSource source);

  // --- frames of the live window
  // The kept bitmap the window is presented from; null before the first paint.
  DrawingSurface* GetFrameSurface() { return frame_.Width() > 0 ? &frame_ : nullptr; }
  // Frames presented so far and the area redrawn for the last one.
  std::uint64_t GetFrameCount() const { return frameCount_; }
  const core::PixelRect& GetLastFrameArea() const { return lastFrameArea_; }

  // --- accessibility: the one receiver of the changes controls announce (null: none)
  void SetChangeListener(IControlChangeListener* listener) { changeListener_ = listener; }
  IControlChangeListener* GetChangeListener() const { return changeListener_; }
  void NotifyControlChange(CControlUI& control, ControlChange change) {
    if (changeListener_ != nullptr) changeListener_->OnControlChange(control, change);
  }

 private:
  struct FontEntry {
    // What was asked for, its height in layout units; and what was made of it.
    LOGFONTW requested{};
    FontHandle font;
    LOGFONTW description{};
    void Make(const core::DisplayScale& scale);
  };
  // The kit's default font: the system's default GUI font as it is.
  static FontEntry DefaultGuiFont();
  HFONT DefaultFont();
  // Both sizes of the client area at once; a change lays out and repaints all of it.
  void ResizeClient(SIZE layout, LONG pixelWidth, LONG pixelHeight);
  // The window's client area in pixels, laid out in the layout size that covers it.
  void SetClientPixelSize(SIZE pixels);

  std::unique_ptr<CControlUI> root_;
  const SkinPackage* package_ = nullptr;
  core::DisplayScale scale_;
  SIZE initSize_{};
  SIZE clientSize_{};
  SIZE clientPixels_{};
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

  // --- live window
  void Detach();
  void OnPaint();
  // A transparent window's first frame, layered, before the window is first visible.
  void PresentBeforeShown();
  void Present(const core::PixelRect& area);
  // The mouse, capture and key messages of the window; true when one was used up.
  bool RouteInput(UINT message, WPARAM wParam, LPARAM lParam);
  void TrackPointerLeave();
  bool OnKeyDown(UINT key, bool repeated);

  HWND window_ = nullptr;
  bool layered_ = false;
  bool trackingLeave_ = false;
  DrawingSurface frame_;
  std::uint64_t frameCount_ = 0;
  core::PixelRect lastFrameArea_;
  IMessageFilterUI* messageFilters_[kMaxMessageFilters] = {};
  CControlUI* focus_ = nullptr;
  ActivationSource activationSource_ = ActivationSource::kCode;

  // --- accessibility
  IControlChangeListener* changeListener_ = nullptr;
};

}  // namespace kit
