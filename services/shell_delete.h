// Silent, permanent deletion of a file or a whole folder tree through the shell.
#pragma once

// Deletes `path` without any user interface and without the recycle bin. Refused, with
// nothing deleted, as RunShellFileOperation refuses: an empty path, one of kShellPathLimit
// characters or more, or a tree that holds such a path anywhere inside (the shell would see
// other paths than the ones it was given). Returns true exactly when the shell operation ran
// and returned 0.
bool ShellDeletePath(const wchar_t* path);
