// Cutting a text into its non-empty pieces at a delimiter.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace core {

// Pieces between occurrences of `delimiter`, in order; empty pieces (leading, doubled or
// trailing delimiters) are dropped. Comparison is by code unit, so it is case-sensitive.
// An empty delimiter yields the whole text as one piece when it is not empty.
std::vector<std::wstring> SplitString(std::wstring_view text, std::wstring_view delimiter);

}  // namespace core
