// Silent, permanent deletion of a file or a whole folder tree through the shell.
#pragma once

#include <windows.h>

#include <cstddef>

// The shell's source list: one path, its NUL and the list's closing NUL. Sized so that every
// path the shell accepts (MAX_PATH - 1 characters) still has both terminators.
constexpr std::size_t kShellDeleteListCapacity = MAX_PATH + 1;

// Deletes `path` without any user interface and without the recycle bin. A path longer than
// MAX_PATH - 1 characters, or an empty one, is refused: the shell would only see a cut copy,
// which names something else. Returns true exactly when the shell operation returned 0.
bool ShellDeletePath(const wchar_t* path);
