// The installing page's progress and the exports the script's install functions call on the
// worker:
//  - UpdateProgress: what the page shows for a percentage
//  - SetProgress, InstallFinish, InstallFinishNUI: the script moves the window on
//  - GetCheckValue, GetInstDir: the user's choices
//  - the recommended-software group, which answers with fixed values
//
// The exports run on the worker while the window thread runs its loop; they reach the window
// through its channel only (ui/main_window_run.h), and without an open window they do nothing
// (queries answer "" or "0").
#include <cwchar>

#include "core/progress_text.h"
#include "core/text_format.h"
#include "kit/control.h"
#include "kit/progress.h"
#include "plugin/frame.h"
#include "ui/input_setting.h"

namespace ui {

// A percentage already shown changes no control, so it costs no repaint: each control leaves
// an unchanged value, picture or text alone.
void CInputSetting::UpdateProgress(int percent) {
  if (auto* bar = dynamic_cast<kit::CProgressUI*>(Find(L"prgInstall"))) {
    bar->SetValue(percent);
    bar->SetForeImage(core::ProgressForeImage(percent));
  }
  if (kit::CControlUI* label = Find(L"lbProgInstallStep")) label->SetText(core::PercentLabel(percent));
}

}  // namespace ui

namespace {

// InstallFinish takes up to five arguments and uses none of them.
constexpr int kFinishArgumentCount = 5;

constexpr int kDefaultInputCode = 2003;
constexpr int kDeletePersonalConfigCode = 3000;

constexpr std::size_t kRecSoftUrlCapacity = 260;
constexpr int kSourceSoftId = 7;
constexpr std::size_t kSrcRecSoftLineCapacity = 64;

void DiscardFinishArguments() { DiscardStrings(kFinishArgumentCount); }

HWND InstallWindow() { return ui::OpenMainWindow(ui::MainWindowKind::kInstall); }

}  // namespace

// ---- the script moves the window on ---------------------------------------------------------

PLUGIN_EXPORT(SetProgress) {
  const int percent = popint();
  if (const HWND window = InstallWindow()) kit::WindowChannel::Progress(window, percent);
}

PLUGIN_EXPORT(InstallFinish) {
  DiscardFinishArguments();
  if (const HWND window = InstallWindow()) kit::WindowChannel::Post(window, ui::kChangeInstallFinished, 0);
}

PLUGIN_EXPORT(InstallFinishNUI) { DiscardFinishArguments(); }

// ---- the user's choices ---------------------------------------------------------------------

PLUGIN_EXPORT(GetCheckValue) {
  const int code = popint();
  int answer = code;
  if (code == kDefaultInputCode) {
    answer = ui::MainWindowSaysYes(ui::MainWindowKind::kInstall, ui::kQueryDefaultInput) ? 1 : 0;
  } else if (code == kDeletePersonalConfigCode) {
    // Answered by the uninstall window (its ckDeletePersonalConfig) while it is open.
    answer = ui::MainWindowSaysYes(ui::MainWindowKind::kUninstall, ui::kQueryDeletePersonalConfig) ? 1 : 0;
  }
  pushint(answer);
}

PLUGIN_EXPORT(GetInstDir) {
  wchar_t path[ui::kInstallPathCapacity] = {};
  ui::AskMainWindow(ui::MainWindowKind::kInstall, ui::kQueryInstallPath, path);
  pushstring(path);
}

// ---- recommended software: no list is kept -------------------------------------------------

PLUGIN_EXPORT(GetRecSoftUrl) { pushstring(L""); }
PLUGIN_EXPORT(GetRecSoftFileName) { pushstring(L""); }
PLUGIN_EXPORT(GetRecSoftMd5) { pushstring(L""); }
PLUGIN_EXPORT(GetCurrRecSoft) { pushint(1); }
PLUGIN_EXPORT(GetNeedCalculateMd5) { pushint(1); }
PLUGIN_EXPORT(GoToNextRecSoft) { pushint(1); }
PLUGIN_EXPORT(GetSrcSoftID) { pushint(kSourceSoftId); }

PLUGIN_EXPORT(SetRecSoftUrl) {
  wchar_t url[kRecSoftUrlCapacity];
  PopStringInto(url);
}

PLUGIN_EXPORT(SetSrcRecSoft) {
  const int number = popint();
  wchar_t line[kSrcRecSoftLineCapacity] = {};
  core::FormatText(line, L"%d********SetSrcRecSoft**********", {number});
  ::OutputDebugStringW(line);
}
