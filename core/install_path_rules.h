// Text rules of the install path the install window checks before it starts:
//  - HasDriveRootForm, kLongestCreatableFolder: which texts are worth creating at all
//  - FolderChainPrefixes: the folders to create, from the drive down to the path itself
//  - DriveLettersOf, FlipDriveLetterCase: the drive check and its one correction
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// CreateDirectoryW without the long-path prefix makes no folder whose path has this many
// characters or more (MAX_PATH less room for an 8.3 file name).
constexpr std::size_t kLongestCreatableFolder = 247;

// The form of a local absolute path as the checks see it: not empty, ":" second and "\" third.
// The first character is left to the drive check.
bool HasDriveRootForm(std::wstring_view path);

// Every text before a backslash of `path`, shortest first, once the path is given a closing
// backslash when its last backslash is not its last character. For C:\Program Files\vantrime:
// C:, C:\Program Files, C:\Program Files\vantrime.
std::vector<std::wstring> FolderChainPrefixes(std::wstring_view path);

// The first character of each root in a list of roots as GetLogicalDriveStringsW writes it:
// NUL-terminated texts one after the other, ended by an empty one. `roots` holds the characters
// written; a list cut short still gives the roots it holds.
std::wstring DriveLettersOf(std::wstring_view roots);

// The one correction the drive check tries: a character from "a" (0x61) upwards loses 0x20,
// any other gains 0x20, so a lower-case drive letter becomes upper case.
wchar_t FlipDriveLetterCase(wchar_t letter);

}  // namespace core
