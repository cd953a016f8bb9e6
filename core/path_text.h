// Paths composed into fixed buffers, and the entry rules of the folder sweeps:
//  - ComposePath: parts joined into a zero-filled buffer, all of them or nothing
//  - IsDotEntry: the "." and ".." entries a folder search returns
//  - IsSparedFolder: the folder names the shared-data sweep keeps
//  - ReadShellSource: how the shell's copy and delete read their one source path
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>

namespace core {

// Zero-fills `out` and writes the parts one after the other. Returns false and leaves the
// buffer empty when they and the NUL do not fit in `capacity`: a path cut short names some
// other file or folder. The zero fill gives a shell source list its closing second NUL
// whenever the text is at least two code units shorter than the buffer.
bool ComposePath(wchar_t* out, std::size_t capacity, std::initializer_list<std::wstring_view> parts);

bool IsDotEntry(std::wstring_view name);

// The two names the script spares and "user", each compared exactly (case-sensitive).
bool IsSparedFolder(std::wstring_view name, std::wstring_view first, std::wstring_view second);

// One source of the shell's copy or delete, read from its full path (backslashes only).
struct ShellSource {
  // The path without trailing backslashes (the shell takes "dir\" as "dir"); a drive root
  // keeps its backslash, since "C:" alone names the drive's current folder.
  std::wstring_view path;
  // Where the last component starts: a copy recreates the source from there on under the
  // destination, so this is also the part of every entry path the destination does not repeat.
  std::size_t lastComponent = 0;
  // The last component holds "*" or "?": the source is every entry of its folder that matches.
  bool pattern = false;
};
ShellSource ReadShellSource(std::wstring_view fullPath);

}  // namespace core
