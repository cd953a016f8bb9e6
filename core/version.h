// Four-part version ordering.
#pragma once

#include <string_view>

namespace core {

// True when `first` is malformed (not exactly four non-empty dotted parts), or when both are
// well formed and `second` is strictly greater, part by part as signed numbers.
bool IsSecondVersionNewer(std::wstring_view first, std::wstring_view second);

}  // namespace core
