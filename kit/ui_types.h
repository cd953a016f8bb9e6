// What the windows and the kit exchange: the notification record, the receivers of
// notifications and messages, and the builder's question for element names it does not know.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

namespace kit {

class CControlUI;

// Notification types sent by the controls.
inline constexpr wchar_t kNotifyClick[] = L"click";
inline constexpr wchar_t kNotifySelectChanged[] = L"selectchanged";
inline constexpr wchar_t kNotifyDropDown[] = L"dropdown";
inline constexpr wchar_t kNotifyWindowInit[] = L"windowinit";
inline constexpr wchar_t kNotifySetFocus[] = L"setfocus";
inline constexpr wchar_t kNotifyKillFocus[] = L"killfocus";

struct TNotifyUI {
  std::wstring sType;
  std::wstring sVirtualWnd;  // the kit never sets it
  CControlUI* pSender = nullptr;
  DWORD dwTimestamp = 0;
  POINT ptMouse{};
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

class INotifyUI {
 public:
  virtual void Notify(TNotifyUI& msg) = 0;

 protected:
  ~INotifyUI() = default;
};

class IMessageFilterUI {
 public:
  virtual LRESULT MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) = 0;

 protected:
  ~IMessageFilterUI() = default;
};

class IDialogBuilderCallback {
 public:
  // Asked for an element name the kit does not know; no control means the element and its
  // subtree are skipped.
  virtual std::unique_ptr<CControlUI> CreateControl(std::wstring_view className) = 0;

 protected:
  ~IDialogBuilderCallback() = default;
};

}  // namespace kit
