// The uninstall window:
//  - its pages
//  - CInputSettingUnist: the window, its layout in the skin package, its page table, its click
//    table and its key filter, the worker's start, and what it carries out for the channel
//    (ui/input_setting_unist.cpp); the exports the worker calls (ui/uninstall_progress.cpp)
//  - g_pUninstallWindow, ShowUnInstall
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/window_channel.h"
#include "kit/window_impl_base.h"
#include "plugin/host.h"
#include "ui/main_window_run.h"

namespace ui {

// The three pages; any other number changes nothing.
inline constexpr int kUninstallPageReasons = 0;
inline constexpr int kUninstallPageUninstalling = 1;
inline constexpr int kUninstallPageFinished = 2;

class CInputSettingUnist : public kit::WindowImplBase, public kit::ChannelHandler {
 public:
  // A copy of the worker's handle: the one CreateThread gave is closed at once, and the run
  // waits on this one for the worker's script code before ShowUnInstall returns.
  WorkerThread workerThread;

  // Shows one page by visibility; btnMin and btnClose stay as they are.
  void SetUninstallPage(int page);
  // Value of prgInstall and the part of prg_full.png its fill shows, on the window thread.
  void SetProgress(int value);
  bool IsDeletePersonalConfigSelected() const;

  void InitWindow() override;
  void OnClick(kit::TNotifyUI& msg) override;
  // Escape is kept from the base filter, which would close the window.
  LRESULT MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
  // "click" from any control goes to OnClick.
  const kit::NotifyMap* GetMessageMap() const override;

  // --- the channel, on the window thread
  void OnChannelChange(int change, std::intptr_t value) override;
  void OnChannelProgress(int value) override;
  void OnChannelQuery(int query, wchar_t* answer, std::size_t capacity) override;

 protected:
  LPCWSTR GetWindowClassName() const override;
  std::wstring GetSkinFolder() const override;
  std::wstring GetSkinFile() const override;
  kit::ResourceType GetResourceType() const override;
  LPCWSTR GetResourceID() const override;
  // Names screen readers say for controls with no text of their own: the picture-only buttons, the bar and the feedback box.
  kit::AccessibleNameTable GetAccessibleNames() const override;
  // Alt+F4, the system menu and the taskbar end the run like the close button, on every page.
  LRESULT OnClose(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

 private:
  // 开始卸载: page 1 and the worker, once per window; back to page 0 when no worker starts.
  void StartUninstall();
  // The quit request of the close, cancel and finish buttons.
  void EndRun();
};

}  // namespace ui

// The one uninstall window while ShowUnInstall runs, null otherwise; touched by the window
// thread only. Workers reach the window by its handle (ui::OpenMainWindow), never through this.
extern ui::CInputSettingUnist* g_pUninstallWindow;

PLUGIN_EXPORT(ShowUnInstall);

// The exports the uninstall function calls on the worker (ui/uninstall_progress.cpp).
PLUGIN_EXPORT(SetUninstProgress);
PLUGIN_EXPORT(UninstallFinish);
