// Case rules that touch only the letters A to Z, as the installer's names are compared.
#pragma once

#include <string>
#include <string_view>

namespace core {

// Only A to Z change; every other code unit is kept.
std::wstring LowerAscii(std::wstring_view text);

// Same length, and equal once A to Z are folded to a to z.
bool EqualsIgnoringAsciiCase(std::wstring_view first, std::wstring_view second);

}  // namespace core
