// CInputSetting, the install window (the install path is in ui/install_path.cpp, the progress
// display and the worker's exports in ui/install_progress.cpp):
//  - what the window tells the window base, the notification map
//  - pages: ApplyPageState, RefreshCustomPanel, ToggleCustomPanel
//  - the click table, minimising, the licence page
//  - closing: CloseInstallWindow, the system close
//  - the install button: OnInstallNow and the worker's start
//  - the message filter: Escape and the script's progress messages
//  - InitWindow and the channel's handler
//  - g_installWindow, ShowInstall and its unattended run
#include "ui/input_setting.h"

#include <shellapi.h>

#include <cstdint>
#include <cwchar>
#include <iterator>
#include <memory>

#include "core/progress_text.h"
#include "core/text_format.h"
#include "kit/button.h"
#include "kit/control.h"
#include "kit/private_messages.h"
#include "kit/skin_package.h"
#include "plugin/callbacks.h"
#include "plugin/frame.h"
#include "ui/accessible_names.h"
#include "ui/unattended_run.h"

#ifndef VOVAVIZO_LICENSE_URL
#error "VOVAVIZO_LICENSE_URL names the licence-agreement page (a CMake cache variable)"
#endif

ui::CInputSetting* g_installWindow = nullptr;

namespace ui {

namespace {

constexpr wchar_t kClassName[] = L"vantrimeInst";
constexpr wchar_t kLayout[] = L"InputSettingInst.xml";
constexpr wchar_t kWindowTitle[] = L"安装程序";
constexpr wchar_t kLicenseUrl[] = L"" VOVAVIZO_LICENSE_URL;

constexpr wchar_t kOneClickText[] = L"一键安装";
constexpr wchar_t kInstallNowText[] = L"立即安装";
constexpr wchar_t kCustomShowText[] = L"自定义";
constexpr wchar_t kCustomHideText[] = L"收起";
constexpr wchar_t kCustomCollapsedImage[] = L"btnCustomDown.png";
constexpr wchar_t kCustomExpandedImage[] = L"btnCustomUp.png";

// A percentage of the steps message goes to the debugger as "%u@@@@@@@@": ten digits at most.
constexpr std::size_t kStepsDebugLineCapacity = 32;

void CopyAnswer(std::wstring_view text, wchar_t* answer, std::size_t capacity) {
  if (answer == nullptr || capacity == 0) return;
  const std::size_t length = text.size() < capacity - 1 ? text.size() : capacity - 1;
  std::wmemcpy(answer, text.data(), length);
  answer[length] = L'\0';
}

}  // namespace

// ---- construction and what the window tells the window base ---------------------------------

CInputSetting::CInputSetting(const wchar_t* releaseFolderName)
    : releaseFolder(releaseFolderName != nullptr ? releaseFolderName : L"") {}

CInputSetting::~CInputSetting() = default;

LPCWSTR CInputSetting::GetWindowClassName() const { return kClassName; }

std::wstring CInputSetting::GetSkinFolder() const { return std::wstring(); }

std::wstring CInputSetting::GetSkinFile() const { return kLayout; }

kit::ResourceType CInputSetting::GetResourceType() const { return kit::ResourceType::kZipResource; }

LPCWSTR CInputSetting::GetResourceID() const { return MAKEINTRESOURCEW(kit::kSkinResourceId); }

kit::AccessibleNameTable CInputSetting::GetAccessibleNames() const { return InstallWindowNames(); }

const kit::NotifyMap* CInputSetting::GetMessageMap() const {
  static constexpr kit::NotifyMapEntry kEntries[] = {
      {kit::kNotifyClick, L"", &kit::NotifyThunk<CInputSetting, &CInputSetting::OnClick>},
      {kit::kNotifyDropDown, L"", &kit::NotifyThunk<CInputSetting, &CInputSetting::OnDropDown>}};
  static const kit::NotifyMap kMap{WindowImplBase::BaseMessageMap(), kEntries, std::size(kEntries)};
  return &kMap;
}

kit::CControlUI* CInputSetting::Find(const wchar_t* name) const { return m_PaintManager.FindControl(name); }

void CInputSetting::Show(const wchar_t* name, bool visible) const {
  if (kit::CControlUI* control = Find(name)) control->SetVisible(visible);
}

// ---- pages ----------------------------------------------------------------------------------
//
// Controls a state does not name keep what they had: the finished state reuses the start page
// with the finish picture and button.

void CInputSetting::ApplyPageState() {
  switch (pageState) {
    case kPageStart:
      RefreshCustomPanel();
      Show(L"pageStart", true);
      Show(L"pageInstallOn", false);
      for (const wchar_t* name : {L"lbBk", L"lbImage", L"btnInstallNow", L"ckSetDefaultInput"}) Show(name, true);
      for (const wchar_t* name : {L"ckSetHomePage", L"lbFinishBk", L"btnInstallFinish"}) Show(name, false);
      break;
    case kPageInstalling:
      if (kit::CControlUI* close = Find(L"btnClosePageOn")) close->SetEnabled(false);
      Show(L"pageStart", false);
      Show(L"pageInstallOn", true);
      break;
    case kPageFinished:
      Show(L"pageStart", true);
      Show(L"pageInstallOn", false);
      for (const wchar_t* name : {L"lbBk", L"lbImage", L"lbInstPath", L"btnInstallNow", L"comSelectPath",
                                  L"edtSetInstallPath", L"ckSetDefaultInput", L"ckSetHomePage"}) {
        Show(name, false);
      }
      Show(L"lbFinishBk", true);
      Show(L"btnInstallFinish", true);
      for (const wchar_t* name : {L"btnCustom", L"btnCustomShow", L"btnLicense", L"lbInstallNote",
                                  L"ckRecSoft1", L"ckRecSoft2"}) {
        Show(name, false);
      }
      break;
    default:
      break;
  }
}

void CInputSetting::RefreshCustomPanel() {
  const bool collapsed = panelCollapsed == 1;
  if (kit::CControlUI* install = Find(L"btnInstallNow")) install->SetText(collapsed ? kOneClickText : kInstallNowText);
  if (kit::CControlUI* toggle = Find(L"btnCustom")) {
    toggle->SetBkImage(collapsed ? kCustomCollapsedImage : kCustomExpandedImage);
  }
  if (kit::CControlUI* show = Find(L"btnCustomShow")) show->SetText(collapsed ? kCustomShowText : kCustomHideText);
  for (const wchar_t* name : {L"lbInstPath", L"comSelectPath", L"edtSetInstallPath", L"btnLicense", L"lbInstallNote"}) {
    Show(name, !collapsed);
  }
  Show(L"ckSetDefaultInput", collapsed);
  Show(L"ckSetHomePage", false);
}

void CInputSetting::ToggleCustomPanel() {
  panelCollapsed = panelCollapsed == 1 ? 0 : 1;
  RefreshCustomPanel();
}

// ---- clicks ---------------------------------------------------------------------------------
//
//   pageState | sender                      | action
//   ----------+-----------------------------+--------------------------------------------
//   1         | btnMinPageOn                | minimise
//   1         | btnClosePageOn              | none (it is disabled while installing)
//   0 or 2    | btnMinPageStart             | minimise
//   0 or 2    | btnClosePageStart           | CloseInstallWindow
//   0 or 2    | btnInstallNow               | OnInstallNow
//   0 or 2    | btnInstallFinish            | CloseInstallWindow
//   0 or 2    | btnCustom, btnCustomShow    | ToggleCustomPanel
//   0 or 2    | btnLicense                  | the licence page
//   any       | any other                   | nothing
//
// Senders are compared with the controls found by name at each click.
void CInputSetting::OnClick(kit::TNotifyUI& msg) {
  // A click whose handling runs out of memory ends the process, as any of the module's do.
  kit::CControlUI* const sender = msg.pSender;
  if (sender == nullptr) return;
  const auto is = [&](const wchar_t* name) { return sender == Find(name); };
  const auto minimise = [&] { SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0); };

  if (pageState == kPageInstalling) {
    if (is(L"btnMinPageOn")) minimise();
    return;
  }
  if (pageState != kPageStart && pageState != kPageFinished) return;
  if (is(L"btnMinPageStart")) {
    minimise();
  } else if (is(L"btnClosePageStart") || is(L"btnInstallFinish")) {
    CloseInstallWindow();
  } else if (is(L"btnInstallNow")) {
    OnInstallNow();
  } else if (is(L"btnCustom") || is(L"btnCustomShow")) {
    ToggleCustomPanel();
  } else if (is(L"btnLicense")) {
    OpenLicensePage();
  }
}

void CInputSetting::OpenLicensePage() {
  ::ShellExecuteW(nullptr, L"open", kLicenseUrl, L"", L"", SW_SHOWNORMAL);
}

// ---- closing --------------------------------------------------------------------------------

// The worker's handle stays with the window: the run waits for the worker's script code before
// it closes the handle, so ShowInstall never returns while script code still runs on the worker.
void CInputSetting::CloseInstallWindow() {
  ShowWindow(false);
  EndMainWindowRun(GetHWND());
}

LRESULT CInputSetting::OnClose(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, bool& /*handled*/) {
  // Never destroyed here, under the run's loop: the run destroys the window once its loop ends.
  if (pageState != kPageInstalling) CloseInstallWindow();
  return 0;
}

// ---- the install button ---------------------------------------------------------------------

void CInputSetting::OnInstallNow() {
  if (!PassesInstallChecks()) return;
  StartInstallation();
}

void CInputSetting::StartInstallation() {
  pageState = kPageInstalling;
  ApplyPageState();
  const HANDLE worker = StartInstallWorker(GetHWND());
  if (worker == nullptr) {
    // Nothing runs the installation: the user may try again from the start page.
    pageState = kPageStart;
    ApplyPageState();
    return;
  }
  workerThread.Reset(worker);
}

// ---- message filter -------------------------------------------------------------------------
//
// Called for messages taken from the queue for the window or its child windows, before they are
// translated. Messages sent to the window never come here, so the progress messages count only
// when posted. None is marked handled: each still reaches the window procedure, which leaves
// them (and the progress-bar messages the host sends while a script runs) to the default.

LRESULT CInputSetting::MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  // Before the base's Escape handling, which would close the window.
  if (message == WM_KEYDOWN && wParam == VK_ESCAPE) return 0;
  if (message == kit::kInstallPercentMessage) {
    OnPercentMessage(wParam);
  } else if (message == kit::kInstallStepsMessage) {
    OnStepsMessage(wParam, lParam);
  }
  // kit::kInstallIgnoredMessage: nothing.
  return WindowImplBase::MessageHandler(message, wParam, lParam, handled);
}

void CInputSetting::OnPercentMessage(WPARAM percent) {
  const int value = static_cast<int>(percent);
  UpdateProgress(value);
  kit::WindowChannel::NoteShownProgress(GetHWND(), value);
  if (value == 100) {
    pageState = kPageFinished;
    ApplyPageState();
  }
}

// A total of 0 gives no percentage; such a report is left alone.
void CInputSetting::OnStepsMessage(WPARAM done, LPARAM total) {
  std::uint32_t percent = 0;
  if (!core::StepsPercent(static_cast<std::uint32_t>(done), static_cast<std::uint32_t>(total), &percent)) return;
  wchar_t line[kStepsDebugLineCapacity] = {};
  core::FormatText(line, L"%u@@@@@@@@", {percent});
  ::OutputDebugStringW(line);
  const int value = static_cast<int>(percent);
  UpdateProgress(value);
  kit::WindowChannel::NoteShownProgress(GetHWND(), value);
}

// ---- creation and the channel ---------------------------------------------------------------

void CInputSetting::InitWindow() {
  pageState = kPageStart;
  ApplyPageState();
  ::SetWindowPos(GetHWND(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  workerThread.Reset();
  FillDefaultInstallPath();
}

void CInputSetting::OnChannelChange(int change, std::intptr_t /*value*/) {
  if (change == kChangeInstallFinished) {
    pageState = kPageFinished;
    ApplyPageState();
  }
}

void CInputSetting::OnChannelProgress(int value) { UpdateProgress(value); }

void CInputSetting::OnChannelQuery(int query, wchar_t* answer, std::size_t capacity) {
  switch (query) {
    case kQueryInstallPath:
      if (kit::CControlUI* edit = Find(L"edtSetInstallPath")) CopyAnswer(edit->GetText(), answer, capacity);
      break;
    case kQueryReleaseFolder:
      CopyAnswer(releaseFolder, answer, capacity);
      break;
    case kQueryDefaultInput: {
      auto* option = dynamic_cast<kit::COptionUI*>(Find(L"ckSetDefaultInput"));
      CopyAnswer(option != nullptr && option->IsSelected() ? L"1" : L"0", answer, capacity);
      break;
    }
    default:
      break;
  }
}

}  // namespace ui

// ---- ShowInstall ----------------------------------------------------------------------------

namespace ui {
namespace {

// 一键安装 with the start page as it first shows: the default folder, or the one "/D=" names,
// through the install button's path and drive checks; the registration question answered
// yes. A folder the checks refuse runs nothing: there is no one to tell.
void RunUnattendedInstall(const wchar_t* releaseFolder) {
  std::wstring requested;
  if (!InstallFolderFromCommandLine(&requested)) requested = CInputSetting::DefaultInstallPath();
  std::wstring path;
  if (!CInputSetting::AcceptUnattendedInstallPath(requested, &path)) return;
  const bool defaultInput = LayoutOptionSelected(kLayout, L"ckSetDefaultInput");
  RunUnattended(MainWindowKind::kInstall,
                {{kQueryInstallPath, path}, {kQueryReleaseFolder, releaseFolder}, {kQueryDefaultInput, defaultInput ? L"1" : L"0"}},
                &InstallThreadProc);
}

}  // namespace
}  // namespace ui

PLUGIN_EXPORT(ShowInstall) {
  wchar_t releaseFolder[ui::kReleaseFolderCapacity] = {};
  PopStringInto(releaseFolder);
  if (ui::StartedUnattended()) {
    ui::RunUnattendedInstall(releaseFolder);
    return;
  }
  // An allocation failure during the run ends the process, as any of the module's do.
  ui::RunPublishedMainWindow<ui::CInputSetting>(ui::MainWindowKind::kInstall, g_installWindow,
                                                ui::kWindowTitle, releaseFolder);
}
