// The exports the script's uninstall function calls on the worker:
//  - SetUninstProgress: the bar of the uninstalling page
//  - UninstallFinish: the uninstall time recorded, the farewell page
// (GetCheckValue 3000, the personal-data question, is answered with the install window's
// codes in ui/install_progress.cpp.)
//
// They reach the window through its channel only; once the window is closing or gone their
// changes are dropped, and UninstallFinish still records the time.
#include "plugin/frame.h"
#include "services/product_key.h"
#include "ui/input_setting_unist.h"

namespace {

// UninstallFinish takes up to three arguments and uses none of them.
constexpr int kFinishArgumentCount = 3;

HWND UninstallWindow() { return ui::OpenMainWindow(ui::MainWindowKind::kUninstall); }

}  // namespace

PLUGIN_EXPORT(SetUninstProgress) {
  const int percent = popint();
  if (const HWND window = UninstallWindow()) kit::WindowChannel::Progress(window, percent);
}

PLUGIN_EXPORT(UninstallFinish) {
  DiscardStrings(kFinishArgumentCount);
  // On the calling thread, the worker: the window thread never waits for the registry.
  RecordUninstallTime();
  if (const HWND window = UninstallWindow()) {
    kit::WindowChannel::Post(window, ui::kChangeUninstallPage, ui::kUninstallPageFinished);
  }
}
