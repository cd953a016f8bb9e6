// The working-folder rule takes any text and answers a prefix of it.
#include <cstdint>

#include "core/link_paths.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::wstring text = FuzzText(data, size);
  const std::wstring_view folder = core::WorkingFolderOf(text);
  if (folder.size() >= text.size() && !text.empty()) __builtin_trap();
  if (text.compare(0, folder.size(), folder) != 0) __builtin_trap();
  if (!folder.empty() && text[folder.size()] != L'\\') __builtin_trap();
  return 0;
}
