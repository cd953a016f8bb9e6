// The list window a combo opens under itself.
//  - CComboListWindow: an owned pop-up of the size the combo's dropboxsize gives (a height of 0
//    is a real, empty window), placed under the combo in screen coordinates; with an area it
//    takes the activation and goes when it loses it or on Escape; any list goes with its owner
#pragma once

#include <windows.h>

#include "kit/window_wnd.h"

namespace kit {

class CComboListWindow : public CWindowWnd {
 public:
  CComboListWindow() = default;
  ~CComboListWindow() override;

  // Opens the list under `comboRect` (client coordinates of `owner`) at `size`. False when it
  // could not be made or is open already.
  bool Open(HWND owner, const RECT& comboRect, SIZE size);
  bool IsOpen() const { return GetHWND() != nullptr; }
  void Dismiss();

 protected:
  LPCWSTR GetWindowClassName() const override { return L"KitComboList"; }
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND window) override;

 private:
  bool closing_ = false;
};

}  // namespace kit
