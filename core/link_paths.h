// Text rules for the paths a shortcut is built from.
//  - WorkingFolderOf: the folder a shortcut starts in, taken from its target
#pragma once

#include <string_view>

namespace core {

// `target` up to, not including, its last backslash; empty when it has none, so a bare file
// name gets no made-up folder.
std::wstring_view WorkingFolderOf(std::wstring_view target);

}  // namespace core
