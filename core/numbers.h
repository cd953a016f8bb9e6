// Number parsing used at the script boundary.
//  - ParseScriptNumber: the host's own number reading (hex "0x", octal "0", signed decimal).
//  - ParseVersionPart: the lenient decimal reading of one version part, clamped to 32 bits.
#pragma once

#include <cstdint>
#include <string_view>

namespace core {

// Reads a number the way script authors expect from the host: "0x1A" is hex, "017" is octal,
// anything else signed decimal. Never skips white space; arithmetic wraps modulo 2^32.
std::int32_t ParseScriptNumber(std::wstring_view text);

// Reads one dotted version part: optional white space, optional sign, decimal digits up to the
// first non-digit. No digits gives 0; values outside the int32 range are clamped.
std::int32_t ParseVersionPart(std::wstring_view text);

}  // namespace core
