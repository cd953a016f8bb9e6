// The ZIP directory reader takes any bytes without fault, and what it accepts is consistent:
// every member's data lies inside the archive, no name leads out of its folder, and each
// member is found again by its own name.
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/zip_directory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly `size` bytes, so a read past the end is caught by AddressSanitizer.
  const std::vector<unsigned char> archive(data, data + size);
  core::ZipDirectory directory;
  if (!directory.Read(archive.data(), archive.size())) {
    if (!directory.Members().empty()) __builtin_trap();
    return 0;
  }
  if (directory.Members().size() > core::ZipDirectory::kMaxMembers) __builtin_trap();
  for (const core::ZipMember& member : directory.Members()) {
    if (member.dataOffset > archive.size() || archive.size() - member.dataOffset < member.compressedSize) {
      __builtin_trap();
    }
    const std::wstring_view name(member.name);
    if (name.empty() || name.front() == L'/' || name.front() == L'\\' || name == L".." ||
        name.find(L"../") == 0 || name.find(L"/../") != std::wstring_view::npos ||
        name.find(L"\\..\\") != std::wstring_view::npos || name.find(wchar_t{0}) != std::wstring_view::npos) {
      __builtin_trap();
    }
    const core::ZipMember* found = directory.Find(name);
    if (found == nullptr || found > &member) __builtin_trap();
  }
  return 0;
}
