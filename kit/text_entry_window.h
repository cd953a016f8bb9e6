// The window that takes typing for a text control of a layered window. A layered window shows
// only what its bitmap holds, so a native edit inside it would never be seen: while a control is
// being edited, an owned pop-up holding a real EDIT lies exactly over the control instead, and
// the kit draws the text itself the rest of the time.
//  - TextEntryEnd, ITextEntryReceiver: how an edit ended and who is handed its text
//  - TextEntryLook: font, colours, text area and what lies under the control
//  - CTextEntryWindow: the pop-up with its EDIT; placed over the control in screen coordinates,
//    following the owner when it moves, ending on Enter (single line), Escape, focus loss or
//    the owner going away
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/window_wnd.h"

namespace kit {

enum class TextEntryEnd {
  Enter,      // single line only: a multi-line entry types the new line
  Escape,
  Tab,        // single line only: the user moves on to the next control (Shift: the previous)
  FocusLost,  // the user went elsewhere: another window, another control, the owner hidden
  Closed,     // the pop-up went without being asked to by the user (its owner destroyed)
};

class ITextEntryReceiver {
 public:
  // Called once per edit, after the pop-up is gone; the text is the EDIT's last text.
  virtual void OnTextEntryEnded(const std::wstring& text, TextEntryEnd how) = 0;

 protected:
  ~ITextEntryReceiver() = default;
};

struct TextEntryLook {
  // Not owned: the paint manager's font, made at the window's scale, outlives the pop-up.
  HFONT font = nullptr;
  COLORREF textColour = RGB(0, 0, 0);
  COLORREF backColour = RGB(255, 255, 255);
  // Where the EDIT lies, in pixels from the control's top-left corner.
  RECT textArea{};
  // The single line is centred vertically in the text area, as the kit draws it.
  bool centreVertically = true;
  UINT horizontalStyle = ES_LEFT;  // ES_LEFT, ES_CENTER or ES_RIGHT
  // The control's pixels as the kit draws them without its text, opaque, top-down rows of the
  // control's width; empty: the whole pop-up in backColour.
  std::vector<std::uint32_t> backdrop;
};

class SolidBrush {
 public:
  SolidBrush() = default;
  ~SolidBrush() { Reset(); }
  SolidBrush(const SolidBrush&) = delete;
  SolidBrush& operator=(const SolidBrush&) = delete;
  HBRUSH Get() const { return brush_; }
  void Create(COLORREF colour);
  void Reset();

 private:
  HBRUSH brush_ = nullptr;
};

class CTextEntryWindow : public CWindowWnd {
 public:
  // The EDIT's own limit when the caller gives none; far above any path or remark.
  static constexpr std::size_t kDefaultMaxCharacters = 32767;

  struct Options {
    bool multiLine = false;
    std::size_t maxCharacters = kDefaultMaxCharacters;
  };

  CTextEntryWindow() = default;
  ~CTextEntryWindow() override;

  // Opens the pop-up over `controlRect` (client pixels of `owner`) with `text` and gives
  // its EDIT the keyboard focus. `caret` is the screen point of the click that began the edit:
  // the caret goes there and a drag from it selects; null selects the whole text. False when
  // the pop-up could not be made or an edit is already open.
  bool Open(HWND owner, const RECT& controlRect, std::wstring_view text, const TextEntryLook& look,
            const Options& options, ITextEntryReceiver* receiver, const POINT* caret = nullptr);
  bool IsOpen() const { return GetHWND() != nullptr; }
  // Ends the edit as the user would have, handing the text back.
  void End(TextEntryEnd how);
  // Ends it without a word to the receiver: the control is going.
  void Abandon();

  HWND GetEditWindow() const { return edit_; }
  HWND GetOwnerWindow() const { return owner_; }
  std::wstring GetText() const;
  void SetText(std::wstring_view text);
  // The control moved inside its window (client pixels).
  void MoveTo(const RECT& controlRect);

 protected:
  LPCWSTR GetWindowClassName() const override { return L"KitTextEntry"; }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND window) override;

 private:
  static LRESULT CALLBACK EditProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR id, DWORD_PTR self);
  static LRESULT CALLBACK OwnerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR id, DWORD_PTR self);
  // How a key-down ends the edit; false when the EDIT takes it as usual.
  bool EndsOnKey(WPARAM key, TextEntryEnd* how) const;
  // The characters of the keys that end an edit, which the EDIT would only beep at.
  bool SwallowsCharacter(WPARAM character) const;
  void FollowOwner();
  RECT EditRectInPopup() const;
  void PaintBackdrop(HDC dc);

  HWND owner_ = nullptr;
  HWND edit_ = nullptr;
  RECT controlRect_{};
  TextEntryLook look_;
  Options options_;
  ITextEntryReceiver* receiver_ = nullptr;
  SolidBrush backBrush_;
  int lineHeight_ = 0;
  // Set from the moment the pop-up starts going; what the receiver is told at its last message.
  bool ending_ = false;
  TextEntryEnd endedBy_ = TextEntryEnd::Closed;
  std::wstring endText_;
};

}  // namespace kit
