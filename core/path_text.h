// Paths composed into fixed buffers, and the entry rules of the folder sweeps:
//  - ComposePath: parts joined into a zero-filled buffer, all of them or nothing
//  - IsDotEntry: the "." and ".." entries a folder search returns
//  - IsSparedFolder: the folder names the shared-data sweep keeps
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

}  // namespace core
