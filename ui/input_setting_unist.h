// The uninstall window:
//  - its pages, the changes and the query the worker sends it through the channel
//  - CInputSettingUnist: the window, its layout in the skin package, its page table, its click
//    table and its key filter, and what it carries out for the channel
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/window_channel.h"
#include "kit/window_impl_base.h"

namespace ui {

// The three pages; any other number changes nothing.
inline constexpr int kUninstallPageReasons = 0;
inline constexpr int kUninstallPageUninstalling = 1;
inline constexpr int kUninstallPageFinished = 2;

// What the worker's exports hand to the window thread.
inline constexpr int kUninstallChangeShowPage = 1;      // value: the page number
inline constexpr int kUninstallQueryDeletePersonal = 3000;  // answer: "1" or "0"

class CInputSettingUnist : public kit::WindowImplBase, public kit::ChannelHandler {
 public:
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

 private:
  // 开始卸载: page 1 and the worker, once per window.
  void StartUninstall();

  bool uninstallStarted_ = false;
};

}  // namespace ui
