// Unattended runs of the show exports, for a setup program started with the engine's "/S":
//  - StartedUnattended: whether the program's command line asks for one
//  - InstallFolderFromCommandLine: the folder "/D=" names
//  - LayoutOptionSelected: an option as a window's layout first shows it
//  - UnattendedAnswer, RunUnattended: the script's functions run on the calling thread, with
//    the window's queries answered as the window would first answer them
//
// The command line decides, not the host's silent flag: scripts that call a window from a
// section declare "SilentInstall silent" only to hide the engine's own pages, and keep their
// window.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

#include "ui/main_window_run.h"

namespace ui {

bool StartedUnattended();
// False when the line has no "/D=".
bool InstallFolderFromCommandLine(std::wstring* folder);

// Whether option `name` of `layout` (a member of the module's skin package) is selected as the
// layout builds it; false when the package, the layout or the option is missing, as a window
// would answer for an option it does not have.
bool LayoutOptionSelected(const wchar_t* layout, const wchar_t* name);

struct UnattendedAnswer {
  int query;
  std::wstring text;
};

// Runs `work` on the calling thread in the one run slot; meanwhile a query to a window of
// `kind` (which is not open) gets the text of its entry in `answers`, or nothing. Nothing runs
// while a window or another unattended run holds the slot.
void RunUnattended(MainWindowKind kind, std::vector<UnattendedAnswer> answers, LPTHREAD_START_ROUTINE work);

// The answer of the unattended run of `kind` going on, into `answer`; false when there is no
// such run or it has no answer to that query.
bool AnswerUnattended(MainWindowKind kind, int query, wchar_t* answer, std::size_t capacity);

}  // namespace ui
