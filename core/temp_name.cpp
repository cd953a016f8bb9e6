/*
 * Builds a temporary file name from a path's stem, a counter and a fixed suffix. The stem is a
 * view into the path, which must stay alive until the name is written.
 */
#include "core/temp_name.h"

#include <cstring>

namespace core {

namespace {
constexpr std::wstring_view kTempSuffix = L".tmp";
// Decimal digits of the largest unsigned 32-bit counter.
constexpr std::size_t kCounterDigitsCapacity = 10;
}  // namespace

std::optional<std::wstring_view> TempNameStem(std::wstring_view path) {
  const std::size_t dot = path.rfind(L'.');
  if (dot == std::wstring_view::npos) return std::nullopt;
  return path.substr(0, dot);
}

bool WriteTempName(std::wstring_view stem, unsigned counter, wchar_t* out, std::size_t capacity) {
  if (out == nullptr) return false;
  wchar_t digits[kCounterDigitsCapacity];
  std::size_t digitCount = 0;
  // The body runs at least once so that counter 0 still gives "0". Digits come out lowest first:
  // 407 is stored as 7, 0, 4 and copied backwards below.
  do {
    digits[digitCount++] = static_cast<wchar_t>(L'0' + counter % 10);
    counter /= 10;
  } while (counter != 0 && digitCount < kCounterDigitsCapacity);
  const std::size_t length = stem.size() + digitCount + kTempSuffix.size();
  // `length` leaves out the NUL, so a length equal to the capacity is already one too many.
  if (length >= capacity) return false;
  wchar_t* cursor = out;
  for (wchar_t unit : stem) *cursor++ = unit;
  while (digitCount > 0) *cursor++ = digits[--digitCount];
  for (wchar_t unit : kTempSuffix) *cursor++ = unit;
  *cursor = L'\0';
  return true;
}

}  // namespace core
