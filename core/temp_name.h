// The temporary name a file is moved aside to before its deletion at restart:
//  - TempNameStem: the path cut before its last "." (the folder part is searched too)
//  - WriteTempName: stem, counter and ".tmp" into a fixed buffer, whole or not at all
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace core {

// The text before the last "." of `path`; no value when the path holds no ".". The dot may
// belong to a folder name: D:\setup.old\readme gives D:\setup.
std::optional<std::wstring_view> TempNameStem(std::wstring_view path);

// Writes stem + `counter` in decimal + ".tmp" and a NUL into `out`. Returns false and leaves
// `out` untouched when the name and its NUL do not fit in `capacity`: a cut name would name
// some other file.
bool WriteTempName(std::wstring_view stem, unsigned counter, wchar_t* out, std::size_t capacity);

}  // namespace core
