/*
 * Builds paths in caller-owned buffers by measuring the parts first and copying them second, and
 * tests entry names by exact comparison.
 */
#include "core/path_text.h"

namespace core {

namespace {
constexpr std::wstring_view kAlwaysSparedFolder = L"user";
}

bool ComposePath(wchar_t* out, std::size_t capacity, std::initializer_list<std::wstring_view> parts) {
  if (out == nullptr || capacity == 0) return false;
  // The buffer is cleared before the parts are read, so no part may point into `out`.
  for (std::size_t i = 0; i < capacity; ++i) out[i] = L'\0';
  std::size_t length = 0;
  for (std::wstring_view part : parts) {
    // `length` stays below `capacity`, so the subtraction cannot wrap. With capacity 4, "ab" and
    // "c" fit but "ab" and "cd" do not.
    if (part.size() >= capacity - length) return false;  // leaves room for the NUL
    length += part.size();
  }
  wchar_t* cursor = out;
  for (std::wstring_view part : parts) {
    for (wchar_t unit : part) *cursor++ = unit;
  }
  return true;
}

bool IsDotEntry(std::wstring_view name) { return name == L"." || name == L".."; }

bool IsSparedFolder(std::wstring_view name, std::wstring_view first, std::wstring_view second) {
  return name == first || name == second || name == kAlwaysSparedFolder;
}

}  // namespace core
