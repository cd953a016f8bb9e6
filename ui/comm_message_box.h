// The module's own modal message box, shown over the install window:
//  - the button forms (two buttons, or one) and the quit-confirmation form of the two
//  - CCommMessageBox: the window, its layout in the skin package and its click table
#pragma once

#include <windows.h>

#include <string>

#include "kit/window_impl_base.h"

namespace ui {

// m_nButtonMode values.
inline constexpr int kButtonModeOkCancel = 0;
inline constexpr int kButtonModeOkOnly = 1;

// ShowModal results as a caller sees them.
inline constexpr UINT kMessageBoxQuitOrSystemClose = 0;
inline constexpr UINT kMessageBoxEscape = 1;
inline constexpr UINT kMessageBoxClosed = 2;

// Calling order: construct, Create over the owner, CenterWindow, SetButtonMode, m_bOkQuits (mode
// 0), the text on "lbTipInfo" (GetPaintManager().FindControl), ShowModal, then make sure the
// window is gone before release (after a quit request it still exists).
class CCommMessageBox : public kit::WindowImplBase {
 public:
  // Makes "btnOnlyOk" visible exactly when the mode is not 0, "btnOk" and "btnCancel" exactly
  // when it is; "btnClose" keeps showing.
  void SetButtonMode(int mode);

  // Every caller sets both before the run; they start at the two-button form that closes on
  // 确认 only so that a forgotten assignment reads no indeterminate value.
  int m_nButtonMode = kButtonModeOkCancel;
  // Mode 0 only: 确认 asks to quit and 取消 closes, the form of a quit confirmation.
  bool m_bOkQuits = false;

  void OnClick(kit::TNotifyUI& msg) override;
  // "click" from any control goes to OnClick.
  const kit::NotifyMap* GetMessageMap() const override;

 protected:
  LPCWSTR GetWindowClassName() const override;
  std::wstring GetSkinFolder() const override;
  std::wstring GetSkinFile() const override;
  kit::ResourceType GetResourceType() const override;
  LPCWSTR GetResourceID() const override;
  // Names for the close button and for the box itself, which has no title.
  kit::AccessibleNameTable GetAccessibleNames() const override;
};

}  // namespace ui
