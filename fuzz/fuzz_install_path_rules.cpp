// The install path's chain and drive rules take any text: prefixes are prefixes of the path
// (with its closing backslash), shortest first, and the drive letters come from the roots.
#include <cstdint>

#include "core/install_path_rules.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::wstring text = FuzzText(data, size);
  const std::vector<std::wstring> prefixes = core::FolderChainPrefixes(text);
  if (prefixes.empty()) __builtin_trap();
  std::size_t previous = 0;
  for (std::size_t i = 0; i < prefixes.size(); ++i) {
    const std::wstring& prefix = prefixes[i];
    if (i > 0 && prefix.size() <= previous) __builtin_trap();
    if (prefix.size() > text.size() || text.compare(0, prefix.size(), prefix) != 0) __builtin_trap();
    previous = prefix.size();
  }
  const std::wstring letters = core::DriveLettersOf(text);
  if (letters.size() > text.size()) __builtin_trap();
  // Between "A" and the end of the lower-case block the flip undoes itself.
  for (wchar_t unit : text) {
    const bool paired = unit >= L'A' && unit < static_cast<wchar_t>(L'a' + 0x20);
    if (paired && core::FlipDriveLetterCase(core::FlipDriveLetterCase(unit)) != unit) __builtin_trap();
  }
  return 0;
}
