#include "core/install_path_rules.h"

namespace core {

namespace {
constexpr wchar_t kSeparator = L'\\';
constexpr wchar_t kCaseStep = 0x20;
}  // namespace

bool HasDriveRootForm(std::wstring_view path) {
  return path.size() >= 3 && path[1] == L':' && path[2] == kSeparator;
}

std::vector<std::wstring> FolderChainPrefixes(std::wstring_view path) {
  std::wstring walked(path);
  const std::size_t last = walked.rfind(kSeparator);
  if (last == std::wstring::npos || last + 1 != walked.size()) walked.push_back(kSeparator);
  std::vector<std::wstring> prefixes;
  for (std::size_t index = 0; index < walked.size(); ++index) {
    if (walked[index] == kSeparator) prefixes.emplace_back(walked, 0, index);
  }
  return prefixes;
}

std::wstring DriveLettersOf(std::wstring_view roots) {
  std::wstring letters;
  std::size_t start = 0;
  while (start < roots.size() && roots[start] != L'\0') {
    letters.push_back(roots[start]);
    const std::size_t end = roots.find(L'\0', start);
    if (end == std::wstring_view::npos) break;
    start = end + 1;
  }
  return letters;
}

wchar_t FlipDriveLetterCase(wchar_t letter) {
  return static_cast<wchar_t>(letter >= L'a' ? letter - kCaseStep : letter + kCaseStep);
}

}  // namespace core
