// The base every skinned window of the module derives from.
//  - NotifyMap, NotifyMapEntry, NotifyThunk: a class's table of notification handlers
//  - CNotifyPump: looks a notification up in a window's map chain and calls the handler
//  - ResourceType: where a window's layout comes from
//  - WindowImplBase: builds the window from its layout when created, frameless non-client
//    handling, dragging by the caption strip, the Escape key filter, the notification map, the
//    taskbar icon and the accessible object screen readers read the window through
//
// A derived window supplies its class name, skin file and resource, and usually a map that
// sends "click" to its OnClick:
//
//   const kit::NotifyMap* GetMessageMap() const override {
//     static constexpr kit::NotifyMapEntry kEntries[] = {
//         {kit::kNotifyClick, L"", &kit::NotifyThunk<MyWindow, &MyWindow::OnClick>}};
//     static const kit::NotifyMap kMap{WindowImplBase::BaseMessageMap(), kEntries,
//                                      std::size(kEntries)};
//     return &kMap;
//   }
#pragma once

#include <windows.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "common/com_ref.h"
#include "kit/accessible_window.h"
#include "kit/paint_manager.h"
#include "kit/ui_types.h"
#include "kit/window_icon.h"
#include "kit/window_wnd.h"

namespace kit {

class CControlUI;
class CNotifyPump;

// --- notification map

using NotifyHandler = void (*)(CNotifyPump& pump, TNotifyUI& msg);

struct NotifyMapEntry {
  const wchar_t* type;
  // Empty: any sender. Otherwise only the control of that name (compared with letter case).
  const wchar_t* controlName;
  NotifyHandler handler;
};

struct NotifyMap {
  // The map of the base class, looked at when this one has no matching entry; null at the end.
  const NotifyMap* base;
  const NotifyMapEntry* entries;
  std::size_t count;
};

// Calls a member handler of the window class the map belongs to.
template <class Window, void (Window::*Handler)(TNotifyUI&)>
void NotifyThunk(CNotifyPump& pump, TNotifyUI& msg) {
  (static_cast<Window&>(pump).*Handler)(msg);
}

class CNotifyPump {
 public:
  virtual ~CNotifyPump() = default;

  // The class's own map; its `base` chain ends at CNotifyPump's (empty) map.
  virtual const NotifyMap* GetMessageMap() const;

  // Looks the record up map by map along the chain, the window's own map first. In each map an
  // entry whose type equals the record's matches when its control name is empty or the
  // sender's; a named entry wins over an unnamed one of the same map. Calls the first match
  // only; false when no map has one.
  bool LoopDispatch(TNotifyUI& msg);

 protected:
  static const NotifyMap* PumpMessageMap();
};

// --- window base

enum class ResourceType : int {
  kFile = 1,          // the layout is a file in the resource folder
  kZip = 2,           // the package is the file GetZIPFileName in the resource folder
  kResource = 3,      // not used by the kit's windows; read as kZipResource's package
  kZipResource = 4,   // the package is a "ZIPRES" resource of the module, GetResourceID
};

class WindowImplBase : public CWindowWnd,
                       public CNotifyPump,
                       public INotifyUI,
                       public IMessageFilterUI,
                       public IDialogBuilderCallback {
 public:
  // What a failed layout load shows before the process ends.
  static constexpr wchar_t kLoadFailedText[] = L"加载资源文件失败";
  static constexpr wchar_t kLoadFailedCaption[] = L"Duilib";
  static constexpr UINT kLoadFailedExitCode = 1;
  // The close code of the Escape key.
  static constexpr UINT kEscapeCloseCode = 1;

  WindowImplBase() = default;
  ~WindowImplBase() override;

  CPaintManagerUI& GetPaintManager() { return m_PaintManager; }
  // What WM_GETOBJECT hands screen readers for the client area; null before the window is
  // created and once it is going. Window thread only.
  AccessibleWindow* GetAccessible() const {
    return accessible_ && accessible_->IsConnected() ? accessible_.Get() : nullptr;
  }

  // --- overridable operations
  // Called at the end of window creation, once the control tree is in place.
  virtual void InitWindow() {}
  // Acts on controls named "closebtn", "minbtn", "maxbtn", "restorebtn".
  virtual void OnClick(TNotifyUI& msg);

  // INotifyUI: every notification goes to the message map.
  void Notify(TNotifyUI& msg) override;
  // IMessageFilterUI: sees every message of the window (and its child windows) before it is
  // translated. The base closes the window with kEscapeCloseCode on Escape and never marks a
  // message handled, so the key still reaches the focused control.
  LRESULT MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
  // IDialogBuilderCallback: the base knows no further controls.
  std::unique_ptr<CControlUI> CreateControl(std::wstring_view className) override;

  const NotifyMap* GetMessageMap() const override;

 protected:
  static const NotifyMap* BaseMessageMap();

  // --- what each window supplies
  UINT GetClassStyle() const override { return CS_DBLCLKS; }
  virtual std::wstring GetSkinFolder() const = 0;
  virtual std::wstring GetSkinFile() const = 0;
  virtual ResourceType GetResourceType() const { return ResourceType::kFile; }
  virtual std::wstring GetZIPFileName() const { return {}; }
  // The resource name of the package (MAKEINTRESOURCEW for a number); null when none.
  virtual LPCWSTR GetResourceID() const { return nullptr; }
  // The current window style without WS_CAPTION.
  virtual LONG GetStyle() const;
  // Spoken names for controls that show no text of their own, by layout name; the entry with an
  // empty control name names the window when its title is empty. None by default.
  virtual AccessibleNameTable GetAccessibleNames() const { return {}; }
  // The icon group of the kit's resource module for the taskbar and Alt+Tab; null for none.
  virtual LPCWSTR GetIconResourceID() const { return MAKEINTRESOURCEW(kWindowIconResourceId); }

  // --- message handling: each handler sets `handled` false to leave the message to the paint
  // manager and then to the default window procedure.
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND window) override;

  virtual LRESULT OnClose(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnNcActivate(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnNcCalcSize(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnNcPaint(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnNcHitTest(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnGetMinMaxInfo(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnMouseWheel(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnMouseHover(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnSize(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnChar(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnSysCommand(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  // Builds the window from its layout; ends the process when the layout cannot be read.
  virtual LRESULT OnCreate(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnKeyDown(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnKillFocus(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnSetFocus(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnLButtonDown(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnLButtonUp(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT OnMouseMove(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);
  virtual LRESULT HandleCustomMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled);

  CPaintManagerUI m_PaintManager;

 private:
  // Step 4 of creation: hands the package to the kit; false leaves the window empty.
  bool HandOverPackage();
  // Step 5: the control tree of the skin file, or null.
  std::unique_ptr<CControlUI> BuildLayout();
  // Cut off when the window goes, released with this object: the paint manager may be in the
  // middle of handing it a notification when a receiver destroys the window.
  common::ComRef<AccessibleWindow> accessible_;
};

}  // namespace kit
