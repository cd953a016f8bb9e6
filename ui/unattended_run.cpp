// Unattended runs:
//  - the command line
//  - an option as its layout shows it
//  - the run and its answers
#include "ui/unattended_run.h"

#include <atomic>
#include <cwchar>
#include <memory>
#include <utility>

#include "core/engine_switches.h"
#include "kit/button.h"
#include "kit/dialog_builder.h"
#include "kit/paint_manager.h"
#include "kit/skin_package.h"
#include "kit/window_wnd.h"

namespace ui {

// ---- the command line -----------------------------------------------------------------------

bool StartedUnattended() {
  const wchar_t* const line = ::GetCommandLineW();
  return line != nullptr && core::ReadEngineSwitches(line).silent;
}

bool InstallFolderFromCommandLine(std::wstring* folder) {
  const wchar_t* const line = ::GetCommandLineW();
  if (line == nullptr) return false;
  const core::EngineSwitches switches = core::ReadEngineSwitches(line);
  if (!switches.hasInstallFolder) return false;
  folder->assign(switches.installFolder);
  return true;
}

// ---- an option as its layout shows it --------------------------------------------------------

bool LayoutOptionSelected(const wchar_t* layout, const wchar_t* name) {
  // The windows read the same package: the first hand-over is the one every window keeps.
  if (!kit::HandOverModulePackage(kit::ModuleInstance())) return false;
  kit::CPaintManagerUI manager;
  kit::CDialogBuilder builder;
  const std::unique_ptr<kit::CControlUI> root = builder.Create(layout, nullptr, &manager);
  if (!root) return false;
  const auto* option = dynamic_cast<const kit::COptionUI*>(root->FindControl(name));
  return option != nullptr && option->IsSelected();
}

// ---- the run and its answers -------------------------------------------------------------------

namespace {

struct UnattendedState {
  MainWindowKind kind;
  std::vector<UnattendedAnswer> answers;
};

// Set and cleared on the thread that runs the script's functions; only that thread's exports
// read it.
std::atomic<const UnattendedState*> g_unattended{nullptr};

}  // namespace

void RunUnattended(MainWindowKind kind, std::vector<UnattendedAnswer> answers, LPTHREAD_START_ROUTINE work) {
  MainWindowRunSlot slot;
  if (!slot.Taken() || work == nullptr) return;
  const UnattendedState state{kind, std::move(answers)};
  g_unattended.store(&state);
  // Cleared before the state goes, on every way out.
  struct Clear {
    ~Clear() { g_unattended.store(nullptr); }
  } clear;
  // No window: the host is given none to send its progress-bar messages to.
  work(nullptr);
}

bool AnswerUnattended(MainWindowKind kind, int query, wchar_t* answer, std::size_t capacity) {
  const UnattendedState* const state = g_unattended.load();
  if (state == nullptr || state->kind != kind || answer == nullptr || capacity == 0) return false;
  for (const UnattendedAnswer& entry : state->answers) {
    if (entry.query != query) continue;
    const std::size_t length = entry.text.size() < capacity - 1 ? entry.text.size() : capacity - 1;
    std::wmemcpy(answer, entry.text.data(), length);
    answer[length] = L'\0';
    return true;
  }
  return false;
}

}  // namespace ui
