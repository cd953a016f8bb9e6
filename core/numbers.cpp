/*
 * Turns script text into 32-bit integers in two ways that differ at the edges. Script numbers
 * choose their base from the prefix and wrap on overflow, while version parts are decimal, may
 * start with white space or a plus sign, and clamp. Neither reports an error: reading stops at the
 * first unfit character and keeps the value so far.
 */
#include "core/numbers.h"

#include <limits>

namespace core {

namespace {

int HexDigitValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

bool IsDecimalDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

bool IsSpace(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

}  // namespace

std::int32_t ParseScriptNumber(std::wstring_view text) {
  // Unsigned arithmetic gives the modulo-2^32 wrap without undefined behaviour.
  std::uint32_t value = 0;
  // "0x" with no digits after it gives 0, and "0xFFFFFFFF" comes out as -1.
  if (text.size() >= 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) {
    for (std::size_t i = 2; i < text.size(); ++i) {
      const int digit = HexDigitValue(text[i]);
      if (digit < 0) break;
      value = value * 16u + static_cast<std::uint32_t>(digit);
    }
    return static_cast<std::int32_t>(value);
  }
  // The second character must itself be octal: "08" falls through to decimal and gives 8, while
  // "018" stops at the 8 and gives 1.
  if (text.size() >= 2 && text[0] == L'0' && text[1] >= L'0' && text[1] <= L'7') {
    for (std::size_t i = 1; i < text.size() && text[i] >= L'0' && text[i] <= L'7'; ++i) {
      value = value * 8u + static_cast<std::uint32_t>(text[i] - L'0');
    }
    return static_cast<std::int32_t>(value);
  }
  std::size_t i = 0;
  bool negative = false;
  // Prefixes are tested before the sign, so "-0x10" is read as decimal and stops at the x, giving
  // 0.
  if (!text.empty() && text[0] == L'-') {
    negative = true;
    i = 1;
  }
  for (; i < text.size() && IsDecimalDigit(text[i]); ++i) {
    value = value * 10u + static_cast<std::uint32_t>(text[i] - L'0');
  }
  if (negative) value = 0u - value;
  return static_cast<std::int32_t>(value);
}

std::int32_t ParseVersionPart(std::wstring_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
    negative = text[i] == L'-';
    ++i;
  }
  // Accumulate in 64 bits and stop growing once past the int32 range, so long digit runs
  // clamp instead of overflowing.
  constexpr std::int64_t kLimit = static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1;
  std::int64_t magnitude = 0;
  for (; i < text.size() && IsDecimalDigit(text[i]); ++i) {
    if (magnitude <= kLimit) magnitude = magnitude * 10 + (text[i] - L'0');
  }
  if (negative) {
    // The limit is 2147483648. Its negative is exactly the int32 minimum, whereas the same
    // positive magnitude has to drop to 2147483647.
    return magnitude >= kLimit ? std::numeric_limits<std::int32_t>::min()
                               : static_cast<std::int32_t>(-magnitude);
  }
  return magnitude >= kLimit ? std::numeric_limits<std::int32_t>::max()
                             : static_cast<std::int32_t>(magnitude);
}

}  // namespace core
