// The install window, the setup's whole user interface:
//  - the page states and what the window tells the window base
//  - CInputSetting: pages, custom panel, clicks, closing, the install button's checks and
//    the worker's start (ui/input_setting.cpp); the install path (ui/install_path.cpp); the
//    progress display (ui/install_progress.cpp)
//  - g_installWindow, ShowInstall
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

#include "kit/window_channel.h"
#include "kit/window_impl_base.h"
#include "plugin/host.h"
#include "ui/main_window_run.h"

namespace ui {

// pageState values.
inline constexpr int kPageStart = 0;
inline constexpr int kPageInstalling = 1;
inline constexpr int kPageFinished = 2;

// The release folder name ShowInstall pops, NUL included.
inline constexpr std::size_t kReleaseFolderCapacity = 260;
// The checks, GetInstDir and the default path read the install path through buffers of these
// sizes, NUL included.
inline constexpr std::size_t kInstallPathCapacity = 1024;
inline constexpr std::size_t kDefaultInstallPathCapacity = 260;

class CInputSetting : public kit::WindowImplBase, public kit::ChannelHandler {
 public:
  explicit CInputSetting(const wchar_t* releaseFolderName);
  ~CInputSetting() override;

  // --- state (window thread)
  int pageState = kPageStart;
  // Kept when the window closes: the run waits for the worker's script code before it closes
  // the handle, so no script code is left running when ShowInstall returns.
  WorkerThread workerThread;
  std::wstring releaseFolder;
  // 1: the one-click form (custom panel collapsed); 0: the custom form.
  int panelCollapsed = 1;

  // --- pages and panel (ui/input_setting.cpp)
  void ApplyPageState();
  void RefreshCustomPanel();
  void ToggleCustomPanel();
  void CloseInstallWindow();
  void OnInstallNow();
  void OpenLicensePage();

  // --- install path (ui/install_path.cpp)
  // The folder the start page first shows: the program-files folder the process sees and
  // "vantrime"; empty when that does not fit its buffer.
  static std::wstring DefaultInstallPath();
  void FillDefaultInstallPath();
  void OnDropDown(kit::TNotifyUI& msg);
  void BrowseForInstallFolder();
  // The path as the checks read it: at most kInstallPathCapacity - 1 characters; `fits` false
  // when the text is longer.
  std::wstring ReadInstallPath(bool* fits = nullptr) const;
  void SetInstallPath(const std::wstring& path);
  bool CheckInstallPath();
  // The path check on a text: its form, its folder chain made, the folder there.
  static bool CheckInstallPathText(const std::wstring& path);
  // The drive check: true when the first character names a drive, after the one case change
  // where that was needed (left in `path` either way).
  static bool CorrectDriveOf(std::wstring* path);
  // The install button's path and drive checks for a run with no one to ask: true, with the
  // path as the window would then show it in `accepted`, when the installation may start.
  static bool AcceptUnattendedInstallPath(std::wstring path, std::wstring* accepted);
  static bool IsImeRegistered();
  static void CreateFolderChain(const std::wstring& path);
  static std::wstring GetDriveLetters();
  // The three checks of the install button, in order, with their message boxes; true when the
  // installation may start.
  bool PassesInstallChecks();

  // --- progress (ui/install_progress.cpp)
  void UpdateProgress(int percent);

  // --- kit::WindowImplBase
  void InitWindow() override;
  void OnClick(kit::TNotifyUI& msg) override;
  LRESULT MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
  const kit::NotifyMap* GetMessageMap() const override;

  // --- kit::ChannelHandler: the worker's exports, carried out on the window thread
  void OnChannelChange(int change, std::intptr_t value) override;
  void OnChannelProgress(int value) override;
  void OnChannelQuery(int query, wchar_t* answer, std::size_t capacity) override;

 protected:
  LPCWSTR GetWindowClassName() const override;
  std::wstring GetSkinFolder() const override;
  std::wstring GetSkinFile() const override;
  kit::ResourceType GetResourceType() const override;
  LPCWSTR GetResourceID() const override;
  // Names screen readers say for controls with no text of their own: the install pages' picture-only buttons, the path entry and its browse combo, the bar.
  kit::AccessibleNameTable GetAccessibleNames() const override;
  // Alt+F4, the system menu and the taskbar end the run like the close button on the start
  // and finished pages, and do nothing while installing, like the disabled close button.
  LRESULT OnClose(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

 private:
  kit::CControlUI* Find(const wchar_t* name) const;
  void Show(const wchar_t* name, bool visible) const;
  // Starts the installation: the installing page and the worker.
  void StartInstallation();
  // The window's message filter's handling of the script's progress messages.
  void OnPercentMessage(WPARAM percent);
  void OnStepsMessage(WPARAM done, LPARAM total);
};

}  // namespace ui

// The one install window, null when none; touched by the window thread only. Workers reach
// the window by its handle (ui::OpenMainWindow), never through this.
extern ui::CInputSetting* g_installWindow;

PLUGIN_EXPORT(ShowInstall);

// Install progress and finish (ui/install_progress.cpp).
PLUGIN_EXPORT(SetProgress);
PLUGIN_EXPORT(InstallFinish);
PLUGIN_EXPORT(InstallFinishNUI);
PLUGIN_EXPORT(GetCheckValue);
PLUGIN_EXPORT(GetInstDir);
PLUGIN_EXPORT(GetRecSoftUrl);
PLUGIN_EXPORT(GetRecSoftFileName);
PLUGIN_EXPORT(GetRecSoftMd5);
PLUGIN_EXPORT(GetCurrRecSoft);
PLUGIN_EXPORT(GetNeedCalculateMd5);
PLUGIN_EXPORT(GoToNextRecSoft);
PLUGIN_EXPORT(GetSrcSoftID);
PLUGIN_EXPORT(SetRecSoftUrl);
PLUGIN_EXPORT(SetSrcRecSoft);
