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

ShellSource ReadShellSource(std::wstring_view fullPath) {
  ShellSource source;
  std::wstring_view path = fullPath;
  const auto isDriveRoot = [](std::wstring_view text) { return text.size() == 3 && text[1] == L':'; };
  while (path.size() > 1 && path.back() == L'\\' && !isDriveRoot(path)) path.remove_suffix(1);
  source.path = path;
  const std::size_t separator = path.find_last_of(L'\\');
  source.lastComponent = separator == std::wstring_view::npos ? 0 : separator + 1;
  source.pattern = path.find_first_of(L"*?", source.lastComponent) != std::wstring_view::npos;
  return source;
}

}  // namespace core
